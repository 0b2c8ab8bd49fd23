/*
 * Appends one entry to the error log, with every step from finding the directory to writing the
 * text under one guard.
 */
#include "agent/error_log.h"

#include <fmt/format.h>

#include "agent/agent_module_handle.h"
#include "base/files.h"
#include "python/clock.h"
#include "python/stack_trace.h"

namespace kesto {

void log_error(std::string_view context, const python::Error& error) {
  const auto append_entry = [&] {
    const Path directory = AgentModuleHandle().error_log_dir();
    make_directories(directory);
    append_text(directory / "error.txt", fmt::format("[{}] {}\n{}\n", python::local_time("%Y-%m-%d %H:%M:%S"), context,
                                                     python::stack_trace(error)));
  };
  // The caller is already handling an error; a second one must not escape from here.
  python::try_except(PyExc_Exception, append_entry, [](const python::Error&) {});
}

}  // namespace kesto
