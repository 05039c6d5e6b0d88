// _Model: the container that both model faces share: seven object lists, the
// project data and the code settings; the factories that make, number and
// name every object; the Eurocode-2 materials; and the model document that
// the template service turns into the input XML. _EnumEncoder writes the
// open-model objects and enumeration members of that document.
#include "shared.hpp"

namespace brivet::ferrolo {

namespace {

// The attribute names of the model's seven object lists. Entry i pairs with entry i of
// kDocumentKeys, because serialize walks both arrays with one index, so the two arrays must keep
// the same order and length.
const char* const kListNames[7] = {"_mat_concrete_list",   "_mat_reinforcement_list",        "_cross_section_list",
                                   "_reinforced_cross_section_list", "_check_member_list", "_check_section_list",
                                   "_attribute_list"};
// The keys under which serialize stores each list in the model document: the attribute names
// without their leading underscore, in the same order as kListNames.
const char* const kDocumentKeys[7] = {"mat_concrete_list", "mat_reinforcement_list", "cross_section_list",
                                      "reinforced_cross_section_list", "check_member_list", "check_section_list",
                                      "attribute_list"};
// The job path on the platform's addon endpoint to which generate_xml_input posts the compressed
// model document.
const char* const kTemplatePath = "fillferrolotemplate/v3/jobs/";
// The message of the Exception that generate_xml_input raises when the post fails with
// InternalError. The InternalError is kept as its cause.
const char* const kNoInputFile = "Input file could not be generated, please check your model";

// Wraps a C double as a Python float, so the parameter defaults and scale factors below enter
// Python arithmetic as floats and not as ints.
py::object float_of(double value) { return py::float_(value); }

// The id of the next object of a list: its length plus one (also for a length of sys.maxsize).
py::int_ next_id(py::handle list) {
    // The length is widened to size_t before the addition, and PyLong_FromSize_t builds the int,
    // so no signed overflow can occur. An empty list gives 1 and a list of three objects gives 4.
    // The ids are 1-based and follow from the current length alone.
    return py::reinterpret_steal<py::int_>(
        rt::steal(PyLong_FromSize_t(static_cast<std::size_t>(rt::length(list)) + 1)).release());
}

// The object that `make` makes from the next id of the model's list
// `list_name`, appended to that list.
py::object add_numbered(py::handle self, const char* list_name, const std::function<py::object(py::handle id)>& make) {
    // The list is looked up on every call and not cached, so each instance numbers its own
    // objects.
    py::object list = rt::getattr(self, list_name);
    // The id is taken before `make` runs, because `make` needs it both as the object's id and for
    // default names such as "R3".
    py::int_ id = next_id(list);
    // If `make` raises, the object is never appended. The list length is then unchanged, and the
    // next successful call gets the same id.
    py::object made = make(id);
    // The object is appended only after it is fully built, so the list never holds a half-made
    // object.
    rt::append(list, made);
    return made;
}

// `name` when it is given (a non-empty text), else the default.
py::object name_or(py::handle name, py::object fallback) {
    // Any falsy name falls back, so both None and "" give the default. For example, name="" with
    // id 2 in create_reinforced gives "R2".
    if (rt::truthy(name)) return py::reinterpret_borrow<py::object>(name);
    return fallback;
}

// The default name of a kind followed by the id: "R1", "M 1", "S1".
py::object numbered(const char* prefix, py::handle id) { return rt::format_text("%s%S", prefix, id.ptr()); }

// Builds a _ReferenceElement from the target's `id` attribute and the module global named by
// `kind`. The global is the class that the reference points to, looked up by name, such as
// "MatConcrete" or "CheckMember". The target must have an `id`.
py::object reference(const rt::Args& a, py::handle target, const char* kind) {
    return rt::call(a.global("_ReferenceElement"), {rt::getattr(target, "id"), a.global(kind)});
}

// table[base_material][key] of one of the base-material tables.
py::object table_value(const rt::Args& a, const char* table, py::handle base_material, const char* key) {
    // Two subscripts: first the base material's row, then the key. A base material or key that is
    // not in the table raises from that lookup.
    return rt::item(rt::item(a.global(table), base_material), key);
}

// `value` when it is given (true), else the base material's entry `key` of the properties table.
py::object given_or_table(const rt::Args& a, py::handle value, py::handle base_material, const char* key) {
    // Uses truthiness, not a None check, so a given value of 0 or 0.0 also falls back to the table
    // value.
    if (rt::truthy(value)) return py::reinterpret_borrow<py::object>(value);
    return table_value(a, "_MATERIAL_PROPERTIES", base_material, key);
}

// The material's name: the given one, else the base material's from the table.
py::object material_name(const rt::Args& a, py::handle base_material, py::handle name) {
    // As with the other fallbacks, an empty name uses the table's "name" entry of the base
    // material.
    if (rt::truthy(name)) return py::reinterpret_borrow<py::object>(name);
    return table_value(a, "_MATERIAL_NAMES", base_material, "name");
}

// The given thermal state, else a new default one.
py::object thermal_state_or_default(const rt::Args& a, py::handle thermal_state) {
    // Each material made without a thermal state gets a ThermalState of its own, built here, so
    // two materials never share one by default.
    if (rt::truthy(thermal_state)) return py::reinterpret_borrow<py::object>(thermal_state);
    return rt::call(a.global("ThermalState"));
}

// Scales a value given in MPa by 1e6, so 32800 MPa becomes 3.28e10. The value must support
// multiplication by a float; None raises from PyNumber_Multiply.
py::object from_mpa(py::handle value) { return multiply(value, float_of(1000000.0)); }

// ---------------------------------------------------------------- construction

BRIVET_SLOTS(ModelInit, self, project_data, code_settings);

// Backs _Model.__init__. Project data and code settings are positional-or-keyword here; the public
// faces make them keyword-only and pass them on by position.
py::object model_init(rt::Slots<ModelInit> a) {
    py::handle self = a.self();
    // Each instance gets seven new empty lists, so instances never share objects or id sequences.
    for (const char* list : kListNames) rt::setattr(self, list, py::list());
    // A falsy project_data, including the default None, is replaced by a new ProjectData(); the
    // same holds for code_settings below.
    rt::setattr(self, "_project_data",
                rt::truthy(a[ModelInit::project_data]) ? py::reinterpret_borrow<py::object>(a[ModelInit::project_data])
                                               : rt::call(a.global("ProjectData")));
    rt::setattr(self, "_code_settings",
                rt::truthy(a[ModelInit::code_settings])
                    ? py::reinterpret_borrow<py::object>(a[ModelInit::code_settings])
                    : rt::call(a.global("CodeSettings")));
    return py::none();
}

// ---------------------------------------------------------------- materials

py::object create_concrete(rt::Slots<CreateConcrete> a) {
    // The base material drives three defaults: the name, fck and, through the tables, nothing
    // else. The physical values come only from the arguments, which carry their own defaults.
    py::handle base = a[CreateConcrete::base_material];
    // Everything that depends on the arguments is computed inside the factory, after the id is
    // known and before anything is appended.
    return add_numbered(a.self(), "_mat_concrete_list", [&](py::handle id) {
        py::object name = material_name(a, base, a[CreateConcrete::name]);
        // A given fck_28 wins over the table's fck, and either one is scaled from MPa. For
        // example, fck_28=30 gives 3.0e7.
        py::object fck = from_mpa(given_or_table(a, a[CreateConcrete::fck_28], base, "fck"));
        py::object thermal_state = thermal_state_or_default(a, a[CreateConcrete::thermal_state]);
        // The arguments are positional, so their order must follow the parameters of
        // MatConcreteEc2. Only e_modulus, g_modulus and fck are scaled by 1e6; the other values
        // pass unchanged.
        return rt::call(a.global("MatConcreteEc2"), {id,
                                                     name,
                                                     from_mpa(a[CreateConcrete::e_modulus]),
                                                     from_mpa(a[CreateConcrete::g_modulus]),
                                                     a[CreateConcrete::poisson],
                                                     a[CreateConcrete::unit_mass],
                                                     a[CreateConcrete::specific_heat],
                                                     a[CreateConcrete::thermal_expansion],
                                                     a[CreateConcrete::thermal_conductivity],
                                                     a[CreateConcrete::is_default],
                                                     a[CreateConcrete::order_in_code],
                                                     thermal_state,
                                                     fck,
                                                     a[CreateConcrete::stone_diameter],
                                                     a[CreateConcrete::cement_class],
                                                     a[CreateConcrete::aggregate_type],
                                                     a[CreateConcrete::diagram_type],
                                                     a[CreateConcrete::silica_fume],
                                                     a[CreateConcrete::plain_concrete_diagram],
                                                     a[CreateConcrete::dep_params]});
    });
}

// Backs _Model._create_matreinforcement_ec2. The numbering and appending work as in
// create_concrete, on the reinforcement list.
py::object create_reinforcement(rt::Slots<CreateReinforcement> a) {
    py::handle base = a[CreateReinforcement::base_material];
    return add_numbered(a.self(), "_mat_reinforcement_list", [&](py::handle id) {
        py::object name = material_name(a, base, a[CreateReinforcement::name]);
        py::object thermal_state = thermal_state_or_default(a, a[CreateReinforcement::thermal_state]);
        py::object fyk = from_mpa(given_or_table(a, a[CreateReinforcement::fyk], base, "fyk"));
        // k is a ratio, so it is not scaled. It falls back to the table's k when it is not given
        // or is zero.
        py::object ftk_by_fyk = given_or_table(a, a[CreateReinforcement::ftk_by_fyk], base, "ftk_by_fyk");
        // The default tensile strength is the base material's own: its table fyk times its table k.
        py::object ftk;
        // A given ftk is taken as is, in MPa. Otherwise the default comes from the table alone and
        // ignores any fyk or ftk_by_fyk passed in. For example, a table fyk of 500 and a table k
        // of 1.08 give 540 MPa, that is 5.4e8.
        if (rt::truthy(a[CreateReinforcement::ftk])) {
            ftk = from_mpa(a[CreateReinforcement::ftk]);
        } else {
            py::object table_fyk = table_value(a, "_MATERIAL_PROPERTIES", base, "fyk");
            py::object table_k = table_value(a, "_MATERIAL_PROPERTIES", base, "ftk_by_fyk");
            ftk = from_mpa(multiply(table_fyk, table_k));
        }
        // epsuk is given in units of 1e-4, so a value of 25 becomes a strain of 0.0025.
        py::object epsuk = multiply(given_or_table(a, a[CreateReinforcement::epsuk], base, "epsuk"), float_of(0.0001));
        // A positional call again. fyk, ftk_by_fyk, epsuk and ftk follow the order in which
        // reinforcement_parameters declares them.
        return rt::call(a.global("MatReinforcementEc2"), {id,
                                                          name,
                                                          from_mpa(a[CreateReinforcement::e_modulus]),
                                                          from_mpa(a[CreateReinforcement::g_modulus]),
                                                          a[CreateReinforcement::poisson],
                                                          a[CreateReinforcement::unit_mass],
                                                          a[CreateReinforcement::specific_heat],
                                                          a[CreateReinforcement::thermal_expansion],
                                                          a[CreateReinforcement::thermal_conductivity],
                                                          a[CreateReinforcement::is_default],
                                                          a[CreateReinforcement::order_in_code],
                                                          thermal_state,
                                                          a[CreateReinforcement::bar_surface],
                                                          fyk,
                                                          ftk_by_fyk,
                                                          epsuk,
                                                          ftk,
                                                          a[CreateReinforcement::class__],
                                                          a[CreateReinforcement::type__],
                                                          a[CreateReinforcement::fabrication],
                                                          a[CreateReinforcement::diagram_type]});
    });
}

// ---------------------------------------------------------------- structural objects

py::object create_component(rt::Slots<CreateComponent> a) {
    // A component cross-section gets the next id of the shared cross-section list and an empty
    // name by default. Its components are added on the returned object.
    return add_numbered(a.self(), "_cross_section_list", [&](py::handle id) {
        return rt::call(a.global("CrossSectionComponent"), {id, name_or(a[CreateComponent::name], py::str(""))});
    });
}

// Parameter and component cross-sections share `_cross_section_list`, so their ids form one
// sequence. A component made first takes id 1 and a parameter section made next takes id 2.
py::object create_parameter(rt::Slots<CreateParameter> a) {
    return add_numbered(a.self(), "_cross_section_list", [&](py::handle id) {
        py::object name = name_or(a[CreateParameter::name], py::str(""));
        // The material is stored as a reference to its id, not as the object, so only the
        // material's id goes into the document.
        py::object material = reference(a, a[CreateParameter::material], "MatConcrete");
        py::tuple positional = py::make_tuple(id, name, a[CreateParameter::cross_section_type], material);
        // Copies the **parameters dict so that the constructor receives a dict of its own, keyed
        // by the interface names, such as Width=2.0 and Height=2.0.
        py::object parameters = rt::steal(PyDict_Copy(a[CreateParameter::parameters].ptr()));
        // Calls CrossSectionParameter with (id, name, cross_section_type, material-reference) by
        // position and the copied parameters as keywords.
        return rt::steal(
            PyObject_Call(a.global("CrossSectionParameter").ptr(), positional.ptr(), parameters.ptr()));
    });
}

// The default name is "R" and the id with no space, so the third reinforced section is "R3".
py::object create_reinforced(rt::Slots<CreateReinforced> a) {
    return add_numbered(a.self(), "_reinforced_cross_section_list", [&](py::handle id) {
        py::object name = name_or(a[CreateReinforced::name], numbered("R", id));
        py::object section = reference(a, a[CreateReinforced::cross_section], "CrossSection");
        return rt::call(a.global("ReinforcedCrossSection"), {id, name, section});
    });
}

// The default name has a space, "M " and the id, so the second member is "M 2".
py::object create_check_member(rt::Slots<CreateCheckMember> a) {
    return add_numbered(a.self(), "_check_member_list", [&](py::handle id) {
        return rt::call(a.global("CheckMember1D"), {id, name_or(a[CreateCheckMember::name], numbered("M ", id))});
    });
}

// The default description is "S" and the id. Both the member and the reinforced section are stored
// as references to their ids.
py::object add_check_section(rt::Slots<AddCheckSection> a) {
    return add_numbered(a.self(), "_check_section_list", [&](py::handle id) {
        py::object description = name_or(a[AddCheckSection::description], numbered("S", id));
        py::object member = reference(a, a[AddCheckSection::check_member], "CheckMember");
        py::object reinforced = reference(a, a[AddCheckSection::reinf_section], "ReinforcedCrossSection");
        return rt::call(a.global("StandardCheckSection"), {id, description, member, reinforced});
    });
}

// Member data is not numbered and takes no id. It is appended straight to `_attribute_list`, and
// the operation returns None rather than the object.
py::object add_member_data(rt::Slots<AddMemberData> a) {
    py::object list = rt::getattr(a.self(), "_attribute_list");
    py::object data = rt::call(a.global("ConcreteMemberDataEc2"),
                               {reference(a, a[AddMemberData::member], "CheckMember"), a[AddMemberData::member_type],
                                a[AddMemberData::two_way_slab_type], a[AddMemberData::calculation_setup],
                                a[AddMemberData::coeff_kx_for_wmax], a[AddMemberData::exposure_class_data],
                                a[AddMemberData::creep_coefficient], a[AddMemberData::relative_humidity]});
    rt::append(list, data);
    return py::none();
}

// ---------------------------------------------------------------- input file

py::object serialize(rt::Self a) {
    // Builds the plain-JSON model document that generate_xml_input sends to the template service.
    py::handle self = a.self();
    py::dict document;
    // The bound 7 is the length of both name arrays, whose entries pair by index.
    for (std::size_t i = 0; i < 7; ++i) {
        py::list entries;
        rt::for_each(rt::getattr(self, kListNames[i]), [&](py::handle object) {
            // Each entry is paired with the `__name__` of its concrete type, such as
            // "MatConcreteEc2" or "StandardCheckSection", so the document records which subclass
            // each object is.
            py::object class_name = rt::getattr(rt::borrow(Py_TYPE(object.ptr())), "__name__");
            entries.append(py::make_tuple(class_name, object));
        });
        document[kDocumentKeys[i]] = entries;
    }
    // Project data and code settings go into the document as objects; _EnumEncoder turns them into
    // JSON through their `_serialize`.
    document["project_data"] = rt::getattr(self, "_project_data");
    document["code_settings"] = rt::getattr(self, "_code_settings");
    py::object json = a.global("json");
    // Dumping with _EnumEncoder and loading back leaves only JSON types. Tuples become lists,
    // enumeration members become their values, and objects become what their `_serialize` returns.
    // The result can then be dumped again without the encoder.
    py::object text =
        rt::call(rt::getattr(json, "dumps"), {document}, rt::keywords<"cls">(), {a.global("_EnumEncoder")});
    return rt::call(rt::getattr(json, "loads"), {text});
}

BRIVET_SLOTS(GenerateXmlInput, self, as_file);

py::object generate_xml_input(rt::Slots<GenerateXmlInput> a) {
    // The chain is document → JSON text → UTF-8 bytes → gzip at level 9 → base64 text. The service
    // receives that text under "input".
    py::object document = rt::call_method(a.self(), "_serialize");
    py::object text = rt::call(rt::getattr(a.global("json"), "dumps"), {document});
    py::object data = rt::call_method(text, "encode"_n, {"utf-8"_n});
    py::object compressed =
        rt::call(rt::getattr(a.global("gzip"), "compress"), {data}, rt::keywords<"compresslevel">(), {py::int_(9)});
    py::object base64 = a.global("base64");
    py::object encoded = rt::call_method(rt::call(rt::getattr(base64, "b64encode"), {compressed}), "decode"_n,
                                         {"utf-8"_n});
    py::dict payload;
    payload["input"] = encoded;
    py::object reply;
    try {
        // The post waits up to 60 seconds.
        reply = rt::call(a.global("_post_on_addon_endpoint"), {py::str(kTemplatePath), payload},
                         rt::keywords<"timeout">(), {py::int_(60)});
    } catch (py::error_already_set& error) {
        // Only InternalError becomes the generic Exception. Any other error, and a non-exception
        // class given as the catch class, propagates as raised.
        if (!catches(a.global("InternalError"), error)) throw;
        // raise_with_cause sets the InternalError as both the cause and the context of the new
        // Exception.
        raise_with_cause(PyExc_Exception, py::str(kNoInputFile), error.value());
    }
    // The reply must be subscriptable by "input_file". That entry is base64 of the gzipped XML, so
    // it is decoded and then decompressed to the XML bytes.
    py::object input_file = rt::item(reply, "input_file");
    py::object xml = rt::call(rt::getattr(a.global("gzip"), "decompress"),
                              {rt::call(rt::getattr(base64, "b64decode"), {input_file})});
    // as_file=True wraps the bytes with File.from_data. The default returns an in-memory BytesIO
    // over the same bytes.
    if (rt::truthy(a[GenerateXmlInput::as_file])) return rt::call_method(a.global("File"), "from_data", {xml});
    return rt::call(a.global("BytesIO"), {xml});
}

// ---------------------------------------------------------------- encoder

BRIVET_SLOTS(EncoderDefault, self, o);

// Tries, in order: the base JSONEncoder.default, then an Enum's value, then the object's own
// `_serialize`.
py::object encoder_default(rt::Slots<EncoderDefault> a) {
    py::handle o = a[EncoderDefault::o];
    py::object encoded;
    // The base default raises TypeError for types it does not know. Only that error is suppressed;
    // the call returns true when the base encoder produced a value.
    if (rt::suppress({PyExc_TypeError}, [&] { encoded = rt::call_method(rt::super(a), "default"_n, {o}); }))
        return encoded;
    // An enumeration member is written as its value, such as the value of ConcCementClass.R.
    if (rt::is_instance(o, a.global("Enum"))) return rt::getattr(o, "value");
    // Any other object must have `_serialize`; one without it raises from the attribute lookup.
    return rt::call_method(o, "_serialize");
}

// The seven physical parameters, in the order of the defaults arrays in concrete_parameters and
// reinforcement_parameters. Index i of a defaults array is the default of name i.
const char* const kPhysicalNames[7] = {"e_modulus",     "g_modulus",         "poisson",          "unit_mass",
                                       "specific_heat", "thermal_expansion", "thermal_conductivity"};

// A parameter with a default: keyword-only or positional-or-keyword.
rt::Param optional(bool keyword_only, const char* name, py::object value) {
    // The container _Model passes false, so its parameters can be given by position. The OpenModel
    // face passes true, so its parameters must be named.
    return keyword_only ? rt::kwonly(name, std::move(value)) : rt::arg(name, std::move(value));
}

// The parameters shared by both material operations, up to `thermal_state`.
rt::Params material_parameters(rt::Module& m, const char* base_type, const double defaults[7], bool keyword_only) {
    // Builds the parameter head that both material operations share: base_material (required),
    // name, the seven physical values, is_default, order_in_code and thermal_state. Concrete and
    // reinforcement parameters follow in that order.
    const rt::Builtins& types = rt::builtins();
    // base_material is always positional-or-keyword and is annotated with the base-material class.
    // `name` goes through optional_text, which stays positional-or-keyword even when keyword_only
    // is true.
    rt::Params params{rt::arg("base_material").annot(m.get(base_type)), optional_text("name")};
    for (int i = 0; i < 7; ++i) {
        rt::Param physical = optional(keyword_only, kPhysicalNames[i], float_of(defaults[i]));
        // Each physical parameter takes its default from the same index of `defaults` and is
        // annotated as float.
        params.push_back(std::move(physical).annot(types.float_).as_float());
    }
    params.push_back(optional(keyword_only, "is_default", py::bool_(false)).annot(types.bool_));
    params.push_back(optional(keyword_only, "order_in_code", py::int_(1)).annot(types.int_));
    // thermal_state defaults to None; create_concrete and create_reinforcement then build a fresh
    // ThermalState.
    params.push_back(optional(keyword_only, "thermal_state", py::none()).annot(m.get("ThermalState")));
    return params;
}

// Looks up a member of a module enumeration by name, such as ConcCementClass.R, for use as a
// parameter default.
py::object enumeration_member(rt::Module& m, const char* enumeration, const char* name) {
    return rt::getattr(m.get(enumeration), name);
}

}  // namespace

// An optional text parameter with the default None, annotated str. It is positional-or-keyword on
// both faces.
rt::Param optional_text(const char* name) {
    return rt::arg(name, py::none()).annot(rt::builtins().str).as_str();
}

rt::Params concrete_parameters(rt::Module& m, bool keyword_only) {
    // `p` fixes the keyword-only choice for every optional parameter that follows.
    auto p = [&](const char* name, py::object value) { return optional(keyword_only, name, std::move(value)); };
    const py::object &float_type = rt::builtins().float_, &bool_type = rt::builtins().bool_;
    // The concrete defaults, by index of kPhysicalNames: e_modulus 32800 and g_modulus 13667 (both
    // in MPa, scaled later), poisson 0.2, unit_mass 2500, specific_heat 0.6, thermal_expansion
    // 1e-05 and thermal_conductivity 45.
    const double defaults[7] = {32800.0, 13667.0, 0.2, 2500.0, 0.6, 1e-05, 45.0};
    rt::Params params = material_parameters(m, "ConcreteMaterial", defaults, keyword_only);
    // The default None makes create_concrete take the base material's fck.
    params.push_back(p("fck_28", py::none()).annot(float_type));
    // The stone diameter is in metres, so 0.016 is 16 mm.
    params.push_back(p("stone_diameter", float_of(0.016)).annot(float_type).as_float());
    params.push_back(p("cement_class", enumeration_member(m, "ConcCementClass", "R")).annot(m.get("ConcCementClass")));
    params.push_back(p("aggregate_type", enumeration_member(m, "ConcAggregateType", "QUARTZITE"))
                         .annot(m.get("ConcAggregateType")));
    params.push_back(
        p("diagram_type", enumeration_member(m, "ConcDiagramType", "PARABOLIC")).annot(m.get("ConcDiagramType")));
    params.push_back(p("silica_fume", py::bool_(false)).annot(bool_type));
    params.push_back(p("plain_concrete_diagram", py::bool_(false)).annot(bool_type));
    params.push_back(p("dep_params", py::none()).annot(m.get("ConcDependentParams")));
    return params;
}

// Same shape as concrete_parameters: the shared head, then the reinforcement's own parameters in
// the order that create_reinforcement passes them on.
rt::Params reinforcement_parameters(rt::Module& m, bool keyword_only) {
    auto p = [&](const char* name, py::object value) { return optional(keyword_only, name, std::move(value)); };
    const py::object& float_type = rt::builtins().float_;
    // The reinforcement defaults, by index of kPhysicalNames: e_modulus 200000 and g_modulus 83333
    // in MPa, poisson 0.2, unit_mass 7850, specific_heat 0.6, thermal_expansion 1e-05 and
    // thermal_conductivity 45.
    const double defaults[7] = {200000.0, 83333.0, 0.2, 7850.0, 0.6, 1e-05, 45.0};
    rt::Params params = material_parameters(m, "ReinforcementMaterial", defaults, keyword_only);
    params.push_back(p("bar_surface", enumeration_member(m, "BarSurface", "RIBBED")).annot(m.get("BarSurface")));
    // All four strengths default to None, so each falls back to the base material's table values
    // in create_reinforcement.
    for (const char* strength : {"fyk", "ftk_by_fyk", "epsuk", "ftk"})
        params.push_back(p(strength, py::none()).annot(float_type));
    params.push_back(p("class_", enumeration_member(m, "ReinfClass", "B")).annot(m.get("ReinfClass")));
    params.push_back(p("type_", enumeration_member(m, "ReinfType", "BARS")).annot(m.get("ReinfType")));
    params.push_back(
        p("fabrication", enumeration_member(m, "ReinfFabrication", "HOT_ROLLED")).annot(m.get("ReinfFabrication")));
    params.push_back(p("diagram_type", enumeration_member(m, "ReinfDiagramType", "BILINEAR_INCLINED"))
                         .annot(m.get("ReinfDiagramType")));
    return params;
}

// member, member_type and two_way_slab_type are required and positional-or-keyword on both faces.
// The five settings after them default to None.
rt::Params member_data_parameters(rt::Module& m, bool keyword_only) {
    const py::object& float_type = rt::builtins().float_;
    return {rt::arg("member").annot(m.get("CheckMember")), rt::arg("member_type").annot(m.get("MemberType")),
            rt::arg("two_way_slab_type").annot(m.get("TwoWaySlabType")),
            optional(keyword_only, "calculation_setup", py::none()).annot(m.get("CalculationSetup")),
            optional(keyword_only, "coeff_kx_for_wmax", py::none()).annot(float_type),
            optional(keyword_only, "exposure_class_data", py::none()).annot(m.get("ExposureClassesDataEc2")),
            optional(keyword_only, "creep_coefficient", py::none()).annot(float_type),
            optional(keyword_only, "relative_humidity", py::none()).annot(float_type)};
}

void define_face_init(rt::ClassBody& c, rt::Module& m, const char* doc) {
    // The face's __init__ takes both arguments keyword-only and hands them by position to the next
    // __init__ in the method order, which is _Model's for OpenModel.
    c.method("__init__",
             {rt::kwonly("project_data", py::none()).annot(m.get("ProjectData")),
              rt::kwonly("code_settings", py::none()).annot(m.get("CodeSettings"))},
             [](const rt::Args& a) {
                 // a[1] and a[2] are project_data and code_settings, the slots after self, in
                 // _Model.__init__'s parameter order.
                 rt::call_method(rt::super(a), "__init__"_n, {a[1], a[2]});
                 return py::none();
             })
        .doc(doc)
        .returns(py::none());
}

// Defines _Model, the container whose underscore operations the faces call, and _EnumEncoder, the
// encoder that _serialize uses.
void define_model(rt::Module& m) {
    const rt::Builtins& types = rt::builtins();
    py::object any = m.get("Any");

    // _Model has no bases of its own beyond object; the faces subclass it.
    rt::def_class(m, "_Model", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("project_data", py::none()).annot(m.get("ProjectData")),
                  rt::arg("code_settings", py::none()).annot(m.get("CodeSettings"))},
                 model_init)
            .returns(py::none());
        // Both properties are read-only and return the objects stored by __init__.
        c.property("project_data", [](const rt::Args& a) { return rt::getattr(a[0], "_project_data"); })
            .returns(m.get("ProjectData"));
        c.property("code_settings", [](const rt::Args& a) { return rt::getattr(a[0], "_code_settings"); })
            .returns(m.get("CodeSettings"));

