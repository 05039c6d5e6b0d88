// The action buttons and the map interaction.
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

void init_interaction(py::handle self, py::handle view, py::handle selection) {
    rt::setattr(self, "_view"_n, view);
    rt::setattr(self, "_selection"_n, selection);
}

py::dict serialize_interaction(py::handle self) {
    py::dict serialized;
    put(serialized, "type"_n, rt::getattr(self, "_type"_n));
    put(serialized, "view"_n, rt::getattr(self, "_view"_n));
    py::object selection = rt::getattr(self, "_selection"_n);
    put(serialized, "include"_n, rt::truthy(selection) ? selection : py::none());
    return serialized;
}

BRIVET_SLOTS(InteractionInit, self, view, selection);
py::object interaction_init(rt::Slots<InteractionInit> a) {
    init_interaction(a[InteractionInit::self], a[InteractionInit::view], a[InteractionInit::selection]);
    return py::none();
}

py::object interaction_serialize(rt::Self a) { return serialize_interaction(a.self()); }

BRIVET_SLOTS(MapSelectInit, self, view, selection, min_select, max_select);
py::object map_select_init(rt::Slots<MapSelectInit> a) {
    py::handle self = a[MapSelectInit::self];
    init_interaction(self, a[MapSelectInit::view], a[MapSelectInit::selection]);
    set_selection_bounds(self, a[MapSelectInit::min_select], a[MapSelectInit::max_select]);
    return py::none();
}

py::object map_select_serialize(rt::Self a) {
    py::object serialized = rt::call_method(rt::super(a), "_serialize"_n);
    put(serialized, "min_select"_n, rt::getattr(a.self(), "_min_select"_n));
    put(serialized, "max_select"_n, rt::getattr(a.self(), "_max_select"_n));
    return serialized;
}

// _ActionButton's constructor and those of the concrete buttons.
BRIVET_SLOTS(ButtonInit, self, ui_name, method, longpoll, visible, always_available, flex, description, interaction);
py::object button_init(rt::Slots<ButtonInit> a) {
    py::handle self = a[ButtonInit::self], ui_name = a[ButtonInit::ui_name], visible = a[ButtonInit::visible],
               description = a[ButtonInit::description];
    // The callback-signature and description checks run before any attribute is set, so a call
    // rejected here leaves none of the button's attributes on self.
    check_callback_signature(visible, ui_name);
    // A None description skips the length check; any other value goes to rt::length_beyond with a
    // limit of 200, and a nonzero result is reported through too_many_characters together with the
    // button's ui_name as text.
    if (!description.is_none())
        if (Py_ssize_t n = rt::length_beyond(description, 200))
            too_many_characters(n, 200, "description", "button", rt::str(ui_name));
    // The always_available slot is received but not stored; the remaining seven values are kept
    // under underscore-prefixed names that _generate_entity_type reads back.
    rt::setattr(self, "_ui_name"_n, ui_name);
    rt::setattr(self, "_description"_n, description);
    rt::setattr(self, "_method"_n, a[ButtonInit::method]);
    rt::setattr(self, "_longpoll"_n, a[ButtonInit::longpoll]);
    rt::setattr(self, "_visible"_n, visible);
    rt::setattr(self, "_flex"_n, a[ButtonInit::flex]);
    rt::setattr(self, "_interaction"_n, a[ButtonInit::interaction]);
    return py::none();
}

// The button's attribute name is used twice, as "name" and as "parametrization_path", so a button
// assigned to download_btn yields both keys equal to "download_btn".
py::object action_button_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self], name = a[SelfName::name];
    py::dict element;
    put(element, "name"_n, name);
    put(element, "parametrization_path"_n, name);
    // Each pair maps an output key to the attribute it is read from; "type" comes from
    // _button_type, which each concrete class defines as a plain string class attribute.
    put_attributes(element, self,
                   {{"ui_name"_n, "_ui_name"_n},
                    {"description"_n, "_description"_n},
                    {"method"_n, "_method"_n},
                    {"longpoll"_n, "_longpoll"_n},
                    {"type"_n, "_button_type"_n}});
    // alwaysAvailable is written as False for every button, whatever was passed to the
    // constructor.
    put(element, "alwaysAvailable"_n, py::bool_(false));
    put(element, "flex"_n, rt::getattr(self, "_flex"_n));
    unevaluated(element);
    py::object interaction = rt::getattr(self, "_interaction"_n);
    // A falsy interaction, such as the default None, leaves the "interaction" key out of the
    // element; otherwise the interaction's own _serialize supplies its value.
    if (rt::truthy(interaction)) put(element, "interaction"_n, rt::call_method(interaction, "_serialize"_n));
    return element;
}

