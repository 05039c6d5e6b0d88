// _Model: the abstract base of the 1D and 2D models with the shared options,
// soils, verticals, loads and calculation times, the drain checks, the first
// 18 keys of the payload and the request for the input file.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// The slot order is the parameter order of model_parameters(). init_model_base sends the slots
// from a given index on as keywords, so the two must stay in step.
BRIVET_SLOTS(InitModel, self, calculation_model, consolidation_model, create_default_materials, natural_strain,
             reliability_analysis, fit_for_settlement_plate, horizontal_displacements, limits, water_unit_weight,
             verticals_discretization, verticals_z_coordinate, maintain_profile, profile_time,
             profile_unit_weight_above_phreatic_level, profile_unit_weight_below_phreatic_level,
             end_of_settlement_calculation, stress_distribution_loads, vertical_drain);

py::object init_model(rt::Slots<InitModel> a) {
    py::handle self = a.self();
    py::object models = rt::global("CalculationModel"_n);
    py::dict strain_of;
    // natural_strain is honoured only for NEN_KOPPEJAN. NEN_BJERRUM forces False and ISOTACHE
    // forces True, whatever was passed.
    strain_of[rt::getattr(models, "NEN_KOPPEJAN")] = a[InitModel::natural_strain];
    strain_of[rt::getattr(models, "NEN_BJERRUM")] = py::bool_(false);
    strain_of[rt::getattr(models, "ISOTACHE")] = py::bool_(true);
    // A calculation_model that is not one of these three members fails this lookup before any
    // attribute is set.
    py::object natural_strain = rt::item(strain_of, a[InitModel::calculation_model]);

    rt::setattr(self, "_calculation_model", a[InitModel::calculation_model]);
    rt::setattr(self, "_consolidation_model", a[InitModel::consolidation_model]);
    rt::setattr(self, "_natural_strain", natural_strain);
    rt::setattr(self, "_limits", a[InitModel::limits]);

    const Numbers& n = numbers();
    // The bounds 5 and 500 go through the shared between helper; the default of 100 passes.
    if (!between(n.int_5, a[InitModel::verticals_discretization], n.int_500))
        model_error("verticals_discretization must be between 5 and 500");
    rt::setattr(self, "_verticals_discretization", a[InitModel::verticals_discretization]);
    rt::setattr(self, "_verticals_z_coordinate", a[InitModel::verticals_z_coordinate]);
    rt::setattr(self, "_maintain_profile", a[InitModel::maintain_profile]);

    py::handle profile_time = a[InitModel::profile_time];
    // Both conditions must hold. For example, profile_time 20000 with an end of 10000 fails the
    // second one, even though it lies within 0 to 100000.
    if (!(between(n.int_0, profile_time, n.int_100000) &&
          rt::compare(profile_time, a[InitModel::end_of_settlement_calculation], Py_LE)))
        model_error("profile_time must be between 0 and 100000 and <= end_of_settlement_calculation");
    rt::setattr(self, "_profile_time", profile_time);
    rt::setattr(self, "_profile_unit_weight_above_phreatic_level",
                a[InitModel::profile_unit_weight_above_phreatic_level]);
    rt::setattr(self, "_profile_unit_weight_below_phreatic_level",
                a[InitModel::profile_unit_weight_below_phreatic_level]);
    rt::setattr(self, "_end_of_settlement_calculation", a[InitModel::end_of_settlement_calculation]);
    rt::setattr(self, "_stress_distribution_loads", a[InitModel::stress_distribution_loads]);

    // Any falsy vertical_drain, including the default None, counts as having no drains.
    bool has_drains = rt::truthy(a[InitModel::vertical_drain]);
    rt::setattr(self, "_has_vertical_drains", py::bool_(has_drains));
    // Without drains, the class's shared default drain is stored, so _serialize always has a drain
    // to write. _has_vertical_drains being False makes validate_model skip its checks.
    rt::setattr(self, "_vertical_drain",
                has_drains ? py::reinterpret_borrow<py::object>(a[InitModel::vertical_drain])
                           : rt::getattr(self, "_DEFAULT_VERTICAL_DRAIN"));

    // The containers must exist before the default soils are created below, because
    // create_material reads _materials.
    rt::setattr(self, "_materials", py::dict());
    rt::setattr(self, "_verticals", py::list());
    // The OrderedDict keeps non-uniform loads in insertion order for serialize_loads.
    rt::setattr(self, "_non_uniform_loads", rt::call(rt::global("OrderedDict"_n)));
    rt::setattr(self, "_other_loads", py::dict());
    rt::setattr(self, "_calculation_times", py::list());

    if (rt::truthy(a[InitModel::create_default_materials])) {
        // create_material is looked up on self, so a subclass's version is the one that runs.
        py::object create = rt::getattr(self, "create_material");
        for (py::handle entry : rt::call_method(rt::getattr(self, "_DEFAULT_MATERIALS"), "items")) {
            std::vector<py::object> name_row = rt::unpack(entry, 2);
            py::object name = name_row[0], row = name_row[1];
            // Each default row is (gam_dry, gam_wet, colour) and is passed as
            // create_material(name, dry, wet, color=...). The soil parameters keep their defaults.
            rt::call(create, {name, at(row, 0), at(row, 1)}, rt::keywords<"color">(), {at(row, 2)});
        }
    }
    return py::none();
}

