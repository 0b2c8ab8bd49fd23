#include "base/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "base/text.h"

namespace kesto {
namespace {

constexpr Int largest = std::numeric_limits<Int>::max();
constexpr Int smallest = std::numeric_limits<Int>::min();

[[noreturn]] void overflow() { throw std::overflow_error("the result does not fit a 64-bit integer"); }

struct SignedText {
  bool negative;
  std::string_view magnitude;
};

SignedText split_sign(std::string_view text) {
  text = trim(text);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  return {negative, text};
}

enum class Beyond { no_number, nearest };

std::optional<Int> parse_integer(SignedText text, int base, Beyond beyond) {
  std::uint64_t magnitude = 0;
  const char* const end = text.magnitude.data() + text.magnitude.size();
  const auto [stop, error] = std::from_chars(text.magnitude.data(), end, magnitude, base);
  const bool too_large = error == std::errc::result_out_of_range;
  if (stop != end || (error != std::errc() && !too_large)) return std::nullopt;

  const std::uint64_t limit = static_cast<std::uint64_t>(largest) + (text.negative ? 1 : 0);
  if (too_large || magnitude > limit) {
    if (beyond == Beyond::no_number) return std::nullopt;
    magnitude = limit;
  }
  return static_cast<Int>(text.negative ? 0 - magnitude : magnitude);
}

std::optional<Int> read_hex(std::string_view text, Beyond beyond) {
  const auto [negative, magnitude] = split_sign(text);
  return parse_integer({negative, without_hex_prefix(magnitude)}, 16, beyond);
}

std::partial_ordering compare_mixed(Int integer, double real) {
  // Rounding keeps the order, so only a tie needs a closer look.
  const auto rounded = static_cast<double>(integer);
  if (rounded != real) return rounded <=> real;
  return real == 0x1p63 ? std::partial_ordering::less : integer <=> static_cast<Int>(real);
}

// Whether a number that is too far from 0 or too close to it for a double is the latter. `magnitude` is digits with
// an optional point and fraction, and an optional exponent: the order of its leading digit tells.
bool below_one(std::string_view magnitude) {
  const std::size_t exponent_start = std::min(magnitude.find_first_of("eE"), magnitude.size());
  const std::string_view mantissa = magnitude.substr(0, exponent_start);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t leading = mantissa.find_first_not_of("0.");  // Zero is never out of range.
  const auto order = leading < point ? static_cast<Int>(point - leading - 1) : -static_cast<Int>(leading - point);
  // An exponent beyond 64 bits counts as one of its sign that no mantissa can make up for.
  constexpr Int far = Int{1} << 48;
  const std::string_view exponent = magnitude.substr(std::min(exponent_start + 1, magnitude.size()));
  const Int power =
      exponent.empty()
          ? 0
          : std::clamp(parse_decimal(exponent).value_or(decimal_sign(exponent).value_or(0) * far), -far, far);
  return order + power < 0;
}

}  // namespace

Int checked_add(Int a, Int b) {
  if (b > 0 ? a > largest - b : a < smallest - b) overflow();
  return a + b;
}

Int checked_subtract(Int a, Int b) {
  if (b > 0 ? a < smallest + b : a > largest + b) overflow();
  return a - b;
}

Int checked_multiply(Int a, Int b) {
  if (a == -1) return checked_subtract(0, b);
  const auto product = static_cast<Int>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
  if (a != 0 && product / a != b) overflow();
  return product;
}

Int truncate(double value) {
  if (std::isnan(value)) throw std::invalid_argument("cannot convert float NaN to integer");
  if (value < -0x1p63 || value >= 0x1p63) overflow();
  return static_cast<Int>(value);
}

Int integer_part(const Number& number) {
  const Int* const integer = std::get_if<Int>(&number);
  return integer != nullptr ? *integer : truncate(to_double(number));
}

Number plus(const Number& number, Int addend) {
  if (const Int* const integer = std::get_if<Int>(&number)) return checked_add(*integer, addend);
  return to_double(number) + static_cast<double>(addend);
}

std::partial_ordering compare(const Number& a, const Number& b) {
  const Int* const integer_a = std::get_if<Int>(&a);
  const Int* const integer_b = std::get_if<Int>(&b);
  if (integer_a != nullptr && integer_b != nullptr) return *integer_a <=> *integer_b;
  if (integer_a != nullptr) return compare_mixed(*integer_a, to_double(b));
  if (integer_b != nullptr) return 0 <=> compare_mixed(*integer_b, to_double(a));
  return to_double(a) <=> to_double(b);
}

std::optional<Int> parse_decimal(std::string_view text) {
  return parse_integer(split_sign(text), 10, Beyond::no_number);
}

std::optional<Int> parse_hex(std::string_view text) { return read_hex(text, Beyond::no_number); }

std::optional<Int> parse_decimal_saturated(std::string_view text) {
  return parse_integer(split_sign(text), 10, Beyond::nearest);
}

std::optional<Int> parse_hex_saturated(std::string_view text) { return read_hex(text, Beyond::nearest); }

std::optional<int> decimal_sign(std::string_view text) {
  const auto [negative, magnitude] = split_sign(text);
  if (magnitude.empty() || magnitude.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  if (magnitude.find_first_not_of('0') == std::string_view::npos) return 0;
  return negative ? -1 : 1;
}

std::optional<double> parse_real(std::string_view text) {
  const auto [negative, magnitude] = split_sign(text);
  // from_chars would take a second sign, and the C form "nan(...)".
  if (magnitude.starts_with('-') || magnitude.ends_with(')')) return std::nullopt;
  double value{};
  const char* const end = magnitude.data() + magnitude.size();
  const auto [stop, error] = std::from_chars(magnitude.data(), end, value);
  if (stop != end) return std::nullopt;
  // Too large is no number. Too small is as close to 0 as a double can come: 0.
  const bool too_small = error == std::errc::result_out_of_range && below_one(magnitude);
  if (error != std::errc() && !too_small) return std::nullopt;
  return (negative ? -1.0 : 1.0) * (too_small ? 0.0 : value);
}

}  // namespace kesto
