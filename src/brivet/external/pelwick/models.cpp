// BearingPilesModel and TensionPilesModel: the public builders. Each method
// converts its arguments, builds the records and hands them to _Model.
#include "soils.hpp"

namespace brivet::pelwick {

namespace {

// The CPT record of measurement rows typed in by app code: the first row's
// level is the ground level; the rows are copied as lists.
py::object typed_in_cpt(const rt::Args& a, py::handle measurements, py::handle rule, py::handle thickness) {
    // Row 0 is indexed before the loop runs, so measurements needs at least one row. Its first
    // item, the level, becomes the ground level. For example, [(1.2, 3.4), (0.2, 5.0)] gives a
    // ground level of 1.2.
    py::object ground_level = rt::item(rt::item(measurements, py::int_(0)), py::int_(0));
    py::list rows;
    // PySequence_List makes a new list from each row, so a tuple (1.2, 3.4) is stored as [1.2,
    // 3.4]. steal takes over that new reference. Each row must be a sequence.
    for (py::handle row : measurements) rows.append(rt::steal(PySequence_List(row.ptr())));
    // `a` is used only to look up the global `_CPT`. The record gets imported=False, which keeps
    // it apart from CPTs built from GEF data.
    return rt::call(a.global("_CPT"), {rows, ground_level, rule, thickness}, rt::keywords<"imported">(),
                    {py::bool_(false)});
}

// The CPT of parsed GEF data (slot `cpt`), and the name of the profile: slot
// `name` when it is true, else the CPT's own name.
template <class S>
std::pair<py::object, py::object> imported_cpt(rt::Slots<S> a) {
    // `self._cpt_from_gef_data` parses the GEF data, optionally with a manual ground level, and
    // uses the same rule and thickness keywords as the typed-in path.
    py::object pair = rt::call(rt::getattr(a.self(), "_cpt_from_gef_data"), {a[S::cpt], a[S::manual_ground_level]},
                               rt::keywords<"cpt_rule", "min_layer_thickness">(),
                               {a[S::cpt_rule], a[S::min_layer_thickness]});
    // The result is split into two items. Item 0 is taken as the CPT's own name and item 1 as the
    // CPT record.
    std::vector<py::object> name_and_cpt = rt::unpack(pair, 2);
    py::handle name = a[S::name];
    // A name that tests false, such as the default None, falls back to the CPT's own name. A given
    // name is kept as it is.
    py::object profile_name = rt::truthy(name) ? py::reinterpret_borrow<py::object>(name) : name_and_cpt[0];
    return {profile_name, name_and_cpt[1]};
}

// The CPT record of the measurement rows typed in (slot `measurements`).
template <class S>
py::object typed_in_cpt(rt::Slots<S> a) {
    // Pulls the measurement, rule and thickness slots and hands the slot list, as its Args base,
    // to the overload above.
    return typed_in_cpt(a, a[S::measurements], a[S::cpt_rule], a[S::min_layer_thickness]);
}

// _Profile(cpt, layers, x, y, phreatic_level, **levels) of the bearing-piles
// model, from the slots of the same names.
template <class S>
py::object bearing_profile(rt::Slots<S> a, py::handle cpt) {
    // The CPT and the first four slots go in by position. The five levels of the bearing zone go
    // in by keyword, so their order in the slot list does not matter here.
    return rt::call(a.global("_Profile"), {cpt, a[S::layers], a[S::x], a[S::y], a[S::phreatic_level]},
                    rt::keywords<"pile_tip_level", "overconsolidation_ratio", "top_positive_skin_friction",
                                 "bottom_negative_skin_friction", "expected_ground_level_settlement">(),
                    {a[S::pile_tip_level], a[S::overconsolidation_ratio], a[S::top_positive_skin_friction],
                     a[S::bottom_negative_skin_friction], a[S::expected_ground_level_settlement]});
}

// The same for the tension-piles model.
template <class S>
py::object tension_profile(rt::Slots<S> a, py::handle cpt) {
    // Differs from bearing_profile only in the keywords. Tension profiles carry just
    // pile_tip_level and top_tension_zone.
    return rt::call(a.global("_Profile"), {cpt, a[S::layers], a[S::x], a[S::y], a[S::phreatic_level]},
                    rt::keywords<"pile_tip_level", "top_tension_zone">(),
                    {a[S::pile_tip_level], a[S::top_tension_zone]});
}

// The slot list of a profile record's maker (only named in decltype).
template <class S>
S profile_slots(py::object (*)(rt::Slots<S>, py::handle));

// create_profile: the CPT of the measurements typed in, the profile record
// that `Record` makes of the other slots, registered under `name`.
template <auto Record, class S = decltype(profile_slots(Record))>
py::object create_profile(rt::Slots<S> a) {
    // S is deduced from Record's parameter type through profile_slots, so each instantiation names
    // its slot list only once. The CPT is built first and then passed into Record. The finished
    // record is registered under the `name` slot through `self._create_profile`.
    py::object record = Record(a, typed_in_cpt<S>(a));
    rt::call_method(a.self(), "_create_profile", {a[S::name], record});
    return py::none();
}

// import_profile: the same from parsed GEF data.
template <auto Record, class S = decltype(profile_slots(Record))>
py::object import_profile(rt::Slots<S> a) {
    // The name here may come from the GEF data when the caller gave none. That is why the name is
    // taken from imported_cpt and not from the slot.
    auto [name, cpt] = imported_cpt<S>(a);
    // Same registration as create_profile, with the profile record built from the imported CPT.
    rt::call_method(a.self(), "_create_profile", {name, Record(a, cpt)});
    return py::none();
}

// Shared by the `__init__` of both model classes. The order matches the parameters that
// Declarations::constructor declares.
BRIVET_SLOTS(PilesModelInit, self, construction_sequence, calculation_options, excavation_level,
             reduction_cone_resistance, create_default_materials);

// Forwards the four positional slots and the keyword create_default_materials, in that order, to
// the `__init__` that super_attr finds for the instance. Any return value from that call is
// dropped, and the method returns None.
py::object model_init(rt::Slots<PilesModelInit> a) {
    rt::call(super_attr(a, "__init__"),
             {a[PilesModelInit::construction_sequence], a[PilesModelInit::calculation_options],
              a[PilesModelInit::excavation_level], a[PilesModelInit::reduction_cone_resistance]},
             rt::keywords<"create_default_materials">(), {a[PilesModelInit::create_default_materials]});
    return py::none();
}

// Builds the dict of a model: first the key "model_type", then every item of the dict from the
// `_serialize` that super_attr finds. dict.update writes later, so if that dict also has
// "model_type", its value replaces the one set here. The bearing model passes 0 and the tension
// model passes 1.
py::object serialize_with_type(const rt::Args& a, int model_type) {
    py::dict out;
    out["model_type"] = py::int_(model_type);
    rt::call_method(out, "update", {rt::call(super_attr(a, "_serialize"))});
    return out;
}

// ------------------------------------------------------------- bearing piles

BRIVET_SLOTS(BearingCreateProfile, self, name, layers, x, y, measurements, phreatic_level, pile_tip_level,
             overconsolidation_ratio, top_positive_skin_friction, bottom_negative_skin_friction,
             expected_ground_level_settlement, cpt_rule, min_layer_thickness);

// Same order as the parameters of the bearing import_profile. `name` comes after the levels
// because it is optional there.
BRIVET_SLOTS(BearingImportProfile, self, cpt, layers, x, y, phreatic_level, pile_tip_level, overconsolidation_ratio,
             top_positive_skin_friction, bottom_negative_skin_friction, expected_ground_level_settlement, name,
             manual_ground_level, cpt_rule, min_layer_thickness);

// Order matters past `shape`: bearing_create_pile_type walks by index every slot from pile_type to
// overrule_tip_shape_factor, 17 slots, and passes them as positional arguments in this order to
// `_BearingPileTypeConfig`. Reordering or inserting a slot in that range shifts every setting
// after it.
BRIVET_SLOTS(BearingCreatePileType, self, name, shape, pile_type, slip_layer, type_sand_gravel, type_clay_loam_peat,
             type_p, load_settlement_curve, material, factor_sand_gravel, factor_clay_loam_peat, factor_pile_class,
             e_modulus, slip_layer_adhesion, use_pre_2016, as_prefab, qciii_reduction, overrule_tip_section_factor,
             overrule_tip_shape_factor);

py::object bearing_create_pile_type(rt::Slots<BearingCreatePileType> a) {
    // The configuration takes the settings from pile_type on by position.
    const rt::Args& by_position = a;
    // Raw pointers, because PyObject_Vectorcall takes a C array of arguments.
    std::vector<PyObject*> settings;
    for (std::size_t slot = BearingCreatePileType::pile_type; slot <= BearingCreatePileType::overrule_tip_shape_factor;
         ++slot)
        settings.push_back(by_position[slot].ptr());
    // With no kwnames, all settings.size() entries are positional, including the keyword-only ones
    // such as use_pre_2016. steal takes the new reference that the call returns.
    py::object config = rt::steal(
        PyObject_Vectorcall(a.global("_BearingPileTypeConfig").ptr(), settings.data(), settings.size(), nullptr));
    // The config is wrapped with the shape into a `_PileType`. It is registered through
    // `self._create_pile_type`, which on this class is bearing_register_pile_type, so the
    // Verification limit applies.
    py::object pile_type = rt::call(a.global("_PileType"), {a[BearingCreatePileType::shape], config});
    rt::call_method(a.self(), "_create_pile_type", {a[BearingCreatePileType::name], pile_type});
    return py::none();
}

BRIVET_SLOTS(BearingRegisterPileType, self, name, pile_type);

// Refuses a second pile type when the main calculation type is VERIFICATION. With no pile types
// stored, the length is 0 and the call goes through. Once one is stored, the length is 1, so the
// next call is reported through model_error. For other calculation types the count is not checked.
py::object bearing_register_pile_type(rt::Slots<BearingRegisterPileType> a) {
    py::object options = rt::getattr(a.self(), "_calculation_options");
    py::object main = rt::getattr(options, "_main_calculation_type");
    py::object verification = rt::getattr(a.global("_MainCalculationType"), "VERIFICATION");
    if (rt::equal(main, verification) && rt::length(rt::getattr(a.self(), "_pile_types")) >= 1)
        model_error(a, "Cannot create more than 1 pile type in combination with calculation of type 'Verification'");
    // Registration itself is left to the `_create_pile_type` that super_attr finds, with the same
    // name and pile type.
    rt::call(super_attr(a, "_create_pile_type"),
             {a[BearingRegisterPileType::name], a[BearingRegisterPileType::pile_type]});
    return py::none();
}

// ------------------------------------------------------------- tension piles

BRIVET_SLOTS(TensionCreateProfile, self, name, layers, x, y, measurements, phreatic_level, pile_tip_level,
             top_tension_zone, cpt_rule, min_layer_thickness);

// Same order as the parameters of the tension import_profile.
BRIVET_SLOTS(TensionImportProfile, self, cpt, layers, x, y, phreatic_level, pile_tip_level, top_tension_zone, name,
             manual_ground_level, cpt_rule, min_layer_thickness);

// ------------------------------------------------------------- declarations

struct Declarations {
    // Declared first because the member initialisers run in declaration order and `cpt_rule` reads
    // `m`. The module must outlive the object; define_models only uses it during its own call.
    rt::Module& m;
    py::object str = rt::builtins().str;
    py::object real = rt::builtins().float_;
    py::object boolean = rt::builtins().bool_;
    py::object cpt_rule = m.get("CPTRule");

