// The action buttons and the map interaction.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

// Shared by interaction_init and map_select_init, so that serialize_interaction finds "_view" and
// "_selection" whichever constructor ran. Neither value is checked here.
void init_interaction(py::handle self, py::handle view, py::handle selection) {
    set_attribute(self, "_view", view);
    set_attribute(self, "_selection", selection);
}

// "_type" is not stored by init_interaction, so it has to be available on self from elsewhere for
// this read to work.
py::dict serialize_interaction(py::handle self) {
    py::dict serialized;
    serialized["type"] = attribute(self, "_type");
    serialized["view"] = attribute(self, "_view");
    py::object selection = attribute(self, "_selection");
    // Any falsy selection is written as None, for example None, an empty list or an empty string.
    // "include" therefore holds either a non-empty selection or None.
    serialized["include"] = rt::truthy(selection) ? selection : py::none();
    return serialized;
}

// Slots: self, ui_name, method, longpoll, visible, always_available, flex, description, interaction.
void init_button(const rt::Args& a) {
    // Slot positions follow the comment above. The checks run before any attribute is set, so a
    // failing check leaves self without the button attributes.
    py::handle self = a[0], ui_name = a[1], visible = a[4], description = a[7];
    // The callback check receives the button's ui_name together with the visibility value.
    check_callback_signature(visible, ui_name);
    // The description is checked against a length of 200. The element kind "button" and the
    // ui_name, converted with rt::str, identify the button to the check.
    check_length(description, 200, "description", "button", rt::str(ui_name));
    set_attribute(self, "_ui_name", ui_name);
    set_attribute(self, "_description", description);
    set_attribute(self, "_method", a[2]);
    set_attribute(self, "_longpoll", a[3]);
    set_attribute(self, "_visible", visible);
    set_attribute(self, "_flex", a[6]);
    set_attribute(self, "_interaction", a[8]);
}

}  // namespace

namespace body {

// Slots: self, view, selection.
py::object interaction_init(const rt::Args& a) {
    // Returns None, as an __init__ body has to.
    init_interaction(a[0], a[1], a[2]);
    return py::none();
}

// Subclasses such as the map selection build on this dict through super()._serialize.
py::object interaction_serialize(const rt::Args& a) { return serialize_interaction(a[0]); }

// Slots: self, view, selection, min_select, max_select.
py::object map_select_init(const rt::Args& a) {
    // Slot positions follow the comment above: a[1] is view, a[2] selection, a[3] min_select and
    // a[4] max_select.
    py::handle self = a[0], min_select = a[3], max_select = a[4];
    // View and selection are stored first, so a ValueError below leaves "_view" and "_selection"
    // set but no bounds.
    init_interaction(self, a[1], a[2]);
    // Uses Python's < against the int 1, so any value that compares below 1 is rejected. For
    // example min_select=0 raises, while 1 or 1.5 passes.
    if (rt::compare(min_select, py::int_(1), Py_LT)) rt::raise(PyExc_ValueError, "min_select must be >= 1");
    set_attribute(self, "_min_select", min_select);
    // None means no upper bound and skips the comparison. Otherwise equality is allowed: min 2
    // with max 2 passes, min 2 with max 1 raises.
    if (!max_select.is_none() && rt::compare(max_select, min_select, Py_LT))
        rt::raise(PyExc_ValueError, "max_select must be >= min_select");
    set_attribute(self, "_max_select", max_select);
    return py::none();
}

py::object map_select_serialize(const rt::Args& a) {
    // The parent's _serialize supplies type, view and include. This adds the two bounds, and
    // max_select may be None.
    py::object serialized = rt::call_method(rt::super(a), "_serialize");
    serialized[rt::interned("min_select")] = attribute(a[0], "_min_select");
    serialized[rt::interned("max_select")] = attribute(a[0], "_max_select");
    return serialized;
}

// Both button constructors share init_button, so they read the same slot positions.
py::object action_button_init(const rt::Args& a) {
    init_button(a);
    return py::none();
}

// The concrete buttons pass their eight values on to the base constructor.
py::object concrete_button_init(const rt::Args& a) {
    init_button(a);
    return py::none();
}

// Slots: self, name.
py::object action_button_generate_entity_type(const rt::Args& a) {
    // The name is used both as the element name and as its parametrization path.
    py::handle self = a[0], name = a[1];
    py::dict element;
    put(element, "name", name);
    put(element, "parametrization_path", name);
    put(element, "ui_name", attribute(self, "_ui_name"));
    put(element, "description", attribute(self, "_description"));
    put(element, "method", attribute(self, "_method"));
    put(element, "longpoll", attribute(self, "_longpoll"));
    // "_button_type" is not stored by init_button, so it has to be available on self from
    // elsewhere.
    put(element, "type", attribute(self, "_button_type"));
    // alwaysAvailable is always False, and "visible" starts as None. action_button_generate
    // computes the visibility and passes it to finish_generation.
    put(element, "alwaysAvailable", py::bool_(false));
    put(element, "flex", attribute(self, "_flex"));
    put(element, "visible", py::none());
    put(element, "callback_exceptions", py::list());
    py::object interaction = attribute(self, "_interaction");
    // The key is set only when the interaction is truthy, so a button without one has no
    // "interaction" key.
    if (rt::truthy(interaction)) element["interaction"] = rt::call_method(interaction, "_serialize");
    return element;
}

// Slots: self, name, params, entity_id, entity_name, workspace_id.
py::object action_button_generate(const rt::Args& a) {
    // _generate_entity_type is called as a method rather than directly, so a subclass override is
    // used.
    py::handle self = a[0], name = a[1], params = a[2];
    py::object element = rt::call_method(self, "_generate_entity_type", {name});
    py::list records;
    // Field is passed as the class that handles the constraint. None stands in the dynamic-array
    // slot, and a[3] to a[5] are the entity id, entity name and workspace id. The result is a
    // pair: [0] is the visibility and [1] the exception record.
    py::tuple visibility =
        visible_constraint_of(state().Field, attribute(self, "_visible"), params, Py_None, {a[3], a[4], a[5]});
    // A record is appended only when truthy, so records stays empty when the visibility evaluated
    // without an exception.
    if (rt::truthy(visibility[1])) records.append(visibility[1]);
    return finish_generation(self, element, visibility[0], records, name, Py_None);
}

}  // namespace body

}  // namespace brivet::parametrization
