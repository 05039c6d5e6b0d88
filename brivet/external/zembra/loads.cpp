// The interfaces of line supports, load cases, loads, load combinations and
// result sections.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// {"x": ..., "y": ..., "z": ...} of three consecutive slots, or of their values.
py::object three(const rt::Args& a, std::size_t first, bool values = false) {
    // The values flag chooses between two outputs. When it is set, each slot is passed through
    // value_of. Otherwise the slot object is borrowed into a new owning py::object and stored as
    // it is.
    auto at = [&](std::size_t i) {
        return values ? value_of(a[first + i]) : py::reinterpret_borrow<py::object>(a[first + i]);
    };
    // The three reads cover slots first, first+1 and first+2. For example, first = 5 reads slots
    // 5, 6 and 7.
    py::object x = at(0), y = at(1), z = at(2);
    // The keys are always lowercase "x", "y" and "z", whichever group of slots was read.
    return record({{KEY("x"), x}, {KEY("y"), y}, {KEY("z"), z}});
}

// The slot numbers used below follow the parameter order that define_load_interfaces declares for
// LineSupportInterface.create_on_member. Reordering those parameters shifts every index here.
py::object create_line_support(const rt::Args& a) {
    // Slots: self, member, k_x, k_y, k_z, non_linearity x..z (5-7), resistance_fx..fz (8-10).
    py::handle member = a[1];
    // The member's _type is compared with the BEAM member kept in refs().beam. Any other kind,
    // such as RIB, fails with a model error before any record is built.
    if (rt::compare(rt::getattr(member, KEY("_type")), refs().beam, Py_NE)) model_error("member must be of type 'beam'");
    // Member handles store id_of(line) as their _id (see member_init), so BeamId carries the id of
    // the member's underlying line.
    py::object beam_id = id_of(member);
    // The stiffness slots 2-4 are kept as raw objects. Their parameters are declared with
    // as_float, so they arrive as floats.
    py::object stiffnesses = three(a, 2);
    // Only the non-linearity slots go through value_of, because they hold NonLinearity members
    // rather than numbers. The default for each is LINEAR.
    py::object non_linearity = three(a, 5, true);
    // Slots 8-10 are the resistances; each defaults to 0.0.
    py::object resistances = three(a, 8);
    py::object parameters = record({{KEY("BeamId"), beam_id},
                                    {KEY("StiffnessesXYZ"), stiffnesses},
                                    {KEY("NonLinearityXYZ"), non_linearity},
                                    {KEY("ResistancesXYZ"), resistances}});
    // The parameters are passed to create_counted together with the command key and the
    // LineSupport class kept in refs(), which is the handle type that is returned.
    return create_counted(a[0], KEY("AddBeamElasticFoundation"), parameters, refs().line_support);
}

py::object create_load_case(const rt::Args& a) {
    // a[1] is the name, which defaults to None. The string is handed to create_named as a message
    // prefix ending in an opening quote. The lambda builds the record only from the name that
    // create_named supplies.
    return create_named(a[0], a[1], "Load case with name '", KEY("Add"), [](py::handle name) {
        // A LoadCaseType of 0 matches STANDARD, the only member of LoadCase._Type in objects.cpp.
        return record({{KEY("Name"), name}, {KEY("LoadCaseType"), py::int_(0)}});
    }, refs().load_case);
}

// ------------------------------------------------------------ loads

py::object create_beam_self_weight(const rt::Args& a) {
    // The slots are self, load_case and member, so the member is slot 2. Its id is its line's id,
    // which is why the key is LineId.
    py::object line_id = id_of(a[2]);
    // The load case sits in slot 1, ahead of the target object, in all of the load creators.
    py::object load_case_id = id_of(a[1]);
    py::object parameters = record({{KEY("LineId"), line_id}, {KEY("LoadCaseId"), load_case_id}});
    // Unlike the domain loads, the parameters go to create_counted directly and are not wrapped in
    // a "Data" record.
    return create_counted(a[0], KEY("AddBeamSelfWeight"), parameters, refs().load);
}

py::object create_domain_self_weight(const rt::Args& a) {
    // The slots are self, load_case and domain, matching the parameter order of
    // create_domain_self_weight.
    py::object domain_id = id_of(a[2]);
    py::object load_case_id = id_of(a[1]);
    // The self-weight record holds only the two ids; no magnitude is passed.
    py::object parameters = record({{KEY("DomainId"), domain_id}, {KEY("LoadCaseId"), load_case_id}});
    return create_counted(a[0], KEY("AddDomainSelfWeight"), parameters, refs().load);
}

