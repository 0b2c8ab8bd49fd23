#include "python/call.h"

namespace kesto::python::detail {

Object keyword_names(std::span<const char* const> keywords) {
  std::vector<Object> names;
  for (const char* const keyword : keywords) {
    if (keyword != nullptr) names.push_back(to_python(keyword));
  }
  return tuple_of(names);
}

Object import_module(PyObject* name) {
  // The full import machinery costs microseconds even for a loaded module, and the clock is looked up at every poll.
  if (PyObject* const loaded = enter(PyImport_GetModule, name)) {
    const Object module = Object::adopt(loaded);
    if (!module.is_none()) return module;
  } else if (PyErr_Occurred() != nullptr) {
    throw Error::fetch();
  }
  return Object::adopt(enter(PyImport_Import, name));
}

}  // namespace kesto::python::detail