BRIVET_SLOTS(SetCalculationTimes, self, time);

py::object set_calculation_times(rt::Slots<SetCalculationTimes> a) {
    py::handle self = a.self(), times = a[SetCalculationTimes::time];
    // A set drops duplicates, so a shorter set means a time was repeated. For example, times (1,
    // 1, 5) give a set of 2 against 3 items. Every time must therefore be hashable.
    py::object distinct = rt::steal(PySet_New(times.ptr()));
    if (rt::length(distinct) != rt::length(times)) model_error("All times must be unique");
    py::object end = rt::getattr(self, "_end_of_settlement_calculation");
    // Each time is checked against 0 and _end_of_settlement_calculation. The first one out of
    // range raises, and the previously stored times stay in place.
    for (py::handle time : times) {
        if (!between(numbers().int_0, time, end))
            model_error(message({"All times must be >= 0 and <= end of settlement calculation (", end, ")"}));
    }
    // The new times replace the old ones rather than extending them. A call with no times stores
    // an empty list.
    rt::setattr(self, "_calculation_times", rt::steal(PySequence_List(times.ptr())));
    return py::none();
}

BRIVET_SLOTS(AddOtherLoad, self, name, load);

// Other loads share one name space, separate from _non_uniform_loads.
py::object add_other_load(rt::Slots<AddOtherLoad> a) {
    py::handle name = a[AddOtherLoad::name];
    py::object loads = rt::getattr(a.self(), "_other_loads");
    bool found = rt::contains(loads, name);
    if (found) model_error(message({"Load with name '", name, "' already exists"}));
    if (PyObject_SetItem(loads.ptr(), name.ptr(), a[AddOtherLoad::load].ptr()) < 0) rt::throw_current();
    return py::none();
}

// This raises ModelError, naming the field, its value and the bounds, when the value is not
// between low and high.
void check_drain_value(const char* name, py::handle value, py::handle low, py::handle high, const char* bounds) {
    if (between(low, value, high)) return;
    model_error(message({"Vertical drains '", name, "' (", value, ") must be between ", bounds, " (", low, " - ",
                         high, ")"}));
}

py::object validate_model(rt::Self a) {
    py::handle self = a.self();
    if (!rt::truthy(rt::getattr(self, "_has_vertical_drains"))) return py::none();
    py::object drain = rt::getattr(self, "_vertical_drain");
    // _limits must hold exactly two values, left then right.
    std::vector<py::object> left_right = rt::unpack(rt::getattr(self, "_limits"), 2);
    py::object left = left_right[0], right = left_right[1];
    // These are abstract properties of _Model, and each concrete model supplies its own vertical
    // range.
    py::object lowest = rt::getattr(self, "_min_vertical_drains");
    py::object highest = rt::getattr(self, "_max_vertical_drains");
    // The checks run in this order and stop at the first failure, so range_to is reported before
    // range_from.
    check_drain_value("range_to", rt::getattr(drain, "range_to"), left, right, "model limits");
    check_drain_value("range_from", rt::getattr(drain, "range_from"), left, right, "model limits");
    check_drain_value("bottom_position", rt::getattr(drain, "bottom_position"), lowest, highest,
                      "top and bottom limits");
    py::object position = rt::getattr(drain, "position_drain");
    // position_drain is optional, and None skips its check.
    if (!position.is_none()) check_drain_value("position_drain", position, lowest, highest, "top and bottom limits");
    return py::none();
}

