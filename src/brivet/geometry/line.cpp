// Line: a straight segment between two points, with its transform. The geometry
// is computed by the line core (core/lines.hpp); the shared access to lines
// (line_access.hpp) is defined here too.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <span>

#include "definitions.hpp"
#include "geometry.hpp"
#include "line_access.hpp"

namespace brivet::geometry {

namespace {

// Made at load and kept for the life of the process.
PyObject* the_line_class = nullptr;
// Holds the `_line_end_points` function built in define_line, with its own reference; __iter__
// hands it to lazy_items, so it must be set before any Line is iterated.
PyObject* the_both_ends = nullptr;

using rt::borrow;
using rt::steal;
using rt::truthy;

// Reads the stored point as given to the constructor, before any transformation: `_orig_end_point`
// when `end` is true, else `_orig_start_point`.
lc::XYZ local_point(py::handle line, bool end) {
    return xyz_of(rt::getattr(line, end ? "_orig_end_point"_n : "_orig_start_point"_n));
}

// start_point / end_point as a Python body reads them (`line.start_point`).
py::object point_of(py::handle line, bool end) {
    // Only an object whose type is exactly Line takes this path, which computes the point from the
    // stored point and the transformation just as the start_point and end_point properties do; a
    // subclass falls through so that its own properties are honoured.
    if (is_exact_line(line)) {
        lc::XYZ local = local_point(line, end);
        core::Mat4 m = transformation_of(line);
        return make_point(lc::apply_transform(std::span<const double, 16>(m), local));
    }
    // Reading the attribute runs whatever property or value the object's class defines for it.
    return rt::getattr(line, end ? "end_point"_n : "start_point"_n);
}

// Point(*value) with the module's Point; a Point of floats is copied directly.
py::object point_from_items(py::handle value) {
    core::Vec3 v;
    // A Point of floats is copied without a call; anything else is turned into a tuple and
    // unpacked into Point, so a wrong number of items or a non-sequence fails in the same way
    // Point(*value) would.
    if (point_xyz().read_floats(value.ptr(), refs().point, v)) return make_point({v.x, v.y, v.z});
    py::object args = steal(PySequence_Tuple(value.ptr()));
    return steal(PyObject_Call(reinterpret_cast<PyObject*>(refs().point), args.ptr(), nullptr));
}

// Items 0, 1 and 2 of a point or sequence, as `vector_to` reads them.
lc::XYZ indexed_xyz(py::handle value) {
    // Unlike point_from_items, no Point is built: only items 0, 1 and 2 are read by index, so a
    // longer sequence has its extra items ignored.
    core::Vec3 v;
    if (point_xyz().read_floats(value.ptr(), refs().point, v)) return {v.x, v.y, v.z};
    double out[3];
    for (Py_ssize_t i = 0; i < 3; ++i) out[i] = rt::to_double(steal(PySequence_GetItem(value.ptr(), i)));
    return {out[0], out[1], out[2]};
}

py::object vector_of(const lc::XYZ& v) { return make_vector({v.x, v.y, v.z}); }

// A one-dimensional float64 array of shape (3,), in the order x, y, z.
py::object array_of(const lc::XYZ& v) {
    const double items[3] = {v.x, v.y, v.z};
    return new_float64_array(items, {3});
}

py::object line_function_pair(const lc::LineFunction& f) {
    // Only when both parameters are NaN is numpy's own nan object returned for each; otherwise
    // both are returned as floats, including when just one of them is NaN.
    if (std::isnan(f.a) && std::isnan(f.b)) {
        py::object nan = rt::getattr(rt::global("np"_n), "nan"_n);
        return py::make_tuple(nan, nan);
    }
    return py::make_tuple(float_of(f.a), float_of(f.b));
}

}  // namespace

// ------------------------------------------------------------ shared access

bool is_exact_line(py::handle obj) { return reinterpret_cast<PyObject*>(Py_TYPE(obj.ptr())) == the_line_class; }

// Null until define_line has stored the class.
py::handle line_class() { return the_line_class; }

// The value is tried first through from_array and then as any value convertible to a 4x4 float64
// array; if neither fills the matrix, ValueError is raised.
core::Mat4 transformation_of(py::handle object) {
    py::object value = rt::getattr(object, "_transformation"_n);
    core::Mat4 m;
    if (from_array(value, m) || convert_float64_array(value, {4, 4}, m.data())) return m;
    rt::raise(PyExc_ValueError, "The transformation of a geometry object must be a 4x4 matrix");
}

// The tolerances are read again on every call, so a change to them affects the next comparison
// made by any Line method.
lc::Tolerances current_tolerances() {
    double rel_tol, abs_tol;
    tolerances(rel_tol, abs_tol);
    return {rel_tol, abs_tol};
}

// Unlike is_exact_line, this accepts subclasses too.
bool is_line(py::handle obj) { return rt::is_instance(obj, the_line_class); }

// Non-Point objects are read through their x, y and z attributes, each converted to a double; the
// attribute names are made once and kept in a static array.
lc::XYZ xyz_of(py::handle point) {
    core::Vec3 v;
    if (point_xyz().read_floats(point.ptr(), refs().point, v)) return {v.x, v.y, v.z};
    static py::handle names[3] = {"x"_n, "y"_n, "z"_n};
    double out[3];
    for (int i = 0; i < 3; ++i) out[i] = rt::to_double(rt::getattr(point, names[i]));
    return {out[0], out[1], out[2]};
}

// The value goes through Point construction first, so it is accepted or refused exactly as the
// Line constructor accepts or refuses its end points.
lc::XYZ xyz_from_items(py::handle value) { return xyz_of(point_from_items(value)); }

// Both stored points are mapped through the line's transformation, so the segment lies in the same
// frame as start_point and end_point.
lc::Segment local_segment(py::handle line) {
    lc::XYZ start = local_point(line, false);
    lc::XYZ end = local_point(line, true);
    core::Mat4 m = transformation_of(line);
    return lc::transformed_segment(std::span<const double, 16>(m), start, end);
}

// For anything other than an exact Line, the segment is built from its start_point and end_point
// attributes; __eq__, length, direction and the other geometry all go through this.
lc::Segment segment_of(py::handle line) {
    if (is_exact_line(line)) return local_segment(line);
    lc::XYZ start = xyz_of(rt::getattr(line, "start_point"_n));
    lc::XYZ end = xyz_of(rt::getattr(line, "end_point"_n));
    return {start, end};
}

// Builds an object of the module's Point class from three doubles using the Point layout.
py::object make_point(const lc::XYZ& p) {
    const double values[3] = {p.x, p.y, p.z};
    return steal(new_exact(refs().point, point_xyz(), values));
}

// The Line class is called, so Line.__init__ runs on the two new points, coincident-ends check
// included; the class must already be stored.
py::object make_line(const lc::XYZ& first, const lc::XYZ& second) {
    py::object a = make_point(first);
    py::object b = make_point(second);
    return steal(PyObject_CallFunctionObjArgs(the_line_class, a.ptr(), b.ptr(), nullptr));
}

// Every case raises, so control never leaves the switch normally.
void raise_fault(lc::Fault fault) {
    switch (fault) {
        case lc::Fault::null_vector: {
            // As Vector.normalize: the division by the zero magnitude is the cause.
            py::object cause = rt::call(PyExc_ZeroDivisionError, {py::str("float division by zero")});
            // Raises ValueError with the fault's message, chained from a ZeroDivisionError so that
            // the cause reads like a division by a zero magnitude.
            rt::raise_from(PyExc_ValueError, lc::fault_message(fault), cause);
        }
        case lc::Fault::overflow:
            // Setting errno before PyErr_SetFromErrno makes the OverflowError carry the range
            // error's number and its system message.
            errno = ERANGE;
            PyErr_SetFromErrno(PyExc_OverflowError);
            rt::throw_current();
        case lc::Fault::zero_division: rt::raise(PyExc_ZeroDivisionError, lc::fault_message(fault));
        // Every fault not named above becomes a ValueError with the fault's message.
        default: rt::raise(PyExc_ValueError, lc::fault_message(fault));
    }
}

// ------------------------------------------------------------ Line

void define_line(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object point = m.get("Point");
    py::object union_ = m.get("Union");
    // Annotation shared by every argument that accepts either a Point or a triple.
    py::object point_or_triple = rt::subscript(union_, {point, t.triple});
    // The class does not exist yet, so its own annotations refer to it by name.
    py::object line_ref = py::str("Line");
    // Evaluated once, when define_line runs, not on each constructor call.
    py::object black = rt::call_method(m.get("Color"), "black");  // one default colour for every Line

    // Iteration computes both end points when the first one is asked for.
    the_both_ends = rt::make_function(m, "_line_end_points", {rt::arg("line")}, [](const rt::Args& a) {
                        py::object start = point_of(a[0], false);
                        py::object end = point_of(a[0], true);
                        return py::object(py::make_tuple(start, end));
                    }).release().ptr();

    py::object cls = rt::def_class(m, "Line", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("start_point").annot(point_or_triple), rt::arg("end_point").annot(point_or_triple),
                  rt::kwonly("color", black).annot(m.get("Color")),
                  rt::kwonly("identifier", py::none()).annot(b.str).as_str()},
                 [](const rt::Args& a) {
                     // Base initialisation receives the identifier and runs before either point is
                     // converted or checked.
                     py::handle self = a[0];
                     init_base(a, {}, a[4]);
                     py::object start = point_from_items(a[1]);
                     py::object end = point_from_items(a[2]);
                     // Coincidence is tested on the untransformed points with the current
                     // tolerances.
                     if (lc::ends_coincide(xyz_of(start), xyz_of(end), current_tolerances()))
                         rt::raise(PyExc_ValueError, lc::fault_message(lc::Fault::coincident_ends));
                     rt::setattr(self, "_orig_start_point"_n, start);
                     rt::setattr(self, "_orig_end_point"_n, end);
                     // The colour is stored as passed, without conversion.
                     rt::setattr(self, "color"_n, a[3]);
                     return py::none();
                 })
            .doc("A straight line from `start_point` to `end_point`, which may not coincide.\n\n"
                 ":param start_point: Start point of the line (cannot coincide with end_point).\n"
                 ":param end_point: End point of the line (cannot coincide with start_point).\n"
                 ":param color: Visualization color ::version(v13.5.0).\n"
                 ":param identifier: object identifier (new in v14.10.0)");

