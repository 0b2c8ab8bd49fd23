#include "python/clock.h"

#include "python/call.h"

namespace kesto::python {

Seconds now() { return Seconds(call_method<double, "monotonic">(import_module<"time">())); }

void sleep(Seconds duration) { call_method<void, "sleep">(import_module<"time">(), duration.count()); }

}  // namespace kesto::python
