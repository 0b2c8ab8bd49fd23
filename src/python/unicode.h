// Text as the host's own code reads it, for the rules that speak of letters of every script: a port hint, a keyword
// in the tool's lines, a chip name. Our file formats and the command words keep to ASCII, with base/text.h.
#pragma once

#include <string>
#include <string_view>

namespace kesto::python {

// As str.lower gives it: a letter of any script in its lower case, which may be longer than the letter.
std::string lower(std::string_view text);

// The text for a pattern whose \w and \s must take every script, as Python's do: each character beyond ASCII, and
// each ASCII separator that Python counts as white space (0x1C to 0x1F), becomes as many bytes as it has of an ASCII
// stand-in for its class: "_" for a letter or digit, "\v" for white space, and DEL for anything else. So a match in
// the result lies where the same match lies in the text, and is cut from the text. Not for patterns that count
// characters with ".".
std::string as_ascii_classes(std::string_view text);

}  // namespace kesto::python
