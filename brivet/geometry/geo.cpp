// Coordinate-system conversions, the RD/WGS converter and the geographic
// shapes: their declared interface. Members whose behaviour is not provided
// yet raise NotImplementedError.
#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

namespace {

// Takes ownership of a new reference returned by a C-API call. A null pointer means the call
// failed with a Python exception set, so `rt::throw_current` raises before anything is wrapped.
// Each C-API result in `cartesian_to_spherical` passes through here, so errors propagate and
// references are released when the objects go out of scope.
py::object steal(PyObject* o) {
    if (!o) rt::throw_current();
    return py::reinterpret_steal<py::object>(o);
}

// (x, y, z) -> [r, theta, phi], ISO physics convention. Works through the
// interpreter's arithmetic on the items as given, so a numpy array with r = 0
// gives theta NaN (with numpy's warning) and plain numbers ZeroDivisionError.
py::object cartesian_to_spherical(py::handle coordinates) {
    // Items are fetched by index through the sequence protocol. A sequence shorter than three
    // items raises IndexError through `steal`, and any items past the third are ignored.
    py::object x = steal(PySequence_GetItem(coordinates.ptr(), 0));
    py::object y = steal(PySequence_GetItem(coordinates.ptr(), 1));
    py::object z = steal(PySequence_GetItem(coordinates.ptr(), 2));
    py::object two = py::int_(2);
    // Squaring goes through the interpreter's power with the int 2 and no modulus (Py_None), so
    // ints stay ints and numpy scalars stay numpy scalars.
    auto square = [&](const py::object& v) { return steal(PyNumber_Power(v.ptr(), two.ptr(), Py_None)); };
    // The sum is formed as (x² + y²) + z², in that order.
    py::object sum = steal(PyNumber_Add(square(x).ptr(), square(y).ptr()));
    sum = steal(PyNumber_Add(sum.ptr(), square(z).ptr()));
    py::object math = global("math");
    // For the input (3, 4, 0), the sum is 25 and `r` comes out as 5.0.
    py::object r = math.attr("sqrt")(sum);
    // Continuing (3, 4, 0): theta = acos(0 / 5.0), which is π/2. For (0, 0, -2), r is 2.0 and
    // theta = acos(-1), which is π.
    py::object theta = math.attr("acos")(steal(PyNumber_TrueDivide(z.ptr(), r.ptr())));
    // atan2 takes y before x, so phi covers the full range from -π to π. For (3, 4, 0), phi =
    // atan2(4, 3).
    py::object phi = math.attr("atan2")(y, x);
    py::object np = global("np");
    py::handle float_type = reinterpret_cast<PyObject*>(&PyFloat_Type);
    // The builtin float type is passed as the dtype, so the result is a three-element float array
    // in the order r, theta, phi.
    return np.attr("array")(py::make_tuple(r, theta, phi), py::arg("dtype") = float_type);
}

}  // namespace

// RDWGSConverter has no bases. Its four constants are stored as class attributes, with X0 and Y0
// as ints and phi0 and lam0 as floats. Both conversions are static methods, so no instance is
// needed.
void define_rd_wgs_converter(rt::Module& m) {
    const Annotations& t = annotations();
    py::object list_of_floats = sub(m.get("List"), t.float_);
    rt::def_class(
        m, "RDWGSConverter", {},
        "Translates latitude and longitude coordinates between the WGS system and the RD system.\n\n"
        "The RD system is a Cartesian grid in metres used in civil engineering for locations in the\n"
        "Netherlands. Its origin lies in France, so that x and y are positive everywhere in the Netherlands and\n"
        "y is always larger than x. The grid is valid for x from -7000 to 300000 and y from 289000 to 629000.",
        [&](rt::ClassBody& c) {
            c.attr("X0", py::int_(155000));
            c.attr("Y0", py::int_(463000));
            c.attr("phi0", py::float_(52.1551744));
            c.attr("lam0", py::float_(5.38720621));
            // Both directions take a coordinate pair and are annotated to return a list of floats.
            c.static_method("from_rd_to_wgs", {rt::arg("coords").annot(t.pair)}, not_yet)
                .doc("RD coordinates (x, y) to WGS [latitude, longitude].")
                .returns(list_of_floats);
            c.static_method("from_wgs_to_rd", {rt::arg("coords").annot(t.pair)}, not_yet)
                .doc("WGS coordinates (latitude, longitude) to RD [x, y].")
                .returns(list_of_floats);
        });
}

