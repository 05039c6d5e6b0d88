// The interfaces of lines with their members, of domains and of node
// supports, which find their member among the line interface's members.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// ------------------------------------------------------------ lines

// The parameters of a line's arc when it has none, and of its (unused) ellipse.
py::object zero_arc() {
    return record({{"Center"_n, zero_point()}, {"NormalVector"_n, zero_point()}, {"Alfa"_n, zero_float()}});
}

py::object zero_ellipse() {
    py::handle zero = zero_float();
    return record({{"Center"_n, zero_point()},
                   {"NormalVector"_n, zero_point()},
                   {"Alfa"_n, zero},
                   {"Ratio"_n, zero},
                   {"StartAlfa"_n, zero},
                   {"EndAlfa"_n, zero}});
}

// Runs the base class __init__ first, then gives the instance an empty _members dict;
// define_as_beam fills it, keyed by line id, with the member objects it creates.
py::object line_interface_init(rt::Self a) {
    rt::call_method(rt::super(a), "__init__"_n);
    rt::setattr(a.self(), "_members"_n, py::dict());
    return py::none();
}

BRIVET_SLOTS(CreateLine, self, start_node, end_node, circle_arc);

// Builds an Add instruction for one line and hands it to create_counted with the line type. The
// extra attributes store the node objects themselves as _node1 and _node2, not their ids, and
// find_node_member later reads these to match nodes.
py::object create_line(rt::Slots<CreateLine> a) {
    py::handle self = a.self(), start_node = a[CreateLine::start_node], end_node = a[CreateLine::end_node],
               circle_arc = a[CreateLine::circle_arc];
    // Any falsy circle_arc, including the default None, gives a straight line. For example,
    // circle_arc=None gives GeomType 0 and the CircleArc entry from zero_arc().
    bool arc = rt::truthy(circle_arc);
    py::object start = id_of(start_node);
    py::object end = id_of(end_node);
    py::object geom_type = py::int_(arc ? 1 : 0);
    // A given arc supplies its own record through its _serialize method. Otherwise zero_arc fills
    // the slot, so GeomData carries a CircleArc entry in both cases.
    py::object circle = arc ? rt::call_method(circle_arc, "_serialize"_n) : zero_arc();
    // The EllipseArc entry is always the zero record, because this code only ever produces
    // GeomType 0 or 1.
    py::object geometry = record({{"CircleArc"_n, circle}, {"EllipseArc"_n, zero_ellipse()}});
    py::object parameters = record(
        {{"StartNode"_n, start}, {"EndNode"_n, end}, {"GeomType"_n, geom_type}, {"GeomData"_n, geometry}});
    return create_counted(self, "Add"_n, parameters, refs().line,
                          {{"_interface"_n, self}, {"_node1"_n, start_node}, {"_node2"_n, end_node}});
}

BRIVET_SLOTS(DefineAsBeam, self, line, material, css_start, css_end, local_z_reference);

