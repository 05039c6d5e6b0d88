// The interfaces of line supports, load cases, loads, load combinations and
// result sections.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// {"x": ..., "y": ..., "z": ...} of three arguments, or of their values.
py::object three(py::handle x, py::handle y, py::handle z, bool values = false) {
    // With values set, each argument is replaced by its enum value. Otherwise each argument is
    // borrowed into an owned object unchanged.
    auto at = [&](py::handle argument) {
        return values ? value_of(argument) : py::reinterpret_borrow<py::object>(argument);
    };
    py::object vx = at(x), vy = at(y), vz = at(z);
    return record({{"x"_n, vx}, {"y"_n, vy}, {"z"_n, vz}});
}

BRIVET_SLOTS(CreateLineSupport, self, member, k_x, k_y, k_z, non_linearity_x, non_linearity_y, non_linearity_z,
             resistance_fx, resistance_fy, resistance_fz);

// Accepts only members whose _type equals beam; ribs are rejected here. It then queues
// AddBeamElasticFoundation with the beam's id and three x, y, z records. The non-linearities are
// sent as enum values, and the stiffnesses and resistances as given.
py::object create_line_support(rt::Slots<CreateLineSupport> a) {
    py::handle member = a[CreateLineSupport::member];
    if (rt::compare(rt::getattr(member, "_type"_n), refs().beam, Py_NE)) model_error("member must be of type 'beam'");
    py::object beam_id = id_of(member);
    py::object stiffnesses = three(a[CreateLineSupport::k_x], a[CreateLineSupport::k_y], a[CreateLineSupport::k_z]);
    py::object non_linearity = three(a[CreateLineSupport::non_linearity_x], a[CreateLineSupport::non_linearity_y],
                                     a[CreateLineSupport::non_linearity_z], true);
    py::object resistances = three(a[CreateLineSupport::resistance_fx], a[CreateLineSupport::resistance_fy],
                                   a[CreateLineSupport::resistance_fz]);
    py::object parameters = record({{"BeamId"_n, beam_id},
                                    {"StiffnessesXYZ"_n, stiffnesses},
                                    {"NonLinearityXYZ"_n, non_linearity},
                                    {"ResistancesXYZ"_n, resistances}});
    // No extra attributes are passed, so the line support gets none besides what create_counted
    // sets.
    return create_counted(a.self(), "AddBeamElasticFoundation"_n, parameters, refs().line_support);
}

BRIVET_SLOTS(CreateLoadCase, self, name);

// The record is built by a lambda that receives the name, so create_named supplies the name that
// is used. LoadCaseType is always 0.
py::object create_load_case(rt::Slots<CreateLoadCase> a) {
    auto parameters = [](py::handle name) {
        return record({{"Name"_n, name}, {"LoadCaseType"_n, py::int_(0)}});
    };
    return create_named(a.self(), a[CreateLoadCase::name], "Load case with name '", "Add"_n,
                        parameters, refs().load_case);
}

// ------------------------------------------------------------ loads

// A self-weight load: the instruction `function` with the load case's id and
// the loaded object's id under `object_key`.
py::object create_self_weight(py::handle self, py::handle load_case, py::handle object, py::handle function,
                              py::handle object_key) {
    // object_key decides which field names the loaded object: DomainId for domains, LineId for
    // members. A member's _id is its line's id.
    py::object object_id = id_of(object);
    py::object load_case_id = id_of(load_case);
    py::object parameters = record({{object_key, object_id}, {"LoadCaseId"_n, load_case_id}});
    return create_counted(self, function, parameters, refs().load);
}

BRIVET_SLOTS(CreateDomainConstant, self, load_case, domain, load, distribution_type, system);

