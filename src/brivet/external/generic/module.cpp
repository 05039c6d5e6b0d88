// brivet.external.generic: GenericAnalysis, an executable that the worker's
// own configuration names by a key, with input files in and named output
// files back.
#include "brivet/runtime.hpp"
#include "core/json_string.hpp"

namespace rt = brivet::rt;
using namespace brivet::rt::literals;
namespace py = pybind11;

namespace {

// The name under which the worker reports failures of its executable.
constexpr const char* kWorkerExecutable = "BrivetGenericWorker";

// Class docstring. Its example passes each file as a (name, content) pair, which write_file_entry
// later unpacks.
const char* const kClassDoc =
    "Runs an executable on the platform's worker and returns the files it writes.\n\n"
    "For security the executable itself is never sent: the worker runs only the executables that its own\n"
    "configuration file defines, and the analysis names one of them by its key. The executable must be\n"
    "blocking: started from a command prompt, it returns only when its work is finished. The input files are\n"
    "placed in the executable's working directory on the worker; the output file names are relative to it.\n\n"
    "Example::\n\n"
    "    files = [(\"input1.txt\", file1), (\"input2.txt\", file2)]\n"
    "    analysis = GenericAnalysis(files=files, executable_key=\"someexecutable\",\n"
    "                               output_filenames=[\"output.txt\"])\n"
    "    analysis.execute(timeout=60)\n"
    "    output_file = analysis.get_output_file(\"output.txt\")\n\n"
    "Errors that the calculation can raise:\n\n"
    "- :class:`brivet.errors.LicenseError`: no licence is available for the executable.\n"
    "- :class:`brivet.errors.ExecutionError`: the general error; its message says more.";

// Wraps UTF-32 code points as a Python str. PyUnicode_4BYTE_KIND matches the width of char32_t,
// and the new reference passes to the returned object.
py::str to_text(const std::u32string& text) {
    return py::reinterpret_steal<py::str>(
        rt::steal(PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text.data(), static_cast<Py_ssize_t>(text.size())))
            .release());
}

// str(value) as a JSON string literal, as Python text.
py::str json_string(py::handle value) {
    // rt::str gives str(value), so a name or key that is not text, such as 7, is written as the
    // literal "7".
    py::str text = rt::str(value);
    Py_ssize_t length = PyUnicode_GET_LENGTH(text.ptr());
    std::u32string copy(static_cast<std::size_t>(length), U'\0');
    // For empty text the copy is skipped and the result is the literal "". The final 0 asks for no
    // terminating null, because copy holds exactly length code points.
    if (length > 0 && !PyUnicode_AsUCS4(text.ptr(), reinterpret_cast<Py_UCS4*>(copy.data()), length, 0))
        rt::throw_current();
    return to_text(brivet::generic::json_string(copy));
}

BRIVET_SLOTS(Init, self, files, executable_key, output_filenames);

// At least one of the three arguments must be given. Each one left out or falsy gets an empty
// default, so the writers below can iterate and concatenate without checks.
py::object init(rt::Slots<Init> a) {
    py::handle self = a.self(), files = a[Init::files], key = a[Init::executable_key],
               output_filenames = a[Init::output_filenames];
    if (files.is_none() && key.is_none() && output_filenames.is_none())
        rt::raise(PyExc_ValueError, "Invalid call: should define `files`, `executable_key` or `output_filenames`");
    // Sets up the base class as super().__init__("generic", version=1).
    rt::call_method(rt::super(a), "__init__"_n, {"generic"_n}, rt::keywords<"version">(), {py::int_(1)});
    // Each instance gets a new list, so instances do not share one default list.
    rt::setattr(self, "_files", rt::truthy(files) ? py::reinterpret_borrow<py::object>(files) : py::list());
    // A missing or empty key becomes "", which write_job_content escapes to the literal "".
    rt::setattr(self, "_executable_key", rt::truthy(key) ? py::reinterpret_borrow<py::object>(key) : py::str(""));
    rt::setattr(self, "_output_filenames",
                rt::truthy(output_filenames) ? py::reinterpret_borrow<py::object>(output_filenames) : py::list());
    return py::none();
}

