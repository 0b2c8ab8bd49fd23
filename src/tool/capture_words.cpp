#include "tool/words.h"

#include <algorithm>

#include "base/files.h"
#include "records/capture_file.h"
#include "records/object_types.h"
#include "records/selfcap_report.h"

namespace kesto {
namespace {

// A frame of the touch matrix. A short one counts as none: the records after it would be cut at the wrong places.
RawFrame matrix_raw(const BridgeHandle& bridge, DiagnosticMode mode) {
  RawFrame frame = bridge.get_diagnostic_raw(mode);
  const bool is_whole = frame.data && std::ssize(*frame.data) / 2 >= checked_multiply(frame.x_size, frame.y_size);
  return is_whole ? frame : RawFrame();
}

// A frame of the first key array, cut or padded to the size that its configuration gives.
RawFrame gkey_raw(const BridgeHandle& bridge, DiagnosticMode mode) {
  const auto keys = bridge.read_object(t15_key_array, 0, 11, 0);
  if (!keys || keys->size() < 5) return {};
  RawFrame frame = bridge.get_diagnostic_raw(mode);
  if (!frame.data) return {};
  frame.x_size = std::max<Int>((*keys)[3], 1);
  frame.y_size = std::max<Int>((*keys)[4], 1);
  frame.data->resize(2 * frame.x_size * frame.y_size);
  return frame;
}

struct SensorSpec {
  std::string_view word;
  RawFrame (*read)(const BridgeHandle& bridge, DiagnosticMode mode);
  DiagnosticMode mode;
  Byte format;
  Byte signed_flag;
};

constexpr std::array<SensorSpec, 4> sensor_specs{{
    {"-refs", matrix_raw, DiagnosticMode::references, reference_format, 0},
    {"-deltas", matrix_raw, DiagnosticMode::deltas, delta_format, 1},
    {"-refgkey", gkey_raw, DiagnosticMode::key_references, reference_format, 0},
    {"-deltagkey", gkey_raw, DiagnosticMode::key_deltas, delta_format, 1},
}};

}  // namespace

// The file is written only when every frame has been read.
void do_sensor(InprocTool& tool, const Command& command) {
  const std::string_view file_name = command.operand(0);
  if (!tool.ensure_connected() || file_name.empty() || file_name == "[console]") return;
  const auto spec =
      std::ranges::find_if(sensor_specs, [&](const auto& known) { return command.lowered.starts_with(known.word); });
  if (spec == sensor_specs.end()) return;

  const Int frame_count = std::max<Int>(to_int(command.value().value_or("")), 1);
  Bytes file;
  for (Int i = 0; i < frame_count; ++i) {
    const RawFrame frame = spec->read(tool.bridge, spec->mode);
    if (!frame.data) return;
    append_capture_record(file, {spec->format, low_byte(frame.x_size), low_byte(frame.y_size), spec->signed_flag},
                          *frame.data);
  }
  write_file(to_path(file_name), file);
}

void do_selfcap_text(InprocTool& tool, const Command& command) {
  if (!tool.ensure_connected()) return;
  const bool is_delta = command.lowered.starts_with("-deltasc");
  const auto page =
      tool.bridge.get_selfcap_raw(is_delta ? DiagnosticMode::selfcap_deltas : DiagnosticMode::selfcap_references);
  if (!page) return;

  // The page holds the Y lines first.
  const std::vector<Int> values = read_nodes(*page, /*signed_info=*/1);
  const auto y = slice<Int>(values, 0, tool.bridge.matrix_y());
  const auto x = slice<Int>(values, y.size(), tool.bridge.matrix_x());
  const SelfcapSection section{.y = {y.begin(), y.end()}, .x = {x.begin(), x.end()}};
  for (const std::string& line :
       format_selfcap_section(is_delta ? selfcap_deltas_title : selfcap_references_title, section)) {
    tool.emit(line);
  }
}

}  // namespace kesto
