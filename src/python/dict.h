#pragma once

#include "python/call.h"

#include <optional>
#include <utility>
#include <vector>

namespace kesto::python {

// A real `dict` whose entries are read and written as K and V. It is shared and replaced as a List is.
template <class K, class V>
class Dict {
 public:
  Dict() : dict_(Object::adopt(enter(PyDict_New))) {}

  explicit Dict(const Object& object) : dict_(object) {
    if (!PyDict_Check(object.get())) throw wrong_type("dict", object);
  }

  bool empty() const { return PyDict_GET_SIZE(dict_.get()) == 0; }

  std::optional<V> find(const K& key) const {
    const Object dict = dict_;
    const Object converted = to_python(key);
    if (PyObject* const value = enter(PyDict_GetItemWithError, dict.get(), converted.get())) {
      return from_python<V>(Object::borrow(value));
    }
    if (PyErr_Occurred() != nullptr) throw Error::fetch();
    return std::nullopt;
  }

  // A key that is absent is a KeyError.
  V at(const K& key) const { return get_item<V>(dict_, key); }

  void set(const K& key, const V& value) const {
    const Object dict = dict_;
    check(enter(PyDict_SetItem, dict.get(), to_python(key).get(), to_python(value).get()));
  }

  // The entries as they are now, in their order.
  std::vector<std::pair<K, V>> items() const {
    const Object dict = dict_;
    return from_python<std::vector<std::pair<K, V>>>(Object::adopt(enter(PyDict_Items, dict.get())));
  }

  const Object& object() const { return dict_; }

 private:
  Object dict_;
};

}  // namespace kesto::python
