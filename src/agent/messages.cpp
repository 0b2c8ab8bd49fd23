/*
 * Sorts the output of a command into facts for `all_vars` and controller messages for `message`,
 * and answers questions from both. `take_in_output` reads `msg`, so it has to follow the run whose
 * lines it should take in. `message` grows from command to command, and lookups scan it from the
 * end so that the newest line wins. The self test and the checksum query are built on these steps.
 */
#include "agent/device_agent.h"

#include "agent/line_patterns.h"
#include "base/text.h"
#include "python/clock.h"
#include "records/message_line.h"
#include "records/object_types.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

constexpr int self_test_passes = 3;
constexpr python::Seconds pause_after_silence{1.0};

bool is_message_line(std::string_view line) {
  static const Pattern object_tag(R"(T\d)");
  return line.size() >= 4 && object_tag.search(line);
}

// The line is "T006", the report id, the status, then the checksum, low byte first.
std::optional<Int> checksum_in_status(std::string_view line) {
  // "T006 01 00 12 34 56" gives 0x563412. The closing lookahead rejects a third byte with more
  // hexadecimal digits behind it, which would otherwise be cut short.
  static const Pattern status =
      line_pattern(R"(T006\s+[0-9a-f]+ [0-9a-f]+ ([0-9a-f]{1,2}) ([0-9a-f]{1,2}) ([0-9a-f]{1,2})(?![0-9a-f]))");
  const auto match = status.search(line);
  if (!match) return std::nullopt;
  return match->hex(1).value() | match->hex(2).value() << 8 | match->hex(3).value() << 16;
}

// The positions of an object's lines, newest first.
std::vector<Int> positions_of(Int object_type, const std::vector<std::string>& lines) {
  std::vector<Int> positions;
  // Tests before it decrements, so an empty list is skipped and position 0 is still visited. This
  // needs a signed index.
  for (Int i = std::ssize(lines); i-- > 0;) {
    if (is_message_of(object_type, lines[i])) positions.push_back(i);
  }
  return positions;
}

}  // namespace

bool DeviceAgent::take_in_output() {
  static const Pattern checksum_line = line_pattern(R"(Configuration checksum in NVM:\s+0x([0-9a-f]+))");

  const python::Ref<AllVariables> av = all_vars;
  // Starting values for this output. Nothing below turns the detected flag off; `read_identity`
  // does that when its lines report no device.
  av->QVR_isDetectChip = true;
  av->QVR_isBootloader = false;
  av->QVR_BulkSupport = 0;
  av->QVR_Bridge_GPIO = 0;

  // Messages from this position on come from the present output.
  const Int gathered_before = message.size();
  bool in_report = false;
  bool checksum_seen = false;
  for (const std::string& line : msg.to_vector()) {
    if (in_report) {
      // The stop line itself is not gathered. Between start and stop, lines are not searched for
      // facts such as the charge time.
      in_report = !contains(line, message_report_stop);
      if (in_report && is_message_line(line)) message.append(line);
    } else if (const auto charge_time = find_charge_time(line)) {
      av->QVR_ChargeTime = *charge_time;
    } else if (contains(line, message_report_start)) {
      in_report = true;
    } else if (line.starts_with(tool_line::open_device)) {
      av->QVR_OpenDevice = line.substr(tool_line::open_device.size());
    } else if (const auto checksum = find_hex(checksum_line, line)) {
      av->QVR_Checksum = *checksum;
      checksum_seen = true;
    } else {
      read_bulk_level_line(line, *av);
    }
  }

  // A status that an earlier command gathered may be the previous panel's, and never outranks a checksum just read.
  const Int last_status = get_last_message(t6_command_processor);
  // Say 5 messages were there before. If a checksum line was read, a status at position 4 is
  // ignored and one at 5 is used; if none was, any status counts. The -1 for no status fails both
  // ways.
  if (last_status >= (checksum_seen ? gathered_before : 0)) {
    if (const auto checksum = checksum_in_status(message.at(last_status))) av->QVR_Checksum = *checksum;
  }
  return checksum_seen;
}

bool DeviceAgent::parse_message() {
  take_in_output();
  return true;
}

bool DeviceAgent::read_messages(const std::string& obj_arg) { return run({obj_arg}, 15, /*with_messages=*/true); }

Int DeviceAgent::get_last_message(Int obj_idx) const {
  const std::vector<Int> positions = positions_of(obj_idx, message.to_vector());
  return positions.empty() ? -1 : positions.front();
}

// Makes up to three passes for each command and stops at the first that leaves a self-test line in
// `message`. The one-second pause follows only a run without output. An empty result means that
// all passes were used up.
std::vector<Int> DeviceAgent::get_all_selftest_messages() {
  const SelfTestObjectType self_test = all_vars->SelfTestObjControl;
  const Words collect{"-mt*=1"};
  std::vector<Words> commands{joined({self_test_words(self_test), report_all_words(), collect})};
  // T25 gets a second command, without the words that ask for all reports, once the first has used
  // up its passes.
  if (self_test == SelfTestObjectType::ObjectT25) commands.push_back(joined({self_test_words(self_test), collect}));

  for (const Words& command : commands) {
    for (int pass = 0; pass < self_test_passes; ++pass) {
      run(command, usual_timeout, /*with_messages=*/true);
      if (msg.empty()) {
        python::sleep(pause_after_silence);
      } else if (auto positions = positions_of(static_cast<Int>(self_test), message.to_vector()); !positions.empty()) {
        return positions;
      }
    }
  }
  return {};
}

Int DeviceAgent::get_checksum() {
  run({"-c"}, usual_timeout);
  // Only a checksum line in this output counts: a value that a gathered status has just put into
  // the record is reset to 0.
  if (!take_in_output()) all_vars->QVR_Checksum = 0;
  return all_vars->QVR_Checksum;
}

}  // namespace kesto
