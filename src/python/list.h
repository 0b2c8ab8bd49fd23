#pragma once

#include "python/convert.h"

#include <iterator>
#include <vector>

namespace kesto::python {

// A real `list` whose items are read and written as T.
//
// Copies share the list, as Python's variables do, so what the host appends shows here and the other way round.
// Assigning gives the field another list and leaves the old one as it is. The host may put anything into a list: an
// item that is no T raises when it is read.
template <class T>
class List {
 public:
  // Walks by index, as Python does, so the list may change or be replaced meanwhile.
  class Iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;

    explicit Iterator(const Object& list) : list_(list) {}

    T operator*() const { return List(list_).at(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    void operator++(int) { ++index_; }
    bool operator==(std::default_sentinel_t) const { return index_ >= PyList_GET_SIZE(list_.get()); }

   private:
    Object list_;
    Int index_ = 0;
  };

  List() : list_(detail::list_of({})) {}
  explicit List(const std::vector<T>& items) : list_(to_python(items)) {}

  // Shares a list; takes the items of any other iterable into a new one.
  explicit List(const Object& object)
      : list_(PyList_Check(object.get()) ? object : to_python(from_python<std::vector<Object>>(object))) {}

  Int size() const { return PyList_GET_SIZE(list_.get()); }
  bool empty() const { return size() == 0; }
  bool has_index(Int index) const { return index >= 0 && index < size(); }

  // An index outside the list, a negative one included, is an IndexError.
  T at(Int index) const {
    require(index);
    return from_python<T>(Object::borrow(PyList_GET_ITEM(list_.get(), index)));
  }

  void set(Int index, const T& item) const {
    const Object converted = to_python(item);
    require(index);
    check(enter(PyList_SetItem, list_.get(), index, Py_NewRef(converted.get())));
  }

  void append(const T& item) const {
    const Object converted = to_python(item);
    check(PyList_Append(list_.get(), converted.get()));
  }

  std::vector<T> to_vector() const { return from_python<std::vector<T>>(Object(list_)); }

  Iterator begin() const { return Iterator(list_); }
  std::default_sentinel_t end() const { return {}; }

  const Object& object() const { return list_; }

 private:
  void require(Int index) const {
    if (!has_index(index)) throw Error(PyExc_IndexError, "list index out of range");
  }

  Object list_;
};

}  // namespace kesto::python