py::object serialize_model(rt::Self a) {
    py::handle self = a.self();
    py::object strain = py::str(rt::truthy(rt::getattr(self, "_natural_strain")) ? "Natural" : "Linear");
    // The sub-lists come from the _serialize_* methods through call_method, so subclasses can
    // override them.
    return rt::dict_of({
        {"calculation_model", rt::getattr(rt::getattr(self, "_calculation_model"), "value")},
        {"consolidation_model", rt::getattr(rt::getattr(self, "_consolidation_model"), "value")},
        {"strain_type", strain},
        {"maintain_profile", rt::getattr(self, "_maintain_profile")},
        {"profile_time", rt::getattr(self, "_profile_time")},
        {"profile_unit_weight_above_phreatic_level", rt::getattr(self, "_profile_unit_weight_above_phreatic_level")},
        {"profile_unit_weight_below_phreatic_level", rt::getattr(self, "_profile_unit_weight_below_phreatic_level")},
        {"end_of_settlement_calculation", rt::getattr(self, "_end_of_settlement_calculation")},
        {"verticals_discretization", rt::getattr(self, "_verticals_discretization")},
        {"verticals_z_coordinate", rt::getattr(self, "_verticals_z_coordinate")},
        {"stress_distribution_loads", rt::getattr(self, "_stress_distribution_loads")},
        {"has_vertical_drains", rt::getattr(self, "_has_vertical_drains")},
        {"soils", rt::call_method(self, "_serialize_materials")},
        {"verticals", rt::call_method(self, "_serialize_verticals")},
        {"non_uniform_loads", rt::call_method(self, "_serialize_non_uniform_loads")},
        {"other_loads", rt::call_method(self, "_serialize_other_loads")},
        {"residual_times", rt::steal(PySequence_List(rt::getattr(self, "_calculation_times").ptr()))},
        {"vertical_drain", rt::call_method(rt::getattr(self, "_vertical_drain"), "_serialize")},
    });
}

py::object serialize_materials(rt::Self a) {
    py::object materials = rt::getattr(a.self(), "_materials");
    py::object names = rt::steal(PySequence_List(materials.ptr()));
    // Soils are written in sorted name order, not insertion order. The defaults, for example, come
    // out as Dense Sand, Gravel, Loam and so on. Sorting requires the names to be mutually
    // comparable.
    if (PyList_Sort(names.ptr()) < 0) rt::throw_current();
    py::list result;
    // Each material is serialised with its dict key as its name, because _Material stores no name.
    for (py::handle name : names) result.append(rt::call_method(rt::item(materials, name), "_serialize", {name}));
    return result;
}

// This is shared by both load dicts. Each load gets its dict key as its name, in the dict's
// iteration order.
py::object serialize_loads(py::handle loads) {
    py::list result;
    for (py::handle entry : rt::call_method(loads, "items")) {
        std::vector<py::object> name_load = rt::unpack(entry, 2);
        py::object name = name_load[0], load = name_load[1];
        result.append(rt::call_method(load, "_serialize", {name}));
    }
    return result;
}

BRIVET_SLOTS(GenerateInput, self, metadata, dissipation_calculation);

py::object generate_input(rt::Slots<GenerateInput> a) {
    py::handle self = a.self(), dissipation_calculation = a[GenerateInput::dissipation_calculation];
    // Validation runs first, so an invalid model raises ModelError before anything is serialised
    // or sent.
    rt::call_method(self, "_validate");
    py::object metadata = py::reinterpret_borrow<py::object>(a[GenerateInput::metadata]);
    // Without metadata, a default Metadata() header is used, with "-" texts and placeholder date
    // and time.
    if (metadata.is_none()) metadata = rt::call(rt::global("Metadata"_n));
    py::dict input = dict_copy(rt::call_method(self, "_serialize"));
    py::object header = rt::call_method(metadata, "_serialize");
    // Header keys such as date, time and file_name are merged after the model's keys and overwrite
    // any of the same name.
    rt::call_method(input, "update", {header});
    // Only the vertical's x is sent, or None when there is no dissipation calculation. It is set
    // last, so nothing overwrites it.
    py::object dissipation =
        dissipation_calculation.is_none() ? py::none() : rt::getattr(dissipation_calculation, "x");
    if (PyDict_SetItemString(input.ptr(), "dissipation_calculation", dissipation.ptr()) < 0) rt::throw_current();
    return input;
}

