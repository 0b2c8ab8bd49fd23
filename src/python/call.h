// Calls into Python, with C++ types on our side.
//
// Logic does not call by name. An object with behaviour is reached through a class derived from Handle, whose
// one-line methods hold the names and the types; so a host or a test may hand in any object of that shape.
#pragma once

#include "python/convert.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace kesto::python {

// A name as a template argument, so that its interned str is made once.
template <std::size_t size>
struct Name {
  // NOLINTNEXTLINE(*-explicit-constructor,*-c-arrays): it stands for a string literal
  consteval Name(const char (&literal)[size]) { std::copy_n(literal, size, text.begin()); }
  std::array<char, size> text{};
};

// An argument passed by name: `Keyword{"vid", vendor_id}`. Keywords come last.
template <class T>
struct Keyword {
  const char* name;
  T value;
};

template <class T>
Keyword(const char*, T) -> Keyword<T>;

template <class T>
struct Converter<Keyword<T>> {
  static Object to(const Keyword<T>& keyword) { return to_python(keyword.value); }
};

namespace detail {

template <Name name>
PyObject* interned() {
  static PyObject* const text = Py_NewRef(Object::adopt(PyUnicode_InternFromString(name.text.data())).get());
  return text;
}

template <class T>
const char* keyword_of(const T& /*positional*/) {
  return nullptr;
}

template <class T>
const char* keyword_of(const Keyword<T>& keyword) {
  return keyword.name;
}

// The tuple of the names that are not null.
Object keyword_names(std::span<const char* const> keywords);

using Vectorcall = PyObject* (*)(PyObject*, PyObject* const*, std::size_t, PyObject*);

template <class Result, class... Arguments>
Result invoke(Vectorcall function, const Object& target, const Arguments&... arguments) {
  constexpr std::size_t count = sizeof...(Arguments);
  const std::array<Object, count> owned{to_python(arguments)...};
  const std::array<const char*, count> keywords{keyword_of(arguments)...};

  std::array<PyObject*, count> stack{};
  std::ranges::transform(owned, stack.begin(), &Object::get);
  const auto positional = static_cast<std::size_t>(std::ranges::count(keywords, nullptr));
  const Object names = positional == count ? Object() : keyword_names(keywords);

  const Object result =
      Object::adopt(enter(function, target.get(), stack.data(), positional, names.is_none() ? nullptr : names.get()));
  if constexpr (!std::is_void_v<Result>) return from_python<Result>(result);
}

Object import_module(PyObject* name);

}  // namespace detail

// callable(arguments...)
template <class Result, class... Arguments>
Result call(Object callable, const Arguments&... arguments) {  // By value: held for the whole call
  return detail::invoke<Result>(PyObject_Vectorcall, callable, arguments...);
}

// object.name(arguments...)
template <class Result, Name name, class... Arguments>
Result call_method(const Object& object, const Arguments&... arguments) {
  return detail::invoke<Result>(PyObject_VectorcallMethod, Object::borrow(detail::interned<name>()), object,
                                arguments...);
}

// object.name
template <class Result, Name name>
Result get_attribute(Object object) {  // By value: held for the whole call
  return from_python<Result>(Object::adopt(enter(PyObject_GetAttr, object.get(), detail::interned<name>())));
}

// object.name = value
template <Name name, class T>
void set_attribute(Object object, const T& value) {  // By value: held for the whole call
  check(enter(PyObject_SetAttr, object.get(), detail::interned<name>(), to_python(value).get()));
}

// object[key]
template <class Result, class Key>
Result get_item(Object object, const Key& key) {  // By value: held for the whole call
  return from_python<Result>(Object::adopt(enter(PyObject_GetItem, object.get(), to_python(key).get())));
}

// The module of that name, as `sys.modules` holds it now; imported first when it is not there.
template <Name name>
Object import_module() {
  return detail::import_module(detail::interned<name>());
}

// The base of a typed face on an object that another module, the interpreter or the host owns.
class Handle {
 public:
  explicit Handle(const Object& object) : object_(object) {}

  const Object& object() const { return object_; }

 protected:
  template <class Result, Name name, class... Arguments>
  Result call(const Arguments&... arguments) const {
    return call_method<Result, name>(object_, arguments...);
  }

  // For a method whose name stands in a table.
  template <class Result, class... Arguments>
  Result call_named(std::string_view name, const Arguments&... arguments) const {
    return detail::invoke<Result>(PyObject_VectorcallMethod, to_python(name), object_, arguments...);
  }

  template <class Result, Name name>
  Result get() const {
    return get_attribute<Result, name>(object_);
  }

  template <Name name, class T>
  void set(const T& value) const {
    set_attribute<name>(object_, value);
  }

 private:
  Object object_;
};

// A callable of the host's, or None.
template <class Signature>
class Callback;

template <class Result, class... Parameters>
class Callback<Result(Parameters...)> : public Handle {
 public:
  using Handle::Handle;
  Callback() : Handle(Object()) {}

  explicit operator bool() const { return !object().is_none(); }

  Result operator()(const Parameters&... arguments) const { return python::call<Result>(object(), arguments...); }
};

}  // namespace kesto::python