py::object create_domain_constant(const rt::Args& a) {
    // Slots: self, load_case, domain, load, distribution_type, system.
    py::object load_case_id = id_of(a[1]);
    py::object domain_id = id_of(a[2]);
    // The load triple in slot 3 is split into its three components by index 0-2.
    py::object qx = item(a[3], 0), qy = item(a[3], 1), qz = item(a[3], 2);
    // The default for this slot is SURFACE from Load.SurfaceDistributionType, not the
    // DistributionType enum used by create_domain_linear.
    py::object distribution = value_of(a[4]);
    // The default system is GLOBAL from Load.System.
    py::object system = value_of(a[5]);
    py::object data = record({{KEY("LoadCaseId"), load_case_id},
                              {KEY("DomainId"), domain_id},
                              {KEY("qx"), qx},
                              {KEY("qy"), qy},
                              {KEY("qz"), qz},
                              {KEY("DistributionType"), distribution},
                              {KEY("SystemGLR"), system}});
    // The domain loads nest their fields under a single "Data" key.
    return create_counted(a[0], KEY("AddDomainConstant"), record({{KEY("Data"), data}}), refs().load);
}

// Holds the X, Y and Z members of Load.Axis, obtained through keep in define_load_interfaces. The
// struct is captured by value in the create_domain_linear lambda.
struct Axes {
    py::handle x, y, z;
};

py::object create_domain_linear(const rt::Args& a, const Axes& axes) {
    // Slots: self, load_case, domain, load, component, point_1, point_2, point_3, distribution_type, load_on_hole.
    py::handle component = a[4];
    // Axis also defines XX, YY and ZZ. Those pass the annotation but are rejected here, since only
    // these three handles are accepted.
    if (!rt::equal(component, axes.x) && !rt::equal(component, axes.y) && !rt::equal(component, axes.z))
        model_error("'component' must be one of (X, Y, Z)");
    py::object load_case_id = id_of(a[1]);
    py::object domain_id = id_of(a[2]);
    py::object distribution = value_of(a[8]);
    py::object component_value = value_of(component);
    // Each row holds one triple. Row 0 holds the magnitudes P1-P3, and rows 1-3 hold the
    // coordinates of point_1 to point_3.
    py::object entries[4][3];
    for (std::size_t row = 0; row < 4; ++row)
        for (Py_ssize_t i = 0; i < 3; ++i) entries[row][i] = item(a[row == 0 ? 3 : 4 + row], i);
    // WindowLoad is inverted from load_on_hole. With the default False the value sent is 1; with
    // True it is 0.
    py::object window = py::int_(rt::truthy(a[9]) ? 0 : 1);
    py::object data = record({{KEY("LoadCaseId"), load_case_id},
                              {KEY("DomainId"), domain_id},
                              {KEY("DistributionType"), distribution},
                              {KEY("LoadDistributionType"), py::int_(1)},
                              {KEY("Component"), component_value},
                              {KEY("P1"), entries[0][0]},
                              {KEY("P2"), entries[0][1]},
                              {KEY("P3"), entries[0][2]},
                              {KEY("x1"), entries[1][0]},
                              {KEY("y1"), entries[1][1]},
                              {KEY("z1"), entries[1][2]},
                              {KEY("x2"), entries[2][0]},
                              {KEY("y2"), entries[2][1]},
                              {KEY("z2"), entries[2][2]},
                              {KEY("x3"), entries[3][0]},
                              {KEY("y3"), entries[3][1]},
                              {KEY("z3"), entries[3][2]},
                              {KEY("WindowLoad"), window}});
    // Like create_domain_constant, the fields are wrapped in a "Data" record.
    return create_counted(a[0], KEY("AddDomainLinear"), record({{KEY("Data"), data}}), refs().load);
}

// ------------------------------------------------------------ combinations and sections

py::object create_load_combination(const rt::Args& a) {
    // Slots: self, combination_type, load_case_factors, name.
    return create_named(a[0], a[3], "Load combination with name '", KEY("Add"), [&](py::handle name) {
        py::object type = value_of(a[1]);
        // The values of the mapping are materialised as a new list. rt::steal takes ownership of
        // the new reference that PySequence_List returns.
        py::object factors = rt::steal(PySequence_List(rt::call_method(a[2], KEY("values")).ptr()));
        py::list ids;
        // The ids are gathered from keys() of the same mapping, so ids[i] pairs with factors[i].
        // For example, {lc1: 1.35, lc2: 1.5} gives Factors [1.35, 1.5] and LoadCaseIds [id(lc1),
        // id(lc2)]. An empty mapping gives two empty lists.
        for (py::handle load_case : rt::call_method(a[2], KEY("keys"))) ids.append(id_of(load_case));
        return record(
            {{KEY("Name"), name}, {KEY("CombinationType"), type}, {KEY("Factors"), factors}, {KEY("LoadCaseIds"), ids}});
    }, refs().load_combination);
}

