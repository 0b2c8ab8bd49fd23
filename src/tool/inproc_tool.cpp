#include "tool/inproc_tool.h"

#include "base/text.h"
#include "tool/word_table.h"

namespace kesto {

python::List<std::string> InprocTool::execute(const python::Object& argv, double timeout) {
  out = {};
  inst = 0;
  const auto words = python::from_python<python::LeadingItems<std::string>>(argv);
  const std::span<const std::string> texts = words.items();
  for (std::size_t i = 0; !words.ends_at(i);) {
    Command command{.word = texts[i], .lowered = to_lower(texts[i]), .operands = {}, .timeout_s = timeout};
    ++i;
    if (const WordEntry* const entry = find_word(command.lowered)) {
      command.operands = entry->operands_in(texts.subspan(i));
      i += command.operands.size();
      // A word that would look on past the texts comes upon the item that is none, if there is one.
      if (entry->wants_more(command.operands.size())) words.ends_at(i);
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
