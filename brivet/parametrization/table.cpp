// Table: the table input whose columns are fields assigned as its attributes.
// Only six field classes may be columns; settings a column cannot honour are
// refused (ValueError) or ignored with a warning when the table's description
// for the editor is written.
#include <utility>
#include <vector>

#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

using Columns = std::vector<std::pair<py::object, py::object>>;  // (key, field)

// The accepted columns in assignment order; other entries (not a supported
// class exactly) are left out with a warning, names beginning with "_" silently.
Columns columns_of(py::handle self) {
    // Runs on every call. table_generate calls both `_generate_entity_type` and this function, so
    // each rejected entry warns twice during one generation.
    Columns columns;
    py::object supported = attribute(self, "_SUPPORTED_FIELDS");
    for (const auto& [key, field] : entries_of(self, false)) {
        py::object cls = class_of(field);
        bool accepted = rt::contains(supported, cls);
        if (!accepted) {
            rt::warn(rt::steal(PyUnicode_FromFormat("Field of type '%S' not allowed in a table, '%S' will be ignored.",
                                                    cls.ptr(), key.ptr())));
            continue;
        }
        columns.emplace_back(key, field);
    }
    return columns;
}

// The message format takes the table name first and then the column key, giving 'table.key' in the
// warning.
void warn_column(const char* format, py::handle name, py::handle key) {
    rt::warn(rt::steal(PyUnicode_FromFormat(format, name.ptr(), key.ptr())));
}

const char* const kNumericOption =
    "Using a number as an option value within a table is not supported. Please fix field '%S.%S'.";

// An attribute of a column, or `fallback` when the column has none.
py::object setting(py::handle column, const char* name, py::handle fallback) {
    PyObject* value = PyObject_GetAttr(column.ptr(), rt::interned(name).ptr());
    if (value) return rt::steal(value);
    // Only AttributeError falls back; any other error from the lookup is rethrown.
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) rt::throw_current();
    PyErr_Clear();
    return py::reinterpret_borrow<py::object>(fallback);
}

}  // namespace

