// The selection fields: OptionField, MultiSelectField and AutocompleteField.
// Options are a fixed list, sanitised once at construction, or an app
// callback evaluated on every generation (never at construction or validation).
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// The kept options of `options`: plain values wrapped as option list elements,
// later duplicates of a value dropped with a warning; mixing numbers and texts
// warns as well.
py::list sanitize(py::handle options, py::handle field_name) {
    // Duplicates are found through a Python set, so option values must be hashable:
    // `PySet_Contains` returns -1 for an unhashable value and the error is rethrown. Equal values
    // count as duplicates across kinds too, since 1, 1.0 and True hash and compare equal. For
    // example, [1, 1.0] keeps only 1 and warns about 1.0.
    const State& s = state();
    py::list kept;
    py::set seen, kinds;
    // Ints and floats are both recorded as the float type, so they count as one kind. For example,
    // [1, 2.5, "a"] gives kinds {float, str}, of size 2, and triggers the mixed-types warning,
    // while [1, 2.5] gives none.
    py::handle float_type = reinterpret_cast<PyObject*>(&PyFloat_Type);
    for (py::handle item : options) {
        // An element that is already an OptionListElement is kept as the same object. Any other
        // item is passed to the OptionListElement constructor as its only argument.
        py::object option = is_instance(item, s.OptionListElement) ? py::reinterpret_borrow<py::object>(item)
                                                                   : rt::call(s.OptionListElement, {item});
        py::object value = rt::getattr(option, "value"_n);
        int known = PySet_Contains(seen.ptr(), value.ptr());
        if (known < 0) rt::throw_current();
        // Only the first option with a given value survives, so later lookups such as the one in
        // `check_option` can stop at the first equal value.
        if (known) {
            rt::warn(rt::format_text("There is a duplicate option in selection field %S: %S, only the first option "
                                     "is used.",
                                     field_name.ptr(), value.ptr()));
            continue;
        }
        // Only kept options add a kind, so a dropped duplicate never causes a mixed-types warning
        // by itself.
        if (PySet_Add(kinds.ptr(), is_int_or_float(value) ? float_type.ptr() : class_of(value).ptr()) < 0)
            rt::throw_current();
        if (PySet_Add(seen.ptr(), value.ptr()) < 0) rt::throw_current();
        kept.append(option);
    }
    // The warning is raised once per call, after the loop, and it shows the whole set of kinds.
    if (PySet_GET_SIZE(kinds.ptr()) > 1)
        rt::warn(rt::format_text("Mixed types are used in selection field %S: %S", field_name.ptr(), kinds.ptr()));
    return kept;
}

// Each option's `_serialize` is called with the same `params`, and the input order is kept in the
// result.
py::list serialize_options(py::handle options, py::handle params) {
    py::list serialized;
    for (py::handle option : options) serialized.append(rt::call_method(option, "_serialize"_n, {params}));
    return serialized;
}

// Non-owning handles borrowed from the caller's slots, valid only for the duration of the
// `init_select` call that receives them.
struct SelectSettings {
    py::handle self, ui_name, name, prefix, suffix, options, default_value, flex, visible, multiple, description;
};

// `_options` is first set to an empty list, so a callback-based field still has an (empty)
// `_options` list. A list, including a list subclass, is sanitised now and `_dynamic_options`
// becomes None. A callable is stored unevaluated after its signature check. Anything else, such as
// a tuple or None, raises TypeError after `init_field` has already run.
void init_select(const SelectSettings& f) {
    init_field(f.self, f.ui_name, f.name, f.prefix, f.suffix, f.default_value, f.flex, f.visible, f.description);
    rt::setattr(f.self, "_multiple"_n, f.multiple);
    rt::setattr(f.self, "_options"_n, py::list());
    if (PyList_Check(f.options.ptr())) {
        rt::setattr(f.self, "_dynamic_options"_n, py::none());
        rt::setattr(f.self, "_options"_n, sanitize(f.options, f.ui_name));
    } else if (PyCallable_Check(f.options.ptr())) {
        check_callback_signature(f.options, f.ui_name);
        rt::setattr(f.self, "_dynamic_options"_n, f.options);
    } else {
        rt::raise(PyExc_TypeError, "Use explicit option list or function");
    }
}

