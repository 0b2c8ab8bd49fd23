#include "records/selfcap_report.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>

#include "base/text.h"

namespace kesto {
namespace {

struct Title {
  std::string_view text;
  SelfcapSection SelfcapReport::*section;
};

constexpr std::array<Title, 4> titles{{
    {selfcap_references_title, &SelfcapReport::references},
    {selfcap_deltas_title, &SelfcapReport::deltas},
    {"Single-ended Self-Cap References", &SelfcapReport::single_ended_references},
    {"Single-ended Self-Cap Deltas", &SelfcapReport::single_ended_deltas},
}};

std::string header_line(char axis, std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back(fmt::format("{}{}", axis, i));
  return fmt::to_string(fmt::join(names, ","));
}

std::string value_line(const std::vector<Int>& values) { return fmt::to_string(fmt::join(values, ",")); }

}  // namespace

std::vector<std::string> format_selfcap_section(std::string_view title, const SelfcapSection& section) {
  return {std::string(title), header_line('Y', section.y.size()), value_line(section.y),
          header_line('X', section.x.size()), value_line(section.x)};
}

SelfcapReport read_selfcap_report(std::span<const std::string> lines) {
  SelfcapReport report;
  SelfcapSection* section = &report.references;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool values_follow = i + 1 < lines.size();
    const auto title = std::ranges::find_if(titles, [&](const Title& known) { return contains(line, known.text); });
    if (title != titles.end()) {
      section = &(report.*title->section);
    } else if (values_follow && contains(line, "Y0,Y1,Y2,Y3,Y4")) {
      section->y = convert_digital_array(lines[++i]);
    } else if (values_follow && contains(line, "X0,X1,X2,X3,X4")) {
      section->x = convert_digital_array(lines[++i]);
    }
  }
  return report;
}

std::vector<Int> convert_digital_array(std::string_view line) {
  std::vector<Int> values;
  for (const std::string_view token : tokens(line, "," + std::string(white_space))) {
    const auto value = parse_decimal(token);
    if (!value) break;
    values.push_back(*value);
  }
  return values;
}

}  // namespace kesto