// Queues a DefineAsBeam function, then creates a member object whose _id is the line's id and
// records it in self._members under that id. A second call for the same line replaces the earlier
// dict entry. When local_z_reference is given, _set_reference and its type check run before
// DefineAsBeam is added.
py::object define_as_beam(rt::Slots<DefineAsBeam> a) {
    py::handle self = a.self(), line = a[DefineAsBeam::line], material = a[DefineAsBeam::material],
               css_start = a[DefineAsBeam::css_start], css_end = a[DefineAsBeam::css_end],
               local_z = a[DefineAsBeam::local_z_reference];
    py::object material_id = id_of(material);
    py::object start_id = id_of(css_start);
    // A falsy css_end, including the default None, reuses the start id. So a beam given only
    // css_start gets equal StartCrossSectionIndex and EndCrossSectionIndex.
    py::object end_id = rt::truthy(css_end) ? id_of(css_end) : start_id;
    py::object line_id = id_of(line);
    py::object parameters = record({{"MaterialIndex"_n, material_id},
                                    {"StartCrossSectionIndex"_n, start_id},
                                    {"EndCrossSectionIndex"_n, end_id},
                                    {"StartEccentricity"_n, zero_point()},
                                    {"EndEccentricity"_n, zero_point()},
                                    {"LineIndex"_n, line_id}});
    // This goes through the method name on self, so the reference is checked by set_reference and
    // queued there as a separate Reference property.
    if (rt::truthy(local_z)) rt::call_method(self, "_set_reference"_n, {line, local_z});
    add_function(instructions_of(self), "DefineAsBeam"_n, parameters);
    py::object member =
        new_object(refs().member, {{"_id"_n, line_id}, {"_line"_n, line}, {"_type"_n, refs().beam}});
    // PyObject_SetItem returns a negative value and leaves a Python exception pending on failure.
    // throw_current passes that exception on instead of returning a member that was never stored.
    if (PyObject_SetItem(rt::getattr(self, "_members"_n).ptr(), line_id.ptr(), member.ptr()) < 0)
        rt::throw_current();
    return member;
}

BRIVET_SLOTS(SplitByNumber, self, line, n);

// Queues a SplitByN function carrying n exactly as the caller gave it, together with the line's
// id. Nothing is returned to the caller.
py::object split_by_number(rt::Slots<SplitByNumber> a) {
    py::object parameters = record({{"N"_n, a[SplitByNumber::n]}, {"LineIndex"_n, id_of(a[SplitByNumber::line])}});
    add_function(instructions_of(a.self()), "SplitByN"_n, parameters);
    return py::none();
}

BRIVET_SLOTS(SetReference, self, line, reference);

// Accepts only instances of the reference_vector type and raises a model error for anything else.
// The check comes before any id lookup. The reference is queued as a property, not as a function.
py::object set_reference(rt::Slots<SetReference> a) {
    if (!rt::is_instance(a[SetReference::reference], refs().reference_vector))
        model_error("reference must be of type 'vector'");
    py::object reference_id = id_of(a[SetReference::reference]);
    py::object parameters = record({{"ReferenceIndex"_n, reference_id}, {"LineIndex"_n, id_of(a[SetReference::line])}});
    add_property(instructions_of(a.self()), "Reference"_n, parameters);
    return py::none();
}

// ------------------------------------------------------------ domains

BRIVET_SLOTS(CreateDomain, self, lines, surface_type, thickness, material);

// Queues an Add instruction for a domain bounded by the given lines. The lines keep their given
// order in LineIds. Material, thickness and surface type come from the caller. The reference ids,
// the nonlinearity, the foundation, the resistance and Characteristics are always zeros.
py::object create_domain(rt::Slots<CreateDomain> a) {
    py::handle self = a.self(), lines = a[CreateDomain::lines],
               surface_type = a[CreateDomain::surface_type], thickness = a[CreateDomain::thickness],
               material = a[CreateDomain::material];
    py::list line_ids = ids_of(lines);
    // The SurfaceType enum member is sent by its value, not as the member object.
    py::object type = value_of(surface_type);
    py::object material_id = id_of(material);
    // One int 0 is shared by every zero-valued field of the surface record.
    py::object zero = py::int_(0);
    py::object surface = record({{"Thickness"_n, thickness},
                                 {"SurfaceType"_n, type},
                                 {"RefZId"_n, zero},
                                 {"RefXId"_n, zero},
                                 {"MaterialId"_n, material_id},
                                 {"ElasticFoundation"_n, zero_point()},
                                 {"NonLinearity"_n, record({{"x"_n, zero}, {"y"_n, zero}, {"z"_n, zero}})},
                                 {"Resistance"_n, zero_point()},
                                 {"Characteristics"_n, zero}});
    py::object parameters = record({{"LineIds"_n, line_ids}, {"SurfaceAttr"_n, surface}});
    return create_counted(self, "Add"_n, parameters, refs().domain, {{"_interface"_n, self}});
}

