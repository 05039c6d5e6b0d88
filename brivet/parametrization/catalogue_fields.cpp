// Class statements of the field base and the value fields: colour, date,
// number, integer, text, output, line break and boolean.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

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

const char* const kColorFieldInit =
    "::version(v14.0.0)\n\n"
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param flex: see Field.\n"
    ":param visible: see Field.\n:param description: see Field.\n\n"
    "Data: Color, None when empty.";

const char* const kDateFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param flex: see Field.\n"
    ":param visible: see Field.\n:param description: see Field.\n\n"
    "Data: datetime.date, None when empty.";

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

const char* const kOutputFieldInit =
    ":param ui_name: see Field.\n"
    ":param value: value to be presented in the interface, hard-coded or calculated: a number or string, a Lookup "
    "of another field, a FunctionLookup, a BoolOperator, or a callback that is called with the parameter set and "
    "the job's keyword arguments (entity_id, ...) and returns the value.\n"
    ":param prefix: see Field.\n:param suffix: see Field.\n:param visible: see Field.\n:param flex: see Field.\n"
    ":param description: see Field.\n\n"
    "Data: not present in the parameter set.";

const char* const kLineBreakInit =
    "Forces the next input field onto a new row of the editor, for a cleaner layout; place it between two fields "
    "as an attribute of its own.";

const char* const kBooleanFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param flex: see Field.\n:param always_available: deprecated.\n:param description: see Field.\n\n"
    "Data: False or True.";

const char* const kHandleMinMax =
    "Min / max constraint handler.\n\n"
    ":returns: (constraint, exception), the exception None or a dict with 'origin' ('min' or 'max') and "
    "'message' (the message of a user error, else None).";

}  // namespace

