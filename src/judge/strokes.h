// The verdicts of the three drawing tests on the touches that were collected.
#pragma once

#include <optional>
#include <span>

#include "judge/touch_report.h"
#include "records/outcome.h"

namespace kesto {

// A straight piece of a drawing pattern, in percent of the panel from its centre: -50 to 50.
struct Segment {
  double x_start;
  double y_start;
  double x_stop;
  double y_stop;
};

inline constexpr double default_stroke_tolerance = 0.08;

// Passes with at least `count_pass` points; without that count, with any.
Outcome judge_freerun(std::span<const TouchPoint> points, const std::optional<Number>& count_pass);

Outcome judge_false_trigger(std::span<const TouchPoint> points);

// Passes when each of 13 evenly spaced samples of every segment has a point within `tolerance`, a fraction of the
// panel. Never passes without a point.
Outcome judge_fill_in_draw(std::span<const TouchPoint> points, std::span<const Segment> segments, double tolerance);

}  // namespace kesto
