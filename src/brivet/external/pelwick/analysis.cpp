// PelwickAnalysis: runs the program on an input file on the platform's worker
// and hands back its output files.
#include "pelwick.hpp"

namespace brivet::pelwick {

namespace {

// The job's one member: "body", the input file as base64 text.
BRIVET_SLOTS(WriteJobContent, self, w);

// Writes the job's "body" member into the text stream w as a JSON fragment: the opening, the
// Base64 of the input file, then the closing quote. A File is opened with open_binary and a
// BytesIO is used as is; any other input raises NotImplementedError.
py::object write_job_content(rt::Slots<WriteJobContent> a) {
    py::handle self = a.self(), w = a[WriteJobContent::w];
    py::object input_file = rt::getattr(self, "input_file");
    py::object bytes_io = a.global("BytesIO");
    py::object stream;
    if (py::isinstance(input_file, a.global("File"))) stream = rt::call_method(input_file, "open_binary");
    else if (py::isinstance(input_file, bytes_io)) stream = input_file;
    else rt::raise(PyExc_NotImplementedError);
    // A stream opened here is closed again; a BytesIO (the caller's own, or
    // one that open_binary gave) stays open.
    bool close = !py::isinstance(stream, bytes_io);
    // The writes are wrapped so that an opened stream is closed on failure as well as on success.
    try {
        rt::call_method(w, "write", {py::str("\"body\": \"")});
        // base64_encoding=True makes the content Base64 text, which contains no quote or
        // backslash, so nothing between the quotes needs JSON escaping.
        rt::call(rt::getattr(self, "_write_file_content_to_file"), {w, stream}, rt::keywords<"base64_encoding">(),
                 {py::bool_(true)});
        rt::call_method(w, "write", {py::str("\"")});
    } BRIVET_CATCH_ALL {
        if (close) {
            // The write's own error goes on; one from closing is dropped.
            try {
                rt::call_method(stream, "close");
            } catch (py::error_already_set&) {
            }
        }
        throw;
    }
    // Success path: the stream opened here is closed, and a BytesIO stays open.
    if (close) rt::call_method(stream, "close");
    return py::none();
}

BRIVET_SLOTS(HandleExecutionError, self, message);

// Looks the worker message up in _dseries_exception_map. A known message raises its class with the
// mapped text; an unknown one yields ("", None) and returns None without raising.
py::object handle_execution_error(rt::Slots<HandleExecutionError> a) {
    py::object fallback = py::make_tuple(py::str(""), py::none());
    py::object entry =
        rt::call_method(a.global("_dseries_exception_map"), "get", {a[HandleExecutionError::message], fallback});
    std::vector<py::object> text_and_class = rt::unpack(entry, 2);
    if (text_and_class[1].is_none()) return py::none();
    rt::raise(rt::call(text_and_class[1], {text_and_class[0]}));
}

BRIVET_SLOTS(GetOutputFile, self, extension, as_file);

// _get_dseries_file_body picks the file with the given extension from the result content. A falsy
// result, such as None, is returned as is even when as_file is true. Otherwise getvalue's bytes
// become a File.
py::object get_output_file(rt::Slots<GetOutputFile> a) {
    py::object content = rt::call_method(a.self(), "_get_result_content");
    py::object file = rt::call(a.global("_get_dseries_file_body"), {content, a[GetOutputFile::extension]});
    if (rt::truthy(file) && rt::truthy(a[GetOutputFile::as_file]))
        return rt::call_method(a.global("File"), "from_data", {rt::call_method(file, "getvalue")});
    return file;
}

}  // namespace

// Defines PelwickAnalysis on top of ExternalProgram.
void define_analysis(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object file_or_stream = rt::subscript(m.get("Union"), {m.get("File"), m.get("BytesIO")});
    rt::def_class(
        m, "PelwickAnalysis", {m.get("ExternalProgram")},
        "Runs R-Ezoderoduzi on an input file (.foi) on the worker.\n\n"
        "Example::\n\n"
        "    analysis = PelwickAnalysis(input_file)\n"
        "    analysis.execute(timeout=300)\n"
        "    fod_file = analysis.get_output_file(as_file=True)\n\n"
        "Exceptions raised by `execute`: ExecutionError, the generic error of a failed calculation, whose message "
        "says more; LicenseError when no license is available.",
        [&](rt::ClassBody& c) {
            // Registers as "pelwick", version 1, through the parent class. input_file is stored
            // unchecked; its type is only checked in _write_job_content.
            c.method("__init__", {rt::arg("input_file").annot(file_or_stream)},
                     [](const rt::Args& a) {
                         rt::call(super_attr(a, "__init__"), {py::str("pelwick")}, rt::keywords<"version">(),
                                  {py::int_(1)});
                         rt::setattr(a[0], "input_file", a[1]);
                         return py::none();
                     })
                .doc(":param input_file: the R-Ezoderoduzi input file (.foi).")
                .returns(py::none());
            // w is a text stream that receives the body fragment.
            c.method("_write_job_content", {rt::arg("w").annot(m.get("TextIO"))},
                     write_job_content)
                .returns(py::none());
            c.method("_handle_execution_error", {rt::arg("message").annot(b.str).as_str()},
                     handle_execution_error)
                .returns(py::none());
            // extension defaults to ".fod", and as_file is keyword-only.
            c.method("get_output_file",
                     {rt::arg("extension", py::str(".fod")).annot(b.str).as_str(),
                      rt::kwonly("as_file", py::bool_(false)).annot(b.bool_)},
                     get_output_file)
                .doc("An output file of the analysis.\n\n"
                     ":param extension: extension of the file: \".fos\", \".fod\" (default), \".error.log\" or "
                     "\".err\".\n"
                     ":param as_file: return a File in place of a BytesIO.\n"
                     ":returns: the file, or None when the result holds no file with that extension.")
                .returns(rt::subscript(m.get("Optional"), {file_or_stream}));
        });
}

}  // namespace brivet::pelwick