// Assigns s.Field, s.NumberField, s.OutputField and s.LineBreak, which later declarations such as
// declare_entity_fields use as bases. It reads s.Lookup, s.FunctionLookup, s.RowLookup and
// s.BoolOperator, so those must be set before this runs.
void declare_value_fields(rt::Module& m) {
    using namespace decl;
    const Types& t = types();
    State& s = state();
    py::object ABC = m.get("ABC");
    py::object none = py::none();
    py::object yes = py::bool_(true);
    py::object union_ = m.get("Union");
    py::object optional = m.get("Optional");
    py::object list_ = m.get("List");
    py::object dict_of = m.get("Dict");
    py::object color = m.get("Color");
    py::object date = m.get("datetime").attr("date");
    // A visibility is None, one bool, or a list with one bool per dynamic-array row.
    // visibility_pair is the (visible, exception) tuple that _handle_visible_constraint returns.
    py::object visible_result = optional[union_[py::make_tuple(t.bool_, list_[t.bool_])]];
    py::object visibility_pair = m.get("Tuple")[py::make_tuple(visible_result, t.optional_dict)];
    // Annotation of generation results that map a string to either a dict or a list.
    py::object generate_result = dict_of[py::make_tuple(t.str, union_[py::make_tuple(t.dict, t.list)])];

    // Abstract base of the value fields. The constraint helpers are class or static methods, so
    // they run without an instance; buttons pass this class to visible_constraint_of.
    s.Field = rt::def_class(m, "Field", {ABC}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str_kw("ui_name"), str_kw("name", none), str_kw("prefix", none), str_kw("suffix", none),
                  kw("default", t.any, none), kw("flex", t.int_, none), kw("visible", t.visible, yes),
                  str_kw("description", none)},
                 body::field_init)
            .doc(kFieldInit);
        abstract_property(c, "_type", returns_none, "Type of the field required by the frontend.");
        // The entity context parameters from entity_context() are appended after the handler's own
        // parameters, here and in the other constraint helpers.
        c.class_method("_handle_visible_constraint",
                       join({arg("constraint", t.visible), arg("params", t.munch),
                             str("dynamic_array_name", none)},
                            entity_context()),
                       body::field_handle_visible_constraint)
            .returns(visibility_pair)
            .doc("Visible constraint handler.\n\n"
                 ":returns: (visible, exception), the exception None or a dict with 'origin' ('visible') and "
                 "'message' (the message of a user error, else None).");
        c.class_method("_get_visibility",
                       join({arg("visible", t.visible), arg("params", t.munch),
                             arg("dynamic_array_name", t.optional_str)},
                            entity_context()),
                       body::field_get_visibility)
            .returns(union_[py::make_tuple(t.bool_, list_[t.bool_])])
            .doc("Visibility of the field: a bool, or one bool per row of the dynamic array named.");
        c.static_method("_get_valid_visible_evaluation",
                        join({arg("operand", t.visible), arg("params", t.munch)}, entity_context()),
                        body::field_get_valid_visible_evaluation)
            .returns(union_[py::make_tuple(t.bool_, list_[t.bool_])])
            .doc("Evaluates a visibility constraint; type errors and parameters that are not found (a constraint "
                 "that is used incorrectly) are caught.");
        // The operand may be a number, a Lookup, a FunctionLookup, a RowLookup or a callable. A
        // bound resolved per row of a dynamic array comes back as a list.
        c.class_method("_get_min_max",
                       join({arg("constraint", optional[t.min_max]), arg("params", t.munch),
                             str("dynamic_array_name", none)},
                            entity_context()),
                       body::field_get_min_max)
            .returns(optional[union_[py::make_tuple(t.float_, t.list)]])
            .doc("A bound of the field: a number, or one number per row of the dynamic array named.");
        c.static_method("_get_valid_min_max_evaluation",
                        join({arg("operand", union_[py::make_tuple(s.Lookup, s.FunctionLookup, s.RowLookup,
                                                                   t.callable)]),
                              arg("params", t.munch)},
                             entity_context()),
                        body::field_get_valid_min_max_evaluation)
            .returns(t.optional_float)
            .doc("Evaluates a bound constraint; parameters that are not found are caught.");
        // valid_params is marked with as_dict(). dynamic_array_name defaults to None for a field
        // outside a dynamic array.
        c.method("_validate",
                 {str("name"), arg("params", t.params), arg("valid_params", t.dict).as_dict(),
                  str("dynamic_array_name", none)},
                 body::field_validate)
            .returns(union_[py::make_tuple(t.dict, t.list)])
            .doc("Looks the value up under `name`, checks it with `_specific_validation` and returns `valid_params` "
                 "extended with it.");
        // Abstract, with returns_none as a placeholder body. Subclasses override it, and so do
        // _generate_entity_type and _generate below.
        c.method("_specific_validation", validation(false), returns_none)
            .returns(none)
            .doc("Field-specific check of a value: returns nothing when valid, raises otherwise.")
            .abstract();
        c.method("_generate_entity_type", {str("name")}, returns_none).returns(t.dict).abstract();
        c.method("_generate", generation(true), returns_none)
            .returns(generate_result)
            .doc("Generate the field.")
            .abstract();
        // Unlike _generate, this has a real body, so subclasses can use it for their default
        // generation.
        c.method("_default_generate", generation(true), body::field_default_generate)
            .returns(t.dict)
            .doc("Default generation of a field.");
    });
    // Registers exactly these five class-level helpers against Field. This has to run after
    // def_class returns, because s.Field is only assigned then.
    for (Member member : {Member::handle_visible_constraint, Member::get_visibility,
                          Member::get_valid_visible_evaluation, Member::get_min_max,
                          Member::get_valid_min_max_evaluation})
        remember(member, s.Field);

    // The colour value is encoded as Dict[str, int] and decoded to Optional[Color].
    rt::def_class(m, "ColorField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "color");
        c.method("__init__",
                 {str("ui_name"), str("name", none), kw("default", color, none), kw("flex", t.int_, none),
                  kw("visible", t.visible, yes), str_kw("description", none)},
                 body::color_field_init)
            .doc(kColorFieldInit);
        c.method("_specific_validation", validation(false), body::color_field_specific_validation).returns(none);
        c.method("_generate_entity_type", {str("name")}, body::color_field_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::generate_by_default).returns(t.dict);
        c.static_method("_serialize_param", {arg("value", color)}, body::color_field_serialize_param)
            .returns(dict_of[py::make_tuple(t.str, t.int_)]);
        c.static_method("_deserialize_param", decoding(), body::color_field_deserialize_param)
            .returns(optional[color]);
    });

    // The date is encoded as a str and decoded to Optional[datetime.date].
    rt::def_class(m, "DateField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "date");
        c.method("__init__",
                 {str("ui_name"), str("name", none), kw("default", date, none), kw("flex", t.int_, none),
                  kw("visible", t.visible, yes), str_kw("description", none)},
                 body::date_field_init)
            .doc(kDateFieldInit);
        c.method("_specific_validation", validation(false), body::date_field_specific_validation).returns(none);
        c.method("_generate_entity_type", {str("name")}, body::date_field_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::generate_by_default).returns(t.dict);
        c.static_method("_serialize_param", {arg("value", date)}, body::date_field_serialize_param).returns(t.str);
        c.static_method("_deserialize_param", decoding(), body::date_field_deserialize_param)
            .returns(optional[date]);
    });

    // Kept in state as s.NumberField, so IntegerField can derive from it. It passes true to
    // validation(), as TextField and BooleanField do, whereas colour and date pass false.
    s.NumberField = rt::def_class(m, "NumberField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "number");
        c.method("__init__",
                 {str("ui_name"), str("name", none), str("prefix", none), str_kw("suffix", none),
                  kw("default", t.float_, none), kw("step", t.float_, none), kw("min", t.min_max, none),
                  kw("max", t.min_max, none), kw("num_decimals", t.int_, none), kw("visible", t.visible, yes),
                  kw("flex", t.int_, none), str_kw("variant", py::str("standard")), str_kw("description", none)},
                 body::number_field_init)
            .doc(kNumberFieldInit);
        c.method("_validate_parameters", {}, body::number_field_validate_parameters).returns(none);
        c.method("_specific_validation", validation(true), body::number_field_specific_validation).returns(none);
        c.method("_generate_entity_type", {str("name")}, body::number_field_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::number_field_generate).returns(generate_result);
        // General bound handler. origin names which bound is handled; per kHandleMinMax it appears
        // as 'min' or 'max' in the exception record.
        c.method("_handle_min_max_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", none), str_kw("origin")},
                      entity_context()),
                 body::number_field_handle_min_max)
            .returns(t.bound_pair)
            .doc(kHandleMinMax);
        c.method("_handle_min_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", none)}, entity_context()),
                 body::number_field_handle_min)
            .returns(t.bound_pair)
            .doc("Min constraint handler.");
        c.method("_handle_max_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", none)}, entity_context()),
                 body::number_field_handle_max)
            .returns(t.bound_pair)
            .doc("Max constraint handler.");
    });
    // Registered after the class exists, as with Field's helpers above.
    remember(Member::validate_parameters, s.NumberField);

    // Only __init__ is overridden: default and step are typed int, and there is no num_decimals or
    // variant parameter. Validation, generation and the bound handlers come from NumberField.
    rt::def_class(m, "IntegerField", {s.NumberField}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "integer");
        c.method("__init__",
                 {str("ui_name"), str("name", none), str("prefix", none), str_kw("suffix", none),
                  kw("default", t.int_, none), kw("step", t.int_, none), kw("min", t.min_max, none),
                  kw("max", t.min_max, none), kw("visible", t.visible, yes), kw("flex", t.int_, none),
                  str_kw("description", none)},
                 body::integer_field_init)
            .doc(kIntegerFieldInit);
    });

    rt::def_class(m, "TextField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "text");
        c.method("__init__",
                 {str("ui_name"), str("name", none), str("prefix", none), str_kw("suffix", none),
                  str_kw("default", none), kw("visible", t.visible, yes), kw("flex", t.int_, none),
                  str_kw("description", none)},
                 body::text_field_init)
            .doc(kTextFieldInit);
        c.method("_specific_validation", validation(true), body::text_field_specific_validation).returns(none);
        c.method("_generate_entity_type", {str("name")}, body::text_field_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::generate_by_default)
            .returns(dict_of[py::make_tuple(t.str, t.any)]);
    });

    // The allowed value kinds of an output field, matching kOutputFieldInit.
    py::object output_value =
        union_[py::make_tuple(t.float_, t.str, s.BoolOperator, s.Lookup, s.FunctionLookup, t.callable)];
    // Declared with no bases, so it does not inherit Field's visibility and bound helpers. Its
    // _validate takes no dynamic_array_name.
    s.OutputField = rt::def_class(m, "OutputField", {}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "output");
        c.method("__init__",
                 {str("ui_name"), kw("value", output_value, none), str_kw("prefix", none), str_kw("suffix", none),
                  kw("visible", t.visible, yes), kw("flex", t.int_, none), str_kw("description", none)},
                 body::output_field_init)
            .doc(kOutputFieldInit);
        c.method("_validate", {str("name"), arg("params", t.params), arg("valid_params", t.dict).as_dict()},
                 body::output_field_validate)
            .returns(t.dict);
        c.method("_generate_entity_type", {str("name")}, body::output_field_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::output_field_generate)
            .returns(dict_of[py::make_tuple(t.str, t.any)]);
    });

    // No bases, and __init__ and _validate are bound to returns_none. _validate takes a single
    // value, not Field's name and params.
    s.LineBreak = rt::def_class(m, "LineBreak", {}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "lineBreak");
        c.method("__init__", {}, returns_none).returns(none).doc(kLineBreakInit);
        c.method("_validate", {arg("value", t.any)}, returns_none).returns(none);
        c.method("_generate_entity_type", {str("name")}, body::line_break_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::line_break_generate)
            .returns(dict_of[py::make_tuple(t.str, t.any)]);
    });

    py::object removed = m.get("_removed_argument_deprecation");
    rt::def_class(m, "BooleanField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "toggle");
        // argument_index 6 matches always_available's place when self is counted as position 0:
        // self, ui_name, name, default, visible, flex, always_available.
        py::object decorator = removed("always_available", py::arg("argument_index") = 6, py::arg("upgrade_id") = 88);
        c.method("__init__",
                 {str("ui_name"), str("name", none), kw("default", t.bool_, none), kw("visible", t.visible, yes),
                  kw("flex", t.int_, none), kw("always_available", t.bool_, py::bool_(false)),
                  str_kw("description", none)},
                 body::boolean_field_init)
            .doc(kBooleanFieldInit)
            .decorate(decorator);
        c.method("_specific_validation", validation(true), body::boolean_field_specific_validation).returns(none);
        c.method("_generate_entity_type", {str("name")}, body::boolean_field_generate_entity_type)
            .returns(t.dict);
        c.method("_generate", generation(true), body::generate_by_default)
            .returns(dict_of[py::make_tuple(t.str, t.any)]);
    });
    // ToggleButton is registered as a second name for BooleanField.
    m.alias("ToggleButton", "BooleanField");
}

}  // namespace brivet::parametrization
