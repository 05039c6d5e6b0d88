// Class statements of the form root and the layout containers.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;
using namespace body;

namespace {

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

// Needs the State entries BoolOperator, Lookup and FunctionLookup and the module's _OrderedClass
// to exist already. Classes are created base first (Group, then Page, then Step) because each
// def_class reads its base from State, which this function fills as it goes.
void define_layout(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    // Type accepted for the visible and enabled arguments: a fixed bool, a BoolOperator, a Lookup,
    // a FunctionLookup or any callable.
    py::object enabled = Union({b.bool_, s.BoolOperator, s.Lookup, s.FunctionLookup, t.callable});
    // A view name given either as one text or as a sequence of texts.
    py::object views = Union({b.str, Sequence(b.str)});

    // The class is built through the options overload so it can carry the docstring and the
    // _OrderedClass metaclass keyword. options is moved into def_class and must not be used
    // afterwards.
    rt::ClassOptions options;
    options.doc = kParametrization;
    options.keywords["metaclass"] = m.get("_OrderedClass");
    // No bases are listed here, unlike every other class in this file.
    rt::def_class(
        m, "Parametrization", {},
        [&](rt::ClassBody& c) {
            c.method("__init__", {kw("width", b.int_, Py_None)},
                     rt::slotted<ParametrizationInit>(parametrization_init))
                .doc(kParametrizationInit);
            c.method("_create_valid_params", {arg("params", b.dict).as_dict()},
                     rt::slotted<SelfParams>(parametrization_create_valid_params))
                .returns(b.dict)
                .doc(kCreateValidParams);
            // Takes the parametrization as a list rather than a dict and is declared to return
            // None, so its outcome is either a normal return or a raised error.
            c.method("_validate_field_name", {arg("parametrization", b.list).as_list()},
                     rt::slotted<ValidateFieldName>(parametrization_validate_field_name))
                .returns(py::none());
            // Takes nothing besides self and is declared to return a list. The groups'
            // _generate_entity_type methods, by contrast, take a name and return a dict.
            c.method("_generate_entity_type", {}, rt::slotted<SelfOnly>(parametrization_generate_entity_type))
                .returns(b.list);
            // The form-level _generate takes the munch parameter set plus the entity and workspace
            // identity, rather than the generation() argument list used by groups and fields.
            c.method("_generate",
                     {arg("params", t.munch), arg("entity_id", b.int_), str("entity_name"),
                      arg("workspace_id", b.int_)},
                     rt::slotted<FormGenerate>(parametrization_generate))
                .returns(t.generated_content)
                .doc(kGenerate);
        },
        std::move(options));
    // BrivetParametrization is another name for the same class object.
    m.alias("BrivetParametrization", "Parametrization");

    // Abstract base of Page, Tab and Section. Its _type property and _specific_validation both
    // have the raise_not_implemented body and are marked abstract. Each concrete group therefore
    // sets a text _type attribute and supplies its own validation, except Step, which inherits
    // Page's.
    s.Group = rt::def_class(m, "_Group", {s.AttrGroup}, nullptr, [&](rt::ClassBody& c) {
        // description and visible default to None and True. visible takes the enabled union, so a
        // group's visibility can be a constraint rather than a fixed bool.
        c.method("__init__", {str("title"), str("description", Py_None), arg("visible", enabled, Py_True)},
                 rt::slotted<GroupInit>(group_init))
            .doc(kGroupInit);
        c.property("_type", raise_not_implemented).returns(b.str).abstract();
        c.method("_specific_validation", {str("name")}, raise_not_implemented).returns(py::none()).abstract();
        // Shared by every group subclass; none of them redefines _validate here.
        c.method("_validate", {str("name"), arg("params", b.dict).as_dict(), arg("valid_params", b.dict).as_dict()},
                 rt::slotted<Validate>(group_validate))
            .returns(b.dict)
            .doc(kGroupValidate);
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(group_generate_entity_type))
            .returns(b.dict);
        // Page, Tab and Section inherit this group_generate body; Step replaces it with
        // step_generate.
        c.method("_generate", generation(false), rt::slotted<GenerateOuter>(group_generate))
            .returns(t.generated_content);
    });

