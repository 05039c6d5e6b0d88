// Class statements of the selection fields and of the option list element.
#include "bodies.hpp"

namespace brivet::parametrization {

using namespace decl;
using namespace body;

namespace {

// Docstring for the abstract `_SelectField` class defined in `define_select_fields`; its leading
// and trailing spaces are stored as written.
const char* const kSelectFieldBase = " Base-class for fields with distinct choices. ";

// Class docstring for `OptionField`. Its examples are user-facing text: the defaults they show
// must match the annotations that `public_params(single, true)` declares.
const char* const kOptionField =
    "Present dropdown of options for the user to select one; when there is only one option, it is selected "
    "automatically. For several choices see MultiSelectField.\n\n"
    "Example usage::\n\n"
    "    field = OptionField(\"Available options\", options=[\"Option 1\", \"Option 2\"], default=\"Option 1\")\n\n"
    "Or, with values that differ from the labels::\n\n"
    "    _options = [OptionListElement(\"option_1\", \"Option 1\"), OptionListElement(\"option_2\", \"Option 2\")]\n"
    "    field = OptionField(\"Available options\", options=_options, default=\"option_1\")";

// Attached to `OptionField.__init__` through `.doc()`. Its parameter list follows
// `public_params(single, true)`, including `variant` and `autoselect_single_option`, so a
// parameter added there needs a matching line here.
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

// Class docstring for `MultiSelectField`. The `default` in its examples is a list, which fits the
// `many` annotation that the class passes to `public_params`.
const char* const kMultiSelectField =
    "Present dropdown of options for the user to select zero or more; a single option is not selected "
    "automatically.\n\n"
    "Example usage::\n\n"
    "    field = MultiSelectField(\"Available options\", options=[\"Option 1\", \"Option 2\"],\n"
    "                             default=[\"Option 1\", \"Option 2\"])\n\n"
    "Or, with values that differ from the labels::\n\n"
    "    _options = [OptionListElement(\"option_1\", \"Option 1\"), OptionListElement(\"option_2\", \"Option 2\")]\n"
    "    field = MultiSelectField(\"Available options\", options=_options, default=[\"option_1\", \"option_2\"])";

// Init docstring for `MultiSelectField`. It documents no `variant` or `autoselect_single_option`
// because `public_params(many, false)` does not add those two keywords.
const char* const kMultiSelectFieldInit =
    ":param ui_name: see Field.\n"
    ":param options: Options should be defined as a list of numbers, strings, or OptionListElement objects. A "
    "callback gives dynamic options.\n"
    ":param name: see Field.\n:param prefix: see Field.\n:param suffix: see Field.\n"
    ":param default: list of the values of the options selected initially.\n"
    ":param visible: see Field.\n:param flex: see Field.\n:param description: see Field.\n\n"
    "Data: a list of the values of the chosen options, the empty list when nothing is chosen.";

// Class docstring for `AutocompleteField`. Its single-value `default` fits the `single` annotation
// used by its `__init__`.
const char* const kAutocompleteField =
    "Similar to OptionField, except for two differences: the user can type to search for an option, and a single "
    "option is not preselected.\n\n"
    "Example usage::\n\n"
    "    field = AutocompleteField(\"Available options\", options=[\"Option 1\", \"Option 2\"], "
    "default=\"Option 1\")\n\n"
    "Or, with values that differ from the labels::\n\n"
    "    _options = [OptionListElement(\"option_1\", \"Option 1\"), OptionListElement(\"option_2\", \"Option 2\")]\n"
    "    field = AutocompleteField(\"Available options\", options=_options, default=\"option_1\")";

// Init docstring for `AutocompleteField`. Like the `MultiSelectField` one, it lacks the two
// `OptionField`-only keywords because `option_field` is false for this class.
const char* const kAutocompleteFieldInit =
    ":param ui_name: see Field.\n"
    ":param options: Options should be defined as a list of numbers, strings, or OptionListElement objects. A "
    "callback gives dynamic options.\n"
    ":param name: see Field.\n:param prefix: see Field.\n:param suffix: see Field.\n"
    ":param default: value of the option selected initially.\n"
    ":param visible: see Field.\n:param flex: see Field.\n:param description: see Field.\n\n"
    "Data: the value of the chosen option (integer, float or string), None when nothing is chosen.";

// Attached to `OptionListElement.__init__` below. The class itself is registered with no class
// docstring, so this is its only documentation text.
const char* const kOptionListElementInit =
    ":param value: The identifier which is used to store and retrieve chosen option.\n"
    ":param label: The identifier which is shown to the user. If no label is specified, the value is cast to a "
    "string (value 'apple' gives label 'apple', value 33 gives label '33').\n"
    ":param visible: Determines whether option is visible. Will mostly be used with Constraint.";

}  // namespace

// Registers the abstract base and the three public select classes. It reads `s.Field` and the
// module's `ABC`, so both must already be defined. It writes `s.SelectField` and `s.OptionField`
// into the shared State for later definitions.
void define_select_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    // An option is a float, a str or the forward reference "OptionListElement". The reference is a
    // plain string because that class is only created later, by `define_option_list_element`.
    py::object option = Union({b.float_, b.str, py::str("OptionListElement")});
    // Options are either a list of such options or a callable, the dynamic case that
    // `_handle_options_constraint` deals with.
    py::object options = Union({List(option), t.callable});
    // `single` is the default annotation of the one-choice fields, `many` that of
    // `MultiSelectField`.
    py::object single = Union({b.float_, b.str});
    py::object many = List(single);
    // The base `__init__` must accept the defaults of every subclass, so this annotation admits a
    // list, a single float or str, or None.
    py::object any_default = Optional(Union({many, b.float_, b.str}));

