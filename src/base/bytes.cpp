#include "base/bytes.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

#include "base/text.h"

namespace kesto {

// Out of line, because GCC 12 sees overflows that are not there once this is inlined after a short initialiser.
void append(Bytes& target, ByteView data) { target.insert(target.end(), data.begin(), data.end()); }

Byte hex_byte(std::string_view text) {
  const auto value = parse_hex(text);
  if (!value || !std::in_range<Byte>(*value)) {
    throw std::invalid_argument(fmt::format("the value {} is not a byte", text));
  }
  return low_byte(*value);
}

Bytes hex_pairs(std::string_view text) {
  Bytes bytes;
  while (text.size() >= 2) {
    const std::string_view pair = text.substr(0, 2);
    const bool is_byte = is_hex_digits(pair);
    if (is_byte) bytes.push_back(hex_byte(pair));
    text.remove_prefix(is_byte ? 2 : 1);
  }
  return bytes;
}

}  // namespace kesto
