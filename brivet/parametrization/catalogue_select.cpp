// Class statements of the selection fields and of the option list element.
#include "bodies.hpp"

namespace brivet::parametrization {

namespace {

const char* const kSelectFieldBase = " Base-class for fields with distinct choices. ";

// Class docstring for OptionField; its options and default are documented separately in
// kOptionFieldInit.
const char* const kOptionField =
    "Present dropdown of options for the user to select one; when there is only one option, it is selected "
    "automatically. For several choices see MultiSelectField.\n\n"
    "Example usage::\n\n"
    "    field = OptionField(\"Available options\", options=[\"Option 1\", \"Option 2\"], default=\"Option 1\")\n\n"
    "Or, with values that differ from the labels::\n\n"
    "    _options = [OptionListElement(\"option_1\", \"Option 1\"), OptionListElement(\"option_2\", \"Option 2\")]\n"
    "    field = OptionField(\"Available options\", options=_options, default=\"option_1\")";

const char* const kOptionFieldInit =
    ":param ui_name: see Field.\n"
    ":param options: Options should be defined as a list of numbers, strings, or OptionListElement objects. A "
    "callback gives dynamic options.\n"
    ":param name: see Field.\n:param prefix: see Field.\n:param suffix: see Field.\n"
    ":param default: value of the option selected initially (with OptionListElement options the element's "
    "value, not its label).\n"
    ":param visible: see Field.\n:param flex: see Field.\n:param description: see Field.\n"
    ":param variant: alters the input visually: 'standard' (default dropdown), 'radio' (radio buttons placed "
    "vertically) or 'radio-inline' (radio buttons placed horizontally); the radio variants are ignored inside a "
    "table.\n"
    ":param autoselect_single_option: True to always select automatically when a single option is provided, for "
    "static and dynamic options alike. With dynamic options and a possible single option, the selected option may "
    "change without the user being aware of it.\n\n"
    "Data: the value of the chosen option (integer, float or string), None when nothing is chosen.";

const char* const kMultiSelectField =
    "Present dropdown of options for the user to select zero or more; a single option is not selected "
    "automatically.\n\n"
    "Example usage::\n\n"
    "    field = MultiSelectField(\"Available options\", options=[\"Option 1\", \"Option 2\"],\n"
    "                             default=[\"Option 1\", \"Option 2\"])\n\n"
    "Or, with values that differ from the labels::\n\n"
    "    _options = [OptionListElement(\"option_1\", \"Option 1\"), OptionListElement(\"option_2\", \"Option 2\")]\n"
    "    field = MultiSelectField(\"Available options\", options=_options, default=[\"option_1\", \"option_2\"])";

const char* const kMultiSelectFieldInit =
    ":param ui_name: see Field.\n"
    ":param options: Options should be defined as a list of numbers, strings, or OptionListElement objects. A "
    "callback gives dynamic options.\n"
    ":param name: see Field.\n:param prefix: see Field.\n:param suffix: see Field.\n"
    ":param default: list of the values of the options selected initially.\n"
    ":param visible: see Field.\n:param flex: see Field.\n:param description: see Field.\n\n"
    "Data: a list of the values of the chosen options, the empty list when nothing is chosen.";

const char* const kAutocompleteField =
    "Similar to OptionField, except for two differences: the user can type to search for an option, and a single "
    "option is not preselected.\n\n"
    "Example usage::\n\n"
    "    field = AutocompleteField(\"Available options\", options=[\"Option 1\", \"Option 2\"], "
    "default=\"Option 1\")\n\n"
    "Or, with values that differ from the labels::\n\n"
    "    _options = [OptionListElement(\"option_1\", \"Option 1\"), OptionListElement(\"option_2\", \"Option 2\")]\n"
    "    field = AutocompleteField(\"Available options\", options=_options, default=\"option_1\")";

const char* const kAutocompleteFieldInit =
    ":param ui_name: see Field.\n"
    ":param options: Options should be defined as a list of numbers, strings, or OptionListElement objects. A "
    "callback gives dynamic options.\n"
    ":param name: see Field.\n:param prefix: see Field.\n:param suffix: see Field.\n"
    ":param default: value of the option selected initially.\n"
    ":param visible: see Field.\n:param flex: see Field.\n:param description: see Field.\n\n"
    "Data: the value of the chosen option (integer, float or string), None when nothing is chosen.";

const char* const kOptionListElementInit =
    ":param value: The identifier which is used to store and retrieve chosen option.\n"
    ":param label: The identifier which is shown to the user. If no label is specified, the value is cast to a "
    "string (value 'apple' gives label 'apple', value 33 gives label '33').\n"
    ":param visible: Determines whether option is visible. Will mostly be used with Constraint.";

}  // namespace

// Declares the _SelectField base and its three public subclasses, building the type annotations
// once and sharing them. It reads Field from state and stores SelectField and OptionField back, so
// later declarations that take those from state must run after this.
void declare_select_fields(rt::Module& m) {
    using namespace decl;
    const Types& t = types();
    State& s = state();
    py::object none = py::none();
    py::object yes = py::bool_(true);
    py::object union_ = m.get("Union");
    py::object list_ = m.get("List");
    py::object optional = m.get("Optional");
    // One option is a number, a string or an OptionListElement. The last is named by string
    // because that class is declared separately, in declare_option_list_element.
    py::object option = union_[py::make_tuple(t.float_, t.str, py::str("OptionListElement"))];
    // options is either a list of such options or a callable, which gives dynamic options.
    py::object options = union_[py::make_tuple(list_[option], t.callable)];
    // single is the default annotation for one-choice fields, and many, a list of it, is the
    // default annotation for MultiSelectField.
    py::object single = union_[py::make_tuple(t.float_, t.str)];
    py::object many = list_[single];
    // The base __init__ accepts either form of default, Optional[Union[List[...], float, str]],
    // since it serves all three subclasses.
    py::object any_default = optional[union_[py::make_tuple(many, t.float_, t.str)]];

    // Abstract base deriving from Field and ABC, kept in state as s.SelectField. Its __init__
    // carries a multiple flag (default True) that none of the public constructor signatures built
    // below include.
    s.SelectField = rt::def_class(m, "_SelectField", {s.Field, m.get("ABC")}, kSelectFieldBase, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str_kw("ui_name"), kw("name", t.optional_str), kw("prefix", t.optional_str),
                  kw("suffix", t.optional_str), kw("options", options), kw("default", any_default),
                  kw("flex", t.optional_int), kw("visible", t.visible), kw("multiple", t.bool_, yes),
                  str_kw("description", none)},
                 body::select_field_init);
        // Abstract _type; subclasses set it through type_string.
        abstract_property(c, "_type", returns_none, " Type of select field required for frontend. ");
        // _generate_entity_type and _generate are defined once here; among the subclasses below,
        // only OptionField overrides _generate_entity_type.
        c.method("_generate_entity_type", {str("name")}, body::select_field_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::select_field_generate)
            .returns(m.get("Dict")[py::make_tuple(t.str, t.any)]);
        c.method("_specific_validation", validation(true), body::select_field_specific_validation).returns(none);
        // Static, so it can check an option list without an instance. Its return annotation is a
        // list of OptionListElement, whereas the input may also hold plain numbers and strings.
        c.static_method("_sanitize_and_check_options", {arg("options", list_[option]), str("field_name", py::str(""))},
                        body::select_field_sanitize_and_check_options)
            .returns(list_[py::str("OptionListElement")])
            .doc("Checks the options and strips double values: of options with equal values only the first stays, "
                 "the others are stripped with a warning. Mixed value types are allowed but also raise a warning.");
        // The parameter list joins params and dynamic_array_name with the shared entity_context()
        // parameters. The result pairs the option list with an optional error dict instead of
        // raising the error.
        c.method("_handle_options_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", none)}, entity_context()),
                 body::select_field_handle_options_constraint)
            .returns(m.get("Tuple")[py::make_tuple(t.list, t.optional_dict)])
            .doc("Options constraint handler.\n\n"
                 ":returns: (options, exception), the exception None or a dict with 'origin' ('options') and "
                 "'message' (the message of a user error, else None).");
    });

    // Builds the public constructor signature in a fixed order: ui_name, then options, then name
    // and the rest. With option_field true it appends variant ('standard') and
    // autoselect_single_option (False). For example, OptionField gets eleven parameters, while
    // MultiSelectField and AutocompleteField get nine.
    auto public_params = [&](py::handle default_annotation, bool option_field) {
        rt::Params p = {str("ui_name"), arg("options", options), str("name", none), str("prefix", none),
                        str("suffix", none), arg("default", default_annotation, none), arg("visible", t.visible, yes),
                        arg("flex", t.int_, none), str_kw("description", none)};
        if (option_field) {
            p.push_back(str_kw("variant", py::str("standard")));
            p.push_back(kw("autoselect_single_option", t.bool_, py::bool_(false)));
        }
        return p;
    };

    // OptionField is stored in state as s.OptionField and reports the _type 'select'.
    s.OptionField = rt::def_class(m, "OptionField", {s.SelectField}, kOptionField, [&](rt::ClassBody& c) {
        type_string(c, "select");
        // The single annotation makes default one number or string, and option_field true adds the
        // two extra parameters.
        c.method("__init__", public_params(single, true), body::option_field_init).doc(kOptionFieldInit);
        c.method("_generate_entity_type", {str("name")}, body::option_field_generate_entity_type).returns(t.dict);
    });

    // MultiSelectField also reports 'select', so _type alone does not tell it apart from
    // OptionField. It passes many as the default annotation and overrides validation for a list
    // value.
    rt::def_class(m, "MultiSelectField", {s.SelectField}, kMultiSelectField, [&](rt::ClassBody& c) {
        type_string(c, "select");
        c.method("__init__", public_params(many, false), body::multi_select_field_init).doc(kMultiSelectFieldInit);
        c.method("_specific_validation", validation(true), body::multi_select_field_specific_validation)
            .returns(none);
    });
    // MultipleSelectField names the same class object as MultiSelectField.
    m.alias("MultipleSelectField", "MultiSelectField");

    // AutocompleteField gets the plain nine-parameter signature, without variant or
    // autoselect_single_option, and the _type 'autocomplete'.
    rt::def_class(m, "AutocompleteField", {s.SelectField}, kAutocompleteField, [&](rt::ClassBody& c) {
        type_string(c, "autocomplete");
        c.method("__init__", public_params(single, false), body::autocomplete_field_init)
            .doc(kAutocompleteFieldInit);
    });
}

