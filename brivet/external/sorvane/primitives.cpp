// The value classes of the 2D geometry: points, curves, curve lists (pl-lines
// and boundaries), layers and verticals. Equality is exact, without tolerance.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// a == b as the operator evaluates it (no identity shortcut).
bool operator_equal(py::handle a, py::handle b) { return rt::truthy(rt::steal(PyObject_RichCompare(a.ptr(), b.ptr(), Py_EQ))); }

// Returns a new reference to NotImplemented. When __eq__ returns it, Python tries the other
// operand's reflected __eq__ and then falls back to identity.
py::object not_implemented() { return py::reinterpret_borrow<py::object>(Py_NotImplemented); }

// Hashes the items as one tuple, so the result equals hash((x, y)) for those values. Two objects
// whose fields compare equal therefore hash equally. PyObject_Hash signals failure with -1 plus a
// set error, which is why both are checked.
py::object hash_of(std::initializer_list<py::handle> items) {
    py::tuple t(items.size());
    std::size_t i = 0;
    for (py::handle h : items) t[i++] = py::reinterpret_borrow<py::object>(h);
    Py_hash_t hash = PyObject_Hash(t.ptr());
    if (hash == -1 && PyErr_Occurred()) rt::throw_current();
    return rt::steal(PyLong_FromSsize_t(hash));
}

// Accepts any _Point, subclasses included, and returns NotImplemented for everything else.
// Coordinates are compared with ==, so _Point(0.1 + 0.2, 0) differs from _Point(0.3, 0).
py::object point_eq(const rt::Args& a) {
    if (!rt::is_instance(a[1], global("_Point"))) return not_implemented();
    bool equal = operator_equal(attr(a[0], "_x"), attr(a[1], "_x")) &&
                 operator_equal(attr(a[0], "_y"), attr(a[1], "_y"));
    return py::bool_(equal);
}

py::object curve_init(const rt::Args& a) {
    // Uses _Point.__eq__, so two points with the same coordinates are rejected even when they are
    // distinct objects.
    if (operator_equal(a[1], a[2])) model_error("Curve cannot consist of duplicate points");
    // A stable sort of the two points by x: they swap only when the second lies left of the first.
    py::object x1 = attr(a[1], "x");
    py::object x2 = attr(a[2], "x");
    // The strict less-than keeps the given order when x is equal. For points (3, 0) and (1, 0),
    // _p1 becomes (1, 0). For points (0, 1) and (0, 0), with equal x, the order stays as given.
    bool swap = less(x2, x1);
    rt::setattr(a[0], "_p1", swap ? a[2] : a[1]);
    rt::setattr(a[0], "_p2", swap ? a[1] : a[2]);
    return py::none();
}

// Compares p1 with p1 and p2 with p2. Because __init__ orders the points by x, a curve from A to B
// equals one from B to A unless both points share the same x.
py::object curve_eq(const rt::Args& a) {
    if (!rt::is_instance(a[1], global("_Curve"))) return not_implemented();
    bool equal = operator_equal(attr(a[0], "_p1"), attr(a[1], "_p1")) &&
                 operator_equal(attr(a[0], "_p2"), attr(a[1], "_p2"));
    return py::bool_(equal);
}

// A list of zero or one curve passes without any check. Otherwise each curve's p2 must equal the
// next curve's p1.
py::object curve_list_init(const rt::Args& a) {
    py::handle curves = a[1];
    Py_ssize_t count = rt::length(curves);
    for (Py_ssize_t i = 0; i + 1 < count; ++i) {
        py::object current, next;
        // The size is checked again on every pass because the __eq__ calls in this loop run Python
        // code that could shrink the list. Sequences that are not exact lists are read through a
        // two-item slice instead.
        if (PyList_CheckExact(curves.ptr()) && i + 1 < PyList_GET_SIZE(curves.ptr())) {
            current = py::reinterpret_borrow<py::object>(PyList_GET_ITEM(curves.ptr(), i));
            next = py::reinterpret_borrow<py::object>(PyList_GET_ITEM(curves.ptr(), i + 1));
        } else {
            // unpack is asked for exactly two values from the slice [i, i + 2).
            std::vector<py::object> pair = rt::unpack(rt::steal(PySequence_GetSlice(curves.ptr(), i, i + 2)), 2);
            current = pair[0];
            next = pair[1];
        }
        // Checked in every mode of the interpreter, not only with assertions enabled.
        if (!operator_equal(attr(current, "p2"), attr(next, "p1")))
            rt::raise(PyExc_AssertionError, "Curves must be connected");
    }
    // Stores the object that was passed in, not a copy. curve_tuple and the curves property
    // therefore see its contents at the time they are called.
    rt::setattr(a[0], "_curves", curves);
    return py::none();
}

