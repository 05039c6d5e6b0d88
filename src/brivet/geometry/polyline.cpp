// Polyline: a chain of straight segments through an ordered list of points.
// The bodies read the points (transformed), hand them to the polyline core
// (core/polyline.hpp) and make the results with the module's classes.
#include <span>

#include "core/polyline.hpp"
#include "definitions.hpp"
#include "geometry.hpp"
#include "line_access.hpp"
#include "paths.hpp"

namespace brivet::geometry {

namespace {

namespace pc = polyline_core;

PyObject* the_polyline_class = nullptr;  // made at load, kept for the life of the process

// Exact type identity: a subclass, even one overriding nothing, is treated as "anything else" by
// points_of.
bool is_exact_polyline(py::handle obj) {
    return reinterpret_cast<PyObject*>(Py_TYPE(obj.ptr())) == the_polyline_class;
}

// One stored point: an exact Point of floats directly, anything else by
// iterating it to exactly three numbers.
lc::XYZ stored_point(py::handle item) {
    core::Vec3 v;
    // Returns as soon as the item reads as an exact Point of floats; otherwise the item must be a
    // sequence or iterable.
    if (point_xyz().read_floats(item.ptr(), refs().point, v)) return {v.x, v.y, v.z};
    py::object coordinates = rt::steal(PySequence_Tuple(item.ptr()));
    // Example: (1, 2) raises this ValueError, while [1, 2, 3] gives (1.0, 2.0, 3.0) through
    // rt::to_double.
    if (PyTuple_GET_SIZE(coordinates.ptr()) != 3)
        rt::raise(PyExc_ValueError, "Each point of a polyline must have three coordinates (x, y, z)");
    double out[3];
    for (Py_ssize_t i = 0; i < 3; ++i) out[i] = rt::to_double(PyTuple_GET_ITEM(coordinates.ptr(), i));
    return {out[0], out[1], out[2]};
}

// The items of a sequence, held by a list of our own while they are read.
pc::Points read_all(py::handle sequence, bool transform, const core::Mat4& matrix) {
    py::object items = rt::steal(PySequence_List(sequence.ptr()));
    const Py_ssize_t n = PyList_GET_SIZE(items.ptr());
    pc::Points points;
    points.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        lc::XYZ local = stored_point(PyList_GET_ITEM(items.ptr(), i));
        // The matrix is read as 16 doubles; with transform false the point is stored unchanged and
        // the matrix is ignored.
        points.push_back(transform ? lc::apply_transform(std::span<const double, 16>(matrix), local) : local);
    }
    return points;
}

// The polyline's own points with its transformation applied (the rule of `points`).
pc::Points stored_points(py::handle polyline) {
    // The transformation is read once, before any point, so every point gets the same matrix.
    const core::Mat4 matrix = transformation_of(polyline);
    return read_all(rt::getattr(polyline, "_orig_points"_n), true, matrix);
}

// The untransformed stored points, as the export hands them over.
pc::Points local_points(py::handle polyline) {
    // The default matrix passed here is never applied, since transform is false.
    return read_all(rt::getattr(polyline, "_orig_points"_n), false, core::Mat4{});
}

// The points of any polyline: computed for an exact Polyline, read through
// `points` for anything else (so an override counts).
pc::Points points_of(py::handle polyline) {
    // An exact Polyline computes from _orig_points; for any other class the `points` property is
    // trusted to have applied the transformation already, so no matrix is applied again.
    if (is_exact_polyline(polyline)) return stored_points(polyline);
    return read_all(rt::getattr(polyline, "points"_n), false, core::Mat4{});
}

py::object point_list(const pc::Points& points) {
    // Pre-sized list; each slot is filled once by PyList_SET_ITEM, which takes the reference
    // released from make_point.
    py::object list = rt::steal(PyList_New(static_cast<Py_ssize_t>(points.size())));
    for (std::size_t i = 0; i < points.size(); ++i)
        PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), make_point(points[i]).release().ptr());
    return list;
}

py::object make_polyline(py::handle cls, const pc::Points& points) {
    py::object list = point_list(points);
    // Only the points are passed, so color and identifier get the class's defaults.
    return rt::call(cls, {list});
}

