/*
 * Turns collected touch points into a verdict and a text for the operator. The free run and the
 * false trigger test look only at the number of points. The drawing test samples each segment and
 * looks for a point near every sample, in any order, so neither the direction nor the sequence of
 * the strokes matters.
 */
#include "judge/strokes.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <vector>

namespace kesto {
namespace {

// Both ends are sampled too, hence 13 samples from 12 steps.
constexpr int steps_per_segment = 12;

// Brings percent onto the scale of the touch fractions: -50 becomes 0.0, 0 becomes 0.5 and 50
// becomes 1.0.
double to_ratio(double percent_from_centre) { return (percent_from_centre + 50.0) / 100.0; }

double sample(double start, double stop, int step) {
  const double t = static_cast<double>(step) / steps_per_segment;
  return to_ratio(start) + (to_ratio(stop) - to_ratio(start)) * t;
}

bool is_drawn(const Segment& segment, std::span<const TouchPoint> points, double tolerance) {
  for (int step = 0; step <= steps_per_segment; ++step) {
    const double x = sample(segment.x_start, segment.x_stop, step);
    const double y = sample(segment.y_start, segment.y_stop, step);
    const auto covers = [&](const TouchPoint& point) {
      const double dx = to_double(point.x) - x;
      const double dy = to_double(point.y) - y;
      // Squares are compared, which spares the root; a point exactly at the tolerance counts.
      return dx * dx + dy * dy <= tolerance * tolerance;
    };
    if (std::ranges::none_of(points, covers)) return false;
  }
  return true;
}

}  // namespace

Outcome judge_freerun(std::span<const TouchPoint> points, const std::optional<Number>& count_pass) {
  const Int count = std::ssize(points);
  if (!count_pass) return {count > 0, fmt::format("Collected {} touch points", count)};
  // The comparison uses the full count_pass, while the text shows its integer part.
  return {compare(count, *count_pass) >= 0,
          fmt::format("Touch count {} (need >={})", count, integer_part(*count_pass))};
}

Outcome judge_false_trigger(std::span<const TouchPoint> points) {
  if (points.empty()) return {true, "No false trigger"};
  return {false, fmt::format("Detected {} false touch points", points.size())};
}

Outcome judge_fill_in_draw(std::span<const TouchPoint> points, std::span<const Segment> segments, double tolerance) {
  if (points.empty()) return {false, "No touch trajectory"};
  std::vector<std::size_t> missed;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (!is_drawn(segments[i], points, tolerance)) missed.push_back(i);
  }
  // With points but no segments nothing can be missed, so the test passes.
  if (missed.empty()) return {true, fmt::format("All {} segments covered", segments.size())};
  return {false, fmt::format("Segments not fully drawn: [{}]", fmt::join(missed, ", "))};
}

}  // namespace kesto
