#include "tool/words.h"

#include <fmt/format.h>

#include "python/clock.h"
#include "records/object_types.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

constexpr python::Seconds longest_restart{10.0};
constexpr python::Seconds restart_poll_interval{1.0};

bool answers_again(const InprocTool& tool) {
  if (tool.bridge.is_open() && tool.bridge.read_register(0, InfoBlock::identity_size)) return true;
  tool.bridge.disconnect();
  return tool.bridge.connect(tool.av->usb_port());
}

}  // namespace

void do_reset(InprocTool& tool, const Command& /*command*/) {
  if (!tool.ensure_connected()) return tool.emit(tool_line::no_device);
  tool.bridge.reset_chip();  // Not judged: a controller may restart before it has acknowledged.
  const python::Seconds deadline = python::now() + longest_restart;
  do {
    python::sleep(restart_poll_interval);
    if (answers_again(tool)) return tool.emit(tool_line::reset_done);
  } while (python::now() < deadline);
  tool.emit(tool_line::no_device);
}

void do_calib(InprocTool& tool, const Command& /*command*/) {
  if (tool.ensure_connected() && tool.bridge.calibrate()) tool.emit(tool_line::calibrated);
}

void do_backup(InprocTool& tool, const Command& command) {
  const auto code = command.value();
  if (tool.ensure_connected() && tool.bridge.backup(code ? to_int(*code) : t6::backup_value)) {
    tool.emit(tool_line::backup_done);
  }
}

void do_checksum(InprocTool& tool, const Command& /*command*/) {
  if (!tool.ensure_connected()) return;
  const Int checksum = tool.bridge.get_config_crc();
  if (checksum >= 0) tool.emit(fmt::format("Configuration checksum in NVM: 0x{:06X}", checksum));
}

}  // namespace kesto
