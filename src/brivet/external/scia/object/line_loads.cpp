// Loads along a line: forces and moments along beams, moments and forces
// along plane edges.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// ---------------------------------------------------------------- LineLoad

BRIVET_SLOTS(LineLoadInit, self, object_id, name, load_case, beam, load_type, distribution, load_start, load_end,
             direction, c_sys, position_start, position_end, c_def, origin, ey, ez);

void line_load_properties(py::handle self, py::handle d) {
    write(self, d, {{"beam"_n, "_beam"_n, Out::Id},
                    {"load_type"_n, {}, Out::Value},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"direction"_n, {}, Out::Value},
                    {"distribution"_n, {}, Out::Value},
                    {"load_start"_n},
                    {"load_end"_n},
                    {"c_sys"_n, {}, Out::Value},
                    {"position_start"_n},
                    {"position_end"_n},
                    {"c_def"_n, {}, Out::Value},
                    {"origin"_n, {}, Out::Value},
                    {"ey"_n},
                    {"ez"_n}});
}

// ---------------------------------------------------------------- line moments

py::handle beam_moment_absolute, edge_moment_absolute;  // the CDef.ABSOLUTE of each moment class

// The order follows the LineMomentOnBeam signature: the carrier (beam) comes right after name,
// then load_case.
BRIVET_SLOTS(BeamMomentInit, self, object_id, name, beam, load_case, m1, m2, direction, c_def, position_x1,
             position_x2, origin);
// Matches BeamMomentInit slot for slot, except that the carrier is the edge.
BRIVET_SLOTS(EdgeMomentInit, self, object_id, name, edge, load_case, m1, m2, direction, c_def, position_x1,
             position_x2, origin);

// What both moments check and keep once the beam or edge is checked: `where`
// is the attribute that keeps the beam or edge.
template <class S>
void moment(rt::Slots<S> a, py::handle absolute, py::handle where, py::handle beam_or_edge) {
    // The positions are checked against this class's CDef.ABSOLUTE before anything is stored, so a
    // rejected position leaves no moment attributes.
    check_positions(a[S::c_def], absolute, a[S::position_x1], a[S::position_x2]);
    // `where` is "_beam" or "_edge". direction, c_def, the positions and origin are all kept under
    // underscore names, which moment_properties reads back.
    store(a.self(), {{where, beam_or_edge},
                       {"_load_case"_n, a[S::load_case]},
                       {"m1"_n, a[S::m1]},
                       {"m2"_n, a[S::m2]},
                       {"_direction"_n, a[S::direction]},
                       {"_c_def"_n, a[S::c_def]},
                       {"_position_x1"_n, a[S::position_x1]},
                       {"_position_x2"_n, a[S::position_x2]},
                       {"_origin"_n, a[S::origin]}});
}

// SciaObject's constructor runs before the moment check, so object_id and name are set even when
// check_positions raises.
py::object beam_moment_init(rt::Slots<BeamMomentInit> a) {
    init_object(a);
    moment<BeamMomentInit>(a, beam_moment_absolute, "_beam"_n, a[BeamMomentInit::beam]);
    return py::none();
}

py::object edge_moment_init(rt::Slots<EdgeMomentInit> a) {
    init_object(a);
    // The edge is checked before the positions, so a bad edge is reported first. The force on a
    // plane edge calls check_edge with an extra true that is not used here.
    check_edge(a[EdgeMomentInit::edge]);
    moment<EdgeMomentInit>(a, edge_moment_absolute, "_edge"_n, a[EdgeMomentInit::edge]);
    return py::none();
}

// The beam or edge first, then the moment's own keys.
void moment_properties(py::handle self, py::handle d, const Field& where) {
    const When set = When::Set;
    // m1 is always written. Every later key is written only when set, so a moment with only m1
    // carries just the carrier, load_case and m1.
    write(self, d, {where,
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"m1"_n},
                    {"m2"_n, {}, Out::Raw, set},
                    {"direction"_n, "_direction"_n, Out::Value, set},
                    {"c_def"_n, "_c_def"_n, Out::Value, set},
                    {"position_x1"_n, "_position_x1"_n, Out::Raw, set},
                    {"position_x2"_n, "_position_x2"_n, Out::Raw, set},
                    {"origin"_n, "_origin"_n, Out::Value, set}});
}

void beam_moment_properties(py::handle self, py::handle d) {
    // The beam is written as an id.
    moment_properties(self, d, {"beam"_n, "_beam"_n, Out::Id});
}

void edge_moment_properties(py::handle self, py::handle d) {
    // The edge goes through Out::Edge rather than Out::Id.
    moment_properties(self, d, {"edge"_n, "_edge"_n, Out::Edge});
}

// ---------------------------------------------------------------- LineForceSurface

struct ForceMembers {
    py::handle absolute, relative;  // CDef
    py::handle local;               // CSys.LOCAL
    py::handle length;              // Location.LENGTH
    py::handle from_start;          // Origin.FROM_START
    py::handle uniform, trapezoidal;
} force;

