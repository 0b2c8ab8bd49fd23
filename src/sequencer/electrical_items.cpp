// The items that test the supply and the two control lines through the bridge board.
#include "sequencer/inspection.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "python/clock.h"
#include "records/object_types.h"

namespace kesto {
namespace {

constexpr std::string_view drain_messages = "-mt*=0.5";

constexpr Int mark_offset = 4;
constexpr Int mark_size = 4;
constexpr Int shortest_reset_window = 3;
constexpr python::Seconds mark_poll_interval{0.3};

constexpr python::Seconds chg_settling_time{0.1};
constexpr Int chg_asserted = 0;
constexpr std::size_t stuck_message_run = 30;

// What is wrong with the channel's reading, if anything.
std::optional<std::string> judge_channel(const VoltageEntry& entry, std::optional<Int> reading) {
  if (!reading) return fmt::format("{}: no reading", entry.name);
  const auto percent_of_nominal = [&](Int percent) {
    return static_cast<double>(checked_multiply(entry.value, percent)) / 100.0;
  };
  const double low = percent_of_nominal(checked_subtract(100, entry.percent));
  const double high = percent_of_nominal(checked_add(100, entry.percent));
  if (compare(*reading, low) >= 0 && compare(*reading, high) <= 0) return std::nullopt;
  return fmt::format("{}={}{} out of [{},{}]", entry.name, *reading, entry.unit, truncate(low), truncate(high));
}

// A read that is cut short would differ from any mark, so it counts as none.
std::optional<Bytes> read_mark(const AgentHandle& mxt) {
  auto bytes = mxt.get_object_data(t38_user_data, mark_offset, mark_size);
  if (bytes && std::ssize(*bytes) < mark_size) return std::nullopt;
  return bytes;
}

// One changed bit on the bus would take the mark away too, so what replaced it must be read twice alike.
bool mark_vanishes(const AgentHandle& mxt, const Bytes& mark, python::Seconds window) {
  for (const python::Seconds start = python::now(); python::now() - start <= window;
       python::sleep(mark_poll_interval)) {
    if (const auto now_held = read_mark(mxt); now_held && *now_held != mark && read_mark(mxt) == now_held) return true;
  }
  return false;
}

bool has_stuck_message(const std::vector<std::string>& lines) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < lines.size() && run < stuck_message_run; ++i) {
    run = i > 0 && lines[i] == lines[i - 1] ? run + 1 : 1;
  }
  return run == stuck_message_run;
}

// No reading passes for a board that cannot read the line, so one that was merely lost is asked for again.
std::optional<Int> read_chg(const AgentHandle& mxt) {
  const std::optional<Int> level = mxt.get_chg();
  return level ? level : mxt.get_chg();
}

// A level that would pass the panel counts only when the next reading gives it too: a changed bit must not pass it.
bool chg_released_twice(const AgentHandle& mxt) {
  return read_chg(mxt) != chg_asserted && read_chg(mxt) != chg_asserted;
}

// A message that arrived just after the last read asserts the line too, so it gets a second chance.
bool chg_stays_asserted(const AgentHandle& mxt) {
  if (chg_released_twice(mxt)) return false;
  mxt.read_messages(drain_messages);
  python::sleep(chg_settling_time);
  return !chg_released_twice(mxt);
}

}  // namespace

Conclusion Inspection::voltage_current() const {
  mxt.read_messages(drain_messages);
  mxt.get_adc();
  if (av->QVR_BulkSupport < full_bulk_level) {
    return {TestResult::NA, "NA. Bridge board without bulk support", "NA\n    Bridge board without bulk support.\n"};
  }

  std::vector<std::string> findings;
  for (const VoltageEntry& entry : xml.hw_voltage_data()) {
    if (!entry.check) continue;
    if (const auto finding = judge_channel(entry, mxt.adc().find(entry.name))) findings.push_back(*finding);
  }
  if (findings.empty()) return pass();
  return fail(fmt::to_string(fmt::join(findings, "; ")), fmt::to_string(fmt::join(findings, "\n    ")));
}

// Leaves a mark in the working memory, which only a reset takes away.
Conclusion Inspection::reset_pin() const {
  const std::optional<Bytes> user_data = read_mark(mxt);
  const Bytes usual_mark{0x55, 0xAA, 0xAA, 0x55};
  const Bytes mark = user_data != usual_mark ? usual_mark : Bytes{0xAA, 0x55, 0x55, 0xAA};

  if (mxt.set_object_data(t38_user_data, mark_offset, mark)) {
    if (xml.get(setting::hw_reset_use_bridge)) mxt.toggle_reset();
    const Int window = std::max(xml.get(setting::hw_reset_timeout), shortest_reset_window);
    if (mark_vanishes(mxt, mark, python::Seconds(window))) return with_detail(pass(), "Reset detected.");
  }
  // A later backup would store the mark as user data.
  if (user_data) mxt.set_object_data(t38_user_data, mark_offset, *user_data);
  return fail("No reset detected");
}

// The CHG line must be asserted while messages wait, and released once they have been read.
Conclusion Inspection::int_test() const {
  mxt.clear_messages();
  mxt.read_messages(drain_messages);
  request_status_messages();
  python::sleep(chg_settling_time);
  const std::optional<Int> while_pending = read_chg(mxt);
  // Asserted counts only when the next reading says so too; released would fail the panel anyway.
  const bool asserted_while_pending = while_pending == chg_asserted && read_chg(mxt) == chg_asserted;

  mxt.clear_messages();
  mxt.read_messages("-mt*=1");
  const std::vector<std::string> lines = mxt.message().to_vector();
  if (lines.empty()) return fail("INT# open (no message)", "INT# open.");
  if (has_stuck_message(lines)) return fail("INT# short (stuck)", "INT# short.");

  if (!while_pending) return pass();  // Not every board can read the line.
  if (!asserted_while_pending) {
    return fail("INT# open (CHG stuck high)", "CHG# not asserted while messages pending.");
  }
  if (chg_stays_asserted(mxt)) return fail("INT# short (CHG stuck low)", "CHG# stuck low after messages drained.");
  return pass();
}

}  // namespace kesto
