// Planes (plates, walls, shells), hinges on their edges, and what hangs on
// a plane: surface supports on a subsoil, openings and internal edges.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// ---------------------------------------------------------------- HingeOnPlane

py::handle hinge_absolute;  // HingeOnPlane.CDef.ABSOLUTE

// The slots pair each freedom with its stiffness (ux, stiffness_ux, uy, …) in the __init__
// parameter order. Unlike HingeOnBeam, there are only four directions, ux to fix, and each value
// is kept in its own attribute rather than in a list.
BRIVET_SLOTS(HingeOnPlaneInit, self, object_id, name, edge, ux, stiffness_ux, uy, stiffness_uy, uz, stiffness_uz, fix,
             stiffness_fix, c_def, position_x1, position_x2, origin);

// Both checks run before anything is stored: first the edge, then c_def against the ABSOLUTE
// member together with both positions. hinge_absolute is set while the class body is built, so it
// is in place before any instance can exist.
py::object hinge_init(rt::Slots<HingeOnPlaneInit> a) {
    init_object(a);
    check_edge(a[HingeOnPlaneInit::edge]);
    check_positions(a[HingeOnPlaneInit::c_def], hinge_absolute, a[HingeOnPlaneInit::position_x1],
                    a[HingeOnPlaneInit::position_x2]);
    // The freedoms and stiffnesses come in pairs; they are kept freedoms first.
    store(a.self(), {{"_edge"_n, a[HingeOnPlaneInit::edge]},
                       {"_ux"_n, a[HingeOnPlaneInit::ux]},
                       {"_uy"_n, a[HingeOnPlaneInit::uy]},
                       {"_uz"_n, a[HingeOnPlaneInit::uz]},
                       {"_fix"_n, a[HingeOnPlaneInit::fix]},
                       {"_stiffness_ux"_n, a[HingeOnPlaneInit::stiffness_ux]},
                       {"_stiffness_uy"_n, a[HingeOnPlaneInit::stiffness_uy]},
                       {"_stiffness_uz"_n, a[HingeOnPlaneInit::stiffness_uz]},
                       {"_stiffness_fix"_n, a[HingeOnPlaneInit::stiffness_fix]},
                       {"_c_def"_n, a[HingeOnPlaneInit::c_def]},
                       {"_position_x1"_n, a[HingeOnPlaneInit::position_x1]},
                       {"_position_x2"_n, a[HingeOnPlaneInit::position_x2]},
                       {"_origin"_n, a[HingeOnPlaneInit::origin]}});
    return py::none();
}

// Only edge is written without When::Set, because every other argument defaults to None. Freedoms,
// c_def and origin are enum members written as Out::Value, while stiffnesses and positions are
// numbers written as Out::Raw.
void hinge_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    write(self, d, {{"edge"_n, "_edge"_n, Out::Edge},
                    {"ux"_n, "_ux"_n, Out::Value, set},
                    {"stiffness_ux"_n, "_stiffness_ux"_n, Out::Raw, set},
                    {"uy"_n, "_uy"_n, Out::Value, set},
                    {"stiffness_uy"_n, "_stiffness_uy"_n, Out::Raw, set},
                    {"uz"_n, "_uz"_n, Out::Value, set},
                    {"stiffness_uz"_n, "_stiffness_uz"_n, Out::Raw, set},
                    {"fix"_n, "_fix"_n, Out::Value, set},
                    {"stiffness_fix"_n, "_stiffness_fix"_n, Out::Raw, set},
                    {"c_def"_n, "_c_def"_n, Out::Value, set},
                    {"position_x1"_n, "_position_x1"_n, Out::Raw, set},
                    {"position_x2"_n, "_position_x2"_n, Out::Raw, set},
                    {"origin"_n, "_origin"_n, Out::Value, set}});
}

// ---------------------------------------------------------------- Plane

py::handle plane_orthotropic;  // Plane.FEMModel.ORTHOTROPIC

