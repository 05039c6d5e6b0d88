// Field: construction, validation and the default generation of an element's
// description for the editor; its class-level constraint evaluations are
// computed in field_constraints.cpp.
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// `name` with every occurrence of `prefix` + "." removed.
py::object without_prefix(py::handle name, py::handle prefix) {
    // The count -1 replaces every occurrence, not only a leading one: name "rows.width" with
    // prefix "rows" gives "width", and "rows.a.rows.b" gives "a.b".
    py::object dotted = rt::steal(PyUnicode_Concat(prefix.ptr(), "."_n.ptr()));
    return rt::steal(PyUnicode_Replace(name.ptr(), dotted.ptr(), ""_n.ptr(), -1));
}

}  // namespace

// Members are initialised in declaration order, and `self` is declared before `element`, so `self`
// is bound when its `_generate_entity_type(name)` runs; the subclass's description of the element
// exists before any visibility is evaluated.
Generation::Generation(rt::Slots<Generate> a)
    : self(a[Generate::self]),
      name(a[Generate::name]),
      params(a[Generate::params]),
      array_name(a[Generate::dynamic_array_name]),
      context(context_of(a)),
      element(rt::call_method(self, "_generate_entity_type"_n, {name})) {}

// Every text check and the callback signature check run before the first setattr, so a refused
// argument leaves none of the settings stored on `self`.
void init_field(py::handle self, py::handle ui_name, py::handle name, py::handle prefix, py::handle suffix,
                py::handle default_value, py::handle flex, py::handle visible, py::handle description) {
    rt::check_str(ui_name, "ui_name");
    rt::check_str(name, "name");
    rt::check_str(prefix, "prefix");
    rt::check_str(suffix, "suffix");
    rt::check_str(description, "description");
    // A None description skips the length check. A 250-character description gives n = 250 and
    // raises ValueError "... (250 / 200)", labelled with str(ui_name).
    if (!description.is_none())
        if (Py_ssize_t n = rt::length_beyond(description, 200))
            too_many_characters(n, 200, "description", "field", rt::str(ui_name));
    // The visible setting goes through check_callback_signature here, so a callable visibility
    // lacking **kwargs is refused at construction rather than at its first call.
    check_callback_signature(visible, ui_name);
    rt::setattr(self, "_ui_name"_n, ui_name);
    rt::setattr(self, "_name"_n, name);
    rt::setattr(self, "_description"_n, description);
    rt::setattr(self, "_prefix"_n, prefix);
    rt::setattr(self, "_suffix"_n, suffix);
    rt::setattr(self, "_default"_n, default_value);
    rt::setattr(self, "_flex"_n, flex);
    rt::setattr(self, "_visible"_n, visible);
}

