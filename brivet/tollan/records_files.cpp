// FileResource (the file-field value) and _FileResource (a file's record).
#include "record_declarations.hpp"

namespace brivet::tollan {

namespace {

// The handle's own client, else a new API() for this read only.
py::object client_of(py::handle handle) {
    py::object client = handle.attr("_api");
    // Any falsy client, such as the default `None`, leads to a fresh `API()` that is used for this
    // one read and not stored.
    if (rt::truthy(client)) return client;
    return rt::call(global("API"));
}

// Calls the named reader on the client, keyed by the handle's `workspace_id` and `source_id`.
py::object ask(py::handle handle, const char* reader) {
    static py::handle names = rt::kwnames({"workspace_id", "source_id"});
    return rt::call_method(client_of(handle), rt::interned(reader), {}, names,
                           {handle.attr("_workspace_id"), handle.attr("_source_id")});
}

}  // namespace

void declare_file_resources(rt::Module& m) {
    // `FileResource` keeps only the keys and an optional client. Each read of `file` or `filename`
    // sends a new request, and nothing is cached.
    state().FileResource = rt::def_class(m, "FileResource", {}, docs::cls::FileResource, [](rt::ClassBody& c) {
        c.method("__init__",
                 {p("workspace_id", ann::int_()), p("source_id", ann::int_()), p("api", ref("_API"), py::none())},
                 [](const rt::Args& a) {
                     py::handle self = a[0], workspace_id = a[1], source_id = a[2], api = a[3];
                     set(self, rt::interned("_api"), api);
                     set(self, rt::interned("_workspace_id"), workspace_id);
                     set(self, rt::interned("_source_id"), source_id);
                     return py::none();
                 });
        c.property("file", [](const rt::Args& a) { return ask(a[0], "_get_file_by_source_id"); }, nullptr,
                   docs::member::file_resource_file);
        // The filename is taken from the file's record, which is fetched again on every read.
        c.property("filename", [](const rt::Args& a) { return ask(a[0], "_get_file_resource").attr("filename"); },
                   nullptr, docs::member::file_resource_filename);
    });
    // Return annotations are attached after the class exists, so `File` is looked up from the
    // module's globals at that point.
    ann::returns_of(state().FileResource, "file", global("File"));
    ann::returns_of(state().FileResource, "filename", ann::str());

    state().FileResourceRecord = rt::def_class(m, "_FileResource", {}, nullptr, [](rt::ClassBody& c) {
        // Every field is keyword-only. `entity_id` may be `None`, while `scope` and `filename` are
        // declared as `str`.
        c.method("__init__",
                 {kw("source_id", ann::int_()), kw("scope", ann::str()).as_str(),
                  kw("entity_id", ann::of("Optional", ann::int_())), kw("filename", ann::str()).as_str()},
                 [](const rt::Args& a) {
                     py::handle self = a[0], source_id = a[1], scope = a[2], entity_id = a[3], filename = a[4];
                     set(self, rt::interned("source_id"), source_id);
                     set(self, rt::interned("scope"), scope);
                     set(self, rt::interned("entity_id"), entity_id);
                     set(self, rt::interned("filename"), filename);
                     return py::none();
                 })
            .doc(docs::member::file_record_init);
        c.class_method("_from_json", {p("source_id", ann::int_()), p("response_json", ann::dict())},
                       [](const rt::Args& a) { return records::file_record(a[0], a[1], a[2]); })
            .returns(ref("_FileResource"));
    });
}

}  // namespace brivet::tollan
