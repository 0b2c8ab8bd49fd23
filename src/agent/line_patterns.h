// What the readers of the tool's lines share.
#pragma once

#include <optional>
#include <string_view>

#include "base/pattern.h"
#include "records/chip_record.h"

namespace kesto {

// Nearly every pattern for the tool's lines ignores letter case.
inline Pattern line_pattern(std::string_view expression) { return Pattern(expression, Pattern::Case::ignored); }

// The first group of the pattern's match anywhere in the line, as a number.
std::optional<Int> find_hex(const Pattern& pattern, std::string_view line);
std::optional<Int> find_decimal(const Pattern& pattern, std::string_view line);

// The value in a line that shows the first byte of T8.
std::optional<Int> find_charge_time(std::string_view line);

// Takes the bridge board's bulk level and GPIO word into the record, when the line is the one that tells them.
void read_bulk_level_line(std::string_view line, AllVariables& av);

}  // namespace kesto
