// Class statements of the view interactions and the action buttons.
#include "bodies.hpp"

namespace brivet::parametrization {

using namespace decl;
using namespace body;

namespace {

// Parameter text attached as the __doc__ of Interaction.__init__ below.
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

// A table row for one concrete button: the class name, the _button_type string sent as "type", the
// longpoll default and the class docstring.
struct ButtonClass {
    const char* name;
    const char* button_type;
    bool longpoll;
    const char* doc;
};

// DownloadButton is the only entry whose longpoll argument defaults to False; the other three
// default to True.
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

// The order matters: Interaction must exist before _ActionButton's signature refers to it, and
// _ActionButton must exist before the loop derives the concrete buttons from it. ABC and
// _removed_argument_deprecation are looked up in m, so they must be defined there first.
void define_buttons(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object ABC = m.get("ABC");
    // Sequence(b.str) builds the Sequence[str] annotation used by the selection parameter of both
    // interaction constructors.
    py::object selection = Sequence(b.str);

    s.Interaction = rt::def_class(m, "Interaction", {ABC}, nullptr, [&](rt::ClassBody& c) {
        // rt::slotted<InteractionInit> binds the incoming arguments to the slots declared for
        // interaction_init: self, view and selection, in that order.
        c.method("__init__", {str("view"), arg("selection", selection, Py_None)},
                 rt::slotted<InteractionInit>(interaction_init))
            .doc(kInteractionInit)
            .abstract();
        // The abstract _type property returns None until a subclass replaces it with a string.
        c.property("_type", returns_none, nullptr, " Type of interaction, required for frontend. ")
            .returns(b.str)
            .abstract();
        // SelfOnly passes just the instance to interaction_serialize.
        c.method("_serialize", {}, rt::slotted<SelfOnly>(interaction_serialize)).returns(b.dict).abstract();
    });

    rt::def_class(m, "MapSelectInteraction", {s.Interaction}, nullptr, [&](rt::ClassBody& c) {
        // A plain class attribute "map_select" overrides the abstract _type property and becomes
        // the serialized "type".
        c.attr("_type", py::str("map_select"));
        // min_select defaults to 1 and max_select to None, which the docstring documents as no
        // upper limit.
        c.method("__init__",
                 {str("view"), kw("selection", selection, Py_None), kw("min_select", b.int_, py::int_(1)),
                  kw("max_select", b.int_, Py_None)},
                 rt::slotted<MapSelectInit>(map_select_init))
            .doc(kMapSelectInit);
        c.method("_serialize", {}, rt::slotted<SelfOnly>(map_select_serialize)).returns(b.dict);
    });

    // The base constructor gives a default only for interaction, so every concrete class redefines
    // __init__ with its own defaults.
    s.ActionButtonBase = rt::def_class(m, "_ActionButton", {ABC}, kActionButtonBase, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str("ui_name"), str("method"), arg("longpoll", b.bool_), arg("visible", t.visible),
                  arg("always_available", b.bool_), arg("flex", t.optional_int), arg("description", t.optional_str),
                  arg("interaction", s.Interaction, Py_None)},
                 rt::slotted<ButtonInit>(button_init))
            .doc(kActionButtonInit);
        c.property("_button_type", returns_none, nullptr, kButtonTypeDoc).returns(b.str).abstract();
        // The GenerateOuter slots used by _generate include the name passed on to
        // _generate_entity_type.
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(action_button_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(false), rt::slotted<GenerateOuter>(action_button_generate)).returns(b.dict);
    });

    py::object removed = m.get("_removed_argument_deprecation");
    // Reading the doc after .doc(kActionButtonInit) has been applied lets each concrete __init__
    // reuse the base parameter text.
    py::object base_doc = rt::getattr(rt::getattr(s.ActionButtonBase, "__init__"), "__doc__");
    for (const ButtonClass& button : kButtons) {
        rt::def_class(m, button.name, {s.ActionButtonBase}, button.doc, [&](rt::ClassBody& c) {
            c.attr("_button_type", py::str(button.button_type));
            // argument_index 5 points at always_available when self is counted as position 0.
            py::object decorator = removed("always_available", py::arg("argument_index") = 5,
                                           py::arg("upgrade_id") = 88);
            // longpoll defaults to the table row's value; visible defaults to True,
            // always_available to False, and flex, description and interaction to None.
            c.method("__init__",
                     {str("ui_name"), str("method"), arg("longpoll", b.bool_, py::bool_(button.longpoll)),
                      kw("visible", t.visible, Py_True), kw("always_available", b.bool_, Py_False),
                      kw("flex", b.int_, Py_None), str_kw("description", Py_None),
                      kw("interaction", s.Interaction, Py_None)},
                     rt::slotted<ButtonInit>(button_init))
                .returns(py::none())
                .decorate(decorator);
            // The docstring is set after .decorate, so it is applied to whatever __init__ the
            // class body holds after decoration.
            rt::setattr(c.get("__init__"), "__doc__", base_doc);
        });
        // AnalyseButton and OptimiseButton are extra module names for the same class objects, not
        // subclasses.
        if (std::string(button.name) == "ActionButton") m.alias("AnalyseButton", "ActionButton");
        if (std::string(button.name) == "OptimizationButton") m.alias("OptimiseButton", "OptimizationButton");
    }
}

}  // namespace brivet::parametrization
