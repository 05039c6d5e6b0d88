// The entity-selection fields and the child entity manager. A selection is
// stored as entity ids and reaches app code as lazy Entity handles (see
// value_lists.cpp for the values).
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// Entity fields have no prefix, suffix or default, so None is passed for all three. The allowed
// type names are stored without any check here.
void init_entity_field(py::handle self, py::handle ui_name, py::handle name, py::handle visible, py::handle flex,
                       py::handle entity_type_names, py::handle description) {
    init_field(self, ui_name, name, Py_None, Py_None, Py_None, flex, visible, description);
    rt::setattr(self, "_entity_type_names"_n, entity_type_names);
}

// EntityOptionField's and EntityMultiSelectField's constructors.
BRIVET_SLOTS(GenericEntityFieldInit, self, ui_name, entity_type_names, name, visible, flex, description);
// The generic fields ask for at least one entity type (None: the length of None fails).
void init_generic_entity_field(rt::Slots<GenericEntityFieldInit> a, const char* field) {
    py::handle self = a[GenericEntityFieldInit::self], ui_name = a[GenericEntityFieldInit::ui_name],
               entity_type_names = a[GenericEntityFieldInit::entity_type_names];
    init_entity_field(self, ui_name, a[GenericEntityFieldInit::name], a[GenericEntityFieldInit::visible],
                      a[GenericEntityFieldInit::flex], entity_type_names, a[GenericEntityFieldInit::description]);
    // The length check runs after the attributes are set, so a rejected instance already has them.
    // An empty list raises ValueError naming the field class and its ui_name.
    if (rt::length(entity_type_names) < 1)
        rt::raise(PyExc_ValueError,
                  rt::format_text("%s '%S' should specify at least 1 'entity_type_names'.", field, ui_name.ptr()));
    // Starts as None; entity_option_field_generate_entity_type emits it as common_ancestor_type.
    rt::setattr(self, "_common_ancestor_type"_n, Py_None);
}

// Builds the base element, adds the stored type names under allowed_types, then passes it through
// unevaluated. The per-class generators add their own keys to that result.
py::dict entity_element(py::handle self, py::handle name) {
    py::dict element = platform_element(self, name);
    put(element, "allowed_types"_n, rt::getattr(self, "_entity_type_names"_n));
    return unevaluated(element);
}

// _EntityField's constructor and those of the subset fields.
BRIVET_SLOTS(EntityFieldInit, self, ui_name, name, visible, flex, entity_type_names, description);
// Unlike the generic constructors, this one has no length check, so entity_type_names may be None.
py::object entity_field_init(rt::Slots<EntityFieldInit> a) {
    init_entity_field(a[EntityFieldInit::self], a[EntityFieldInit::ui_name], a[EntityFieldInit::name],
                      a[EntityFieldInit::visible], a[EntityFieldInit::flex], a[EntityFieldInit::entity_type_names],
                      a[EntityFieldInit::description]);
    return py::none();
}

// The two generic constructors differ only in the class name used in the error text.
py::object entity_option_field_init(rt::Slots<GenericEntityFieldInit> a) {
    init_generic_entity_field(a, "EntityOptionField");
    return py::none();
}

py::object entity_multi_select_field_init(rt::Slots<GenericEntityFieldInit> a) {
    init_generic_entity_field(a, "EntityMultiSelectField");
    return py::none();
}

py::object entity_field_generate_entity_type(rt::Slots<SelfName> a) {
    return entity_element(a[SelfName::self], a[SelfName::name]);
}

// Shared by EntityOptionField and EntityMultiSelectField, so both emit common_ancestor_type.
py::object entity_option_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = entity_element(self, a[SelfName::name]);
    put(element, "common_ancestor_type"_n, rt::getattr(self, "_common_ancestor_type"_n));
    return element;
}

py::object subset_entity_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = entity_element(self, a[SelfName::name]);
    // allow_all_types is true exactly when the type names are None. An empty list gives false.
    put(element, "allow_all_types"_n, py::bool_(rt::getattr(self, "_entity_type_names"_n).is_none()));
    return element;
}

