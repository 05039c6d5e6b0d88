// Concentrated loads: point forces in nodes and on beams, point moments in
// nodes.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// The nodal force has an angle slot that the nodal moment lacks. Otherwise the two slot lists
// match, and each follows its __init__ parameter order.
BRIVET_SLOTS(PointLoadNodeInit, self, object_id, name, node, load_case, load, direction, c_sys, angle);
BRIVET_SLOTS(PointMomentNodeInit, self, object_id, name, node, load_case, load, direction, c_sys);

// node, load_case and load are required. direction, c_sys and angle default to None and carry
// When::Set. The enums use Out::Value and the angle tuple uses Out::Raw.
void node_load_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    write(self, d, {{"node"_n, "_node"_n, Out::Id},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"load"_n},
                    {"direction"_n, {}, Out::Value, set},
                    {"c_sys"_n, {}, Out::Value, set},
                    {"angle"_n, {}, Out::Raw, set}});
}

// For a nodal moment, direction and c_sys are required arguments, so their entries have no
// When::Set, and there is no angle.
void node_moment_properties(py::handle self, py::handle d) {
    write(self, d, {{"node"_n, "_node"_n, Out::Id},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"load"_n},
                    {"direction"_n, {}, Out::Value},
                    {"c_sys"_n, {}, Out::Value}});
}

// load_case comes before beam here, unlike the nodal loads, where the node comes first. This order
// matters to the __init__ parameter list below.
BRIVET_SLOTS(PointLoadInit, self, object_id, name, load_case, beam, direction, load_type, load_value, c_sys, c_def,
             position_x, origin, repeat, ey, ez, angle);

// Every entry from c_sys on corresponds to an argument that defaults to None and is marked
// When::Set. The beam and load case are written as Out::Id references, and the enums as
// Out::Value.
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

// All three classes refer to LoadCase, Node or Beam, looked up from the module. The angle
// annotation Tuple[float, float, float] is shared by PointLoadNode and PointLoad.
void define_point_loads(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object load_case = m.get("LoadCase");
    py::object node = m.get("Node");
    py::object beam = m.get("Beam");
    py::object none_ = py::none();
    py::object angle = rt::subscript(t.Tuple, {b.float_, b.float_, b.float_});

    rt::def_class(m, "PointLoadNode", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // Each class builds its own nested coordinate-system and direction enums inside its own
        // body.
        py::object csys = csys_enum(c);
        py::object direction = xyz_enum(c);
        c.method("__init__",
                 {id_param(), name_param(), param("node", node), param("load_case", load_case),
                  param("load", b.float_), param("direction", direction, none_), param("c_sys", csys, none_),
                  param("angle", angle, none_)},
                 keeping<init_object<PointLoadNodeInit>>({{"_node"_n, PointLoadNodeInit::node},
                             {"_load_case"_n, PointLoadNodeInit::load_case},
                             {"load"_n, PointLoadNodeInit::load},
                             {"direction"_n, PointLoadNodeInit::direction},
                             {"c_sys"_n, PointLoadNodeInit::c_sys},
                             {"angle"_n, PointLoadNodeInit::angle}}))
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
        // Type offers only FORCE, with value 0, yet load_type must still be given.
        py::object type = enumeration(c, "Type", {{"FORCE", 0}});
        // Every argument from c_sys on defaults to None. Of these, angle alone is declared through
        // keyword.
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("beam", beam),
                  param("direction", direction), param("load_type", type), param("load_value", b.float_),
                  param("c_sys", csys, none_), param("c_def", cdef, none_), param("position_x", b.float_, none_),
                  param("origin", origin, none_), param("repeat", b.int_, none_), param("ey", b.float_, none_),
                  param("ez", b.float_, none_), keyword("angle", angle, none_)},
                 keeping<init_object<PointLoadInit>>({{"_load_case"_n, PointLoadInit::load_case},
                             {"_beam"_n, PointLoadInit::beam},
                             {"direction"_n, PointLoadInit::direction},
                             {"load_type"_n, PointLoadInit::load_type},
                             {"load_value"_n, PointLoadInit::load_value},
                             {"c_sys"_n, PointLoadInit::c_sys},
                             {"c_def"_n, PointLoadInit::c_def},
                             {"position_x"_n, PointLoadInit::position_x},
                             {"origin"_n, PointLoadInit::origin},
                             {"repeat"_n, PointLoadInit::repeat},
                             {"ey"_n, PointLoadInit::ey},
                             {"ez"_n, PointLoadInit::ez},
                             {"angle"_n, PointLoadInit::angle}}))
            .doc(factory("create_point_load").c_str());
        reader(c, "beam", "_beam"_n, beam);
        reader(c, "load_case", "_load_case"_n, load_case);
        properties(c, point_load_properties);
    });

    rt::def_class(m, "PointMomentNode", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object csys = csys_enum(c);
        py::object direction = xyz_enum(c);
        // None of these arguments has a default, so direction and c_sys are always stored and are
        // written unconditionally by node_moment_properties.
        c.method("__init__",
                 {id_param(), name_param(), param("node", node), param("load_case", load_case),
                  param("load", b.float_), param("direction", direction), param("c_sys", csys)},
                 keeping<init_object<PointMomentNodeInit>>({{"_node"_n, PointMomentNodeInit::node},
                             {"_load_case"_n, PointMomentNodeInit::load_case},
                             {"load"_n, PointMomentNodeInit::load},
                             {"direction"_n, PointMomentNodeInit::direction},
                             {"c_sys"_n, PointMomentNodeInit::c_sys}}))
            .doc(factory("create_point_moment_node", true).c_str());
        reader(c, "node", "_node"_n, node);
        reader(c, "load_case", "_load_case"_n, load_case);
        properties(c, node_moment_properties);
    });
}

}  // namespace brivet::scia
