// What the test items measure and how they judge it.
//
// An item here is only its test. Whether it is enabled, whether a pin fault bars it, and who hears of its conclusion
// is the run driver's business, which makes one Inspection for each item: so the item keeps its agent and profile,
// whatever the host assigns meanwhile. An error of the agent, the profile or a hook passes through.
//
// Each group of methods below has a source file of its own.
#pragma once

#include "agent/agent_handle.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "judge/matrix.h"
#include "profile/profile_handle.h"
#include "sequencer/results.h"

namespace kesto {

// The host's part of a drawing item: (mode, patterns or None, time-out, screen) gives (passed, text).
using DrawTestCallback = python::Callback<std::pair<bool, python::Object>(std::string, python::Object, Int, Int)>;

// Items 19 to 22, which one run of the controller's self test decides.
using SelfTestConclusions = std::array<Conclusion, 4>;

class Inspection {
 public:
  // In the place of a charge time: the one that the controller is configured with.
  static constexpr Int own_charge_time = -1;

  AgentHandle mxt;
  ProfileHandle xml;
  python::Ref<AllVariables> av;
  DrawTestCallback draw_test_callback;
  bool chip_id_failed;
  // The frames that the test's last capture at the controller's own charge time left in the store. One set of
  // references reuses the store's frames only while they are these: a key array's capture lands in the same place, at
  // whatever charge time the chip then has.
  std::shared_ptr<python::Object> full_charge_frames;

  // For the items that are in the list and measure nothing.
  Conclusion pass_unmeasured() const { return pass(); }
  Conclusion external_app() const { return not_applicable(); }

  // --- identity_items.cpp
  bool read_chip_profile() const;
  Conclusion inspector_options() const;
  Conclusion ic_version_check() const;
  Conclusion device_information() const;
  Conclusion t38_test() const;
  Conclusion i2c_address() const;

  // --- firmware_items.cpp
  Conclusion firmware_upgrade() const { return load_firmware(/*force=*/false); }
  Conclusion load_firmware(bool force) const;
  Conclusion firmware_check() const;
  Conclusion dynamic_setting() const { return pass("Use default profile"); }

  // --- configuration_items.cpp
  Conclusion config_load() const;
  Conclusion config_check() const;

  // --- electrical_items.cpp
  Conclusion voltage_current() const;
  Conclusion reset_pin() const;
  Conclusion int_test() const;

  // --- self_report_items.cpp
  void request_status_messages() const;
  Conclusion t6_msg() const;
  SelfTestConclusions hardware_integrate() const;

  // --- limit_items.cpp
  Conclusion signal_limit_ref() const;
  Conclusion signal_limit_ref_9region() const;
  Conclusion nodes_detect() const;
  Conclusion signal_limit_delta() const;
  Conclusion selfcap() const;
  Conclusion key_array() const;

  // --- shape_items.cpp
  Conclusion sensor_variant() const;
  Conclusion microdefect() const;
  Conclusion slope() const;

  // --- integration_items.cpp
  Conclusion freerun() const;
  Conclusion filldraw() const;
  Conclusion false_trigger() const;
  Conclusion noise_level() const;

  // --- reference_acquisition.cpp

  // Captures one frame of references in the measuring state that the profile asks for, and notes the charge time under
  // `var_name`. The settings that it saved are written back however it ends; the charge time, T48 and T62 are not
  // among them. `force_p2p` leaves the screens' own settings alone.
  bool get_reference(NodeFrameType datatype, const std::string& var_name, Int custom_ct, bool force_p2p,
                     Int screen) const;

  // Captures references at the screen's charge time in the profile; the kind of frame that holds them.
  std::optional<NodeFrameType> prepare_ct_reference(Int screen, const ScreenSetting<ChargeTimeType>& type,
                                                    const ScreenSetting<Int>& custom) const;

  // --- screens.cpp

  std::vector<Int> screens_to_test(const ScreenSetting<bool>& is_screen) const;

  // The screen without the last X line, when the held frames show that line to be undriven.
  Area measured_area(NodeFrameType datatype, Int screen) const;

  // The nodes of the area that can be read, one X line after the other.
  std::vector<Int> read_values(NodeFrameType datatype, const Area& area, Int frame, Int screen) const;

  // The measured area of the first frame, with the nodes that cannot be read left out.
  NodeMatrix build_ref_matrix(NodeFrameType datatype, Int screen) const;
};

// The two ways in which a screen fails without being judged.
Conclusion no_reference(Int screen);
Conclusion wrong_data(Int screen);

}  // namespace kesto