        c.method("__getitem__", {rt::arg("index").annot(b.int_)}, [](const rt::Args& a) {
             // The index is resolved against a length of two, and only a result of 1 selects the
             // end point; any other resolved index gives the start point.
             return point_of(a[0], list_index(a[1], 2) == 1);
         }).returns(point);

        c.method("__iter__", {}, [](const rt::Args& a) { return lazy_items(the_both_ends, a[0]); })
            .returns(rt::subscript(m.get("Iterator"), {point}));

        c.method("__eq__", {rt::arg("other").annot(b.object)}, [](const rt::Args& a) -> py::object {
             // Returning NotImplemented for a non-line lets Python try the other operand's
             // comparison.
             if (!is_line(a[1])) return borrow(Py_NotImplemented);
             lc::Segment self = segment_of(a[0]);
             lc::Segment other = segment_of(a[1]);
             // Both segments are compared after their transformations are applied, within the
             // current tolerances.
             return py::bool_(lc::lines_equal(self, other, current_tolerances()));
         }).returns(b.bool_);

        c.property(
            "start_point",
            [](const rt::Args& a) {
                // The property always computes from the stored point and the transformation; it is
                // never cached.
                lc::XYZ local = local_point(a[0], false);
                core::Mat4 matrix = transformation_of(a[0]);
                return make_point(lc::apply_transform(std::span<const double, 16>(matrix), local));
            },
            nullptr, "Start point of the line.")
            .returns(point);
        c.property(
            "end_point",
            [](const rt::Args& a) {
                // Computed the same way as start_point, from the stored end point.
                lc::XYZ local = local_point(a[0], true);
                core::Mat4 matrix = transformation_of(a[0]);
                return make_point(lc::apply_transform(std::span<const double, 16>(matrix), local));
            },
            nullptr, "End point of the line.")
            .returns(point);
        c.property(
            "length", [](const rt::Args& a) { return float_of(checked(lc::length(segment_of(a[0])))); }, nullptr,
            "Length of the line.")
            .returns(b.float_);

