// Cross-sections: the abstract bases, the parametric sections (rectangle,
// circle, hollow circle, circle of two materials), numerical sections,
// library profiles and general sections drawn from polygons and openings.
#include "definitions.hpp"

namespace brivet::scia {

// Filled in once CrossSection is defined: set_base records the class and run points at
// store_cross_section, so each concrete section can run the abstract base's storing step through
// init_base.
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

// args holds object_id, name and material in that order. The first two go to SciaObject's
// initializer before material is set, so the base attributes exist before the section's own.
void store_cross_section(py::handle self, const py::handle* args) {
    init_base(self, cross_section_init.cls, scia_object_init, {args[0], args[1]});
    rt::setattr(self, "material"_n, args[2]);
}

// Chains three levels. object_id, name and material go to CrossSection's step, which in turn
// passes the first two to SciaObject. Only after that is material_2 set from the fourth argument.
void store_composed(py::handle self, const py::handle* args) {
    init_base(self, composed_init.cls, cross_section_init, {args[0], args[1], args[2]});
    rt::setattr(self, "material_2"_n, args[3]);
}

// super().__init__(object_id, name, material) from a concrete section.
void section_base(const rt::Args& a) { init_base(a[0], a.owner(), cross_section_init, {a[1], a[2], a[3]}); }

// ---------------------------------------------------------------- general sections

py::object element_init(const rt::Args& a) {
    // Slot 0 is self, then name, element_type, points and material. The Type members are looked up
    // through self rather than held in a static. Both checks run before anything is stored, so a
    // rejected element keeps no attributes.
    py::handle self = a[0], type = a[2], material = a[4];
    py::object types = rt::getattr(self, "Type"_n);
    // A POLYGON needs a material. Leaving material at its None default raises.
    if (rt::equal(type, rt::getattr(types, "POLYGON"_n)) && material.is_none())
        rt::raise(PyExc_ValueError, "GeneralCrossSectionElement of type Polygon should be assigned a material");
    // An OPENING must keep material at None. Passing any material raises.
    if (rt::equal(type, rt::getattr(types, "OPENING"_n)) && !material.is_none())
        rt::raise(PyExc_ValueError, "GeneralCrossSectionElement of type Opening cannot have a material assigned");
    // Stores slots 1 to 4 in order under the four private names. The serializer then reads them
    // back under public keys.
    store(a, 1, {"_name"_n, "_element_type"_n, "_points"_n, "_material"_n});
    return py::none();
}

void element_serialize(py::handle self, py::handle d) {
    // element_type is written with Out::Value. The name, the points and the material use the
    // default output form.
    write(self, d, {{"name"_n, "_name"_n},
                    {"element_type"_n, "_element_type"_n, Out::Value},
                    {"points"_n, "_points"_n},
                    {"material"_n, "_material"_n}});
}

}  // namespace