        // The container's operations take keyword_only=false, so the faces can forward every
        // argument by position in the same order.
        c.method("_create_matconcrete_ec2", concrete_parameters(m, false), create_concrete)
            .returns(m.get("MatConcreteEc2"));
        c.method("_create_matreinforcement_ec2", reinforcement_parameters(m, false),
                 create_reinforcement)
            .returns(m.get("MatReinforcementEc2"));

        c.method("_create_cross_section_component", {optional_text("name")},
                 create_component)
            .returns(m.get("CrossSectionComponent"));
        c.method("_create_cross_section_parameter",
                 {rt::arg("cross_section_type").annot(m.get("CrossSectionType")),
                  rt::arg("material").annot(m.get("MatConcrete")), optional_text("name"),
                  rt::varkw("parameters").annot(any)},
                 create_parameter)
            .returns(m.get("CrossSectionParameter"));
        c.method("_create_reinforced_cross_section",
                 {rt::arg("cross_section").annot(m.get("CrossSection")), optional_text("name")},
                 create_reinforced)
            .returns(m.get("ReinforcedCrossSection"));
        c.method("_create_check_member1d", {optional_text("name")}, create_check_member)
            .returns(m.get("CheckMember1D"));
        c.method("_add_check_section",
                 {rt::arg("check_member").annot(m.get("CheckMember")),
                  rt::arg("reinf_section").annot(m.get("ReinforcedCrossSection")), optional_text("description")},
                 add_check_section)
            .returns(m.get("CheckSection"));
        c.method("_add_member_data_ec2", member_data_parameters(m, false), add_member_data)
            .returns(py::none());
        // The only public operation of _Model; as_file is keyword-only.
        c.method("generate_xml_input", {rt::kwonly("as_file", py::bool_(false)).annot(types.bool_)},
                 generate_xml_input)
            .doc("Generates the input XML of IDEA StatiCa RCS from the model, through the platform's template\n"
                 "service; it is the input file of :class:`FerroloAnalysis`.\n\n"
                 ":param as_file: Return as BytesIO (default) or File\n\n"
                 ":raises Exception: when the input file cannot be generated from the model.")
            .returns(rt::subscript(m.get("Union"), {m.get("BytesIO"), m.get("File")}));
        // Returns the JSON-round-tripped document; generate_xml_input calls it by this name.
        c.method("_serialize", {}, serialize).returns(types.dict);
    });

    // A JSONEncoder subclass. serialize passes it as `cls` to json.dumps, so its `default` runs
    // for each value that json cannot write itself.
    rt::def_class(m, "_EnumEncoder", {rt::getattr(m.get("json"), "JSONEncoder")}, nullptr, [&](rt::ClassBody& c) {
        c.method("default", {rt::arg("o").annot(any)}, encoder_default).returns(any);
    });
}

}  // namespace brivet::ferrolo
