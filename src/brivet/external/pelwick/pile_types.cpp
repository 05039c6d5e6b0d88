// Pile-type configurations (shared, bearing and tension), pile types and piles.
#include "pelwick.hpp"

namespace brivet::pelwick {

namespace {

// Looks up the module global named by `enumeration` at call time and returns its attribute `name`,
// so the enumeration classes must already exist when a method using this runs.
py::object member(const rt::Args& a, const char* enumeration, const char* name) {
    return rt::getattr(a.global(enumeration), name);
}

// 0 <= value <= high, as the interpreter's chained comparison evaluates it.
bool within(py::handle value, int high) {
    // Compares `0 <= value` first and only evaluates `value <= high` when that holds, both through
    // rich comparison, so ints and floats both work and the bounds are inclusive: with high 9, the
    // values 0 and 9 pass while -0.1 and 9.5 fail.
    return rt::compare(py::int_(0), value, Py_LE) && rt::compare(value, py::int_(high), Py_LE);
}

// A user-defined factor: set, and between 0 and 9.
void check_factor(const rt::Args& a, py::handle factor, const char* name, const Message& missing) {
    // A None factor raises the caller's own "must be set" message before the range check, so
    // within() never compares None.
    if (factor.is_none()) model_error(a, missing);
    if (!within(factor, 9))
        model_error(a, Message() << "'" << name << "' must be between 0 and 9 (currently " << factor << ")");
}

// Builds the tuple from the module's PileType on each call; the two vibrating members always come
// first and USER_DEFINED is appended only on request. The tuple's str() ends up in error messages,
// so its order shows in their text.
py::tuple user_defined_types(const rt::Args& a, bool with_plain_user_defined) {
    py::object types = a.global("PileType");
    py::object vibrating = rt::getattr(types, "USER_DEFINED_VIBRATING");
    py::object low_vibrating = rt::getattr(types, "USER_DEFINED_LOW_VIBRATING");
    if (with_plain_user_defined) return py::make_tuple(vibrating, low_vibrating, rt::getattr(types, "USER_DEFINED"));
    return py::make_tuple(vibrating, low_vibrating);
}

// (value, label) of a member, None for None.
py::object named(py::handle value, py::handle table) {
    // Pairs the member's `.value` with its label from `table`, looked up with the member itself as
    // key; a member absent from `table` fails that lookup.
    if (value.is_none()) return py::none();
    return py::make_tuple(rt::getattr(value, "value"), rt::item(table, value));
}

// ----------------------------------------------------------- _PileTypeConfig

BRIVET_SLOTS(ConfigInit, self, type_sand_gravel, type_clay_loam_peat, material, factor_sand_gravel,
             factor_clay_loam_peat, material_property);

// Runs three checks in order (sand/gravel factor, clay/loam/peat factor, material property) and
// stores the six attributes only when all pass. The first failing check raises ModelError, so
// nothing is stored.
py::object config_init(rt::Slots<ConfigInit> a) {
    py::handle type_sand_gravel = a[ConfigInit::type_sand_gravel],
               type_clay_loam_peat = a[ConfigInit::type_clay_loam_peat], material = a[ConfigInit::material];
    // All three user-defined pile types count here, including the plain USER_DEFINED one.
    py::tuple user_defined = user_defined_types(a, true);
    // With type_sand_gravel = PileType.USER_DEFINED, a None factor raises the "must be set"
    // message listing the tuple, and a factor of 12 raises "must be between 0 and 9 (currently
    // 12)".
    if (rt::contains(user_defined, type_sand_gravel))
        check_factor(a, a[ConfigInit::factor_sand_gravel], "factor_sand_gravel",
                     Message() << "'factor_sand_gravel' must be set if 'type_sand_gravel' is one of " << user_defined);
    if (rt::equal(type_clay_loam_peat, member(a, "PileTypeClayLoamPeat", "USER_DEFINED")))
        check_factor(a, a[ConfigInit::factor_clay_loam_peat], "factor_clay_loam_peat",
                     Message() << "'factor_clay_loam_peat' must be set if 'type_clay_loam_peat' is "
                                  "PileTypeClayLoamPeat.USER_DEFINED");
    // The material property is only checked for presence when material is USER_DEFINED; no range
    // applies to it.
    if (rt::equal(material, member(a, "PileMaterial", "USER_DEFINED")) && a[ConfigInit::material_property].is_none())
        model_error(a, "'unit_weight_material/e_modulus_material' must be set if 'material' is PileMaterial.USER_DEFINED");
    // Stored from the slot type_sand_gravel on, in order.
    const char* names[] = {"_type_sand_gravel", "_type_clay_loam_peat", "_material",
                           "_factor_sand_gravel", "_factor_clay_loam_peat", "_material_property"};
    // Viewed as plain rt::Args so the slot can be indexed by an integer offset: with i = 3 it
    // reads type_sand_gravel + 3, the factor_sand_gravel slot. The order of `names` must match the
    // slot order in ConfigInit, or values land in the wrong attributes.
    const rt::Args& by_position = a;
    for (std::size_t i = 0; i < std::size(names); ++i)
        rt::setattr(a.self(), names[i], by_position[ConfigInit::type_sand_gravel + i]);
    return py::none();
}

// Enumeration fields become (value, label) pairs and the factors are passed through as stored.
// Pile-type and material labels come from module globals, while the clay labels come from the
// `_type_clay_naming` property, which only the subclasses implement; the base's abstract property
// raises NotImplementedError("").
py::object config_serialize(rt::Self a) {
    py::handle self = a.self();
    return rt::dict_of({{"type_sand_gravel", named(rt::getattr(self, "_type_sand_gravel"), a.global("_TYPE_NAMING"))},
                    {"factor_sand_gravel", rt::getattr(self, "_factor_sand_gravel")},
                    {"type_clay_loam_peat",
                     named(rt::getattr(self, "_type_clay_loam_peat"), rt::getattr(self, "_type_clay_naming"))},
                    {"factor_clay_loam_peat", rt::getattr(self, "_factor_clay_loam_peat")},
                    {"material", named(rt::getattr(self, "_material"), a.global("_MATERIAL_NAMING"))},
                    {"material_property", rt::getattr(self, "_material_property")}});
}

// The valid pile types of a shape class: its entry of _VALID_TYPES and the
// two vibrating user-defined types. An unknown class raises KeyError.
py::list valid_types(const rt::Args& a, py::handle self, py::handle shape) {
    // PySequence_List makes a fresh list, and steal takes ownership of that new reference.
    // Appending to the class's own _VALID_TYPES entry instead would add the vibrating types to it
    // again on every call.
    py::list valid = rt::steal(PySequence_List(rt::item(rt::getattr(self, "_VALID_TYPES"), shape).ptr()));
    // For RectPile the result is [PREFAB_CONCRETE, BORED_DRILLING, USER_DEFINED_VIBRATING,
    // USER_DEFINED_LOW_VIBRATING].
    for (py::handle t : user_defined_types(a, false)) valid.append(t);
    return valid;
}

// The configuration's check against a shape class: `refused` is not valid for
// the model at all; otherwise the pile type in `field` must be one of the
// shape's valid types.
void validate_shape(const rt::Args& a, py::handle self, py::handle shape, const char* refused, const char* model,
                    const char* field, const char* parameter) {
    // The refused class is matched by identity and checked before the valid types. Its refusal
    // message therefore wins even though both UserPile and SectionPile have entries in
    // _VALID_TYPES.
    if (shape.is(a.global(refused)))
        model_error(a, Message() << "Shape '" << rt::getattr(shape, "__name__") << "' is not a valid option for "
                                 << model << " model");
    py::list valid = valid_types(a, self, shape);
    // The attribute named by `field` must already be set on self; for the tension configuration it
    // is `_type_sand_gravel`.
    py::object current = rt::getattr(self, field);
    if (!rt::contains(valid, current))
        model_error(a, Message() << "'" << parameter << "' for " << model << " model must be one of " << valid
                                 << " (currently: " << current << ")");
}

// ------------------------------------------------------ _BearingPileTypeConfig

BRIVET_SLOTS(BearingConfigInit, self, pile_type, slip_layer, type_sand_gravel, type_clay_loam_peat, type_p,
             load_settlement_curve, material, factor_sand_gravel, factor_clay_loam_peat, factor_pile_class,
             e_modulus_material, slip_layer_adhesion, use_pre_2016, as_prefab, qciii_reduction,
             overrule_tip_section_factor, overrule_tip_shape_factor);

// The base initialiser runs first, so its checks and error messages take priority. The bearing
// checks follow in a fixed order: vibrating types refused for type_sand_gravel and type_p,
// required fields, pile-class factor, slip-layer adhesion, and the tip factors. The bearing
// attributes are stored last.
py::object bearing_init(rt::Slots<BearingConfigInit> a) {
    py::handle pile_type = a[BearingConfigInit::pile_type], slip_layer = a[BearingConfigInit::slip_layer],
               type_sand_gravel = a[BearingConfigInit::type_sand_gravel],
               type_clay_loam_peat = a[BearingConfigInit::type_clay_loam_peat], type_p = a[BearingConfigInit::type_p],
               load_settlement_curve = a[BearingConfigInit::load_settlement_curve],
               material = a[BearingConfigInit::material];
    // Passes e_modulus_material into the base's material_property slot, which is why the base's
    // message names 'unit_weight_material/e_modulus_material'. The base stores its six attributes
    // before the checks below run. With type_sand_gravel = USER_DEFINED_VIBRATING and no factor,
    // the base's "must be set" error is raised rather than the "not a valid" error below.
    rt::call(super_attr(a, "__init__"),
             {type_sand_gravel, type_clay_loam_peat, material, a[BearingConfigInit::factor_sand_gravel],
              a[BearingConfigInit::factor_clay_loam_peat], a[BearingConfigInit::e_modulus_material]});
    py::tuple vibrating = user_defined_types(a, false);
    const char* option = " option for Bearing Piles (EC7-NL) model";
    // Only pile_type may take a vibrating user-defined type here; type_sand_gravel and type_p
    // refuse both.
    if (rt::contains(vibrating, type_sand_gravel))
        model_error(a, Message() << "'" << type_sand_gravel << "' is not a valid 'type_sand_gravel'" << option);
    if (rt::contains(vibrating, type_p))
        model_error(a, Message() << "'" << type_p << "' is not a valid 'type_p'" << option);
    // A vibrating user-defined pile_type requires all five fields. They are checked in the listed
    // order, so the first None field is the one the error names.
    if (rt::contains(vibrating, pile_type)) {
        const std::pair<const char*, py::handle> required[] = {{"type_sand_gravel", type_sand_gravel},
                                                               {"type_clay_loam_peat", type_clay_loam_peat},
                                                               {"material", material},
                                                               {"type_p", type_p},
                                                               {"load_settlement_curve", load_settlement_curve}};
        for (const auto& [name, value] : required)
            if (value.is_none())
                model_error(a, Message() << "'" << name << "' must be set if 'pile_type' is one of " << vibrating);
    }
    // Unlike type_sand_gravel, type_p accepts the plain USER_DEFINED type, and then it needs
    // factor_pile_class set and between 0 and 9.
    if (rt::equal(type_p, member(a, "PileType", "USER_DEFINED")))
        check_factor(a, a[BearingConfigInit::factor_pile_class], "factor_pile_class",
                     Message() << "'factor_pile_class' must be set if 'type_p' is PileType.USER_DEFINED");
    // The adhesion is only checked for presence; any value, including a negative one, is accepted.
    if (rt::equal(slip_layer, member(a, "PileSlipLayer", "USER_DEFINED")) &&
        a[BearingConfigInit::slip_layer_adhesion].is_none())
        model_error(a, "'slip_layer_adhesion' must be set if 'slip_layer' is PileSlipLayer.USER_DEFINED");
    // Both tip overrides are optional; when given they must lie in 0..10 inclusive, so 10 passes
    // and 10.5 raises.
    for (auto [slot, name] : {std::pair<BearingConfigInit::Slot, const char*>{
                                  BearingConfigInit::overrule_tip_section_factor, "overrule_tip_section_factor"},
                              {BearingConfigInit::overrule_tip_shape_factor, "overrule_tip_shape_factor"}})
        if (!a[slot].is_none() && !within(a[slot], 10))
            model_error(a, Message() << "'" << name << "' must be between 0 and 10 (currently " << a[slot] << ")");

    // Eleven attributes, one for each bearing-only argument; the six shared ones were already
    // stored by the base initialiser.
    const std::pair<const char*, BearingConfigInit::Slot> stored[] = {
        {"_pile_type", BearingConfigInit::pile_type},
        {"_slip_layer", BearingConfigInit::slip_layer},
        {"_slip_layer_adhesion", BearingConfigInit::slip_layer_adhesion},
        {"_type_p", BearingConfigInit::type_p},
        {"_factor_pile_class", BearingConfigInit::factor_pile_class},
        {"_load_settlement_curve", BearingConfigInit::load_settlement_curve},
        {"_use_pre_2016", BearingConfigInit::use_pre_2016},
        {"_as_prefab", BearingConfigInit::as_prefab},
        {"_qciii_reduction", BearingConfigInit::qciii_reduction},
        {"_overrule_tip_section_factor", BearingConfigInit::overrule_tip_section_factor},
        {"_overrule_tip_shape_factor", BearingConfigInit::overrule_tip_shape_factor}};
    for (const auto& [name, slot] : stored) rt::setattr(a.self(), name, a[slot]);
    return py::none();
}

// Builds the bearing keys first, then merges in the base's dict. The two key sets are disjoint, so
// the update only adds keys. load_settlement_curve is written as its bare `.value` rather than as
// a (value, label) pair, and None stays None.
py::object bearing_serialize(rt::Self a) {
    py::handle self = a.self();
    py::object curve = rt::getattr(self, "_load_settlement_curve");
    py::dict out = rt::dict_of(
        {{"pile_type", named(rt::getattr(self, "_pile_type"), a.global("_TYPE_NAMING"))},
         {"slip_layer", named(rt::getattr(self, "_slip_layer"), a.global("_SLIP_LAYER_NAMING"))},
         {"slip_layer_adhesion", rt::getattr(self, "_slip_layer_adhesion")},
         {"type_p", named(rt::getattr(self, "_type_p"), a.global("_TYPE_NAMING"))},
         {"factor_pile_class", rt::getattr(self, "_factor_pile_class")},
         {"load_settlement_curve", curve.is_none() ? curve : rt::getattr(curve, "value")},
         {"use_pre_2016", rt::getattr(self, "_use_pre_2016")},
         {"as_prefab", rt::getattr(self, "_as_prefab")},
         {"qciii_reduction", rt::getattr(self, "_qciii_reduction")},
         {"overrule_tip_section_factor", rt::getattr(self, "_overrule_tip_section_factor")},
         {"overrule_tip_shape_factor", rt::getattr(self, "_overrule_tip_shape_factor")}});
    rt::call_method(out, "update", {rt::call(super_attr(a, "serialize"))});
    return out;
}

// ------------------------------------------------------ _TensionPileTypeConfig

// The labels of the clay/loam/peat choice.
rt::Body clay_naming(const char* according_to_standard) {
    // The lambda captures the literal's pointer and builds a new dict on each access, keyed by the
    // two PileTypeClayLoamPeat members.
    return [according_to_standard](const rt::Args& a) {
        py::object choice = a.global("PileTypeClayLoamPeat");
        py::dict out;
        out[rt::getattr(choice, "ACCORDING_TO_STANDARD")] = py::str(according_to_standard);
        out[rt::getattr(choice, "USER_DEFINED")] = py::str("User defined");
        return out;
    };
}

}  // namespace

// Needs the enumerations, typing names, ABCMeta and the shape classes already present in the
// module, since every m.get below reads them now. It defines the abstract base and then its two
// subclasses.
void define_pile_type_configs(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const py::object &str = b.str, &real = b.float_, &boolean = b.bool_;
    py::object optional_float = rt::subscript(m.get("Optional"), {real});
    py::object serialized = rt::subscript(m.get("Dict"), {str, m.get("Any")});
    py::object pile_type = m.get("PileType"), clay = m.get("PileTypeClayLoamPeat"), material = m.get("PileMaterial"),
               slip_layer = m.get("PileSlipLayer"), curve = m.get("PileLoadSettlementCurve");
    py::object shape_class = rt::subscript(m.get("Type"), {m.get("_PileShape")});
    rt::ClassOptions abstract;
    abstract.keywords["metaclass"] = m.get("ABCMeta");

    // Keyed by the shape class objects themselves, which is what validate's `shape` argument (a
    // class) is matched against.
    py::dict valid_types;
    const std::pair<const char*, std::vector<const char*>> table[] = {
        {"RectPile", {"PREFAB_CONCRETE", "BORED_DRILLING"}},
        {"RectEnlPile", {"PREFAB_CONCRETE"}},
        {"UserPile", {"STEEL", "MV"}},
        {"SectionPile", {"STEEL"}},
        {"RoundPile",
         {"DRIVEN_TUBE_BACK_DRIVING", "DRIVEN_TUBE_BACK_VIBRATION", "STRAIGHT_TIMBER", "SCREW_WITH_GROUT",
          "CONTINUOUS_FLIGHT_AUGER", "BORED_DRILLING", "BORED_SHELLING", "MICRO_DOUBLE_EXTORTED",
          "MICRO_DOUBLE_NOT_EXTORTED", "MICRO_SINGLE_EXTORTED", "MICRO_SINGLE_NOT_EXTORTED", "MICRO_ANCHOR_BORED",
          "MICRO_ANCHOR_SCREWED", "MICRO_VIBRATED"}},
        {"TaperPile", {"TAPERED_TIMBER"}},
        {"HollowPile",
         {"CLOSED_STEEL", "PREFAB_WITH_GROUT", "PREFAB_WITHOUT_GROUT", "GROUTED_STEEL_PROFILE", "GROUTED_STEEL_PIPE"}},
        {"HollowOpenPile", {"OPEN_STEEL"}},
        {"RoundEnlPile", {"PREFAB_CONCRETE"}},
        {"LostTipPile", {"SCREW_LOST_TIP"}},
        {"DrivenBasePile", {"DRIVEN_TUBE_BACK_DRIVING", "DRIVEN_TUBE_BACK_VIBRATION"}},
        {"HShapedPile", {"STEEL"}},
    };
    // Each member name is read from PileType now, so a name missing from that enumeration fails
    // while the module loads, not when validate runs.
    for (const auto& [shape, types] : table) {
        py::list members;
        for (const char* t : types) members.append(rt::getattr(pile_type, t));
        valid_types[m.get(shape)] = members;
    }

    // ABCMeta together with the abstract property and abstract validate leaves _PileTypeConfig
    // itself uninstantiable; each subclass supplies both members.
    py::object base = rt::def_class(
        m, "_PileTypeConfig", {},
        [&](rt::ClassBody& c) {
            c.attr("_VALID_TYPES", valid_types);
            c.method("__init__",
                     {rt::arg("type_sand_gravel", py::none()).annot(rt::subscript(m.get("Optional"), {pile_type})),
                      rt::arg("type_clay_loam_peat", py::none()).annot(rt::subscript(m.get("Optional"), {clay})),
                      rt::arg("material", py::none()).annot(rt::subscript(m.get("Optional"), {material})),
                      rt::arg("factor_sand_gravel", py::none()).annot(optional_float),
                      rt::arg("factor_clay_loam_peat", py::none()).annot(optional_float),
                      rt::arg("material_property", py::none()).annot(optional_float)},
                     config_init)
                .returns(py::none());
            // Reading this property on an object lacking a concrete override raises
            // NotImplementedError("").
            c.property("_type_clay_naming", empty_not_implemented).abstract();
            // The abstract body reads nothing and returns None; the subclasses override it.
            c.method("validate", {rt::arg("shape").annot(shape_class)},
                     [](const rt::Args&) { return py::none(); })
                .returns(py::none())
                .abstract();
            c.method("serialize", {}, config_serialize).returns(serialized);
        },
        abstract);

    // Inherits _VALID_TYPES and the shared __init__ checks from the base.
    rt::def_class(m, "_BearingPileTypeConfig", {base}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("pile_type").annot(pile_type), rt::arg("slip_layer").annot(slip_layer),
                  rt::arg("type_sand_gravel", py::none()).annot(rt::subscript(m.get("Optional"), {pile_type})),
                  rt::arg("type_clay_loam_peat", py::none()).annot(rt::subscript(m.get("Optional"), {clay})),
                  rt::arg("type_p", py::none()).annot(rt::subscript(m.get("Optional"), {pile_type})),
                  rt::arg("load_settlement_curve", py::none()).annot(rt::subscript(m.get("Optional"), {curve})),
                  rt::arg("material", py::none()).annot(rt::subscript(m.get("Optional"), {material})),
                  rt::arg("factor_sand_gravel", py::none()).annot(optional_float),
                  rt::arg("factor_clay_loam_peat", py::none()).annot(optional_float),
                  rt::arg("factor_pile_class", py::none()).annot(optional_float),
                  rt::arg("e_modulus_material", py::none()).annot(optional_float),
                  rt::arg("slip_layer_adhesion", py::none()).annot(optional_float),
                  rt::arg("use_pre_2016", py::bool_(false)).annot(boolean),
                  rt::arg("as_prefab", py::bool_(false)).annot(boolean),
                  rt::arg("qciii_reduction", py::none()).annot(optional_float),
                  rt::arg("overrule_tip_section_factor", py::none()).annot(optional_float),
                  rt::arg("overrule_tip_shape_factor", py::none()).annot(optional_float)},
                 bearing_init)
            .returns(py::none());
        c.property("_type_clay_naming",
                   clay_naming("alpha_s clay/loam/peat according to table 7.f, art. 7.6.2.3 NEN 9997-1:2016 (i)"));
        c.method("validate", {rt::arg("shape").annot(shape_class)},
                 [](const rt::Args& a) {
                     // a[0] is self and a[1] is the shape class; UserPile is refused outright, and
                     // otherwise the stored pile_type must suit the shape.
                     validate_shape(a, a[0], a[1], "UserPile", "Bearing Piles (EC7-NL)", "_pile_type", "pile_type");
                     return py::none();
                 })
            .returns(py::none());
        c.method("serialize", {}, bearing_serialize).returns(serialized);
    });

    rt::def_class(m, "_TensionPileTypeConfig", {base}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("type_sand_gravel").annot(pile_type), rt::arg("type_clay_loam_peat").annot(clay),
                  rt::arg("material").annot(material), rt::arg("factor_sand_gravel", py::none()).annot(optional_float),
                  rt::arg("factor_clay_loam_peat", py::none()).annot(optional_float),
                  rt::arg("unit_weight_material", py::none()).annot(optional_float)},
                 [](const rt::Args& a) {
                     // Forwards the six arguments positionally, with unit_weight_material filling
                     // material_property. No tension-only checks are made, and serialize is
                     // inherited from the base, with this class's clay labels.
                     rt::call(super_attr(a, "__init__"), {a[1], a[2], a[3], a[4], a[5], a[6]});
                     return py::none();
                 })
            .returns(py::none());
        c.property("_type_clay_naming", clay_naming("According to standard"));
        c.method("validate", {rt::arg("shape").annot(shape_class)},
                 [](const rt::Args& a) {
                     // SectionPile is refused here; for other shapes the sand/gravel type, rather
                     // than a pile_type, is checked against the shape's valid types.
                     validate_shape(a, a[0], a[1], "SectionPile", "Tension Piles (EC7-NL)", "_type_sand_gravel",
                                    "type_sand_gravel");
                     return py::none();
                 })
            .returns(py::none());
    });
}

