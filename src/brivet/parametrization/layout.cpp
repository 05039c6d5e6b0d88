// The form root and the layout containers: Parametrization, Page, Step, Tab,
// Section. A group keeps its settings and children in the attribute group's
// `_attrs`; children are the entries whose names do not begin with "_".
#include <utility>

#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// The dotted path of a group's child: "{name}.{child}" (a name of None gives "None.").
py::object child_path(py::handle name, py::handle child) { return concat({rt::str(name), "."_n, child}); }

// The width of the input side, in percent: None, or an int from 20 to 80.
void check_width(py::handle width, const char* owner) {
    // None means the container has no width of its own and is accepted without further checks.
    if (width.is_none()) return;
    // Only an exact int passes. A bool or an int subclass raises TypeError even when its value
    // lies in range.
    if (!PyLong_CheckExact(width.ptr())) {
        rt::raise(PyExc_TypeError, rt::format_text("%s input argument 'width' should be of type 'int'.", owner));
    }
    // The bounds are inclusive: 20 and 80 pass, while 19 or 81 raise ValueError.
    if (rt::compare(width, py::int_(20), Py_LT) || rt::compare(width, py::int_(80), Py_GT)) {
        rt::raise(PyExc_ValueError,
                  rt::format_text("%s input argument 'width' should be between 20 and 80.", owner));
    }
}

// A declared `dict` result: exactly a dict, or None.
py::object checked_dict(py::object value) {
    // A dict subclass is refused as well; the TypeError names the received type, e.g. "Expected
    // dict, got list".
    if (!value.is_none() && !PyDict_CheckExact(value.ptr())) {
        rt::raise(PyExc_TypeError, rt::format_text("Expected dict, got %U", rt::type_name(value).ptr()));
    }
    return value;
}

// Any deletion failure, such as a KeyError for a missing key, is re-raised as a C++ exception.
void delete_item(py::handle mapping, py::handle key) {
    if (PyObject_DelItem(mapping.ptr(), key.ptr()) < 0) rt::throw_current();
}

// ------------------------------------------------------------ groups

void init_group(py::handle self, py::handle title, py::handle description, py::handle visible) {
    // The attribute group is initialised before any check runs, and the settings are stored only
    // after every check below has passed.
    init_attr_group(self);
    // The group's `_type` is read only for the message.
    if (!description.is_none())
        if (Py_ssize_t n = rt::length_beyond(description, 200))
            too_many_characters(n, 200, "description", rt::getattr(self, "_type"_n), rt::str(title));
    // A failing visibility-callback check leaves _title, _description and _visible unset, because
    // they are stored only after it.
    check_callback_signature(visible, title);
    // Groups store the title as given; its str form is used only in messages.
    rt::setattr(self, "_title"_n, title);
    rt::setattr(self, "_description"_n, description);
    rt::setattr(self, "_visible"_n, visible);
}

// The static element of a group: its nesting rule first, then its children's elements.
py::dict group_element(py::handle self, py::handle name) {
    // Dispatches through the instance, so the nesting rule of Page, Tab or Section runs; on _Group
    // the method is abstract. It raises before any child element is built.
    rt::call_method(self, "_specific_validation"_n, {name});
    py::list content;
    // entries_of with false yields only the children, i.e. names without a leading "_", in
    // attribute order.
    for (const auto& [child_name, child] : entries_of(self, false))
        content.append(rt::call_method(child, "_generate_entity_type"_n, {child_path(name, child_name)}));
    py::dict element;
    put(element, "title"_n, rt::getattr(self, "_title"_n));
    put(element, "type"_n, rt::getattr(self, "_type"_n));
    put(element, "name"_n, name);
    put(element, "description"_n, rt::getattr(self, "_description"_n));
    // The group's name doubles as its parametrization_path.
    put(element, "parametrization_path"_n, name);
    put(element, "content"_n, content);
    // visible is a placeholder in the static element: generate_group overwrites it with the
    // evaluated value, and the step functions delete it.
    put(element, "visible"_n, py::none());
    return element;
}

