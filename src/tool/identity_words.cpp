#include "tool/words.h"

#include <fmt/format.h>

#include "link/hid_interfaces.h"
#include "tool/chip_catalog_handle.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

// Shown for a controller that sits behind no bridge board.
constexpr Int usual_bus_address = 0x4A;

}  // namespace

void do_lp(InprocTool& tool, const Command& /*command*/) {
  for (const HidInterface& entry : control_interfaces(tool.bridge.hid().enumerate(vendor_id))) tool.emit(entry.path());
}

void do_identify(InprocTool& tool, const Command& /*command*/) {
  const BridgeHandle bridge = tool.bridge;
  if (!tool.ensure_connected() || !(bridge.read_info_block() || tool.reconnect())) {
    tool.emit(tool_line::no_device);
    tool.av->QVR_isDetectChip = false;
    return;
  }
  const std::string name = ChipCatalogHandle::create().get_chip_name(bridge.family_id(), bridge.variant_id());
  const Int address = bridge.selected_addr();

  tool.emit(fmt::format("Selected slave Addr: {:02x}", address != 0 ? address : usual_bus_address));
  tool.emit(tool_line::protocol);
  tool.emit(fmt::format("Found {} device", name));
  tool.emit(fmt::format("Family ID: 0x{:02X}", bridge.family_id()));
  tool.emit(fmt::format("Variant ID: 0x{:02X}", bridge.variant_id()));
  tool.emit(fmt::format("Combined Version: 0x{:02X}{:02X}0000", low_byte(bridge.version()), low_byte(bridge.build())));
  tool.emit(fmt::format("Matrix Size X: {}", bridge.matrix_x()));
  tool.emit(fmt::format("Matrix Size Y: {}", bridge.matrix_y()));
}

void do_object_table(InprocTool& tool, const Command& /*command*/) {
  if (!tool.ensure_connected()) return tool.emit(tool_line::no_device);
  tool.emit("Type Address Size Instances ReportIDs/Instances ReportID_range");
  for (const auto& object : tool.bridge.objects()) {
    tool.emit(fmt::format("{:4}  0x{:04X}  {:4}  {:4}  {:4}  {:4} - {:4}", object->type, object->start, object->size,
                          object->instances, object->num_report_ids, object->report_id_start, object->report_id_end));
  }
}

}  // namespace kesto