    // `_SelectField` derives from `Field` and `ABC`. Its `_type` is declared abstract, and each
    // concrete subclass below replaces it with a plain class attribute.
    s.SelectField = rt::def_class(m, "_SelectField", {s.Field, m.get("ABC")}, kSelectFieldBase, [&](rt::ClassBody& c) {
        // Here every parameter is declared through `kw` or `str_kw`. The signature adds `multiple`
        // (default True), which none of the public signatures built by `public_params` exposes.
        c.method("__init__",
                 {str_kw("ui_name"), kw("name", t.optional_str), kw("prefix", t.optional_str),
                  kw("suffix", t.optional_str), kw("options", options), kw("default", any_default),
                  kw("flex", t.optional_int), kw("visible", t.visible), kw("multiple", b.bool_, Py_True),
                  str_kw("description", Py_None)},
                 rt::slotted<SelectFieldInit>(select_field_init));
        // `returns_none` only fills the getter slot; being abstract, the property must be
        // overridden before instances can exist.
        c.property("_type", returns_none, nullptr, " Type of select field required for frontend. ")
            .returns(b.str)
            .abstract();
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(select_field_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(true), rt::slotted<Generate>(select_field_generate))
            .returns(t.generated);
        c.method("_specific_validation", validation(true), rt::slotted<ValueCheck>(select_field_specific_validation))
            .returns(py::none());
        // Static, so it can be called without an instance. It takes only a list of options, so a
        // callable (dynamic) options value is outside its declared input.
        c.static_method("_sanitize_and_check_options", {arg("options", List(option)), str("field_name", py::str(""))},
                        rt::slotted<SanitizeOptions>(select_field_sanitize_and_check_options))
            .returns(List(py::str("OptionListElement")))
            .doc("Checks the options and strips double values: of options with equal values only the first stays, "
                 "the others are stripped with a warning. Mixed value types are allowed but also raise a warning.");
        // The handler's own parameters come first, with the parameters from `entity_context()`
        // joined after `dynamic_array_name`.
        c.method("_handle_options_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", Py_None)}, entity_context()),
                 rt::slotted<FieldHandler>(select_field_handle_options_constraint))
            .returns(Tuple({b.list, t.optional_dict}))
            .doc("Options constraint handler.\n\n"
                 ":returns: (options, exception), the exception None or a dict with 'origin' ('options') and "
                 "'message' (the message of a user error, else None).");
    });

    // Builds the shared public `__init__` signature: only the `default` annotation differs per
    // class. When `option_field` is true, the two `OptionField`-only keywords are appended after
    // `description`.
    auto public_params = [&](py::handle default_annotation, bool option_field) {
        rt::Params p = {str("ui_name"), arg("options", options), str("name", Py_None), str("prefix", Py_None),
                        str("suffix", Py_None), arg("default", default_annotation, Py_None),
                        arg("visible", t.visible, Py_True), arg("flex", b.int_, Py_None),
                        str_kw("description", Py_None)};
        if (option_field) {
            p.push_back(str_kw("variant", py::str("standard")));
            p.push_back(kw("autoselect_single_option", b.bool_, Py_False));
        }
        return p;
    };

    // `OptionField` overrides `__init__` and `_generate_entity_type`; `_generate`, validation and
    // the option handling come from `_SelectField`.
    s.OptionField = rt::def_class(m, "OptionField", {s.SelectField}, kOptionField, [&](rt::ClassBody& c) {
        // The same "select" `_type` as `MultiSelectField`, so this frontend type alone does not
        // tell the two apart.
        c.attr("_type", py::str("select"));
        c.method("__init__", public_params(single, true), rt::slotted<OptionFieldInit>(option_field_init))
            .doc(kOptionFieldInit);
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(option_field_generate_entity_type))
            .returns(b.dict);
    });

    // The `MultiSelectField` class object is not stored in State, unlike `OptionField`.
    rt::def_class(m, "MultiSelectField", {s.SelectField}, kMultiSelectField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("select"));
        c.method("__init__", public_params(many, false), rt::slotted<ChoiceFieldInit>(multi_select_field_init))
            .doc(kMultiSelectFieldInit);
        // Overrides the base validation with the list-valued check for multiple choices.
        c.method("_specific_validation", validation(true),
                 rt::slotted<ValueCheck>(multi_select_field_specific_validation))
            .returns(py::none());
    });
    // `MultipleSelectField` is a second module name bound to the same class object.
    m.alias("MultipleSelectField", "MultiSelectField");

    // Shares the `ChoiceFieldInit` slot layout with `MultiSelectField`, but with a single-value
    // default and `_type` "autocomplete".
    rt::def_class(m, "AutocompleteField", {s.SelectField}, kAutocompleteField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("autocomplete"));
        c.method("__init__", public_params(single, false), rt::slotted<ChoiceFieldInit>(autocomplete_field_init))
            .doc(kAutocompleteFieldInit);
    });
}

