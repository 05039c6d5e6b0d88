// The handles the creation interfaces return: each carries its id, what app
// code may read back, and the options of its kind as nested enumerations.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// Reads a stored attribute from self (slot 0). Every read-only property in this file uses it.
py::object getter(const rt::Args& a, py::handle attribute) { return rt::getattr(a[0], attribute); }

// Constructor (id_, name) and property `name` of the named objects.
void def_named(rt::ClassBody& c, const char* name_doc) {
    const Annotations& t = annotations();
    // The id and name are stored under underscore names, and the name is coerced by as_str.
    // Material, CrossSection, LoadCase and LoadCombination share this constructor.
    c.method("__init__", {rt::arg("id_").annot(t.int_), rt::arg("name").annot(t.str_).as_str()}, [](const rt::Args& a) {
        set_attributes(a[0], {{KEY("_id"), a[1]}, {KEY("_name"), a[2]}});
        // An __init__ must return None.
        return py::none();
    });
    // Only a getter is supplied, which reads back the _name stored by __init__.
    def_property(c, "name", [](const rt::Args& a) { return getter(a, KEY("_name")); }, t.str_, name_doc);
}

py::object node_init(const rt::Args& a) {
    py::handle self = a[0];
    // The coordinates, already coerced to float by the parameter declarations, are stored for the
    // x, y and z properties.
    set_attributes(self, {{KEY("_id"), a[1]}, {KEY("_x"), a[2]}, {KEY("_y"), a[3]}, {KEY("_z"), a[4]}});
    return py::none();
}

py::object line_init(const rt::Args& a) {
    py::handle self = a[0];
    // The interface is kept so that define_as_beam and split_by_number can forward to it.
    set_attributes(self, {{KEY("_id"), a[1]}, {KEY("_interface"), a[2]}, {KEY("_node1"), a[3]}, {KEY("_node2"), a[4]}});
    return py::none();
}

py::object line_define_as_beam(const rt::Args& a) {
    // The keyword-name tuple is built once, at the first call, and reused.
    static py::handle names = rt::kwnames({"local_z_reference"});
    py::object interface = rt::getattr(a[0], KEY("_interface"));
    // Self, material, css_start and css_end are forwarded positionally. local_z_reference is
    // forwarded as a keyword, and the interface's result, annotated as a Member, is returned.
    return rt::call_method(interface, KEY("define_as_beam"), {a[0], a[1], a[2], a[3]}, names, {a[4]});
}

py::object line_split_by_number(const rt::Args& a) {
    py::object interface = rt::getattr(a[0], KEY("_interface"));
    // The interface's result is discarded, so the method always returns None, as its annotation
    // declares.
    rt::call_method(interface, KEY("split_by_number"), {a[0], a[1]});
    return py::none();
}

py::object member_init(const rt::Args& a) {
    py::handle self = a[0];
    // The member takes its id from its line, so a member and its line report the same id. _type
    // holds a Member._Type member, which create_line_support checks.
    set_attributes(self, {{KEY("_id"), id_of(a[1])}, {KEY("_line"), a[1]}, {KEY("_type"), a[2]}});
    return py::none();
}

py::object domain_init(const rt::Args& a) {
    // The domain keeps its interface so that generate_mesh and set_eccentricity can forward to it.
    set_attributes(a[0], {{KEY("_id"), a[1]}, {KEY("_interface"), a[2]}});
    return py::none();
}

py::object domain_generate_mesh(const rt::Args& a) {
    // These names must follow the order of slots 3-7 in Domain.generate_mesh. The values are
    // paired with them by position.
    static py::handle names = rt::kwnames(
        {"mesh_type", "fit_to_point_loads", "fit_to_line_loads", "fit_to_surface_loads", "quad_mesh_quality"});
    py::object interface = rt::getattr(a[0], KEY("_interface"));
    py::list domains;
    // The single domain is wrapped in a one-element list so the call can go through the
    // interface's generate_mesh_on_domains.
    domains.append(a[0]);
    // mesh_geometry (slot 1) and mesh_size (slot 2) are passed positionally after the list.
    rt::call_method(interface, KEY("generate_mesh_on_domains"), {domains, a[1], a[2]}, names,
                    {a[3], a[4], a[5], a[6], a[7]});
    return py::none();
}

py::object domain_set_eccentricity(const rt::Args& a) {
    // The order ecc_1, p1, ecc_2, p2, ecc_3, p3 matches slots 2-7 of Domain.set_eccentricity.
    // Reordering either side pairs the values with the wrong names.
    static py::handle names = rt::kwnames({"ecc_1", "p1", "ecc_2", "p2", "ecc_3", "p3"});
    py::object interface = rt::getattr(a[0], KEY("_interface"));
    rt::call_method(interface, KEY("set_eccentricity"), {a[0], a[1]}, names, {a[2], a[3], a[4], a[5], a[6], a[7]});
    return py::none();
}

