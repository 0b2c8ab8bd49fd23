// The file "error.txt", in which the agents of a process note the errors that they catch.
#pragma once

#include "python/object.h"

#include <string_view>

namespace kesto {

// The host moves the log by assigning `device_agent._ERROR_LOG_DIR`, which is read for each entry.
inline constexpr std::string_view default_error_log_dir = R"(C:\Pelmaro\Vexlo)";

// Appends the time, the context and the stack trace. An entry that cannot be written is dropped.
void log_error(std::string_view context, const python::Error& error);

}  // namespace kesto
