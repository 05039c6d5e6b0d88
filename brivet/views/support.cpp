// The helpers of views.hpp.
#include <cstdarg>

#include "views.hpp"

namespace brivet::views {

namespace {
PyObject* the_globals = nullptr;
}  // namespace

// The added reference keeps the namespace alive for as long as the_globals points at it, and
// global() relies on this, so set_globals must run before any lookup.
void set_globals(py::handle globals) { the_globals = globals.inc_ref().ptr(); }

// The lookup runs at each call, so a name that the module binds or rebinds after loading is still
// found, and a missing one raises at use.
py::object global(const char* name) { return rt::global(the_globals, name); }

// ------------------------------------------------------------ declarations

py::object of(const char* generic, std::initializer_list<py::handle> args) {
    return rt::subscript(global(generic), args);
}

py::object of(const char* generic, py::handle arg) { return global(generic)[arg]; }

py::object literal(std::initializer_list<const char*> values) {
    py::tuple key(values.size());
    std::size_t i = 0;
    // Literal takes its values as one tuple subscript: literal({"a", "b"}) builds the key ('a',
    // 'b') and returns Literal['a', 'b'].
    for (const char* v : values) key[i++] = py::str(v);
    return global("Literal")[key];
}

namespace {

// The class body holds the property object under name; its fget is the getter function, where
// annotations and the abstract mark belong.
py::object fget_of(rt::ClassBody& c, const char* name) { return c.get(name).attr("fget"); }

[[noreturn]] py::object not_implemented(const rt::Args&) { rt::raise(PyExc_NotImplementedError); }

}  // namespace

void def_property(rt::ClassBody& c, const char* name, rt::Body getter, py::handle returns, const char* doc) {
    c.property(name, std::move(getter), nullptr, doc);
    // A null returns leaves the getter unannotated; otherwise the return type goes straight into
    // the getter's __annotations__ dict.
    if (returns) fget_of(c, name).attr("__annotations__")["return"] = returns;
}

void def_property(rt::ClassBody& c, const char* name, rt::Body getter, py::handle returns, rt::Param value,
                  rt::Body setter, const char* doc) {
    rt::FunctionRef fget = c.property(name, std::move(getter), std::move(value), std::move(setter), doc);
    if (returns) fget.returns(py::reinterpret_borrow<py::object>(returns));
}

void def_abstract_property(rt::ClassBody& c, const char* name, py::handle returns, const char* doc) {
    def_property(c, name, not_implemented, returns, doc);
    // A property reports itself abstract through its fget's __isabstractmethod__, so marking the
    // getter marks the property.
    fget_of(c, name).attr("__isabstractmethod__") = py::bool_(true);
}

py::object nothing(const rt::Args&) { return py::none(); }

rt::Params deserialize_params() {
    return {rt::arg("data").annot(dict_type()).as_dict(), rt::kwonly("api").annot("_API"),
            rt::kwonly("workspace_id").annot(int_type())};
}

// a[0] is data; it comes back as the same object with a new reference.
py::object data_unchanged(const rt::Args& a) { return py::reinterpret_borrow<py::object>(a[0]); }

// ------------------------------------------------------------ operations

void set(py::handle obj, const char* name, py::handle value) { set(obj, rt::interned(name), value); }

void set(py::handle obj, py::handle name, py::handle value) {
    // A negative result means Python has an error pending, which throw_current rethrows as a C++
    // exception.
    if (PyObject_SetAttr(obj.ptr(), name.ptr(), value.ptr()) < 0) rt::throw_current();
}

void put(py::handle dict, const char* key, py::handle value) { put(dict, rt::interned(key), value); }

void put(py::handle dict, py::handle key, py::handle value) {
    if (PyDict_SetItem(dict.ptr(), key.ptr(), value.ptr()) < 0) rt::throw_current();
}

py::list to_list(py::handle value) { return rt::steal(PySequence_List(value.ptr())).cast<py::list>(); }

py::object items_of(py::handle mapping) { return rt::call_method(mapping, "items"); }

py::str text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The result is checked only after va_end, when steal wraps it, so the argument list is ended
    // whether formatting fails or not.
    PyObject* result = PyUnicode_FromFormatV(format, args);
    va_end(args);
    return rt::steal(result).cast<py::str>();
}

py::object call_super(const rt::Args& a, const char* method, py::handle positional, py::handle keywords) {
    py::object bound = rt::getattr(rt::super(a), method);
    // A null keywords passes no keyword arguments; positional must already be a tuple.
    return rt::steal(PyObject_Call(bound.ptr(), positional.ptr(), keywords ? keywords.ptr() : nullptr));
}

void store_attributes(const rt::Args& a, std::initializer_list<const char*> names) {
    // The count starts at 1 because a[0] is self: store_attributes(a, {"x", "y"}) sets self.x =
    // a[1] and self.y = a[2].
    std::size_t i = 1;
    for (const char* name : names) set(a[0], name, a[i++]);
}

void init_view_result(const rt::Args& a) {
    py::dict keywords = new_dict();
    put(keywords, "version", py::int_(1));
    call_super(a, "__init__", py::tuple(), keywords);
}

void unpack_pair(py::handle value, py::object& first, py::object& second) {
    std::vector<py::object> items = rt::unpack(value, 2);
    // unpack has already checked that exactly two items arrived, so both indices are present.
    first = std::move(items[0]);
    second = std::move(items[1]);
}

py::object with_binary_stream(py::handle file, const char* variable,
                              const std::function<py::object(py::handle)>& body) {
    py::object result;
    // result is assigned only when the body returns; if the body throws and __exit__ suppresses
    // it, result stays empty.
    rt::with(rt::call_method(file, "open_binary"), [&](py::handle stream) { result = body(stream); });
    if (!result) {
        // The stream's __exit__ swallowed the error of the body.
        PyErr_Format(PyExc_UnboundLocalError, "cannot access local variable '%s' where it is not associated with a value",
                     variable);
        rt::throw_current();
    }
    return result;
}

py::object upload_temporary(py::handle file, py::handle file_name, const char* view_type) {
    // "url" is the variable the UnboundLocalError message names when the stream swallows an error.
    return with_binary_stream(file, "url", [&](py::handle stream) {
        py::object api = rt::call(global("API"));
        // Without a view type only two arguments go to the call, leaving the method's own handling
        // of the third.
        if (view_type)
            return rt::call_method(api, rt::interned("_upload_temporary_file"), {stream, file_name, py::str(view_type)});
        return rt::call_method(api, rt::interned("_upload_temporary_file"), {stream, file_name});
    });
}

}  // namespace brivet::views
