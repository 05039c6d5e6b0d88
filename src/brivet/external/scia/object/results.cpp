// Where results are taken: sections on beams and on planes, and integration
// and averaging strips on planes.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// Slots follow the __init__ parameters given in define_section_on_beam, in order, after self. For
// example, SectionOnBeamInit::beam is the third slot. If the parameter list is reordered, this
// list must be reordered to match.
BRIVET_SLOTS(SectionOnBeamInit, self, object_id, name, beam, c_def, position_x, origin, repeat, delta_x);

void section_on_beam_properties(py::handle self, py::handle d) {
    // Fills the _serialize_properties dictionary. beam is read from _beam and written as an object
    // id: it is read straight from the stored record where the class allows that, and through
    // object_id otherwise. c_def and origin are written as their enum values, for example RELATIVE
    // gives 1. The other three are read from attributes of the same name.
    write(self, d, {{"beam"_n, "_beam"_n, Out::Id},
                    {"c_def"_n, {}, Out::Value},
                    {"position_x"_n},
                    {"origin"_n, {}, Out::Value},
                    {"repeat"_n},
                    {"delta_x"_n}});
}

BRIVET_SLOTS(IntegrationStripInit, self, object_id, name, plane, point_1, point_2, width, effective_width_geometry,
             effective_width_definition);

void integration_strip_properties(py::handle self, py::handle d) {
    // Both effective-width enums are written as their values, so the default arguments give 0 and
    // 0. plane is read from _plane and becomes the id of that plane.
    write(self, d, {{"effective_width_geometry"_n, "_effective_width_geometry"_n, Out::Value},
                    {"effective_width_definition"_n, "_effective_width_definition"_n, Out::Value},
                    {"width"_n},
                    {"plane"_n, "_plane"_n, Out::Id},
                    {"point_1"_n},
                    {"point_2"_n}});
}

// strip_type is kept as _type, so the dictionary key type and the init mapping must both use that
// attribute name.
BRIVET_SLOTS(AveragingStripInit, self, object_id, name, plane, strip_type, point_1, width, length, angle, direction);

void averaging_strip_properties(py::handle self, py::handle d) {
    // type and direction are written as enum values. POINT gives 1, and BOTH gives 2.
    write(self, d, {{"plane"_n, "_plane"_n, Out::Id},
                    {"type"_n, "_type"_n, Out::Value},
                    {"point_1"_n},
                    {"width"_n},
                    {"length"_n},
                    {"angle"_n},
                    {"direction"_n, {}, Out::Value}});
}

BRIVET_SLOTS(SectionOnPlaneInit, self, object_id, name, point_1, point_2, draw, direction_of_cut);

void section_on_plane_properties(py::handle self, py::handle d) {
    // draw and direction_of_cut default to None, and each is left out of the dictionary while it
    // is None. When set, direction_of_cut is written as the tuple it holds, without conversion.
    write(self, d, {{"point_1"_n},
                    {"point_2"_n},
                    {"draw"_n, "_draw"_n, Out::Value, When::Set},
                    {"direction_of_cut"_n, "_direction_of_cut"_n, Out::Raw, When::Set}});
}

}  // namespace

void define_section_on_beam(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    // Beam must already be on the module. It is the annotation of both the beam parameter and the
    // beam reader.
    py::object beam = m.get("Beam");
    rt::def_class(m, "SectionOnBeam", {m.get("SciaObject")}, nullptr, [&](rt::ClassBody& c) {
        // CDef and Origin are nested in SectionOnBeam, and their member texts are worded for a
        // beam rather than a plane edge.
        py::object c_def = cdef_enum(c, Along::Beam);
        py::object origin = origin_enum(c, Along::Beam);
        // Each pair names the attribute set from that argument slot. _beam, c_def, origin and the
        // rest must match the names that section_on_beam_properties and the beam reader read back.
        c.method("__init__",
                 {id_param(), name_param(), param("beam", beam), param("c_def", c_def), param("position_x", b.float_),
                  param("origin", origin), param("repeat", b.int_), param("delta_x", b.float_)},
                 keeping<init_object<SectionOnBeamInit>>({{"_beam"_n, SectionOnBeamInit::beam},
                             {"c_def"_n, SectionOnBeamInit::c_def},
                             {"position_x"_n, SectionOnBeamInit::position_x},
                             {"origin"_n, SectionOnBeamInit::origin},
                             {"repeat"_n, SectionOnBeamInit::repeat},
                             {"delta_x"_n, SectionOnBeamInit::delta_x}}))
            .doc(factory("create_section_on_beam").c_str());
        // beam is a read-only property that returns whatever _beam holds.
        reader(c, "beam", "_beam"_n, beam);
        properties(c, section_on_beam_properties);
    });
}