BRIVET_SLOTS(GenerateMesh, self, domains, mesh_geometry, mesh_size, mesh_type, fit_to_point_loads, fit_to_line_loads,
             fit_to_surface_loads, quad_mesh_quality);

// Validates quad_mesh_quality, turns each optional fit-to-load float into a flag and value pair,
// and queues GenerateMeshOnSelectedDomains with the mesh record and the domain ids. The mesh_type
// and mesh_geometry enum members are sent as their values.
py::object generate_mesh(rt::Slots<GenerateMesh> a) {
    py::handle quality = a[GenerateMesh::quad_mesh_quality];
    // Both bounds are inclusive. For example, 0 fails the first comparison, 7 fails the second,
    // and the default 2 passes.
    if (!rt::compare(py::int_(1), quality, Py_LE) || !rt::compare(quality, py::int_(6), Py_LE))
        model_error("'quad_mesh_quality' must be in range 1-6");
    py::object mesh_type = value_of(a[GenerateMesh::mesh_type]);
    const py::handle given_fits[3] = {a[GenerateMesh::fit_to_point_loads], a[GenerateMesh::fit_to_line_loads],
                                      a[GenerateMesh::fit_to_surface_loads]};
    // For each of point, line and surface loads, column 0 is the IsFitTo flag and column 1 the
    // FitTo value.
    py::object fits[3][2];
    for (int i = 0; i < 3; ++i) {
        py::handle fit = given_fits[i];
        // Only None clears the flag. For example, fit_to_line_loads=0.0 still sets IsFitToLineLoad
        // to 1.
        fits[i][0] = py::int_(fit.is_none() ? 0 : 1);
        // A falsy value (None or 0.0) is replaced by zero_float. The borrow makes fits own a
        // reference to whichever handle is chosen.
        fits[i][1] = py::reinterpret_borrow<py::object>(rt::truthy(fit) ? fit : zero_float());
    }
    py::object geometry = value_of(a[GenerateMesh::mesh_geometry]);
    py::object mesh = record({{"MeshSize"_n, a[GenerateMesh::mesh_size]},
                              {"MeshType"_n, mesh_type},
                              {"IsFitToPointLoad"_n, fits[0][0]},
                              {"FitToPointLoadValue"_n, fits[0][1]},
                              {"IsFitToLineLoad"_n, fits[1][0]},
                              {"FitToLineLoadValue"_n, fits[1][1]},
                              {"IsFitToSurfaceLoad"_n, fits[2][0]},
                              {"FitToSurfaceLoadValue"_n, fits[2][1]},
                              {"MeshGeometryType"_n, geometry},
                              {"QuadMeshQuality"_n, quality}});
    py::list domain_ids = ids_of(a[GenerateMesh::domains]);
    add_function(instructions_of(a.self()), "GenerateMeshOnSelectedDomains"_n,
                 record({{"MeshParameters"_n, mesh}, {"DomainIds"_n, domain_ids}}));
    return py::none();
}

// The members of Domain.EccentricityType that need values, read at load.
struct EccentricityTypes {
    // Filled once in define_member_interfaces from Domain.EccentricityType's CONSTANT, ONE_WAY and
    // TWO_WAY. The struct is copied into the set_eccentricity binding, so later calls compare
    // against these same handles.
    py::handle constant, one_way, two_way;
};

// Compares with rt::equal and stops at the first match. An empty list yields false.
bool is_one_of(py::handle value, std::initializer_list<py::handle> members) {
    for (py::handle member : members)
        if (rt::equal(value, member)) return true;
    return false;
}

BRIVET_SLOTS(SetEccentricity, self, domain, eccentricity_type, ecc_1, p1, ecc_2, p2, ecc_3, p3);

