// Table: the table input whose columns are fields assigned as its attributes.
// Only six field classes may be columns; settings a column cannot honour are
// refused (ValueError) or ignored with a warning when the table's description
// for the editor is written.
#include <utility>
#include <vector>

#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

using Columns = std::vector<std::pair<py::object, py::object>>;  // (key, field)

// The accepted columns in assignment order; other entries (not a supported
// class exactly) are left out with a warning, names beginning with "_" silently.
Columns columns_of(py::handle self) {
    // Classes are compared exactly: `class_of` gives the field's own class, and
    // `_SUPPORTED_FIELDS` is a set of six classes, so a subclass of a supported field is not in
    // the set and is refused like any other type.
    Columns columns;
    py::object supported = rt::getattr(self, "_SUPPORTED_FIELDS"_n);
    for (const auto& [key, field] : entries_of(self, false)) {
        py::object cls = class_of(field);
        bool accepted = rt::contains(supported, cls);
        if (!accepted) {
            // Only a warning: the entry is skipped and the remaining columns are still read, so
            // one bad attribute does not stop the table.
            rt::warn(rt::format_text("Field of type '%S' not allowed in a table, '%S' will be ignored.", cls.ptr(),
                                     key.ptr()));
            continue;
        }
        columns.emplace_back(key, field);
    }
    return columns;
}

// Fills a format that has two `%S` slots, table name first and column key second, so the message
// reads e.g. `table.x`.
void warn_column(const char* format, py::handle name, py::handle key) {
    rt::warn(rt::format_text(format, name.ptr(), key.ptr()));
}

// Shared by `table_generate_entity_type` and `table_generate`. Each of them warns at most once per
// column, because both loops stop at the first numeric option.
const char* const kNumericOption =
    "Using a number as an option value within a table is not supported. Please fix field '%S.%S'.";

BRIVET_SLOTS(TableInit, self, ui_name, name, default_, visible, description);
// A missing default is passed through `or_new_list` before `init_field` sees it. This matches the
// documented data of a table without rows, an empty list. Min, max, flex and the other constraint
// slots are given None, because a table has none of them.
py::object table_init(rt::Slots<TableInit> a) {
    py::handle self = a[TableInit::self];
    py::object default_value = or_new_list(a[TableInit::default_]);
    init_attr_group(self);
    init_field(self, a[TableInit::ui_name], a[TableInit::name], Py_None, Py_None, default_value, Py_None,
               a[TableInit::visible], a[TableInit::description]);
    return py::none();
}

BRIVET_SLOTS(ValidateColumn, self, field_name);
// Only warns, never refuses, and returns None. The column is looked up by key in `_attrs`, so
// `field_name` must be an attribute that was assigned on the table.
py::object table_validate_column(rt::Slots<ValidateColumn> a) {
    py::handle self = a[ValidateColumn::self], key = a[ValidateColumn::field_name];
    py::object column = rt::item(rt::getattr(self, "_attrs"_n), key);
    auto warn = [&](const char* format) { rt::warn(rt::format_text(format, key.ptr())); };
    py::object default_value = getattr_or(column, "_default", Py_None);
    // None, False and the empty string all count as no default. Any other default, for example
    // "abc", gives a warning.
    if (!rt::equal(default_value, Py_None) && !rt::equal(default_value, Py_False) && !rt::equal(default_value, ""_n))
        warn("Setting default values of a field within a table is not supported. Default of table field '%S' will "
             "be ignored.");
    if (!getattr_or(column, "_flex", Py_None).is_none())
        warn("Setting a flex value of a field within a table is not supported. Flex of table field '%S' will be "
             "ignored.");
    if (!getattr_or(column, "_min", Py_None).is_none())
        warn("Setting a minimum value of a field within a table is not supported. Min. boundary of table field '%S' "
             "will be ignored.");
    if (!getattr_or(column, "_max", Py_None).is_none())
        warn("Setting a maximum value of a field within a table is not supported. Max. boundary of table field '%S' "
             "will be ignored.");
    // The check is by identity with the True object, so every other visible setting warns, a
    // constraint object included.
    if (getattr_or(column, "_visible", Py_True).ptr() != Py_True)
        warn("Setting visibility of a field within a table is not supported. Visibility of table field '%S' will be "
             "ignored.");
    // There is no break here, so every hidden option of a SelectField warns again. A column with
    // three hidden options gives three identical warnings.
    if (is_instance(column, state().SelectField))
        for (py::handle option : rt::getattr(column, "_options"_n))
            if (getattr_or(option, "_visible", Py_True).ptr() != Py_True)
                warn("Setting visibility of an OptionListElement within a table is not supported. Visibility of "
                     "table field '%S' options will be ignored.");
    return py::none();
}

