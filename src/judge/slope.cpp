/*
 * Judges a whole matrix by the slope rule in two passes. The first builds the plain and the
 * reduced values, and the second compares each node with its reduced neighbours, which needs both
 * matrices complete.
 */
#include "judge/slope.h"

#include "records/reference_offset.h"

namespace kesto {

SlopeCheck slope_build_and_check(const NodeMatrix& reference, double deviation_pct, bool subtract_offset,
                                 const NodeFilter& is_ignored) {
  const Int x_len = reference.x_len();
  const Int y_len = reference.y_len();
  // With 10 percent a neighbour of 1000 counts as 900: a node of 900 fails beside it, one of 901
  // holds.
  const double scale = (100.0 - deviation_pct) / 100.0;
  const Int offset = subtract_offset ? reference_offset : 0;
  const auto ignored = [&](Int x, Int y) { return is_ignored && is_ignored(x, y); };
  // Lines without nodes hold nothing to judge: walking them would only take time, without end for a huge x_len.
  if (y_len == 0) return {{x_len, y_len}, true};

  NodeMatrix target(x_len, y_len);
  NodeMatrix deviated(x_len, y_len);
  for (Int x = 0; x < x_len; ++x) {
    for (Int y = 0; y < y_len; ++y) {
      const Node& node = reference.at(x, y);
      // Skipped nodes stay empty in both matrices, so they never fail a neighbour.
      if (ignored(x, y) || !node) continue;
      // The offset goes first, so that the percentage applies to the remainder only.
      const Number value = plus(*node, -offset);
      target.at(x, y) = value;
      deviated.at(x, y) = to_double(value) * scale;
    }
  }

  const auto deviated_at = [&](Int x, Int y) -> const Node& { return deviated.at(x, y); };
  SlopeCheck check{{x_len, y_len}, true};
  for (Int x = 0; x < x_len; ++x) {
    for (Int y = 0; y < y_len; ++y) {
      if (ignored(x, y)) continue;
      const bool holds = slope_check_adjacent(x, y, target.at(x, y), deviated_at, x_len, y_len);
      check.nodes.at(x, y) = holds;
      if (!holds) check.passed = false;
    }
  }
  return check;
}

}  // namespace kesto
