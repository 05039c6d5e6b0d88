// The input file's header data (Metadata) and the calculation options of the
// two models.
#include "pelwick.hpp"

namespace brivet::pelwick {

namespace {

// ------------------------------------------------------------------ Metadata

// Text parameters of Metadata, in order, with their defaults.
constexpr std::pair<const char*, const char*> kMetadataTexts[] = {
    {"file_name", "-"},    {"company", "-"},      {"title_1", "-"},   {"title_2", "-"},   {"geotechnical_consultant", ""},
    {"design_engineer", ""}, {"principal", ""}, {"project_id", ""}, {"location", ""},
};

// None has no length: the runtime's TypeError.
void check_length(const rt::Args& a, py::handle value, const char* what, Py_ssize_t limit) {
    // A nonzero result from length_beyond means the value is longer than the limit, and it gives
    // the actual length. For a 51-character title with limit 50, the message ends "is 50 (51).". A
    // result of zero lets the value pass.
    if (Py_ssize_t length = rt::length_beyond(value, limit))
        model_error(a, Message() << "Maximum amount of characters for " << what << " is "
                                 << py::int_(limit) << " (" << py::int_(length) << ").");
}

// The slot order is what lets metadata_init walk the texts by position. The nine texts from
// file_name to location must stay in the same order as kMetadataTexts, followed by the two flags,
// so a new text has to be added at the same position in both places.
BRIVET_SLOTS(MetadataInit, self, file_name, company, title_1, title_2, geotechnical_consultant, design_engineer,
             principal, project_id, location, current_date, current_time);

// All three length checks run before any attribute is set, so a rejected call leaves no attributes
// on the instance. Both titles share the 50-character limit and the name "title" in the message,
// while project_id has a limit of 20. Each text is stored under its name with a leading
// underscore.
py::object metadata_init(rt::Slots<MetadataInit> a) {
    check_length(a, a[MetadataInit::title_1], "title", 50);
    check_length(a, a[MetadataInit::title_2], "title", 50);
    check_length(a, a[MetadataInit::project_id], "project_id", 20);
    // The texts are the slots from file_name on, in the order of kMetadataTexts.
    const rt::Args& by_position = a;
    // The walk starts at the file_name slot and advances by one for each of the nine
    // kMetadataTexts entries, which ends it at location. The two date and time flags after
    // location are stored on their own below.
    std::size_t slot = MetadataInit::file_name;
    for (const auto& [name, fallback] : kMetadataTexts)
        rt::setattr(a.self(), (std::string("_") + name).c_str(), by_position[slot++]);
    rt::setattr(a.self(), "_current_date", a[MetadataInit::current_date]);
    rt::setattr(a.self(), "_current_time", a[MetadataInit::current_time]);
    return py::none();
}

// Builds the header dictionary, with "date" and "time" first. The text keys follow the list below,
// which puts project_id before geotechnical_consultant, not the order of kMetadataTexts. Each
// value is read from its underscore attribute as stored.
py::object metadata_serialize(rt::Self a) {
    py::handle self = a.self();
    // Both the date and the time are read from this single call, so the two always come from the
    // same moment. When a flag is falsy its value is replaced by the fixed text "01/01/1900" or
    // "00:00:00", and `now` is then simply not used.
    py::object now = rt::call_method(a.global("datetime"), "now");
    py::object date = rt::truthy(rt::getattr(self, "_current_date"))
                          ? rt::call_method(now, "strftime", {py::str("%d/%m/%Y")})
                          : py::str("01/01/1900");
    py::object time = rt::truthy(rt::getattr(self, "_current_time"))
                          ? rt::call_method(now, "strftime", {py::str("%H:%M:%S")})
                          : py::str("00:00:00");
    py::dict out = rt::dict_of({{"date", date}, {"time", time}});
    for (const char* key : {"file_name", "company", "title_1", "title_2", "project_id", "geotechnical_consultant",
                            "design_engineer", "principal", "location"})
        out[key] = rt::getattr(self, (std::string("_") + key).c_str());
    return out;
}

// ------------------------------------------------------- calculation options

enum class Fallback { None, Float9_81, Float0, Int150, Int100, Int300, Int0 };

// The name serves three purposes: it is the keyword parameter, the suffix of the stored "_"
// attribute, and the key in the serialized dictionary.
struct Option {
    const char* name;
    Fallback written_for_none;  // what _serialize writes for None
};

// The 29 options, in the order they are stored and written.
constexpr Option kOptions[] = {
    {"calculation_type", Fallback::None},
    {"rigid", Fallback::None},
    {"unit_weight_water", Fallback::Float9_81},
    {"surcharge", Fallback::Float0},
    {"max_allowed_settlement_str_geo", Fallback::Int150},
    {"max_allowed_relative_rotation_str_geo", Fallback::Int100},
    {"max_allowed_settlement_sls", Fallback::Int150},
    {"max_allowed_relative_rotation_sls", Fallback::Int300},
    {"xi3", Fallback::None},
    {"xi4", Fallback::None},
    {"gamma_b", Fallback::None},
    {"gamma_s", Fallback::None},
    {"gamma_fnk", Fallback::None},
    {"gamma_m_var_qc", Fallback::None},
    {"gamma_st", Fallback::None},
    {"gamma_gamma", Fallback::None},
    {"area", Fallback::None},
    {"e_ea_gem", Fallback::None},
    {"write_intermediate_results", Fallback::None},
    {"use_pile_group", Fallback::None},
    {"overrule_excavation", Fallback::None},
    {"suppress_qciii_reduction", Fallback::None},
    {"use_almere_rules", Fallback::None},
    {"use_extra_almere_rules", Fallback::None},
    {"use_compaction", Fallback::None},
    {"overrule_excess_pore_pressure", Fallback::None},
    {"trajectory_begin_end_interval", Fallback::None},
    {"net_bearing_capacity", Fallback::Int0},
    {"cpt_test_level", Fallback::None},
};
// This is 29. options_init copies this many consecutive slots starting at calculation_type, so
// OptionsInit has to list exactly these names in exactly this order.
constexpr std::size_t kOptionCount = std::size(kOptions);

// Gives the value _serialize writes in place of None. For example, a unit_weight_water of None is
// written as 9.81 and a net_bearing_capacity of None as 0. Options marked Fallback::None keep
// their None.
py::object fallback_value(Fallback f) {
    switch (f) {
        case Fallback::Float9_81: return py::float_(9.81);
        case Fallback::Float0: return py::float_(0.0);
        case Fallback::Int150: return py::int_(150);
        case Fallback::Int100: return py::int_(100);
        case Fallback::Int300: return py::int_(300);
        case Fallback::Int0: return py::int_(0);
        case Fallback::None: break;
    }
    return py::none();
}

// CalculationType is looked up in the module globals on every call. The value is compared by
// equality with each named member in turn. An empty member list always gives false.
bool is_one_of(const rt::Args& a, py::handle value, std::initializer_list<const char*> members) {
    py::object types = a.global("CalculationType");
    for (const char* member : members)
        if (rt::equal(value, rt::getattr(types, member))) return true;
    return false;
}

// The number of steps of the trajectory: abs(end - begin) / abs(interval).
// An interval of 0 has no steps to count and is refused.
void check_trajectory(const rt::Args& a, py::handle trajectory) {
    // The trajectory must unpack into exactly three values: begin, end and interval. Any other
    // length fails inside unpack before any arithmetic is done.
    std::vector<py::object> values = rt::unpack(trajectory, 3);
    py::object distance = rt::steal(PyNumber_Absolute(rt::steal(PyNumber_Subtract(values[1].ptr(), values[0].ptr())).ptr()));
    py::object interval = rt::steal(PyNumber_Absolute(values[2].ptr()));
    // The zero check comes before the division, so an interval of 0 or 0.0 raises ModelError
    // rather than ZeroDivisionError.
    if (rt::equal(interval, py::int_(0)))
        model_error(a, "The interval of 'trajectory_begin_end_interval' must not be 0");
    // With (0, -150, 1) there are 150 steps, which is not above 150, so it is accepted; those 150
    // steps span 151 levels, the count the message names. With (0, -151, 1) there are 151 steps
    // and the trajectory is refused. Reversing begin and end gives the same count because of the
    // abs.
    py::object steps = rt::steal(PyNumber_TrueDivide(distance.ptr(), interval.ptr()));
    if (rt::compare(steps, py::int_(150), Py_GT))
        model_error(a, "The number of iterations to be performed with the given trajectory is too large (max. 151). "
                       "Please increase the interval");
}

// options_init reads the slot at calculation_type + i for kOptions[i]. The order here therefore
// has to match kOptions entry for entry, or values would be stored under the wrong names.
BRIVET_SLOTS(OptionsInit, self, calculation_type, rigid, unit_weight_water, surcharge, max_allowed_settlement_str_geo,
             max_allowed_relative_rotation_str_geo, max_allowed_settlement_sls, max_allowed_relative_rotation_sls, xi3,
             xi4, gamma_b, gamma_s, gamma_fnk, gamma_m_var_qc, gamma_st, gamma_gamma, area, e_ea_gem,
             write_intermediate_results, use_pile_group, overrule_excavation, suppress_qciii_reduction,
             use_almere_rules, use_extra_almere_rules, use_compaction, overrule_excess_pore_pressure,
             trajectory_begin_end_interval, net_bearing_capacity, cpt_test_level);

// The checks run in this order: the trajectory is required for three of the types, it is validated
// whenever it is given, net_bearing_capacity is required for
// PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY, and cpt_test_level is required for DESIGN_CALCULATION
// and COMPLETE_CALCULATION. Nothing is stored until every check has passed. Options a subclass
// does not pass arrive here with their defaults from base_default.
py::object options_init(rt::Slots<OptionsInit> a) {
    py::handle calculation_type = a[OptionsInit::calculation_type];
    py::handle trajectory = a[OptionsInit::trajectory_begin_end_interval];
    if (trajectory.is_none() &&
        is_one_of(a, calculation_type,
                  {"DESIGN_CALCULATION", "INDICATION_BEARING_CAPACITY", "PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY"}))
        model_error(a, Message() << "'trajectory_begin_end_interval' must be set for calculation type "
                                 << calculation_type);
    if (!trajectory.is_none()) check_trajectory(a, trajectory);
    if (a[OptionsInit::net_bearing_capacity].is_none() &&
        is_one_of(a, calculation_type, {"PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY"}))
        model_error(a, Message() << "'net_bearing_capacity' must be set for calculation type " << calculation_type);
    if (a[OptionsInit::cpt_test_level].is_none() &&
        is_one_of(a, calculation_type, {"DESIGN_CALCULATION", "COMPLETE_CALCULATION"}))
        model_error(a, Message() << "'cpt_test_level' must be set for calculation type " << calculation_type);
    // The options are the slots from calculation_type on, in the order of kOptions.
    const rt::Args& by_position = a;
    // Each of the 29 options is stored as "_" followed by its name, including calculation_type and
    // rigid.
    for (std::size_t i = 0; i < kOptionCount; ++i)
        rt::setattr(a.self(), (std::string("_") + kOptions[i].name).c_str(),
                    by_position[OptionsInit::calculation_type + i]);
    return py::none();
}

// The result is derived from _calculation_type on every access and never stored.
// DESIGN_CALCULATION and COMPLETE_CALCULATION map to VERIFICATION, and every other type maps to
// PRELIMINARY_DESIGN.
py::object main_calculation_type(rt::Self a) {
    py::object main = a.global("_MainCalculationType");
    bool verification =
        is_one_of(a, rt::getattr(a.self(), "_calculation_type"), {"DESIGN_CALCULATION", "COMPLETE_CALCULATION"});
    return rt::getattr(main, verification ? "VERIFICATION" : "PRELIMINARY_DESIGN");
}

// Both enumerations are written as their .value, with main_calculation_type as the first key. The
// loop starts at index 1 because calculation_type has already been written. Any other None is
// replaced through fallback_value; for example, a surcharge of None becomes 0.0.
py::object options_serialize(rt::Self a) {
    py::handle self = a.self();
    py::dict out = rt::dict_of({{"main_calculation_type", rt::getattr(rt::getattr(self, "_main_calculation_type"), "value")},
                            {"calculation_type", rt::getattr(rt::getattr(self, "_calculation_type"), "value")}});
    for (std::size_t i = 1; i < kOptionCount; ++i) {
        py::object value = rt::getattr(self, (std::string("_") + kOptions[i].name).c_str());
        if (value.is_none()) value = fallback_value(kOptions[i].written_for_none);
        out[kOptions[i].name] = value;
    }
    return out;
}

// The names of the parameters from `first` on, as a tuple for a vectorcall.
py::tuple keyword_names(const rt::Params& params, std::size_t first) {
    // Subclasses pass first = 2, which leaves out calculation_type and rigid because init_base
    // passes those two by position. The tuple has one name for each parameter from first onward,
    // in parameter order.
    py::tuple out(params.size() - first);
    for (std::size_t i = first; i < params.size(); ++i) out[i - first] = rt::interned(params[i].name.c_str());
    return out;
}

// Calls the base constructor with calculation_type and rigid by position and
// the slots after rigid by keyword, under `names`.
template <class S>
py::object init_base(rt::Slots<S> a, py::handle names) {
    // The vector holds the two positional values followed by one value per keyword name. Passing
    // nargs = 2 together with the names tuple tells the base __init__ that everything after rigid
    // is a keyword argument. This relies on the slot at rigid + 1 + i holding the parameter that
    // is named at index i of names.
    std::vector<PyObject*> args{a[S::calculation_type].ptr(), a[S::rigid].ptr()};
    const rt::Args& by_position = a;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names.ptr()); ++i) args.push_back(by_position[S::rigid + 1 + i].ptr());
    // The base __init__ receives only the options the subclass exposes. It fills in the rest from
    // base_default; for example, tension options never pass gamma_b, so the base stores None for
    // it.
    py::object init = super_attr(a, "__init__");
    return rt::steal(PyObject_Vectorcall(init.ptr(), args.data(), 2, names.ptr()));
}