BRIVET_SLOTS(GenerateInputFile, self, metadata, dissipation_calculation, as_file);

py::object generate_input_file(rt::Slots<GenerateInputFile> a) {
    py::dict payload = rt::dict_of(
        {{"input", rt::call_method(a.self(), "_generate_input",
                                   {a[GenerateInputFile::metadata], a[GenerateInputFile::dissipation_calculation]})}});
    py::object reply;
    try {
        // The payload goes to the template endpoint with a 60-second timeout.
        reply = rt::call(rt::global("_post_on_addon_endpoint"_n), {py::str("fillsorvanetemplate/v1/jobs/"), payload},
                         rt::keywords<"timeout">(), {py::int_(60)});
    } catch (py::error_already_set& error) {
        // Only InternalError is replaced. Any other error propagates unchanged.
        if (!error.matches(rt::global("InternalError"_n))) throw;
        py::object cause = error.value();
        py::object replacement =
            rt::call(PyExc_Exception, {py::str("Input file could not be generated, please check your model")});
        // The original error becomes both the cause and the context of the replacement. Py_NewRef
        // is needed because these setters take over a reference.
        PyException_SetCause(replacement.ptr(), Py_NewRef(cause.ptr()));
        PyException_SetContext(replacement.ptr(), Py_NewRef(cause.ptr()));
        rt::raise(replacement);
    }
    // The reply must be indexable by "input_file", and a missing key raises here.
    py::object input_file = rt::item(reply, "input_file");
    if (rt::truthy(a[GenerateInputFile::as_file]))
        return rt::call_method(rt::global("File"_n), "from_data", {input_file});
    // Without as_file, input_file is encoded with its encode method's default and wrapped in a
    // BytesIO.
    return rt::call(rt::global("BytesIO"_n), {rt::call_method(input_file, "encode")});
}

py::object default_materials(rt::Module& m) {
    struct Soil {
        const char* name;
        double dry, wet;
        long color;
    };
    // This lists eleven default soils, each with a name, dry and wet unit weights, and a colour
    // code passed to Color.from_zeruzeve.
    const Soil soils[11] = {
        {"Dense Sand", 19.0, 21.0, 15728396}, {"Gravel", 18.0, 20.0, 5244889},      {"Loam", 20.0, 20.0, 13407356},
        {"Loose Sand", 17.0, 19.0, 42495},    {"Medium Clay", 17.0, 17.0, 11141025}, {"Muck", 11.0, 11.0, 4163021},
        {"Peat", 12.0, 12.0, 7077877},        {"Sand", 18.0, 20.0, 851951},          {"Soft Clay", 14.0, 14.0, 16575398},
        {"Stiff Clay", 19.0, 19.0, 2763429},  {"Undetermined", 0.01, 0.02, 16777215},
    };
    py::object color = m.get("Color");
    py::dict table;
    for (const Soil& soil : soils) {
        py::object code = py::int_(soil.color);
        py::object row = py::make_tuple(soil.dry, soil.wet, rt::call_method(color, "from_zeruzeve", {code}));
        table[soil.name] = row;
    }
    return table;
}

// The drain is built once when _Model is defined and kept as a class attribute. All models without
// drains therefore share this same object.
py::object default_vertical_drain(rt::Module& m) {
    py::object strip = rt::getattr(m.get("DrainType"), "STRIP");
    py::object triangular = rt::getattr(m.get("DrainGrid"), "TRIANGULAR");
    py::float_ zero(0.0), hundred(100.0), one(1.0), width(0.1), thickness(0.003);
    return rt::call(m.get("VerticalDrain"), {strip, zero, hundred, zero, one, width, thickness},
                    rt::keywords<"grid", "start_of_drainage", "phreatic_level_in_drain">(), {triangular, zero, zero});
}

}  // namespace