// Declares OptionListElement. Its visible annotation uses BoolOperator, Lookup and FunctionLookup
// from state, so those must be stored before this runs. The select fields only name this class as
// a string, so they can be declared earlier.
void declare_option_list_element(rt::Module& m) {
    using namespace decl;
    const Types& t = types();
    State& s = state();
    py::object union_ = m.get("Union");
    py::object value = union_[py::make_tuple(t.float_, t.str)];
    // visible accepts a plain bool or a BoolOperator, Lookup or FunctionLookup object, and it
    // defaults to True.
    py::object visible = union_[py::make_tuple(t.bool_, s.BoolOperator, s.Lookup, s.FunctionLookup)];
    py::object params = union_[py::make_tuple(t.munch, t.dict)];

    // No base classes and no class docstring; only __init__ carries documentation.
    s.OptionListElement = rt::def_class(m, "OptionListElement", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("value", value), str("label", py::none()), arg("visible", visible, py::bool_(true))},
                 body::option_list_element_init)
            .doc(kOptionListElementInit);
        // The property call takes no return annotation here, so the annotation is written
        // afterwards into the getter's __annotations__ dict: label returns str, and value returns
        // the float-or-str union.
        c.property("label", body::option_list_element_label);
        c.get("label").attr("fget").attr("__annotations__")["return"] = t.str;
        c.property("value", body::option_list_element_value);
        c.get("value").attr("fget").attr("__annotations__")["return"] = value;
        // params may be a Munch or a plain dict, for both _is_visible and _serialize.
        c.method("_is_visible", {arg("params", params)}, body::option_list_element_is_visible)
            .returns(t.bool_)
            .doc("Returns the visibility of the option.");
        c.method("_serialize", {arg("params", params)}, body::option_list_element_serialize)
            .returns(t.dict)
            .doc(" Convert option to a dictionary format which is used for communication with the frontend. ");
    });
}

}  // namespace brivet::parametrization
