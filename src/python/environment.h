#pragma once

#include "python/call.h"

#include <string>
#include <string_view>

namespace kesto::python {

// The variable as the host sees it, or the empty text. On Windows std::getenv would give it in the ANSI code page.
inline std::string environment_variable(std::string_view name) {
  return call_method<std::string, "getenv">(import_module<"os">(), name, "");
}

}  // namespace kesto::python
