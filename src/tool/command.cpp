#include "tool/command.h"

#include "base/text.h"

namespace kesto {

std::optional<std::string_view> Command::value() const {
  const auto equals = word.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return word.substr(equals + 1);
}

Int to_int(std::string_view word) {
  word = trim(word);
  const bool is_hex = without_hex_prefix(word) != word;
  return (is_hex ? parse_hex_saturated(word) : parse_decimal_saturated(word)).value_or(0);
}

bool is_hexbyte(std::string_view word) { return is_hex_digits(without_hex_prefix(word)); }

}  // namespace kesto
