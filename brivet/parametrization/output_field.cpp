// OutputField: a read-only value shown in the form, constant or computed from
// other fields or by an app callback.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace body {

// Slots: self, ui_name, value, prefix, suffix, visible, flex, description.
py::object output_field_init(const rt::Args& a) {
    py::handle self = a[0], ui_name = a[1], value = a[2], visible = a[5];
    // The description is checked against a length of 200 before any attribute is set.
    check_length(a[7], 200, "description", "field", rt::str(ui_name));
    // Both visible and value may be callables, so each goes through check_callback_signature
    // before being stored.
    check_callback_signature(visible, ui_name);
    check_callback_signature(value, ui_name);
    set_attribute(self, "_ui_name", ui_name);
    set_attribute(self, "_description", a[7]);
    set_attribute(self, "_prefix", a[3]);
    set_attribute(self, "_suffix", a[4]);
    set_attribute(self, "_flex", a[6]);
    set_attribute(self, "_value", value);
    set_attribute(self, "_visible", visible);
    return py::none();
}

// Builds the static editor description. The empty options dict gets its "value" key filled in
// later by output_field_generate, which looks it up on the element returned here.
py::object output_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[0], name = a[1];
    py::dict element;
    put(element, "name", name);
    put(element, "description", attribute(self, "_description"));
    put(element, "parametrization_path", name);
    put(element, "view", name);
    put(element, "type", attribute(self, "_type"));
    put(element, "disabled", py::none());
    put(element, "ui_name", attribute(self, "_ui_name"));
    put(element, "prefix", attribute(self, "_prefix"));
    put(element, "suffix", attribute(self, "_suffix"));
    put(element, "options", py::dict());
    put(element, "flex", attribute(self, "_flex"));
    put(element, "visible", py::none());
    put(element, "callback_exceptions", py::list());
    return element;
}

// Slots: self, name, params, entity_id, entity_name, workspace_id, dynamic_array_name.
py::object output_field_generate(const rt::Args& a) {
    const State& s = state();
    py::handle self = a[0], name = a[1], params = a[2], array_name = a[6];
    Context context{a[3], a[4], a[5]};
    py::list records;
    // Calls through the method rather than the local body, so a subclass override of
    // `_generate_entity_type` is used.
    py::object element = rt::call_method(self, "_generate_entity_type", {name});
    // visibility is a pair: [0] is the evaluated visibility, and [1] is an exception record that
    // is kept only when it is truthy.
    py::tuple visibility = visible_constraint_of(s.Field, attribute(self, "_visible"), params, array_name, context);
    if (rt::truthy(visibility[1])) records.append(visibility[1]);

    py::object options = rt::item(element, "options");
    py::handle value_key = rt::interned("value");
    py::object value = attribute(self, "_value");
    PyObject* v = value.ptr();
    // The value is handled by kind. None stays None. An operator or lookup is evaluated against
    // params, and these are tested before the callable check. A callable is called with params and
    // context. An exact int, float or str is stored as given. A bool leaves options without a
    // "value" key. Anything else raises NotImplementedError.
    if (value.is_none()) {
        options[value_key] = py::none();
    } else if (is_instance(value, s.BoolOperator) || is_instance(value, s.Lookup) ||
               is_instance(value, s.FunctionLookup)) {
        try {
            options[value_key] = evaluate(value, params);
        } catch (py::error_already_set& e) {
            // A parameter missing from params yields None; any other error propagates.
            if (!caught(e, "_ParamNotFoundError")) throw;
            options[value_key] = py::none();
        }
    } else if (PyCallable_Check(v)) {
        try {
            options[value_key] = call_callback(value, params, context);
        } catch (py::error_already_set& e) {
            // Once only_exceptions(e) returns, the failure becomes a None value plus a record
            // tagged "value", and generation goes on.
            only_exceptions(e);
            options[value_key] = py::none();
            records.append(exception_record("value", e));
        }
    } else if (PyLong_CheckExact(v) || PyFloat_CheckExact(v) || PyUnicode_CheckExact(v)) {
        options[value_key] = value;
    } else if (!PyBool_Check(v)) {
        PyErr_SetNone(PyExc_NotImplementedError);
        rt::throw_current();
    }
    // Every record is reported, also inside a dynamic array.
    return finish_generation(self, element, visibility[0], records, name, Py_None);
}

// Slots: self, name, params, valid_params.
py::object output_field_validate(const rt::Args& a) {
    py::handle self = a[0], name = a[1], params = a[2], valid_params = a[3];
    // When visibility is falsy, valid_params is returned unchanged and params is never read.
    py::object visible = get_valid_visible_evaluation(attribute(self, "_visible"), params, placeholder_context());
    if (!rt::truthy(visible)) return py::reinterpret_borrow<py::object>(valid_params);
    py::object value = get_key(params, name);
    // If get_key returns None, raise_not_found is raised for this name, so a visible output field
    // needs a value in params.
    if (value.is_none()) raise_not_found(name);
    add_key(valid_params, name, value);
    return py::reinterpret_borrow<py::object>(valid_params);
}

}  // namespace body

}  // namespace brivet::parametrization
