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

// Raises the model error when the text in `slot` is longer than `limit`; e.g. a 53-character
// title_1 gives "Maximum amount of characters for title is 50 (53).".
void check_length(const rt::Args& a, std::size_t slot, const char* what, Py_ssize_t limit) {
    Py_ssize_t length = rt::length(a[slot]);  // None has no length: the runtime's TypeError
    if (length > limit)
        model_error(a, Message() << "Maximum amount of characters for " << what << " is "
                                 << py::int_(limit) << " (" << py::int_(length) << ").");
}

py::object metadata_init(const rt::Args& a) {
    // Slots 3 and 4 are title_1 and title_2, and slot 8 is project_id. All checks run before
    // anything is stored, so a failing one leaves the instance without these attributes.
    check_length(a, 3, "title", 50);
    check_length(a, 4, "title", 50);
    check_length(a, 8, "project_id", 20);
    std::size_t slot = 1;
    // Slots 1 to 9 follow kMetadataTexts, each stored under its name with a leading underscore,
    // e.g. slot 2 as _company; slots 10 and 11 hold the two flags.
    for (const auto& [name, fallback] : kMetadataTexts) a[0].attr((std::string("_") + name).c_str()) = a[slot++];
    a[0].attr("_current_date") = a[10];
    a[0].attr("_current_time") = a[11];
    return py::none();
}

py::object metadata_serialize(const rt::Args& a) {
    py::handle self = a[0];
    // now is read once, so date and time come from the same instant. It is formatted only for a
    // flag that is set; otherwise the fixed placeholder strings are written.
    py::object now = a.global("datetime").attr("now")();
    py::object date = rt::truthy(rt::getattr(self, "_current_date")) ? now.attr("strftime")("%d/%m/%Y")
                                                                      : py::str("01/01/1900");
    py::object time = rt::truthy(rt::getattr(self, "_current_time")) ? now.attr("strftime")("%H:%M:%S")
                                                                      : py::str("00:00:00");
    py::dict out = rt::dict_of({{"date", date}, {"time", time}});
    // After date and time the keys follow this order, which differs from the parameter order:
    // project_id comes before geotechnical_consultant.
    for (const char* key : {"file_name", "company", "title_1", "title_2", "project_id", "geotechnical_consultant",
                            "design_engineer", "principal", "location"})
        out[key] = rt::getattr(self, (std::string("_") + key).c_str());
    return out;
}

// ------------------------------------------------------- calculation options

enum class Fallback { None, Float9_81, Float0, Int150, Int100, Int300, Int0 };

// One calculation option: its parameter name, which is also the stored attribute name after a
// leading underscore and the key that _serialize writes, and the value written in place of None.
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
// kOptions[i] fills parameter slot i + 1 of _CalculationOptions.__init__. So calculation_type is
// slot 1, trajectory_begin_end_interval slot 27, net_bearing_capacity slot 28 and cpt_test_level
// slot 29, and options_init reads these slots directly.
constexpr std::size_t kOptionCount = std::size(kOptions);

// Fallback::None maps to Python None, so an option without a fallback is written as None.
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

// Compares by equality against members looked up from the CalculationType global on each call, and
// returns true as soon as one matches.
bool is_one_of(const rt::Args& a, py::handle value, std::initializer_list<const char*> members) {
    py::object types = a.global("CalculationType");
    for (const char* member : members)
        if (rt::equal(value, rt::getattr(types, member))) return true;
    return false;
}

// The number of steps of the trajectory: abs(end - begin) / abs(interval).
// An interval of 0 has no steps to count and is refused.
void check_trajectory(const rt::Args& a, py::handle trajectory) {
    // The trajectory must unpack into exactly three values: begin, end and interval.
    std::vector<py::object> values = rt::unpack(trajectory, 3);
    py::object distance = rt::steal(PyNumber_Absolute(rt::steal(PyNumber_Subtract(values[1].ptr(), values[0].ptr())).ptr()));
    py::object interval = rt::steal(PyNumber_Absolute(values[2].ptr()));
    // Checked before dividing, so an interval of 0 or 0.0 raises the model error rather than
    // ZeroDivisionError.
    if (rt::equal(interval, py::int_(0)))
        model_error(a, "The interval of 'trajectory_begin_end_interval' must not be 0");
    py::object steps = rt::steal(PyNumber_TrueDivide(distance.ptr(), interval.ptr()));
    // For example, (0, -20, 0.25) gives 20 / 0.25 = 80 steps and passes, while (-1, -40, 0.25)
    // gives 39 / 0.25 = 156 and is refused; exactly 150 still passes.
    if (rt::compare(steps, py::int_(150), Py_GT))
        model_error(a, "The number of iterations to be performed with the given trajectory is too large (max. 151). "
                       "Please increase the interval");
}

