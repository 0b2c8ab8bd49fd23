// The statistics of captured frames.
#pragma once

#include <tuple>
#include <vector>

#include "base/number.h"

namespace kesto {

// Over all nodes of an area, and over those off its border. `Mean` is the median; the arithmetic mean is `Avg`.
struct StatisticData {
  Int Max = 0;
  Int Min = 0;
  Int Mean = 0;
  double Avg = 0.0;
  double Sum = 0.0;
  Int Cnt = 0;
  Int Max_NoBorder = 0;
  Int Min_NoBorder = 0;
  Int Mean_NoBorder = 0;
  double Avg_NoBorder = 0.0;
  double Sum_NoBorder = 0.0;
  Int Cnt_NoBorder = 0;
};

// The maximum, the minimum, the median (of two, the upper) and the mean. No values throw std::out_of_range, and a NaN,
// which has no place in an order, std::invalid_argument.
std::tuple<Number, Number, Number, double> calculate_statistic_list(const std::vector<Number>& data_list);

}  // namespace kesto
