#include "judge/defect_placement.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <utility>

namespace kesto {
namespace {

Int distance(Int a, Int b) { return checked_subtract(std::max(a, b), std::min(a, b)); }

PlacementVerdict check_spacing(std::span<const NodePosition> defects, Int spacing) {
  for (std::size_t i = 0; i < defects.size(); ++i) {
    const NodePosition a = defects[i];
    for (const NodePosition b : defects.subspan(i + 1)) {
      if (std::max(distance(a.x, b.x), distance(a.y, b.y)) < spacing) {
        return {false, fmt::format("Defect nodes ({} {}) ({} {}) too close(<{}).", a.x, a.y, b.x, b.y, spacing)};
      }
    }
  }
  return {true, std::nullopt};
}

PlacementVerdict check_runs(std::span<const NodePosition> defects, Int length) {
  const std::set<NodePosition> failing(defects.begin(), defects.end());
  const auto starts_run = [&](NodePosition node, Int NodePosition::*axis) {
    for (Int k = 1; k < length; ++k) {
      node.*axis = checked_add(node.*axis, 1);
      if (!failing.contains(node)) return false;
    }
    return true;
  };
  for (const NodePosition node : defects) {
    for (const auto& [name, axis] : {std::pair{'Y', &NodePosition::y}, std::pair{'X', &NodePosition::x}}) {
      if (starts_run(node, axis)) {
        return {false, fmt::format("Continuous {} defect node at ({},{})", name, node.x, node.y)};
      }
    }
  }
  return {true, std::nullopt};
}

}  // namespace

PlacementVerdict variance_check_allow_defect(Int fail_type, std::span<const NodePosition> defects) {
  if (defects.empty()) return {true, "All pass"};
  if (fail_type >= 1 && fail_type <= 4) return check_spacing(defects, 6 - fail_type);
  if (fail_type >= 5 && fail_type <= 8) return check_runs(defects, 10 - fail_type);
  return {true, std::nullopt};
}

}  // namespace kesto
