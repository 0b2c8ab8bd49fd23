// The touches in the controller's message lines. Fields are counted from 1, which is the report id.
//
//   T009 <id> <status> <X high> <Y high> <low 4 bits of X, of Y> <area>
//   T100 <id> <status> <X low> <X high> <Y low> <Y high> <one more>
#pragma once

#include <optional>
#include <string_view>
#include <tuple>

#include "base/number.h"

namespace kesto {

struct TouchPoint {
  // Fractions of the ranges; the integer 0 on an axis that has no range.
  Number x;
  Number y;
  Int touch_id;
  static constexpr std::tuple as_tuple{&TouchPoint::x, &TouchPoint::y, &TouchPoint::touch_id};
};

// The largest coordinate that the controller reports on an axis. Nothing and 0 both mean that it is not known.
using AxisRange = std::optional<double>;

constexpr bool valid_touch_event(Int status) { return (status & 0x40) != 0; }

// Nothing for a line of another object, one that is cut short, or a T100 report of a touch that is not present.
std::optional<TouchPoint> parse_touch(std::string_view line, AxisRange x_range, AxisRange y_range);

}  // namespace kesto
