// Section prototypes: the concrete cross-section of a member before any model
// object exists. A rectangle becomes a parametric cross-section, a general
// shape a component cross-section (see Model._create_1d_section).
#include "shared.hpp"

namespace brivet::ferrolo {

namespace {

// Defines the section prototype classes that describe a member's cross-section before any model
// object exists. _SectionPrototype (an ABC) is the root; SectionPrototype1D and
// _SectionPrototype2D derive from it, and RectSection and GeneralShape derive from
// SectionPrototype1D. The concrete classes store their constructor arguments in underscore
// attributes and expose them through two read-only properties: _type, which is a member of
// CrossSectionType, and _parameters, which is a dict. The helper functions serve as the method
// bodies that define_prototypes binds into the classes.
py::object does_nothing(const rt::Args&) { return py::none(); }

BRIVET_SLOTS(RectInit, self, width, height);

// Stores the arguments unchanged as _width and _height; rect_parameters reads them back from
// there.
py::object rect_init(rt::Slots<RectInit> a) {
    rt::setattr(a.self(), "_width", a[RectInit::width]);
    rt::setattr(a.self(), "_height", a[RectInit::height]);
    return py::none();
}

// Builds the _parameters dict from the stored attributes on each access, e.g. RectSection(0.3,
// 0.5) gives {"Width": 0.3, "Height": 0.5}.
py::object rect_parameters(rt::Self a) {
    py::dict parameters;
    parameters["Width"] = rt::getattr(a.self(), "_width");
    parameters["Height"] = rt::getattr(a.self(), "_height");
    return parameters;
}

BRIVET_SLOTS(ShapeInit, self, outline, openings);

// Stores outline and openings as given; openings stays None when the keyword-only argument is
// omitted.
py::object shape_init(rt::Slots<ShapeInit> a) {
    rt::setattr(a.self(), "_outline", a[ShapeInit::outline]);
    rt::setattr(a.self(), "_openings", a[ShapeInit::openings]);
    return py::none();
}

BRIVET_SLOTS(Prototype2dInit, self, thickness);

// Though the 2D __init__ is declared abstract, this body does real work: it stores the thickness
// as _thickness.
py::object prototype_2d_init(rt::Slots<Prototype2dInit> a) {
    rt::setattr(a.self(), "_thickness", a[Prototype2dInit::thickness]);
    return py::none();
}

// Resolves the module's CrossSectionType at call time and returns its member named `member`, e.g.
// "RECT" gives CrossSectionType.RECT.
py::object section_type(const rt::Args& a, const char* member) {
    return rt::getattr(a.global("CrossSectionType"), member);
}

// The abstract properties `_type` and `_parameters` of the prototype bases.
void abstract_members(rt::ClassBody& c, const py::object& section_type_class) {
    c.property("_type", rt::not_implemented).returns(section_type_class).abstract();
    c.property("_parameters", rt::not_implemented).returns(rt::builtins().dict).abstract();
}

}  // namespace

// Needs the module globals CrossSectionType, ABC, Tuple and Sequence to be defined before it runs.
// Each base class object must exist before the classes that list it as a base.
void define_prototypes(rt::Module& m) {
    const py::object &float_type = rt::builtins().float_, &dict_type = rt::builtins().dict;
    py::object section_type_class = m.get("CrossSectionType");
    py::object abc = m.get("ABC");

    py::object base = rt::def_class(m, "_SectionPrototype", {abc}, " Abstract base class of all section prototypes. ",
                                    [&](rt::ClassBody& c) {
                                        // The root __init__ is abstract but its body returns None,
                                        // so a subclass can call it without side effects.
                                        c.method("__init__", {}, does_nothing).returns(py::none()).abstract();
                                        abstract_members(c, section_type_class);
                                    });

    py::object base_1d = rt::def_class(m, "SectionPrototype1D", {base, abc},
                                       " Abstract base class of all 1D (beam-like) section prototypes. ",
                                       [&](rt::ClassBody& c) {
                                           // The 1D base binds rt::not_implemented here instead of
                                           // does_nothing, and repeats the abstract _type and
                                           // _parameters.
                                           c.method("__init__", {}, rt::not_implemented).returns(py::none()).abstract();
                                           abstract_members(c, section_type_class);
                                       });

    rt::def_class(m, "RectSection", {base_1d}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("width").annot(float_type).as_float(), rt::arg("height").annot(float_type).as_float()},
                 rect_init)
            .doc("Rectangular section.\n\n"
                 "The origin is located in the centroid of this section.\n\n"
                 ":param width: Width of the section [m].\n"
                 ":param height: Height of the section [m].")
            .returns(py::none());
        // Overrides the abstract _type with a concrete member, which makes RectSection
        // instantiable.
        c.property("_type", [](const rt::Args& a) { return section_type(a, "RECT"); }).returns(section_type_class);
        c.property("_parameters", rect_parameters).returns(dict_type);
    });

    // Builds the annotation types Tuple[float, float] for a (y, z) vertex and Sequence of vertices
    // for an outline; openings is annotated as a Sequence of outlines.
    py::object vertex = rt::subscript(m.get("Tuple"), {float_type, float_type});
    py::object outline_type = rt::subscript(m.get("Sequence"), {vertex});
    rt::def_class(m, "GeneralShape", {base_1d}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("outline").annot(outline_type),
                  rt::kwonly("openings", py::none()).annot(rt::subscript(m.get("Sequence"), {outline_type}))},
                 shape_init)
            .doc("General cross-section, defined by a set of coordinates.\n\n"
                 ":param outline: Vertices (y, z) [m] which define the outline of the section (minimum of 3). The\n"
                 "    outline is closed automatically: the first vertex need not be repeated.\n"
                 ":param openings: One or more openings, each defined by at least 3 vertices (y, z) [m], closed\n"
                 "    automatically.")
            .returns(py::none());
        c.property("_type", [](const rt::Args& a) { return section_type(a, "GENERAL"); }).returns(section_type_class);
        // Always returns an empty dict; a general shape's geometry is held in _outline and
        // _openings instead.
        c.property("_parameters", [](const rt::Args&) -> py::object { return py::dict(); }).returns(dict_type);
    });

    rt::def_class(m, "_SectionPrototype2D", {base, abc},
                  " Abstract base class of all 2D (plate-like) section prototypes. ", [&](rt::ClassBody& c) {
                      c.method("__init__", {rt::arg("thickness").annot(float_type).as_float()},
                               prototype_2d_init)
                          .returns(py::none())
                          .abstract();
                      abstract_members(c, section_type_class);
                  });
}

}  // namespace brivet::ferrolo
