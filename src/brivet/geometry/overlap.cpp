// find_overlap: the overlap of two ranges, for the module function and for
// Line's overlap methods.
#include "definitions.hpp"
#include "geometry.hpp"
#include "line_access.hpp"

namespace brivet::geometry {

namespace {

using rt::borrow;
using rt::steal;
using rt::truthy;

// The region values compared by their own operators; closeness as math.isclose
// converts them.
struct ObjectOps {
    // Ordering goes through rt::compare with the interpreter's rich-comparison codes (Py_GT,
    // Py_GE, Py_LT), so ints, floats and other numbers are compared by their own operators rather
    // than converted.
    static bool compare(const py::object& p, const py::object& q, int op) { return rt::compare(p, q, op); }
    static double real(const py::object& v) { return rt::to_double(v); }
    bool gt(const py::object& p, const py::object& q) const { return compare(p, q, Py_GT); }
    bool ge(const py::object& p, const py::object& q) const { return compare(p, q, Py_GE); }
    bool lt(const py::object& p, const py::object& q) const { return compare(p, q, Py_LT); }
    // Closeness alone converts both values to double first, so it is judged in floating point even
    // when the orderings above are exact.
    bool close(const py::object& p, const py::object& q) const { return lc::close_default(real(p), real(q)); }
};

// Exact floats: compared as doubles, handed back as the objects given.
struct FloatValue {
    // The double used by every comparison in FloatValueOps.
    double v;
    // Borrowed pointer to the float it came from; it stays valid only while the unpacked vectors
    // in find_overlap hold the object.
    PyObject* object;
};
struct FloatValueOps {
    bool gt(const FloatValue& p, const FloatValue& q) const { return p.v > q.v; }
    bool ge(const FloatValue& p, const FloatValue& q) const { return p.v >= q.v; }
    bool lt(const FloatValue& p, const FloatValue& q) const { return p.v < q.v; }
    bool close(const FloatValue& p, const FloatValue& q) const { return lc::close_default(p.v, q.v); }
};

}  // namespace

// Each region is unpacked into exactly two bounds, and the inclusive flag is read by truthiness.
// lc::find_overlap_of then chooses the bounds, using either double comparisons or the objects' own
// comparisons. The result is None, or a tuple holding two of the four objects that were passed in.
py::object find_overlap(py::handle region_a, py::handle region_b, py::handle inclusive_arg) {
    std::vector<py::object> a = rt::unpack(region_a, 2);
    std::vector<py::object> b = rt::unpack(region_b, 2);
    bool inclusive = truthy(inclusive_arg);
    // The fast path needs all four bounds to be exact floats (not subclasses). Only then do raw
    // double comparisons give the same answers as Python's; a mix such as (0, 2.5) takes the
    // object path.
    if (PyFloat_CheckExact(a[0].ptr()) && PyFloat_CheckExact(a[1].ptr()) && PyFloat_CheckExact(b[0].ptr()) &&
        PyFloat_CheckExact(b[1].ptr())) {
        auto value = [](const py::object& o) { return FloatValue{PyFloat_AS_DOUBLE(o.ptr()), o.ptr()}; };
        auto found = lc::find_overlap_of(value(a[0]), value(a[1]), value(b[0]), value(b[1]), inclusive,
                                         FloatValueOps{});
        if (!found) return py::none();
        // The returned tuple takes new references to the original float objects, so the caller
        // gets back the very bounds it passed in, not new floats.
        return py::make_tuple(borrow(found->first.object), borrow(found->second.object));
    }
    // General path: the unpacked objects are compared by their own operators.
    auto found = lc::find_overlap_of(a[0], a[1], b[0], b[1], inclusive, ObjectOps{});
    if (!found) return py::none();
    return py::make_tuple(found->first, found->second);
}

// overlap itself, or (overlap[1], overlap[0]) when the line runs the other way
// along the axis.
py::object check_overlap_sign(py::handle self, py::handle overlap, bool along_y) {
    // PySequence_GetItem returns new references, hence steal; any sequence with two items works,
    // not only tuples.
    py::object first = steal(PySequence_GetItem(overlap.ptr(), 0));
    py::object second = steal(PySequence_GetItem(overlap.ptr(), 1));
    bool rising_overlap;
    if (PyFloat_CheckExact(first.ptr()) && PyFloat_CheckExact(second.ptr())) {
        // The overlap is rising only when second minus first is strictly positive, so equal bounds
        // count as not rising.
        rising_overlap = PyFloat_AS_DOUBLE(second.ptr()) - PyFloat_AS_DOUBLE(first.ptr()) > 0;
    } else {
        py::object difference = steal(PyNumber_Subtract(second.ptr(), first.ptr()));
        // A single int 0 is created on the first call and kept for the life of the process, for
        // comparing any difference type.
        static PyObject* zero = PyLong_FromLong(0);
        rising_overlap = rt::compare(difference, zero, Py_GT);
    }
    lc::Segment s = segment_of(self);
    double delta = along_y ? s.end.y - s.start.y : s.end.x - s.start.x;
    // The bounds are swapped when the overlap's direction disagrees with the line's. For example,
    // overlap (1.0, 3.0) is rising, and a line running from x=5 to x=2 has delta -3, so (3.0, 1.0)
    // is returned. A zero delta counts as not rising.
    if (rising_overlap != (delta > 0)) return py::make_tuple(second, first);
    // Agreement returns the same overlap object with a new reference, not a copy.
    return borrow(overlap.ptr());
}

void define_find_overlap(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    // inclusive defaults to False. The return is annotated Union[None, pair], matching the None or
    // two-tuple built by find_overlap.
    rt::def_function(m, "find_overlap",
                     {rt::arg("region_a").annot(t.pair), rt::arg("region_b").annot(t.pair),
                      rt::arg("inclusive", py::bool_(false)).annot(b.bool_)},
                     [](const rt::Args& a) { return find_overlap(a[0], a[1], a[2]); })
        .doc("Given to regions with upper and lower boundary, check if there is overlap and if so return a tuple\n"
             "with the overlap found\n\n"
             ":param region_a: Tuple of values of the first region.\n"
             ":param region_b: Tuple of values of the second region.\n"
             ":param inclusive: A flag to decide whether a point overlap is counted as overlap or not.\n"
             ":return: A tuple with upper and lower bounds of the overlapping region, or None.")
        .returns(rt::subscript(m.get("Union"), {py::none(), t.pair}));
}

}  // namespace brivet::geometry
