// The drawing tests as the host runs them: touches collected through its agent, and verdicts on lists of them.
#pragma once

#include "python/convert.h"

#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "agent/agent_handle.h"
#include "judge/strokes.h"

namespace kesto {

// (ok, touch id, x, y)
using ParsedTouch = std::tuple<bool, Int, Number, Number>;

// The class that the host called an operation on: StrokeCheck, or a subclass of its own that reads touches its own way.
class StrokeCheckClass : public python::Handle {
 public:
  using Handle::Handle;

  auto parse_touch(std::string_view message, const python::Object& x_range, const python::Object& y_range) const {
    return call<ParsedTouch, "parse_touch">(message, x_range, y_range);
  }
};

// Has no instances. An argument that is an Object is read only where the verdict depends on it.
struct StrokeCheck {
  static ParsedTouch parse_touch(const StrokeCheckClass& cls, std::string_view message, AxisRange x_range,
                                 AxisRange y_range);

  // Blocks for the whole seconds of `timeout_sec`. The agent's message list then holds the lines of this capture, each
  // read by the `parse_touch` of `cls`, which is given the ranges as they came.
  static std::vector<TouchPoint> collect_touch_points(const StrokeCheckClass& cls, const AgentHandle& mxt,
                                                      const Number& timeout_sec, const python::Object& x_range,
                                                      const python::Object& y_range);

  static Outcome judge_freerun(std::span<const TouchPoint> points, bool is_touch_count,
                               const python::Object& count_pass);

  static Outcome judge_fill_in_draw(std::span<const TouchPoint> points, const python::Object& patterns,
                                    double tolerance);
};

// From a DrawPattern of the profile, or any other mapping with its keys.
template <>
struct python::Converter<Segment> {
  static Segment from(const Object& pattern);
};

}  // namespace kesto