// Checks that the eccentricity type has the arguments it needs, then queues SetExcentricity. The
// requirements add up: CONSTANT needs ecc_1; ONE_WAY needs ecc_1, ecc_2, p1 and p2; TWO_WAY needs
// all six. Any other type needs none. Unneeded or unset values are sent as zeros, and GroupID is
// always 0.
py::object set_eccentricity(rt::Slots<SetEccentricity> a, const EccentricityTypes& types) {
    py::handle type = a[SetEccentricity::eccentricity_type];
    // Only None counts as missing, so an explicit 0.0 passes and is later sent as zero_float. The
    // message names the enum member through its name attribute. For example, ONE_WAY with p1=None
    // reports p1.
    auto require = [&](SetEccentricity::Slot slot, const char* name) {
        if (!a[slot].is_none()) return;
        py::str member_name = rt::format(rt::getattr(type, "name"_n));
        model_error(rt::format_text("'%s' must be set for eccentricity_type = %U", name, member_name.ptr()));
    };
    // The checks run in slot order and stop at the first missing argument, so TWO_WAY with both
    // ecc_1 and p3 unset reports only ecc_1.
    if (is_one_of(type, {types.constant, types.one_way, types.two_way})) require(SetEccentricity::ecc_1, "ecc_1");
    if (is_one_of(type, {types.one_way, types.two_way})) {
        require(SetEccentricity::ecc_2, "ecc_2");
        require(SetEccentricity::p1, "p1");
        require(SetEccentricity::p2, "p2");
    }
    if (is_one_of(type, {types.two_way})) {
        require(SetEccentricity::ecc_3, "ecc_3");
        require(SetEccentricity::p3, "p3");
    }
    py::object index = id_of(a[SetEccentricity::domain]);
    py::object type_value = value_of(type);
    auto eccentricity = [&](SetEccentricity::Slot slot) {
        // A falsy eccentricity becomes zero_float, so exc1 to exc3 always hold a float handle.
        return py::reinterpret_borrow<py::object>(rt::truthy(a[slot]) ? a[slot] : zero_float());
    };
    auto position = [&](SetEccentricity::Slot slot) {
        // A falsy point becomes zero_point. Otherwise the given triple is converted into an x, y,
        // z record.
        return rt::truthy(a[slot]) ? triple_record(a[slot]) : zero_point();
    };
    py::object exc1 = eccentricity(SetEccentricity::ecc_1), exc2 = eccentricity(SetEccentricity::ecc_2),
               exc3 = eccentricity(SetEccentricity::ecc_3);
    py::object p1 = position(SetEccentricity::p1), p2 = position(SetEccentricity::p2),
               p3 = position(SetEccentricity::p3);
    py::object values = record({{"ExcentricityType"_n, type_value},
                                {"exc1"_n, exc1},
                                {"exc2"_n, exc2},
                                {"exc3"_n, exc3},
                                {"P1"_n, p1},
                                {"P2"_n, p2},
                                {"P3"_n, p3},
                                {"GroupID"_n, py::int_(0)}});
    add_function(instructions_of(a.self()), "SetExcentricity"_n,
                 record({{"Index"_n, index}, {"DomainExcentricity"_n, values}}));
    return py::none();
}

// ------------------------------------------------------------ node supports

BRIVET_SLOTS(NodeSupportInterfaceInit, self, lines);

// Runs the base class __init__, then stores the given line interface as _lines. find_node_member
// needs _lines to reach the members.
py::object node_support_interface_init(rt::Slots<NodeSupportInterfaceInit> a) {
    rt::call_method(rt::super(a), "__init__"_n);
    rt::setattr(a.self(), "_lines"_n, a[NodeSupportInterfaceInit::lines]);
    return py::none();
}

