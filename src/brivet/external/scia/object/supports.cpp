// Supports: line supports on beams and on plane edges (with their abstract
// base), point supports on nodes and on beams, and rigid arms.
#include "definitions.hpp"

namespace brivet::scia {

// The record of LineSupport's own constructor, filled by set_base once the class exists. The
// constructors of LineSupportLine and LineSupportSurface reach LineSupport's body through it, and
// store_line_support uses its cls as the owner when it chains on to SciaObject.
BaseInit line_support_init;

namespace {

// Whether any item of the sequence is not None.
bool any_set(py::handle sequence) {
    // PySequence_Fast takes a list or tuple as it is and builds a list from any other iterable, so
    // the loop below can index it without iterating twice.
    py::object items = rt::steal(PySequence_Fast(sequence.ptr(), "expected a sequence"));
    Py_ssize_t n = PySequence_Fast_GET_SIZE(items.ptr());
    // An empty sequence gives false. Example: (None, None, 5.0, None, None, None) gives true at
    // the third item.
    for (Py_ssize_t i = 0; i < n; ++i)
        if (PySequence_Fast_GET_ITEM(items.ptr(), i) != Py_None) return true;
    return false;
}

// The six degrees of freedom of a support, in their order.
const char* const kDirections[] = {"x", "y", "z", "rx", "ry", "rz"};

// The interned names and ready-made message texts of one degree of freedom, so checks and writes
// build no strings per call.
struct Direction {
    py::handle freedom, stiffness, function;  // the stored attributes _x, _stiffness_x, _function_x
    py::handle stiffness_key;                 // "stiffness_x" ...
    py::handle function_key;                  // "function_x" ...
    // The two *_missing texts end with "= " because value_error appends the text form of the
    // freedom, e.g. "stiffness_rz must be defined when rz = " followed by the member.
    std::string stiffness_missing, function_missing, rotation_refused;
};

// Built once, on the first call, in the order of kDirections, so entry d matches freedom_slots,
// stiffness_slots and function_slots at the same index.
const std::vector<Direction>& directions() {
    static const std::vector<Direction> table = [] {
        std::vector<Direction> t;
        for (const char* d : kDirections) {
            std::string n(d);
            auto name = [&](const std::string& text) { return rt::interned(text.c_str()); };
            // For "ry" the fields are "_ry", "_stiffness_ry", "_function_ry", "stiffness_ry" and
            // "function_ry", followed by the three messages.
            t.push_back({name("_" + n), name("_stiffness_" + n), name("_function_" + n), name("stiffness_" + n),
                         name("function_" + n), "stiffness_" + n + " must be defined when " + n + " = ",
                         "function_" + n + " must be defined when " + n + " = ",
                         n + " must be of type FREE | RIGID | FLEXIBLE | NONLINEAR"});
        }
        return t;
    }();
    return table;
}

// A new list of the stored values of one attribute of the six directions,
// freedoms as their integers; None when every value is None.
py::object per_direction(py::handle self, py::handle Direction::*attr, bool members) {
    // Six entries, filled in place in the order of kDirections.
    py::list values(6);
    bool any = false;
    for (std::size_t i = 0; i < 6; ++i) {
        // The member pointer picks which stored attribute is read. &Direction::freedom reads
        // _x.._rz and &Direction::stiffness reads _stiffness_x.._stiffness_rz.
        py::object value = rt::getattr(self, directions()[i].*attr);
        if (!value.is_none()) {
            any = true;
            // Only values that are not None are converted, so a None stays None in its place.
            // Example: freedoms (RIGID, None, None, None, None, None) with members set give
            // [integer of RIGID, None, None, None, None, None].
            if (members) value = value_of(value);
        }
        values[i] = value;
    }
    // All six None gives None, and the callers then leave the key out of the dictionary.
    if (!any) return py::none();
    return values;
}

// ---------------------------------------------------------------- LineSupport

py::handle rotation_freedoms;  // (FREE, RIGID, FLEXIBLE, NONLINEAR) of LineSupport.Freedom
// These handles stay null until the LineSupport class body in define_line_supports sets them, so
// that must run before any line support is built or written.
py::handle stiffness_needed;   // (FLEXIBLE, FLEXIBLE_PRESS_ONLY, FLEXIBLE_TENSION_ONLY, NONLINEAR)
py::handle line_nonlinear;     // LineSupport.Freedom.NONLINEAR
py::handle line_rigid;         // LineSupport.Freedom.RIGID
py::handle line_custom;        // LineSupport.Constraint.CUSTOM
py::handle line_type_line;     // LineSupport.Type.LINE

// The slots of the six directions' parameters (freedom, stiffness and, where
// there are any, function) in a constructor whose slots `S` names.
template <class S>
constexpr typename S::Slot freedom_slots[] = {S::x, S::y, S::z, S::rx, S::ry, S::rz};
// Every table lists the slots in kDirections order, so index d refers to the same direction across
// the three.
template <class S>
constexpr typename S::Slot stiffness_slots[] = {S::stiffness_x,  S::stiffness_y,  S::stiffness_z,
                                                S::stiffness_rx, S::stiffness_ry, S::stiffness_rz};
template <class S>
constexpr typename S::Slot function_slots[] = {S::function_x,  S::function_y,  S::function_z,
                                               S::function_rx, S::function_ry, S::function_rz};

// The slot order must match the parameters define_line_supports declares: id, name, then freedom,
// stiffness and function for each direction, then the placement without extent.
BRIVET_SLOTS(LineSupportInit, self, object_id, name, x, stiffness_x, function_x, y, stiffness_y, function_y, z,
             stiffness_z, function_z, rx, stiffness_rx, function_rx, ry, stiffness_ry, function_ry, rz, stiffness_rz,
             function_rz, c_sys, c_def, position_x1, position_x2, origin);

// The body of LineSupport.__init__, reached through base_body or straight from init_base. All
// three checks run before any direction attribute is stored, but after SciaObject's constructor
// has run.
void store_line_support(const py::handle* s) {
    py::handle self = s[LineSupportInit::self];
    // LineSupport is the owner here, whatever the subclass of self, so the super lookup starts
    // after LineSupport in the method order.
    init_base(self, line_support_init.cls, scia_object_init, {s[LineSupportInit::object_id], s[LineSupportInit::name]});
    const std::vector<Direction>& dirs = directions();
    auto freedom = [&](std::size_t d) { return s[freedom_slots<LineSupportInit>[d]]; };
    auto stiffness = [&](std::size_t d) { return s[stiffness_slots<LineSupportInit>[d]]; };
    auto function = [&](std::size_t d) { return s[function_slots<LineSupportInit>[d]]; };
    // Only the rotations (d = 3..5, rx to rz) are limited. A falsy freedom such as None passes.
    // Example: rx = RIGID_PRESS_ONLY raises "rx must be of type FREE | RIGID | FLEXIBLE |
    // NONLINEAR".
    for (std::size_t d = 3; d < 6; ++d)
        if (rt::truthy(freedom(d)) && !rt::contains(rotation_freedoms, freedom(d)))
            rt::raise(PyExc_ValueError, dirs[d].rotation_refused);
    // All stiffness checks come before all function checks. A NONLINEAR direction needs both, so a
    // missing stiffness is reported first. Example: x = FLEXIBLE with stiffness_x None raises
    // "stiffness_x must be defined when x = " and the member.
    for (std::size_t d = 0; d < 6; ++d)
        if (stiffness(d).is_none() && rt::contains(stiffness_needed, freedom(d)))
            value_error(dirs[d].stiffness_missing.c_str(), freedom(d));
    for (std::size_t d = 0; d < 6; ++d)
        if (function(d).is_none() && rt::equal(freedom(d), line_nonlinear))
            value_error(dirs[d].function_missing.c_str(), freedom(d));
    // Stored as given, None included. The freedom property later shows a falsy stored freedom as
    // RIGID.
    for (std::size_t d = 0; d < 6; ++d) rt::setattr(self, dirs[d].freedom, freedom(d));
    for (std::size_t d = 0; d < 6; ++d) rt::setattr(self, dirs[d].stiffness, stiffness(d));
    for (std::size_t d = 0; d < 6; ++d) rt::setattr(self, dirs[d].function, function(d));
    // The public names are kept without an underscore because put_placement reads the attributes
    // named like the keys.
    store(self, {{"c_sys"_n, s[LineSupportInit::c_sys]},
                 {"c_def"_n, s[LineSupportInit::c_def]},
                 {"position_x1"_n, s[LineSupportInit::position_x1]},
                 {"position_x2"_n, s[LineSupportInit::position_x2]},
                 {"origin"_n, s[LineSupportInit::origin]}});
}

// super().__init__(...) to LineSupport from a line support whose slots `S`
// names; `function(d)` is the function given for direction d.
template <class S, class Function>
void line_support_base(rt::Slots<S> a, Function function) {
    // Freedoms and stiffnesses come from the subclass's own slots. The functions come from the
    // caller, since LineSupportSurface declares none.
    auto freedom = [&](std::size_t d) { return a[freedom_slots<S>[d]]; };
    auto stiffness = [&](std::size_t d) { return a[stiffness_slots<S>[d]]; };
    // The argument order must follow LineSupportInit after self. extent is not passed, because
    // LineSupport's constructor has no such parameter.
    init_base(a.self(), owner_of(a), line_support_init,
              {a[S::object_id], a[S::name], freedom(0), stiffness(0), function(0), freedom(1), stiffness(1),
               function(1), freedom(2), stiffness(2), function(2), freedom(3), stiffness(3), function(3), freedom(4),
               stiffness(4), function(4), freedom(5), stiffness(5), function(5), a[S::c_sys], a[S::c_def],
               a[S::position_x1], a[S::position_x2], a[S::origin]});
}

// A falsy stored freedom, such as None, reads as LineSupport.Freedom.RIGID, so the tuple always
// holds six members.
py::object line_freedom(rt::Self a) {
    py::tuple freedom(6);
    for (std::size_t d = 0; d < 6; ++d) {
        py::object value = rt::getattr(a.self(), directions()[d].freedom);
        freedom[d] = rt::truthy(value) ? value : py::reinterpret_borrow<py::object>(line_rigid);
    }
    return freedom;
}

// The stored stiffnesses as they stand, None kept.
py::object line_stiffness(rt::Self a) {
    py::tuple stiffness(6);
    for (std::size_t d = 0; d < 6; ++d) stiffness[d] = rt::getattr(a.self(), directions()[d].stiffness);
    return stiffness;
}

// The placement keys that both line supports write, the extent only on a beam.
void put_placement(py::handle self, py::handle d, bool with_extent) {
    // The writes are split so that extent lands between c_sys and c_def in the dictionary's order.
    // Each key is written only when its value is not None, with enumeration members as integers.
    const When set = When::Set;
    write(self, d, {{"c_sys"_n, {}, Out::Value, set}});
    if (with_extent) write(self, d, {{"extent"_n, {}, Out::Value, set}});
    write(self, d, {{"c_def"_n, {}, Out::Value, set},
                    {"position_x1"_n, {}, Out::Raw, set},
                    {"position_x2"_n, {}, Out::Raw, set},
                    {"origin"_n, {}, Out::Value, set}});
}

// The stiffnesses both line supports write when any is set.
void put_stiffness(py::handle self, py::handle d) {
    // Read through the stiffness property, which for LineSupport is a tuple of six. The tuple is
    // written as it is, Nones included, but only when at least one value is set.
    py::object stiffness = rt::getattr(self, "stiffness"_n);
    if (any_set(stiffness)) put(d, "stiffness"_n, stiffness);
}

// As for LineSupportInit, with beam after name and extent between c_sys and c_def, matching the
// parameters of LineSupportLine.
BRIVET_SLOTS(LineSupportLineInit, self, object_id, name, beam, x, stiffness_x, function_x, y, stiffness_y, function_y,
             z, stiffness_z, function_z, rx, stiffness_rx, function_rx, ry, stiffness_ry, function_ry, rz,
             stiffness_rz, function_rz, c_sys, extent, c_def, position_x1, position_x2, origin);

// The base constructor checks and stores the directions first. Only then are _beam and extent
// stored, since extent is not part of LineSupport's constructor.
py::object line_on_beam_init(rt::Slots<LineSupportLineInit> a) {
    line_support_base<LineSupportLineInit>(a, [&](std::size_t d) { return a[function_slots<LineSupportLineInit>[d]]; });
    store(a.self(),
          {{"_beam"_n, a[LineSupportLineInit::beam]}, {"extent"_n, a[LineSupportLineInit::extent]}});
    return py::none();
}

void line_on_beam_properties(py::handle self, py::handle d) {
    // The beam is written as its object_id.
    write(self, d, {{"beam"_n, "_beam"_n, Out::Id}});
    // Read through the freedom property, so unset directions are written as RIGID's integer and
    // all six are always present.
    put(d, "freedom"_n, values_of(rt::getattr(self, "freedom"_n)));
    put_stiffness(self, d);
    // Each function_x is read through LineSupport's reader of _function_x and written as its
    // object_id, only when set.
    for (const Direction& dir : directions()) write(self, d, {{dir.function_key, {}, Out::Id, When::Set}});
    put_placement(self, d, true);
}

BRIVET_SLOTS(LineSupportSurfaceInit, self, object_id, name, edge, x, stiffness_x, y, stiffness_y, z, stiffness_z, rx,
             stiffness_rx, ry, stiffness_ry, rz, stiffness_rz, c_sys, c_def, position_x1, position_x2, origin);

// None is passed for every function, so a NONLINEAR freedom here always ends in the base
// constructor's ValueError.
py::object line_on_edge_init(rt::Slots<LineSupportSurfaceInit> a) {
    py::handle self = a.self();
    line_support_base<LineSupportSurfaceInit>(a, [](std::size_t) { return py::handle(Py_None); });
    // The edge and the positions are checked only after the base constructor has stored the
    // directions and placement.
    check_edge(a[LineSupportSurfaceInit::edge]);
    // CDef is looked up on the instance. A ValueError is raised when c_def equals CDef.ABSOLUTE
    // and position_x1 or position_x2 is missing.
    check_positions(a[LineSupportSurfaceInit::c_def], rt::getattr(rt::getattr(self, "CDef"_n), "ABSOLUTE"_n),
                    a[LineSupportSurfaceInit::position_x1], a[LineSupportSurfaceInit::position_x2]);
    // The edge is stored as given: a (plane, number) pair or an internal edge.
    rt::setattr(self, "_edge"_n, a[LineSupportSurfaceInit::edge]);
    return py::none();
}

void line_on_edge_properties(py::handle self, py::handle d) {
    // A pair is written as (plane id, number) and an internal edge as its object_id.
    write(self, d, {{"edge"_n, "_edge"_n, Out::Edge}});
    // Unlike on a beam, the stored freedoms are read directly with no RIGID default: unset ones
    // stay None, and the key is dropped when all six are unset.
    py::object freedom = per_direction(self, &Direction::freedom, true);
    if (!freedom.is_none()) put(d, "freedom"_n, freedom);
    put_stiffness(self, d);
    put_placement(self, d, false);
}

// ---------------------------------------------------------------- point supports

BRIVET_SLOTS(PointSupportInit, self, object_id, name, node, spring_type, freedom, stiffness, c_sys, default_size,
             angle);

// constraint comes through its property (always CUSTOM on PointSupport) and spring_type as its
// integer. Both are always written.
void point_support_properties(py::handle self, py::handle d) {
    write(self, d,
          {{"node"_n, "_node"_n, Out::Id}, {"constraint"_n, {}, Out::Value}, {"spring_type"_n, {}, Out::Value}});
    // The stored freedom is copied to a list, each member becomes its integer, and the result is
    // written as a tuple.
    py::object values = values_of(list_of(rt::getattr(self, "freedom"_n)));
    put(d, "freedom"_n, rt::steal(PyList_AsTuple(values.ptr())));
    // stiffness and default_size are always written as they are. angle is written only when it is
    // true, so None or an empty tuple is left out.
    write(self, d, {{"stiffness"_n},
                    {"default_size"_n},
                    {"c_sys"_n, {}, Out::Value},
                    {"angle"_n, "_angle"_n, Out::Raw, When::True}});
}

BRIVET_SLOTS(PointSupportLineInit, self, object_id, name, beam, x, stiffness_x, y, stiffness_y, z, stiffness_z, rx,
             stiffness_rx, ry, stiffness_ry, rz, stiffness_rz, default_size, c_sys, c_def, position_x, origin, repeat,
             delta_x);

py::object point_on_beam_init(rt::Slots<PointSupportLineInit> a) {
    py::handle self = a.self();
    init_object(a);
    auto freedom = [&](std::size_t d) { return a[freedom_slots<PointSupportLineInit>[d]]; };
    auto stiffness = [&](std::size_t d) { return a[stiffness_slots<PointSupportLineInit>[d]]; };
    // FLEXIBLE is looked up on the instance's Freedom. It is the only freedom here that needs a
    // stiffness, and there are no function parameters.
    py::object flexible = rt::getattr(rt::getattr(self, "Freedom"_n), "FLEXIBLE"_n);
    for (std::size_t d = 0; d < 6; ++d)
        if (stiffness(d).is_none() && rt::equal(freedom(d), flexible))
            value_error(directions()[d].stiffness_missing.c_str(), freedom(d));
    py::handle repeat = a[PointSupportLineInit::repeat];
    py::object one = py::int_(1);
    // A None repeat skips both checks. 0 or below raises, 1 needs nothing more, and 2 or above
    // needs delta_x. Example: repeat = 3 with delta_x None raises.
    if (!repeat.is_none() && rt::compare(repeat, one, Py_LT))
        rt::raise(PyExc_ValueError, "repeat must be higher than 0");
    if (!repeat.is_none() && rt::compare(repeat, one, Py_GT) && a[PointSupportLineInit::delta_x].is_none())
        rt::raise(PyExc_ValueError, "delta_x must be defined when repeat is higher than 1");
    // Everything is stored under an underscore name, and point_on_beam_properties reads those
    // names.
    rt::setattr(self, "_beam"_n, a[PointSupportLineInit::beam]);
    for (std::size_t d = 0; d < 6; ++d) rt::setattr(self, directions()[d].freedom, freedom(d));
    for (std::size_t d = 0; d < 6; ++d) rt::setattr(self, directions()[d].stiffness, stiffness(d));
    store(self, {{"_default_size"_n, a[PointSupportLineInit::default_size]},
                 {"_c_sys"_n, a[PointSupportLineInit::c_sys]},
                 {"_c_def"_n, a[PointSupportLineInit::c_def]},
                 {"_position_x"_n, a[PointSupportLineInit::position_x]},
                 {"_origin"_n, a[PointSupportLineInit::origin]},
                 {"_repeat"_n, a[PointSupportLineInit::repeat]},
                 {"_delta_x"_n, a[PointSupportLineInit::delta_x]}});
    return py::none();
}

void point_on_beam_properties(py::handle self, py::handle d) {
    write(self, d, {{"beam"_n, "_beam"_n, Out::Id}});
    // Freedoms are written as integers, and both keys are left out when all six values are None.
    py::object freedom = per_direction(self, &Direction::freedom, true);
    if (!freedom.is_none()) put(d, "freedom"_n, freedom);
    py::object stiffness = per_direction(self, &Direction::stiffness, false);
    if (!stiffness.is_none()) put(d, "stiffness"_n, stiffness);
    const When set = When::Set;
    // Each key is written only when its stored value is not None.
    write(self, d, {{"default_size"_n, "_default_size"_n, Out::Raw, set},
                    {"c_sys"_n, "_c_sys"_n, Out::Value, set},
                    {"c_def"_n, "_c_def"_n, Out::Value, set},
                    {"position_x"_n, "_position_x"_n, Out::Raw, set},
                    {"origin"_n, "_origin"_n, Out::Value, set},
                    {"repeat"_n, "_repeat"_n, Out::Raw, set},
                    {"delta_x"_n, "_delta_x"_n, Out::Raw, set}});
}

// ---------------------------------------------------------------- RigidArm

BRIVET_SLOTS(RigidArmInit, self, object_id, name, master_node, slave_node, hinge_on_master, hinge_on_slave);

// A missing name becomes "N" followed by the text form of the object id: object_id 12 gives "N12".
py::object rigid_arm_init(rt::Slots<RigidArmInit> a) {
    py::handle self = a.self();
    py::object name = py::reinterpret_borrow<py::object>(a[RigidArmInit::name]);
    if (name.is_none()) name = rt::format_text("N%U", rt::format(a[RigidArmInit::object_id]).ptr());
    // The defaulted name is what reaches SciaObject's constructor.
    init_base(self, owner_of(a), scia_object_init, {a[RigidArmInit::object_id], name});
    store(self, {{"_master_node"_n, a[RigidArmInit::master_node]},
                 {"_slave_node"_n, a[RigidArmInit::slave_node]},
                 {"hinge_on_master"_n, a[RigidArmInit::hinge_on_master]},
                 {"hinge_on_slave"_n, a[RigidArmInit::hinge_on_slave]}});
    return py::none();
}

// Both nodes are written as object ids. The hinges are always written as they are.
void rigid_arm_properties(py::handle self, py::handle d) {
    write(self, d, {{"master_node"_n, "_master_node"_n, Out::Id},
                    {"slave_node"_n, "_slave_node"_n, Out::Id},
                    {"hinge_on_master"_n},
                    {"hinge_on_slave"_n}});
}

// The freedom, stiffness and (with functions) function parameters of the
// six directions; freedoms annotated with `freedom`.
void direction_params(rt::Params& params, py::handle freedom, py::handle function) {
    // For each direction the parameters come as freedom, stiffness and then function, all
    // defaulting to None. With a None default, the float annotation converts nothing.
    const rt::Builtins& b = rt::builtins();
    for (const char* d : kDirections) {
        std::string n(d);
        params.push_back(param(d, freedom, py::none()));
        params.push_back(param(("stiffness_" + n).c_str(), b.float_, py::none()));
        // A null function handle leaves the function parameters out, as the LineSupportSurfaceInit
        // and PointSupportLineInit slots expect.
        if (function) params.push_back(param(("function_" + n).c_str(), function, py::none()));
    }
}

// The placement parameters of a line support: c_sys, extent (where given),
// c_def, position_x1, position_x2, origin.
void placement_params(rt::Params& params, py::handle csys, py::handle extent, py::handle cdef, py::handle origin) {
    // The order must match the slot lists. A null extent is skipped, which gives LineSupportInit's
    // placement.
    const rt::Builtins& b = rt::builtins();
    py::object none_ = py::none();
    params.push_back(param("c_sys", csys, none_));
    if (extent) params.push_back(param("extent", extent, none_));
    params.push_back(param("c_def", cdef, none_));
    params.push_back(param("position_x1", b.float_, none_));
    params.push_back(param("position_x2", b.float_, none_));
    params.push_back(param("origin", origin, none_));
}

// A tuple of the named members in the given order, used with rt::contains for the freedom checks.
py::object members(py::handle enumeration, std::initializer_list<const char*> names) {
    py::tuple t(names.size());
    std::size_t i = 0;
    for (const char* n : names) t[i++] = rt::getattr(enumeration, rt::interned(n));
    return t;
}

}  // namespace

// SciaObject, NonLinearFunction, Beam and Plane must already be on the module. LineSupport's body
// fills the file's module-level handles before the subclasses are defined.
void define_line_supports(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object function = m.get("NonLinearFunction");
    py::object none_ = py::none();

    // These locals are filled inside LineSupport's body and used again, by reference, in the
    // bodies of both subclasses.
    py::object freedom, csys, cdef, extent, origin, type;
    py::object line_support = rt::def_class(
        m, "LineSupport", {scia_object}, " Abstract base class of all line supports. ", [&](rt::ClassBody& c) {
            py::object constraint =
                enumeration(c, "Constraint", {{"FIXED", 0}, {"HINGED", 1}, {"SLIDING", 2}, {"CUSTOM", 3}});
            line_custom = constant(constraint, "CUSTOM"_n);
            type = enumeration(c, "Type", {{"LINE", 0}, {"FOUNDATION_STRIP", 1}, {"WALL", 2}});
            line_type_line = constant(type, "LINE"_n);
            freedom = enumeration(c, "Freedom",
                                  {{"FREE", 0},
                                   {"RIGID", 1},
                                   {"FLEXIBLE", 2},
                                   {"RIGID_PRESS_ONLY", 3},
                                   {"RIGID_TENSION_ONLY", 4},
                                   {"FLEXIBLE_PRESS_ONLY", 5},
                                   {"FLEXIBLE_TENSION_ONLY", 6},
                                   {"NONLINEAR", 7}});
            // Released so the tuples live for the process, like the constants beside them.
            rotation_freedoms = members(freedom, {"FREE", "RIGID", "FLEXIBLE", "NONLINEAR"}).release();
            stiffness_needed =
                members(freedom, {"FLEXIBLE", "FLEXIBLE_PRESS_ONLY", "FLEXIBLE_TENSION_ONLY", "NONLINEAR"}).release();
            line_nonlinear = constant(freedom, "NONLINEAR"_n);
            line_rigid = constant(freedom, "RIGID"_n);
            csys = csys_enum(c);
            cdef = cdef_enum(c, Along::Beam);
            extent = enumeration(c, "Extent",
                                 {{"FULL", 0, "support across the full length"}, {"SPAN", 1, "support across a span"}});
            origin = origin_enum(c, Along::Beam);

            rt::Params params{id_param(), name_param()};
            direction_params(params, freedom, function);
            placement_params(params, csys, py::handle(), cdef, origin);
            // Declared abstract. Its body is base_body over store_line_support, the same function
            // the subclasses call through init_base.
            c.method("__init__", std::move(params), base_body<LineSupportInit>(store_line_support)).abstract();

            py::object freedom_text = text("LineSupport.Freedom");
            py::object optional_float = rt::subscript(t.Optional, {b.float_});
            // Every line support reports the constraint CUSTOM.
            c.property("constraint", [](const rt::Args&) { return py::reinterpret_borrow<py::object>(line_custom); })
                .returns(text("LineSupport.Constraint"));
            c.property("freedom", line_freedom)
                .returns(rt::subscript(t.Tuple, {freedom_text, freedom_text, freedom_text, freedom_text,
                                                 freedom_text, freedom_text}));
            c.property("stiffness", line_stiffness)
                .returns(rt::subscript(t.Tuple, {optional_float, optional_float, optional_float, optional_float,
                                                 optional_float, optional_float}));
            py::object optional_function = rt::subscript(t.Optional, {function});
            // A reader function_x.. for each _function_x, annotated Optional[NonLinearFunction].
            // line_on_beam_properties reads the function keys through these.
            for (const Direction& dir : directions()) {
                std::string key = py::str(dir.function_key).cast<std::string>();
                reader(c, key.c_str(), dir.function, optional_function);
            }
        });
    // Recorded before the subclasses are declared, so their constructors can call LineSupport's
    // body directly.
    set_base(line_support_init, line_support, store_line_support);

    py::object beam = m.get("Beam");
    rt::def_class(m, "LineSupportLine", {line_support}, nullptr, [&](rt::ClassBody& c) {
        rt::Params params{id_param(), name_param(), param("beam", beam)};
        direction_params(params, freedom, function);
        placement_params(params, csys, extent, cdef, origin);
        c.method("__init__", std::move(params), line_on_beam_init)
            .doc(factory("create_line_support_on_beam").c_str());
        reader(c, "beam", "_beam"_n, beam);
        // spring_type is always Type.LINE.
        c.property("spring_type", [](const rt::Args&) { return py::reinterpret_borrow<py::object>(line_type_line); })
            .returns(type);
        properties(c, line_on_beam_properties);
    });

    py::object plane = m.get("Plane");
    rt::def_class(m, "LineSupportSurface", {line_support}, nullptr, [&](rt::ClassBody& c) {
        // The edge is annotated Union[Tuple[Plane, int], "InternalEdge"].
        rt::Params params{id_param(), name_param(), param("edge", edge_annotation(plane))};
        direction_params(params, freedom, py::handle());
        placement_params(params, csys, py::handle(), cdef, origin);
        c.method("__init__", std::move(params), line_on_edge_init)
            .doc(factory("create_line_support_on_plane").c_str());
        // The plane property reads the plane of the edge stored in _edge.
        edge_plane_reader(c, plane);
        properties(c, line_on_edge_properties);
    });
}

void define_point_supports(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object node = m.get("Node");
    py::object beam = m.get("Beam");
    py::object none_ = py::none();

    // PointSupport declares its own Constraint, Type, Freedom and CSys enumerations, unrelated to
    // LineSupport's.
    rt::def_class(m, "PointSupport", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        enumeration(c, "Constraint", {{"FIXED", 0}, {"HINGED", 1}, {"SLIDING", 2}, {"CUSTOM", 3}});
        py::object type = enumeration(c, "Type", {{"STANDARD", 0}, {"PAD_FOUNDATION", 1}, {"COLUMN", 2}});
        py::object freedom = freedom_enum(c);
        py::object csys = csys_enum(c);
        // default_size defaults to 0.2, a default that is not None, so its float annotation
        // converts the argument. angle defaults to None.
        c.method("__init__",
                 {id_param(), name_param(), param("node", node), param("spring_type", type),
                  param("freedom", rt::subscript(t.Tuple, {freedom, freedom, freedom, freedom, freedom, freedom})),
                  param("stiffness",
                        rt::subscript(t.Tuple, {b.float_, b.float_, b.float_, b.float_, b.float_, b.float_})),
                  param("c_sys", csys), param("default_size", b.float_, py::float_(0.2)),
                  param("angle", rt::subscript(t.Tuple, {b.float_, b.float_, b.float_}), none_)},
                 keeping<init_object<PointSupportInit>>({{"_node"_n, PointSupportInit::node},
                             {"spring_type"_n, PointSupportInit::spring_type},
                             {"freedom"_n, PointSupportInit::freedom},
                             {"stiffness"_n, PointSupportInit::stiffness},
                             {"default_size"_n, PointSupportInit::default_size},
                             {"c_sys"_n, PointSupportInit::c_sys},
                             {"_angle"_n, PointSupportInit::angle}}))
            .doc(factory("create_point_support").c_str());
        reader(c, "node", "_node"_n, node);
        // The constraint is looked up through the instance on each read and is always
        // Constraint.CUSTOM.
        c.property("constraint", [](rt::Self a) {
                       return rt::getattr(rt::getattr(a.self(), "Constraint"_n), "CUSTOM"_n);
                   })
            .returns(text("PointSupport.Constraint"));
        properties(c, point_support_properties);
    });