// The slots follow the __init__ parameters: thickness and material first, then the optional
// arguments in declaration order.
BRIVET_SLOTS(PlaneInit, self, object_id, name, thickness, material, plane_type, layer, corner_nodes, internal_nodes,
             swap_orientation, lcs_rotation, fem_model, orthotropy, center_node, vertex_node, axis);

// The given nodes, or a new empty list for none.
py::object nodes_or_empty(py::handle nodes) {
    // None and an empty list both become a new empty list. A non-empty list is kept as the same
    // object, not a copy, so later changes to the caller's list show through the plane.
    return rt::truthy(nodes) ? py::reinterpret_borrow<py::object>(nodes) : py::list();
}

// The orthotropy check runs before any attribute is stored, so a rejected plane gets none of the
// attributes below.
py::object plane_init(rt::Slots<PlaneInit> a) {
    init_object(a);
    // Example: fem_model=ORTHOTROPIC with orthotropy=None raises ValueError. fem_model=ISOTROPIC
    // or None with no orthotropy passes, because neither equals the ORTHOTROPIC member captured
    // when the class was built.
    if (a[PlaneInit::orthotropy].is_none() && rt::equal(a[PlaneInit::fem_model], plane_orthotropic))
        value_error("orthotropy must be defined when fem_model = ", a[PlaneInit::fem_model]);
    // material, plane_type and thickness are kept unprefixed and layer as _layer, matching the
    // attribute names plane_properties reads.
    store(a.self(), {{"_layer"_n, a[PlaneInit::layer]},
                       {"material"_n, a[PlaneInit::material]},
                       {"plane_type"_n, a[PlaneInit::plane_type]},
                       {"thickness"_n, a[PlaneInit::thickness]}});
    // Each list is tested when it is stored, after what comes before it.
    rt::setattr(a.self(), "_corner_nodes"_n, nodes_or_empty(a[PlaneInit::corner_nodes]));
    rt::setattr(a.self(), "_internal_nodes"_n, nodes_or_empty(a[PlaneInit::internal_nodes]));
    store(a.self(), {{"_swap_orientation"_n, a[PlaneInit::swap_orientation]},
                       {"_lcs_rotation"_n, a[PlaneInit::lcs_rotation]},
                       {"_fem_model"_n, a[PlaneInit::fem_model]},
                       {"_orthotropy"_n, a[PlaneInit::orthotropy]},
                       {"_center_node"_n, a[PlaneInit::center_node]},
                       {"_vertex_node"_n, a[PlaneInit::vertex_node]},
                       {"_axis"_n, a[PlaneInit::axis]}});
    return py::none();
}

// corner_nodes and internal_nodes have no When::Set because plane_init always stores a list for
// them, empty if none was given. Both are written as Out::Ids, lists of node references. axis, a
// tuple of three floats, uses Out::List.
void plane_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    write(self, d, {{"material"_n},
                    {"thickness"_n},
                    {"corner_nodes"_n, "_corner_nodes"_n, Out::Ids},
                    {"internal_nodes"_n, "_internal_nodes"_n, Out::Ids},
                    {"layer"_n, "_layer"_n, Out::Id, set},
                    {"plane_type"_n, {}, Out::Value, set},
                    {"swap_orientation"_n, "_swap_orientation"_n, Out::Raw, set},
                    {"lcs_rotation"_n, "_lcs_rotation"_n, Out::Raw, set},
                    {"fem_model"_n, "_fem_model"_n, Out::Value, set},
                    {"orthotropy"_n, "_orthotropy"_n, Out::Id, set},
                    {"center_node"_n, "_center_node"_n, Out::Id, set},
                    {"vertex_node"_n, "_vertex_node"_n, Out::Id, set},
                    {"axis"_n, "_axis"_n, Out::List, set}});
}

// ---------------------------------------------------------------- attached to a plane

BRIVET_SLOTS(SurfaceSupportInit, self, object_id, name, plane, subsoil);
BRIVET_SLOTS(OpenSlabInit, self, object_id, name, plane, corner_nodes);
BRIVET_SLOTS(InternalEdgeInit, self, object_id, name, plane, node_1, node_2);