// entry == node as list.count compares: identity first, then the objects'
// own equality (model objects define none, so most pairs end at the first test).
bool matches(PyObject* entry, PyObject* node) {
    // An identical object matches at once, which is the common case, since lines keep the node
    // objects they were created with.
    if (entry == node) return true;
    richcmpfunc plain = PyBaseObject_Type.tp_richcompare;
    // When neither type overrides rich comparison, == falls back to identity, which has already
    // failed. Returning false here gives the same answer without calling into Python.
    if (Py_TYPE(entry)->tp_richcompare == plain && Py_TYPE(node)->tp_richcompare == plain) return false;
    int equal = PyObject_RichCompareBool(entry, node, Py_EQ);
    // A negative result means the entry's __eq__ raised. That exception is passed on rather than
    // treated as no match.
    if (equal < 0) rt::throw_current();
    return equal == 1;
}

// The one member whose line starts or ends at the node: the end points of
// the members in table order, counted in one pass.
BRIVET_SLOTS(FindNodeMember, self, node);

// Checks both end nodes of every member's line against the node. count tallies every matching end,
// and found keeps the member of the first match. A node shared by two beams gives count 2, as does
// a line whose two ends are the same node. Both cases are rejected.
py::object find_node_member(rt::Slots<FindNodeMember> a) {
    py::handle node = a[FindNodeMember::node];
    py::object members = members_of(rt::getattr(a.self(), "_lines"_n));
    std::size_t count = 0;
    py::object found;
    rt::for_each(members, [&](py::handle member) {
        py::object line = rt::getattr(member, "_line"_n);
        for (py::handle end_name : {"_node1"_n, "_node2"_n}) {
            py::object end = rt::getattr(line, end_name);
            // The post-increment test is true only for the first match, so later matches raise the
            // count but never replace found.
            if (matches(end.ptr(), node.ptr()) && count++ == 0) found = py::reinterpret_borrow<py::object>(member);
        }
    });
    if (count == 0) model_error("node is not part of a member (line)");
    if (count > 1) model_error("cannot create a nodal support on a node that is part of 2 or more members");
    return found;
}

BRIVET_SLOTS(CreateNodeSupport, self, node, stiffness_x, stiffness_y, stiffness_z, stiffness_xx, stiffness_yy,
             stiffness_zz, resistance_x, resistance_y, resistance_z, resistance_xx, resistance_yy, resistance_zz,
             non_linearity_x, non_linearity_y, non_linearity_z, non_linearity_xx, non_linearity_yy, non_linearity_zz);

// Resolves the single member at the node and requires its _type to be beam or rib. It then builds
// the three six-axis dicts and queues AddNodalBeamRelative with the node's id and the member's id.
// The member was created with the line's id as its _id.
py::object create_node_support(rt::Slots<CreateNodeSupport> a) {
    py::handle self = a.self(), node = a[CreateNodeSupport::node];
    py::object member = rt::call_method(self, "_find_node_member"_n, {node});
    py::object type = rt::getattr(member, "_type"_n);
    if (rt::compare(type, refs().beam, Py_NE) && rt::compare(type, refs().rib, Py_NE))
        model_error("node is not part of a member of one of following types: (beam, rib)");
    // Six keys in the same x to zz order as the argument lists below, because six pairs the i-th
    // argument with axes[i].
    static const py::handle axes[] = {"x"_n, "y"_n, "z"_n, "xx"_n, "yy"_n, "zz"_n};
    // {"x": ..., ..., "zz": ...} of six arguments, or of their values.
    auto six = [&](std::initializer_list<py::handle> given, bool values) {
        // PyDict_New returns a new reference, and steal hands that ownership to result rather than
        // adding another.
        py::object result = rt::steal(PyDict_New());
        std::size_t i = 0;
        for (py::handle argument : given) {
            // With values set, each argument is sent as its enum value, which is how the
            // non_linearity members are passed. Stiffnesses and resistances go through unchanged.
            py::object value = values ? value_of(argument) : py::reinterpret_borrow<py::object>(argument);
            rt::put(result, axes[i++], value);
        }
        return result;
    };
    py::object stiffnesses = six(
        {a[CreateNodeSupport::stiffness_x], a[CreateNodeSupport::stiffness_y], a[CreateNodeSupport::stiffness_z],
         a[CreateNodeSupport::stiffness_xx], a[CreateNodeSupport::stiffness_yy], a[CreateNodeSupport::stiffness_zz]},
        false);
    py::object non_linearity = six({a[CreateNodeSupport::non_linearity_x], a[CreateNodeSupport::non_linearity_y],
                                    a[CreateNodeSupport::non_linearity_z], a[CreateNodeSupport::non_linearity_xx],
                                    a[CreateNodeSupport::non_linearity_yy], a[CreateNodeSupport::non_linearity_zz]},
                                   true);
    py::object resistances = six(
        {a[CreateNodeSupport::resistance_x], a[CreateNodeSupport::resistance_y], a[CreateNodeSupport::resistance_z],
         a[CreateNodeSupport::resistance_xx], a[CreateNodeSupport::resistance_yy], a[CreateNodeSupport::resistance_zz]},
        false);
    py::object node_id = id_of(node);
    py::object beam_id = id_of(member);
    py::object parameters = record({{"Stiffnesses"_n, stiffnesses},
                                    {"NonLinearity"_n, non_linearity},
                                    {"Resistances"_n, resistances},
                                    {"NodeId"_n, node_id},
                                    {"BeamId"_n, beam_id}});
    return create_counted(self, "AddNodalBeamRelative"_n, parameters, refs().node_support);
}

