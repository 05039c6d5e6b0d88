// Layers, material references, non-linear functions, subsoils, orthotropies
// and selections: the objects other model objects point at.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// Docstring attached to Material.__init__ in define_materials; unlike the other classes, Material
// does not take its docstring from factory().
const char* const kMaterialDoc =
    " Reference to an existing material in the .esa template file in which the xml input file will be loaded.\n"
    "\n"
    "        :param object_id: ID of the existing material.\n"
    "        :param name: name of the existing material.\n"
    "        ";

// ---------------------------------------------------------------- Material

BRIVET_SLOTS(MaterialInit, self, object_id, name);

// ---------------------------------------------------------------- Layer

BRIVET_SLOTS(LayerInit, self, object_id, name, comment, structural_model_only, current_used_activity);

// Each entry pairs an output key with the underscored attribute that keeps the value; all three
// Layer fields use Out::Raw and When::Set.
void layer_properties(py::handle self, py::handle d) {
    write(self, d, {{"comment"_n, "_comment"_n, Out::Raw, When::Set},
                    {"structural_model_only"_n, "_structural_model_only"_n, Out::Raw, When::Set},
                    {"current_used_activity"_n, "_current_used_activity"_n, Out::Raw, When::Set}});
}

// ---------------------------------------------------------------- NonLinearFunction

BRIVET_SLOTS(NonLinearFunctionInit, self, object_id, name, function_type, positive_end, negative_end, impulse);

void function_properties(py::handle self, py::handle d) {
    // Only impulse is given without an Out mode; it is read through the "impulse" property that
    // list_reader defines over "_impulse".
    write(self, d, {{"function_type"_n, {}, Out::Value},
                    {"positive_end"_n, {}, Out::Value},
                    {"negative_end"_n, {}, Out::Value},
                    {"impulse"_n}});
}

// ---------------------------------------------------------------- Subsoil

py::handle c1z_nonlinear_function;  // Subsoil.C1z.NONLINEAR_FUNCTION

// Slot order matches the parameter list that define_materials passes for Subsoil.__init__, so
// a[SubsoilInit::x] picks the argument named x.
BRIVET_SLOTS(SubsoilInit, self, object_id, name, stiffness, c1x, c1y, c1z, nonlinear_function, c2x, c2y, is_drained,
             water_air_in_clay_subgrade, specific_weight, fi, sigma_oc, c, cu);

// Depends on c1z_nonlinear_function, which is only assigned while define_materials builds the
// Subsoil class, so that class must exist before any instance is made.
py::object subsoil_init(rt::Slots<SubsoilInit> a) {
    // Checked before init_object, so a bad pair raises without setting anything on self. For
    // example, c1z=NONLINEAR_FUNCTION with nonlinear_function=None raises ValueError, while
    // c1z=FLEXIBLE or c1z=None with no function passes.
    if (rt::equal(a[SubsoilInit::c1z], c1z_nonlinear_function) && a[SubsoilInit::nonlinear_function].is_none())
        rt::raise(PyExc_ValueError, "nonlinear_function must be set with c1z = NONLINEAR_FUNCTION");
    init_object(a);
    // The function is kept under "_nonlinear_function" because a read-only "nonlinear_function"
    // property is defined over it; every other argument is stored under its own name.
    store(a.self(), {{"c1x"_n, a[SubsoilInit::c1x]},
                       {"c1y"_n, a[SubsoilInit::c1y]},
                       {"c1z"_n, a[SubsoilInit::c1z]},
                       {"stiffness"_n, a[SubsoilInit::stiffness]},
                       {"_nonlinear_function"_n, a[SubsoilInit::nonlinear_function]},
                       {"c2x"_n, a[SubsoilInit::c2x]},
                       {"c2y"_n, a[SubsoilInit::c2y]},
                       {"is_drained"_n, a[SubsoilInit::is_drained]},
                       {"water_air_in_clay_subgrade"_n, a[SubsoilInit::water_air_in_clay_subgrade]},
                       {"specific_weight"_n, a[SubsoilInit::specific_weight]},
                       {"fi"_n, a[SubsoilInit::fi]},
                       {"sigma_oc"_n, a[SubsoilInit::sigma_oc]},
                       {"c"_n, a[SubsoilInit::c]},
                       {"cu"_n, a[SubsoilInit::cu]}});
    // __init__ has to return None.
    return py::none();
}

void subsoil_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    // nonlinear_function is written with Out::Id from the underscored attribute, unlike the other
    // fields; stiffness is the one required field and carries no mode or condition.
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

// These twelve names must keep the same order as the slots from D11 to kyx in OrthotropyInit.
// store_each counts from OrthotropyInit::D11 through this list, and define_materials appends
// parameters in this order, so reordering either list would mix up the coefficients.
const char* const kCoefficients[] = {"D11", "D22", "D12", "D33", "D44", "D55",
                                     "d11", "d22", "d12", "d33", "kxy", "kyx"};

BRIVET_SLOTS(OrthotropyInit, self, object_id, name, material, thickness, D11, D22, D12, D33, D44, D55, d11, d22, d12,
             d33, kxy, kyx);

py::object orthotropy_init(rt::Slots<OrthotropyInit> a) {
    py::handle self = a.self();
    init_object(a);
    // The type is not a constructor argument. It is always the STANDARD member of
    // Orthotropy._Type, captured in define_materials.
    store(self, {{"_type"_n, orthotropy_standard},
                 {"_material"_n, a[OrthotropyInit::material]},
                 {"thickness"_n, a[OrthotropyInit::thickness]}});
    // Stores the twelve coefficient slots under the names in kCoefficients, starting at slot D11.
    store_each(self, a, OrthotropyInit::D11, kCoefficients);
    return py::none();
}

