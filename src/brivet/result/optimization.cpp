// The result of an optimisation button: candidate designs with their analysis
// results, shown by the editor as a table, with an optional image beside it.
#include "result.hpp"

namespace brivet::result {

namespace {

// `given` when it is true, else a new object made by `make_empty`.
py::object given_or(py::handle given, PyObject* (*make_empty)(Py_ssize_t)) {
    // Truthiness decides, so an empty list or dict passed in is replaced as well as None. A given
    // object is kept by reference and not copied. The replacement is made on each call, so two
    // instances never share one default container.
    if (rt::truthy(given)) return py::reinterpret_borrow<py::object>(given);
    return rt::steal(make_empty(0));
}

// Adapts PyDict_New to the signature of PyList_New so that given_or can take either maker. The
// size argument is ignored.
PyObject* new_dict(Py_ssize_t) { return PyDict_New(); }

BRIVET_SLOTS(ElementInit, self, params, analysis_result);
// Stores params exactly as given. If analysis_result is None or empty, it becomes a new dict, so
// element_serialize can always look results up with .get.
py::object element_init(rt::Slots<ElementInit> a) {
    py::handle self = a[ElementInit::self];
    rt::setattr(self, "_parameter_set", a[ElementInit::params]);
    rt::setattr(self, "_analysis_result", given_or(a[ElementInit::analysis_result], new_dict));
    return py::none();
}

BRIVET_SLOTS(ElementSerialize, self, output_headers);
// Builds {"design", "analysis"}, and when headers are given also "output_display_data": one string
// per header key, in the headers' order. Example: analysis {"weight": 1200} with headers
// {"weight": "Weight", "cost": "Cost"} gives ["1200", ""]. A missing result falls back to "" and
// stays "" after str.
py::object element_serialize(rt::Slots<ElementSerialize> a) {
    py::handle self = a[ElementSerialize::self], output_headers = a[ElementSerialize::output_headers];
    py::object design = rt::call(rt::global("_serialize_params"_n), {rt::getattr(self, "_parameter_set")});
    py::object analysis = rt::getattr(self, "_analysis_result");
    py::object out = rt::steal(PyDict_New());
    put(out, "design", design);
    put(out, "analysis", analysis);
    // Only None skips the display column; an empty dict still adds an empty list. From
    // result_serialize the headers are never None, because result_init turns None into a new dict.
    if (!output_headers.is_none()) {
        py::object lookup = rt::getattr(analysis, "get");
        py::object shown = rt::steal(PyList_New(0));
        py::object empty = rt::steal(PyUnicode_FromStringAndSize("", 0));
        // Iterating a dict yields its keys, so each key is looked up as a result name. The column
        // labels (the values) are not used here.
        rt::for_each(output_headers,
                     [&](py::handle key) { rt::append(shown, rt::str(rt::call(lookup, {key, empty}))); });
        put(out, "output_display_data", shown);
    }
    return out;
}

BRIVET_SLOTS(ResultInit, self, results, result_column_names_input, output_headers, image);
// The results list is kept by reference. Missing or empty column names and headers become new
// empty containers. A truthy image becomes the only entry of _view_results; otherwise that list
// stays empty.
py::object result_init(rt::Slots<ResultInit> a) {
    py::handle self = a[ResultInit::self], image = a[ResultInit::image];
    rt::setattr(self, "_results", a[ResultInit::results]);
    rt::setattr(self, "result_column_names_input", given_or(a[ResultInit::result_column_names_input], PyList_New));
    rt::setattr(self, "_output_headers", given_or(a[ResultInit::output_headers], new_dict));
    py::object views = rt::steal(PyList_New(0));
    if (rt::truthy(image)) rt::append(views, image);
    rt::setattr(self, "_view_results", views);
    return py::none();
}

py::object result_serialize(rt::Self a) {
    py::handle self = a.self();
    py::object view_results = rt::getattr(self, "_view_results");
    py::object definitions = rt::steal(PyList_New(0));
    // Definitions and data are built from the same _view_results in the same order, so definition
    // i describes data entry i. Every definition gets an empty label.
    rt::for_each(view_results, [&](py::handle view) {
        py::object definition = rt::steal(PyDict_New());
        put(definition, "label", rt::steal(PyUnicode_FromStringAndSize("", 0)));
        put(definition, "type", rt::getattr(view, "_view_type_name"));
        rt::append(definitions, definition);
    });
    py::object data = rt::steal(PyList_New(0));
    rt::for_each(view_results, [&](py::handle view) { rt::append(data, rt::call_method(view, "_serialize")); });

    py::object output_headers = rt::getattr(self, "_output_headers");
    py::object rows = rt::steal(PyList_New(0));
    // Each element is serialised with the same header dict, one row per element in list order.
    // This way every row's output_display_data has one entry per header.
    rt::for_each(rt::getattr(self, "_results"), [&](py::handle element) {
        rt::append(rows, rt::call_method(element, "_serialize"_n, {output_headers}));
    });
    // The labels are the header values in dict order, the same order element_serialize walks the
    // keys. So label j heads each row's j-th display value; {"result1": "Result 1"} gives ["Result
    // 1"].
    py::object labels = rt::steal(PySequence_List(rt::call_method(output_headers, "values").ptr()));

    py::object views = rt::steal(PyDict_New());
    put(views, "definitions", definitions);
    put(views, "data", data);
    py::object payload = rt::steal(PyDict_New());
    put(payload, "input_columns", rt::getattr(self, "result_column_names_input"));
    put(payload, "optimization", rows);
    put(payload, "output_headers", labels);
    put(payload, "views", views);
    // Wrapped under the class's _type, giving {"optimization": payload}.
    return typed_payload(self, payload);
}

}  // namespace

// Reads Union, Munch, Optional, List, Dict, Any, ImageResult and _ButtonResult from the module.
// All of them must already be bound, which is why define_button_result runs first.
void define_optimization(rt::Module& m) {
    const py::object& dict = rt::builtins().dict;
    const py::object& str = rt::builtins().str;
    py::object params = rt::subscript(m.get("Union"), {dict, m.get("Munch")});

    rt::def_class(m, "OptimizationResultElement", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("params").annot(params), rt::arg("analysis_result", py::none()).annot(dict).as_dict()},
                 element_init)
            .doc(":param params: the complete parameter set of this design, nested by page, tab and section names.\n"
                 ":param analysis_result: the analysis results of this design by result name, e.g.\n"
                 "    {\"weight\": 1200, \"utilisation\": 0.85}.")
            .returns(py::none());
        c.method("_serialize", {rt::arg("output_headers").annot(rt::subscript(m.get("Optional"), {dict}))},
                 element_serialize)
            .returns(dict);
    });
    // Binds a second module name to the class just defined.
    m.alias("OptimisationResultElement", "OptimizationResultElement");

    rt::def_class(
        m, "OptimizationResult", {m.get("_ButtonResult")},
        "Output of the method of an OptimizationButton: candidate designs shown in the editor as a table, one\n"
        "row per element in the order of the list, with a column for each chosen input parameter and for each\n"
        "chosen analysis result; an image may be shown beside the table.\n\n"
        "Example::\n\n"
        "    results = [\n"
        "        OptimizationResultElement(params_1, {\"result1\": 10, \"result2\": 20}),\n"
        "        OptimizationResultElement(params_2, {\"result1\": 100, \"result2\": 150}),\n"
        "    ]\n"
        "    return OptimizationResult(results, [\"tab.section.field1\"], output_headers={\"result1\": \"Result 1\"})",
        [&](rt::ClassBody& c) {
            // The key that typed_payload puts the serialised payload under.
            c.attr("_type", py::str("optimization"));
            c.method("__init__",
                     {rt::arg("results").annot(rt::subscript(m.get("List"), {m.get("OptimizationResultElement")})),
                      rt::arg("result_column_names_input", py::none()).annot(rt::subscript(m.get("List"), {str})),
                      rt::arg("output_headers", py::none()).annot(dict).as_dict(),
                      rt::arg("image", py::none()).annot(m.get("ImageResult"))}, result_init)
                .doc(":param results: the designs, one table row each, in this order.\n"
                     ":param result_column_names_input: the input parameters shown as columns, each by its dotted\n"
                     "    path (e.g. \"tab.section.field1\").\n"
                     ":param output_headers: the analysis results shown as columns: result name -> column label.\n"
                     ":param image: an image shown beside the table.")
                .returns(py::none());
            c.method("_serialize", {}, result_serialize)
                .returns(rt::subscript(m.get("Dict"), {str, m.get("Any")}));
            // The read-back form of this result is the data as given.
            c.static_method("_deserialize", deserialize_params(m), data_unchanged)
                .returns(m.get("Any"));
        });
    m.alias("OptimisationResult", "OptimizationResult");
}

}  // namespace brivet::result