// Order matters here. SciaObject and Material must already be in the module. CrossSection and
// ComposedCrossSection must exist, with their BaseInit records filled, before their subclasses are
// defined. GeneralCrossSectionElement must exist before GeneralCrossSection, whose elements
// annotation uses it.
void define_cross_sections(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object material = m.get("Material");
    py::object none_ = py::none();

    py::object cross_section =
        rt::def_class(m, "CrossSection", {scia_object}, " Abstract base class of all cross sections. ",
                      [&](rt::ClassBody& c) {
                          // Marked abstract. A direct call still stores object_id, name and
                          // material through the same routine that subclasses reach via init_base.
                          c.method("__init__", {id_param(), name_param(), param("material", material)},
                                   [](const rt::Args& a) {
                                       py::handle args[] = {a[1], a[2], a[3]};
                                       store_cross_section(a[0], args);
                                       return py::none();
                                   })
                              .abstract();
                      });
    // Both fields must be set before any concrete section is constructed. Otherwise section_base
    // would run an empty base step.
    set_base(cross_section_init, cross_section);
    cross_section_init.run = store_cross_section;

    rt::def_class(m, "RectangularCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("material", material), param("width", b.float_),
                  param("height", b.float_)},
                 [](const rt::Args& a) {
                     section_base(a);
                     // Slots 4 and 5 become width and height.
                     store(a, 4, {"width"_n, "height"_n});
                     return py::none();
                 })
            .doc(factory("create_rectangular_cross_section").c_str());
        // Output keys follow the listed order. The material is written first, then the dimensions.
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"material"_n}, {"width"_n}, {"height"_n}});
        });
    });

    rt::def_class(m, "CircularCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {id_param(), name_param(), param("material", material), param("diameter", b.float_)},
                 [](const rt::Args& a) {
                     section_base(a);
                     store(a, 4, {"diameter"_n});
                     return py::none();
                 })
            .doc(factory("create_circular_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) { write(self, d, {{"material"_n}, {"diameter"_n}}); });
    });

    rt::def_class(m, "CircularHollowCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("material", material), param("diameter", b.float_),
                  param("thickness", b.float_)},
                 [](const rt::Args& a) {
                     section_base(a);
                     store(a, 4, {"diameter"_n, "thickness"_n});
                     return py::none();
                 })
            .doc(factory("create_circular_hollow_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"material"_n}, {"diameter"_n}, {"thickness"_n}});
        });
    });

    // Abstract base for two-material sections. It adds material_2 after the CrossSection
    // attributes.
    py::object composed = rt::def_class(
        m, "ComposedCrossSection", {cross_section},
        " Abstract base class of all cross sections, composed of two materials. ", [&](rt::ClassBody& c) {
            c.method("__init__",
                     {id_param(), name_param(), param("material", material), param("material_2", material)},
                     [](const rt::Args& a) {
                         py::handle args[] = {a[1], a[2], a[3], a[4]};
                         store_composed(a[0], args);
                         return py::none();
                     })
                .abstract();
        });
    // Same wiring as for CrossSection. Subclasses run store_composed through composed_init.
    set_base(composed_init, composed);
    composed_init.run = store_composed;

    rt::def_class(m, "CircularComposedCrossSection", {composed}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("material", material), param("material_2", material),
                  param("diameter", b.float_), param("thickness", b.float_)},
                 [](const rt::Args& a) {
                     // Goes straight to composed_init with slots 1 to 4. Because of that,
                     // material_2 is already set when diameter and thickness are stored from slots
                     // 5 and 6.
                     init_base(a[0], a.owner(), composed_init, {a[1], a[2], a[3], a[4]});
                     store(a, 5, {"diameter"_n, "thickness"_n});
                     return py::none();
                 })
            .doc(factory("create_circular_composed_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"material"_n}, {"material_2"_n}, {"diameter"_n}, {"thickness"_n}});
        });
    });

    rt::def_class(m, "NumericalCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        rt::Params params{id_param(), name_param(), param("material", material)};
        // Each of the 24 properties becomes a keyword parameter of type float that defaults to
        // None. They fill slots 4 to 27 in array order.
        for (const char* name : kSectionProperties) params.push_back(keyword(name, b.float_, none_));
        c.method("__init__", std::move(params),
                 [](const rt::Args& a) {
                     section_base(a);
                     // The count must match kSectionProperties. For example, a[4] is stored as A,
                     // and a[27] as beta_z.
                     for (std::size_t i = 0; i < 24; ++i)
                         rt::setattr(a[0], rt::interned(kSectionProperties[i]), a[4 + i]);
                     return py::none();
                 })
            .doc(factory("create_numerical_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"material"_n}});
            // The material is always written. Each section property is written raw and flagged
            // When::Set, so whether a property appears depends on whether it was set.
            for (const char* name : kSectionProperties) write(self, d, {{rt::interned(name), {}, Out::Raw, When::Set}});
        });
    });

    rt::def_class(m, "LibraryCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        // The member values are fixed codes and are not contiguous. They are written with
        // Out::Value, so changing a number changes the serialized output.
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
        c.method("__init__",
                 {id_param(), name_param(), param("material", material), param("section", section),
                  param("profile", b.str)},
                 [](const rt::Args& a) {
                     section_base(a);
                     // section is a member of the nested Section enumeration, and profile is a
                     // string. Both are stored as given.
                     store(a, 4, {"section"_n, "profile"_n});
                     return py::none();
                 })
            .doc(factory("create_library_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"material"_n}, {"section"_n, {}, Out::Value}, {"profile"_n}});
        });
    });

    py::object element = rt::def_class(m, "GeneralCrossSectionElement", {}, nullptr, [&](rt::ClassBody& c) {
        // element_init reads these members through self.Type to decide whether a material is
        // required or forbidden.
        py::object type = enumeration(c, "Type", {{"POLYGON", 0}, {"OPENING", 1}});
        c.method("__init__",
                 {name_param(), param("element_type", type),
                  param("points", rt::subscript(t.Sequence, {rt::subscript(t.Tuple, {b.float_, b.float_})})),
                  keyword("material", material, none_)},
                 element_init)
            .doc(factory("create_general_cross_section_element").c_str());
        // Elements are written as a dict by element_serialize. They have no id, because the class
        // does not derive from SciaObject.
        serializer(c, element_serialize, b.dict);
    });

    rt::def_class(m, "GeneralCrossSection", {cross_section}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("material", material),
                  param("elements", rt::subscript(t.Sequence, {element}))},
                 [](const rt::Args& a) {
                     section_base(a);
                     // The elements sequence is stored as passed under _elements. It is written
                     // under the key elements.
                     rt::setattr(a[0], "_elements"_n, a[4]);
                     return py::none();
                 })
            .doc(factory("create_general_cross_section").c_str());
        properties(c, [](py::handle self, py::handle d) {
            write(self, d, {{"material"_n}, {"elements"_n, "_elements"_n}});
        });
    });
}

}  // namespace brivet::scia
