// The geometry-selection fields.
#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// _GeometryField.__init__: the Field settings and the connected view.
void init_geometry_field(py::handle self, py::handle ui_name, py::handle name, py::handle default_value,
                         py::handle visible, py::handle flex, py::handle description, py::handle view) {
    // Geometry fields have no prefix or suffix. Unlike the geo fields, they pass flex through.
    init_field(self, ui_name, name, Py_None, Py_None, default_value, flex, visible, description);
    // _view is stored after the shared Field setup, and geometry_element later copies it into the
    // element under "view".
    rt::setattr(self, "_view"_n, view);
}

// The element of a geometry-selection field (its own `_generate_entity_type`).
py::dict geometry_element(py::handle self, py::handle name) {
    py::dict element = field_element(self, name);
    // Each pair names an element key and the private attribute that supplies it.
    put_attributes(element, self, {{"default"_n, "_default"_n}, {"flex"_n, "_flex"_n}, {"view"_n, "_view"_n}});
    return unevaluated(element);
}

// ValueError "{class of self} value {value} is not a {kind} but {type}".
[[noreturn]] void refuse_value(py::handle self, py::handle value, const char* kind) {
    // %S inserts str() of the object and %s inserts the C text. A GeometrySelectField given 5
    // reports "GeometrySelectField value 5 is not a string but <class 'int'>". The subclass's name
    // is used, not _GeometryField.
    rt::raise(PyExc_ValueError,
              rt::format_text("%S value %S is not a %s but %S", rt::getattr(class_of(self), "__name__"_n).ptr(),
                              value.ptr(), kind, class_of(value).ptr()));
}

// An object identifier is text; the message names the field's class.
void check_identifier(py::handle self, py::handle value) {
    // PyUnicode_Check also accepts subclasses of str, unlike the exact checks in
    // geometry_multi_select_init.
    if (!PyUnicode_Check(value.ptr())) refuse_value(self, value, "string");
}

BRIVET_SLOTS(GeometryFieldInit, self, ui_name, name, default_, visible, flex, description, view);
py::object geometry_field_init(rt::Slots<GeometryFieldInit> a) {
    init_geometry_field(a[GeometryFieldInit::self], a[GeometryFieldInit::ui_name], a[GeometryFieldInit::name],
                        a[GeometryFieldInit::default_], a[GeometryFieldInit::visible], a[GeometryFieldInit::flex],
                        a[GeometryFieldInit::description], a[GeometryFieldInit::view]);
    return py::none();
}

py::object geometry_field_generate_entity_type(rt::Slots<SelfName> a) {
    return geometry_element(a[SelfName::self], a[SelfName::name]);
}

py::object geometry_field_specific_validation(rt::Slots<ValueCheck> a) {
    // A single selection must be one identifier of text type.
    check_identifier(a[ValueCheck::self], a[ValueCheck::value]);
    return py::none();
}

py::object geometry_multi_select_generate_entity_type(rt::Slots<SelfName> a) {
    py::handle self = a[SelfName::self];
    py::dict element = geometry_element(self, a[SelfName::name]);
    // The selection bounds are added after geometry_element has already passed the element through
    // unevaluated.
    put_attributes(element, self, {{"min_select"_n, "_min_select"_n}, {"max_select"_n, "_max_select"_n}});
    return element;
}

BRIVET_SLOTS(GeometryMultiSelectInit, self, ui_name, name, default_, visible, flex, description, view, min_select,
             max_select);
py::object geometry_multi_select_init(rt::Slots<GeometryMultiSelectInit> a) {
    py::handle self = a[GeometryMultiSelectInit::self];
    // The default is the field's value: a list of object identifiers (stored
    // as it is), or one identifier.
    py::handle default_value = a[GeometryMultiSelectInit::default_];
    // The checks are exact, so subclasses of str or list are refused, and so is a tuple such as
    // ("a", "b"). A single identifier is stored as text and is not wrapped in a list.
    if (!default_value.is_none() && !PyUnicode_CheckExact(default_value.ptr()) &&
        !PyList_CheckExact(default_value.ptr()))
        rt::refuse_type("default", "str or list", default_value);
    init_geometry_field(self, a[GeometryMultiSelectInit::ui_name], a[GeometryMultiSelectInit::name], default_value,
                        a[GeometryMultiSelectInit::visible], a[GeometryMultiSelectInit::flex],
                        a[GeometryMultiSelectInit::description], a[GeometryMultiSelectInit::view]);
    // The bounds are set only after the shared field setup has stored the default.
    set_selection_bounds(self, a[GeometryMultiSelectInit::min_select], a[GeometryMultiSelectInit::max_select]);
    return py::none();
}

