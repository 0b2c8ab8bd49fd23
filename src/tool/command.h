// One command word with the words that belong to it, and how numbers are written in them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/number.h"

namespace kesto {

struct Command {
  std::string_view word;                  // As it was sent.
  std::string lowered;                    // The same in lower case.
  std::span<const std::string> operands;  // The following words that it takes; fewer when the list ends before.
  double timeout_s;                       // Of the whole call.

  // The text after the word's first "=", as it was sent.
  std::optional<std::string_view> value() const;

  std::string_view operand(std::size_t index, std::string_view when_missing = "") const {
    return index < operands.size() ? operands[index] : when_missing;
  }
};

// Decimal, or hexadecimal after "0x"; 0 for anything else. A number beyond 64 bits gives the nearest Int, so that it
// still acts as the large or negative number that it is: it switches a rail on and names no instance.
Int to_int(std::string_view word);

// Any number of hexadecimal digits, with or without "0x".
bool is_hexbyte(std::string_view word);

}  // namespace kesto
