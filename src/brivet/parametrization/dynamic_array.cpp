// DynamicArray: the repeating group of fields. Its settings and its children
// are kept in the attribute group's `_attrs`; the children are the entries
// whose names do not begin with "_", in assignment order.
#include <utility>
#include <vector>

#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

using Children = Entries;  // (attribute name, element)

// Generation, entity-type output and validation all read the children through this one call, so
// they see the same children in the same order.
Children children_of(py::handle self) { return entries_of(self, false); }

// A child the array cannot hold: ValueError naming it.
void refuse_child(py::handle path, py::handle field_name, py::handle child) {
    // Each row pairs a class with its message. A child that is an instance of several listed
    // classes gets the message of the first matching row.
    const State& s = state();
    struct Refusal {
        const py::object& cls;
        const char* text;
    };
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
        // Both placeholders take text, so path and field name are passed through str first. An
        // array at 'layers' with a child attribute 'note' is named as 'layers.note' in the
        // message.
        rt::raise(PyExc_ValueError, rt::format_text(r.text, rt::str(path).ptr(), rt::str(field_name).ptr()));
    }
    // A child that matches no row above is still checked here, with "dynamic array" as the name of
    // the container kind.
    refuse_dotted_name(child, "dynamic array", path, field_name);
}

// Builds the parameter-free description of the array. The array's own path fills both "name" and
// "parametrization_path". Each child becomes one entry of "arrayItems" through its own
// _generate_entity_type, called with its attribute name. "ui_name", "description", "row_label",
// "type" and "default" are read back from the attributes that __init__ and the class body set.
py::dict static_element(py::handle self, py::handle name, const Children& children) {
    py::list items;
    for (const auto& [field_name, child] : children) {
        // The check runs before the child is asked for its entity type, so a refused child raises
        // before any of its output is built.
        refuse_child(name, field_name, child);
        items.append(rt::call_method(child, "_generate_entity_type"_n, {field_name}));
    }
    py::dict element;
    put(element, "ui_name"_n, rt::getattr(self, "_ui_name"_n));
    put(element, "name"_n, name);
    put(element, "description"_n, rt::getattr(self, "_description"_n));
    put(element, "row_label"_n, rt::getattr(self, "_row_label"_n));
    put(element, "parametrization_path"_n, name);
    put(element, "type"_n, rt::getattr(self, "_type"_n));
    put(element, "dynamic"_n, py::bool_(true));
    put(element, "options"_n, py::dict());
    put(element, "arrayItems"_n, items);
    put(element, "default"_n, rt::getattr(self, "_default"_n));
    unevaluated(element);
    py::object copylast = rt::getattr(self, "_copylast"_n);
    // The test is against None, not truthiness. copylast=False still gives options {"copylast":
    // False}, while None leaves the empty dict set above.
    if (!copylast.is_none()) {
        py::dict options;
        put(options, "copylast"_n, copylast);
        put(element, "options"_n, options);
    }
    return element;
}

// The origin string chooses the bound: the min and max handlers below pass "min" and "max". Each
// constraint is resolved through get_min_max with the Field class and no fourth argument.
py::tuple min_max(py::handle self, py::handle params, py::handle origin, const Context& context) {
    return bound_handler(self, origin, [&](py::handle constraint) {
        return get_min_max(state().Field, constraint, params, py::none(), context);
    });
}

