// The base of the creation interfaces and the interfaces of references,
// materials, nodes and cross-sections.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

BRIVET_SLOTS(InterfaceInit, self);

py::object interface_init(const rt::Args& a) {
    rt::setattr(a[InterfaceInit::self], KEY("_instructions"), rt::call(refs().instruction_list));
    rt::setattr(a[InterfaceInit::self], KEY("_objects"), py::list());
    return py::none();
}

// ------------------------------------------------------------ references

// A reference of the kind `cls` made from the next id and the given values,
// added through _add_reference (which records it).
py::object create_reference(py::handle self, PyObject* cls, std::initializer_list<py::handle> values) {
    py::object id = next_id(objects_of(self));
    py::tuple arguments(values.size() + 1);
    arguments[0] = id;
    std::size_t i = 1;
    for (py::handle value : values) arguments[i++] = value;
    py::object reference = rt::steal(PyObject_Call(cls, arguments.ptr(), nullptr));
    rt::call_method(self, KEY("_add_reference"), {reference});
    return reference;
}

BRIVET_SLOTS(AddReference, self, reference);

py::object add_reference(const rt::Args& a) {
    py::handle self = a[AddReference::self], reference = a[AddReference::reference];
    py::object type = value_of(rt::getattr(reference, KEY("_type")));
    py::object data = rt::call_method(reference, KEY("_serialize"));
    py::object item = record({{KEY("ReferenceType"), type}, {KEY("ReferenceData"), data}});
    add_function(instructions_of(self), KEY("Add"), record({{KEY("Item"), item}}));
    rt::append(objects_of(self), reference);
    return py::none();
}

// ------------------------------------------------------------ materials

BRIVET_SLOTS(CreateConcrete, self, e_x, e_y, e_z, nu_x, nu_y, nu_z, alpha_x, alpha_y, alpha_z, rho, f_ck, gamma_c,
             alpha_cc, phi_t, material_code, name);

py::object create_concrete(const rt::Args& a) {
    using S = CreateConcrete;
    // A value of another direction, or that of x when it is not given.
    auto or_x = [&](std::size_t own, std::size_t x) { return a[own].is_none() ? a[x] : a[own]; };
    auto parameters = [&](py::handle name) {
        py::object code = rt::truthy(a[S::material_code]) ? py::reinterpret_borrow<py::object>(a[S::material_code])
                                                          : py::str("");
        py::object empty = py::str("");
        py::object colour = py::int_(0);
        return record({{KEY("NationalDesignName"), empty},
                       {KEY("MaterialDesignName"), code},
                       {KEY("Name"), name},
                       {KEY("FillColour"), colour},
                       {KEY("ContourColour"), colour},
                       {KEY("Ex"), a[S::e_x]},
                       {KEY("Ey"), or_x(S::e_y, S::e_x)},
                       {KEY("Ez"), or_x(S::e_z, S::e_x)},
                       {KEY("Nux"), a[S::nu_x]},
                       {KEY("Nuy"), or_x(S::nu_y, S::nu_x)},
                       {KEY("Nuz"), or_x(S::nu_z, S::nu_x)},
                       {KEY("Alfax"), a[S::alpha_x]},
                       {KEY("Alfay"), or_x(S::alpha_y, S::alpha_x)},
                       {KEY("Alfaz"), or_x(S::alpha_z, S::alpha_x)},
                       {KEY("Rho"), a[S::rho]},
                       {KEY("Fck"), a[S::f_ck]},
                       {KEY("GammaC"), a[S::gamma_c]},
                       {KEY("Alfacc"), a[S::alpha_cc]},
                       {KEY("Fit"), a[S::phi_t]}});
    };
    return create_named(a[S::self], a[S::name], "Material with name '", KEY("AddConcrete_EuroCode"), parameters,
                        refs().material);
}

BRIVET_SLOTS(AddFromCatalog, self, name, national_design_code);

py::object add_from_catalog(const rt::Args& a) {
    using S = AddFromCatalog;
    py::object code = value_of(a[S::national_design_code]);
    py::object parameters = record({{KEY("NationalDesignCode"), code}, {KEY("MaterialName"), a[S::name]}});
    return create_counted(a[S::self], KEY("AddFromCatalog"), parameters, refs().material, {{KEY("_name"), a[S::name]}});
}

