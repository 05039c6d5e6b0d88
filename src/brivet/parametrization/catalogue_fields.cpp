// Class statements of the field base and the value fields: colour, date,
// number, integer, text, output, line break and boolean.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;
using namespace body;

namespace {

// Builds the Field base class and the value fields (colour, date, number, integer, text, output,
// line break and boolean) as classes in a runtime module. Field declares the shared constructor,
// the visibility and min/max constraint helpers, and the _validate/_generate contract. It is saved
// in shared state so that other definitions can inherit it, and five of its helpers are registered
// with remember. Each concrete field sets _type and binds its constructor and overrides to slotted
// native functions. The module must already hold ABC, Color and _removed_argument_deprecation, and
// state must hold date, Lookup, FunctionLookup, RowLookup and BoolOperator.
const char* const kFieldInit =
    ":param ui_name: this string is visible in the user interface.\n"
    ":param name: optional, where the value of this field is stored in the parameter set (overrides the attribute "
    "name as key).\n"
    ":param prefix: a prefix will be put in front of the ui_name to provide info such as a dollar sign; this is "
    "not yet working for input fields.\n"
    ":param suffix: a suffix will be put behind the ui_name to provide additional information such as units.\n"
    ":param default: value that is filled in as the default input.\n"
    ":param flex: width of the field, a value between 0 and 100 (default: 33).\n"
    ":param visible: can be used when the visibility depends on other input fields (constraint or callback).\n"
    ":param description: more information for the user, shown as a tooltip on hover (max. 200 characters).";

// The docstrings below are attached to each constructor through .doc, not passed to def_class.
const char* const kColorFieldInit =
    "::version(v14.0.0)\n\n"
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param flex: see Field.\n"
    ":param visible: see Field.\n:param description: see Field.\n\n"
    "Data: Color, None when empty.";

const char* const kDateFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param flex: see Field.\n"
    ":param visible: see Field.\n:param description: see Field.\n\n"
    "Data: datetime.date, None when empty.";

// Also the target of the "see NumberField" references in kIntegerFieldInit, since IntegerField
// inherits from NumberField.
const char* const kNumberFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param prefix: see Field.\n:param suffix: see Field.\n"
    ":param default: see Field.\n"
    ":param step: stepping interval when clicking the up and down spinner buttons.\n"
    ":param min: specifies the minimum value constraint (number, lookup or callback).\n"
    ":param max: specifies the maximum value constraint (number, lookup or callback).\n"
    ":param num_decimals: specifies the number of decimals.\n"
    ":param visible: see Field.\n:param flex: see Field.\n"
    ":param variant: alters the input visually: 'standard' (default) or 'slider' (ignored inside a table).\n"
    ":param description: see Field.\n\n"
    "Data: integer or float, None when empty.";

const char* const kIntegerFieldInit =
    ":param ui_name: see NumberField.\n:param name: see NumberField.\n:param prefix: see NumberField.\n"
    ":param suffix: see NumberField.\n:param default: see NumberField.\n:param step: see NumberField.\n"
    ":param min: see NumberField.\n:param max: see NumberField.\n:param visible: see NumberField.\n"
    ":param flex: see NumberField.\n:param description: see NumberField.\n\n"
    "Data: integer, None when empty.";

const char* const kTextFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param prefix: see Field.\n:param suffix: see Field.\n"
    ":param default: see Field.\n:param visible: see Field.\n:param flex: see Field.\n"
    ":param description: see Field.\n\n"
    "Data: string, the empty string when empty.";

// Describes the same value kinds that output_value admits in the OutputField constructor
// annotation.
const char* const kOutputFieldInit =
    ":param ui_name: see Field.\n"
    ":param value: value to be presented in the interface, hard-coded or calculated: a number or string, a Lookup "
    "of another field, a FunctionLookup, a BoolOperator, or a callback that is called with the parameter set and "
    "the job's keyword arguments (entity_id, ...) and returns the value.\n"
    ":param prefix: see Field.\n:param suffix: see Field.\n:param visible: see Field.\n:param flex: see Field.\n"
    ":param description: see Field.\n\n"
    "Data: not present in the parameter set.";

// LineBreak.__init__ takes no arguments, so this text is the whole of its documentation.
const char* const kLineBreakInit =
    "Forces the next input field onto a new row of the editor, for a cleaner layout; place it between two fields "
    "as an attribute of its own.";

// always_available is marked deprecated here to match the decorator applied to
// BooleanField.__init__.
const char* const kBooleanFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param flex: see Field.\n:param always_available: deprecated.\n:param description: see Field.\n\n"
    "Data: False or True.";

}  // namespace