BRIVET_SLOTS(DynamicArrayInit, self, ui_name, min, max, copylast, visible, default_, description, row_label);
// The length and callback checks all run before any attribute is stored. A failing check raises
// with none of the _ attributes set, although init_attr_group has already run.
py::object dynamic_array_init(rt::Slots<DynamicArrayInit> a) {
    py::handle self = a[DynamicArrayInit::self], ui_name = a[DynamicArrayInit::ui_name],
               description = a[DynamicArrayInit::description], row_label = a[DynamicArrayInit::row_label];
    init_attr_group(self);
    // The label is used only to name the array in the too-many-characters errors.
    py::str label = rt::str(ui_name);
    // A row_label or description of None skips its check. Otherwise a nonzero result from
    // length_beyond against the limit (30 or 200) raises through too_many_characters.
    if (!row_label.is_none())
        if (Py_ssize_t n = rt::length_beyond(row_label, 30))
            too_many_characters(n, 30, "row_label", "DynamicArray", label);
    if (!description.is_none())
        if (Py_ssize_t n = rt::length_beyond(description, 200))
            too_many_characters(n, 200, "description", "DynamicArray", label);
    check_callback_signature(a[DynamicArrayInit::visible], ui_name);  // visible, then min and max
    check_callback_signature(a[DynamicArrayInit::min], ui_name);
    check_callback_signature(a[DynamicArrayInit::max], ui_name);

    py::list defaults;
    // None and an empty list both leave defaults empty. Otherwise each row is passed through
    // serialize_params, so _default is always a list, and _generate takes its length.
    if (rt::truthy(a[DynamicArrayInit::default_]))
        for (py::handle row : a[DynamicArrayInit::default_]) defaults.append(parametrization::serialize_params(row));
    rt::setattr(self, "_ui_name"_n, ui_name);
    rt::setattr(self, "_description"_n, description);
    rt::setattr(self, "_min"_n, a[DynamicArrayInit::min]);
    rt::setattr(self, "_max"_n, a[DynamicArrayInit::max]);
    rt::setattr(self, "_copylast"_n, a[DynamicArrayInit::copylast]);
    rt::setattr(self, "_visible"_n, a[DynamicArrayInit::visible]);
    rt::setattr(self, "_default"_n, defaults);
    rt::setattr(self, "_row_label"_n, row_label);
    return py::none();
}

py::object dynamic_array_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    return static_element(self, a[SelfName::name], children_of(self));
}

// Starts from the static element, then rebuilds every child with the params and this array's path.
// Records from the children, from the min and max handlers and from the visibility check are
// collected in that order. The resolved bounds go into a copy of the options. The finished
// element, with its visibility, goes to finish_generation.
py::object dynamic_array_generate(rt::Slots<GenerateOuter> a) {
    py::handle self = a[GenerateOuter::self], name = a[GenerateOuter::name], params = a[GenerateOuter::params];
    Context context = context_of(a);
    Children children = children_of(self);
    py::dict element = static_element(self, name, children);
    py::object label = rt::item(element, "ui_name"_n);

    py::list exceptions, items;
    for (const auto& [field_name, child] : children) {
        py::object child_element = generated_child(child, field_name, params, name, context);
        items.append(child_element);
        // Each child's entries are filed under this array's label and name into the same
        // exceptions list that the array's own records join.
        add_child_entries(child_element, label, name, exceptions);
    }

    // Each handler returns a pair: index 0 is the resolved bound (None when unset), and index 1 is
    // a record that is kept only when truthy.
    py::object minimum = call_with_context(self, "_handle_min_constraint"_n, {params}, context);
    py::object min_record = rt::item(minimum, py::int_(1));
    if (rt::truthy(min_record)) exceptions.append(min_record);
    py::object maximum = call_with_context(self, "_handle_max_constraint"_n, {params}, context);
    py::object max_record = rt::item(maximum, py::int_(1));
    if (rt::truthy(max_record)) exceptions.append(max_record);
    py::tuple visibility =
        handle_visible_constraint(state().Field, rt::getattr(self, "_visible"_n), params, py::none(), context);
    if (rt::truthy(visibility[1])) exceptions.append(visibility[1]);

    // n counts the serialized default rows from __init__, not the rows present in params.
    py::object n = py::int_(rt::length(rt::getattr(self, "_default"_n)));
    py::dict options(rt::steal(PyDict_Copy(rt::item(element, "options"_n).ptr())));
    py::object low = rt::item(minimum, py::int_(0));
    if (!low.is_none()) {
        put(options, "min"_n, low);
        // The warning needs at least one default and fewer than the minimum. Two defaults with min
        // 3 warn; no defaults with min 3 do not.
        if (rt::compare(py::int_(0), n, Py_LT) && rt::compare(n, rt::item(options, "min"_n), Py_LT))
            rt::warn(
                rt::format_text("There are not enough default values provided for dynamic array `%S`. Default "
                                "values: %S, minimum length %S.",
                                label.ptr(), n.ptr(), rt::item(options, "min"_n).ptr()));
    }
    py::object high = rt::item(maximum, py::int_(0));
    if (!high.is_none()) {
        put(options, "max"_n, high);
        // Unlike the minimum, zero defaults are not exempt, but zero can never exceed a bound.
        // Four defaults with max 3 warn.
        if (rt::compare(n, rt::item(options, "max"_n), Py_GT))
            rt::warn(
                rt::format_text("There are too many default values provided for dynamic array `%S`. Default "
                                "values: %S, maximum length %S.",
                                label.ptr(), n.ptr(), rt::item(options, "max"_n).ptr()));
    }
    // The children rebuilt with params replace the static "arrayItems", and the options gain "min"
    // and "max" where a bound resolved.
    put(element, "arrayItems"_n, items);
    put(element, "options"_n, options);
    // The array reports every record, its children's included.
    return finish_generation(self, element, visibility[0], exceptions, name, Py_None);
}

