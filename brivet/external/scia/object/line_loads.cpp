// Loads along a line: forces and moments along beams, moments and forces
// along plane edges.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// Runs SciaObject's initializer with object_id and name from slots 1 and 2, for whichever load
// class owns the running __init__.
void base(const rt::Args& a) { init_base(a[0], a.owner(), scia_object_init, {a[1], a[2]}); }

// ---------------------------------------------------------------- LineLoad

py::object line_load_init(const rt::Args& a) {
    base(a);
    // Stores slots 3 to 16 in parameter order. The load case and beam go under private names,
    // which the readers and the serializer expose.
    store(a, 3, {"_load_case"_n, "_beam"_n, "load_type"_n, "distribution"_n, "load_start"_n, "load_end"_n,
                 "direction"_n, "c_sys"_n, "position_start"_n, "position_end"_n, "c_def"_n, "origin"_n, "ey"_n,
                 "ez"_n});
    return py::none();
}

void line_load_properties(py::handle self, py::handle d) {
    // The beam and load case are written with Out::Id. The enum fields are written with
    // Out::Value, and the numbers are written as stored.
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

// Slots: 3 beam or edge, 4 load_case, 5 m1, 6 m2, 7 direction, 8 c_def,
// 9 position_x1, 10 position_x2, 11 origin.
void store_moment(const rt::Args& a, py::handle where) {
    // where is _beam or _edge, so both moment classes share one storing layout for slots 4 to 11.
    rt::setattr(a[0], where, a[3]);
    store(a, 4, {"_load_case"_n, "m1"_n, "m2"_n, "_direction"_n, "_c_def"_n, "_position_x1"_n, "_position_x2"_n,
                 "_origin"_n});
}

py::object beam_moment_init(const rt::Args& a) {
    base(a);
    // Receives c_def from slot 8, with the position arguments x1 and x2 from slots 9 and 10. These
    // checks run before anything is stored, so a rejected load keeps no moment attributes.
    check_positions(a[8], beam_moment_absolute, a[9], a[10]);
    store_moment(a, "_beam"_n);
    return py::none();
}

py::object edge_moment_init(const rt::Args& a) {
    base(a);
    // Unlike the beam moment, the edge argument is validated by check_edge before the positions
    // are checked.
    check_edge(a[3]);
    check_positions(a[8], edge_moment_absolute, a[9], a[10]);
    store_moment(a, "_edge"_n);
    return py::none();
}

// The beam or edge first, then the moment's own keys.
void moment_properties(py::handle self, py::handle d, const Field& where) {
    // The beam or edge, the load case and m1 are always written. All the optional fields are
    // flagged When::Set.
    const When set = When::Set;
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
    moment_properties(self, d, {"beam"_n, "_beam"_n, Out::Id});
}

void edge_moment_properties(py::handle self, py::handle d) {
    // The edge is written with Out::Edge, not as an id.
    moment_properties(self, d, {"edge"_n, "_edge"_n, Out::Edge});
}

// ---------------------------------------------------------------- LineForceSurface

struct ForceMembers {
    // The enum members that LineForceSurface needs, captured at class definition. They serve both
    // force_init and the property getters that supply defaults.
    py::handle absolute, relative;  // CDef
    py::handle local;               // CSys.LOCAL
    py::handle length;              // Location.LENGTH
    py::handle from_start;          // Origin.FROM_START
    py::handle uniform, trapezoidal;
} force;

// Slots: 3 edge, 4 load_case, 5 p1, 6 p2, 7 direction, 8 location, 9 c_sys,
// 10 c_def, 11 position_x1, 12 position_x2, 13 origin.
py::object force_init(const rt::Args& a) {
    py::handle location = a[8], c_sys = a[9];
    base(a);
    check_edge(a[3], true);
    check_positions(a[10], force.absolute, a[11], a[12]);
    // With c_sys set to LOCAL, location must be LENGTH explicitly. Leaving location at None also
    // raises, because None does not equal LENGTH.
    if (rt::equal(c_sys, force.local) && !rt::equal(location, force.length)) {
        py::str length = rt::format(force.length), shown = rt::format(c_sys);
        rt::raise(PyExc_ValueError, rt::format_text("location must be %U with c_sys = %U.", length.ptr(), shown.ptr()));
    }
    // Explicit name and slot pairs are used here. Unlike the moment classes, direction, p1 and p2
    // are stored under public names, while the other fields get an underscore.
    store(a, {{"_edge"_n, 3}, {"_load_case"_n, 4}, {"direction"_n, 7}, {"p1"_n, 5}, {"p2"_n, 6}, {"_c_sys"_n, 9},
              {"_location"_n, 8}, {"_c_def"_n, 10}, {"_position_x1"_n, 11}, {"_position_x2"_n, 12}, {"_origin"_n, 13}});
    return py::none();
}

void force_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    // Only the edge, the load case and p1 are written unconditionally.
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

// The stored value when it is true, else the fallback member.
py::object or_member(py::handle self, py::handle attr, py::handle fallback) {
    // Any falsy stored value, including the None default, yields the fallback member instead.
    py::object value = rt::getattr(self, attr);
    if (rt::truthy(value)) return value;
    return py::reinterpret_borrow<py::object>(fallback);
}

}  // namespace

