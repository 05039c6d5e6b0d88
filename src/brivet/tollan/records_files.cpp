// FileResource (the file-field value) and _FileResource (a file's record).
#include "record_definitions.hpp"

namespace brivet::tollan {

namespace {

// The handle's own client, else a new API() for this read only.
py::object client_of(py::handle handle) {
    // A falsy _api, such as the default None, means a fresh API() is made on every read. It is
    // never stored on the handle.
    py::object client = rt::getattr(handle, "_api");
    if (rt::truthy(client)) return client;
    return rt::call(rt::global("API"_n));
}

py::object ask(py::handle handle, const char* reader) {
    // Both properties call a client reader keyed by the handle's workspace and source ids. Nothing
    // is cached, so every property access calls the reader again.
    return rt::call_method(client_of(handle), rt::interned(reader), {}, rt::keywords<"workspace_id", "source_id">(),
                           {rt::getattr(handle, "_workspace_id"), rt::getattr(handle, "_source_id")});
}

}  // namespace

void define_file_resources(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    state().FileResource = rt::def_class(m, "FileResource", {}, docs::cls::FileResource, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {p("workspace_id", b.int_), p("source_id", b.int_), p("api", ref("_API"), py::none())},
                 [](const rt::Args& a) {
                     py::handle self = a[0], workspace_id = a[1], source_id = a[2], api = a[3];
                     rt::setattr(self, "_api", api);
                     rt::setattr(self, "_workspace_id", workspace_id);
                     rt::setattr(self, "_source_id", source_id);
                     return py::none();
                 });
        c.property("file", [](const rt::Args& a) { return ask(a[0], "_get_file_by_source_id"); }, nullptr,
                   docs::member::file_resource_file)
            .returns(rt::global("File"_n));
        c.property(
             "filename", [](const rt::Args& a) { return rt::getattr(ask(a[0], "_get_file_resource"), "filename"); },
             nullptr, docs::member::file_resource_filename)
            .returns(b.str);
    });

    state().FileResourceRecord = rt::def_class(m, "_FileResource", {}, nullptr, [&](rt::ClassBody& c) {
        // All four arguments are keyword-only, which is why file_record passes them by name.
        // entity_id may be None.
        c.method("__init__",
                 {kw("source_id", b.int_), kw("scope", b.str).as_str(),
                  kw("entity_id", ann::of("Optional", b.int_)), kw("filename", b.str).as_str()},
                 [](const rt::Args& a) {
                     py::handle self = a[0], source_id = a[1], scope = a[2], entity_id = a[3], filename = a[4];
                     rt::setattr(self, "source_id", source_id);
                     rt::setattr(self, "scope", scope);
                     rt::setattr(self, "entity_id", entity_id);
                     rt::setattr(self, "filename", filename);
                     return py::none();
                 })
            .doc(docs::member::file_record_init);
        c.class_method("_from_json", {p("source_id", b.int_), p("response_json", b.dict)},
                       [](const rt::Args& a) { return records::file_record(a[0], a[1], a[2]); })
            .returns(ref("_FileResource"));
    });
}

}  // namespace brivet::tollan
