#include "agent/device_agent.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "agent/line_patterns.h"
#include "base/text.h"
#include "tool/tool_lines.h"

namespace kesto {
namespace {

constexpr Int longest_read = 64;
constexpr std::size_t longest_write = 32;

bool is_byte(Int value) { return std::in_range<Byte>(value); }

}  // namespace

std::optional<Bytes> DeviceAgent::get_object_data(Int obj, Int offset, Int num_bytes, Int instance) {
  static const Pattern reply = line_pattern(R"(Read Register T(\d+)\[(\d+)\]: ([ 0-9a-f]+))");
  if (num_bytes > longest_read) return std::nullopt;

  // The tool reads the count as hexadecimal.
  run({instance_word(instance), read_word(obj, offset), fmt::format("0x{:X}", num_bytes)}, usual_timeout);
  for (const std::string& line : msg) {
    const auto match = reply.search(line);
    if (match && match->decimal(1) == obj && match->decimal(2) == offset) return parse_hex_bytes((*match)[3]);
  }
  return std::nullopt;
}

bool DeviceAgent::set_object_data(Int obj, Int offset, std::span<const Int> data, Int instance) {
  if (data.size() > longest_write || !std::ranges::all_of(data, is_byte)) return false;
  Words words{instance_word(instance), write_word(obj, offset)};
  for (const Int value : data) words.push_back(value_word(value));
  return run_and_find(words, usual_timeout, tool_line::write_ok);
}

Bytes DeviceAgent::parse_hex_bytes(std::string_view text) {
  // Also one too long for an Int: bytes written without blanks must not become no bytes, which any data would match.
  static const Pattern number = line_pattern("[+-]?(0x)?[0-9a-f]+$");

  Bytes bytes;
  for (const std::string_view piece : tokens(text, " ")) {
    if (number.match(trim(piece))) bytes.push_back(hex_byte(piece));
  }
  return bytes;
}

}  // namespace kesto
