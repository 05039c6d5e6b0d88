// The base of the creation interfaces and the interfaces of references,
// materials, nodes and cross-sections.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// Every interface starts with a fresh instruction list from refs().instruction_list and an empty
// object list. Later creations append to both, and _serialize turns the instructions into the
// interface's output.
py::object interface_init(rt::Self a) {
    rt::setattr(a.self(), "_instructions"_n, rt::call(refs().instruction_list));
    rt::setattr(a.self(), "_objects"_n, py::list());
    return py::none();
}

// ------------------------------------------------------------ references

// A reference of the kind `cls` made from the next id and the given values,
// added through _add_reference (which records it).
py::object create_reference(py::handle self, PyObject* cls, std::initializer_list<py::handle> values) {
    // The id comes from next_id over the objects recorded so far. add_reference appends each new
    // reference, so the next call sees one more object.
    py::object id = next_id(objects_of(self));
    // Builds the positional arguments as the id followed by the given values. For example,
    // create_point(1.0, 2.0, 3.0) calls cls(id, 1.0, 2.0, 3.0), while create_vector passes (id,
    // point_1, point_2).
    py::tuple arguments(values.size() + 1);
    arguments[0] = id;
    std::size_t i = 1;
    for (py::handle value : values) arguments[i++] = value;
    // PyObject_Call returns a new reference, and steal takes ownership of it so it is not counted
    // twice.
    py::object reference = rt::steal(PyObject_Call(cls, arguments.ptr(), nullptr));
    // Dispatches through the _add_reference attribute rather than calling add_reference directly,
    // so the method found on the instance's class is the one that runs.
    rt::call_method(self, "_add_reference"_n, {reference});
    return reference;
}

BRIVET_SLOTS(AddReference, self, reference);

// Emits an "Add" instruction whose Item pairs ReferenceType (value_of the reference's _type) with
// ReferenceData (its _serialize output). It then records the reference in the objects list. The
// append is what advances the ids handed out by create_reference.
py::object add_reference(rt::Slots<AddReference> a) {
    py::handle self = a.self(), reference = a[AddReference::reference];
    py::object type = value_of(rt::getattr(reference, "_type"_n));
    py::object data = rt::call_method(reference, "_serialize"_n);
    py::object item = record({{"ReferenceType"_n, type}, {"ReferenceData"_n, data}});
    add_function(instructions_of(self), "Add"_n, record({{"Item"_n, item}}));
    rt::append(objects_of(self), reference);
    return py::none();
}

// ------------------------------------------------------------ materials

BRIVET_SLOTS(CreateConcrete, self, e_x, e_y, e_z, nu_x, nu_y, nu_z, alpha_x, alpha_y, alpha_z, rho, f_ck, gamma_c,
             alpha_cc, phi_t, material_code, name);

