// Cross-sections: the abstract bases, the parametric sections (rectangle,
// circle, hollow circle, circle of two materials), numerical sections,
// library profiles and general sections drawn from polygons and openings.
#include "definitions.hpp"

namespace brivet::scia {

// Base records for the two abstract classes. set_base fills each one after its class is made, and
// the concrete sections' initialisers pass them to init_base.
BaseInit cross_section_init;
BaseInit composed_init;

namespace {

// The 24 section properties of a numerical cross-section, in the order in
// which they are stored and written.
const char* const kSectionProperties[] = {"A",         "Ay",        "Az",        "AL",        "AD",   "cYUCS",
                                          "cZUCS",     "alpha",     "Iy",        "Iz",        "Wely", "Welz",
                                          "Wply",      "Wplz",      "Mply_plus", "Mply_min",  "Mplz_plus",
                                          "Mplz_min",  "dy",        "dz",        "It",        "Iw",   "beta_y",
                                          "beta_z"};

BRIVET_SLOTS(CrossSectionInit, self, object_id, name, material);

// Initialises the CrossSection part. object_id and name go to the SciaObject base through
// init_base, then material is set as a plain attribute.
void store_cross_section(const py::handle* s) {
    init_base(s[CrossSectionInit::self], cross_section_init.cls, scia_object_init,
              {s[CrossSectionInit::object_id], s[CrossSectionInit::name]});
    rt::setattr(s[CrossSectionInit::self], "material"_n, s[CrossSectionInit::material]);
}

BRIVET_SLOTS(ComposedInit, self, object_id, name, material, material_2);

// The same step one level further down. The CrossSection record receives object_id, name and
// material, and only material_2 is set here.
void store_composed(const py::handle* s) {
    init_base(s[ComposedInit::self], composed_init.cls, cross_section_init,
              {s[ComposedInit::object_id], s[ComposedInit::name], s[ComposedInit::material]});
    rt::setattr(s[ComposedInit::self], "material_2"_n, s[ComposedInit::material_2]);
}

// super().__init__(object_id, name, material) from a concrete section whose
// slots `S` names.
template <class S>
void section_base(rt::Slots<S> a) {
    // The three values reach cross_section_init in the order of CrossSectionInit after self:
    // object_id, name, material.
    init_base(a.self(), owner_of(a), cross_section_init, {a[S::object_id], a[S::name], a[S::material]});
}

// ---------------------------------------------------------------- parametric sections

BRIVET_SLOTS(RectangularInit, self, object_id, name, material, width, height);
BRIVET_SLOTS(CircularInit, self, object_id, name, material, diameter);
BRIVET_SLOTS(CircularHollowInit, self, object_id, name, material, diameter, thickness);
BRIVET_SLOTS(CircularComposedInit, self, object_id, name, material, material_2, diameter, thickness);

// super().__init__(object_id, name, material, material_2) from a section
// of two materials whose slots `S` names.
template <class S>
void composed_base(rt::Slots<S> a) {
    // Passes four values, matching ComposedInit after self, to composed_init. Its registered
    // function, store_composed, then hands the first three on to cross_section_init.
    init_base(a.self(), owner_of(a), composed_init, {a[S::object_id], a[S::name], a[S::material], a[S::material_2]});
}

// The slot names from A onward follow kSectionProperties in the same order. numerical_init depends
// on this, since it hands the slots starting at A to store_each together with that array.
BRIVET_SLOTS(NumericalInit, self, object_id, name, material, A, Ay, Az, AL, AD, cYUCS, cZUCS, alpha, Iy, Iz, Wely, Welz,
             Wply, Wplz, Mply_plus, Mply_min, Mplz_plus, Mplz_min, dy, dz, It, Iw, beta_y, beta_z);

// Runs the CrossSection initialiser first, then stores the 24 properties taken from slot A onward
// under the names in kSectionProperties.
py::object numerical_init(rt::Slots<NumericalInit> a) {
    section_base(a);
    store_each(a.self(), a, NumericalInit::A, kSectionProperties);
    return py::none();
}

BRIVET_SLOTS(LibraryInit, self, object_id, name, material, section, profile);

// ---------------------------------------------------------------- general sections

BRIVET_SLOTS(ElementInit, self, name, element_type, points, material);

// Checks the type against the material before anything is stored: a POLYGON needs a material, and
// an OPENING must have none. A rejected element is therefore left without attributes. The
// enumeration is found as Type through the instance, from the class body where it is defined.
py::object element_init(rt::Slots<ElementInit> a) {
    py::handle self = a.self(), type = a[ElementInit::element_type], material = a[ElementInit::material];
    py::object types = rt::getattr(self, "Type"_n);
    if (rt::equal(type, rt::getattr(types, "POLYGON"_n)) && material.is_none())
        rt::raise(PyExc_ValueError, "GeneralCrossSectionElement of type Polygon should be assigned a material");
    if (rt::equal(type, rt::getattr(types, "OPENING"_n)) && !material.is_none())
        rt::raise(PyExc_ValueError, "GeneralCrossSectionElement of type Opening cannot have a material assigned");
    store(self, {{"_name"_n, a[ElementInit::name]},
                 {"_element_type"_n, type},
                 {"_points"_n, a[ElementInit::points]},
                 {"_material"_n, material}});
    return py::none();
}

// Each entry pairs a dictionary key with the private attribute it is read from. Only element_type
// is marked Out::Value.
void element_serialize(py::handle self, py::handle d) {
    write(self, d, {{"name"_n, "_name"_n},
                    {"element_type"_n, "_element_type"_n, Out::Value},
                    {"points"_n, "_points"_n},
                    {"material"_n, "_material"_n}});
}

BRIVET_SLOTS(GeneralInit, self, object_id, name, material, elements);

}  // namespace

// Defines the classes in dependency order. Each abstract base is made and registered with set_base
// before any subclass that initialises through it.
void define_cross_sections(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object material = m.get("Material");
    // The None default for the optional keyword parameters below.
    py::object none_ = py::none();

    py::object cross_section =
        rt::def_class(m, "CrossSection", {scia_object}, " Abstract base class of all cross sections. ",
                      [&](rt::ClassBody& c) {
                          // Marked abstract. Its body initialises through store_cross_section, the
                          // same function set_base records right after the class is made.
                          c.method("__init__", {id_param(), name_param(), param("material", material)},
                                   base_body<CrossSectionInit>(store_cross_section))
                              .abstract();
                      });
    // This has to follow def_class, since the record needs the class object. Every subclass
    // defined afterwards initialises through it.
    set_base(cross_section_init, cross_section, store_cross_section);

    rt::def_class(m, "RectangularCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        // The pairs given to keeping map an attribute name to the slot its value comes from: here
        // width and height, beyond the three values section_base passes on.
        c.method("__init__",
                 {id_param(), name_param(), param("material", material), param("width", b.float_),
                  param("height", b.float_)},
                 keeping<section_base<RectangularInit>>(
                     {{"width"_n, RectangularInit::width}, {"height"_n, RectangularInit::height}}))
            .doc(factory("create_rectangular_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) {
            // Unlike the element writer, each entry here gives a single name. material comes first
            // in every section's list.
            write(self, d, {{"material"_n}, {"width"_n}, {"height"_n}});
        });
    });

