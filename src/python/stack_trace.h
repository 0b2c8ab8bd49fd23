#pragma once

#include "python/call.h"

#include <string>
#include <vector>

namespace kesto::python {

// The error as the interpreter would print it: its calls, then its kind and message, ending in a line feed.
inline std::string stack_trace(const Error& error) {
  std::string text;
  for (const std::string& part :
       call_method<std::vector<std::string>, "format_exception">(import_module<"traceback">(), error.value())) {
    text += part;
  }
  return text;
}

}  // namespace kesto::python
