#include "python/convert.h"

#include <fmt/format.h>

namespace kesto::python {
namespace {

constexpr const char* keep_stray_bytes = "surrogateescape";

std::string_view content_of(const Object& bytes) {
  return {PyBytes_AS_STRING(bytes.get()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.get()))};
}

}  // namespace

std::string str(const Object& object) {
  return from_python<std::string>(Object::adopt(enter(PyObject_Str, object.get())));
}

std::string repr(const Object& object) {
  return from_python<std::string>(Object::adopt(enter(PyObject_Repr, object.get())));
}

std::string ascii_str(const Object& object) {
  const Object text = Object::adopt(enter(PyObject_Str, object.get()));
  return std::string(content_of(Object::adopt(enter(PyUnicode_AsEncodedString, text.get(), "ascii", "replace"))));
}

namespace detail {

Items::Items(const Object& iterable) {
  // A str would be taken apart into its characters, which no caller means.
  if (PyUnicode_Check(iterable.get())) throw wrong_type("a sequence", iterable);
  tuple_ = Object::adopt(enter(PySequence_Tuple, iterable.get()));
}

Items::Items(const Object& iterable, std::size_t expected_size) : Items(iterable) {
  if (size() != expected_size) {
    throw Error(PyExc_ValueError, fmt::format("expected {} values, not {}", expected_size, size()));
  }
}

// Both take finished items, so that no Python code can come upon a container that is half filled.
Object tuple_of(std::span<const Object> items) {
  Object tuple = Object::adopt(enter(PyTuple_New, std::ssize(items)));
  for (Py_ssize_t i = 0; const Object& item : items) PyTuple_SET_ITEM(tuple.get(), i++, Py_NewRef(item.get()));
  return tuple;
}

Object list_of(std::span<const Object> items) {
  Object list = Object::adopt(enter(PyList_New, std::ssize(items)));
  for (Py_ssize_t i = 0; const Object& item : items) PyList_SET_ITEM(list.get(), i++, Py_NewRef(item.get()));
  return list;
}

Int to_integer(const Object& object) {
  int overflow = 0;
  const Int value = enter(PyLong_AsLongLongAndOverflow, object.get(), &overflow);
  if (overflow != 0) throw Error(PyExc_OverflowError, "the integer does not fit 64 bits");
  if (value == -1 && PyErr_Occurred() != nullptr) throw Error::fetch();
  return value;
}

void integer_out_of_range(Int value) {
  throw Error(PyExc_OverflowError, fmt::format("the integer {} is out of range", value));
}

}  // namespace detail

double Converter<double>::from(const Object& object) {
  const double value = enter(PyFloat_AsDouble, object.get());
  if (value == -1.0 && PyErr_Occurred() != nullptr) throw Error::fetch();
  return value;
}

Object Converter<Number>::to(const Number& number) {
  return std::visit([](auto value) { return to_python(value); }, number);
}

std::string Converter<std::string>::from(const Object& object) {
  if (!PyUnicode_Check(object.get())) throw wrong_type("str", object);
  const Object encoded = Object::adopt(enter(PyUnicode_AsEncodedString, object.get(), "utf-8", keep_stray_bytes));
  return std::string(content_of(encoded));
}

Object Converter<std::string>::to(std::string_view text) {
  return Object::adopt(enter(PyUnicode_DecodeUTF8, text.data(), std::ssize(text), keep_stray_bytes));
}

Path Converter<Path>::from(const Object& object) {
  return to_path(from_python<std::string>(Object::adopt(enter(PyOS_FSPath, object.get()))));
}

Bytes Converter<Bytes>::from(const Object& object) {
  const Object bytes = Object::adopt(enter(PyBytes_FromObject, object.get()));
  return to_bytes(as_bytes(content_of(bytes)));
}

Object Converter<Bytes>::to(ByteView data) {
  return Object::adopt(PyBytes_FromStringAndSize(as_text(data).data(), std::ssize(data)));
}

}  // namespace kesto::python
