// _Model: what the bearing-piles and tension-piles models share: their
// settings, the four named collections with their rules, the CPT import from
// parsed GEF data, the payload for the template service and the input file.
#include "pelwick.hpp"

namespace brivet::pelwick {

namespace {

// Performs mapping[key] = value through the C API. A failure, such as an unhashable key, becomes a
// C++ exception through rt::throw_current.
void set_item(py::handle mapping, py::handle key, py::handle value) {
    if (PyObject_SetItem(mapping.ptr(), key.ptr(), value.ptr()) < 0) rt::throw_current();
}

// getattr(obj, name, default)
py::object attribute_or(py::handle obj, const char* name, py::handle fallback) {
    // Only AttributeError is swallowed; any other error raised by the lookup propagates. suppress
    // reports true when the body finished, so value is set whenever that branch returns.
    py::object value;
    if (rt::suppress({PyExc_AttributeError}, [&] { value = rt::getattr(obj, name); })) return value;
    return py::reinterpret_borrow<py::object>(fallback);
}

// A name of the registrations: only text names are stored (None included
// would file the record under the key None).
void refuse_none_name(py::handle name) {
    // Raises through rt::refuse_type, naming "str" as the expected type.
    if (name.is_none()) rt::refuse_type("name", "str", name);
}

// self.<map>, once `name` is known to be text that is not in it yet.
py::object registry_without(const rt::Args& a, py::handle self, const char* map, py::handle name, const char* kind) {
    // The checks run in a fixed order: None first, then duplicates. The dict is returned so the
    // caller can apply its own limits before inserting.
    refuse_none_name(name);
    py::object entries = rt::getattr(self, map);
    if (rt::contains(entries, name)) model_error(a, Message() << kind << " with name '" << name << "' already exists");
    return entries;
}

// These limits are repeated as literals in the error messages below, so a changed constant needs
// its message changed too.
constexpr Py_ssize_t kMaxMaterialName = 25;
constexpr Py_ssize_t kMaxPileName = 10;
constexpr Py_ssize_t kMaxProfiles = 350;
constexpr Py_ssize_t kMaxPiles = 200;

// ------------------------------------------------------------- construction

BRIVET_SLOTS(ModelInit, self, construction_sequence, calculation_options, excavation_level, reduction_cone_resistance,
             create_default_materials);

// Stores the four settings as given and gives each instance its own four empty dicts. The default
// materials are then added through _create_material, so they follow the same name rules as user
// materials.
py::object model_init(rt::Slots<ModelInit> a) {
    py::handle self = a.self();
    rt::setattr(self, "_construction_sequence", a[ModelInit::construction_sequence]);
    rt::setattr(self, "_calculation_options", a[ModelInit::calculation_options]);
    rt::setattr(self, "_excavation_level", a[ModelInit::excavation_level]);
    rt::setattr(self, "_reduction_cone_resistance", a[ModelInit::reduction_cone_resistance]);
    for (const char* map : {"_materials", "_profiles", "_pile_types", "_piles"}) rt::setattr(self, map, py::dict());
    // The dicts created above must already exist here, because _create_material reads _materials.
    if (rt::truthy(a[ModelInit::create_default_materials])) rt::call_method(self, "_create_default_materials");
    return py::none();
}

// Reads the subclass's _default_materials property. Each row must unpack to exactly 11 values.
py::object create_default_materials(rt::Self a) {
    py::handle self = a.self();
    py::object rows = rt::getattr(self, "_default_materials");
    py::object material_class = a.global("_Material");
    py::handle keywords = rt::keywords<"phi", "cohesion", "e0", "cu", "cc", "ca", "color">();
    for (py::handle row : rows) {
        // Keyword order differs from row order. For example, e0 is the third keyword but takes
        // v[9], after cu, cc and ca.
        std::vector<py::object> v = rt::unpack(row, 11);
        // name, soil type, dry and wet unit weight, phi, cohesion, cu, cc, ca, e0, colour
        py::object material = rt::call(material_class, {v[1], v[2], v[3]}, keywords, {v[4], v[5], v[9], v[6], v[7], v[8], v[10]});
        // Because this goes through _create_material, a repeated default name or one longer than
        // 25 characters raises model_error.
        rt::call_method(self, "_create_material", {v[0], material});
    }
    return py::none();
}

// ------------------------------------------------------------- registrations

BRIVET_SLOTS(CreateMaterial, self, name, material);

// Checks run in this order: None, duplicate, then a name longer than 25 characters. Nothing is
// stored when any check fails.
py::object create_material(rt::Slots<CreateMaterial> a) {
    py::handle name = a[CreateMaterial::name];
    py::object materials = registry_without(a, a.self(), "_materials", name, "Material");
    if (rt::length_beyond(name, kMaxMaterialName)) model_error(a, "Name of material can be max. 25 characters long");
    set_item(materials, name, a[CreateMaterial::material]);
    return py::none();
}

BRIVET_SLOTS(CreateProfile, self, name, profile);

// This does not use registry_without, because the count check comes before the duplicate check.
// Every layer's _material must already be a key of _materials, so materials have to be registered
// before the profiles that use them. Checking stops at the first missing material, and in that
// case nothing is stored.
py::object create_profile(rt::Slots<CreateProfile> a) {
    py::handle self = a.self(), name = a[CreateProfile::name], profile = a[CreateProfile::profile];
    refuse_none_name(name);
    py::object profiles = rt::getattr(self, "_profiles");
    Py_ssize_t count = rt::length(profiles);
    // The limit uses >=, so with 350 profiles stored the 351st is refused.
    if (count >= kMaxProfiles)
        model_error(a, Message() << "Maximum number of profiles is 350 (currently: " << py::int_(count) << ")");
    if (rt::contains(profiles, name)) model_error(a, Message() << "Profile with name '" << name << "' already exists");
    py::object materials = rt::getattr(self, "_materials");
    // Layers are numbered from 1 in the error message.
    long number = 0;
    for (py::handle layer : rt::getattr(profile, "layers")) {
        ++number;
        py::object material = rt::getattr(layer, "_material");
        if (!rt::contains(materials, material))
            model_error(a, Message() << "Material with name '" << material << "' does not exist (layer "
                                     << py::int_(number) << ").");
    }
    set_item(profiles, name, profile);
    return py::none();
}

BRIVET_SLOTS(CreatePileType, self, name, pile_type);

// Pile types have no name-length or count limit, only the None and duplicate checks.
py::object create_pile_type(rt::Slots<CreatePileType> a) {
    py::handle name = a[CreatePileType::name];
    py::object pile_types = registry_without(a, a.self(), "_pile_types", name, "Pile type");
    set_item(pile_types, name, a[CreatePileType::pile_type]);
    return py::none();
}

BRIVET_SLOTS(CreatePile, self, name, pile);

// The duplicate check runs before the limits, so a repeated name is reported as a duplicate even
// when the model is already full.
py::object create_pile(rt::Slots<CreatePile> a) {
    py::handle name = a[CreatePile::name];
    py::object piles = registry_without(a, a.self(), "_piles", name, "Pile");
    if (rt::length_beyond(name, kMaxPileName)) model_error(a, "Name of pile can be max. 10 characters long");
    if (rt::length(piles) >= kMaxPiles) model_error(a, "Maximum number of piles reached (200)");
    set_item(piles, name, a[CreatePile::pile]);
    return py::none();
}

// Collections are checked in the order profiles, pile types, piles, and only the first empty one
// is reported. Materials are not checked. generate_input_file calls this before building its
// payload.
py::object validate(rt::Self a) {
    py::handle self = a.self();
    if (!rt::truthy(rt::getattr(self, "_profiles"))) model_error(a, "Invalid model: create or import at least 1 profile.");
    if (!rt::truthy(rt::getattr(self, "_pile_types"))) model_error(a, "Invalid model: create at least 1 pile type.");
    if (!rt::truthy(rt::getattr(self, "_piles"))) model_error(a, "Invalid model: create at least 1 pile.");
    return py::none();
}

// ------------------------------------------------------------- CPT import

BRIVET_SLOTS(CptFromGefData, gef_data, manual_ground_level, cpt_rule, min_layer_thickness);

// zip stops at the shorter of elevation and qc. fs and Rf are read at the same position as each
// pair. Example: elevation -1500, qc 2.1, fs 0.03, Rf 0.015 gives the row [-1.5, 2.1, 0.03,
// 987000000.0, 1.5]. Without fs the row is one value shorter, because columns are only added for
// data that is present.
py::object cpt_from_gef_data(rt::Slots<CptFromGefData> a) {
    py::handle gef = a[CptFromGefData::gef_data], manual_ground_level = a[CptFromGefData::manual_ground_level];
    py::object nothing = py::list();
    // A missing attribute and an empty list both count as absent and leave that column out of
    // every row.
    py::object fs = attribute_or(gef, "fs", nothing);
    py::object rf = attribute_or(gef, "Rf", nothing);
    py::object elevation = rt::getattr(gef, "elevation");
    py::object qc = rt::getattr(gef, "qc");

    py::object thousand = py::int_(1000), hundred = py::int_(100), placeholder = py::float_(987000000.0);
    py::list rows;
    py::object pairs = rt::call(reinterpret_cast<PyObject*>(&PyZip_Type), {elevation, qc});
    // i counts every pair, including rows dropped later, so the indexes into fs and Rf stay
    // aligned with elevation and qc.
    Py_ssize_t i = 0;
    for (py::handle pair : pairs) {
        py::tuple level_and_qc = py::reinterpret_borrow<py::tuple>(pair);
        py::list row;
        row.append(rt::steal(PyNumber_TrueDivide(level_and_qc[0].ptr(), thousand.ptr())));
        row.append(level_and_qc[1]);
        py::object index = py::int_(i++);
        if (rt::truthy(fs)) row.append(rt::item(fs, index));
        if (rt::truthy(rf)) {
            row.append(placeholder);
            py::object ratio = rt::item(rf, index);
            // A None ratio is kept as None so that the completeness test below drops the row.
            row.append(ratio.is_none() ? ratio : rt::steal(PyNumber_Multiply(ratio.ptr(), hundred.ptr())));
        }
        bool complete = true;
        for (py::handle value : row) complete = complete && !value.is_none();
        if (complete) rows.append(row);
    }

    // A manual ground level is taken whenever it is given (0.0 too).
    py::object ground_level;
    // A manual level is used exactly as given, while a level read from the file is divided by
    // 1000. For example, 2500 from the file becomes 2.5.
    if (!manual_ground_level.is_none()) {
        ground_level = py::reinterpret_borrow<py::object>(manual_ground_level);
    } else {
        py::object from_file = rt::getattr(gef, "ground_level_wrt_reference");
        if (!PyLong_Check(from_file.ptr()) && !PyFloat_Check(from_file.ptr()))
            model_error(a, "Could not read ground level from cpt. Please provide a manual ground level.");
        ground_level = rt::steal(PyNumber_TrueDivide(from_file.ptr(), thousand.ptr()));
    }

    // Only truthy values become keywords, so missing, empty or zero values leave _CPT's own
    // defaults. The attribute client is passed as client_name.
    py::dict header;
    py::object none = py::none();
    for (auto [attribute, keyword] : {std::pair<const char*, const char*>{"project_name", "project_name"},
                                      {"project_id", "project_id"},
                                      {"client", "client_name"}}) {
        py::object value = attribute_or(gef, attribute, none);
        if (rt::truthy(value)) header[keyword] = value;
    }
    py::object coordinates = attribute_or(gef, "x_y_coordinates", none);
    if (rt::truthy(coordinates)) {
        // x and y are the first two items of the coordinates.
        header["x"] = rt::item(coordinates, py::int_(0));
        header["y"] = rt::item(coordinates, py::int_(1));
    }
    for (auto [attribute, keyword] : {std::pair<const char*, const char*>{"excavation_depth", "excavation_depth"},
                                      {"gef_version_number", "gef_version"}}) {
        py::object value = attribute_or(gef, attribute, none);
        if (rt::truthy(value)) header[keyword] = value;
    }
    py::object file_date = attribute_or(gef, "gef_file_date", none);
    if (rt::truthy(file_date)) {
        // A text that is not a date of that form leaves the record's default date.
        rt::suppress({PyExc_ValueError}, [&] {
            // When parsing succeeds, file_date receives a datetime object, not the original text.
            header["file_date"] = rt::call_method(a.global("datetime"), "strptime", {file_date, py::str("%Y-%m-%d")});
        });
    }
    py::object name = rt::getattr(gef, "name");

    py::tuple positional =
        py::make_tuple(rows, ground_level, a[CptFromGefData::cpt_rule], a[CptFromGefData::min_layer_thickness]);
    // This is set on every record created here.
    header["imported"] = py::bool_(true);
    // Builds _CPT(rows, ground_level, cpt_rule, min_layer_thickness, **header) and returns it
    // paired with the GEF data's name.
    py::object record = rt::steal(PyObject_Call(a.global("_CPT").ptr(), positional.ptr(), header.ptr()));
    return py::make_tuple(name, record);
}

// ------------------------------------------------------------- payload

py::object serialize_map(py::handle self, const char* map, bool as_list) {
    // Entries follow the dict's insertion order. In list form each value's serialize receives its
    // name, so the name travels inside the entry. In dict form serialize is called without
    // arguments, and the name becomes the key.
    py::object items = rt::call_method(rt::getattr(self, map), "items");
    py::object out = as_list ? py::object(py::list()) : py::object(py::dict());
    // for name, value in self.<map>.items()
    rt::for_each(items, [&](py::handle item) {
        std::vector<py::object> name_value = rt::unpack(item, 2);
        if (as_list) rt::append(out, rt::call_method(name_value[1], "serialize", {name_value[0]}));
        else set_item(out, name_value[0], rt::call_method(name_value[1], "serialize"));
    });
    return out;
}

py::object reduction_type(rt::Self a) {
    py::object reduction = rt::getattr(a.self(), "_reduction_cone_resistance");
    py::object kinds = a.global("_ReductionConeResistance");
    if (reduction.is_none()) return rt::getattr(kinds, "SAFE");
    if (PyFloat_Check(reduction.ptr()) || PyLong_Check(reduction.ptr())) return rt::getattr(kinds, "BEGEMANN");
    return rt::getattr(kinds, "MANUAL");
}

// This is registered as abstract below. Enumerations are sent as their `.value`, and a reduction
// of None is sent as 0.
py::object serialize_model(rt::Self a) {
    py::handle self = a.self();
    py::dict out;
    out["construction_sequence"] = rt::getattr(rt::getattr(self, "_construction_sequence"), "value");
    out["calculation_options"] = rt::call_method(rt::getattr(self, "_calculation_options"), "_serialize");
    out["excavation_level"] = rt::getattr(self, "_excavation_level");
    out["cone_resistance_reduction_type"] = rt::getattr(rt::getattr(self, "_cone_resistance_reduction_type"), "value");
    py::object reduction = rt::getattr(self, "_reduction_cone_resistance");
    out["reduction_cone_resistance"] = reduction.is_none() ? py::int_(0) : reduction;
    // Listing the dict yields its keys, which are the material names. They are sorted here, and
    // sorting raises if two keys cannot be compared.
    py::list names = rt::steal(PySequence_List(rt::getattr(self, "_materials").ptr()));
    if (PyList_Sort(names.ptr()) < 0) rt::throw_current();
    out["soil_names"] = names;
    out["soils"] = rt::call_method(self, "_serialize_materials");
    out["profiles"] = rt::call_method(self, "_serialize_profiles");
    out["pile_types"] = rt::call_method(self, "_serialize_pile_types");
    out["piles"] = rt::call_method(self, "_serialize_piles");
    return out;
}

BRIVET_SLOTS(GenerateInput, self, metadata);

// A falsy metadata argument, including the default None, is replaced by a fresh Metadata(). The
// _serialize result is copied into a new dict before "metadata" is added, so the dict _serialize
// returned is left unchanged.
py::object generate_input(rt::Slots<GenerateInput> a) {
    py::handle given = a[GenerateInput::metadata];
    py::object metadata = rt::truthy(given) ? py::reinterpret_borrow<py::object>(given) : rt::call(a.global("Metadata"));
    py::object payload = rt::call(rt::builtins().dict, {rt::call_method(a.self(), "_serialize")});
    set_item(payload, "metadata"_n, rt::call_method(metadata, "_serialize"));
    return payload;
}

BRIVET_SLOTS(GenerateInputFile, self, metadata, as_file);

// Steps run in this order: validate, build the payload, upload it as UTF-8 JSON, get three
// temporary URLs, post the template job, then fetch the result.
py::object generate_input_file(rt::Slots<GenerateInputFile> a) {
    py::handle self = a.self();
    rt::call_method(self, "_validate");
    py::object payload = rt::call_method(self, "_generate_input", {a[GenerateInputFile::metadata]});
    py::object api = rt::call(a.global("API"));
    py::object text = rt::call_method(a.global("json"), "dumps", {payload});
    py::object stream = rt::call(a.global("BytesIO"), {rt::call_method(text, "encode", {py::str("utf-8")})});
    py::object input_url = rt::call_method(api, "_upload_temporary_file", {stream});
    // Exactly three values are expected. The first two go into the job body, and the third is
    // where the result is fetched.
    std::vector<py::object> urls = rt::unpack(rt::call_method(api, "_generate_temporary_file_urls"), 3);
    py::dict body = rt::dict_of({{"input_url", input_url}, {"upload_url", urls[0]}, {"upload_data", urls[1]}});
    try {
        rt::call(a.global("_post_on_addon_endpoint"), {py::str("fillpelwicktemplate/v2/jobs/"), body},
                 rt::keywords<"timeout">(), {py::int_(60)});
    } catch (py::error_already_set& e) {
        // Only InternalError is turned into a plain Exception with a user-facing message, chained
        // to the original error. Every other error propagates unchanged.
        if (!e.matches(a.global("InternalError"))) throw;
        rt::raise_from(PyExc_Exception, "Input file could not be generated, please check your model", e.value());
    }
    py::object file = rt::call_method(a.global("File"), "from_url", {urls[2]});
    // When as_file is true the File is returned; otherwise its binary content is returned wrapped
    // in a BytesIO.
    if (rt::truthy(a[GenerateInputFile::as_file])) return file;
    return rt::call(a.global("BytesIO"), {rt::call_method(file, "getvalue_binary")});
}

}  // namespace

// Every m.get here runs when the class is defined, so every type named must already be in m,
// including the enumerations from define_enumerations. ABCMeta as metaclass keeps _Model abstract.
void define_model_base(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const py::object &str = b.str, &real = b.float_, &boolean = b.bool_;
    py::object any = m.get("Any");
    py::object serialized = rt::subscript(m.get("Dict"), {str, any});
    py::object serialized_list = rt::subscript(m.get("List"), {serialized});
    rt::ClassOptions abstract;
    abstract.keywords["metaclass"] = m.get("ABCMeta");

    rt::def_class(
        m, "_Model", {},
        [&](rt::ClassBody& c) {
            // excavation_level is converted with as_float, and create_default_materials can only
            // be passed by keyword.
            c.method("__init__",
                     {rt::arg("construction_sequence").annot(m.get("ConstructionSequence")),
                      rt::arg("calculation_options").annot(m.get("_CalculationOptions")),
                      rt::arg("excavation_level").annot(real).as_float(),
                      rt::arg("reduction_cone_resistance", py::none()).annot(real),
                      rt::kwonly("create_default_materials", py::bool_(true)).annot(boolean)},
                     model_init)
                .returns(py::none());
            // Each read builds fresh serialized data through the _serialize_* methods rather than
            // returning the stored objects. No setter is given.
            c.property("materials", [](const rt::Args& a) { return rt::call_method(a[0], "_serialize_materials"); },
                       nullptr, "Lists all materials currently in the model.");
            c.property("profiles", [](const rt::Args& a) { return rt::call_method(a[0], "_serialize_profiles"); },
                       nullptr, "Lists all profiles currently in the model.");
            c.property("pile_types", [](const rt::Args& a) { return rt::call_method(a[0], "_serialize_pile_types"); },
                       nullptr, "Lists all pile types currently in the model.");
            c.property("piles", [](const rt::Args& a) { return rt::call_method(a[0], "_serialize_piles"); }, nullptr,
                       "Lists all piles currently in the model.");
            // Subclasses must provide this: the rows of 11 values that _create_default_materials
            // reads.
            c.property("_default_materials", empty_not_implemented).abstract();
            // serialize_model reads this as cone_resistance_reduction_type.
            c.property("_cone_resistance_reduction_type", reduction_type);
            c.method("generate_input_file",
                     {rt::arg("metadata", py::none()).annot(m.get("Metadata")),
                      rt::kwonly("as_file", py::bool_(false)).annot(boolean)},
                     generate_input_file)
                .doc("Generate a R-Ezoderoduzi input file.\n\n"
                     ":param metadata: header data written to the input file; default data is used when no "
                     "metadata is provided.\n"
                     ":param as_file: return as BytesIO (default) or File")
                .returns(rt::subscript(m.get("Union"), {m.get("File"), m.get("BytesIO")}));
            c.method("_generate_input", {rt::arg("metadata", py::none()).annot(m.get("Metadata"))},
                     generate_input)
                .returns(serialized);
            c.method("_validate", {}, validate).returns(py::none());
            c.method("_create_material", {rt::arg("name").annot(str).as_str(), rt::arg("material").annot(m.get("_Material"))},
                     create_material)
                .returns(py::none());
            c.method("_create_default_materials", {}, create_default_materials)
                .returns(py::none());
            c.method("_create_profile", {rt::arg("name").annot(str).as_str(), rt::arg("profile").annot(m.get("_Profile"))},
                     create_profile)
                .returns(py::none());
            py::object cpt_rule = m.get("CPTRule");
            // Registered static, so it takes no self and stores nothing in a model. It returns the
            // name and record for the caller to use.
            c.static_method("_cpt_from_gef_data",
                            {rt::arg("gef_data").annot(m.get("GEFData")),
                             rt::arg("manual_ground_level", py::none()).annot(real),
                             rt::kwonly("cpt_rule", rt::getattr(cpt_rule, "NEN")).annot(cpt_rule),
                             rt::kwonly("min_layer_thickness", py::float_(0.1)).annot(real).as_float()},
                            cpt_from_gef_data)
                .returns(rt::subscript(m.get("Tuple"), {str, m.get("_CPT")}));
            c.method("_create_pile_type",
                     {rt::arg("name").annot(str).as_str(), rt::arg("pile_type").annot(m.get("_PileType"))},
                     create_pile_type)
                .returns(py::none());
            c.method("_create_pile", {rt::arg("name").annot(str).as_str(), rt::arg("pile").annot(m.get("_Pile"))},
                     create_pile)
                .returns(py::none());
            // Abstract, so each concrete subclass must define its own _serialize.
            c.method("_serialize", {}, serialize_model).returns(serialized).abstract();
            // Materials are serialized as a dict keyed by name, while the other three collections
            // are lists.
            c.method("_serialize_materials", {}, [](const rt::Args& a) { return serialize_map(a[0], "_materials", false); })
                .returns(rt::subscript(m.get("Dict"), {str, serialized}));
            c.method("_serialize_profiles", {}, [](const rt::Args& a) { return serialize_map(a[0], "_profiles", true); })
                .returns(serialized_list);
            c.method("_serialize_pile_types", {},
                     [](const rt::Args& a) { return serialize_map(a[0], "_pile_types", true); })
                .returns(serialized_list);
            c.method("_serialize_piles", {}, [](const rt::Args& a) { return serialize_map(a[0], "_piles", true); })
                .returns(serialized_list);
        },
        abstract);
}

}  // namespace brivet::pelwick
