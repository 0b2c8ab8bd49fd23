// Threads and locks of the interpreter's `threading` module.
//
// A lock of C++ would not do: whoever waited for it would keep the interpreter lock from the thread that holds it.
#pragma once

#include "python/call.h"
#include "python/clock.h"

#include "base/cleanup.h"

namespace kesto::python {

// While the interpreter shuts down, finalizers still run but every other thread has been halted where it stood: it will
// neither end nor give back a lock.
inline bool other_threads_halted() { return Py_IsInitialized() == 0; }

// A daemon thread: it never keeps the process alive.
class Thread : public Handle {
 public:
  using Handle::Handle;

  // Runs owner.method(argument), and keeps the owner alive until that returns. A RuntimeError when the system has no
  // thread to give.
  template <Name method, class Argument>
  static Thread start(const Object& owner, const Argument& argument) {
    const auto thread = call_method<Thread, "Thread">(
        import_module<"threading">(), Keyword{"target", get_attribute<Object, method>(owner)},
        Keyword{"args", python::make_tuple(argument)}, Keyword{"daemon", true});
    thread.template call<void, "start">();
    return thread;
  }

  // Waits for the thread to end. A thread that asks this of itself, as a finalizer can make it do, does not wait.
  void join(Seconds at_most) const {
    if (other_threads_halted() || get<Int, "ident">() == static_cast<Int>(PyThread_get_thread_ident())) return;
    call<void, "join">(at_most.count());
  }
};

// The thread that holds it may take it again, so a signal handler or a finalizer cannot make a thread wait for itself.
class Lock : private Handle {
 public:
  Lock() : Handle(call_method<Object, "RLock">(import_module<"threading">())) {}

  // Python's `with lock: return body()`.
  template <class Body>
  auto hold(const Body& body) const {
    if (other_threads_halted()) return body();
    call<void, "acquire">();
    return with_cleanup(body, [&] { call<void, "release">(); });
  }
};

}  // namespace kesto::python
