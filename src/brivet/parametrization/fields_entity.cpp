// The entity-selection fields and the child entity manager. A selection is
// stored as entity ids and reaches app code as lazy Entity handles (see
// value_lists.cpp for the values).
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

void init_entity_field(py::handle self, py::handle ui_name, py::handle name, py::handle visible, py::handle flex,
                       py::handle entity_type_names, py::handle description) {
    init_field(self, ui_name, name, Py_None, Py_None, Py_None, flex, visible, description);
    rt::setattr(self, "_entity_type_names", entity_type_names);
}

// The generic fields ask for at least one entity type (None: the length of None fails).
void init_generic_entity_field(const rt::Args& a, const char* field) {
    using S = body::GenericEntityFieldInit;
    py::handle self = a[S::self], ui_name = a[S::ui_name], entity_type_names = a[S::entity_type_names];
    init_entity_field(self, ui_name, a[S::name], a[S::visible], a[S::flex], entity_type_names, a[S::description]);
    if (rt::length(entity_type_names) < 1)
        rt::raise(PyExc_ValueError,
                  rt::format_text("%s '%S' should specify at least 1 'entity_type_names'.", field, ui_name.ptr()));
    rt::setattr(self, "_common_ancestor_type", Py_None);
}

py::dict entity_element(py::handle self, py::handle name) {
    py::dict element = platform_element(self, name);
    put(element, "allowed_types", rt::getattr(self, "_entity_type_names"));
    return unevaluated(element);
}

}  // namespace

namespace body {

py::object entity_field_init(const rt::Args& a) {
    using S = EntityFieldInit;
    init_entity_field(a[S::self], a[S::ui_name], a[S::name], a[S::visible], a[S::flex], a[S::entity_type_names],
                      a[S::description]);
    return py::none();
}

py::object entity_option_field_init(const rt::Args& a) {
    init_generic_entity_field(a, "EntityOptionField");
    return py::none();
}

py::object entity_multi_select_field_init(const rt::Args& a) {
    init_generic_entity_field(a, "EntityMultiSelectField");
    return py::none();
}

py::object entity_field_generate_entity_type(const rt::Args& a) {
    return entity_element(a[SelfName::self], a[SelfName::name]);
}

py::object entity_option_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element = entity_element(self, a[SelfName::name]);
    put(element, "common_ancestor_type", rt::getattr(self, "_common_ancestor_type"));
    return element;
}

py::object subset_entity_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element = entity_element(self, a[SelfName::name]);
    put(element, "allow_all_types", py::bool_(rt::getattr(self, "_entity_type_names").is_none()));
    return element;
}

py::object child_entity_manager_init(const rt::Args& a) {
    using S = ChildEntityManagerInit;
    py::handle self = a[S::self], entity_type_name = a[S::entity_type_name];
    rt::setattr(self, "_entity_type_name", entity_type_name);
    py::object label = rt::format_text("ChildEntityManager ('%S')", entity_type_name.ptr());
    init_field(self, label, Py_None, Py_None, Py_None, Py_None, Py_None, a[S::visible], Py_None);
    return py::none();
}

py::object child_entity_manager_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element;
    put_attributes(element, self, {{"type", "_type"}, {"entity_type_name", "_entity_type_name"}});
    put(element, "visible", py::none());
    put(element, "parametrization_path", a[SelfName::name]);
    put(element, "callback_exceptions", py::list());
    return element;
}

}  // namespace body

}  // namespace brivet::parametrization
