// The handles the creation interfaces return: each carries its id, what app
// code may read back, and the options of its kind as nested enumerations.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// Constructor (id_, name) and property `name` of the named objects.
void define_named(rt::ClassBody& c, const char* name_doc) {
    // Shared by Material, CrossSection, LoadCase and LoadCombination. The constructor stores id_
    // and name, with name passed through as_str, and name is read back through a property whose
    // setter is nullptr, so Python code cannot assign it.
    const rt::Builtins& types = rt::builtins();
    c.method("__init__", {rt::arg("id_").annot(types.int_), rt::arg("name").annot(types.str).as_str()},
             [](const rt::Args& a) {
                 // a[0] is self, a[1] the id and a[2] the name, in the order of the parameter list
                 // above.
                 rt::setattr(a[0], "_id"_n, a[1]);
                 rt::setattr(a[0], "_name"_n, a[2]);
                 return py::none();
             });
    c.property("name", getter_of("_name"), nullptr, name_doc).returns(types.str);
}

BRIVET_SLOTS(NodeInit, self, id__, x, y, z);

// Stores the id and the three coordinates that the x, y and z properties return.
py::object node_init(rt::Slots<NodeInit> a) {
    py::handle self = a.self();
    rt::setattr(self, "_id"_n, a[NodeInit::id__]);
    rt::setattr(self, "_x"_n, a[NodeInit::x]);
    rt::setattr(self, "_y"_n, a[NodeInit::y]);
    rt::setattr(self, "_z"_n, a[NodeInit::z]);
    return py::none();
}

BRIVET_SLOTS(LineInit, self, id__, interface, node1, node2);

// Keeps the creating interface besides the two nodes, because define_as_beam and split_by_number
// do no work on the line itself and call that interface with the line.
py::object line_init(rt::Slots<LineInit> a) {
    py::handle self = a.self();
    rt::setattr(self, "_id"_n, a[LineInit::id__]);
    rt::setattr(self, "_interface"_n, a[LineInit::interface]);
    rt::setattr(self, "_node1"_n, a[LineInit::node1]);
    rt::setattr(self, "_node2"_n, a[LineInit::node2]);
    return py::none();
}

// The interface that made the object.
py::object interface_of(py::handle self) { return rt::getattr(self, "_interface"_n); }

BRIVET_SLOTS(LineDefineAsBeam, self, material, css_start, css_end, local_z_reference);

// Passes the line itself as the first argument, with material, css_start and css_end, and gives
// local_z_reference by keyword. It returns whatever the interface returns, annotated as Member, so
// the line holds no beam state of its own.
py::object line_define_as_beam(rt::Slots<LineDefineAsBeam> a) {
    return rt::call_method(interface_of(a.self()), "define_as_beam"_n,
                           {a.self(), a[LineDefineAsBeam::material], a[LineDefineAsBeam::css_start],
                            a[LineDefineAsBeam::css_end]},
                           rt::keywords<"local_z_reference">(), {a[LineDefineAsBeam::local_z_reference]});
}

BRIVET_SLOTS(LineSplitByNumber, self, n);

// The interface's return value is dropped and None is returned.
py::object line_split_by_number(rt::Slots<LineSplitByNumber> a) {
    rt::call_method(interface_of(a.self()), "split_by_number"_n,
                    {a.self(), a[LineSplitByNumber::n]});
    return py::none();
}

BRIVET_SLOTS(MemberInit, self, line, type__);

// A member takes the id of its line, so a member and its line share one id; this is the value
// line_forces writes under LineId when members are requested.
py::object member_init(rt::Slots<MemberInit> a) {
    py::handle self = a.self(), line = a[MemberInit::line];
    rt::setattr(self, "_id"_n, id_of(line));
    rt::setattr(self, "_line"_n, line);
    rt::setattr(self, "_type"_n, a[MemberInit::type__]);
    return py::none();
}

BRIVET_SLOTS(DomainInit, self, id__, interface);

// Stores the id and the interface that generate_mesh and set_eccentricity call.
py::object domain_init(rt::Slots<DomainInit> a) {
    rt::setattr(a.self(), "_id"_n, a[DomainInit::id__]);
    rt::setattr(a.self(), "_interface"_n, a[DomainInit::interface]);
    return py::none();
}