// An internal edge may only join nodes the plane already has. The plane's corner_nodes and
// internal_nodes are joined with + into one sequence, and node 1 is tested before node 2, so a bad
// node 1 is reported first.
py::object internal_edge_init(rt::Slots<InternalEdgeInit> a) {
    init_object(a);
    py::handle plane = a[InternalEdgeInit::plane];
    py::object corners = rt::getattr(plane, "corner_nodes"_n), internal = rt::getattr(plane, "internal_nodes"_n);
    py::object nodes = rt::steal(PyNumber_Add(corners.ptr(), internal.ptr()));
    // Example: with corners [n1, n2, n3] and internal [n4], node_1=n4 and node_2=n1 pass, but
    // node_2=n5 raises the Node 2 error.
    if (!rt::contains(nodes, a[InternalEdgeInit::node_1]))
        rt::raise(PyExc_ValueError, "Node 1 is not found as a corner or internal node of the plane");
    if (!rt::contains(nodes, a[InternalEdgeInit::node_2]))
        rt::raise(PyExc_ValueError, "Node 2 is not found as a corner or internal node of the plane");
    // The three attributes are stored only after both nodes pass.
    store(
        a.self(),
        {{"_plane"_n, plane}, {"_node_1"_n, a[InternalEdgeInit::node_1]}, {"_node_2"_n, a[InternalEdgeInit::node_2]}});
    return py::none();
}

}  // namespace

// HingeOnPlane is built before Plane, so its edge annotation and its edge reader name Plane as
// text rather than by the class object.
void define_planes(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object node = m.get("Node");
    py::object none_ = py::none();

    rt::def_class(m, "HingeOnPlane", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object c_def = cdef_enum(c, Along::PlaneEdge);
        // The ABSOLUTE member is captured here for the position check in hinge_init.
        hinge_absolute = constant(c_def, "ABSOLUTE"_n);
        py::object freedom = freedom_enum(c);
        py::object origin = origin_enum(c, Along::PlaneEdge);
        py::object edge = edge_annotation(text("Plane"));
        // Apart from id, name and edge, every argument defaults to None, which is why
        // hinge_properties marks them When::Set.
        c.method("__init__",
                 {id_param(), name_param(), param("edge", edge), param("ux", freedom, none_),
                  param("stiffness_ux", b.float_, none_), param("uy", freedom, none_),
                  param("stiffness_uy", b.float_, none_), param("uz", freedom, none_),
                  param("stiffness_uz", b.float_, none_), param("fix", freedom, none_),
                  param("stiffness_fix", b.float_, none_), param("c_def", c_def, none_),
                  param("position_x1", b.float_, none_), param("position_x2", b.float_, none_),
                  param("origin", origin, none_)},
                 hinge_init)
            .doc(factory("create_hinge_on_plane", true).c_str());
        edge_plane_reader(c, text("Plane"));
        properties(c, hinge_properties);
    });

    rt::def_class(m, "Plane", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object fem_model = enumeration(c, "FEMModel", {{"ISOTROPIC", 0}, {"ORTHOTROPIC", 1}});
        // The ORTHOTROPIC member is captured here for the orthotropy check in plane_init.
        plane_orthotropic = constant(fem_model, "ORTHOTROPIC"_n);
        py::object type = enumeration(
            c, "Type",
            {{"PLATE", 0,
              "A standard plate is a planar 2D member with an arbitrary number of edges that may be straight or "
              "curved."},
             {"WALL", 1, "A wall is a vertical 2D member whose base is either straight or curved."},
             {"SHELL", 2,
              "Shells are defined by border lines (i.e. border curves). The shape of the shell can be defined\n"
              "by four, three or two curves / straight lines."}});
        py::object nodes = rt::subscript(t.List, {node});
        // Only thickness and material are required. Every later argument is declared through
        // keyword with a None default, and Orthotropy is named as text.
        c.method("__init__",
                 {id_param(), name_param(), param("thickness", b.float_), param("material", m.get("Material")),
                  keyword("plane_type", type, none_), keyword("layer", m.get("Layer"), none_),
                  keyword("corner_nodes", nodes, none_), keyword("internal_nodes", nodes, none_),
                  keyword("swap_orientation", b.bool_, none_), keyword("lcs_rotation", b.float_, none_),
                  keyword("fem_model", fem_model, none_), keyword("orthotropy", text("Orthotropy"), none_),
                  keyword("center_node", node, none_), keyword("vertex_node", node, none_),
                  keyword("axis", rt::subscript(t.Tuple, {b.float_, b.float_, b.float_}), none_)},
                 plane_init)
            .doc(factory_two_lines("create_plane", "create_circular_plane").c_str());
        list_reader(c, "corner_nodes", "_corner_nodes"_n, nodes);
        list_reader(c, "internal_nodes", "_internal_nodes"_n, nodes);
        // An unset swap_orientation reads back as False and an unset lcs_rotation as 0.0. The
        // serialized entries read the underscored attributes directly instead.
        reader_or(c, "swap_orientation", "_swap_orientation"_n, Py_False, b.bool_);
        reader_or(c, "lcs_rotation", "_lcs_rotation"_n, held(py::float_(0.0)), b.float_);
        properties(c, plane_properties);
    });
}

