// brivet.external.grasshopper: GrasshopperAnalysis, a Grasshopper script on
// the platform's worker whose input parameters travel as data trees.
#include "brivet/runtime.hpp"

namespace rt = brivet::rt;
using namespace brivet::rt::literals;
namespace py = pybind11;

namespace {

// Class docstring. The "my_dict" example shows branch keys in braces, which _index_of_branch
// reduces to their digits.
const char* const kClassDoc =
    "::version(v14.8.0)\n\n"
    "Runs a Grasshopper script on a remote server by means of the platform's worker.\n\n"
    "Start the analysis with :meth:`execute` and an appropriate timeout in seconds; retrieve the output with\n"
    ":meth:`get_output` after :meth:`execute`.\n\n"
    "Example::\n\n"
    "    input_parameters = {\n"
    "        \"my_int\": 1,\n"
    "        \"my_bool\": True,\n"
    "        \"my_string\": \"test\",\n"
    "        \"my_list\": [1, 2, 3],\n"
    "        \"my_dict\": {\"{0;0;0}\": [1], \"{0;1;1}\": [1, 2, 3]},\n"
    "    }\n"
    "    analysis = GrasshopperAnalysis(script=script, input_parameters=input_parameters)\n"
    "    analysis.execute(timeout=10)\n"
    "    output = analysis.get_output()\n\n"
    "Errors that the calculation can raise:\n\n"
    "- :class:`brivet.errors.ExecutionError`: a generic error; its message gives more information.";

// The branch "{0}" that a single value or a list goes into.
py::list root_path() {
    // Makes a new list on each call, holding the single path element "{0}", which tree_append
    // turns into the key "{0}".
    py::list path;
    path.append("{0}"_n);
    return path;
}

py::str concat(py::handle left, py::handle right) {
    return py::reinterpret_steal<py::str>(rt::steal(PyUnicode_Concat(left.ptr(), right.ptr())).release());
}

BRIVET_SLOTS(TreeInit, self, name);

// The tree's whole state is this data dict, {"ParamName": name, "InnerTree": {}}, which
// generate_job_content sends unchanged.
py::object tree_init(rt::Slots<TreeInit> a) {
    py::dict data;
    data["ParamName"] = a[TreeInit::name];
    data["InnerTree"] = py::dict();
    rt::setattr(a.self(), "data", data);
    return py::none();
}

BRIVET_SLOTS(TreeAppend, self, path, items);

// Stores one branch. The path elements are joined as text with ";", so [0, 1, 1] gives the key
// "0;1;1", and each item is wrapped as {"data": item}.
py::object tree_append(rt::Slots<TreeAppend> a) {
    py::handle self = a.self(), path = a[TreeAppend::path], items = a[TreeAppend::items];
    py::str key("");
    rt::for_each(path, [&](py::handle element) {
        py::str text = rt::str(element);
        // The first element is taken alone, so the key has no leading ";". An empty path gives the
        // key "".
        key = PyUnicode_GET_LENGTH(key.ptr()) == 0 ? text : concat(concat(key, ";"_n), text);
    });
    py::list branch;
    rt::for_each(items, [&](py::handle item) {
        py::dict wrapped;
        wrapped["data"] = item;
        branch.append(wrapped);
    });
    py::object inner = rt::item(rt::getattr(self, "data"), "InnerTree");
    // This is item assignment, so appending a second branch with the same key replaces the first.
    if (PyObject_SetItem(inner.ptr(), key.ptr(), branch.ptr()) < 0) rt::throw_current();
    return py::none();
}

// Every maximal run of decimal digits, as integers, left to right (the
// regular expression \d+ and int()).
BRIVET_SLOTS(IndexOfBranch, branch_input);

py::object index_of_branch(rt::Slots<IndexOfBranch> a) {
    py::handle text = a[IndexOfBranch::branch_input];
    // None is refused with the same message that re gives for it.
    if (text.is_none()) rt::raise(PyExc_TypeError, "expected string or bytes-like object, got 'NoneType'");
    py::list indices;
    Py_ssize_t length = PyUnicode_GET_LENGTH(text.ptr());
    int kind = PyUnicode_KIND(text.ptr());
    const void* data = PyUnicode_DATA(text.ptr());
    Py_ssize_t start = -1;
    // The loop runs one step past the end, where digit is false, so a run at the end of the text
    // is still flushed. For example, "{0;12;3}" gives [0, 12, 3].
    for (Py_ssize_t i = 0; i <= length; ++i) {
        // Py_UNICODE_ISDECIMAL accepts every Unicode decimal digit, not only ASCII, and
        // PyLong_FromUnicodeObject converts those runs as well.
        bool digit = i < length && Py_UNICODE_ISDECIMAL(PyUnicode_READ(kind, data, i));
        if (digit && start < 0) start = i;
        if (!digit && start >= 0) {
            py::object run = rt::steal(PyUnicode_Substring(text.ptr(), start, i));
            indices.append(rt::steal(PyLong_FromUnicodeObject(run.ptr(), 10)));
            start = -1;
        }
    }
    return indices;
}

BRIVET_SLOTS(ConvertDictToGhTrees, d);

// Builds one _DataTree per parameter, in dict order. _DataTree and _index_of_branch are read as
// module globals, so the versions registered in load are the ones used.
py::object convert_dict_to_gh_trees(rt::Slots<ConvertDictToGhTrees> a) {
    py::handle d = a[ConvertDictToGhTrees::d];
    py::object data_tree = a.global("_DataTree");
    py::object index = a.global("_index_of_branch");
    py::list trees;
    py::object members = rt::call_method(d, "items");
    rt::for_each(members, [&](py::handle member) {
        std::vector<py::object> pair = rt::unpack(member, 2);
        py::object tree = rt::call(data_tree, {pair[0]});
        py::handle value = pair[1];
        // A dict value holds branches: each key gives its path through _index_of_branch. A list
        // whose first element is a dict is taken as {"data": x} wrappers and unwrapped; in any
        // other list each element is turned into text.
        if (PyDict_Check(value.ptr())) {
            rt::for_each(rt::call_method(value, "items"), [&](py::handle branch) {
                std::vector<py::object> entry = rt::unpack(branch, 2);
                py::object path = rt::call(index, {entry[0]});
                // Only the first element decides, so all elements of one branch are handled the
                // same way.
                py::object first = rt::item(entry[1], py::int_(0));
                bool wrapped = PyDict_Check(first.ptr());
                py::list items;
                rt::for_each(entry[1], [&](py::handle element) {
                    items.append(wrapped ? rt::item(element, "data") : py::object(rt::str(element)));
                });
                rt::call_method(tree, "append", {path, items});
            });
        } else if (PyBool_Check(value.ptr())) {
            // A bool stays a bool, in a one-item list under "{0}"; the str() below would have
            // turned it into "True".
            py::list items;
            items.append(value);
            rt::call_method(tree, "append", {root_path(), items});
        } else if (PyList_Check(value.ptr())) {
            // A list goes in under "{0}" as it is, without turning its elements into text.
            rt::call_method(tree, "append", {root_path(), value});
        } else {
            // Every other value becomes text; for example, 1 gives the branch {"{0}": [{"data":
            // "1"}]}.
            py::list items;
            items.append(rt::str(value));
            rt::call_method(tree, "append", {root_path(), items});
        }
        trees.append(tree);
    });
    return trees;
}

BRIVET_SLOTS(AnalysisInit, self, script, input_parameters);

// Sets up the base with queue_name "grasshopper" and version 1, then converts the parameters into
// trees at once. A falsy input_parameters becomes an empty dict, which gives no trees.
py::object analysis_init(rt::Slots<AnalysisInit> a) {
    py::handle self = a.self(), script = a[AnalysisInit::script],
               parameters = a[AnalysisInit::input_parameters];
    rt::call_method(rt::super(a), "__init__"_n, {}, rt::keywords<"queue_name", "version">(),
                    {"grasshopper"_n, py::int_(1)});
    rt::setattr(self, "script", script);
    py::object given = rt::truthy(parameters) ? py::reinterpret_borrow<py::object>(parameters) : py::dict();
    rt::setattr(self, "_input_trees", rt::call(a.global("_convert_dict_to_gh_trees"), {given}));
    return py::none();
}

// Builds the job content: algo is the script's bytes in Base64 as text, pointer is None, and
// values holds each input tree's data dict, in order.
py::object generate_job_content(rt::Self a) {
    py::handle self = a.self();
    py::object script = rt::call_method(rt::getattr(self, "script"), "getvalue_binary");
    py::object encoded = rt::call_method(a.global("base64"), "b64encode", {script});
    py::object algo = rt::call_method(encoded, "decode", {"utf-8"_n});
    py::list values;
    rt::for_each(rt::getattr(self, "_input_trees"),
                 [&](py::handle tree) { values.append(rt::getattr(tree, "data")); });
    return rt::call(a.global("_JobContent"), {}, rt::keywords<"algo", "pointer", "values">(), {algo, Py_None, values});
}

// The result's "output" is returned only when it is None or exactly a dict. A dict subclass or any
// other type raises TypeError.
py::object get_output(rt::Self a) {
    py::object output = rt::item(rt::call_method(a.self(), "_get_result_content"), "output");
    if (!output.is_none() && !PyDict_CheckExact(output.ptr()))
        rt::raise(PyExc_TypeError, rt::format_text("Expected dict, got %.200s", Py_TYPE(output.ptr())->tp_name));
    return output;
}

// Imported names and the classes and functions defined here become module globals. Later
// definitions refer to earlier ones, so _DataTree and the two functions come before
// GrasshopperAnalysis.
void load(rt::Module& m) {
    m.import("base64");
    m.import("re");
    m.from_import("typing", {"Any", "cast", "List", "Dict"});
    m.from_relative("external_program", {"ExternalProgram", "_JobContent"});
    m.from_import("brivet.core", {"File"});
    m.all({"GrasshopperAnalysis"});

    const rt::Builtins& types = rt::builtins();
    const py::object &str_type = types.str, &list_type = types.list, &dict_type = types.dict;

    rt::def_class(m, "_DataTree", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("name").annot(str_type).as_str()}, tree_init)
            .returns(py::none());
        // path and items are declared as lists, since tree_append iterates both.
        c.method("append", {rt::arg("path").annot(list_type).as_list(), rt::arg("items").annot(list_type).as_list()},
                 tree_append)
            .returns(py::none());
    });
    rt::def_function(m, "_index_of_branch", {rt::arg("branch_input").annot(str_type).as_str()},
                     index_of_branch)
        .returns(rt::subscript(m.get("List"), {types.int_}));
    rt::def_function(m, "_convert_dict_to_gh_trees", {rt::arg("d").annot(dict_type).as_dict()},
                     convert_dict_to_gh_trees)
        .returns(rt::subscript(m.get("List"), {m.get("_DataTree")}));

    py::object parameters = rt::subscript(m.get("Dict"), {str_type, m.get("Any")});
    rt::def_class(m, "GrasshopperAnalysis", {m.get("ExternalProgram")}, kClassDoc, [&](rt::ClassBody& c) {
        // Both constructor arguments are keyword-only, and script has no default.
        c.method("__init__",
                 {rt::kwonly("script").annot(m.get("File")),
                  rt::kwonly("input_parameters", py::none()).annot(parameters)},
                 analysis_init)
            .doc(":param script: the Grasshopper script (.gh file).\n"
                 ":param input_parameters: values for the Hops parameters of the script, by parameter name.")
            .returns(py::none());
        c.method("_generate_job_content", {}, generate_job_content)
            .returns(m.get("_JobContent"));
        c.method("get_output", {}, get_output)
            .doc("Returns the output of the Grasshopper script; call :meth:`execute` first.")
            .returns(parameters);
    });
}

}  // namespace

BRIVET_MODULE(grasshopper, "brivet.external.grasshopper", load)
