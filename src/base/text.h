// Text is UTF-8 in a std::string. Letter case, digits and white space are ASCII's, whatever the locale: for a rule
// about letters of every script, see python/unicode.h.
//
// A std::string_view that is returned points into the argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kesto {

inline constexpr std::string_view white_space = " \t\n\v\f\r";

std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

std::string_view trim(std::string_view text);

// Drops a leading "0x" or "0X".
std::string_view without_hex_prefix(std::string_view text);

// Whether there is at least one character, and nothing but hexadecimal digits.
bool is_hex_digits(std::string_view text);

constexpr bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool contains_ignoring_case(std::string_view text, std::string_view part);

// The pieces between single separators, empty ones included: there is always one more piece than separators.
std::vector<std::string_view> split(std::string_view text, char separator);

// The pieces between runs of any of the separators; none is empty.
std::vector<std::string_view> tokens(std::string_view text, std::string_view separators = white_space);

// The lines without their ends. A line ends at LF, CR LF or a lone CR; the last one needs no end.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace kesto
