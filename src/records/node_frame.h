// The decoded sensor data of one device.
//
// A decode gives the fields of its kind new lists and never changes an old one, so whoever holds a list from an
// earlier capture keeps it as it was.
#pragma once

#include "python/list.h"

#include <optional>
#include <span>
#include <string>
#include <tuple>

#include "records/chip_record.h"

namespace kesto {

enum class NodeFrameType : Int {
  NONE = 0,
  Reference = 1,
  Delta = 2,
  Reference2 = 3,  // References at a second charge time.
  KeyRef = 4,      // Keys inside the touch matrix: these two share the fields of Reference and Delta.
  KeyDelta = 5,
  GKeyRef = 6,  // Keys outside it, in frames of the key array's own size.
  GKeyDelta = 7,
};

// Whether the frames of a kind have the size of a key array, not that of the matrix.
constexpr bool has_own_frames(NodeFrameType kind) {
  return kind == NodeFrameType::GKeyRef || kind == NodeFrameType::GKeyDelta;
}

constexpr bool is_key_kind(NodeFrameType kind) {
  return kind == NodeFrameType::KeyRef || kind == NodeFrameType::KeyDelta || has_own_frames(kind);
}

// The screen index that means the whole chip. Every other one is a position in AllVariables::ScreenList.
inline constexpr Int screen_all = -1;

struct NodeFrame {
  using Nodes = python::List<Int>;
  using Frames = python::List<Nodes>;

  struct Decoded {
    Int frame_count;
    Int format;
    static constexpr std::tuple as_tuple{&Decoded::frame_count, &Decoded::format};
  };

  // The frames of the last capture of each kind; references after the ultra-wide remap, where one applied.
  Frames Touch_Ref;
  Frames Touch_Ref2;
  Frames Touch_Delta;
  Frames Touch_RefGKey;
  Frames Touch_DeltaGKey;

  // The same frames as the chip gave them.
  Frames Touch_RefUW2Original;
  Frames Touch_Ref2UW2Original;
  Frames Touch_DeltaUW2Original;

  Nodes Selfcap_RefX;
  Nodes Selfcap_RefY;
  Nodes Selfcap_DeltaX;
  Nodes Selfcap_DeltaY;
  Nodes Selfcap_SingleEndRefX;
  Nodes Selfcap_SingleEndRefY;
  Nodes Selfcap_SingleEndDeltaX;
  Nodes Selfcap_SingleEndDeltaY;

  // Decodes a capture file into the fields of `datatype`. The chip record is needed only for the references of one
  // screen, which may have to be unfolded. A screen index below -1 is refused. When it throws, nothing has been stored.
  Decoded parse_binary(ByteView raw, NodeFrameType datatype, Int screen_idx,
                       const std::optional<python::Ref<AllVariables>>& all_vars);

  // Replaces all eight self-capacitance lists; true when any of them holds a value.
  bool parse_selfcap(std::span<const std::string> msg_lines);

  // An index outside the frame is an IndexError.
  static python::Object get_node(const python::List<python::Object>& frame, Int off_x, Int off_y, Int chip_y);
};

// Where node (x, y) stands in a frame of `y_size` Y lines.
inline Int node_index(Int x, Int y, Int y_size) { return checked_add(checked_multiply(x, y_size), y); }

}  // namespace kesto
