// The value classes of the 2D geometry: points, curves, curve lists (pl-lines
// and boundaries), layers and verticals. Equality is exact, without tolerance.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// Python's NotImplemented singleton, borrowed: returned from __eq__, it lets Python try the other
// operand's reflected comparison and then fall back to identity.
py::object not_implemented() { return py::reinterpret_borrow<py::object>(Py_NotImplemented); }

// hash(value) as an int.
py::object hash_value(py::handle value) {
    Py_hash_t hash = PyObject_Hash(value.ptr());
    // -1 is also the error result of PyObject_Hash, so only a -1 with an exception set is treated
    // as failure and rethrown.
    if (hash == -1 && PyErr_Occurred()) rt::throw_current();
    return rt::steal(PyLong_FromSsize_t(hash));
}

// __eq__ of the value classes: NotImplemented unless `other` is an instance
// of the module's class `cls`; else whether the two attributes are equal in both.
BRIVET_SLOTS(Equal, self, other);

// The class is looked up by name in the module's namespace on every call, so subclasses count and
// rebinding the name changes the test. The second attributes are compared only when the first are
// equal: _Point(1, 2) == _Point(1, 3) compares x, then y, and gives False.
py::object equal_by(rt::Slots<Equal> a, const char* cls, const char* first, const char* second) {
    py::handle self = a.self(), other = a[Equal::other];
    if (!rt::is_instance(other, rt::global(rt::interned(cls)))) return not_implemented();
    bool equal = rt::equal(rt::getattr(self, first), rt::getattr(other, first)) &&
                 rt::equal(rt::getattr(self, second), rt::getattr(other, second));
    return py::bool_(equal);
}

// hash((self.<first>, self.<second>)).
py::object hash_by(rt::Self a, const char* first, const char* second) {
    py::handle self = a.self();
    py::object x = rt::getattr(self, first);
    py::object y = rt::getattr(self, second);
    // Hashing the same pair that equal_by compares keeps equal values with equal hashes, as dict
    // and set need.
    return hash_value(py::make_tuple(x, y));
}

// "<cls>(<format of self.<first>>, <format of self.<second>>)"; `format` has
// the two conversions of the attributes (%S or %R).
py::object repr_by(rt::Self a, const char* format, const char* first, const char* second) {
    py::handle self = a.self();
    py::object x = rt::getattr(self, first);
    py::object y = rt::getattr(self, second);
    // With %S a point reads _Point(1.0, 2.0); with %R a curve nests its points' reprs, as
    // _Curve(_Point(0.0, 0.0), _Point(1.0, 1.0)).
    return rt::format_text(format, x.ptr(), y.ptr());
}

BRIVET_SLOTS(CurveInit, self, p1, p2);

// After this, p1.x <= p2.x for each curve whose x values compare, so the widths x2 - x1 in
// area_above_horizontal are not negative. For example, p1=(3, 0) and p2=(1, 0) are stored as
// _p1=(1, 0) and _p2=(3, 0), while equal x, as on a vertical curve, keeps the given order.
py::object curve_init(rt::Slots<CurveInit> a) {
    py::handle p1 = a[CurveInit::p1], p2 = a[CurveInit::p2];
    // Exact equality decides, so two points that differ only in the last digit still make a curve.
    if (rt::equal(p1, p2)) model_error("Curve cannot consist of duplicate points");
    // A stable sort of the two points by x: they swap only when the second lies left of the first.
    py::object x1 = rt::getattr(p1, "x");
    py::object x2 = rt::getattr(p2, "x");
    bool swap = rt::compare(x2, x1, Py_LT);
    rt::setattr(a.self(), "_p1", swap ? p2 : p1);
    rt::setattr(a.self(), "_p2", swap ? p1 : p2);
    return py::none();
}

BRIVET_SLOTS(CurveListInit, self, curves);

py::object curve_list_init(rt::Slots<CurveListInit> a) {
    py::handle curves = a[CurveListInit::curves];
    // Empty and one-curve lists skip the loop and are accepted unchecked. For three curves the
    // pairs (0, 1) and (1, 2) are tested, each needing the first curve's p2 to equal the second's
    // p1, as in (0,0)-(1,1) followed by (1,1)-(2,0).
    Py_ssize_t count = rt::length(curves);
    for (Py_ssize_t i = 0; i + 1 < count; ++i) {
        py::object current, next;
        // Exact lists are read in place, and their size is tested again each round because the
        // comparisons run Python code that can shrink the list. Any other sequence is sliced to
        // the two items that unpack expects.
        if (PyList_CheckExact(curves.ptr()) && i + 1 < PyList_GET_SIZE(curves.ptr())) {
            current = py::reinterpret_borrow<py::object>(PyList_GET_ITEM(curves.ptr(), i));
            next = py::reinterpret_borrow<py::object>(PyList_GET_ITEM(curves.ptr(), i + 1));
        } else {
            std::vector<py::object> pair = rt::unpack(rt::steal(PySequence_GetSlice(curves.ptr(), i, i + 2)), 2);
            current = pair[0];
            next = pair[1];
        }
        // Checked in every mode of the interpreter, not only with assertions enabled.
        if (!rt::equal(rt::getattr(current, "p2"), rt::getattr(next, "p1")))
            rt::raise(PyExc_AssertionError, "Curves must be connected");
    }
    rt::setattr(a.self(), "_curves", curves);
    return py::none();
}