    // Each `name` parameter is annotated `str` and converted as a string.
    rt::Param name() const { return rt::arg("name").annot(str).as_str(); }
    rt::Param number(const char* n) const { return rt::arg(n).annot(real).as_float(); }
    // Same as number, but the parameter is optional with a float default; for example,
    // diameter_d50 defaults to 0.2.
    rt::Param number(const char* n, double fallback) const { return rt::arg(n, py::float_(fallback)).annot(real).as_float(); }
    // Defaults to None and is annotated Optional[annotation]. It gets no float conversion, so None
    // passes through unchanged.
    rt::Param optional(const char* n, py::handle annotation) const {
        return rt::arg(n, py::none()).annot(rt::subscript(m.get("Optional"), {annotation}));
    }
    // Annotated List[ProfileLayer]. The elements are passed on untouched.
    rt::Param layers() const { return rt::arg("layers").annot(rt::subscript(m.get("List"), {m.get("ProfileLayer")})); }
    // Annotated List[Tuple[float, float]], the (level, qc) rows that typed_in_cpt reads.
    rt::Param measurements() const {
        return rt::arg("measurements")
            .annot(rt::subscript(m.get("List"), {rt::subscript(m.get("Tuple"), {real, real})}));
    }
    // Keyword-only; it defaults to the NEN member of CPTRule.
    rt::Param rule() const { return rt::kwonly("cpt_rule", rt::getattr(cpt_rule, "NEN")).annot(cpt_rule); }
    // Keyword-only, with a default of 0.1 converted as a float.
    rt::Param thickness() const { return rt::kwonly("min_layer_thickness", py::float_(0.1)).annot(real).as_float(); }