// The entity type is fetched through method dispatch rather than by calling the C++ function
// directly, so a subclass that overrides _generate_entity_type is honoured here.
py::object action_button_generate(rt::Slots<GenerateOuter> a) {
    py::handle self = a[GenerateOuter::self], name = a[GenerateOuter::name];
    py::object element = rt::call_method(self, "_generate_entity_type"_n, {name});
    py::list records;
    // visible_constraint_of returns a pair: element 0 is passed to finish_generation as the
    // visibility, and element 1 is an optional record to collect.
    py::tuple visibility = visible_constraint_of(state().Field, rt::getattr(self, "_visible"_n),
                                                 a[GenerateOuter::params], Py_None, context_of(a));
    // Only a truthy record is appended, so a button with no record passes an empty records list to
    // finish_generation.
    if (rt::truthy(visibility[1])) records.append(visibility[1]);
    return finish_generation(self, element, visibility[0], records, name, Py_None);
}

// Parameter documentation that becomes the __doc__ of Interaction.__init__.
const char* const kInteractionInit =
    ":param view: method name of the view to be interacted with.\n"
    ":param selection: only features/objects within the specified interaction groups are interactable. "
    "Interaction groups can be created on the view result (e.g. MapResult) through 'interaction_groups'. "
    "None to enable interaction with all features/objects with 'identifier' assigned, ignoring interaction groups "
    "(default: None).";

const char* const kMapSelectInit =
    "::version(v13.2.0)\n\n"
    "Interaction for the selection of feature(s) in a map view.\n\n"
    "Example::\n\n"
    "    button = ActionButton(\"My action\", method=\"my_action\",\n"
    "                          interaction=MapSelectInteraction(\"my_map_view\", selection=[\"points\"]))\n\n"
    ":param view: method name of the view to be interacted with.\n"
    ":param selection: only features/objects within the specified interaction groups are interactable. "
    "None to enable interaction with all features/objects with 'identifier' assigned (default: None).\n"
    ":param min_select: minimum number of features a user must select (>= 1).\n"
    ":param max_select: maximum number of features a user may select; None for no limit (default: None).";

const char* const kActionButtonBase =
    "Base class of a button which invokes a certain job when pressed by the user. See the subclasses for example "
    "implementations.";

const char* const kActionButtonInit =
    ":param ui_name: name which is visible in the user interface.\n"
    ":param method: name of the method that is defined in the controller and invoked by the button.\n"
    ":param longpoll: set this option to True if the process that is invoked by the button cannot be completed "
    "within the timeout limit.\n"
    ":param visible: can be used when the visibility depends on other input fields (constraint or callback).\n"
    ":param always_available: deprecated.\n"
    ":param flex: width of the button, a value between 0 and 100 (default: 33).\n"
    ":param description: more information for the user, shown as a tooltip on hover (max. 200 characters).\n"
    ":param interaction: enables view interaction through the button ::version(v13.2.0).";

const char* const kButtonTypeDoc = "Type definition necessary for frontend";

// One row per concrete button class: the Python class name, the string stored as _button_type and
// emitted as "type", the default for the longpoll argument, and the class docstring.
struct ButtonClass {
    const char* name;
    const char* button_type;
    bool longpoll;
    const char* doc;
};

// Four rows, one per concrete class; only DownloadButton defaults longpoll to False.
const ButtonClass kButtons[] = {
    {"DownloadButton", "download-button", false,
     "Button for downloading a file, returned by the controller method as a DownloadResult.\n\n"
     "Example::\n\n"
     "    class Parametrization(BrivetParametrization):\n"
     "        download_btn = DownloadButton(\"Download file\", method=\"get_download_result\", longpoll=True)\n\n"
     "    class Controller(BrivetController):\n"
     "        def get_download_result(self, params, **kwargs):\n"
     "            return DownloadResult(file_content=\"file_content\", file_name=\"some_file.txt\")"},
    {"ActionButton", "analyse-button", true,
     "Button for performing a (heavy) calculation in the controller method; no return is necessary.\n\n"
     "Example::\n\n"
     "    class Parametrization(BrivetParametrization):\n"
     "        analyse_btn = ActionButton(\"Analyse\", method=\"calculation\", longpoll=True)\n\n"
     "    class Controller(BrivetController):\n"
     "        def calculation(self, params, **kwargs):\n"
     "            run_heavy_calculation(params)"},
    {"OptimizationButton", "optimise-button", true,
     "Button for running an optimisation routine of the app; the controller method returns an "
     "OptimizationResult.\n\n"
     "Example::\n\n"
     "    class Parametrization(BrivetParametrization):\n"
     "        optimize_btn = OptimizationButton(\"Optimization\", method=\"get_optimal_result\", longpoll=True)\n\n"
     "    class Controller(BrivetController):\n"
     "        def get_optimal_result(self, params, **kwargs):\n"
     "            return OptimizationResult(run_optimization_routine(params))"},
    {"SetParamsButton", "set-params-button", true,
     "Button for setting parameters: the controller method returns a SetParamsResult whose parameter set "
     "overrides the current input fields.\n\n"
     "Example::\n\n"
     "    class Parametrization(BrivetParametrization):\n"
     "        set_params_btn = SetParamsButton(\"Set params\", method=\"get_set_params_result\", longpoll=True)\n\n"
     "    class Controller(BrivetController):\n"
     "        def get_set_params_result(self, params, **kwargs):\n"
     "            return SetParamsResult({\"number\": 2})"},
};

}  // namespace