    rt::def_class(m, "CircularCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        // Only diameter is kept beyond the base's three values.
        c.method("__init__", {id_param(), name_param(), param("material", material), param("diameter", b.float_)},
                 keeping<section_base<CircularInit>>({{"diameter"_n, CircularInit::diameter}}))
            .doc(factory("create_circular_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) { write(self, d, {{"material"_n}, {"diameter"_n}}); });
    });

    rt::def_class(m, "CircularHollowCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        // Keeps diameter and thickness, the two dimensions of the hollow circle.
        c.method("__init__",
                 {id_param(), name_param(), param("material", material), param("diameter", b.float_),
                  param("thickness", b.float_)},
                 keeping<section_base<CircularHollowInit>>(
                     {{"diameter"_n, CircularHollowInit::diameter}, {"thickness"_n, CircularHollowInit::thickness}}))
            .doc(factory("create_circular_hollow_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"material"_n}, {"diameter"_n}, {"thickness"_n}});
        });
    });

    // A second abstract level for sections of two materials. Its __init__ chains to CrossSection's
    // through store_composed.
    py::object composed = rt::def_class(
        m, "ComposedCrossSection", {cross_section},
        " Abstract base class of all cross sections, composed of two materials. ", [&](rt::ClassBody& c) {
            c.method("__init__",
                     {id_param(), name_param(), param("material", material), param("material_2", material)},
                     base_body<ComposedInit>(store_composed))
                .abstract();
        });
    // Registered before CircularComposedCrossSection is defined, because that class's
    // composed_base call reads composed_init.
    set_base(composed_init, composed, store_composed);

    rt::def_class(m, "CircularComposedCrossSection", {composed}, nullptr, [&](rt::ClassBody& c) {
        // Uses composed_base rather than section_base, so material_2 also passes through the
        // ComposedCrossSection initialiser.
        c.method("__init__",
                 {id_param(), name_param(), param("material", material), param("material_2", material),
                  param("diameter", b.float_), param("thickness", b.float_)},
                 keeping<composed_base<CircularComposedInit>>({{"diameter"_n, CircularComposedInit::diameter},
                                                               {"thickness"_n, CircularComposedInit::thickness}}))
            .doc(factory("create_circular_composed_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"material"_n}, {"material_2"_n}, {"diameter"_n}, {"thickness"_n}});
        });
    });