// Unpacks the load triple into qx, qy and qz by index, sends the distribution type and system as
// their enum values, and queues AddDomainConstant with everything nested under Data.
py::object create_domain_constant(rt::Slots<CreateDomainConstant> a) {
    py::object load_case_id = id_of(a[CreateDomainConstant::load_case]);
    py::object domain_id = id_of(a[CreateDomainConstant::domain]);
    py::handle load = a[CreateDomainConstant::load];
    py::object qx = item(load, 0), qy = item(load, 1), qz = item(load, 2);
    py::object distribution = value_of(a[CreateDomainConstant::distribution_type]);
    py::object system = value_of(a[CreateDomainConstant::system]);
    py::object data = record({{"LoadCaseId"_n, load_case_id},
                              {"DomainId"_n, domain_id},
                              {"qx"_n, qx},
                              {"qy"_n, qy},
                              {"qz"_n, qz},
                              {"DistributionType"_n, distribution},
                              {"SystemGLR"_n, system}});
    return create_counted(a.self(), "AddDomainConstant"_n, record({{"Data"_n, data}}),
                          refs().load);
}

// Handles to Load.Axis.X, Y and Z. They are read once in define_load_interfaces and copied into
// the create_domain_linear binding.
struct Axes {
    py::handle x, y, z;
};

BRIVET_SLOTS(CreateDomainLinear, self, load_case, domain, load, component, point_1, point_2, point_3,
             distribution_type, load_on_hole);

// Rejects any component other than the X, Y and Z members, then flattens the load magnitudes and
// the three points into one Data record for AddDomainLinear. LoadDistributionType is always 1.
py::object create_domain_linear(rt::Slots<CreateDomainLinear> a, const Axes& axes) {
    py::handle component = a[CreateDomainLinear::component];
    if (!rt::equal(component, axes.x) && !rt::equal(component, axes.y) && !rt::equal(component, axes.z))
        model_error("'component' must be one of (X, Y, Z)");
    py::object load_case_id = id_of(a[CreateDomainLinear::load_case]);
    py::object domain_id = id_of(a[CreateDomainLinear::domain]);
    py::object distribution = value_of(a[CreateDomainLinear::distribution_type]);
    py::object component_value = value_of(component);
    // The magnitudes at the three points, then the three points.
    const py::handle rows[4] = {a[CreateDomainLinear::load], a[CreateDomainLinear::point_1],
                                a[CreateDomainLinear::point_2], a[CreateDomainLinear::point_3]};
    // Row 0 holds the magnitudes, which are sent as P1 to P3. Rows 1 to 3 hold point_1 to point_3.
    // For example, point_2=(4, 0, 0) gives x2=4, y2=0 and z2=0.
    py::object entries[4][3];
    for (std::size_t row = 0; row < 4; ++row)
        for (Py_ssize_t i = 0; i < 3; ++i) entries[row][i] = item(rows[row], i);
    // The flag is inverted: the default load_on_hole=False sends WindowLoad 1, and True sends 0.
    py::object window = py::int_(rt::truthy(a[CreateDomainLinear::load_on_hole]) ? 0 : 1);
    py::object data = record({{"LoadCaseId"_n, load_case_id},
                              {"DomainId"_n, domain_id},
                              {"DistributionType"_n, distribution},
                              {"LoadDistributionType"_n, py::int_(1)},
                              {"Component"_n, component_value},
                              {"P1"_n, entries[0][0]},
                              {"P2"_n, entries[0][1]},
                              {"P3"_n, entries[0][2]},
                              {"x1"_n, entries[1][0]},
                              {"y1"_n, entries[1][1]},
                              {"z1"_n, entries[1][2]},
                              {"x2"_n, entries[2][0]},
                              {"y2"_n, entries[2][1]},
                              {"z2"_n, entries[2][2]},
                              {"x3"_n, entries[3][0]},
                              {"y3"_n, entries[3][1]},
                              {"z3"_n, entries[3][2]},
                              {"WindowLoad"_n, window}});
    return create_counted(a.self(), "AddDomainLinear"_n, record({{"Data"_n, data}}), refs().load);
}

// ------------------------------------------------------------ combinations and sections

BRIVET_SLOTS(CreateLoadCombination, self, combination_type, load_case_factors, name);