// The element of a selection field (its own `_generate_entity_type`).
py::dict select_element(py::handle self, py::handle name) {
    // The dict returned by `unevaluated` is the one OptionField's `_generate_entity_type` extends
    // with its own keys.
    py::dict element = affixed_element(self, name, py::list());
    put_attributes(element, self, {{"default"_n, "_default"_n}, {"multiple"_n, "_multiple"_n}, {"flex"_n, "_flex"_n}});
    return unevaluated(element);
}

// The check of one selected value against the static options.
void check_option(py::handle self, py::handle value, py::handle params) {
    // The type check comes first, so a value of the wrong type fails the same way for static and
    // dynamic options.
    if (!PyUnicode_Check(value.ptr()) && !is_number(value)) {
        rt::raise(PyExc_ValueError, rt::format_text("OptionField value %S is not a string but %S", value.ptr(),
                                                    class_of(value).ptr()));
    }
    // Options that come from a callback are known only when the form is
    // generated: any text or number is accepted then.
    if (rt::truthy(rt::getattr(self, "_dynamic_options"_n))) return;
    // The first option with an equal value decides. If it is visible for these params the value
    // passes, and if it is hidden the value fails as "not a visible option". For example, with
    // options ["a", "b"], the value "c" matches nothing and reaches the "not a valid option"
    // error.
    for (py::handle option : rt::getattr(self, "_options"_n)) {
        if (!rt::equal(rt::getattr(option, "value"_n), value)) continue;
        if (rt::truthy(rt::call_method(option, "_is_visible"_n, {params}))) return;
        rt::raise(PyExc_ValueError, rt::format_text("OptionField value %S is not a visible option", value.ptr()));
    }
    rt::raise(PyExc_ValueError, rt::format_text("OptionField value %S is not a valid option", value.ptr()));
}

// Returns (serialized options, record). A failure while reading or calling the options is not
// propagated: the error is passed to `only_exceptions` and then turned into the record by
// `exception_record`, and `options` stays the empty list, so generation goes on with nothing to
// choose from.
py::tuple options_constraint(py::handle self, py::handle params, py::handle array_name, const Context& context) {
    py::object options = py::list();
    py::object record = py::none();
    py::object callback = py::none();
    // Kept outside the try block because the row-count check below applies to callback options
    // only.
    bool dynamic = false;
    try {
        callback = rt::getattr(self, "_dynamic_options"_n);
        dynamic = rt::truthy(callback);
        py::object found = dynamic ? call_callback(callback, params, context) : rt::getattr(self, "_options"_n);
        // A non-list result raises TypeError inside the same try, so it is reported through the
        // record like any other callback failure.
        if (!found.is_none() && !PyList_Check(found.ptr())) {
            rt::raise(PyExc_TypeError,
                      rt::format_text("Expected %.16s, got %.200s", "list", Py_TYPE(found.ptr())->tp_name));
        }
        // No options (None) offers nothing to choose from.
        if (!found.is_none()) options = found;
    } catch (py::error_already_set& e) {
        only_exceptions(e);
        record = exception_record("options", e);
    }

    // The field's UI name labels the duplicate and mixed-type warnings raised while sanitising
    // here.
    py::object label = rt::getattr(self, "_ui_name"_n);
    // `options` is a list (a subclass included): read through its own methods.
    if (!array_name.is_none() && rt::truthy(options) && PyList_Check(rt::item(options, state().zero).ptr())) {
        py::object rows = get_key(params, array_name);
        py::list per_row;
        for (py::handle row_options : options) per_row.append(serialize_options(sanitize(row_options, label), params));
        // Only callback options are compared with the actual row count. For example, a callback
        // that returns 2 row lists for an array of 3 rows triggers the warning, and the first
        // row's options are returned alone. This return replaces any earlier record with one whose
        // origin is "options" and whose message is None.
        if (dynamic && rt::length(options) != rt::length(rows)) {
            rt::warn(
                rt::format_text("Callback function '%S' used to set the options of a selection field within a "
                                "dynamic array does not evaluate to the correct amount of rows. Options of first "
                                "row will be set for each row.",
                                rt::getattr(callback, "__name__"_n).ptr()));
            py::dict rows_record;
            put(rows_record, "origin"_n, py::str("options"));
            put(rows_record, "message"_n, py::none());
            return py::make_tuple(per_row[0], rows_record);
        }
        return py::make_tuple(per_row, record);
    }
    // The flat case: one sanitised, serialised list shared by the whole field, or by every row.
    return py::make_tuple(serialize_options(sanitize(options, label), params), record);
}

