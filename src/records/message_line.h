// A controller message as a line of text, in which form it travels from the tool to the agent and its callers:
// "T", the sender's object type in three digits, then the message's bytes, report id first.
//
//   T006 01 00 12 34 56
#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"

namespace kesto {

// The lines of one collection stand between these two.
inline constexpr std::string_view message_report_start = "Start message report";
inline constexpr std::string_view message_report_stop = "Stop message report";

std::string format_message_line(Int object_type, ByteView message);

bool is_message_of(Int object_type, std::string_view line);

// Every pair of hexadecimal digits after the first blank, or of the whole line when it has none.
Bytes message_bytes(std::string_view line);

}  // namespace kesto