// A tuple makes equality and hashing independent of the stored sequence type and, unlike a list,
// can be hashed.
py::object curve_tuple(py::handle curve_list) {
    return rt::steal(PySequence_Tuple(rt::getattr(curve_list, "_curves").ptr()));
}

py::object curve_list_eq(rt::Slots<Equal> a) {
    py::handle self = a.self(), other = a[Equal::other];
    // Any _CurveList instance qualifies, so a _PlLine and a _Boundary with the same curves compare
    // equal.
    if (!rt::is_instance(other, rt::global("_CurveList"_n))) return not_implemented();
    // Tuple comparison checks the lengths, then each pair of curves with _Curve.__eq__.
    return rt::steal(PyObject_RichCompare(curve_tuple(self).ptr(), curve_tuple(other).ptr(), Py_EQ));
}

// n connected curves give n + 1 points: each curve's start, then the last curve's end. Curves
// (0,0)-(1,1) and (1,1)-(2,0) give [(0,0), (1,1), (2,0)]. With no curves, index -1 is out of range
// and at raises IndexError.
py::object curve_list_points(rt::Self a) {
    py::object curves = rt::getattr(a.self(), "_curves");
    py::list points;
    for (py::handle curve : curves) points.append(rt::getattr(curve, "p1"));
    points.append(rt::getattr(at(curves, -1), "p2"));
    return points;
}

BRIVET_SLOTS(AreaAboveHorizontal, self, y);

// Trapezoid rule: each curve adds its mean height above the level times its width, so stretches
// below the level subtract. The curve (0,2)-(4,4) with y=1 adds ((2 + 4) / 2 - 1) * 4 = 8.
py::object area_above_horizontal(rt::Slots<AreaAboveHorizontal> a) {
    double level = rt::to_double(a[AreaAboveHorizontal::y]);
    double area = 0.0;
    for (py::handle curve : rt::getattr(a.self(), "_curves")) {
        py::object p1 = rt::getattr(curve, "p1"), p2 = rt::getattr(curve, "p2");
        double y1 = rt::to_double(rt::getattr(p1, "y")), y2 = rt::to_double(rt::getattr(p2, "y"));
        double x1 = rt::to_double(rt::getattr(p1, "x")), x2 = rt::to_double(rt::getattr(p2, "x"));
        area += ((y1 + y2) / 2 - level) * (x2 - x1);
    }
    return py::float_(area);
}

}  // namespace