// The slot order must match the `_SelectField.__init__` parameter list in `define_select_fields`:
// name, prefix and suffix come before options, and flex before visible.
BRIVET_SLOTS(SelectFieldInit, self, ui_name, name, prefix, suffix, options, default_, flex, visible, multiple,
             description);
py::object select_field_init(rt::Slots<SelectFieldInit> a) {
    init_select({a[SelectFieldInit::self], a[SelectFieldInit::ui_name], a[SelectFieldInit::name],
                 a[SelectFieldInit::prefix], a[SelectFieldInit::suffix], a[SelectFieldInit::options],
                 a[SelectFieldInit::default_], a[SelectFieldInit::flex], a[SelectFieldInit::visible],
                 a[SelectFieldInit::multiple], a[SelectFieldInit::description]});
    return py::none();
}

// The public constructors: OptionField's, and MultiSelectField's and AutocompleteField's.
BRIVET_SLOTS(OptionFieldInit, self, ui_name, options, name, prefix, suffix, default_, visible, flex, description,
             variant, autoselect_single_option);
// `multiple` is fixed to False. The variant is checked only after `init_select`, so an invalid
// variant raises after the base attributes are set and any static-option warnings have been
// emitted. Only "standard", "radio" and "radio-inline" are accepted.
py::object option_field_init(rt::Slots<OptionFieldInit> a) {
    py::handle self = a[OptionFieldInit::self], variant = a[OptionFieldInit::variant];
    init_select({self, a[OptionFieldInit::ui_name], a[OptionFieldInit::name], a[OptionFieldInit::prefix],
                 a[OptionFieldInit::suffix], a[OptionFieldInit::options], a[OptionFieldInit::default_],
                 a[OptionFieldInit::flex], a[OptionFieldInit::visible], Py_False, a[OptionFieldInit::description]});
    if (!rt::is_text(variant, "standard") && !rt::is_text(variant, "radio") && !rt::is_text(variant, "radio-inline"))
        rt::raise(PyExc_ValueError, rt::format_text("OptionField '%S' is not a valid variant.", variant.ptr()));
    rt::setattr(self, "_variant"_n, variant);
    rt::setattr(self, "_autoselect_single_option"_n, a[OptionFieldInit::autoselect_single_option]);
    return py::none();
}

BRIVET_SLOTS(ChoiceFieldInit, self, ui_name, options, name, prefix, suffix, default_, visible, flex, description);
// `multiple` is fixed to True, and the default goes through `or_new_list` before reaching
// `init_field`.
py::object multi_select_field_init(rt::Slots<ChoiceFieldInit> a) {
    py::object default_value = or_new_list(a[ChoiceFieldInit::default_]);
    init_select({a[ChoiceFieldInit::self], a[ChoiceFieldInit::ui_name], a[ChoiceFieldInit::name],
                 a[ChoiceFieldInit::prefix], a[ChoiceFieldInit::suffix], a[ChoiceFieldInit::options], default_value,
                 a[ChoiceFieldInit::flex], a[ChoiceFieldInit::visible], Py_True, a[ChoiceFieldInit::description]});
    return py::none();
}

