/*
 * Reads one touch out of a message line. parse_touch picks the report type by pattern, and the
 * reader for that type joins the split coordinate fields and divides them by the axis range. A
 * field that cannot be read yields no touch instead of an error.
 */
#include "judge/touch_report.h"

#include "base/pattern.h"

namespace kesto {
namespace {

// What a finger sets in the status of a T100 report. It leaves bit 0x40 clear.
constexpr Int t100_detect = 0x80;

// On an axis with a smaller range, T9 leaves the lowest 2 of its 12 bits unused.
constexpr double t9_full_resolution_range = 1024;

Number fraction(Int coordinate, AxisRange range) {
  // An unknown range must not reach the division.
  if (range.value_or(0.0) == 0.0) return Int{0};
  return static_cast<double>(coordinate) / *range;
}

Number t9_fraction(Int high_bits, Int low_bits, AxisRange range) {
  // The high field supplies the upper bits: 0x20 and a low nibble of 8 give 32 * 16 + 8 = 520. On
  // a range of 800 that is cut to 130, a fraction of 0.1625.
  const Int coordinate = checked_multiply(high_bits, 16) | (low_bits & 0xF);
  return fraction(range && *range < t9_full_resolution_range ? coordinate / 4 : coordinate, range);
}

std::optional<TouchPoint> t9_touch(const Match& fields, AxisRange x_range, AxisRange y_range) {
  const auto id = fields.hex(1);
  const auto x_high = fields.hex(3);
  const auto y_high = fields.hex(4);
  const auto low_bits = fields.hex(5);
  if (!id || !x_high || !y_high || !low_bits) return std::nullopt;
  // One byte carries both nibbles: 0x5A holds 5 for X and 0xA for Y. The shift brings X down, and
  // t9_fraction masks off the rest.
  return TouchPoint{t9_fraction(*x_high, *low_bits >> 4, x_range), t9_fraction(*y_high, *low_bits, y_range), *id};
}

std::optional<TouchPoint> t100_touch(const Match& fields, AxisRange x_range, AxisRange y_range) {
  const auto id = fields.hex(1);
  const auto status = fields.hex(2);
  // Joined as text, high part first: "20" and "03" read as 0x0320, or 800. This relies on a low
  // part of two digits.
  const auto x = parse_hex(fields[4] + fields[3]);
  const auto y = parse_hex(fields[6] + fields[5]);
  if (!id || !status || !x || !y) return std::nullopt;
  // Either bit is enough to count as a touch.
  if ((*status & t100_detect) == 0 && !valid_touch_event(*status)) return std::nullopt;
  return TouchPoint{fraction(*x, x_range), fraction(*y, y_range), *id};
}

}  // namespace

std::optional<TouchPoint> parse_touch(std::string_view line, AxisRange x_range, AxisRange y_range) {
  static const Pattern t9("T009 ([0-9a-f]+) ([0-9a-f]+) ([0-9a-f]+) ([0-9a-f]+) ([0-9a-f]+) ([0-9a-f]+)",
                          Pattern::Case::ignored);
  static const Pattern t100("T100 ([0-9a-f]+) ([0-9a-f]+) ([0-9a-f]+) ([0-9a-f]+) ([0-9a-f]+) ([0-9a-f]+) ([0-9a-f]+)",
                            Pattern::Case::ignored);

  if (const auto fields = t9.search(line)) return t9_touch(*fields, x_range, y_range);
  if (const auto fields = t100.search(line)) return t100_touch(*fields, x_range, y_range);
  return std::nullopt;
}

}  // namespace kesto
