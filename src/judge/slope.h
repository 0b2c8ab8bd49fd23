// The slope rule: a node must stand higher than each of its four neighbours, once that is reduced by a percentage.
#pragma once

#include <functional>
#include <optional>
#include <tuple>

#include "judge/matrix.h"

namespace kesto {

// True for a node that is to be left out.
using NodeFilter = std::function<bool(Int x, Int y)>;

struct SlopeCheck {
  // Whether each node passes, as one without a value does; nothing for a node that the filter left out.
  Matrix<std::optional<bool>> nodes;
  bool passed;
  static constexpr std::tuple as_tuple{&SlopeCheck::nodes, &SlopeCheck::passed};
};

// The filter is asked twice about each node: whether it counts as a neighbour, and later whether it is judged.
SlopeCheck slope_build_and_check(const NodeMatrix& reference, double deviation_pct, bool subtract_offset,
                                 const NodeFilter& is_ignored = {});

// The rule for the node (x, y), which lies in the matrix. `deviated_at(x, y)` gives the reduced Node of a neighbour.
template <class Lookup>
bool slope_check_adjacent(Int x, Int y, const Node& target, const Lookup& deviated_at, Int x_len, Int y_len) {
  if (!target) return true;
  const auto drops_from = [&](Int neighbour_x, Int neighbour_y) {
    const Node& deviated = deviated_at(neighbour_x, neighbour_y);
    return deviated && compare(*target, *deviated) <= 0;
  };
  return !((x > 0 && drops_from(x - 1, y)) || (x + 1 < x_len && drops_from(x + 1, y)) ||
           (y > 0 && drops_from(x, y - 1)) || (y + 1 < y_len && drops_from(x, y + 1)));
}

}  // namespace kesto