// The number of identifiers is the editor's to check.
py::object geometry_multi_select_specific_validation(rt::Slots<ValueCheck> a) {
    py::handle self = a[ValueCheck::self], value = a[ValueCheck::value];
    // PyList_Check accepts list subclasses here, though the constructor's default check does not.
    // For ["a", 3] the loop stops at 3 with "is not a string but <class 'int'>". An empty list
    // passes.
    if (!PyList_Check(value.ptr())) refuse_value(self, value, "list");
    for (py::handle identifier : value) check_identifier(self, identifier);
    return py::none();
}

const char* const kBeta =
    ".. warning:: The Geometry Selection fields are currently in **BETA**, which means we reserve the right to make "
    "breaking changes without providing an upgrade strategy.";

const char* const kGeometryFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n:param default: see Field.\n:param visible: see Field.\n"
    ":param flex: see Field.\n:param description: see Field.\n"
    ":param view: View method to which the field is connected (default: first GeometryView / IFCView).";

// These strings have static storage, so the pointers that c_str() hands to def_class stay valid
// for the life of the program.
const std::string kGeometrySelectField = std::string("::version(v14.10.0)\n\n") + kBeta +
                                         "\n\nField that can be used to let the user select a geometry object from "
                                         "a view.\n\nData: str, None when nothing is selected.";

const std::string kGeometryMultiSelectField = std::string("::version(v14.10.0)\n\n") + kBeta +
                                              "\n\nField that can be used to let the user select multiple geometry "
                                              "objects from a view.\n\nData: list of str, empty list when nothing "
                                              "is selected.";

const char* const kGeometryMultiSelectFieldInit =
    ":param ui_name: see Field.\n:param name: see Field.\n"
    ":param default: list of the identifiers of the objects selected initially (a single identifier is also "
    "accepted).\n"
    ":param visible: see Field.\n:param flex: see Field.\n:param description: see Field.\n"
    ":param view: View method to which the field is connected (default: first GeometryView / IFCView).\n"
    ":param min_select: Minimum amount of objects the user needs to select.\n"
    ":param max_select: Maximum amount of objects the user is allowed to select.";

}  // namespace

void define_geometry_fields(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    py::object ABC = m.get("ABC");

    // ABC is fetched from the module, so it must be defined there before this runs.
    py::object geometry_field = rt::def_class(m, "_GeometryField", {s.Field, ABC}, nullptr, [&](rt::ClassBody& c) {
        // Every parameter after ui_name has a default; view stays None unless the field is
        // connected to a particular view method.
        c.method(
             "__init__",
             {str("ui_name"), str_kw("name", Py_None), str_kw("default", Py_None), kw("visible", t.visible, Py_True),
              kw("flex", b.int_, Py_None), str_kw("description", Py_None), str_kw("view", Py_None)},
             geometry_field_init)
            .doc(kGeometryFieldInit);
        // _type is abstract here, and each concrete subclass replaces it with a class string.
        c.property("_type", returns_none, nullptr, select_type_doc).returns(b.str).abstract();
        c.method("_specific_validation", validation(true), geometry_field_specific_validation).returns(py::none());
        c.method("_generate_entity_type", {str("name")}, geometry_field_generate_entity_type).returns(b.dict);
        c.method("_generate", generation(true), generate_by_default).returns(b.dict);
    });

    // GeometrySelectField adds nothing beyond its type string, so it inherits the
    // single-identifier validation.
    rt::def_class(m, "GeometrySelectField", {geometry_field}, kGeometrySelectField.c_str(),
                  [&](rt::ClassBody& c) { c.attr("_type", py::str("geometry_select")); });

    rt::def_class(m, "GeometryMultiSelectField", {geometry_field}, kGeometryMultiSelectField.c_str(),
                  [&](rt::ClassBody& c) {
                      // This subclass replaces __init__, the element and the validation. Its
                      // min_select defaults to 1 and max_select defaults to None.
                      c.attr("_type", py::str("geometry_multi_select"));
                      // The default is the field's value, a list of identifiers; a single identifier (text) is
                      // accepted as well. Its type is checked by the constructor.
                      c.method("__init__",
                               {str("ui_name"), str_kw("name", Py_None),
                                kw("default", rt::subscript(t.Union, {b.str, rt::subscript(t.List, {b.str})}), Py_None),
                                kw("visible", t.visible, Py_True), kw("flex", b.int_, Py_None),
                                str_kw("description", Py_None), str_kw("view", Py_None),
                                kw("min_select", b.int_, py::int_(1)), kw("max_select", b.int_, Py_None)},
                               geometry_multi_select_init)
                          .doc(kGeometryMultiSelectFieldInit);
                      c.method("_generate_entity_type", {str("name")}, geometry_multi_select_generate_entity_type)
                          .returns(b.dict);
                      c.method("_specific_validation", validation(true), geometry_multi_select_specific_validation)
                          .returns(py::none())
                          .doc("Treats the value as a list of options, each validated like a single selection.");
                  });
}

}  // namespace brivet::parametrization
