// How far each node stands from the smooth shape of its x line and of its y line.
//
// A line with too few nodes throws std::invalid_argument, whose text is meant for the operator. So does a trend that
// is not a number; one too large for an Int throws std::overflow_error.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "judge/matrix.h"

namespace kesto {

// A trend line needs more nodes than this.
inline constexpr Int min_xy_size = 3;

struct VarianceExam {
  Matrix<Int> trend_x;
  Matrix<Int> trend_y;
  // The node less its trend; nothing for a node that is left out.
  Matrix<std::optional<Int>> variance_x;
  Matrix<std::optional<Int>> variance_y;
};

// The quadratic through the nodes of the line, cut to an integer at every position, the left-out ones included.
std::vector<Int> trend_line(std::span<const Node> line);

// Every x line is fitted before any y line.
VarianceExam variance_exam(const NodeMatrix& reference);

}  // namespace kesto