// A tuple snapshot makes list and tuple inputs compare alike and gives a hashable value for
// __hash__.
py::object curve_tuple(py::handle curve_list) {
    return rt::steal(PySequence_Tuple(attr(curve_list, "_curves").ptr()));
}

py::object curve_list_eq(const rt::Args& a) {
    if (!rt::is_instance(a[1], global("_CurveList"))) return not_implemented();
    // Tuple comparison checks the lengths and then each pair of curves with _Curve.__eq__. Because
    // the check only requires a _CurveList, a _PlLine and a _Boundary with equal curves compare
    // equal.
    return rt::steal(PyObject_RichCompare(curve_tuple(a[0]).ptr(), curve_tuple(a[1]).ptr(), Py_EQ));
}

// n curves give n + 1 points: each curve's p1 in order, then the last curve's p2.
py::object curve_list_points(const rt::Args& a) {
    py::object curves = attr(a[0], "_curves");
    py::list points;
    for (py::handle curve : curves) points.append(attr(curve, "p1"));
    points.append(attr(at(curves, -1), "p2"));
    return points;
}

// Sums, over the curves, the trapezoid between each curve and the line y = level. The result is
// signed: parts below the line count as negative, and a curve whose ends share the same x adds 0.
// For example, the curve (0, 2)–(4, 4) with y = 1 gives ((2 + 4) / 2 - 1) * 4 = 8.
py::object area_above_horizontal(const rt::Args& a) {
    double level = rt::to_double(a[1]);
    double area = 0.0;
    for (py::handle curve : attr(a[0], "_curves")) {
        py::object p1 = attr(curve, "p1"), p2 = attr(curve, "p2");
        double y1 = rt::to_double(attr(p1, "y")), y2 = rt::to_double(attr(p2, "y"));
        double x1 = rt::to_double(attr(p1, "x")), x2 = rt::to_double(attr(p2, "x"));
        area += ((y1 + y2) / 2 - level) * (x2 - x1);
    }
    return py::float_(area);
}

}  // namespace

