// NumberField and IntegerField: a numeric input with fixed or computed bounds,
// a step for the spinner buttons, a number of decimals and a display variant.
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// The members are borrowed handles, which lets both constructors share init_number without copying
// their arguments.
struct NumberSettings {
    py::handle self, ui_name, name, prefix, suffix, default_value, step, min, max, num_decimals, visible, flex,
        variant, description;
};

// Errors from the variant and slider checks come after the Field setup but before the five
// attributes below are set, so a refused variant leaves _step, _min, _max, _num_decimals and
// _variant unset.
void init_number(const NumberSettings& n) {
    init_field(n.self, n.ui_name, n.name, n.prefix, n.suffix, n.default_value, n.flex, n.visible, n.description);
    check_callback_signature(n.min, n.ui_name);
    check_callback_signature(n.max, n.ui_name);
    // Only None, "standard" or "slider" is accepted. The variant "range" raises "NumberField
    // 'range' is not a valid variant.". IntegerField passes None, so it never reaches this check.
    if (!n.variant.is_none() && !rt::is_text(n.variant, "standard") && !rt::is_text(n.variant, "slider")) {
        rt::raise(PyExc_ValueError, rt::format_text("NumberField '%S' is not a valid variant.", n.variant.ptr()));
    }
    // A slider needs two bounds that are plain int or float values. A missing bound raises
    // ValueError; a lookup or callback bound raises TypeError.
    if (rt::is_text(n.variant, "slider")) {
        if (n.min.is_none() || n.max.is_none())
            rt::raise(PyExc_ValueError, "Both 'min' and 'max' need to be defined if variant is 'slider'");
        if (!is_int_or_float(n.min) || !is_int_or_float(n.max))
            rt::raise(PyExc_TypeError, "Both 'min' and 'max' need to be static if variant is 'slider'");
    }
    // Step and bounds are stored as given, and their consistency is checked later by
    // _validate_parameters.
    rt::setattr(n.self, "_step"_n, n.step);
    rt::setattr(n.self, "_min"_n, n.min);
    rt::setattr(n.self, "_max"_n, n.max);
    rt::setattr(n.self, "_num_decimals"_n, n.num_decimals);
    rt::setattr(n.self, "_variant"_n, n.variant);
}

void validate_parameters(py::handle self) {
    py::object min = rt::getattr(self, "_min"_n), max = rt::getattr(self, "_max"_n);
    // Text bounds are refused before the numeric checks.
    if (PyUnicode_Check(min.ptr()) || PyUnicode_Check(max.ptr())) rt::raise(PyExc_ValueError, "Min or max is of type str!");
    // When either bound is not a number by is_number, the ordering and step checks are skipped.
    if (!is_number(min) || !is_number(max)) return;
    // Only min > max is refused, so equal bounds are allowed.
    if (rt::compare(min, max, Py_GT)) rt::raise(PyExc_ValueError, "min is larger than max");
    py::object step = rt::getattr(self, "_step"_n);
    if (step.is_none()) return;
    // The span must be close to a whole number of steps. With min 0, max 1 and step 0.1 the
    // remainder is 0.09999999999999995, which is close to step, so the second comparison accepts
    // it. With min 0, max 10 and step 3 the remainder is 1, which fails as long as ISCLOSE_ATOL is
    // below 1.
    py::object span = rt::steal(PyNumber_Subtract(max.ptr(), min.ptr()));
    py::object remainder = rt::steal(PyNumber_Remainder(span.ptr(), step.ptr()));
    py::handle names = rt::keywords<"abs_tol">();
    // The tolerance is read each time validation runs, so reassigning ISCLOSE_ATOL changes later
    // checks. It is passed as the keyword abs_tol.
    py::object tolerance = rt::global("ISCLOSE_ATOL"_n);
    auto close = [&](py::handle a, py::handle b) {
        return rt::truthy(rt::call(state().isclose, {a, b}, names, {tolerance}));
    };
    if (!close(remainder, py::int_(0)) && !close(remainder, step)) rt::raise(PyExc_ValueError, "Provided step not valid");
}

