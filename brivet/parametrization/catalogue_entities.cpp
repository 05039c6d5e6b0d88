// Class statements of the entity-selection fields, the child entity manager
// and the upload fields.
#include "bodies.hpp"

namespace brivet::parametrization {

namespace {

// Shared docstring of every abstract "_type" property below. type_string supplies the concrete
// value in each leaf class.
const char* const kSelectTypeDoc = "Type of select field required for frontend.";

// Attached to EntityOptionField.__init__. The Child and Sibling variants get class-level docs
// instead and reuse kSubsetEntityInit for their constructor.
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

// Docstring of ChildEntityManager.__init__. Its parameters match that constructor's list:
// entity_type_name and visible.
const char* const kChildEntityManagerInit =
    "::version(v14.2.0)\n\n"
    "Manager in which a user can create, inspect and delete child entities of a specific type.\n\n"
    ":param entity_type_name: User will only be able to manage entities of specified type.\n"
    ":param visible: Can be used when the visibility depends on other input fields.";

const char* const kFileFieldInit =
    ":param ui_name: see Field.\n"
    ":param file_types: Optional restriction on file type(s) (e.g. ['.png', '.jpg', '.jpeg']) (case-insensitive).\n"
    ":param max_size: Optional restriction on file size in bytes (e.g. 10_000_000 = 10 MB).\n"
    ":param name: see Field.\n:param visible: see Field.\n:param flex: see Field.\n"
    ":param description: see Field.";

const char* const kFileField =
    "FileField can be used to let the user upload a file.\n\nData: FileResource, None when nothing is uploaded.";

const char* const kMultiFileField =
    "MultiFileField can be used to let the user upload multiple files.\n\n"
    "Data: list of FileResource, empty list when nothing is uploaded.";

}  // namespace

// Classes are created in dependency order, because each def_class result is passed as a base to
// later ones. s.Field must already be assigned, which declare_value_fields does, and the module
// must already hold every name read through m.get.
void declare_entity_fields(rt::Module& m) {
    using namespace decl;
    const Types& t = types();
    State& s = state();
    py::object none = py::none();
    py::object yes = py::bool_(true);
    py::object ABC = m.get("ABC");
    py::object list_ = m.get("List");
    py::object optional = m.get("Optional");
    py::object entity = m.get("Entity");
    py::object file_resource = m.get("FileResource");
    // names is List[str], the annotation of every entity_type_names parameter. generate_result is
    // Dict[str, Any].
    py::object names = list_[t.str];
    py::object generate_result = m.get("Dict")[py::make_tuple(t.str, t.any)];

    // Abstract root of the entity fields. Its _specific_validation body raises NotImplementedError
    // and is marked abstract, so each concrete branch overrides it.
    py::object entity_field = rt::def_class(m, "_EntityField", {s.Field, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str_kw("ui_name"), str_kw("name", none), kw("visible", t.visible, yes), kw("flex", t.int_, none),
                  kw("entity_type_names", names, none), str_kw("description", none)},
                 body::entity_field_init);
        abstract_property(c, "_type", returns_none, kSelectTypeDoc);
        c.method("_specific_validation", validation(false), body::raise_not_implemented)
            .returns(none)
            .abstract();
        c.method("_generate_entity_type", {str("name")}, body::entity_field_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::generate_by_default).returns(generate_result);
    });

    // Branch for a single entity. The parameter is encoded as an int and decoded back to
    // Optional[Entity].
    py::object select = rt::def_class(m, "_EntitySelectField", {entity_field, ABC}, nullptr, [&](rt::ClassBody& c) {
        abstract_property(c, "_type", returns_none, kSelectTypeDoc);
        c.method("_specific_validation", validation(false), body::entity_select_specific_validation).returns(none);
        c.static_method("_serialize_param", {arg("value", entity)}, body::entity_select_serialize_param)
            .returns(t.int_);
        c.static_method("_deserialize_param", decoding(), body::entity_select_deserialize_param)
            .returns(optional[entity]);
    });

    // Here entity_type_names is a required parameter declared second, unlike the subset fields,
    // where it defaults to None.
    rt::def_class(m, "EntityOptionField", {select}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "generic_entity");
        c.method("__init__",
                 {str("ui_name"), arg("entity_type_names", names), str_kw("name", none), kw("visible", t.visible, yes),
                  kw("flex", t.int_, none), str_kw("description", none)},
                 body::entity_option_field_init)
            .doc(kEntityOptionFieldInit);
        c.method("_generate_entity_type", {str("name")}, body::entity_option_field_generate_entity_type)
            .returns(t.dict);
    });

    // A lambda so each subset class receives its own fresh Params with the same signature.
    // entity_type_names defaults to None there.
    auto subset_init = [&]() -> rt::Params {
        return {str("ui_name"), str("name", none), arg("visible", t.visible, yes), arg("flex", t.int_, none),
                kw("entity_type_names", names, none), str_kw("description", none)};
    };

    // Abstract middle class. ChildEntityOptionField and SiblingEntityOptionField only add the type
    // string.
    py::object subset_option = rt::def_class(m, "_EntityOptionField", {select, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", subset_init(), body::subset_entity_field_init).doc(kSubsetEntityInit);
        abstract_property(c, "_type", returns_none, kSelectTypeDoc);
        c.method("_generate_entity_type", {str("name")}, body::subset_entity_field_generate_entity_type)
            .returns(t.dict);
    });
    rt::def_class(m, "ChildEntityOptionField", {subset_option}, kChildEntityOptionField,
                  [&](rt::ClassBody& c) { type_string(c, "child_entity"); });
    rt::def_class(m, "SiblingEntityOptionField", {subset_option}, kSiblingEntityOptionField,
                  [&](rt::ClassBody& c) { type_string(c, "sibling_entity"); });

    // Branch for several entities. A list of Entity is encoded as a list of ints.
    py::object multi = rt::def_class(m, "_EntityMultiField", {entity_field, ABC}, nullptr, [&](rt::ClassBody& c) {
        abstract_property(c, "_type", returns_none, kSelectTypeDoc);
        c.method("_specific_validation", validation(false), body::entity_multi_specific_validation).returns(none);
        c.static_method("_serialize_param", {arg("value", list_[entity])}, body::entity_multi_serialize_param)
            .returns(list_[t.int_]);
        c.static_method("_deserialize_param", decoding(), body::entity_multi_deserialize_param)
            .returns(list_[entity]);
    });

    // The multi-select counterpart of _EntityOptionField, built from the same subset_init
    // signature and subset body.
    py::object subset_multi =
        rt::def_class(m, "_EntityMultiSelectField", {multi, ABC}, nullptr, [&](rt::ClassBody& c) {
            c.method("__init__", subset_init(), body::subset_entity_field_init).doc(kSubsetEntityInit);
            abstract_property(c, "_type", returns_none, kSelectTypeDoc);
            c.method("_generate_entity_type", {str("name")}, body::subset_entity_field_generate_entity_type)
                .returns(t.dict);
        });

    rt::def_class(m, "EntityMultiSelectField", {multi}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "multi_generic_entity");
        c.method("__init__",
                 {str("ui_name"), arg("entity_type_names", names), str_kw("name", none), kw("visible", t.visible, yes),
                  kw("flex", t.int_, none), str_kw("description", none)},
                 body::entity_multi_select_field_init)
            .doc(kEntityMultiSelectFieldInit);
        // Reuses the body of EntityOptionField's _generate_entity_type.
        c.method("_generate_entity_type", {str("name")}, body::entity_option_field_generate_entity_type)
            .returns(t.dict);
    });
    rt::def_class(m, "ChildEntityMultiSelectField", {subset_multi}, kChildEntityMultiSelectField,
                  [&](rt::ClassBody& c) { type_string(c, "multi_child_entity"); });

    // Kept in state as s.ChildEntityManager. It derives from Field alone and takes a single
    // entity_type_name, not a list.
    s.ChildEntityManager = rt::def_class(m, "ChildEntityManager", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        type_string(c, "child_entity_manager");
        c.method("__init__", {str("entity_type_name"), kw("visible", t.visible, yes)}, body::child_entity_manager_init)
            .doc(kChildEntityManagerInit);
        // The body is returns_none, not an entity check. _generate_entity_type below is annotated
        // Dict[str, Any] rather than dict.
        c.method("_specific_validation", validation(false), returns_none).returns(none);
        c.method("_generate_entity_type", {str("name")}, body::child_entity_manager_generate_entity_type)
            .returns(generate_result);
        c.method("_generate", generation(true), body::generate_by_default).returns(generate_result);
    });

    // Depends only on subset_multi, so its position after ChildEntityManager does not matter.
    rt::def_class(m, "SiblingEntityMultiSelectField", {subset_multi}, kSiblingEntityMultiSelectField,
                  [&](rt::ClassBody& c) { type_string(c, "multi_sibling_entity"); });

    // Abstract upload base. file_types is a Sequence[str] and max_size an int, and both default to
    // None.
    py::object file_field = rt::def_class(m, "_FileField", {s.Field, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str("ui_name"), arg("file_types", m.get("Sequence")[t.str], none), kw("max_size", t.int_, none),
                  str_kw("name", none), kw("visible", t.visible, yes), kw("flex", t.int_, none),
                  str_kw("description", none)},
                 body::file_field_base_init)
            .doc(kFileFieldInit);
        abstract_property(c, "_type", returns_none, kSelectTypeDoc);
        // As in _EntityField, the body raises NotImplementedError, and the method is abstract
        // until FileField or MultiFileField overrides it.
        c.method("_specific_validation", validation(false), body::raise_not_implemented)
            .returns(none)
            .abstract();
        c.method("_generate_entity_type", {str("name")}, body::file_field_generate_entity_type).returns(t.dict);
        c.method("_generate", generation(true), body::generate_by_default).returns(generate_result);
    });

    // A single file is encoded as an int and decoded to Optional[FileResource].
    rt::def_class(m, "FileField", {file_field}, kFileField, [&](rt::ClassBody& c) {
        type_string(c, "file");
        c.method("_specific_validation", validation(false), body::file_field_specific_validation).returns(none);
        c.static_method("_serialize_param", {arg("value", file_resource)}, body::file_field_serialize_param)
            .returns(t.int_);
        c.static_method("_deserialize_param", decoding(), body::file_field_deserialize_param)
            .returns(optional[file_resource]);
    });
    // The list form of FileField: a list of FileResource is encoded as a list of ints, and
    // decoding yields a list.
    rt::def_class(m, "MultiFileField", {file_field}, kMultiFileField, [&](rt::ClassBody& c) {
        type_string(c, "multi_file");
        c.method("_specific_validation", validation(false), body::multi_file_field_specific_validation)
            .returns(none);
        c.static_method("_serialize_param", {arg("value", list_[file_resource])},
                        body::multi_file_field_serialize_param)
            .returns(list_[t.int_]);
        c.static_method("_deserialize_param", decoding(), body::multi_file_field_deserialize_param)
            .returns(list_[file_resource]);
    });
}

}  // namespace brivet::parametrization
