// The helpers of views.hpp.
#include "views.hpp"

namespace brivet::views {

namespace {
PyObject* the_globals = nullptr;
}  // namespace

void set_globals(py::handle globals) { the_globals = globals.inc_ref().ptr(); }

py::object global(const char* name) { return rt::global(the_globals, name); }

// ------------------------------------------------------------ declarations

py::object of(const char* generic, std::initializer_list<py::handle> args) {
    return rt::subscript(global(generic), args);
}

py::object of(const char* generic, py::handle arg) { return rt::subscript(global(generic), {arg}); }

py::object literal(std::initializer_list<const char*> values) {
    py::tuple key(values.size());
    std::size_t i = 0;
    for (const char* v : values) key[i++] = py::str(v);
    return rt::subscript(global("Literal"), {key});
}

py::object not_implemented(const rt::Args&) { rt::raise(PyExc_NotImplementedError); }

rt::Params deserialize_params() {
    return {rt::arg("data").annot(rt::builtins().dict).as_dict(), rt::kwonly("api").annot("_API"),
            rt::kwonly("workspace_id").annot(rt::builtins().int_)};
}

py::object data_unchanged(const rt::Args& a) { return py::reinterpret_borrow<py::object>(a[Deserialize::data]); }

// ------------------------------------------------------------ operations

void put_attributes(py::handle out, py::handle obj,
                    std::initializer_list<std::pair<py::handle, py::handle>> keys_names) {
    for (const auto& [key, name] : keys_names) put(out, key, rt::getattr(obj, name));
}

py::list to_list(py::handle value) { return rt::steal(PySequence_List(value.ptr())).cast<py::list>(); }

py::object apply(py::handle callable, py::handle positional, py::handle keywords) {
    return rt::steal(PyObject_Call(callable.ptr(), positional.ptr(), keywords ? keywords.ptr() : nullptr));
}

py::object call_super(const rt::Args& a, const char* method, py::handle positional, py::handle keywords) {
    return apply(rt::getattr(rt::super(a), method), positional, keywords);
}

void init_view_result(const rt::Args& a) {
    py::dict keywords = new_dict();
    put(keywords, "version", py::int_(1));
    call_super(a, "__init__", py::tuple(), keywords);
}

py::object upload_temporary(py::handle file, py::handle file_name, const char* view_type) {
    return rt::with_assigned(rt::call_method(file, "open_binary"), "url", [&](py::handle stream) {
        py::object api = rt::call(global("API"));
        if (view_type)
            return rt::call_method(api, rt::interned("_upload_temporary_file"),
                                   {stream, file_name, py::str(view_type)});
        return rt::call_method(api, rt::interned("_upload_temporary_file"), {stream, file_name});
    });
}

}  // namespace brivet::views