BRIVET_SLOTS(DomainGenerateMesh, self, mesh_geometry, mesh_size, mesh_type, fit_to_point_loads, fit_to_line_loads,
             fit_to_surface_loads, quad_mesh_quality);

// Wraps the domain in a one-element list and calls generate_mesh_on_domains, so meshing one domain
// and meshing several go through the same interface method. The five options are passed by keyword
// as received.
py::object domain_generate_mesh(rt::Slots<DomainGenerateMesh> a) {
    py::object interface = interface_of(a.self());
    py::list domains;
    domains.append(a.self());
    rt::call_method(interface, "generate_mesh_on_domains"_n,
                    {domains, a[DomainGenerateMesh::mesh_geometry], a[DomainGenerateMesh::mesh_size]},
                    rt::keywords<"mesh_type", "fit_to_point_loads", "fit_to_line_loads", "fit_to_surface_loads",
                                 "quad_mesh_quality">(),
                    {a[DomainGenerateMesh::mesh_type], a[DomainGenerateMesh::fit_to_point_loads],
                     a[DomainGenerateMesh::fit_to_line_loads], a[DomainGenerateMesh::fit_to_surface_loads],
                     a[DomainGenerateMesh::quad_mesh_quality]});
    return py::none();
}

BRIVET_SLOTS(DomainSetEccentricity, self, eccentricity_type, ecc_1, p1, ecc_2, p2, ecc_3, p3);

// All six optional values are passed by keyword as received, None included; this code does not
// check which of them the eccentricity type needs.
py::object domain_set_eccentricity(rt::Slots<DomainSetEccentricity> a) {
    rt::call_method(interface_of(a.self()), "set_eccentricity"_n,
                    {a.self(), a[DomainSetEccentricity::eccentricity_type]},
                    rt::keywords<"ecc_1", "p1", "ecc_2", "p2", "ecc_3", "p3">(),
                    {a[DomainSetEccentricity::ecc_1], a[DomainSetEccentricity::p1], a[DomainSetEccentricity::ecc_2],
                     a[DomainSetEccentricity::p2], a[DomainSetEccentricity::ecc_3], a[DomainSetEccentricity::p3]});
    return py::none();
}

BRIVET_SLOTS(SectionInit, self, id__, interface, name);

// Stores the id, the interface and the name; since it also keeps the interface, Section does not
// use define_named.
py::object section_init(rt::Slots<SectionInit> a) {
    py::handle self = a.self();
    rt::setattr(self, "_id"_n, a[SectionInit::id__]);
    rt::setattr(self, "_interface"_n, a[SectionInit::interface]);
    rt::setattr(self, "_name"_n, a[SectionInit::name]);
    return py::none();
}

const char* const kDefineAsBeamDoc =
    "Define the line as a beam.\n\n"
    ":param material: material of the beam.\n"
    ":param css_start: cross-section at the start node.\n"
    ":param css_end: cross-section at the end node (default: equal to css_start).\n"
    ":param local_z_reference: reference for the local z-axis of the beam, which must be a reference vector\n"
    "    (default: automatic).";

}  // namespace

// Declared outside the anonymous namespace, so the name has external linkage and other files can
// use the same text.
const char* const kMeshParametersDoc =
    ":param mesh_geometry: mesh geometry type.\n"
    ":param mesh_size: average mesh size [m].\n"
    ":param mesh_type: contour division method (default: uniform).\n"
    ":param fit_to_point_loads: fit the mesh to point loads with this value (default: None, no fitting).\n"
    ":param fit_to_line_loads: fit the mesh to line loads with this value (default: None, no fitting).\n"
    ":param fit_to_surface_loads: fit the mesh to surface loads with this value (default: None, no fitting).\n"
    ":param quad_mesh_quality: smoothing quality, 1 - 6 (default: 2).";