// The classes are made in dependency order: _Curve is annotated with _Point, _CurveList with
// _Curve, and _Layer needs _PlLine and _Boundary to exist.
void define_primitives(rt::Module& m) {
    const rt::Builtins& t = rt::builtins();
    State& s = state();
    const py::object& object_type = t.object;

    py::object point = rt::def_class(m, "_Point", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("x").annot(t.float_).as_float(), rt::arg("y").annot(t.float_).as_float()},
                 [](const rt::Args& a) {
                     // a[0] is self; a[1] and a[2] are x and y in declaration order.
                     rt::setattr(a[0], "_x", a[1]);
                     rt::setattr(a[0], "_y", a[2]);
                     return py::none();
                 })
            .returns(py::none());
        c.property("x", stored("_x")).returns(t.float_);
        c.property("y", stored("_y")).returns(t.float_);
        c.method("__eq__", {rt::arg("other").annot(object_type)},
                 [](rt::Slots<Equal> a) { return equal_by(a, "_Point", "_x", "_y"); })
            .returns(t.bool_);
        c.method("__hash__", {}, [](rt::Self a) { return hash_by(a, "_x", "_y"); })
            .returns(t.int_);
        c.method("__repr__", {},
                 [](rt::Self a) { return repr_by(a, "_Point(%S, %S)", "_x", "_y"); })
            .returns(t.str);
    });
    // The class is recorded in the shared State, whose fast paths test instances against exactly
    // this object.
    s.point = point.ptr();

    py::object curve = rt::def_class(m, "_Curve", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("p1").annot(point), rt::arg("p2").annot(point)},
                 curve_init)
            .returns(py::none());
        c.property("p1", stored("_p1")).returns(point);
        c.property("p2", stored("_p2")).returns(point);
        c.method("__eq__", {rt::arg("other").annot(object_type)},
                 [](rt::Slots<Equal> a) { return equal_by(a, "_Curve", "_p1", "_p2"); })
            .returns(t.bool_);
        c.method("__hash__", {}, [](rt::Self a) { return hash_by(a, "_p1", "_p2"); })
            .returns(t.int_);
        c.method("__repr__", {},
                 [](rt::Self a) { return repr_by(a, "_Curve(%R, %R)", "_p1", "_p2"); })
            .returns(t.str);
    });
    s.curve = curve.ptr();

    // List[_Curve] serves both as the constructor's annotation and as the declared type of the
    // curves property.
    py::object curves_type = rt::subscript(m.get("List"), {curve});
    py::object curve_list = rt::def_class(m, "_CurveList", {}, " Boundaries and Pl-lines are curve lists. ",
                                          [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("curves").annot(curves_type)}, curve_list_init)
            .returns(py::none());
        c.method("__eq__", {rt::arg("other").annot(object_type)}, curve_list_eq).returns(t.bool_);
        // The hash is built from the same tuple as curve_list_eq, so equal curve lists hash alike.
        c.method("__hash__", {}, [](const rt::Args& a) { return hash_value(curve_tuple(a[0])); }).returns(t.int_);
        c.property("curves", [](const rt::Args& a) {
             // A new list is made on each read, so changing the returned list leaves _curves as it
             // was.
             return rt::steal(PySequence_List(rt::getattr(a[0], "_curves").ptr()));
         }).returns(curves_type);
        c.property("points", curve_list_points).returns(rt::subscript(m.get("List"), {point}));
        c.method("area_above_horizontal", {rt::arg("y", py::float_(0.0)).annot(t.float_).as_float()},
                 area_above_horizontal)
            .returns(t.float_)
            .doc("Area above horizontal line defined by y-coordinate.");
    });

    // Both subclasses add only a docstring; everything else, including equality across the two,
    // comes from _CurveList.
    s.pl_line = rt::def_class(m, "_PlLine", {curve_list}, " Piezometric level line. ", [](rt::ClassBody&) {}).ptr();
    s.boundary = rt::def_class(m, "_Boundary", {curve_list}, " Boundary. ", [](rt::ClassBody&) {}).ptr();

    // Each pl-line slot of a layer is annotated to take a _PlLine or an int.
    py::object pl_or_code = rt::subscript(m.get("Union"), {s.pl_line, t.int_});
    py::object boundary = m.get("_Boundary");
    rt::def_class(m, "_Layer", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("boundary_top").annot(boundary), rt::arg("boundary_bottom").annot(boundary),
                  rt::arg("material").annot(t.str).as_str(), rt::arg("pl_line_top").annot(pl_or_code),
                  rt::arg("pl_line_bottom").annot(pl_or_code)},
                 [](const rt::Args& a) {
                     const char* names[5] = {"_boundary_top", "_boundary_bottom", "_material", "_pl_line_top",
                                             "_pl_line_bottom"};
                     // names[i] is paired with a[i + 1] because a[0] is self, so the order of
                     // names must follow the parameter order.
                     for (std::size_t i = 0; i < 5; ++i) rt::setattr(a[0], names[i], a[i + 1]);
                     return py::none();
                 })
            .returns(py::none());
        c.property("material", stored("_material")).returns(t.str);
        c.property("boundary_top", stored("_boundary_top")).returns(boundary);
        c.property("boundary_bottom", stored("_boundary_bottom")).returns(boundary);
        c.property("pl_line_top", stored("_pl_line_top")).returns(pl_or_code);
        c.property("pl_line_bottom", stored("_pl_line_bottom")).returns(pl_or_code);
    });

    rt::def_class(m, "_Vertical", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("x").annot(t.float_).as_float()}, [](const rt::Args& a) {
             rt::setattr(a[0], "_x", a[1]);
             return py::none();
         }).returns(py::none());
        c.property("x", stored("_x")).returns(t.float_);
        // A vertical serializes as {"x": self._x}, for example {"x": 5.0} for a vertical at 5.0.
        c.method("_serialize", {}, [](const rt::Args& a) {
             return rt::dict_of({{"x", rt::getattr(a[0], "_x")}});
         }).returns(rt::subscript(m.get("Dict"), {t.str, m.get("Any")}));
    });
}

}  // namespace brivet::sorvane
