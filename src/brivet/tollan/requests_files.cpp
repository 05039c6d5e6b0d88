// Stored files (by source id) and the temporary-file storage protocol.
#include "bodies.hpp"
#include "frame.hpp"
#include "records.hpp"

namespace brivet::tollan::client {

namespace {

using frame::Session;

core::Path file_path(py::handle workspace_id, py::handle source_id) {
    std::string ws = path_id(workspace_id, "workspace_id");
    std::string source = path_id(source_id, "source_id");
    core::Path path;
    path.lit("workspaces/").id(ws).lit("/files/").id(source).lit("/");
    return path;
}

void raise_for_status(py::handle response) { rt::call_method(response, rt::interned("raise_for_status"), {}); }

// An optional object of a reply: a missing or null member reads as empty.
py::object optional_object(py::handle mapping, const char* key) {
    py::object value = rt::call_method(mapping, rt::interned("get"), {rt::interned(key)});
    if (value.is_none()) return py::dict();
    return value;
}

}  // namespace

py::object get_file_resource(H self, H workspace_id, H source_id) {
    py::object response = frame::send(Session::Retrying, "get", self, file_path(workspace_id, source_id));
    if (frame::status(response) != 200) rt::raise(PyExc_FileNotFoundError, "Could not retrieve file.");
    return records::file_record(state().FileResourceRecord, source_id, frame::decode(response));
}

py::object get_file_by_source_id(H self, H workspace_id, H source_id) {
    static py::handle names = rt::kwnames({"headers"});
    core::Path path = file_path(workspace_id, source_id);
    path.lit("download/");
    py::object url = rt::getattr(self, "host") + py::str(path.str());
    py::object client_headers = rt::getattr(self, "_headers");
    py::dict headers;
    headers[rt::interned("User-Agent")] = rt::item(client_headers, "User-Agent");
    headers[rt::interned("Authorization")] = rt::item(client_headers, "Authorization");
    return rt::call_method(state().File, rt::interned("from_url"), {url}, names, {headers});
}

py::object generate_temporary_file_urls(H self, H file_name, H view_type) {
    py::dict body;
    body[rt::interned("file_name")] = file_name;
    // The view type travels as an encoded query item, never as raw path text.
    py::object query;
    if (!view_type.is_none()) {
        py::dict view;
        view[rt::interned("view_type")] = view_type;
        query = std::move(view);
    }
    py::object response =
        frame::send(Session::Retrying, "post", self, core::Path().lit("storage/temporary_file/"), query, body);
    raise_for_status(response);
    py::object reply = frame::decode(response);
    py::object upload_url = rt::item(reply, "temporary_upload_url");
    py::object fields = optional_object(optional_object(reply, "temporary_upload_kwargs"), "data");
    py::object download_url = rt::item(reply, "temporary_download_url");
    return py::make_tuple(upload_url, fields, download_url);
}

py::object upload_temporary_file(H self, H file, H file_name, H view_type) {
    static py::handle url_names = rt::kwnames({"file_name", "view_type"});
    static py::handle post_names = rt::kwnames({"data", "timeout", "headers"});
    py::object urls = rt::call_method(self, rt::interned("_generate_temporary_file_urls"), {}, url_names,
                                  {file_name, view_type});
    py::object upload_url = urls[py::int_(0)];
    py::object fields = urls[py::int_(1)];
    py::object download_url = urls[py::int_(2)];

    py::object encoder = rt::call(state().MultipartEncoder, {fields, file});
    py::dict headers;
    headers[rt::interned("Content-Type")] = rt::getattr(encoder, "content_type");
    if (PyDict_Update(headers.ptr(), rt::call(state().get_user_agent_header, {}).ptr()) < 0) rt::throw_current();
    // Not under the host and without the client's Authorization: the address is the storage's own.
    py::object session = rt::getattr(state().Context, "session_with_retries");
    py::object response = rt::call_method(session, rt::interned("post"), {upload_url}, post_names,
                                      {encoder, global("_REQUEST_TIMEOUT"), headers});
    raise_for_status(response);
    check_result(download_url, &PyUnicode_Type);
    return download_url;
}

}  // namespace brivet::tollan::client
