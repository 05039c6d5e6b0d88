// The base of the creation interfaces and the interfaces of references,
// materials, nodes and cross-sections.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// Each interface gets its own instruction list and its own empty _objects list. The create methods
// and _serialize all work on these two.
py::object interface_init(const rt::Args& a) {
    set_attributes(a[0], {{KEY("_instructions"), rt::call(refs().instruction_list)}, {KEY("_objects"), py::list()}});
    return py::none();
}

// ------------------------------------------------------------ references

// A reference of the kind `cls` made from the call's arguments after self,
// added through _add_reference (which records it).
py::object create_reference(const rt::Args& a, PyObject* cls, std::size_t argument_count) {
    py::object id = next_id(objects_of(a[0]));
    py::tuple arguments(argument_count + 1);
    arguments[0] = id;
    for (std::size_t i = 0; i < argument_count; ++i) arguments[i + 1] = a[i + 1];
    py::object reference = rt::steal(PyObject_Call(cls, arguments.ptr(), nullptr));
    // Called as a method, so a subclass's _add_reference is the one used.
    rt::call_method(a[0], KEY("_add_reference"), {reference});
    return reference;
}

// First adds an Add instruction whose Item carries the reference's type value and serialized data.
// Then the reference is appended to _objects.
py::object add_reference(const rt::Args& a) {
    py::handle reference = a[1];
    py::object type = value_of(rt::getattr(reference, KEY("_type")));
    py::object data = rt::call_method(reference, KEY("_serialize"));
    py::object item = record({{KEY("ReferenceType"), type}, {KEY("ReferenceData"), data}});
    add_function(instructions_of(a[0]), KEY("Add"), record({{KEY("Item"), item}}));
    rt::append(objects_of(a[0]), reference);
    return py::none();
}

// ------------------------------------------------------------ materials

py::object create_concrete(const rt::Args& a) {
    // Slots: self, e_x, e_y, e_z, nu_x, nu_y, nu_z, alpha_x, alpha_y, alpha_z, rho, f_ck, gamma_c,
    // alpha_cc, phi_t, material_code, name.
    auto or_x = [&](std::size_t i, std::size_t x) { return a[i].is_none() ? a[x] : a[i]; };
    // a[16] is the optional name. create_named receives the error-message prefix, the instruction
    // key, a builder that turns the chosen name into the parameter record, and the material type.
    return create_named(a[0], a[16], "Material with name '", KEY("AddConcrete_EuroCode"), [&](py::handle name) {
        // A material_code of None or "" becomes "".
        py::object code = rt::truthy(a[15]) ? py::reinterpret_borrow<py::object>(a[15]) : py::str("");
        py::object empty = py::str("");
        py::object colour = py::int_(0);
        return record({{KEY("NationalDesignName"), empty},
                       {KEY("MaterialDesignName"), code},
                       {KEY("Name"), name},
                       {KEY("FillColour"), colour},
                       {KEY("ContourColour"), colour},
                       {KEY("Ex"), a[1]},
                       {KEY("Ey"), or_x(2, 1)},
                       {KEY("Ez"), or_x(3, 1)},
                       {KEY("Nux"), a[4]},
                       {KEY("Nuy"), or_x(5, 4)},
                       {KEY("Nuz"), or_x(6, 4)},
                       {KEY("Alfax"), a[7]},
                       {KEY("Alfay"), or_x(8, 7)},
                       {KEY("Alfaz"), or_x(9, 7)},
                       {KEY("Rho"), a[10]},
                       {KEY("Fck"), a[11]},
                       {KEY("GammaC"), a[12]},
                       {KEY("Alfacc"), a[13]},
                       {KEY("Fit"), a[14]}});
    }, refs().material);
}

py::object add_from_catalog(const rt::Args& a) {
    // The design code is passed as value_of of the given enum member. The name is also stored on
    // the new object as _name.
    py::object code = value_of(a[2]);
    py::object parameters = record({{KEY("NationalDesignCode"), code}, {KEY("MaterialName"), a[1]}});
    return create_counted(a[0], KEY("AddFromCatalog"), parameters, refs().material, {{KEY("_name"), a[1]}});
}

// ------------------------------------------------------------ nodes and cross-sections

py::object create_node(const rt::Args& a) {
    // The same x, y and z go both into the instruction parameters and onto the node as _x, _y and
    // _z.
    py::object parameters = record({{KEY("x"), a[1]}, {KEY("y"), a[2]}, {KEY("z"), a[3]}});
    return create_counted(a[0], KEY("Add"), parameters, refs().node,
                          {{KEY("_x"), a[1]}, {KEY("_y"), a[2]}, {KEY("_z"), a[3]}});
}

