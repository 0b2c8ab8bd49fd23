/*
 * Decides what an ordered list of rectangular rules says of a single node. judge_node walks the
 * list and leaves a finding, which note() later turns into a short text from the stored rule
 * position or bounds. is_node_ignored walks the same list without reading a value, so that other
 * tests can leave nodes out.
 */
#include "judge/node_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace kesto {
namespace {

bool within(const Number& value, Int low, Int high) { return compare(value, low) >= 0 && compare(value, high) <= 0; }

void refuse_reversed(Int low, Int high) {
  if (high < low) throw std::invalid_argument(fmt::format("ERROR: {} must be smaller than {}", low, high));
}

}  // namespace

bool NodeRule::covers(const Number& x, const Number& y) const {
  return within(x, x_low, x_high) && within(y, y_low, y_high);
}

std::string NodeFinding::note() const {
  if (word == node_word::PASS || word == node_word::DONTCARE) return fmt::format("R{}", rule);
  if (word == node_word::NOTCHECKED) return "No rule";
  if (word != node_word::FAIL) return "";

  const Int shown = integer_part(value);
  // Two refusals, 100~200 and 300~400, of the value 250 leave the bounds 100 and 400, which gives
  // "250 not in 100~400".
  if (compare(value, highest) > 0) return fmt::format("{}>{}", shown, highest);
  if (compare(value, lowest) < 0) return fmt::format("{}<{}", shown, lowest);
  return fmt::format("{} not in {}~{}", shown, lowest, highest);
}

NodeFinding judge_node(std::span<const NodeRule> rules, const Number& x, const Number& y,
                       const std::function<Number()>& read_value) {
  NodeFinding finding{node_word::NOTCHECKED};
  for (Int position = 0; position < std::ssize(rules); ++position) {
    const NodeRule& rule = rules[position];
    if (!rule.covers(x, y)) continue;
    // A fresh finding drops the bounds gathered from earlier refusals.
    if (!rule.judges_value()) return {node_word::DONTCARE, position};
    finding.value = read_value();
    if (within(finding.value, rule.ref_low, rule.ref_high)) return {node_word::PASS, position};
    // A refusal is not final: a later covering rule can still pass the node or leave it unjudged.
    finding.word = node_word::FAIL;
    finding.lowest = std::min(finding.lowest, rule.ref_low);
    finding.highest = std::max(finding.highest, rule.ref_high);
  }
  return finding;
}

bool is_node_ignored(std::span<const NodeRule> rules, const Number& x, const Number& y) {
  for (const NodeRule& rule : rules) {
    // Checked before covers(), since a reversed range covers nothing and would be skipped
    // silently.
    refuse_reversed(rule.x_low, rule.x_high);
    refuse_reversed(rule.y_low, rule.y_high);
    if (rule.covers(x, y)) return rule.is_ignored();
  }
  return true;
}

}  // namespace kesto