void define_line_loads(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object load_case = m.get("LoadCase");
    py::object beam = m.get("Beam");
    py::object plane = m.get("Plane");
    py::object none_ = py::none();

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
                 line_load_init)
            .doc(factory("create_line_load").c_str());
        reader(c, "beam", "_beam"_n, beam);
        reader(c, "load_case", "_load_case"_n, load_case);
        properties(c, line_load_properties);
    });

    rt::def_class(m, "LineMomentOnBeam", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object cdef = cdef_enum(c, Along::Beam);
        // Captured before __init__ is registered. beam_moment_init passes it to check_positions.
        beam_moment_absolute = constant(cdef, "ABSOLUTE"_n);
        py::object direction = xyz_enum(c);
        py::object origin = origin_enum(c, Along::Beam);
        c.method("__init__",
                 {id_param(), name_param(), param("beam", beam), param("load_case", load_case), param("m1", b.float_),
                  param("m2", b.float_, none_), param("direction", direction, none_), param("c_def", cdef, none_),
                  param("position_x1", b.float_, none_), param("position_x2", b.float_, none_),
                  param("origin", origin, none_)},
                 beam_moment_init)
            .doc(factory("create_line_moment_on_beam", true).c_str());
        properties(c, beam_moment_properties);
    });

    rt::def_class(m, "LineMomentOnPlane", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object cdef = cdef_enum(c, Along::PlaneEdge);
        // This moment class uses its own CDef enumeration, built for plane edges, so its ABSOLUTE
        // member is kept separately.
        edge_moment_absolute = constant(cdef, "ABSOLUTE"_n);
        py::object direction = xyz_enum(c);
        py::object origin = origin_enum(c, Along::PlaneEdge);
        c.method("__init__",
                 {id_param(), name_param(), param("edge", edge_annotation(plane)), param("load_case", load_case),
                  param("m1", b.float_), param("m2", b.float_, none_), param("direction", direction, none_),
                  param("c_def", cdef, none_),
                  param("position_x1", b.float_, none_), param("position_x2", b.float_, none_),
                  param("origin", origin, none_)},
                 edge_moment_init)
            .doc(factory("create_line_moment_on_plane", true).c_str());
        edge_plane_reader(c, plane);
        properties(c, edge_moment_properties);
    });

    rt::def_class(m, "LineForceSurface", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object csys = csys_enum(c);
        py::object direction = xyz_enum(c);
        py::object distribution = enumeration(c, "Distribution", {{"UNIFORM", 0}, {"TRAPEZOIDAL", 1}});
        py::object location = enumeration(c, "Location", {{"LENGTH", 0}, {"PROJECTION", 1}});
        py::object cdef = cdef_enum(c, Along::PlaneEdge);
        py::object origin = origin_enum(c, Along::PlaneEdge);
        // All seven members are captured before __init__ or any property getter can run. They are
        // shared with force_init and the getters below.
        force.absolute = constant(cdef, "ABSOLUTE"_n);
        force.relative = constant(cdef, "RELATIVE"_n);
        force.local = constant(csys, "LOCAL"_n);
        force.length = constant(location, "LENGTH"_n);
        force.from_start = constant(origin, "FROM_START"_n);
        force.uniform = constant(distribution, "UNIFORM"_n);
        force.trapezoidal = constant(distribution, "TRAPEZOIDAL"_n);
        py::object optional_float = rt::subscript(t.Optional, {b.float_});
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
        // Unset c_sys reads as LOCAL.
        c.property("c_sys", [](const rt::Args& a) { return or_member(a[0], "_c_sys"_n, force.local); })
            .returns(text("LineForceSurface.CSys"));
        // Unset location reads as LENGTH.
        c.property("location", [](const rt::Args& a) { return or_member(a[0], "_location"_n, force.length); })
            .returns(text("LineForceSurface.Location"));
        c.property("distribution",
                   [](const rt::Args& a) {
                       // Distribution is derived, not stored. For example, p1=5 with p2=None reads
                       // as UNIFORM, and any p2 that is not None reads as TRAPEZOIDAL.
                       bool uniform = rt::getattr(a[0], "p2"_n).is_none();
                       return py::reinterpret_borrow<py::object>(uniform ? force.uniform : force.trapezoidal);
                   })
            .returns(text("LineForceSurface.Distribution"));
        // An unset c_def reads as RELATIVE. force_init, by contrast, passes ABSOLUTE to
        // check_positions as its reference value.
        c.property("c_def", [](const rt::Args& a) { return or_member(a[0], "_c_def"_n, force.relative); })
            .returns(text("LineForceSurface.CDef"));
        reader(c, "position_x1", "_position_x1"_n, optional_float);
        reader(c, "position_x2", "_position_x2"_n, optional_float);
        // An unset origin reads as FROM_START.
        c.property("origin", [](const rt::Args& a) { return or_member(a[0], "_origin"_n, force.from_start); })
            .returns(text("LineForceSurface.Origin"));
        // The serializer writes the stored fields with When::Set. It does not write the defaults
        // that these getters supply.
        properties(c, force_properties);
    });
}

}  // namespace brivet::scia