// The generation of a group: the children's generated elements and callback
// entries, the group's own element with its evaluated visibility, and its own
// entry behind its children's.
py::dict generate_group(py::handle self, py::handle name, py::handle params, const Context& context) {
    py::list content, entries;
    for (const auto& [child_name, child] : entries_of(self, false)) {
        // Every child receives the same params and entity context. Its result must hold both
        // "parametrization" and "callback_exceptions".
        py::object result = call_with_context(child, "_generate"_n, {child_path(name, child_name), params}, context);
        content.append(rt::item(result, "parametrization"_n));
        for (py::handle entry : rt::item(result, "callback_exceptions"_n)) entries.append(entry);
    }
    // Rebuilding the static element also reruns the nesting rule and every child's
    // _generate_entity_type. Its "content" is then replaced by the generated children.
    py::object element = rt::call_method(self, "_generate_entity_type"_n, {name});
    put(element, "content"_n, content);
    // The visibility is evaluated through the Field class rather than the group's own class, with
    // no dynamic array name. The result is (visible value, exception record or None).
    py::tuple visibility =
        visible_constraint_of(state().Field, rt::getattr(self, "_visible"_n), params, Py_None, context);
    py::handle record = visibility[1];
    py::list records;
    // The element's own callback_exceptions list holds at most this one record.
    if (!record.is_none()) records.append(record);
    put(element, "callback_exceptions"_n, records);
    put(element, "visible"_n, visibility[0]);
    // The group's entry is appended after all of its children's entries, so the flat list runs
    // depth-first with each container last.
    if (!record.is_none())
        entries.append(callback_entry(rt::getattr(self, "_title"_n), name, rt::item(record, "message"_n)));
    py::dict result;
    put(result, "parametrization"_n, element);
    put(result, "callback_exceptions"_n, entries);
    return result;
}

// The nesting rule of a container: the first child (in attribute order) that is
// an instance of one of the refused classes raises TypeError "{message}{name}.{child}')".
struct Refused {
    // Held by reference. The referenced State members live as long as the process, so each Refused
    // entry outlives the call.
    const py::object& cls;
    const char* message;
};
// Children are the outer loop and the refused classes the inner one, so the first offending child
// wins. For that child, the first matching class in the list picks the message; a Step child of a
// Tab matches Page first.
void refuse_children(py::handle self, py::handle name, std::initializer_list<Refused> refused) {
    for (const auto& [child_name, child] : entries_of(self, false)) {
        for (const Refused& r : refused) {
            if (!is_instance(child, r.cls)) continue;
            // Each message ends in "('", and this call appends the path and "')", e.g. "Not
            // allowed to add a Tab as attribute of a Tab ('tab_1.tab_2')".
            rt::raise(PyExc_TypeError, rt::format_text("%s%U')", r.message, child_path(name, child_name).ptr()));
        }
    }
}

// ------------------------------------------------------------ pages and steps

void init_page(py::handle self, py::handle title, py::handle views, py::handle description, py::handle visible,
               py::handle width) {
    // The group checks (description length, visibility callback) run before the width check, so a
    // long description is reported before a bad width.
    init_group(self, title, description, visible);
    check_width(width, "Page/Step");
    rt::setattr(self, "_width"_n, width);
    py::object names;
    // views is always stored as a list: None gives [], "view_data" gives ["view_data"], and any
    // other iterable gives a list of its items.
    if (views.is_none()) {
        names = py::list();
    } else if (PyUnicode_CheckExact(views.ptr())) {
        py::list one;
        one.append(views);
        names = one;
    } else {
        // The iterator is fetched only to test that views is iterable. A TypeError here is cleared
        // and replaced by the form's own message, raised from None.
        PyObject* iterator = PyObject_GetIter(views.ptr());
        if (!iterator) {
            rt::clear_expected({PyExc_TypeError});
            rt::raise_from(PyExc_TypeError,
                           rt::format_text("Page/Step input 'views' should be of type 'str' or 'Sequence[str]', got %S",
                                           class_of(views).ptr()),
                           Py_None);
        }
        Py_DECREF(iterator);
        // The items are copied into a new list without checking that each is a str.
        names = rt::steal(PySequence_List(views.ptr()));
    }
    rt::setattr(self, "_views"_n, names);
}

py::dict page_element(py::handle self, py::handle name) {
    // A page's element is the group element plus "views" and "width", read back from the stored
    // attributes.
    py::dict element = group_element(self, name);
    put(element, "views"_n, rt::getattr(self, "_views"_n));
    put(element, "width"_n, rt::getattr(self, "_width"_n));
    return element;
}