namespace {

// The slot is spelled default_ because `default` is a C++ keyword; it receives the Python argument
// "default".
BRIVET_SLOTS(FieldInit, self, ui_name, name, prefix, suffix, default_, flex, visible, description);
py::object field_init(rt::Slots<FieldInit> a) {
    init_field(a[FieldInit::self], a[FieldInit::ui_name], a[FieldInit::name], a[FieldInit::prefix],
               a[FieldInit::suffix], a[FieldInit::default_], a[FieldInit::flex], a[FieldInit::visible],
               a[FieldInit::description]);
    // `__init__` must return None.
    return py::none();
}

BRIVET_SLOTS(FieldValidate, self, name, params, valid_params, dynamic_array_name);
py::object field_validate(rt::Slots<FieldValidate> a) {
    py::handle self = a[FieldValidate::self], params = a[FieldValidate::params],
               valid_params = a[FieldValidate::valid_params], array_name = a[FieldValidate::dynamic_array_name];
    // The field's own `_name` takes precedence; the `name` argument is the key only when `_name`
    // is None.
    py::object name = rt::getattr(self, "_name"_n);
    if (name.is_none()) name = py::reinterpret_borrow<py::object>(a[FieldValidate::name]);

    // Validation requests nothing for an entity, so the placeholder identity is passed. The call
    // goes through the instance's class, so a subclass's own `_get_visibility` is honoured. Inside
    // a dynamic array the result may be a list of bools, which counts as truthy when non-empty.
    py::object visible =
        visibility_of(class_of(self), rt::getattr(self, "_visible"_n), params, array_name, placeholder_context());
    // A field that is not visible is neither checked nor added: `valid_params` comes back
    // unchanged.
    if (!rt::truthy(visible)) return py::reinterpret_borrow<py::object>(valid_params);

    py::handle check = "_specific_validation"_n;
    // Outside a dynamic array the value is checked against the whole parameter set. It is then
    // added at its dotted key into `valid_params`, and that same dict is returned.
    if (array_name.is_none()) {
        py::object value = get_key(params, name);
        rt::call_method(self, check, {value, params});
        add_key(valid_params, name, value);
        return py::reinterpret_borrow<py::object>(valid_params);
    }
    // In a dynamic array the value's key inside a row drops the array prefix. For example, name
    // "table.length" with array "table" is looked up as "length" in each row of params["table"].
    py::object rows = get_key(params, array_name);
    py::object item_name = without_prefix(name, array_name);
    py::list values;
    for (py::handle row : rows) {
        py::object value = get_key(row, item_name);
        {
            // The row is registered only for the duration of the check, so a RowLookup bound
            // evaluated against this row is evaluated with it. The guard's destructor removes the
            // row even when the check raises.
            ValidatingRow validating(row);
            rt::call_method(self, check, {value, row});
        }
        // Each row contributes a one-key dict {item_name: value}. The result is a new list and
        // `valid_params` is not extended, hence the return type Union[dict, list].
        py::dict entry;
        entry[item_name] = value;
        values.append(entry);
    }
    return values;
}

// `Generation` first builds the element through `_generate_entity_type`. Visibility is then
// evaluated through the class's visible constraint, with any error record appended to `records`.
// finish_generation writes both into the element and returns the generation result.
py::object field_default_generate(rt::Slots<Generate> a) {
    Generation g(a);
    py::list records;
    py::object visible = field_visibility(g.self, g.params, g.array_name, g.context, records);
    return finish_generation(g.self, g.element, visible, records, g.name, g.array_name);
}

// The class-level evaluations of Field and Step.
BRIVET_SLOTS(ClassConstraint, cls, constraint, params, dynamic_array_name, entity_id, entity_name, workspace_id);
// The class-level wrappers only unpack their slots; context_of takes the entity_id, entity_name
// and workspace_id slots as the context passed on.
py::object field_handle_visible_constraint(rt::Slots<ClassConstraint> a) {
    return handle_visible_constraint(a[ClassConstraint::cls], a[ClassConstraint::constraint],
                                     a[ClassConstraint::params], a[ClassConstraint::dynamic_array_name], context_of(a));
}

BRIVET_SLOTS(GetVisibility, cls, visible, params, dynamic_array_name, entity_id, entity_name, workspace_id);
py::object field_get_visibility(rt::Slots<GetVisibility> a) {
    return get_visibility(a[GetVisibility::cls], a[GetVisibility::visible], a[GetVisibility::params],
                          a[GetVisibility::dynamic_array_name], context_of(a));
}

// A static method has no class, so only the operand, the parameters and the context reach the
// evaluation.
py::object field_get_valid_visible_evaluation(rt::Slots<OperandEvaluation> a) {
    return get_valid_visible_evaluation(a[OperandEvaluation::operand], a[OperandEvaluation::params], context_of(a));
}

py::object field_get_min_max(rt::Slots<ClassConstraint> a) {
    return get_min_max(a[ClassConstraint::cls], a[ClassConstraint::constraint], a[ClassConstraint::params],
                       a[ClassConstraint::dynamic_array_name], context_of(a));
}

py::object field_get_valid_min_max_evaluation(rt::Slots<OperandEvaluation> a) {
    return get_valid_min_max_evaluation(a[OperandEvaluation::operand], a[OperandEvaluation::params], context_of(a));
}

}  // namespace

// `_generate` of the fields that add nothing to the default generation.
py::object generate_by_default(rt::Slots<Generate> a) {
    // The call goes through method lookup on `self`, so a subclass's own `_default_generate` is
    // used. The keyword names are listed in the same order as the four values given below.
    py::handle names = rt::keywords<"entity_id", "entity_name", "workspace_id", "dynamic_array_name">();
    return rt::call_method(
        a[Generate::self], "_default_generate"_n, {a[Generate::name], a[Generate::params]}, names,
        {a[Generate::entity_id], a[Generate::entity_name], a[Generate::workspace_id], a[Generate::dynamic_array_name]});
}

namespace {

// Docstring of Field.__init__, shown to app code through the Python class.
const char* const kFieldInit =
    ":param ui_name: this string is visible in the user interface.\n"
    ":param name: optional, where the value of this field is stored in the parameter set (overrides the attribute "
    "name as key).\n"
    ":param prefix: a prefix will be put in front of the ui_name to provide info such as a dollar sign; this is "
    "not yet working for input fields.\n"
    ":param suffix: a suffix will be put behind the ui_name to provide additional information such as units.\n"
    ":param default: value that is filled in as the default input.\n"
    ":param flex: width of the field, a value between 0 and 100 (default: 33).\n"
    ":param visible: can be used when the visibility depends on other input fields (constraint or callback).\n"
    ":param description: more information for the user, shown as a tooltip on hover (max. 200 characters).";

}  // namespace

