// The selection fields: OptionField, MultiSelectField and AutocompleteField.
// Options are a fixed list, sanitised once at construction, or an app
// callback evaluated on every generation (never at construction or validation).
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

// True only for text equal to the ASCII string; a non-text value is never a match.
bool is_text(py::handle value, const char* text) {
    return PyUnicode_Check(value.ptr()) && PyUnicode_CompareWithASCIIString(value.ptr(), text) == 0;
}

// The kept options of `options`: plain values wrapped as option list elements,
// later duplicates of a value dropped with a warning; mixing numbers and texts
// warns as well.
py::list sanitize(py::handle options, py::handle field_name) {
    const State& s = state();
    py::list kept;
    py::set seen, kinds;
    py::handle float_type = reinterpret_cast<PyObject*>(&PyFloat_Type);
    for (py::handle item : options) {
        // Items that are already OptionListElement are kept as they are; any other item is wrapped
        // by calling OptionListElement(item).
        py::object option = is_instance(item, s.OptionListElement) ? py::reinterpret_borrow<py::object>(item)
                                                                   : rt::call(s.OptionListElement, {item});
        py::object value = attribute(option, "value");
        // The value must be hashable; an unhashable value makes PySet_Contains fail, and that
        // error is raised.
        int known = PySet_Contains(seen.ptr(), value.ptr());
        if (known < 0) rt::throw_current();
        // Duplicates follow set equality, so for options [1, 1.0, True] only 1 is kept and two
        // warnings are issued.
        if (known) {
            rt::warn(rt::steal(PyUnicode_FromFormat(
                "There is a duplicate option in selection field %S: %S, only the first option is used.",
                field_name.ptr(), value.ptr())));
            // A dropped duplicate adds nothing to kinds, so it cannot trigger the mixed-type
            // warning.
            continue;
        }
        // A bool counts as a number because it is an int subclass.
        bool number = PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr());
        // Every number is recorded as float, so [1, 2.5] gives one kind and no warning. [1, "a"]
        // gives {float, str} and does warn, and the warning names float even when the values were
        // ints.
        if (PySet_Add(kinds.ptr(), number ? float_type.ptr() : class_of(value).ptr()) < 0) rt::throw_current();
        if (PySet_Add(seen.ptr(), value.ptr()) < 0) rt::throw_current();
        kept.append(option);
    }
    if (PySet_GET_SIZE(kinds.ptr()) > 1)
        rt::warn(rt::steal(
            PyUnicode_FromFormat("Mixed types are used in selection field %S: %S", field_name.ptr(), kinds.ptr())));
    return kept;
}

// Each option's _serialize(params) result is kept, in the same order as the options.
py::list serialize_options(py::handle options, py::handle params) {
    py::list serialized;
    for (py::handle option : options) serialized.append(rt::call_method(option, "_serialize", {params}));
    return serialized;
}

// The callers fill these fields by position, so this order must match each brace list that builds
// one.
struct SelectSettings {
    py::handle self, ui_name, name, prefix, suffix, options, default_value, flex, visible, multiple, description;
};

void init_select(const SelectSettings& f) {
    init_field(f.self, f.ui_name, f.name, f.prefix, f.suffix, f.default_value, f.flex, f.visible, f.description);
    set_attribute(f.self, "_multiple", f.multiple);
    // Set first, so a field whose options come from a callback still holds an empty list.
    set_attribute(f.self, "_options", py::list());
    // A list or a list subclass counts as static. A tuple is neither a list nor callable, so it
    // gets the TypeError below.
    if (PyList_Check(f.options.ptr())) {
        set_attribute(f.self, "_dynamic_options", py::none());
        set_attribute(f.self, "_options", sanitize(f.options, f.ui_name));
    } else if (PyCallable_Check(f.options.ptr())) {
        check_callback_signature(f.options, f.ui_name);
        set_attribute(f.self, "_dynamic_options", f.options);
    } else {
        // Raised after init_field and the _multiple setting have already run.
        rt::raise(PyExc_TypeError, "Use explicit option list or function");
    }
}