BRIVET_SLOTS(ChildEntityManagerInit, self, entity_type_name, visible);
// The type name is stored first; the label "ChildEntityManager ('…')" then serves as ui_name.
// Name, flex and description are all None.
py::object child_entity_manager_init(rt::Slots<ChildEntityManagerInit> a) {
    py::handle self = a[ChildEntityManagerInit::self], entity_type_name = a[ChildEntityManagerInit::entity_type_name];
    rt::setattr(self, "_entity_type_name"_n, entity_type_name);
    py::object label = rt::format_text("ChildEntityManager ('%S')", entity_type_name.ptr());
    init_field(self, label, Py_None, Py_None, Py_None, Py_None, Py_None, a[ChildEntityManagerInit::visible], Py_None);
    return py::none();
}

py::object child_entity_manager_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    // Built directly rather than from platform_element. Only type and entity_type_name come from
    // attributes, visible is always None, the path is the name passed in, and callback_exceptions
    // starts empty.
    py::dict element;
    put_attributes(element, self, {{"type"_n, "_type"_n}, {"entity_type_name"_n, "_entity_type_name"_n}});
    put(element, "visible"_n, py::none());
    put(element, "parametrization_path"_n, a[SelfName::name]);
    put(element, "callback_exceptions"_n, py::list());
    return element;
}

// Docstrings attached below to the Python classes and constructors.
const char* const kEntityOptionFieldInit =
    "Field to select any entity of the given type(s). A single option is not automatically pre-selected.\n\n"
    ":param ui_name: see Field.\n"
    ":param entity_type_names: User will only be able to select entities of type(s) within this list.\n"
    ":param name: see Field.\n:param visible: see Field.\n:param flex: see Field.\n"
    ":param description: see Field.\n\n"
    "Data: Entity, None when nothing is selected.";

const char* const kChildEntityOptionField =
    "Field to select a child entity of the given type(s). A single option is not automatically pre-selected.\n\n"
    "Data: Entity, None when nothing is selected.";

const char* const kSiblingEntityOptionField =
    "Field to select a sibling entity of the given type(s). A single option is not automatically pre-selected.\n\n"
    "Data: Entity, None when nothing is selected.";

const char* const kSubsetEntityInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param visible: see Field.\n:param flex: see Field.\n"
    ":param entity_type_names: User will only be able to select entities of types within this list. None = all "
    "entity types.\n"
    ":param description: see Field.";

const char* const kEntityMultiSelectFieldInit =
    "Field to select zero or more entities of the given type(s).\n\n"
    ":param ui_name: see Field.\n"
    ":param entity_type_names: User will only be able to select entities of types within this list.\n"
    ":param name: see Field.\n:param visible: see Field.\n:param flex: see Field.\n"
    ":param description: see Field.\n\n"
    "Data: list of Entity, empty list when nothing is selected.";

const char* const kChildEntityMultiSelectField =
    "Field to select zero or more child entities of the given type(s). Up to 5000 entities may be visualized in "
    "the dropdown in the interface.\n\n"
    "Data: list of Entity, empty list when nothing is selected.";

const char* const kSiblingEntityMultiSelectField =
    "Field to select zero or more sibling entities of the given type(s). Up to 5000 entities may be visualized in "
    "the dropdown in the interface.\n\n"
    "Data: list of Entity, empty list when nothing is selected.";

const char* const kChildEntityManagerInit =
    "::version(v14.2.0)\n\n"
    "Manager in which a user can create, inspect and delete child entities of a specific type.\n\n"
    ":param entity_type_name: User will only be able to manage entities of specified type.\n"
    ":param visible: Can be used when the visibility depends on other input fields.";

}  // namespace

