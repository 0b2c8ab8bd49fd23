// A `device_agent.DeviceAgent`, or any object of its shape, as the other modules reach it. See device_agent.h for the
// contracts.
#pragma once

#include "python/dict.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/agent_types.h"
#include "agent/command_words.h"
#include "python/list.h"
#include "records/chip_record.h"
#include "records/node_frame.h"
#include "records/outcome.h"

namespace kesto {

// Each method finds a Python attribute or method by the name in its template argument and converts
// the values on the way. Those names are thus part of the agent's interface, and a wrong one shows
// up only when the method is called. The const speaks of the handle alone: many of these calls
// change the agent or the device.
class AgentHandle : public python::Handle {
 public:
  using Handle::Handle;

  auto all_vars() const { return get<python::Ref<AllVariables>, "all_vars">(); }
  auto sensor() const { return get<python::Ref<NodeFrame>, "sensor">(); }
  // The output lines of the last command, copied into a vector, so a later command does not alter
  // a result already taken. The device messages are a separate list, which message() gives.
  auto msg() const { return get<std::vector<std::string>, "msg">(); }
  auto adc() const { return get<python::Dict<std::string, Int>, "adc">(); }

  // The agent's run returns true even after a failed command, so its result is dropped. Callers
  // judge success by find_keyword or by the lines in msg().
  void run(const Words& words, Int timeout) const { call<void, "run">(words, timeout); }
  void run_with_messages(const Words& words, Int timeout) const {
    call<void, "run">(words, timeout, python::Keyword{"parse_message", true});
  }
  // Searches the lines of the last command without regard to case. It has to be called before
  // another command replaces them.
  bool find_keyword(std::string_view keyword) const { return call<bool, "find_keyword">(keyword); }
  // Empty when the tool cannot connect, and also when the attempt raises an error, which the agent
  // logs.
  auto read_live_slave_address() const { return call<std::optional<Int>, "read_live_slave_address">(); }

  void clear_current_chip_info() const { call<void, "clear_current_chip_info">(); }
  void get_chip_basic_information() const { call<void, "get_chip_basic_information">(); }
  bool get_chip_profile() const { return call<bool, "get_chip_profile">(); }
  void prepare_fundamental_data() const { call<void, "prepare_fundamental_data">(); }

  // The agent only appends to the message lines. Clearing gives it a new list, and leaves the old one to its holders.
  python::List<std::string> message() const { return get<python::List<std::string>, "message">(); }
  void clear_messages() const { set<"message">(python::List<std::string>()); }
  void read_messages(std::string_view word) const { call<void, "read_messages">(word); }
  Int get_last_message(Int obj) const { return call<Int, "get_last_message">(obj); }
  auto get_all_selftest_messages() const { return call<std::vector<Int>, "get_all_selftest_messages">(); }
  Int get_checksum() const { return call<Int, "get_checksum">(); }

  auto get_object_data(Int obj, Int offset, Int num_bytes, Int instance = 0) const {
    return call<std::optional<Bytes>, "get_object_data">(obj, offset, num_bytes, instance);
  }
  bool set_object_data(Int obj, Int offset, ByteView data, Int instance = 0) const {
    return call<bool, "set_object_data">(obj, offset, data, instance);
  }
  Bytes parse_hex_bytes(std::string_view text) const { return call<Bytes, "_parse_hex_bytes">(text); }

  // The Python result is a pair, matched to the members in the order that ResetResult::as_tuple
  // lists them.
  ResetResult reset() const { return call<ResetResult, "reset">(); }
  void calib() const { call<void, "calib">(); }
  void backup() const { call<void, "backup">(); }
  bool toggle_reset() const { return call<bool, "toggle_reset">(); }
  std::optional<Int> get_chg() const { return call<std::optional<Int>, "get_chg">(); }
  void get_adc() const { call<void, "get_adc">(); }
  bool set_power(bool is_en, const Number& tm5v, const Number& tm3v3, const Number& tm_vddio,
                 const Number& tm_after) const {
    return call<bool, "set_power">(is_en, tm5v, tm3v3, tm_vddio, tm_after);
  }
  bool power_5055(bool is_en) const { return call<bool, "power_5055">(is_en); }

  Outcome fw_upgrade(std::string_view enc_path) const { return call<Outcome, "fw_upgrade">(enc_path); }
  Outcome fw_upgrade_bridge(const Path& enc_path) const { return call<Outcome, "fw_upgrade_bridge">(enc_path); }
  bool load_xcfg(const Path& xcfg_path) const { return call<bool, "load_xcfg">(xcfg_path); }

  // Has to succeed before get_node_frame is asked for nodes of that type, because it fills the
  // sensor's frames. It gives false for a type without a capture command, and when the capture
  // yields no complete frame.
  bool collect_sensor(NodeFrameType datatype, Int num_frames, Int screen) const {
    return call<bool, "collect_sensor">(datatype, num_frames, screen);
  }
  // True only when values were parsed and the titles of both reports, references and deltas, were
  // found in the output.
  bool get_selfcap_ref_delta() const { return call<bool, "get_selfcap_ref_delta">(); }
  // Check ok before using the value: a node that cannot be read gives 0, which can also be a real
  // reading.
  NodeRead get_node_frame(NodeFrameType datatype, Int off_x, Int off_y, Int frame_index, Int screen) const {
    return call<NodeRead, "get_node_frame">(datatype, off_x, off_y, frame_index, screen);
  }
  bool is_dual_x_enabled(NodeFrameType datatype, Int screen) const {
    return call<bool, "is_dual_x_enabled">(datatype, screen);
  }
  void cal_statistic(NodeFrameType datatype, Int frame_num, Int screen) const {
    call<void, "cal_statistic">(datatype, frame_num, screen);
  }
};

}  // namespace kesto
