// DynamicArray: the repeating group of fields. Its settings and its children
// are kept in the attribute group's `_attrs`; the children are the entries
// whose names do not begin with "_", in assignment order.
#include <utility>
#include <vector>

#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

using Children = Entries;  // (attribute name, element)

// Builds the DynamicArray bodies. `dynamic_array_init` checks text lengths and callback
// signatures, then stores the settings as attributes, serializing each default row. Generation
// walks the children from `children_of` in order. `static_element` refuses forbidden child kinds
// and collects each child's entity type. `dynamic_array_generate` then runs each child's
// `_generate` with the array's name, gathers the children's callback records with the min, max and
// visibility records, and compares the default count with the bounds. Validation passes the same
// array name to each child's `_validate` and merges the per-row dicts the children return into one
// list of rows.
Children children_of(py::handle self) { return entries_of(self, false); }

// A child the array cannot hold: ValueError naming it.
void refuse_child(py::handle path, py::handle field_name, py::handle child) {
    const State& s = state();
    struct Refusal {
        const py::object& cls;
        const char* text;
    };
    // Checked in order; the first matching class raises. The two `%U` get the array's name and the
    // child's attribute name, e.g. 'rows.note' for a Text assigned as `note` in array `rows`.
    const Refusal refusals[] = {
        {s.ActionButtonBase, "Action buttons are not allowed in a dynamic array. Please remove field '%U.%U'."},
        {s.HiddenField, "A HiddenField is not allowed in a dynamic array. Please remove field '%U.%U'."},
        {s.OutputField, "An OutputField is not allowed in a dynamic array. Please remove field '%U.%U'."},
        {s.Text, "A Text is not allowed in a dynamic array. Please remove field '%U.%U'."},
        {s.ChildEntityManager, "A ChildEntityManager is not allowed in a dynamic array. Please remove field '%U.%U'."},
        {s.Image, "An Image is not allowed in a dynamic array. Please remove field '%U.%U'."},
    };
    for (const Refusal& r : refusals) {
        if (!is_instance(child, r.cls)) continue;
        PyErr_Format(PyExc_ValueError, r.text, rt::str(path).ptr(), rt::str(field_name).ptr());
        rt::throw_current();
    }
    // An explicit parameter name of the child (a field's `_name`), when it has one.
    py::object own_name = py::none();
    // Reads `_name` directly. A child without the attribute (AttributeError) counts as unnamed,
    // while any other error from the lookup propagates.
    if (PyObject* raw = PyObject_GetAttr(child.ptr(), rt::interned("_name").ptr())) {
        own_name = rt::steal(raw);
    } else {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) rt::throw_current();
        PyErr_Clear();
    }
    // An empty or None name passes. Only a non-empty name containing '.', such as 'a.b', is
    // refused.
    if (rt::truthy(own_name)) {
        bool dotted = rt::contains(own_name, rt::interned("."));
        if (dotted) {
            PyErr_Format(PyExc_ValueError,
                         "Setting 'name' using dot-notation of a field within a dynamic array is not supported. "
                         "Please fix field '%U.%U'.",
                         rt::str(path).ptr(), rt::str(field_name).ptr());
            rt::throw_current();
        }
    }
}

// Refuses every child before the element is built, so one invalid child raises before anything is
// returned. `name` serves as both `name` and `parametrization_path`. `visible` is None and
// `callback_exceptions` is empty at this stage. `options` is an empty dict unless `copylast` is
// set, in which case it holds only that key.
py::dict static_element(py::handle self, py::handle name, const Children& children) {
    py::list items;
    for (const auto& [field_name, child] : children) {
        refuse_child(name, field_name, child);
        items.append(rt::call_method(child, "_generate_entity_type", {field_name}));
    }
    py::dict element;
    put(element, "ui_name", attribute(self, "_ui_name"));
    put(element, "name", name);
    put(element, "description", attribute(self, "_description"));
    put(element, "row_label", attribute(self, "_row_label"));
    put(element, "parametrization_path", name);
    put(element, "type", attribute(self, "_type"));
    put(element, "dynamic", py::bool_(true));
    put(element, "options", py::dict());
    put(element, "arrayItems", items);
    put(element, "default", attribute(self, "_default"));
    put(element, "visible", py::none());
    put(element, "callback_exceptions", py::list());
    py::object copylast = attribute(self, "_copylast");
    if (!copylast.is_none()) {
        py::dict options;
        put(options, "copylast", copylast);
        put(element, "options", options);
    }
    return element;
}