// Of the four conversions, only `cartesian_to_spherical` is bound to real behaviour. The other
// three are bound to `not_yet`.
void define_coordinate_conversions(rt::Module& m) {
    const Annotations& t = annotations();
    rt::def_function(m, "spherical_to_cartesian", {rt::arg("spherical_coordinates").annot(t.triple)}, not_yet)
        .doc("Spherical coordinates (r, theta, phi), ISO (physics) convention, to Cartesian (x, y, z).")
        .returns(t.ndarray);
    // For a module-level function there is no self, so `a[0]` is the coordinate argument itself.
    rt::def_function(m, "cartesian_to_spherical", {rt::arg("cartesian_coordinates").annot(t.triple)},
                     [](const rt::Args& a) { return cartesian_to_spherical(a[0]); })
        .doc("Cartesian coordinates (x, y, z) to spherical (r, theta, phi), ISO (physics) convention: theta the\n"
             "polar angle from the z-axis, phi the azimuth in the x-y plane, both in radians.")
        .returns(t.ndarray);
    rt::def_function(m, "cylindrical_to_cartesian", {rt::arg("cylindrical_coordinates").annot(t.triple)}, not_yet)
        .doc("Cylindrical coordinates (rho, phi, z) to Cartesian (x, y, z); ISO convention, reference plane the\n"
             "Cartesian x-y plane, cylindrical axis the Cartesian z-axis.")
        .returns(t.ndarray);
    rt::def_function(m, "cartesian_to_cylindrical", {rt::arg("cartesian_coordinates").annot(t.triple)}, not_yet)
        .doc("Cartesian coordinates (x, y, z) to cylindrical (rho, phi, z) with phi between -pi and +pi; ISO\n"
             "convention.")
        .returns(t.ndarray);
}

void define_geo_shapes(rt::Module& m) {
    const Annotations& t = annotations();
    py::object any = m.get("Any");

    // The GeoPoint class object is kept so that the shapes below can annotate their `points`
    // varargs with it.
    py::object geo_point = rt::def_class(
        m, "GeoPoint", {},
        "A geographical point on the Earth's surface described by a latitude and longitude pair.\n\n"
        "App code creates it directly; a GeoPointField returns one in the parameter set.",
        [&](rt::ClassBody& c) {
            // Only `__init__` does any work in GeoPoint.
            c.method("__init__", {rt::arg("lat").annot(t.float_).as_float(), rt::arg("lon").annot(t.float_).as_float()},
                     [](const rt::Args& a) {
                         // The range checks of the geographic shapes come with their behaviour.
                         a[0].attr("lat") = a[1];
                         a[0].attr("lon") = a[2];
                         // `__init__` must return None.
                         return py::none();
                     })
                .doc(":param lat: latitude, between -90 and 90 degrees.\n"
                     ":param lon: longitude, between -180 and 180 degrees.");
            c.method("__eq__", {rt::arg("other").annot(any)}, not_yet).returns(t.bool_);
            c.method("__repr__", {}, not_yet).returns(t.str_);
            // `from_rd` is a class method, and its return annotation is the string "GeoPoint".
            c.class_method("from_rd", {rt::arg("coords").annot(t.pair)}, not_yet)
                .doc("A GeoPoint made from RD coordinates (x, y).")
                .returns(py::str("GeoPoint"));
            def_property(c, "rd", not_yet, t.pair, "The RD representation (x, y) of the point.");
        });

    // The element type is given as the string "GeoPoint" rather than the class object.
    py::object list_of_geo_points = sub(m.get("List"), py::str("GeoPoint"));
    // The lambda captures `m`, `t` and the annotations by reference, which is valid because it is
    // called only within this function. Each shape gets the same members, and only the name and
    // the docstrings differ.
    auto shape = [&](const char* name, const char* doc, const char* init_doc) {
        rt::def_class(m, name, {}, doc, [&](rt::ClassBody& c) {
            // The points are variadic: callers pass GeoPoints one by one, not as a list.
            c.method("__init__", {rt::varargs("points").annot(geo_point)}, not_yet).doc(init_doc);
            c.method("__eq__", {rt::arg("other").annot(any)}, not_yet).returns(t.bool_);
            c.method("__repr__", {}, not_yet).returns(t.str_);
            def_property(c, "points", not_yet, list_of_geo_points, "The points of the shape.");
        });
    };
    shape("GeoPolyline",
          "A geographical polyline on the Earth's surface described by a list of GeoPoints.\n\n"
          "App code creates it directly; a GeoPolylineField returns one in the parameter set.",
          ":param points: the points, given one by one (at least 2).");
    shape("GeoPolygon",
          "A geographical polygon on the Earth's surface described by a list of GeoPoints.\n\n"
          "App code creates it directly; a GeoPolygonField returns one in the parameter set.",
          ":param points: the points, given one by one (at least 3). The profile is closed automatically: the\n"
          "    start point is not repeated at the end.");
}

}  // namespace brivet::geometry