        c.method("direction", {rt::arg("normalize", py::bool_(true)).annot(b.bool_)}, [](const rt::Args& a) {
             lc::Segment s = segment_of(a[0]);
             // Only the normalised direction can fail (through checked); the raw direction is
             // returned without any check.
             if (truthy(a[1])) return vector_of(checked(lc::unit_direction(s)));
             return vector_of(lc::direction(s));
         })
            .doc("Direction vector between start and end point.\n\n"
                 ":param normalize: when true, the vector has unit length.")
            .returns(m.get("Vector"));

        c.method("collinear", {rt::arg("point").annot(point_or_triple)}, [](const rt::Args& a) {
             // The point is validated through Point construction, unlike project_point and
             // distance_to_point, which read items by index.
             lc::XYZ p = xyz_from_items(a[1]);
             return py::bool_(checked(lc::collinear(segment_of(a[0]), p, current_tolerances())));
         })
            .doc("True if point is collinear (in line) with Line, else False.")
            .returns(b.bool_);

        c.method("project_point", {rt::arg("point").annot(point_or_triple)}, [](const rt::Args& a) {
             lc::Segment s = segment_of(a[0]);
             // Because the direction is checked first, a fault on the line itself is reported
             // before any error caused by the point argument.
             checked(lc::unit_direction(s));  // the direction is normalised before the point is read
             return make_point(checked(lc::project_point(s, indexed_xyz(a[1]))));
         })
            .doc("Project the point on the (unbounded) line.")
            .returns(point);

