// Layers, material references, non-linear functions, subsoils, orthotropies
// and selections: the objects other model objects point at.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// Defines the Python classes for layers, material references, non-linear functions, subsoils,
// orthotropies and selections. Each __init__ first runs the shared SciaObject initialisation,
// except Material, which has no base class. It then checks any cross-argument rule and stores the
// arguments as attributes, and a paired properties function writes them into a dict. The constants
// c1z_nonlinear_function and orthotropy_standard are filled while define_materials builds the
// class bodies, before the init functions that read them can run. Within define_materials,
// Material and NonLinearFunction are defined before Orthotropy and Subsoil, which use them as
// parameter types.
const char* const kMaterialDoc =
    " Reference to an existing material in the .esa template file in which the xml input file will be loaded.\n"
    "\n"
    "        :param object_id: ID of the existing material.\n"
    "        :param name: name of the existing material.\n"
    "        ";

// Slot 0 is self and slots 1 and 2 are object_id and name, passed to the shared SciaObject
// initialiser.
void base(const rt::Args& a) { init_base(a[0], a.owner(), scia_object_init, {a[1], a[2]}); }

// ---------------------------------------------------------------- Layer

py::object layer_init(const rt::Args& a) {
    base(a);
    // All three optional settings are stored under private names, and layer_properties writes each
    // only when set.
    store(a, 3, {"_comment"_n, "_structural_model_only"_n, "_current_used_activity"_n});
    return py::none();
}

void layer_properties(py::handle self, py::handle d) {
    write(self, d, {{"comment"_n, "_comment"_n, Out::Raw, When::Set},
                    {"structural_model_only"_n, "_structural_model_only"_n, Out::Raw, When::Set},
                    {"current_used_activity"_n, "_current_used_activity"_n, Out::Raw, When::Set}});
}

// ---------------------------------------------------------------- NonLinearFunction

py::object function_init(const rt::Args& a) {
    base(a);
    // Slots 3 to 6 are function_type, positive_end, negative_end and impulse. Only impulse is
    // private, and it is exposed through list_reader.
    store(a, 3, {"function_type"_n, "positive_end"_n, "negative_end"_n, "_impulse"_n});
    return py::none();
}

void function_properties(py::handle self, py::handle d) {
    write(self, d, {{"function_type"_n, {}, Out::Value},
                    {"positive_end"_n, {}, Out::Value},
                    {"negative_end"_n, {}, Out::Value},
                    {"impulse"_n}});
}

// ---------------------------------------------------------------- Subsoil

py::handle c1z_nonlinear_function;  // Subsoil.C1z.NONLINEAR_FUNCTION

// Parameter slots: 1 object_id, 2 name, 3 stiffness, 4 c1x, 5 c1y, 6 c1z,
// 7 nonlinear_function, 8 c2x, 9 c2y, 10 is_drained,
// 11 water_air_in_clay_subgrade, 12 specific_weight, 13 fi, 14 sigma_oc, 15 c, 16 cu.
py::object subsoil_init(const rt::Args& a) {
    // Checked before base(a), so a failing call stores nothing. For example,
    // c1z=NONLINEAR_FUNCTION with nonlinear_function=None raises, while c1z=None or FLEXIBLE skips
    // the check.
    if (rt::equal(a[6], c1z_nonlinear_function) && a[7].is_none())
        rt::raise(PyExc_ValueError, "nonlinear_function must be set with c1z = NONLINEAR_FUNCTION");
    base(a);
    // Explicit name-to-slot pairs, because these five are stored in a different order than their
    // slots. Slots 8 to 16 follow in order below.
    store(a, {{"c1x"_n, 4}, {"c1y"_n, 5}, {"c1z"_n, 6}, {"stiffness"_n, 3}, {"_nonlinear_function"_n, 7}});
    store(a, 8, {"c2x"_n, "c2y"_n, "is_drained"_n, "water_air_in_clay_subgrade"_n, "specific_weight"_n, "fi"_n,
                 "sigma_oc"_n, "c"_n, "cu"_n});
    return py::none();
}

void subsoil_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    write(self, d, {{"stiffness"_n},
                    {"c1x"_n, {}, Out::Raw, set},
                    {"c1y"_n, {}, Out::Raw, set},
                    {"c1z"_n, {}, Out::Value, set},
                    {"nonlinear_function"_n, "_nonlinear_function"_n, Out::Id, set},
                    {"c2x"_n, {}, Out::Raw, set},
                    {"c2y"_n, {}, Out::Raw, set},
                    {"is_drained"_n, {}, Out::Raw, set},
                    {"water_air_in_clay_subgrade"_n, {}, Out::Raw, set},
                    {"specific_weight"_n, {}, Out::Raw, set},
                    {"fi"_n, {}, Out::Raw, set},
                    {"sigma_oc"_n, {}, Out::Raw, set},
                    {"c"_n, {}, Out::Raw, set},
                    {"cu"_n, {}, Out::Raw, set}});
}

// ---------------------------------------------------------------- Orthotropy

py::handle orthotropy_standard;  // Orthotropy._Type.STANDARD

// Order matters: define_materials appends parameters in this order after material and thickness,
// and orthotropy_init reads them from slots 5 onward.
const char* const kCoefficients[] = {"D11", "D22", "D12", "D33", "D44", "D55",
                                     "d11", "d22", "d12", "d33", "kxy", "kyx"};