// The slots are self, start_point, end_point, normal_vector and name.
py::object create_section(const rt::Args& a) {
    // Slots: self, start_point, end_point, normal_vector, name.
    return create_named(a[0], a[4], "Section with name '", KEY("Add"), [&](py::handle name) {
        py::object start = triple_record(a[1]);
        py::object normal = triple_record(a[3]);
        // The triples are converted in the order start, normal, end, which is not slot order. The
        // end point is slot 2 and the normal is slot 3.
        py::object end = triple_record(a[2]);
        py::object zero = py::int_(0), one = py::int_(1);
        // Every field of the result block is fixed; no caller argument reaches it.
        py::object block = record({{KEY("AnalysisType"), zero},
                                   {KEY("CombinationType"), zero},
                                   {KEY("EnvelopeUID"), zero},
                                   {KEY("LoadCaseId"), one},
                                   {KEY("LoadCombinationId"), one},
                                   {KEY("LoadLevel"), one},
                                   {KEY("MinMaxType"), py::int_(2)},
                                   {KEY("ResultType"), one}});
        // A SectionType of 1 matches SEGMENT in Section._Type, since a section here is a segment
        // between two points.
        py::object section = record({{KEY("SectionType"), one},
                                     {KEY("Name"), name},
                                     {KEY("Visible"), zero},
                                     {KEY("P"), start},
                                     {KEY("N"), normal},
                                     {KEY("SegmentEndP"), end},
                                     {KEY("InAllResultBlocks"), one},
                                     {KEY("ResultBlock"), block},
                                     {KEY("ForAllResultComponents"), one},
                                     {KEY("ResultComponent"), zero},
                                     {KEY("DisplayMode"), zero},
                                     {KEY("L"), zero},
                                     {KEY("R"), zero},
                                     {KEY("DiagOnBothSide"), zero},
                                     {KEY("DiagInPlane"), zero}});
        return record({{KEY("Section"), section}});
    }, refs().section, {{KEY("_interface"), a[0]}});
}

}  // namespace

