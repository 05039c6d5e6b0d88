// The action buttons and the map interaction.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

void init_interaction(py::handle self, py::handle view, py::handle selection) {
    rt::setattr(self, "_view", view);
    rt::setattr(self, "_selection", selection);
}

py::dict serialize_interaction(py::handle self) {
    py::dict serialized;
    put(serialized, "type", rt::getattr(self, "_type"));
    put(serialized, "view", rt::getattr(self, "_view"));
    py::object selection = rt::getattr(self, "_selection");
    put(serialized, "include", rt::truthy(selection) ? selection : py::none());
    return serialized;
}

}  // namespace

namespace body {

py::object interaction_init(const rt::Args& a) {
    init_interaction(a[InteractionInit::self], a[InteractionInit::view], a[InteractionInit::selection]);
    return py::none();
}

py::object interaction_serialize(const rt::Args& a) { return serialize_interaction(a[SelfOnly::self]); }

py::object map_select_init(const rt::Args& a) {
    using S = MapSelectInit;
    py::handle self = a[S::self];
    init_interaction(self, a[S::view], a[S::selection]);
    set_selection_bounds(self, a[S::min_select], a[S::max_select]);
    return py::none();
}

py::object map_select_serialize(const rt::Args& a) {
    py::object serialized = rt::call_method(rt::super(a), "_serialize");
    put(serialized, "min_select", rt::getattr(a[SelfOnly::self], "_min_select"));
    put(serialized, "max_select", rt::getattr(a[SelfOnly::self], "_max_select"));
    return serialized;
}

py::object button_init(const rt::Args& a) {
    using S = ButtonInit;
    py::handle self = a[S::self], ui_name = a[S::ui_name], visible = a[S::visible], description = a[S::description];
    check_callback_signature(visible, ui_name);
    if (!description.is_none())
        if (Py_ssize_t n = rt::length_beyond(description, 200))
            too_many_characters(n, 200, "description", "button", rt::str(ui_name));
    rt::setattr(self, "_ui_name", ui_name);
    rt::setattr(self, "_description", description);
    rt::setattr(self, "_method", a[S::method]);
    rt::setattr(self, "_longpoll", a[S::longpoll]);
    rt::setattr(self, "_visible", visible);
    rt::setattr(self, "_flex", a[S::flex]);
    rt::setattr(self, "_interaction", a[S::interaction]);
    return py::none();
}

py::object action_button_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self], name = a[SelfName::name];
    py::dict element;
    put(element, "name", name);
    put(element, "parametrization_path", name);
    put_attributes(element, self,
                   {{"ui_name", "_ui_name"}, {"description", "_description"}, {"method", "_method"},
                    {"longpoll", "_longpoll"}, {"type", "_button_type"}});
    put(element, "alwaysAvailable", py::bool_(false));
    put(element, "flex", rt::getattr(self, "_flex"));
    unevaluated(element);
    py::object interaction = rt::getattr(self, "_interaction");
    if (rt::truthy(interaction)) put(element, "interaction", rt::call_method(interaction, "_serialize"));
    return element;
}

py::object action_button_generate(const rt::Args& a) {
    using S = GenerateOuter;
    py::handle self = a[S::self], name = a[S::name];
    py::object element = rt::call_method(self, "_generate_entity_type", {name});
    py::list records;
    py::tuple visibility =
        visible_constraint_of(state().Field, rt::getattr(self, "_visible"), a[S::params], Py_None, context_of<S>(a));
    if (rt::truthy(visibility[1])) records.append(visibility[1]);
    return finish_generation(self, element, visibility[0], records, name, Py_None);
}

}  // namespace body

}  // namespace brivet::parametrization
