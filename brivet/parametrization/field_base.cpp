// Field: construction, validation and the default generation of an element's
// description for the editor.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

// `name` with every occurrence of `prefix` + "." removed.
py::object without_prefix(py::handle name, py::handle prefix) {
    // Implements the shared Field behaviour. `init_field` checks the constructor arguments and
    // stores them as attributes. `field_validate` checks a field's value and collects it, either
    // directly or per row of a dynamic array. `field_default_generate` builds the editor element
    // from `_generate_entity_type`, the visibility evaluation and `finish_generation`; fields that
    // add nothing reach it through `generate_by_default`. `without_prefix` removes every
    // occurrence of the array's name plus '.', e.g. 'rows.width' with prefix 'rows' gives 'width'.
    py::object dotted = rt::steal(PyUnicode_Concat(prefix.ptr(), rt::interned(".").ptr()));
    return rt::steal(PyUnicode_Replace(name.ptr(), dotted.ptr(), rt::interned("").ptr(), -1));
}

}  // namespace

void init_field(py::handle self, py::handle ui_name, py::handle name, py::handle prefix, py::handle suffix,
                py::handle default_value, py::handle flex, py::handle visible, py::handle description) {
    // All checks run before any attribute is set. `description` must also fit within 200
    // characters.
    rt::check_str(ui_name, "ui_name");
    rt::check_str(name, "name");
    rt::check_str(prefix, "prefix");
    rt::check_str(suffix, "suffix");
    rt::check_str(description, "description");
    check_length(description, 200, "description", "field", rt::str(ui_name));
    check_callback_signature(visible, ui_name);
    set_attribute(self, "_ui_name", ui_name);
    set_attribute(self, "_name", name);
    set_attribute(self, "_description", description);
    set_attribute(self, "_prefix", prefix);
    set_attribute(self, "_suffix", suffix);
    set_attribute(self, "_default", default_value);
    set_attribute(self, "_flex", flex);
    set_attribute(self, "_visible", visible);
}

namespace body {

// Slots: self, ui_name, name, prefix, suffix, default, flex, visible, description.
py::object field_init(const rt::Args& a) {
    init_field(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    return py::none();
}

// Slots: self, name, params, valid_params, dynamic_array_name.
py::object field_validate(const rt::Args& a) {
    py::handle self = a[0], params = a[2], valid_params = a[3], array_name = a[4];
    // An explicit `_name` takes precedence over the positional `name`.
    py::object name = attribute(self, "_name");
    if (name.is_none()) name = py::reinterpret_borrow<py::object>(a[1]);

    py::object visible =
        visibility_of(class_of(self), attribute(self, "_visible"), params, array_name, placeholder_context());
    // An invisible field adds nothing, and `valid_params` is returned unchanged.
    if (!rt::truthy(visible)) return py::reinterpret_borrow<py::object>(valid_params);

    py::handle check = rt::interned("_specific_validation");
    // Outside an array, the value is checked and stored under its name in `valid_params`.
    if (array_name.is_none()) {
        py::object value = get_key(params, name);
        rt::call_method(self, check, {value, params});
        add_key(valid_params, name, value);
        return py::reinterpret_borrow<py::object>(valid_params);
    }
    // Inside an array, the value is read from each row under the name without the array prefix.
    // For example, name 'rows.width' in array 'rows' reads `row['width']`. The result is a list of
    // one-key dicts, one per row, for `dynamic_array_validate` to merge, and `valid_params` is
    // left untouched on this path.
    py::object rows = get_key(params, array_name);
    py::object item_name = without_prefix(name, array_name);
    py::list values;
    for (py::handle row : rows) {
        py::object value = get_key(row, item_name);
        {
            // The guard's scope closes before the next row, so it covers only this row's check.
            ValidatingRow validating(row);
            rt::call_method(self, check, {value, row});
        }
        py::dict entry;
        entry[item_name] = value;
        values.append(entry);
    }
    return values;
}

// Slots: self, name, params, entity_id, entity_name, workspace_id, dynamic_array_name.
py::object field_default_generate(const rt::Args& a) {
    py::handle self = a[0], name = a[1], params = a[2], array_name = a[6];
    Context context{a[3], a[4], a[5]};
    // The element comes from the instance's own `_generate_entity_type`, so each subclass shapes
    // it. Visibility records are collected into `records` before `finish_generation`.
    py::object element = rt::call_method(self, "_generate_entity_type", {name});
    py::list records;

    py::object visible = field_visibility(self, params, array_name, context, records);
    return finish_generation(self, element, visible, records, name, array_name);
}

// `_generate` of the fields that add nothing to the default generation.
py::object generate_by_default(const rt::Args& a) {
    // Forwards the positional name and params and the four context keywords unchanged.
    static py::handle names = rt::kwnames({"entity_id", "entity_name", "workspace_id", "dynamic_array_name"});
    return rt::call_method(a[0], rt::interned("_default_generate"), {a[1], a[2]}, names, {a[3], a[4], a[5], a[6]});
}

}  // namespace body

}  // namespace brivet::parametrization