BRIVET_SLOTS(ForceInit, self, object_id, name, edge, load_case, p1, p2, direction, location, c_sys, c_def, position_x1,
             position_x2, origin);

// The steps run in this order: SciaObject, then the edge check with true, the position check
// against ABSOLUTE, the rule for LOCAL, and only then the store. Example: c_sys=LOCAL with
// location=PROJECTION raises "location must be <LENGTH> with c_sys = <LOCAL>.", with both members
// formatted.
py::object force_init(rt::Slots<ForceInit> a) {
    py::handle location = a[ForceInit::location], c_sys = a[ForceInit::c_sys];
    init_object(a);
    check_edge(a[ForceInit::edge], true);
    check_positions(a[ForceInit::c_def], force.absolute, a[ForceInit::position_x1], a[ForceInit::position_x2]);
    if (rt::equal(c_sys, force.local) && !rt::equal(location, force.length)) {
        // The two members are formatted to str so the %U placeholders can take them.
        py::str length = rt::format(force.length), shown = rt::format(c_sys);
        rt::raise(PyExc_ValueError, rt::format_text("location must be %U with c_sys = %U.", length.ptr(), shown.ptr()));
    }
    // direction is kept under its public name, while c_sys, location, c_def, the positions and
    // origin are kept with a leading underscore.
    store(a.self(), {{"_edge"_n, a[ForceInit::edge]},
                       {"_load_case"_n, a[ForceInit::load_case]},
                       {"direction"_n, a[ForceInit::direction]},
                       {"p1"_n, a[ForceInit::p1]},
                       {"p2"_n, a[ForceInit::p2]},
                       {"_c_sys"_n, c_sys},
                       {"_location"_n, location},
                       {"_c_def"_n, a[ForceInit::c_def]},
                       {"_position_x1"_n, a[ForceInit::position_x1]},
                       {"_position_x2"_n, a[ForceInit::position_x2]},
                       {"_origin"_n, a[ForceInit::origin]}});
    return py::none();
}

// p1 is always written, and every key after it only when set. direction is read from its public
// attribute.
void force_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    write(self, d, {{"edge"_n, "_edge"_n, Out::Edge},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"p1"_n},
                    {"p2"_n, {}, Out::Raw, set},
                    {"direction"_n, {}, Out::Value, set},
                    {"c_sys"_n, "_c_sys"_n, Out::Value, set},
                    {"location"_n, "_location"_n, Out::Value, set},
                    {"c_def"_n, "_c_def"_n, Out::Value, set},
                    {"position_x1"_n, "_position_x1"_n, Out::Raw, set},
                    {"position_x2"_n, "_position_x2"_n, Out::Raw, set},
                    {"origin"_n, "_origin"_n, Out::Value, set}});
}

// Distribution is never stored; it is derived from p2. Example: p1=5.0, p2=None gives UNIFORM;
// p2=3.0 gives TRAPEZOIDAL.
py::object force_distribution(rt::Self a) {
    bool uniform = rt::getattr(a.self(), "p2"_n).is_none();
    return py::reinterpret_borrow<py::object>(uniform ? force.uniform : force.trapezoidal);
}

}  // namespace

