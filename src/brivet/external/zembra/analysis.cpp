// ZembraAnalysis: the worker job of a model (its instructions, the result
// requests, the command and an optional report template) and the results and
// files the worker returns.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// Class docstring passed to def_class below. It documents the call order the getters depend on:
// execute must run before get_results, get_model_file or get_result_file.
const char* const kAnalysisDoc =
    "Performs an analysis of a :class:`Model` on the platform's worker.\n\n"
    "Start the analysis with :meth:`execute` and an appropriate timeout in seconds. After :meth:`execute`,\n"
    "retrieve the results with :meth:`get_results`, the model file with :meth:`get_model_file` and the result\n"
    "file with :meth:`get_result_file`.\n\n"
    "Example::\n\n"
    "    analysis = ZembraAnalysis(model, return_results=True, return_model=True)\n"
    "    analysis.execute(timeout=10)\n"
    "    results = analysis.get_results()\n"
    "    model_file = analysis.get_model_file()\n"
    "    result_file = analysis.get_result_file()\n\n"
    "Errors that the calculation can raise:\n\n"
    "- :class:`brivet.errors.ExecutionError`: the general error; its message says more.";

// Slot order for __init__. Each AnalysisInit member names an index into the Slots used by
// analysis_init.
BRIVET_SLOTS(AnalysisInit, self, model, return_results, return_model, report_template);

// Stores the four constructor arguments as private attributes, which generate_job_content and
// result_file read later. Nothing is validated here. The rule that at least one return flag is
// true is only enforced when the job content is generated.
py::object analysis_init(rt::Slots<AnalysisInit> a) {
    // Runs the base initialiser first, passing a fixed queue_name of "zembra" and version 1 as
    // keyword arguments.
    rt::call_method(rt::super(a), "__init__"_n, {}, rt::keywords<"queue_name", "version">(), {"zembra"_n, py::int_(1)});
    py::handle self = a.self();
    rt::setattr(self, "_model"_n, a[AnalysisInit::model]);
    rt::setattr(self, "_return_results"_n, a[AnalysisInit::return_results]);
    rt::setattr(self, "_return_model"_n, a[AnalysisInit::return_model]);
    rt::setattr(self, "_report_template"_n, a[AnalysisInit::report_template]);
    return py::none();
}

// Builds the _JobContent sent to the worker. It holds the serialized model, a result-request
// record, a command chosen from the two flags, and the report template as base64 text when one was
// given.
py::object generate_job_content(rt::Self a) {
    py::handle self = a.self();
    bool results = rt::truthy(rt::getattr(self, "_return_results"_n));
    bool model_file = rt::truthy(rt::getattr(self, "_return_model"_n));
    // Both flags false would ask the worker for nothing, so this raises ValueError before any
    // model data is serialized.
    if (!results && !model_file)
        rt::raise(PyExc_ValueError, "At least one of 'return_results' or 'return_model' should be True.");
    // Both flags set gives "RunReturnModel", only return_results gives "Run", and only
    // return_model gives "CreateModel". The defaults (True, False) therefore give "Run".
    py::handle command = results && model_file ? "RunReturnModel"_n : results ? "Run"_n : "CreateModel"_n;

    py::object model = rt::getattr(self, "_model"_n);
    // The requests begin with ids_of applied to the model's load combinations and load cases,
    // under the keys LoadCombinations and LoadCases.
    py::object combinations = ids_of(rt::getattr(model, "load_combinations"_n));
    py::object cases = ids_of(rt::getattr(model, "load_cases"_n));
    py::object requests = record({{"LoadCombinations"_n, combinations}, {"LoadCases"_n, cases}});
    py::object requested = rt::call_method(rt::getattr(model, "results"_n), "_serialize"_n);
    // The model's own result requests from results._serialize are merged in after the load id
    // entries.
    rt::call_method(requests, "update"_n, {requested});  // any mapping or pairs, as dict.update takes them

    py::object template_text;
    py::object report_template = rt::getattr(self, "_report_template"_n);
    // The default None is falsy, so template_text stays unset and the call below omits the
    // report_template keyword.
    if (rt::truthy(report_template)) {
        // A BytesIO is read with getvalue. Any other template, which the annotation allows to be a
        // File, is read with getvalue_binary.
        bool stream = rt::is_instance(report_template, a.global("BytesIO"));
        py::object data = rt::call_method(report_template, stream ? "getvalue"_n : "getvalue_binary"_n);
        // The bytes are base64-encoded and decoded to str. Base64 output is ASCII, so the default
        // decode cannot fail.
        py::object encoded = rt::call_method(a.global("base64"), "b64encode"_n, {data});
        template_text = rt::call_method(encoded, "decode"_n);
    }

    py::object model_dictionary = rt::call_method(model, "_serialize"_n);
    py::object job_content = a.global("_JobContent");
    // This tests whether an object was assigned, not whether it is truthy. An empty template still
    // encodes to "" and is sent as report_template="".
    if (!template_text) {
        return rt::call(job_content, {}, rt::keywords<"Model", "Results", "command">(),
                        {model_dictionary, requests, command});
    }
    return rt::call(job_content, {}, rt::keywords<"Model", "Results", "command", "report_template">(),
                    {model_dictionary, requests, command, template_text});
}