// A %S format used both as the misuse message passed to guarded_value and as the warning text
// below.
const char* const kNotBoolean =
    "Operand '%S' that is used to set step enabled property does not evaluate to a boolean, please check your "
    "logic. Step will be enabled.";

// A step's enablement as a bool; a misused constraint or a value that is no
// bool warns and enables the step. Other errors pass on.
py::object step_enabled(py::handle operand, py::handle params, const Context& context) {
    // A plain True or False is returned as-is, without any evaluation.
    if (PyBool_Check(operand.ptr())) return py::reinterpret_borrow<py::object>(operand);
    // Py_True is the fallback value that both messages announce ("Step will be enabled").
    py::object value = guarded_value(operand, params, context, kNotBoolean,
                                     "Operand 'Lookup(%S)' that is used to set set step enabled property points to a "
                                     "target which cannot be found in the parametrization, please check your logic. "
                                     "Step will be enabled.",
                                     Py_True);
    // A result that is not a bool (for example 1 or None) is not coerced: it warns with the
    // operand and enables the step.
    if (PyBool_Check(value.ptr())) return value;
    rt::warn(rt::format_text(kNotBoolean, operand.ptr()));
    return py::bool_(true);
}

// (enabled, exception record): an error of the evaluation is logged and
// returned as the record, with enabled None.
py::tuple handle_step_enabled(py::handle cls, py::handle constraint, py::handle params, const Context& context) {
    // When cls does not override _get_step_enabled, the native evaluation runs directly. An
    // override is called through Python with the entity context. guarded labels any record with
    // the origin "enabled".
    return guarded("enabled", [&] {
        if (inherits(cls, Member::get_step_enabled)) return step_enabled(constraint, params, context);
        return call_with_context(cls, "_get_step_enabled"_n, {constraint, params}, context);
    });
}

// Refuses a callable whose signature text lacks "**kwargs":
// TypeError "Signature of `{what}` callback '{name}' in Step '{title}' should be of format func(..., **kwargs)".
void check_step_callback(py::handle callback, const char* what, py::handle title) {
    // Only a callable whose signature lacks **kwargs reaches the error; the callback's __name__ is
    // read just for the message.
    if (takes_kwargs(callback)) return;
    py::object name = rt::getattr(callback, "__name__"_n);
    rt::raise(PyExc_TypeError, rt::format_text("Signature of `%s` callback '%S' in Step '%S' should be of format "
                                               "func(..., **kwargs)",
                                               what, name.ptr(), title.ptr()));
}

// ------------------------------------------------------------ the form root

// The elements of a form: (attribute name, element) for every name of the
// class's `__fields__` that does not begin with "_".
Entries elements_of(py::handle self) {
    Entries elements;
    // The names come from the class's __fields__ in that order, while each value is read from the
    // instance with getattr.
    py::object names = rt::getattr(class_of(self), "__fields__"_n);
    for (py::handle name : names) {
        if (is_private(name)) continue;
        elements.emplace_back(py::reinterpret_borrow<py::object>(name), rt::getattr(self, name));
    }
    return elements;
}

// Walks the specs recursively and fails on the first spec whose "name" is in the refused
// collection. A spec without "name" is checked as None.
void check_field_names(py::handle specs, py::handle refused) {
    // Specs nest as deep as the form (and app code may hand over cyclic ones).
    rt::RecursionGuard level(" while checking field names");
    // Specs without "content" fall back to the empty tuple, which ends the recursion at that
    // branch.
    py::handle no_content = state().empty_tuple;
    for (py::handle spec : specs) {
        py::object name = rt::call_method(spec, "get"_n, {"name"_n});
        bool found = rt::contains(refused, name);
        if (found) {
            rt::raise(PyExc_ValueError, rt::format_text("Not allowed to use '%S' as field name.", name.ptr()));
        }
        // Each spec's content is checked at the next level, so nested field names are refused as
        // well.
        check_field_names(rt::call_method(spec, "get"_n, {"content"_n, no_content}), refused);
    }
}

// _Group's constructor and those of Tab and Section.
BRIVET_SLOTS(GroupInit, self, title, description, visible);
// The shared constructor of _Group, Tab and Section: all three declare only title, description and
// visible.
py::object group_init(rt::Slots<GroupInit> a) {
    init_group(a[GroupInit::self], a[GroupInit::title], a[GroupInit::description], a[GroupInit::visible]);
    return py::none();
}

