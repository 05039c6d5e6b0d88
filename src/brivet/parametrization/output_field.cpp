// OutputField: a read-only value shown in the form, constant or computed from
// other fields or by an app callback.
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

BRIVET_SLOTS(OutputFieldInit, self, ui_name, value, prefix, suffix, visible, flex, description);
py::object output_field_init(rt::Slots<OutputFieldInit> a) {
    py::handle self = a[OutputFieldInit::self], ui_name = a[OutputFieldInit::ui_name],
               value = a[OutputFieldInit::value], visible = a[OutputFieldInit::visible],
               description = a[OutputFieldInit::description];
    // Only a non-None description is measured; a nonzero count from length_beyond with limit 200
    // is passed to too_many_characters together with the field's ui_name.
    if (!description.is_none())
        if (Py_ssize_t n = rt::length_beyond(description, 200))
            too_many_characters(n, 200, "description", "field", rt::str(ui_name));
    // Both visible and value may be callbacks, so both signatures are checked at construction
    // rather than when the form is generated.
    check_callback_signature(visible, ui_name);
    check_callback_signature(value, ui_name);
    rt::setattr(self, "_ui_name"_n, ui_name);
    rt::setattr(self, "_description"_n, description);
    rt::setattr(self, "_prefix"_n, a[OutputFieldInit::prefix]);
    rt::setattr(self, "_suffix"_n, a[OutputFieldInit::suffix]);
    rt::setattr(self, "_flex"_n, a[OutputFieldInit::flex]);
    rt::setattr(self, "_value"_n, value);
    rt::setattr(self, "_visible"_n, visible);
    return py::none();
}

// name fills name, parametrization_path and view alike; options starts empty and is filled with
// the value later by _generate, which reads element["options"].
py::object output_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self], name = a[SelfName::name];
    py::dict element;
    put(element, "name"_n, name);
    put(element, "description"_n, rt::getattr(self, "_description"_n));
    put(element, "parametrization_path"_n, name);
    put(element, "view"_n, name);
    put(element, "type"_n, rt::getattr(self, "_type"_n));
    put(element, "disabled"_n, py::none());
    put_attributes(element, self, {{"ui_name"_n, "_ui_name"_n}, {"prefix"_n, "_prefix"_n}, {"suffix"_n, "_suffix"_n}});
    put(element, "options"_n, py::dict());
    put(element, "flex"_n, rt::getattr(self, "_flex"_n));
    return unevaluated(element);
}

py::object output_field_generate(rt::Slots<Generate> a) {
    const State& s = state();
    Generation g(a);
    py::handle self = g.self, params = g.params;
    const Context& context = g.context;
    py::list records;
    // The returned pair holds the visibility in [0] and an optional record in [1], which is kept
    // only when truthy.
    py::tuple visibility =
        visible_constraint_of(s.Field, rt::getattr(self, "_visible"_n), params, g.array_name, context);
    if (rt::truthy(visibility[1])) records.append(visibility[1]);

    // options is the dict inside g.element, so the puts below change the element that
    // finish_generation receives.
    py::object options = rt::item(g.element, "options"_n);
    py::object value = rt::getattr(self, "_value"_n);
    PyObject* v = value.ptr();
    if (value.is_none()) {
        put(options, "value"_n, py::none());
    } else if (is_instance(value, s.BoolOperator) || is_instance(value, s.Lookup) ||
               is_instance(value, s.FunctionLookup)) {
        try {
            put(options, "value"_n, evaluate(value, params));
        } catch (py::error_already_set& e) {
            // A reference to a parameter that is not present yields value None; any other error
            // propagates.
            if (!caught(e, "_ParamNotFoundError"_n)) throw;
            put(options, "value"_n, py::none());
        }
    } else if (PyCallable_Check(v)) {
        try {
            put(options, "value"_n, call_callback(value, params, context));
        } catch (py::error_already_set& e) {
            // A failing callback does not abort generation: value becomes None and the exception
            // is kept as a record under "value".
            only_exceptions(e);
            put(options, "value"_n, py::none());
            records.append(exception_record("value", e));
        }
    } else if (PyLong_CheckExact(v) || PyFloat_CheckExact(v) || PyUnicode_CheckExact(v)) {
        put(options, "value"_n, value);
    } else if (!PyBool_Check(v)) {
        rt::raise(PyExc_NotImplementedError);
    }
    // Every record is reported, also inside a dynamic array.
    return finish_generation(self, g.element, visibility[0], records, g.name, Py_None);
}

// Visibility is evaluated with a placeholder context, so callbacks see no job context here.
py::object output_field_validate(rt::Slots<Validate> a) {
    py::handle self = a[Validate::self], name = a[Validate::name], params = a[Validate::params],
               valid_params = a[Validate::valid_params];
    py::object visible = get_valid_visible_evaluation(rt::getattr(self, "_visible"_n), params, placeholder_context());
    // A hidden output field adds nothing and returns valid_params unchanged.
    if (!rt::truthy(visible)) return py::reinterpret_borrow<py::object>(valid_params);
    py::object value = get_key(params, name);
    // A visible field must have a non-None value under name in params, otherwise raise_not_found
    // is called; the value is then copied into valid_params.
    if (value.is_none()) raise_not_found(name);
    add_key(valid_params, name, value);
    return py::reinterpret_borrow<py::object>(valid_params);
}

const char* const kOutputFieldInit =
    ":param ui_name: see Field.\n"
    ":param value: value to be presented in the interface, hard-coded or calculated: a number or string, a Lookup "
    "of another field, a FunctionLookup, a BoolOperator, or a callback that is called with the parameter set and "
    "the job's keyword arguments (entity_id, ...) and returns the value.\n"
    ":param prefix: see Field.\n:param suffix: see Field.\n:param visible: see Field.\n:param flex: see Field.\n"
    ":param description: see Field.\n\n"
    "Data: not present in the parameter set.";

}  // namespace

void define_output_field(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();

    py::object output_value =
        rt::subscript(t.Union, {b.float_, b.str, s.BoolOperator, s.Lookup, s.FunctionLookup, t.callable});
    s.OutputField = rt::def_class(m, "OutputField", {}, nullptr, [&](rt::ClassBody& c) {
        // Read back as self._type by _generate_entity_type for the element's "type" entry.
        c.attr("_type", py::str("output"));
        c.method(
             "__init__",
             {str("ui_name"), kw("value", output_value, Py_None), str_kw("prefix", Py_None), str_kw("suffix", Py_None),
              kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None), str_kw("description", Py_None)},
             output_field_init)
            .doc(kOutputFieldInit);
        // valid_params is the dict that _validate adds to and returns.
        c.method("_validate", {str("name"), arg("params", t.params), arg("valid_params", b.dict).as_dict()},
                 output_field_validate)
            .returns(b.dict);
        c.method("_generate_entity_type", {str("name")}, output_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), output_field_generate).returns(t.generated);
    });
}

}  // namespace brivet::parametrization