// Sends the dict's values as Factors and the ids of its keys as LoadCaseIds. Both come from the
// same dict, so they share its order. For example, {lc1: 1.35, lc2: 1.5} gives Factors [1.35, 1.5]
// and the ids of lc1 and lc2 in that order.
py::object create_load_combination(rt::Slots<CreateLoadCombination> a) {
    auto parameters = [&](py::handle name) {
        py::handle factors_given = a[CreateLoadCombination::load_case_factors];
        py::object type = value_of(a[CreateLoadCombination::combination_type]);
        // The values view is copied into a new list, and steal takes ownership of the reference
        // that PySequence_List returns.
        py::object factors = rt::steal(PySequence_List(rt::call_method(factors_given, "values"_n).ptr()));
        py::list ids;
        rt::for_each(rt::call_method(factors_given, "keys"_n),
                     [&](py::handle load_case) { ids.append(id_of(load_case)); });
        return record(
            {{"Name"_n, name}, {"CombinationType"_n, type}, {"Factors"_n, factors}, {"LoadCaseIds"_n, ids}});
    };
    return create_named(a.self(), a[CreateLoadCombination::name], "Load combination with name '",
                        "Add"_n, parameters, refs().load_combination);
}

BRIVET_SLOTS(CreateSection, self, start_point, end_point, normal_vector, name);

// Builds a named section from the start point, the end point and the normal vector, each converted
// into an x, y, z record. SectionType and the result block settings are fixed. The section object
// receives the interface as _interface.
py::object create_section(rt::Slots<CreateSection> a) {
    auto parameters = [&](py::handle name) {
        py::object start = triple_record(a[CreateSection::start_point]);
        py::object normal = triple_record(a[CreateSection::normal_vector]);
        py::object end = triple_record(a[CreateSection::end_point]);
        py::object zero = py::int_(0), one = py::int_(1);
        py::object block = record({{"AnalysisType"_n, zero},
                                   {"CombinationType"_n, zero},
                                   {"EnvelopeUID"_n, zero},
                                   {"LoadCaseId"_n, one},
                                   {"LoadCombinationId"_n, one},
                                   {"LoadLevel"_n, one},
                                   {"MinMaxType"_n, py::int_(2)},
                                   {"ResultType"_n, one}});
        // P is the start point, N the normal vector and SegmentEndP the end point. The arguments
        // are stored in that order, not in the order they are given.
        py::object section = record({{"SectionType"_n, one},
                                     {"Name"_n, name},
                                     {"Visible"_n, zero},
                                     {"P"_n, start},
                                     {"N"_n, normal},
                                     {"SegmentEndP"_n, end},
                                     {"InAllResultBlocks"_n, one},
                                     {"ResultBlock"_n, block},
                                     {"ForAllResultComponents"_n, one},
                                     {"ResultComponent"_n, zero},
                                     {"DisplayMode"_n, zero},
                                     {"L"_n, zero},
                                     {"R"_n, zero},
                                     {"DiagOnBothSide"_n, zero},
                                     {"DiagInPlane"_n, zero}});
        return record({{"Section"_n, section}});
    };
    return create_named(a.self(), a[CreateSection::name], "Section with name '", "Add"_n, parameters,
                        refs().section, {{"_interface"_n, a.self()}});
}

}  // namespace