py::object create_circular(const rt::Args& a) {
    return create_named(a[0], a[2], "Cross-section with name '", KEY("AddCircle"), [&](py::handle name) {
        return record({{KEY("Name"), name}, {KEY("d"), a[1]}});
    }, refs().cross_section);
}

py::object create_rectangular(const rt::Args& a) {
    return create_named(a[0], a[4], "Cross-section with name '", KEY("AddRectangular"), [&](py::handle name) {
        // a[3] is the process enum member, sent as its value_of. a[4] is the optional name.
        py::object process = value_of(a[3]);
        return record({{KEY("Name"), name}, {KEY("b"), a[1]}, {KEY("h"), a[2]}, {KEY("Process"), process}});
    }, refs().cross_section);
}

const char* const kConcreteDoc =
    "Create a concrete material according to the Eurocode.\n\n"
    ":param e_x: Young's modulus of elasticity [kN/m2] in local x-direction.\n"
    ":param e_y: Young's modulus of elasticity [kN/m2] in local y-direction (default: equal to e_x).\n"
    ":param e_z: Young's modulus of elasticity [kN/m2] in local z-direction (default: equal to e_x).\n"
    ":param nu_x: Poisson's ratio [-] in local x-direction, 0 <= nu <= 0.5.\n"
    ":param nu_y: Poisson's ratio [-] in local y-direction, 0 <= nu <= 0.5 (default: equal to nu_x).\n"
    ":param nu_z: Poisson's ratio [-] in local z-direction, 0 <= nu <= 0.5 (default: equal to nu_x).\n"
    ":param alpha_x: thermal expansion coefficient [1/C] in local x-direction (default: 0.0).\n"
    ":param alpha_y: thermal expansion coefficient [1/C] in local y-direction (default: equal to alpha_x).\n"
    ":param alpha_z: thermal expansion coefficient [1/C] in local z-direction (default: equal to alpha_x).\n"
    ":param rho: density [kg/m3].\n"
    ":param f_ck: characteristic compressive cylinder strength [kN/m2] at 28 days.\n"
    ":param gamma_c: safety factor [-].\n"
    ":param alpha_cc: concrete strength-reduction factor for sustained loading [-].\n"
    ":param phi_t: creeping factor [-] (default: 0.0).\n"
    ":param material_code: material code name, as shown in the program (default: auto).\n"
    ":param name: material name, as shown in the program; must be unique (default: auto).";

}  // namespace

