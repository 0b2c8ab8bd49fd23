// What the files of model/kesto_model/ register their names with.
//
//   PYBIND11_MODULE(object_link, handle) {
//     python::Module m(handle, "The link to the controller.");
//     python::Class<MxtBridge>(m, "MxtBridge", "One connection.")
//         .init<>()
//         .field(KESTO_FIELD(MxtBridge, timeout_ms))
//         .method("connect", &MxtBridge::connect, "Opens the device.", Default{"port_hint", ""});
//   }
//
// After the docstring comes one name, or one Default, for each parameter. pybind11 matches the arguments of a call to
// them; convert.h converts them. `help` and `inspect.signature` show the names and the defaults.
#pragma once

#include "python/ref.h"

#include <pybind11/pybind11.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// A field under its C++ name, which is then written only once.
#define KESTO_FIELD(Class, name) #name, &Class::name

// The same for a constant of a namespace, a class or an enumeration.
#define KESTO_CONSTANT(scope, name) #name, scope::name

namespace kesto::python {

// A name with a value: a parameter with its default, or a constant.
struct NamedValue {
  template <class T>
  NamedValue(const char* name_of_value, const T& any_value) : name(name_of_value), value(to_python(any_value)) {}

  const char* name;
  Object value;
};

using Default = NamedValue;

namespace detail {

// What holds an argument during a call: a view needs something to point into.
template <class T>
struct Storage {
  using Type = T;
};
template <>
struct Storage<std::string_view> {
  using Type = std::string;
};
template <class T>
struct Storage<std::span<const T>> {
  using Type = std::vector<T>;
};
template <class T>
using Stored = typename Storage<std::remove_cvref_t<T>>::Type;

template <class>
using Unconverted = pybind11::handle;

inline pybind11::object to_pybind(const Object& object) {
  return pybind11::reinterpret_borrow<pybind11::object>(object.get());
}

// Braces, so that the arguments are converted, and found wrong, from left to right.
template <class... Parameters>
auto convert_arguments(Unconverted<Parameters>... arguments) {
  return std::tuple<Stored<Parameters>...>{from_python<Stored<Parameters>>(Object::borrow(arguments.ptr()))...};
}

template <class... Parameters, class Function>
pybind11::object convert_and_call(const Function& function, Unconverted<Parameters>... arguments) {
  auto values = convert_arguments<Parameters...>(arguments...);
  if constexpr (std::is_void_v<decltype(std::apply(function, values))>) {
    std::apply(function, values);
    return pybind11::none();
  } else {
    return to_pybind(to_python(std::apply(function, values)));
  }
}

template <class T>
T& native_self(pybind11::handle self) {
  return *static_cast<T*>(published<T>().native(Object::borrow(self.ptr())));
}

// The parameter types of a function, a lambda or a member function, whose object counts as its first parameter.
template <class... Parameters>
struct TypeList {};

template <class Result, class... Parameters>
TypeList<Parameters...> parameters_of(const std::function<Result(Parameters...)>&);
template <class Function>
auto parameters_of(const Function& function) -> decltype(parameters_of(std::function(function)));
template <class Result, class T, class... Parameters>
TypeList<T&, Parameters...> parameters_of(Result (T::*)(Parameters...));
template <class Result, class T, class... Parameters>
TypeList<T&, Parameters...> parameters_of(Result (T::*)(Parameters...) const);

template <class Function>
using ParametersOf = decltype(parameters_of(std::declval<Function>()));

template <std::size_t names, class Function, class... Parameters>
auto wrap_function(Function function, TypeList<Parameters...>) {
  static_assert(names == sizeof...(Parameters), "name every parameter");
  return [function](Unconverted<Parameters>... arguments) {
    return convert_and_call<Parameters...>(function, arguments...);
  };
}

template <class T, std::size_t names, class Function, class Self, class... Parameters>
auto wrap_method(Function function, TypeList<Self, Parameters...>) {
  static_assert(names == sizeof...(Parameters), "name every parameter");
  return [function](pybind11::handle self, Unconverted<Parameters>... arguments) {
    return convert_and_call<Parameters...>(std::bind_front(function, std::ref(native_self<T>(self))), arguments...);
  };
}

inline pybind11::arg annotation(const char* name) { return pybind11::arg(name); }
inline pybind11::arg_v annotation(const Default& parameter) { return {parameter.name, to_pybind(parameter.value)}; }

inline std::string parameter_text(const char* name) { return name; }
std::string parameter_text(const Default& parameter);

// A docstring that begins with the signature, in the form that the interpreter reads.
std::string docstring(const char* name, std::initializer_list<std::string> parameters, const char* doc);

// pybind11 ends the process when it cannot word its complaint about a keyword, as for one with a lone surrogate. After
// this, the call of that name raises instead.
void guard_dispatch(pybind11::handle scope, const char* name);

// The object that a field holds, for the collector; null for a field of plain C++.
template <class Field>
PyObject* object_in(const Field& field) {
  if constexpr (std::same_as<Field, Object>) {
    return field.get();
  } else if constexpr (Wrapper<Field>) {
    return field.object().get();
  } else {
    return nullptr;
  }
}

template <class Field>
PyObject* object_in(const std::optional<Field>& field) {
  return field ? object_in(*field) : nullptr;
}

// Lets go of an object that may be part of a cycle. Lists, dictionaries and records stay: each breaks its own cycles.
template <class Field>
void let_go(Field& field) {
  if constexpr (std::same_as<Field, Object> || std::derived_from<Field, Handle>) field = Field(Object());
}

template <class Field>
void let_go(std::optional<Field>& field) {
  if (field) let_go(*field);
}

// Installs the two collector slots, on top of what pybind11 does for the instance's own dictionary.
void make_collectable(PyHeapTypeObject* type, traverseproc traverse, inquiry clear);
int traverse_instance(PyObject* self, visitproc visit, void* arg);
int clear_instance(PyObject* self);

}  // namespace detail

// The module being initialised.
class Module {
 public:
  Module(const pybind11::module_& module, const char* doc);

