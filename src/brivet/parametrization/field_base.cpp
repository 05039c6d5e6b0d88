// Field: construction, validation and the default generation of an element's
// description for the editor.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

// `name` with every occurrence of `prefix` + "." removed.
py::object without_prefix(py::handle name, py::handle prefix) {
    // For a name "rows.width" and prefix "rows" the dotted key is "rows.", and the replace below
    // (count -1) removes every occurrence of it, giving "width".
    py::object dotted = rt::steal(PyUnicode_Concat(prefix.ptr(), rt::interned(".").ptr()));
    return rt::steal(PyUnicode_Replace(name.ptr(), dotted.ptr(), rt::interned("").ptr(), -1));
}

}  // namespace

// Collects the arguments of a `_generate` call and builds the element at once by calling
// `_generate_entity_type` on the instance, so a subclass override of that method shapes the
// element.
Generation::Generation(const rt::Args& a)
    : self(a[body::Generate::self]), name(a[body::Generate::name]), params(a[body::Generate::params]),
      array_name(a[body::Generate::dynamic_array_name]), context(context_of<body::Generate>(a)),
      element(rt::call_method(self, "_generate_entity_type", {name})) {}

// Every check runs before the first setattr, so a rejected argument leaves the instance without
// any of the private attributes. The length check runs only when description is not None. A
// nonzero result of length_beyond with limit 200 is reported through too_many_characters with the
// field's ui_name.
void init_field(py::handle self, py::handle ui_name, py::handle name, py::handle prefix, py::handle suffix,
                py::handle default_value, py::handle flex, py::handle visible, py::handle description) {
    rt::check_str(ui_name, "ui_name");
    rt::check_str(name, "name");
    rt::check_str(prefix, "prefix");
    rt::check_str(suffix, "suffix");
    rt::check_str(description, "description");
    if (!description.is_none())
        if (Py_ssize_t n = rt::length_beyond(description, 200))
            too_many_characters(n, 200, "description", "field", rt::str(ui_name));
    // The visible callback is checked against ui_name here, also before anything is stored.
    check_callback_signature(visible, ui_name);
    rt::setattr(self, "_ui_name", ui_name);
    rt::setattr(self, "_name", name);
    rt::setattr(self, "_description", description);
    rt::setattr(self, "_prefix", prefix);
    rt::setattr(self, "_suffix", suffix);
    rt::setattr(self, "_default", default_value);
    rt::setattr(self, "_flex", flex);
    rt::setattr(self, "_visible", visible);
}

namespace body {

// Body of Field.__init__. It reorders the keyword slots into init_field's parameter order (default
// before flex before visible) and returns None, as __init__ must.
py::object field_init(const rt::Args& a) {
    using S = FieldInit;
    init_field(a[S::self], a[S::ui_name], a[S::name], a[S::prefix], a[S::suffix], a[S::default_], a[S::flex],
               a[S::visible], a[S::description]);
    return py::none();
}

// Returns valid_params with this field's value added. For a field inside a dynamic array it
// returns a new list with one single-key dict per row, and valid_params is left untouched.
py::object field_validate(const rt::Args& a) {
    using S = FieldValidate;
    py::handle self = a[S::self], params = a[S::params], valid_params = a[S::valid_params],
               array_name = a[S::dynamic_array_name];
    py::object name = rt::getattr(self, "_name");
    // A field built without a name takes the name the caller passes.
    if (name.is_none()) name = py::reinterpret_borrow<py::object>(a[S::name]);

    // Visibility uses a placeholder context. Only a falsy result skips the field, so a hidden
    // field is neither checked nor copied. A non-empty per-row list is truthy, so the field is
    // still checked.
    py::object visible =
        visibility_of(class_of(self), rt::getattr(self, "_visible"), params, array_name, placeholder_context());
    if (!rt::truthy(visible)) return py::reinterpret_borrow<py::object>(valid_params);

    py::handle check = rt::interned("_specific_validation");
    // Outside an array, the value is checked against the whole params and copied under the full
    // name.
    if (array_name.is_none()) {
        py::object value = get_key(params, name);
        rt::call_method(self, check, {value, params});
        add_key(valid_params, name, value);
        return py::reinterpret_borrow<py::object>(valid_params);
    }
    py::object rows = get_key(params, array_name);
    // Inside an array the field's name carries the array name as a prefix; stripping it gives the
    // key used in each row.
    py::object item_name = without_prefix(name, array_name);
    py::list values;
    for (py::handle row : rows) {
        py::object value = get_key(row, item_name);
        {
            // The guard marks the row as being validated only while the check runs, which lets
            // get_min_max evaluate a RowLookup bound against it. The inner braces end the guard
            // before the entry is built.
            ValidatingRow validating(row);
            rt::call_method(self, check, {value, row});
        }
        // Each row yields {item_name: value}, e.g. [{"width": 3}, {"width": 5}] for two rows.
        py::dict entry;
        entry[item_name] = value;
        values.append(entry);
    }
    return values;
}

// The default `_generate` evaluates visibility, collecting any reported callback problems in
// records, then passes element, visibility and records to finish_generation.
py::object field_default_generate(const rt::Args& a) {
    Generation g(a);
    py::list records;
    py::object visible = field_visibility(g.self, g.params, g.array_name, g.context, records);
    return finish_generation(g.self, g.element, visible, records, g.name, g.array_name);
}

// `_generate` of the fields that add nothing to the default generation.
py::object generate_by_default(const rt::Args& a) {
    using S = Generate;
    // The keyword names are built once, on first use, and reused for every call.
    static py::handle names = rt::kwnames({"entity_id", "entity_name", "workspace_id", "dynamic_array_name"});
    // Goes through `_default_generate` on the instance with name and params positional and the
    // four ids as keywords, so a subclass override of `_default_generate` is honoured.
    return rt::call_method(a[S::self], rt::interned("_default_generate"), {a[S::name], a[S::params]}, names,
                           {a[S::entity_id], a[S::entity_name], a[S::workspace_id], a[S::dynamic_array_name]});
}

// Body of methods that subclasses must override; it always raises NotImplementedError and never
// returns.
py::object raise_not_implemented(const rt::Args&) { rt::raise(PyExc_NotImplementedError); }

}  // namespace body

}  // namespace brivet::parametrization
