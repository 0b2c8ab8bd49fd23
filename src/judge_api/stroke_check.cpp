/*
 * Carries the drawing tests between the host's objects and the judging functions. Touch lines come
 * from the agent, pass through the parse_touch of the host's class and become the points that the
 * two verdicts take. Arguments that a verdict may not need stay unconverted until it does.
 */
#include "judge_api/stroke_check.h"

#include <fmt/format.h>

namespace kesto {

ParsedTouch StrokeCheck::parse_touch(const StrokeCheckClass& /*cls*/, std::string_view message, AxisRange x_range,
                                     AxisRange y_range) {
  const std::optional<TouchPoint> touch = kesto::parse_touch(message, x_range, y_range);
  // The zeros only fill the tuple; a caller must look at the first entry before using them.
  if (!touch) return {false, 0, Int{0}, Int{0}};
  return {true, touch->touch_id, touch->x, touch->y};
}

std::vector<TouchPoint> StrokeCheck::collect_touch_points(const StrokeCheckClass& cls, const AgentHandle& mxt,
                                                          const Number& timeout_sec, const python::Object& x_range,
                                                          const python::Object& y_range) {
  // Old messages go first, or touches of an earlier capture would be counted in this one.
  mxt.clear_messages();
  mxt.read_messages(fmt::format("-mt*={}", integer_part(timeout_sec)));
  std::vector<TouchPoint> points;
  for (const std::string& line : mxt.message()) {
    // The call goes through the host's class, so a parse_touch overridden in a subclass decides
    // which lines count.
    const auto [ok, touch_id, x, y] = cls.parse_touch(line, x_range, y_range);
    if (ok) points.push_back({x, y, touch_id});
  }
  return points;
}

Outcome StrokeCheck::judge_freerun(std::span<const TouchPoint> points, bool is_touch_count,
                                   const python::Object& count_pass) {
  if (!is_touch_count) return kesto::judge_freerun(points, std::nullopt);
  return kesto::judge_freerun(points, python::from_python<Number>(count_pass));
}

Outcome StrokeCheck::judge_fill_in_draw(std::span<const TouchPoint> points, const python::Object& patterns,
                                        double tolerance) {
  // With no points the patterns are not read, so a malformed profile raises no error in that case.
  const auto segments = points.empty() ? std::vector<Segment>() : python::from_python<std::vector<Segment>>(patterns);
  return kesto::judge_fill_in_draw(points, segments, tolerance);
}

Segment python::Converter<Segment>::from(const Object& pattern) {
  const auto entry = [&](std::string_view key) { return get_item<double>(pattern, key); };
  return {entry("x_start"), entry("y_start"), entry("x_stop"), entry("y_stop")};
}

}  // namespace kesto