BRIVET_SLOTS(ArrayHandleMinMax, self, params, origin, entity_id, entity_name, workspace_id);
// entity_id, entity_name and workspace_id feed context_of, and origin is passed through as given.
py::object dynamic_array_handle_min_max(rt::Slots<ArrayHandleMinMax> a) {
    return min_max(a[ArrayHandleMinMax::self], a[ArrayHandleMinMax::params], a[ArrayHandleMinMax::origin],
                   context_of(a));
}

BRIVET_SLOTS(ArrayHandler, self, params, entity_id, entity_name, workspace_id);
py::object dynamic_array_handle_min(rt::Slots<ArrayHandler> a) {
    return min_max(a[ArrayHandler::self], a[ArrayHandler::params], "min"_n, context_of(a));
}

py::object dynamic_array_handle_max(rt::Slots<ArrayHandler> a) {
    return min_max(a[ArrayHandler::self], a[ArrayHandler::params], "max"_n, context_of(a));
}

// Visibility is judged with a placeholder context. A hidden array stores an empty list under its
// name without looking at its value.
py::object dynamic_array_validate(rt::Slots<Validate> a) {
    py::handle self = a[Validate::self], name = a[Validate::name], params = a[Validate::params],
               valid_params = a[Validate::valid_params];
    py::object rows = py::list();
    py::object visible = get_valid_visible_evaluation(rt::getattr(self, "_visible"_n), params, placeholder_context());
    if (rt::truthy(visible)) {
        py::object value = get_key(params, name);
        // Only a real list is accepted. A tuple or None for a visible array raises ValueError.
        if (!PyList_Check(value.ptr())) {
            rt::raise(PyExc_ValueError,
                      rt::format_text("Parameter for dynamic array %S does not contain a list", name.ptr()));
        }
        if (PyList_GET_SIZE(value.ptr()) > 0) {
            py::handle names = rt::keywords<"dynamic_array_name">();
            // Children that do not validate are skipped. Each validating child is called with the
            // path "name.field" and the keyword dynamic_array_name set to this array's name.
            for (const auto& [field_name, child] : children_of(self)) {
                if (!validates(child)) continue;
                py::object path = concat({name, "."_n, field_name});
                py::object child_rows =
                    rt::call_method(child, "_validate"_n, {path, params, valid_params}, names, {name});
                // The first truthy row list becomes the result as it is. If an earlier child
                // returned an empty list, rows is still falsy, so the next child's rows replace it
                // rather than merge.
                if (!rt::truthy(rows)) {
                    rows = child_rows;
                    continue;
                }
                Py_ssize_t i = 0;
                // Rows are merged by position. With children depth and material over two rows,
                // [{depth:1},{depth:2}] and [{material:a},{material:b}] become [{depth:1,
                // material:a}, {depth:2, material:b}].
                for (py::handle row : child_rows) rt::call_method(rt::item(rows, py::int_(i++)), "update"_n, {row});
            }
        }
    }
    // The rows are stored under the array's name, and the same valid_params mapping is returned.
    add_key(valid_params, name, rows);
    return py::reinterpret_borrow<py::object>(valid_params);
}

