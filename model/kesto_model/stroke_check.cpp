/*
 * Publishes the extraction of touches from message lines, and the verdicts on them, as the Python
 * module stroke_check. collect_touch_points produces the points and the judge functions take them,
 * each giving a pass flag with a text.
 */
#include "judge_api/stroke_check.h"

#include "python/publish.h"

using namespace kesto;
using python::Default;

PYBIND11_MODULE(stroke_check, handle) {
  python::Module m(handle, "Touch reports, and the verdicts of the drawing tests.");

  // No constructor is published, as everything is called on the class. The class methods are also
  // handed the class they are called on; the static ones work from their arguments alone. The
  // first value from parse_touch must be tested before the other three are used.
  python::Class<StrokeCheck>(m, "StrokeCheck", "Touch points (x, y, touch_id) and verdicts, called on the class.")
      .static_method("_valid_touch_event", valid_touch_event, "Whether bit 0x40 of the status is set.", "status")
      .class_method("parse_touch", &StrokeCheck::parse_touch,
                    "The touch in one message line, scaled to the ranges: (ok, touch_id, x, y).", "message", "x_range",
                    "y_range")
      .class_method(
          "collect_touch_points", &StrokeCheck::collect_touch_points,
          "Has the agent gather messages for that many seconds; returns the touches that `parse_touch` finds in them.",
          "mxt", "timeout_sec", "x_range", "y_range")
      .static_method("judge_freerun", &StrokeCheck::judge_freerun,
                     "Whether there was a touch, or enough of them; returns (passed, text).", "points",
                     "is_touch_count", "count_pass")
      .static_method("judge_false_trigger", judge_false_trigger, "Whether there was no touch; returns (passed, text).",
                     "points")
      .static_method("judge_fill_in_draw", &StrokeCheck::judge_fill_in_draw,
                     "Whether the touches cover every segment of the pattern; returns (passed, text).", "points",
                     "patterns", Default{"tolerance", default_stroke_tolerance});
}
