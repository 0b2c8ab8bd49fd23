#include "agent/device_agent.h"

#include <algorithm>
#include <array>

namespace kesto {
namespace {

using FramesField = NodeFrame::Frames NodeFrame::*;

// Where the frames of a kind are read from; null where there are none.
struct FrameSource {
  NodeFrameType kind;
  FramesField whole_chip;
  FramesField one_screen;
};

constexpr std::array<FrameSource, 7> frame_sources{{
    {NodeFrameType::Reference, &NodeFrame::Touch_RefUW2Original, &NodeFrame::Touch_Ref},
    {NodeFrameType::Delta, &NodeFrame::Touch_Delta, &NodeFrame::Touch_Delta},
    {NodeFrameType::Reference2, &NodeFrame::Touch_Ref2UW2Original, &NodeFrame::Touch_Ref2},
    {NodeFrameType::KeyRef, &NodeFrame::Touch_Ref, &NodeFrame::Touch_Ref},
    {NodeFrameType::KeyDelta, nullptr, &NodeFrame::Touch_Delta},
    {NodeFrameType::GKeyRef, nullptr, &NodeFrame::Touch_RefGKey},
    {NodeFrameType::GKeyDelta, nullptr, &NodeFrame::Touch_DeltaGKey},
}};

std::optional<NodeFrame::Nodes> find_frame(const NodeFrame& store, NodeFrameType kind, Int frame_index, Int screen) {
  const auto source = std::ranges::find(frame_sources, kind, &FrameSource::kind);
  if (source == frame_sources.end()) return std::nullopt;
  const FramesField field = screen == screen_all ? source->whole_chip : source->one_screen;
  if (field == nullptr || !(store.*field).has_index(frame_index)) return std::nullopt;
  return (store.*field).at(frame_index);
}

NodeRead element(const NodeFrame::Nodes& frame, Int index) {
  return frame.has_index(index) ? NodeRead{true, frame.at(index)} : NodeRead();
}

}  // namespace

bool DeviceAgent::is_key_array_only(NodeFrameType datatype, Int index) const {
  return is_key_kind(datatype) && all_vars->KeyArrayList.has_index(index) && !all_vars->ScreenList.has_index(index);
}

NodeRead DeviceAgent::get_node_frame(NodeFrameType datatype, Int off_x, Int off_y, Int frame_index, Int screen) const {
  const auto frame = find_frame(*python::Ref(sensor), datatype, frame_index, screen);
  if (!frame || frame->empty()) return {};

  if (screen != screen_all && !is_key_array_only(datatype, screen)) {
    // An ultra-wide screen is read in its own size, to which its references have been unfolded.
    if (const auto record = all_vars->screen(screen); record->screen_ULTRAWIDEEN) {
      const Area area = record->area();
      if (!area.contains(off_x, off_y)) return {};
      return element(*frame, node_index(off_x - area.x_origin, off_y - area.y_origin, area.y_size));
    }
  }
  if (!all_vars->matrix().contains(off_x, off_y)) return {};
  const Int y_size = has_own_frames(datatype) ? all_vars->key_array(screen)->KeyArray_Y_Size : all_vars->QVR_ChipY;
  return element(*frame, node_index(off_x, off_y, y_size));
}

bool DeviceAgent::is_dual_x_enabled(NodeFrameType datatype, Int screen) const {
  const Area area = screen == screen_all ? all_vars->matrix() : all_vars->screen(screen)->area();
  const Area last_line{area.without_last_x_line().x_end(), area.y_origin, 1, area.y_size};
  bool silent = true;
  last_line.for_each_node(
      [&](Int x, Int y) { silent = silent && get_node_frame(datatype, x, y, 0, screen).value == 0; });
  return silent;
}

}  // namespace kesto