// Attached to create_relative_to_member. Its parameters follow the order that
// define_member_interfaces builds: node, then stiffness and resistance for each axis, then
// non_linearity.
const char* const kNodeSupportDoc =
    "Create a nodal support, relative to the local coordinate system of the member at the node.\n\n"
    ":param node: node to create the support on; it must be an end point of exactly one member of type beam or rib.\n"
    ":param stiffness_x: translational stiffness [kN/m] in local x-direction (default: 0.0).\n"
    ":param stiffness_y: translational stiffness [kN/m] in local y-direction (default: 0.0).\n"
    ":param stiffness_z: translational stiffness [kN/m] in local z-direction (default: 0.0).\n"
    ":param stiffness_xx: rotational stiffness [kNm/rad] around local x-axis (default: 0.0).\n"
    ":param stiffness_yy: rotational stiffness [kNm/rad] around local y-axis (default: 0.0).\n"
    ":param stiffness_zz: rotational stiffness [kNm/rad] around local z-axis (default: 0.0).\n"
    ":param resistance_x: translational resistance [kN/m] in local x-direction (default: 0.0).\n"
    ":param resistance_y: translational resistance [kN/m] in local y-direction (default: 0.0).\n"
    ":param resistance_z: translational resistance [kN/m] in local z-direction (default: 0.0).\n"
    ":param resistance_xx: rotational resistance [kNm/m] around local x-axis (default: 0.0).\n"
    ":param resistance_yy: rotational resistance [kNm/m] around local y-axis (default: 0.0).\n"
    ":param resistance_zz: rotational resistance [kNm/m] around local z-axis (default: 0.0).\n"
    ":param non_linearity_x: translational non-linear behaviour in local x-direction (default: linear).\n"
    ":param non_linearity_y: translational non-linear behaviour in local y-direction (default: linear).\n"
    ":param non_linearity_z: translational non-linear behaviour in local z-direction (default: linear).\n"
    ":param non_linearity_xx: rotational non-linear behaviour around local x-axis (default: linear).\n"
    ":param non_linearity_yy: rotational non-linear behaviour around local y-axis (default: linear).\n"
    ":param non_linearity_zz: rotational non-linear behaviour around local z-axis (default: linear).";

}  // namespace

