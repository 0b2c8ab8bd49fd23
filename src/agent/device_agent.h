// The one object through which the sequencer and the host reach a controller.
//
// Every operation becomes a list of command words for the tool, and is judged by the lines that come back. A command
// that raises is logged and counts as one without output, so a device that fails shows in a result and never as an
// exception. An agent serves one call at a time.
//
// Each group of methods below has a source file of its own.
#pragma once

#include "tool/tool_handle.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent/agent_types.h"
#include "agent/command_words.h"
#include "agent/statistics.h"
#include "records/chip_record.h"
#include "records/node_frame.h"
#include "records/outcome.h"

namespace kesto {

class DeviceAgent {
 public:
  using Lines = python::List<std::string>;
  using NodeFilter = python::Callback<bool(Int x, Int y, Int screen)>;

  // Creates the work directory, and opens nothing.
  DeviceAgent(const python::Object& executable, const python::Object& directory);

  python::Object exe_path;  // For the host.
  python::Object work_dir;
  python::Ref<AllVariables> all_vars = python::Ref<AllVariables>::make();
  python::Ref<NodeFrame> sensor = python::Ref<NodeFrame>::make();
  Lines msg;      // The output of the last command.
  Lines message;  // The controller's messages, gathered over many commands, oldest first.
  python::Dict<std::string, Int> adc;
  std::optional<python::List<Int>> i2c_blacklist;
  python::Dict<NodeFrameType, python::Ref<StatisticData>> statistic;
  std::optional<Bytes> thqa;
  std::optional<ToolHandle> engine;  // Made at its first use.

  // --- command_run.cpp

  // Always true: what became of the words shows in `msg`.
  bool run(const Words& base_args, double timeout, bool with_messages = false);
  bool find_keyword(std::string_view keyword) const;
  std::vector<std::string> list_device();
  std::optional<Int> read_live_slave_address();

  // --- identity.cpp

  bool is_bridge_board() const { return all_vars->is_bridge_board(); }
  void clear_current_chip_info();
  bool get_chip_basic_information();
  // Reads the identity and the charge time anew and starts a self test; true when a controller said who it is.
  bool get_chip_profile();

  // --- layout.cpp

  // Reads the object table and the screens and key arrays; false when the table is unread or none is enabled.
  bool prepare_fundamental_data();

  // --- messages.cpp

  bool parse_message();
  bool read_messages(const std::string& obj_arg);
  Int get_last_message(Int obj_idx) const;  // -1 when there is none.
  // Runs the self test; the positions in `message` of all lines of the self-test object, newest first.
  std::vector<Int> get_all_selftest_messages();
  Int get_checksum();  // 0 when the controller reports none.

  // --- object_access.cpp

  // At most 64 bytes; fewer than asked for after a short reply.
  std::optional<Bytes> get_object_data(Int obj, Int offset, Int num_bytes, Int instance);
  // At most 32 values, each of them a byte.
  bool set_object_data(Int obj, Int offset, std::span<const Int> data, Int instance);
  // Skips the pieces that are no hexadecimal number; one that is no byte throws std::invalid_argument.
  static Bytes parse_hex_bytes(std::string_view text);

  // --- control.cpp

  ResetResult reset();
  bool calib();
  bool backup(std::optional<Int> code);
  bool toggle_reset();
  std::optional<Int> get_chg();
  bool get_adc();
  bool set_power(bool is_en, Int tm5v, Int tm3v3, Int tm_vddio, double tm_after);
  bool power_5055(bool is_en);
  bool set_io(const python::Object& a, const python::Object& b, const python::Object& c);

  // --- transfers.cpp

  Outcome fw_upgrade(const Path& enc_path);
  Outcome fw_upgrade_bridge(const Path& enc_path);
  bool load_xcfg(const Path& xcfg_path, bool verify, bool keep);
  bool read_xcfg(const Path& xcfg_path);
  bool write_pidthqa(Int pid, const Path& thqa_file);
  bool get_thqa(const Path& out_file);
  bool write_usb_serial(const python::Object& sn);
  std::vector<std::string> read_usb_serial();

  // --- capture.cpp

  // For one screen, also computes its statistics. For the key kinds `screen` is the index of a key array.
  bool collect_sensor(NodeFrameType datatype, Int num_frames, Int screen);
  bool get_selfcap_ref_delta();

  // --- node_access.cpp. Coordinates are those of the whole matrix, except in the frames of GKeyRef and GKeyDelta.

  NodeRead get_node_frame(NodeFrameType datatype, Int off_x, Int off_y, Int frame_index, Int screen) const;
  // Whether the last X line carries no signal, as when the lines are driven in pairs.
  bool is_dual_x_enabled(NodeFrameType datatype, Int screen) const;

  // --- statistics.cpp

  bool cal_statistic(NodeFrameType datatype, Int frame_num, Int screen, const NodeFilter& ignore_node) const;
  auto get_statistic_data(NodeFrameType datatype) const { return statistic.find(datatype); }

 private:
  static constexpr double usual_timeout = 10;

  ToolHandle get_engine();
  Words build_args(const Words& base_args) const;
  // Leaves the output in `msg`. False when the tool raised, which is logged.
  bool do_command(const Words& base_args, double timeout);
  bool run_and_find(const Words& base_args, double timeout, std::string_view keyword);

  // Does the work of parse_message, and tells whether the output held a checksum line.
  bool take_in_output();

  Path unique_tmp_name() const;
  // Whether `index` stands for a key array that has no screen of the same number.
  bool is_key_array_only(NodeFrameType datatype, Int index) const;
};

}  // namespace kesto
