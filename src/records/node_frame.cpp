#include "records/node_frame.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "records/capture_file.h"
#include "records/selfcap_report.h"
#include "records/ultrawide.h"

namespace kesto {
namespace {

struct Destination {
  NodeFrameType kind;
  NodeFrame::Frames NodeFrame::*frames;
  NodeFrame::Frames NodeFrame::*originals;  // Null for the kinds that keep none.
};

constexpr std::array<Destination, 7> destinations{{
    {NodeFrameType::Reference, &NodeFrame::Touch_Ref, &NodeFrame::Touch_RefUW2Original},
    {NodeFrameType::KeyRef, &NodeFrame::Touch_Ref, &NodeFrame::Touch_RefUW2Original},
    {NodeFrameType::Delta, &NodeFrame::Touch_Delta, &NodeFrame::Touch_DeltaUW2Original},
    {NodeFrameType::KeyDelta, &NodeFrame::Touch_Delta, &NodeFrame::Touch_DeltaUW2Original},
    {NodeFrameType::Reference2, &NodeFrame::Touch_Ref2, &NodeFrame::Touch_Ref2UW2Original},
    {NodeFrameType::GKeyRef, &NodeFrame::Touch_RefGKey, nullptr},
    {NodeFrameType::GKeyDelta, &NodeFrame::Touch_DeltaGKey, nullptr},
}};

NodeFrame::Frames to_lists(const std::vector<Frame>& frames) { return NodeFrame::Frames(python::to_python(frames)); }

std::vector<Frame> as_the_screen_sees(const std::vector<Frame>& frames, Int screen_idx,
                                      const std::optional<python::Ref<AllVariables>>& all_vars) {
  if (!all_vars) throw python::wrong_type("AllVariables", python::Object());
  const auto screen = (*all_vars)->screen(screen_idx);
  if (!screen->screen_ULTRAWIDEEN) return frames;
  return convert_to_ultrawide2(frames, screen->screen_X_Size, screen->screen_Y_Size);
}

}  // namespace

NodeFrame::Decoded NodeFrame::parse_binary(ByteView raw, NodeFrameType datatype, Int screen_idx,
                                           const std::optional<python::Ref<AllVariables>>& all_vars) {
  if (screen_idx < screen_all) {
    throw std::out_of_range("a screen index is -1, for the whole chip, or a screen's position");
  }
  if (raw.empty()) return {0, -1};
  const CaptureHeader header = read_capture_header(raw);
  if (header.node_bytes() == 0) return {0, header.format};

  const std::vector<Frame> originals = read_capture_frames(raw);
  const bool for_one_screen = header.holds_references() && screen_idx != screen_all;
  const std::vector<Frame> frames = for_one_screen ? as_the_screen_sees(originals, screen_idx, all_vars) : originals;

  const auto destination = std::ranges::find(destinations, datatype, &Destination::kind);
  if (header.holds_nodes() && destination != destinations.end()) {
    this->*destination->frames = to_lists(frames);
    if (destination->originals != nullptr) this->*destination->originals = to_lists(originals);
  }
  return {std::ssize(originals), header.format};
}

bool NodeFrame::parse_selfcap(std::span<const std::string> msg_lines) {
  const SelfcapReport report = read_selfcap_report(msg_lines);
  Selfcap_RefX = Nodes(report.references.x);
  Selfcap_RefY = Nodes(report.references.y);
  Selfcap_DeltaX = Nodes(report.deltas.x);
  Selfcap_DeltaY = Nodes(report.deltas.y);
  Selfcap_SingleEndRefX = Nodes(report.single_ended_references.x);
  Selfcap_SingleEndRefY = Nodes(report.single_ended_references.y);
  Selfcap_SingleEndDeltaX = Nodes(report.single_ended_deltas.x);
  Selfcap_SingleEndDeltaY = Nodes(report.single_ended_deltas.y);
  return !report.empty();
}

python::Object NodeFrame::get_node(const python::List<python::Object>& frame, Int off_x, Int off_y, Int chip_y) {
  return frame.at(node_index(off_x, off_y, chip_y));
}

}  // namespace kesto
