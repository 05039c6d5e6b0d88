// Field: construction, validation and the default generation of the element
// specification.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

void set_attribute(py::handle self, const char* name, py::handle value) {
    if (PyObject_SetAttr(self.ptr(), rt::interned(name).ptr(), value.ptr()) < 0) rt::throw_current();
}

py::object attribute(py::handle self, const char* name) { return rt::getattr(self, name); }

// self.<name>(*positional, entity_id=..., entity_name=..., workspace_id=...).
py::object call_with_context(py::handle self, const char* name, std::initializer_list<py::handle> positional,
                             const Context& context) {
    static py::handle names = rt::kwnames({"entity_id", "entity_name", "workspace_id"});
    return rt::call_method(self, rt::interned(name), positional, names,
                           {context.entity_id, context.entity_name, context.workspace_id});
}

bool inherits_from_field(py::handle cls, const char* name) {
    PyObject* own = _PyType_Lookup(reinterpret_cast<PyTypeObject*>(state().Field.ptr()), rt::interned(name).ptr());
    return own && _PyType_Lookup(reinterpret_cast<PyTypeObject*>(cls.ptr()), rt::interned(name).ptr()) == own;
}

// `name` with every occurrence of `prefix` + "." removed.
py::object without_prefix(py::handle name, py::handle prefix) {
    py::object dotted = rt::steal(PyUnicode_Concat(prefix.ptr(), rt::interned(".").ptr()));
    return rt::steal(PyUnicode_Replace(name.ptr(), dotted.ptr(), rt::interned("").ptr(), -1));
}

}  // namespace

void init_field(py::handle self, py::handle ui_name, py::handle name, py::handle prefix, py::handle suffix,
                py::handle default_value, py::handle flex, py::handle visible, py::handle description) {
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
    py::object name = attribute(self, "_name");
    if (name.is_none()) name = py::reinterpret_borrow<py::object>(a[1]);

    Context context = placeholder_context();
    py::handle cls = reinterpret_cast<PyObject*>(Py_TYPE(self.ptr()));
    py::object visible;
    if (inherits_from_field(cls, "_get_visibility"))
        visible = get_visibility(cls, attribute(self, "_visible"), params, array_name, context);
    else
        visible = call_with_context(self, "_get_visibility", {attribute(self, "_visible"), params, array_name},
                                    context);
    if (!rt::truthy(visible)) return py::reinterpret_borrow<py::object>(valid_params);

    py::handle check = rt::interned("_specific_validation");
    if (array_name.is_none()) {
        py::object value = get_key(params, name);
        rt::call_method(self, check, {value, params});
        add_key(valid_params, name, value);
        return py::reinterpret_borrow<py::object>(valid_params);
    }
    py::object rows = get_key(params, array_name);
    py::object item_name = without_prefix(name, array_name);
    py::list values;
    for (py::handle row : rows) {
        py::object value = get_key(row, item_name);
        {
            ValidatingRow validating(row);
            rt::call_method(self, check, {value, row});
        }
        py::dict entry;
        entry[item_name] = value;
        values.append(entry);
    }
    return std::move(values);
}

// Slots: self, name, params, entity_id, entity_name, workspace_id, dynamic_array_name.
py::object field_default_generate(const rt::Args& a) {
    py::handle self = a[0], name = a[1], params = a[2], array_name = a[6];
    Context context{a[3], a[4], a[5]};
    py::object spec = rt::call_method(self, "_generate_entity_type", {name});
    py::list records;

    py::handle cls = reinterpret_cast<PyObject*>(Py_TYPE(self.ptr()));
    py::object pair;
    if (inherits_from_field(cls, "_handle_visible_constraint"))
        pair = handle_visible_constraint(cls, attribute(self, "_visible"), params, array_name, context);
    else
        pair = call_with_context(self, "_handle_visible_constraint", {attribute(self, "_visible"), params, array_name},
                                 context);
    py::object visible = rt::item(pair, py::int_(0));
    py::object record = rt::item(pair, py::int_(1));
    if (rt::truthy(record)) records.append(record);
    spec[rt::interned("visible")] = visible;
    spec[rt::interned("callback_exceptions")] = records;

    py::list entries;
    if (array_name.is_none()) {
        py::object label = attribute(self, "_ui_name");
        for (py::handle r : records) entries.append(callback_entry(label, name, rt::item(r, "message")));
    }
    py::dict result;
    result["parametrization"] = spec;
    result["callback_exceptions"] = entries;
    return std::move(result);
}

// `_generate` of the fields that add nothing to the default generation.
py::object generate_by_default(const rt::Args& a) {
    static py::handle names = rt::kwnames({"entity_id", "entity_name", "workspace_id", "dynamic_array_name"});
    return rt::call_method(a[0], rt::interned("_default_generate"), {a[1], a[2]}, names, {a[3], a[4], a[5], a[6]});
}

}  // namespace body

}  // namespace brivet::parametrization
