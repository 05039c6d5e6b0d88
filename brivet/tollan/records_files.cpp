// FileResource (the file-field value) and _FileResource (a file's record).
#include "bodies.hpp"
#include "records.hpp"

namespace brivet::tollan::body {

using records::set;

namespace {

// The handle's own client, else a new API() for this read only.
py::object client_of(py::handle handle) {
    py::object client = handle.attr("_api");
    if (truthy(client)) return client;
    return call(global("API"), {});
}

py::object ask(py::handle handle, const char* reader) {
    static py::handle names = kwnames({"workspace_id", "source_id"});
    return call_method(client_of(handle), rt::interned(reader), {}, names,
                       {handle.attr("_workspace_id"), handle.attr("_source_id")});
}

}  // namespace

py::object file_resource_init(const rt::Args& a) {
    static py::handle api = rt::interned("_api"), workspace = rt::interned("_workspace_id"),
                      source = rt::interned("_source_id");
    set(a[0], api, a[3]);
    set(a[0], workspace, a[1]);
    set(a[0], source, a[2]);
    return py::none();
}

py::object file_resource_file(const rt::Args& a) { return ask(a[0], "_get_file_by_source_id"); }

py::object file_resource_filename(const rt::Args& a) {
    return ask(a[0], "_get_file_resource").attr("filename");
}

py::object file_record_init(const rt::Args& a) {
    static py::handle names[] = {rt::interned("source_id"), rt::interned("scope"), rt::interned("entity_id"),
                                 rt::interned("filename")};
    for (std::size_t i = 0; i < 4; ++i) set(a[0], names[i], a[i + 1]);
    return py::none();
}

py::object file_record_from_json(const rt::Args& a) { return records::file_record(a[0], a[1], a[2]); }

}  // namespace brivet::tollan::body
