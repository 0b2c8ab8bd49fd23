// The system's only clock. It is the interpreter's, looked up at each use: other threads run while we wait, a wait
// of half a millisecond is honoured on Windows, and tests can put a virtual clock in its place.
#pragma once

#include <chrono>

namespace kesto::python {

using Seconds = std::chrono::duration<double>;

// time.monotonic()
Seconds now();

// time.sleep()
void sleep(Seconds duration);

}  // namespace kesto::python