// Defines plain classes (not abstract) whose serialize methods feed the model's output dicts.
void define_piles(rt::Module& m) {
    const py::object &str = rt::builtins().str, &real = rt::builtins().float_;
    py::object serialized = rt::subscript(m.get("Dict"), {str, m.get("Any")});

    rt::def_class(m, "_PileType", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("shape").annot(m.get("_PileShape")), rt::arg("config").annot(m.get("_PileTypeConfig"))},
                 [](const rt::Args& a) {
                     // Validates against type(shape) before storing anything, so an invalid
                     // shape/config combination raises ModelError (or KeyError for a shape class
                     // missing from _VALID_TYPES) and leaves the object without _shape and
                     // _config.
                     rt::call_method(a[2], "validate", {py::type::handle_of(a[1])});
                     rt::setattr(a[0], "_shape", a[1]);
                     rt::setattr(a[0], "_config", a[2]);
                     return py::none();
                 })
            .returns(py::none());
        c.method("serialize", {rt::arg("name").annot(str).as_str()},
                 [](const rt::Args& a) {
                     // The shape is asked for `_serialize` and the config for `serialize`; their
                     // dicts are nested under "shape" and "config".
                     py::object shape = rt::call_method(rt::getattr(a[0], "_shape"), "_serialize");
                     py::object config = rt::call_method(rt::getattr(a[0], "_config"), "serialize");
                     return rt::dict_of({{"name", a[1]}, {"shape", shape}, {"config", config}});
                 })
            .returns(serialized);
    });

    rt::def_class(m, "_Pile", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("x").annot(real).as_float(), rt::arg("y").annot(real).as_float(),
                  rt::kwonly("pile_head_level", py::float_(0.0)).annot(real).as_float(),
                  rt::kwonly("surcharge", py::float_(0.0)).annot(real).as_float(),
                  rt::kwonly("limit_state_str_geo", py::float_(0.0)).annot(real).as_float(),
                  rt::kwonly("serviceability_limit_state", py::float_(0.0)).annot(real).as_float(),
                  rt::kwonly("load_max_min", py::none())
                      .annot(rt::subscript(m.get("Optional"), {rt::subscript(m.get("Tuple"), {real, real})}))},
                 [](const rt::Args& a) {
                     // The order must match the parameter order, keyword-only ones included, since
                     // a[i + 1] skips self: i = 2 reads pile_head_level.
                     const char* names[] = {"_x", "_y", "_pile_head_level", "_surcharge", "_limit_state_str_geo",
                                            "_serviceability_limit_state", "_load_max_min"};
                     for (std::size_t i = 0; i < std::size(names); ++i) rt::setattr(a[0], names[i], a[i + 1]);
                     return py::none();
                 })
            .returns(py::none());
        c.method("serialize", {rt::arg("name").annot(str).as_str()},
                 [](const rt::Args& a) {
                     py::dict out = rt::dict_of({{"name", a[1]}});
                     // Each output key is read from the attribute with a leading underscore.
                     // "name" comes first, and load_max_min is written as stored, either None or
                     // the (max, min) tuple.
                     for (const char* key : {"x", "y", "pile_head_level", "surcharge", "limit_state_str_geo",
                                             "serviceability_limit_state", "load_max_min"})
                         out[key] = rt::getattr(a[0], (std::string("_") + key).c_str());
                     return out;
                 })
            .returns(serialized);
    });
}

}  // namespace brivet::pelwick
