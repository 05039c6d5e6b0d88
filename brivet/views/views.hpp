// Shared by the sources of brivet.views: module globals, declaration helpers
// (annotations, properties) and the small checked operations the bodies use.
#pragma once

#include <functional>
#include <initializer_list>

#include "brivet/runtime.hpp"

namespace brivet::views {

namespace py = pybind11;
namespace rt = brivet::rt;

// ------------------------------------------------------------ module state

// The module's namespace, set once when the load begins (the module lives as
// long as the process).
void set_globals(py::handle globals);
// A module global looked up when the call runs, as a Python body would
// (NameError when it is missing).
py::object global(const char* name);

// ------------------------------------------------------------ declarations

// Built-in types for annotations.
inline py::object str_type() { return rt::borrow(&PyUnicode_Type); }
inline py::object int_type() { return rt::borrow(&PyLong_Type); }
inline py::object float_type() { return rt::borrow(&PyFloat_Type); }
inline py::object bool_type() { return rt::borrow(&PyBool_Type); }
inline py::object dict_type() { return rt::borrow(&PyDict_Type); }
inline py::object list_type() { return rt::borrow(&PyList_Type); }

// generic[a, b, ...] and generic[a], e.g. of("Union", {a, b}) for Union[a, b].
py::object of(const char* generic, std::initializer_list<py::handle> args);
py::object of(const char* generic, py::handle arg);
// Literal['a', 'b', ...].
py::object literal(std::initializer_list<const char*> values);

// Read-only property whose getter is annotated with `returns`.
void def_property(rt::ClassBody& c, const char* name, rt::Body getter, py::handle returns, const char* doc = nullptr);
// Property with a setter whose value parameter is `value`.
void def_property(rt::ClassBody& c, const char* name, rt::Body getter, py::handle returns, rt::Param value,
                  rt::Body setter, const char* doc = nullptr);
// Property that subclasses must override: the abstract mark on its getter,
// whose own body raises NotImplementedError (the class, no message).
void def_abstract_property(rt::ClassBody& c, const char* name, py::handle returns, const char* doc = nullptr);

// A body that returns None after nothing (for hooks that check nothing).
py::object nothing(const rt::Args& a);

// The parameters of every sub-result's static `_deserialize`: `data` (exactly
// a dict or None) and the keyword-only `api` and `workspace_id`.
rt::Params deserialize_params();
// The `_deserialize` of a payload that is its own read-back form: `data` itself.
py::object data_unchanged(const rt::Args& a);

// ------------------------------------------------------------ operations

// The interned text `literal`, made once per use site: for hot paths, where
// looking the text up by its content each time would cost more than the work.
#define VIEWS_NAME(literal)                                                            \
    ([]() -> ::pybind11::handle {                                                      \
        static const ::pybind11::handle interned_name = ::brivet::rt::interned(literal); \
        return interned_name;                                                          \
    }())

// obj.name / obj.name = value with interned names.
inline py::object get(py::handle obj, const char* name) { return rt::getattr(obj, name); }
inline py::object get(py::handle obj, py::handle name) { return rt::getattr(obj, name); }
void set(py::handle obj, const char* name, py::handle value);
void set(py::handle obj, py::handle name, py::handle value);
// A new dict; put(d, "key", value) stores under an interned key.
inline py::dict new_dict() { return rt::steal(PyDict_New()).cast<py::dict>(); }
void put(py::handle dict, const char* key, py::handle value);
void put(py::handle dict, py::handle key, py::handle value);
// list(value) as a new list (the iteration's errors pass on).
py::list to_list(py::handle value);
// The items of a mapping in its own order: mapping.items() iterated.
py::object items_of(py::handle mapping);
// Python text from a format with %U / %S / %R / %zd (PyUnicode_FromFormat).
py::str text(const char* format, ...);

// super(owner, self).<method>(*positional, **keywords) for the class that
// defined the running body (a.owner()).
py::object call_super(const rt::Args& a, const char* method, py::handle positional, py::handle keywords);

// self.<name> = <argument> for the arguments after self, in order.
void store_attributes(const rt::Args& a, std::initializer_list<const char*> names);

// super().__init__(version=1), the start of every view result's constructor.
void init_view_result(const rt::Args& a);

// first, second = value, with the interpreter's unpacking errors.
void unpack_pair(py::handle value, py::object& first, py::object& second);

// `with file.open_binary() as stream: <variable> = body(stream)`: the context
// manager's exit runs also when the body fails; when it swallows the error the
// variable stays unbound (UnboundLocalError naming `variable`).
py::object with_binary_stream(py::handle file, const char* variable,
                              const std::function<py::object(py::handle)>& body);

// Uploads `file` to the platform's temporary storage through a new API():
// the stream of open_binary, the upload name and (when given) the view type.
// Returns the download URL.
py::object upload_temporary(py::handle file, py::handle file_name, const char* view_type);

}  // namespace brivet::views