// Class docstring. The listed refusals match the classes checked in refuse_child, with
// ActionButtonBase written out as the button kinds.
const char* const kDynamicArray =
    "Fields can be added under a dynamic array as its attributes::\n\n"
    "    layers = DynamicArray(\"Layers\")\n"
    "    layers.depth = NumberField(\"Depth\")\n"
    "    layers.material = OptionField(\"Material\", options=[\"concrete\", \"steel\"])\n\n"
    "It is not possible to add an ActionButton, DownloadButton, OptimizationButton, SetParamsButton, OutputField, "
    "HiddenField, Text, Image or ChildEntityManager to a dynamic array.\n\n"
    "The default rows of the array are filled when the editor is entered for the first time; the defaults of the "
    "fields under the array fill a row that the user adds. When `copylast` is True, an added row copies the last "
    "row instead.\n\n"
    "Data: a list of dictionaries, one per row, keyed by the names of the fields (an empty list when there are no "
    "rows); empty fields give the empty value of their kind.";

// Docstring attached to __init__. The 200 and 30 character limits match the checks in
// dynamic_array_init.
const char* const kDynamicArrayInit =
    ":param ui_name: this string is visible in the user interface.\n"
    ":param min: minimum number of rows.\n"
    ":param max: maximum number of rows.\n"
    ":param copylast: copy the last row when clicking the + button; takes precedence over field defaults.\n"
    ":param visible: can be used when the visibility depends on other input fields.\n"
    ":param default: list of dictionaries with the default values of the complete array, filled before user "
    "interaction.\n"
    ":param description: more information for the user, shown as a tooltip on hover (max. 200 characters).\n"
    ":param row_label: label shown at each row; the row number is appended (max. 30 characters).";

}  // namespace

// Registers DynamicArray as a subclass of AttrGroup. min and max accept an int, a Lookup, a
// FunctionLookup or a callable. visible also accepts a bool or a BoolOperator and defaults to
// True.
void define_dynamic_array(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object bound = rt::subscript(t.Union, {b.int_, s.Lookup, s.FunctionLookup, t.callable});
    py::object visible = rt::subscript(t.Union, {b.bool_, s.BoolOperator, s.Lookup, s.FunctionLookup, t.callable});

    s.DynamicArray = rt::def_class(m, "DynamicArray", {s.AttrGroup}, kDynamicArray, [&](rt::ClassBody& c) {
        // static_element reads this class attribute through self._type, so it fills the element's
        // "type".
        c.attr("_type", py::str("DynamicArray"));
        c.method("__init__",
                 {str("ui_name"), arg("min", bound, py::none()), arg("max", bound, py::none()),
                  arg("copylast", b.bool_, py::none()), arg("visible", visible, py::bool_(true)),
                  arg("default", rt::subscript(t.List, {b.dict}), py::none()), str_kw("description", py::none()),
                  str_kw("row_label", py::none())},
                 dynamic_array_init)
            .doc(kDynamicArrayInit);
        c.method("_validate", {str("name"), arg("params", t.params), arg("valid_params", b.dict).as_dict()},
                 dynamic_array_validate)
            .returns(b.dict);
        c.method("_generate_entity_type", {str("name")}, dynamic_array_generate_entity_type).returns(b.dict);
        // generation(false) supplies the argument list of _generate, whose slots include self,
        // name and params.
        c.method("_generate", generation(false), dynamic_array_generate).returns(b.dict);
        // This handler takes origin as a keyword string. The two below fix origin to "min" and
        // "max", and _generate calls them by name through call_with_context.
        c.method("_handle_min_max_constraint", join({arg("params", t.munch), str_kw("origin")}, entity_context()),
                 dynamic_array_handle_min_max)
            .returns(t.bound_pair)
            .doc(handle_min_max_doc);
        c.method("_handle_min_constraint", join({arg("params", t.munch)}, entity_context()), dynamic_array_handle_min)
            .returns(t.bound_pair)
            .doc("Min constraint handler.");
        c.method("_handle_max_constraint", join({arg("params", t.munch)}, entity_context()), dynamic_array_handle_max)
            .returns(t.bound_pair)
            .doc("Max constraint handler.");
    });
}

}  // namespace brivet::parametrization
