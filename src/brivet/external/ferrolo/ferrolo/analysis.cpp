// FerroloAnalysis: IDEA StatiCa RCS on the platform's worker, for one input
// XML; the result XML and the program's own project file come back.
#include "shared.hpp"

namespace brivet::ferrolo {

namespace {

const char* const kAnalysisDoc =
    "Performs an analysis using IDEA StatiCa RCS on a third-party worker.\n\n"
    "Start the analysis with :meth:`execute` and an appropriate timeout in seconds, then read the result XML\n"
    "with :meth:`get_output_file` and, when it was requested, the project file with :meth:`get_ferrolo_file`.\n\n"
    "Example::\n\n"
    "    input_xml = model.generate_xml_input()\n"
    "    analysis = FerroloAnalysis(input_xml, return_rcs_file=True)\n"
    "    analysis.execute(timeout=60)\n"
    "    output_file = analysis.get_output_file(as_file=True)\n"
    "    rcs_file = analysis.get_ferrolo_file()\n\n"
    "    with output_file.open_binary() as result_xml:\n"
    "        for section in RcsOutputFileParser(result_xml).section_results():\n"
    "            capacity = section.capacity()\n\n"
    "Exceptions which can be raised during calculation:\n\n"
    "- :class:`brivet.errors.ExecutionError`: generic error. Error message provides more information";

const char* const kNoResultFile = "The result file is not available when 'return_result_xml' = False";
const char* const kNoRcsFile = "The rcs file is not available when 'return_rcs_file' = False";

BRIVET_SLOTS(AnalysisInit, self, input_file, return_result_xml, return_rcs_file);

// Both flags treat None as the default. A None return_result_xml becomes True and any other value
// is kept as given; return_rcs_file is stored only when truthy, otherwise False.
py::object analysis_init(rt::Slots<AnalysisInit> a) {
    py::handle self = a.self(), return_result_xml = a[AnalysisInit::return_result_xml],
               return_rcs_file = a[AnalysisInit::return_rcs_file];
    // The base-class version depends only on whether return_rcs_file was given. None gives 1, and
    // any other value, even False, gives 2.
    py::int_ version(return_rcs_file.is_none() ? 1 : 2);
    // Passes the program name "ferrolo" and the chosen version to ExternalProgram's initialiser
    // before the instance attributes are set.
    rt::call_method(rt::super(a), "__init__"_n, {"ferrolo"_n}, rt::keywords<"version">(), {version});
    rt::setattr(self, "input_file", a[AnalysisInit::input_file]);
    rt::setattr(self, "_return_result_xml", return_result_xml.is_none() ? py::handle(Py_True) : return_result_xml);
    rt::setattr(self, "_return_rcs_file", rt::truthy(return_rcs_file) ? return_rcs_file : py::handle(Py_False));
    return py::none();
}

// Builds the job sent to the worker. The input is read whole, Base64-encoded and decoded to ASCII
// text so it can travel as a string body.
py::object generate_job_content(rt::Self a) {
    py::handle self = a.self();
    py::object input_file = rt::getattr(self, "input_file");
    // BytesIO input is read with getvalue and any other input with getvalue_binary; both give the
    // raw bytes.
    bool is_stream = rt::is_instance(input_file, a.global("BytesIO"));
    py::object data = rt::call_method(input_file, is_stream ? "getvalue" : "getvalue_binary");
    py::object encoded = rt::call_method(a.global("base64"), "b64encode", {data});
    py::object body = rt::call_method(encoded, "decode"_n, {"utf-8"_n});
    py::object job_content = a.global("_JobContent");
    py::object result_xml = rt::getattr(self, "_return_result_xml");
    return rt::call(job_content, {}, rt::keywords<"body", "return_result_xml", "return_rcs_file">(),
                    {body, result_xml, rt::getattr(self, "_return_rcs_file")});
}

py::object handle_execution_error(py::handle message, py::handle table) {
    // Messages missing from the table map to ("", None), so unknown worker messages raise nothing.
    // A known message raises its class with the clearer text.
    py::object mapped = rt::dict_get(table, message, py::make_tuple("", py::none()));
    std::vector<py::object> message_and_class = rt::unpack(mapped, 2);
    if (!message_and_class[1].is_none()) rt::raise(rt::call(message_and_class[1], {message_and_class[0]}));
    return py::none();
}

// get_output_file and get_ferrolo_file: the result under `key` when `flag` was set at construction.
py::object result_file(py::handle self, py::handle as_file, const char* flag, const char* key,
                       const char* unavailable) {
    // The check uses the flag stored by __init__, so asking for a file that was not requested
    // raises ValueError before any result lookup.
    if (!rt::truthy(rt::getattr(self, flag))) rt::raise(PyExc_ValueError, unavailable);
    // The key names the result member: "body" for the result XML and "ferrolo_body" for the
    // project file. as_file is passed through unchanged.
    return rt::call_method(self, "_get_result"_n, {py::str(key)}, rt::keywords<"as_file">(), {as_file});
}

}  // namespace

void define_analysis(rt::Module& m) {
    const py::object &str_type = rt::builtins().str, &bool_type = rt::builtins().bool_;
    py::object stream_or_file = rt::subscript(m.get("Union"), {m.get("BytesIO"), m.get("File")});

    py::object execution_error = m.get("ExecutionError");
    // Maps exact worker messages to the text and exception class raised for them. The handler
    // lambda captures the dict by value, so it lives as long as the method.
    py::dict errors;
    errors["Brivet Idea link not found"] =
        py::make_tuple("Brivet Idea Link not found, please check worker installation on server", execution_error);
    errors["Missing input"] = py::make_tuple("Input is missing, please check input file", execution_error);
    errors["Failed creating model"] =
        py::make_tuple("Idea model cannot be generated, please check correctness of input file", execution_error);
    errors["Failed calculation"] =
        py::make_tuple("Idea analysis cannot be completed, please check input, license and server", execution_error);

    rt::def_class(m, "FerroloAnalysis", {m.get("ExternalProgram")}, kAnalysisDoc, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("input_file").annot(stream_or_file),
                  rt::kwonly("return_result_xml", py::none()).annot(bool_type),
                  rt::kwonly("return_rcs_file", py::none()).annot(bool_type)},
                 analysis_init)
            .doc(":param input_file: IDEA (Open)Model input .xml file, as generated by "
                 ":meth:`OpenModel.generate_xml_input` or :meth:`Model.generate_xml_input`.\n"
                 ":param return_result_xml: Result .xml file will be available if set to True (default: True).\n"
                 ":param return_rcs_file: Input .ferrolo file will be available if set to True (default: False).")
            .returns(py::none());
        c.method("_generate_job_content", {}, generate_job_content)
            .returns(m.get("_JobContent"));
        // In the handler, a[1] is the message and a[0] is the instance.
        c.method("_handle_execution_error", {rt::arg("message").annot(str_type)},
                 [errors](const rt::Args& a) { return handle_execution_error(a[1], errors); })
            .returns(py::none());
        py::object optional_result = rt::subscript(m.get("Optional"), {stream_or_file});
        // as_file is keyword-only, false by default, and forwarded to _get_result.
        c.method("get_output_file", {rt::kwonly("as_file", py::bool_(false)).annot(bool_type)},
                 [](const rt::Args& a) { return result_file(a[0], a[1], "_return_result_xml", "body", kNoResultFile); })
            .doc("Returns the output file (UTF-16 encoded result XML), after :meth:`execute`.\n\n"
                 ":param as_file: Return as BytesIO (default) or File\n\n"
                 ":raises ValueError: if the result XML was not requested ('return_result_xml' = False)")
            .returns(optional_result);
        c.method("get_ferrolo_file", {rt::kwonly("as_file", py::bool_(false)).annot(bool_type)},
                 [](const rt::Args& a) {
                     return result_file(a[0], a[1], "_return_rcs_file", "ferrolo_body", kNoRcsFile);
                 })
            .doc("Returns the .ferrolo project file converted from the input XML, after :meth:`execute`.\n\n"
                 ":param as_file: Return as BytesIO (default) or File\n\n"
                 ":raises ValueError: if the project file was not requested ('return_rcs_file' = False)")
            .returns(optional_result);
    });
}

}  // namespace brivet::ferrolo