// These classes take Plane, Node and Subsoil from the module by name, so they are built after
// Plane. Each one keeps its plane as _plane and writes it with Out::Id.
void define_plane_attachments(rt::Module& m) {
    const Shared& t = shared();
    py::object scia_object = m.get("SciaObject");
    py::object plane = m.get("Plane");
    py::object node = m.get("Node");
    py::object subsoil = m.get("Subsoil");

    rt::def_class(m, "SurfaceSupportSurface", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // The surface support only links a plane to a subsoil, and both are kept as prefixed
        // attributes with typed readers.
        c.method("__init__", {id_param(), name_param(), param("plane", plane), param("subsoil", subsoil)},
                 keeping<init_object<SurfaceSupportInit>>(
                     {{"_plane"_n, SurfaceSupportInit::plane}, {"_subsoil"_n, SurfaceSupportInit::subsoil}}))
            .doc(factory("create_surface_support").c_str());
        reader(c, "plane", "_plane"_n, plane);
        reader(c, "subsoil", "_subsoil"_n, subsoil);
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"plane"_n, "_plane"_n, Out::Id}, {"subsoil"_n, "_subsoil"_n, Out::Id}});
        });
    });

    rt::def_class(m, "OpenSlab", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object nodes = rt::subscript(t.List, {node});
        // The opening's corner nodes are stored as given and are not tested against the plane's
        // nodes, unlike the nodes of an InternalEdge.
        c.method("__init__", {id_param(), name_param(), param("plane", plane), param("corner_nodes", nodes)},
                 keeping<init_object<OpenSlabInit>>(
                     {{"_plane"_n, OpenSlabInit::plane}, {"_corner_nodes"_n, OpenSlabInit::corner_nodes}}))
            .doc(factory("create_open_slab").c_str());
        reader(c, "plane", "_plane"_n, plane);
        list_reader(c, "corner_nodes", "_corner_nodes"_n, nodes);
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"plane"_n, "_plane"_n, Out::Id}, {"corner_nodes"_n, "_corner_nodes"_n, Out::Ids}});
        });
    });

    rt::def_class(m, "InternalEdge", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // This class uses internal_edge_init rather than keeping, so the node membership test runs
        // before the attributes are stored.
        c.method("__init__",
                 {id_param(), name_param(), param("plane", plane), param("node_1", node), param("node_2", node)},
                 internal_edge_init)
            .doc(factory("create_internal_edge").c_str());
        reader(c, "plane", "_plane"_n, plane);
        reader(c, "node_1", "_node_1"_n, node);
        reader(c, "node_2", "_node_2"_n, node);
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"plane"_n, "_plane"_n, Out::Id},
                            {"node_1"_n, "_node_1"_n, Out::Id},
                            {"node_2"_n, "_node_2"_n, Out::Id}});
        });
    });
}

}  // namespace brivet::scia