// Copies every entry of the worker's result content except ModelFile and ResultFile. Those two are
// served only by get_model_file and get_result_file. For example, content {"Forces": f,
// "ModelFile": m} yields {"Forces": f}.
py::object get_results(rt::Self a) {
    py::object content = rt::call_method(a.self(), "_get_result_content"_n);
    py::dict results;
    rt::for_each(rt::call_method(content, "items"_n), [&](py::handle entry) {
        // Each item must unpack into exactly a key and a value.
        std::vector<py::object> pair = rt::unpack(entry, 2);
        if (rt::equal(pair[0], "ModelFile"_n) || rt::equal(pair[0], "ResultFile"_n)) return;
        rt::put(results, pair[0], pair[1]);
    });
    return results;
}

// get_model_file and get_result_file: the file under `key` of the worker's
// result when `flag` was set at construction.
py::object result_file(const rt::Args& a, py::handle self, py::handle as_file, py::handle flag, py::handle key,
                       const char* unavailable) {
    // The flag chosen at construction gates the getter. If that file was not requested, ValueError
    // is raised with the getter's own message before the result content is read.
    if (!rt::truthy(rt::getattr(self, flag))) rt::raise(PyExc_ValueError, unavailable);
    py::object content = rt::call_method(self, "_get_result_content"_n);
    // The entry is looked up by key in the result content and passed through _get_file_body.
    py::object body = rt::call(a.global("_get_file_body"), {rt::item(content, key)});
    // A falsy body is returned unchanged even when as_file is true. Only a present body is wrapped
    // via File.from_data from its bytes. With as_file false the body itself is returned.
    if (rt::truthy(body) && rt::truthy(as_file))
        return rt::call_method(a.global("File"), "from_data"_n, {rt::call_method(body, "getvalue"_n)});
    return body;
}

}  // namespace

// Registers ZembraAnalysis as a subclass of ExternalProgram with its constructor, the job-content
// hook and the three result getters.
void define_analysis(rt::Module& m) {
    const rt::Builtins& types = rt::builtins();
    // Union[BytesIO, File] annotates report_template. Wrapped in Optional, it also annotates the
    // return of both file getters.
    py::object stream_or_file = rt::subscript(m.get("Union"), {m.get("BytesIO"), m.get("File")});
    py::object optional_file = rt::subscript(m.get("Optional"), {stream_or_file});
    // Shared text appended to the docstrings of both file getters.
    const char* const as_file_doc = ":param as_file: return as BytesIO (default) or File.";

    rt::def_class(m, "ZembraAnalysis", {m.get("ExternalProgram")}, kAnalysisDoc, [&](rt::ClassBody& c) {
        // model is positional. The three options are keyword-only with defaults True, False and
        // None.
        c.method("__init__",
                 {rt::arg("model").annot("Model"), rt::kwonly("return_results", py::bool_(true)).annot(types.bool_),
                  rt::kwonly("return_model", py::bool_(false)).annot(types.bool_),
                  rt::kwonly("report_template", py::none()).annot(stream_or_file)},
                 analysis_init)
            .doc(":param model: the model to analyse.\n"
                 ":param return_results: if True, an analysis is run and the results and the result file are "
                 "returned.\n"
                 ":param return_model: if True, the model file is returned.\n"
                 ":param report_template: optional report template that is added to the model file.")
            .returns(py::none());
        // Private hook that produces the job content; it carries no docstring.
        c.method("_generate_job_content", {}, generate_job_content)
            .returns(m.get("_JobContent"));
        c.method("get_results", {}, get_results)
            .doc("Retrieve the results (only when return_results is True); :meth:`execute` must be called first.\n\n"
                 "The results are a dictionary with the entries \"Forces\", \"Displacements\" and \"Sections\", each "
                 "a dictionary.")
            .returns(types.dict);
        c.method("get_model_file", {rt::kwonly("as_file", py::bool_(false)).annot(types.bool_)},
                 [](const rt::Args& a) {
                     // a[0] is self and a[1] is as_file. The model file is gated by _return_model
                     // and read from the "ModelFile" entry.
                     return result_file(a, a[0], a[1], "_return_model"_n, "ModelFile"_n,
                                        "The model is not available when return_model = False");
                 })
            .doc((std::string("Retrieve the model file (only when return_model is True); :meth:`execute` must be "
                              "called first.\n\n") +
                  as_file_doc)
                     .c_str())
            .returns(optional_file);
        c.method("get_result_file", {rt::kwonly("as_file", py::bool_(false)).annot(types.bool_)},
                 [](const rt::Args& a) {
                     // The result file is gated by _return_results, the same flag that selects a
                     // run command, and read from the "ResultFile" entry.
                     return result_file(a, a[0], a[1], "_return_results"_n, "ResultFile"_n,
                                        "The result file is not available when return_results = False");
                 })
            .doc((std::string("Retrieve the result file (only when return_results is True); :meth:`execute` must "
                              "be called first.\n\n") +
                  as_file_doc)
                     .c_str())
            .returns(optional_file);
    });
}

}  // namespace brivet::zembra