void define_load_interfaces(rt::Module& m) {
    const Annotations& t = annotations();
    Refs& r = refs();
    py::object none = py::none();
    py::object float_zero = py::float_(0.0);
    // Every interface class derives from the module's _Interface.
    py::object base = m.get("_Interface");
    // held() yields the classes that define_objects stored in refs(), so define_objects must have
    // filled these refs before this runs.
    py::object load_case = held(r.load_case), domain = held(r.domain), load = held(r.load);
    py::object member = held(r.member), line_support = held(r.line_support), section = held(r.section);

    // The NonLinearity enum is read from the LineSupport class, and its LINEAR member becomes the
    // default of the three keyword-only non-linearity parameters.
    py::object non_linearity = line_support.attr("NonLinearity");
    py::object linear = non_linearity.attr("LINEAR");
    rt::def_class(m, "LineSupportInterface", {base}, interface_doc("line_supports").c_str(), [&](rt::ClassBody& c) {
        def_container(c, line_support);
        // The parameters are appended as member, then k_x-k_z, then non_linearity_x-z, then
        // resistance_fx-fz. This fills slots 1-10, which create_line_support indexes directly.
        rt::Params params{rt::arg("member").annot(member)};
        // as_float makes each stiffness arrive as a float, which three() passes on unconverted.
        for (const char* k : {"k_x", "k_y", "k_z"}) params.push_back(rt::arg(k).annot(t.float_).as_float());
        for (const char* axis : {"x", "y", "z"})
            params.push_back(rt::kwonly(std::string("non_linearity_") + axis, linear).annot(non_linearity));
        for (const char* axis : {"x", "y", "z"})
            params.push_back(rt::kwonly(std::string("resistance_f") + axis, float_zero).annot(t.float_).as_float());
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
        def_container(c, load_case);
        // The name defaults to None, and create_named turns it into a generated one, as the
        // docstring says ("auto").
        c.method("create", {rt::arg("name", none).annot(t.str_).as_str()}, create_load_case)
            .doc("Create a load case.\n\n:param name: name of the load case (default: auto).")
            .returns(load_case);
    });

    py::object axis = load.attr("Axis");
    // These members are taken once here and copied into the create_domain_linear lambda below. The
    // check there compares against these exact objects.
    Axes axes{keep(axis.attr("X")), keep(axis.attr("Y")), keep(axis.attr("Z"))};
    rt::def_class(m, "LoadInterface", {base}, interface_doc("loads").c_str(), [&](rt::ClassBody& c) {
        def_container(c, load);
        py::object distribution = load.attr("DistributionType");
        // The declared order puts load_case in slot 1, domain in 2, load in 3, component in 4,
        // point_1-3 in 5-7, distribution_type in 8 and load_on_hole in 9. create_domain_linear
        // relies on these indices.
        c.method("create_domain_linear",
                 {rt::arg("load_case").annot(load_case), rt::arg("domain").annot(domain),
                  rt::arg("load").annot(t.triple), rt::kwonly("component").annot(axis),
                  rt::kwonly("point_1").annot(t.triple), rt::kwonly("point_2").annot(t.triple),
                  rt::kwonly("point_3").annot(t.triple),
                  rt::kwonly("distribution_type", distribution.attr("GLOBAL")).annot(distribution),
                  rt::kwonly("load_on_hole", py::bool_(false)).annot(t.bool_)},
                 [axes](const rt::Args& a) { return create_domain_linear(a, axes); })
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
        // The constant load uses different enums for its defaults than the linear one:
        // SurfaceDistributionType and System.
        py::object surface = load.attr("SurfaceDistributionType");
        py::object system = load.attr("System");
        c.method("create_domain_constant",
                 {rt::arg("load_case").annot(load_case), rt::arg("domain").annot(domain),
                  rt::arg("load").annot(t.triple),
                  rt::kwonly("distribution_type", surface.attr("SURFACE")).annot(surface),
                  rt::kwonly("system", system.attr("GLOBAL")).annot(system)},
                 create_domain_constant)
            .doc("Create a constant distributed load on a domain.\n\n"
                 ":param load_case: load case to add the load to.\n"
                 ":param domain: domain that carries the load.\n"
                 ":param load: (x, y, z) components [kN] of the load.\n"
                 ":param distribution_type: distribution type (default: surface).\n"
                 ":param system: coordinate system of the components (default: global).")
            .returns(load);
        // The slots are self, load_case and domain, which create_domain_self_weight reads as a[1]
        // and a[2].
        c.method("create_domain_self_weight", {rt::arg("load_case").annot(load_case), rt::arg("domain").annot(domain)},
                 create_domain_self_weight)
            .doc("Create a self-weight load on a domain.\n\n"
                 ":param load_case: load case to add the load to.\n"
                 ":param domain: the domain.")
            .returns(load);
        // The second argument is a member. create_beam_self_weight sends its id under LineId.
        c.method("create_beam_self_weight", {rt::arg("load_case").annot(load_case), rt::arg("member").annot(member)},
                 create_beam_self_weight)
            .doc("Create a self-weight load on a member (beam).\n\n"
                 ":param load_case: load case to add the load to.\n"
                 ":param member: the member.")
            .returns(load);
    });

    // LoadCombination is fetched here, not with the other handle classes above, because only this
    // interface uses it.
    py::object combination = held(r.load_combination);
    rt::def_class(m, "LoadCombinationInterface", {base}, interface_doc("load_combinations").c_str(),
                  [&](rt::ClassBody& c) {
                      def_container(c, combination);
                      // load_case_factors is annotated as the module's Dict subscripted by
                      // LoadCase and float. create_load_combination reads its keys() and values().
                      c.method("create",
                               {rt::arg("combination_type").annot(combination.attr("Type")),
                                rt::arg("load_case_factors").annot(rt::subscript(m.get("Dict"), {load_case, t.float_})),
                                rt::kwonly("name", none).annot(t.str_).as_str()},
                               create_load_combination)
                          .doc("Create a load combination.\n\n"
                               ":param combination_type: load combination type.\n"
                               ":param load_case_factors: factorized load cases {load_case: factor}.\n"
                               ":param name: name of the load combination (default: auto).")
                          .returns(combination);
                  });

    rt::def_class(m, "SectionInterface", {base}, interface_doc("sections").c_str(), [&](rt::ClassBody& c) {
        def_container(c, section);
        // The declared order of start_point, end_point, normal_vector and then name gives slots
        // 1-4, which create_section reads.
        c.method("create",
                 {rt::arg("start_point").annot(t.triple), rt::arg("end_point").annot(t.triple),
                  rt::arg("normal_vector").annot(t.triple), rt::kwonly("name", none).annot(t.str_).as_str()},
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
