// The system's only clock. It is the interpreter's, looked up at each use: other threads run while we wait, a wait
// of half a millisecond is honoured on Windows, and tests can put a virtual clock in its place.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kesto::python {

using Seconds = std::chrono::duration<double>;

// time.monotonic()
Seconds now();

// time.sleep()
void sleep(Seconds duration);

// time.strftime()
std::string local_time(std::string_view format);

}  // namespace kesto::python