void define_geometry_interfaces(rt::Module& m) {
    const Annotations& t = annotations();
    Refs& r = refs();
    py::object none = py::none();
    py::object float_zero = py::float_(0.0);

    // The abstract base of every interface. The container methods are abstract here, and each
    // interface below passes its own item type to def_container. _serialize returns the recorded
    // instructions.
    py::object base = rt::def_class(m, "_Interface", {m.get("ABC")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {}, interface_init).returns(t.none);
        c.method("__contains__", {rt::arg("o").annot(t.object_)}, not_implemented).returns(t.bool_).abstract();
        c.method("__getitem__", {rt::arg("i").annot(t.int_)}, not_implemented).abstract();
        c.method("__iter__", {}, not_implemented).abstract();
        c.method("__len__", {}, not_implemented).returns(t.int_).abstract();
        c.method("_serialize", {}, [](const rt::Args& a) {
             return serialize_instructions(instructions_of(a[0]));
         }).returns(t.dict_);
    });

    py::object reference = m.get("Reference");
    rt::def_class(m, "ReferenceInterface", {base}, interface_doc("references").c_str(), [&](rt::ClassBody& c) {
        def_container(c, reference);
        const auto& f = t.float_;
        c.method("create_point",
                 {rt::arg("x").annot(f).as_float(), rt::arg("y").annot(f).as_float(), rt::arg("z").annot(f).as_float()},
                 [](const rt::Args& a) { return create_reference(a, refs().reference_point, 3); })
            .doc("Create a reference point.\n\n"
                 ":param x: x-position [m].\n:param y: y-position [m].\n:param z: z-position [m].")
            .returns(reference);
        c.method("create_vector", {rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple)},
                 [](const rt::Args& a) { return create_reference(a, refs().reference_vector, 2); })
            .doc("Create a reference vector.\n\n"
                 ":param point_1: (x, y, z) position [m] of the start point.\n"
                 ":param point_2: (x, y, z) position [m] of the end point.")
            .returns(reference);
        c.method("create_axis", {rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple)},
                 [](const rt::Args& a) { return create_reference(a, refs().reference_axis, 2); })
            .doc("Create a reference axis.\n\n"
                 ":param point_1: (x, y, z) position [m] of the start point.\n"
                 ":param point_2: (x, y, z) position [m] of the end point.")
            .returns(reference);
        c.method("create_plane",
                 {rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple),
                  rt::arg("point_3").annot(t.triple)},
                 [](const rt::Args& a) { return create_reference(a, refs().reference_plane, 3); })
            .doc("Create a reference plane.\n\n"
                 ":param point_1: (x, y, z) position [m] of point 1.\n"
                 ":param point_2: (x, y, z) position [m] of point 2.\n"
                 ":param point_3: (x, y, z) position [m] of point 3.")
            .returns(reference);
        c.method("create_angle", {rt::arg("angle").annot(f).as_float()},
                 [](const rt::Args& a) { return create_reference(a, refs().reference_angle, 1); })
            .doc("Create a reference angle.\n\n:param angle: angle [rad].")
            .returns(reference);
        c.method("_add_reference", {rt::arg("reference").annot(reference)}, add_reference).returns(t.none);
    });

    // The material type, used for annotations and as the type passed to create_named and
    // create_counted.
    py::object material = held(r.material);
    rt::def_class(m, "MaterialInterface", {base}, interface_doc("materials").c_str(), [&](rt::ClassBody& c) {
        def_container(c, material);
        const auto& f = t.float_;
        // Every parameter is keyword-only. The y and z variants default to None so that
        // create_concrete can fall back to the x value, while alpha_x and phi_t default to 0.0.
        c.method("create_concrete_eurocode",
                 {rt::kwonly("e_x").annot(f).as_float(), rt::kwonly("e_y", none).annot(f),
                  rt::kwonly("e_z", none).annot(f), rt::kwonly("nu_x").annot(f).as_float(),
                  rt::kwonly("nu_y", none).annot(f), rt::kwonly("nu_z", none).annot(f),
                  rt::kwonly("alpha_x", float_zero).annot(f).as_float(), rt::kwonly("alpha_y", none).annot(f),
                  rt::kwonly("alpha_z", none).annot(f), rt::kwonly("rho").annot(f).as_float(),
                  rt::kwonly("f_ck").annot(f).as_float(), rt::kwonly("gamma_c").annot(f).as_float(),
                  rt::kwonly("alpha_cc").annot(f).as_float(), rt::kwonly("phi_t", float_zero).annot(f).as_float(),
                  rt::kwonly("material_code", none).annot(t.str_).as_str(),
                  rt::kwonly("name", none).annot(t.str_).as_str()},
                 create_concrete)
            .doc(kConcreteDoc)
            .returns(material);
        c.method("add_from_catalog",
                 {rt::arg("name").annot(t.str_).as_str(),
                  rt::arg("national_design_code").annot(material.attr("DesignCode"))},
                 add_from_catalog)
            .doc("Add a material from the program's catalogue.\n\n"
                 ":param name: name of the material; it must exist in the given national design code.\n"
                 ":param national_design_code: national design code in which the material resides.")
            .returns(material);
    });

    py::object node = held(r.node);
    rt::def_class(m, "NodeInterface", {base}, interface_doc("nodes").c_str(), [&](rt::ClassBody& c) {
        def_container(c, node);
        c.method("create",
                 {rt::arg("x").annot(t.float_).as_float(), rt::arg("y").annot(t.float_).as_float(),
                  rt::arg("z").annot(t.float_).as_float()},
                 create_node)
            .doc("Create a node.\n\n:param x: x-position [m].\n:param y: y-position [m].\n:param z: z-position [m].")
            .returns(node);
    });

    py::object cross_section = held(r.cross_section);
    rt::def_class(m, "CrossSectionInterface", {base}, interface_doc("cross_sections").c_str(), [&](rt::ClassBody& c) {
        def_container(c, cross_section);
        c.method("create_circular",
                 {rt::arg("diameter").annot(t.float_).as_float(), rt::kwonly("name", none).annot(t.str_).as_str()},
                 create_circular)
            .doc("Create a circular cross-section.\n\n"
                 ":param diameter: diameter [m] of the cross-section.\n"
                 ":param name: name of the cross-section, which must be unique (default: auto).")
            .returns(cross_section);
        // process defaults to the OTHER member of the cross-section's Process enum.
        py::object process = cross_section.attr("Process");
        c.method("create_rectangular",
                 {rt::arg("width").annot(t.float_).as_float(), rt::arg("height").annot(t.float_).as_float(),
                  rt::kwonly("process", process.attr("OTHER")).annot(process),
                  rt::kwonly("name", none).annot(t.str_).as_str()},
                 create_rectangular)
            .doc("Create a rectangular cross-section.\n\n"
                 ":param width: width [m] of the cross-section.\n"
                 ":param height: height [m] of the cross-section.\n"
                 ":param process: manufacturing process (default: other).\n"
                 ":param name: name of the cross-section, which must be unique (default: auto).")
            .returns(cross_section);
    });
}

}  // namespace brivet::zembra
