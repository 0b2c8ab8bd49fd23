// The words for a product's own data. Only the product id is read from the chip. The system has no store for the
// unique id, the THQA data or the serial number: their words check the connection and give fixed answers, or none.
#include "tool/words.h"

#include <fmt/format.h>

#include "records/object_types.h"
#include "tool/tool_lines.h"

namespace kesto {

void do_pid(InprocTool& tool, const Command& /*command*/) {
  if (!tool.ensure_connected()) return;
  const auto data = tool.bridge.read_object(t38_user_data, 0, 2, 0);
  if (data && data->size() >= 2) tool.emit(fmt::format("PID: 0x{:04X}", little_endian(*data, 0, 2)));
}

void do_uid(InprocTool& tool, const Command& /*command*/) { tool.ensure_connected(); }

void do_select_pid(InprocTool& tool, const Command& command) {
  tool.pid_to_write = to_int(command.value().value_or(""));
}

void do_write_pidthqa(InprocTool& tool, const Command& /*command*/) {
  if (tool.ensure_connected()) tool.pid_to_write.reset();
}

void do_read_thqa(InprocTool& tool, const Command& /*command*/) { tool.ensure_connected(); }

void do_write_serial(InprocTool& tool, const Command& /*command*/) {
  if (tool.ensure_connected()) tool.emit(tool_line::write_ok);
}

void do_read_serial(InprocTool& tool, const Command& /*command*/) {
  if (tool.ensure_connected()) tool.emit("Serial number: ");
}

}  // namespace kesto
