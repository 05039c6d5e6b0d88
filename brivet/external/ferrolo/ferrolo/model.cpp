// _Model: the container that both model faces share: seven object lists, the
// project data and the code settings; the factories that make, number and
// name every object; the Eurocode-2 materials; and the model document that
// the template service turns into the input XML. _EnumEncoder writes the
// open-model objects and enumeration members of that document.
#include "shared.hpp"

namespace brivet::ferrolo {

namespace {

// Collects the objects of one reinforced-concrete check model in seven Python lists on the
// instance and turns them into an input file. Each factory gives a new object the id len(list) +
// 1, fills absent names and material values from defaults or the base-material tables, and wraps
// links to other objects as _ReferenceElement. It then appends the object to its list and returns
// it. _serialize walks the lists in kListNames order, tags each object with its class name and
// round-trips everything through json with _EnumEncoder. generate_xml_input compresses that
// document, posts it to the template endpoint and unpacks the XML it gets back; the lists exist
// only once __init__ has run.
const char* const kListNames[7] = {"_mat_concrete_list",   "_mat_reinforcement_list",        "_cross_section_list",
                                   "_reinforced_cross_section_list", "_check_member_list", "_check_section_list",
                                   "_attribute_list"};
// Parallel to kListNames: serialize pairs the two arrays by index, so entry i here is the document
// key for the list named by entry i there, and both arrays must keep the same order and length.
const char* const kDocumentKeys[7] = {"mat_concrete_list", "mat_reinforcement_list", "cross_section_list",
                                      "reinforced_cross_section_list", "check_member_list", "check_section_list",
                                      "attribute_list"};
// Endpoint path that generate_xml_input hands to _post_on_addon_endpoint.
const char* const kTemplatePath = "fillferrolotemplate/v3/jobs/";
// Message of the plain Exception that generate_xml_input raises when the endpoint call fails with
// InternalError.
const char* const kNoInputFile = "Input file could not be generated, please check your model";

py::object float_of(double value) { return py::float_(value); }

// The id of the next object of a list: its length plus one (also for a length of sys.maxsize).
py::int_ next_id(py::handle list) {
    // Ids count from 1: an empty list gives 1, and a list already holding three objects gives 4.
    return py::reinterpret_steal<py::int_>(
        rt::steal(PyLong_FromSize_t(static_cast<std::size_t>(rt::length(list)) + 1)).release());
}

// `name` when it is given (a non-empty text), else the default.
py::object name_or(py::handle name, py::object fallback) {
    // None and the empty string are both falsy, so either one takes the fallback; a non-empty name
    // is returned as the same object.
    if (rt::truthy(name)) return py::reinterpret_borrow<py::object>(name);
    return fallback;
}

// The default name of a kind followed by the id: "R1", "M 1", "S1".
py::object numbered(const char* prefix, py::handle id) { return py::str(prefix) + rt::str(id); }

// Builds _ReferenceElement(target.id, kind_class), where kind names a module global such as
// "MatConcrete"; the target must have an `id` attribute.
py::object reference(const rt::Args& a, py::handle target, const char* kind) {
    return rt::call(a.global("_ReferenceElement"), {rt::getattr(target, "id"), a.global(kind)});
}

// table[base_material][key] of one of the base-material tables.
py::object table_value(const rt::Args& a, const char* table, py::handle base_material, const char* key) {
    return rt::item(rt::item(a.global(table), base_material), key);
}

// The material's name: the given one, else the base material's from the table.
py::object material_name(const rt::Args& a) {
    // Slot 2 is `name` and slot 1 the base material; None or "" falls back to
    // _MATERIAL_NAMES[base_material]["name"].
    if (rt::truthy(a[2])) return py::reinterpret_borrow<py::object>(a[2]);
    return table_value(a, "_MATERIAL_NAMES", a[1], "name");
}

// Scales by 1e6, so the default concrete e_modulus of 32800.0 becomes 3.28e10. The factories apply
// it to e_modulus, g_modulus and the strengths, but not to poisson or the thermal and mass values.
py::object from_mpa(py::handle value) { return multiply(value, float_of(1000000.0)); }

// ---------------------------------------------------------------- construction

py::object model_init(const rt::Args& a) {
    py::handle self = a[0];
    // Each instance gets fresh empty lists; every factory and _serialize reads these attributes,
    // so they must exist before any other method is called.
    for (const char* list : kListNames) self.attr(list) = py::list();
    // Any falsy argument, None by default, is replaced by a new ProjectData(); code_settings below
    // follows the same rule with CodeSettings().
    self.attr("_project_data") = rt::truthy(a[1]) ? py::reinterpret_borrow<py::object>(a[1]) : rt::call(a.global("ProjectData"));
    self.attr("_code_settings") =
        rt::truthy(a[2]) ? py::reinterpret_borrow<py::object>(a[2]) : rt::call(a.global("CodeSettings"));
    return py::none();
}

// ---------------------------------------------------------------- materials

// Slots: self, base_material, name, e_modulus, g_modulus, poisson, unit_mass,
// specific_heat, thermal_expansion, thermal_conductivity, is_default,
// order_in_code, thermal_state, then the kind's own values.
py::object create_concrete(const rt::Args& a) {
    py::handle base = a[1];
    py::object list = rt::getattr(a[0], "_mat_concrete_list");
    py::int_ id = next_id(list);
    py::object name = material_name(a);
    // Slot 13 is fck_28. When it is absent, the base material's table fck is used; either value is
    // scaled, so a given 30 becomes 3.0e7.
    py::object fck = from_mpa(rt::truthy(a[13]) ? py::reinterpret_borrow<py::object>(a[13])
                                                : table_value(a, "_MATERIAL_PROPERTIES", base, "fck"));
    // A falsy thermal_state gets a new ThermalState() on each call, so materials created with the
    // default do not share one object.
    py::object thermal_state = rt::truthy(a[12]) ? py::reinterpret_borrow<py::object>(a[12]) : rt::call(a.global("ThermalState"));
    // The positional order must match MatConcreteEc2's parameters: id, name, the two scaled
    // moduli, the five values from poisson to thermal_conductivity unchanged, is_default,
    // order_in_code, thermal_state, fck, then slots 14 to 20 (stone_diameter to dep_params) as
    // given.
    py::object material = rt::call(
        a.global("MatConcreteEc2"),
        {id, name, from_mpa(a[3]), from_mpa(a[4]), a[5], a[6], a[7], a[8], a[9], a[10], a[11], thermal_state, fck,
         a[14], a[15], a[16], a[17], a[18], a[19], a[20]});
    // The object is appended only after its construction has succeeded, so a failing call leaves
    // both the list and the next id unchanged.
    rt::append(list, material);
    return material;
}

py::object create_reinforcement(const rt::Args& a) {
    py::handle base = a[1];
    py::object list = rt::getattr(a[0], "_mat_reinforcement_list");
    py::int_ id = next_id(list);
    py::object name = material_name(a);
    py::object thermal_state = rt::truthy(a[12]) ? py::reinterpret_borrow<py::object>(a[12]) : rt::call(a.global("ThermalState"));
    // Slot 14 is fyk and is scaled like the other strengths; slot 15, ftk_by_fyk, is a ratio and
    // stays unscaled.
    py::object fyk = from_mpa(rt::truthy(a[14]) ? py::reinterpret_borrow<py::object>(a[14])
                                                : table_value(a, "_MATERIAL_PROPERTIES", base, "fyk"));
    py::object ftk_by_fyk = rt::truthy(a[15]) ? py::reinterpret_borrow<py::object>(a[15])
                                              : table_value(a, "_MATERIAL_PROPERTIES", base, "ftk_by_fyk");
    // The default tensile strength is the base material's own: its table fyk times its table k.
    py::object ftk;
    // A given ftk (slot 17) is only scaled. Otherwise the value is built from the two table
    // entries, e.g. a table fyk of 500 and a ratio of 1.08 give 500 * 1.08 * 1e6 = 5.4e8.
    if (rt::truthy(a[17])) {
        ftk = from_mpa(a[17]);
    } else {
        py::object table_fyk = table_value(a, "_MATERIAL_PROPERTIES", base, "fyk");
        py::object table_k = table_value(a, "_MATERIAL_PROPERTIES", base, "ftk_by_fyk");
        ftk = from_mpa(multiply(table_fyk, table_k));
    }
    // Slot 16, epsuk, whether given or taken from the table, is multiplied by 0.0001, so 75
    // becomes 0.0075.
    py::object epsuk = multiply(rt::truthy(a[16]) ? py::reinterpret_borrow<py::object>(a[16])
                                                  : table_value(a, "_MATERIAL_PROPERTIES", base, "epsuk"),
                                float_of(0.0001));
    // bar_surface (slot 13) comes before the strengths, followed by fyk, ftk_by_fyk, epsuk and
    // ftk, then slots 18 to 21 (class_ to diagram_type). This order must stay in step with
    // MatReinforcementEc2's parameters.
    py::object material = rt::call(
        a.global("MatReinforcementEc2"),
        {id, name, from_mpa(a[3]), from_mpa(a[4]), a[5], a[6], a[7], a[8], a[9], a[10], a[11], thermal_state, a[13],
         fyk, ftk_by_fyk, epsuk, ftk, a[18], a[19], a[20], a[21]});
    rt::append(list, material);
    return material;
}

// ---------------------------------------------------------------- structural objects

py::object create_component(const rt::Args& a) {
    py::object list = rt::getattr(a[0], "_cross_section_list");
    py::int_ id = next_id(list);
    // Components share _cross_section_list, and so its numbering, with parameter sections. An
    // unnamed component gets "" rather than a numbered name.
    py::object section = rt::call(a.global("CrossSectionComponent"), {id, name_or(a[1], py::str(""))});
    rt::append(list, section);
    return section;
}

py::object create_parameter(const rt::Args& a) {
    py::object list = rt::getattr(a[0], "_cross_section_list");
    py::int_ id = next_id(list);
    // Slots: 1 is cross_section_type, 2 is material, 3 is name, and 4 is the dict of all further
    // keyword arguments.
    py::object name = name_or(a[3], py::str(""));
    py::object material = reference(a, a[2], "MatConcrete");
    py::tuple positional = py::make_tuple(id, name, a[1], material);
    // A copy of the collected keywords is passed, so CrossSectionParameter receives a dict of its
    // own; each key arrives as a keyword argument.
    py::object parameters = rt::steal(PyDict_Copy(a[4].ptr()));
    // Called through PyObject_Call because the keywords come as a dict rather than as a fixed set
    // of slots.
    py::object section = rt::steal(PyObject_Call(a.global("CrossSectionParameter").ptr(), positional.ptr(), parameters.ptr()));
    rt::append(list, section);
    return section;
}

py::object create_reinforced(const rt::Args& a) {
    py::object list = rt::getattr(a[0], "_reinforced_cross_section_list");
    py::int_ id = next_id(list);
    // An unnamed section is called "R" plus its id, e.g. "R2" for the second one.
    py::object name = name_or(a[2], numbered("R", id));
    py::object section = rt::call(a.global("ReinforcedCrossSection"), {id, name, reference(a, a[1], "CrossSection")});
    rt::append(list, section);
    return section;
}

py::object create_check_member(const rt::Args& a) {
    py::object list = rt::getattr(a[0], "_check_member_list");
    py::int_ id = next_id(list);
    // The default name contains a space, so the third member is "M 3".
    py::object member = rt::call(a.global("CheckMember1D"), {id, name_or(a[1], numbered("M ", id))});
    rt::append(list, member);
    return member;
}

py::object add_check_section(const rt::Args& a) {
    py::object list = rt::getattr(a[0], "_check_section_list");
    py::int_ id = next_id(list);
    // Slot 1 is the member and slot 2 the reinforced section, and both become references; an
    // unnamed section is described as "S" plus its id.
    py::object description = name_or(a[3], numbered("S", id));
    py::object member = reference(a, a[1], "CheckMember");
    py::object reinforced = reference(a, a[2], "ReinforcedCrossSection");
    py::object section = rt::call(a.global("StandardCheckSection"), {id, description, member, reinforced});
    rt::append(list, section);
    return section;
}

py::object add_member_data(const rt::Args& a) {
    py::object list = rt::getattr(a[0], "_attribute_list");
    // Attributes get no id. The member becomes a reference, and slots 2 to 8, from member_type to
    // relative_humidity, are passed through unchanged in parameter order.
    py::object data = rt::call(a.global("ConcreteMemberDataEc2"),
                               {reference(a, a[1], "CheckMember"), a[2], a[3], a[4], a[5], a[6], a[7], a[8]});
    rt::append(list, data);
    // Returns None, unlike the other factories, which return the new object.
    return py::none();
}

// ---------------------------------------------------------------- input file

py::object serialize(const rt::Args& a) {
    py::handle self = a[0];
    py::dict document;
    // Any iterable stored under a list attribute is accepted; each object becomes the pair (class
    // name, object), e.g. ("MatConcreteEc2", material).
    for (std::size_t i = 0; i < 7; ++i) {
        py::list entries;
        py::object objects = rt::getattr(self, kListNames[i]);
        py::object iterator = rt::steal(PyObject_GetIter(objects.ptr()));
        // PyIter_Next returns NULL both at the end and on error, which is why the error indicator
        // is checked after the loop.
        while (PyObject* next = PyIter_Next(iterator.ptr())) {
            py::object object = rt::steal(next);
            py::object class_name = rt::getattr(rt::borrow(Py_TYPE(object.ptr())), "__name__");
            entries.append(py::make_tuple(class_name, object));
        }
        if (PyErr_Occurred()) rt::throw_current();
        document[kDocumentKeys[i]] = entries;
    }
    document["project_data"] = rt::getattr(self, "_project_data");
    document["code_settings"] = rt::getattr(self, "_code_settings");
    // The keyword-name handle is built once and reused by every call.
    static py::handle by_cls = rt::kwnames({"cls"});
    py::object json = a.global("json");
    // Dumping with _EnumEncoder and loading the text again turns every nested object into plain
    // dicts, lists, strings and numbers; the pairs built above come back as two-element lists.
    py::object text = rt::call(rt::getattr(json, "dumps"), {document}, by_cls, {a.global("_EnumEncoder")});
    return rt::call(rt::getattr(json, "loads"), {text});
}

py::object generate_xml_input(const rt::Args& a) {
    static py::handle by_level = rt::kwnames({"compresslevel"});
    static py::handle by_timeout = rt::kwnames({"timeout"});
    // Called as a method, so a subclass's _serialize is used.
    py::object document = rt::call_method(a[0], "_serialize");
    py::object text = rt::call(rt::getattr(a.global("json"), "dumps"), {document});
    py::object data = rt::call_method(text, rt::interned("encode"), {rt::interned("utf-8")});
    // The JSON text is UTF-8 encoded, gzip-compressed at the highest level, 9, and then
    // base64-encoded so that the payload field carries text.
    py::object compressed = rt::call(rt::getattr(a.global("gzip"), "compress"), {data}, by_level, {py::int_(9)});
    py::object base64 = a.global("base64");
    py::object encoded = rt::call_method(rt::call(rt::getattr(base64, "b64encode"), {compressed}), rt::interned("decode"),
                                         {rt::interned("utf-8")});
    py::dict payload;
    payload["input"] = encoded;
    py::object reply;
    try {
        // Only an InternalError from the endpoint, which has a 60-second timeout, becomes the
        // Exception with kNoInputFile and the original error as its cause; any other error
        // propagates as raised.
        reply = rt::call(a.global("_post_on_addon_endpoint"), {py::str(kTemplatePath), payload}, by_timeout, {py::int_(60)});
    } catch (py::error_already_set& error) {
        if (!catches(a.global("InternalError"), error)) throw;
        raise_with_cause(PyExc_Exception, py::str(kNoInputFile), error.value());
    }
    // The reply's input_file holds base64 text of gzip data; undoing both steps gives the XML
    // bytes.
    py::object input_file = rt::item(reply, "input_file");
    py::object xml = rt::call(rt::getattr(a.global("gzip"), "decompress"),
                              {rt::call(rt::getattr(base64, "b64decode"), {input_file})});
    // A true as_file wraps the bytes with File.from_data; the default wraps them in a BytesIO.
    if (rt::truthy(a[1])) return rt::call_method(a.global("File"), "from_data", {xml});
    return rt::call(a.global("BytesIO"), {xml});
}

// ---------------------------------------------------------------- encoder

py::object encoder_default(const rt::Args& a) {
    py::handle o = a[1];
    try {
        // JSONEncoder.default raises TypeError for any object it cannot encode. Only that error
        // falls through to the cases below; any other error propagates.
        return rt::call_method(rt::super(a), rt::interned("default"), {o});
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_TypeError)) throw;
    }
    // A negative result means isinstance itself raised. Enum members are written as their value,
    // and every other object must provide _serialize. json then encodes that result in turn,
    // calling default again for nested objects.
    int is_member = PyObject_IsInstance(o.ptr(), a.global("Enum").ptr());
    if (is_member < 0) rt::throw_current();
    if (is_member) return rt::getattr(o, "value");
    return rt::call_method(o, "_serialize");
}

