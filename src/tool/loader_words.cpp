#include "tool/words.h"

#include "loaders/loader_handle.h"
#include "loaders/loader_messages.h"
#include "tool/tool_handle.h"

namespace kesto {

// The two firmware words do not check the connection: a device in its bootloader would fail that check.
void do_firmware(InprocTool& tool, const Command& command) {
  const std::string_view path = command.operand(0);
  if (path.empty()) return tool.emit(loader_message::file_error);
  const ToolHandle self(python::Ref<InprocTool>::of(tool).object());
  tool.emit(FirmwareLoaderHandle::create(tool.bridge).download(path, self.reconnect_method()).message);
}

void do_firmware_bridge(InprocTool& tool, const Command& command) {
  const std::string_view path = command.operand(0);
  if (path.empty()) return tool.emit(loader_message::file_error);
  tool.emit(FirmwareLoaderHandle::create(tool.bridge).download_bridge(path).message);
}

void do_load_config(InprocTool& tool, const Command& command) {
  const std::string_view path = command.operand(0);
  if (!tool.ensure_connected() || path.empty()) return tool.emit(loader_message::file_error);
  const bool verify = command.lowered == "-wxv";
  const bool keep = command.lowered == "-wxk";
  tool.emit(ConfigLoaderHandle::create(tool.bridge).load(path, verify, keep).message);
}

void do_read_config(InprocTool& tool, const Command& command) {
  const std::string_view path = command.operand(0);
  if (tool.ensure_connected() && !path.empty()) tool.emit(ConfigLoaderHandle::create(tool.bridge).save(path).message);
}

}  // namespace kesto
