// The system's numbers, and arithmetic on them that raises where C++ would overflow.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>

namespace kesto {

// Every integer that comes from or goes to the host, a file or a text line.
using Int = std::int64_t;

// A value whose kind shows in Python: an integer 0 must not come back as 0.0.
using Number = std::variant<Int, double>;

inline double to_double(const Number& number) {
  return std::visit([](auto value) { return static_cast<double>(value); }, number);
}

// For operands that the host or a file chose. Each throws std::overflow_error when the result is no Int.
Int checked_add(Int a, Int b);
Int checked_subtract(Int a, Int b);
Int checked_multiply(Int a, Int b);

// Cuts toward zero. Throws std::invalid_argument for a NaN and std::overflow_error for what is too large.
Int truncate(double value);
Int integer_part(const Number& number);

// The sum keeps the kind of `number`, and is checked when that is an integer.
Number plus(const Number& number, Int addend);

// By value and exactly, also for an integer that no double holds. Number's own operators compare the kinds first.
std::partial_ordering compare(const Number& a, const Number& b);

// The host sees it as a ZeroDivisionError.
class DivisionByZero : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

// Half of `value`, rounded down also when it is negative.
constexpr Int floor_half(Int value) { return value >> 1; }

// The readers take the whole text, with white space around it and a sign allowed. Digits are ASCII, and a number
// that does not fit its type is no number.
std::optional<Int> parse_decimal(std::string_view text);
std::optional<Int> parse_hex(std::string_view text);      // with or without "0x"
std::optional<double> parse_real(std::string_view text);  // also "1e-3", "inf" and "nan"

// The same, except that a number beyond 64 bits gives the Int nearest to it: a value that no Int holds must not pass
// for a small one, nor for a malformed one.
std::optional<Int> parse_decimal_saturated(std::string_view text);
std::optional<Int> parse_hex_saturated(std::string_view text);  // with or without "0x"

// The sign of a decimal integer of any length: -1, 0 or 1.
std::optional<int> decimal_sign(std::string_view text);

}  // namespace kesto