// Builds an AddConcrete_EuroCode instruction and a material object through create_named. The name
// is resolved there and then passed to the parameter builder.
py::object create_concrete(rt::Slots<CreateConcrete> a) {
    // A value of another direction, or that of x when it is not given.
    auto or_x = [&](CreateConcrete::Slot own, CreateConcrete::Slot x) { return a[own].is_none() ? a[x] : a[own]; };
    // Receives the name that create_named decides on, so the record is built only after that
    // choice.
    auto parameters = [&](py::handle name) {
        // A None or empty material_code becomes "" in MaterialDesignName.
        py::object code = rt::truthy(a[CreateConcrete::material_code])
                              ? py::reinterpret_borrow<py::object>(a[CreateConcrete::material_code])
                              : py::str("");
        py::object empty = py::str("");
        // Fill and contour colours are both sent as 0, and NationalDesignName is always "".
        py::object colour = py::int_(0);
        return record({{"NationalDesignName"_n, empty},
                       {"MaterialDesignName"_n, code},
                       {"Name"_n, name},
                       {"FillColour"_n, colour},
                       {"ContourColour"_n, colour},
                       {"Ex"_n, a[CreateConcrete::e_x]},
                       {"Ey"_n, or_x(CreateConcrete::e_y, CreateConcrete::e_x)},
                       {"Ez"_n, or_x(CreateConcrete::e_z, CreateConcrete::e_x)},
                       {"Nux"_n, a[CreateConcrete::nu_x]},
                       {"Nuy"_n, or_x(CreateConcrete::nu_y, CreateConcrete::nu_x)},
                       {"Nuz"_n, or_x(CreateConcrete::nu_z, CreateConcrete::nu_x)},
                       {"Alfax"_n, a[CreateConcrete::alpha_x]},
                       {"Alfay"_n, or_x(CreateConcrete::alpha_y, CreateConcrete::alpha_x)},
                       {"Alfaz"_n, or_x(CreateConcrete::alpha_z, CreateConcrete::alpha_x)},
                       {"Rho"_n, a[CreateConcrete::rho]},
                       {"Fck"_n, a[CreateConcrete::f_ck]},
                       {"GammaC"_n, a[CreateConcrete::gamma_c]},
                       {"Alfacc"_n, a[CreateConcrete::alpha_cc]},
                       {"Fit"_n, a[CreateConcrete::phi_t]}});
    };
    // Passes the error-message prefix, instruction name, parameter builder and material class for
    // create_named to use.
    return create_named(a.self(), a[CreateConcrete::name], "Material with name '",
                        "AddConcrete_EuroCode"_n, parameters, refs().material);
}

BRIVET_SLOTS(AddFromCatalog, self, name, national_design_code);

// The design-code enum is reduced to its value through value_of. The material is created through
// create_counted, which also sets _name to the catalogue name given.
py::object add_from_catalog(rt::Slots<AddFromCatalog> a) {
    py::object code = value_of(a[AddFromCatalog::national_design_code]);
    py::object parameters = record({{"NationalDesignCode"_n, code}, {"MaterialName"_n, a[AddFromCatalog::name]}});
    return create_counted(a.self(), "AddFromCatalog"_n, parameters, refs().material,
                          {{"_name"_n, a[AddFromCatalog::name]}});
}

// ------------------------------------------------------------ nodes and cross-sections

BRIVET_SLOTS(CreateNode, self, x, y, z);

// The coordinates are sent as x, y, z in the "Add" instruction and also stored on the node as _x,
// _y and _z.
py::object create_node(rt::Slots<CreateNode> a) {
    py::object parameters = record({{"x"_n, a[CreateNode::x]}, {"y"_n, a[CreateNode::y]}, {"z"_n, a[CreateNode::z]}});
    return create_counted(a.self(), "Add"_n, parameters, refs().node,
                          {{"_x"_n, a[CreateNode::x]}, {"_y"_n, a[CreateNode::y]}, {"_z"_n, a[CreateNode::z]}});
}

BRIVET_SLOTS(CreateCircular, self, diameter, name);

// Sends the resolved name and the diameter as "d" in an AddCircle instruction. Naming follows the
// same create_named path as materials.
py::object create_circular(rt::Slots<CreateCircular> a) {
    return create_named(
        a.self(), a[CreateCircular::name], "Cross-section with name '", "AddCircle"_n,
        [&](py::handle name) { return record({{"Name"_n, name}, {"d"_n, a[CreateCircular::diameter]}}); },
        refs().cross_section);
}

BRIVET_SLOTS(CreateRectangular, self, width, height, process, name);

// The Process enum is reduced to its value through value_of. Width and height are sent as "b" and
// "h".
py::object create_rectangular(rt::Slots<CreateRectangular> a) {
    auto parameters = [&](py::handle name) {
        py::object process = value_of(a[CreateRectangular::process]);
        return record({{"Name"_n, name},
                       {"b"_n, a[CreateRectangular::width]},
                       {"h"_n, a[CreateRectangular::height]},
                       {"Process"_n, process}});
    };
    return create_named(a.self(), a[CreateRectangular::name], "Cross-section with name '",
                        "AddRectangular"_n, parameters, refs().cross_section);
}