py::object orthotropy_init(const rt::Args& a) {
    py::handle self = a[0];
    base(a);
    // _Type has only the STANDARD member, so every Orthotropy stores it regardless of the
    // arguments.
    rt::setattr(self, "_type"_n, orthotropy_standard);
    store(a, 3, {"_material"_n, "thickness"_n});
    // Slot 5 + i holds kCoefficients[i]. For example, D11 is slot 5 and kyx is slot 16. The bound
    // 12 matches the array length.
    for (std::size_t i = 0; i < 12; ++i) rt::setattr(self, rt::interned(kCoefficients[i]), a[5 + i]);
    return py::none();
}

void orthotropy_properties(py::handle self, py::handle d) {
    write(self, d, {{"type"_n, "_type"_n, Out::Value}, {"material"_n, "_material"_n}, {"thickness"_n}});
    // Each coefficient is written on its own, keyed by its interned name, only when set.
    for (const char* name : kCoefficients) {
        py::handle key = rt::interned(name);
        write(self, d, {{key, {}, Out::Raw, When::Set}});
    }
}

// ---------------------------------------------------------------- Selection

py::object selection_init(const rt::Args& a) {
    base(a);
    // An empty list raises after the base attributes are already set.
    if (rt::length(a[3]) == 0) rt::raise(PyExc_ValueError, "Selection must have at least 1 object");
    rt::setattr(a[0], "_objects"_n, a[3]);
    return py::none();
}

}  // namespace

void define_materials(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object none_ = py::none();

    rt::def_class(m, "Layer", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("comment", b.str, none_),
                  param("structural_model_only", b.bool_, none_), param("current_used_activity", b.bool_, none_)},
                 layer_init)
            .doc(factory("create_layer").c_str());
        properties(c, layer_properties);
    });

    // Material has no SciaObject base. It stores only object_id and name, and its serializer
    // writes the id under the key "id" from object_id.
    rt::def_class(m, "Material", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {id_param(), name_param()},
                 [](const rt::Args& a) {
                     store(a, 1, {"object_id"_n, "name"_n});
                     return py::none();
                 })
            .doc(kMaterialDoc);
        serializer(c, [](py::handle self, py::handle d) { write(self, d, {{"id"_n, "object_id"_n}, {"name"_n}}); },
                   rt::subscript(t.Dict, {b.str, t.Any}));
    });

    // The returned class object is kept because Subsoil uses it as the type of its
    // nonlinear_function parameter.
    py::object function = rt::def_class(m, "NonLinearFunction", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object type = enumeration(c, "Type", {{"TRANSLATION", 0}, {"ROTATION", 1}, {"NONLINEAR_SUBSOIL", 2}});
        py::object support = enumeration(c, "Support", {{"RIGID", 0}, {"FREE", 1}, {"FLEXIBLE", 2}});
        py::object points = rt::subscript(t.List, {rt::subscript(t.Tuple, {b.float_, b.float_})});
        c.method("__init__",
                 {id_param(), name_param(), param("function_type", type), param("positive_end", support),
                  param("negative_end", support), param("impulse", points)},
                 function_init)
            .doc(factory("create_nonlinear_function").c_str());
        list_reader(c, "impulse", "_impulse"_n, points);
        properties(c, function_properties);
    });

    rt::def_class(m, "Subsoil", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object c1z = enumeration(c, "C1z", {{"FLEXIBLE", 0}, {"NONLINEAR_FUNCTION", 1}});
        // Saved here so subsoil_init can compare c1z against this member.
        c1z_nonlinear_function = constant(c1z, "NONLINEAR_FUNCTION"_n);
        c.method("__init__",
                 {id_param(), name_param(), param("stiffness", b.float_), param("c1x", b.float_, none_),
                  param("c1y", b.float_, none_), param("c1z", c1z, none_),
                  param("nonlinear_function", function, none_), param("c2x", b.float_, none_),
                  param("c2y", b.float_, none_), param("is_drained", b.bool_, none_),
                  param("water_air_in_clay_subgrade", b.bool_, none_), param("specific_weight", b.float_, none_),
                  param("fi", b.float_, none_), param("sigma_oc", b.float_, none_), param("c", b.float_, none_),
                  param("cu", b.float_, none_)},
                 subsoil_init)
            .doc(factory("create_subsoil").c_str());
        reader(c, "nonlinear_function", "_nonlinear_function"_n, rt::subscript(t.Optional, {function}));
        properties(c, subsoil_properties);
    });

    rt::def_class(m, "Orthotropy", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object type = enumeration(c, "_Type", {{"STANDARD", 3}});
        // The only _Type member, stored on every Orthotropy by orthotropy_init.
        orthotropy_standard = constant(type, "STANDARD"_n);
        // Material must already exist in the module, since it is defined earlier in this function.
        rt::Params params{id_param(), name_param(), param("material", m.get("Material")),
                          param("thickness", b.float_)};
        // The twelve coefficients default to None and follow material and thickness, giving slots
        // 5 to 16.
        for (const char* name : kCoefficients) params.push_back(param(name, b.float_, none_));
        c.method("__init__", std::move(params), orthotropy_init).doc(factory("create_orthotropy").c_str());
        properties(c, orthotropy_properties);
    });

    rt::def_class(m, "Selection", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {id_param(), name_param(), param("objects", rt::subscript(t.List, {b.dict}))},
                 selection_init)
            .doc(factory("create_selection").c_str());
        // The objects list is written as stored, with no check on its dict contents.
        properties(c, [](py::handle self, py::handle d) { write(self, d, {{"objects"_n, "_objects"_n}}); });
    });
}

}  // namespace brivet::scia