// The check of one selected value against the static options.
void check_option(py::handle self, py::handle value, py::handle params) {
    // Accepts text or a number, although the message only says "string".
    if (!PyUnicode_Check(value.ptr()) && !is_number(value)) {
        PyErr_Format(PyExc_ValueError, "OptionField value %S is not a string but %S", value.ptr(),
                     class_of(value).ptr());
        rt::throw_current();
    }
    // Options that come from a callback are known only when the form is
    // generated: any text or number is accepted then.
    if (rt::truthy(attribute(self, "_dynamic_options"))) return;
    // The first option whose value equals the given value decides. Equality allows a cross-type
    // match, so 1 matches an option of 1.0.
    for (py::handle option : attribute(self, "_options")) {
        if (!rt::equal(attribute(option, "value"), value)) continue;
        // A matching but hidden option is refused with its own message; the scan stops at this
        // first match and does not look further.
        if (rt::truthy(rt::call_method(option, "_is_visible", {params}))) return;
        PyErr_Format(PyExc_ValueError, "OptionField value %S is not a visible option", value.ptr());
        rt::throw_current();
    }
    // Reached when no option value is equal, including when the option list is empty.
    PyErr_Format(PyExc_ValueError, "OptionField value %S is not a valid option", value.ptr());
    rt::throw_current();
}

// Returns (serialized options, error record or None). An error while reading or calling the
// options is recorded instead of raised, and it leaves the options empty.
py::tuple options_constraint(py::handle self, py::handle params, py::handle array_name, const Context& context) {
    py::object options = py::list();
    py::object record = py::none();
    py::object callback = py::none();
    bool dynamic = false;
    try {
        callback = attribute(self, "_dynamic_options");
        dynamic = rt::truthy(callback);
        py::object found = dynamic ? call_callback(callback, params, context) : attribute(self, "_options");
        // A callback must give a list or None; a tuple, for example, becomes a TypeError that is
        // recorded.
        if (!found.is_none() && !PyList_Check(found.ptr())) {
            PyErr_Format(PyExc_TypeError, "Expected %.16s, got %.200s", "list", Py_TYPE(found.ptr())->tp_name);
            rt::throw_current();
        }
        // No options (None) offers nothing to choose from.
        if (!found.is_none()) options = found;
    } catch (py::error_already_set& e) {
        // only_exceptions runs before the record is made, which has origin "options".
        only_exceptions(e);
        record = exception_record("options", e);
    }

    py::object label = attribute(self, "_ui_name");
    // `options` is a list (a subclass included): read through its own methods.
    if (!array_name.is_none() && rt::truthy(options) && PyList_Check(rt::item(options, state().zero).ptr())) {
        // A missing array name raises ParamNotFoundError from get_key; that is outside the try
        // block, so it is not recorded.
        py::object rows = get_key(params, array_name);
        py::list per_row;
        for (py::handle row_options : options) per_row.append(serialize_options(sanitize(row_options, label), params));
        // Only callback results are checked against the row count. Static nested lists pass every
        // row's options whatever the count.
        if (dynamic && rt::length(options) != rt::length(rows)) {
            rt::warn(rt::steal(PyUnicode_FromFormat(
                "Callback function '%S' used to set the options of a selection field within a dynamic array does "
                "not evaluate to the correct amount of rows. Options of first row will be set for each row.",
                rt::getattr(callback, "__name__").ptr())));
            py::dict rows_record;
            rows_record["origin"] = py::str("options");
            rows_record["message"] = py::none();
            // For example, 3 option lists for 2 rows gives the first row's list alone, with a
            // record whose message is None, in place of any earlier record.
            return py::make_tuple(per_row[0], rows_record);
        }
        return py::make_tuple(per_row, record);
    }
    // Options are sanitized again at every generation, so a callback's duplicates warn on each
    // one.
    return py::make_tuple(serialize_options(sanitize(options, label), params), record);
}

}  // namespace

namespace body {

// Slots: self, ui_name, name, prefix, suffix, options, default, flex, visible, multiple, description.
py::object select_field_init(const rt::Args& a) {
    init_select({a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]});
    return py::none();
}

// Slots of the public constructors: self, ui_name, options, name, prefix, suffix, default, visible, flex,
// description[, variant, autoselect_single_option].
py::object option_field_init(const rt::Args& a) {
    // The public slot order differs from SelectSettings: options moves to the sixth field, visible
    // and flex swap places, and multiple is False.
    init_select({a[0], a[1], a[3], a[4], a[5], a[2], a[6], a[8], a[7], Py_False, a[9]});
    py::handle variant = a[10];
    // Any other value, None included, is refused after the field has already been initialised.
    if (!is_text(variant, "standard") && !is_text(variant, "radio") && !is_text(variant, "radio-inline")) {
        PyErr_Format(PyExc_ValueError, "OptionField '%S' is not a valid variant.", variant.ptr());
        rt::throw_current();
    }
    set_attribute(a[0], "_variant", variant);
    set_attribute(a[0], "_autoselect_single_option", a[11]);
    return py::none();
}