namespace body {

// Slots: self, ui_name, name, default, visible, description.
py::object table_init(const rt::Args& a) {
    // A falsy default becomes a new empty list, e.g. default=None gives []. A truthy default is
    // kept as given.
    py::object default_value = rt::truthy(a[3]) ? py::reinterpret_borrow<py::object>(a[3]) : py::list();
    // attr_group_init runs first with the same arguments, before init_field stores the table's
    // settings.
    attr_group_init(a);
    init_field(a[0], a[1], a[2], Py_None, Py_None, default_value, Py_None, a[4], a[5]);
    return py::none();
}

// Slots: self, field_name.
py::object table_validate_column(const rt::Args& a) {
    // Warns once for each unsupported setting on one column. table_generate_entity_type calls it
    // right after building that column's description.
    py::handle self = a[0], key = a[1];
    py::object column = rt::item(attribute(self, "_attrs"), key);
    auto warn = [&](const char* format) { rt::warn(rt::steal(PyUnicode_FromFormat(format, key.ptr()))); };
    py::object default_value = setting(column, "_default", Py_None);
    // A default of None, False or "" counts as unset; any other value warns.
    if (!rt::equal(default_value, Py_None) && !rt::equal(default_value, Py_False) &&
        !rt::equal(default_value, rt::interned("")))
        warn("Setting default values of a field within a table is not supported. Default of table field '%S' will "
             "be ignored.");
    if (!setting(column, "_flex", Py_None).is_none())
        warn("Setting a flex value of a field within a table is not supported. Flex of table field '%S' will be "
             "ignored.");
    if (!setting(column, "_min", Py_None).is_none())
        warn("Setting a minimum value of a field within a table is not supported. Min. boundary of table field '%S' "
             "will be ignored.");
    if (!setting(column, "_max", Py_None).is_none())
        warn("Setting a maximum value of a field within a table is not supported. Max. boundary of table field '%S' "
             "will be ignored.");
    // This is an identity test against True, and a missing `_visible` falls back to True. An equal
    // but different value such as 1 still warns.
    if (setting(column, "_visible", Py_True).ptr() != Py_True)
        warn("Setting visibility of a field within a table is not supported. Visibility of table field '%S' will be "
             "ignored.");
    // Option visibility is checked only for SelectField columns. There is no break, so each option
    // whose visibility is not True adds its own warning.
    if (is_instance(column, state().SelectField))
        for (py::handle option : attribute(column, "_options"))
            if (setting(option, "_visible", Py_True).ptr() != Py_True)
                warn("Setting visibility of an OptionListElement within a table is not supported. Visibility of "
                     "table field '%S' options will be ignored.");
    return py::none();
}

py::object table_generate_entity_type(const rt::Args& a) {
    py::handle self = a[0], name = a[1];
    const State& s = state();
    py::list fields;
    for (const auto& [key, column] : columns_of(self)) {
        // A missing or falsy own name passes; only a truthy name that contains a dot is refused.
        py::object own_name = setting(column, "_name", Py_None);
        if (rt::truthy(own_name)) {
            bool dotted = rt::contains(own_name, rt::interned("."));
            if (dotted) {
                PyErr_Format(PyExc_ValueError,
                             "Setting 'name' using dot-notation of a field within a table is not supported. Please "
                             "fix field '%S.%S'.",
                             name.ptr(), key.ptr());
                rt::throw_current();
            }
        }
        // OptionField columns refuse autoselect_single_option with a ValueError, and they warn if
        // any declared option value is a number.
        if (is_instance(column, s.OptionField)) {
            if (rt::truthy(attribute(column, "_autoselect_single_option"))) {
                PyErr_Format(PyExc_ValueError,
                             "Setting 'autoselect_single_option=True' for an OptionField within a table is not "
                             "supported. Please fix field '%S.%S'.",
                             name.ptr(), key.ptr());
                rt::throw_current();
            }
            // The break after the first numeric option keeps this to one warning per column.
            for (py::handle option : attribute(column, "_options")) {
                if (!is_number(attribute(option, "value"))) continue;
                warn_column(kNumericOption, name, key);
                break;
            }
        }
        // Each column's description is built under its attribute key before its settings are
        // checked. A ValueError from any column stops the whole table.
        fields.append(rt::call_method(column, "_generate_entity_type", {key}));
        rt::call_method(self, "_validate_column", {key});
    }
    // An empty table only warns; the element is still produced.
    if (PyList_GET_SIZE(fields.ptr()) == 0)
        rt::warn(rt::steal(PyUnicode_FromFormat("No columns defined on table '%S'!", name.ptr())));
    py::dict element;
    put(element, "name", own_name_or(self, name));
    put(element, "description", attribute(self, "_description"));
    put(element, "parametrization_path", name);
    put(element, "type", py::str("table"));
    put(element, "ui_name", attribute(self, "_ui_name"));
    put(element, "options", py::list());
    put(element, "default", attribute(self, "_default"));
    put(element, "column_fields", fields);
    put(element, "visible", py::none());
    put(element, "callback_exceptions", py::list());
    return element;
}

// Slots: self, name, params, entity_id, entity_name, workspace_id, dynamic_array_name.
py::object table_generate(const rt::Args& a) {
    py::handle self = a[0], name = a[1], params = a[2], array_name = a[6];
    Context context{a[3], a[4], a[5]};
    // The static description is built first, which itself warns and validates the columns. Its
    // column_fields, visible and callback_exceptions are then replaced with generated values.
    py::object element = rt::call_method(self, "_generate_entity_type", {name});
    py::object label = attribute(self, "_ui_name");
    py::list exceptions, fields;
    // The keyword names are built once per process. Their order must match the value list passed
    // to each column's `_generate`.
    static py::handle names = rt::kwnames({"dynamic_array_name", "entity_id", "entity_name", "workspace_id"});
    for (const auto& [key, column] : columns_of(self)) {
        // Each column is generated with the table's dynamic array name and entity context. The
        // "parametrization" entry of its result becomes the column element.
        py::object result = rt::call_method(column, rt::interned("_generate"), {key, params}, names,
                                            {array_name, context.entity_id, context.entity_name, context.workspace_id});
        py::object column_element = rt::item(result, "parametrization");
        fields.append(column_element);
        if (is_instance(column, state().OptionField)) {
            // The numeric check runs again, this time on the generated element's options rather
            // than the column's declared `_options`.
            for (py::handle option : rt::item(column_element, "options")) {
                if (!is_number(rt::item(option, "value"))) continue;
                warn_column(kNumericOption, name, key);
                break;
            }
        }
        // Column exception records are wrapped again under the table's ui name and name, keeping
        // only each record's message.
        bool has = rt::contains(column_element, rt::interned("callback_exceptions"));
        if (has)
            for (py::handle record : rt::item(column_element, "callback_exceptions"))
                exceptions.append(callback_entry(label, name, rt::item(record, "message")));
    }
    // The table's own visibility record is appended after all the column records.
    py::tuple visibility = visible_constraint_of(state().Field, attribute(self, "_visible"), params, array_name, context);
    if (rt::truthy(visibility[1])) exceptions.append(visibility[1]);
    element[rt::interned("column_fields")] = fields;
    element[rt::interned("visible")] = visibility[0];
    element[rt::interned("callback_exceptions")] = exceptions;
    // array_name is passed on here, whereas OutputField passes None to finish_generation.
    return generation_result(self, element, exceptions, name, array_name);
}

}  // namespace body

}  // namespace brivet::parametrization