// Docstring for create_concrete_eurocode. The "equal to" defaults it lists are applied by or_x in
// create_concrete, not by the argument defaults.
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

// Defines the abstract _Interface and the four interfaces built on it: references, materials,
// nodes and cross-sections. Each subclass gets define_container for its element type plus its
// create methods.
void define_geometry_interfaces(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& types = rt::builtins();
    Refs& r = refs();
    py::object none = py::none();
    // Shared 0.0 default for alpha_x and phi_t.
    py::object float_zero = py::float_(0.0);

    // _Interface derives from ABC with abstract container dunders. Each subclass below calls
    // define_container with its own element type.
    py::object base = rt::def_class(m, "_Interface", {m.get("ABC")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {}, interface_init).returns(py::none());
        c.method("__contains__", {rt::arg("o").annot(types.object)}, rt::not_implemented)
            .returns(types.bool_)
            .abstract();
        c.method("__getitem__", {rt::arg("i").annot(types.int_)}, rt::not_implemented).abstract();
        c.method("__iter__", {}, rt::not_implemented).abstract();
        c.method("__len__", {}, rt::not_implemented).returns(types.int_).abstract();
        // a[0] is self. All four subclasses inherit this, so each serializes only its recorded
        // instruction list.
        c.method("_serialize", {}, [](const rt::Args& a) {
             return serialize_instructions(instructions_of(a[0]));
         }).returns(types.dict);
    });

    py::object reference = m.get("Reference");
    rt::def_class(m, "ReferenceInterface", {base}, interface_doc("references").c_str(), [&](rt::ClassBody& c) {
        define_container(c, reference);
        const auto& f = types.float_;
        // create_point takes three separate floats. The vector, axis and plane methods instead
        // pass whole (x, y, z) triples to the reference class.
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
        // Registered so that the dispatch in create_reference reaches add_reference.
        c.method("_add_reference", {rt::arg("reference").annot(reference)}, add_reference)
            .returns(py::none());
    });

    py::object material = held(r.material);
    rt::def_class(m, "MaterialInterface", {base}, interface_doc("materials").c_str(), [&](rt::ClassBody& c) {
        define_container(c, material);
        const auto& f = types.float_;
        // Every argument is keyword-only. The optional directional values default to None and skip
        // float conversion, so None reaches or_x and selects the x value.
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
                 create_concrete)
            .doc(kConcreteDoc)
            .returns(material);
        // national_design_code is annotated with the material's DesignCode enum, which
        // add_from_catalog converts with value_of.
        c.method("add_from_catalog",
                 {rt::arg("name").annot(types.str).as_str(),
                  rt::arg("national_design_code").annot(rt::getattr(material, "DesignCode"))},
                 add_from_catalog)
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
                 create_node)
            .doc("Create a node.\n\n:param x: x-position [m].\n:param y: y-position [m].\n:param z: z-position [m].")
            .returns(node);
    });

    py::object cross_section = held(r.cross_section);
    rt::def_class(m, "CrossSectionInterface", {base}, interface_doc("cross_sections").c_str(), [&](rt::ClassBody& c) {
        define_container(c, cross_section);
        c.method("create_circular",
                 {rt::arg("diameter").annot(types.float_).as_float(), rt::kwonly("name", none).annot(types.str).as_str()},
                 create_circular)
            .doc("Create a circular cross-section.\n\n"
                 ":param diameter: diameter [m] of the cross-section.\n"
                 ":param name: name of the cross-section, which must be unique (default: auto).")
            .returns(cross_section);
        // The Process enum is taken from the cross-section class, and its OTHER member becomes the
        // default for process.
        py::object process = rt::getattr(cross_section, "Process");
        c.method("create_rectangular",
                 {rt::arg("width").annot(types.float_).as_float(), rt::arg("height").annot(types.float_).as_float(),
                  rt::kwonly("process", rt::getattr(process, "OTHER")).annot(process),
                  rt::kwonly("name", none).annot(types.str).as_str()},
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
