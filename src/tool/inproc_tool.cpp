#include "tool/inproc_tool.h"

#include "base/text.h"
#include "tool/word_table.h"

namespace kesto {

python::List<std::string> InprocTool::execute(std::span<const std::string> argv, double timeout) {
  out = {};
  inst = 0;
  while (!argv.empty()) {
    Command command{.word = argv.front(), .lowered = to_lower(argv.front()), .operands = {}, .timeout_s = timeout};
    argv = argv.subspan(1);
    if (const WordEntry* const entry = find_word(command.lowered)) {
      command.operands = entry->operands_in(argv);
      argv = argv.subspan(command.operands.size());
      entry->run(*this, command);
    }
  }
  return out;
}

bool InprocTool::ensure_connected() const {
  if (bridge.is_open()) {
    if (bridge.read_register(0, 1)) return true;
    bridge.disconnect();
  }
  if (!bridge.connect(av->usb_port())) return false;
  av->QVR_OpenDevice = bridge.device_identity();
  av->QVR_isDetectChip = true;
  return true;
}

bool InprocTool::reconnect() const {
  bridge.disconnect();
  return ensure_connected();
}

}  // namespace kesto
