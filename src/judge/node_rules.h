// Rules that give rectangles of nodes the values they may take, and what a list of them says of one node.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/number.h"

namespace kesto {

// What a node or a plane is found to be, in the words and under the names that the host reads.
namespace node_word {
inline constexpr std::string_view NOCFG = "NoCFG";
inline constexpr std::string_view FAIL = "Fail";
inline constexpr std::string_view NOTCHECKED = "NotChecked";
inline constexpr std::string_view EXCEPTION = "Exception";
inline constexpr std::string_view DONTCARE = "DontCare";
inline constexpr std::string_view PASS = "Pass";
}  // namespace node_word

// All bounds are inclusive.
struct NodeRule {
  // Both reference bounds of a rule that is written as ignoring its nodes.
  static constexpr Int ignored = -1;

  Int x_low = 0;
  Int x_high = 0;
  Int y_low = 0;
  Int y_high = 0;
  Int ref_low = 0;
  Int ref_high = 0;

  bool covers(const Number& x, const Number& y) const;

  // The two differ on purpose: any negative bound lets a value go unjudged here, but only a rule that is written as
  // ignoring its nodes takes them out of the other tests.
  bool judges_value() const { return ref_low >= 0 && ref_high >= 0; }
  bool is_ignored() const { return ref_low == ignored && ref_high == ignored; }
};

struct NodeFinding {
  std::string_view word;
  Int rule = 0;  // For PASS and DONTCARE: the position of the rule that decided.
  // For FAIL: the value, and the outer bounds of the rules that refused it.
  Number value{};
  Int lowest = 100000;
  Int highest = 0;

  // Such as "R2" or "250>200". Throws as integer_part does for a failed value that has none.
  std::string note() const;
};

// The first covering rule that holds the value, or does not judge it, decides. `read_value` is called only when a rule
// judges the node: the others need not have a value.
NodeFinding judge_node(std::span<const NodeRule> rules, const Number& x, const Number& y,
                       const std::function<Number()>& read_value);

// Whether the first covering rule ignores the node, or there is none. A rule with a reversed x or y range, met on the
// way, throws std::invalid_argument.
bool is_node_ignored(std::span<const NodeRule> rules, const Number& x, const Number& y);

}  // namespace kesto