// Evaluates the `_min` or `_max` constraint through `get_min_max` with no dynamic-array name.
// Success returns (bound, None); an evaluation error returns (None, record), so a failing bound
// becomes a record instead of ending generation. `origin` must be exactly the str 'min' or 'max';
// any other value, including a non-str, raises ValueError.
py::tuple min_max(py::handle self, py::handle params, py::handle origin, const Context& context) {
    auto is = [&](const char* text) {
        return PyUnicode_Check(origin.ptr()) && PyUnicode_CompareWithASCIIString(origin.ptr(), text) == 0;
    };
    bool minimum = is("min");
    if (!minimum && !is("max")) rt::raise(PyExc_ValueError, "'origin' should be 'min' or 'max'");
    py::object constraint = attribute(self, minimum ? "_min" : "_max");
    py::object bound;
    try {
        bound = get_min_max(state().Field, constraint, params, py::none(), context);
    } catch (py::error_already_set& e) {
        only_exceptions(e);
        py::dict record = exception_record(minimum ? "min" : "max", e);
        return py::make_tuple(py::none(), record);
    }
    return py::make_tuple(bound, py::none());
}

// self.<handler>(params, entity_id=..., entity_name=..., workspace_id=...).
py::object call_handler(py::handle self, const char* handler, py::handle params, const Context& context) {
    // Keyword names are built once and reused across calls.
    static py::handle names = rt::kwnames({"entity_id", "entity_name", "workspace_id"});
    return rt::call_method(self, rt::interned(handler), {params}, names,
                           {context.entity_id, context.entity_name, context.workspace_id});
}

}  // namespace

