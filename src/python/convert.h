// How values cross the boundary, in arguments, results and fields alike.
//
//   C++                          from Python                                to Python
//   bool                         anything, by its truth                     bool
//   integers, enumerations       int (OverflowError when it does not fit)   int
//   double                       int or float                               float
//   Number                       int or float, each staying what it is      the same
//   std::string                  str                                        str
//   Path                         str or os.PathLike                         str
//   Bytes                        bytes, or any iterable of 0 to 255         bytes
//   std::optional                None for nothing                           the same
//   std::vector                  any iterable but a str                     a new list
//   std::pair, tuple, array      any iterable of that length                tuple
//   a struct with `as_tuple`     the same, field by field                   tuple
//   a Wrapper                    the object itself                          the same object
//
// Anything else is a TypeError. To teach the boundary another type, specialise Converter.
#pragma once

#include "python/object.h"

#include <array>
#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/files.h"
#include "base/number.h"

namespace kesto::python {

template <class T>
struct Converter;

template <class T>
Object to_python(const T& value) {
  return Converter<T>::to(value);
}

template <class T>
T from_python(const Object& object) {
  return Converter<T>::from(object);
}

// str(object) and repr(object).
std::string str(const Object& object);
std::string repr(const Object& object);

// str(object), with "?" for each character outside ASCII.
std::string ascii_str(const Object& object);

inline bool is_tuple(const Object& object) { return PyTuple_Check(object.get()); }

// A typed face on one object, such as a List or a Handle.
template <class T>
concept Wrapper = std::constructible_from<T, Object> && requires(const T& wrapper) {
  { wrapper.object() } -> std::same_as<const Object&>;
};

// A struct that Python sees as a tuple names its fields: `static constexpr std::tuple as_tuple{&T::a, &T::b};`
template <class T>
concept TupleStruct = requires {
  T::as_tuple;
};

template <class T>
concept TupleLike = requires {
  std::tuple_size<T>::value;
};

namespace detail {

// The items of an iterable as they are now, whatever happens to the iterable while they are converted.
class Items {
 public:
  explicit Items(const Object& iterable);
  Items(const Object& iterable, std::size_t expected_size);

  std::size_t size() const { return static_cast<std::size_t>(PyTuple_GET_SIZE(tuple_.get())); }
  Object operator[](std::size_t index) const { return Object::borrow(PyTuple_GET_ITEM(tuple_.get(), index)); }

