// Regular expressions that read as Python's do: "^" and "$" stand for the ends of the whole text, and "." does not
// match a line end. They work on bytes, so "\d", "\s" and "\w" are ASCII classes.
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
  explicit Match(std::vector<std::string> groups) : groups_(std::move(groups)) {}

  const std::string& operator[](std::size_t group) const { return groups_.at(group); }

  // Nothing when the digits do not fit an Int.
  std::optional<Int> decimal(std::size_t group) const { return parse_decimal((*this)[group]); }
  std::optional<Int> hex(std::size_t group) const { return parse_hex((*this)[group]); }

 private:
  std::vector<std::string> groups_;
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
