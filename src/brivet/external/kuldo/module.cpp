// brivet.external.kuldo: the actions of the KULDO finite-element program and
// KULDOAnalysis, which runs a model and its actions on the platform's worker
// and reads the model and the result summaries back from one zip archive.
#include "brivet/runtime.hpp"

#include <string>

namespace rt = brivet::rt;
using namespace brivet::rt::literals;
namespace py = pybind11;

namespace {

// Class docstring of KULDOAnalysis, given to def_class in define_analysis. Its example shows the
// call order the class needs: execute first, then get_model or get_result, because both read the
// archive that execute leaves in the result content.
const char* const kAnalysisDoc =
    "Runs KULDO on the platform's worker: the actions are performed on the model one after the other.\n\n"
    "Start the analysis with :meth:`execute` and an appropriate timeout in seconds. After :meth:`execute`,\n"
    "retrieve the model with :meth:`get_model` and the results of a load case or combination with\n"
    ":meth:`get_result`.\n\n"
    "Example::\n\n"
    "    optimize_1 = EnergyOptimizationAction([1, 2, 3], goal=10000, accuracy=0.1)\n"
    "    optimize_2 = EnergyOptimizationAction([4, 5, 6], goal=15000, accuracy=0.1)\n"
    "    copy_loads = CopyNodalLoadAction([(1, 7), (2, 8), (3, 9)], factor=1.5)\n"
    "    write_results = WriteResultsAction([1, 2, 3, 4, 5, 6, 7, 8, 9])\n"
    "    analysis = KULDOAnalysis(rfx_file, [optimize_1, optimize_2, copy_loads, write_results])\n"
    "    analysis.execute(timeout=300)\n"
    "    model = analysis.get_model()\n"
    "    results_load_case_1 = analysis.get_result(1)\n"
    "    results_load_case_2 = analysis.get_result(2)\n\n"
    "Errors that the calculation can raise:\n\n"
    "- :class:`brivet.errors.ExecutionError`: the general error; its message says more.";

// Raised by result_archive when the result content has no model body. Calling get_model or
// get_result before execute ends here.
const char* const kNoArchive =
    "Zip-file with results not available. Call .execute() before calling .get_model() or .get_result()";
// Shared text for the four worker messages about preparing the input, its signature and its hash.
// define_analysis pairs each of them with ExecutionError.
const char* const kInputFileError =
    "Error creating KULDO input file, please check worker installation and permissions";

// base64.b64encode(data).decode()
py::object base64_text(const rt::Args& a, py::handle data) {
    // b64encode returns bytes. Decoding them to str lets the text go into a dict that json.dumps
    // or the job content can hold.
    py::object encoded = rt::call_method(a.global("base64"), "b64encode", {data});
    return rt::call_method(encoded, "decode", {"utf-8"_n});
}

// The Base64 text of the UTF-8 of json.dumps(value).
py::object json_body(const rt::Args& a, py::handle value) {
    // The value must be JSON-serialisable, or json.dumps raises before anything is encoded. This
    // is used for each action's _config dict and for the list of action ids.
    py::object text = rt::call_method(a.global("json"), "dumps", {value});
    return base64_text(a, rt::call_method(text, "encode", {"utf-8"_n}));
}

// One file entry of the job content, shared by the model, every config file and actions.json. The
// body passed in is already Base64 text.
py::dict file_record(py::handle filename, const char* type, py::handle body) {
    py::dict record;
    record["filename"] = filename;
    record["type"] = py::str(type);
    record["body"] = body;
    return record;
}

// ---------------------------------------------------------------- actions

BRIVET_SLOTS(ActionInit, self, id__);

// Stores id_ as _id. generate_job_content reads _id from every action to write actions.json.
py::object action_init(rt::Slots<ActionInit> a) {
    rt::setattr(a.self(), "_id", a[ActionInit::id__]);
    return py::none();
}

// Each concrete action passes its fixed id through KULDOAction.__init__ via super(): 0 for energy
// optimisation, 5 for copying loads, 4 for writing results.
void call_base_init(const rt::Args& a, long id) {
    rt::call_method(rt::super(a), "__init__"_n, {py::int_(id)});
}

// loading_type.value of an action.
py::object loading_type_value(py::handle self) { return rt::getattr(rt::getattr(self, "loading_type"), "value"); }

// goal and accuracy are keyword-only and converted to float, so goal=10000 is stored as 10000.0.
BRIVET_SLOTS(EnergyInit, self, load_cases, loading_type, goal, accuracy);

// Only stores the arguments. Nothing is checked until the job content serialises _config.
py::object energy_init(rt::Slots<EnergyInit> a) {
    call_base_init(a, 0);
    rt::setattr(a.self(), "load_cases", a[EnergyInit::load_cases]);
    rt::setattr(a.self(), "loading_type", a[EnergyInit::loading_type]);
    rt::setattr(a.self(), "goal", a[EnergyInit::goal]);
    rt::setattr(a.self(), "accuracy", a[EnergyInit::accuracy]);
    return py::none();
}

// The _config property, with the key names this action's config file uses. Example:
// EnergyOptimizationAction([1, 2], goal=10000, accuracy=0.1) gives {"goal": 10000.0, "accuracy":
// 0.1, "loads": [1, 2], "loadingType": 1}.
py::object energy_config(rt::Self a) {
    py::handle self = a.self();
    py::dict config;
    config["goal"] = rt::getattr(self, "goal");
    config["accuracy"] = rt::getattr(self, "accuracy");
    config["loads"] = rt::getattr(self, "load_cases");
    config["loadingType"] = loading_type_value(self);
    return config;
}

BRIVET_SLOTS(CopyInit, self, copy_from_to, loading_type, factor);

// factor defaults to 1.0. The pairs are kept as given and only split when _config is read.
py::object copy_init(rt::Slots<CopyInit> a) {
    call_base_init(a, 5);
    rt::setattr(a.self(), "factor", a[CopyInit::factor]);
    rt::setattr(a.self(), "copy_from_to", a[CopyInit::copy_from_to]);
    rt::setattr(a.self(), "loading_type", a[CopyInit::loading_type]);
    return py::none();
}

// The element at `index` of every pair of `pairs`, in order.
py::list pair_elements(py::handle pairs, std::size_t index) {
    py::list elements;
    // Every pair is unpacked into exactly two elements, and only the one at index is kept.
    rt::for_each(pairs, [&](py::handle pair) { elements.append(rt::unpack(pair, 2)[index]); });
    return elements;
}

// Splits the pairs into two parallel lists. Example: [(1, 7), (2, 8)] with factor=1.5 gives
// SlsLoads [1, 2], UlsLoads [7, 8] and Factor 1.5. Position i of both lists is the i-th pair.
py::object copy_config(rt::Self a) {
    py::handle self = a.self();
    py::dict config;
    config["Factor"] = rt::getattr(self, "factor");
    config["SlsLoads"] = pair_elements(rt::getattr(self, "copy_from_to"), 0);
    config["UlsLoads"] = pair_elements(rt::getattr(self, "copy_from_to"), 1);
    config["loadingType"] = loading_type_value(self);
    return config;
}

BRIVET_SLOTS(WriteResultsInit, self, load_cases, loading_type);

// load_cases may be None; write_results_config then leaves the Loads key out.
py::object write_results_init(rt::Slots<WriteResultsInit> a) {
    call_base_init(a, 4);
    rt::setattr(a.self(), "load_cases", a[WriteResultsInit::load_cases]);
    rt::setattr(a.self(), "loading_type", a[WriteResultsInit::loading_type]);
    return py::none();
}

// FilenamePrefix "summary" is the prefix get_result expects: results for case 3 are read from
// "summary_3.json".
py::object write_results_config(rt::Self a) {
    py::handle self = a.self();
    py::dict config;
    config["FilenamePrefix"] = py::str("summary");
    config["LoadingType"] = loading_type_value(self);
    py::object load_cases = rt::getattr(self, "load_cases");
    // A falsy load_cases, None or an empty list, leaves Loads out entirely. WriteResultsAction()
    // therefore gives only {"FilenamePrefix": "summary", "LoadingType": 1}.
    if (rt::truthy(load_cases)) config["Loads"] = load_cases;
    return config;
}

// ---------------------------------------------------------------- analysis

BRIVET_SLOTS(AnalysisInit, self, rfx_file, actions);

// Registers with ExternalProgram as "kuldo", version 1. The model and the actions are stored as
// given and read only when _generate_job_content runs.
py::object analysis_init(rt::Slots<AnalysisInit> a) {
    rt::call_method(rt::super(a), "__init__"_n, {"kuldo"_n, py::int_(1)});
    rt::setattr(a.self(), "_rfx_file", a[AnalysisInit::rfx_file]);
    rt::setattr(a.self(), "_actions", a[AnalysisInit::actions]);
    return py::none();
}

// Builds the job: the model as the base64 record "input.rfx", one config<n>.json per action, and
// actions.json listing the ids. All are handed to _JobContent as keywords.
py::object generate_job_content(rt::Self a) {
    py::handle self = a.self();
    py::object rfx_file = rt::getattr(self, "_rfx_file");
    // A BytesIO is read with getvalue. Any other model is taken to be a File and read with
    // getvalue_binary.
    bool stream = rt::is_instance(rfx_file, a.global("BytesIO"));
    py::object model_bytes = rt::call_method(rfx_file, stream ? "getvalue" : "getvalue_binary");
    py::dict model = file_record(py::str("input.rfx"), "rfx", base64_text(a, model_bytes));

    // The actions are taken once, so that any iterable gives configurations
    // and action types alike.
    // The list is this function's own: nothing else can change it.
    py::list actions =
        py::reinterpret_steal<py::list>(rt::steal(PySequence_List(rt::getattr(self, "_actions").ptr())).release());
    // configs and ids are filled from the same list in the same order, so the n-th config file
    // belongs to the n-th id in actions.json.
    py::list configs, ids;
    for (std::size_t p = 0; p < actions.size(); ++p) {
        // Numbering starts at 1: the first action writes config1.json, the third config3.json.
        py::str filename("config" + std::to_string(p + 1) + ".json");
        configs.append(file_record(filename, "json", json_body(a, rt::getattr(actions[p], "_config"))));
    }
    // A second pass over the list made above, not over _actions, so it sees exactly the actions
    // the configs came from.
    for (std::size_t p = 0; p < actions.size(); ++p) ids.append(rt::getattr(actions[p], "_id"));
    py::dict action_list = file_record(py::str("actions.json"), "json", json_body(a, ids));
    return rt::call(a.global("_JobContent"), {}, rt::keywords<"model", "kuldo_configs", "actions">(),
                    {model, configs, action_list});
}

// Maps a worker message to a kit error. A known message raises its class with the friendlier text,
// for example "Error hashing file" raises ExecutionError(kInputFileError). An unknown message
// returns None.
py::object handle_execution_error(py::handle message, py::handle table) {
    // The fallback ("", None) makes an unknown message end with no exception raised here.
    py::object pair = rt::dict_get(table, message, py::make_tuple("", py::none()));
    std::vector<py::object> mapped = rt::unpack(pair, 2);
    if (!mapped[1].is_none()) rt::raise(rt::call(mapped[1], {mapped[0]}));
    return py::none();
}

// Finds the result zip: result content → "model" → its body, turned into a stream by
// _get_file_body.
py::object result_archive(rt::Self a) {
    py::object body;
    // Only KeyError is swallowed, for a missing "model" or "body". Other errors from the result
    // content propagate.
    rt::suppress({PyExc_KeyError}, [&] {
        py::object content = rt::call_method(a.self(), "_get_result_content");
        py::object model = rt::item(content, "model");
        body = rt::call(a.global("_get_file_body"), {rt::item(model, "body")});
    });
    // A missing archive is the kit's error, without the key error attached.
    if (!body || body.is_none()) rt::raise(a.global("ExecutionError"), kNoArchive);
    return body;
}

BRIVET_SLOTS(FileFromZip, self, file_name, as_file);

// Each call fetches the archive again and reads one entry. ZipFile.open raises KeyError for a
// missing name, which get_model and get_result turn into their own errors. Both with-blocks close
// before the content is wrapped.
py::object file_from_zip(rt::Slots<FileFromZip> a) {
    py::handle self = a.self(), file_name = a[FileFromZip::file_name], as_file = a[FileFromZip::as_file];
    py::object archive = rt::call_method(self, "_get_kuldo_result_content");
    py::object content;
    rt::with(rt::call(a.global("ZipFile"), {archive}), [&](py::handle zip) {
        rt::with(rt::call_method(zip, "open", {file_name}), [&](py::handle entry) {
            content = rt::call_method(entry, "read");
        });
    });
    // as_file gives a File built from the bytes. Otherwise a new BytesIO starts at position 0.
    if (rt::truthy(as_file)) return rt::call_method(a.global("File"), "from_data", {content});
    return rt::call(a.global("BytesIO"), {content});
}

// Goes through the method _get_file_from_zip rather than file_from_zip directly, with as_file
// passed as a keyword because it is keyword-only there.
py::object zip_entry(py::handle self, py::handle name, py::handle as_file) {
    return rt::call_method(self, "_get_file_from_zip"_n, {name}, rt::keywords<"as_file">(), {as_file});
}

BRIVET_SLOTS(GetModel, self, as_file);

// Returns the entry "results.rfx". A missing entry becomes ExecutionError. The "not available"
// ExecutionError from result_archive is not a KeyError, so it passes through unchanged.
py::object get_model(rt::Slots<GetModel> a) {
    py::object entry;
    // suppress is true when the call finished without a KeyError, so only a found entry is
    // returned.
    if (rt::suppress({PyExc_KeyError}, [&] { entry = zip_entry(a.self(), "results.rfx"_n, a[GetModel::as_file]); }))
        return entry;
    rt::raise(a.global("ExecutionError"), "Could not find model within the result file");
}

BRIVET_SLOTS(GetResult, self, load_case, as_file);

// The entry name comes from str(load_case): 3 gives "summary_3.json". A case that no
// WriteResultsAction wrote raises ValueError naming the case.
py::object get_result(rt::Slots<GetResult> a) {
    py::str case_text = rt::str(a[GetResult::load_case]);
    py::object name = rt::format_text("summary_%U.json", case_text.ptr());
    py::object entry;
    if (rt::suppress({PyExc_KeyError}, [&] { entry = zip_entry(a.self(), name, a[GetResult::as_file]); }))
        return entry;
    rt::raise(PyExc_ValueError, rt::format_text("Could not find results for load case/combination %U. Perform a "
                                                "'WriteResultsAction' on the desired load cases to make it available "
                                                "here.",
                                                case_text.ptr()));
}

// Creates the module-level LoadingType enum, the abstract KULDOAction and the three actions. Each
// action defines __init__ and a _config property.
void define_actions(rt::Module& m) {
    const rt::Builtins& types = rt::builtins();
    const py::object &int_type = types.int_, &float_type = types.float_, &dict_type = types.dict;

    // The enum values 1 and 2 are what loading_type_value puts into every config.
    py::object loading_type =
        rt::def_enum(m, "LoadingType", m.get("Enum"), nullptr, {{"LOAD_CASE", 1}, {"LOAD_COMBINATION", 2}});
    // LOAD_CASE is the default loading_type of all three actions.
    py::object load_case = rt::getattr(loading_type, "LOAD_CASE");
    py::object int_list = rt::subscript(m.get("List"), {int_type});

    rt::def_class(m, "KULDOAction", {m.get("ABC")}, " Abstract base class of all KULDO action objects. ",
                  [&](rt::ClassBody& c) {
                      c.method("__init__", {rt::arg("id_").annot(int_type)}, action_init)
                          .returns(py::none());
                      // _config is abstract on the base class. Every subclass supplies its own
                      // builder.
                      c.property("_config", rt::not_implemented).returns(dict_type).abstract();
                  });
    py::object action = m.get("KULDOAction");

    rt::def_class(m, "EnergyOptimizationAction", {action}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("load_cases").annot(int_list), rt::arg("loading_type", load_case).annot(loading_type),
                  rt::kwonly("goal").annot(float_type).as_float(), rt::kwonly("accuracy").annot(float_type).as_float()},
                 energy_init)
            .doc("Iterative analysis, a series of KULDO analyses, that solves for the magnitude of the first nodal load\n"
                 "of each listed load case or combination, so that the energy at that node approximately equals the\n"
                 "goal. The iteration ends when the change in displacement at that node falls below the accuracy.\n\n"
                 ":param load_cases: numbers of the load cases or combinations; None for all of them.\n"
                 ":param loading_type: whether the numbers name load cases or load combinations.\n"
                 ":param goal: energy level [Nm] for which the first nodal load is solved, the same for all cases.\n"
                 ":param accuracy: change in displacement [m] of the node of the first nodal load at which the\n"
                 "    iteration returns successfully; a lower accuracy means more iterations as a rule.")
            .returns(py::none());
        c.property("_config", energy_config).returns(dict_type);
    });

    // Annotation List[Tuple[int, int]] for the (from, to) pairs.
    py::object pairs = rt::subscript(m.get("List"), {rt::subscript(m.get("Tuple"), {int_type, int_type})});
    rt::def_class(m, "CopyNodalLoadAction", {action}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("copy_from_to").annot(pairs),
                  rt::arg("loading_type", load_case).annot(loading_type),
                  rt::kwonly("factor", py::float_(1.0)).annot(float_type).as_float()},
                 copy_init)
            .doc("Copies the nodal load of one load case or combination to another, multiplying its magnitude by a\n"
                 "factor. Only the first nodal load of each case is copied from and to; other loads are ignored. At\n"
                 "least one nodal load must exist in both the copy-from and the copy-to case.\n\n"
                 ":param copy_from_to: pairs of numbers (from, to).\n"
                 ":param loading_type: whether the numbers name load cases or load combinations.\n"
                 ":param factor: factor applied to the magnitude of the nodal load.")
            .returns(py::none());
        c.property("_config", copy_config).returns(dict_type);
    });

    rt::def_class(m, "WriteResultsAction", {action}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("load_cases", py::none()).annot(int_list),
                  rt::arg("loading_type", load_case).annot(loading_type)},
                 write_results_init)
            .doc("Writes all nodal deformations (X, Y, Z) and member internal forces (Location, My, Mz, Fy, Fz) of the\n"
                 "model in its current state for each listed load case or combination, to be read with\n"
                 ":meth:`KULDOAnalysis.get_result`.\n\n"
                 ":param load_cases: numbers of the load cases or combinations; None for all of them.\n"
                 ":param loading_type: whether the numbers name load cases or load combinations.")
            .returns(py::none());
        c.property("_config", write_results_config).returns(dict_type);
    });
}

