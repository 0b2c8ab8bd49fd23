#include "python/publish.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>

#include "python/dict.h"

namespace kesto::python {
namespace {

// OSError chooses its subclass, such as FileNotFoundError, by the error number.
void raise_os_error(const std::filesystem::filesystem_error& error) {
  const std::error_condition condition = error.code().default_error_condition();
  const auto exception =
      call<Object>(Object::borrow(PyExc_OSError), condition.value(), condition.message(), error.path1());
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.get())), exception.get());
}

// Code without Python in it reports by the standard exceptions; the host gets the built-in one of the same meaning.
void translate(std::exception_ptr thrown) {  // NOLINT(*-value-param): pybind11 fixes the signature
  try {
    std::rethrow_exception(thrown);
  } catch (const Error& error) {
    error.restore();
  } catch (const std::filesystem::filesystem_error& error) {
    raise_os_error(error);
  } catch (const std::out_of_range& error) {
    Error(PyExc_IndexError, error.what()).restore();
  } catch (const std::invalid_argument& error) {
    Error(PyExc_ValueError, error.what()).restore();
  } catch (const std::overflow_error& error) {
    Error(PyExc_OverflowError, error.what()).restore();
  } catch (const DivisionByZero& error) {
    Error(PyExc_ZeroDivisionError, error.what()).restore();
  } catch (const std::length_error&) {
    PyErr_NoMemory();
  }
}

// pybind11 leaves an instance with the collector while its fields are destroyed, which can start a collection.
void deallocate(PyObject* self) {
  PyObject_GC_UnTrack(self);
  pybind11::detail::pybind11_object_dealloc(self);
}

}  // namespace

namespace detail {

std::string parameter_text(const Default& parameter) {
  return fmt::format("{}={}", parameter.name, repr(parameter.value));
}

std::string docstring(const char* name, std::initializer_list<std::string> parameters, const char* doc) {
  return fmt::format("{}({})\n--\n\n{}", name, fmt::join(parameters, ", "), doc);
}

void make_collectable(PyHeapTypeObject* type, traverseproc traverse, inquiry clear) {
  type->ht_type.tp_traverse = traverse;
  type->ht_type.tp_clear = clear;
  type->ht_type.tp_dealloc = deallocate;
}

int traverse_instance(PyObject* self, visitproc visit, void* arg) {
  return pybind11::detail::pybind11_traverse(self, visit, arg);
}

int clear_instance(PyObject* self) { return pybind11::detail::pybind11_clear(self); }

}  // namespace detail

Module::Module(const pybind11::module_& module, const char* doc) : module_(module) {
  options_.disable_function_signatures();
  module_.doc() = doc;
  pybind11::register_local_exception_translator(translate);
}

Object Module::require(const char* sibling) {
  return Object::borrow(pybind11::module_::import(fmt::format("model.kesto_model.{}", sibling).c_str()).ptr());
}

Module& Module::constant_class(const char* name, const char* doc, std::initializer_list<NamedValue> constants) {
  const Dict<std::string, Object> attributes;
  attributes.set("__module__", get_attribute<Object, "__name__">(Object::borrow(module_.ptr())));
  attributes.set("__doc__", to_python(doc));
  for (const NamedValue& named : constants) attributes.set(named.name, named.value);

  const Object type = Object::borrow(reinterpret_cast<PyObject*>(&PyType_Type));
  return constant(name, call<Object>(type, name, make_tuple(), attributes));
}

}  // namespace kesto::python