// The slot order must equal the order of the params built in define_calculation_options. The
// keyword names are taken from those params while the values are read from these slots by
// position.
BRIVET_SLOTS(BearingOptionsInit, self, calculation_type, rigid, max_allowed_settlement_str_geo,
             max_allowed_settlement_sls, max_allowed_relative_rotation_str_geo, max_allowed_relative_rotation_sls, xi3,
             xi4, gamma_b, gamma_s, gamma_fnk, area, e_ea_gem, write_intermediate_results, use_pile_group,
             overrule_excavation, suppress_qciii_reduction, use_almere_rules, use_extra_almere_rules,
             trajectory_begin_end_interval, net_bearing_capacity, cpt_test_level);

// As with the bearing slots, this order has to follow the tension params exactly: four leading
// parameters, then the ten keyword-only names in their loop order.
BRIVET_SLOTS(TensionOptionsInit, self, calculation_type, rigid, unit_weight_water, surcharge, xi3, xi4, gamma_m_var_qc,
             gamma_st, gamma_gamma, use_compaction, overrule_excavation, overrule_excess_pore_pressure,
             trajectory_begin_end_interval, net_bearing_capacity);

// The type is checked against the class tuple before the base constructor runs its own checks, so
// a DESIGN_CALCULATION is refused here with the tension-specific message.
py::object tension_options_init(rt::Slots<TensionOptionsInit> a, py::handle names) {
    py::handle calculation_type = a[TensionOptionsInit::calculation_type];
    py::object valid = rt::getattr(a.self(), "_VALID_CALCULATION_TYPES");
    if (!rt::contains(valid, calculation_type))
        model_error(a, Message() << "Calculation type for Tension Piles (EC7-NL) model must be one of " << valid
                                 << " (current: " << calculation_type << ")");
    return init_base<TensionOptionsInit>(a, names);
}

}  // namespace