py::object options_init(const rt::Args& a) {
    py::handle calculation_type = a[1];
    py::handle trajectory = a[27];
    // The checks run in this order and the first failing one raises: a missing trajectory for the
    // three listed types, then an invalid trajectory whenever one is given, then the two other
    // required options.
    if (trajectory.is_none() &&
        is_one_of(a, calculation_type,
                  {"DESIGN_CALCULATION", "INDICATION_BEARING_CAPACITY", "PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY"}))
        model_error(a, Message() << "'trajectory_begin_end_interval' must be set for calculation type "
                                 << calculation_type);
    if (!trajectory.is_none()) check_trajectory(a, trajectory);
    // Slot 28 is net_bearing_capacity and slot 29 is cpt_test_level; each is required only for the
    // calculation types named in its check.
    if (a[28].is_none() && is_one_of(a, calculation_type, {"PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY"}))
        model_error(a, Message() << "'net_bearing_capacity' must be set for calculation type " << calculation_type);
    if (a[29].is_none() && is_one_of(a, calculation_type, {"DESIGN_CALCULATION", "COMPLETE_CALCULATION"}))
        model_error(a, Message() << "'cpt_test_level' must be set for calculation type " << calculation_type);
    // Options are stored only after all checks have passed, each under its name with a leading
    // underscore, e.g. slot 3 as _unit_weight_water.
    for (std::size_t i = 0; i < kOptionCount; ++i)
        a[0].attr((std::string("_") + kOptions[i].name).c_str()) = a[i + 1];
    return py::none();
}

py::object main_calculation_type(const rt::Args& a) {
    py::object main = a.global("_MainCalculationType");
    // DESIGN_CALCULATION and COMPLETE_CALCULATION map to VERIFICATION; every other calculation
    // type maps to PRELIMINARY_DESIGN.
    bool verification = is_one_of(a, rt::getattr(a[0], "_calculation_type"), {"DESIGN_CALCULATION", "COMPLETE_CALCULATION"});
    return rt::getattr(main, verification ? "VERIFICATION" : "PRELIMINARY_DESIGN");
}

py::object options_serialize(const rt::Args& a) {
    py::handle self = a[0];
    // Both types are written as their enum values, the main type first; the loop below starts at
    // index 1 and so skips calculation_type.
    py::dict out = rt::dict_of({{"main_calculation_type", rt::getattr(rt::getattr(self, "_main_calculation_type"), "value")},
                            {"calculation_type", rt::getattr(rt::getattr(self, "_calculation_type"), "value")}});
    for (std::size_t i = 1; i < kOptionCount; ++i) {
        py::object value = rt::getattr(self, (std::string("_") + kOptions[i].name).c_str());
        // None is replaced by the option's fallback, e.g. a None surcharge is written as 0.0 and a
        // None max_allowed_relative_rotation_sls as 300; options with Fallback::None stay None.
        if (value.is_none()) value = fallback_value(kOptions[i].written_for_none);
        out[kOptions[i].name] = value;
    }
    return out;
}

// The keyword names, as a tuple for a vectorcall, of the parameters that a
// subclass passes on to the base constructor by keyword.
py::tuple keyword_names(std::initializer_list<const char*> names) {
    // Built once per class and captured by its __init__; the order of the names decides which slot
    // each keyword value is taken from.
    py::tuple out(names.size());
    std::size_t i = 0;
    for (const char* name : names) out[i++] = rt::interned(name);
    return out;
}

