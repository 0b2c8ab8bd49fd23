/*
 * Searches single lines for a number and converts the first group, so that a line without a match
 * and a group that is no number both come back empty.
 */
#include "agent/line_patterns.h"

namespace kesto {

std::optional<Int> find_hex(const Pattern& pattern, std::string_view line) {
  const auto match = pattern.search(line);
  return match ? match->hex(1) : std::nullopt;
}

std::optional<Int> find_decimal(const Pattern& pattern, std::string_view line) {
  const auto match = pattern.search(line);
  return match ? match->decimal(1) : std::nullopt;
}

std::optional<Int> find_charge_time(std::string_view line) {
  static const Pattern charge_time_line = line_pattern(R"(Read Register T8\[0\]:\s+([0-9a-f]+))");
  return find_hex(charge_time_line, line);
}

void read_bulk_level_line(std::string_view line, AllVariables& av) {
  static const Pattern level_pattern = line_pattern("Bulk command support Level=0x([0-9a-f]+)");
  static const Pattern gpio_pattern = line_pattern("GPIO=0x([0-9a-f]+)");

  const auto level = find_hex(level_pattern, line);
  // A line without a level leaves the record untouched.
  if (!level) return;
  av.QVR_BulkSupport = *level;
  const auto gpio = find_hex(gpio_pattern, line);
  // Below the full level the GPIO word stays at the 0 that the callers set before reading.
  if (gpio && *level >= full_bulk_level) av.QVR_Bridge_GPIO = *gpio & 0xFFFF;
}

}  // namespace kesto