// The order matches slots 3 to 9 of the material methods and the index order of the defaults
// arrays.
const char* const kPhysicalNames[7] = {"e_modulus",     "g_modulus",         "poisson",          "unit_mass",
                                       "specific_heat", "thermal_expansion", "thermal_conductivity"};

// The parameters shared by both material operations, up to `thermal_state`.
rt::Params material_parameters(rt::Module& m, const char* base_type, const double defaults[7], bool keyword_only) {
    // Makes each value parameter keyword-only or positional-or-keyword according to the flag;
    // base_material and name are positional-or-keyword in both cases.
    auto p = [&](const char* name, py::object value) {
        return keyword_only ? rt::kwonly(name, std::move(value)) : rt::arg(name, std::move(value));
    };
    py::object float_type = rt::borrow(&PyFloat_Type);
    rt::Params params{rt::arg("base_material").annot(m.get(base_type)),
                      rt::arg("name", py::none()).annot(rt::borrow(&PyUnicode_Type)).as_str()};
    // Each default comes from the same index of `defaults`, so defaults[0] is e_modulus and
    // defaults[6] is thermal_conductivity.
    for (int i = 0; i < 7; ++i) params.push_back(p(kPhysicalNames[i], float_of(defaults[i])).annot(float_type).as_float());
    params.push_back(p("is_default", py::bool_(false)).annot(rt::borrow(&PyBool_Type)));
    params.push_back(p("order_in_code", py::int_(1)).annot(rt::borrow(&PyLong_Type)));
    params.push_back(p("thermal_state", py::none()).annot(m.get("ThermalState")));
    // Yields 12 parameters filling slots 1 to 12 after self; the kind-specific parameters that the
    // callers append start at slot 13.
    return params;
}

