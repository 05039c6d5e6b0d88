// Coordinate-system conversions, the RD/WGS converter and the geographic
// shapes. The numbers come from the line core (core/coordinates.hpp,
// core/rd_wgs.hpp); these bodies read the arguments and make the results.
#include <cmath>

#include "core/coordinates.hpp"
#include "core/rd_wgs.hpp"
#include "definitions.hpp"
#include "geometry.hpp"
#include "line_access.hpp"

namespace brivet::geometry {

namespace {

// Holds the GeoPoint class once define_geo_shapes stores it; until then it is null, and the
// equality check, the exact-class test in from_rd and new_geo_point all rely on it being set.
PyObject* the_geo_point_class = nullptr;

using rt::steal;

using rt::borrow;

// ------------------------------------------------------------ coordinate conversions

// Items the core computes exactly as the interpreter would: floats and ints
// (bool included) that fit 64 bits. Floats of a subclass (numpy's float64)
// round the same, but their operations warn instead of raising; `python`
// turns false for them.
bool read_real(PyObject* item, lc::Real& out, bool& python) {
    // Exact floats go straight to the core; subclasses of float are handled further down, after
    // ints, so that they can clear the `python` flag.
    if (PyFloat_CheckExact(item)) {
        out = lc::Real::of(PyFloat_AS_DOUBLE(item));
        return true;
    }
    // PyBool_Check is needed because bool is a subclass of int and fails PyLong_CheckExact; True
    // and False are read as 1 and 0.
    if (PyLong_CheckExact(item) || PyBool_Check(item)) {
        int overflow = 0;
        // Values beyond 64 bits (for example 2**63) set `overflow`; the error is cleared and false
        // is returned, so the caller falls back to the interpreter's arithmetic instead of
        // raising.
        long long v = PyLong_AsLongLongAndOverflow(item, &overflow);
        if (overflow || (v == -1 && PyErr_Occurred())) {
            PyErr_Clear();
            return false;
        }
        out = lc::Real::of_int(v);
        return true;
    }
    // The flag is only ever cleared, never set back, and callers start it at true, so one numpy
    // scalar among the three items puts the whole triple under the numpy fault rules.
    if (PyFloat_Check(item)) {
        out = lc::Real::of(PyFloat_AS_DOUBLE(item));
        python = false;
        return true;
    }
    return false;
}

py::object array3(const std::array<double, 3>& v) {
    return new_float64_array(v.data(), {3});
}

// The core's answer, or nothing when the interpreter's own arithmetic has to
// run: items of other types, or items that are not plain Python numbers
// meeting an overflow or a division by zero (numpy warns or raises by its
// error state there).
std::optional<py::object> core_result(const lc::Converted3& c, bool python) {
    // Python numbers and numpy scalars report different faults for the same computation, so the
    // flag picks which of the core's two fault readings applies.
    lc::Fault fault = python ? c.fault_for_python_numbers() : c.fault_for_numpy_scalars();
    // Overflow and division by zero on numpy scalars depend on numpy's error state, so the caller
    // recomputes them with the items themselves instead of raising here.
    if (!python && (c.square_overflow || c.zero_division)) return std::nullopt;
    if (fault != lc::Fault::none) raise_fault(fault);
    return array3(c.value);
}

// The interpreter's arithmetic on the items as given.
struct Arithmetic {
    // Looked up from the module's globals when each Arithmetic is built, so the fallback uses
    // whatever `math` names at call time.
    py::object math = rt::global("math"_n);
    static py::object square(const py::object& v) {
        // Created once and kept for the life of the process; raising to an int 2 lets each item's
        // own `__pow__` decide the result type and errors.
        static PyObject* two = PyLong_FromLong(2);
        return steal(PyNumber_Power(v.ptr(), two, Py_None));
    }
    static py::object add(const py::object& a, const py::object& b) { return steal(PyNumber_Add(a.ptr(), b.ptr())); }
    static py::object mul(const py::object& a, const py::object& b) {
        return steal(PyNumber_Multiply(a.ptr(), b.ptr()));
    }
    static py::object div(const py::object& a, const py::object& b) {
        return steal(PyNumber_TrueDivide(a.ptr(), b.ptr()));
    }
    py::object call(const char* name, const py::object& v) const { return rt::call_method(math, name, {v}); }
    static py::object result(const py::object& a, const py::object& b, const py::object& c) {
        // The three results go into np.array with dtype float, so the fallback returns the same
        // kind of array as the core path.
        return rt::call_method(rt::global("np"_n), "array"_n, {array_input(py::make_tuple(a, b, c))},
                               rt::keywords<"dtype">(),
                               {rt::builtins().float_});
    }
};

py::object cartesian_to_cylindrical(py::handle coordinates) {
    // The sequence must unpack into exactly three items, unlike cartesian_to_spherical, which
    // indexes and so accepts longer ones.
    std::vector<py::object> c = rt::unpack(coordinates, 3);
    lc::Real x, y, z;
    bool python = true;
    // The && stops at the first item the core cannot take, and then all three items go through the
    // fallback below.
    if (read_real(c[0].ptr(), x, python) && read_real(c[1].ptr(), y, python) && read_real(c[2].ptr(), z, python)) {
        if (auto out = core_result(lc::cartesian_to_cylindrical(x, y, z.value), python)) return *out;
    }
    Arithmetic p;
    // rho = sqrt(x² + y²) and phi = atan2(y, x); for (3, 4, 5) this gives rho 5, phi about 0.927
    // and z 5.
    py::object rho = p.call("sqrt", p.add(p.square(c[0]), p.square(c[1])));
    py::object phi = rt::call_method(p.math, "atan2", {c[1], c[0]});
    return p.result(rho, phi, c[2]);
}

py::object cylindrical_to_cartesian(py::handle coordinates) {
    std::vector<py::object> c = rt::unpack(coordinates, 3);
    lc::Real rho, phi, z;
    bool python = true;
    if (read_real(c[0].ptr(), rho, python) && read_real(c[1].ptr(), phi, python) && read_real(c[2].ptr(), z, python)) {
        if (auto out = core_result(lc::cylindrical_to_cartesian(rho.value, phi.value, z.value), python)) return *out;
    }
    Arithmetic p;
    // x = rho·cos(phi) and y = rho·sin(phi); (2, 0, 1) maps back to (2, 0, 1).
    py::object x = p.mul(c[0], p.call("cos", c[1]));
    py::object y = p.mul(c[0], p.call("sin", c[1]));
    return p.result(x, y, c[2]);
}

// Reads items 0, 1 and 2 by index, so longer sequences are accepted.
py::object cartesian_to_spherical(py::handle coordinates) {
    py::object c[3];
    // Item access goes through __getitem__ with int keys, so any mapping or sequence with keys 0,
    // 1 and 2 works.
    for (long i = 0; i < 3; ++i) c[i] = steal(PyObject_GetItem(coordinates.ptr(), py::int_(i).ptr()));
    lc::Real x, y, z;
    bool python = true;
    if (read_real(c[0].ptr(), x, python) && read_real(c[1].ptr(), y, python) && read_real(c[2].ptr(), z, python)) {
        if (auto out = core_result(lc::cartesian_to_spherical(x, y, z), python)) return *out;
    }
    Arithmetic p;
    // r = sqrt(x² + y² + z²) and theta = acos(z / r); for (0, 0, 2) this gives r 2, theta 0 and
    // phi atan2(0, 0) = 0. At the origin r is 0, and the division behaves as the items' own type
    // defines.
    py::object r = p.call("sqrt", p.add(p.add(p.square(c[0]), p.square(c[1])), p.square(c[2])));
    py::object theta = p.call("acos", p.div(c[2], r));
    py::object phi = rt::call_method(p.math, "atan2", {c[1], c[0]});
    return p.result(r, theta, phi);
}

py::object spherical_to_cartesian(py::handle coordinates) {
    std::vector<py::object> c = rt::unpack(coordinates, 3);
    lc::Real r, theta, phi;
    bool python = true;
    if (read_real(c[0].ptr(), r, python) && read_real(c[1].ptr(), theta, python) &&
        read_real(c[2].ptr(), phi, python)) {
        if (auto out = core_result(lc::spherical_to_cartesian(r.value, theta.value, phi.value), python)) return *out;
    }
    Arithmetic p;
    // x = r·sin(theta)·cos(phi), y = r·sin(theta)·sin(phi), z = r·cos(theta); (1, π/2, 0) gives
    // about (1, 0, 0).
    py::object x = p.mul(p.mul(c[0], p.call("sin", c[1])), p.call("cos", c[2]));
    py::object y = p.mul(p.mul(c[0], p.call("sin", c[1])), p.call("sin", c[2]));
    py::object z = p.mul(c[0], p.call("cos", c[1]));
    return p.result(x, y, z);
}

// ------------------------------------------------------------ RD / WGS84

// One input coordinate, checked against its bounds (a warning when outside).
struct Coordinate {
    // The coordinate as a double, whichever path read it.
    double value = 0.0;
    bool python = true;  // a plain Python number: an overflow raises
};

// Reads one coordinate and warns when it lies outside [low, high]; an out-of-range value is still
// returned, since only the warning reports it.
Coordinate checked_coordinate(PyObject* item, double low, double high, bool integral_bounds, const char* warning) {
    Coordinate c;
    lc::Real real;
    bool outside;
    // Items the core can read are compared as doubles.
    if (read_real(item, real, c.python)) {
        c.value = real.value;
        outside = c.value < low || c.value > high;
    } else {
        // Compared by the item's own operators, as the interpreter would.
        auto bound = [integral_bounds](double v) {
            // Bounds are built as ints when integral_bounds is set and as floats otherwise, so the
            // item's comparison operators see the same kind of bound the interpreter's code would.
            return integral_bounds ? py::object(py::int_(static_cast<long long>(v))) : py::object(py::float_(v));
        };
        // The upper bound is compared only if the item is not below the lower one; the item is
        // converted to a double after the comparisons.
        outside = rt::compare(item, bound(low), Py_LT) || rt::compare(item, bound(high), Py_GT);
        c.value = rt::to_double(item);
        // Items read this way never let the core's faults raise in finished.
        c.python = false;
    }
    if (outside) rt::warn(warning);
    return c;
}

// coords[index]
py::object item_at(py::handle coords, Py_ssize_t index) {
    PyObject* c = coords.ptr();
    // For exact tuples and lists the item is read directly while the index is in range; any other
    // case, including a short sequence, goes through __getitem__ so its own IndexError or other
    // error surfaces.
    if ((PyTuple_CheckExact(c) || PyList_CheckExact(c)) && index < PySequence_Fast_GET_SIZE(c))
        return borrow(PySequence_Fast_ITEMS(c)[index]);
    PyObject* key = PyLong_FromSsize_t(index);
    if (!key) rt::throw_current();
    PyObject* item = PyObject_GetItem(c, key);
    Py_DECREF(key);
    return steal(item);
}

Coordinate item_of(py::handle coords, long index, double low, double high, bool integral_bounds,
                   const char* warning) {
    // Reads the item before checking it, so an indexing error comes before any range warning.
    py::object item = item_at(coords, index);
    return checked_coordinate(item.ptr(), low, high, integral_bounds, warning);
}

// The reference point, read from the class at every conversion.
lc::RDOrigin origin() {
    // The four attribute names are created once; the order X0, Y0, phi0, lam0 must match the
    // RDOrigin fields filled in below.
    static PyObject* names[4] = {"X0"_n.ptr(), "Y0"_n.ptr(), "phi0"_n.ptr(),
                                 "lam0"_n.ptr()};
    // Reading the class on every call means a reassigned RDWGSConverter.X0 and the others take
    // effect on the next conversion.
    py::object cls = rt::global("RDWGSConverter"_n);
    double v[4];
    for (int i = 0; i < 4; ++i) {
        py::object value = rt::getattr(cls, names[i]);
        // X0 and Y0 are set as ints, so they take the to_double path; phi0 and lam0 are exact
        // floats.
        v[i] = PyFloat_CheckExact(value.ptr()) ? PyFloat_AS_DOUBLE(value.ptr()) : rt::to_double(value);
    }
    return {v[0], v[1], v[2], v[3]};
}

std::array<double, 2> finished(const lc::Result<std::array<double, 2>>& result, const Coordinate& a,
                               const Coordinate& b) {
    // Faults raise only when both inputs were plain Python numbers; otherwise the core's value is
    // returned even when the result is not ok.
    if (!result.ok() && a.python && b.python) raise_fault(result.fault);
    return result.value;
}

std::array<double, 2> rd_to_wgs(py::handle coords) {
    // x is read and checked, with any warning, before y is read, and RD bounds are compared as
    // ints.
    Coordinate x = item_of(coords, 0, lc::kRdXMin, lc::kRdXMax, true, lc::kRdXWarning);
    Coordinate y = item_of(coords, 1, lc::kRdYMin, lc::kRdYMax, true, lc::kRdYWarning);
    return finished(lc::rd_to_wgs(x.value, y.value, origin()), x, y);
}

// Used by the GeoPoint rd property, which already holds the two attribute objects.
std::array<double, 2> wgs_to_rd(PyObject* lat_item, PyObject* lon_item) {
    Coordinate lat = checked_coordinate(lat_item, lc::kLatMin, lc::kLatMax, false, lc::kLatWarning);
    Coordinate lon = checked_coordinate(lon_item, lc::kLonMin, lc::kLonMax, false, lc::kLonWarning);
    return finished(lc::wgs_to_rd(lat.value, lon.value, origin()), lat, lon);
}

std::array<double, 2> wgs_to_rd(py::handle coords) {
    // Latitude is read and checked before longitude is read, so a latitude warning is issued even
    // if reading the second item then fails.
    py::object lat = item_at(coords, 0);
    Coordinate checked_lat = checked_coordinate(lat.ptr(), lc::kLatMin, lc::kLatMax, false, lc::kLatWarning);
    py::object lon = item_at(coords, 1);
    Coordinate checked_lon = checked_coordinate(lon.ptr(), lc::kLonMin, lc::kLonMax, false, lc::kLonWarning);
    return finished(lc::wgs_to_rd(checked_lat.value, checked_lon.value, origin()), checked_lat, checked_lon);
}

py::object list_of(const std::array<double, 2>& v) {
    // The converter's static methods return a two-element list of floats, whereas GeoPoint.rd
    // builds a tuple.
    py::list out(2);
    out[0] = float_of(v[0]);
    out[1] = float_of(v[1]);
    return out;
}

// ------------------------------------------------------------ geographic shapes

void check_geo_point(double lat, double lon) {
    // Maps the core's range verdict onto a ValueError with the matching message; in range, it
    // returns without effect.
    switch (lc::check_geo_point(lat, lon)) {
        case lc::GeoRange::latitude: rt::raise(PyExc_ValueError, lc::kLatitudeRangeError);
        case lc::GeoRange::longitude: rt::raise(PyExc_ValueError, lc::kLongitudeRangeError);
        case lc::GeoRange::ok: break;
    }
}

py::object geo_point_eq(py::handle self, py::handle other) {
    // Returning NotImplemented lets Python try the other operand's __eq__ and, failing that, fall
    // back to identity.
    if (!rt::is_instance(other, the_geo_point_class)) return borrow(Py_NotImplemented);
    // The tolerance is read from the module global on every comparison, and a negative value
    // raises before any attribute is read.
    double abs_tol = rt::to_double(rt::global("ISCLOSE_ATOL"_n));
    if (abs_tol < 0.0) rt::raise(PyExc_ValueError, "tolerances must be non-negative");
    double lat_a = rt::to_double(rt::getattr(self, "lat"_n));
    double lat_b = rt::to_double(rt::getattr(other, "lat"_n));
    // Each coordinate is compared only against the absolute tolerance, and longitude is read only
    // when latitude is already close.
    if (!lc::close_abs(lat_a, lat_b, abs_tol)) return py::bool_(false);
    double lon_a = rt::to_double(rt::getattr(self, "lon"_n));
    double lon_b = rt::to_double(rt::getattr(other, "lon"_n));
    return py::bool_(lc::close_abs(lon_a, lon_b, abs_tol));
}

// A new GeoPoint of the exact class, without the constructor call (whose
// whole effect this is).
py::object new_geo_point(double lat, double lon) {
    // The range check comes before allocation, so invalid coordinates never produce an object.
    check_geo_point(lat, lon);
    auto* type = reinterpret_cast<PyTypeObject*>(the_geo_point_class);
    // A single empty tuple is created once and reused as the positional arguments of every tp_new
    // call.
    static PyObject* empty = PyTuple_New(0);
    py::object obj = steal(type->tp_new(type, empty, nullptr));
    // Generic attribute setting bypasses any __setattr__ override, matching what __init__ leaves
    // on an exact GeoPoint.
    if (PyObject_GenericSetAttr(obj.ptr(), "lat"_n.ptr(), float_of(lat).ptr()) < 0 ||
        PyObject_GenericSetAttr(obj.ptr(), "lon"_n.ptr(), float_of(lon).ptr()) < 0)
        rt::throw_current();
    return obj;
}

}  // namespace

void define_rd_wgs_converter(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object list_of_floats = rt::subscript(m.get("List"), {b.float_});
    rt::def_class(
        m, "RDWGSConverter", {},
        "Translates latitude and longitude coordinates between the WGS system and the RD system.\n\n"
        "The RD system is a Cartesian grid in metres used in civil engineering for locations in the\n"
        "Netherlands. Its origin lies in France, so that x and y are positive everywhere in the Netherlands and\n"
        "y is always larger than x. The grid is valid for x from -7000 to 300000 and y from 289000 to 629000.",
        [&](rt::ClassBody& c) {
            // These four class attributes are the RD origin that origin() reads at each
            // conversion.
            c.attr("X0", py::int_(155000));
            c.attr("Y0", py::int_(463000));
            c.attr("phi0", py::float_(52.1551744));
            c.attr("lam0", py::float_(5.38720621));
            // Takes a pair (x, y) and returns the list [latitude, longitude].
            c.static_method("from_rd_to_wgs", {rt::arg("coords").annot(t.pair)},
                            [](const rt::Args& a) { return list_of(rd_to_wgs(a[0])); })
                .doc("RD coordinates (x, y) to WGS [latitude, longitude].")
                .returns(list_of_floats);
            c.static_method("from_wgs_to_rd", {rt::arg("coords").annot(t.pair)},
                            [](const rt::Args& a) { return list_of(wgs_to_rd(a[0])); })
                .doc("WGS coordinates (latitude, longitude) to RD [x, y].")
                .returns(list_of_floats);
        });
}

void define_coordinate_conversions(rt::Module& m) {
    const Annotations& t = annotations();
    rt::def_function(m, "spherical_to_cartesian", {rt::arg("spherical_coordinates").annot(t.triple)},
                     [](const rt::Args& a) { return spherical_to_cartesian(a[0]); })
        .doc("Spherical coordinates (r, theta, phi), ISO (physics) convention, to Cartesian (x, y, z).")
        .returns(t.ndarray);
    rt::def_function(m, "cartesian_to_spherical", {rt::arg("cartesian_coordinates").annot(t.triple)},
                     [](const rt::Args& a) { return cartesian_to_spherical(a[0]); })
        .doc("Cartesian coordinates (x, y, z) to spherical (r, theta, phi), ISO (physics) convention: theta the\n"
             "polar angle from the z-axis, phi the azimuth in the x-y plane, both in radians.")
        .returns(t.ndarray);
    rt::def_function(m, "cylindrical_to_cartesian", {rt::arg("cylindrical_coordinates").annot(t.triple)},
                     [](const rt::Args& a) { return cylindrical_to_cartesian(a[0]); })
        .doc("Cylindrical coordinates (rho, phi, z) to Cartesian (x, y, z); ISO convention, reference plane the\n"
             "Cartesian x-y plane, cylindrical axis the Cartesian z-axis.")
        .returns(t.ndarray);
    rt::def_function(m, "cartesian_to_cylindrical", {rt::arg("cartesian_coordinates").annot(t.triple)},
                     [](const rt::Args& a) { return cartesian_to_cylindrical(a[0]); })
        .doc("Cartesian coordinates (x, y, z) to cylindrical (rho, phi, z) with phi between -pi and +pi; ISO\n"
             "convention.")
        .returns(t.ndarray);
}

void define_geo_shapes(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object any = m.get("Any");

    py::object geo_point = rt::def_class(
        m, "GeoPoint", {},
        "A geographical point on the Earth's surface described by a latitude and longitude pair.\n\n"
        "App code creates it directly; a GeoPointField returns one in the parameter set.",
        [&](rt::ClassBody& c) {
            // `as_float` converts both arguments to floats, which is why PyFloat_AS_DOUBLE can
            // read them directly; a[0] is self.
            c.method("__init__", {rt::arg("lat").annot(b.float_).as_float(), rt::arg("lon").annot(b.float_).as_float()},
                     [](const rt::Args& a) {
                         // Checking before either setattr means a rejected point is left with
                         // neither attribute.
                         check_geo_point(PyFloat_AS_DOUBLE(a[1].ptr()), PyFloat_AS_DOUBLE(a[2].ptr()));
                         rt::setattr(a[0], "lat"_n, a[1]);
                         rt::setattr(a[0], "lon"_n, a[2]);
                         return py::none();
                     })
                .doc(":param lat: latitude, between -90 and 90 degrees.\n"
                     ":param lon: longitude, between -180 and 180 degrees.");
            // Compares with the absolute tolerance of geo_point_eq.
            c.method("__eq__", {rt::arg("other").annot(any)},
                     [](const rt::Args& a) { return geo_point_eq(a[0], a[1]); })
                .returns(b.bool_);
            // Each coordinate is shown with str, for example GeoPoint(lat=52.0, lon=5.0).
            c.method("__repr__", {}, [](const rt::Args& a) {
                 py::str lat = rt::str(rt::getattr(a[0], "lat"_n));
                 py::str lon = rt::str(rt::getattr(a[0], "lon"_n));
                 return py::object(rt::format_text("GeoPoint(lat=%U, lon=%U)", lat.ptr(), lon.ptr()));
             }).returns(b.str);
            c.class_method("from_rd", {rt::arg("coords").annot(t.pair)}, [](const rt::Args& a) {
                 // a[0] is the class the method was called on.
                 std::array<double, 2> lat_lon = rd_to_wgs(a[1]);
                 // The exact class skips __init__ through new_geo_point; a subclass is called as
                 // cls(lat, lon), so its own __init__ runs.
                 if (a[0].ptr() == the_geo_point_class) return new_geo_point(lat_lon[0], lat_lon[1]);
                 return a[0](float_of(lat_lon[0]), float_of(lat_lon[1]));
             })
                .doc("A GeoPoint made from RD coordinates (x, y).")
                .returns(py::str("GeoPoint"));
            c.property(
                "rd",
                [](const rt::Args& a) {
                    // The attributes are passed as objects so that wgs_to_rd can apply the same
                    // range warnings and numpy handling as the converter.
                    py::object lat = rt::getattr(a[0], "lat"_n);
                    py::object lon = rt::getattr(a[0], "lon"_n);
                    std::array<double, 2> xy = wgs_to_rd(lat.ptr(), lon.ptr());
                    return py::object(py::make_tuple(xy[0], xy[1]));
                },
                nullptr, "The RD representation (x, y) of the point.")
                .returns(t.pair);
        });
    // The extra reference keeps the class alive for as long as the raw pointer is held; this must
    // run before any from_rd call or GeoPoint comparison.
    the_geo_point_class = geo_point.inc_ref().ptr();

    py::object list_of_geo_points = rt::subscript(m.get("List"), {py::str("GeoPoint")});
    // Builds one shape class, which differs from the others only in its name, its minimum point
    // count, its error text and its docs.
    auto shape = [&](const char* name, Py_ssize_t minimum, const char* error, const char* doc, const char* init_doc) {
        rt::def_class(m, name, {}, doc, [&](rt::ClassBody& c) {
            c.method("__init__", {rt::varargs("points").annot(geo_point)}, [minimum, error](const rt::Args& a) {
                 // a[1] is the tuple of positional points; fewer than `minimum` raises, and the
                 // element types are not checked.
                 if (PyTuple_GET_SIZE(a[1].ptr()) < minimum) rt::raise(PyExc_ValueError, error);
                 // The tuple is stored as given in `_points`.
                 rt::setattr(a[0], "_points"_n, a[1]);
                 return py::none();
             }).doc(init_doc);
            c.method("__eq__", {rt::arg("other").annot(any)}, [](const rt::Args& a) -> py::object {
                 // Anything that rt::is_instance does not accept as an a.owner() instance gets
                 // NotImplemented.
                 if (!rt::is_instance(a[1], a.owner())) return borrow(Py_NotImplemented);
                 // Own points are taken from `_points`, the other shape's through its public
                 // `points` property, so subclasses that override `points` are compared through
                 // it.
                 py::object mine = steal(PySequence_Tuple(rt::getattr(a[0], "_points"_n).ptr()));
                 py::object theirs = rt::getattr(a[1], "points"_n);
                 Py_ssize_t n = PyTuple_GET_SIZE(mine.ptr());
                 Py_ssize_t other_n = rt::length(theirs);
                 // Shapes with different numbers of points are unequal before any point is
                 // compared.
                 if (n != other_n) return py::bool_(false);
                 for (Py_ssize_t i = 0; i < n; ++i) {
                     py::object q = steal(PySequence_GetItem(theirs.ptr(), i));
                     // `==` of the elements (no identity shortcut: a NaN point equals nothing).
                     py::object p = borrow(PyTuple_GET_ITEM(mine.ptr(), i));
                     // Element equality is GeoPoint's tolerant __eq__, and the first mismatch ends
                     // the loop.
                     if (!rt::compare(p, q, Py_EQ)) return py::bool_(false);
                 }
                 return py::bool_(true);
             }).returns(b.bool_);
            // Joins the repr of each point, for example GeoPolyline(GeoPoint(lat=1.0, lon=2.0),
            // GeoPoint(lat=3.0, lon=4.0)).
            c.method("__repr__", {}, [name](const rt::Args& a) {
                 py::object points = rt::getattr(a[0], "_points"_n);
                 py::object iterator = steal(PyObject_GetIter(points.ptr()));
                 py::list texts;
                 py::object p;
                 while (rt::next(iterator, p))
                     if (PyList_Append(texts.ptr(), rt::repr(p).ptr()) < 0) rt::throw_current();
                 py::object joined = steal(PyUnicode_Join(", "_n.ptr(), texts.ptr()));
                 return py::object(rt::format_text("%s(%U)", name, joined.ptr()));
             }).returns(b.str);
            c.property(
                "points",
                [](const rt::Args& a) {
                    // Each read returns a new list, so changing it leaves the stored `_points` as
                    // it was.
                    return steal(PySequence_List(rt::getattr(a[0], "_points"_n).ptr()));
                },
                nullptr, "The points of the shape.")
                .returns(list_of_geo_points);
        });
    };
    // A polyline needs at least two points.
    shape("GeoPolyline", 2, "GeoPolyline should have at least two points.",
          "A geographical polyline on the Earth's surface described by a list of GeoPoints.\n\n"
          "App code creates it directly; a GeoPolylineField returns one in the parameter set.",
          ":param points: the points, given one by one (at least 2).");
    // A polygon needs at least three points; the closing point is not repeated and nothing here
    // appends it.
    shape("GeoPolygon", 3, "GeoPolygon should have at least three points.",
          "A geographical polygon on the Earth's surface described by a list of GeoPoints.\n\n"
          "App code creates it directly; a GeoPolygonField returns one in the parameter set.",
          ":param points: the points, given one by one (at least 3). The profile is closed automatically: the\n"
          "    start point is not repeated at the end.");
}

}  // namespace brivet::geometry