void define_strips(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object plane = m.get("Plane");
    // This is Tuple[float, float, float], the annotation of every point parameter in the classes
    // below.
    py::object point = rt::subscript(t.Tuple, {b.float_, b.float_, b.float_});
    py::object none_ = py::none();
    // Calling an enum class with 0 gives its member of value 0, and that member serves as a
    // default below.
    py::object zero = py::int_(0);

    rt::def_class(m, "IntegrationStrip", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object geometry =
            enumeration(c, "_EffectiveWidthGeometry", {{"CONSTANT_SYMMETRIC", 0}, {"CONSTANT_ASYMMETRIC", 1}});
        py::object definition = enumeration(c, "_EffectiveWidthDefinition", {{"WIDTH", 0}, {"NUMBER_OF_THICKNESS", 1}});
        // effective_width_geometry defaults to CONSTANT_SYMMETRIC and effective_width_definition
        // defaults to WIDTH. Both are the members of value 0.
        c.method("__init__",
                 {id_param(), name_param(), param("plane", plane), param("point_1", point), param("point_2", point),
                  param("width", b.float_), param("effective_width_geometry", geometry, rt::call(geometry, {zero})),
                  param("effective_width_definition", definition, rt::call(definition, {zero}))},
                 keeping<init_object<IntegrationStripInit>>({{"_plane"_n, IntegrationStripInit::plane},
                             {"point_1"_n, IntegrationStripInit::point_1},
                             {"point_2"_n, IntegrationStripInit::point_2},
                             {"width"_n, IntegrationStripInit::width},
                             {"_effective_width_geometry"_n, IntegrationStripInit::effective_width_geometry},
                             {"_effective_width_definition"_n, IntegrationStripInit::effective_width_definition}}))
            .doc(factory("create_integration_strip").c_str());
        reader(c, "plane", "_plane"_n, plane);
        properties(c, integration_strip_properties);
    });

    rt::def_class(m, "AveragingStrip", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // Type has the single member POINT, and its value is 1, not 0.
        py::object type = enumeration(c, "Type", {{"POINT", 1}});
        py::object direction =
            enumeration(c, "Direction", {{"LONGITUDINAL", 0}, {"PERPENDICULAR", 1}, {"BOTH", 2}, {"NONE", 3}});
        // The strip takes one point plus width, length and angle. IntegrationStrip takes two
        // points instead.
        c.method("__init__",
                 {id_param(), name_param(), param("plane", plane), param("strip_type", type), param("point_1", point),
                  param("width", b.float_), param("length", b.float_), param("angle", b.float_),
                  param("direction", direction)},
                 keeping<init_object<AveragingStripInit>>({{"_plane"_n, AveragingStripInit::plane},
                             {"_type"_n, AveragingStripInit::strip_type},
                             {"point_1"_n, AveragingStripInit::point_1},
                             {"width"_n, AveragingStripInit::width},
                             {"length"_n, AveragingStripInit::length},
                             {"angle"_n, AveragingStripInit::angle},
                             {"direction"_n, AveragingStripInit::direction}}))
            .doc(factory("create_averaging_strip").c_str());
        reader(c, "plane", "_plane"_n, plane);
        properties(c, averaging_strip_properties);
    });

    rt::def_class(m, "SectionOnPlane", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // The returned enum class is not kept. draw is annotated with the text SectionOnPlane.Draw
        // instead of the class object.
        enumeration(c, "Draw",
                    {{"UPRIGHT_TO_ELEMENT", 0},
                     {"ELEMENT_PLANE", 1},
                     {"X_DIRECTION", 2},
                     {"Y_DIRECTION", 3},
                     {"Z_DIRECTION", 4}});
        // SectionOnPlane takes no plane argument. Both points are required, and draw and
        // direction_of_cut default to None.
        c.method("__init__",
                 {id_param(), name_param(), param("point_1", point), param("point_2", point),
                  param("draw", text("SectionOnPlane.Draw"), none_), param("direction_of_cut", point, none_)},
                 keeping<init_object<SectionOnPlaneInit>>({{"point_1"_n, SectionOnPlaneInit::point_1},
                             {"point_2"_n, SectionOnPlaneInit::point_2},
                             {"_draw"_n, SectionOnPlaneInit::draw},
                             {"_direction_of_cut"_n, SectionOnPlaneInit::direction_of_cut}}))
            .doc(factory("create_section_on_plane").c_str());
        // SectionOnPlane has no reader; its attributes reach callers only through
        // _serialize_properties.
        properties(c, section_on_plane_properties);
    });
}

}  // namespace brivet::scia