// Same as the base init, with `multiple` False and no variant or autoselect attributes.
py::object autocomplete_field_init(rt::Slots<ChoiceFieldInit> a) {
    init_select({a[ChoiceFieldInit::self], a[ChoiceFieldInit::ui_name], a[ChoiceFieldInit::name],
                 a[ChoiceFieldInit::prefix], a[ChoiceFieldInit::suffix], a[ChoiceFieldInit::options],
                 a[ChoiceFieldInit::default_], a[ChoiceFieldInit::flex], a[ChoiceFieldInit::visible], Py_False,
                 a[ChoiceFieldInit::description]});
    return py::none();
}

py::object select_field_generate_entity_type(rt::Slots<SelfName> a) {
    return select_element(a[SelfName::self], a[SelfName::name]);
}

// The two extra keys are added after `select_element`, so every other key matches the base select
// element.
py::object option_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = select_element(self, a[SelfName::name]);
    put(element, "variant"_n, rt::getattr(self, "_variant"_n));
    put(element, "autoselect_single_option"_n, rt::getattr(self, "_autoselect_single_option"_n));
    return element;
}

// The options handler is looked up as a method, so a subclass override of
// `_handle_options_constraint` is used; the keyword names must match that method's parameters. The
// options record is appended before `field_visibility` adds its own records to the same list.
py::object select_field_generate(rt::Slots<Generate> a) {
    Generation g(a);
    py::list records;
    py::handle names = rt::keywords<"entity_id", "entity_name", "dynamic_array_name", "workspace_id">();
    py::object options =
        rt::call_method(g.self, "_handle_options_constraint"_n, {g.params}, names,
                        {g.context.entity_id, g.context.entity_name, g.array_name, g.context.workspace_id});
    // Index 1 of the handler's tuple is the error record (None or a dict) and index 0 is the
    // serialized option list.
    py::object options_record = rt::item(options, py::int_(1));
    if (rt::truthy(options_record)) records.append(options_record);
    py::object visible = field_visibility(g.self, g.params, g.array_name, g.context, records);
    put(g.element, "options"_n, rt::item(options, py::int_(0)));
    return finish_generation(g.self, g.element, visible, records, g.name, g.array_name);
}

py::object select_field_specific_validation(rt::Slots<ValueCheck> a) {
    check_option(a[ValueCheck::self], a[ValueCheck::value], a[ValueCheck::params]);
    return py::none();
}

// The value must be a list (a subclass passes `PyList_Check`). Each item is checked on its own, so
// an empty list is accepted, and repeated items are not rejected.
py::object multi_select_field_specific_validation(rt::Slots<ValueCheck> a) {
    py::handle self = a[ValueCheck::self], value = a[ValueCheck::value];
    if (!PyList_Check(value.ptr()))
        rt::raise(PyExc_ValueError, rt::format_text("Multiple select value %S is not a list but %S", value.ptr(),
                                                    class_of(value).ptr()));
    for (py::handle item : value) check_option(self, item, a[ValueCheck::params]);
    return py::none();
}

BRIVET_SLOTS(SanitizeOptions, options, field_name);
// Exposed so the same sanitising used at construction and generation can be called as
// `_sanitize_and_check_options`.
py::object select_field_sanitize_and_check_options(rt::Slots<SanitizeOptions> a) {
    return sanitize(a[SanitizeOptions::options], a[SanitizeOptions::field_name]);
}

py::object select_field_handle_options_constraint(rt::Slots<FieldHandler> a) {
    return options_constraint(a[FieldHandler::self], a[FieldHandler::params], a[FieldHandler::dynamic_array_name],
                              context_of(a));
}

const char* const kSelectFieldBase = " Base-class for fields with distinct choices. ";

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

}  // namespace