py::object section_init(const rt::Args& a) {
    // Unlike def_named handles, a section also stores the interface that created it.
    set_attributes(a[0], {{KEY("_id"), a[1]}, {KEY("_interface"), a[2]}, {KEY("_name"), a[3]}});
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

// Shared text of the mesh parameters. Domain.generate_mesh appends it to its own summary line.
const char* const kMeshParametersDoc =
    ":param mesh_geometry: mesh geometry type.\n"
    ":param mesh_size: average mesh size [m].\n"
    ":param mesh_type: contour division method (default: uniform).\n"
    ":param fit_to_point_loads: fit the mesh to point loads with this value (default: None, no fitting).\n"
    ":param fit_to_line_loads: fit the mesh to line loads with this value (default: None, no fitting).\n"
    ":param fit_to_surface_loads: fit the mesh to surface loads with this value (default: None, no fitting).\n"
    ":param quad_mesh_quality: smoothing quality, 1 - 6 (default: 2).";

// Shared text of the eccentricity parameters, appended to the summary of Domain.set_eccentricity.
const char* const kEccentricityParametersDoc =
    ":param eccentricity_type: type of eccentricity; CONSTANT needs ecc_1, ONE_WAY needs ecc_1, ecc_2, p1 and p2,\n"
    "    TWO_WAY needs all six values.\n"
    ":param ecc_1: eccentricity [m] at reference point 1.\n"
    ":param p1: (x, y, z) position [m] of reference point 1.\n"
    ":param ecc_2: eccentricity [m] at reference point 2.\n"
    ":param p2: (x, y, z) position [m] of reference point 2.\n"
    ":param ecc_3: eccentricity [m] at reference point 3.\n"
    ":param p3: (x, y, z) position [m] of reference point 3.";

// The order of definition matters. Material, Node and CrossSection must exist before Line
// annotates with them, and Line must exist before Member. Every refs() entry set here is read
// later by define_load_interfaces.
void define_objects(rt::Module& m) {
    const Annotations& t = annotations();
    Refs& r = refs();
    py::object object = m.get("Object");
    py::object none = py::none();

    // keep stores the class in refs(), from which held(r.material) reads it when Line is defined.
    r.material = keep(rt::def_class(m, "Material", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        def_enum(c, "DesignCode", " National design code. ",
                 {{"OTHER", 0},          {"HUNGARIAN_MSZ", 1},      {"EURO_CODE", 2},     {"ROMANIAN_STAS", 4},
                  {"DUTCH_NEN", 5},      {"GERMAN_DIN1045_1", 6},   {"SWISS_SIA26X", 7},  {"EURO_CODE_GER", 8},
                  {"ITALIAN", 9},        {"EURO_CODE_AUSTRIAN", 10}, {"EURO_CODE_UK", 11}, {"EURO_CODE_NL", 12},
                  {"EURO_CODE_FIN", 13}, {"EURO_CODE_RO", 14},      {"EURO_CODE_HU", 15}, {"EURO_CODE_CZ", 16},
                  {"EURO_CODE_B", 17},   {"EURO_CODE_PL", 18},      {"EURO_CODE_DK", 19}, {"EURO_CODE_S", 20},
                  {"US", 21},            {"CA_NBCC", 22},           {"CA_ONTARIO", 23},   {"CA_BRIDGE", 24},
                  {"EURO_CODE_SK", 25}});
        def_named(c, "Name of the material.");
    }));

    py::object node = rt::def_class(m, "Node", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("id_").annot(t.int_), rt::arg("x").annot(t.float_).as_float(),
                  rt::arg("y").annot(t.float_).as_float(), rt::arg("z").annot(t.float_).as_float()},
                 node_init);
        // Each coordinate property reads the value stored by node_init.
        def_property(c, "x", [](const rt::Args& a) { return getter(a, KEY("_x")); }, t.float_, "X-coordinate [m].");
        def_property(c, "y", [](const rt::Args& a) { return getter(a, KEY("_y")); }, t.float_, "Y-coordinate [m].");
        def_property(c, "z", [](const rt::Args& a) { return getter(a, KEY("_z")); }, t.float_, "Z-coordinate [m].");
    });
    r.node = keep(node);

    py::object cross_section = rt::def_class(m, "CrossSection", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        def_enum(c, "Process", " Manufacturing process. ",
                 {{"OTHER", 0}, {"ROLLED", 1}, {"WELDED", 2}, {"COLD_FORMED", 3}});
        def_named(c, "Name of the cross-section.");
    });
    r.cross_section = keep(cross_section);

    py::object line = rt::def_class(m, "Line", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        // A private enum with no docstring, since nullptr is passed for the doc.
        def_enum(c, "_GeomType", nullptr, {{"STRAIGHT_LINE", 0}, {"CIRCLE_ARC", 1}});
        // The interface is annotated by the string "LineInterface", because that class is not
        // defined in this function.
        c.method("__init__",
                 {rt::arg("id_").annot(t.int_), rt::arg("interface").annot("LineInterface"),
                  rt::arg("node1").annot(node), rt::arg("node2").annot(node)},
                 line_init);
        def_property(c, "start_node", [](const rt::Args& a) { return getter(a, KEY("_node1")); }, node,
                     "Start node of the line.");
        def_property(c, "end_node", [](const rt::Args& a) { return getter(a, KEY("_node2")); }, node,
                     "End node of the line.");
        // define_as_beam reads the Material class back through held(r.material), which is why
        // Material is kept first.
        c.method("define_as_beam",
                 {rt::arg("material").annot(held(r.material)), rt::arg("css_start").annot(cross_section),
                  rt::arg("css_end", none).annot(cross_section),
                  rt::kwonly("local_z_reference", none).annot(m.get("Reference"))},
                 line_define_as_beam)
            .doc(kDefineAsBeamDoc)
            .returns("Member");
        c.method("split_by_number", {rt::arg("n").annot(t.int_)}, line_split_by_number)
            .doc("Split the line into n equal parts.\n\n:param n: number of parts after the split.")
            .returns(t.none);
    });
    r.line = keep(line);

    r.member = keep(rt::def_class(m, "Member", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        py::object auto_value = m.get("auto");
        // _Type subclasses the module's Enum with auto() values, so its members get their numbers
        // from Enum's auto.
        py::object kinds = rt::def_class(c, "_Type", {m.get("Enum")}, nullptr, [&](rt::ClassBody& e) {
            e.attr("BEAM", auto_value());
            e.attr("RIB", auto_value());
        });
        // BEAM and RIB are kept in refs(). create_line_support compares a member's _type against
        // refs().beam.
        r.beam = keep(kinds.attr("BEAM"));
        r.rib = keep(kinds.attr("RIB"));
        // Member only sets attributes and defines no properties; its line and type stay in
        // underscore attributes.
        c.method("__init__", {rt::arg("line").annot(line), rt::arg("type_").annot(kinds)}, member_init);
    }));

    r.domain = keep(rt::def_class(m, "Domain", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        def_enum(c, "SurfaceType", " Finite element type. ",
                 {{"HOLE", 0}, {"MEMBRANE_STRESS", 1}, {"MEMBRANE_STRAIN", 2}, {"PLATE", 3}, {"SHELL", 4}});
        // def_enum returns the enum class. That class is used below both as an annotation and to
        // take the UNIFORM default.
        py::object mesh_type = def_enum(c, "MeshType", " Contour division method. ", {{"ADAPTIVE", 0}, {"UNIFORM", 1}});
        py::object mesh_geometry =
            def_enum(c, "MeshGeometry", " Mesh geometry type. ", {{"TRIANGLE", 0}, {"QUAD", 1}, {"MIXED", 2}});
        py::object eccentricity = def_enum(
            c, "EccentricityType", " Type of eccentricity. ",
            {{"CONSTANT", 1}, {"ONE_WAY", 2}, {"TWO_WAY", 3}, {"TOP_ALIGNED", 4}, {"BOTTOM_ALIGNED", 5}});
        c.method("__init__", {rt::arg("id_").annot(t.int_), rt::arg("interface").annot("DomainInterface")},
                 domain_init);
        // The parameter order fixes the slots that domain_generate_mesh forwards: geometry and
        // size positionally, then five keywords.
        c.method("generate_mesh",
                 {rt::arg("mesh_geometry").annot(mesh_geometry), rt::arg("mesh_size").annot(t.float_).as_float(),
                  rt::kwonly("mesh_type", mesh_type.attr("UNIFORM")).annot(mesh_type),
                  rt::kwonly("fit_to_point_loads", none).annot(t.float_),
                  rt::kwonly("fit_to_line_loads", none).annot(t.float_),
                  rt::kwonly("fit_to_surface_loads", none).annot(t.float_),
                  rt::kwonly("quad_mesh_quality", py::int_(2)).annot(t.int_)},
                 domain_generate_mesh)
            .doc((std::string("Generate a mesh on the domain.\n\n") + kMeshParametersDoc).c_str())
            .returns(t.none);
        // Each eccentricity value defaults to None. The docstring states which values each type
        // needs, and the values are forwarded as they are.
        c.method("set_eccentricity",
                 {rt::arg("eccentricity_type").annot(eccentricity), rt::kwonly("ecc_1", none).annot(t.float_),
                  rt::kwonly("p1", none).annot(t.triple), rt::kwonly("ecc_2", none).annot(t.float_),
                  rt::kwonly("p2", none).annot(t.triple), rt::kwonly("ecc_3", none).annot(t.float_),
                  rt::kwonly("p3", none).annot(t.triple)},
                 domain_set_eccentricity)
            .doc((std::string("Set the eccentricity of the domain.\n\n") + kEccentricityParametersDoc).c_str())
            .returns(t.none);
    }));

    // NodeSupport has an empty body; it is only stored in refs().
    r.node_support = keep(rt::def_class(m, "NodeSupport", {object}, kObjectDoc, [](rt::ClassBody&) {}));

    r.line_support = keep(rt::def_class(m, "LineSupport", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        // LINEAR from this enum is the default of the three non-linearity arguments of
        // LineSupportInterface.create_on_member.
        def_enum(c, "NonLinearity", " Type of non-linear behavior. ",
                 {{"LINEAR", 0}, {"TENSION_ONLY", 1}, {"COMPRESSION_ONLY", 2}});
    }));

    r.load_case = keep(rt::def_class(m, "LoadCase", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        // STANDARD is 0, the LoadCaseType that create_load_case always sends.
        def_enum(c, "_Type", nullptr, {{"STANDARD", 0}});
        def_named(c, "Name of the load case.");
    }));

    r.load = keep(rt::def_class(m, "Load", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        // LoadInterface reads DistributionType, SurfaceDistributionType, System and Axis from this
        // class for its annotations and defaults.
        def_enum(c, "DistributionType", nullptr, {{"GLOBAL", 0}, {"LOCAL", 1}, {"PROJECTED", 2}});
        def_enum(c, "SurfaceDistributionType", nullptr, {{"SURFACE", 0}, {"PROJECTED", 1}});
        def_enum(c, "System", nullptr, {{"GLOBAL", 0}, {"LOCAL", 1}, {"REFERENCE", 2}});
        // LINEAR is 1, the LoadDistributionType that create_domain_linear always sends.
        def_enum(c, "_LoadDistributionType", nullptr, {{"CONSTANT", 0}, {"LINEAR", 1}});
        def_enum(c, "Axis", nullptr, {{"X", 0}, {"Y", 1}, {"Z", 2}, {"XX", 3}, {"YY", 4}, {"ZZ", 5}});
    }));

    r.load_combination = keep(rt::def_class(m, "LoadCombination", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        // Several names share a number; for example, SLS_1 and SLS_CHAR are both 1, and ULS_1 and
        // ULS are both 4.
        def_enum(c, "Type", nullptr,
                 {{"OTHER", 0},   {"SLS_1", 1},       {"SLS_CHAR", 1},  {"SLS_2", 2},  {"SLS_FREQ", 2},
                  {"SLS_3", 3},   {"SLS_QUASI", 3},   {"ULS_1", 4},     {"ULS", 4},    {"ULS_2", 5},
                  {"ULS_SEISMIC", 5}, {"ULS_3", 6},   {"ULS_EXCEPTIONAL", 6}, {"ULS_ALL", 7}, {"ULS_AB", 8},
                  {"ULS_A", 9},   {"ULS_B", 10},      {"ULS_ALL_AB", 11}, {"ULS_A1", 12}, {"ULS_A2", 13},
                  {"ULS_A3", 14}, {"ULS_A4", 15},     {"ULS_A5", 16},   {"ULS_A6", 17}, {"ULS_A7", 18},
                  {"ULS_A8", 19}});
        def_named(c, "Name of the load combination.");
    }));

    // _Calculation is registered on the module but not stored in refs().
    rt::def_class(m, "_Calculation", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        def_enum(c, "UserInteraction", nullptr,
                 {{"USER_INTERACTION", 0},
                  {"AUTO_CORRECT", 1},
                  {"NO_AUTO_CORRECT", 2},
                  {"AUTO_CORRECT_NO_SHOW", 3},
                  {"NO_AUTO_CORRECT_NO_SHOW", 4}});
    });

    r.section = keep(rt::def_class(m, "Section", {object}, kObjectDoc, [&](rt::ClassBody& c) {
        // SEGMENT is 1, the SectionType that create_section always sends.
        def_enum(c, "_Type", nullptr, {{"PLANE", 0}, {"SEGMENT", 1}});
        c.method("__init__",
                 {rt::arg("id_").annot(t.int_), rt::arg("interface").annot("SectionInterface"),
                  rt::arg("name").annot(t.str_).as_str()},
                 section_init);
        // The name is read back from _name, which section_init stores.
        def_property(c, "name", [](const rt::Args& a) { return getter(a, KEY("_name")); }, t.str_,
                     "Name of the section.");
    }));
}

}  // namespace brivet::zembra