// Must run before define_entity_fields, which inherits from the s.Field it sets.
void define_value_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object color = m.get("Color");
    py::object date = s.date;
    // A visibility result is either one bool or a list of bools, the latter one per row of a
    // dynamic array.
    py::object visibility = Union({b.bool_, List(b.bool_)});

    // Every constructor argument is keyword-only and all but ui_name default to None, with visible
    // defaulting to True.
    s.Field = rt::def_class(m, "Field", {m.get("ABC")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str_kw("ui_name"), str_kw("name", Py_None), str_kw("prefix", Py_None), str_kw("suffix", Py_None),
                  kw("default", t.any, Py_None), kw("flex", b.int_, Py_None), kw("visible", t.visible, Py_True),
                  str_kw("description", Py_None)},
                 rt::slotted<FieldInit>(field_init))
            .doc(kFieldInit);
        c.property("_type", returns_none, nullptr, "Type of the field required by the frontend.")
            .returns(b.str)
            .abstract();
        // dynamic_array_name defaults to None here and in _get_min_max. The result pairs the
        // visibility with None or an error dict, instead of raising.
        c.class_method("_handle_visible_constraint",
                       join({arg("constraint", t.visible), arg("params", t.munch),
                             str("dynamic_array_name", Py_None)},
                            entity_context()),
                       rt::slotted<ClassConstraint>(field_handle_visible_constraint))
            .returns(Tuple({Optional(visibility), t.optional_dict}))
            .doc("Visible constraint handler.\n\n"
                 ":returns: (visible, exception), the exception None or a dict with 'origin' ('visible') and "
                 "'message' (the message of a user error, else None).");
        // Unlike the handler, dynamic_array_name has no default here, so callers must pass it,
        // even as None.
        c.class_method("_get_visibility",
                       join({arg("visible", t.visible), arg("params", t.munch),
                             arg("dynamic_array_name", t.optional_str)},
                            entity_context()),
                       rt::slotted<GetVisibility>(field_get_visibility))
            .returns(visibility)
            .doc("Visibility of the field: a bool, or one bool per row of the dynamic array named.");
        // A static method, so it receives only the operand, the parameters and the entity context,
        // and not the class.
        c.static_method("_get_valid_visible_evaluation",
                        join({arg("operand", t.visible), arg("params", t.munch)}, entity_context()),
                        rt::slotted<OperandEvaluation>(field_get_valid_visible_evaluation))
            .returns(visibility)
            .doc("Evaluates a visibility constraint; type errors and parameters that are not found (a constraint "
                 "that is used incorrectly) are caught.");
        // The constraint may be None, and so may the result. A list result carries one bound per
        // dynamic array row.
        c.class_method("_get_min_max",
                       join({arg("constraint", Optional(t.min_max)), arg("params", t.munch),
                             str("dynamic_array_name", Py_None)},
                            entity_context()),
                       rt::slotted<ClassConstraint>(field_get_min_max))
            .returns(Optional(Union({b.float_, b.list})))
            .doc("A bound of the field: a number, or one number per row of the dynamic array named.");
        // Accepts Lookup, FunctionLookup, RowLookup or a callable as the operand, and yields one
        // optional float, never a list.
        c.static_method("_get_valid_min_max_evaluation",
                        join({arg("operand", Union({s.Lookup, s.FunctionLookup, s.RowLookup, t.callable})),
                              arg("params", t.munch)},
                             entity_context()),
                        rt::slotted<OperandEvaluation>(field_get_valid_min_max_evaluation))
            .returns(t.optional_float)
            .doc("Evaluates a bound constraint; parameters that are not found are caught.");
        // valid_params is passed as a dict (as_dict), and the result may be a dict or a list.
        c.method("_validate",
                 {str("name"), arg("params", t.params), arg("valid_params", b.dict).as_dict(),
                  str("dynamic_array_name", Py_None)},
                 rt::slotted<FieldValidate>(field_validate))
            .returns(Union({b.dict, b.list}))
            .doc("Looks the value up under `name`, checks it with `_specific_validation` and returns `valid_params` "
                 "extended with it.");
        // Bound to returns_none but marked abstract. Subclasses that accept any value, such as
        // ColorField and DateField, override it again with returns_none.
        c.method("_specific_validation", validation(false), returns_none)
            .returns(py::none())
            .doc("Field-specific check of a value: returns nothing when valid, raises otherwise.")
            .abstract();
        c.method("_generate_entity_type", {str("name")}, returns_none).returns(b.dict).abstract();
        c.method("_generate", generation(true), returns_none)
            .returns(t.generated_content)
            .doc("Generate the field.")
            .abstract();
        // Not abstract, unlike _generate: it is the concrete default generation bound to
        // field_default_generate.
        c.method("_default_generate", generation(true), rt::slotted<Generate>(field_default_generate))
            .returns(b.dict)
            .doc("Default generation of a field.");
    });
    // Registers these five members of Field under their Member keys.
    // NumberField.validate_parameters is registered the same way after its class is built.
    for (Member member : {Member::handle_visible_constraint, Member::get_visibility,
                          Member::get_valid_visible_evaluation, Member::get_min_max,
                          Member::get_valid_min_max_evaluation})
        remember(member, s.Field);

    // ColorField and DateField share date_color_field_init; only the annotation of `default` and
    // the codecs differ. Neither constructor takes prefix or suffix.
    rt::def_class(m, "ColorField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("color"));
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), kw("default", color, Py_None), kw("flex", b.int_, Py_None),
                  kw("visible", t.visible, Py_True), str_kw("description", Py_None)},
                 rt::slotted<DateColorFieldInit>(date_color_field_init))
            .doc(kColorFieldInit);
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(color_field_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default)).returns(b.dict);
        // A Color serializes to a dict of str to int and deserializes to Optional(Color).
        c.static_method("_serialize_param", {arg("value", color)}, rt::slotted<Encode>(color_field_serialize_param))
            .returns(Dict(b.str, b.int_));
        c.static_method("_deserialize_param", decoding(), rt::slotted<Decode>(color_field_deserialize_param))
            .returns(Optional(color));
    });

    // Its values pass validation unchecked (returns_none), and conversion is left to the date
    // codecs below.
    rt::def_class(m, "DateField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("date"));
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), kw("default", date, Py_None), kw("flex", b.int_, Py_None),
                  kw("visible", t.visible, Py_True), str_kw("description", Py_None)},
                 rt::slotted<DateColorFieldInit>(date_color_field_init))
            .doc(kDateFieldInit);
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(date_field_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default)).returns(b.dict);
        // A date serializes to a str and deserializes to Optional(date).
        c.static_method("_serialize_param", {arg("value", date)}, rt::slotted<Encode>(date_field_serialize_param))
            .returns(b.str);
        c.static_method("_deserialize_param", decoding(), rt::slotted<Decode>(date_field_deserialize_param))
            .returns(Optional(date));
    });

    // Saved in shared state because IntegerField derives from it. prefix is positional and suffix
    // keyword-only. variant defaults to "standard".
    s.NumberField = rt::def_class(m, "NumberField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("number"));
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), str("prefix", Py_None), str_kw("suffix", Py_None),
                  kw("default", b.float_, Py_None), kw("step", b.float_, Py_None), kw("min", t.min_max, Py_None),
                  kw("max", t.min_max, Py_None), kw("num_decimals", b.int_, Py_None),
                  kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                  str_kw("variant", py::str("standard")), str_kw("description", Py_None)},
                 rt::slotted<NumberFieldInit>(number_field_init))
            .doc(kNumberFieldInit);
        // A no-argument check of the constructor settings, registered with remember after the
        // class is built.
        c.method("_validate_parameters", {}, rt::slotted<SelfOnly>(number_field_validate_parameters))
            .returns(py::none());
        // Passes true to validation(), as TextField and BooleanField do, while Field and the
        // entity and file fields pass false.
        c.method("_specific_validation", validation(true), rt::slotted<ValueCheck>(number_field_specific_validation))
            .returns(py::none());
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(number_field_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(true), rt::slotted<Generate>(number_field_generate))
            .returns(t.generated_content);
        // origin is keyword-only with no default, so callers must name it, unlike the single-bound
        // handlers below.
        c.method("_handle_min_max_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", Py_None), str_kw("origin")},
                      entity_context()),
                 rt::slotted<FieldHandleMinMax>(number_field_handle_min_max))
            .returns(t.bound_pair)
            .doc(handle_min_max_doc);
        // Min and max are handled by two separate slotted handlers, and each returns the same
        // bound-pair type as the combined handler.
        c.method("_handle_min_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", Py_None)}, entity_context()),
                 rt::slotted<FieldHandler>(number_field_handle_min))
            .returns(t.bound_pair)
            .doc("Min constraint handler.");
        c.method("_handle_max_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", Py_None)}, entity_context()),
                 rt::slotted<FieldHandler>(number_field_handle_max))
            .returns(t.bound_pair)
            .doc("Max constraint handler.");
    });
    remember(Member::validate_parameters, s.NumberField);

    // It changes only the constructor, with int annotations for default and step and no
    // num_decimals or variant parameters. Validation, generation and the min/max handlers come
    // from NumberField.
    rt::def_class(m, "IntegerField", {s.NumberField}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("integer"));
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), str("prefix", Py_None), str_kw("suffix", Py_None),
                  kw("default", b.int_, Py_None), kw("step", b.int_, Py_None), kw("min", t.min_max, Py_None),
                  kw("max", t.min_max, Py_None), kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                  str_kw("description", Py_None)},
                 rt::slotted<IntegerFieldInit>(integer_field_init))
            .doc(kIntegerFieldInit);
    });

    rt::def_class(m, "TextField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("text"));
        // prefix is positional and suffix keyword-only, as in NumberField.
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), str("prefix", Py_None), str_kw("suffix", Py_None),
                  str_kw("default", Py_None), kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                  str_kw("description", Py_None)},
                 rt::slotted<TextFieldInit>(text_field_init))
            .doc(kTextFieldInit);
        // TextField brings its own native check, while generation goes through
        // generate_by_default.
        c.method("_specific_validation", validation(true), rt::slotted<ValueCheck>(text_field_specific_validation))
            .returns(py::none());
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(text_field_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default))
            .returns(t.generated);
    });

    // The value kinds an OutputField can show: a fixed number or string, a BoolOperator, a lookup
    // or a callable.
    py::object output_value = Union({b.float_, b.str, s.BoolOperator, s.Lookup, s.FunctionLookup, t.callable});
    // It has no bases, so it is not a Field and inherits none of Field's constraint helpers. Its
    // _validate takes no dynamic_array_name.
    s.OutputField = rt::def_class(m, "OutputField", {}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("output"));
        c.method("__init__",
                 {str("ui_name"), kw("value", output_value, Py_None), str_kw("prefix", Py_None),
                  str_kw("suffix", Py_None), kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                  str_kw("description", Py_None)},
                 rt::slotted<OutputFieldInit>(output_field_init))
            .doc(kOutputFieldInit);
        c.method("_validate", {str("name"), arg("params", t.params), arg("valid_params", b.dict).as_dict()},
                 rt::slotted<Validate>(output_field_validate))
            .returns(b.dict);
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(output_field_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(true), rt::slotted<Generate>(output_field_generate))
            .returns(t.generated);
    });

    // It has no bases and a constructor without arguments. _validate accepts any value and returns
    // None. _generate uses generate_unevaluated, not generate_by_default.
    s.LineBreak = rt::def_class(m, "LineBreak", {}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("lineBreak"));
        c.method("__init__", {}, returns_none).returns(py::none()).doc(kLineBreakInit);
        c.method("_validate", {arg("value", t.any)}, returns_none).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(line_break_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_unevaluated))
            .returns(t.generated);
    });

    // Wraps BooleanField.__init__ so that the always_available argument is treated as removed.
    py::object removed = m.get("_removed_argument_deprecation");
    rt::def_class(m, "BooleanField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("toggle"));
        // An argument_index of 6 matches the position of always_available in the constructor below
        // when self counts as 0.
        py::object decorator = removed("always_available", py::arg("argument_index") = 6, py::arg("upgrade_id") = 88);
        // always_available still has a place in the signature, defaulting to False, so that calls
        // passing it still bind.
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), kw("default", b.bool_, Py_None),
                  kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                  kw("always_available", b.bool_, Py_False), str_kw("description", Py_None)},
                 rt::slotted<BooleanFieldInit>(boolean_field_init))
            .doc(kBooleanFieldInit)
            .decorate(decorator);
        // Booleans are checked by their own native function, boolean_field_specific_validation.
        c.method("_specific_validation", validation(true), rt::slotted<ValueCheck>(boolean_field_specific_validation))
            .returns(py::none());
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(boolean_field_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default))
            .returns(t.generated);
    });
    // Makes ToggleButton a second name in the module for the BooleanField class.
    m.alias("ToggleButton", "BooleanField");
}

}  // namespace brivet::parametrization
