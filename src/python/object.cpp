#include "python/object.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <thread>

#include "python/call.h"

namespace kesto::python {

void detail::ParkIfUnwound::park() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Out of line, because a compiler may drop the guard of `enter` from a function that cannot throw.
void detail::destroy(PyObject* last_reference) { enter(Py_DecRef, last_reference); }

Error Error::fetch() {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (type == nullptr) return {PyExc_SystemError, "a call failed without raising an exception"};
  enter(PyErr_NormalizeException, &type, &value, &traceback);
  if (traceback != nullptr) enter(PyException_SetTraceback, value, traceback);
  Py_DECREF(type);
  Py_XDECREF(traceback);
  return Error(Object::adopt(value));
}

Error Error::current() {
  try {
    throw;
  } catch (const Error& error) {
    return error;
  } catch (const std::filesystem::filesystem_error& error) {
    // OSError chooses its subclass, such as FileNotFoundError, by the error number.
    const std::error_condition condition = error.code().default_error_condition();
    return Error(call<Object>(Object::borrow(PyExc_OSError), condition.value(), condition.message(), error.path1()));
  } catch (const std::out_of_range& error) {
    return {PyExc_IndexError, error.what()};
  } catch (const std::invalid_argument& error) {
    return {PyExc_ValueError, error.what()};
  } catch (const std::overflow_error& error) {
    return {PyExc_OverflowError, error.what()};
  } catch (const DivisionByZero& error) {
    return {PyExc_ZeroDivisionError, error.what()};
  } catch (const std::length_error& error) {
    return {PyExc_MemoryError, error.what()};
  } catch (const std::bad_alloc& error) {
    return {PyExc_MemoryError, error.what()};
  } catch (const std::exception& error) {
    return {PyExc_RuntimeError, error.what()};
  }
}

Error::Error(PyObject* type, std::string_view message)
    : value_(Object::adopt(enter(PyObject_CallOneArg, type, to_python(message).get()))) {}

void Error::restore() const {
  PyObject* const value = value_.get();
  PyErr_Restore(Py_NewRef(Py_TYPE(value)), Py_NewRef(value), PyException_GetTraceback(value));
}

Error wrong_type(std::string_view expected, const Object& found) {
  return {PyExc_TypeError, fmt::format("expected {}, not {}", expected, Py_TYPE(found.get())->tp_name)};
}

}  // namespace kesto::python
