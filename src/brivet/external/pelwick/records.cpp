// The soil records of a model: materials, CPT records, profile layers and
// profiles. The models build them; each writes its own part of the payload.
#include "pelwick.hpp"

namespace brivet::pelwick {

namespace {

// Reads the `value` attribute, as of an enum member; the serializers use it so the payload holds
// the member's value instead of the member itself.
py::object value_of(py::handle member) { return rt::getattr(member, "value"); }

// "<message><count>)" when `value` holds more than `limit` items.
void refuse_more_than(const rt::Args& a, py::handle value, Py_ssize_t limit, const char* message) {
    // A zero result means `value` stays within `limit`; any other result is the count, written
    // between the message and the closing parenthesis. For example, 5001 rows give "Maximum number
    // of rows in measurement data is 5000 (5001)".
    if (Py_ssize_t count = rt::length_beyond(value, limit)) model_error(a, Message() << message << py::int_(count) << ")");
}

// -------------------------------------------------------------------- _Material

// Numeric keyword parameters of _Material after gam_dry and gam_wet, with
// their defaults; max_cone_resist_type and use_tension sit between them.
constexpr const char* kMaterialKeywords[] = {"e0",  "diameter_d50",         "min_void_ratio",  "max_void_ratio",
                                             "cohesion", "phi",             "cu",              "max_cone_resist_type",
                                             "max_cone_resist", "use_tension", "ca",           "cc"};

// material_init reads the slots from e0 on by position, so this order must match kMaterialKeywords
// and the parameter list given to `__init__` in define_soil_records.
BRIVET_SLOTS(MaterialInit, self, soil_type, gam_dry, gam_wet, color, e0, diameter_d50, min_void_ratio, max_void_ratio,
             cohesion, phi, cu, max_cone_resist_type, max_cone_resist, use_tension, ca, cc);

// Stores every argument on the instance under its name with a leading underscore;
// material_serialize reads the same attributes back.
py::object material_init(rt::Slots<MaterialInit> a) {
    py::handle self = a.self();
    rt::setattr(self, "_gam_dry", a[MaterialInit::gam_dry]);
    rt::setattr(self, "_gam_wet", a[MaterialInit::gam_wet]);
    // Any falsy color, including the default None, is replaced by the result of `Color.white()`,
    // so `_color` always holds a color object when serialize reads it.
    py::object color = rt::truthy(a[MaterialInit::color]) ? py::reinterpret_borrow<py::object>(a[MaterialInit::color])
                                                : rt::call_method(a.global("Color"), "white");
    rt::setattr(self, "_color", color);
    rt::setattr(self, "_soil_type", a[MaterialInit::soil_type]);
    // The keyword parameters are the slots from e0 on, in the order of kMaterialKeywords.
    const rt::Args& by_position = a;
    // The twelve names of kMaterialKeywords map one-to-one onto the twelve slots e0 through cc, so
    // the last increment reaches cc and stops there.
    std::size_t slot = MaterialInit::e0;
    for (const char* name : kMaterialKeywords)
        rt::setattr(self, (std::string("_") + name).c_str(), by_position[slot++]);
    return py::none();
}

// Builds a flat dict for the payload. The color comes through the `color` property and its
// `zeruzeve` attribute, soil_type is written as its enum value, and every other field is copied as
// stored.
py::object material_serialize(rt::Self a) {
    py::handle self = a.self();
    py::dict out = rt::dict_of({{"color", rt::getattr(rt::getattr(self, "color"), "zeruzeve")},
                            {"soil_type", value_of(rt::getattr(self, "_soil_type"))}});
    for (const char* key : {"gam_dry", "gam_wet", "e0", "diameter_d50", "min_void_ratio", "max_void_ratio",
                            "cohesion", "phi", "cu", "max_cone_resist_type", "max_cone_resist", "use_tension", "ca",
                            "cc"}) {
        py::object value = rt::getattr(self, (std::string("_") + key).c_str());
        // max_cone_resist_type is the only enum among these keys, so it alone is unwrapped to its
        // value.
        out[key] = std::string(key) == "max_cone_resist_type" ? value_of(value) : value;
    }
    return out;
}

// ------------------------------------------------------------------------- _CPT

constexpr Py_ssize_t kMaxMeasurementRows = 5000;
// profile_init checks against kMaxLayers and cpt_init against the row limit above. Each number
// must agree with the one written into its error message.
constexpr Py_ssize_t kMaxLayers = 100;

// The `stored` table and the explicit setattr calls in cpt_init refer to these slots by name.
// Their order still has to match the `__init__` parameters declared for _CPT.
BRIVET_SLOTS(CptInit, self, measurements, ground_level, rule, min_layer_thickness, imported, project_name, project_id,
             client_name, file_date, gef_version, x, y, excavation_depth);

// The measurement count is checked before any attribute is set. All other arguments are stored
// under their names with a leading underscore.
py::object cpt_init(rt::Slots<CptInit> a) {
    py::handle self = a.self();
    refuse_more_than(a, a[CptInit::measurements], kMaxMeasurementRows,
                     "Maximum number of rows in measurement data is 5000 (");
    // These slots are copied unchanged. file_date is left out because it needs a fallback.
    const std::pair<const char*, CptInit::Slot> stored[] = {
        {"_measurements", CptInit::measurements}, {"_ground_level", CptInit::ground_level},
        {"_rule", CptInit::rule},                 {"_min_layer_thickness", CptInit::min_layer_thickness},
        {"_imported", CptInit::imported},         {"_project_name", CptInit::project_name},
        {"_project_id", CptInit::project_id},     {"_client_name", CptInit::client_name}};
    for (const auto& [name, slot] : stored) rt::setattr(self, name, a[slot]);
    py::handle given_date = a[CptInit::file_date];
    // cpt_serialize calls `strftime` on `_file_date`, so a falsy date, including the default None,
    // is replaced by `datetime(1900, 1, 1)`, which serializes as "1900-01-01".
    py::object file_date = rt::truthy(given_date)
                               ? py::reinterpret_borrow<py::object>(given_date)
                               : rt::call(a.global("datetime"), {py::int_(1900), py::int_(1), py::int_(1)});
    rt::setattr(self, "_file_date", file_date);
    rt::setattr(self, "_gef_version", a[CptInit::gef_version]);
    rt::setattr(self, "_x", a[CptInit::x]);
    rt::setattr(self, "_y", a[CptInit::y]);
    rt::setattr(self, "_excavation_depth", a[CptInit::excavation_depth]);
    return py::none();
}

// The rule is written as its enum value and the file date as a "%Y-%m-%d" string. Every other
// attribute is copied as stored.
py::object cpt_serialize(rt::Self a) {
    py::handle self = a.self();
    return rt::dict_of({{"measurements", rt::getattr(self, "_measurements")},
                    {"ground_level", rt::getattr(self, "_ground_level")},
                    {"rule", value_of(rt::getattr(self, "_rule"))},
                    {"min_layer_thickness", rt::getattr(self, "_min_layer_thickness")},
                    {"imported", rt::getattr(self, "_imported")},
                    {"project_name", rt::getattr(self, "_project_name")},
                    {"project_id", rt::getattr(self, "_project_id")},
                    {"client_name", rt::getattr(self, "_client_name")},
                    {"file_date", rt::call_method(rt::getattr(self, "_file_date"), "strftime", {py::str("%Y-%m-%d")})},
                    {"gef_version", rt::getattr(self, "_gef_version")},
                    {"x", rt::getattr(self, "_x")},
                    {"y", rt::getattr(self, "_y")},
                    {"excavation_depth", rt::getattr(self, "_excavation_depth")}});
}

// ---------------------------------------------------------------- ProfileLayer

constexpr const char* kLayerFields[] = {"top_level", "material", "ad_pore_pressure_at_top",
                                        "ad_pore_pressure_at_bottom", "ocr"};

// layer_init addresses these slots as top_level plus an offset, so the order after self must match
// kLayerFields.
BRIVET_SLOTS(LayerInit, self, top_level, material, ad_pore_pressure_at_top, ad_pore_pressure_at_bottom, ocr);

// For each of the five fields, slot top_level + i is stored under "_" plus the field name, so
// field i of kLayerFields gets the i-th argument after self.
py::object layer_init(rt::Slots<LayerInit> a) {
    // The fields are the slots from top_level on, in the order of kLayerFields.
    const rt::Args& by_position = a;
    for (std::size_t i = 0; i < std::size(kLayerFields); ++i)
        rt::setattr(a.self(), (std::string("_") + kLayerFields[i]).c_str(), by_position[LayerInit::top_level + i]);
    return py::none();
}

// Writes each field under its name without the underscore. profile_serialize calls this once for
// each layer.
py::object layer_serialize(rt::Self a) {
    py::dict out;
    for (const char* key : kLayerFields) out[key] = rt::getattr(a.self(), (std::string("_") + key).c_str());
    return out;
}

// --------------------------------------------------------------------- _Profile

// Keyword-only values of a profile and what the payload carries when one is None.
struct ProfileValue {
    const char* name;
    // The float written to the payload when the attribute is None. profile_init stores None
    // unchanged, so the substitution happens only at serialization.
    double written_for_none;
};
// define_soil_records appends the keyword parameters of _Profile in this order, and profile_init
// reads the slots from pile_tip_level on in this order. Reordering the table therefore has to
// follow ProfileInit's slot list.
constexpr ProfileValue kProfileValues[] = {
    {"pile_tip_level", 0.0},
    {"overconsolidation_ratio", 1.0},
    {"top_positive_skin_friction", 0.0},
    {"bottom_negative_skin_friction", 0.0},
    {"expected_ground_level_settlement", 0.11},
    {"top_tension_zone", 0.0},
};

// The six names after phreatic_level must appear in the same order as kProfileValues.
BRIVET_SLOTS(ProfileInit, self, cpt, layers, x, y, phreatic_level, pile_tip_level, overconsolidation_ratio,
             top_positive_skin_friction, bottom_negative_skin_friction, expected_ground_level_settlement,
             top_tension_zone);

// Refuses more than 100 layers before storing anything. It then stores the positional arguments
// and the six optional levels, each under a leading underscore.
py::object profile_init(rt::Slots<ProfileInit> a) {
    py::handle self = a.self();
    refuse_more_than(a, a[ProfileInit::layers], kMaxLayers, "Maximum number of layers in profile is 100 (");
    rt::setattr(self, "_cpt", a[ProfileInit::cpt]);
    rt::setattr(self, "_layers", a[ProfileInit::layers]);
    rt::setattr(self, "_x", a[ProfileInit::x]);
    rt::setattr(self, "_y", a[ProfileInit::y]);
    rt::setattr(self, "_phreatic_level", a[ProfileInit::phreatic_level]);
    // The levels are the slots from pile_tip_level on, in the order of kProfileValues.
    const rt::Args& by_position = a;
    // Six entries cover slots pile_tip_level through top_tension_zone.
    std::size_t slot = ProfileInit::pile_tip_level;
    for (const ProfileValue& v : kProfileValues)
        rt::setattr(self, (std::string("_") + v.name).c_str(), by_position[slot++]);
    return py::none();
}

BRIVET_SLOTS(ProfileSerialize, self, name);

// The `name` comes from the caller. The cpt contributes its own `serialize` dict, and each layer
// its `_serialize` dict, kept in the order of `_layers`.
py::object profile_serialize(rt::Slots<ProfileSerialize> a) {
    py::handle self = a.self();
    py::list layers;
    // Any object in `_layers` must provide `_serialize`; the loop calls it on each item without
    // checking the type.
    for (py::handle layer : rt::getattr(self, "_layers")) layers.append(rt::call_method(layer, "_serialize"));
    py::dict out = rt::dict_of({{"name", a[ProfileSerialize::name]},
                            {"cpt", rt::call_method(rt::getattr(self, "_cpt"), "serialize")},
                            {"layers", layers},
                            {"x", rt::getattr(self, "_x")},
                            {"y", rt::getattr(self, "_y")},
                            {"phreatic_level", rt::getattr(self, "_phreatic_level")}});
    for (const ProfileValue& v : kProfileValues) {
        py::object value = rt::getattr(self, (std::string("_") + v.name).c_str());
        // A None level is replaced by its table value; for example, an
        // expected_ground_level_settlement of None is written as 0.11. A given value is written as
        // stored.
        out[v.name] = value.is_none() ? py::float_(v.written_for_none) : value;
    }
    return out;
}

}  // namespace

// Registers _Material, _CPT, ProfileLayer and _Profile on the module. It looks up Dict, Any,
// Optional, List, SoilType, Color, datetime, MaxConeResistType and CPTRule through `m.get`, so
// those names must already be present on the module.
void define_soil_records(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const py::object &str = b.str, &real = b.float_, &boolean = b.bool_;
    // `Dict[str, Any]` is the return annotation shared by each serialize method below.
    py::object serialized = rt::subscript(m.get("Dict"), {str, m.get("Any")});
    py::object max_cone_resist_type = m.get("MaxConeResistType");
    py::object cpt_rule = m.get("CPTRule");

    rt::def_class(m, "_Material", {}, nullptr, [&](rt::ClassBody& c) {
        // Builds a keyword-only float parameter with the given default, annotated as float and
        // converted with as_float.
        auto number = [&](const char* name, double fallback) {
            return rt::kwonly(name, py::float_(fallback)).annot(real).as_float();
        };
        // soil_type, gam_dry, gam_wet and color are positional, and the rest are keyword-only. The
        // order must match MaterialInit's slots, because material_init reads them by position.
        c.method("__init__",
                 {rt::arg("soil_type").annot(m.get("SoilType")), rt::arg("gam_dry").annot(real).as_float(),
                  rt::arg("gam_wet").annot(real).as_float(), rt::arg("color", py::none()).annot(m.get("Color")),
                  number("e0", 0.001001), number("diameter_d50", 0.2), number("min_void_ratio", 0.4),
                  number("max_void_ratio", 0.8), number("cohesion", 0.0), number("phi", 20.0), number("cu", 0.0),
                  rt::kwonly("max_cone_resist_type", rt::getattr(max_cone_resist_type, "STANDARD")).annot(max_cone_resist_type),
                  number("max_cone_resist", 0.0), rt::kwonly("use_tension", py::bool_(true)).annot(boolean),
                  number("ca", 1.0), number("cc", 1.0)},
                 material_init)
            .returns(py::none());
        // Exposes `_color` read through `stored`. material_serialize goes through this property to
        // reach the color's attribute.
        c.property("color", stored("_color"));
        c.method("serialize", {}, material_serialize).returns(serialized);
    });

    rt::def_class(m, "_CPT", {}, nullptr, [&](rt::ClassBody& c) {
        py::object optional_str = rt::subscript(m.get("Optional"), {str});
        // `imported` is keyword-only with no default, so every _CPT construction must pass it.
        c.method("__init__",
                 {rt::arg("measurements").annot(rt::subscript(m.get("List"), {rt::subscript(m.get("List"), {real})})),
                  rt::arg("ground_level").annot(real).as_float(),
                  rt::arg("rule", rt::getattr(cpt_rule, "NEN")).annot(cpt_rule),
                  rt::arg("min_layer_thickness", py::float_(0.1)).annot(real).as_float(),
                  rt::kwonly("imported").annot(boolean),
                  rt::kwonly("project_name", py::str("Unknown")).annot(optional_str).as_str(),
                  rt::kwonly("project_id", py::str("")).annot(optional_str).as_str(),
                  rt::kwonly("client_name", py::str("Unknown")).annot(optional_str).as_str(),
                  rt::kwonly("file_date", py::none()).annot(m.get("datetime")),
                  rt::kwonly("gef_version", py::str("Unknown")).annot(optional_str).as_str(),
                  rt::kwonly("x", py::float_(987000000.0)).annot(real).as_float(),
                  rt::kwonly("y", py::float_(987000000.0)).annot(real).as_float(),
                  rt::kwonly("excavation_depth", py::float_(0.0)).annot(real).as_float()},
                 cpt_init)
            .returns(py::none());
        c.method("serialize", {}, cpt_serialize).returns(serialized);
    });

    // ProfileLayer is the only public class here. _Profile annotates its layers as a list of it.
    rt::def_class(m, "ProfileLayer", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("top_level").annot(real).as_float(), rt::arg("material").annot(str).as_str(),
                  rt::arg("ad_pore_pressure_at_top", py::float_(0.0)).annot(real).as_float(),
                  rt::arg("ad_pore_pressure_at_bottom", py::float_(0.0)).annot(real).as_float(),
                  rt::arg("ocr", py::float_(1.0)).annot(real).as_float()},
                 layer_init)
            .doc("One soil layer of a profile.\n\n"
                 ":param top_level: level of the top of the layer [m].\n"
                 ":param material: name of the layer's material (a material of the model).\n"
                 ":param ad_pore_pressure_at_top: ad pore pressure at the top of the layer [kN/m2] "
                 "(Tension Piles (EC7-NL) model only; ignored for other model types).\n"
                 ":param ad_pore_pressure_at_bottom: ad pore pressure at the bottom of the layer [kN/m2] "
                 "(Tension Piles (EC7-NL) model only; ignored for other model types).\n"
                 ":param ocr: overconsolidation ratio OCR [-] "
                 "(Tension Piles (EC7-NL) model only; ignored for other model types).")
            .returns(py::none());
        // Exposes `_material`, the material name given as a string.
        c.property("material", stored("_material"));
        // The leading underscore matches the name profile_serialize calls on each layer.
        c.method("_serialize", {}, layer_serialize).returns(serialized);
    });

    rt::def_class(m, "_Profile", {}, nullptr, [&](rt::ClassBody& c) {
        // The five positional parameters come first. The loop below then appends one keyword-only
        // parameter per kProfileValues entry, each defaulting to None.
        rt::Params params{rt::arg("cpt").annot(m.get("_CPT")),
                          rt::arg("layers").annot(rt::subscript(m.get("List"), {m.get("ProfileLayer")})),
                          rt::arg("x").annot(real).as_float(), rt::arg("y").annot(real).as_float(),
                          rt::arg("phreatic_level").annot(real).as_float()};
        // Building these from the table keeps parameter order, slot order and serialization order
        // in step.
        for (const ProfileValue& v : kProfileValues) params.push_back(rt::kwonly(v.name, py::none()).annot(real));
        c.method("__init__", std::move(params), profile_init).returns(py::none());
        c.property("layers", stored("_layers"));
        // The profile's name is supplied at serialization and is not stored on the instance.
        c.method("serialize", {rt::arg("name").annot(str).as_str()}, profile_serialize)
            .returns(serialized);
    });
}

}  // namespace brivet::pelwick
