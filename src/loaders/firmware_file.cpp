/*
 * Splits an encoded firmware file into the frames that go to the bootloader. Hexadecimal text is
 * tried first, and a file that does not decode as such is taken as raw bytes.
 */
#include "loaders/firmware_file.h"

#include <optional>
#include <string>

#include "base/text.h"

namespace kesto {
namespace {

constexpr std::size_t length_size = 2;

std::optional<Bytes> decode_hex_text(std::string_view text) {
  std::string digits(text);
  std::erase_if(digits, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  if (digits.size() % 2 != 0 || !is_hex_digits(digits)) return std::nullopt;
  return hex_pairs(digits);
}

bool is_padding(ByteView tail) {
  return std::ranges::all_of(as_text(tail), [](char c) { return c == '\xFF' || contains(white_space, {&c, 1}); });
}

}  // namespace

std::vector<Bytes> parse_firmware(ByteView file) {
  const std::optional<Bytes> decoded = decode_hex_text(as_text(file));
  ByteView rest = decoded ? *decoded : file;

  std::vector<Bytes> frames;
  // Padding has to be ruled out before the length is read: two 0xFF bytes would give 65535, and
  // the file would be rejected as cut short.
  while (rest.size() >= length_size && !is_padding(rest)) {
    // Bytes 0x01 0x02 give 258, so that frame takes 260 bytes with its length.
    const std::size_t length = std::size_t{rest[0]} << 8 | rest[1];
    if (length == 0) break;
    if (length_size + length > rest.size()) return {};
    frames.push_back(to_bytes(rest.first(length_size + length)));
    rest = rest.subspan(length_size + length);
  }
  return frames;
}

}  // namespace kesto