void orthotropy_properties(py::handle self, py::handle d) {
    write(self, d, {{"type"_n, "_type"_n, Out::Value}, {"material"_n, "_material"_n}, {"thickness"_n}});
    // Coefficients go through When::Set, while type, material and thickness above do not.
    write_each(self, d, kCoefficients, When::Set);
}

// ---------------------------------------------------------------- Selection

BRIVET_SLOTS(SelectionInit, self, object_id, name, objects);

py::object selection_init(rt::Slots<SelectionInit> a) {
    init_object(a);
    // An empty list raises ValueError. A one-element list is accepted.
    if (rt::length(a[SelectionInit::objects]) == 0)
        rt::raise(PyExc_ValueError, "Selection must have at least 1 object");
    // The list is kept as given and written back under the key "objects" by the Selection
    // properties.
    rt::setattr(a.self(), "_objects"_n, a[SelectionInit::objects]);
    return py::none();
}

}  // namespace

// Registers six classes on m. SciaObject must already be in the module, and the order matters:
// NonLinearFunction is used as a parameter type by Subsoil, and Material is used as a parameter
// type by Orthotropy.
void define_materials(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object none_ = py::none();

    rt::def_class(m, "Layer", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // The three Layer-specific arguments are optional and default to None.
        c.method("__init__",
                 {id_param(), name_param(), param("comment", b.str, none_),
                  param("structural_model_only", b.bool_, none_), param("current_used_activity", b.bool_, none_)},
                 keeping<init_object<LayerInit>>({{"_comment"_n, LayerInit::comment},
                             {"_structural_model_only"_n, LayerInit::structural_model_only},
                             {"_current_used_activity"_n, LayerInit::current_used_activity}}))
            .doc(factory("create_layer").c_str());
        properties(c, layer_properties);
    });

    // Material is the only class here with no base; it uses no_base and keeps object_id and name
    // under their public names.
    rt::def_class(m, "Material", {}, nullptr, [&](rt::ClassBody& c) {
        c.method(
             "__init__", {id_param(), name_param()},
             keeping<no_base<MaterialInit>>({{"object_id"_n, MaterialInit::object_id}, {"name"_n, MaterialInit::name}}))
            .doc(kMaterialDoc);
        // Serializes id from the object_id attribute plus name; the return is annotated Dict[str,
        // Any].
        serializer(c, [](py::handle self, py::handle d) { write(self, d, {{"id"_n, "object_id"_n}, {"name"_n}}); },
                   rt::subscript(t.Dict, {b.str, t.Any}));
    });

    // The returned class object is kept so that Subsoil can use it as the type of
    // nonlinear_function.
    py::object function = rt::def_class(m, "NonLinearFunction", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object type = enumeration(c, "Type", {{"TRANSLATION", 0}, {"ROTATION", 1}, {"NONLINEAR_SUBSOIL", 2}});
        py::object support = enumeration(c, "Support", {{"RIGID", 0}, {"FREE", 1}, {"FLEXIBLE", 2}});
        // List[Tuple[float, float]] is used both as the impulse parameter type and as the type of
        // the impulse property.
        py::object points = rt::subscript(t.List, {rt::subscript(t.Tuple, {b.float_, b.float_})});
        c.method("__init__",
                 {id_param(), name_param(), param("function_type", type), param("positive_end", support),
                  param("negative_end", support), param("impulse", points)},
                 keeping<init_object<NonLinearFunctionInit>>({{"function_type"_n, NonLinearFunctionInit::function_type},
                             {"positive_end"_n, NonLinearFunctionInit::positive_end},
                             {"negative_end"_n, NonLinearFunctionInit::negative_end},
                             {"_impulse"_n, NonLinearFunctionInit::impulse}}))
            .doc(factory("create_nonlinear_function").c_str());
        list_reader(c, "impulse", "_impulse"_n, points);
        properties(c, function_properties);
    });

    rt::def_class(m, "Subsoil", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object c1z = enumeration(c, "C1z", {{"FLEXIBLE", 0}, {"NONLINEAR_FUNCTION", 1}});
        // Fills the handle that subsoil_init compares c1z against.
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
        // Annotated Optional because nonlinear_function defaults to None.
        reader(c, "nonlinear_function", "_nonlinear_function"_n, rt::subscript(t.Optional, {function}));
        properties(c, subsoil_properties);
    });

    rt::def_class(m, "Orthotropy", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // STANDARD = 3 is the only member, and orthotropy_init always stores it.
        py::object type = enumeration(c, "_Type", {{"STANDARD", 3}});
        orthotropy_standard = constant(type, "STANDARD"_n);
        // Requires Material to be registered earlier in this function.
        rt::Params params{id_param(), name_param(), param("material", m.get("Material")),
                          param("thickness", b.float_)};
        // Each coefficient becomes an optional float parameter defaulting to None, placed after
        // thickness.
        for (const char* name : kCoefficients) params.push_back(param(name, b.float_, none_));
        c.method("__init__", std::move(params), orthotropy_init)
            .doc(factory("create_orthotropy").c_str());
        properties(c, orthotropy_properties);
    });

    rt::def_class(m, "Selection", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // Each element of objects is annotated as a dict; only emptiness is checked at
        // construction.
        c.method("__init__", {id_param(), name_param(), param("objects", rt::subscript(t.List, {b.dict}))},
                 selection_init)
            .doc(factory("create_selection").c_str());
        properties(c, [](py::handle self, py::handle d) { write(self, d, {{"objects"_n, "_objects"_n}}); });
    });
}

}  // namespace brivet::scia
