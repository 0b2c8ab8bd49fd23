// Runs the test items over one device, keeps their records, and tells the host of each start and conclusion.
//
// A failing item never ends a run; an exception does, and reaches the host after the end mark. Records are never
// reset here: an item that a run skips keeps the one it had.
#pragma once

#include "sequencer/inspection.h"

#include <bitset>
#include <functional>
#include <memory>
#include <string>

namespace kesto {

class DeviceTest {
 public:
  // The current index outside a run. The host hears it once more as the end mark.
  static constexpr Int no_item = -1;

  DeviceTest(const AgentHandle& agent, const ProfileHandle& profile, Int index);

  AgentHandle mxt;
  ProfileHandle xml;
  python::Ref<AllVariables> av;
  Int device_index;
  python::List<python::Ref<FunctionResult>> si_result;
  TestResult overall_result = TestResult::UNDEF;
  Int current_test_index = no_item;
  DrawTestCallback draw_test_callback;
  python::Callback<void(Int idx, std::string message, TestResult result)> status_callback;
  bool stop = false;  // Only the host writes it, from any thread; the interpreter lock orders the accesses.

  void run_all_test();

  // Marks the enabled items from this one on that have no verdict.
  void abort_rest(Int from_idx) const;

  // PASS when no enabled item has failed and the last run was not broken off. NA counts as passed.
  TestResult get_overall_result();

  void set_conclusion(Int idx, TestResult result, const std::string& message, const std::string& remark) const;

  // Single items, without the notice of their start. Each is false when it concluded FAIL.
  bool run_item(Int idx) const;
  bool zuno_external_app(Int idx, const python::Object& label) const;
  bool zuno_firmware_upgrade(bool force) const;
  bool zuno_hardware_integrate() const;

  bool get_reference(NodeFrameType datatype, const std::string& var_name, Int custom_ct, bool force_p2p,
                     Int screen) const {
    return inspection().get_reference(datatype, var_name, custom_ct, force_p2p, screen);
  }

 private:
  using SelfTests = std::bitset<std::tuple_size_v<SelfTestConclusions>>;

  Inspection inspection() const;
  bool perform(Int idx, const std::function<Conclusion(const Inspection&)>& test) const;
  bool conclude(Int idx, const Conclusion& conclusion) const;
  SelfTests enabled_self_tests() const;

  void run_sequence();
  void step(Int idx);
  void start_item(Int idx);
  void set_current(Int idx);

  // The last run left out an enabled item, whose record therefore says nothing about this panel.
  bool broken_off_ = false;

  std::shared_ptr<python::Object> full_charge_frames_ = std::make_shared<python::Object>();
};

}  // namespace kesto
