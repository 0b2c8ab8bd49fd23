#include "records/node_frame.h"

#include "python/publish.h"
#include "records/capture_file.h"
#include "records/reference_offset.h"
#include "records/selfcap_report.h"
#include "records/ultrawide.h"

using namespace kesto;

PYBIND11_MODULE(node_frame, handle) {
  python::Module m(handle, "The decoded sensor data of one device.");

  m.constant_class("NodeFrameType", "The kinds of frame capture.",
                   {
                       {KESTO_CONSTANT(NodeFrameType, NONE)},
                       {KESTO_CONSTANT(NodeFrameType, Reference)},
                       {KESTO_CONSTANT(NodeFrameType, Delta)},
                       {KESTO_CONSTANT(NodeFrameType, Reference2)},
                       {KESTO_CONSTANT(NodeFrameType, KeyRef)},
                       {KESTO_CONSTANT(NodeFrameType, KeyDelta)},
                       {KESTO_CONSTANT(NodeFrameType, GKeyRef)},
                       {KESTO_CONSTANT(NodeFrameType, GKeyDelta)},
                   });
  m.constant_class("ScreenIndexType", "The screen index that means the whole chip.", {{"ScreenAll", screen_all}});

  m.function("reference_no_offset", reference_no_offset,
             "Removes the offset of 16384 from a reference value above 16000; a value below 384 gives 0.", "val");

  python::Class<NodeFrame>(m, "NodeFrame", "The frames and self-capacitance values of the last capture of each kind.")
      .init<>()
      .field(KESTO_FIELD(NodeFrame, Touch_Ref))
      .field(KESTO_FIELD(NodeFrame, Touch_Ref2))
      .field(KESTO_FIELD(NodeFrame, Touch_Delta))
      .field(KESTO_FIELD(NodeFrame, Touch_RefGKey))
      .field(KESTO_FIELD(NodeFrame, Touch_DeltaGKey))
      .field(KESTO_FIELD(NodeFrame, Touch_RefUW2Original))
      .field(KESTO_FIELD(NodeFrame, Touch_Ref2UW2Original))
      .field(KESTO_FIELD(NodeFrame, Touch_DeltaUW2Original))
      .field(KESTO_FIELD(NodeFrame, Selfcap_RefX))
      .field(KESTO_FIELD(NodeFrame, Selfcap_RefY))
      .field(KESTO_FIELD(NodeFrame, Selfcap_DeltaX))
      .field(KESTO_FIELD(NodeFrame, Selfcap_DeltaY))
      .field(KESTO_FIELD(NodeFrame, Selfcap_SingleEndRefX))
      .field(KESTO_FIELD(NodeFrame, Selfcap_SingleEndRefY))
      .field(KESTO_FIELD(NodeFrame, Selfcap_SingleEndDeltaX))
      .field(KESTO_FIELD(NodeFrame, Selfcap_SingleEndDeltaY))
      .method("parse_binary", &NodeFrame::parse_binary,
              "Decodes a capture file into the fields of its kind; returns (frame count, format code).", "raw",
              "datatype", "screen_idx", "all_vars")
      .method("parse_selfcap", &NodeFrame::parse_selfcap,
              "Replaces the eight self-capacitance lists from report lines; true when any holds a value.", "msg_lines")
      .static_method("get_node", &NodeFrame::get_node, "Node (off_x, off_y) of a flat frame that has chip_y Y lines.",
                     "frame", "off_x", "off_y", "chip_y")
      .static_method("convert_to_ultrawide2", convert_to_ultrawide2,
                     "Unfolds chip frames into new frames of an ultra-wide screen.", "source_table", "target_x_size",
                     "target_y_size")
      .static_method("_convert_byte", convert_byte, "One 16-bit node value from its two bytes.", "signed_info", "low",
                     "high")
      .static_method("_convert_digital_array", convert_digital_array, "The numbers of one value line.", "line");
}
