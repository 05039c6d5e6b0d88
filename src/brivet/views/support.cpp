// The helpers of views.hpp.
#include "views.hpp"

namespace brivet::views {

// ------------------------------------------------------------ declarations

py::object literal(std::initializer_list<const char*> values) {
    // Subscripting typing.Literal with a tuple gives one Literal of all the values, so
    // literal({"bold", "italic"}) builds Literal["bold", "italic"].
    py::tuple key(values.size());
    std::size_t i = 0;
    for (const char* v : values) key[i++] = py::str(v);
    return rt::subscript(rt::global("Literal"_n), {key});
}

// The parameters every sub-result's _deserialize takes: the stored dict positionally, then
// keyword-only api and workspace_id.
rt::Params deserialize_params() {
    return {rt::arg("data").annot(rt::builtins().dict).as_dict(), rt::kwonly("api").annot("_API"),
            rt::kwonly("workspace_id").annot(rt::builtins().int_)};
}

// Deserializer for payloads that need no rebuilding: it returns the stored dict itself.
py::object data_unchanged(rt::Slots<Deserialize> a) { return py::reinterpret_borrow<py::object>(a[Deserialize::data]); }

// ------------------------------------------------------------ operations

void put_attributes(py::handle out, py::handle obj,
                    std::initializer_list<std::pair<py::handle, py::handle>> keys_names) {
    // Copies each named attribute of obj into out under its paired key.
    for (const auto& [key, name] : keys_names) put(out, key, rt::getattr(obj, name));
}

py::list to_list(py::handle value) { return rt::steal(PySequence_List(value.ptr())).cast<py::list>(); }

py::object apply(py::handle callable, py::handle positional, py::handle keywords) {
    // A null keywords handle passes no keyword arguments to the call.
    return rt::steal(PyObject_Call(callable.ptr(), positional.ptr(), keywords ? keywords.ptr() : nullptr));
}

py::object call_super(const rt::Args& a, const char* method, py::handle positional, py::handle keywords) {
    return apply(rt::getattr(rt::super(a), method), positional, keywords);
}

// Every view result runs its base class's __init__ with version=1 before storing its own fields.
void init_view_result(const rt::Args& a) {
    py::dict keywords = new_dict();
    put(keywords, "version", py::int_(1));
    call_super(a, "__init__", py::tuple(), keywords);
}

// The file's binary stream is open only while the callback runs. The result is what
// API()._upload_temporary_file returns, used as the payload's URL. A null view_type leaves the
// third argument out entirely instead of passing None.
py::object upload_temporary(py::handle file, py::handle file_name, const char* view_type) {
    return rt::with_assigned(rt::call_method(file, "open_binary"), "url", [&](py::handle stream) {
        py::object api = rt::call(rt::global("API"_n));
        if (view_type)
            return rt::call_method(api, "_upload_temporary_file"_n,
                                   {stream, file_name, py::str(view_type)});
        return rt::call_method(api, "_upload_temporary_file"_n, {stream, file_name});
    });
}

}  // namespace brivet::views