// Also has external linkage; set_eccentricity below appends it to its own docstring.
const char* const kEccentricityParametersDoc =
    ":param eccentricity_type: type of eccentricity; CONSTANT needs ecc_1, ONE_WAY needs ecc_1, ecc_2, p1 and p2,\n"
    "    TWO_WAY needs all six values.\n"
    ":param ecc_1: eccentricity [m] at reference point 1.\n"
    ":param p1: (x, y, z) position [m] of reference point 1.\n"
    ":param ecc_2: eccentricity [m] at reference point 2.\n"
    ":param p2: (x, y, z) position [m] of reference point 2.\n"
    ":param ecc_3: eccentricity [m] at reference point 3.\n"
    ":param p3: (x, y, z) position [m] of reference point 3.";

// Defines the handle classes and stores most of them in refs() through keep. define_model later
// reads r.node, r.node_support, r.member, r.section and r.load_combination for its List
// annotations, and the module's load calls define_objects before define_model.
void define_objects(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& types = rt::builtins();
    Refs& r = refs();
    // Base class of every handle, taken from the module, so it must be defined before this
    // function runs.
    py::object object = m.get("Object");
    py::object none = py::none();

    // Material is stored in refs before Line is defined, because define_as_beam annotates its
    // material parameter with held(r.material).
    r.material = keep(rt::def_class(m, "Material", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        def_enum(c, "DesignCode", " National design code. ",
                 {{"OTHER", 0},          {"HUNGARIAN_MSZ", 1},      {"EURO_CODE", 2},     {"ROMANIAN_STAS", 4},
                  {"DUTCH_NEN", 5},      {"GERMAN_DIN1045_1", 6},   {"SWISS_SIA26X", 7},  {"EURO_CODE_GER", 8},
                  {"ITALIAN", 9},        {"EURO_CODE_AUSTRIAN", 10}, {"EURO_CODE_UK", 11}, {"EURO_CODE_NL", 12},
                  {"EURO_CODE_FIN", 13}, {"EURO_CODE_RO", 14},      {"EURO_CODE_HU", 15}, {"EURO_CODE_CZ", 16},
                  {"EURO_CODE_B", 17},   {"EURO_CODE_PL", 18},      {"EURO_CODE_DK", 19}, {"EURO_CODE_S", 20},
                  {"US", 21},            {"CA_NBCC", 22},           {"CA_ONTARIO", 23},   {"CA_BRIDGE", 24},
                  {"EURO_CODE_SK", 25}});
        define_named(c, "Name of the material.");
    }));

    // Kept in a local as well as in refs, because Line's constructor and properties annotate with
    // it.
    py::object node = rt::def_class(m, "Node", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("id_").annot(types.int_), rt::arg("x").annot(types.float_).as_float(),
                  rt::arg("y").annot(types.float_).as_float(), rt::arg("z").annot(types.float_).as_float()},
                 node_init);
        // Each coordinate has a getter and a nullptr setter, so it is read-only.
        c.property("x", getter_of("_x"), nullptr, "X-coordinate [m].").returns(types.float_);
        c.property("y", getter_of("_y"), nullptr, "Y-coordinate [m].").returns(types.float_);
        c.property("z", getter_of("_z"), nullptr, "Z-coordinate [m].").returns(types.float_);
    });
    r.node = keep(node);

    py::object cross_section = rt::def_class(m, "CrossSection", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        def_enum(c, "Process", " Manufacturing process. ",
                 {{"OTHER", 0}, {"ROLLED", 1}, {"WELDED", 2}, {"COLD_FORMED", 3}});
        define_named(c, "Name of the cross-section.");
    });
    r.cross_section = keep(cross_section);

    py::object line = rt::def_class(m, "Line", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        def_enum(c, "_GeomType", nullptr, {{"STRAIGHT_LINE", 0}, {"CIRCLE_ARC", 1}});
        // interface is annotated with the string "LineInterface" because that class is made by a
        // later define_* function.
        c.method("__init__",
                 {rt::arg("id_").annot(types.int_), rt::arg("interface").annot("LineInterface"),
                  rt::arg("node1").annot(node), rt::arg("node2").annot(node)},
                 line_init);
        c.property("start_node", getter_of("_node1"), nullptr, "Start node of the line.").returns(node);
        c.property("end_node", getter_of("_node2"), nullptr, "End node of the line.").returns(node);
        // css_end and local_z_reference default to None, and the return annotation is the string
        // "Member" because Member is defined after Line.
        c.method("define_as_beam",
                 {rt::arg("material").annot(held(r.material)), rt::arg("css_start").annot(cross_section),
                  rt::arg("css_end", none).annot(cross_section),
                  rt::kwonly("local_z_reference", none).annot(m.get("Reference"))},
                 line_define_as_beam)
            .doc(kDefineAsBeamDoc)
            .returns("Member");
        c.method("split_by_number", {rt::arg("n").annot(types.int_)},
                 line_split_by_number)
            .doc("Split the line into n equal parts.\n\n:param n: number of parts after the split.")
            .returns(py::none());
    });
    r.line = keep(line);

    // Member's _Type is a subclass of the module's Enum with auto() values, not a def_enum
    // enumeration; its BEAM and RIB members are kept in refs for other functions to use.
    r.member = keep(rt::def_class(m, "Member", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        py::object auto_value = m.get("auto");
        py::object kinds = rt::def_class(c, "_Type", {m.get("Enum")}, nullptr, [&](rt::ClassBody& e) {
            e.attr("BEAM", rt::call(auto_value));
            e.attr("RIB", rt::call(auto_value));
        });
        r.beam = keep(rt::getattr(kinds, "BEAM"));
        r.rib = keep(rt::getattr(kinds, "RIB"));
        c.method("__init__", {rt::arg("line").annot(line), rt::arg("type_").annot(kinds)},
                 member_init);
    }));

    r.domain = keep(rt::def_class(m, "Domain", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        def_enum(c, "SurfaceType", " Finite element type. ",
                 {{"HOLE", 0}, {"MEMBRANE_STRESS", 1}, {"MEMBRANE_STRAIN", 2}, {"PLATE", 3}, {"SHELL", 4}});
        // mesh_type and mesh_geometry are kept so generate_mesh can annotate with them and take
        // UNIFORM as the default of mesh_type.
        py::object mesh_type = def_enum(c, "MeshType", " Contour division method. ", {{"ADAPTIVE", 0}, {"UNIFORM", 1}});
        py::object mesh_geometry =
            def_enum(c, "MeshGeometry", " Mesh geometry type. ", {{"TRIANGLE", 0}, {"QUAD", 1}, {"MIXED", 2}});
        // The values of EccentricityType start at 1, not 0.
        py::object eccentricity = def_enum(
            c, "EccentricityType", " Type of eccentricity. ",
            {{"CONSTANT", 1}, {"ONE_WAY", 2}, {"TWO_WAY", 3}, {"TOP_ALIGNED", 4}, {"BOTTOM_ALIGNED", 5}});
        c.method("__init__", {rt::arg("id_").annot(types.int_), rt::arg("interface").annot("DomainInterface")},
                 domain_init);
        // mesh_geometry and mesh_size are positional; the rest are keyword-only, with
        // quad_mesh_quality defaulting to 2 and the three fitting values to None.
        c.method("generate_mesh",
                 {rt::arg("mesh_geometry").annot(mesh_geometry), rt::arg("mesh_size").annot(types.float_).as_float(),
                  rt::kwonly("mesh_type", rt::getattr(mesh_type, "UNIFORM")).annot(mesh_type),
                  rt::kwonly("fit_to_point_loads", none).annot(types.float_),
                  rt::kwonly("fit_to_line_loads", none).annot(types.float_),
                  rt::kwonly("fit_to_surface_loads", none).annot(types.float_),
                  rt::kwonly("quad_mesh_quality", py::int_(2)).annot(types.int_)},
                 domain_generate_mesh)
            .doc((std::string("Generate a mesh on the domain.\n\n") + kMeshParametersDoc).c_str())
            .returns(py::none());
        // Only eccentricity_type is positional; each ecc_n and pn is keyword-only, defaults to
        // None, and pn is annotated with the triple type.
        c.method("set_eccentricity",
                 {rt::arg("eccentricity_type").annot(eccentricity), rt::kwonly("ecc_1", none).annot(types.float_),
                  rt::kwonly("p1", none).annot(t.triple), rt::kwonly("ecc_2", none).annot(types.float_),
                  rt::kwonly("p2", none).annot(t.triple), rt::kwonly("ecc_3", none).annot(types.float_),
                  rt::kwonly("p3", none).annot(t.triple)},
                 domain_set_eccentricity)
            .doc((std::string("Set the eccentricity of the domain.\n\n") + kEccentricityParametersDoc).c_str())
            .returns(py::none());
    }));

    // NodeSupport has an empty body; the class is kept so that nodal_support_forces can annotate
    // its parameter with it.
    r.node_support = keep(rt::def_class(m, "NodeSupport", {object}, kObjectDoc, [](rt::ClassBody&) {}));

    r.line_support = keep(rt::def_class(m, "LineSupport", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        def_enum(c, "NonLinearity", " Type of non-linear behavior. ",
                 {{"LINEAR", 0}, {"TENSION_ONLY", 1}, {"COMPRESSION_ONLY", 2}});
    }));

    r.load_case = keep(rt::def_class(m, "LoadCase", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        // STANDARD is the only load case type.
        def_enum(c, "_Type", nullptr, {{"STANDARD", 0}});
        define_named(c, "Name of the load case.");
    }));

    r.load = keep(rt::def_class(m, "Load", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        // Load defines only enumerations here; PROJECTED is 2 in DistributionType but 1 in
        // SurfaceDistributionType.
        def_enum(c, "DistributionType", nullptr, {{"GLOBAL", 0}, {"LOCAL", 1}, {"PROJECTED", 2}});
        def_enum(c, "SurfaceDistributionType", nullptr, {{"SURFACE", 0}, {"PROJECTED", 1}});
        def_enum(c, "System", nullptr, {{"GLOBAL", 0}, {"LOCAL", 1}, {"REFERENCE", 2}});
        def_enum(c, "_LoadDistributionType", nullptr, {{"CONSTANT", 0}, {"LINEAR", 1}});
        def_enum(c, "Axis", nullptr, {{"X", 0}, {"Y", 1}, {"Z", 2}, {"XX", 3}, {"YY", 4}, {"ZZ", 5}});
    }));

    r.load_combination = keep(rt::def_class(m, "LoadCombination", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        // Several names share a value, such as SLS_1 and SLS_CHAR (both 1) or ULS_1 and ULS (both
        // 4).
        def_enum(c, "Type", nullptr,
                 {{"OTHER", 0},   {"SLS_1", 1},       {"SLS_CHAR", 1},  {"SLS_2", 2},  {"SLS_FREQ", 2},
                  {"SLS_3", 3},   {"SLS_QUASI", 3},   {"ULS_1", 4},     {"ULS", 4},    {"ULS_2", 5},
                  {"ULS_SEISMIC", 5}, {"ULS_3", 6},   {"ULS_EXCEPTIONAL", 6}, {"ULS_ALL", 7}, {"ULS_AB", 8},
                  {"ULS_A", 9},   {"ULS_B", 10},      {"ULS_ALL_AB", 11}, {"ULS_A1", 12}, {"ULS_A2", 13},
                  {"ULS_A3", 14}, {"ULS_A4", 15},     {"ULS_A5", 16},   {"ULS_A6", 17}, {"ULS_A7", 18},
                  {"ULS_A8", 19}});
        define_named(c, "Name of the load combination.");
    }));

    // _Calculation is not kept in refs; its UserInteraction gives the value 1 the name
    // AUTO_CORRECT, the value that linear_analysis writes.
    rt::def_class(m, "_Calculation", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        def_enum(c, "UserInteraction", nullptr,
                 {{"USER_INTERACTION", 0},
                  {"AUTO_CORRECT", 1},
                  {"NO_AUTO_CORRECT", 2},
                  {"AUTO_CORRECT_NO_SHOW", 3},
                  {"NO_AUTO_CORRECT_NO_SHOW", 4}});
    });

    // The constructor annotates the stored interface as SectionInterface.
    r.section = keep(rt::def_class(m, "Section", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        def_enum(c, "_Type", nullptr, {{"PLANE", 0}, {"SEGMENT", 1}});
        c.method("__init__",
                 {rt::arg("id_").annot(types.int_), rt::arg("interface").annot("SectionInterface"),
                  rt::arg("name").annot(types.str).as_str()},
                 section_init);
        // Only the name is exposed; the stored interface has no property.
        c.property("name", getter_of("_name"), nullptr, "Name of the section.").returns(types.str);
    }));
}

}  // namespace brivet::zembra