// self._validate_parameters(), straight to the native body when the attribute
// read gives the module's own method.
void run_validate_parameters(py::handle self) {
    py::object method = rt::getattr(self, "_validate_parameters"_n);
    // The comparison relies on the method registered by remember in define_number_fields. A
    // subclass override of _validate_parameters is called through Python instead.
    if (binds_original(method, self, Member::validate_parameters))
        validate_parameters(self);
    else
        rt::call(method);
}

py::tuple min_max(py::handle self, py::handle params, py::handle dynamic_array_name, py::handle origin,
                  const Context& context) {
    // The constraint handed over by bound_handler is resolved against the class of self, not the
    // instance.
    return bound_handler(self, origin, [&](py::handle constraint) {
        return min_max_of(class_of(self), constraint, params, dynamic_array_name, context);
    });
}

// The format must contain exactly two %S markers, for the value and then the other object.
[[noreturn]] void refuse_value(const char* format, py::handle value, py::handle other) {
    rt::raise(PyExc_ValueError, rt::format_text(format, value.ptr(), other.ptr()));
}

BRIVET_SLOTS(NumberFieldInit, self, ui_name, name, prefix, suffix, default_, step, min, max, num_decimals, visible,
             flex, variant, description);
py::object number_field_init(rt::Slots<NumberFieldInit> a) {
    init_number({a[NumberFieldInit::self], a[NumberFieldInit::ui_name], a[NumberFieldInit::name],
                 a[NumberFieldInit::prefix], a[NumberFieldInit::suffix], a[NumberFieldInit::default_],
                 a[NumberFieldInit::step], a[NumberFieldInit::min], a[NumberFieldInit::max],
                 a[NumberFieldInit::num_decimals], a[NumberFieldInit::visible], a[NumberFieldInit::flex],
                 a[NumberFieldInit::variant], a[NumberFieldInit::description]});
    return py::none();
}

BRIVET_SLOTS(IntegerFieldInit, self, ui_name, name, prefix, suffix, default_, step, min, max, visible, flex,
             description);
// The number field's settings with no decimals and no variant.
py::object integer_field_init(rt::Slots<IntegerFieldInit> a) {
    // An integer field fixes num_decimals to state().zero and its variant to None, so it never
    // gets variant checks or a "variant" key.
    init_number({a[IntegerFieldInit::self], a[IntegerFieldInit::ui_name], a[IntegerFieldInit::name],
                 a[IntegerFieldInit::prefix], a[IntegerFieldInit::suffix], a[IntegerFieldInit::default_],
                 a[IntegerFieldInit::step], a[IntegerFieldInit::min], a[IntegerFieldInit::max], state().zero,
                 a[IntegerFieldInit::visible], a[IntegerFieldInit::flex], Py_None, a[IntegerFieldInit::description]});
    return py::none();
}

py::object number_field_validate_parameters(rt::Self a) {
    validate_parameters(a.self());
    return py::none();
}

