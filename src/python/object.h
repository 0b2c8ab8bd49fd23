// The ground that everything else in this folder stands on: a reference to an interpreter object, an exception of the
// interpreter, and the one way into it.
//
// The interpreter lock is held wherever our code runs, and is given up only inside `enter`. Other threads and the
// host's callbacks may then change any field that Python can reach, so own what you keep across such a call.
#pragma once

#include <Python.h>

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace kesto::python {

namespace detail {

// When the host exits, Python ends a daemon thread that asks for the lock by unwinding its stack. Our destructors
// would then touch objects without the lock, so the unwinding stops here and the thread sleeps until the process ends.
class ParkIfUnwound {
 public:
  ParkIfUnwound() = default;
  ParkIfUnwound(const ParkIfUnwound&) = delete;
  ParkIfUnwound& operator=(const ParkIfUnwound&) = delete;
  ~ParkIfUnwound() {
    if (!returned_) park();
  }

  void returned() { returned_ = true; }

 private:
  [[noreturn]] static void park();

  bool returned_ = false;
};

void destroy(PyObject* last_reference);

}  // namespace detail

// Calls a function of the interpreter's C interface. Whatever may run Python code is called through here.
template <class Result, class... Parameters>
Result enter(Result (*function)(Parameters...), std::type_identity_t<Parameters>... arguments) {
  detail::ParkIfUnwound guard;
  if constexpr (std::is_void_v<Result>) {
    function(arguments...);
    guard.returned();
  } else {
    const Result result = function(arguments...);
    guard.returned();
    return result;
  }
}

// An owning reference. It is never null: by default it is None, and moving it copies it.
class Object {
 public:
  Object() noexcept : Object(Py_NewRef(Py_None)) {}
  Object(const Object& other) noexcept : Object(Py_NewRef(other.pointer_)) {}
  // By value, so that the old object goes, and its finalizer runs, only once the new one is in place.
  Object& operator=(Object other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~Object() {
    if (Py_REFCNT(pointer_) == 1) {
      detail::destroy(pointer_);
    } else {
      Py_DECREF(pointer_);
    }
  }

  static Object borrow(PyObject* pointer) noexcept { return Object(Py_NewRef(pointer)); }

  // Takes over the result of a function of the C interface; null throws the exception that it raised.
  static Object adopt(PyObject* result);

  PyObject* get() const noexcept { return pointer_; }
  bool is_none() const noexcept { return pointer_ == Py_None; }

 private:
  explicit Object(PyObject* owned) noexcept : pointer_(owned) {}

  PyObject* pointer_;
};

// A Python exception on its way through C++. It reaches the host as the same object.
class Error : public std::exception {
 public:
  // Takes over the exception that the interpreter has just raised.
  static Error fetch();

  // The std::exception that is being handled, as the host would see it. Code without Python in it reports by the
  // standard exceptions, and each becomes the built-in one of the same meaning.
  static Error current();

  // A new exception of a built-in class, such as PyExc_TypeError.
  Error(PyObject* type, std::string_view message);

  const Object& value() const noexcept { return value_; }
  bool is(PyObject* type) const noexcept { return PyErr_GivenExceptionMatches(value_.get(), type) != 0; }

  // Hands the exception back to the interpreter.
  void restore() const;

  const char* what() const noexcept override { return Py_TYPE(value_.get())->tp_name; }

 private:
  explicit Error(const Object& value) : value_(value) {}

  Object value_;
};

inline Object Object::adopt(PyObject* result) {
  if (result == nullptr) throw Error::fetch();
  return Object(result);
}

// For the functions of the C interface that report an exception by a negative result.
template <class Status>
Status check(Status status) {
  if (status < 0) throw Error::fetch();
  return status;
}

// Runs the handlers of the signals that have arrived. The interpreter runs them between steps of Python code, and so
// never while our code runs: a long task that calls this now and then answers Ctrl-C with the KeyboardInterrupt of
// Python's handler. Only the main thread runs them.
inline void handle_signals() { check(enter(PyErr_CheckSignals)); }

// The TypeError for `found` where something else was expected.
Error wrong_type(std::string_view expected, const Object& found);

// Python's `try: body() except type: handler(error)`. With PyExc_Exception it takes every ordinary error, and lets
// KeyboardInterrupt and SystemExit pass.
template <class Body, class Handler>
auto try_except(PyObject* type, const Body& body, const Handler& handler) -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception&) {
    const Error error = Error::current();
    if (!error.is(type)) throw;
    return handler(error);
  }
}

}  // namespace kesto::python