// The module must already provide ABC and _removed_argument_deprecation. s.Interaction has to be
// assigned before _ActionButton is built, because its __init__ signature uses that class as the
// annotation of interaction.
void define_buttons(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object ABC = m.get("ABC");
    // The selection annotation is Sequence[str], shared by both interaction constructors.
    py::object selection = rt::subscript(t.Sequence, {b.str});

    // __init__, _type and _serialize are all marked abstract. A concrete interaction must supply
    // _type, as MapSelectInteraction does with a class attribute.
    s.Interaction = rt::def_class(m, "Interaction", {ABC}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {str("view"), arg("selection", selection, Py_None)}, interaction_init)
            .doc(kInteractionInit)
            .abstract();
        c.property("_type", returns_none, nullptr, " Type of interaction, required for frontend. ")
            .returns(b.str)
            .abstract();
        c.method("_serialize", {}, interaction_serialize).returns(b.dict).abstract();
    });

    // Setting _type to the plain string "map_select" replaces the abstract property, and that
    // string is what serialize_interaction writes as "type".
    rt::def_class(m, "MapSelectInteraction", {s.Interaction}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("map_select"));
        // min_select defaults to 1 and max_select to None; both are handed to set_selection_bounds
        // after the shared interaction fields are stored.
        c.method("__init__",
                 {str("view"), kw("selection", selection, Py_None), kw("min_select", b.int_, py::int_(1)),
                  kw("max_select", b.int_, Py_None)},
                 map_select_init)
            .doc(kMapSelectInit);
        c.method("_serialize", {}, map_select_serialize).returns(b.dict);
    });

    // Apart from interaction, none of the base constructor's parameters has a default; the
    // concrete classes redefine __init__ with defaults and reuse the same button_init.
    s.ActionButtonBase = rt::def_class(m, "_ActionButton", {ABC}, kActionButtonBase, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str("ui_name"), str("method"), arg("longpoll", b.bool_), arg("visible", t.visible),
                  arg("always_available", b.bool_), arg("flex", t.optional_int), arg("description", t.optional_str),
                  arg("interaction", s.Interaction, Py_None)},
                 button_init)
            .doc(kActionButtonInit);
        // The abstract _button_type returns None; each concrete class overrides it with a string
        // attribute taken from kButtons.
        c.property("_button_type", returns_none, nullptr, kButtonTypeDoc).returns(b.str).abstract();
        c.method("_generate_entity_type", {str("name")}, action_button_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(false), action_button_generate).returns(b.dict);
    });

    py::object removed = m.get("_removed_argument_deprecation");
    // base_doc is read after .doc(kActionButtonInit) has been applied, so every concrete __init__
    // ends up with the base class's parameter text.
    py::object base_doc = rt::getattr(rt::getattr(s.ActionButtonBase, "__init__"_n), "__doc__");
    for (const ButtonClass& button : kButtons) {
        rt::def_class(m, button.name, {s.ActionButtonBase}, button.doc, [&](rt::ClassBody& c) {
            c.attr("_button_type", py::str(button.button_type));
            // argument_index 5 counts self as 0: self, ui_name, method, longpoll, visible,
            // always_available, so it points at always_available.
            py::object decorator = removed("always_available", py::arg("argument_index") = 5,
                                           py::arg("upgrade_id") = 88);
            // Defaults per class: longpoll comes from the table row, visible is True,
            // always_available is False, and flex, description and interaction are None.
            c.method("__init__",
                     {str("ui_name"), str("method"), arg("longpoll", b.bool_, py::bool_(button.longpoll)),
                      kw("visible", t.visible, Py_True), kw("always_available", b.bool_, Py_False),
                      kw("flex", b.int_, Py_None), str_kw("description", Py_None),
                      kw("interaction", s.Interaction, Py_None)},
                     button_init)
                .returns(py::none())
                .decorate(decorator);
            // The docstring is assigned after decoration, so it lands on whatever object the class
            // body now holds as __init__.
            rt::setattr(c.get("__init__"), "__doc__", base_doc);
        });
        // Each alias is created in the same iteration that defines its class, so the target name
        // already exists in the module.
        if (std::string(button.name) == "ActionButton") m.alias("AnalyseButton", "ActionButton");
        if (std::string(button.name) == "OptimizationButton") m.alias("OptimiseButton", "OptimizationButton");
    }
}

}  // namespace brivet::parametrization