// Each text parameter gets its kMetadataTexts default and is annotated as str. The two date and
// time flags default to False.
void define_metadata(rt::Module& m) {
    const py::object &str = rt::builtins().str, &boolean = rt::builtins().bool_;
    rt::def_class(m, "Metadata", {}, nullptr, [&](rt::ClassBody& c) {
        rt::Params params;
        for (const auto& [name, fallback] : kMetadataTexts) params.push_back(rt::arg(name, py::str(fallback)).annot(str).as_str());
        params.push_back(rt::arg("current_date", py::bool_(false)).annot(boolean));
        params.push_back(rt::arg("current_time", py::bool_(false)).annot(boolean));
        c.method("__init__", std::move(params), metadata_init)
            .doc("Header data of the input file.\n\n"
                 ":param file_name: file name, as shown in the input file header.\n"
                 ":param company: company name, as shown in the input file header.\n"
                 ":param title_1: first title line (max. 50 characters).\n"
                 ":param title_2: second title line (max. 50 characters).\n"
                 ":param geotechnical_consultant: geotechnical consultant.\n"
                 ":param design_engineer: design engineer.\n"
                 ":param principal: principal.\n"
                 ":param project_id: project id (max. 20 characters).\n"
                 ":param location: location.\n"
                 ":param current_date: show the current date in the header.\n"
                 ":param current_time: show the current time in the header.")
            .returns(py::none());
        // The annotation is Dict[str, Any], built from the typing names the module imported.
        c.method("_serialize", {}, metadata_serialize).returns(rt::subscript(m.get("Dict"), {str, m.get("Any")}));
    });
}