void define_select_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    // "OptionListElement" is given as a string, as a forward reference in the annotation.
    py::object option = rt::subscript(t.Union, {b.float_, b.str, py::str("OptionListElement")});
    py::object options = rt::subscript(t.Union, {rt::subscript(t.List, {option}), t.callable});
    py::object single = rt::subscript(t.Union, {b.float_, b.str});
    py::object many = rt::subscript(t.List, {single});
    // The base default accepts either a single value or a list, because the base serves both
    // single and multiple selection.
    py::object any_default = rt::subscript(t.Optional, {rt::subscript(t.Union, {many, b.float_, b.str})});

    // `_type` is an abstract property here; each public subclass below overrides it with a class
    // attribute naming the frontend type.
    s.SelectField = rt::def_class(m, "_SelectField", {s.Field, m.get("ABC")}, kSelectFieldBase, [&](rt::ClassBody& c) {
        c.method(
            "__init__",
            {str_kw("ui_name"), kw("name", t.optional_str), kw("prefix", t.optional_str), kw("suffix", t.optional_str),
             kw("options", options), kw("default", any_default), kw("flex", t.optional_int), kw("visible", t.visible),
             kw("multiple", b.bool_, Py_True), str_kw("description", Py_None)},
            select_field_init);
        c.property("_type", returns_none, nullptr, " Type of select field required for frontend. ")
            .returns(b.str)
            .abstract();
        c.method("_generate_entity_type", {str("name")}, select_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), select_field_generate).returns(t.generated);
        c.method("_specific_validation", validation(true), select_field_specific_validation).returns(py::none());
        // `field_name` defaults to the empty string, so warnings from a direct call may lack a
        // field label.
        c.static_method("_sanitize_and_check_options",
                        {arg("options", rt::subscript(t.List, {option})), str("field_name", py::str(""))},
                        select_field_sanitize_and_check_options)
            .returns(rt::subscript(t.List, {py::str("OptionListElement")}))
            .doc(
                "Checks the options and strips double values: of options with equal values only the first stays, "
                "the others are stripped with a warning. Mixed value types are allowed but also raise a warning.");
        c.method("_handle_options_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", Py_None)}, entity_context()),
                 select_field_handle_options_constraint)
            .returns(rt::subscript(t.Tuple, {b.list, t.optional_dict}))
            .doc(
                "Options constraint handler.\n\n"
                ":returns: (options, exception), the exception None or a dict with 'origin' ('options') and "
                "'message' (the message of a user error, else None).");
    });

    // Shared by the three public constructors. Only the default's annotation differs: a single
    // value for OptionField and AutocompleteField, a list for MultiSelectField. OptionField also
    // gets `variant` and `autoselect_single_option`. The parameter order must match
    // `OptionFieldInit` and `ChoiceFieldInit`: options second, visible before flex.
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

    s.OptionField = rt::def_class(m, "OptionField", {s.SelectField}, kOptionField, [&](rt::ClassBody& c) {
        // OptionField and MultiSelectField share the frontend type "select". Their elements differ
        // through the `multiple` flag and OptionField's extra keys.
        c.attr("_type", py::str("select"));
        c.method("__init__", public_params(single, true), option_field_init).doc(kOptionFieldInit);
        c.method("_generate_entity_type", {str("name")}, option_field_generate_entity_type).returns(b.dict);
    });

    rt::def_class(m, "MultiSelectField", {s.SelectField}, kMultiSelectField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("select"));
        c.method("__init__", public_params(many, false), multi_select_field_init).doc(kMultiSelectFieldInit);
        c.method("_specific_validation", validation(true), multi_select_field_specific_validation).returns(py::none());
    });
    // The older name points to the same class.
    m.alias("MultipleSelectField", "MultiSelectField");

    rt::def_class(m, "AutocompleteField", {s.SelectField}, kAutocompleteField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("autocomplete"));
        c.method("__init__", public_params(single, false), autocomplete_field_init).doc(kAutocompleteFieldInit);
    });
}

}  // namespace brivet::parametrization