// Base classes are defined before their subclasses, as def_class needs them. _EntityField splits
// into _EntitySelectField (EntityOptionField, and _EntityOptionField for Child and Sibling) and
// _EntityMultiField (EntityMultiSelectField, and _EntityMultiSelectField for Child and Sibling).
// ChildEntityManager derives from Field directly.
void define_entity_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object ABC = m.get("ABC");
    // The List[str] annotation shared by every entity_type_names parameter.
    py::object names = rt::subscript(t.List, {b.str});

    py::object entity_field = rt::def_class(m, "_EntityField", {s.Field, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str_kw("ui_name"), str_kw("name", Py_None), kw("visible", t.visible, Py_True),
                  kw("flex", b.int_, Py_None), kw("entity_type_names", names, Py_None), str_kw("description", Py_None)},
                 entity_field_init);
        // An abstract `_type` property; each concrete class replaces it with a plain string class
        // attribute.
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_specific_validation", validation(false), rt::not_implemented).returns(py::none()).abstract();
        c.method("_generate_entity_type", {str("name")}, entity_field_generate_entity_type).returns(b.dict);
        // `_generate` defers to `_default_generate`, so these fields add nothing beyond the
        // default generation.
        c.method("_generate", generation(true), generate_by_default).returns(t.generated);
    });

    py::object select = rt::def_class(m, "_EntitySelectField", {entity_field, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        // The false argument selects a single stored id; the multi fields pass true for a list of
        // ids.
        id_members(c, entity_id, s.Entity, false);
    });

    // The constructor of the generic fields, which ask for the entity types.
    rt::Params generic_init = {str("ui_name"), arg("entity_type_names", names), str_kw("name", Py_None),
                               kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                               str_kw("description", Py_None)};
    // Here entity_type_names comes second and has no default, so it is required.
    rt::def_class(m, "EntityOptionField", {select}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("generic_entity"));
        c.method("__init__", generic_init, entity_option_field_init).doc(kEntityOptionFieldInit);
        c.method("_generate_entity_type", {str("name")}, entity_option_field_generate_entity_type).returns(b.dict);
    });

    // The constructor of the child and sibling fields, where no entity types mean all.
    rt::Params subset_init = {str("ui_name"), str("name", Py_None), arg("visible", t.visible, Py_True),
                              arg("flex", b.int_, Py_None), kw("entity_type_names", names, Py_None),
                              str_kw("description", Py_None)};
    // Shared by both subset bases. It uses entity_field_init, which has no length check, so None
    // stays allowed and means all types.
    auto subset_members = [&](rt::ClassBody& c) {
        c.method("__init__", subset_init, entity_field_init).doc(kSubsetEntityInit);
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_generate_entity_type", {str("name")}, subset_entity_field_generate_entity_type).returns(b.dict);
    };

    // ABC is listed again together with an abstract `_type`, so the base stays abstract until
    // Child and Sibling set `_type`.
    py::object subset_option = rt::def_class(m, "_EntityOptionField", {select, ABC}, nullptr, subset_members);
    rt::def_class(m, "ChildEntityOptionField", {subset_option}, kChildEntityOptionField,
                  [&](rt::ClassBody& c) { c.attr("_type", py::str("child_entity")); });
    rt::def_class(m, "SiblingEntityOptionField", {subset_option}, kSiblingEntityOptionField,
                  [&](rt::ClassBody& c) { c.attr("_type", py::str("sibling_entity")); });

    py::object multi = rt::def_class(m, "_EntityMultiField", {entity_field, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        id_members(c, entity_ids, s.Entity, true);
    });

    py::object subset_multi = rt::def_class(m, "_EntityMultiSelectField", {multi, ABC}, nullptr, subset_members);

    // Reuses the option field's generator, so the multi-select element also carries
    // common_ancestor_type.
    rt::def_class(m, "EntityMultiSelectField", {multi}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("multi_generic_entity"));
        c.method("__init__", generic_init, entity_multi_select_field_init).doc(kEntityMultiSelectFieldInit);
        c.method("_generate_entity_type", {str("name")}, entity_option_field_generate_entity_type).returns(b.dict);
    });
    rt::def_class(m, "ChildEntityMultiSelectField", {subset_multi}, kChildEntityMultiSelectField,
                  [&](rt::ClassBody& c) { c.attr("_type", py::str("multi_child_entity")); });

    // The class object is kept in the shared state, unlike the other classes defined here.
    s.ChildEntityManager = rt::def_class(m, "ChildEntityManager", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("child_entity_manager"));
        c.method("__init__", {str("entity_type_name"), kw("visible", t.visible, Py_True)}, child_entity_manager_init)
            .doc(kChildEntityManagerInit);
        // Validation accepts any value and returns None.
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, child_entity_manager_generate_entity_type)
            .returns(t.generated);
        c.method("_generate", generation(true), generate_by_default).returns(t.generated);
    });

    // Defined under subset_multi like ChildEntityMultiSelectField, differing only in its `_type`.
    rt::def_class(m, "SiblingEntityMultiSelectField", {subset_multi}, kSiblingEntityMultiSelectField,
                  [&](rt::ClassBody& c) { c.attr("_type", py::str("multi_sibling_entity")); });
}

}  // namespace brivet::parametrization
