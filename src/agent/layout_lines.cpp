/*
 * Turns the text of the object table and of the active-area listing into records, by regular
 * expressions whose groups are taken by position. `read_object_table` comes first: its summaries
 * supply the report ids that `read_screen_line` and `read_key_array_line` need for each instance.
 * A line that does not fit, or holds a number out of range, gives no record instead of a partial
 * one. Nothing here keeps state between calls apart from the compiled patterns.
 */
#include "agent/layout_lines.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <utility>

#include "agent/line_patterns.h"
#include "base/text.h"

namespace kesto {
namespace {

// The caller creates a record for each instance, so this bounds how many a garbled count can
// demand; 256 itself still passes.
constexpr Int most_instances = 256;
// Replaces an X or Y range that the line gives as 0.
constexpr Int range_when_unset = 1023;

// The first `count` groups. No controller has a number that needs more than 31 bits, and sums of these cannot overflow.
template <std::size_t count>
std::optional<std::array<Int, count>> numbers_of(const std::optional<Match>& match) {
  if (!match) return std::nullopt;
  std::array<Int, count> numbers{};
  for (std::size_t i = 0; i < count; ++i) {
    const auto number = match->decimal(i + 1);
    // One bad number discards the whole set: 4294967295 is above 2147483647, so the line yields
    // nothing.
    if (!number || !std::in_range<std::int32_t>(*number)) return std::nullopt;
    numbers[i] = *number;
  }
  return numbers;
}

// The first line that matches. The groups are the type, the instances and, for some, the two numbers of report ids.
template <std::size_t groups>
std::optional<ObjectSummary> first_object(std::span<const std::string> lines, const Pattern& pattern) {
  for (const std::string& line : lines) {
    const auto numbers = numbers_of<groups>(pattern.match(line));
    // A line with too high a count is passed over, and the search goes on with the next.
    if (numbers && (*numbers)[1] <= most_instances) {
      // The groups fill the fields of `ObjectSummary` in their declared order. With two groups,
      // the report id fields keep their default of 0.
      return std::apply([](auto... fields) { return ObjectSummary{fields...}; }, *numbers);
    }
  }
  return std::nullopt;
}

// The type stands in a field of four columns, before the address.
bool lists_type(std::span<const std::string> lines, int type) {
  // Type 25 becomes "  25  0x". The padding keeps it from being found in the row of type 125.
  const std::string field = fmt::format("{:4}  0x", type);
  return std::ranges::any_of(lines, [&](const std::string& line) { return contains(line, field); });
}

// Groups 1 to 9 are the numbers, starting with the instance; 10 to 12 are the common flags, and
// `more_flags` adds its own from 13 on. "Enabled=1" is part of the expression, so a disabled
// screen does not match.
Pattern screen_pattern(std::string_view object, std::string_view more_flags) {
  return line_pattern(
      fmt::format(R"({}\s+Inst=(0|[1-9][0-9]*)\s+Enabled=1\s+Start_X=([0-9]+)\s+Start_Y=([0-9]+)\s+Size_X=([0-9]+))"
                  R"(\s+Size_Y=([0-9]+)\s+Touch_Gain=([0-9]+)\s+Touch_Thr=([0-9]+)\s+XRange=([0-9]+)\s+YRange=([0-9]+))"
                  R"(\s+INVERTX=(\w+)\s+INVERTY=(\w+)\s+SWITCHXY=(\w+){})",
                  object, more_flags));
}

// With first id 2 and 10 ids each, instance 1 starts at 12. The callers take the id before the
// next instance's start as the end, here 11 for instance 0. With no ids each, the end falls below
// the start and the range is empty.
Int first_report_id(const ObjectSummary& object, Int instance) {
  return object.first_report_id + object.report_ids_each * instance;
}

}  // namespace

ObjectTableSummary read_object_table(std::span<const std::string> lines) {
  static const Pattern noise = line_pattern(R"(\s*(72|62)\s+\w+\s+\w+\s+([0-9]+))");
  // For "100 0x0400 0x0030 1 12 2 - 13" the groups are type 100, one instance, 12 report ids each
  // and first id 2. Their order must stay that of the fields in `ObjectSummary`.
  static const Pattern screen = line_pattern(R"(\s*(100|9)\s+\w+\s+\w+\s+([0-9]+)\s+([0-9]+)\s+([0-9]+)\s+-\s+[0-9]+)");
  static const Pattern keys = line_pattern(R"(\s*(15)\s+\w+\s+\w+\s+([0-9]+)\s+([0-9]+)\s+([0-9]+))");

  const auto has = [&](int type) { return lists_type(lines, type); };
  // T25 is chosen only if the table lists none of T10, T11 and T12, and ignoring nodes takes both
  // T141 and T145.
  return {.noise = first_object<2>(lines, noise),
          .screen = first_object<4>(lines, screen),
          .keys = first_object<4>(lines, keys),
          .self_test_is_t25 = has(25) && !has(10) && !has(11) && !has(12),
          .can_ignore_nodes = has(141) && has(145)};
}

// `type` selects the expression, and a type other than T9 is read as T100. The instance is not
// compared with the table's count here; `take_active_area` does that before using it as an index.
std::optional<Numbered<ScreenVariables>> read_screen_line(std::string_view line, TouchScreenObjectType type,
                                                          const ObjectSummary& object) {
  static const Pattern t9_line = screen_pattern("T9", "");
  static const Pattern t100_line =
      screen_pattern("T100", R"(\s+P2PMUTUALEN=(\w+)\s+SLIDEREN=(\w+)\s+ULTRAWIDEEN=(\w+))");

  const bool is_t9 = type == TouchScreenObjectType::ObjectT9;
  const auto match = (is_t9 ? t9_line : t100_line).match(line);
  const auto numbers = numbers_of<9>(match);
  if (!numbers) return std::nullopt;
  const auto [instance, x, y, x_size, y_size, gain, threshold, x_range, y_range] = *numbers;
  // Letter case does not matter, and a word other than "yes" counts as no. Groups 13 to 15 exist
  // only in the T100 expression, hence the `is_t9` checks before they are asked for.
  const auto yes = [&](std::size_t group) { return to_lower((*match)[group]) == "yes"; };

  const ScreenVariables screen{.screenEnable = true,
                               .screen_X_Org = x,
                               .screen_Y_Org = y,
                               .screen_X_Size = x_size,
                               .screen_Y_Size = y_size,
                               .screen_Touch_Gain = gain,
                               .screen_TCHTHR = threshold,
                               .screen_X_Range = x_range != 0 ? x_range : range_when_unset,
                               .screen_Y_Range = y_range != 0 ? y_range : range_when_unset,
                               .screen_INVERTX = yes(10),
                               .screen_INVERTY = yes(11),
                               .screen_SWITCHXY = yes(12),
                               .screen_P2PMUTUALEN = !is_t9 && yes(13),
                               .screen_SLIDEREN = !is_t9 && yes(14),
                               .screen_ULTRAWIDEEN = !is_t9 && yes(15),
                               .ReportIDStart = first_report_id(object, instance),
                               .ReportIDEnd = first_report_id(object, instance + 1) - 1,
                               .ReportIDCountOfScreen = object.report_ids_each};
  return Numbered<ScreenVariables>{instance, screen};
}

// Works like `read_screen_line` with seven numbers and no flags. `GKeyEnable` is left for the
// caller, which knows the matrix size that decides it.
std::optional<Numbered<KeyArrayVariables>> read_key_array_line(std::string_view line, const ObjectSummary& object) {
  static const Pattern t15_line =
      line_pattern(R"(T15\s+Inst=(0|[1-9][0-9]*)\s+Enabled=1\s+Key_X=([0-9]+)\s+Key_Y=([0-9]+)\s+Key_XSize=([0-9]+))"
                   R"(\s+Key_YSize=([0-9]+)\s+Key_Gain=([0-9]+)\s+Key_Thr=([0-9]+))");

  const auto numbers = numbers_of<7>(t15_line.match(line));
  if (!numbers) return std::nullopt;
  const auto [instance, x, y, x_size, y_size, gain, threshold] = *numbers;

  const KeyArrayVariables keys{.KeyArrayEnable = true,
                               .KeyArray_X_Org = x,
                               .KeyArray_Y_Org = y,
                               .KeyArray_X_Size = x_size,
                               .KeyArray_Y_Size = y_size,
                               .KeyArray_Gain = gain,
                               .KeyArray_TCHTHR = threshold,
                               .ReportIDStart = first_report_id(object, instance),
                               .ReportIDEnd = first_report_id(object, instance + 1) - 1,
                               .ReportIDCountOfKeyArray = object.report_ids_each};
  return Numbered<KeyArrayVariables>{instance, keys};
}

}  // namespace kesto