py::object group_generate_entity_type(rt::Slots<SelfName> a) {
    return group_element(a[SelfName::self], a[SelfName::name]);
}

// context_of gathers entity_id, entity_name and workspace_id from the slots for every child's
// _generate.
py::object group_generate(rt::Slots<GenerateOuter> a) {
    return generate_group(a[GenerateOuter::self], a[GenerateOuter::name], a[GenerateOuter::params], context_of(a));
}

// Settings and children under names beginning with "_" are walked too; what
// takes no part is skipped.
py::object group_validate(rt::Slots<Validate> a) {
    // The running dict is threaded through every child in order: each child's _validate receives
    // the previous result and must return a dict or None, which the next child then receives.
    py::handle self = a[Validate::self], name = a[Validate::name], params = a[Validate::params];
    py::object valid = py::reinterpret_borrow<py::object>(a[Validate::valid_params]);
    for (const auto& [key, child] : entries_of(self, true)) {
        // Children that take no part in validation are skipped before their path is built.
        if (!validates(child)) continue;
        valid = checked_dict(rt::call_method(child, "_validate"_n, {child_path(name, key), params, valid}));
    }
    return valid;
}

BRIVET_SLOTS(PageInit, self, title, views, description, visible, width);
py::object page_init(rt::Slots<PageInit> a) {
    init_page(a[PageInit::self], a[PageInit::title], a[PageInit::views], a[PageInit::description], a[PageInit::visible],
              a[PageInit::width]);
    return py::none();
}

py::object page_specific_validation(rt::Slots<SelfName> a) {
    // Step derives from Page, so this one rule refuses both Page and Step children.
    refuse_children(a[SelfName::self], a[SelfName::name],
                    {{state().Page, "Not allowed to add a Page/Step as attribute of a Page/Step ('"}});
    return py::none();
}

py::object page_generate_entity_type(rt::Slots<SelfName> a) {
    return page_element(a[SelfName::self], a[SelfName::name]);
}

// Steps are refused too, since they are instances of Page.
py::object tab_specific_validation(rt::Slots<SelfName> a) {
    const State& s = state();
    refuse_children(a[SelfName::self], a[SelfName::name],
                    {{s.Page, "Not allowed to add a Page/Step as attribute of a Tab ('"},
                     {s.Tab, "Not allowed to add a Tab as attribute of a Tab ('"}});
    return py::none();
}

// A Section may hold neither pages, steps, tabs nor other sections; everything else passes.
py::object section_specific_validation(rt::Slots<SelfName> a) {
    const State& s = state();
    refuse_children(a[SelfName::self], a[SelfName::name],
                    {{s.Page, "Not allowed to add a Page/Step as attribute of a Section ('"},
                     {s.Tab, "Not allowed to add a Tab as attribute of a Section ('"},
                     {s.Section, "Not allowed to add a Section as attribute of a Section ('"}});
    return py::none();
}

BRIVET_SLOTS(StepInit, self, title, views, description, enabled, previous_label, next_label, on_next, width);
py::object step_init(rt::Slots<StepInit> a) {
    py::handle self = a[StepInit::self], title = a[StepInit::title], enabled = a[StepInit::enabled],
               previous_label = a[StepInit::previous_label], next_label = a[StepInit::next_label],
               on_next = a[StepInit::on_next];
    // A step is always visible, so True is passed as its visibility; enablement is stored
    // separately below.
    init_page(self, title, a[StepInit::views], a[StepInit::description], Py_True, a[StepInit::width]);
    py::object type = rt::getattr(self, "_type"_n);
    // The str form of the title is the label in messages, so a title of None reads "None".
    py::str label = rt::str(title);
    // Both button labels share a 30-character limit; only a given label is measured.
    for (auto [text, what] : {std::pair{previous_label, "previous_label"}, std::pair{next_label, "next_label"}})
        if (!text.is_none())
            if (Py_ssize_t n = rt::length_beyond(text, 30)) too_many_characters(n, 30, what, type, label);
    // on_next is checked only when truthy, and enabled only when callable, so True or a constraint
    // object skips the signature check.
    if (rt::truthy(on_next)) check_step_callback(on_next, "on_next", label);
    if (PyCallable_Check(enabled.ptr())) check_step_callback(enabled, "enabled", label);
    // Settings are stored only after the label and callback checks have passed.
    rt::setattr(self, "_previous_label"_n, previous_label);
    rt::setattr(self, "_next_label"_n, next_label);
    rt::setattr(self, "_on_next"_n, on_next);
    rt::setattr(self, "_enabled"_n, enabled);
    return py::none();
}

