// Micro defects: a line of the sensor whose mean reference level departs from that of the next line.
#pragma once

#include <span>
#include <tuple>
#include <vector>

#include "judge/matrix.h"

namespace kesto {

// The x lines of a matrix, or its y lines.
struct LineScores {
  // Of each line, the mean of its first run of positive nodes, without the ends of the run and without the offset.
  std::vector<Number> scores;
  // Entry k is the step between the lines k and k + 1, in percent of their mean; 0.0 before the line `first`.
  std::vector<double> differences;
  // The first line that holds a positive node, or -1.
  Int first = -1;
};

struct MicroDefectScores {
  LineScores x;
  LineScores y;
  bool ref_all_zero;  // No line scores more than 1000.
};

struct MicroDefectScan {
  std::vector<bool> flags;  // The differences that exceed their threshold.
  bool passed;
  static constexpr std::tuple as_tuple{&MicroDefectScan::flags, &MicroDefectScan::passed};
};

MicroDefectScores micro_defect_calculate(const NodeMatrix& reference);

// `thr_border` holds for the first and the last difference, `thr_center` for the others. With no difference there is
// nothing to pass: that throws std::out_of_range.
MicroDefectScan micro_defect_scan(std::span<const double> differences, double thr_border, double thr_center);

}  // namespace kesto