        c.method("distance_to_point", {rt::arg("point").annot(point_or_triple)}, [](const rt::Args& a) {
             lc::Segment s = segment_of(a[0]);
             // The same ordering as in project_point: a direction fault is reported before the
             // point is read.
             checked(lc::unit_direction(s));
             return float_of(checked(lc::distance_to_point(s, indexed_xyz(a[1]))));
         })
            .doc("Calculate the (minimal) distance from the given point to the (unbounded) line.")
            .returns(b.float_);

        // Returned as a float64 array of shape (3,), not as a Vector as direction() returns it.
        c.property(
            "length_vector", [](const rt::Args& a) { return array_of(lc::direction(segment_of(a[0]))); }, nullptr,
            "The vector from start point to end point.")
            .returns(t.ndarray);
        c.property(
            "unit_vector", [](const rt::Args& a) { return array_of(checked(lc::unit_direction(segment_of(a[0])))); },
            nullptr, "The unit vector from start point to end point.")
            .returns(t.ndarray);
        // The same pair that iteration yields, start point first.
        c.property(
            "geometries",
            [](const rt::Args& a) {
                py::object start = point_of(a[0], false);
                py::object end = point_of(a[0], true);
                return py::object(py::make_tuple(start, end));
            },
            nullptr, ":meta private:")
            .returns(rt::subscript(m.get("Tuple"), {point, point}));
        // The test is made on the transformed segment within the current tolerances.
        c.property(
            "horizontal",
            [](const rt::Args& a) { return py::bool_(lc::is_horizontal(segment_of(a[0]), current_tolerances())); },
            nullptr, "Whether the line is horizontal.")
            .returns(b.bool_);
        c.property(
            "vertical",
            [](const rt::Args& a) { return py::bool_(lc::is_vertical(segment_of(a[0]), current_tolerances())); },
            nullptr, "Whether the line is vertical.")
            .returns(b.bool_);

        c.method("discretize", {rt::arg("num", py::int_(2)).annot(b.int_)}, [](const rt::Args& a) {
             // Compared with Python's != on the argument, so any value equal to 2 passes: 2.0 is
             // accepted, while 3 or True raises NotImplementedError.
             static PyObject* two = PyLong_FromLong(2);
             if (rt::compare(a[1], two, Py_NE))
                 rt::raise(PyExc_NotImplementedError, "Discretization of line not support for num != 2 ");
             py::list points;
             // With num equal to 2 the result is just the two end points, start first.
             points.append(point_of(a[0], false));
             points.append(point_of(a[0], true));
             return py::object(std::move(points));
         })
            .doc(":meta private:")
            .returns(rt::subscript(m.get("List"), {point}));

        c.method("revolve",
                 {rt::kwonly("material", py::none()).annot(m.get("Material")),
                  rt::kwonly("identifier", py::none()).annot(b.str).as_str(), rt::varkw("kwargs").annot(m.get("Any"))},
                 [](const rt::Args& a) {
                     // A copy is made so the caller's keyword dict is left unchanged; material and
                     // identifier are then always passed on, even when they are None.
                     py::dict keywords = steal(PyDict_Copy(a[3].ptr()));
                     keywords["material"] = a[1];
                     keywords["identifier"] = a[2];
                     py::tuple args = py::make_tuple(a[0]);
                     // LineRevolve is looked up in the module globals at each call and receives
                     // the line as its only positional argument.
                     return steal(PyObject_Call(rt::global("LineRevolve"_n).ptr(), args.ptr(), keywords.ptr()));
                 })
            .doc("Revolve line around y-axis, only possible for lines in x-y plane.\n\n"
                 ":param material: optional material\n"
                 ":param identifier: object identifier (new in v14.10.0)\n"
                 ":raises NotImplementedError: when line is not in x-y plane")
            .returns(py::str("LineRevolve"));

