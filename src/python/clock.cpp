#include "python/clock.h"

#include "python/call.h"

namespace kesto::python {

Seconds now() { return Seconds(call_method<double, "monotonic">(import_module<"time">())); }

void sleep(Seconds duration) { call_method<void, "sleep">(import_module<"time">(), duration.count()); }

std::string local_time(std::string_view format) {
  return call_method<std::string, "strftime">(import_module<"time">(), format);
}

}  // namespace kesto::python