py::object number_field_specific_validation(rt::Slots<ValueCheck> a) {
    py::handle self = a[ValueCheck::self], value = a[ValueCheck::value], params = a[ValueCheck::params];
    py::object type = class_of(value);
    if (!is_number(value))
        refuse_value("NumberField value %S is not a number but %S", value, type);
    // The same method serves both classes: _type is "integer" only for IntegerField, which then
    // also needs an int. The value 2.5 reports "IntegerField value 2.5 is not an integer but
    // <class 'float'>".
    if (rt::is_text(rt::getattr(self, "_type"_n), "integer") && !PyLong_Check(value.ptr()))
        refuse_value("IntegerField value %S is not an integer but %S", value, type);
    // Step and bounds are checked before the value is compared with them.
    run_validate_parameters(self);
    Context context = placeholder_context();
    // The bounds are resolved with a placeholder context and no array name. A bound that resolves
    // to None is not enforced.
    py::object low = min_max_of(class_of(self), rt::getattr(self, "_min"_n), params, py::none(), context);
    py::object high = min_max_of(class_of(self), rt::getattr(self, "_max"_n), params, py::none(), context);
    // Both bounds are inclusive. With minimum 0, the value 0 passes and the value -1 raises
    // "NumberField value -1 is lower than minimum 0".
    if (!low.is_none() && rt::compare(value, low, Py_LT)) refuse_value("NumberField value %S is lower than minimum %S", value, low);
    if (!high.is_none() && rt::compare(value, high, Py_GT))
        refuse_value("NumberField value %S is higher than maximum %S", value, high);
    return py::none();
}

py::object number_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self], name = a[SelfName::name];
    // Invalid step or bounds stop generation of the element.
    run_validate_parameters(self);
    py::dict options;
    py::object min = rt::getattr(self, "_min"_n), max = rt::getattr(self, "_max"_n);
    // A static bound is written into the options.
    if (is_int_or_float(min)) put(options, "min"_n, min);
    if (is_int_or_float(max)) put(options, "max"_n, max);
    py::dict element = affixed_element(self, name, options);
    put_attributes(element, self,
                   {{"default"_n, "_default"_n}, {"num_decimals"_n, "_num_decimals"_n}, {"flex"_n, "_flex"_n}});
    unevaluated(element);
    py::object step = rt::getattr(self, "_step"_n);
    // "step" and "variant" are added after unevaluated, and only when they are set.
    if (!step.is_none()) put(element, "step"_n, step);
    py::object variant = rt::getattr(self, "_variant"_n);
    if (!variant.is_none()) put(element, "variant"_n, variant);
    return element;
}

// Each handler returns a pair: a bound at index 0 and a record at index 1. A hidden field skips
// both handlers and gets an empty options dict.
py::object number_field_generate(rt::Slots<Generate> a) {
    Generation g(a);
    py::list records;
    py::object visible = field_visibility(g.self, g.params, g.array_name, g.context, records);
    py::dict options;
    if (rt::truthy(visible)) {
        // The handlers are looked up by name on self, so overrides take effect. The min record is
        // appended before the max record.
        py::object low = call_with_context(g.self, "_handle_min_constraint"_n, {g.params, g.array_name}, g.context);
        py::object low_record = rt::item(low, py::int_(1));
        if (rt::truthy(low_record)) records.append(low_record);
        py::object high = call_with_context(g.self, "_handle_max_constraint"_n, {g.params, g.array_name}, g.context);
        py::object high_record = rt::item(high, py::int_(1));
        if (rt::truthy(high_record)) records.append(high_record);
        py::object low_bound = rt::item(low, py::int_(0)), high_bound = rt::item(high, py::int_(0));
        // Only bounds that resolve to something other than None become options.
        if (!low_bound.is_none()) put(options, "min"_n, low_bound);
        if (!high_bound.is_none()) put(options, "max"_n, high_bound);
    }
    put(g.element, "options"_n, options);
    return finish_generation(g.self, g.element, visible, records, g.name, g.array_name);
}

BRIVET_SLOTS(FieldHandleMinMax, self, params, dynamic_array_name, origin, entity_id, entity_name, workspace_id);
// The caller names the origin here; the two handlers below fix it to "min" or "max".
py::object number_field_handle_min_max(rt::Slots<FieldHandleMinMax> a) {
    return min_max(a[FieldHandleMinMax::self], a[FieldHandleMinMax::params], a[FieldHandleMinMax::dynamic_array_name],
                   a[FieldHandleMinMax::origin], context_of(a));
}

