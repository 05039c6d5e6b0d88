// The view-result containers that view methods return: geometry, data, image,
// GeoJSON and map, web, Plotly, PDF and IFC results, alone or with data. Each
// keeps what app code gave it and builds new sub-results from it at every
// read of `_sub_results`.
#include "definitions.hpp"

namespace brivet::views {

namespace {

// Resolves the class through global() on every call, so the sub-result class is found by name each
// time rather than held from load. It passes the tuple as positional arguments. An empty keywords
// handle is sent as a null dict, which calls the class with positional arguments only.
py::object sub_result(const char* class_name, py::handle positional, py::handle keywords = {}) {
    return rt::steal(PyObject_Call(global(class_name).ptr(), positional.ptr(), keywords ? keywords.ptr() : nullptr));
}

// Builds a new list on each call, so every read of a `_sub_results` property gets its own list,
// never one shared with the instance.
py::list one(py::object item) {
    py::list out;
    out.append(item);
    return out;
}

// Keeps the order given. Every "and data" container passes its view sub-result first and the data
// sub-result second.
py::list two(py::object first, py::object second) {
    py::list out;
    out.append(first);
    out.append(second);
    return out;
}

// Passes the data through unchecked as the only positional argument. For DataResult and the other
// containers whose data is required, this can still be whatever `__init__` stored.
py::object data_sub_result(py::handle data) { return sub_result("_DataSubResult", py::make_tuple(data)); }

// A File of a text or byte stream's whole content; any other value as it is.
py::object image_file(py::handle image) {
    // Only StringIO and BytesIO are converted. getvalue() returns the buffer's whole content
    // whatever the current stream position, so a stream already read to its end still gives all
    // its bytes or text. Because this runs at each `_sub_results` read, each read makes a new
    // File.
    if (is_instance(image, global("StringIO")) || is_instance(image, global("BytesIO")))
        return rt::call_method(global("File"), "from_data", {rt::call_method(image, "getvalue")});
    // A File, or any other value, is returned as the same object with a new reference.
    return py::reinterpret_borrow<py::object>(image);
}

// A File of HTML given as a text stream or as text; any other value as it is.
py::object html_file(py::handle html) {
    // Checks StringIO first and plain str next, both through File.from_data. A BytesIO is not
    // handled here and falls through unchanged.
    if (is_instance(html, global("StringIO")))
        return rt::call_method(global("File"), "from_data", {rt::call_method(html, "getvalue")});
    // PyUnicode_Check also accepts str subclasses, so any text value becomes a File of that text.
    if (PyUnicode_Check(html.ptr())) return rt::call_method(global("File"), "from_data", {html});
    return py::reinterpret_borrow<py::object>(html);
}

// Reads the stored attributes at call time, so a later assignment to `geometry`, `labels` or
// `geometry_type` shows in the next `_sub_results`. Geometry and labels go positionally in that
// order, and geometry_type goes by keyword.
py::object geometry_sub_result(py::handle self) {
    py::dict keywords = new_dict();
    put(keywords, "geometry_type", get(self, "geometry_type"));
    return sub_result("_GeometrySubResult", py::make_tuple(get(self, "geometry"), get(self, "labels")), keywords);
}

// The image is converted by image_file on each read. The second positional argument is always
// None.
py::object image_sub_result(py::handle self) {
    return sub_result("_ImageSubResult", py::make_tuple(image_file(get(self, "image")), py::none()));
}

// Reads `_geojson` directly rather than through the `geojson` property, so the stored value is not
// type-checked here. The four values go positionally in the order geojson, labels, legend,
// interaction_groups.
py::object geojson_sub_result(py::handle self) {
    return sub_result("_GeoJSONSubResult", py::make_tuple(get(self, "_geojson"), get(self, "labels"),
                                                          get(self, "legend"), get(self, "interaction_groups")));
}

// Passes nothing positionally. Both values go by keyword, and `html` is converted by html_file on
// each read while `url` is passed as stored.
py::object web_sub_result(py::handle self) {
    py::dict keywords = new_dict();
    put(keywords, "html", html_file(get(self, "html")));
    put(keywords, "url", get(self, "url"));
    return sub_result("_WebSubResult", py::tuple(), keywords);
}

// Serves as the body of a class method, so a[0] is the class and a[1] the path. The class is
// called with the File as the named keyword only, which matters because `html` and `file` are
// keyword-only in the `__init__` methods that use this. Calling through a[0] also means a
// subclass's from_path builds the subclass.
py::object from_path_keyword(const rt::Args& a, const char* keyword) {
    py::object file = rt::call_method(global("File"), "from_path", {a[1]});
    py::dict keywords = new_dict();
    put(keywords, keyword, file);
    return rt::steal(PyObject_Call(a[0].ptr(), py::tuple().ptr(), keywords.ptr()));
}

// The GeoJSON getter: the stored dict (or None).
py::object stored_geojson(const rt::Args& a) {
    // Accepts None or an exact dict; a dict subclass is refused with a TypeError naming the
    // value's type. The value is returned as stored.
    py::object value = get(a[0], "_geojson");
    if (!value.is_none() && !PyDict_CheckExact(value.ptr()))
        rt::raise(PyExc_TypeError, text("Expected dict, got %s", Py_TYPE(value.ptr())->tp_name));
    return value;
}

py::object store_geojson(const rt::Args& a) {
    // Checks the value before storing it, so a failed assignment leaves the old `_geojson` in
    // place. Only `_geojson` changes; no features are touched.
    rt::check_exact(a[1], dict_type(), "value");
    set(a[0], "_geojson", a[1]);
    return py::none();
}

[[noreturn]] py::object refuse_geojson(const rt::Args& a) {
    // Runs the exact-dict check first, so a value of the wrong type raises the type refusal and a
    // dict raises NotImplementedError. In both cases nothing is stored, which leaves map results
    // with `geojson` derived only from `features`.
    rt::check_exact(a[1], dict_type(), "value");
    rt::raise(PyExc_NotImplementedError);
}

// Takes each feature's `_geojson` attribute in iteration order. For example, two features give
// {"type": "FeatureCollection", "features": [first._geojson, second._geojson]}. No features give
// an empty "features" list, and a non-iterable `features` raises while iterating.
py::object features_to_geojson(py::handle features) {
    py::list converted;
    for (py::handle feature : features) converted.append(get(feature, "_geojson"));
    py::dict out = new_dict();
    put(out, "type", rt::interned("FeatureCollection"));
    put(out, "features", converted);
    return out;
}

// The conversion of a map result: its own for MapResult (a subclass's when it
// has one), MapResult's for MapAndDataResult.
py::object convert_features(py::handle self, py::handle features, bool own) {
    // With own set, the lookup goes through the instance, so a subclass that redefines the static
    // `_features_to_geojson` is used. Otherwise the method is taken from the current `MapResult`
    // global, because MapAndDataResult does not inherit from MapResult and has no such method of
    // its own.
    py::object holder = own ? py::reinterpret_borrow<py::object>(self) : global("MapResult");
    return rt::call_method(holder, "_features_to_geojson", {features});
}

// Appended to the `__init__` docs of all four GeoJSON and map containers, after their own leading
// parameter lines.
const char* const kLabelsLegendGroupsDoc =
    ":param labels: labels to be placed on the map.\n"
    ":param legend: map legend.\n"
    ":param interaction_groups: named groups of features (or their identifiers) that a map interaction can\n"
    "    refer to. ::version(v13.2.0)";

}  // namespace

// Looks up each base, annotation and sibling class through m.get when its line runs, so those
// names must already be bound in the module. MapResult and MapAndDataResult take GeoJSONResult and
// GeoJSONAndDataResult as bases by that lookup, which is why they are defined after them here.
void define_containers(rt::Module& m) {
    py::object str = str_type();
    py::object view_result = m.get("_ViewResult");
    // The annotation of every `_sub_results` property: a list of the module's `_SubResult`.
    py::object sub_results_type = of("List", m.get("_SubResult"));
    py::object data_group = m.get("DataGroup");
    py::object objects = m.get("TransformableObject");
    // Geometry may be one TransformableObject, a list of them, or a File. This is used as an
    // annotation only and is not enforced by the bodies below.
    py::object geometry_type = of("Union", {objects, of("List", objects), m.get("File")});
    py::object labels_type = of("List", m.get("Label"));
    // Annotation of every from_path argument: str, bytes or an os.PathLike. The value is handed to
    // File.from_path as given.
    py::object path_type = of("Union", {str, builtin_type(&PyBytes_Type), get(m.get("os"), "PathLike")});

    // ---------------------------------------------------------------- geometry, data, image

    rt::def_class(
        m, "GeometryResult", {view_result},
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
        [&](rt::ClassBody& c) {
            // Each concrete container sets its own `_view_type_name` class attribute. The two map
            // classes set none and inherit theirs from their GeoJSON bases.
            c.attr("_view_type_name", py::str("geometry"));
            // Argument slots follow the declared order after self: a[1] geometry, a[2] labels,
            // a[3] the keyword-only geometry_type, which defaults to "gltf".
            c.method("__init__",
                     {rt::arg("geometry").annot(geometry_type), rt::arg("labels", py::none()).annot(labels_type),
                      rt::kwonly("geometry_type", py::str("gltf")).annot(str).as_str()},
                     [](const rt::Args& a) {
                         // Runs the shared view-result setup before any attribute is written.
                         init_view_result(a);
                         set(a[0], "geometry", a[1]);
                         set(a[0], "geometry_type", a[3]);
                         set(a[0], "labels", a[2]);
                         return py::none();
                     })
                .doc(":param geometry: TransformableObject(s) that contain the geometric objects, or a geometry\n"
                     "    file such as glTF/GLB version 2.0.\n"
                     ":param labels: text labels that give additional information.\n"
                     ":param geometry_type: type of loader that renders the geometry (\"gltf\", \"3dm\").\n"
                     "    ::version(v14.4.0)");
            // Computed at every read, never cached, so it always reflects the current attributes.
            def_property(c, "_sub_results", [](const rt::Args& a) { return py::object(one(geometry_sub_result(a[0]))); },
                         sub_results_type);
        });

    rt::def_class(
        m, "GeometryAndDataResult", {view_result},
        "Container with the results that should be visualized in a GeometryAndDataView: three-dimensional\n"
        "geometry object(s) with optional text labels, and data. See GeometryResult for examples.",
        [&](rt::ClassBody& c) {
            c.attr("_view_type_name", py::str("geometry_and_data"));
            // Slots are a[1] geometry, a[2] data, a[3] labels, a[4] geometry_type, so data sits
            // before labels in the positional order.
            c.method("__init__",
                     {rt::arg("geometry").annot(geometry_type), rt::arg("data").annot(data_group),
                      rt::arg("labels", py::none()).annot(labels_type),
                      rt::kwonly("geometry_type", py::str("gltf")).annot(str).as_str()},
                     [](const rt::Args& a) {
                         init_view_result(a);
                         set(a[0], "geometry", a[1]);
                         set(a[0], "geometry_type", a[4]);
                         set(a[0], "labels", a[3]);
                         set(a[0], "data", a[2]);
                         return py::none();
                     })
                .doc(":param geometry: TransformableObject(s) that contain the geometric objects, or a geometry\n"
                     "    file such as glTF/GLB version 2.0.\n"
                     ":param data: the result data.\n"
                     ":param labels: text labels that give additional information.\n"
                     ":param geometry_type: type of loader that renders the geometry (\"gltf\", \"3dm\").\n"
                     "    ::version(v14.4.0)");
            def_property(
                c, "_sub_results",
                [](const rt::Args& a) {
                    // Lists the geometry sub-result first, then the data sub-result.
                    return py::object(two(geometry_sub_result(a[0]), data_sub_result(get(a[0], "data"))));
                },
                sub_results_type);
        });

    rt::def_class(m, "DataResult", {view_result},
                  "Container with the data that should be shown in a DataView, nested up to three levels deep.",
                  [&](rt::ClassBody& c) {
                      c.attr("_view_type_name", py::str("data"));
                      // a[1] is the only argument; it is stored as `data` without a type check.
                      c.method("__init__", {rt::arg("data").annot(data_group)},
                               [](const rt::Args& a) {
                                   init_view_result(a);
                                   set(a[0], "data", a[1]);
                                   return py::none();
                               })
                          .doc(":param data: the result data.");
                      // Yields a single data sub-result built from the current `data` attribute.
                      def_property(
                          c, "_sub_results",
                          [](const rt::Args& a) { return py::object(one(data_sub_result(get(a[0], "data")))); },
                          sub_results_type);
                  });

    // Accepts a text stream, a byte stream or a File. The streams are converted to a File only
    // when sub-results are read.
    py::object image_type = of("Union", {m.get("StringIO"), m.get("BytesIO"), m.get("File")});
    // Carries its description on the `__init__` doc rather than on the class.
    rt::def_class(m, "ImageResult", {view_result}, [&](rt::ClassBody& c) {
        c.attr("_view_type_name", py::str("image"));
        c.method("__init__", {rt::arg("image").annot(image_type)},
                 [](const rt::Args& a) {
                     init_view_result(a);
                     set(a[0], "image", a[1]);
                     return py::none();
                 })
            .doc("::version(v13.7.0)\n\n"
                 "Image to be shown in an ImageView, of type 'svg', 'jpeg', 'png' or 'gif'.\n\n"
                 ":param image: the image file.");
        def_property(c, "_sub_results", [](const rt::Args& a) { return py::object(one(image_sub_result(a[0]))); },
                     sub_results_type);
        // A class method, so a[0] is the class being called; the File is passed positionally as
        // `image`.
        c.class_method("from_path", {rt::arg("file_path").annot(path_type)},
                       [](const rt::Args& a) {
                           py::object file = rt::call_method(global("File"), "from_path", {a[1]});
                           return rt::call(a[0], {file});
                       })
            .doc("Builds the image result from a file path.")
            .returns(py::str("ImageResult"));
    }, {});

    rt::def_class(m, "ImageAndDataResult", {view_result}, [&](rt::ClassBody& c) {
        c.attr("_view_type_name", py::str("image_and_data"));
        // a[1] is the image and a[2] the data. Both are stored unchanged.
        c.method("__init__", {rt::arg("image").annot(image_type), rt::arg("data").annot(data_group)},
                 [](const rt::Args& a) {
                     init_view_result(a);
                     set(a[0], "image", a[1]);
                     set(a[0], "data", a[2]);
                     return py::none();
                 })
            .doc("::version(v13.7.0)\n\n"
                 "Image and result data to be shown in an ImageAndDataView; the image of type 'svg', 'jpeg', 'png'\n"
                 "or 'gif'.\n\n"
                 ":param image: the image file.\n"
                 ":param data: the result data.");
        // Converts the image as in ImageResult, then adds the data sub-result second.
        def_property(
            c, "_sub_results",
            [](const rt::Args& a) { return py::object(two(image_sub_result(a[0]), data_sub_result(get(a[0], "data")))); },
            sub_results_type);
    }, {});

    // ---------------------------------------------------------------- GeoJSON and maps

    py::object dict_t = dict_type();
    py::object map_labels = of("List", m.get("MapLabel"));
    py::object legend = m.get("MapLegend");
    // interaction_groups maps a group name to a sequence of ints, strs or MapFeature objects.
    py::object groups = of("Dict", {str, of("Sequence", of("Union", {int_type(), str, m.get("MapFeature")}))});
    py::object features_type = of("List", m.get("MapFeature"));
    // Every GeoJSON and map class shares the same getter, stored_geojson. Only the setter differs:
    // it stores the value for the GeoJSON classes and refuses it for the map classes.
    auto geojson_property = [&](rt::ClassBody& c, rt::Body setter) {
        def_property(c, "geojson", stored_geojson, dict_t, rt::arg("value").annot(dict_t), std::move(setter));
    };
    // The setter stores the new features, then rebuilds `_geojson` from them. This keeps the two
    // attributes in step whenever `features` is assigned after construction. `own` selects whose
    // conversion is used, as in convert_features.
    auto features_property = [&](rt::ClassBody& c, bool own) {
        def_property(
            c, "features", [](const rt::Args& a) { return get(a[0], "_features"); }, features_type, rt::arg("value"),
            [own](const rt::Args& a) {
                set(a[0], "_features", a[1]);
                set(a[0], "_geojson", convert_features(a[0], a[1], own));
                return py::none();
            });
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
            c.attr("_view_type_name", py::str("geojson"));
            // Slots: a[1] geojson, a[2] labels, a[3] legend, a[4] the keyword-only
            // interaction_groups.
            c.method("__init__",
                     {rt::arg("geojson").annot(dict_t), rt::arg("labels", py::none()).annot(map_labels),
                      rt::arg("legend", py::none()).annot(legend),
                      rt::kwonly("interaction_groups", py::none()).annot(groups)},
                     [](const rt::Args& a) {
                         // Checked before init_view_result, so a geojson that is not exactly a
                         // dict raises before anything is set on the instance.
                         rt::check_exact(a[1], dict_type(), "geojson");
                         init_view_result(a);
                         set(a[0], "_geojson", a[1]);
                         set(a[0], "labels", a[2]);
                         set(a[0], "legend", a[3]);
                         set(a[0], "interaction_groups", a[4]);
                         return py::none();
                     })
                .doc((std::string(":param geojson: GeoJSON dictionary.\n") + kLabelsLegendGroupsDoc).c_str());
            // The stored dict can be replaced later through `geojson`, but only with an exact
            // dict.
            geojson_property(c, store_geojson);
            def_property(c, "_sub_results", [](const rt::Args& a) { return py::object(one(geojson_sub_result(a[0]))); },
                         sub_results_type);
        });

