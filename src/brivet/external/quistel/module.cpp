// brivet.external.quistel: QuistelAnalysis, D-Stability on the platform's
// worker (one .stix file in, the calculated .stix file back).
#include "brivet/runtime.hpp"

namespace rt = brivet::rt;
using namespace brivet::rt::literals;
namespace py = pybind11;

namespace {

// Class docstring passed to def_class below. Its example shows the order the calls need: execute
// first, then get_output_file.
const char* const kClassDoc =
    "Runs D-Stability on the platform's worker.\n\n"
    "Start the analysis with :meth:`execute` and an appropriate timeout in seconds; retrieve the result with\n"
    ":meth:`get_output_file` after :meth:`execute`.\n\n"
    "Example::\n\n"
    "    input_file = File()\n"
    "    stability_model.serialize(input_file.source)  # an outside D-Stability model library writes the .stix file\n"
    "    analysis = QuistelAnalysis(input_file=input_file)\n"
    "    analysis.execute(timeout=10)\n"
    "    output_file = analysis.get_output_file()\n\n"
    "Errors that the calculation can raise:\n\n"
    "- :class:`brivet.errors.ExecutionError`: the general error; its message says more.";

BRIVET_SLOTS(Init, self, input_file);

// Calls the base class initialiser with the program name "quistel" and version=1 as a keyword. It
// then keeps input_file on the instance, where write_job_content reads it.
py::object init(rt::Slots<Init> a) {
    rt::call_method(rt::super(a), "__init__"_n, {"quistel"_n}, rt::keywords<"version">(), {py::int_(1)});
    rt::setattr(a.self(), "input_file", a[Init::input_file]);
    return py::none();
}

BRIVET_SLOTS(WriteJobContent, self, w);

// Writes the job body as a quoted "body" member: the key and opening quote first, then the input
// file's bytes base64-encoded by the inherited helper, then the closing quote.
py::object write_job_content(rt::Slots<WriteJobContent> a) {
    py::handle self = a.self(), w = a[WriteJobContent::w];
    py::object stream = rt::call_method(rt::getattr(self, "input_file"), "open_binary");
    // The binary stream is given to rt::with, which runs the three writes inside it as a context.
    rt::with(stream, [&](py::handle r) {
        rt::call_method(w, "write", {"\"body\": \""_n});
        rt::call_method(self, "_write_file_content_to_file"_n, {w, r}, rt::keywords<"base64_encoding">(), {Py_True});
        rt::call_method(w, "write", {"\""_n});
    });
    return py::none();
}

BRIVET_SLOTS(GetOutputFile, self, extension);

// Fetches the raw result content and lets the shared helper pick the body for the requested
// extension (".stix" by default). The bytes of that body are wrapped in a new File. A None body
// means the worker returned no file with that extension, and None is returned.
py::object get_output_file(rt::Slots<GetOutputFile> a) {
    py::object content = rt::call_method(a.self(), "_get_result_content");
    py::object body = rt::call(a.global("_get_dseries_file_body"), {content, a[GetOutputFile::extension]});
    if (body.is_none()) return py::none();
    return rt::call_method(a.global("File"), "from_data", {rt::call_method(body, "getvalue")});
}

BRIVET_SLOTS(HandleExecutionError, self, message);

// Looks up the message in the shared exception map, with the pair ("", None) as the default. When
// the second element is not None, it is called with the first element and the result is raised.
// Otherwise nothing is raised and None is returned.
py::object handle_execution_error(rt::Slots<HandleExecutionError> a) {
    py::object pair = rt::call_method(a.global("_dseries_exception_map"), "get",
                                      {a[HandleExecutionError::message], py::make_tuple("", py::none())});
    std::vector<py::object> mapped = rt::unpack(pair, 2);
    if (!mapped[1].is_none()) rt::raise(rt::call(mapped[1], {mapped[0]}));
    return py::none();
}

// The imports come first because the class body below reads File, ExternalProgram, TextIO and
// Optional from the module.
void load(rt::Module& m) {
    m.from_import("typing", {"TextIO", "Optional", "cast"});
    m.from_import("brivet.core", {"File"});
    m.from_relative("external_program", {"ExternalProgram", "_dseries_exception_map", "_get_dseries_file_body"});
    m.all({"QuistelAnalysis"});

    const py::object& str_type = rt::builtins().str;
    py::object file = m.get("File");

    rt::def_class(m, "QuistelAnalysis", {m.get("ExternalProgram")}, kClassDoc, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("input_file").annot(file)}, init)
            .doc(":param input_file: D-Stability input file (.stix).")
            .returns(py::none());
        c.method("_write_job_content", {rt::arg("w").annot(m.get("TextIO"))},
                 write_job_content)
            .returns(py::none());
        c.method("get_output_file", {rt::arg("extension", py::str(".stix")).annot(str_type).as_str()},
                 get_output_file)
            .doc("Returns an output file of the analysis; call :meth:`execute` first.\n\n"
                 ":param extension: extension of the file to return.\n"
                 ":returns: the file, or None when the worker returned no file with that extension.")
            .returns(rt::subscript(m.get("Optional"), {file}));
        c.method("_handle_execution_error", {rt::arg("message").annot(str_type).as_str()},
                 handle_execution_error)
            .returns(py::none());
    });
}

}  // namespace

BRIVET_MODULE(quistel, "brivet.external.quistel", load)