// ------------------------------------------------------------ nodes and cross-sections

BRIVET_SLOTS(CreateNode, self, x, y, z);

py::object create_node(const rt::Args& a) {
    using S = CreateNode;
    py::object parameters = record({{KEY("x"), a[S::x]}, {KEY("y"), a[S::y]}, {KEY("z"), a[S::z]}});
    return create_counted(a[S::self], KEY("Add"), parameters, refs().node,
                          {{KEY("_x"), a[S::x]}, {KEY("_y"), a[S::y]}, {KEY("_z"), a[S::z]}});
}

BRIVET_SLOTS(CreateCircular, self, diameter, name);

py::object create_circular(const rt::Args& a) {
    using S = CreateCircular;
    return create_named(a[S::self], a[S::name], "Cross-section with name '", KEY("AddCircle"), [&](py::handle name) {
        return record({{KEY("Name"), name}, {KEY("d"), a[S::diameter]}});
    }, refs().cross_section);
}

BRIVET_SLOTS(CreateRectangular, self, width, height, process, name);

py::object create_rectangular(const rt::Args& a) {
    using S = CreateRectangular;
    auto parameters = [&](py::handle name) {
        py::object process = value_of(a[S::process]);
        return record(
            {{KEY("Name"), name}, {KEY("b"), a[S::width]}, {KEY("h"), a[S::height]}, {KEY("Process"), process}});
    };
    return create_named(a[S::self], a[S::name], "Cross-section with name '", KEY("AddRectangular"), parameters,
                        refs().cross_section);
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
    const rt::Builtins& types = rt::builtins();
    Refs& r = refs();
    py::object none = py::none();
    py::object float_zero = py::float_(0.0);

    py::object base = rt::def_class(m, "_Interface", {m.get("ABC")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {}, rt::slotted<InterfaceInit>(interface_init)).returns(py::none());
        c.method("__contains__", {rt::arg("o").annot(types.object)}, not_implemented).returns(types.bool_).abstract();
        c.method("__getitem__", {rt::arg("i").annot(types.int_)}, not_implemented).abstract();
        c.method("__iter__", {}, not_implemented).abstract();
        c.method("__len__", {}, not_implemented).returns(types.int_).abstract();
        c.method("_serialize", {}, [](const rt::Args& a) {
             return serialize_instructions(instructions_of(a[0]));
         }).returns(types.dict);
    });

    py::object reference = m.get("Reference");
    rt::def_class(m, "ReferenceInterface", {base}, interface_doc("references").c_str(), [&](rt::ClassBody& c) {
        define_container(c, reference);
        const auto& f = types.float_;
        c.method("create_point",
                 {rt::arg("x").annot(f).as_float(), rt::arg("y").annot(f).as_float(), rt::arg("z").annot(f).as_float()},
                 [](const rt::Args& a) { return create_reference(a[0], refs().reference_point, {a[1], a[2], a[3]}); })
            .doc("Create a reference point.\n\n"
                 ":param x: x-position [m].\n:param y: y-position [m].\n:param z: z-position [m].")
            .returns(reference);
        c.method("create_vector", {rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple)},
                 [](const rt::Args& a) { return create_reference(a[0], refs().reference_vector, {a[1], a[2]}); })
            .doc("Create a reference vector.\n\n"
                 ":param point_1: (x, y, z) position [m] of the start point.\n"
                 ":param point_2: (x, y, z) position [m] of the end point.")
            .returns(reference);
        c.method("create_axis", {rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple)},
                 [](const rt::Args& a) { return create_reference(a[0], refs().reference_axis, {a[1], a[2]}); })
            .doc("Create a reference axis.\n\n"
                 ":param point_1: (x, y, z) position [m] of the start point.\n"
                 ":param point_2: (x, y, z) position [m] of the end point.")
            .returns(reference);
        c.method("create_plane",
                 {rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple),
                  rt::arg("point_3").annot(t.triple)},
                 [](const rt::Args& a) { return create_reference(a[0], refs().reference_plane, {a[1], a[2], a[3]}); })
            .doc("Create a reference plane.\n\n"
                 ":param point_1: (x, y, z) position [m] of point 1.\n"
                 ":param point_2: (x, y, z) position [m] of point 2.\n"
                 ":param point_3: (x, y, z) position [m] of point 3.")
            .returns(reference);
        c.method("create_angle", {rt::arg("angle").annot(f).as_float()},
                 [](const rt::Args& a) { return create_reference(a[0], refs().reference_angle, {a[1]}); })
            .doc("Create a reference angle.\n\n:param angle: angle [rad].")
            .returns(reference);
        c.method("_add_reference", {rt::arg("reference").annot(reference)}, rt::slotted<AddReference>(add_reference))
            .returns(py::none());
    });

    py::object material = held(r.material);
    rt::def_class(m, "MaterialInterface", {base}, interface_doc("materials").c_str(), [&](rt::ClassBody& c) {
        define_container(c, material);
        const auto& f = types.float_;
        c.method("create_concrete_eurocode",
                 {rt::kwonly("e_x").annot(f).as_float(), rt::kwonly("e_y", none).annot(f),
                  rt::kwonly("e_z", none).annot(f), rt::kwonly("nu_x").annot(f).as_float(),
                  rt::kwonly("nu_y", none).annot(f), rt::kwonly("nu_z", none).annot(f),
                  rt::kwonly("alpha_x", float_zero).annot(f).as_float(), rt::kwonly("alpha_y", none).annot(f),
                  rt::kwonly("alpha_z", none).annot(f), rt::kwonly("rho").annot(f).as_float(),
                  rt::kwonly("f_ck").annot(f).as_float(), rt::kwonly("gamma_c").annot(f).as_float(),
                  rt::kwonly("alpha_cc").annot(f).as_float(), rt::kwonly("phi_t", float_zero).annot(f).as_float(),
                  rt::kwonly("material_code", none).annot(types.str).as_str(),
                  rt::kwonly("name", none).annot(types.str).as_str()},
                 rt::slotted<CreateConcrete>(create_concrete))
            .doc(kConcreteDoc)
            .returns(material);
        c.method("add_from_catalog",
                 {rt::arg("name").annot(types.str).as_str(),
                  rt::arg("national_design_code").annot(rt::getattr(material, "DesignCode"))},
                 rt::slotted<AddFromCatalog>(add_from_catalog))
            .doc("Add a material from the program's catalogue.\n\n"
                 ":param name: name of the material; it must exist in the given national design code.\n"
                 ":param national_design_code: national design code in which the material resides.")
            .returns(material);
    });

    py::object node = held(r.node);
    rt::def_class(m, "NodeInterface", {base}, interface_doc("nodes").c_str(), [&](rt::ClassBody& c) {
        define_container(c, node);
        c.method("create",
                 {rt::arg("x").annot(types.float_).as_float(), rt::arg("y").annot(types.float_).as_float(),
                  rt::arg("z").annot(types.float_).as_float()},
                 rt::slotted<CreateNode>(create_node))
            .doc("Create a node.\n\n:param x: x-position [m].\n:param y: y-position [m].\n:param z: z-position [m].")
            .returns(node);
    });

    py::object cross_section = held(r.cross_section);
    rt::def_class(m, "CrossSectionInterface", {base}, interface_doc("cross_sections").c_str(), [&](rt::ClassBody& c) {
        define_container(c, cross_section);
        c.method("create_circular",
                 {rt::arg("diameter").annot(types.float_).as_float(), rt::kwonly("name", none).annot(types.str).as_str()},
                 rt::slotted<CreateCircular>(create_circular))
            .doc("Create a circular cross-section.\n\n"
                 ":param diameter: diameter [m] of the cross-section.\n"
                 ":param name: name of the cross-section, which must be unique (default: auto).")
            .returns(cross_section);
        py::object process = rt::getattr(cross_section, "Process");
        c.method("create_rectangular",
                 {rt::arg("width").annot(types.float_).as_float(), rt::arg("height").annot(types.float_).as_float(),
                  rt::kwonly("process", rt::getattr(process, "OTHER")).annot(process),
                  rt::kwonly("name", none).annot(types.str).as_str()},
                 rt::slotted<CreateRectangular>(create_rectangular))
            .doc("Create a rectangular cross-section.\n\n"
                 ":param width: width [m] of the cross-section.\n"
                 ":param height: height [m] of the cross-section.\n"
                 ":param process: manufacturing process (default: other).\n"
                 ":param name: name of the cross-section, which must be unique (default: auto).")
            .returns(cross_section);
    });
}

}  // namespace brivet::zembra
