// The items that judge the controller by what it reports of itself.
#include "sequencer/inspection.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "base/pattern.h"
#include "records/message_line.h"
#include "records/object_types.h"

namespace kesto {
namespace {

// A bit of the T6 status byte and the name it is reported by.
struct StatusBit {
  Int mask;
  std::string_view name;
};

// Bits 0x01 and 0x02 have no entry, so they never make the item fail.
constexpr std::array<StatusBit, 6> status_errors{
    {{0x04, "COMSERR"}, {0x08, "CFGERR"}, {0x10, "CAL"}, {0x20, "SIGERR"}, {0x40, "OFL"}, {0x80, "RESET"}}};

// In the order of their items.
enum SelfTest : std::size_t { power, pin_fault, ptc, signal_limit };
// Indexed by SelfTest, so the order of the names must follow the enum.
constexpr std::array<std::string_view, 4> self_test_names{"Power", "Pin Fault", "PTC", "Signal limit"};

struct FailureCode {
  Byte code;
  SelfTest test;
};

// Several codes may lead to one test: 0x11 and 0x12 are both pin faults.
constexpr std::array<FailureCode, 5> t25_codes{
    {{0x01, power}, {0x11, pin_fault}, {0x12, pin_fault}, {0x17, signal_limit}, {0x18, ptc}}};
constexpr std::array<FailureCode, 3> t10_codes{{{6, signal_limit}, {7, power}, {8, pin_fault}}};
constexpr Byte t10_test_failed = 0x32;

struct SelfTestFailure {
  SelfTest test;
  std::optional<Byte> detail;  // For a pin fault, the sequence number.
};

// After the report id, T25 sends the code; T10 says first that a test has failed. An unknown code is no failure.
std::optional<SelfTestFailure> decode_self_test(ByteView message, bool is_t25) {
  if (!is_t25 && (message.size() < 2 || message[1] != t10_test_failed)) return std::nullopt;
  // For T25 the bytes {id, 0x11, 5} leave {0x11, 5}, a pin fault with detail 5. For T10 the bytes
  // {id, 0x32, 8, 3} leave {8, 3}, a pin fault with detail 3.
  const ByteView report = slice(message, is_t25 ? 1 : 2);
  if (report.empty()) return std::nullopt;

  const auto codes = is_t25 ? std::span<const FailureCode>(t25_codes) : t10_codes;
  const auto known = std::ranges::find(codes, report[0], &FailureCode::code);
  if (known == codes.end()) return std::nullopt;
  // The byte after the code is optional, so a short message still counts as a failure.
  return SelfTestFailure{known->test, report.size() > 1 ? std::optional(report[1]) : std::nullopt};
}

// Only a pin fault shows its detail. For the other tests the byte is dropped.
Conclusion conclude(const SelfTestFailure& failure) {
  const std::string_view name = self_test_names[failure.test];
  const std::string pin = failure.test == pin_fault && failure.detail ? fmt::format(" seq={}", *failure.detail) : "";
  return fail(fmt::format("{}{}", name, pin), fmt::format("{} fail{}", name, pin));
}

}  // namespace

void Inspection::request_status_messages() const {
  mxt.set_object_data(t6_command_processor, t6::report_all, Bytes{1});
}

// Old messages are cleared before the request, so that the last T6 message read is an answer to it
// and not a leftover.
Conclusion Inspection::t6_msg() const {
  // The first hex group after T006 is skipped and the second is captured as the status.
  static const Pattern status_line(R"(T006\s+[0-9a-f]+ ([0-9a-f]+))", Pattern::Case::ignored);

  mxt.clear_messages();
  request_status_messages();
  mxt.read_messages("-mt6=1");
  const Int last = mxt.get_last_message(t6_command_processor);
  if (last < 0) return fail("No T6 message");

  const auto match = status_line.search(mxt.message().at(last));
  const Int status = match ? match->hex(1).value_or(0) : 0;
  std::vector<std::string_view> flagged;
  // A status of 0x48 has bits 0x08 and 0x40 set and gives "CFGERR,OFL".
  for (const auto& [mask, name] : status_errors) {
    if ((status & mask) != 0) flagged.push_back(name);
  }
  if (flagged.empty()) return pass();
  const std::string names = fmt::to_string(fmt::join(flagged, ","));
  return fail("T6 status: " + names, fmt::format("T6 status byte 0x{:02X}: {}", status, names));
}

SelfTestConclusions Inspection::hardware_integrate() const {
  const std::vector<Int> positions = mxt.get_all_selftest_messages();
  SelfTestConclusions conclusions;
  // All four tests start with the same conclusion. Without any message they all fail, otherwise
  // each passes until a message below says that it failed.
  conclusions.fill(positions.empty() ? fail("No self-test response", "No self-test message from chip.") : pass());

  const bool is_t25 = av->SelfTestObjControl == SelfTestObjectType::ObjectT25;
  // Newest first, so of several pin faults the oldest is shown.
  for (const Int position : positions) {
    const auto failure = decode_self_test(message_bytes(mxt.message().at(position)), is_t25);
    if (!failure) continue;
    // A later position overwrites an earlier one for the same test, while the other tests keep
    // theirs.
    conclusions[failure->test] = conclude(*failure);
    // Set here but not cleared, so a value of true from before outlasts a run without pin faults.
    if (failure->test == pin_fault) av->QVR_PinFault = true;
  }
  return conclusions;
}

}  // namespace kesto
