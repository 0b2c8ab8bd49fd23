#include "base/text.h"

#include <algorithm>

namespace kesto {
namespace {

constexpr auto npos = std::string_view::npos;

// Moves the 26 letters that begin at `from` to those that begin at `to`.
std::string change_case(std::string_view text, char from, char to) {
  std::string changed(text);
  for (char& c : changed) {
    if (c >= from && c < from + 26) c = static_cast<char>(c - from + to);
  }
  return changed;
}

}  // namespace

std::string to_lower(std::string_view text) { return change_case(text, 'A', 'a'); }

std::string to_upper(std::string_view text) { return change_case(text, 'a', 'A'); }

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(white_space);
  if (first == npos) return text.substr(text.size());
  return text.substr(first, text.find_last_not_of(white_space) - first + 1);
}

std::string_view without_hex_prefix(std::string_view text) {
  return text.starts_with("0x") || text.starts_with("0X") ? text.substr(2) : text;
}

bool is_hex_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == npos;
}

bool contains_ignoring_case(std::string_view text, std::string_view part) {
  return contains(to_lower(text), to_lower(part));
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (auto end = text.find(separator); end != npos; end = text.find(separator)) {
    pieces.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  pieces.push_back(text);
  return pieces;
}

std::vector<std::string_view> tokens(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> found;
  for (auto start = text.find_first_not_of(separators); start != npos;) {
    const auto end = text.find_first_of(separators, start);
    found.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(separators, end);
  }
  return found;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto line = text.substr(0, text.find_first_of("\r\n"));
    lines.push_back(line);
    text.remove_prefix(line.size());
    text.remove_prefix(text.starts_with("\r\n") ? 2 : std::min<std::size_t>(text.size(), 1));
  }
  return lines;
}

}  // namespace kesto
