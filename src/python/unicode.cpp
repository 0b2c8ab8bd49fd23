#include "python/unicode.h"

#include <algorithm>

#include "base/text.h"
#include "python/call.h"

namespace kesto::python {
namespace {

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// Python counts these four as white space, and our patterns do not.
constexpr bool is_ascii_separator(Py_UCS4 character) { return character >= 0x1C && character <= 0x1F; }

// The bytes that a character takes in our UTF-8; a byte that was no UTF-8 came in as a lone surrogate and goes out
// as itself.
std::size_t utf8_size(Py_UCS4 character) {
  if (character < 0x80 || (character >= 0xDC80 && character <= 0xDCFF)) return 1;
  if (character < 0x800) return 2;
  return character < 0x10000 ? 3 : 4;
}

char stand_in(Py_UCS4 character) {
  if (Py_UNICODE_ISALNUM(character) || character == '_') return '_';
  if (Py_UNICODE_ISSPACE(character)) return '\v';
  return '\x7F';
}

}  // namespace

std::string lower(std::string_view text) {
  if (is_ascii(text)) return kesto::to_lower(text);
  return call_method<std::string, "lower">(to_python(text));
}

std::string as_ascii_classes(std::string_view text) {
  if (is_ascii(text) && std::ranges::none_of(text, [](char byte) { return is_ascii_separator(byte); })) {
    return std::string(text);
  }
  const Object characters = to_python(text);
  std::string classes;
  classes.reserve(text.size());
  for (Py_ssize_t i = 0; i < PyUnicode_GET_LENGTH(characters.get()); ++i) {
    const Py_UCS4 character = PyUnicode_READ_CHAR(characters.get(), i);
    if (character < 0x80 && !is_ascii_separator(character)) {
      classes.push_back(static_cast<char>(character));
    } else {
      classes.append(utf8_size(character), stand_in(character));
    }
  }
  return classes;
}

}  // namespace kesto::python
