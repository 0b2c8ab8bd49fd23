#include "python/publish.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "python/dict.h"

namespace kesto::python {
namespace {

void translate(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const pybind11::error_already_set&) {
    throw;
  } catch (const pybind11::builtin_exception&) {
    throw;
  } catch (const std::exception&) {
    Error::current().restore();
  }
}

// pybind11 leaves an instance with the collector while its fields are destroyed, which can start a collection.
void deallocate(PyObject* self) {
  PyObject_GC_UnTrack(self);
  // Frees a long chain of instances, each held in a field of the next, without a stack frame for every link.
  Py_TRASHCAN_BEGIN(self, deallocate);
  pybind11::detail::pybind11_object_dealloc(self);
  Py_TRASHCAN_END
}

// A subclass of the host's takes the instance's dictionary for its own, and shows it to the collector itself.
bool subclass_owns_dictionary(PyObject* self) {
  const PyTypeObject* ours = Py_TYPE(self);
  while (ours->tp_dealloc != deallocate) ours = ours->tp_base;
  return Py_TYPE(self)->tp_dictoffset != ours->tp_dictoffset;
}

// Derived only to reach the protected `dispatcher`.
struct GuardedFunction : pybind11::cpp_function {
  static PyObject* dispatch(PyObject* self, PyObject* arguments, PyObject* keywords) {
    try {
      return dispatcher(self, arguments, keywords);
    } catch (pybind11::error_already_set& error) {
      error.restore();
      return nullptr;
    }
  }
};

}  // namespace

namespace detail {

std::string parameter_text(const Default& parameter) {
  return fmt::format("{}={}", parameter.name, repr(parameter.value));
}

std::string docstring(const char* name, std::initializer_list<std::string> parameters, const char* doc) {
  return fmt::format("{}({})\n--\n\n{}", name, fmt::join(parameters, ", "), doc);
}

void guard_dispatch(pybind11::handle scope, const char* name) {
  const pybind11::object call = scope.attr(name);
  auto* const function = reinterpret_cast<PyCFunctionObject*>(pybind11::detail::get_function(call).ptr());
  function->m_ml->ml_meth = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(GuardedFunction::dispatch));
}

void make_collectable(PyHeapTypeObject* type, traverseproc traverse, inquiry clear) {
  type->ht_type.tp_traverse = traverse;
  type->ht_type.tp_clear = clear;
  type->ht_type.tp_dealloc = deallocate;
  // Were it only inherited, pickle's protocols 0 and 1 would make an instance of pybind11's base class, which aborts.
  type->ht_type.tp_new = pybind11::detail::pybind11_object_new;
}

int traverse_instance(PyObject* self, visitproc visit, void* arg) {
  if (!subclass_owns_dictionary(self)) return pybind11::detail::pybind11_traverse(self, visit, arg);
  // Shown twice, the dictionary would be miscounted: kept for ever, or emptied while it is in use.
  Py_VISIT(Py_TYPE(self));
  return 0;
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