// Defines the line support, load case, load, load combination and section interfaces on m, each
// derived from the module's _Interface. The enum members needed by the bindings are read here,
// once.
void define_load_interfaces(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& types = rt::builtins();
    Refs& r = refs();
    py::object none = py::none();
    py::object float_zero = py::float_(0.0);
    py::object base = m.get("_Interface");
    py::object load_case = held(r.load_case), domain = held(r.domain), load = held(r.load);
    py::object member = held(r.member), line_support = held(r.line_support), section = held(r.section);

    py::object non_linearity = rt::getattr(line_support, "NonLinearity");
    py::object linear = rt::getattr(non_linearity, "LINEAR");
    rt::def_class(m, "LineSupportInterface", {base}, interface_doc("line_supports").c_str(), [&](rt::ClassBody& c) {
        define_container(c, line_support);
        rt::Params params{rt::arg("member").annot(member)};
        // k_x, k_y and k_z are required positional floats. The non_linearity arguments are
        // keyword-only and default to LINEAR, then the resistance_f arguments default to 0.0. This
        // matches the CreateLineSupport slot order.
        for (const char* k : {"k_x", "k_y", "k_z"}) params.push_back(rt::arg(k).annot(types.float_).as_float());
        for (const char* axis : {"x", "y", "z"})
            params.push_back(rt::kwonly(std::string("non_linearity_") + axis, linear).annot(non_linearity));
        for (const char* axis : {"x", "y", "z"})
            params.push_back(rt::kwonly(std::string("resistance_f") + axis, float_zero).annot(types.float_).as_float());
        c.method("create_on_member", std::move(params), create_line_support)
            .doc("Create a line support (elastic foundation) on a member of type beam, in its local coordinate "
                 "system.\n\n"
                 ":param member: the member (beam) to support.\n"
                 ":param k_x: stiffness [kN/m/m] in local x-direction.\n"
                 ":param k_y: stiffness [kN/m/m] in local y-direction.\n"
                 ":param k_z: stiffness [kN/m/m] in local z-direction.\n"
                 ":param non_linearity_x: non-linear behaviour in local x-direction (default: linear).\n"
                 ":param non_linearity_y: non-linear behaviour in local y-direction (default: linear).\n"
                 ":param non_linearity_z: non-linear behaviour in local z-direction (default: linear).\n"
                 ":param resistance_fx: resistance [kN/m] in local x-direction (default: 0.0).\n"
                 ":param resistance_fy: resistance [kN/m] in local y-direction (default: 0.0).\n"
                 ":param resistance_fz: resistance [kN/m] in local z-direction (default: 0.0).")
            .returns(line_support);
    });

    rt::def_class(m, "LoadCaseInterface", {base}, interface_doc("load_cases").c_str(), [&](rt::ClassBody& c) {
        define_container(c, load_case);
        c.method("create", {rt::arg("name", none).annot(types.str).as_str()},
                 create_load_case)
            .doc("Create a load case.\n\n:param name: name of the load case (default: auto).")
            .returns(load_case);
    });

    py::object axis = rt::getattr(load, "Axis");
    // The three axis members are copied into the create_domain_linear binding and checked on each
    // call.
    Axes axes{keep(rt::getattr(axis, "X")), keep(rt::getattr(axis, "Y")), keep(rt::getattr(axis, "Z"))};
    rt::def_class(m, "LoadInterface", {base}, interface_doc("loads").c_str(), [&](rt::ClassBody& c) {
        define_container(c, load);
        py::object distribution = rt::getattr(load, "DistributionType");
        c.method("create_domain_linear",
                 {rt::arg("load_case").annot(load_case), rt::arg("domain").annot(domain),
                  rt::arg("load").annot(t.triple), rt::kwonly("component").annot(axis),
                  rt::kwonly("point_1").annot(t.triple), rt::kwonly("point_2").annot(t.triple),
                  rt::kwonly("point_3").annot(t.triple),
                  rt::kwonly("distribution_type", rt::getattr(distribution, "GLOBAL")).annot(distribution),
                  rt::kwonly("load_on_hole", py::bool_(false)).annot(types.bool_)},
                 [axes](rt::Slots<CreateDomainLinear> a) { return create_domain_linear(a, axes); })
            .doc("Create a linearly distributed load on a domain, given by its magnitude at three reference "
                 "points.\n\n"
                 ":param load_case: load case to add the load to.\n"
                 ":param domain: domain that carries the load.\n"
                 ":param load: magnitudes [kN] of the load at point_1, point_2 and point_3.\n"
                 ":param component: direction of the load (X, Y or Z).\n"
                 ":param point_1: (x, y, z) position [m] of reference point 1.\n"
                 ":param point_2: (x, y, z) position [m] of reference point 2.\n"
                 ":param point_3: (x, y, z) position [m] of reference point 3.\n"
                 ":param distribution_type: distribution type (default: global).\n"
                 ":param load_on_hole: apply load on hole (default: False -> loads disappear on holes).")
            .returns(load);
        py::object surface = rt::getattr(load, "SurfaceDistributionType");
        py::object system = rt::getattr(load, "System");
        c.method("create_domain_constant",
                 {rt::arg("load_case").annot(load_case), rt::arg("domain").annot(domain),
                  rt::arg("load").annot(t.triple),
                  rt::kwonly("distribution_type", rt::getattr(surface, "SURFACE")).annot(surface),
                  rt::kwonly("system", rt::getattr(system, "GLOBAL")).annot(system)},
                 create_domain_constant)
            .doc("Create a constant distributed load on a domain.\n\n"
                 ":param load_case: load case to add the load to.\n"
                 ":param domain: domain that carries the load.\n"
                 ":param load: (x, y, z) components [kN] of the load.\n"
                 ":param distribution_type: distribution type (default: surface).\n"
                 ":param system: coordinate system of the components (default: global).")
            .returns(load);
        c.method("create_domain_self_weight", {rt::arg("load_case").annot(load_case), rt::arg("domain").annot(domain)},
                 [](const rt::Args& a) {
                     // a[0] is passed as self, a[1] as the load case and a[2] as the domain.
                     return create_self_weight(a[0], a[1], a[2], "AddDomainSelfWeight"_n, "DomainId"_n);
                 })
            .doc("Create a self-weight load on a domain.\n\n"
                 ":param load_case: load case to add the load to.\n"
                 ":param domain: the domain.")
            .returns(load);
        c.method("create_beam_self_weight", {rt::arg("load_case").annot(load_case), rt::arg("member").annot(member)},
                 [](const rt::Args& a) {
                     // Uses the member's id under LineId, with the same argument positions as the
                     // domain self-weight binding.
                     return create_self_weight(a[0], a[1], a[2], "AddBeamSelfWeight"_n, "LineId"_n);
                 })
            .doc("Create a self-weight load on a member (beam).\n\n"
                 ":param load_case: load case to add the load to.\n"
                 ":param member: the member.")
            .returns(load);
    });

    py::object combination = held(r.load_combination);
    rt::def_class(m, "LoadCombinationInterface", {base}, interface_doc("load_combinations").c_str(),
                  [&](rt::ClassBody& c) {
                      define_container(c, combination);
                      // load_case_factors is annotated as a Dict from load case to float.
                      // create_load_combination reads its keys and values separately.
                      c.method("create",
                               {rt::arg("combination_type").annot(rt::getattr(combination, "Type")),
                                rt::arg("load_case_factors").annot(rt::subscript(m.get("Dict"), {load_case, types.float_})),
                                rt::kwonly("name", none).annot(types.str).as_str()},
                               create_load_combination)
                          .doc("Create a load combination.\n\n"
                               ":param combination_type: load combination type.\n"
                               ":param load_case_factors: factorized load cases {load_case: factor}.\n"
                               ":param name: name of the load combination (default: auto).")
                          .returns(combination);
                  });

    rt::def_class(m, "SectionInterface", {base}, interface_doc("sections").c_str(), [&](rt::ClassBody& c) {
        define_container(c, section);
        // The three points are required, and name is keyword-only, defaulting to None.
        c.method("create",
                 {rt::arg("start_point").annot(t.triple), rt::arg("end_point").annot(t.triple),
                  rt::arg("normal_vector").annot(t.triple), rt::kwonly("name", none).annot(types.str).as_str()},
                 create_section)
            .doc("Create a section (a segment given by coordinates) on which results can be obtained.\n\n"
                 ":param start_point: (x, y, z) position [m] of the start point of the section.\n"
                 ":param end_point: (x, y, z) position [m] of the end point of the section.\n"
                 ":param normal_vector: (x, y, z) components [m] of the normal vector of the plane of the section.\n"
                 ":param name: name of the section (default: auto).")
            .returns(section);
    });
}

}  // namespace brivet::zembra
