/*
 * Holds the steps that the sensor items share: choosing screens by a profile setting, finding the
 * area to measure, and reading its nodes as a plain list or as a matrix. Both readers ask for the
 * nodes one by one and pass over those that fail, so callers must check what they got.
 */
#include "sequencer/inspection.h"

#include <fmt/format.h>

namespace kesto {

std::vector<Int> Inspection::screens_to_test(const ScreenSetting<bool>& is_screen) const {
  std::vector<Int> screens;
  for (Int screen = 0; screen < av->Count_Screen; ++screen) {
    if (xml.get(is_screen, screen)) screens.push_back(screen);
  }
  return screens;
}

Area Inspection::measured_area(NodeFrameType datatype, Int screen) const {
  const Area area = av->screen(screen)->area();
  return mxt.is_dual_x_enabled(datatype, screen) ? area.without_last_x_line() : area;
}

// The list keeps no positions and may be shorter than the area, even empty.
std::vector<Int> Inspection::read_values(NodeFrameType datatype, const Area& area, Int frame, Int screen) const {
  std::vector<Int> values;
  area.for_each_node([&](Int x, Int y) {
    if (const NodeRead node = mxt.get_node_frame(datatype, x, y, frame, screen); node.ok) values.push_back(node.value);
  });
  return values;
}

NodeMatrix Inspection::build_ref_matrix(NodeFrameType datatype, Int screen) const {
  const Area area = measured_area(datatype, screen);
  NodeMatrix matrix(area.x_size, area.y_size);
  area.for_each_node([&](Int x, Int y) {
    const NodeRead node = mxt.get_node_frame(datatype, x, y, 0, screen);
    if (node.ok) matrix.at(x - area.x_origin, y - area.y_origin) = node.value;
  });
  return matrix;
}

Conclusion no_reference(Int screen) {
  return fail(fmt::format("Cannot get reference screen {}", screen),
              fmt::format("Cannot collect reference (screen {}). Check connection.", screen));
}

Conclusion wrong_data(Int screen) { return fail(fmt::format("Wrong data screen {}", screen)); }

}  // namespace kesto
