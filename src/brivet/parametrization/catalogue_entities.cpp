// Class statements of the entity-selection fields, the child entity manager
// and the upload fields.
#include "bodies.hpp"

namespace brivet::parametrization {

using namespace decl;
using namespace body;

namespace {

// Builds the entity-selection fields, the child entity manager and the upload fields as classes in
// a runtime module. Each class is made with rt::def_class, and a lambda fills in its members. The
// abstract bases _EntityField and _FileField give the shared constructor, entity-type generation
// and _generate. The intermediate bases add validation and value encoding through id_members, and
// most concrete classes only set the _type string. Classes must be built in this order, because
// each def_class result is the base of later classes. s.Field, s.Entity, s.FileResource and the
// module's ABC must already exist, and s.Field is set by define_value_fields.
const char* const kEntityOptionFieldInit =
    "Field to select any entity of the given type(s). A single option is not automatically pre-selected.\n\n"
    ":param ui_name: see Field.\n"
    ":param entity_type_names: User will only be able to select entities of type(s) within this list.\n"
    ":param name: see Field.\n:param visible: see Field.\n:param flex: see Field.\n"
    ":param description: see Field.\n\n"
    "Data: Entity, None when nothing is selected.";

// These class docstrings go to def_class as its third argument, while the docstrings of the
// generic fields are attached to their __init__ through .doc instead.
const char* const kChildEntityOptionField =
    "Field to select a child entity of the given type(s). A single option is not automatically pre-selected.\n\n"
    "Data: Entity, None when nothing is selected.";

const char* const kSiblingEntityOptionField =
    "Field to select a sibling entity of the given type(s). A single option is not automatically pre-selected.\n\n"
    "Data: Entity, None when nothing is selected.";

// Shared by the _EntityOptionField and _EntityMultiSelectField constructors through
// subset_members, so the child and sibling classes of both kinds show this text.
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

// Attached to ChildEntityManager.__init__, the only constructor in this file with a single entity
// type name rather than a list.
const char* const kChildEntityManagerInit =
    "::version(v14.2.0)\n\n"
    "Manager in which a user can create, inspect and delete child entities of a specific type.\n\n"
    ":param entity_type_name: User will only be able to manage entities of specified type.\n"
    ":param visible: Can be used when the visibility depends on other input fields.";

// Attached to _FileField.__init__, which FileField and MultiFileField use without defining a
// constructor of their own.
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

// Adds every class to `m` in order; the bases that later classes need are kept in locals
// (entity_field, select, multi, file_field and so on).
void define_entity_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object ABC = m.get("ABC");
    // The annotation used for every entity_type_names parameter in this file: a list of str.
    py::object names = List(b.str);

    // The value members of a class whose values are ids of `objects`, one or a list.
    auto id_members = [&](rt::ClassBody& c, const ValueKind& kind, const py::object& objects, bool list) {
        // The `list` flag changes only the annotations. One value is serialized to an int and
        // deserialized to Optional(objects), while a list is serialized to a list of int and
        // deserialized to List(objects), not wrapped in Optional. The native checker and codecs
        // come from `kind`.
        c.method("_specific_validation", validation(false), rt::slotted<ValueCheck>(value_check(kind)))
            .returns(py::none());
        c.static_method("_serialize_param", {arg("value", list ? List(objects) : objects)},
                        rt::slotted<Encode>(value_serialize_param(kind)))
            .returns(list ? List(b.int_) : b.int_);
        c.static_method("_deserialize_param", decoding(), rt::slotted<Decode>(value_deserialize_param(kind)))
            .returns(list ? List(objects) : Optional(objects));
    };