// With no keywords, all 18 parameters are returned. Otherwise the first three come first, followed
// only by the keyword-only parameters whose names appear in keywords. These follow the order of
// the full list, not of keywords. For example, {"limits", "natural_strain"} gives the three, then
// natural_strain, then limits.
rt::Params model_parameters(rt::Module& m, std::initializer_list<const char*> keywords) {
    const rt::Builtins& t = rt::builtins();
    py::object no = py::bool_(false);
    rt::Params all = {
        rt::arg("calculation_model").annot(m.get("CalculationModel")),
        rt::arg("consolidation_model").annot(m.get("ConsolidationModel")),
        rt::arg("create_default_materials", py::bool_(true)).annot(t.bool_),
        rt::kwonly("natural_strain", no).annot(t.bool_),
        rt::kwonly("reliability_analysis", no).annot(t.bool_),
        rt::kwonly("fit_for_settlement_plate", no).annot(t.bool_),
        rt::kwonly("horizontal_displacements", no).annot(t.bool_),
        rt::kwonly("limits", py::make_tuple(0.0, 100.0)).annot(rt::subscript(m.get("Tuple"), {t.float_, t.float_})),
        rt::kwonly("water_unit_weight", py::float_(9.81)).annot(t.float_).as_float(),
        rt::kwonly("verticals_discretization", py::int_(100)).annot(t.int_),
        rt::kwonly("verticals_z_coordinate", py::float_(0.0)).annot(t.float_).as_float(),
        rt::kwonly("maintain_profile", no).annot(t.bool_),
        rt::kwonly("profile_time", py::int_(0)).annot(t.int_),
        rt::kwonly("profile_unit_weight_above_phreatic_level", py::float_(10.0)).annot(t.float_).as_float(),
        rt::kwonly("profile_unit_weight_below_phreatic_level", py::float_(10.0)).annot(t.float_).as_float(),
        rt::kwonly("end_of_settlement_calculation", py::int_(10000)).annot(t.int_),
        rt::kwonly("stress_distribution_loads", no).annot(t.bool_),
        rt::kwonly("vertical_drain", py::none()).annot(m.get("VerticalDrain")),
    };
    if (keywords.size() == 0) return all;
    rt::Params chosen(all.begin(), all.begin() + 3);
    // Matching entries are moved out of all, which is discarded when the function returns.
    for (rt::Param& p : all)
        for (const char* keyword : keywords)
            if (p.name == keyword) chosen.push_back(std::move(p));
    return chosen;
}

// This builds a tuple of the interned names of params from index first on, for use as a
// vectorcall's keyword names. release hands the new reference to the caller. For example, first 3
// over 18 parameters gives 15 names.
py::handle keyword_names(const rt::Params& params, std::size_t first) {
    py::tuple names(params.size() - first);
    for (std::size_t i = first; i < params.size(); ++i) names[i - first] = rt::interned(params[i].name.c_str());
    return names.release();
}

// This calls super().__init__ with the given positional values, followed by every slot from
// first_keyword on as keywords named by names. names must list exactly those slots, in slot order.
// The call's result is dropped.
void init_model_base(const rt::Args& a, std::initializer_list<py::handle> positional, std::size_t first_keyword,
                     py::handle names) {
    std::vector<PyObject*> args;
    for (py::handle value : positional) args.push_back(value.ptr());
    for (std::size_t slot = first_keyword; slot < a.size(); ++slot) args.push_back(a[slot].ptr());
    py::object init = rt::getattr(rt::super(a), "__init__");
    rt::steal(PyObject_Vectorcall(init.ptr(), args.data(), positional.size(), names.ptr()));
}