void define_primitives(rt::Module& m) {
    const Annotations& t = annotations();
    State& s = state();
    // The plain object type, used to annotate the other parameter of each __eq__.
    py::object object_type = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyBaseObject_Type));

    py::object point = rt::def_class(m, "_Point", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("x").annot(t.float_).as_float(), rt::arg("y").annot(t.float_).as_float()},
                 [](const rt::Args& a) {
                     rt::setattr(a[0], "_x", a[1]);
                     rt::setattr(a[0], "_y", a[2]);
                     return py::none();
                 })
            .returns(t.none);
        property(c, "x", t.float_, [](const rt::Args& a) { return attr(a[0], "_x"); });
        property(c, "y", t.float_, [](const rt::Args& a) { return attr(a[0], "_y"); });
        c.method("__eq__", {rt::arg("other").annot(object_type)}, point_eq).returns(t.bool_);
        c.method("__hash__", {}, [](const rt::Args& a) {
             return hash_of({attr(a[0], "_x"), attr(a[0], "_y")});
         }).returns(t.int_);
        c.method("__repr__", {}, [](const rt::Args& a) {
             return rt::steal(PyUnicode_FromFormat("_Point(%S, %S)", attr(a[0], "_x").ptr(), attr(a[0], "_y").ptr()));
         }).returns(t.str_);
    });
    // The type object is kept in the shared state under s.point, next to its module binding.
    s.point = point.ptr();

    py::object curve = rt::def_class(m, "_Curve", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("p1").annot(point), rt::arg("p2").annot(point)}, curve_init).returns(t.none);
        property(c, "p1", point, [](const rt::Args& a) { return attr(a[0], "_p1"); });
        property(c, "p2", point, [](const rt::Args& a) { return attr(a[0], "_p2"); });
        c.method("__eq__", {rt::arg("other").annot(object_type)}, curve_eq).returns(t.bool_);
        c.method("__hash__", {}, [](const rt::Args& a) {
             return hash_of({attr(a[0], "_p1"), attr(a[0], "_p2")});
         }).returns(t.int_);
        c.method("__repr__", {}, [](const rt::Args& a) {
             return rt::steal(PyUnicode_FromFormat("_Curve(%R, %R)", attr(a[0], "_p1").ptr(), attr(a[0], "_p2").ptr()));
         }).returns(t.str_);
    });
    s.curve = curve.ptr();

    py::object curves_type = rt::subscript(m.get("List"), {curve});
    py::object curve_list = rt::def_class(m, "_CurveList", {}, " Boundaries and Pl-lines are curve lists. ",
                                          [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("curves").annot(curves_type)}, curve_list_init).returns(t.none);
        c.method("__eq__", {rt::arg("other").annot(object_type)}, curve_list_eq).returns(t.bool_);
        c.method("__hash__", {}, [](const rt::Args& a) {
             Py_hash_t hash = PyObject_Hash(curve_tuple(a[0]).ptr());
             if (hash == -1 && PyErr_Occurred()) rt::throw_current();
             return rt::steal(PyLong_FromSsize_t(hash));
         }).returns(t.int_);
        property(c, "curves", curves_type, [](const rt::Args& a) {
            return rt::steal(PySequence_List(attr(a[0], "_curves").ptr()));
        });
        property(c, "points", rt::subscript(m.get("List"), {point}), curve_list_points);
        c.method("area_above_horizontal", {rt::arg("y", py::float_(0.0)).annot(t.float_).as_float()},
                 area_above_horizontal)
            .returns(t.float_)
            .doc("Area above horizontal line defined by y-coordinate.");
    });

    // These subclasses add no members of their own. They differ from _CurveList only in their type
    // and their docstring.
    s.pl_line = rt::def_class(m, "_PlLine", {curve_list}, " Piezometric level line. ", [](rt::ClassBody&) {}).ptr();
    s.boundary = rt::def_class(m, "_Boundary", {curve_list}, " Boundary. ", [](rt::ClassBody&) {}).ptr();

    // Union[_PlLine, int]: the annotation for the two pl-line slots of _Layer.
    py::object pl_or_code = rt::subscript(m.get("Union"), {s.pl_line, t.int_});
    py::object boundary = m.get("_Boundary");
    rt::def_class(m, "_Layer", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("boundary_top").annot(boundary), rt::arg("boundary_bottom").annot(boundary),
                  rt::arg("material").annot(t.str_).as_str(), rt::arg("pl_line_top").annot(pl_or_code),
                  rt::arg("pl_line_bottom").annot(pl_or_code)},
                 [](const rt::Args& a) {
                     // Listed in the order of the __init__ parameters, so a[i + 1] matches
                     // names[i].
                     const char* names[5] = {"_boundary_top", "_boundary_bottom", "_material", "_pl_line_top",
                                             "_pl_line_bottom"};
                     for (std::size_t i = 0; i < 5; ++i) rt::setattr(a[0], names[i], a[i + 1]);
                     return py::none();
                 })
            .returns(t.none);
        property(c, "material", t.str_, [](const rt::Args& a) { return attr(a[0], "_material"); });
        property(c, "boundary_top", boundary, [](const rt::Args& a) { return attr(a[0], "_boundary_top"); });
        property(c, "boundary_bottom", boundary, [](const rt::Args& a) { return attr(a[0], "_boundary_bottom"); });
        property(c, "pl_line_top", pl_or_code, [](const rt::Args& a) { return attr(a[0], "_pl_line_top"); });
        property(c, "pl_line_bottom", pl_or_code, [](const rt::Args& a) { return attr(a[0], "_pl_line_bottom"); });
    });

    rt::def_class(m, "_Vertical", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("x").annot(t.float_).as_float()}, [](const rt::Args& a) {
             rt::setattr(a[0], "_x", a[1]);
             return py::none();
         }).returns(t.none);
        property(c, "x", t.float_, [](const rt::Args& a) { return attr(a[0], "_x"); });
        // Gives {"x": x}, the form set_default_geometry's vertical takes when a model is
        // serialized.
        c.method("_serialize", {}, [](const rt::Args& a) {
             return rt::dict_of({{"x", attr(a[0], "_x")}});
         }).returns(rt::subscript(m.get("Dict"), {t.str_, t.any}));
    });
}

}  // namespace brivet::sorvane
