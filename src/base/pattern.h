// Regular expressions that read as Python's do: "^" and "$" stand for the ends of the whole text, and "." does not
// match a line end. They work on bytes, so "\d", "\s" and "\w" are ASCII classes; python/unicode.h has a text for
// patterns whose classes take every script.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/number.h"

namespace kesto {

// The groups of one match, which it owns. Group 0 is all of it, and a group that took no part is empty.
class Match {
 public:
  Match(std::vector<std::string> groups, std::vector<std::size_t> positions)
      : groups_(std::move(groups)), positions_(std::move(positions)) {}

  const std::string& operator[](std::size_t group) const { return groups_.at(group); }

  // Where the group begins in the text searched; std::string_view::npos for a group that took no part.
  std::size_t position(std::size_t group) const { return positions_.at(group); }

  // Nothing when the digits do not fit an Int.
  std::optional<Int> decimal(std::size_t group) const { return parse_decimal((*this)[group]); }
  std::optional<Int> hex(std::size_t group) const { return parse_hex((*this)[group]); }

 private:
  std::vector<std::string> groups_;
  std::vector<std::size_t> positions_;
};

// Compiling takes far longer than matching: keep a Pattern in a function-local static.
//
// A text that would take unbounded time to match throws std::invalid_argument instead.
class Pattern {
 public:
  enum class Case { exact, ignored };

  explicit Pattern(std::string_view expression, Case letter_case = Case::exact);

  // The first match anywhere in `text`.
  std::optional<Match> search(std::string_view text) const;

  // The match that begins at the start of `text`; it need not reach the end.
  std::optional<Match> match(std::string_view text) const;

 private:
  class Compiled;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace kesto
