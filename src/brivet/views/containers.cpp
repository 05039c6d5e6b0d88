// The view-result containers that view methods return: geometry, data, image,
// GeoJSON and map, web, Plotly, PDF and IFC results, alone or with data. Each
// keeps what app code gave it and builds new sub-results from it at every
// read of `_sub_results`.
#include "definitions.hpp"

namespace brivet::views {

namespace {

// A one-element list, used for the _sub_results of single-part containers.
py::list one(py::object item) {
    py::list out;
    out.append(item);
    return out;
}

// A two-element list in the given order. The "and data" containers put their data part second.
py::list two(py::object first, py::object second) {
    py::list out;
    out.append(first);
    out.append(second);
    return out;
}

// Calls the module's _DataSubResult with the data as its one positional argument.
py::object data_sub_result(py::handle data) { return apply(rt::global("_DataSubResult"_n), py::make_tuple(data)); }

// A File of a text or byte stream's whole content; any other value as it is.
py::object image_file(py::handle image) {
    // A StringIO or BytesIO is read in full with getvalue, whatever the stream's position, and
    // wrapped by File.from_data. Any other value, such as a File, passes through as it is.
    if (rt::is_instance(image, rt::global("StringIO"_n)) || rt::is_instance(image, rt::global("BytesIO"_n)))
        return rt::call_method(rt::global("File"_n), "from_data", {rt::call_method(image, "getvalue")});
    return py::reinterpret_borrow<py::object>(image);
}

// A File of HTML given as a text stream or as text; any other value as it is.
py::object html_file(py::handle html) {
    // Unlike image_file, only a StringIO or a str is converted here, and a BytesIO passes through
    // unchanged.
    if (rt::is_instance(html, rt::global("StringIO"_n)))
        return rt::call_method(rt::global("File"_n), "from_data", {rt::call_method(html, "getvalue")});
    if (PyUnicode_Check(html.ptr())) return rt::call_method(rt::global("File"_n), "from_data", {html});
    return py::reinterpret_borrow<py::object>(html);
}

// geometry and labels are passed by position, and geometry_type by keyword.
py::object geometry_sub_result(py::handle self) {
    py::dict keywords = new_dict();
    put(keywords, "geometry_type"_n, rt::getattr(self, "geometry_type"_n));
    return apply(rt::global("_GeometrySubResult"_n),
                      py::make_tuple(rt::getattr(self, "geometry"_n),
                                     rt::getattr(self, "labels"_n)), keywords);
}

// The second positional argument of _ImageSubResult is always None here.
py::object image_sub_result(py::handle self) {
    return apply(rt::global("_ImageSubResult"_n),
                      py::make_tuple(image_file(rt::getattr(self, "image"_n)), py::none()));
}

// Reads _geojson directly rather than the geojson property. Map results thus pass the converted
// collection without the property's type check.
py::object geojson_sub_result(py::handle self) {
    return apply(rt::global("_GeoJSONSubResult"_n),
                      py::make_tuple(rt::getattr(self, "_geojson"_n), rt::getattr(self, "labels"_n),
                                     rt::getattr(self, "legend"_n),
                                     rt::getattr(self, "interaction_groups"_n)));
}

// All arguments go by keyword, and both html and url are passed even when None.
py::object web_sub_result(py::handle self) {
    py::dict keywords = new_dict();
    put(keywords, "html"_n, html_file(rt::getattr(self, "html"_n)));
    put(keywords, "url"_n, rt::getattr(self, "url"_n));
    return apply(rt::global("_WebSubResult"_n), py::tuple(), keywords);
}

py::object plotly_sub_result(py::handle self) {
    return apply(rt::global("_PlotlySubResult"_n), py::make_tuple(rt::getattr(self, "figure"_n)));
}

py::object ifc_sub_result(py::handle self) {
    return apply(rt::global("_IFCSubResult"_n), py::make_tuple(rt::getattr(self, "ifc"_n)));
}

// The GeoJSON getter: the stored dict (or None).
py::object stored_geojson(rt::Self a) {
    // Accepts None or an exact dict. A dict subclass or any other type raises TypeError when read.
    py::object value = rt::getattr(a.self(), "_geojson"_n);
    if (!value.is_none() && !PyDict_CheckExact(value.ptr()))
        rt::raise(PyExc_TypeError, rt::format_text("Expected dict, got %s", Py_TYPE(value.ptr())->tp_name));
    return value;
}

BRIVET_SLOTS(StoreGeojson, self, value);
// The setter stores without a type check. A wrong value shows up only when the geojson property is
// read.
py::object store_geojson(rt::Slots<StoreGeojson> a) {
    rt::setattr(a[StoreGeojson::self], "_geojson"_n, a[StoreGeojson::value]);
    return py::none();
}

// Pauses the garbage collector while the lists and dicts are built. Each feature contributes its
// own _geojson, in order, to a FeatureCollection.
py::object features_to_geojson(py::handle features) {
    rt::GcPause pause;  // several dicts and lists per feature
    py::list converted;
    for (py::handle feature : features) converted.append(rt::getattr(feature, "_geojson"_n));
    py::dict out = new_dict();
    put(out, "type"_n, "FeatureCollection"_n);
    put(out, "features"_n, converted);
    return out;
}

// The conversion of a map result: its own for MapResult (a subclass's when it
// has one), MapResult's for MapAndDataResult.
py::object convert_features(py::handle self, py::handle features, bool own) {
    // With own set, the call goes through self, so a subclass's _features_to_geojson is used.
    // Otherwise MapResult's static method is used, because MapAndDataResult derives from
    // GeoJSONAndDataResult, not from MapResult.
    py::object holder = own ? py::reinterpret_borrow<py::object>(self) : rt::global("MapResult"_n);
    return rt::call_method(holder, "_features_to_geojson", {features});
}

// A container whose constructor calls the base's with version 1 and stores
// arguments under the attributes of the same names, in the order of `stored`,
// and whose `_sub_results` is `sub_results`. `extra` adds further members.
struct Container {
    // The class name under which the container is defined in the module.
    const char* name;
    // The stored _view_type_name class attribute.
    const char* view_type;
    const char* doc;  // the class docstring, or none
    // The constructor's parameters, self excluded. They are moved into __init__, so they are read
    // only before that.
    rt::Params params;
    // The parameter names stored as attributes, in the order they are set.
    std::vector<const char*> stored;
    const char* init_doc;
    // The getter body of _sub_results.
    rt::Body sub_results;
    bool extra_first = false;  // `extra` before `_sub_results`
};

// Resolves every stored name to its argument slot before the class exists. A bad entry thus fails
// at module load, not at first construction.
void define_container(rt::Module& m, Container container, const std::function<void(rt::ClassBody&)>& extra = nullptr) {
    // The slot of each stored argument, found by its name (self is slot 0).
    std::vector<std::pair<py::object, std::size_t>> slots;  // attribute name, argument slot
    for (const char* attribute : container.stored) {
        std::size_t slot = 0;
        // Slot i + 1 skips self. When a name appears twice, the later match wins. For
        // GeometryResult's params (geometry, labels, geometry_type), "labels" gets slot 2.
        for (std::size_t i = 0; i < container.params.size(); ++i) {
            if (container.params[i].name == attribute) slot = i + 1;
        }
        // No matching parameter raises RuntimeError while the module loads.
        if (!slot)
            rt::raise(PyExc_RuntimeError,
                      rt::format_text("%s.__init__ stores '%s', which is not one of its parameters", container.name,
                                      attribute));
        // Attribute names are interned once here and reused on every construction.
        slots.emplace_back(py::reinterpret_borrow<py::object>(rt::interned(attribute)), slot);
    }
    rt::ClassOptions options;
    options.doc = container.doc;
    rt::def_class(
        m, container.name, {m.get("_ViewResult")},
        [&](rt::ClassBody& c) {
            // Each container sets its own view type name, which fills the abstract base property.
            c.attr("_view_type_name", py::str(container.view_type));
            c.method("__init__", std::move(container.params),
                     [slots](const rt::Args& a) {
                         init_view_result(a);
                         // Sets attributes in the order of `stored`, after the base constructor
                         // has set _version.
                         for (const auto& [attribute, slot] : slots) rt::setattr(a[0], attribute, a[slot]);
                         return py::none();
                     })
                .doc(container.init_doc);
            // extra_first puts members such as from_path before _sub_results in the class body.
            // Otherwise they are added after it.
            if (extra && container.extra_first) extra(c);
            c.property("_sub_results", std::move(container.sub_results))
                .returns(rt::subscript(m.get("List"), {m.get("_SubResult")}));
            if (extra && !container.extra_first) extra(c);
        },
        std::move(options));
}

// The docs of the labels, legend and interaction_groups parameters, which are shared by the four
// GeoJSON and map constructors.
const char* const kLabelsLegendGroupsDoc =
    ":param labels: labels to be placed on the map.\n"
    ":param legend: map legend.\n"
    ":param interaction_groups: named groups of features (or their identifiers) that a map interaction can\n"
    "    refer to. ::version(v13.2.0)";

}  // namespace

// Defines every container class on the module. _ViewResult, _SubResult and the typing names are
// read with m.get, so they must already be defined.
void define_containers(rt::Module& m) {
    py::object str = rt::builtins().str;
    py::object dict_t = rt::builtins().dict;
    py::object view_result = m.get("_ViewResult");
    py::object sub_results_type = rt::subscript(m.get("List"), {m.get("_SubResult")});
    py::object data_group = m.get("DataGroup");
    py::object objects = m.get("TransformableObject");
    // Geometry accepts one TransformableObject, a list of them, or a File.
    py::object geometry_type =
        rt::subscript(m.get("Union"), {objects, rt::subscript(m.get("List"), {objects}), m.get("File")});
    py::object labels_type = rt::subscript(m.get("List"), {m.get("Label")});
    py::object path_type =
        rt::subscript(m.get("Union"), {str, rt::builtins().bytes, rt::getattr(m.get("os"), "PathLike"_n)});
    auto data_param = [&] { return rt::arg("data").annot(data_group); };
    // Makes an `extra` callback that adds a from_path class method. It captures path_type by
    // reference, so it may only run while define_containers does, which holds here since
    // define_container calls it at once.
    auto from_path = [&](const char* keyword, const char* doc, const char* returns) {
        return [&, keyword, doc, returns](rt::ClassBody& c) {
            c.class_method("from_path", {rt::arg("file_path").annot(path_type)},
                           [keyword](const rt::Args& a) {
                               // a[0] is the class the method was called on and a[1] the file
                               // path, so a subclass gets an instance of itself. With no keyword
                               // the File is passed by position, otherwise under that keyword.
                               py::object file = rt::call_method(rt::global("File"_n), "from_path", {a[1]});
                               if (!keyword) return rt::call(a[0], {file});
                               py::dict keywords = new_dict();
                               put(keywords, keyword, file);
                               return apply(a[0], py::tuple(), keywords);
                           })
                .doc(doc)
                .returns(py::str(returns));
        };
    };

    // ---------------------------------------------------------------- geometry, data, image

    const char* const geometry_doc =
        ":param geometry: TransformableObject(s) that contain the geometric objects, or a geometry file such as\n"
        "    glTF/GLB version 2.0.\n";
    const char* const geometry_type_doc =
        ":param geometry_type: type of loader that renders the geometry (\"gltf\", \"3dm\"). ::version(v14.4.0)";
    // The constructor stores geometry, geometry_type and labels. geometry_type is keyword-only and
    // defaults to "gltf".
    define_container(
        m, {"GeometryResult", "geometry",
            "Container with the results that should be visualized in a GeometryView: three-dimensional geometry\n"
            "object(s) with optional text labels.\n\n"
            "An object is enabled for interaction by naming it through its `identifier` argument, or in a glTF/GLB\n"
            "file through the \"name\" key of a node. When no object of the result has a name, all get default\n"
            "names; objects of equal name get a number appended to make the names unique.\n\n"
            "`geometry_type` lets the view render a geometry file given by path, by URL or made at run time; the\n"
            "supported types are \"gltf\" and \"3dm\".\n\n"
            "Examples::\n\n"
            "    GeometryResult(SquareBeam(1, 1, 10))\n"
            "    GeometryResult([beam, column])\n"
            "    GeometryResult(File.from_path('model.glb'), geometry_type='gltf')\n"
            "    GeometryResult(File.from_url('https://example.com/model.glb'), geometry_type='gltf')\n\n"
            "    glb = File()\n"
            "    with glb.open_binary() as stream:\n"
            "        scene.export(stream, file_type='glb')\n"
            "    GeometryResult(glb)",
            {rt::arg("geometry").annot(geometry_type), rt::arg("labels", py::none()).annot(labels_type),
             rt::kwonly("geometry_type", py::str("gltf")).annot(str).as_str()},
            {"geometry", "geometry_type", "labels"},
            (std::string(geometry_doc) + ":param labels: text labels that give additional information.\n" +
             geometry_type_doc)
                .c_str(),
            [](const rt::Args& a) { return py::object(one(geometry_sub_result(a[0]))); }});

    // Like GeometryResult with a required data argument. The sub-results are geometry first, then
    // data.
    define_container(
        m, {"GeometryAndDataResult", "geometry_and_data",
            "Container with the results that should be visualized in a GeometryAndDataView: three-dimensional\n"
            "geometry object(s) with optional text labels, and data. See GeometryResult for examples.",
            {rt::arg("geometry").annot(geometry_type), data_param(), rt::arg("labels", py::none()).annot(labels_type),
             rt::kwonly("geometry_type", py::str("gltf")).annot(str).as_str()},
            {"geometry", "geometry_type", "labels", "data"},
            (std::string(geometry_doc) + ":param data: the result data.\n"
                                         ":param labels: text labels that give additional information.\n" +
             geometry_type_doc)
                .c_str(),
            [](const rt::Args& a) {
                return py::object(
                    two(geometry_sub_result(a[0]), data_sub_result(rt::getattr(a[0], "data"_n))));
            }});

    // The only parameter is data, and the only sub-result is one data part.
    define_container(
        m, {"DataResult", "data",
            "Container with the data that should be shown in a DataView, nested up to three levels deep.",
            {data_param()}, {"data"}, ":param data: the result data.",
            [](const rt::Args& a) { return py::object(one(data_sub_result(rt::getattr(a[0], "data"_n)))); }});

    py::object image_type = rt::subscript(m.get("Union"), {m.get("StringIO"), m.get("BytesIO"), m.get("File")});
    // No class docstring is given, so the documentation is on __init__. from_path passes the File
    // by position as image.
    define_container(
        m, {"ImageResult", "image", nullptr, {rt::arg("image").annot(image_type)}, {"image"},
            "::version(v13.7.0)\n\n"
            "Image to be shown in an ImageView, of type 'svg', 'jpeg', 'png' or 'gif'.\n\n"
            ":param image: the image file.",
            [](const rt::Args& a) { return py::object(one(image_sub_result(a[0]))); }},
        from_path(nullptr, "Builds the image result from a file path.", "ImageResult"));

    // The image comes first and the data second, with no from_path.
    define_container(
        m, {"ImageAndDataResult", "image_and_data", nullptr, {rt::arg("image").annot(image_type), data_param()},
            {"image", "data"},
            "::version(v13.7.0)\n\n"
            "Image and result data to be shown in an ImageAndDataView; the image of type 'svg', 'jpeg', 'png' or\n"
            "'gif'.\n\n"
            ":param image: the image file.\n"
            ":param data: the result data.",
            [](const rt::Args& a) {
                return py::object(two(image_sub_result(a[0]), data_sub_result(rt::getattr(a[0], "data"_n))));
            }});

    // ---------------------------------------------------------------- GeoJSON and maps

    py::object map_labels = rt::subscript(m.get("List"), {m.get("MapLabel")});
    // Used as the annotation of the legend parameter of all four GeoJSON and map constructors.
    py::object legend = m.get("MapLegend");
    py::object groups = rt::subscript(
        m.get("Dict"),
        {str, rt::subscript(m.get("Sequence"),
                            {rt::subscript(m.get("Union"), {rt::builtins().int_, str, m.get("MapFeature")})})});
    py::object features_type = rt::subscript(m.get("List"), {m.get("MapFeature")});
    // Adds the geojson property with the checking getter and the given setter.
    auto geojson_property = [&](rt::ClassBody& c, rt::Body setter) {
        c.property("geojson", stored_geojson, rt::arg("value").annot(dict_t).as_dict(),
                   std::move(setter))
            .returns(dict_t);
    };
    // Setting features also recomputes _geojson from them, so the two attributes stay consistent.
    // own is passed through to convert_features.
    auto features_property = [&](rt::ClassBody& c, bool own) {
        c.property(
             "features", [](const rt::Args& a) { return rt::getattr(a[0], "_features"_n); }, rt::arg("value"),
             [own](const rt::Args& a) {
                 rt::setattr(a[0], "_features"_n, a[1]);
                 rt::setattr(a[0], "_geojson"_n, convert_features(a[0], a[1], own));
                 return py::none();
             })
            .returns(features_type);
    };

    rt::def_class(
        m, "GeoJSONResult", {view_result},
        "Container with the GeoJSON data that should be visualized in a GeoJSONView, optionally with a legend\n"
        "and map labels.\n\n"
        "The map viewer styles features by these properties: \"icon\" (geometry type 'Point' only; default\n"
        "\"pin\"; the icon names of MapPoint), \"marker-color\" (the colour of a marker), \"description\" (text\n"
        "shown when the item is clicked), \"stroke\" (the colour of a line, also as part of a polygon, polyline\n"
        "or multigeometry) and \"fill\" (the colour of a polygon's interior). Colours are written in short form\n"
        "\"#ace\" or long form \"#aaccee\", with the \"#\" prefix, and read as in CSS.\n\n"
        "The identifiers used by map interactions are given by an \"id\" member of a feature of the\n"
        "FeatureCollection.",
        [&](rt::ClassBody& c) {
            // "geojson" fills the abstract _view_type_name.
            c.attr("_view_type_name", py::str("geojson"));
            c.method("__init__",
                     {rt::arg("geojson").annot(dict_t).as_dict(), rt::arg("labels", py::none()).annot(map_labels),
                      rt::arg("legend", py::none()).annot(legend),
                      rt::kwonly("interaction_groups", py::none()).annot(groups)},
                     [](const rt::Args& a) {
                         // Stores the argument into _geojson directly, bypassing the property
                         // setter.
                         init_view_result(a);
                         rt::setattr(a[0], "_geojson"_n, a[1]);
                         rt::setattr(a[0], "labels"_n, a[2]);
                         rt::setattr(a[0], "legend"_n, a[3]);
                         rt::setattr(a[0], "interaction_groups"_n, a[4]);
                         return py::none();
                     })
                .doc((std::string(":param geojson: GeoJSON dictionary.\n") + kLabelsLegendGroupsDoc).c_str());
            // The plain setter store_geojson lets app code replace the dict after construction.
            geojson_property(c, store_geojson);
            // The _sub_results getter builds one new GeoJSON sub-result from the current
            // attributes on each read.
            c.property("_sub_results", [](const rt::Args& a) {
                 return py::object(one(geojson_sub_result(a[0])));
             }).returns(sub_results_type);
        });

    rt::def_class(
        m, "GeoJSONAndDataResult", {view_result},
        "Container with the GeoJSON data and result data that should be visualized in a GeoJSONAndDataView,\n"
        "optionally with a legend and map labels.",
        [&](rt::ClassBody& c) {
            // "geojson_and_data" fills the abstract _view_type_name.
            c.attr("_view_type_name", py::str("geojson_and_data"));
            c.method("__init__",
                     {rt::arg("geojson").annot(dict_t).as_dict(), rt::arg("data").annot(data_group),
                      rt::arg("labels", py::none()).annot(map_labels), rt::arg("legend", py::none()).annot(legend),
                      rt::kwonly("interaction_groups", py::none()).annot(groups)},
                     [](const rt::Args& a) {
                         // Argument positions are geojson 1, data 2, labels 3, legend 4 and
                         // interaction_groups 5.
                         init_view_result(a);
                         rt::setattr(a[0], "_geojson"_n, a[1]);
                         rt::setattr(a[0], "data"_n, a[2]);
                         rt::setattr(a[0], "labels"_n, a[3]);
                         rt::setattr(a[0], "legend"_n, a[4]);
                         rt::setattr(a[0], "interaction_groups"_n, a[5]);
                         return py::none();
                     })
                .doc((std::string(":param geojson: GeoJSON dictionary.\n:param data: the result data.\n") +
                      kLabelsLegendGroupsDoc)
                         .c_str());
            geojson_property(c, store_geojson);
            c.property("_sub_results", [](const rt::Args& a) {
                 return py::object(
                     two(geojson_sub_result(a[0]), data_sub_result(rt::getattr(a[0], "data"_n))));
             }).returns(sub_results_type);
        });

    // MapResult inherits the GeoJSON storage and _sub_results, and stores its features converted
    // into _geojson.
    rt::def_class(
        m, "MapResult", {m.get("GeoJSONResult")},
        "Container with the map data that should be visualized in a MapView, optionally with a legend and map\n"
        "labels.\n\n"
        "Example::\n\n"
        "    MapResult([MapPoint(52.0, 4.0), MapPolygon(points)], legend=MapLegend([(Color(0, 0, 255), 'Area')]))",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::arg("features").annot(features_type), rt::arg("labels", py::none()).annot(map_labels),
                      rt::arg("legend", py::none()).annot(legend),
                      rt::kwonly("interaction_groups", py::none()).annot(groups)},
                     [](const rt::Args& a) {
                         // The features are converted before the base constructor runs, because
                         // that constructor stores the resulting collection as _geojson. _features
                         // is set afterwards.
                         py::object collection = convert_features(a[0], a[1], true);
                         py::dict keywords = new_dict();
                         put(keywords, "interaction_groups"_n, a[4]);
                         call_super(a, "__init__", py::make_tuple(collection, a[2], a[3]), keywords);
                         rt::setattr(a[0], "_features"_n, a[1]);
                         return py::none();
                     })
                .doc((std::string(":param features: the map objects.\n") + kLabelsLegendGroupsDoc).c_str());
            features_property(c, true);
            // The geojson setter is rt::not_implemented, so a map result's GeoJSON is changed
            // through features.
            geojson_property(c, rt::not_implemented);
            // Static, so MapAndDataResult can call it on MapResult without an instance.
            c.static_method("_features_to_geojson", {rt::arg("features")},
                            [](const rt::Args& a) { return features_to_geojson(a[0]); })
                .returns(dict_t);
        });

    rt::def_class(
        m, "MapAndDataResult", {m.get("GeoJSONAndDataResult")},
        "Container with the map data and result data that should be visualized in a MapAndDataView, optionally\n"
        "with a legend and map labels.",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::arg("features").annot(features_type), rt::arg("data").annot(data_group),
                      rt::arg("labels", py::none()).annot(map_labels), rt::arg("legend", py::none()).annot(legend),
                      rt::kwonly("interaction_groups", py::none()).annot(groups)},
                     [](const rt::Args& a) {
                         // own is false, because MapAndDataResult has no _features_to_geojson of
                         // its own.
                         py::object collection = convert_features(a[0], a[1], false);
                         py::dict keywords = new_dict();
                         put(keywords, "interaction_groups"_n, a[5]);
                         // Passes the collection, data, labels and legend to
                         // GeoJSONAndDataResult's constructor by position, and interaction_groups
                         // by keyword.
                         call_super(a, "__init__", py::make_tuple(collection, a[2], a[3], a[4]), keywords);
                         rt::setattr(a[0], "_features"_n, a[1]);
                         return py::none();
                     })
                .doc((std::string(":param features: the map objects.\n:param data: the result data.\n") +
                      kLabelsLegendGroupsDoc)
                         .c_str());
            // Assigning features also goes through MapResult's conversion.
            features_property(c, false);
            geojson_property(c, rt::not_implemented);
        });

    // ---------------------------------------------------------------- web, Plotly, PDF, IFC

    py::object html_type = rt::subscript(m.get("Union"), {m.get("StringIO"), m.get("File"), str});
    const std::string web_doc =
        "There are two options, which should not be used together: `url` serves an address and takes\n"
        "precedence if both are defined; `html` serves a single HTML page.";
    // Both arguments are keyword-only and default to None. The trailing true sets extra_first, so
    // from_path comes before _sub_results.
    Container web{"WebResult", "web", nullptr,
                  {rt::kwonly("html", py::none()).annot(html_type), rt::kwonly("url", py::none()).annot(str).as_str()},
                  {"html", "url"}, ":param html: HTML formatted content.\n:param url: Direct URL.",
                  [](const rt::Args& a) { return py::object(one(web_sub_result(a[0]))); }, true};
    std::string web_class_doc = "Container with the data that should be visualized in a WebView.\n\n" + web_doc;
    // web.doc points into web_class_doc, which lives until define_containers returns, past the
    // define_container call.
    web.doc = web_class_doc.c_str();
    define_container(m, std::move(web),
                     from_path("html", "Creates the WebResult from a path to an HTML file.", "WebResult"));

    std::string web_and_data_doc =
        "Container with the web content and result data that should be visualized in a WebAndDataView.\n\n" +
        web_doc;
    // Unlike WebResult, this container gets no from_path method.
    define_container(
        m, {"WebAndDataResult", "web_and_data", web_and_data_doc.c_str(),
            {rt::kwonly("html", py::none()).annot(html_type), rt::kwonly("url", py::none()).annot(str).as_str(),
             rt::kwonly("data", py::none()).annot(data_group)},
            {"html", "url", "data"},
            ":param html: HTML formatted content.\n:param url: Direct URL.\n:param data: Result data.",
            [](const rt::Args& a) {
                // A web-and-data payload always has a data part.
                py::object data = rt::getattr(a[0], "data"_n);
                // None, the default, or an empty DataGroup is replaced by a new DataGroup(), so a
                // data sub-result is always built.
                if (!rt::truthy(data)) data = rt::call(rt::global("DataGroup"_n));
                return py::object(two(web_sub_result(a[0]), data_sub_result(data)));
            }});

    // The figure may be a JSON string or a dict. It is stored as given.
    py::object figure_type = rt::subscript(m.get("Union"), {str, dict_t});
    const char* const figure_doc = ":param figure: Plotly figure in str (json) or dict format.";
    define_container(
        m, {"PlotlyResult", "plotly",
            "Plotly figure to be visualized in a PlotlyView. The figure is given as a JSON string or as a dictionary.",
            {rt::arg("figure").annot(figure_type)}, {"figure"}, figure_doc,
            [](const rt::Args& a) { return py::object(one(plotly_sub_result(a[0]))); }});
    define_container(
        m, {"PlotlyAndDataResult", "plotly_and_data",
            "Plotly figure and result data to be visualized in a PlotlyAndDataView.",
            {rt::arg("figure").annot(figure_type), data_param()}, {"figure", "data"},
            (std::string(figure_doc) + "\n:param data: Result data.").c_str(),
            [](const rt::Args& a) {
                return py::object(two(plotly_sub_result(a[0]), data_sub_result(rt::getattr(a[0], "data"_n))));
            }});

    // file and url are both keyword-only, default to None, and are both passed on by keyword.
    // from_path gives the File as file.
    define_container(
        m, {"PDFResult", "pdf", nullptr,
            {rt::kwonly("file", py::none()).annot(m.get("File")), rt::kwonly("url", py::none()).annot(str).as_str()},
            {"file", "url"},
            "PDF document to be visualized in a PDFView, given as a File or as a URL (direct sharing). If both are\n"
            "defined, url takes precedence. With a URL the hosting site must allow direct access (CORS headers),\n"
            "otherwise the document does not show; a File made from the URL, which is downloaded first (indirect\n"
            "sharing), can be given instead.\n\n"
            ":param file: PDF document to view.\n"
            ":param url: Direct URL.",
            [](const rt::Args& a) {
                py::dict keywords = new_dict();
                put(keywords, "file"_n, rt::getattr(a[0], "file"_n));
                put(keywords, "url"_n, rt::getattr(a[0], "url"_n));
                return py::object(one(apply(rt::global("_PDFSubResult"_n), py::tuple(), keywords)));
            },
            true},
        from_path("file", "Create the PDFResult from a path to the PDF file.", "PDFResult"));

    // The model may be a File or a FileResource, stored as given.
    py::object ifc_type = rt::subscript(m.get("Union"), {m.get("File"), m.get("FileResource")});
    define_container(
        m, {"IFCResult", "ifc",
            "::version(v14.6.0)\n\n"
            "IFC to be visualized in an IFCView. The model comes from a File made from a path or a URL, or, for\n"
            "better performance, directly from the value of a file field (a FileResource). **(new in v14.6.1)**",
            {rt::arg("ifc").annot(ifc_type)}, {"ifc"}, ":param ifc: IFC geometry file.",
            [](const rt::Args& a) { return py::object(one(ifc_sub_result(a[0]))); }});
    // The IFC model comes first and the data second.
    define_container(
        m, {"IFCAndDataResult", "ifc_and_data",
            "::version(v14.6.0)\n\nIFC model and result data to be visualized in an IFCAndDataView; see IFCResult.",
            {rt::arg("ifc").annot(ifc_type), data_param()}, {"ifc", "data"},
            ":param ifc: IFC geometry file.\n:param data: Result data.",
            [](const rt::Args& a) {
                return py::object(two(ifc_sub_result(a[0]), data_sub_result(rt::getattr(a[0], "data"_n))));
            }});
}

}  // namespace brivet::views