// Builds the error table once, then defines KULDOAnalysis with its methods.
void define_analysis(rt::Module& m) {
    const rt::Builtins& types = rt::builtins();
    const py::object &str_type = types.str, &bool_type = types.bool_, &int_type = types.int_;
    py::object stream_or_file = rt::subscript(m.get("Union"), {m.get("BytesIO"), m.get("File")});

    py::object execution_error = m.get("ExecutionError");
    // Keys are exact worker messages. Values are (text, class) tuples, as handle_execution_error
    // unpacks them.
    py::dict errors;
    // These four messages share one text and class.
    for (const char* message : {"Error creating KULDO input", "Error creating signature file", "Error hashing file",
                                "Error signing hash"})
        errors[message] = py::make_tuple(kInputFileError, execution_error);
    errors["Error running KULDO analysis"] =
        py::make_tuple("Error running KULDO analysis, please check all inputs, license and server", execution_error);

    const char* const as_file_doc = ":param as_file: Return as BytesIO (default) or File ::version(v13.5.0)";
    // KULDOAnalysis extends ExternalProgram, which supplies execute and the result content used
    // here.
    rt::def_class(m, "KULDOAnalysis", {m.get("ExternalProgram")}, kAnalysisDoc, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("rfx_file").annot(stream_or_file),
                  rt::arg("actions").annot(rt::subscript(m.get("List"), {m.get("KULDOAction")}))},
                 analysis_init)
            .doc(":param rfx_file: the KULDO model (.rfx).\n"
                 ":param actions: the actions, performed in this order.")
            .returns(py::none());
        c.method("_generate_job_content", {}, generate_job_content)
            .returns(m.get("_JobContent"));
        // The lambda keeps its own copy of errors. a[1] is the message, a[0] being self.
        c.method("_handle_execution_error", {rt::arg("message").annot(str_type).as_str()},
                 [errors](const rt::Args& a) { return handle_execution_error(a[1], errors); })
            .returns(py::none());
        // as_file is keyword-only and defaults to False, giving a BytesIO.
        c.method("get_model", {rt::kwonly("as_file", py::bool_(false)).annot(bool_type)},
                 get_model)
            .doc((std::string("Returns the model after all actions; call :meth:`execute` first.\n\n") + as_file_doc).c_str())
            .returns(stream_or_file);
        c.method("get_result",
                 {rt::arg("load_case").annot(int_type), rt::kwonly("as_file", py::bool_(false)).annot(bool_type)},
                 get_result)
            .doc((std::string("Returns the results of a load case or combination that a WriteResultsAction wrote;\n"
                              "call :meth:`execute` first.\n\n"
                              ":param load_case: number of the load case or combination.\n") +
                  as_file_doc)
                     .c_str())
            .returns(stream_or_file);
        // Returns the result archive, or raises ExecutionError if it is missing.
        c.method("_get_kuldo_result_content", {}, result_archive)
            .returns(m.get("BytesIO"));
        // Shared by get_model and get_result. A missing entry surfaces as KeyError.
        c.method("_get_file_from_zip",
                 {rt::arg("file_name").annot(str_type).as_str(), rt::kwonly("as_file").annot(bool_type)},
                 file_from_zip)
            .returns(stream_or_file);
    });
}

// The imports must come first: define_actions and define_analysis look every name up with m.get.
void load(rt::Module& m) {
    m.import("base64");
    m.import("json");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("enum", {"Enum"});
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"List", "Tuple", "cast", "Union"});
    m.from_import("zipfile", {"ZipFile"});
    // ExternalProgram, _JobContent and _get_file_body come from the sibling module.
    m.from_relative("external_program", {"ExternalProgram", "_JobContent", "_get_file_body"});
    m.from_import("brivet.core", {"File"});
    m.from_import("brivet.errors", {"ExecutionError"});
    // The names exported by a star import.
    m.all({"CopyNodalLoadAction", "EnergyOptimizationAction", "LoadingType", "KULDOAction", "KULDOAnalysis",
           "WriteResultsAction"});
    // Actions are defined first because define_analysis reads KULDOAction for the actions
    // annotation.
    define_actions(m);
    define_analysis(m);
}

}  // namespace

// Registers load as the initialiser of module "brivet.external.kuldo".
BRIVET_MODULE(kuldo, "brivet.external.kuldo", load)
