// Load state, annotation objects and the declaration helpers.
#include "form.hpp"

namespace brivet::parametrization {

State& state() {
    // Kept for the life of the process: the objects must outlive module teardown.
    static State* s = new State();
    // The State is allocated once and never deleted, so references returned here stay valid during
    // interpreter shutdown.
    return *s;
}

namespace {
// It stays null until prepare_types runs.
Types* the_types = nullptr;
}  // namespace

// Precondition: prepare_types must have been called, or this dereferences a null pointer.
const Types& types() { return *the_types; }

// Every annotation object is looked up in the module m, so m must already define Any, Munch, _API,
// VisibleType, MinMaxType and the typing names before this runs.
void prepare_types(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    auto* t = new Types();  // lives as long as the process
    t->any = m.get("Any");
    t->callable = m.get("Callable");
    t->munch = m.get("Munch");
    t->api = m.get("_API");
    t->Union = m.get("Union");
    t->Optional = m.get("Optional");
    t->List = m.get("List");
    t->Dict = m.get("Dict");
    t->Tuple = m.get("Tuple");
    t->Sequence = m.get("Sequence");
    // Parameter sets are annotated Union[dict, Munch].
    t->params = rt::subscript(t->Union, {b.dict, t->munch});
    t->visible = m.get("VisibleType");
    t->min_max = m.get("MinMaxType");
    t->optional_str = rt::subscript(t->Optional, {b.str});
    t->optional_int = rt::subscript(t->Optional, {b.int_});
    t->optional_dict = rt::subscript(t->Optional, {b.dict});
    t->optional_float = rt::subscript(t->Optional, {b.float_});
    t->bound_pair =
        rt::subscript(t->Tuple, {rt::subscript(t->Union, {b.float_, b.list, py::none()}), t->optional_dict});
    t->generated = rt::subscript(t->Dict, {b.str, t->any});
    t->generated_content = rt::subscript(t->Dict, {b.str, rt::subscript(t->Union, {b.dict, b.list})});
    // The new table is fully built before it is swapped in, and the table it replaces is freed, so
    // references from earlier types() calls must not be kept across a second call.
    delete the_types;
    the_types = t;
}

namespace decl {

namespace {
// The borrow adds a reference, so the Param owns its default or annotation independently of the
// caller's handle.
py::object held(py::handle value) { return py::reinterpret_borrow<py::object>(value); }
}  // namespace

rt::Param str(const char* name) { return rt::arg(name).annot(rt::builtins().str).as_str(); }
rt::Param str(const char* name, py::handle default_value) {
    return rt::arg(name, held(default_value)).annot(rt::builtins().str).as_str();
}
rt::Param str_kw(const char* name) { return rt::kwonly(name).annot(rt::builtins().str).as_str(); }
rt::Param str_kw(const char* name, py::handle default_value) {
    return rt::kwonly(name, held(default_value)).annot(rt::builtins().str).as_str();
}
rt::Param arg(const char* name, py::handle annotation) { return rt::arg(name).annot(held(annotation)); }
rt::Param arg(const char* name, py::handle annotation, py::handle default_value) {
    return rt::arg(name, held(default_value)).annot(held(annotation));
}
rt::Param kw(const char* name, py::handle annotation) { return rt::kwonly(name).annot(held(annotation)); }
rt::Param kw(const char* name, py::handle annotation, py::handle default_value) {
    return rt::kwonly(name, held(default_value)).annot(held(annotation));
}

rt::Params join(rt::Params a, rt::Params b) {
    // The parameters of b are moved onto the end of a, so the order is all of a followed by all of
    // b.
    for (rt::Param& p : b) a.push_back(std::move(p));
    return a;
}

rt::Params entity_context() {
    const rt::Builtins& b = rt::builtins();
    // These three are keyword-only: entity_id and workspace_id are ints and entity_name is a str.
    return {kw("entity_id", b.int_), str_kw("entity_name"), kw("workspace_id", b.int_)};
}

rt::Params generation(bool with_dynamic_array) {
    // The resulting order is name, params (annotated Munch), then the keyword-only entity context.
    rt::Params p = join({str("name"), arg("params", types().munch)}, entity_context());
    // dynamic_array_name is a keyword-only str that defaults to None, and it is added last.
    if (with_dynamic_array) p.push_back(str_kw("dynamic_array_name", Py_None));
    return p;
}

rt::Params validation(bool params_default) {
    const Types& t = types();
    // With params_default, params becomes optional with a default of None; value is always typed
    // Any.
    if (params_default) return {arg("value", t.any), arg("params", t.params, Py_None)};
    return {arg("value", t.any), arg("params", t.params)};
}

rt::Params decoding() {
    const Types& t = types();
    // workspace_id and api are positional but optional, each defaulting to None.
    return {arg("value", t.any), arg("workspace_id", rt::builtins().int_, Py_None), arg("api", t.api, Py_None)};
}

rt::Params geo_init(py::handle default_annotation) {
    // Only ui_name is positional; name, default, visible (default True) and description are
    // keyword-only.
    return {str("ui_name"), str_kw("name", Py_None), kw("default", default_annotation, Py_None),
            kw("visible", types().visible, Py_True), str_kw("description", Py_None)};
}

const char* const select_type_doc = "Type of select field required for frontend.";

const char* const handle_min_max_doc =
    "Min / max constraint handler.\n\n"
    ":returns: (constraint, exception), the exception None or a dict with 'origin' ('min' or 'max') and "
    "'message' (the message of a user error, else None).";

}  // namespace decl

// This shared implementation lets a declared method accept any arguments and return None.
py::object returns_none(const rt::Args&) { return py::none(); }

}  // namespace brivet::parametrization