    rt::def_class(m, "NumericalCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        // The parameters are built in a loop so that they follow kSectionProperties exactly. Each
        // property is a keyword defaulting to None, so a caller may give any subset of the 24.
        rt::Params params{id_param(), name_param(), param("material", material)};
        for (const char* name : kSectionProperties) params.push_back(keyword(name, b.float_, none_));
        c.method("__init__", std::move(params), numerical_init)
            .doc(factory("create_numerical_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"material"_n}});
            // The 24 properties are written through write_each with When::Set, after material.
            write_each(self, d, kSectionProperties, When::Set);
        });
    });

    rt::def_class(m, "LibraryCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        // The enumeration values are fixed integers with gaps rather than positions, so a member's
        // value cannot be derived from where it stands in the list.
        py::object section = enumeration(
            c, "Section",
            {{"I", 1},
             {"RECTANGULAR_HOLLOW", 2},
             {"CIRCULAR_HOLLOW", 3},
             {"L", 4},
             {"CHANNEL", 5},
             {"T", 6},
             {"FULL_RECTANGULAR", 7},
             {"FULL_CIRCULAR", 11},
             {"ASYMMETRIC_I", 101},
             {"ROLLED_Z", 102},
             {"GENERAL_COLD_FORMED", 110},
             {"COLD_FORMED_ANGLE", 111},
             {"COLD_FORMED_CHANNEL", 112},
             {"COLD_FORMED_Z", 113},
             {"COLD_FORMED_C", 114},
             {"COLD_FORMED_OMEGA", 115},
             {"COLD_FORMED_C_EAVES_BEAM", 116},
             {"COLD_FORMED_C_PLUS", 117},
             {"COLD_FORMED_ZED", 118},
             {"COLD_FORMED_ZED_ASYMMETRIC_LIPS", 119},
             {"COLD_FORMED_ZED_INCLINED_LIP", 120},
             {"COLD_FORMED_SIGMA", 121},
             {"COLD_FORMED_SIGMA_STIFFENED", 122},
             {"COLD_FORMED_SIGMA_PLUS", 123},
             {"COLD_FORMED_SIGMA_EAVES_BEAM", 124},
             {"COLD_FORMED_SIGMA_PLUS_EAVES_BEAM", 125},
             {"COLD_FORMED_ZED_BOTH_LIPS_INCLINED", 126},
             {"COLD_FORMED_I_PLUS", 127},
             {"COLD_FORMED_IS_PLUS", 128},
             {"COLD_FORMED_SIGMA_ASYMMETRIC", 129},
             {"COLD_FORMED_2C", 130},
             {"RAIL_TYPE_KA", 150},
             {"RAIL_TYPE_KF", 151},
             {"RAIL_TYPE_KG", 152},
             {"SFB", 153},
             {"IFBA", 154},
             {"IFBB", 155},
             {"THQ", 156},
             {"VIRTUAL_JOIST", 160},
             {"MINUS_L", 1002}});
        // section is annotated with the Section enumeration created just above in the same class
        // body.
        c.method("__init__",
                 {id_param(), name_param(), param("material", material), param("section", section),
                  param("profile", b.str)},
                 keeping<section_base<LibraryInit>>(
                     {{"section"_n, LibraryInit::section}, {"profile"_n, LibraryInit::profile}}))
            .doc(factory("create_library_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) {
            // section is written with Out::Value and an empty attribute part, like element_type in
            // the element writer.
            write(self, d, {{"material"_n}, {"section"_n, {}, Out::Value}, {"profile"_n}});
        });
    });

    // Has no base class, so it has no object_id. It receives its own serializer directly instead
    // of going through properties.
    py::object element = rt::def_class(m, "GeneralCrossSectionElement", {}, nullptr, [&](rt::ClassBody& c) {
        // Type is created first because the element_type annotation below, and element_init's
        // checks, use it.
        py::object type = enumeration(c, "Type", {{"POLYGON", 0}, {"OPENING", 1}});
        // points is annotated as a sequence of (float, float) pairs. material is an optional
        // keyword whose presence element_init checks against the type.
        c.method("__init__",
                 {name_param(), param("element_type", type),
                  param("points", rt::subscript(t.Sequence, {rt::subscript(t.Tuple, {b.float_, b.float_})})),
                  keyword("material", material, none_)},
                 element_init)
            .doc(factory("create_general_cross_section_element").c_str());
        serializer(c, element_serialize, b.dict);
    });

    rt::def_class(m, "GeneralCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        // The elements argument is kept under the attribute _elements, and the writer below reads
        // it back from there under the key elements.
        c.method("__init__",
                 {id_param(), name_param(), param("material", material),
                  param("elements", rt::subscript(t.Sequence, {element}))},
                 keeping<section_base<GeneralInit>>({{"_elements"_n, GeneralInit::elements}}))
            .doc(factory("create_general_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"material"_n}, {"elements"_n, "_elements"_n}});
        });
    });
}

}  // namespace brivet::scia
