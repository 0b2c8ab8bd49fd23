// The node-rule file: one statement a line.
//
//   Mode=RefRange                    or Diff; the last one holds
//   AllowNoRule=true                 exactly so up to the sign, from the first column on
//   Nodes=(0~10, 0~5, 9000~11000)    x, y and the values allowed, each a number or a range
//   Nodes=(3, 4, ignore)             also "x" and "none"
//
// Any other line is passed over: a comment ("#" or a backslash), but also a first line behind a byte-order mark.
// A bound that does not fit a 64-bit integer throws std::overflow_error: the file is refused.
// Reading takes time in proportion to the text, whatever it holds.
#pragma once

#include <string_view>
#include <vector>

#include "judge/node_rules.h"

namespace kesto {

// Kept for the host; no check depends on the mode.
namespace rule_mode {
inline constexpr std::string_view MODE_NONE = "None";
inline constexpr std::string_view MODE_DIFF = "Diff";
inline constexpr std::string_view MODE_REFRANGE = "RefRange";
}  // namespace rule_mode

struct RuleFile {
  std::string_view mode = rule_mode::MODE_NONE;
  bool allow_no_rule = false;
  std::vector<NodeRule> rules;
};

// Takes the lines in order into `file`. When one is refused, `file` holds what the lines before it set.
void parse_rule_file(std::string_view text, RuleFile& file);

// The three parts of a Nodes line. A part without a number leaves its bounds at 0; a reversed range stays reversed.
NodeRule parse_node(std::string_view part_x, std::string_view part_y, std::string_view part_ref);

}  // namespace kesto