// Calls the base constructor with calculation_type and rigid by position and
// the parameters after them (slots 3 and on) by keyword, under `names`.
py::object init_base(const rt::Args& a, py::handle names) {
    // Slots 1 and 2 go positionally, and slot 3 + i goes as names[i]. The subclass's parameters
    // after rigid must therefore be declared in exactly the order of `names`.
    std::vector<PyObject*> args{a[1].ptr(), a[2].ptr()};
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names.ptr()); ++i) args.push_back(a[3 + i].ptr());
    py::object init = super_attr(a, "__init__");
    // nargsf 2 tells vectorcall that the first two entries are positional; the remaining entries
    // match the keyword names one to one.
    return rt::steal(PyObject_Vectorcall(init.ptr(), args.data(), 2, names.ptr()));
}

}  // namespace

void define_metadata(rt::Module& m) {
    py::object str = rt::borrow(&PyUnicode_Type), boolean = rt::borrow(&PyBool_Type);
    rt::def_class(m, "Metadata", {}, nullptr, [&](rt::ClassBody& c) {
        rt::Params params;
        // Each text parameter defaults to its string in kMetadataTexts: "-" for the first four and
        // "" for the rest. The two flags default to False.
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
        c.method("_serialize", {}, metadata_serialize).returns(m.get("Dict")[py::make_tuple(str, m.get("Any"))]);
    });
}