// A new plain Polyline of the points (default colour, no identifier).
py::object new_polyline(const pc::Points& points) { return make_polyline(the_polyline_class, points); }

[[noreturn]] void raise_not_on_polyline(py::handle point, py::handle points) {
    // Both objects are shown by repr (%R) in the message.
    rt::raise(PyExc_ValueError, rt::format_text("Trying to split a polyline on point %R that is not on the polyline %R",
                                                point.ptr(), points.ptr()));
}

[[noreturn]] void raise_failure(const pc::Failure& failure) {
    using Kind = pc::Failure::Kind;
    // Every case raises, so none falls through into the next.
    switch (failure.kind) {
        case Kind::fault: raise_fault(failure.fault);
        case Kind::not_on_polyline: raise_not_on_polyline(make_point(failure.point), point_list(failure.points));
        case Kind::start_point_off: rt::raise(PyExc_ValueError, "start_point not on given polyline");
        case Kind::end_point_off: rt::raise(PyExc_ValueError, "end_point not on given polyline");
        case Kind::concatenation_gap:
            rt::raise(PyExc_ValueError, "Polylines can only be concatenated if the endpoint of the first line "
                                        "coincides with the start point of the second");
        case Kind::overlap_count:
            rt::raise(PyExc_ValueError, "Only polylines with exactly one overlapping region can be combined, " +
                                            std::to_string(failure.count) + " were found.");
        case Kind::overlap_not_at_end:
            rt::raise(PyExc_ValueError,
                      "The overlapping region of two combined polylines must lie at either end of those polylines");
        // Reported with the message a list gives for a bad index, as an IndexError rather than
        // ValueError.
        case Kind::no_crossing: rt::raise(PyExc_IndexError, "list index out of range");
        case Kind::not_monotonic_1:
            rt::raise(PyExc_ValueError, "profile_1 is not monotonic ascending in x direction");
        case Kind::not_monotonic_2:
            rt::raise(PyExc_ValueError, "profile_2 is not monotonic ascending in x direction");
        case Kind::ranges_apart:
            rt::raise(PyExc_ValueError,
                      "The x ranges of profile_1 and profile_2 do not overlap, so there is no common profile");
    }
    // Reached only for a kind value outside the listed cases.
    rt::raise(PyExc_SystemError, "unknown polyline failure");
}

// Runs a computation of the polyline core, turning its failures into Python errors.
template <class F>
auto guarded(F&& compute) -> decltype(compute()) {
    // Failures of the polyline core become Python errors; other exceptions pass through unchanged.
    try {
        return compute();
    } catch (const pc::Failure& failure) {
        raise_failure(failure);
    }
}

// No value, e.g. a bound of a polyline without points, comes back as None.
py::object optional_float(const std::optional<double>& v) { return v ? float_of(*v) : py::object(py::none()); }

// points[0] / points[-1] with a list's error for no points.
py::object end_of(py::handle polyline, bool last) {
    pc::Points points = points_of(polyline);
    // Checked here because the core is never asked: an empty polyline raises IndexError for both
    // ends.
    if (points.empty()) rt::raise(PyExc_IndexError, "list index out of range");
    return make_point(last ? points.back() : points.front());
}

py::object monotonic(py::handle self, py::handle strict, int axis) {
    pc::Points points = points_of(self);
    // Zero or one point counts as ascending whatever `strict` says.
    if (points.size() < 2) return py::bool_(true);
    // strict is read by Python truthiness, so any truthy object means strict.
    return py::bool_(pc::monotonic_ascending(points, axis, rt::truthy(strict)));
}

}  // namespace