// SciaObject, LoadCase, Beam and Plane must already be defined on the module.
void define_line_loads(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object load_case = m.get("LoadCase");
    py::object beam = m.get("Beam");
    py::object plane = m.get("Plane");
    py::object none_ = py::none();

    // Every parameter is required. keeping runs SciaObject's constructor and then sets the
    // attributes in the table's order. load_case and beam get underscore names and are exposed
    // through the readers below; the rest keep the public names that line_load_properties reads.
    rt::def_class(m, "LineLoad", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object csys = csys_enum(c);
        py::object cdef = cdef_enum(c, Along::Beam);
        py::object direction = xyz_enum(c);
        py::object distribution = enumeration(c, "Distribution", {{"UNIFORM", 0}, {"TRAPEZOIDAL", 1}});
        py::object origin = origin_enum(c, Along::Beam);
        py::object type = enumeration(c, "Type", {{"FORCE", 0}, {"SELF_WEIGHT", 1}});
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("beam", beam),
                  param("load_type", type), param("distribution", distribution), param("load_start", b.float_),
                  param("load_end", b.float_), param("direction", direction), param("c_sys", csys),
                  param("position_start", b.float_), param("position_end", b.float_), param("c_def", cdef),
                  param("origin", origin), param("ey", b.float_), param("ez", b.float_)},
                 keeping<init_object<LineLoadInit>>({{"_load_case"_n, LineLoadInit::load_case},
                             {"_beam"_n, LineLoadInit::beam},
                             {"load_type"_n, LineLoadInit::load_type},
                             {"distribution"_n, LineLoadInit::distribution},
                             {"load_start"_n, LineLoadInit::load_start},
                             {"load_end"_n, LineLoadInit::load_end},
                             {"direction"_n, LineLoadInit::direction},
                             {"c_sys"_n, LineLoadInit::c_sys},
                             {"position_start"_n, LineLoadInit::position_start},
                             {"position_end"_n, LineLoadInit::position_end},
                             {"c_def"_n, LineLoadInit::c_def},
                             {"origin"_n, LineLoadInit::origin},
                             {"ey"_n, LineLoadInit::ey},
                             {"ez"_n, LineLoadInit::ez}}))
            .doc(factory("create_line_load").c_str());
        reader(c, "beam", "_beam"_n, beam);
        reader(c, "load_case", "_load_case"_n, load_case);
        properties(c, line_load_properties);
    });

    // The two line moments differ in what carries them: a beam, or a plane edge.
    auto line_moment = [&](const char* name, Along along, rt::Param carrier, py::handle& absolute, rt::Body init,
                           const char* method, Writer writer) {
        rt::def_class(m, name, {scia_object}, nullptr, [&](rt::ClassBody& c) {
            py::object cdef = cdef_enum(c, along);
            // This must be set before any instance is made, because the init bodies read it
            // through the file-level handle.
            absolute = constant(cdef, "ABSOLUTE"_n);
            py::object direction = xyz_enum(c);
            py::object origin = origin_enum(c, along);
            c.method("__init__",
                     {id_param(), name_param(), std::move(carrier), param("load_case", load_case),
                      param("m1", b.float_), param("m2", b.float_, none_), param("direction", direction, none_),
                      param("c_def", cdef, none_), param("position_x1", b.float_, none_),
                      param("position_x2", b.float_, none_), param("origin", origin, none_)},
                     std::move(init))
                .doc(factory(method, true).c_str());
            // Only the plane-edge moment gets the reader for the edge's plane.
            if (along == Along::PlaneEdge) edge_plane_reader(c, plane);
            properties(c, writer);
        });
    };
    line_moment("LineMomentOnBeam", Along::Beam, param("beam", beam), beam_moment_absolute,
                beam_moment_init, "create_line_moment_on_beam", beam_moment_properties);
    line_moment("LineMomentOnPlane", Along::PlaneEdge, param("edge", edge_annotation(plane)), edge_moment_absolute,
                edge_moment_init, "create_line_moment_on_plane", edge_moment_properties);

    rt::def_class(m, "LineForceSurface", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object csys = csys_enum(c);
        py::object direction = xyz_enum(c);
        py::object distribution = enumeration(c, "Distribution", {{"UNIFORM", 0}, {"TRAPEZOIDAL", 1}});
        py::object location = enumeration(c, "Location", {{"LENGTH", 0}, {"PROJECTION", 1}});
        py::object cdef = cdef_enum(c, Along::PlaneEdge);
        py::object origin = origin_enum(c, Along::PlaneEdge);
        force.absolute = constant(cdef, "ABSOLUTE"_n);
        force.relative = constant(cdef, "RELATIVE"_n);
        force.local = constant(csys, "LOCAL"_n);
        force.length = constant(location, "LENGTH"_n);
        force.from_start = constant(origin, "FROM_START"_n);
        force.uniform = constant(distribution, "UNIFORM"_n);
        force.trapezoidal = constant(distribution, "TRAPEZOIDAL"_n);
        py::object optional_float = rt::subscript(t.Optional, {b.float_});
        // m2 and everything after it default to None. The fallbacks reported by the readers below
        // are not applied to the stored values.
        c.method("__init__",
                 {id_param(), name_param(), param("edge", edge_annotation(text("Plane"))),
                  param("load_case", load_case), param("p1", b.float_), param("p2", b.float_, none_),
                  param("direction", direction, none_), param("location", location, none_),
                  param("c_sys", csys, none_), param("c_def", cdef, none_), param("position_x1", b.float_, none_),
                  param("position_x2", b.float_, none_), param("origin", origin, none_)},
                 force_init)
            .doc(factory("create_line_load_on_plane").c_str());
        edge_plane_reader(c, plane);
        reader(c, "load_case", "_load_case"_n, load_case);
        // With a stored None, the reader reports the given member: LOCAL for c_sys, LENGTH for
        // location, RELATIVE for c_def and FROM_START for origin.
        reader_or(c, "c_sys", "_c_sys"_n, force.local, text("LineForceSurface.CSys"));
        reader_or(c, "location", "_location"_n, force.length, text("LineForceSurface.Location"));
        c.property("distribution", force_distribution)
            .returns(text("LineForceSurface.Distribution"));
        reader_or(c, "c_def", "_c_def"_n, force.relative, text("LineForceSurface.CDef"));
        reader(c, "position_x1", "_position_x1"_n, optional_float);
        reader(c, "position_x2", "_position_x2"_n, optional_float);
        reader_or(c, "origin", "_origin"_n, force.from_start, text("LineForceSurface.Origin"));
        properties(c, force_properties);
    });
}

}  // namespace brivet::scia