void define_field(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    // The annotation Union[bool, List[bool]]: one bool for a plain field, one per row inside a
    // dynamic array.
    py::object visibility = rt::subscript(t.Union, {b.bool_, rt::subscript(t.List, {b.bool_})});

    // Field derives from the module's ABC, so the members marked abstract below must be provided
    // by subclasses before instantiation.
    s.Field = rt::def_class(m, "Field", {m.get("ABC")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str_kw("ui_name"), str_kw("name", Py_None), str_kw("prefix", Py_None), str_kw("suffix", Py_None),
                  kw("default", t.any, Py_None), kw("flex", b.int_, Py_None), kw("visible", t.visible, Py_True),
                  str_kw("description", Py_None)},
                 field_init)
            .doc(kFieldInit);
        // `_type` has a placeholder body returning None and is abstract; each concrete field
        // supplies the type name the editor needs.
        c.property("_type", returns_none, nullptr, "Type of the field required by the frontend.")
            .returns(b.str)
            .abstract();
        c.class_method("_handle_visible_constraint",
                       join({arg("constraint", t.visible), arg("params", t.munch), str("dynamic_array_name", Py_None)},
                            entity_context()),
                       field_handle_visible_constraint)
            .returns(rt::subscript(t.Tuple, {rt::subscript(t.Optional, {visibility}), t.optional_dict}))
            .doc(
                "Visible constraint handler.\n\n"
                ":returns: (visible, exception), the exception None or a dict with 'origin' ('visible') and "
                "'message' (the message of a user error, else None).");
        c.class_method(
             "_get_visibility",
             join({arg("visible", t.visible), arg("params", t.munch), arg("dynamic_array_name", t.optional_str)},
                  entity_context()),
             field_get_visibility)
            .returns(visibility)
            .doc("Visibility of the field: a bool, or one bool per row of the dynamic array named.");
        c.static_method("_get_valid_visible_evaluation",
                        join({arg("operand", t.visible), arg("params", t.munch)}, entity_context()),
                        field_get_valid_visible_evaluation)
            .returns(visibility)
            .doc(
                "Evaluates a visibility constraint; type errors and parameters that are not found (a constraint "
                "that is used incorrectly) are caught.");
        c.class_method("_get_min_max",
                       join({arg("constraint", rt::subscript(t.Optional, {t.min_max})), arg("params", t.munch),
                             str("dynamic_array_name", Py_None)},
                            entity_context()),
                       field_get_min_max)
            .returns(rt::subscript(t.Optional, {rt::subscript(t.Union, {b.float_, b.list})}))
            .doc("A bound of the field: a number, or one number per row of the dynamic array named.");
        c.static_method(
             "_get_valid_min_max_evaluation",
             join({arg("operand", rt::subscript(t.Union, {s.Lookup, s.FunctionLookup, s.RowLookup, t.callable})),
                   arg("params", t.munch)},
                  entity_context()),
             field_get_valid_min_max_evaluation)
            .returns(t.optional_float)
            .doc("Evaluates a bound constraint; parameters that are not found are caught.");
        c.method("_validate",
                 {str("name"), arg("params", t.params), arg("valid_params", b.dict).as_dict(),
                  str("dynamic_array_name", Py_None)},
                 field_validate)
            .returns(rt::subscript(t.Union, {b.dict, b.list}))
            .doc(
                "Looks the value up under `name`, checks it with `_specific_validation` and returns `valid_params` "
                "extended with it.");
        // `_specific_validation` is abstract; `_validate` calls it by name on each value, so a
        // subclass's version is what checks values.
        c.method("_specific_validation", validation(false), returns_none)
            .returns(py::none())
            .doc("Field-specific check of a value: returns nothing when valid, raises otherwise.")
            .abstract();
        c.method("_generate_entity_type", {str("name")}, returns_none).returns(b.dict).abstract();
        // `_generate` is abstract, while `_default_generate` has the native body; subclasses that
        // add nothing point `_generate` at generate_by_default.
        c.method("_generate", generation(true), returns_none)
            .returns(t.generated_content)
            .doc("Generate the field.")
            .abstract();
        c.method("_default_generate", generation(true), field_default_generate)
            .returns(b.dict)
            .doc("Default generation of a field.");
    });
    // The five class-level members are recorded as Field holds them right after its definition.
    // inherits and binds_original later compare against these records to call the native bodies
    // directly unless a class overrides or replaces them.
    for (Member member : {Member::handle_visible_constraint, Member::get_visibility,
                          Member::get_valid_visible_evaluation, Member::get_min_max,
                          Member::get_valid_min_max_evaluation})
        remember(member, s.Field);
}

}  // namespace brivet::parametrization
