#include "tool/words.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <utility>

#include "base/pattern.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

struct ObjectRegister {
  Int type;
  Int offset;
  Int address;
};

// The register that a word such as "-regr=T38[1a]" names: the type is decimal, the offset hexadecimal. Uses up the
// instance selector, and connects unless the word is malformed.
std::optional<ObjectRegister> locate(InprocTool& tool, const Command& command) {
  static const Pattern specifier(R"([Tt](\d+)\[([0-9a-fA-F]+)\])");
  const Int instance = std::exchange(tool.inst, 0);
  const auto match = specifier.match(command.value().value_or(""));
  if (!match) return std::nullopt;
  const auto type = match->decimal(1);
  const auto offset = match->hex(2);
  if (!type || !offset || !tool.ensure_connected()) return std::nullopt;

  const Int start = tool.bridge.get_object_address(*type, instance);
  if (start < 0) return std::nullopt;
  return ObjectRegister{*type, *offset, checked_add(start, *offset)};
}

std::string_view write(const InprocTool& tool, Int address, std::span<const std::string> words) {
  Bytes values;
  for (const std::string& word : words) values.push_back(hex_byte(word));
  return tool.bridge.write_register(address, values) ? tool_line::write_ok : tool_line::write_failed;
}

}  // namespace

void do_select_instance(InprocTool& tool, const Command& command) { tool.inst = to_int(command.value().value_or("")); }

void do_regr_obj(InprocTool& tool, const Command& command) {
  const auto target = locate(tool, command);
  if (!target) return;
  const Int count = parse_hex(command.operand(0, "1")).value_or(0);  // Hexadecimal here even without "0x".
  if (const auto data = tool.bridge.read_register(target->address, count)) {
    tool.emit(fmt::format("Read Register T{}[{}]: {:02x}", target->type, target->offset, fmt::join(*data, " ")));
  }
}

void do_regr_addr(InprocTool& tool, const Command& command) {
  if (!tool.ensure_connected()) return;
  const Int address = to_int(command.operand(0));
  if (const auto data = tool.bridge.read_register(address, to_int(command.operand(1, "1")))) {
    tool.emit(fmt::format("Read Register 0x{:X}: {:02x}", address, fmt::join(*data, " ")));
  }
}

void do_regw_obj(InprocTool& tool, const Command& command) {
  const auto target = locate(tool, command);
  if (!target) return;
  const std::string_view result = write(tool, target->address, command.operands);
  tool.emit(
      fmt::format("WriteReg(0x{:X}) returned {} for T{}[{}]", target->address, result, target->type, target->offset));
}

void do_regw_addr(InprocTool& tool, const Command& command) {
  if (tool.ensure_connected()) tool.emit(write(tool, to_int(command.operand(0)), slice(command.operands, 1)));
}

}  // namespace kesto