  // Loads another module of the package, whose classes this one makes instances of or publishes again.
  Object require(const char* sibling);

  template <class Value>
  Module& constant(const char* name, const Value& value) {
    module_.attr(name) = detail::to_pybind(to_python(value));
    return *this;
  }

  // A plain class whose attributes are the constants.
  Module& constant_class(const char* name, const char* doc, std::initializer_list<NamedValue> constants);

  template <class Function, class... Names>
  Module& function(const char* name, Function function, const char* doc, const Names&... parameters) {
    module_.def(name, detail::wrap_function<sizeof...(Names)>(function, detail::ParametersOf<Function>()),
                detail::docstring(name, {detail::parameter_text(parameters)...}, doc).c_str(),
                detail::annotation(parameters)...);
    detail::guard_dispatch(module_, name);
    return *this;
  }

  pybind11::handle handle() const { return module_; }

 private:
  pybind11::module_ module_;
  pybind11::options options_;
};

// A class whose instances hold a T. They accept attributes of the host's own, and the collector sees every object that
// they hold in a published field, so that a cycle through a callback is freed.
template <class T>
class Class {
 public:
  Class(const Module& module, const char* name, const char* doc)
      : class_(module.handle(), name, doc, pybind11::dynamic_attr(),
               pybind11::custom_type_setup(
                   [](PyHeapTypeObject* type) { detail::make_collectable(type, traverse, clear); })) {
    detail::published<T>();  // Looked up now, because the collector's slots must not throw.
  }

  template <class... Parameters, class... Names>
  Class& init(const Names&... parameters) {
    static_assert(sizeof...(Names) == sizeof...(Parameters), "name every parameter");
    const auto construct = [](detail::Unconverted<Parameters>... arguments) {
      return std::apply([](const auto&... values) { return new T{values...}; },
                        detail::convert_arguments<Parameters...>(arguments...));
    };
    class_.def(pybind11::init(construct),
               detail::docstring("__init__", {"self", detail::parameter_text(parameters)...}, "").c_str(),
               detail::annotation(parameters)...);
    detail::guard_dispatch(class_, "__init__");
    return *this;
  }

  template <class Field>
  Class& field(const char* name, Field T::*member) {
    class_.def_property(
        name,
        [member](pybind11::handle self) {
          return detail::to_pybind(to_python(Field(detail::native_self<T>(self).*member)));
        },
        [member](pybind11::handle self, pybind11::handle value) {
          auto converted = from_python<Field>(Object::borrow(value.ptr()));
          // The old value goes last: its finalizer may look at the field.
          std::swap(detail::native_self<T>(self).*member, converted);
        });
    fields_.push_back({[member](const T& self) { return detail::object_in(self.*member); },
                       [member](T& self) { detail::let_go(self.*member); }});
    return *this;
  }

  // `function` is a member function of T, or takes a reference to T first.
  template <class Function, class... Names>
  Class& method(const char* name, Function function, const char* doc, const Names&... parameters) {
    class_.def(name, detail::wrap_method<T, sizeof...(Names)>(function, detail::ParametersOf<Function>()),
               detail::docstring(name, {"self", detail::parameter_text(parameters)...}, doc).c_str(),
               detail::annotation(parameters)...);
    detail::guard_dispatch(class_, name);
    return *this;
  }

  template <class Function, class... Names>
  Class& static_method(const char* name, Function function, const char* doc, const Names&... parameters) {
    class_.def_static(name, detail::wrap_function<sizeof...(Names)>(function, detail::ParametersOf<Function>()),
                      detail::docstring(name, {detail::parameter_text(parameters)...}, doc).c_str(),
                      detail::annotation(parameters)...);
    detail::guard_dispatch(class_, name);
    return *this;
  }

  // `function` takes first the class that the method is called on, which may be a subclass of the host's.
  template <class Function, class... Names>
  Class& class_method(const char* name, Function function, const char* doc, const Names&... parameters) {
    const pybind11::cpp_function unbound(
        detail::wrap_function<1 + sizeof...(Names)>(function, detail::ParametersOf<Function>()), pybind11::name(name),
        pybind11::scope(class_), detail::docstring(name, {"cls", detail::parameter_text(parameters)...}, doc).c_str(),
        detail::annotation("cls"), detail::annotation(parameters)...);
    class_.attr(name) = detail::to_pybind(Object::adopt(PyClassMethod_New(unbound.ptr())));
    detail::guard_dispatch(class_, name);
    return *this;
  }

  template <class Value>
  Class& constant(const char* name, const Value& value) {
    class_.attr(name) = detail::to_pybind(to_python(value));
    return *this;
  }

 private:
  struct FieldAccess {
    std::function<PyObject*(const T&)> object;
    std::function<void(T&)> let_go;
  };

  static T* find_native(PyObject* self) { return static_cast<T*>(detail::published<T>().find_native(self)); }

  static int traverse(PyObject* self, visitproc visit, void* arg) {
    if (const T* const native = find_native(self)) {
      for (const FieldAccess& field : fields_) {
        PyObject* const held = field.object(*native);
        Py_VISIT(held);
      }
    }
    return detail::traverse_instance(self, visit, arg);
  }

  static int clear(PyObject* self) {
    if (T* const native = find_native(self)) {
      for (const FieldAccess& field : fields_) field.let_go(*native);
    }
    return detail::clear_instance(self);
  }

  static inline std::vector<FieldAccess> fields_;

  pybind11::class_<T> class_;
};

}  // namespace kesto::python