void define_calculation_options(rt::Module& m) {
    py::object str = rt::borrow(&PyUnicode_Type), boolean = rt::borrow(&PyBool_Type),
               integer = rt::borrow(&PyLong_Type), real = rt::borrow(&PyFloat_Type);
    py::object calculation_type = m.get("CalculationType");
    py::object optional_float = m.get("Optional")[real];
    py::object optional_int = m.get("Optional")[integer];
    py::object trajectory_type = m.get("Optional")[m.get("Tuple")[py::make_tuple(real, real, real)]];
    py::object serialized = m.get("Dict")[py::make_tuple(str, m.get("Any"))];

    // The annotation of each option, by name.
    auto annotation = [&](const char* name) -> py::object {
        std::string n = name;
        if (n == "calculation_type") return calculation_type;
        // rfind(prefix, 0) == 0 tests for a prefix. Thus use_compaction and
        // suppress_qciii_reduction are annotated bool and max_allowed_settlement_sls int, while
        // any name not matched, such as xi3 or gamma_b, falls through to float.
        if (n == "rigid" || n.rfind("use_", 0) == 0 || n.rfind("write_", 0) == 0 || n.rfind("overrule_", 0) == 0 ||
            n.rfind("suppress_", 0) == 0)
            return boolean;
        if (n.rfind("max_allowed_", 0) == 0) return integer;
        if (n == "trajectory_begin_end_interval") return trajectory_type;
        if (n == "net_bearing_capacity") return optional_int;
        if (n == "cpt_test_level") return optional_float;
        return real;
    };
    auto base_default = [](const char* name) -> py::object {
        std::string n = name;
        // use_pile_group and overrule_excess_pore_pressure default to True and the other flags to
        // False. Every other option defaults to None, including max_allowed_* in the base class.
        if (n == "use_pile_group" || n == "overrule_excess_pore_pressure") return py::bool_(true);
        if (n.rfind("use_", 0) == 0 || n.rfind("write_", 0) == 0 || n.rfind("overrule_", 0) == 0 ||
            n.rfind("suppress_", 0) == 0)
            return py::bool_(false);
        return py::none();
    };

    py::object base = rt::def_class(m, "_CalculationOptions", {}, nullptr, [&](rt::ClassBody& c) {
        rt::Params params{rt::arg("calculation_type").annot(calculation_type), rt::arg("rigid").annot(boolean)};
        // Starts at index 2 because calculation_type and rigid are required positional parameters;
        // every other option is keyword-only.
        for (std::size_t i = 2; i < kOptionCount; ++i)
            params.push_back(rt::kwonly(kOptions[i].name, base_default(kOptions[i].name)).annot(annotation(kOptions[i].name)));
        c.method("__init__", std::move(params), options_init).returns(py::none());
        c.property("calculation_type", [](const rt::Args& a) { return rt::getattr(a[0], "_calculation_type"); });
        // Registered as a property, so _serialize derives the main type from calculation_type on
        // every read instead of storing it.
        c.property("_main_calculation_type", main_calculation_type);
        c.method("_serialize", {}, options_serialize).returns(serialized);
    });

    rt::def_class(m, "BearingPilesCalculationOptions", {base}, nullptr, [&](rt::ClassBody& c) {
        py::tuple passed = keyword_names(
            {"max_allowed_settlement_str_geo", "max_allowed_settlement_sls", "max_allowed_relative_rotation_str_geo",
             "max_allowed_relative_rotation_sls", "xi3", "xi4", "gamma_b", "gamma_s", "gamma_fnk", "area", "e_ea_gem",
             "write_intermediate_results", "use_pile_group", "overrule_excavation", "suppress_qciii_reduction",
             "use_almere_rules", "use_extra_almere_rules", "trajectory_begin_end_interval", "net_bearing_capacity",
             "cpt_test_level"});
        // The four limits are positional-or-keyword with integer defaults, and the loop adds the
        // rest of `passed` from index 4 as keyword-only. unit_weight_water, surcharge,
        // gamma_m_var_qc, gamma_st, gamma_gamma, use_compaction and overrule_excess_pore_pressure
        // are not accepted and keep the base defaults.
        rt::Params params{rt::arg("calculation_type").annot(calculation_type), rt::arg("rigid").annot(boolean),
                          rt::arg("max_allowed_settlement_str_geo", py::int_(150)).annot(integer),
                          rt::arg("max_allowed_settlement_sls", py::int_(150)).annot(integer),
                          rt::arg("max_allowed_relative_rotation_str_geo", py::int_(100)).annot(integer),
                          rt::arg("max_allowed_relative_rotation_sls", py::int_(300)).annot(integer)};
        for (std::size_t i = 4; i < passed.size(); ++i) {
            std::string name = py::str(passed[i]);
            params.push_back(rt::kwonly(name, base_default(name.c_str())).annot(annotation(name.c_str())));
        }
        // The lambda holds its own reference to `passed`, so the names stay alive after this class
        // body ends.
        c.method("__init__", std::move(params), [passed](const rt::Args& a) { return init_base(a, passed); })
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

    py::object tension = rt::def_class(m, "TensionPilesCalculationOptions", {base}, nullptr, [&](rt::ClassBody& c) {
        // Read through self in __init__, so a subclass or an instance attribute can change the
        // accepted types.
        c.attr("_VALID_CALCULATION_TYPES",
               py::make_tuple(calculation_type.attr("INDICATION_BEARING_CAPACITY"),
                              calculation_type.attr("BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL"),
                              calculation_type.attr("PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY")));
        py::tuple passed =
            keyword_names({"unit_weight_water", "surcharge", "xi3", "xi4", "gamma_m_var_qc", "gamma_st", "gamma_gamma",
                           "use_compaction", "overrule_excavation", "overrule_excess_pore_pressure",
                           "trajectory_begin_end_interval", "net_bearing_capacity"});
        // unit_weight_water and surcharge are positional-or-keyword floats after rigid, and the
        // rest of `passed` from index 2 are keyword-only. The max_allowed_* limits are not
        // accepted; they reach _serialize as None and are written as 150 for the settlements, 100
        // for the STR/GEO rotation and 300 for the SLS rotation.
        rt::Params params{rt::arg("calculation_type").annot(calculation_type), rt::arg("rigid").annot(boolean),
                          rt::arg("unit_weight_water", py::float_(9.81)).annot(real).as_float(),
                          rt::arg("surcharge", py::float_(0.0)).annot(real).as_float()};
        for (std::size_t i = 2; i < passed.size(); ++i) {
            std::string name = py::str(passed[i]);
            params.push_back(rt::kwonly(name, base_default(name.c_str())).annot(annotation(name.c_str())));
        }
        c.method("__init__", std::move(params),
                 [passed](const rt::Args& a) {
                     py::handle calculation_type = a[1];
                     py::object valid = rt::getattr(a[0], "_VALID_CALCULATION_TYPES");
                     // The type is tested with `in` against the tuple before the base constructor
                     // runs, so a refused type stores nothing.
                     bool contained = rt::contains(valid, calculation_type);
                     if (!contained)
                         model_error(a, Message() << "Calculation type for Tension Piles (EC7-NL) model must be one of "
                                                  << valid << " (current: " << calculation_type << ")");
                     return init_base(a, passed);
                 })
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
    (void)tension;
}

}  // namespace brivet::pelwick