// One input file: `{"filename": <name>, "body": "<Base64>"}`. A stream opened
// from a File is closed afterwards, whatever happens; an app's BytesIO stays open.
void write_file_entry(const rt::Args& a, py::handle self, py::handle w, py::handle write, py::handle item,
                      bool first) {
    // Each item must unpack into exactly two values: the file name, then its content.
    std::vector<py::object> pair = rt::unpack(item, 2);
    py::object stream;
    bool opened = false;
    // Only a File is opened here, and only that stream is this function's to close. Any type other
    // than File or BytesIO raises NotImplementedError before anything is written.
    if (rt::is_instance(pair[1], a.global("File"))) {
        stream = rt::call_method(pair[1], "open_binary");
        opened = true;
    } else if (rt::is_instance(pair[1], a.global("BytesIO"))) {
        stream = pair[1];
    } else {
        rt::raise(PyExc_NotImplementedError);
    }
    try {
        // A separator goes before every entry except the first, so the array has no trailing
        // comma.
        if (!first) rt::call(write, {", "_n});
        // The name is escaped; for example, a"b.txt becomes "a\"b.txt". The opening quote of the
        // body is left open for the content written next.
        py::str head = py::str("{\"filename\": ") + json_string(pair[0]) + py::str(", \"body\": \"");
        rt::call(write, {head});
        // The inherited writer puts the Base64 content straight into w, between the open quote and
        // the closing one written next.
        rt::call_method(self, "_write_file_content_to_file"_n, {w, stream}, rt::keywords<"base64_encoding">(),
                        {Py_True});
        rt::call(write, {"\"}"_n});
    } BRIVET_CATCH_ALL {
        if (opened) rt::call_method(stream, "close");
        throw;
    }
    // The normal path closes the stream here, and the catch block above closes it on any
    // exception. Either way an opened stream is closed once.
    if (opened) rt::call_method(stream, "close");
}

BRIVET_SLOTS(WriteJobContent, self, w);

// Writes the job's JSON members without enclosing braces, in this order: "files" as an array of
// entries, then "output_filenames" from json.dumps, then "executable_key" as an escaped string.
py::object write_job_content(rt::Slots<WriteJobContent> a) {
    py::handle self = a.self(), w = a[WriteJobContent::w];
    py::object write = rt::getattr(w, "write");
    rt::call(write, {"\"files\": ["_n});
    bool first = true;
    rt::for_each(rt::getattr(self, "_files"), [&](py::handle item) {
        write_file_entry(a, self, w, write, item, first);
        first = false;
    });
    rt::call(write, {"], "_n});
    py::object dumps = rt::getattr(a.global("json"), "dumps");
    // json.dumps gives the array text directly; an empty list gives [].
    py::object names = rt::call(dumps, {rt::getattr(self, "_output_filenames")});
    rt::call(write, {py::str("\"output_filenames\": ") + names});
    rt::call(write, {", "_n});
    // str() of the key is escaped, so the key always appears as a JSON string.
    rt::call(write, {py::str("\"executable_key\": ") + json_string(rt::getattr(self, "_executable_key"))});
    return py::none();
}

BRIVET_SLOTS(GetOutputFile, self, filename, as_file);

// Scans content["files"] in order and takes the first entry whose filename equals the argument.
// Its body is decoded by _get_file_body, whose result must offer getvalue when a File is
// requested.
py::object get_output_file(rt::Slots<GetOutputFile> a) {
    py::handle self = a.self(), filename = a[GetOutputFile::filename],
               as_file = a[GetOutputFile::as_file];
    py::object content = rt::call_method(self, "_get_result_content");
    // content["files"] must be iterable; otherwise PyObject_GetIter raises TypeError.
    py::object iterator = rt::steal(PyObject_GetIter(rt::item(content, "files").ptr()));
    py::object body = py::none();
    py::object entry;
    while (rt::next(iterator, entry)) {
        if (rt::equal(filename, rt::item(entry, "filename"))) {
            body = rt::call(a.global("_get_file_body"), {rt::item(entry, "body")});
            break;
        }
    }
    // If no entry matches, the result is None, whatever as_file is.
    if (body.is_none()) return py::none();
    if (!rt::truthy(as_file)) return body;
    // File.from_data receives the bytes from getvalue, not the stream itself.
    return rt::call_method(a.global("File"), "from_data", {rt::call_method(body, "getvalue")});
}