py::object number_field_handle_min(rt::Slots<FieldHandler> a) {
    return min_max(a[FieldHandler::self], a[FieldHandler::params], a[FieldHandler::dynamic_array_name], "min"_n,
                   context_of(a));
}

py::object number_field_handle_max(rt::Slots<FieldHandler> a) {
    return min_max(a[FieldHandler::self], a[FieldHandler::params], a[FieldHandler::dynamic_array_name], "max"_n,
                   context_of(a));
}

const char* const kNumberFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param prefix: see Field.\n:param suffix: see Field.\n"
    ":param default: see Field.\n"
    ":param step: stepping interval when clicking the up and down spinner buttons.\n"
    ":param min: specifies the minimum value constraint (number, lookup or callback).\n"
    ":param max: specifies the maximum value constraint (number, lookup or callback).\n"
    ":param num_decimals: specifies the number of decimals.\n"
    ":param visible: see Field.\n:param flex: see Field.\n"
    ":param variant: alters the input visually: 'standard' (default) or 'slider' (ignored inside a table).\n"
    ":param description: see Field.\n\n"
    "Data: integer or float, None when empty.";

const char* const kIntegerFieldInit =
    ":param ui_name: see NumberField.\n:param name: see NumberField.\n:param prefix: see NumberField.\n"
    ":param suffix: see NumberField.\n:param default: see NumberField.\n:param step: see NumberField.\n"
    ":param min: see NumberField.\n:param max: see NumberField.\n:param visible: see NumberField.\n"
    ":param flex: see NumberField.\n:param description: see NumberField.\n\n"
    "Data: integer, None when empty.";

}  // namespace

void define_number_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();

    // The class is kept in State so that IntegerField and the registration below can refer to it.
    s.NumberField = rt::def_class(m, "NumberField", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("number"));
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), str("prefix", Py_None), str_kw("suffix", Py_None),
                  kw("default", b.float_, Py_None), kw("step", b.float_, Py_None), kw("min", t.min_max, Py_None),
                  kw("max", t.min_max, Py_None), kw("num_decimals", b.int_, Py_None), kw("visible", t.visible, Py_True),
                  kw("flex", b.int_, Py_None), str_kw("variant", py::str("standard")), str_kw("description", Py_None)},
                 number_field_init)
            .doc(kNumberFieldInit);
        c.method("_validate_parameters", {}, number_field_validate_parameters).returns(py::none());
        c.method("_specific_validation", validation(true), number_field_specific_validation).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, number_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), number_field_generate).returns(t.generated_content);
        c.method("_handle_min_max_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", Py_None), str_kw("origin")}, entity_context()),
                 number_field_handle_min_max)
            .returns(t.bound_pair)
            .doc(handle_min_max_doc);
        c.method("_handle_min_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", Py_None)}, entity_context()),
                 number_field_handle_min)
            .returns(t.bound_pair)
            .doc("Min constraint handler.");
        c.method("_handle_max_constraint",
                 join({arg("params", t.munch), str("dynamic_array_name", Py_None)}, entity_context()),
                 number_field_handle_max)
            .returns(t.bound_pair)
            .doc("Max constraint handler.");
    });
    // This registration is what lets run_validate_parameters recognise the module's own
    // _validate_parameters and call it natively.
    remember(Member::validate_parameters, s.NumberField);

    // IntegerField inherits every method from NumberField and changes only _type and a constructor
    // with int annotations and without num_decimals and variant.
    rt::def_class(m, "IntegerField", {s.NumberField}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("integer"));
        c.method("__init__",
                 {str("ui_name"), str("name", Py_None), str("prefix", Py_None), str_kw("suffix", Py_None),
                  kw("default", b.int_, Py_None), kw("step", b.int_, Py_None), kw("min", t.min_max, Py_None),
                  kw("max", t.min_max, Py_None), kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                  str_kw("description", Py_None)},
                 integer_field_init)
            .doc(kIntegerFieldInit);
    });
}

}  // namespace brivet::parametrization