py::object multi_select_field_init(const rt::Args& a) {
    // A falsy default (None, [] or "") becomes a new empty list, so no two fields share one
    // default list.
    py::object default_value = rt::truthy(a[6]) ? py::reinterpret_borrow<py::object>(a[6]) : py::list();
    init_select({a[0], a[1], a[3], a[4], a[5], a[2], default_value, a[8], a[7], Py_True, a[9]});
    return py::none();
}

py::object autocomplete_field_init(const rt::Args& a) {
    init_select({a[0], a[1], a[3], a[4], a[5], a[2], a[6], a[8], a[7], Py_False, a[9]});
    return py::none();
}

// "options" is an empty placeholder; select_field_generate replaces it with the evaluated options.
py::object select_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[0], name = a[1];
    py::dict element = field_element(self, name);
    put(element, "prefix", attribute(self, "_prefix"));
    put(element, "suffix", attribute(self, "_suffix"));
    put(element, "options", py::list());
    put(element, "default", attribute(self, "_default"));
    put(element, "multiple", attribute(self, "_multiple"));
    put(element, "flex", attribute(self, "_flex"));
    put(element, "visible", py::none());
    put(element, "callback_exceptions", py::list());
    return element;
}

py::object option_field_generate_entity_type(const rt::Args& a) {
    py::object element = select_field_generate_entity_type(a);
    element[rt::interned("variant")] = attribute(a[0], "_variant");
    element[rt::interned("autoselect_single_option")] = attribute(a[0], "_autoselect_single_option");
    return element;
}

// Slots: self, name, params, entity_id, entity_name, workspace_id, dynamic_array_name.
py::object select_field_generate(const rt::Args& a) {
    py::handle self = a[0], name = a[1], params = a[2], array_name = a[6];
    Context context{a[3], a[4], a[5]};
    // Calls go through self's methods, so a subclass override, such as
    // option_field_generate_entity_type, is used.
    py::object element = rt::call_method(self, "_generate_entity_type", {name});
    py::list records;
    static py::handle names = rt::kwnames({"entity_id", "entity_name", "dynamic_array_name", "workspace_id"});
    // The tuple's index 1 is the error record and index 0 the options; see options_constraint.
    py::object options = rt::call_method(self, rt::interned("_handle_options_constraint"), {params}, names,
                                         {context.entity_id, context.entity_name, array_name, context.workspace_id});
    py::object options_record = rt::item(options, py::int_(1));
    if (rt::truthy(options_record)) records.append(options_record);
    // Visibility is evaluated after the options, so an options record comes before any visibility
    // record.
    py::object visible = field_visibility(self, params, array_name, context, records);
    element[rt::interned("options")] = rt::item(options, py::int_(0));
    return finish_generation(self, element, visible, records, name, array_name);
}

// Slots: self, value, params.
py::object select_field_specific_validation(const rt::Args& a) {
    check_option(a[0], a[1], a[2]);
    return py::none();
}

py::object multi_select_field_specific_validation(const rt::Args& a) {
    py::handle self = a[0], value = a[1];
    if (!PyList_Check(value.ptr())) {
        PyErr_Format(PyExc_ValueError, "Multiple select value %S is not a list but %S", value.ptr(),
                     class_of(value).ptr());
        rt::throw_current();
    }
    // Each item gets the single-value check with the same params; an empty list passes.
    for (py::handle item : value) check_option(self, item, a[2]);
    return py::none();
}

// Slots: options, field_name.
py::object select_field_sanitize_and_check_options(const rt::Args& a) { return sanitize(a[0], a[1]); }

// Slots: self, params, dynamic_array_name, entity_id, entity_name, workspace_id.
py::object select_field_handle_options_constraint(const rt::Args& a) {
    // The last three slots form Context in the same order as select_field_generate builds it:
    // entity_id, entity_name, workspace_id.
    return options_constraint(a[0], a[1], a[2], {a[3], a[4], a[5]});
}

}  // namespace body

}  // namespace brivet::parametrization
