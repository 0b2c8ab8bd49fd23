#include "judge/rule_file.h"

#include <fmt/format.h>

#include <optional>
#include <stdexcept>

#include "base/pattern.h"
#include "base/text.h"

// Numbers and parts are found by hand: a search by pattern would backtrack for minutes over a line of many commas.

namespace kesto {
namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view digits = "0123456789";

// The first run of digits, with a minus sign that stands right before it. Empty when there is none.
std::string_view first_integer(std::string_view text) {
  auto start = text.find_first_of(digits);
  if (start == npos) return {};
  const auto end = text.find_first_not_of(digits, start);
  if (start > 0 && text[start - 1] == '-') --start;
  return text.substr(start, end - start);
}

// The b of the first "a ~ b". Empty when there is none.
std::string_view first_range_end(std::string_view text) {
  const std::vector<std::string_view> pieces = split(text, '~');
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::string_view before = trim(pieces[i - 1]);
    const std::string_view after = trim(pieces[i]);
    const std::string_view end = first_integer(after);
    if (!before.empty() && digits.find(before.back()) != npos && !end.empty() && after.starts_with(end)) return end;
  }
  return {};
}

struct Bounds {
  Int low;
  Int high;
};

// Read as some other number, a bound would quietly move the rule onto other nodes.
Int bound_of(std::string_view digits) {
  const std::optional<Int> bound = parse_decimal(digits);
  if (!bound) throw std::overflow_error(fmt::format("the bound {} does not fit a 64-bit integer", digits));
  return *bound;
}

Bounds parse_bounds(std::string_view part) {
  const std::string_view low = first_integer(part);
  if (low.empty()) return {0, 0};
  const std::string_view high = first_range_end(part);
  return {bound_of(low), bound_of(high.empty() ? low : high)};
}

Bounds parse_reference_bounds(std::string_view part) {
  const std::string word = to_lower(trim(part));
  if (word == "x" || word == "ignore" || word == "none") return {NodeRule::ignored, NodeRule::ignored};
  return parse_bounds(part);
}

// Takes the shortest part of at least one character, and the comma before it, off the end of `text`.
std::optional<std::string_view> take_last_part(std::string_view& text) {
  const auto comma = text.size() < 2 ? npos : text.rfind(',', text.size() - 2);
  if (comma == npos) return std::nullopt;
  const std::string_view part = text.substr(comma + 1);
  text = text.substr(0, comma);
  return part;
}

// `text` is what follows the opening bracket. Commas beyond two belong to the x part.
std::optional<NodeRule> parse_parts(std::string_view text) {
  const auto close = text.rfind(')');
  if (close == npos) return std::nullopt;
  text = text.substr(0, close);
  const auto part_ref = take_last_part(text);
  const auto part_y = take_last_part(text);
  if (!part_ref || !part_y || text.empty()) return std::nullopt;
  return parse_node(text, *part_y, *part_ref);
}

void take_line(std::string_view line, RuleFile& file) {
  static const Pattern mode_line(R"(\s*Mode\s*[=:]\s*(RefRange|Diff))", Pattern::Case::ignored);
  static const Pattern nodes_line(R"(\s*Nodes\s*[=:]\s*\()", Pattern::Case::ignored);

  if (const auto mode = mode_line.match(line)) {
    file.mode = to_lower((*mode)[1]) == "diff" ? rule_mode::MODE_DIFF : rule_mode::MODE_REFRANGE;
  } else if (line.starts_with("AllowNoRule=")) {
    if (contains_ignoring_case(line, "=false")) {
      file.allow_no_rule = false;
    } else if (contains_ignoring_case(line, "=true")) {
      file.allow_no_rule = true;
    }
  } else if (const auto opening = nodes_line.match(line)) {
    if (const auto rule = parse_parts(line.substr((*opening)[0].size()))) file.rules.push_back(*rule);
  }
}

}  // namespace

void parse_rule_file(std::string_view text, RuleFile& file) {
  for (const std::string_view line : split_lines(text)) take_line(line, file);
}

NodeRule parse_node(std::string_view part_x, std::string_view part_y, std::string_view part_ref) {
  const Bounds x = parse_bounds(part_x);
  const Bounds y = parse_bounds(part_y);
  const Bounds ref = parse_reference_bounds(part_ref);
  return {x.low, x.high, y.low, y.high, ref.low, ref.high};
}

}  // namespace kesto