    rt::def_class(
        m, "GeoJSONAndDataResult", {view_result},
        "Container with the GeoJSON data and result data that should be visualized in a GeoJSONAndDataView,\n"
        "optionally with a legend and map labels.",
        [&](rt::ClassBody& c) {
            c.attr("_view_type_name", py::str("geojson_and_data"));
            // Slots: a[1] geojson, a[2] data, a[3] labels, a[4] legend, a[5] interaction_groups.
            c.method("__init__",
                     {rt::arg("geojson").annot(dict_t), rt::arg("data").annot(data_group),
                      rt::arg("labels", py::none()).annot(map_labels), rt::arg("legend", py::none()).annot(legend),
                      rt::kwonly("interaction_groups", py::none()).annot(groups)},
                     [](const rt::Args& a) {
                         // As in GeoJSONResult, a wrong geojson type raises before the instance is
                         // touched.
                         rt::check_exact(a[1], dict_type(), "geojson");
                         init_view_result(a);
                         set(a[0], "_geojson", a[1]);
                         set(a[0], "data", a[2]);
                         set(a[0], "labels", a[3]);
                         set(a[0], "legend", a[4]);
                         set(a[0], "interaction_groups", a[5]);
                         return py::none();
                     })
                .doc((std::string(":param geojson: GeoJSON dictionary.\n:param data: the result data.\n") +
                      kLabelsLegendGroupsDoc)
                         .c_str());
            geojson_property(c, store_geojson);
            def_property(
                c, "_sub_results",
                [](const rt::Args& a) {
                    // The GeoJSON sub-result comes first and the data sub-result second, both read
                    // from current attributes.
                    return py::object(two(geojson_sub_result(a[0]), data_sub_result(get(a[0], "data"))));
                },
                sub_results_type);
        });