 private:
  Object tuple_;
};

Object tuple_of(std::span<const Object> items);
Object list_of(std::span<const Object> items);

Int to_integer(const Object& object);
[[noreturn]] void integer_out_of_range(Int value);

}  // namespace detail

template <class... Values>
Object make_tuple(const Values&... values) {
  return detail::tuple_of(std::array<Object, sizeof...(Values)>{to_python(values)...});
}

template <>
struct Converter<Object> {
  static Object from(const Object& object) { return object; }
  static Object to(const Object& object) { return object; }
};

template <Wrapper T>
struct Converter<T> {
  static T from(const Object& object) { return T(object); }
  static Object to(const T& wrapper) { return wrapper.object(); }
};

template <>
struct Converter<bool> {
  static bool from(const Object& object) { return check(enter(PyObject_IsTrue, object.get())) != 0; }
  static Object to(bool value) { return Object::borrow(value ? Py_True : Py_False); }
};

template <std::integral T>
struct Converter<T> {
  static T from(const Object& object) {
    const Int value = detail::to_integer(object);
    if (!std::in_range<T>(value)) detail::integer_out_of_range(value);
    return static_cast<T>(value);
  }
  static Object to(T value) { return Object::adopt(PyLong_FromLongLong(static_cast<Int>(value))); }
};

// An enumeration has a fixed underlying type, and so holds any integer that the host passes, named or not.
template <class T>
requires std::is_enum_v<T>
struct Converter<T> {
  static T from(const Object& object) { return T{from_python<std::underlying_type_t<T>>(object)}; }
  static Object to(T value) { return to_python(static_cast<std::underlying_type_t<T>>(value)); }
};

template <>
struct Converter<double> {
  static double from(const Object& object);
  static Object to(double value) { return Object::adopt(PyFloat_FromDouble(value)); }
};

template <>
struct Converter<Number> {
  // Inline, and asks about a plain int first, because every node of a matrix comes through here.
  static Number from(const Object& object) {
    if (PyLong_CheckExact(object.get()) || PyIndex_Check(object.get()) != 0) return from_python<Int>(object);
    return from_python<double>(object);
  }
  static Object to(const Number& number);
};

// Bytes that are not UTF-8 travel as lone surrogates, as they do in Python's file names.
template <>
struct Converter<std::string> {
  static std::string from(const Object& object);
  static Object to(std::string_view text);
};

template <std::convertible_to<std::string_view> T>
struct Converter<T> {
  static Object to(std::string_view text) { return Converter<std::string>::to(text); }
};

template <>
struct Converter<Path> {
  static Path from(const Object& object);
  static Object to(const Path& path) { return to_python(to_text(path)); }
};

template <>
struct Converter<Bytes> {
  static Bytes from(const Object& object);
  static Object to(ByteView data);
};

template <>
struct Converter<ByteView> {
  static Object to(ByteView data) { return Converter<Bytes>::to(data); }
};

template <>
struct Converter<std::nullopt_t> {
  static Object to(std::nullopt_t) { return {}; }
};

template <class T>
struct Converter<std::optional<T>> {
  static std::optional<T> from(const Object& object) {
    if (object.is_none()) return std::nullopt;
    return from_python<T>(object);
  }
  static Object to(const std::optional<T>& value) { return value ? to_python(*value) : Object(); }
};

template <class T>
struct Converter<std::vector<T>> {
  static std::vector<T> from(const Object& object) {
    const detail::Items items(object);
    std::vector<T> values;
    values.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) values.push_back(from_python<T>(items[i]));
    return values;
  }
  static Object to(const std::vector<T>& values) {
    std::vector<Object> items;
    items.reserve(values.size());
    for (const auto& value : values) items.push_back(to_python<T>(value));
    return detail::list_of(items);
  }
};

// The items of an iterable that convert to T, as far as the first one that does not. That one's error waits for the
// caller to reach its place, so that a loop over the items acts on those before it first, as a loop in Python would.
template <class T>
class LeadingItems {
 public:
  LeadingItems(std::vector<T> items, std::optional<Error> stray) : items_(std::move(items)), stray_(std::move(stray)) {}

  const std::vector<T>& items() const { return items_; }

  // Whether the items end at `index`. At the place of the item that did not convert, its error is raised instead.
  bool ends_at(std::size_t index) const {
    if (index == items_.size() && stray_) throw Error(*stray_);
    return index >= items_.size();
  }

 private:
  std::vector<T> items_;
  std::optional<Error> stray_;
};

template <class T>
struct Converter<LeadingItems<T>> {
  static LeadingItems<T> from(const Object& object) {
    const detail::Items items(object);
    std::vector<T> values;
    std::optional<Error> stray;
    for (std::size_t i = 0; i < items.size() && !stray; ++i) {
      try_except(
          PyExc_Exception, [&] { values.push_back(from_python<T>(items[i])); },
          [&](const Error& error) { stray = error; });
    }
    return {std::move(values), std::move(stray)};
  }
};

template <TupleLike T>
struct Converter<T> {
  static T from(const Object& object) {
    const detail::Items items(object, std::tuple_size_v<T>);
    return [&]<std::size_t... i>(std::index_sequence<i...>) {
      return T{from_python<std::tuple_element_t<i, T>>(items[i])...};
    }
    (std::make_index_sequence<std::tuple_size_v<T>>());
  }
  static Object to(const T& tuple) {
    return std::apply([](const auto&... values) { return python::make_tuple(values...); }, tuple);
  }
};

template <TupleStruct T>
struct Converter<T> {
  static T from(const Object& object) {
    T value{};
    std::apply(
        [&](auto... fields) {
          std::tie(value.*fields...) = from_python<decltype(std::make_tuple(value.*fields...))>(object);
        },
        T::as_tuple);
    return value;
  }
  static Object to(const T& value) {
    return std::apply([&](auto... fields) { return python::make_tuple(value.*fields...); }, T::as_tuple);
  }
};

}  // namespace kesto::python