    // The enumerations are declared in the body, and the parameters below name them as text.
    rt::def_class(m, "PointSupportLine", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        freedom_enum(c);
        csys_enum(c);
        cdef_enum(c, Along::Beam);
        origin_enum(c, Along::Beam);
        rt::Params params{id_param(), name_param(), param("beam", beam)};
        // No function parameters, so the slots go straight from each stiffness to the next
        // freedom, matching PointSupportLineInit.
        direction_params(params, text("PointSupportLine.Freedom"), py::handle());
        params.push_back(param("default_size", b.float_, none_));
        params.push_back(param("c_sys", text("PointSupportLine.CSys"), none_));
        params.push_back(param("c_def", text("PointSupportLine.CDef"), none_));
        params.push_back(param("position_x", b.float_, none_));
        params.push_back(param("origin", text("PointSupportLine.Origin"), none_));
        // repeat is an int defaulting to None. point_on_beam_init checks its range against 1.
        params.push_back(param("repeat", b.int_, none_));
        params.push_back(param("delta_x", b.float_, none_));
        c.method("__init__", std::move(params), point_on_beam_init)
            .doc(factory("create_point_support_on_beam").c_str());
        properties(c, point_on_beam_properties);
    });

    // name_param may be given None here, and rigid_arm_init then makes a name from the object id.
    rt::def_class(m, "RigidArm", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("master_node", node), param("slave_node", node),
                  param("hinge_on_master", b.bool_), param("hinge_on_slave", b.bool_)},
                 rigid_arm_init)
            .doc(factory("create_rigid_arm").c_str());
        reader(c, "master_node", "_master_node"_n, node);
        reader(c, "slave_node", "_slave_node"_n, node);
        properties(c, rigid_arm_properties);
    });
}

}  // namespace brivet::scia