        c.method("get_line_function_parameters", {},
                 [](const rt::Args& a) {
                     // The parameters are computed from the transformed segment within the current
                     // tolerances.
                     return line_function_pair(
                         lc::line_function_parameters(segment_of(a[0]), current_tolerances()));
                 })
            .doc("Get parameters for y=ax+b definition of a line.\n\n"
                 ":return: (a, b) or (nan, nan) if line is vertical")
            .returns(t.pair);

        c.method("find_overlap",
                 {rt::arg("other").annot(line_ref), rt::arg("inclusive", py::bool_(false)).annot(b.bool_)},
                 [](const rt::Args& a) {
                     lc::Segment self = segment_of(a[0]);
                     lc::Segment other = segment_of(a[1]);
                     bool inclusive = truthy(a[2]);
                     // The overlap is computed on both transformed segments; `inclusive` decides
                     // whether touching ends count as overlap.
                     lc::LineOverlap found = lc::line_overlap(self, other, inclusive, current_tolerances());
                     switch (found.kind) {
                         case lc::LineOverlap::Kind::point: return make_point(found.first);
                         case lc::LineOverlap::Kind::line: return make_line(found.first, found.second);
                         case lc::LineOverlap::Kind::none: break;
                     }
                     // Reached for Kind::none, and for any kind value the switch does not name.
                     return py::object(py::none());
                 })
            .doc("Find the overlapping part of this line with another line.\n\n"
                 "Returns:\n"
                 "    - None, if no overlap is found or the two lines are not parallel\n"
                 "    - Point, if an overlap is found with length equal to 0\n"
                 "    - Line, if an overlap is found with length larger than 0\n\n"
                 ":param other: Other Line object\n"
                 ":param inclusive: True to treat overlapping points as overlap")
            .returns(rt::subscript(m.get("Optional"), {rt::subscript(union_, {point, line_ref})}));
        // The same helper serves both axes; the flag is false for x and true for y.
        c.method("_check_overlap_sign_x", {rt::arg("overlap").annot(t.pair)},
                 [](const rt::Args& a) { return check_overlap_sign(a[0], a[1], false); })
            .doc("Helper function for find_overlap.\n\nReverse the x-overlap region if necessary")
            .returns(t.pair);
        c.method("_check_overlap_sign_y", {rt::arg("overlap").annot(t.pair)},
                 [](const rt::Args& a) { return check_overlap_sign(a[0], a[1], true); })
            .doc("Helper function for find_overlap.\n\nReverse the y-overlap region if necessary")
            .returns(t.pair);

        c.method("_to_trimesh", {}, [](const rt::Args& a) {
             static py::handle names[3] = {"x"_n, "y"_n, "z"_n};
             auto coordinates = [](const py::object& p) {
                 return py::make_tuple(rt::getattr(p, names[0]), rt::getattr(p, names[1]), rt::getattr(p, names[2]));
             };
             // The stored, untransformed points are used, so no transformation is applied to this
             // path.
             py::object ends = py::make_tuple(coordinates(rt::getattr(a[0], "_orig_start_point"_n)),
                                              coordinates(rt::getattr(a[0], "_orig_end_point"_n)));
             py::object rgb = steal(PySequence_Tuple(rt::getattr(a[0], "color"_n).ptr()));
             // An alpha of 255 is appended to the colour's items, for example (10, 20, 30) becomes
             // (10, 20, 30, 255).
             py::object rgba = steal(PySequence_Concat(rgb.ptr(), py::make_tuple(255).ptr()));
             py::list colors;
             colors.append(rgba);
             // The two end points are passed as one path to trimesh.load_path, with a single
             // colour entry.
             return rt::call_method(rt::global("trimesh"_n), "load_path"_n, {ends}, rt::keywords<"colors">(), {colors});
         }).returns(t.geometry3d);
    });
    // The class is kept with an extra reference for the life of the process; until then
    // is_exact_line is false for every object and make_line cannot be used.
    the_line_class = cls.inc_ref().ptr();
}

}  // namespace brivet::geometry
