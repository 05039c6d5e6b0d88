// Soils: _Material, and create_material of the model with its 106 soil
// parameters, which the module passes on to the template service unread.
#include "state.hpp"

#include <string>
#include <vector>

namespace brivet::sorvane {

namespace {

// A soil parameter: converted to float (kind float) or stored as passed.
struct SoilParameter {
    std::string name;
    // This flag selects the declaration in define_create_material: a float keyword with as_float
    // when true, and an int keyword when false.
    bool is_float;
    // The default is held as a double for both kinds. Int parameters receive it through
    // static_cast<long>, so 2.0 becomes int 2.
    double default_value;
};

// The table holds 106 entries: 19 general, 28 std_, 28 dist_, 10 cor_ and 21 compression
// parameters. Their order is a contract. create_material reads its slots by offset from
// initial_void_ratio, and material_keywords names the values in this same order. Any entry added
// here therefore needs a matching CreateMaterial slot at the same place.
const std::vector<SoilParameter>& soil_parameters() {
    // The table is allocated on the first call and never destroyed. The reference returned
    // therefore stays valid for the life of the process, including during interpreter shutdown.
    static const std::vector<SoilParameter>* table = [] {
        auto* t = new std::vector<SoilParameter>{
            {"initial_void_ratio", true, 0.0},
            {"cohesion", true, 0.0},
            {"phi", true, 0.0},
            {"precon_isotache_type", false, 0},
            {"precon_koppejan_type", false, 0},
            {"use_equivalent_age", false, 0},
            {"equivalent_age", true, 0.0},
            {"pc", true, 0.0},
            {"ocr", true, 1.0},
            {"pop", true, 0.0},
            {"limit_stress", true, 1.0},
            {"drained", false, 0},
            {"ap_as_approximation_by_cp_cs", false, 0},
            {"cv", true, 10.0},
            {"permeability_ver", true, 0.05},
            {"permeability_hor_factor", true, 1.0},
            {"storage_type", false, 0},
            {"permeability_strain_modulus", true, 1e15},
            {"use_prob_defaults", false, 1},
        };
        // Standard deviations and distribution types of the same 28 parameters.
        const char* const varied[28] = {
            "gam_dry",      "gam_wet",      "cv",      "pc",         "pri_comp_index",
            "sec_comp_index", "sec_comp_rate", "ocr",   "permeability_ver", "pop",
            "permeability_hor_factor", "initial_void_ratio", "permeability_strain_modulus", "limit_stress", "cp",
            "cp1",          "cs",           "cs1",     "ap",         "asec",
            "car",          "ca",           "r_ratio", "c_ratio",    "s_ratio",
            "cr_index",     "cc_index",     "csw_index"};
        // Every varied parameter gets std_<name>, a float defaulting to 0.0.
        for (const char* name : varied) t->push_back({std::string("std_") + name, true, 0.0});
        // Every varied parameter also gets dist_<name>, an int defaulting to 2, in the same order
        // as the std_ entries.
        for (const char* name : varied) t->push_back({std::string("dist_") + name, false, 2});
        for (const char* name : {"cor_cp_cp1", "cor_cs_cp1", "cor_cs1_cp1", "cor_ap_cp1", "cor_asec_cp1",
                                 "cor_cr_index_cc_index", "cor_r_ratio_c_ratio", "cor_ca_cc_index_or_c_ratio",
                                 "cor_pri_comp_index_sec_comp_index", "cor_sec_comp_rate_sec_comp_index"})
            t->push_back({name, true, 0.0});
        const SoilParameter compression[21] = {
            {"cp", true, 1.0},          {"cp1", true, 1.0},           {"cs", true, 1.0},
            {"cs1", true, 1.0},         {"ap", true, 1.0},            {"asec", true, 1.0},
            {"car", true, 0.0},         {"ca", true, 1.0},            {"comp_ratio", false, 1},
            {"r_ratio", true, 1.0},     {"c_ratio", true, 1.0},       {"s_ratio", true, 0.0},
            {"cr_index", true, 1.0},    {"cc_index", true, 1.0},      {"csw_index", true, 0.0},
            {"pri_comp_index", true, 0.01}, {"sec_comp_index", true, 0.1}, {"sec_comp_rate", true, 0.005},
            {"horizontal_behaviour_type", false, 2}, {"elasticity", true, 1000.0}, {"default_elasticity", false, 1},
        };
        // The compression parameters come last, after the ten correlations.
        for (const SoilParameter& p : compression) t->push_back(p);
        return t;
    }();
    return *table;
}

// The keyword names create_material passes to _Material, made at load:
// "color", then the parameters in order, "pop" written as "pop_".
PyObject* the_material_keywords = nullptr;

// This must run before create_material is first called, and define_create_material calls it while
// _Model is being defined. It builds 107 names: "color" followed by one per soil parameter.
void prepare_material_keywords() {
    const auto& params = soil_parameters();
    py::tuple t(params.size() + 1);
    t[0] = "color"_n;
    for (std::size_t i = 0; i < params.size(); ++i)
        t[i + 1] = rt::interned(params[i].name == "pop" ? "pop_" : params[i].name.c_str());
    // The tuple's reference is handed to this global and is never released.
    the_material_keywords = t.release().ptr();
}

py::handle material_keywords() { return the_material_keywords; }

// The parameters of create_material: the soil parameters follow `color` in
// the order of soil_parameters().
BRIVET_SLOTS(CreateMaterial, self, name, gam_dry, gam_wet, color, initial_void_ratio, cohesion, phi,
             precon_isotache_type, precon_koppejan_type, use_equivalent_age, equivalent_age, pc, ocr, pop,
             limit_stress, drained, ap_as_approximation_by_cp_cs, cv, permeability_ver,
             permeability_hor_factor, storage_type, permeability_strain_modulus, use_prob_defaults,
             std_gam_dry, std_gam_wet, std_cv, std_pc, std_pri_comp_index, std_sec_comp_index,
             std_sec_comp_rate, std_ocr, std_permeability_ver, std_pop, std_permeability_hor_factor,
             std_initial_void_ratio, std_permeability_strain_modulus, std_limit_stress, std_cp, std_cp1,
             std_cs, std_cs1, std_ap, std_asec, std_car, std_ca, std_r_ratio, std_c_ratio, std_s_ratio,
             std_cr_index, std_cc_index, std_csw_index, dist_gam_dry, dist_gam_wet, dist_cv, dist_pc,
             dist_pri_comp_index, dist_sec_comp_index, dist_sec_comp_rate, dist_ocr,
             dist_permeability_ver, dist_pop, dist_permeability_hor_factor, dist_initial_void_ratio,
             dist_permeability_strain_modulus, dist_limit_stress, dist_cp, dist_cp1, dist_cs, dist_cs1,
             dist_ap, dist_asec, dist_car, dist_ca, dist_r_ratio, dist_c_ratio, dist_s_ratio,
             dist_cr_index, dist_cc_index, dist_csw_index, cor_cp_cp1, cor_cs_cp1, cor_cs1_cp1,
             cor_ap_cp1, cor_asec_cp1, cor_cr_index_cc_index, cor_r_ratio_c_ratio,
             cor_ca_cc_index_or_c_ratio, cor_pri_comp_index_sec_comp_index,
             cor_sec_comp_rate_sec_comp_index, cp, cp1, cs, cs1, ap, asec, car, ca, comp_ratio, r_ratio,
             c_ratio, s_ratio, cr_index, cc_index, csw_index, pri_comp_index, sec_comp_index,
             sec_comp_rate, horizontal_behaviour_type, elasticity, default_elasticity);

py::object create_material(rt::Slots<CreateMaterial> a) {
    py::handle self = a.self(), name = a[CreateMaterial::name];
    py::object materials = rt::getattr(self, "_materials");
    bool found = rt::contains(materials, name);
    // A duplicate name raises ModelError before the length is checked. Nothing is created in
    // either case.
    if (found) model_error(message({"Material with name '", name, "' already exists"}));
    if (rt::length_beyond(name, 25)) model_error("Name can be max. 25 characters long");

    const std::size_t count = soil_parameters().size();
    std::vector<PyObject*> args;
    // The vector holds gam_dry, gam_wet, color and the 106 soil parameter values.
    args.reserve(count + 3);
    // The first two values are the only positional arguments for _Material, since nargs is 2
    // below.
    args.push_back(a[CreateMaterial::gam_dry].ptr());
    args.push_back(a[CreateMaterial::gam_wet].ptr());
    args.push_back(a[CreateMaterial::color].ptr());  // by keyword, as the soil parameters
    const rt::Args& by_position = a;
    // The values are matched to keyword names purely by position. This relies on the slots from
    // initial_void_ratio to the end of CreateMaterial being in soil_parameters() order.
    for (std::size_t i = 0; i < count; ++i) args.push_back(by_position[CreateMaterial::initial_void_ratio + i].ptr());
    // This is a vectorcall with 2 positional arguments, and the 107 values after them are keywords
    // named by material_keywords(). _Material therefore receives color by keyword and the soil
    // parameters in **kwargs. _Material is looked up in the module globals on every call.
    py::object material =
        rt::steal(PyObject_Vectorcall(rt::global("_Material"_n).ptr(), args.data(), 2, material_keywords().ptr()));
    // The entry is written only after _Material was built, so a failing constructor leaves
    // _materials unchanged.
    if (PyObject_SetItem(materials.ptr(), name.ptr(), material.ptr()) < 0) rt::throw_current();
    return py::none();
}

BRIVET_SLOTS(InitMaterial, self, gam_dry, gam_wet, color, kwargs);

py::object init_material(rt::Slots<InitMaterial> a) {
    py::handle self = a.self();
    py::object color = py::reinterpret_borrow<py::object>(a[InitMaterial::color]);
    // None, which is the default, or any other falsy color gives Color.random(). Each such soil
    // therefore gets its own colour.
    if (!rt::truthy(color)) color = rt::call_method(rt::global("Color"_n), "random");
    rt::setattr(self, "gam_dry", a[InitMaterial::gam_dry]);
    rt::setattr(self, "gam_wet", a[InitMaterial::gam_wet]);
    rt::setattr(self, "_color", color);
    // This is the dict of all soil parameters as received, with pop under the key pop_.
    rt::setattr(self, "_kwargs", a[InitMaterial::kwargs]);
    return py::none();
}

BRIVET_SLOTS(SerializeMaterial, self, name);

py::object serialize_material(rt::Slots<SerializeMaterial> a) {
    py::handle self = a.self();
    py::dict result = rt::dict_of({{"name", a[SerializeMaterial::name]},
                                {"color", rt::getattr(rt::getattr(self, "_color"), "zeruzeve")},
                                {"gam_dry", rt::getattr(self, "gam_dry")},
                                {"gam_wet", rt::getattr(self, "gam_wet")}});
    py::object kwargs = rt::getattr(self, "_kwargs");
    // An exact dict is merged in one C call. Any other mapping is copied key by key through
    // iteration and item lookup.
    if (PyDict_CheckExact(kwargs.ptr())) {
        // Keys from _kwargs overwrite the fixed entries of the same name.
        if (PyDict_Update(result.ptr(), kwargs.ptr()) < 0) rt::throw_current();
    } else {
        for (py::handle key : kwargs) result[key] = rt::item(kwargs, key);
    }
    return result;
}

}  // namespace

void define_material(rt::Module& m) {
    const rt::Builtins& t = rt::builtins();
    py::object color = m.get("Color");
    rt::def_class(m, "_Material", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("gam_dry").annot(t.float_).as_float(), rt::arg("gam_wet").annot(t.float_).as_float(),
                  rt::arg("color", py::none()).annot(color), rt::varkw("kwargs")},
                 init_material)
            .returns(py::none());
        c.property("color", stored("_color")).returns(color);
        c.method("_serialize", {rt::arg("name").annot(t.str).as_str()},
                 serialize_material)
            .returns(t.dict);
    });
}