py::object step_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = page_element(self, a[SelfName::name]);
    put(element, "previous_label"_n, rt::getattr(self, "_previous_label"_n));
    put(element, "next_label"_n, rt::getattr(self, "_next_label"_n));
    // has_on_next reports whether a callable was given, not the callable itself.
    put(element, "has_on_next"_n, py::bool_(PyCallable_Check(rt::getattr(self, "_on_next"_n).ptr())));
    put(element, "enabled"_n, py::none());
    // The group element's visible key is removed, and enabled starts as a placeholder until
    // step_generate evaluates it.
    delete_item(element, "visible"_n);
    return element;
}

// A step is always visible; its element carries the evaluated enablement instead.
py::object step_generate(rt::Slots<GenerateOuter> a) {
    py::handle self = a[GenerateOuter::self], name = a[GenerateOuter::name], params = a[GenerateOuter::params];
    Context context = context_of(a);
    // The shared group generation runs first; the step then drops its visibility fields, since
    // only enablement applies.
    py::dict result = generate_group(self, name, params, context);
    py::object element = rt::item(result, "parametrization"_n);
    delete_item(element, "visible"_n);
    delete_item(element, "callback_exceptions"_n);
    // Step itself, not the instance's class, is passed as cls to the enablement evaluation.
    py::tuple enabled = handle_step_enabled(state().Step, rt::getattr(self, "_enabled"_n), params, context);
    put(element, "enabled"_n, enabled[0]);
    py::handle record = enabled[1];
    // A failed enablement adds one entry after all of the children's entries.
    if (!record.is_none()) {
        py::object entries = rt::item(result, "callback_exceptions"_n);
        rt::append(entries, callback_entry(rt::getattr(self, "_title"_n), name, rt::item(record, "message"_n)));
    }
    return result;
}

BRIVET_SLOTS(StepEnabledConstraint, cls, constraint, params, entity_id, entity_name, workspace_id);
// As a class method, cls is the class it was called on, so a subclass that overrides
// _get_step_enabled gets its override used.
py::object step_handle_enabled_constraint(rt::Slots<StepEnabledConstraint> a) {
    return handle_step_enabled(a[StepEnabledConstraint::cls], a[StepEnabledConstraint::constraint],
                               a[StepEnabledConstraint::params], context_of(a));
}

py::object step_get_enabled(rt::Slots<OperandEvaluation> a) {
    return step_enabled(a[OperandEvaluation::operand], a[OperandEvaluation::params], context_of(a));
}

BRIVET_SLOTS(ParametrizationInit, self, width);
py::object parametrization_init(rt::Slots<ParametrizationInit> a) {
    py::handle width = a[ParametrizationInit::width];
    // The width is validated before it is stored, so an invalid width leaves _width unset.
    check_width(width, "Parametrization");
    rt::setattr(a[ParametrizationInit::self], "_width"_n, width);
    return py::none();
}

py::object parametrization_generate_entity_type(rt::Self a) {
    py::handle self = a.self();
    py::list specs;
    // Each top-level element gets its bare attribute name as its path, and the specs follow
    // __fields__ order.
    for (const auto& [name, element] : elements_of(self))
        specs.append(rt::call_method(element, "_generate_entity_type"_n, {name}));
    // Field names are checked after every spec has been built. The check goes through the method,
    // so a subclass may replace it.
    rt::call_method(self, "_validate_field_name"_n, {specs});
    return specs;
}

BRIVET_SLOTS(ValidateFieldName, self, parametrization);
py::object parametrization_validate_field_name(rt::Slots<ValidateFieldName> a) {
    // _PARAMS_BLACKLIST is looked up in the module globals on every call.
    check_field_names(a[ValidateFieldName::parametrization], rt::global("_PARAMS_BLACKLIST"_n));
    return py::none();
}

