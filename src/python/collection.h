#pragma once

#include "python/call.h"

#include <vector>

namespace kesto::python {

// Any collection that answers Python's `in`.
template <class T>
class Collection : public Handle {
 public:
  using Handle::Handle;

  // A new `set`.
  static Collection of(const std::vector<T>& items) {
    return Collection(Object::adopt(enter(PySet_New, to_python(items).get())));
  }

  bool contains(const T& item) const {
    const Object collection = object();
    return check(enter(PySequence_Contains, collection.get(), to_python(item).get())) != 0;
  }
};

}  // namespace kesto::python
