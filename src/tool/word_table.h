// The vocabulary of the tool: which word runs what, and which of the following words it takes.
#pragma once

#include "tool/words.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace kesto {

struct WordEntry {
  enum class Match { whole, prefix, whole_or_with_value };

  // Fixed operands are taken by position, whatever they look like. A run of hexadecimal words may follow them.
  struct Operands {
    std::size_t fixed = 0;
    bool hex_run = false;
  };

  std::array<std::string_view, 4> names;  // In lower case; unused places are empty.
  Match match;
  Operands operands;
  WordHandler* run;

  bool matches(std::string_view lowered) const;
  std::span<const std::string> operands_in(std::span<const std::string> following) const;

  // Whether the word would take or test another following word after `taken` of them, had the list gone on.
  bool wants_more(std::size_t taken) const { return operands.hex_run || taken < operands.fixed; }
};

// The first entry that matches; null for an unknown word.
const WordEntry* find_word(std::string_view lowered);

}  // namespace kesto