// Defines LineInterface, DomainInterface and NodeSupportInterface on m, each derived from the
// module's _Interface. LineInterface is defined first because its class object annotates
// NodeSupportInterface's lines argument.
void define_member_interfaces(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& builtin = rt::builtins();
    Refs& r = refs();
    py::object none = py::none();
    py::object base = m.get("_Interface");
    py::object line = held(r.line), node = held(r.node), domain = held(r.domain), material = held(r.material);
    py::object cross_section = held(r.cross_section), member = held(r.member), node_support = held(r.node_support);
    py::object list = m.get("List");

    // The class object is kept in lines so that NodeSupportInterface.__init__ can use it as the
    // annotation for its lines argument.
    py::object lines = rt::def_class(m, "LineInterface", {base}, interface_doc("lines").c_str(), [&](rt::ClassBody& c) {
        define_container(c, line);
        c.method("__init__", {}, line_interface_init).returns(py::none());
        // circle_arc defaults to None, which create_line turns into a straight line.
        c.method("create",
                 {rt::arg("start_node").annot(node), rt::arg("end_node").annot(node),
                  rt::arg("circle_arc", none).annot(m.get("CircleArc"))},
                 create_line)
            .doc("Create a line between a start node and an end node.\n\n"
                 ":param start_node: start node of the line.\n"
                 ":param end_node: end node of the line.\n"
                 ":param circle_arc: circular arc between the start and end node (default: None, a straight line).")
            .returns(line);
        // css_end defaults to None, meaning the start cross-section is reused. local_z_reference
        // is keyword-only and defaults to None, in which case no Reference property is queued.
        c.method("define_as_beam",
                 {rt::arg("line").annot(line), rt::arg("material").annot(material),
                  rt::arg("css_start").annot(cross_section), rt::arg("css_end", none).annot(cross_section),
                  rt::kwonly("local_z_reference", none).annot(m.get("Reference"))},
                 define_as_beam)
            .doc("Define a line as a beam.\n\n"
                 ":param line: the line to define as a beam.\n"
                 ":param material: material of the beam.\n"
                 ":param css_start: cross-section at the start node.\n"
                 ":param css_end: cross-section at the end node (default: equal to css_start).\n"
                 ":param local_z_reference: reference for the local z-axis of the beam, which must be a reference\n"
                 "    vector (default: automatic).")
            .returns(member);
        c.method("split_by_number", {rt::arg("line").annot(line), rt::arg("n").annot(builtin.int_)},
                 split_by_number)
            .doc("Split a line into n equal parts.\n\n"
                 ":param line: the line to split.\n"
                 ":param n: number of parts after the split.")
            .returns(py::none());
        // Registered as a method so that define_as_beam can reach it through self.
        c.method("_set_reference", {rt::arg("line").annot(line), rt::arg("reference").annot(m.get("Reference"))},
                 set_reference)
            .returns(py::none());
    });

    // The enum members are read once here, at class definition, not on each call.
    py::object eccentricity = rt::getattr(domain, "EccentricityType");
    EccentricityTypes types{keep(rt::getattr(eccentricity, "CONSTANT")), keep(rt::getattr(eccentricity, "ONE_WAY")),
                            keep(rt::getattr(eccentricity, "TWO_WAY"))};
    rt::def_class(m, "DomainInterface", {base}, interface_doc("domains").c_str(), [&](rt::ClassBody& c) {
        define_container(c, domain);
        c.method("create",
                 {rt::arg("lines").annot(rt::subscript(list, {line})),
                  rt::kwonly("surface_type").annot(rt::getattr(domain, "SurfaceType")),
                  rt::kwonly("thickness").annot(builtin.float_).as_float(), rt::kwonly("material").annot(material)},
                 create_domain)
            .doc("Create a domain (surface) from lines, which must form a closed loop.\n\n"
                 ":param lines: the lines that bound the domain.\n"
                 ":param surface_type: finite element surface type.\n"
                 ":param thickness: thickness [m] of the surface.\n"
                 ":param material: material of the surface.")
            .returns(domain);
        py::object mesh_type = rt::getattr(domain, "MeshType");
        // mesh_type defaults to MeshType.UNIFORM, and quad_mesh_quality defaults to 2, which lies
        // inside the 1 to 6 range that generate_mesh enforces. The three fit values default to
        // None, meaning no fit.
        c.method("generate_mesh_on_domains",
                 {rt::arg("domains").annot(rt::subscript(list, {domain})),
                  rt::arg("mesh_geometry").annot(rt::getattr(domain, "MeshGeometry")),
                  rt::arg("mesh_size").annot(builtin.float_).as_float(),
                  rt::kwonly("mesh_type", rt::getattr(mesh_type, "UNIFORM")).annot(mesh_type),
                  rt::kwonly("fit_to_point_loads", none).annot(builtin.float_),
                  rt::kwonly("fit_to_line_loads", none).annot(builtin.float_),
                  rt::kwonly("fit_to_surface_loads", none).annot(builtin.float_),
                  rt::kwonly("quad_mesh_quality", py::int_(2)).annot(builtin.int_)},
                 generate_mesh)
            .doc((std::string("Generate a mesh on one or more domains.\n\n"
                              ":param domains: domains to generate the mesh on.\n") +
                  kMeshParametersDoc)
                     .c_str())
            .returns(py::none());
        // The binding copies types by value, so each call receives the three members read at
        // definition.
        c.method("set_eccentricity",
                 {rt::arg("domain").annot(domain), rt::arg("eccentricity_type").annot(eccentricity),
                  rt::kwonly("ecc_1", none).annot(builtin.float_), rt::kwonly("p1", none).annot(t.triple),
                  rt::kwonly("ecc_2", none).annot(builtin.float_), rt::kwonly("p2", none).annot(t.triple),
                  rt::kwonly("ecc_3", none).annot(builtin.float_), rt::kwonly("p3", none).annot(t.triple)},
                 [types](rt::Slots<SetEccentricity> a) { return set_eccentricity(a, types); })
            .doc((std::string("Set the eccentricity of a domain.\n\n"
                              ":param domain: the domain to set the eccentricity of.\n") +
                  kEccentricityParametersDoc)
                     .c_str())
            .returns(py::none());
    });

    // The NonLinearity enum comes from the line support class, the same one LineSupportInterface
    // uses. LINEAR is the default for every axis.
    py::object non_linearity = rt::getattr(held(r.line_support), "NonLinearity");
    py::object linear = rt::getattr(non_linearity, "LINEAR");
    py::object float_zero = py::float_(0.0);
    rt::def_class(m, "NodeSupportInterface", {base}, interface_doc("node_supports").c_str(), [&](rt::ClassBody& c) {
        define_container(c, node_support);
        c.method("__init__", {rt::arg("lines").annot(lines)},
                 node_support_interface_init);
        c.method("_find_node_member", {rt::arg("node").annot(node)}, find_node_member)
            .returns(member);
        // node is the only positional argument. The loops then add stiffness_x to stiffness_zz,
        // resistance_x to resistance_zz, and finally non_linearity_x to non_linearity_zz, all
        // keyword-only, in the same order as the CreateNodeSupport slots. Stiffness and resistance
        // default to 0.0.
        rt::Params params{rt::arg("node").annot(node)};
        for (const char* group : {"stiffness", "resistance"})
            for (const char* axis : {"x", "y", "z", "xx", "yy", "zz"})
                params.push_back(
                    rt::kwonly(std::string(group) + "_" + axis, float_zero).annot(builtin.float_).as_float());
        for (const char* axis : {"x", "y", "z", "xx", "yy", "zz"})
            params.push_back(rt::kwonly(std::string("non_linearity_") + axis, linear).annot(non_linearity));
        c.method("create_relative_to_member", std::move(params), create_node_support)
            .doc(kNodeSupportDoc)
            .returns(node_support);
    });
}

}  // namespace brivet::zembra