    // Inherits `_view_type_name` and `_sub_results` from GeoJSONResult. Its `_geojson` is always
    // the collection built from its features.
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
                         // Conversion runs before the base `__init__`, because the base takes the
                         // built collection as its geojson argument and checks that it is exactly
                         // a dict. `_features` is set only after the base succeeds.
                         py::object collection = convert_features(a[0], a[1], true);
                         py::dict keywords = new_dict();
                         put(keywords, "interaction_groups", a[4]);
                         // interaction_groups is keyword-only in the base, so it goes through the
                         // keyword dict. The rest are positional in the order geojson, labels,
                         // legend.
                         call_super(a, "__init__", py::make_tuple(collection, a[2], a[3]), keywords);
                         set(a[0], "_features", a[1]);
                         return py::none();
                     })
                .doc((std::string(":param features: the map objects.\n") + kLabelsLegendGroupsDoc).c_str());
            // Assigning `features` recomputes `_geojson` through the instance's own conversion.
            features_property(c, true);
            // Assigning `geojson` raises, so the collection can only change by assigning
            // `features`. The base `__init__` writes `_geojson` directly and is not affected.
            geojson_property(c, refuse_geojson);
            // Static, so it can be called on the class, as MapAndDataResult does through the
            // MapResult global, or on an instance, as MapResult does.
            c.static_method("_features_to_geojson", {rt::arg("features")},
                            [](const rt::Args& a) { return features_to_geojson(a[0]); })
                .returns(dict_t);
        });

    // Derives from GeoJSONAndDataResult, not MapResult, so it inherits its data handling and
    // sub-results but not the feature conversion.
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
                         // Uses MapResult's conversion, since this class defines none of its own.
                         py::object collection = convert_features(a[0], a[1], false);
                         py::dict keywords = new_dict();
                         put(keywords, "interaction_groups", a[5]);
                         // Passes geojson, data, labels and legend positionally in the base's
                         // order. interaction_groups goes by keyword.
                         call_super(a, "__init__", py::make_tuple(collection, a[2], a[3], a[4]), keywords);
                         set(a[0], "_features", a[1]);
                         return py::none();
                     })
                .doc((std::string(":param features: the map objects.\n:param data: the result data.\n") +
                      kLabelsLegendGroupsDoc)
                         .c_str());
            // With own false, later assignments to `features` also convert through MapResult.
            features_property(c, false);
            geojson_property(c, refuse_geojson);
        });

    // ---------------------------------------------------------------- web, Plotly, PDF, IFC

    py::object html_type = of("Union", {m.get("StringIO"), m.get("File"), str});
    // Shared text appended to both web class docs.
    const char* const web_doc =
        "There are two options, which should not be used together: `url` serves an address and takes\n"
        "precedence if both are defined; `html` serves a single HTML page.";
    rt::def_class(
        m, "WebResult", {view_result}, (std::string("Container with the data that should be visualized in a WebView.\n\n") + web_doc).c_str(),
        [&](rt::ClassBody& c) {
            c.attr("_view_type_name", py::str("web"));
            // Both arguments are keyword-only and default to None, so WebResult() with neither is
            // accepted and stores two Nones.
            c.method("__init__",
                     {rt::kwonly("html", py::none()).annot(html_type), rt::kwonly("url", py::none()).annot(str).as_str()},
                     [](const rt::Args& a) {
                         init_view_result(a);
                         // Stores each argument under the attribute of the same name.
                         store_attributes(a, {"html", "url"});
                         return py::none();
                     })
                .doc(":param html: HTML formatted content.\n:param url: Direct URL.");
            // Wraps the path in a File and passes it as `html`, so `url` stays None.
            c.class_method("from_path", {rt::arg("file_path").annot(path_type)},
                           [](const rt::Args& a) { return from_path_keyword(a, "html"); })
                .doc("Creates the WebResult from a path to an HTML file.")
                .returns(py::str("WebResult"));
            // Yields one web sub-result; html is converted on each read.
            def_property(c, "_sub_results", [](const rt::Args& a) { return py::object(one(web_sub_result(a[0]))); },
                         sub_results_type);
        });

    rt::def_class(
        m, "WebAndDataResult", {view_result},
        (std::string("Container with the web content and result data that should be visualized in a\n"
                     "WebAndDataView.\n\n") +
         web_doc)
            .c_str(),
        [&](rt::ClassBody& c) {
            c.attr("_view_type_name", py::str("web_and_data"));
            // All three arguments are keyword-only and optional, including `data`.
            c.method("__init__",
                     {rt::kwonly("html", py::none()).annot(html_type), rt::kwonly("url", py::none()).annot(str).as_str(),
                      rt::kwonly("data", py::none()).annot(data_group)},
                     [](const rt::Args& a) {
                         init_view_result(a);
                         store_attributes(a, {"html", "url", "data"});
                         return py::none();
                     })
                .doc(":param html: HTML formatted content.\n:param url: Direct URL.\n:param data: Result data.");
            def_property(
                c, "_sub_results",
                [](const rt::Args& a) {
                    // Any falsy data, such as the default None, is replaced by a new empty
                    // DataGroup for this read only. The stored attribute is not changed, so the
                    // data sub-result always receives a group.
                    py::object data = get(a[0], "data");
                    if (!rt::truthy(data)) data = rt::call(global("DataGroup"));
                    return py::object(two(web_sub_result(a[0]), data_sub_result(data)));
                },
                sub_results_type);
        });

    // A figure may be a JSON string or a dict; it is passed to the sub-result unchanged.
    py::object figure_type = of("Union", {str, dict_t});
    // Captures nothing, so it can be copied into both Plotly property bodies below.
    auto plotly_sub_result = [](py::handle self) {
        return sub_result("_PlotlySubResult", py::make_tuple(get(self, "figure")));
    };
    rt::def_class(m, "PlotlyResult", {view_result},
                  "Plotly figure to be visualized in a PlotlyView. The figure is given as a JSON string or as a\n"
                  "dictionary.",
                  [&](rt::ClassBody& c) {
                      c.attr("_view_type_name", py::str("plotly"));
                      // Stores `figure` as given, with no parsing of a string figure.
                      c.method("__init__", {rt::arg("figure").annot(figure_type)},
                               [](const rt::Args& a) {
                                   init_view_result(a);
                                   set(a[0], "figure", a[1]);
                                   return py::none();
                               })
                          .doc(":param figure: Plotly figure in str (json) or dict format.");
                      def_property(
                          c, "_sub_results",
                          [plotly_sub_result](const rt::Args& a) { return py::object(one(plotly_sub_result(a[0]))); },
                          sub_results_type);
                  });

    rt::def_class(m, "PlotlyAndDataResult", {view_result},
                  "Plotly figure and result data to be visualized in a PlotlyAndDataView.",
                  [&](rt::ClassBody& c) {
                      c.attr("_view_type_name", py::str("plotly_and_data"));
                      c.method("__init__", {rt::arg("figure").annot(figure_type), rt::arg("data").annot(data_group)},
                               [](const rt::Args& a) {
                                   init_view_result(a);
                                   // Stores figure and data under their own names, in declared
                                   // order.
                                   store_attributes(a, {"figure", "data"});
                                   return py::none();
                               })
                          .doc(":param figure: Plotly figure in str (json) or dict format.\n"
                               ":param data: Result data.");
                      def_property(
                          c, "_sub_results",
                          [plotly_sub_result](const rt::Args& a) {
                              return py::object(two(plotly_sub_result(a[0]), data_sub_result(get(a[0], "data"))));
                          },
                          sub_results_type);
                  });

    rt::def_class(m, "PDFResult", {view_result}, [&](rt::ClassBody& c) {
        c.attr("_view_type_name", py::str("pdf"));
        // Both arguments are keyword-only and optional. `url` must be text when given.
        c.method("__init__",
                 {rt::kwonly("file", py::none()).annot(m.get("File")), rt::kwonly("url", py::none()).annot(str).as_str()},
                 [](const rt::Args& a) {
                     init_view_result(a);
                     store_attributes(a, {"file", "url"});
                     return py::none();
                 })
            .doc("PDF document to be visualized in a PDFView, given as a File or as a URL (direct sharing). If\n"
                 "both are defined, url takes precedence. With a URL the hosting site must allow direct access\n"
                 "(CORS headers), otherwise the document does not show; a File made from the URL, which is\n"
                 "downloaded first (indirect sharing), can be given instead.\n\n"
                 ":param file: PDF document to view.\n"
                 ":param url: Direct URL.");
        // The File goes in as `file`, so `url` remains None.
        c.class_method("from_path", {rt::arg("file_path").annot(path_type)},
                       [](const rt::Args& a) { return from_path_keyword(a, "file"); })
            .doc("Create the PDFResult from a path to the PDF file.")
            .returns(py::str("PDFResult"));
        def_property(
            c, "_sub_results",
            [](const rt::Args& a) {
                // Passes `file` and `url` by keyword exactly as stored. Neither is converted or
                // checked, and both may be None.
                py::dict keywords = new_dict();
                put(keywords, "file", get(a[0], "file"));
                put(keywords, "url", get(a[0], "url"));
                return py::object(one(sub_result("_PDFSubResult", py::tuple(), keywords)));
            },
            sub_results_type);
    }, {});

    // An IFC model may be a File or a FileResource; either is passed through unchanged.
    py::object ifc_type = of("Union", {m.get("File"), m.get("FileResource")});
    // Captures nothing and is copied into both IFC property bodies. It reads `ifc` at each call.
    auto ifc_sub_result = [](py::handle self) { return sub_result("_IFCSubResult", py::make_tuple(get(self, "ifc"))); };
    rt::def_class(m, "IFCResult", {view_result},
                  "::version(v14.6.0)\n\n"
                  "IFC to be visualized in an IFCView. The model comes from a File made from a path or a URL, or,\n"
                  "for better performance, directly from the value of a file field (a FileResource).\n"
                  "**(new in v14.6.1)**",
                  [&](rt::ClassBody& c) {
                      c.attr("_view_type_name", py::str("ifc"));
                      // a[1] is stored as `ifc` without a type check.
                      c.method("__init__", {rt::arg("ifc").annot(ifc_type)},
                               [](const rt::Args& a) {
                                   init_view_result(a);
                                   set(a[0], "ifc", a[1]);
                                   return py::none();
                               })
                          .doc(":param ifc: IFC geometry file.");
                      def_property(
                          c, "_sub_results",
                          [ifc_sub_result](const rt::Args& a) { return py::object(one(ifc_sub_result(a[0]))); },
                          sub_results_type);
                  });

    rt::def_class(m, "IFCAndDataResult", {view_result},
                  "::version(v14.6.0)\n\n"
                  "IFC model and result data to be visualized in an IFCAndDataView; see IFCResult.",
                  [&](rt::ClassBody& c) {
                      c.attr("_view_type_name", py::str("ifc_and_data"));
                      // a[1] is the model and a[2] the data. Both are stored under their own
                      // names.
                      c.method("__init__", {rt::arg("ifc").annot(ifc_type), rt::arg("data").annot(data_group)},
                               [](const rt::Args& a) {
                                   init_view_result(a);
                                   store_attributes(a, {"ifc", "data"});
                                   return py::none();
                               })
                          .doc(":param ifc: IFC geometry file.\n:param data: Result data.");
                      // The IFC sub-result comes first and the data sub-result second. Unlike
                      // WebAndDataResult, a None data here is passed on unchanged.
                      def_property(
                          c, "_sub_results",
                          [ifc_sub_result](const rt::Args& a) {
                              return py::object(two(ifc_sub_result(a[0]), data_sub_result(get(a[0], "data"))));
                          },
                          sub_results_type);
                  });
}

}  // namespace brivet::views
