#pragma once

#include "python/call.h"

#include <string>

namespace kesto::python {

// 32 lower-case hexadecimal digits. The digest tells files apart and guards no secret.
inline std::string md5_hex(ByteView data) {
  const auto digest = call_method<Object, "md5">(import_module<"hashlib">(), data, Keyword{"usedforsecurity", false});
  return call_method<std::string, "hexdigest">(digest);
}

}  // namespace kesto::python
