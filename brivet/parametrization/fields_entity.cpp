// The entity-selection fields and the child entity manager. A selection is
// stored as entity ids and reaches app code as lazy Entity handles.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

// Slots of every entity field constructor but the generic ones: self,
// ui_name, name, visible, flex, entity_type_names, description.
void init_entity_field(py::handle self, py::handle ui_name, py::handle name, py::handle visible, py::handle flex,
                       py::handle entity_type_names, py::handle description) {
    // Entity fields have no prefix, suffix or default, so those three slots of init_field get
    // None; init_field takes flex before visible, the reverse of this function's order.
    init_field(self, ui_name, name, Py_None, Py_None, Py_None, flex, visible, description);
    // Stored as given, so it may be None; subset_entity_field_generate_entity_type reports None as
    // allowing all types.
    set_attribute(self, "_entity_type_names", entity_type_names);
}

// The generic fields ask for at least one entity type (None: the length of None fails).
void init_generic_entity_field(const rt::Args& a, const char* field) {
    // Slots: self, ui_name, entity_type_names, name, visible, flex, description.
    init_entity_field(a[0], a[1], a[3], a[4], a[5], a[2], a[6]);
    // The check runs after the attributes are set, so a refused field already carries them. For
    // example, entity_type_names=[] on an EntityOptionField named 'Beam' raises "EntityOptionField
    // 'Beam' should specify at least 1 'entity_type_names'."
    if (rt::length(a[2]) < 1) {
        PyErr_Format(PyExc_ValueError, "%s '%S' should specify at least 1 'entity_type_names'.", field, a[1].ptr());
        rt::throw_current();
    }
    // Always None here; entity_option_field_generate_entity_type reports it as
    // "common_ancestor_type".
    set_attribute(a[0], "_common_ancestor_type", Py_None);
}

// The element shared by the entity fields: "parametrization_path" is the name passed in, and
// visibility and callback errors start empty (None and []).
py::dict entity_element(py::handle self, py::handle name) {
    py::dict element;
    put(element, "name", own_name_or(self, name));
    put(element, "description", attribute(self, "_description"));
    put(element, "parametrization_path", name);
    put(element, "ui_name", attribute(self, "_ui_name"));
    put(element, "flex", attribute(self, "_flex"));
    put(element, "type", attribute(self, "_type"));
    put(element, "allowed_types", attribute(self, "_entity_type_names"));
    put(element, "visible", py::none());
    put(element, "callback_exceptions", py::list());
    return element;
}

// A selected entity is stored as its id attribute.
py::object encode_entity(py::handle value) { return attribute(value, "id"); }

// None passes through as None. Only an exact int is accepted, so a bool or an int subclass raises
// TypeError.
py::object decode_entity(py::handle value, py::handle workspace_id, py::handle api) {
    if (value.is_none()) return py::none();
    if (!PyLong_CheckExact(value.ptr()))
        rt::raise(PyExc_TypeError, "Entity cannot be instantiated from a non-integer entity_id.");
    // A falsy api means a new client is made by calling the module's API with no arguments.
    py::object client = rt::truthy(api) ? py::reinterpret_borrow<py::object>(api) : rt::call(global("API"));
    static py::handle names = rt::kwnames({"workspace_id"});
    // Calls client.get_entity(value, workspace_id=workspace_id); the keyword-name tuple is built
    // once and kept.
    return rt::call_method(client, rt::interned("get_entity"), {value}, names, {workspace_id});
}

}  // namespace

namespace body {

// Unlike the generic fields, there is no length check here, so entity_type_names may be None or
// empty.
py::object entity_field_init(const rt::Args& a) {
    init_entity_field(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    return py::none();
}

// Shares EntityField's constructor and its slot order.
py::object subset_entity_field_init(const rt::Args& a) { return entity_field_init(a); }

py::object entity_option_field_init(const rt::Args& a) {
    init_generic_entity_field(a, "EntityOptionField");
    return py::none();
}

py::object entity_multi_select_field_init(const rt::Args& a) {
    init_generic_entity_field(a, "EntityMultiSelectField");
    return py::none();
}

py::object entity_field_generate_entity_type(const rt::Args& a) { return entity_element(a[0], a[1]); }

py::object entity_option_field_generate_entity_type(const rt::Args& a) {
    py::dict element = entity_element(a[0], a[1]);
    put(element, "common_ancestor_type", attribute(a[0], "_common_ancestor_type"));
    return element;
}

py::object subset_entity_field_generate_entity_type(const rt::Args& a) {
    py::dict element = entity_element(a[0], a[1]);
    // True only when the names are None; an empty list gives False.
    put(element, "allow_all_types", py::bool_(attribute(a[0], "_entity_type_names").is_none()));
    return element;
}

// Slots: self, value, params.
py::object entity_select_specific_validation(const rt::Args& a) {
    // The params slot a[2] is not read.
    check_id_value(a[1], "EntityOptionField");
    return py::none();
}

py::object entity_multi_specific_validation(const rt::Args& a) {
    check_id_list(a[1], "EntityMultiSelectField");
    return py::none();
}

py::object entity_select_serialize_param(const rt::Args& a) { return encode_entity(a[0]); }

// Each element of the selection is encoded to its id by encode_entity.
py::object entity_multi_serialize_param(const rt::Args& a) { return encode_each(a[0], encode_entity); }

// Slots: value, workspace_id, api.
py::object entity_select_deserialize_param(const rt::Args& a) { return decode_entity(a[0], a[1], a[2]); }

// Each stored id is decoded by decode_entity with the same workspace_id and api.
py::object entity_multi_deserialize_param(const rt::Args& a) {
    return decode_each(a[0], "Entity", decode_entity, a[1], a[2]);
}

// Slots: self, entity_type_name, visible.
py::object child_entity_manager_init(const rt::Args& a) {
    set_attribute(a[0], "_entity_type_name", a[1]);
    // The label is built from the type name, for example 'Beam' gives "ChildEntityManager
    // ('Beam')", and is used as the ui_name.
    py::object label = rt::steal(PyUnicode_FromFormat("ChildEntityManager ('%S')", a[1].ptr()));
    // Only visible is taken from the arguments; name, prefix, suffix, default, flex and
    // description are all None.
    init_field(a[0], label, Py_None, Py_None, Py_None, Py_None, Py_None, a[2], Py_None);
    return py::none();
}

// This element has no name, description or flex, only the entity type name and the path.
py::object child_entity_manager_generate_entity_type(const rt::Args& a) {
    py::dict element;
    put(element, "type", attribute(a[0], "_type"));
    put(element, "entity_type_name", attribute(a[0], "_entity_type_name"));
    put(element, "visible", py::none());
    put(element, "parametrization_path", a[1]);
    put(element, "callback_exceptions", py::list());
    return element;
}

}  // namespace body

}  // namespace brivet::parametrization
