#include "python/ref.h"

#include <fmt/format.h>
#include <pybind11/pybind11.h>

namespace kesto::python::detail {
namespace {

namespace internals = pybind11::detail;

const internals::type_info* as_registration(const void* opaque) {
  return static_cast<const internals::type_info*>(opaque);
}

}  // namespace

PublishedClass::PublishedClass(const std::type_info& type) : registration_(internals::get_type_info(type)) {
  if (registration_ != nullptr) return;
  std::string name = type.name();
  internals::clean_type_id(name);
  // No Error yet: making one can give up the lock, and the caller is initialising a static.
  throw pybind11::type_error(fmt::format("expected {}, whose module is not loaded", name));
}

Object PublishedClass::class_object() const {
  return Object::borrow(reinterpret_cast<PyObject*>(as_registration(registration_)->type));
}

void* PublishedClass::find_native(PyObject* object) const {
  const auto* const registration = as_registration(registration_);
  if (PyObject_TypeCheck(object, registration->type) == 0) return nullptr;

  // The collector can come upon an instance that has been allocated and nothing more.
  auto* const instance = reinterpret_cast<internals::instance*>(object);
  if (!instance->simple_layout && instance->nonsimple.values_and_holders == nullptr) return nullptr;

  const auto part = instance->get_value_and_holder(registration, /*throw_if_missing=*/false);
  return part.inst != nullptr && part.holder_constructed() ? part.value_ptr() : nullptr;
}

void* PublishedClass::native(const Object& object) const {
  if (void* const found = find_native(object.get())) return found;
  throw wrong_type(fmt::format("an initialised {}", as_registration(registration_)->type->tp_name), object);
}

Object PublishedClass::instance_that_holds(const void* native) const {
  const pybind11::handle instance = internals::get_object_handle(native, as_registration(registration_));
  if (!instance) throw Error(PyExc_SystemError, "the object is not owned by Python");
  return Object::borrow(instance.ptr());
}

}  // namespace kesto::python::detail