    void constructor(rt::ClassBody& c, const char* options_class, const std::string& doc) const {
        // Parameter order must follow PilesModelInit. reduction_cone_resistance defaults to None
        // and has no float conversion, so None reaches the base `__init__`.
        // create_default_materials is keyword-only and defaults to True.
        c.method("__init__",
                 {rt::arg("construction_sequence").annot(m.get("ConstructionSequence")),
                  rt::arg("calculation_options").annot(m.get(options_class)), number("excavation_level"),
                  rt::arg("reduction_cone_resistance", py::none()).annot(real),
                  rt::kwonly("create_default_materials", py::bool_(true)).annot(boolean)},
                 model_init)
            .doc(doc.c_str())
            .returns(py::none());
    }

    void default_materials(rt::ClassBody& c, DefaultSoils table) const {
        // Each branch is a lambda that captures nothing and fixes its table, so the property body
        // holds no state of its own. The choice between the two tables is made once, when the
        // class is defined.
        c.property("_default_materials",
                   table == DefaultSoils::Bearing
                       ? rt::Body([](const rt::Args& a) { return default_soils(a, DefaultSoils::Bearing); })
                       : rt::Body([](const rt::Args& a) { return default_soils(a, DefaultSoils::Tension); }));
    }
};

// The options class name appears both in the text and in the parameter list. The names of the
// default soils are appended at the end.
std::string constructor_doc(const char* model, const char* options_class) {
    return std::string(model) +
           " model.\n\n"
           ":param construction_sequence: order of CPT, pile installation and excavation.\n"
           ":param calculation_options: a " +
           options_class +
           ".\n"
           ":param excavation_level: excavation level [m].\n"
           ":param reduction_cone_resistance: distance from the edge of the pile to the excavation boundary [m] "
           "for a reduction of the cone resistance after Begemann; None for the safe reduction after NEN.\n"
           ":param create_default_materials: add the default soils to the model:\n\n" +
           default_soil_names();
}

// Shared head of both create_material docstrings; each class appends its own parameters.
const char* const kCreateMaterialDoc =
    "Creates a soil material.\n\n"
    ":param name: name of the material (max. 25 characters).\n"
    ":param soil_type: main soil type.\n"
    ":param gamma_unsat: gamma-unsaturated, dry [kN/m3].\n"
    ":param gamma_sat: gamma-saturated, wet [kN/m3].\n"
    ":param friction_angle: phi [degree].\n"
    ":param diameter_d50: median grain diameter D50 [mm].\n";

// Shared by create_profile_doc and import_profile_doc.
const char* const kProfileDoc =
    ":param layers: the soil layers of the profile (max. 100); each names a material of the model.\n"
    ":param x: x coordinate [m].\n"
    ":param y: y coordinate [m].\n";

// Shared head of both create_pile docstrings.
const char* const kCreatePileDoc =
    "Creates a pile.\n\n"
    ":param name: name of the pile (max. 10 characters).\n"
    ":param x: x coordinate [m].\n"
    ":param y: y coordinate [m].\n"
    ":param pile_head_level: level of the pile head with respect to the reference level [m].\n";

// `levels` is the class's own list of level and rule parameters, appended after measurements.
std::string create_profile_doc(const char* levels) {
    return std::string("Creates a profile from CPT measurements.\n\n:param name: name of the profile.\n") + kProfileDoc +
           ":param measurements: rows (level [m], cone resistance qc [MPa]), max. 5000; the level of the first row "
           "is the ground level.\n" +
           levels;
}

// Here the levels come before `name` and `manual_ground_level`, matching the import parameter
// order.
std::string import_profile_doc(const char* levels) {
    return std::string("Creates a profile from parsed GEF data of a CPT.\n\n:param cpt: the parsed GEF file.\n") +
           kProfileDoc + levels +
           "\n:param name: name of the profile; None takes the name of the CPT.\n"
           ":param manual_ground_level: ground level [m] in place of the one in the GEF file.";
}

}  // namespace

void define_models(rt::Module& m) {
    // Runs first. Both classes are built on `_Model`, which is looked up in `m` just after.
    define_model_base(m);
    // Aggregate initialisation binds `m`; the other members take their default initialisers.
    Declarations d{m};
    py::object model = m.get("_Model");
    py::object shape = m.get("_PileShape");
    py::object pile_type = m.get("PileType"), clay = m.get("PileTypeClayLoamPeat"), material = m.get("PileMaterial");

    // The class body lambda captures by reference the locals d, m, shape and the pile type
    // annotations. It uses them only while the class is being defined.
    rt::def_class(m, "BearingPilesModel", {model}, nullptr, [&](rt::ClassBody& c) {
        d.constructor(c, "BearingPilesCalculationOptions",
                      constructor_doc("Bearing Piles (EC7-NL)", "BearingPilesCalculationOptions"));
        c.method("create_material",
                 {d.name(), rt::arg("soil_type").annot(m.get("SoilType")), d.number("gamma_unsat"),
                  d.number("gamma_sat"), d.number("friction_angle"), d.number("diameter_d50", 0.2),
                  rt::arg("color", py::none()).annot(m.get("Color"))},
                 [](const rt::Args& a) {
                     // The indices follow the parameter list: 0 self, 1 name, 2 soil_type, 3
                     // gamma_unsat, 4 gamma_sat, 5 friction_angle, 6 diameter_d50, 7 color.
                     // `_Material` takes soil type, both weights and color by position, and
                     // friction_angle under the keyword `phi`.
                     py::object record = rt::call(a.global("_Material"), {a[2], a[3], a[4], a[7]},
                                                  rt::keywords<"phi", "diameter_d50">(), {a[5], a[6]});
                     // Registered under the name through `self._create_material`.
                     rt::call_method(a[0], "_create_material", {a[1], record});
                     return py::none();
                 })
            .doc((std::string(kCreateMaterialDoc) + ":param color: colour of the soil; None gives white.").c_str())
            .returns(py::none());
        // One text shared by create_profile and import_profile, so both document the same levels.
        const char* bearing_levels =
            ":param phreatic_level: phreatic level [m].\n"
            ":param pile_tip_level: pile tip level [m].\n"
            ":param overconsolidation_ratio: overconsolidation ratio of the bearing zone [-].\n"
            ":param top_positive_skin_friction: top of the zone of positive skin friction [m].\n"
            ":param bottom_negative_skin_friction: bottom of the zone of negative skin friction [m].\n"
            ":param expected_ground_level_settlement: expected settlement of the ground level [m].\n"
            ":param cpt_rule: interpretation rule of the CPT.\n"
            ":param min_layer_thickness: minimum layer thickness [m].";
        // The parameter order must match BearingCreateProfile, because create_profile reads the
        // arguments by slot.
        c.method("create_profile",
                 {d.name(), d.layers(), d.number("x"), d.number("y"), d.measurements(), d.number("phreatic_level"),
                  d.number("pile_tip_level"), d.number("overconsolidation_ratio"),
                  d.number("top_positive_skin_friction"), d.number("bottom_negative_skin_friction"),
                  d.number("expected_ground_level_settlement"), d.rule(), d.thickness()},
                 create_profile<bearing_profile<BearingCreateProfile>>)
            .doc(create_profile_doc(bearing_levels).c_str())
            .returns(py::none());
        // The order must match BearingImportProfile. manual_ground_level has no float conversion,
        // so its default None reaches `_cpt_from_gef_data`.
        c.method("import_profile",
                 {rt::arg("cpt").annot(m.get("GEFData")), d.layers(), d.number("x"), d.number("y"),
                  d.number("phreatic_level"), d.number("pile_tip_level"), d.number("overconsolidation_ratio"),
                  d.number("top_positive_skin_friction"), d.number("bottom_negative_skin_friction"),
                  d.number("expected_ground_level_settlement"), rt::arg("name", py::none()).annot(d.str).as_str(),
                  rt::arg("manual_ground_level", py::none()).annot(d.real), d.rule(), d.thickness()},
                 import_profile<bearing_profile<BearingImportProfile>>)
            .doc(import_profile_doc(bearing_levels).c_str())
            .returns(py::none());
        // The order must match BearingCreatePileType. Every parameter from pile_type on is
        // forwarded to `_BearingPileTypeConfig` by position.
        c.method(
             "create_pile_type",
             {d.name(), rt::arg("shape").annot(shape), rt::arg("pile_type").annot(pile_type),
              rt::arg("slip_layer").annot(m.get("PileSlipLayer")), d.optional("type_sand_gravel", pile_type),
              d.optional("type_clay_loam_peat", clay), d.optional("type_p", pile_type),
              d.optional("load_settlement_curve", m.get("PileLoadSettlementCurve")), d.optional("material", material),
              d.optional("factor_sand_gravel", d.real), d.optional("factor_clay_loam_peat", d.real),
              d.optional("factor_pile_class", d.real), d.optional("e_modulus", d.real),
              d.optional("slip_layer_adhesion", d.real), rt::kwonly("use_pre_2016", py::bool_(false)).annot(d.boolean),
              rt::kwonly("as_prefab", py::bool_(false)).annot(d.boolean),
              rt::kwonly("qciii_reduction", py::none()).annot(rt::subscript(m.get("Optional"), {d.real})),
              rt::kwonly("overrule_tip_section_factor", py::none()).annot(rt::subscript(m.get("Optional"), {d.real})),
              rt::kwonly("overrule_tip_shape_factor", py::none()).annot(rt::subscript(m.get("Optional"), {d.real}))},
             bearing_create_pile_type)
            .doc(
                "Creates a pile type.\n\n"
                ":param name: name of the pile type.\n"
                ":param shape: the shape of the pile (any shape but UserPile).\n"
                ":param pile_type: pile type; must be valid for the shape.\n"
                ":param slip_layer: slip layer along the shaft.\n"
                ":param type_sand_gravel: pile type for the factor alpha_s of sand and gravel.\n"
                ":param type_clay_loam_peat: pile type for the factor alpha_s of clay, loam and peat.\n"
                ":param type_p: pile type for the factor alpha_p.\n"
                ":param load_settlement_curve: load-settlement curve.\n"
                ":param material: pile material.\n"
                ":param factor_sand_gravel: alpha_s for sand and gravel [-].\n"
                ":param factor_clay_loam_peat: alpha_s for clay, loam and peat [-].\n"
                ":param factor_pile_class: alpha_p [-].\n"
                ":param e_modulus: Young's modulus of the pile material [kN/m2].\n"
                ":param slip_layer_adhesion: representative cohesion of the slip layer [kN/m2].\n"
                ":param use_pre_2016: use the rules from before 2016.\n"
                ":param as_prefab: treat as a prefabricated pile.\n"
                ":param qciii_reduction: qciii reduction [%].\n"
                ":param overrule_tip_section_factor: cross-section factor s of the pile tip [-], 0 to 10.\n"
                ":param overrule_tip_shape_factor: shape factor beta of the pile tip [-], 0 to 10.")
            .returns(py::none());
        c.method("create_pile",
                 {d.name(), d.number("x"), d.number("y"), d.number("pile_head_level"), d.number("surcharge"),
                  d.number("limit_state_str_geo"), d.number("serviceability_limit_state")},
                 [](const rt::Args& a) {
                     // Indices: 0 self, 1 name, 2 x, 3 y, then 4 to 7 the head level and loads. x
                     // and y go in by position and the rest by keyword.
                     py::object record = rt::call(a.global("_Pile"), {a[2], a[3]},
                                                  rt::keywords<"pile_head_level", "surcharge", "limit_state_str_geo",
                                                               "serviceability_limit_state">(),
                                                  {a[4], a[5], a[6], a[7]});
                     rt::call_method(a[0], "_create_pile", {a[1], record});
                     return py::none();
                 })
            .doc((std::string(kCreatePileDoc) +
                  ":param surcharge: surcharge [kN/m2].\n"
                  ":param limit_state_str_geo: load in limit state STR/GEO [kN].\n"
                  ":param serviceability_limit_state: load in the serviceability limit state [kN].")
                     .c_str())
            .returns(py::none());
        // Overrides the base `_create_pile_type`, so the create_pile_type above passes through the
        // Verification check before the base registration.
        c.method("_create_pile_type", {d.name(), rt::arg("pile_type").annot(m.get("_PileType"))},
                 bearing_register_pile_type)
            .returns(py::none());
        d.default_materials(c, DefaultSoils::Bearing);
        // model_type 0 marks a bearing-piles model.
        c.method("_serialize", {}, [](const rt::Args& a) { return serialize_with_type(a, 0); })
            .returns(rt::subscript(m.get("Dict"), {d.str, m.get("Any")}));
    });

    rt::def_class(m, "TensionPilesModel", {model}, nullptr, [&](rt::ClassBody& c) {
        d.constructor(c, "TensionPilesCalculationOptions",
                      constructor_doc("Tension Piles (EC7-NL)", "TensionPilesCalculationOptions"));
        // MaxConeResistType supplies both the annotation and the STANDARD default of
        // max_cone_resist_type.
        py::object cone = m.get("MaxConeResistType");
        c.method("create_material",
                 {d.name(), rt::arg("soil_type").annot(m.get("SoilType")), d.number("gamma_unsat"),
                  d.number("gamma_sat"), d.number("friction_angle"), d.number("diameter_d50", 0.2),
                  rt::arg("max_cone_resist_type", rt::getattr(cone, "STANDARD")).annot(cone),
                  d.number("max_cone_resist", 0.0), rt::arg("apply_tension", py::bool_(true)).annot(d.boolean),
                  d.number("min_void_ratio", 0.4), d.number("max_void_ratio", 0.8),
                  rt::arg("color", py::none()).annot(m.get("Color"))},
                 [](const rt::Args& a) {
                     // Indices: 2 soil_type, 3 gamma_unsat, 4 gamma_sat, 12 color by position.
                     // Then 5 phi, 6 diameter_d50, 7 and 8 the cone settings, 10 and 11 the void
                     // ratios, and 9 apply_tension, which is passed last under the keyword
                     // use_tension.
                     py::object record =
                         rt::call(a.global("_Material"), {a[2], a[3], a[4], a[12]},
                                  rt::keywords<"phi", "diameter_d50", "max_cone_resist_type", "max_cone_resist",
                                               "min_void_ratio", "max_void_ratio", "use_tension">(),
                                  {a[5], a[6], a[7], a[8], a[10], a[11], a[9]});
                     rt::call_method(a[0], "_create_material", {a[1], record});
                     return py::none();
                 })
            .doc((std::string(kCreateMaterialDoc) +
                  ":param max_cone_resist_type: how the maximum cone resistance is set.\n"
                  ":param max_cone_resist: maximum cone resistance [MPa].\n"
                  ":param apply_tension: apply tension.\n"
                  ":param min_void_ratio: minimum void ratio [-].\n"
                  ":param max_void_ratio: maximum void ratio [-].\n"
                  ":param color: colour of the soil; None gives white.")
                     .c_str())
            .returns(py::none());
        // Shared by the tension create_profile and import_profile docstrings.
        const char* tension_levels =
            ":param phreatic_level: phreatic level [m].\n"
            ":param pile_tip_level: pile tip level [m].\n"
            ":param top_tension_zone: top of the tension zone [m].\n"
            ":param cpt_rule: interpretation rule of the CPT.\n"
            ":param min_layer_thickness: minimum layer thickness [m].";
        // The parameter order must match TensionCreateProfile.
        c.method("create_profile",
                 {d.name(), d.layers(), d.number("x"), d.number("y"), d.measurements(), d.number("phreatic_level"),
                  d.number("pile_tip_level"), d.number("top_tension_zone"), d.rule(), d.thickness()},
                 create_profile<tension_profile<TensionCreateProfile>>)
            .doc(create_profile_doc(tension_levels).c_str())
            .returns(py::none());
        // The parameter order must match TensionImportProfile.
        c.method("import_profile",
                 {rt::arg("cpt").annot(m.get("GEFData")), d.layers(), d.number("x"), d.number("y"),
                  d.number("phreatic_level"), d.number("pile_tip_level"), d.number("top_tension_zone"),
                  rt::arg("name", py::none()).annot(d.str).as_str(),
                  rt::arg("manual_ground_level", py::none()).annot(d.real), d.rule(), d.thickness()},
                 import_profile<tension_profile<TensionImportProfile>>)
            .doc(import_profile_doc(tension_levels).c_str())
            .returns(py::none());
        c.method("create_pile_type",
                 {d.name(), rt::arg("shape").annot(shape), rt::arg("type_sand_gravel").annot(pile_type),
                  rt::arg("type_clay_loam_peat").annot(clay), rt::arg("material").annot(material),
                  d.optional("factor_sand_gravel", d.real), d.optional("factor_clay_loam_peat", d.real),
                  d.optional("unit_weight_material", d.real)},
                 [](const rt::Args& a) {
                     // Indices 3 to 8 (type_sand_gravel, type_clay_loam_peat, material, both
                     // factors, unit_weight_material) go to `_TensionPileTypeConfig` by position
                     // in this order. The optional ones default to None.
                     py::object config = rt::call(a.global("_TensionPileTypeConfig"), {a[3], a[4], a[5], a[6], a[7], a[8]});
                     py::object pile_type = rt::call(a.global("_PileType"), {a[2], config});
                     // This class defines no `_create_pile_type`, so the base one is used and the
                     // bearing model's one-pile-type Verification check does not apply here.
                     rt::call_method(a[0], "_create_pile_type", {a[1], pile_type});
                     return py::none();
                 })
            .doc("Creates a pile type.\n\n"
                 ":param name: name of the pile type.\n"
                 ":param shape: the shape of the pile (any shape but SectionPile).\n"
                 ":param type_sand_gravel: pile type for the factor alpha_t in sand and gravel; must be valid for "
                 "the shape.\n"
                 ":param type_clay_loam_peat: pile type for the factor alpha_t in clay, loam and peat.\n"
                 ":param material: pile material.\n"
                 ":param factor_sand_gravel: alpha_t for sand and gravel [-].\n"
                 ":param factor_clay_loam_peat: alpha_t for clay, loam and peat [-].\n"
                 ":param unit_weight_material: unit weight of the pile material [kN/m3].")
            .returns(py::none());
        c.method("create_pile",
                 {d.name(), d.number("x"), d.number("y"), d.number("pile_head_level"),
                  rt::arg("load_max_min", py::none())
                      .annot(rt::subscript(m.get("Optional"), {rt::subscript(m.get("Tuple"), {d.real, d.real})}))},
                 [](const rt::Args& a) {
                     // load_max_min defaults to None and is passed by keyword with the head level.
                     // x and y go in by position.
                     py::object record = rt::call(a.global("_Pile"), {a[2], a[3]},
                                                  rt::keywords<"pile_head_level", "load_max_min">(), {a[4], a[5]});
                     rt::call_method(a[0], "_create_pile", {a[1], record});
                     return py::none();
                 })
            .doc((std::string(kCreatePileDoc) +
                  ":param load_max_min: (maximum load, minimum load) [kN] of alternating loads; None when there are "
                  "none.")
                     .c_str())
            .returns(py::none());
        d.default_materials(c, DefaultSoils::Tension);
        // model_type 1 marks a tension-piles model.
        c.method("_serialize", {}, [](const rt::Args& a) { return serialize_with_type(a, 1); })
            .returns(rt::subscript(m.get("Dict"), {d.str, m.get("Any")}));
    });
}

}  // namespace brivet::pelwick