void define_model(rt::Module& m) {
    const rt::Builtins& t = rt::builtins();
    py::object none = py::none();
    py::object no = py::bool_(false);
    py::object vertical = m.get("_Vertical");

    rt::ClassOptions options;
    options.keywords["metaclass"] = m.get("ABCMeta");
    rt::def_class(m, "_Model", {}, [&](rt::ClassBody& c) {
        // Both defaults are built once at class definition and shared by every instance.
        c.attr("_DEFAULT_MATERIALS", default_materials(m));
        c.attr("_DEFAULT_VERTICAL_DRAIN", default_vertical_drain(m));

        c.method("__init__", model_parameters(m), init_model)
            .returns(py::none())
            .abstract();

        c.property("materials", [](const rt::Args& a) {
            // The property returns dict_copy of _materials rather than the stored dict.
            return dict_copy(rt::getattr(a[0], "_materials"));
        }).returns(rt::subscript(m.get("Dict"), {t.str, m.get("_Material")}));
        c.property("verticals", [](const rt::Args& a) {
            // PySequence_List makes a new list, so changing it does not change _verticals.
            return rt::steal(PySequence_List(rt::getattr(a[0], "_verticals").ptr()));
        }).returns(rt::subscript(m.get("List"), {vertical}));

        define_create_material(c);

        c.method("create_uniform_load",
                 {rt::arg("name").annot(t.str).as_str(), rt::arg("time").annot(t.int_),
                  rt::arg("unit_weight").annot(t.float_).as_float(), rt::arg("height").annot(t.float_).as_float(),
                  rt::arg("y_application").annot(t.float_).as_float()},
                 [](const rt::Args& a) {
                     // a[0] is self and a[1] is the name. a[2] to a[5] go to _UniformLoad
                     // positionally as time, unit_weight, height and y_application.
                     py::object load = rt::call(rt::global("_UniformLoad"_n), {a[2], a[3], a[4], a[5]});
                     // The load is added through _add_other_load so that the duplicate-name check
                     // applies.
                     rt::call_method(a[0], "_add_other_load", {a[1], load});
                     return py::none();
                 })
            .returns(py::none())
            .doc("Adds a uniform load.\n\n"
                 ":param name: name of the load.\n"
                 ":param time: day on which the load is applied; -1 for an initial load.\n"
                 ":param unit_weight: unit weight of the load [kN/m3].\n"
                 ":param height: height of the load [m].\n"
                 ":param y_application: level at which the load is applied [m].");

        // Times are taken as *time, so a call passes them as separate arguments.
        c.method("set_calculation_times", {rt::varargs("time").annot(t.int_)},
                 set_calculation_times)
            .returns(py::none())
            .doc("Sets the times [days] at which results are obtained, replacing earlier ones.\n\n"
                 ":param time: unique times from 0 to the end of the settlement calculation.");

        c.method("_generate_input",
                 {rt::arg("metadata", none).annot(m.get("Metadata")),
                  rt::arg("dissipation_calculation", none).annot(vertical)},
                 generate_input)
            .returns(t.dict);

        // dissipation_calculation and as_file are keyword-only here, while _generate_input takes
        // dissipation_calculation positionally.
        c.method("generate_input_file",
                 {rt::arg("metadata", none).annot(m.get("Metadata")),
                  rt::kwonly("dissipation_calculation", none).annot(vertical),
                  rt::kwonly("as_file", no).annot(t.bool_)},
                 generate_input_file)
            .returns(rt::subscript(m.get("Union"), {m.get("BytesIO"), m.get("File")}))
            .doc("Generates the input file of the model through the platform's template service.\n\n"
                 ":param metadata: header data of the input file; None for the default header.\n"
                 ":param dissipation_calculation: vertical whose dissipation is calculated; None for none.\n"
                 ":param as_file: return a File instead of a BytesIO.\n"
                 ":raises ModelError: if the model is invalid.\n"
                 ":raises Exception: if the input file could not be generated.");

        c.method("_validate", {}, validate_model).returns(py::none());
        c.method("_add_other_load", {rt::arg("name").annot(t.str).as_str(), rt::arg("load").annot(m.get("_OtherLoad"))},
                 add_other_load)
            .returns(py::none());
        // This is abstract, like __init__, so concrete models must override it. Its body is still
        // reachable through super().
        c.method("_serialize", {}, serialize_model).returns(t.dict).abstract();

        py::object dicts = rt::subscript(m.get("List"), {t.dict});
        c.method("_serialize_materials", {}, serialize_materials).returns(dicts);
        c.method("_serialize_verticals", {}, [](const rt::Args& a) -> py::object {
             py::list result;
             // Each vertical serialises itself without a name, in list order.
             for (py::handle v : rt::getattr(a[0], "_verticals")) result.append(rt::call_method(v, "_serialize"));
             return result;
         }).returns(dicts);
        c.method("_serialize_non_uniform_loads", {}, [](const rt::Args& a) {
             return serialize_loads(rt::getattr(a[0], "_non_uniform_loads"));
         }).returns(dicts);
        c.method("_serialize_other_loads", {}, [](const rt::Args& a) {
             return serialize_loads(rt::getattr(a[0], "_other_loads"));
         }).returns(dicts);

        // Both properties are abstract placeholders that return None here. validate_model reads
        // them as the bounds for bottom_position and position_drain.
        c.property("_min_vertical_drains", [](const rt::Args&) { return py::none(); }).returns(t.float_).abstract();
        c.property("_max_vertical_drains", [](const rt::Args&) { return py::none(); }).returns(t.float_).abstract();
    }, options);
}

}  // namespace brivet::sorvane