BRIVET_SLOTS(FormGenerate, self, params, entity_id, entity_name, workspace_id);
py::object parametrization_generate(rt::Slots<FormGenerate> a) {
    py::handle self = a[FormGenerate::self], params = a[FormGenerate::params];
    py::list specs, entries;
    // Elements are generated in __fields__ order; their callback entries are concatenated in that
    // same order.
    for (const auto& [name, element] : elements_of(self)) {
        py::object result = call_with_context(element, "_generate"_n, {name, params}, context_of(a));
        specs.append(rt::item(result, "parametrization"_n));
        for (py::handle entry : rt::item(result, "callback_exceptions"_n)) entries.append(entry);
    }
    py::dict form;
    put(form, "parametrization"_n, specs);
    put(form, "callback_exceptions"_n, entries);
    return form;
}

// Elements that hold no value (buttons, line breaks) are skipped as they are
// inside a group.
py::object parametrization_create_valid_params(rt::Slots<SelfParams> a) {
    py::handle self = a[SelfParams::self], params = a[SelfParams::params];
    // Starts from an empty dict, which each taking-part element's _validate extends or replaces in
    // turn.
    py::object valid = py::dict();
    for (const auto& [name, element] : elements_of(self)) {
        if (!validates(element)) continue;
        valid = checked_dict(rt::call_method(element, "_validate"_n, {name, params, valid}));
    }
    // After the elements, "name", "url" and "_is_processed" are copied from params when present,
    // overwriting any value an element stored under those keys.
    for (py::handle key : {"name"_n, "url"_n, "_is_processed"_n}) {
        bool held = rt::contains(params, key);
        if (held) put(valid, key, rt::item(params, key));
    }
    return valid;
}

const char* const kParametrization =
    "The Parametrization is the basis of the parameter set of an entity. Every class attribute is treated as a "
    "tab, section, page, step or field of the form. A value that should be kept in the class without becoming an "
    "element (for example a list of options used by a field) is defined outside the class or given a name that "
    "starts with an underscore.\n\n"
    "Example with one layer (fields only)::\n\n"
    "    class Parametrization(BrivetParametrization):\n"
    "        length = NumberField(\"Length\")\n"
    "        width = NumberField(\"Width\")\n\n"
    "Example with two layers (tabs or sections holding fields)::\n\n"
    "    class Parametrization(BrivetParametrization):\n"
    "        tab_1 = Tab(\"Tab 1\")\n"
    "        tab_1.length = NumberField(\"Length\")\n\n"
    "Example with three layers (tabs holding sections holding fields)::\n\n"
    "    class Parametrization(BrivetParametrization):\n"
    "        tab_1 = Tab(\"Tab 1\")\n"
    "        tab_1.section_1 = Section(\"Section 1\")\n"
    "        tab_1.section_1.length = NumberField(\"Length\")";

const char* const kParametrizationInit =
    ":param width: width of the parametrization side as a percentage of the editor's whole width (input plus "
    "output), an integer from 20 to 80; None applies the editor's default of 40. A width given on a Page or Step "
    "takes precedence.";

const char* const kCreateValidParams =
    "Builds a valid parameter set from this form and the given parameters: a parameter of the form that is "
    "missing from the given ones raises an error naming it, an invisible field is left out, and any other wrong "
    "value raises a specific error.";

const char* const kGenerate =
    "Generates the form and returns the serialised form together with the exceptions raised by callbacks, if any.";

const char* const kGroupInit = ":param title: title which is shown in the interface.";

const char* const kGroupValidate =
    "Adds to `valid_params` every field of this group, taken from `params` under the group's name (which is also "
    "the group's place in the parameter set); parameters in `params` that are not in the form are not added.";

const char* const kPage =
    "A Page groups input fields with output views: the view methods of the controller named in `views` are shown "
    "beside it; a view named by several pages is shown on each of them.\n\n"
    "**(new in v14.7.0)** the width of the parametrization side per page.\n\n"
    "Example::\n\n"
    "    class Parametrization(BrivetParametrization):\n"
    "        page_1 = Page(\"Page 1\", views=\"view_data\")\n"
    "        page_1.length = NumberField(\"Length\")\n\n"
    "        page_2 = Page(\"Page 2\", views=[\"view_map\", \"view_data\"])\n"
    "        page_2.tab_1 = Tab(\"Tab 1\")\n"
    "        page_2.tab_1.width = NumberField(\"Width\")";