// Each accepted column goes through these steps in order: its name is checked, an OptionField gets
// its extra checks, then the column writes its own entity type, and only after that is it
// validated. A ValueError here stops the whole table, not just the one column.
py::object table_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self], name = a[SelfName::name];
    const State& s = state();
    py::list fields;
    for (const auto& [key, column] : columns_of(self)) {
        refuse_dotted_name(column, "table", name, key);
        if (is_instance(column, s.OptionField)) {
            // This is refused outright, unlike the warned settings, so the editor never receives a
            // table column that autoselects.
            if (rt::truthy(rt::getattr(column, "_autoselect_single_option"_n))) {
                rt::raise(PyExc_ValueError, rt::format_text("Setting 'autoselect_single_option=True' for an "
                                                            "OptionField within a table is not supported. Please fix "
                                                            "field '%S.%S'.",
                                                            name.ptr(), key.ptr()));
            }
            // The options are read from the field's `_options` attribute, and each option's
            // `value` is tested with `is_number`.
            for (py::handle option : rt::getattr(column, "_options"_n)) {
                if (!is_number(rt::getattr(option, "value"_n))) continue;
                warn_column(kNumericOption, name, key);
                break;
            }
        }
        fields.append(rt::call_method(column, "_generate_entity_type"_n, {key}));
        // This is called through the method lookup on self and not by calling
        // `table_validate_column` directly, so a subclass that overrides `_validate_column` gets
        // its own version used.
        rt::call_method(self, "_validate_column"_n, {key});
    }
    // An empty table still produces its element, with an empty `column_fields`. The same happens
    // when every attribute was refused by `columns_of`.
    if (PyList_GET_SIZE(fields.ptr()) == 0)
        rt::warn(rt::format_text("No columns defined on table '%S'!", name.ptr()));
    py::dict element = named_element(self, name);
    put(element, "type"_n, py::str("table"));
    put(element, "ui_name"_n, rt::getattr(self, "_ui_name"_n));
    put(element, "options"_n, py::list());
    // The table's own default, the list of row dictionaries, goes into the element. The per-column
    // defaults are only warned about and never written.
    put(element, "default"_n, rt::getattr(self, "_default"_n));
    put(element, "column_fields"_n, fields);
    return unevaluated(element);
}

// Builds the generated element, column by column. The numeric-option check reads the options from
// the generated child's dict here, not from the field's attributes. `add_child_entries` collects
// each column's callback exceptions under the table's label.
py::object table_generate(rt::Slots<Generate> a) {
    Generation g(a);
    py::handle self = g.self, name = g.name, params = g.params, array_name = g.array_name;
    const Context& context = g.context;
    py::object label = rt::getattr(self, "_ui_name"_n);
    py::list exceptions, fields;
    for (const auto& [key, column] : columns_of(self)) {
        py::object column_element = generated_child(column, key, params, array_name, context);
        fields.append(column_element);
        if (is_instance(column, state().OptionField)) {
            for (py::handle option : rt::item(column_element, "options"_n)) {
                if (!is_number(rt::item(option, "value"_n))) continue;
                warn_column(kNumericOption, name, key);
                break;
            }
        }
        add_child_entries(column_element, label, name, exceptions);
    }
    // `visible_constraint_of` returns a pair. Index 0 is the visibility that gets written, and
    // index 1 is an exception, which is kept only when it is truthy.
    py::tuple visibility =
        visible_constraint_of(state().Field, rt::getattr(self, "_visible"_n), params, array_name, context);
    if (rt::truthy(visibility[1])) exceptions.append(visibility[1]);
    put(g.element, "column_fields"_n, fields);
    put(g.element, "visible"_n, visibility[0]);
    put(g.element, "callback_exceptions"_n, exceptions);
    // The exceptions list is written into the element and is also passed here, so both see the
    // same collected exceptions.
    return generation_result(self, g.element, exceptions, name, array_name);
}

const char* const kTable =
    "Columns are fields assigned as attributes of a table instance; each attribute name becomes the column's key. "
    "A table may be given default content as a list of row dictionaries keyed by those names::\n\n"
    "    _default_content = [{\"x\": 0, \"y\": 0}, {\"x\": 1, \"y\": 1}]\n\n"
    "    table = Table(\"Input table\", default=_default_content)\n"
    "    table.x = NumberField(\"X\")\n"
    "    table.y = NumberField(\"Y\")\n\n"
    "The following fields are supported as columns: TextField, NumberField, IntegerField, BooleanField, "
    "OptionField and AutocompleteField.\n\n"
    "Note, specifying a default and / or constraints on a field within a table is not supported.";

const char* const kTableInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param description: see Field.\n\n"
    "Data: list of dictionaries, an empty list if there are no rows; when fields are empty, the corresponding "
    "empty values are used (see documentation of specific field).";

}  // namespace

// The supported set is filled by looking up the six field classes in the module `m`, so all six
// must be defined before `define_table` runs. `TableInput` is then a second name bound to the same
// class.
void define_table(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();

    s.Table = rt::def_class(m, "Table", {s.Field, s.AttrGroup}, kTable, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("table"));
        py::set supported;
        for (const char* name : {"TextField", "NumberField", "IntegerField", "BooleanField", "OptionField",
                                 "AutocompleteField"})
            supported.add(m.get(name));
        c.attr("_SUPPORTED_FIELDS", supported);
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), kw("default", rt::subscript(t.List, {b.dict}), Py_None),
                  kw("visible", t.visible, Py_True), str_kw("description", Py_None)},
                 table_init)
            .doc(kTableInit);
        c.method("_specific_validation", validation(true), returns_none).returns(py::none());
        c.method("_validate_column", {str("field_name")}, table_validate_column).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, table_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), table_generate).returns(t.generated);
    });
    m.alias("TableInput", "Table");
}

}  // namespace brivet::parametrization
