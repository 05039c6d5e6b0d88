// Stored files (by source id) and the temporary-file storage protocol.
#include "bodies.hpp"
#include "frame.hpp"
#include "records.hpp"

namespace brivet::tollan::client {

namespace {

using frame::Session;

// Builds the relative path "workspaces/<ws>/files/<source>/". path_id accepts only an exact int
// and returns its decimal digits, so workspace 7 and source 42 give "workspaces/7/files/42/".
// get_file_by_source_id appends "download/" to this same path.
core::Path file_path(py::handle workspace_id, py::handle source_id) {
    std::string ws = path_id(workspace_id, "workspace_id");
    std::string source = path_id(source_id, "source_id");
    core::Path path;
    path.lit("workspaces/").id(ws).lit("/files/").id(source).lit("/");
    return path;
}

// Hands the check to the response's own raise_for_status method. An error status surfaces as
// whatever that method raises, and a success returns nothing.
void raise_for_status(py::handle response) { rt::call_method(response, "raise_for_status"_n, {}); }

// An optional object of a reply: a missing or null member reads as empty.
py::object optional_object(py::handle mapping, const char* key) {
    // The mapping's get turns a missing key into None as well. Both the missing and the null case
    // then become a fresh empty dict, and any other value, dict or not, is returned unchanged.
    py::object value = rt::call_method(mapping, "get"_n, {rt::interned(key)});
    if (value.is_none()) return py::dict();
    return value;
}

}  // namespace

// Reads the file record through the retrying session. Every status other than 200 becomes
// FileNotFoundError. The decoded reply is wrapped as a FileResourceRecord under the caller's own
// source_id object.
py::object get_file_resource(H self, H workspace_id, H source_id) {
    py::object response = frame::send(Session::Retrying, "get", self, file_path(workspace_id, source_id));
    if (frame::status(response) != 200) rt::raise(PyExc_FileNotFoundError, "Could not retrieve file.");
    return records::file_record(state().FileResourceRecord, source_id, frame::decode(response));
}

// Sends no request itself. It joins the client's host with the ".../download/" path into a URL and
// gives that URL to File.from_url. Of the client's _headers, only User-Agent and Authorization are
// passed on.
py::object get_file_by_source_id(H self, H workspace_id, H source_id) {
    core::Path path = file_path(workspace_id, source_id);
    path.lit("download/");
    py::object url = rt::getattr(self, "host") + py::str(path.str());
    py::object client_headers = rt::getattr(self, "_headers");
    py::dict headers;
    headers["User-Agent"_n] = rt::item(client_headers, "User-Agent");
    headers["Authorization"_n] = rt::item(client_headers, "Authorization");
    return rt::call_method(state().File, "from_url"_n, {url}, rt::keywords<"headers">(), {headers});
}

py::object generate_temporary_file_urls(H self, H file_name, H view_type) {
    py::dict body;
    body["file_name"_n] = file_name;
    // The view type travels as an encoded query item, never as raw path text.
    py::object query;
    // When view_type is None, query stays an empty handle and no query mapping is given. Otherwise
    // query is the one-entry mapping {"view_type": view_type}.
    if (!view_type.is_none()) {
        py::dict view;
        view["view_type"_n] = view_type;
        query = std::move(view);
    }
    py::object response =
        frame::send(Session::Retrying, "post", self, core::Path().lit("storage/temporary_file/"), query, body);
    // An error status raises here, before the reply body is decoded.
    raise_for_status(response);
    py::object reply = frame::decode(response);
    py::object upload_url = rt::item(reply, "temporary_upload_url");
    // The form fields sit two levels deep, under temporary_upload_kwargs then data. A missing or
    // null value at either level yields an empty dict, so the encoder gets no extra fields.
    py::object fields = optional_object(optional_object(reply, "temporary_upload_kwargs"), "data");
    py::object download_url = rt::item(reply, "temporary_download_url");
    // upload_temporary_file unpacks this tuple by position 0, 1 and 2, so the order must not
    // change.
    return py::make_tuple(upload_url, fields, download_url);
}

py::object upload_temporary_file(H self, H file, H file_name, H view_type) {
    // Called through the client's _generate_temporary_file_urls attribute, so an override on the
    // instance or a subclass is used.
    py::object urls = rt::call_method(self, "_generate_temporary_file_urls"_n, {},
                                      rt::keywords<"file_name", "view_type">(), {file_name, view_type});
    py::object upload_url = urls[py::int_(0)];
    py::object fields = urls[py::int_(1)];
    py::object download_url = urls[py::int_(2)];

    // The multipart body combines the storage's form fields and the file. Its content_type
    // includes the part boundary, so it must be sent as the Content-Type header.
    py::object encoder = rt::call(state().MultipartEncoder, {fields, file});
    py::dict headers;
    headers["Content-Type"_n] = rt::getattr(encoder, "content_type");
    // Adds the user-agent header mapping on top of Content-Type. If the dict update fails, the
    // pending Python error is raised.
    if (PyDict_Update(headers.ptr(), rt::call(state().get_user_agent_header, {}).ptr()) < 0) rt::throw_current();
    // Not under the host and without the client's Authorization: the address is the storage's own.
    py::object session = rt::getattr(state().Context, "session_with_retries");
    // The upload uses the module's _REQUEST_TIMEOUT global. An error status raises before the
    // download URL is checked.
    py::object response = rt::call_method(session, "post"_n, {upload_url}, rt::keywords<"data", "timeout", "headers">(),
                                      {encoder, rt::global("_REQUEST_TIMEOUT"_n), headers});
    raise_for_status(response);
    // The download URL must be exactly a str, or None, since none_allowed defaults to true. Any
    // other type raises TypeError.
    check_result(download_url, &PyUnicode_Type);
    return download_url;
}

}  // namespace brivet::tollan::client
