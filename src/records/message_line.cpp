#include "records/message_line.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace kesto {
namespace {

std::string tag_of(Int object_type) { return fmt::format("T{:03d}", object_type); }

}  // namespace

std::string format_message_line(Int object_type, ByteView message) {
  return fmt::format("{} {:02X}", tag_of(object_type), fmt::join(message, " "));
}

bool is_message_of(Int object_type, std::string_view line) { return line.starts_with(tag_of(object_type)); }

Bytes message_bytes(std::string_view line) {
  const auto blank = line.find(' ');
  return hex_pairs(blank == std::string_view::npos ? line : line.substr(blank));
}

}  // namespace kesto