py::object enumeration_member(rt::Module& m, const char* enumeration, const char* name) {
    return rt::getattr(m.get(enumeration), name);
}

}  // namespace

rt::Params concrete_parameters(rt::Module& m, bool keyword_only) {
    auto p = [&](const char* name, py::object value) {
        return keyword_only ? rt::kwonly(name, std::move(value)) : rt::arg(name, std::move(value));
    };
    py::object float_type = rt::borrow(&PyFloat_Type);
    py::object bool_type = rt::borrow(&PyBool_Type);
    // Only the first two, e_modulus and g_modulus, are scaled by 1e6 in create_concrete, so
    // 32800.0 becomes 3.28e10; the other five are passed through unchanged.
    const double defaults[7] = {32800.0, 13667.0, 0.2, 2500.0, 0.6, 1e-05, 45.0};
    rt::Params params = material_parameters(m, "ConcreteMaterial", defaults, keyword_only);
    // fck_28 defaults to None so that create_concrete can take fck from the base-material table.
    // The parameters from here on fill slots 13 to 20 in this order.
    params.push_back(p("fck_28", py::none()).annot(float_type));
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

rt::Params reinforcement_parameters(rt::Module& m, bool keyword_only) {
    auto p = [&](const char* name, py::object value) {
        return keyword_only ? rt::kwonly(name, std::move(value)) : rt::arg(name, std::move(value));
    };
    py::object float_type = rt::borrow(&PyFloat_Type);
    // As for concrete, only e_modulus (200000.0) and g_modulus (83333.0) are scaled by 1e6, here
    // in create_reinforcement.
    const double defaults[7] = {200000.0, 83333.0, 0.2, 7850.0, 0.6, 1e-05, 45.0};
    rt::Params params = material_parameters(m, "ReinforcementMaterial", defaults, keyword_only);
    params.push_back(p("bar_surface", enumeration_member(m, "BarSurface", "RIBBED")).annot(m.get("BarSurface")));
    // All four strengths default to None so that create_reinforcement falls back to the table.
    // Together with bar_surface they fill slots 13 to 17, and the enumerations after them fill
    // slots 18 to 21.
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

void define_model(rt::Module& m) {
    py::object str_type = rt::borrow(&PyUnicode_Type);
    py::object float_type = rt::borrow(&PyFloat_Type);
    py::object bool_type = rt::borrow(&PyBool_Type);
    py::object any = m.get("Any");

    // Each material factory is registered with keyword_only false, giving positional-or-keyword
    // parameters whose slots the bodies read by index.
    rt::def_class(m, "_Model", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("project_data", py::none()).annot(m.get("ProjectData")),
                  rt::arg("code_settings", py::none()).annot(m.get("CodeSettings"))},
                 model_init)
            .returns(py::none());
        c.property("project_data", [](const rt::Args& a) { return rt::getattr(a[0], "_project_data"); }).returns(m.get("ProjectData"));
        c.property("code_settings", [](const rt::Args& a) { return rt::getattr(a[0], "_code_settings"); }).returns(m.get("CodeSettings"));

        c.method("_create_matconcrete_ec2", concrete_parameters(m, false), create_concrete)
            .returns(m.get("MatConcreteEc2"));
        c.method("_create_matreinforcement_ec2", reinforcement_parameters(m, false), create_reinforcement)
            .returns(m.get("MatReinforcementEc2"));

        // An optional text parameter defaulting to None, which the factories replace with their
        // default name.
        auto name_param = [&](const char* name) { return rt::arg(name, py::none()).annot(str_type).as_str(); };
        c.method("_create_cross_section_component", {name_param("name")}, create_component)
            .returns(m.get("CrossSectionComponent"));
        // The varkw parameter collects any further keywords into the dict that create_parameter
        // reads from slot 4.
        c.method("_create_cross_section_parameter",
                 {rt::arg("cross_section_type").annot(m.get("CrossSectionType")),
                  rt::arg("material").annot(m.get("MatConcrete")), name_param("name"),
                  rt::varkw("parameters").annot(any)},
                 create_parameter)
            .returns(m.get("CrossSectionParameter"));
        c.method("_create_reinforced_cross_section",
                 {rt::arg("cross_section").annot(m.get("CrossSection")), name_param("name")}, create_reinforced)
            .returns(m.get("ReinforcedCrossSection"));
        c.method("_create_check_member1d", {name_param("name")}, create_check_member).returns(m.get("CheckMember1D"));
        c.method("_add_check_section",
                 {rt::arg("check_member").annot(m.get("CheckMember")),
                  rt::arg("reinf_section").annot(m.get("ReinforcedCrossSection")), name_param("description")},
                 add_check_section)
            .returns(m.get("CheckSection"));
        c.method("_add_member_data_ec2",
                 {rt::arg("member").annot(m.get("CheckMember")), rt::arg("member_type").annot(m.get("MemberType")),
                  rt::arg("two_way_slab_type").annot(m.get("TwoWaySlabType")),
                  rt::arg("calculation_setup", py::none()).annot(m.get("CalculationSetup")),
                  rt::arg("coeff_kx_for_wmax", py::none()).annot(float_type),
                  rt::arg("exposure_class_data", py::none()).annot(m.get("ExposureClassesDataEc2")),
                  rt::arg("creep_coefficient", py::none()).annot(float_type),
                  rt::arg("relative_humidity", py::none()).annot(float_type)},
                 add_member_data)
            .returns(py::none());
        // as_file is keyword-only, so it reaches slot 1 only when passed by name.
        c.method("generate_xml_input", {rt::kwonly("as_file", py::bool_(false)).annot(bool_type)}, generate_xml_input)
            .doc("Generates the input XML of IDEA StatiCa RCS from the model, through the platform's template\n"
                 "service; it is the input file of :class:`FerroloAnalysis`.\n\n"
                 ":param as_file: Return as BytesIO (default) or File\n\n"
                 ":raises Exception: when the input file cannot be generated from the model.")
            .returns(rt::subscript(m.get("Union"), {m.get("BytesIO"), m.get("File")}));
        // Returns a dict of plain JSON values, because serialize loads the text it has dumped.
        c.method("_serialize", {}, serialize).returns(rt::borrow(&PyDict_Type));
    });

    // Derives from json.JSONEncoder and overrides only default, which json calls for each value it
    // cannot encode itself.
    rt::def_class(m, "_EnumEncoder", {rt::getattr(m.get("json"), "JSONEncoder")}, nullptr, [&](rt::ClassBody& c) {
        c.method("default", {rt::arg("o").annot(any)}, encoder_default).returns(any);
    });
}

}  // namespace brivet::ferrolo