const char* const kPageInit =
    ":param title: title which is shown in the interface.\n"
    ":param views: name of the view method(s) of the controller shown with this page: one name or a list of "
    "names; None for none.\n"
    ":param description: more information for the user, shown as a tooltip on hover (max. 200 characters).\n"
    ":param visible: can be used when the visibility depends on other input fields ::version(v14.7.0).\n"
    ":param width: width of the parametrization side of this page as a percentage of the editor's whole width, "
    "an integer from 20 to 80; takes precedence over the form's width ::version(v14.7.0).";

const char* const kStep =
    "A Step is a page in a predefined order, browsed with a previous and a next button.\n\n"
    "**(new in v13.7.0)** an `on_next` callback, for example to validate the input of the current step by "
    "raising a UserError.\n\n"
    "**(new in v14.7.0)** the width of the parametrization side per step.\n\n"
    "**(new in v14.11.0)** disabled steps: a disabled step is skipped, the user goes from the step before it "
    "straight to the step after it.\n\n"
    "Example::\n\n"
    "    class Parametrization(BrivetParametrization):\n"
    "        step_1 = Step(\"Step 1\", views=\"view_data\")\n"
    "        step_1.length = NumberField(\"Length\")\n\n"
    "        step_2 = Step(\"Step 2\", views=[\"view_map\"], on_next=validate_step_2)\n"
    "        step_2.width = NumberField(\"Width\")";

const char* const kStepInit =
    ":param title: title which is shown in the interface.\n"
    ":param views: name of the view method(s) of the controller shown with this step; None for none.\n"
    ":param description: more information for the user, shown as a tooltip on hover (max. 200 characters).\n"
    ":param enabled: disable (skip) the step, may depend on other input fields ::version(v14.11.0).\n"
    ":param previous_label: text of the previous button; ignored for the first step (max. 30 characters).\n"
    ":param next_label: text of the next button; ignored for the last step (max. 30 characters).\n"
    ":param on_next: called when the user moves to the next step, e.g. to validate the input of the current step "
    "by raising a UserError ::version(v13.7.0).\n"
    ":param width: width of the parametrization side of this step, an integer from 20 to 80 ::version(v14.7.0).";

const char* const kTabInit =
    "A Tab shows as a tab of the editor.\n\n"
    ":param title: title which is shown in the interface.\n"
    ":param description: more information for the user, shown as a tooltip on hover (max. 200 characters).\n"
    ":param visible: can be used when the visibility depends on other input fields ::version(v14.7.0).";

const char* const kSectionInit =
    "A Section shows as a collapsible section of the editor.\n\n"
    ":param title: title which is shown in the interface.\n"
    ":param description: more information for the user, shown as a tooltip on hover (max. 200 characters).\n"
    ":param visible: can be used when the visibility depends on other input fields ::version(v14.7.0).";

const char* const kHandleStepEnabled =
    "Evaluates the enabled constraint; an exception raised while doing so is logged and returned.\n\n"
    ":returns: (enabled, exception), the exception None or a dict with 'origin' ('enabled') and 'message' (the "
    "message of a user error, else None).";

const char* const kGetStepEnabled =
    "Obtains a valid enablement from an enabled constraint and the parameter set; exceptions of a wrongly used "
    "constraint (such as TypeError or _ParamNotFoundError) are caught here.";

}  // namespace