// Builds one trimesh Path3D of a single polyline entity through all points in order. The n points
// are flattened to an n×3 float64 array; one Line entity indexes them 0..n-1.
py::object colored_path(const std::vector<lc::XYZ>& points, py::handle color) {
    std::vector<double> flat;
    flat.reserve(points.size() * 3);
    for (const lc::XYZ& p : points) flat.insert(flat.end(), {p.x, p.y, p.z});
    const auto n = static_cast<py::ssize_t>(points.size());
    py::object vertices = new_float64_array(flat.data(), {n, 3});
    py::object rgb = rt::steal(PySequence_Tuple(color.ptr()));
    // The alpha 255 is appended to the colour's own items, e.g. (255, 0, 0) becomes (255, 0, 0,
    // 255).
    py::object rgba = rt::steal(PySequence_Concat(rgb.ptr(), py::make_tuple(255).ptr()));
    py::object path = rt::getattr(rt::global("trimesh"_n), "path");
    py::object indices = rt::call_method(rt::global("np"_n), "arange", {py::int_(n)});
    py::object entity =
        rt::call_method(rt::getattr(path, "entities"), "Line"_n, {indices}, rt::keywords<"color">(), {rgba});
    py::list entities;
    entities.append(entity);
    // process=False keeps the vertices exactly as given.
    return rt::call_method(path, "Path3D"_n, {},
                           rt::keywords<"entities", "vertices", "process">(), {entities, vertices, py::bool_(false)});
}

