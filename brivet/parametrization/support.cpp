// Load state, annotation objects and the declaration helpers.
#include "bodies.hpp"

namespace brivet::parametrization {

State& state() {
    // Kept for the life of the process: the objects must outlive module teardown.
    static State* s = new State();
    return *s;
}

py::object global(const char* name) { return rt::global(state().globals, name); }

namespace {
// Set by make_types. types() dereferences this pointer, so types() must not be called before
// make_types has run.
Types* the_types = nullptr;
}  // namespace

const Types& types() { return *the_types; }

// Builds the annotation objects from builtins and from the module's typing names. The module must
// already hold Any, Callable, Munch, Union, Optional, Tuple, VisibleType, MinMaxType and _API.
void make_types(rt::Module& m) {
    auto* t = new Types();  // lives as long as the process
    py::dict builtins = py::reinterpret_borrow<py::dict>(PyEval_GetBuiltins());
    t->str = builtins["str"];
    t->int_ = builtins["int"];
    t->float_ = builtins["float"];
    t->bool_ = builtins["bool"];
    t->dict = builtins["dict"];
    t->list = builtins["list"];
    t->tuple = builtins["tuple"];
    t->any = m.get("Any");
    t->callable = m.get("Callable");
    t->munch = m.get("Munch");
    py::object union_ = m.get("Union");
    py::object optional = m.get("Optional");
    // The params annotation is Union[dict, Munch].
    t->params = rt::subscript(union_, {t->dict, t->munch});
    t->visible = m.get("VisibleType");
    t->min_max = m.get("MinMaxType");
    t->api = m.get("_API");
    t->optional_str = optional[t->str];
    t->optional_int = optional[t->int_];
    t->optional_dict = optional[t->dict];
    t->optional_float = optional[t->float_];
    // bound_pair is Tuple[Union[float, list, None], Optional[dict]].
    t->bound_pair =
        rt::subscript(m.get("Tuple"), {rt::subscript(union_, {t->float_, t->list, py::none()}), t->optional_dict});
    // record reuses the same Optional[dict] object.
    t->record = t->optional_dict;
    // A second call deletes the previous Types, so a reference obtained from types() before that
    // call must not be used afterwards.
    delete the_types;
    the_types = t;
}

namespace decl {

// The str helpers annotate with str and add as_str(); the arg and kw helpers take any annotation,
// with an optional default.
rt::Param str(const char* name) { return rt::arg(name).annot(types().str).as_str(); }
rt::Param str(const char* name, py::object default_value) {
    return rt::arg(name, std::move(default_value)).annot(types().str).as_str();
}
rt::Param str_kw(const char* name) { return rt::kwonly(name).annot(types().str).as_str(); }
rt::Param str_kw(const char* name, py::object default_value) {
    return rt::kwonly(name, std::move(default_value)).annot(types().str).as_str();
}
rt::Param arg(const char* name, py::handle annotation) {
    return rt::arg(name).annot(py::reinterpret_borrow<py::object>(annotation));
}
rt::Param arg(const char* name, py::handle annotation, py::object default_value) {
    return rt::arg(name, std::move(default_value)).annot(py::reinterpret_borrow<py::object>(annotation));
}
rt::Param kw(const char* name, py::handle annotation) {
    return rt::kwonly(name).annot(py::reinterpret_borrow<py::object>(annotation));
}
rt::Param kw(const char* name, py::handle annotation, py::object default_value) {
    return rt::kwonly(name, std::move(default_value)).annot(py::reinterpret_borrow<py::object>(annotation));
}

// Appends b's parameters after a's, keeping the order of both.
rt::Params join(rt::Params a, rt::Params b) {
    for (rt::Param& p : b) a.push_back(std::move(p));
    return a;
}

rt::Params entity_context() {
    const Types& t = types();
    return {kw("entity_id", t.int_), str_kw("entity_name"), kw("workspace_id", t.int_)};
}

// The generation signature is name and params, then keyword-only entity_id, entity_name and
// workspace_id. With with_dynamic_array it also takes dynamic_array_name, defaulting to None.
rt::Params generation(bool with_dynamic_array) {
    rt::Params p = join({str("name"), arg("params", types().munch)}, entity_context());
    if (with_dynamic_array) p.push_back(str_kw("dynamic_array_name", py::none()));
    return p;
}

// With params_default set, params defaults to None; otherwise it is required.
rt::Params validation(bool params_default) {
    const Types& t = types();
    if (params_default) return {arg("value", t.any), arg("params", t.params, py::none())};
    return {arg("value", t.any), arg("params", t.params)};
}

rt::Params decoding() {
    const Types& t = types();
    return {arg("value", t.any), arg("workspace_id", t.int_, py::none()), arg("api", t.api, py::none())};
}

void type_string(rt::ClassBody& c, const char* text, const char* attribute) { c.attr(attribute, py::str(text)); }

// Registers a getter-only property, then fetches it back through c.get(name). That lets its fget
// be marked abstract and annotated to return str.
void abstract_property(rt::ClassBody& c, const char* name, rt::Body getter, const char* doc) {
    c.property(name, std::move(getter), nullptr, doc);
    py::object fget = c.get(name).attr("fget");
    fget.attr("__isabstractmethod__") = py::bool_(true);
    fget.attr("__annotations__")["return"] = types().str;
}

}  // namespace decl

// Raises NotImplementedError naming the called function's qualified name, for example "Foo.bar is
// not available yet".
py::object not_yet(const rt::Args& a) {
    py::object qualname = a.function().attr("__qualname__");
    PyErr_Format(PyExc_NotImplementedError, "%U is not available yet", qualname.ptr());
    rt::throw_current();
}

py::object returns_none(const rt::Args&) { return py::none(); }

}  // namespace brivet::parametrization

namespace brivet::parametrization::body {

// Raises a bare NotImplementedError with no message.
py::object raise_not_implemented(const rt::Args&) {
    PyErr_SetNone(PyExc_NotImplementedError);
    rt::throw_current();
}

}  // namespace brivet::parametrization::body