namespace body {

// Slots: self, ui_name, min, max, copylast, visible, default, description, row_label.
py::object dynamic_array_init(const rt::Args& a) {
    py::handle self = a[0], ui_name = a[1];
    attr_group_init(a);
    py::str label = rt::str(ui_name);
    // `row_label` is limited to 30 characters and `description` to 200, with the array's ui_name
    // in the message.
    check_length(a[8], 30, "row_label", "DynamicArray", label);
    check_length(a[7], 200, "description", "DynamicArray", label);
    check_callback_signature(a[5], ui_name);  // visible, then min and max
    check_callback_signature(a[2], ui_name);
    check_callback_signature(a[3], ui_name);

    // Default rows are serialized when stored, so `_default` holds encoded rows. An empty or None
    // default becomes an empty list, and its length is later used as the default count.
    py::list defaults;
    if (rt::truthy(a[6]))
        for (py::handle row : a[6]) defaults.append(parametrization::serialize_params(row));
    set_attribute(self, "_ui_name", ui_name);
    set_attribute(self, "_description", a[7]);
    set_attribute(self, "_min", a[2]);
    set_attribute(self, "_max", a[3]);
    set_attribute(self, "_copylast", a[4]);
    set_attribute(self, "_visible", a[5]);
    set_attribute(self, "_default", defaults);
    set_attribute(self, "_row_label", a[8]);
    return py::none();
}

py::object dynamic_array_generate_entity_type(const rt::Args& a) {
    return static_element(a[0], a[1], children_of(a[0]));
}

// Slots: self, name, params, entity_id, entity_name, workspace_id.
py::object dynamic_array_generate(const rt::Args& a) {
    py::handle self = a[0], name = a[1], params = a[2];
    Context context{a[3], a[4], a[5]};
    Children children = children_of(self);
    py::dict element = static_element(self, name, children);
    // The ui_name copied into the element labels the callback records and the warnings below.
    py::object label = element["ui_name"];

    py::list exceptions, items;
    static py::handle names =
        rt::kwnames({"dynamic_array_name", "entity_id", "entity_name", "workspace_id"});
    // Each child is generated with the array's name as `dynamic_array_name`, and only its
    // `parametrization` part is kept. Each of the child's callback records is re-issued through
    // `callback_entry` under the array's label and name, keeping just its message.
    for (const auto& [field_name, child] : children) {
        py::object result = rt::call_method(child, rt::interned("_generate"), {field_name, params}, names,
                                            {name, context.entity_id, context.entity_name, context.workspace_id});
        py::object child_element = rt::item(result, "parametrization");
        items.append(child_element);
        bool has = rt::contains(child_element, rt::interned("callback_exceptions"));
        if (has)
            for (py::handle record : rt::item(child_element, "callback_exceptions"))
                exceptions.append(callback_entry(label, name, rt::item(record, "message")));
    }

    // The bounds are fetched through the instance's handler methods, so a subclass override of
    // `_handle_min_constraint` or `_handle_max_constraint` takes effect. Item 1 of each returned
    // pair is the record, and it is added only when truthy.
    py::object minimum = call_handler(self, "_handle_min_constraint", params, context);
    py::object min_record = rt::item(minimum, py::int_(1));
    if (rt::truthy(min_record)) exceptions.append(min_record);
    py::object maximum = call_handler(self, "_handle_max_constraint", params, context);
    py::object max_record = rt::item(maximum, py::int_(1));
    if (rt::truthy(max_record)) exceptions.append(max_record);
    py::tuple visibility =
        handle_visible_constraint(state().Field, attribute(self, "_visible"), params, py::none(), context);
    if (rt::truthy(visibility[1])) exceptions.append(visibility[1]);

    // `n` counts the stored default rows, and the bounds go into a copy of the options. Example: 2
    // defaults with min 3 warns 'not enough' because 0 < 2 < 3. No defaults never triggers the
    // minimum warning. 5 defaults with max 4 warns 'too many'.
    py::object n = py::int_(rt::length(attribute(self, "_default")));
    py::dict options(rt::steal(PyDict_Copy(py::object(element["options"]).ptr())));
    py::object low = rt::item(minimum, py::int_(0));
    if (!low.is_none()) {
        put(options, "min", low);
        if (rt::compare(py::int_(0), n, Py_LT) && rt::compare(n, options["min"], Py_LT))
            rt::warn(rt::steal(PyUnicode_FromFormat("There are not enough default values provided for dynamic array "
                                                    "`%S`. Default values: %S, minimum length %S.",
                                                    label.ptr(), n.ptr(), py::object(options["min"]).ptr())));
    }
    py::object high = rt::item(maximum, py::int_(0));
    if (!high.is_none()) {
        put(options, "max", high);
        if (rt::compare(n, options["max"], Py_GT))
            rt::warn(rt::steal(PyUnicode_FromFormat("There are too many default values provided for dynamic array "
                                                    "`%S`. Default values: %S, maximum length %S.",
                                                    label.ptr(), n.ptr(), py::object(options["max"]).ptr())));
    }
    put(element, "arrayItems", items);
    put(element, "options", options);
    // The array reports every record, its children's included.
    return finish_generation(self, element, visibility[0], exceptions, name, Py_None);
}

// Slots: self, params, origin, entity_id, entity_name, workspace_id.
py::object dynamic_array_handle_min_max(const rt::Args& a) { return min_max(a[0], a[1], a[2], {a[3], a[4], a[5]}); }

// Slots: self, params, entity_id, entity_name, workspace_id.
py::object dynamic_array_handle_min(const rt::Args& a) {
    // Same as `dynamic_array_handle_min_max` with the origin fixed to 'min'; the next body does
    // the same with 'max'.
    return min_max(a[0], a[1], rt::interned("min"), {a[2], a[3], a[4]});
}

py::object dynamic_array_handle_max(const rt::Args& a) {
    return min_max(a[0], a[1], rt::interned("max"), {a[2], a[3], a[4]});
}

// Slots: self, name, params, valid_params.
py::object dynamic_array_validate(const rt::Args& a) {
    py::handle self = a[0], name = a[1], params = a[2], valid_params = a[3];
    py::object rows = py::list();
    // An invisible array skips all checks and stores an empty list under its name.
    py::object visible = get_valid_visible_evaluation(attribute(self, "_visible"), params, placeholder_context());
    if (rt::truthy(visible)) {
        py::object value = get_key(params, name);
        // A visible array's value must be a list; any other value, such as None or a tuple, raises
        // ValueError.
        if (!PyList_Check(value.ptr())) {
            PyErr_Format(PyExc_ValueError, "Parameter for dynamic array %S does not contain a list", name.ptr());
            rt::throw_current();
        }
        // An empty list asks no child for anything, so the stored result is an empty list.
        if (PyList_GET_SIZE(value.ptr()) > 0) {
            static py::handle names = rt::kwnames({"dynamic_array_name"});
            for (const auto& [field_name, child] : children_of(self)) {
                if (!validates(child)) continue;
                // Each child receives its dotted path, e.g. 'rows.width', plus the array's name.
                // `field_validate` then answers with one `{item_name: value}` dict per row.
                py::object path = concat({name, rt::interned("."), field_name});
                py::object child_rows =
                    rt::call_method(child, rt::interned("_validate"), {path, params, valid_params}, names, {name});
                // The first validating child's list becomes `rows`. Each later child's dicts are
                // merged into the row at the same index with `dict.update`, so row i ends up
                // holding every child's entry. This relies on every child returning its rows in
                // the same order and count.
                if (!rt::truthy(rows)) {
                    rows = child_rows;
                    continue;
                }
                Py_ssize_t i = 0;
                for (py::handle row : child_rows)
                    rt::call_method(rt::item(rows, py::int_(i++)), "update", {row});
            }
        }
    }
    // The key is always written, even for an invisible array, so it exists in `valid_params`
    // afterwards.
    add_key(valid_params, name, rows);
    return py::reinterpret_borrow<py::object>(valid_params);
}

}  // namespace body

}  // namespace brivet::parametrization
