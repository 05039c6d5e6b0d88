// Map content: features (points, polylines, lines, polygons) that write
// themselves as GeoJSON Features, links from features to entities, the map
// legend and text labels.
#include "definitions.hpp"

namespace brivet::views {

namespace {

// Icon names accepted without a warning. The list printed in kPointDoc repeats them and has to be
// kept in step by hand.
const char* const kIcons[] = {
    "arrow-down",      "arrow-left",          "arrow-right",          "arrow-up",
    "chevron-down",    "chevron-left",        "chevron-right",        "chevron-up",
    "circle",          "circle-filled",       "cross",                "diamond",
    "diamond-horizontal", "drop",             "exclamation-circle",   "exclamation-circle-filled",
    "message",         "minus",               "minus-circle",         "minus-circle-filled",
    "pin",             "pin-add",             "pin-edit",             "plus",
    "plus-circle",     "plus-circle-filled",  "plus-thick",           "question-circle",
    "question-circle-filled", "square",       "square-filled",        "star",
    "triangle",        "triangle-down",       "triangle-down-filled", "triangle-filled",
    "triangle-left",   "triangle-left-filled", "triangle-right",      "triangle-right-filled",
    "brivet",          "warning",             "warning-filled",       "wye",
};

// An exact str (the entry check made sure of that) among the icon names.
bool is_known_icon(py::handle icon) {
    // Linear scan over all 44 names, returning at the first equal one.
    for (const char* name : kIcons) {
        if (rt::is_text(icon, name)) return true;
    }
    return false;
}

// [p.lon, p.lat]
py::object position(py::handle point) {
    // GeoJSON positions put longitude before latitude, so lon fills slot 0.
    py::object lon = rt::getattr(point, "lon"_n);
    py::object lat = rt::getattr(point, "lat"_n);
    PyObject* pair = PyList_New(2);
    // If the list cannot be allocated, lon and lat are still owned by their objects and are
    // released normally.
    if (!pair) rt::throw_current();
    // PyList_SET_ITEM steals a reference, so release() hands ours over instead of dropping it.
    PyList_SET_ITEM(pair, 0, lon.release().ptr());
    PyList_SET_ITEM(pair, 1, lat.release().ptr());
    return rt::steal(pair);
}

// One position per point, in order; `closed` adds the first point's again.
py::list positions(py::handle points, bool closed) {
    py::list out;
    for (py::handle point : points) out.append(position(point));
    // Closing repeats the first position, as a GeoJSON ring must end where it starts. For example,
    // 3 points give 4 positions, the last equal to the first.
    if (closed) out.append(position(rt::steal(PySequence_GetItem(points.ptr(), 0))));
    return out;
}

// Builds the GeoJSON geometry object {"type": type, "coordinates": coordinates}.
py::dict geometry(py::handle type, py::handle coordinates) {
    py::dict out = new_dict();
    put(out, "type"_n, type);
    put(out, "coordinates"_n, coordinates);
    return out;
}

// cls(**fixed, **extra), refusing a key of `extra` that `fixed` holds as the
// interpreter refuses a repeated keyword argument.
py::object call_with_keywords(py::handle cls, py::dict fixed, py::handle extra) {
    PyObject *found, *value;
    Py_ssize_t pos = 0;
    // PyDict_Next yields borrowed references. The key is held below because the containment check
    // can run code that changes the dicts.
    while (PyDict_Next(extra.ptr(), &pos, &found, &value)) {
        // Held: the key may be a str subclass whose __hash__ or __eq__ runs app code.
        py::object key = rt::borrow(found);
        int repeated = PyDict_Contains(fixed.ptr(), key.ptr());
        if (repeated < 0) rt::throw_current();
        // The message copies the interpreter's own, for example "MapPoint() got multiple values
        // for keyword argument 'lat'", taking the name from cls.__qualname__.
        if (repeated)
            rt::raise(PyExc_TypeError, rt::format_text("%S() got multiple values for keyword argument '%U'",
                                                       rt::getattr(cls, "__qualname__"_n).ptr(), key.ptr()));
    }
    // fixed is modified in place. After the check it holds every fixed and extra keyword and is
    // passed as **kwargs with no positional arguments.
    if (PyDict_Update(fixed.ptr(), extra.ptr()) < 0) rt::throw_current();
    py::tuple no_args;
    return apply(cls, no_args, fixed);
}

// ------------------------------------------------------------ MapFeature

BRIVET_SLOTS(FeatureInit, self, title, description, color, entity_links, identifier);
py::object feature_init(rt::Slots<FeatureInit> a) {
    py::handle self = a[FeatureInit::self];
    rt::setattr(self, "_title"_n, a[FeatureInit::title]);
    rt::setattr(self, "_description"_n, a[FeatureInit::description]);
    rt::setattr(self, "_color"_n, a[FeatureInit::color]);
    // A falsy value (None or an empty sequence) becomes a fresh empty list. Anything else is
    // copied into a new list, so every feature owns its own list.
    rt::setattr(self, "_entity_links"_n,
                rt::truthy(a[FeatureInit::entity_links]) ? to_list(a[FeatureInit::entity_links]) : py::list());
    rt::setattr(self, "_identifier"_n, a[FeatureInit::identifier]);
    return py::none();
}

// Assembles a GeoJSON Feature. The shared properties come first, then the subclass's
// _geojson_properties and _geojson_geometry.
py::object feature_geojson(rt::Self a) {
    py::handle self = a.self();
    py::dict properties = new_dict();
    py::object title = rt::getattr(self, "_title"_n);
    // Only truthy values are written, so an empty title, empty description, or identifier of 0 is
    // left out just like None.
    if (rt::truthy(title)) put(properties, "title"_n, title);
    py::object description = rt::getattr(self, "_description"_n);
    if (rt::truthy(description)) put(properties, "description"_n, description);
    py::object links = rt::getattr(self, "_entity_links"_n);
    if (rt::truthy(links)) {
        py::list serialized;
        // Each link contributes its {"id", "name"} dict from MapEntityLink._serialize.
        for (py::handle link : links) serialized.append(rt::call_method(link, "_serialize"));
        put(properties, "entity-links"_n, serialized);
    }
    py::object own = rt::getattr(self, "_geojson_properties"_n);
    // Subclass properties are merged last, so they replace any key of the same name set above.
    if (PyDict_Update(properties.ptr(), own.ptr()) < 0) rt::throw_current();
    py::object geometry_part = rt::getattr(self, "_geojson_geometry"_n);

    py::dict out = new_dict();
    put(out, "type"_n, "Feature"_n);
    put(out, "properties"_n, properties);
    put(out, "geometry"_n, geometry_part);
    py::object identifier = rt::getattr(self, "_identifier"_n);
    if (rt::truthy(identifier)) put(out, "id"_n, identifier);
    return out;
}

py::object color_hex(py::handle self) { return rt::getattr(rt::getattr(self, "_color"), "hex"_n); }

// ------------------------------------------------------------ MapPoint

BRIVET_SLOTS(PointInit, self, lat, lon, alt, icon, size, kwargs);
py::object point_init(rt::Slots<PointInit> a) {
    py::handle self = a[PointInit::self], icon = a[PointInit::icon], size = a[PointInit::size];
    // MapFeature.__init__ receives only the extra keywords and runs before any MapPoint check. The
    // feature attributes are therefore set even when the size check below raises.
    call_super(a, "__init__", py::tuple(), a[PointInit::kwargs]);
    // An unknown icon only warns and does not raise. A None or empty icon skips the check.
    if (rt::truthy(icon) && !is_known_icon(icon)) {
        rt::warn(
            rt::format_text("'%U' is not a valid icon (see docstring for all available icons). Icon is set to default "
                            "('pin').",
                            icon.ptr()));
    }
    // Any value other than the three exact sizes raises ValueError, including None.
    bool known = rt::contains(
        py::make_tuple("small"_n, "medium"_n, "large"_n), size);
    if (!known) rt::raise(PyExc_ValueError, "Marker size should be one of 'small', 'medium', 'large'");
    rt::setattr(self, "_lat"_n, a[PointInit::lat]);
    rt::setattr(self, "_lon"_n, a[PointInit::lon]);
    rt::setattr(self, "_alt"_n, a[PointInit::alt]);
    rt::setattr(self, "_icon"_n, icon);
    rt::setattr(self, "_size"_n, size);
    return py::none();
}

BRIVET_SLOTS(PointFromGeoPoint, cls, point, icon, size, kwargs);
// Passes the GeoPoint's lat and lon plus icon and size as keywords to cls, so subclasses build
// themselves. alt is not passed and takes its default.
py::object point_from_geo_point(rt::Slots<PointFromGeoPoint> a) {
    py::dict fixed = new_dict();
    put(fixed, "lat"_n, rt::getattr(a[PointFromGeoPoint::point], "lat"_n));
    put(fixed, "lon"_n, rt::getattr(a[PointFromGeoPoint::point], "lon"_n));
    put(fixed, "icon"_n, a[PointFromGeoPoint::icon]);
    put(fixed, "size"_n, a[PointFromGeoPoint::size]);
    // A 'lat', 'lon', 'icon' or 'size' key in kwargs raises TypeError instead of overriding the
    // GeoPoint's values.
    return call_with_keywords(a[PointFromGeoPoint::cls], fixed, a[PointFromGeoPoint::kwargs]);
}

// MapPoint.from_geo_point(point) of the module's MapPoint, for every point of a shape.
py::list map_points(py::handle geo_points) {
    // The MapPoint global is looked up on each call, so the result is always MapPoint instances,
    // whatever class called the outer factory.
    py::object from_geo_point = rt::getattr(rt::global("MapPoint"_n), "from_geo_point"_n);
    py::list out;
    for (py::handle point : geo_points) out.append(rt::call(from_geo_point, {point}));
    return out;
}

// ------------------------------------------------------------ MapPolyline, MapLine, MapPolygon

BRIVET_SLOTS(PolylineInit, self, points, kwargs);
py::object polyline_init(rt::Slots<PolylineInit> a) {
    call_super(a, "__init__", py::tuple(), a[PolylineInit::kwargs]);
    // points is the varargs tuple, hence the tuple size macro. Fewer than two points raise
    // ValueError after the base initializer has already run.
    if (PyTuple_GET_SIZE(a[PolylineInit::points].ptr()) < 2)
        rt::raise(PyExc_ValueError, "MapPolyline should have at least two points.");
    rt::setattr(a[PolylineInit::self], "_points"_n, a[PolylineInit::points]);
    return py::none();
}

BRIVET_SLOTS(PolylineFromGeoPolyline, cls, polyline, kwargs);
// Converts every GeoPolyline point to a MapPoint and spreads them as positional arguments. kwargs
// passes through unchecked.
py::object polyline_from_geo_polyline(rt::Slots<PolylineFromGeoPolyline> a) {
    py::list points = map_points(rt::getattr(a[PolylineFromGeoPolyline::polyline], "points"_n));
    py::object args = rt::steal(PyList_AsTuple(points.ptr()));
    return apply(a[PolylineFromGeoPolyline::cls], args, a[PolylineFromGeoPolyline::kwargs]);
}

BRIVET_SLOTS(PolygonInit, self, points, holes, kwargs);
py::object polygon_init(rt::Slots<PolygonInit> a) {
    py::handle self = a[PolygonInit::self], points = a[PolygonInit::points], holes = a[PolygonInit::holes];
    call_super(a, "__init__", py::tuple(), a[PolygonInit::kwargs]);
    // At least three points are required. Closing the ring is done later by polygon_geometry, so
    // the start point need not be repeated.
    if (rt::length(points) < 3) rt::raise(PyExc_ValueError, "MapPolygon should have at least three points");
    bool has_holes = rt::truthy(holes);
    // The check looks one level deep: a hole that has holes of its own triggers a single warning.
    // Polygon creation is not refused.
    if (has_holes) {
        for (py::handle hole : holes) {
            if (rt::truthy(rt::getattr(hole, "_holes"_n))) {
                rt::warn("The keyword argument 'holes' should not be used on a MapPolygon which is already a hole "
                         "itself.");
                break;
            }
        }
    }
    rt::setattr(self, "_points"_n, points);
    // Non-empty holes are stored as the passed object itself. Falsy holes become a fresh empty
    // list, so _holes is always iterable.
    rt::setattr(self, "_holes"_n,
                has_holes ? py::reinterpret_borrow<py::object>(holes) : py::object(py::list()));
    return py::none();
}

BRIVET_SLOTS(PolygonFromGeoPolygon, cls, polygon, kwargs);
py::object polygon_from_geo_polygon(rt::Slots<PolygonFromGeoPolygon> a) {
    py::dict fixed = new_dict();
    // The converted points go in as the 'points' keyword. A 'points' key in kwargs therefore
    // raises TypeError in call_with_keywords.
    put(fixed, "points"_n, map_points(rt::getattr(a[PolygonFromGeoPolygon::polygon], "points"_n)));
    return call_with_keywords(a[PolygonFromGeoPolygon::cls], fixed, a[PolygonFromGeoPolygon::kwargs]);
}

// GeoJSON Polygon coordinates: the outer ring first, then one closed ring per hole. For example, a
// triangle with one triangular hole gives 2 rings of 4 positions. Holes of holes are not written.
py::object polygon_geometry(rt::Self a) {
    py::list rings;
    rings.append(positions(rt::getattr(a.self(), "_points"_n), true));
    for (py::handle hole : rt::getattr(a.self(), "_holes"_n))
        rings.append(positions(rt::getattr(hole, "_points"_n), true));
    return geometry("Polygon"_n, rings);
}

// ------------------------------------------------------------ MapLegend, MapLabel

BRIVET_SLOTS(LegendFromData, cls, data);
// Inverse of legend_serialize. Each {"color": hex, "label": text} dict becomes a (Color, label)
// tuple, and cls is called with the whole list.
py::object legend_from_data(rt::Slots<LegendFromData> a) {
    py::object from_hex = rt::getattr(rt::global("Color"_n), "from_hex"_n);
    py::list entries;
    for (py::handle item : a[LegendFromData::data]) {
        py::object color = rt::call(from_hex, {rt::item(item, "color")});
        entries.append(py::make_tuple(color, rt::item(item, "label")));
    }
    return rt::call(a[LegendFromData::cls], {entries});
}

py::object legend_serialize(rt::Self a) {
    py::list out;
    for (py::handle entry : rt::getattr(a.self(), "_entries"_n)) {
        // Every entry must unpack to exactly a (colour, label) pair.
        std::vector<py::object> color_label = rt::unpack(entry, 2);
        const py::object &color = color_label[0], &label = color_label[1];
        py::dict item = new_dict();
        put(item, "color"_n, rt::getattr(color, "hex"_n));
        put(item, "label"_n, label);
        out.append(item);
    }
    return out;
}

BRIVET_SLOTS(MapLabelInit, self, lat, lon, text, scale, fixed_size);
py::object label_init(rt::Slots<MapLabelInit> a) {
    py::handle self = a[MapLabelInit::self];
    rt::setattr(self, "_lat"_n, a[MapLabelInit::lat]);
    rt::setattr(self, "_lon"_n, a[MapLabelInit::lon]);
    rt::setattr(self, "_text"_n, a[MapLabelInit::text]);
    rt::setattr(self, "_scale"_n, a[MapLabelInit::scale]);
    rt::setattr(self, "_fixed_size"_n, a[MapLabelInit::fixed_size]);
    return py::none();
}

BRIVET_SLOTS(MapLabelFromData, cls, data);
// fixed_size goes by keyword because it is keyword-only in MapLabel.__init__. The other four go by
// position, in the signature's order.
py::object label_from_data(rt::Slots<MapLabelFromData> a) {
    py::handle data = a[MapLabelFromData::data];
    py::object lat = rt::item(data, "lat"), lon = rt::item(data, "lon"), label_text = rt::item(data, "text"),
               scale = rt::item(data, "scale"), fixed_size = rt::item(data, "fixed_size");
    return rt::call(a[MapLabelFromData::cls], {lat, lon, label_text, scale}, rt::keywords<"fixed_size">(),
                    {fixed_size});
}

// Writes keys without the leading underscore, matching what label_from_data reads back.
py::object label_serialize(rt::Self a) {
    py::handle self = a.self();
    py::dict out = new_dict();
    put_attributes(out, self, {{"lat"_n, "_lat"_n},
                               {"lon"_n, "_lon"_n},
                               {"text"_n, "_text"_n},
                               {"scale"_n, "_scale"_n},
                               {"fixed_size"_n, "_fixed_size"_n}});
    return out;
}

const char* const kPointDoc =
    ":param lat: latitude in degrees.\n"
    ":param lon: longitude in degrees.\n"
    ":param alt: altitude.\n"
    ":param icon: name of the icon shown at the point (default 'pin'); one of: arrow-down, arrow-left,\n"
    "    arrow-right, arrow-up, chevron-down, chevron-left, chevron-right, chevron-up, circle, circle-filled,\n"
    "    cross, diamond, diamond-horizontal, drop, exclamation-circle, exclamation-circle-filled, message,\n"
    "    minus, minus-circle, minus-circle-filled, pin, pin-add, pin-edit, plus, plus-circle,\n"
    "    plus-circle-filled, plus-thick, question-circle, question-circle-filled, square, square-filled, star,\n"
    "    triangle, triangle-down, triangle-down-filled, triangle-filled, triangle-left, triangle-left-filled,\n"
    "    triangle-right, triangle-right-filled, brivet, warning, warning-filled, wye.\n"
    ":param size: size of the marker: 'small', 'medium' or 'large'. ::version(v14.5.0)\n"
    ":param kwargs: the arguments of MapFeature (title, description, color, entity_links, identifier).";

}  // namespace

// Classes are defined in dependency order. Later definitions fetch earlier ones with m.get:
// MapEntityLink for MapFeature's annotation, MapFeature as a base, MapPoint for the point
// annotations, and MapPolyline as the base of MapLine.
void define_map_content(rt::Module& m) {
    py::object str = rt::builtins().str;
    py::object float_t = rt::builtins().float_;

    rt::def_class(m, "MapEntityLink", {},
                  "A link between a feature in a map view and a specific entity, given by a label shown to the\n"
                  "user and the entity's id.",
                  [&](rt::ClassBody& c) {
                      c.method("__init__",
                               {rt::arg("label").annot(str).as_str(), rt::arg("entity_id").annot(rt::builtins().int_)},
                               [](const rt::Args& a) {
                                   rt::setattr(a[0], "_label"_n, a[1]);
                                   rt::setattr(a[0], "_entity_id"_n, a[2]);
                                   return py::none();
                               })
                          .doc(":param label: text shown to the user.\n:param entity_id: id of the linked entity.");
                      // Gives the {"id", "name"} form that feature_geojson puts under
                      // "entity-links".
                      c.method("_serialize", {},
                               [](const rt::Args& a) {
                                   py::dict out = new_dict();
                                   put(out, "id"_n, rt::getattr(a[0], "_entity_id"_n));
                                   put(out, "name"_n, rt::getattr(a[0], "_label"_n));
                                   return py::object(out);
                               })
                          .returns(rt::builtins().dict);
                  });

    // Evaluated once, so features built without a color share this single default Color object.
    py::object default_color = rt::call_method(m.get("Color"), "brivet_black");
    py::object entity_links = rt::subscript(m.get("List"), {m.get("MapEntityLink")});
    py::object identifier = rt::subscript(m.get("Union"), {rt::builtins().int_, str});
    rt::def_class(
        m, "MapFeature", {m.get("ABC")},
        "Base class of the features that can be shown in a map view; see the subclasses for examples.",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::kwonly("title", py::none()).annot(str).as_str(),
                      rt::kwonly("description", py::none()).annot(str).as_str(),
                      rt::kwonly("color", default_color).annot(m.get("Color")),
                      rt::kwonly("entity_links", py::none()).annot(entity_links),
                      rt::kwonly("identifier", py::none()).annot(identifier)},
                     feature_init)
                .doc(":param title: title of a clickable map feature.\n"
                     ":param description: description of a clickable map feature.\n"
                     ":param color: colour of the feature.\n"
                     ":param entity_links: links to entities, shown when the feature is clicked.\n"
                     ":param identifier: identifier of the feature, by which map interactions refer to it.\n"
                     "    ::version(v13.2.0)");
            // The null setter makes _geojson read-only.
            c.property("_geojson", feature_geojson, nullptr,
                       "The GeoJSON serialisation of the feature.")
                .returns(rt::builtins().dict);
            // Abstract: subclasses must supply both _geojson_properties and _geojson_geometry,
            // which feature_geojson reads.
            c.property("_geojson_properties", rt::not_implemented).returns(rt::builtins().dict).abstract();
            c.property("_geojson_geometry", rt::not_implemented).returns(rt::builtins().dict).abstract();
        });

    py::object sizes = literal({"small", "medium", "large"});
    rt::def_class(
        m, "MapPoint", {m.get("MapFeature")},
        "A geographical point on the Earth's surface described by a latitude/longitude pair.\n\n"
        "Example::\n\n"
        "    MapPoint(52.0, 4.0, title='Site', icon='pin', identifier='site')",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::arg("lat").annot(float_t).as_float(), rt::arg("lon").annot(float_t).as_float(),
                      rt::arg("alt", py::float_(0.0)).annot(float_t).as_float(),
                      rt::kwonly("icon", py::none()).annot(str).as_str(),
                      rt::kwonly("size", py::str("medium")).annot(sizes), rt::varkw("kwargs").annot(m.get("Any"))},
                     point_init)
                .doc(kPointDoc);
            c.class_method("from_geo_point",
                           {rt::arg("point").annot(m.get("GeoPoint")),
                            rt::kwonly("icon", py::none()).annot(str).as_str(),
                            rt::kwonly("size", py::str("medium")).annot(sizes),
                            rt::varkw("kwargs").annot(m.get("Any"))}, point_from_geo_point)
                .doc("A MapPoint made from a GeoPoint.\n\n"
                     ":param point: the GeoPoint.\n"
                     ":param icon: name of the icon (see MapPoint).\n"
                     ":param size: size of the marker. ::version(v14.5.0)\n"
                     ":param kwargs: further arguments of MapPoint.")
                .returns(py::str("MapPoint"));
            c.property("lat", [](const rt::Args& a) { return rt::getattr(a[0], "_lat"_n); }).returns(float_t);
            c.property("lon", [](const rt::Args& a) { return rt::getattr(a[0], "_lon"_n); }).returns(float_t);
            c.property("alt", [](const rt::Args& a) { return rt::getattr(a[0], "_alt"_n); }).returns(float_t);
            // "icon" is written even when it is None.
            c.property("_geojson_properties", [](const rt::Args& a) {
                    py::dict out = new_dict();
                    put(out, "marker-color"_n, color_hex(a[0]));
                    put(out, "marker-size"_n, rt::getattr(a[0], "_size"_n));
                    put(out, "icon"_n, rt::getattr(a[0], "_icon"_n));
                    return py::object(out);
                }).returns(rt::builtins().dict);
            c.property("_geojson_geometry", [](const rt::Args& a) {
                 // The MapPoint itself supplies lon and lat through its properties.
                 return py::object(geometry("Point"_n, position(a[0])));
             }).returns(rt::builtins().dict);
        });

    py::object map_point = m.get("MapPoint");
    rt::def_class(
        m, "MapPolyline", {m.get("MapFeature")},
        "A geographical polyline on the Earth's surface between several latitude/longitude pairs.\n\n"
        "Example::\n\n"
        "    MapPolyline(MapPoint(52.0, 4.0), MapPoint(52.1, 4.1), MapPoint(52.2, 4.0), color=Color(255, 0, 0))",
        [&](rt::ClassBody& c) {
            c.method("__init__", {rt::varargs("points").annot(map_point), rt::varkw("kwargs").annot(m.get("Any"))},
                     polyline_init)
                .doc(":param points: the points of the line, at least 2.\n"
                     ":param kwargs: the arguments of MapFeature.");
            c.class_method("from_geo_polyline",
                           {rt::arg("polyline").annot(m.get("GeoPolyline")), rt::varkw("kwargs").annot(m.get("Any"))},
                           polyline_from_geo_polyline)
                .doc("A MapPolyline made from a GeoPolyline.")
                .returns(py::str("MapPolyline"));
            c.property("points", [](const rt::Args& a) {
                 // Returns a new list on each read, so changing it does not change the stored
                 // points.
                 return py::object(to_list(rt::getattr(a[0], "_points"_n)));
             }).returns(rt::subscript(m.get("List"), {map_point}));
            c.property("_geojson_properties", [](const rt::Args& a) {
                    py::dict out = new_dict();
                    put(out, "stroke"_n, color_hex(a[0]));
                    return py::object(out);
                }).returns(rt::builtins().dict);
            c.property("_geojson_geometry", [](const rt::Args& a) {
                 return py::object(geometry("LineString"_n, positions(rt::getattr(a[0], "_points"_n), false)));
             }).returns(rt::builtins().dict);
        });

    rt::def_class(
        m, "MapLine", {m.get("MapPolyline")},
        "A geographical line on the Earth's surface between two latitude/longitude pairs. For several segments a\n"
        "MapPolyline may be preferred.",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::arg("start_point").annot(map_point), rt::arg("end_point").annot(map_point),
                      rt::varkw("kwargs").annot(m.get("Any"))},
                     [](const rt::Args& a) {
                         // The two points go positionally to MapPolyline.__init__, which then sees
                         // a tuple of exactly two. a[3] carries the feature keywords.
                         call_super(a, "__init__", py::make_tuple(a[1], a[2]), a[3]);
                         return py::none();
                     })
                .doc(":param start_point: first point.\n:param end_point: second point.\n"
                     ":param kwargs: the arguments of MapFeature.");
            c.property("start_point", [](const rt::Args& a) {
                 // start_point and end_point are the first and last stored points.
                 // PySequence_GetItem counts the -1 from the end.
                 return rt::steal(PySequence_GetItem(rt::getattr(a[0], "_points"_n).ptr(), 0));
             }).returns(map_point);
            c.property("end_point", [](const rt::Args& a) {
                 return rt::steal(PySequence_GetItem(rt::getattr(a[0], "_points"_n).ptr(), -1));
             }).returns(map_point);
        });

    rt::def_class(
        m, "MapPolygon", {m.get("MapFeature")},
        "A geographical polygon on the Earth's surface formed by a set of latitude/longitude pairs.\n\n"
        "Example::\n\n"
        "    MapPolygon([MapPoint(52.0, 4.0), MapPoint(52.1, 4.1), MapPoint(52.2, 4.0)], title='Plot')",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::arg("points").annot(rt::subscript(m.get("List"), {map_point})),
                      rt::kwonly("holes", py::none()).annot(rt::subscript(m.get("List"), {py::str("MapPolygon")})),
                      rt::varkw("kwargs").annot(m.get("Any"))}, polygon_init)
                .doc(":param points: the outline; it is closed automatically, so the start point need not be\n"
                     "    repeated at the end.\n"
                     ":param holes: interior polygons that form holes in this one.\n"
                     ":param kwargs: the arguments of MapFeature.");
            c.class_method("from_geo_polygon",
                           {rt::arg("polygon").annot(m.get("GeoPolygon")), rt::varkw("kwargs").annot(m.get("Any"))},
                           polygon_from_geo_polygon)
                .doc("A MapPolygon made from a GeoPolygon.")
                .returns(py::str("MapPolygon"));
            c.property("points", [](const rt::Args& a) {
                 return py::object(to_list(rt::getattr(a[0], "_points"_n)));
             }).returns(rt::subscript(m.get("List"), {map_point}));
            c.property("holes", [](const rt::Args& a) {
                 return py::object(to_list(rt::getattr(a[0], "_holes"_n)));
             }).returns(rt::subscript(m.get("List"), {py::str("MapPolygon")}));
            c.property("_geojson_properties", [](const rt::Args& a) {
                    // Polygons use one colour for both the outline and the fill.
                    py::object hex = color_hex(a[0]);
                    py::dict out = new_dict();
                    put(out, "stroke"_n, hex);
                    put(out, "fill"_n, hex);
                    return py::object(out);
                }).returns(rt::builtins().dict);
            c.property("_geojson_geometry", polygon_geometry).returns(rt::builtins().dict);
        });

    rt::def_class(m, "MapLegend", {},
                  "A legend placed as an overlay on a map view; its entries pair a colour with a label.\n\n"
                  "Example::\n\n"
                  "    MapLegend([(Color(255, 0, 0), 'Road'), (Color(0, 0, 255), 'Water')])",
                  [&](rt::ClassBody& c) {
                      c.method("__init__",
                               {rt::arg("entries").annot(rt::subscript(
                                   m.get("List"), {rt::subscript(m.get("Tuple"), {m.get("Color"), str})}))},
                               [](const rt::Args& a) {
                                   // Entries are stored as passed. legend_serialize later requires
                                   // each one to be a (colour, label) pair.
                                   rt::setattr(a[0], "_entries"_n, a[1]);
                                   return py::none();
                               })
                          .doc(":param entries: (colour, label) pairs, in the order in which they are shown.");
                      c.class_method("_from_data",
                                     {rt::arg("data").annot(rt::subscript(m.get("List"), {rt::builtins().dict}))},
                                     legend_from_data)
                          .returns(py::str("MapLegend"));
                      c.method("_serialize", {}, legend_serialize)
                          .returns(rt::subscript(m.get("List"), {rt::builtins().dict}));
                  });

    rt::def_class(
        m, "MapLabel", {},
        "A text placed as an overlay on the map.\n\n"
        "The scale reads roughly as countries for 0 to 5, cities for 6 to 10, neighbourhoods and streets for\n"
        "11 to 15, and single houses for 16 to 18.",
        [&](rt::ClassBody& c) {
            // Arguments are stored unchecked. scale has no range check here.
            c.method("__init__",
                     {rt::arg("lat").annot(float_t).as_float(), rt::arg("lon").annot(float_t).as_float(),
                      rt::arg("text").annot(str).as_str(), rt::arg("scale").annot(float_t).as_float(),
                      rt::kwonly("fixed_size", py::bool_(false)).annot(rt::builtins().bool_)}, label_init)
                .doc(":param lat: latitude of the text in degrees.\n"
                     ":param lon: longitude of the text in degrees.\n"
                     ":param text: the text shown.\n"
                     ":param scale: size of the text on an exponential scale.\n"
                     ":param fixed_size: True keeps the text's size whatever the zoom level.");
            c.class_method("_from_data", {rt::arg("data").annot(rt::builtins().dict).as_dict()}, label_from_data)
                .returns(py::str("MapLabel"));
            c.method("_serialize", {}, label_serialize).returns(rt::builtins().dict);
        });
}

}  // namespace brivet::views