// Takes Point, Line, List, Optional, Sequence, Tuple, Color and TransformableObject from the
// module as already defined when this runs.
void define_polyline(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object point = m.get("Point");
    py::object line = m.get("Line");
    py::object list = m.get("List");
    py::object self_ref = py::str("Polyline");
    py::object optional_float_type = rt::subscript(m.get("Optional"), {b.float_});
    py::object black = rt::call_method(m.get("Color"), "black");  // one default colour for every Polyline

    py::object cls = rt::def_class(m, "Polyline", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        c.method(
             "__init__",
             {rt::arg("points").annot(rt::subscript(list, {point})), rt::kwonly("color", black).annot(m.get("Color")),
              rt::kwonly("identifier", py::none()).annot(b.str).as_str()},
             [](const rt::Args& a) {
                 init_base(a, {}, a[3]);
                 // The points argument itself is stored, not a copy, and is only read and
                 // converted when a member needs points.
                 rt::setattr(a[0], "_orig_points", a[1]);
                 rt::setattr(a[0], "color", a[2]);
                 return py::none();
             })
            .doc(
                "A chain of straight segments through an ordered list of points.\n\n"
                "A polyline is immutable: every operation that changes a polyline returns a changed copy and\n"
                "leaves the polyline it was called on unchanged.\n\n"
                ":param points: the points; the list may hold duplicate points (`lines` leaves out the\n"
                "    zero-length segments between coincident points).\n"
                ":param color: visualisation colour (new in v13.5.0).\n"
                ":param identifier: object identifier (new in v14.10.0).");
        c.property(
            "points", [](const rt::Args& a) { return point_list(stored_points(a[0])); }, nullptr,
            "The points of the polyline.")
            .returns(rt::subscript(list, {point}));
        // a[0] is the class, so a subclass gets an instance of itself. Each mapping must have "x"
        // and "y"; only those two are passed to Point.
        c.class_method("_deserialize", {rt::arg("points").annot(rt::subscript(list, {b.dict}))}, [](const rt::Args& a) {
             py::handle point_class = reinterpret_cast<PyObject*>(refs().point);
             py::list points;
             py::object iterator = rt::steal(PyObject_GetIter(a[1].ptr()));
             while (PyObject* raw = PyIter_Next(iterator.ptr())) {
                 py::object mapping = py::reinterpret_steal<py::object>(raw);
                 py::object x = rt::item(mapping, "x");
                 py::object y = rt::item(mapping, "y");
                 points.append(rt::call(point_class, {x, y}));
             }
             if (PyErr_Occurred()) rt::throw_current();
             // The points come from the mappings in iteration order.
             return rt::call(a[0], {points});
         }).returns(self_ref);
        // Example: lines A→B and B→C give points [A, B, C]. An empty sequence gives cls([]).
        c.class_method("from_lines", {rt::arg("lines").annot(rt::subscript(m.get("Sequence"), {line}))},
                       [](const rt::Args& a) {
                           py::list points;
                           py::object iterator = rt::steal(PyObject_GetIter(a[1].ptr()));
                           std::size_t index = 0;
                           while (PyObject* raw = PyIter_Next(iterator.ptr())) {
                               py::object each = py::reinterpret_steal<py::object>(raw);
                               py::object start = rt::getattr(each, "start_point"_n);
                               if (index == 0) {
                                   points.append(start);
                               } else {
                                   py::object last = points[points.size() - 1];
                                   if (rt::compare(last, start, Py_NE))
                                       rt::raise(PyExc_ValueError,
                                                 "Start point of line " + std::to_string(index) +
                                                     " does not coincide with end point of previous line.");
                               }
                               points.append(rt::getattr(each, "end_point"_n));
                               ++index;
                           }
                           if (PyErr_Occurred()) rt::throw_current();
                           return rt::call(a[0], {points});
                       })
            .doc("A polyline through the lines; the end of each line must coincide with the start of the next.")
            .returns(self_ref);
        c.method("is_equal_to", {rt::arg("other").annot(self_ref)}, [](const rt::Args& a) {
             pc::Points own = points_of(a[0]);
             pc::Points other = points_of(a[1]);
             // Both sides are read the same way, so a subclass's overridden points are compared.
             return py::bool_(pc::equal(own, other, current_tolerances()));
         })
            .doc("True when all points coincide with all points of `other`.")
            .returns(b.bool_);
        c.property(
            "start_point", [](const rt::Args& a) { return end_of(a[0], false); }, nullptr, "First point of `points`.")
            .returns(point);
        c.property(
            "end_point", [](const rt::Args& a) { return end_of(a[0], true); }, nullptr, "Last point of `points`.")
            .returns(point);
        c.property(
            "lines",
            [](const rt::Args& a) {
                py::list lines;
                // The core drops zero-length segments between coincident points, so a 3-point list
                // with two equal points may give fewer than two lines.
                for (const lc::Segment& s : pc::segments(points_of(a[0]), current_tolerances()))
                    lines.append(make_line(s.start, s.end));
                return py::object(std::move(lines));
            },
            nullptr, "The lines between the points; lines between coincident points are skipped.")
            .returns(rt::subscript(list, {line}));
        // The two arrays stay aligned with the order x, y, z and min before max that the loop
        // below decodes.
        const char* bound_docs[6] = {"Lowest x-coordinate.", "Highest x-coordinate.", "Lowest y-coordinate.",
                                     "Highest y-coordinate.", "Lowest z-coordinate.", "Highest z-coordinate."};
        const char* bound_names[6] = {"x_min", "x_max", "y_min", "y_max", "z_min", "z_max"};
        for (int i = 0; i < 6; ++i) {
            c.property(
                bound_names[i],
                [axis = i / 2, highest = i % 2 == 1](const rt::Args& a) {
                    return optional_float(pc::bound(points_of(a[0]), axis, highest));
                },
                nullptr, bound_docs[i])
                .returns(optional_float_type);
        }
        c.method("get_reversed_polyline", {}, [](const rt::Args& a) {
             // The copy is always a plain Polyline with the default colour and no identifier,
             // whatever class self has.
             return new_polyline(pc::reversed(points_of(a[0])));
         }).returns(self_ref);
        c.method("serialize", {}, [](const rt::Args& a) {
             py::list out;
             // Only x and y are written; z is dropped, and _deserialize makes Points from x and y
             // alone.
             for (const lc::XYZ& p : points_of(a[0])) {
                 py::dict entry;
                 entry["x"] = float_of(p.x);
                 entry["y"] = float_of(p.y);
                 out.append(entry);
             }
             return py::object(std::move(out));
         })
            .doc("The points as a list with one dictionary {\"x\": x, \"y\": y} per point.")
            .returns(rt::subscript(list, {b.dict}));
        c.method("filter_duplicate_points", {}, [](const rt::Args& a) {
             pc::Points points = points_of(a[0]);
             // An empty polyline raises before the core is asked.
             if (points.empty()) rt::raise(PyExc_IndexError, "list index out of range");
             return new_polyline(pc::without_duplicates(points, current_tolerances()));
         })
            .doc("A new polyline without duplicates: of two consecutive coinciding points the second is left out.")
            .returns(self_ref);
        c.method("is_monotonic_ascending_x", {rt::arg("strict", py::bool_(true)).annot(b.bool_)},
                 [](const rt::Args& a) { return monotonic(a[0], a[1], 0); })
            .doc(":param strict: when False, equal x-coordinates of neighbouring points are accepted.")
            .returns(b.bool_);
        c.method("is_monotonic_ascending_y", {rt::arg("strict", py::bool_(true)).annot(b.bool_)},
                 [](const rt::Args& a) { return monotonic(a[0], a[1], 1); })
            .doc(":param strict: when False, equal y-coordinates of neighbouring points are accepted.")
            .returns(b.bool_);
        c.method("intersections_with_polyline", {rt::arg("other_polyline").annot(self_ref)}, [](const rt::Args& a) {
             pc::Points own = points_of(a[0]);
             pc::Points other = points_of(a[1]);
             return point_list(guarded([&] { return pc::intersections(own, other, current_tolerances()); }));
         }).returns(rt::subscript(list, {point}));
        c.method("intersections_with_x_location", {rt::arg("x").annot(b.float_).as_float()}, [](const rt::Args& a) {
             pc::Points points = points_of(a[0]);
             // Reads the float directly, relying on the parameter's float conversion.
             double x = PyFloat_AS_DOUBLE(a[1].ptr());
             return point_list(pc::x_crossings(points, x, current_tolerances()));
         }).returns(rt::subscript(list, {point}));
        c.method("point_is_on_polyline", {rt::arg("point").annot(point)}, [](const rt::Args& a) {
             pc::Points points = points_of(a[0]);
             lc::Tolerances tol = current_tolerances();
             // Without any non-degenerate segment the answer is False, and the point argument is
             // never read.
             if (!pc::has_segment(points, tol)) return py::bool_(false);
             lc::XYZ p = xyz_from_items(a[1]);
             return py::bool_(guarded([&] { return pc::point_on(points, p, tol); }));
         }).returns(b.bool_);
        c.method("get_polyline_between",
                 {rt::arg("start_point").annot(point), rt::arg("end_point").annot(point),
                  rt::arg("inclusive", py::bool_(false)).annot(b.bool_)},
                 [](const rt::Args& a) {
                     pc::Points points = points_of(a[0]);
                     lc::Tolerances tol = current_tolerances();
                     // The start error also covers a polyline with no segment, before either point
                     // is read.
                     if (!pc::has_segment(points, tol)) rt::raise(PyExc_ValueError, "start_point not on given polyline");
                     lc::XYZ start = xyz_from_items(a[1]);
                     lc::XYZ end = xyz_from_items(a[2]);
                     bool inclusive = rt::truthy(a[3]);
                     // The result is a plain Polyline of the core's chain.
                     return new_polyline(guarded([&] { return pc::between(points, start, end, inclusive, tol); }));
                 })
            .doc("The part of the polyline between `start_point` and `end_point`; `start_point` has to lie before\n"
                 "`end_point`. Raises ValueError when one of them is not on the polyline.")
            .returns(self_ref);
        c.method("find_overlaps", {rt::arg("other").annot(self_ref)}, [](const rt::Args& a) {
             pc::Points own = points_of(a[0]);
             pc::Points other = points_of(a[1]);
             std::vector<pc::Points> found = guarded([&] { return pc::overlaps(own, other, current_tolerances()); });
             py::list out;
             // Each overlapping chain the core finds becomes one plain Polyline, in the core's
             // order.
             for (const pc::Points& chain : found) out.append(new_polyline(chain));
             return py::object(std::move(out));
         }).returns(rt::subscript(list, {self_ref}));
        c.method("combine_with", {rt::arg("other").annot(self_ref)}, [](const rt::Args& a) {
             pc::Points own = points_of(a[0]);
             pc::Points other = points_of(a[1]);
             // A plain Polyline of the combined points; the core's overlap failures surface
             // through raise_failure.
             return new_polyline(guarded([&] { return pc::combine(own, other, current_tolerances()); }));
         }).returns(self_ref);
        c.static_method("_concatenate", {rt::arg("polyline_1").annot(self_ref), rt::arg("polyline_2").annot(self_ref)},
                        [](const rt::Args& a) {
                            pc::Points first = points_of(a[0]);
                            pc::Points second = points_of(a[1]);
                            return new_polyline(
                                guarded([&] { return pc::concatenate(first, second, current_tolerances()); }));
                        })
            .returns(self_ref);
        // Before splitting, the point is tested against the polyline; the test is skipped when
        // there is no segment, which then counts as off the polyline.
        c.method("split", {rt::arg("point").annot(point)}, [](const rt::Args& a) {
             pc::Points points = points_of(a[0]);
             lc::Tolerances tol = current_tolerances();
             bool on = false;
             lc::XYZ p;
             if (pc::has_segment(points, tol)) {
                 p = xyz_from_items(a[1]);
                 on = guarded([&] { return pc::point_on(points, p, tol); });
             }
             // The message shows the point argument as given, not its read coordinates.
             if (!on) raise_not_on_polyline(a[1], point_list(points));
             pc::Parts parts = guarded([&] { return pc::split(points, p, tol); });
             // Both parts are plain Polylines with default colour.
             py::object before = new_polyline(parts.before);
             py::object after = new_polyline(parts.after);
             return py::object(py::make_tuple(before, after));
         })
            .doc("The two polylines on either side of `point`. Raises ValueError when `point` is not on the\n"
                 "polyline.")
            .returns(rt::subscript(m.get("Tuple"), {self_ref, self_ref}));
        c.class_method("get_lowest_or_highest_profile_x",
                       {rt::arg("profile_1").annot(self_ref), rt::arg("profile_2").annot(self_ref),
                        rt::arg("lowest").annot(b.bool_)},
                       [](const rt::Args& a) {
                           pc::Points first = points_of(a[1]);
                           // profile_1 is checked and reported before profile_2 is even read;
                           // equal neighbouring x values pass, since the check is not strict.
                           if (!pc::monotonic_ascending(first, 0, false))
                               raise_failure({pc::Failure::Kind::not_monotonic_1});
                           pc::Points second = points_of(a[2]);
                           if (!pc::monotonic_ascending(second, 0, false))
                               raise_failure({pc::Failure::Kind::not_monotonic_2});
                           // An empty profile gives a plain empty Polyline without asking the
                           // core.
                           if (first.empty() || second.empty()) return new_polyline({});
                           py::handle lowest = a[3];
                           // Truthiness of `lowest` is read only when the core asks, not in
                           // advance.
                           auto ask = [lowest] { return rt::truthy(lowest); };
                           std::optional<pc::Points> profile = guarded([&] {
                               return pc::lowest_or_highest_profile(first, second, ask, current_tolerances());
                           });
                           // With no section to take, the result is the empty start of the class asked.
                           if (!profile) return make_polyline(a[0], {});
                           // A profile found is a plain Polyline; only the empty result takes the
                           // class asked.
                           return new_polyline(*profile);
                       })
            .doc("The lowest (or highest) of two profiles; the x-coordinates of both profiles must not descend\n"
                 "along each profile.")
            .returns(self_ref);
        c.static_method(
             "_find_lowest_or_highest_profile",
             {rt::arg("p1").annot(self_ref), rt::arg("p2").annot(self_ref), rt::arg("lowest").annot(b.bool_)},
             [](const rt::Args& a) {
                 pc::Points first = points_of(a[0]);
                 pc::Points second = points_of(a[1]);
                 py::handle lowest = a[2];
                 auto ask = [lowest] { return rt::truthy(lowest); };
                 int chosen = guarded([&] { return pc::lower_or_higher(first, second, ask, current_tolerances()); });
                 // Returns the argument object itself, p1 for 0 and p2 for anything else, not a
                 // copy.
                 return py::reinterpret_borrow<py::object>(chosen == 0 ? a[0] : a[1]);
             })
            .returns(self_ref);
        c.method("_to_trimesh", {}, [](const rt::Args& a) {
             // Uses the stored points without the transformation, as local_points does for the
             // export.
             pc::Points points = local_points(a[0]);
             return colored_path(points, rt::getattr(a[0], "color"_n));
         }).returns(t.geometry3d);
    });
    // The class keeps an extra reference so the pointer used by is_exact_polyline and new_polyline
    // stays valid.
    the_polyline_class = cls.inc_ref().ptr();
}

}  // namespace brivet::geometry
