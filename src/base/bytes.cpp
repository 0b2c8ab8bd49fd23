#include "base/bytes.h"

#include "base/text.h"

namespace kesto {

// Out of line, because GCC 12 sees overflows that are not there once this is inlined after a short initialiser.
void append(Bytes& target, ByteView data) { target.insert(target.end(), data.begin(), data.end()); }

Bytes hex_pairs(std::string_view text) {
  Bytes bytes;
  while (text.size() >= 2) {
    const std::string_view pair = text.substr(0, 2);
    const bool is_byte = is_hex_digits(pair);
    if (is_byte) bytes.push_back(low_byte(parse_hex(pair).value()));
    text.remove_prefix(is_byte ? 2 : 1);
  }
  return bytes;
}

}  // namespace kesto
