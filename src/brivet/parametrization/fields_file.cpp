// The upload fields FileField and MultiFileField. An upload is stored as the
// file manager's source id and reaches app code as a FileResource (see
// value_lists.cpp for the values).
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

BRIVET_SLOTS(FileFieldInit, self, ui_name, file_types, max_size, name, visible, flex, description);
// Prefix, suffix and default are passed as None. PySequence_List always makes a new list, e.g.
// ('.png', '.jpg') is stored as ['.png', '.jpg'], so later changes to the caller's sequence do not
// reach the field. None is kept as None.
py::object file_field_init(rt::Slots<FileFieldInit> a) {
    py::handle self = a[FileFieldInit::self], file_types = a[FileFieldInit::file_types];
    init_field(self, a[FileFieldInit::ui_name], a[FileFieldInit::name], Py_None, Py_None, Py_None,
               a[FileFieldInit::flex], a[FileFieldInit::visible], a[FileFieldInit::description]);
    rt::setattr(self, "_file_types"_n,
                file_types.is_none() ? py::none() : rt::steal(PySequence_List(file_types.ptr())));
    // max_size is stored as given, without a range check.
    rt::setattr(self, "_max_size"_n, a[FileFieldInit::max_size]);
    return py::none();
}

// The extensions and size limit are copied from attributes, as None when unset, before the element
// is passed through unevaluated.
py::object file_field_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = platform_element(self, a[SelfName::name]);
    put_attributes(element, self,
                   {{"allowed_file_extensions"_n, "_file_types"_n}, {"max_size_bytes"_n, "_max_size"_n}});
    return unevaluated(element);
}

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

// _FileField is an abstract base with abstract `_type` and `_specific_validation`. FileField and
// MultiFileField fill in `_type` and the id members.
void define_file_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object ABC = m.get("ABC");

    py::object file_field = rt::def_class(m, "_FileField", {s.Field, ABC}, nullptr, [&](rt::ClassBody& c) {
        // Only ui_name and file_types are declared with str or arg; every other parameter is
        // declared with kw or str_kw.
        c.method("__init__",
                 {str("ui_name"), arg("file_types", rt::subscript(t.Sequence, {b.str}), Py_None),
                  kw("max_size", b.int_, Py_None), str_kw("name", Py_None), kw("visible", t.visible, Py_True),
                  kw("flex", b.int_, Py_None), str_kw("description", Py_None)},
                 file_field_init)
            .doc(kFileFieldInit);
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_specific_validation", validation(false), rt::not_implemented).returns(py::none()).abstract();
        c.method("_generate_entity_type", {str("name")}, file_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), generate_by_default).returns(t.generated);
    });

    rt::def_class(m, "FileField", {file_field}, kFileField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("file"));
        // The false argument stores a single file id; MultiFileField passes true for a list of
        // ids.
        id_members(c, file_id, s.FileResource, false);
    });
    rt::def_class(m, "MultiFileField", {file_field}, kMultiFileField, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("multi_file"));
        id_members(c, file_ids, s.FileResource, true);
    });
}

}  // namespace brivet::parametrization