    // All constructor arguments are keyword-only, and entity_type_names defaults to None. Both
    // _type and _specific_validation are abstract, and the latter is bound to
    // raise_not_implemented, so a usable subclass needs a validation override such as the one
    // id_members adds.
    py::object entity_field = rt::def_class(m, "_EntityField", {s.Field, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str_kw("ui_name"), str_kw("name", Py_None), kw("visible", t.visible, Py_True),
                  kw("flex", b.int_, Py_None), kw("entity_type_names", names, Py_None),
                  str_kw("description", Py_None)},
                 rt::slotted<EntityFieldInit>(entity_field_init));
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_specific_validation", validation(false), raise_not_implemented).returns(py::none()).abstract();
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(entity_field_generate_entity_type))
            .returns(b.dict);
        // Every entity and file base in this file binds _generate to the same generate_by_default
        // slot.
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default)).returns(t.generated);
    });

    // The base of the single-selection fields: it adds single-id validation and encoding over
    // Entity, and _type stays abstract.
    py::object select = rt::def_class(m, "_EntitySelectField", {entity_field, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        id_members(c, entity_id, s.Entity, false);
    });

    // The constructor of the generic fields, which ask for the entity types.
    rt::Params generic_init = {str("ui_name"), arg("entity_type_names", names), str_kw("name", Py_None),
                               kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                               str_kw("description", Py_None)};
    // In this constructor ui_name and entity_type_names are positional, and entity_type_names is
    // required, unlike the optional keyword in the _EntityField constructor. The class also gets
    // its own _generate_entity_type.
    rt::def_class(m, "EntityOptionField", {select}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("generic_entity"));
        c.method("__init__", generic_init, rt::slotted<GenericEntityFieldInit>(entity_option_field_init))
            .doc(kEntityOptionFieldInit);
        c.method("_generate_entity_type", {str("name")},
                 rt::slotted<SelfName>(entity_option_field_generate_entity_type))
            .returns(b.dict);
    });

    // The constructor of the child and sibling fields, where no entity types mean all.
    rt::Params subset_init = {str("ui_name"), str("name", Py_None), arg("visible", t.visible, Py_True),
                              arg("flex", b.int_, Py_None), kw("entity_type_names", names, Py_None),
                              str_kw("description", Py_None)};
    // ui_name, name, visible and flex are positional here, while entity_type_names is keyword-only
    // and defaults to None. The same entity_field_init slot as _EntityField is reused. _type is
    // declared abstract again, so each concrete child or sibling class has to set it.
    auto subset_members = [&](rt::ClassBody& c) {
        c.method("__init__", subset_init, rt::slotted<EntityFieldInit>(entity_field_init)).doc(kSubsetEntityInit);
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_generate_entity_type", {str("name")},
                 rt::slotted<SelfName>(subset_entity_field_generate_entity_type))
            .returns(b.dict);
    };

    // A concrete child or sibling option class only sets _type. Every other member comes from this
    // class and the single-id members of _EntitySelectField.
    py::object subset_option = rt::def_class(m, "_EntityOptionField", {select, ABC}, nullptr, subset_members);
    rt::def_class(m, "ChildEntityOptionField", {subset_option}, kChildEntityOptionField,
                  [&](rt::ClassBody& c) { c.attr("_type", py::str("child_entity")); });
    rt::def_class(m, "SiblingEntityOptionField", {subset_option}, kSiblingEntityOptionField,
                  [&](rt::ClassBody& c) { c.attr("_type", py::str("sibling_entity")); });

    // The base of the multi-selection fields: id_members is called with list=true, so values are
    // validated and encoded as lists of Entity ids.
    py::object multi = rt::def_class(m, "_EntityMultiField", {entity_field, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        id_members(c, entity_ids, s.Entity, true);
    });

    // Puts the child/sibling constructor and entity-type generation on top of the list encoding of
    // _EntityMultiField.
    py::object subset_multi = rt::def_class(m, "_EntityMultiSelectField", {multi, ABC}, nullptr, subset_members);

    // It derives from _EntityMultiField and not _EntityMultiSelectField, so it gets the generic
    // constructor with entity types required. It reuses entity_option_field_generate_entity_type
    // from EntityOptionField.
    rt::def_class(m, "EntityMultiSelectField", {multi}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("multi_generic_entity"));
        c.method("__init__", generic_init, rt::slotted<GenericEntityFieldInit>(entity_multi_select_field_init))
            .doc(kEntityMultiSelectFieldInit);
        c.method("_generate_entity_type", {str("name")},
                 rt::slotted<SelfName>(entity_option_field_generate_entity_type))
            .returns(b.dict);
    });
    // Only _type differs from SiblingEntityMultiSelectField; both inherit everything else from
    // _EntityMultiSelectField.
    rt::def_class(m, "ChildEntityMultiSelectField", {subset_multi}, kChildEntityMultiSelectField,
                  [&](rt::ClassBody& c) { c.attr("_type", py::str("multi_child_entity")); });

    // It derives from Field alone, without ABC, and is saved in shared state. _specific_validation
    // is bound to returns_none, so no value is rejected here. Unlike the other fields in this
    // file, _generate_entity_type is annotated as t.generated, not dict.
    s.ChildEntityManager = rt::def_class(m, "ChildEntityManager", {s.Field}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("child_entity_manager"));
        c.method("__init__", {str("entity_type_name"), kw("visible", t.visible, Py_True)},
                 rt::slotted<ChildEntityManagerInit>(child_entity_manager_init))
            .doc(kChildEntityManagerInit);
        c.method("_specific_validation", validation(false), returns_none).returns(py::none());
        c.method("_generate_entity_type", {str("name")},
                 rt::slotted<SelfName>(child_entity_manager_generate_entity_type))
            .returns(t.generated);
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default)).returns(t.generated);
    });

    // Defined after the manager, yet it depends only on subset_multi, so it could move up.
    rt::def_class(m, "SiblingEntityMultiSelectField", {subset_multi}, kSiblingEntityMultiSelectField,
                  [&](rt::ClassBody& c) { c.attr("_type", py::str("multi_sibling_entity")); });

    // file_types is positional with a None default, and max_size and the rest are keyword-only.
    // _specific_validation raises until a subclass overrides it, which id_members does in
    // FileField and MultiFileField.
    py::object file_field = rt::def_class(m, "_FileField", {s.Field, ABC}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {str("ui_name"), arg("file_types", Sequence(b.str), Py_None), kw("max_size", b.int_, Py_None),
                  str_kw("name", Py_None), kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                  str_kw("description", Py_None)},
                 rt::slotted<FileFieldInit>(file_field_init))
            .doc(kFileFieldInit);
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_specific_validation", validation(false), raise_not_implemented).returns(py::none()).abstract();
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(file_field_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(true), rt::slotted<Generate>(generate_by_default)).returns(t.generated);
    });

    // Single upload: the value is checked and encoded as one FileResource id, and deserializes to
    // Optional(FileResource).
    rt::def_class(m, "FileField", {file_field}, kFileField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("file"));
        id_members(c, file_id, s.FileResource, false);
    });
    // Multiple uploads: the same codec family as FileField with list=true, so the value is a list
    // of FileResource ids.
    rt::def_class(m, "MultiFileField", {file_field}, kMultiFileField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("multi_file"));
        id_members(c, file_ids, s.FileResource, true);
    });
}

}  // namespace brivet::parametrization