// The base _CalculationOptions takes all 29 options. The two public subclasses each expose a
// subset of them and forward that subset through init_base.
void define_calculation_options(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const py::object &str = b.str, &boolean = b.bool_, &integer = b.int_, &real = b.float_;
    py::object calculation_type = m.get("CalculationType");
    py::object optional_float = rt::subscript(m.get("Optional"), {real});
    py::object optional_int = rt::subscript(m.get("Optional"), {integer});
    py::object trajectory_type = rt::subscript(m.get("Optional"), {rt::subscript(m.get("Tuple"), {real, real, real})});
    py::object serialized = rt::subscript(m.get("Dict"), {str, m.get("Any")});

    // The annotation of each option, by name.
    auto annotation = [&](const char* name) -> py::object {
        // The tests are made in order, partly by name prefix. For example, "use_compaction" gives
        // bool and "max_allowed_settlement_sls" gives int. "xi3" matches none of the rules and
        // falls through to float.
        std::string n = name;
        if (n == "calculation_type") return calculation_type;
        if (n == "rigid" || n.rfind("use_", 0) == 0 || n.rfind("write_", 0) == 0 || n.rfind("overrule_", 0) == 0 ||
            n.rfind("suppress_", 0) == 0)
            return boolean;
        if (n.rfind("max_allowed_", 0) == 0) return integer;
        if (n == "trajectory_begin_end_interval") return trajectory_type;
        if (n == "net_bearing_capacity") return optional_int;
        if (n == "cpt_test_level") return optional_float;
        return real;
    };
    // use_pile_group and overrule_excess_pore_pressure are tested first because the prefix rule
    // would otherwise give them False. Flags default to False, and every other option defaults to
    // None.
    auto base_default = [](const char* name) -> py::object {
        std::string n = name;
        if (n == "use_pile_group" || n == "overrule_excess_pore_pressure") return py::bool_(true);
        if (n.rfind("use_", 0) == 0 || n.rfind("write_", 0) == 0 || n.rfind("overrule_", 0) == 0 ||
            n.rfind("suppress_", 0) == 0)
            return py::bool_(false);
        return py::none();
    };

    // Only calculation_type and rigid are positional. Every option from index 2 on is keyword-only
    // with its base_default value.
    py::object base = rt::def_class(m, "_CalculationOptions", {}, nullptr, [&](rt::ClassBody& c) {
        rt::Params params{rt::arg("calculation_type").annot(calculation_type), rt::arg("rigid").annot(boolean)};
        for (std::size_t i = 2; i < kOptionCount; ++i)
            params.push_back(rt::kwonly(kOptions[i].name, base_default(kOptions[i].name)).annot(annotation(kOptions[i].name)));
        c.method("__init__", std::move(params), options_init).returns(py::none());
        // The property reads _calculation_type as it was stored by options_init.
        c.property("calculation_type", stored("_calculation_type"));
        c.property("_main_calculation_type", main_calculation_type);
        c.method("_serialize", {}, options_serialize).returns(serialized);
    });

    // The four limits can be given by position or by keyword. Their defaults of 150, 150, 100 and
    // 300 match what _serialize writes for None.
    rt::def_class(m, "BearingPilesCalculationOptions", {base}, nullptr, [&](rt::ClassBody& c) {
        rt::Params params{rt::arg("calculation_type").annot(calculation_type), rt::arg("rigid").annot(boolean),
                          rt::arg("max_allowed_settlement_str_geo", py::int_(150)).annot(integer),
                          rt::arg("max_allowed_settlement_sls", py::int_(150)).annot(integer),
                          rt::arg("max_allowed_relative_rotation_str_geo", py::int_(100)).annot(integer),
                          rt::arg("max_allowed_relative_rotation_sls", py::int_(300)).annot(integer)};
        for (const char* name : {"xi3", "xi4", "gamma_b", "gamma_s", "gamma_fnk", "area", "e_ea_gem",
                                 "write_intermediate_results", "use_pile_group", "overrule_excavation",
                                 "suppress_qciii_reduction", "use_almere_rules", "use_extra_almere_rules",
                                 "trajectory_begin_end_interval", "net_bearing_capacity", "cpt_test_level"})
            params.push_back(rt::kwonly(name, base_default(name)).annot(annotation(name)));
        // The names are taken before params is moved into the method and are captured by value in
        // the lambda.
        py::tuple passed = keyword_names(params, 2);
        c.method("__init__", std::move(params),
                 [passed](rt::Slots<BearingOptionsInit> a) { return init_base<BearingOptionsInit>(a, passed); })
            .doc("Calculation options of a Bearing Piles (EC7-NL) model.\n\n"
                 ":param calculation_type: the calculation to run.\n"
                 ":param rigid: True for a rigid, False for a non-rigid calculation.\n"
                 ":param max_allowed_settlement_str_geo: maximum allowed settlement, limit state STR/GEO [mm].\n"
                 ":param max_allowed_settlement_sls: maximum allowed settlement, serviceability limit state [mm].\n"
                 ":param max_allowed_relative_rotation_str_geo: maximum allowed relative rotation 1 : n, "
                 "STR/GEO [-].\n"
                 ":param max_allowed_relative_rotation_sls: maximum allowed relative rotation 1 : n, "
                 "serviceability limit state [-].\n"
                 ":param xi3: factor xi3 [-].\n"
                 ":param xi4: factor xi4 [-].\n"
                 ":param gamma_b: factor gamma_b [-].\n"
                 ":param gamma_s: factor gamma_s [-].\n"
                 ":param gamma_fnk: factor gamma_f;nk [-].\n"
                 ":param area: area [m2].\n"
                 ":param e_ea_gem: E_ea;gem [kN/m2].\n"
                 ":param trajectory_begin_end_interval: (begin, end, interval) [m] of the levels to iterate over.\n"
                 ":param net_bearing_capacity: net bearing capacity [kN].\n"
                 ":param cpt_test_level: CPT test level [m].")
            .returns(py::none());
    });

    rt::def_class(m, "TensionPilesCalculationOptions", {base}, nullptr, [&](rt::ClassBody& c) {
        // Holds the three types that tension_options_init accepts, in order.
        c.attr("_VALID_CALCULATION_TYPES",
               py::make_tuple(rt::getattr(calculation_type, "INDICATION_BEARING_CAPACITY"),
                              rt::getattr(calculation_type, "BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL"),
                              rt::getattr(calculation_type, "PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY")));
        // The defaults 9.81 and 0.0 equal the values _serialize writes for a None
        // unit_weight_water and surcharge.
        rt::Params params{rt::arg("calculation_type").annot(calculation_type), rt::arg("rigid").annot(boolean),
                          rt::arg("unit_weight_water", py::float_(9.81)).annot(real).as_float(),
                          rt::arg("surcharge", py::float_(0.0)).annot(real).as_float()};
        for (const char* name : {"xi3", "xi4", "gamma_m_var_qc", "gamma_st", "gamma_gamma", "use_compaction",
                                 "overrule_excavation", "overrule_excess_pore_pressure",
                                 "trajectory_begin_end_interval", "net_bearing_capacity"})
            params.push_back(rt::kwonly(name, base_default(name)).annot(annotation(name)));
        // The names are computed before the move, as for the bearing options. Of the two, only
        // this lambda routes through the type check.
        py::tuple passed = keyword_names(params, 2);
        c.method("__init__", std::move(params),
                 [passed](rt::Slots<TensionOptionsInit> a) { return tension_options_init(a, passed); })
            .doc("Calculation options of a Tension Piles (EC7-NL) model.\n\n"
                 ":param calculation_type: the calculation to run: INDICATION_BEARING_CAPACITY, "
                 "BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL or PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY.\n"
                 ":param rigid: True for a rigid, False for a non-rigid calculation.\n"
                 ":param unit_weight_water: unit weight of water [kN/m3].\n"
                 ":param surcharge: surcharge [kN/m2].\n"
                 ":param xi3: factor xi3 [-].\n"
                 ":param xi4: factor xi4 [-].\n"
                 ":param gamma_m_var_qc: factor gamma_m;var;qc [-].\n"
                 ":param gamma_st: factor gamma_st [-].\n"
                 ":param gamma_gamma: factor gamma_gamma [-].\n"
                 ":param trajectory_begin_end_interval: (begin, end, interval) [m] of the levels to iterate over.\n"
                 ":param net_bearing_capacity: net bearing capacity [kN].")
            .returns(py::none());
    });
}

}  // namespace brivet::pelwick
