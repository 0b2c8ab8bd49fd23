// Instances of our own published classes, as C++ sees them.
#pragma once

#include "python/call.h"

#include <typeinfo>

namespace kesto::python {

namespace detail {

// One published class, whichever module published it. All that we know of pybind11's instances is behind this.
class PublishedClass {
 public:
  // A TypeError when no loaded module publishes the type.
  explicit PublishedClass(const std::type_info& type);

  Object class_object() const;

  // The C++ part of `object`; null when it is no instance, or its `__init__` has not run.
  void* find_native(PyObject* object) const;

  // The same, with a TypeError in place of null.
  void* native(const Object& object) const;

  Object instance_that_holds(const void* native) const;

 private:
  const void* registration_;
};

template <class T>
const PublishedClass& published() {
  static const PublishedClass known(typeid(T));
  return known;
}

}  // namespace detail

// A shared reference to the T inside a Python object, which lives for as long as anyone holds it.
template <class T>
class Ref {
 public:
  // Keeps the object alive to the end of the expression, even when the field that held it is replaced meanwhile.
  class Pinned {
   public:
    explicit Pinned(const Ref& ref) : owner_(ref.object_), native_(ref.native_) {}
    T* operator->() const { return native_; }

   private:
    Object owner_;
    T* native_;
  };

  explicit Ref(const Object& object)
      : native_(static_cast<T*>(detail::published<T>().native(object))), object_(object) {}

  // A new instance, made as Python would make it. The module that publishes T must be loaded.
  template <class... Arguments>
  static Ref make(const Arguments&... arguments) {
    return call<Ref>(detail::published<T>().class_object(), arguments...);
  }

  // A new instance that equals `value`, for a record that is made without arguments.
  static Ref copy_of(const T& value) {
    const Ref instance = make();
    *instance = value;
    return instance;
  }

  // The instance whose method is running: `Ref<T>::of(*this)`.
  static Ref of(const T& native) { return Ref(detail::published<T>().instance_that_holds(&native)); }

  Pinned operator->() const { return Pinned(*this); }

  // Valid while this Ref is neither replaced nor gone: take a copy of a field before you dereference it.
  T& operator*() const { return *native_; }

  const Object& object() const { return object_; }

 private:
  // In this order, so that an assignment is complete when the old object goes: its finalizer may use this Ref.
  T* native_;
  Object object_;
};

}  // namespace kesto::python