void define_layout(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    // One union serves as the annotation of a group's visible and of a step's enabled: a bool, a
    // BoolOperator, a Lookup, a FunctionLookup or a callable.
    py::object enabled = rt::subscript(t.Union, {b.bool_, s.BoolOperator, s.Lookup, s.FunctionLookup, t.callable});
    py::object views = rt::subscript(t.Union, {b.str, rt::subscript(t.Sequence, {b.str})});

    rt::ClassOptions options;
    options.doc = kParametrization;
    // The metaclass is read from the module, so _OrderedClass must be bound before define_layout
    // runs.
    options.keywords["metaclass"] = m.get("_OrderedClass");
    rt::def_class(
        m, "Parametrization", {},
        [&](rt::ClassBody& c) {
            c.method("__init__", {kw("width", b.int_, Py_None)}, parametrization_init).doc(kParametrizationInit);
            c.method("_create_valid_params", {arg("params", b.dict).as_dict()}, parametrization_create_valid_params)
                .returns(b.dict)
                .doc(kCreateValidParams);
            c.method("_validate_field_name", {arg("parametrization", b.list).as_list()},
                     parametrization_validate_field_name)
                .returns(py::none());
            c.method("_generate_entity_type", {}, parametrization_generate_entity_type).returns(b.list);
            c.method(
                 "_generate",
                 {arg("params", t.munch), arg("entity_id", b.int_), str("entity_name"), arg("workspace_id", b.int_)},
                 parametrization_generate)
                .returns(t.generated_content)
                .doc(kGenerate);
        },
        std::move(options));
    // The same class is exposed as BrivetParametrization, the name the class docstring's examples
    // subclass.
    m.alias("BrivetParametrization", "Parametrization");

    // s.AttrGroup must already be bound; it is read here, and define_attr_group runs first in the
    // load order.
    s.Group = rt::def_class(m, "_Group", {s.AttrGroup}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {str("title"), str("description", Py_None), arg("visible", enabled, Py_True)}, group_init)
            .doc(kGroupInit);
        // _type and _specific_validation are abstract; Page, Tab and Section give _type as a class
        // attribute and supply their own nesting rule.
        c.property("_type", rt::not_implemented).returns(b.str).abstract();
        c.method("_specific_validation", {str("name")}, rt::not_implemented).returns(py::none()).abstract();
        c.method("_validate", {str("name"), arg("params", b.dict).as_dict(), arg("valid_params", b.dict).as_dict()},
                 group_validate)
            .returns(b.dict)
            .doc(kGroupValidate);
        c.method("_generate_entity_type", {str("name")}, group_generate_entity_type).returns(b.dict);
        // generation(false) declares no dynamic_array_name, matching the GenerateOuter slots
        // group_generate reads.
        c.method("_generate", generation(false), group_generate).returns(t.generated_content);
    });

    // Page inherits _validate and _generate from _Group and replaces only the constructor, the
    // nesting rule and the static element.
    s.Page = rt::def_class(m, "Page", {s.Group}, kPage, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("page"));
        c.method("__init__",
                 {str("title"), kw("views", views, Py_None), str_kw("description", Py_None),
                  kw("visible", enabled, Py_True), kw("width", b.int_, Py_None)},
                 page_init)
            .doc(kPageInit);
        c.method("_specific_validation", {str("name")}, page_specific_validation).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, page_generate_entity_type).returns(b.dict);
    });

    // Step inherits Page's nesting rule, so its refusal message names "Page/Step".
    s.Step = rt::def_class(m, "Step", {s.Page}, kStep, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("step"));
        c.method("__init__",
                 {str("title"), kw("views", views, Py_None), str_kw("description", Py_None),
                  kw("enabled", enabled, Py_True), str_kw("previous_label", Py_None), str_kw("next_label", Py_None),
                  kw("on_next", t.callable, Py_None), kw("width", b.int_, Py_None)},
                 step_init)
            .doc(kStepInit);
        c.method("_generate_entity_type", {str("name")}, step_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(false), step_generate).returns(t.generated_content);
        c.class_method("_handle_step_enabled_constraint",
                       join({arg("constraint", enabled), arg("params", t.munch)}, entity_context()),
                       step_handle_enabled_constraint)
            .returns(rt::subscript(t.Tuple, {rt::subscript(t.Optional, {b.bool_}), t.optional_dict}))
            .doc(kHandleStepEnabled);
        c.static_method("_get_step_enabled", join({arg("operand", enabled), arg("params", t.munch)}, entity_context()),
                        step_get_enabled)
            .returns(b.bool_)
            .doc(kGetStepEnabled);
    });
    // Registers Step under Member::get_step_enabled, the key that handle_step_enabled's inherits
    // test reads. It must follow the class's creation, since s.Step is bound only then.
    remember(Member::get_step_enabled, s.Step);

    s.Tab = rt::def_class(m, "Tab", {s.Group}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("tab"));
        // Tab and Section reuse group_init, because their constructors take the same title,
        // description and visible.
        c.method("__init__", {str("title"), str_kw("description", Py_None), kw("visible", enabled, Py_True)},
                 group_init)
            .doc(kTabInit);
        c.method("_specific_validation", {str("name")}, tab_specific_validation).returns(py::none());
    });

    s.Section = rt::def_class(m, "Section", {s.Group}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("section"));
        c.method("__init__", {str("title"), str_kw("description", Py_None), kw("visible", enabled, Py_True)},
                 group_init)
            .doc(kSectionInit);
        c.method("_specific_validation", {str("name")}, section_specific_validation).returns(py::none());
    });
}

}  // namespace brivet::parametrization