// The `visible` annotation uses `s.BoolOperator`, `s.Lookup` and `s.FunctionLookup`, so
// `define_constraints` must have run first. The class is stored in `s.OptionListElement`.
void define_option_list_element(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object value = Union({b.float_, b.str});
    // `visible` may be a plain bool or a constraint that is evaluated later against the
    // parameters.
    py::object visible = Union({b.bool_, s.BoolOperator, s.Lookup, s.FunctionLookup});
    // Either a munch or a plain dict is accepted as the parameter set.
    py::object params = Union({t.munch, b.dict});

    // No base classes and no class docstring (nullptr).
    s.OptionListElement = rt::def_class(m, "OptionListElement", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("value", value), str("label", Py_None), arg("visible", visible, Py_True)},
                 rt::slotted<OptionListElementInit>(option_list_element_init))
            .doc(kOptionListElementInit);
        // Only a getter is given, so `label` and `value` are read-only properties.
        c.property("label", rt::slotted<SelfOnly>(option_list_element_label)).returns(b.str);
        c.property("value", rt::slotted<SelfOnly>(option_list_element_value)).returns(value);
        // Takes `params` because `visible` may be a lookup or operator that has to be evaluated
        // against the current parameter set.
        c.method("_is_visible", {arg("params", params)}, rt::slotted<SelfParams>(option_list_element_is_visible))
            .returns(b.bool_)
            .doc("Returns the visibility of the option.");
        c.method("_serialize", {arg("params", params)}, rt::slotted<SelfParams>(option_list_element_serialize))
            .returns(b.dict)
            .doc(" Convert option to a dictionary format which is used for communication with the frontend. ");
    });
}

}  // namespace brivet::parametrization