void define_create_material(rt::ClassBody& c) {
    const rt::Builtins& t = rt::builtins();
    prepare_material_keywords();
    rt::Params params = {rt::arg("name").annot(t.str).as_str(), rt::arg("gam_dry").annot(t.float_).as_float(),
                         rt::arg("gam_wet").annot(t.float_).as_float(),
                         rt::arg("color", py::none()).annot(rt::global("Color"_n))};
    // The soil parameters become keyword-only parameters in soil_parameters() order, each with its
    // default. For example, ocr defaults to float 1.0 and use_prob_defaults to int 1.
    for (const SoilParameter& p : soil_parameters()) {
        if (p.is_float)
            params.push_back(rt::kwonly(p.name, py::float_(p.default_value)).annot(t.float_).as_float());
        else
            params.push_back(rt::kwonly(p.name, py::int_(static_cast<long>(p.default_value))).annot(t.int_));
    }
    c.method("create_material", std::move(params), create_material)
        .returns(py::none())
        .doc("Adds a soil to the model.\n\n"
             ":param name: name of the soil, at most 25 characters.\n"
             ":param gam_dry: unit weight above the phreatic level [kN/m3].\n"
             ":param gam_wet: unit weight below the phreatic level [kN/m3].\n"
             ":param color: colour in which the soil is drawn; None for a random colour.\n\n"
             "The keyword-only parameters are the soil parameters of the outside program, written to the input "
             "file under their own names.");
}

}  // namespace brivet::sorvane