// Imports become module globals that the methods reach through a.global, such as File, BytesIO and
// _get_file_body. The typing names build the annotations below.
void load(rt::Module& m) {
    m.import("json");
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"Tuple", "Optional", "List", "Union", "TextIO"});
    m.from_relative("external_program", {"ExternalProgram", "_get_file_body"});
    m.from_import("brivet.core", {"File"});
    m.from_import("brivet.errors", {"ExecutionError", "LicenseError"});
    m.all({"GenericAnalysis"});

    const py::object& str_type = rt::builtins().str;
    const py::object& bool_type = rt::builtins().bool_;
    // Annotation types: Union[BytesIO, File] for one content, and List[Tuple[str, Union[BytesIO,
    // File]]] for files.
    py::object stream_or_file = rt::subscript(m.get("Union"), {m.get("BytesIO"), m.get("File")});
    py::object file_list = rt::subscript(m.get("List"), {rt::subscript(m.get("Tuple"), {str_type, stream_or_file})});

    // Worker message -> (message raised, error class), looked up by the whole text.
    py::dict errors;
    py::object execution_error = m.get("ExecutionError");
    // Each key must match the worker's message as a whole. It maps to the message to raise and to
    // the exception class.
    errors["Error converting config.ExecutablePath into absolute path"] = py::make_tuple(
        "Error reading path from configuration file, please check the configuration file", execution_error);
    errors["Error calling executable"] =
        py::make_tuple("Cannot complete analysis, please check inputs, configuration file and server", execution_error);
    errors[py::str(std::string(kWorkerExecutable) + " execution error")] = py::make_tuple(
        std::string(kWorkerExecutable) + " cannot be executed, please check license", m.get("LicenseError"));

    rt::def_class(m, "GenericAnalysis", {m.get("ExternalProgram")}, kClassDoc, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("files", py::none()).annot(file_list),
                  rt::arg("executable_key", py::none()).annot(str_type).as_str(),
                  rt::arg("output_filenames", py::none()).annot(rt::subscript(m.get("List"), {str_type}))},
                 init)
            .doc(":param files: input files as pairs of a file name and its content, placed in the executable's\n"
                 "    working directory on the worker.\n"
                 ":param executable_key: key of the executable in the worker's configuration file.\n"
                 ":param output_filenames: names of the files to return, with extension, relative to the\n"
                 "    executable's working directory.")
            .returns(py::none());
        c.method("_write_job_content", {rt::arg("w").annot(m.get("TextIO"))},
                 write_job_content)
            .returns(py::none());
        // as_file is keyword-only and defaults to False, so the decoded body is returned unless a
        // File is requested.
        c.method("get_output_file",
                 {rt::arg("filename").annot(str_type).as_str(), rt::kwonly("as_file", py::bool_(false)).annot(bool_type)},
                 get_output_file)
            .doc("Returns an output file of the analysis; call :meth:`execute` first.\n\n"
                 ":param filename: name of the output file, with extension.\n"
                 ":param as_file: return as BytesIO (default) or File\n"
                 ":returns: the file, or None when the worker did not return a file of that name.")
            .returns(rt::subscript(m.get("Optional"), {stream_or_file}));
        c.method("_handle_execution_error", {rt::arg("message").annot(str_type).as_str()},
                 [errors](const rt::Args& a) -> py::object {
                     // The message is looked up as a whole. An unknown message gets ("", None), so
                     // nothing is raised and the method returns None.
                     py::object pair = rt::dict_get(errors, a[1], py::make_tuple("", py::none()));
                     std::vector<py::object> mapped = rt::unpack(pair, 2);
                     // The mapped class is called with the mapped message, and the resulting
                     // instance is raised.
                     if (!mapped[1].is_none()) rt::raise(rt::call(mapped[1], {mapped[0]}));
                     return py::none();
                 })
            .returns(py::none());
    });
}

}  // namespace

BRIVET_MODULE(generic, "brivet.external.generic", load)