    // Page inherits _validate and _generate from _Group and adds views and width to the
    // constructor.
    s.Page = rt::def_class(m, "Page", {s.Group}, kPage, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("page"));
        c.method("__init__",
                 {str("title"), kw("views", views, Py_None), str_kw("description", Py_None),
                  kw("visible", enabled, Py_True), kw("width", b.int_, Py_None)},
                 rt::slotted<PageInit>(page_init))
            .doc(kPageInit);
        // Page-specific validation, which Step inherits unchanged.
        c.method("_specific_validation", {str("name")}, rt::slotted<SelfName>(page_specific_validation))
            .returns(py::none());
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(page_generate_entity_type))
            .returns(b.dict);
    });

    // Step derives from Page, so it keeps Page's _specific_validation. It replaces visible with
    // enabled, adds the button labels and on_next, and overrides entity-type generation and
    // _generate.
    s.Step = rt::def_class(m, "Step", {s.Page}, kStep, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("step"));
        // enabled defaults to True and takes the same union as visible; previous_label, next_label
        // and on_next default to None.
        c.method("__init__",
                 {str("title"), kw("views", views, Py_None), str_kw("description", Py_None),
                  kw("enabled", enabled, Py_True), str_kw("previous_label", Py_None), str_kw("next_label", Py_None),
                  kw("on_next", t.callable, Py_None), kw("width", b.int_, Py_None)},
                 rt::slotted<StepInit>(step_init))
            .doc(kStepInit);
        // Step supplies its own entity-type generation, replacing Page's
        // page_generate_entity_type.
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(step_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(false), rt::slotted<GenerateOuter>(step_generate))
            .returns(t.generated_content);
        // Declared as a class method. Its arguments are the constraint and params, followed by the
        // shared entity_context() arguments.
        c.class_method("_handle_step_enabled_constraint",
                       join({arg("constraint", enabled), arg("params", t.munch)}, entity_context()),
                       rt::slotted<StepEnabledConstraint>(step_handle_enabled_constraint))
            .returns(Tuple({Optional(b.bool_), t.optional_dict}))
            .doc(kHandleStepEnabled);
        // A static rather than a class method. It shares the constraint-plus-entity_context
        // argument list with the method above but is declared to return a plain bool.
        c.static_method("_get_step_enabled", join({arg("operand", enabled), arg("params", t.munch)}, entity_context()),
                        rt::slotted<OperandEvaluation>(step_get_enabled))
            .returns(b.bool_)
            .doc(kGetStepEnabled);
    });
    // Runs only after Step exists, recording the class under Member::get_step_enabled.
    remember(Member::get_step_enabled, s.Step);

    // Tab and Section reuse the _Group constructor body group_init. They differ from _Group's
    // signature only in declaring description as a keyword text argument.
    s.Tab = rt::def_class(m, "Tab", {s.Group}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("tab"));
        c.method("__init__", {str("title"), str_kw("description", Py_None), kw("visible", enabled, Py_True)},
                 rt::slotted<GroupInit>(group_init))
            .doc(kTabInit);
        // Tab, like Section, keeps _Group's group_generate_entity_type and group_generate; it
        // overrides only the constructor docstring, _type and this check.
        c.method("_specific_validation", {str("name")}, rt::slotted<SelfName>(tab_specific_validation))
            .returns(py::none());
    });

    s.Section = rt::def_class(m, "Section", {s.Group}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("section"));
        c.method("__init__", {str("title"), str_kw("description", Py_None), kw("visible", enabled, Py_True)},
                 rt::slotted<GroupInit>(group_init))
            .doc(kSectionInit);
        // Section's own check; everything except _type, the docstring and this comes from _Group.
        c.method("_specific_validation", {str("name")}, rt::slotted<SelfName>(section_specific_validation))
            .returns(py::none());
    });
}

}  // namespace brivet::parametrization
