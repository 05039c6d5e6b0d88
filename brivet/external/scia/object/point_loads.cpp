// Concentrated loads: point forces in nodes and on beams, point moments in
// nodes.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// Shared SciaObject initialisation with the id and name from slots 1 and 2, run first by all three
// inits here.
void base(const rt::Args& a) { init_base(a[0], a.owner(), scia_object_init, {a[1], a[2]}); }

// Slots: 3 node, 4 load_case, 5 load, 6 direction, 7 c_sys, 8 angle (loads only).
void store_node_load(const rt::Args& a) {
    base(a);
    // Both node classes list node, load_case, load, direction and c_sys in the same order, so one
    // store covers both. Any angle is left to the caller.
    store(a, 3, {"_node"_n, "_load_case"_n, "load"_n, "direction"_n, "c_sys"_n});
}

// direction, c_sys and angle default to None in PointLoadNode and are written only under
// When::Set. load is required and has no condition.
void node_load_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    write(self, d, {{"node"_n, "_node"_n, Out::Id},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"load"_n},
                    {"direction"_n, {}, Out::Value, set},
                    {"c_sys"_n, {}, Out::Value, set},
                    {"angle"_n, {}, Out::Raw, set}});
}

// Unlike PointLoadNode, direction and c_sys are required parameters of PointMomentNode, so they
// carry no When::Set. No angle is written because this class never stores one.
void node_moment_properties(py::handle self, py::handle d) {
    write(self, d, {{"node"_n, "_node"_n, Out::Id},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"load"_n},
                    {"direction"_n, {}, Out::Value},
                    {"c_sys"_n, {}, Out::Value}});
}

py::object point_load_init(const rt::Args& a) {
    base(a);
    // Slot 3 is load_case and slot 4 is beam, the reverse of the node classes. The thirteen names
    // cover slots 3 to 15, with angle last.
    store(a, 3, {"_load_case"_n, "_beam"_n, "direction"_n, "load_type"_n, "load_value"_n, "c_sys"_n, "c_def"_n,
                 "position_x"_n, "origin"_n, "repeat"_n, "ey"_n, "ez"_n, "angle"_n});
    return py::none();
}

// beam is written before load_case although the slots hold them the other way round. The five
// required fields come first, then the eight optional ones under When::Set.
void point_load_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    write(self, d, {{"beam"_n, "_beam"_n, Out::Id},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"direction"_n, {}, Out::Value},
                    {"load_type"_n, {}, Out::Value},
                    {"load_value"_n},
                    {"c_sys"_n, {}, Out::Value, set},
                    {"c_def"_n, {}, Out::Value, set},
                    {"position_x"_n, {}, Out::Raw, set},
                    {"origin"_n, {}, Out::Value, set},
                    {"repeat"_n, {}, Out::Raw, set},
                    {"ey"_n, {}, Out::Raw, set},
                    {"ez"_n, {}, Out::Raw, set},
                    {"angle"_n, {}, Out::Raw, set}});
}

}  // namespace

// LoadCase, Node and Beam are fetched from the module to type parameters, so those classes must be
// defined before this runs.
void define_point_loads(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object load_case = m.get("LoadCase");
    py::object node = m.get("Node");
    py::object beam = m.get("Beam");
    py::object none_ = py::none();
    // Tuple[float, float, float], shared as the angle type of PointLoadNode and PointLoad.
    py::object angle = rt::subscript(t.Tuple, {b.float_, b.float_, b.float_});

    rt::def_class(m, "PointLoadNode", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // Each class builds its own coordinate-system and direction enums in its body.
        py::object csys = csys_enum(c);
        py::object direction = xyz_enum(c);
        c.method("__init__",
                 {id_param(), name_param(), param("node", node), param("load_case", load_case),
                  param("load", b.float_), param("direction", direction, none_), param("c_sys", csys, none_),
                  param("angle", angle, none_)},
                 [](const rt::Args& a) {
                     store_node_load(a);
                     // angle sits in slot 8, after the five stored by store_node_load, and stays a
                     // public attribute.
                     rt::setattr(a[0], "angle"_n, a[8]);
                     return py::none();
                 })
            .doc(factory("create_point_load_node").c_str());
        reader(c, "node", "_node"_n, node);
        reader(c, "load_case", "_load_case"_n, load_case);
        properties(c, node_load_properties);
    });

    rt::def_class(m, "PointLoad", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object csys = csys_enum(c);
        py::object cdef = cdef_enum(c, Along::Beam);
        py::object direction = xyz_enum(c);
        enumeration(c, "Distribution", {{"UNIFORM", 0}, {"TRAPEZOIDAL", 1}});
        py::object origin = origin_enum(c, Along::Beam);
        // A single member, FORCE, so load_type has exactly one allowed value.
        py::object type = enumeration(c, "Type", {{"FORCE", 0}});
        // angle is declared with keyword() rather than param(). It is still the last name
        // point_load_init stores, in slot 15.
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("beam", beam),
                  param("direction", direction), param("load_type", type), param("load_value", b.float_),
                  param("c_sys", csys, none_), param("c_def", cdef, none_), param("position_x", b.float_, none_),
                  param("origin", origin, none_), param("repeat", b.int_, none_), param("ey", b.float_, none_),
                  param("ez", b.float_, none_), keyword("angle", angle, none_)},
                 point_load_init)
            .doc(factory("create_point_load").c_str());
        reader(c, "beam", "_beam"_n, beam);
        reader(c, "load_case", "_load_case"_n, load_case);
        properties(c, point_load_properties);
    });

    rt::def_class(m, "PointMomentNode", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object csys = csys_enum(c);
        py::object direction = xyz_enum(c);
        c.method("__init__",
                 {id_param(), name_param(), param("node", node), param("load_case", load_case),
                  param("load", b.float_), param("direction", direction), param("c_sys", csys)},
                 [](const rt::Args& a) {
                     // This class has no angle parameter, so only the shared store runs.
                     store_node_load(a);
                     return py::none();
                 })
            .doc(factory("create_point_moment_node", true).c_str());
        reader(c, "node", "_node"_n, node);
        reader(c, "load_case", "_load_case"_n, load_case);
        properties(c, node_moment_properties);
    });
}

}  // namespace brivet::scia
