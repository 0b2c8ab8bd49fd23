// The fixed texts in the tool's output that the agent looks for.
#pragma once

#include <string_view>

namespace kesto::tool_line {

inline constexpr std::string_view no_device = "Cannot find alive device";
inline constexpr std::string_view protocol = "Protocol: OBP";
inline constexpr std::string_view write_ok = "WOK";
inline constexpr std::string_view write_failed = "WFAIL";
inline constexpr std::string_view reset_done = "reset successfully";
inline constexpr std::string_view calibrated = "Calibrated";
inline constexpr std::string_view backup_done = "Backup done";
inline constexpr std::string_view no_bulk_support = "Bulk data feature isn't supported by bridge";
inline constexpr std::string_view open_device = "Open device: ";
inline constexpr std::string_view power_on = "Power: On";
inline constexpr std::string_view power_off = "Power: Off";

}  // namespace kesto::tool_line
