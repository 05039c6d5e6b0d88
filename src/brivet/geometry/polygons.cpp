// Polygon: a closed polygon in the xy plane with its validation, orientation,
// ear-clipping triangulation, section properties, extrusion and mesh. The
// geometry is computed by the polygon core (core/polygon.hpp, core/earclip.hpp).
//
// The members of an exact Polygon of exact Points compute in one go from the
// point list; for a subclass, whose members app code may override, the members
// call each other through the object as documented.
#include "core/earclip.hpp"
#include "definitions.hpp"
#include "geometry.hpp"
#include "polygon_access.hpp"

namespace brivet::geometry {

namespace {

PyObject* the_polygon = nullptr;

// Compares the exact type object rather than using isinstance, so any subclass of Polygon takes
// the generic road even when it overrides nothing.
bool exact_polygon(py::handle self) { return reinterpret_cast<PyObject*>(Py_TYPE(self.ptr())) == the_polygon; }

PointList points_of(py::handle self) {
    // Goes through the `points` attribute of the object, so an instance attribute or a subclass
    // property counts. The returned snapshot keeps the items alive for the triangles built from
    // it.
    return read_points(rt::getattr(self, "points"_n));
}

// Builds the triangles from the snapshot's own item objects (points[i]), not from new points made
// from the coordinates. The list is pre-sized and each slot is filled by PyList_SET_ITEM, which
// takes over the reference handed out by release().
py::object triangles_of(const PointList& points, const std::vector<pc::TriangleIndices>& indices) {
    py::list out(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const pc::TriangleIndices& t = indices[k];
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(k), make_triangle(points[t[0]], points[t[1]], points[t[2]]).release().ptr());
    }
    return out;
}

// Reads the tolerances once, before the core runs, so the whole triangulation uses one set of
// them. A core failure comes out as its Python exception through guarded.
std::vector<pc::TriangleIndices> triangulation(const PointList& points) {
    const lc::Tolerances tol = current_tolerances();
    return guarded([&] { return pc::triangulate(points.xyz, tol); });
}

// ------------------------------------------------------------ section properties

struct Section {
    // Number of triangles summed; zero tells an empty triangulation apart from one whose areas sum
    // to zero.
    std::size_t triangles = 0;
    // For triangle (0,0),(2,0),(0,2): area 2, centroid (2/3, 2/3), so moment_x and moment_y each
    // gain 4/3.
    double area = 0.0, moment_x = 0.0, moment_y = 0.0;  // the sums of area and of area-weighted centroids
};

// Accumulates the area and the first moments of area of each triangle in index order, the same
// order the generic road's Python sums use. The loop runs inside guarded because the core's
// triangle helpers may fail with pc::Error.
Section section_of(const PointList& points, const std::vector<pc::TriangleIndices>& indices) {
    Section s;
    s.triangles = indices.size();
    guarded([&] {
        for (const pc::TriangleIndices& t : indices) {
            const lc::XYZ &a = points.xyz[t[0]], &b = points.xyz[t[1]], &c = points.xyz[t[2]];
            const double area = pc::triangle_area(a, b, c);
            const lc::XYZ centroid = pc::triangle_centroid(a, b, c);
            s.area += area;
            s.moment_x += centroid.x * area;
            s.moment_y += centroid.y * area;
        }
        return 0;
    });
    return s;
}

// Raises the same ZeroDivisionError text that Python's division of the generic road's sums gives.
// Without triangles those sums are still int 0, and int 0 / int 0 reads "division by zero". With
// triangles of zero total area they are floats, and that reads "float division by zero".
std::pair<double, double> centroid_of(const Section& s) {
    if (s.triangles == 0) rt::raise(PyExc_ZeroDivisionError, "division by zero");
    if (s.area == 0.0) rt::raise(PyExc_ZeroDivisionError, "float division by zero");
    // With the one-triangle sums above: moment_x 4/3 over area 2 gives cx = 2/3.
    return {s.moment_x / s.area, s.moment_y / s.area};
}

// x ** 2 of a float, with the interpreter's overflow error.
double squared(double x) {
    // For x = 1e200 the square exceeds the double range, which Python's float ** reports as
    // OverflowError. r then carries a fault, and raise_fault raises it instead of returning
    // infinity.
    const lc::Result<double> r = lc::py_pow(x, 2.0);
    if (!r.ok()) raise_fault(r.fault);
    return r.value;
}

// Sums over the triangles through their own members, as Python arithmetic.
struct GenericSums {
    // The sums start as Python int 0, so the first added area sets the result type. When nothing
    // is added they stay int 0, which keeps the generic results matching the fast road's int 0 for
    // an empty triangulation.
    py::object area = py::int_(0), moment_x = py::int_(0), moment_y = py::int_(0);
};

// Each helper takes ownership of the new reference the C API call returns.
py::object add(const py::object& a, const py::object& b) { return rt::steal(PyNumber_Add(a.ptr(), b.ptr())); }
py::object mul(const py::object& a, const py::object& b) { return rt::steal(PyNumber_Multiply(a.ptr(), b.ptr())); }
py::object index(const py::object& sequence, Py_ssize_t i) { return rt::steal(PySequence_GetItem(sequence.ptr(), i)); }

// Calls self._triangles() and, on each triangle, its area() method and centroid attribute, so
// overrides at any level count. All arithmetic is Python arithmetic on whatever those return.
GenericSums generic_sums(py::handle self) {
    GenericSums s;
    py::object triangles = rt::call_method(self, "_triangles");
    py::object iterator = rt::steal(PyObject_GetIter(triangles.ptr()));
    // PyIter_Next returns null both at the end and on an error, so after the loop the error
    // indicator tells the two apart.
    while (PyObject* raw = PyIter_Next(iterator.ptr())) {
        py::object t = py::reinterpret_steal<py::object>(raw);
        py::object area = rt::call_method(t, "area");
        py::object centroid = rt::getattr(t, "centroid");
        s.area = add(s.area, area);
        s.moment_x = add(s.moment_x, mul(index(centroid, 0), area));
        s.moment_y = add(s.moment_y, mul(index(centroid, 1), area));
    }
    // Raises the error that stopped the iteration; a plain end of iteration leaves no error set.
    if (PyErr_Occurred()) rt::throw_current();
    return s;
}

// Divides the first moments by the total area with Python true division. For int-zero sums this
// raises ZeroDivisionError("division by zero"), just as centroid_of does on the fast road.
py::object generic_centroid(py::handle self) {
    GenericSums s = generic_sums(self);
    return py::make_tuple(rt::steal(PyNumber_TrueDivide(s.moment_x.ptr(), s.area.ptr())),
                          rt::steal(PyNumber_TrueDivide(s.moment_y.ptr(), s.area.ptr())));
}

// Uses the parallel-axis rule: for each triangle, its own moment plus area times the squared
// distance of its centroid from the polygon's centroid. The polygon centroid is read through
// self.centroid, so an override counts.
py::object generic_moment_of_inertia(py::handle self) {
    py::object centroid = rt::getattr(self, "centroid");
    py::object cx = index(centroid, 0), cy = index(centroid, 1);
    py::object two = py::int_(2);
    py::object ix = py::int_(0), iy = py::int_(0);
    py::object triangles = rt::call_method(self, "_triangles");
    py::object iterator = rt::steal(PyObject_GetIter(triangles.ptr()));
    while (PyObject* raw = PyIter_Next(iterator.ptr())) {
        py::object t = py::reinterpret_steal<py::object>(raw);
        py::object area = rt::call_method(t, "area");
        py::object c = rt::getattr(t, "centroid");
        py::object own = rt::getattr(t, "moment_of_inertia");
        py::object dy = rt::steal(PyNumber_Subtract(index(c, 1).ptr(), cy.ptr()));
        py::object dx = rt::steal(PyNumber_Subtract(index(c, 0).ptr(), cx.ptr()));
        // Ix is about the axis parallel to x, so it grows with the y offset dy. Example: area 2,
        // centroid y 2/3, polygon cy 0 adds 2·4/9 = 8/9 plus own[0]. PyNumber_Power with Py_None
        // as third argument is plain two-argument pow.
        ix = add(ix, add(mul(rt::steal(PyNumber_Power(dy.ptr(), two.ptr(), Py_None)), area), index(own, 0)));
        // Iy likewise takes the x offset dx and the triangle's own[1].
        iy = add(iy, add(mul(rt::steal(PyNumber_Power(dx.ptr(), two.ptr(), Py_None)), area), index(own, 1)));
    }
    if (PyErr_Occurred()) rt::throw_current();
    return py::make_tuple(ix, iy);
}

// ------------------------------------------------------------ mesh

struct PolygonMesh {
    // Snapshot whose coordinates the mesh's vertex indices point into after mesh_of remaps them.
    PointList points;
    // After mesh_of, vertices holds indices into points.xyz, and faces hold indices into vertices.
    pc::MergedMesh mesh;
    // Whether each face is written k, j, i instead of i, j, k by the output helpers.
    bool reversed = false;
};

// The mesh of an exact polygon of exact points: the triangulation's vertices
// merged, faces turned to -z for a counter-clockwise polygon with its surface
// orientation on.
PolygonMesh mesh_of(py::handle self, PointList points) {
    // The same tolerances serve the vertex merge and the orientation test below.
    const lc::Tolerances tol = current_tolerances();
    const std::vector<pc::TriangleIndices> indices = triangulation(points);
    std::vector<lc::XYZ> corners;
    corners.reserve(3 * indices.size());
    for (const pc::TriangleIndices& t : indices)
        for (std::size_t k : t) corners.push_back(points.xyz[k]);
    // The merge runs unless the object's skip flag is truthy; the flag is read from the object
    // each call.
    const bool merge = !rt::truthy(rt::getattr(self, "_skip_duplicate_vertices_check"_n));
    // Each corner list entry is one triangle corner, three per triangle in triangulation order.
    // The merge works on these coordinates and ignores which point they came from.
    PolygonMesh out{std::move(points), pc::merge_vertices(corners, merge, tol), false};
    // The merged vertices index the corner list; point them back at the points.
    std::vector<std::size_t> vertex_points(out.mesh.vertices.size());
    // Corner index c belongs to triangle c / 3 at position c % 3. Example: c = 7 maps to
    // indices[2][1], the point index of triangle 2's second corner.
    for (std::size_t v = 0; v < vertex_points.size(); ++v) vertex_points[v] = indices[out.mesh.vertices[v] / 3][out.mesh.vertices[v] % 3];
    out.mesh.vertices = std::move(vertex_points);
    if (rt::truthy(rt::getattr(self, "_surface_orientation"_n)))
        out.reversed = !guarded([&] { return pc::outline_is_clockwise(out.points.xyz, tol); });
    return out;
}

// Whether the fast road applies: an exact Polygon of exact Points.
bool fast(py::handle self, const PointList& points) { return exact_polygon(self) && points.exact; }

// The road for subclasses or non-exact points: triangulates through the overridable method and
// serializes with the module's TriangleAssembly, looked up when called. It asks
// has_clockwise_circumference through the object as well.
py::object generic_vertices_and_faces(py::handle self) {
    py::object triangles = rt::call_method(self, "_triangulate_by_earclipping");
    py::object assembly = rt::call(rt::global("TriangleAssembly"_n), {triangles},
                                   rt::keywords<"skip_duplicate_vertices_check">(), {rt::getattr(self, "_skip_duplicate_vertices_check"_n)});
    py::object pair = rt::call_method(assembly, "_get_vertices_and_faces");
    std::vector<py::object> parts = rt::unpack(pair, 2);
    if (rt::truthy(rt::getattr(self, "_surface_orientation"_n)) &&
        !rt::truthy(rt::call_method(self, "has_clockwise_circumference"))) {
        py::list reversed;
        py::object iterator = rt::steal(PyObject_GetIter(parts[1].ptr()));
        while (PyObject* raw = PyIter_Next(iterator.ptr())) {
            py::object face = py::reinterpret_steal<py::object>(raw);
            py::list turned;
            // Builds [k, j, i] from each face [i, j, k]; for example [0, 1, 2] becomes [2, 1, 0],
            // matching face_lists with reversed set.
            for (Py_ssize_t k = 2; k >= 0; --k) turned.append(index(face, k));
            reversed.append(turned);
        }
        // Tells an iteration error apart from the end of the faces, as in generic_sums.
        if (PyErr_Occurred()) rt::throw_current();
        parts[1] = reversed;
    }
    return py::make_tuple(parts[0], parts[1]);
}

}  // namespace

// Takes Point, Triangle, Material, List, Tuple and TransformableObject from the module as it
// stands, so those must already be defined when this runs. The annotation objects are built once
// here.
void define_polygon(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object point = m.get("Point");
    py::object triangle = m.get("Triangle");
    py::object material = m.get("Material");
    py::object list = m.get("List");
    py::object tuple = m.get("Tuple");
    py::object points = rt::subscript(list, {point});
    py::object vertices_and_faces = rt::subscript(tuple, {rt::subscript(list, {rt::subscript(list, {b.float_})}),
                                                          rt::subscript(list, {rt::subscript(list, {b.int_})})});

    py::object cls = rt::def_class(m, "Polygon", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("points").annot(points),
                  rt::kwonly("surface_orientation", py::bool_(false)).annot(b.bool_),
                  rt::kwonly("material", py::none()).annot(material),
                  rt::kwonly("skip_duplicate_vertices_check", py::bool_(false)).annot(b.bool_), identifier_param()},
                 [](const rt::Args& a) {
                     py::handle self = a[0];
                     // Lets the base class store the identifier, passed as the sixth argument.
                     init_base(a, {}, a[5]);
                     // PySequence_List always makes a new list, so later changes to the caller's
                     // sequence do not reach the polygon.
                     rt::setattr(self, "points", rt::steal(PySequence_List(a[1].ptr())));
                     rt::setattr(self, "material", material_or_default(a[3]));
                     // The flags are stored before _verify runs; points must be set too, since
                     // _verify reads it back through the object.
                     rt::setattr(self, "_surface_orientation", a[2]);
                     rt::setattr(self, "_skip_duplicate_vertices_check", a[4]);
                     // Validation runs through the object, so a subclass may override _verify or
                     // the checks it calls.
                     rt::call_method(self, "_verify");
                     return py::none();
                 })
            .doc("2D closed polygon without holes in x-y plane.\n\n"
                 ":param points: profile is automatically closed, do not add start point at the end. Only the x\n"
                 "    and y coordinates are considered; the left-hand rule around the circumference determines the\n"
                 "    surface direction.\n"
                 ":param surface_orientation: if True, the left hand rule around circumference determines surface\n"
                 "    direction; if False, surface always in +z direction.\n"
                 ":param material: optional material.\n"
                 ":param skip_duplicate_vertices_check: if True, duplicate vertices are not filtered on\n"
                 "    serialization of the triangles, which may boost performance.\n"
                 ":param identifier: object identifier (new in v14.10.0).\n\n"
                 ":raises ValueError: for fewer than 3 points, duplicate points, self-intersecting edges and points\n"
                 "    that are all collinear.");

        // Checks in a fixed order: duplicates first, then self-intersection, then collinearity.
        // Input failing several checks reports the first, e.g. a repeated point is reported as a
        // duplicate even if edges also cross.
        c.method("_verify", {}, [](const rt::Args& a) {
             py::handle self = a[0];
             rt::call_method(self, "_check_duplicate_points");
             // Passes the points attribute to the overridable static check rather than the
             // already-read snapshot.
             py::object simple = rt::call_method(self, "_is_simple", {rt::getattr(self, "points")});
             if (!rt::truthy(simple))
                 rt::raise(PyExc_ValueError, "Constructed polygon has self-intersecting lines, which is not supported.");
             const PointList pts = points_of(self);
             const lc::Tolerances tol = current_tolerances();
             // Points read here are those after the two checks above, so the collinear test only
             // sees distinct points of a simple outline.
             if (guarded([&] { return pc::all_collinear(pts.xyz, tol); }))
                 rt::raise(PyExc_ValueError, "All points of the polygon are collinear.");
             return py::none();
         }).returns(py::none());

        // Static, so it reads its argument only; ValueError for a non-simple outline is raised by
        // _verify, not here.
        c.static_method("_is_simple", {rt::arg("points").annot(points)}, [](const rt::Args& a) {
             const PointList pts = read_points(a[0]);
             const lc::Tolerances tol = current_tolerances();
             return py::bool_(guarded([&] { return pc::is_simple(pts.xyz, tol); }));
         })
            .doc("Determine if polygon is simple (no intersecting lines).\n\n"
                 "Quite inefficient (N^2) for large polygons, but currently considered good enough.")
            .returns(b.bool_);

        // Only the coordinates decide the answer; the tolerances bound the core's test.
        c.method("has_clockwise_circumference", {}, [](const rt::Args& a) {
             const PointList pts = points_of(a[0]);
             const lc::Tolerances tol = current_tolerances();
             return py::bool_(guarded([&] { return pc::outline_is_clockwise(pts.xyz, tol); }));
         })
            .doc("Method determines the direction of the input points.\n\n"
                 ":return: True if clockwise, False if counter-clockwise.")
            .returns(b.bool_);

        c.property(
            "cross_sectional_area",
            [](const rt::Args& a) -> py::object {
                PointList pts = points_of(a[0]);
                // The generic sum is returned as Python computed it, so its type follows the
                // triangles' area() results.
                if (!fast(a[0], pts)) return generic_sums(a[0]).area;
                const Section s = section_of(pts, triangulation(pts));
                // Int 0, the value the generic road's sum keeps for no triangles.
                if (s.triangles == 0) return py::int_(0);
                return float_of(s.area);
            },
            nullptr, "The enclosed area of the polygon.")
            .returns(b.float_);

        c.property(
            "centroid",
            [](const rt::Args& a) -> py::object {
                PointList pts = points_of(a[0]);
                if (!fast(a[0], pts)) return generic_centroid(a[0]);
                // Empty or zero-area triangulations raise ZeroDivisionError from centroid_of
                // before any tuple is made.
                const auto [cx, cy] = centroid_of(section_of(pts, triangulation(pts)));
                return py::make_tuple(float_of(cx), float_of(cy));
            },
            nullptr, "Returns the centroid (X, Y) of the polygon.")
            .returns(t.pair);

        c.property(
            "moment_of_inertia",
            [](const rt::Args& a) -> py::object {
                PointList pts = points_of(a[0]);
                if (!fast(a[0], pts)) return generic_moment_of_inertia(a[0]);
                // The triangulation is computed once and serves both the centroid and the moment
                // sums, so both see the same triangles.
                const std::vector<pc::TriangleIndices> indices = triangulation(pts);
                const auto [cx, cy] = centroid_of(section_of(pts, indices));
                double ix = 0.0, iy = 0.0;
                guarded([&] {
                    for (const pc::TriangleIndices& t : indices) {
                        const lc::XYZ &p1 = pts.xyz[t[0]], &p2 = pts.xyz[t[1]], &p3 = pts.xyz[t[2]];
                        const double area = pc::triangle_area(p1, p2, p3);
                        const lc::XYZ centroid = pc::triangle_centroid(p1, p2, p3);
                        const std::array<double, 2> own = pc::triangle_moments(p1, p2, p3);
                        // squared runs inside guarded, but its overflow fault is raised by
                        // raise_fault, not as pc::Error, so it passes through unchanged.
                        ix += squared(centroid.y - cy) * area + own[0];
                        iy += squared(centroid.x - cx) * area + own[1];
                    }
                    return 0;
                });
                return py::make_tuple(float_of(ix), float_of(iy));
            },
            nullptr,
            "Returns the moment of inertia (Ix, Iy) in xy-plane: the second moments of area about the axes\n"
            "through the centroid parallel to x and y.")
            .returns(t.pair);

        c.method("extrude",
                 {rt::arg("line").annot(m.get("Line")),
                  rt::kwonly("profile_rotation", py::float_(0.0)).annot(b.float_).as_float(),
                  rt::kwonly("material", py::none()).annot(material), identifier_param()},
                 [](const rt::Args& a) {
                     // Asks through the object, so an override of has_clockwise_circumference
                     // decides whether extrusion is allowed.
                     if (!rt::truthy(rt::call_method(a[0], "has_clockwise_circumference")))
                         rt::raise(PyExc_ValueError, "Polygon must be defined in clockwise direction to support extrusion.");
                     const PointList pts = points_of(a[0]);
                     py::list profile;
                     // The profile keeps only x and y of each point and sets z to 0.0.
                     for (const lc::XYZ& p : pts.xyz) profile.append(make_point({p.x, p.y, 0.0}));
                     // Closes the profile by appending the first profile Point object again; a
                     // 4-point polygon gives 5 profile points with the last being the first.
                     if (!pts.xyz.empty()) profile.append(profile[0]);
                     // Extrusion is looked up in the module globals at call time; rotation,
                     // material and identifier are handed on unchanged.
                     return rt::call(rt::global("Extrusion"_n), {profile, a[1], a[2]},
                                     rt::keywords<"material", "identifier">(), {a[3], a[4]});
                 })
            .doc("Extrude the Polygon in the direction of the given line. Polygon must be defined in clockwise\n"
                 "direction.\n\n"
                 ":param line: A line object is used to define the length (thickness) of the extrusion.\n"
                 ":param profile_rotation: Rotation of the profile around the Z-axis in degrees.\n"
                 ":param material: optional material.\n"
                 ":param identifier: object identifier (new in v14.10.0).\n\n"
                 ":raises ValueError: if the polygon is defined in anti-clockwise direction.")
            .returns(m.get("Extrusion"));

        c.static_method("_convex_angle_when_ccw",
                        {rt::arg("p1").annot(point), rt::arg("p2").annot(point), rt::arg("p3").annot(point)},
                        [](const rt::Args& a) {
                            // No tolerances and no guarded here: the core's answer is returned
                            // directly.
                            return py::bool_(pc::convex_angle_when_ccw(xyz_of(a[0]), xyz_of(a[1]), xyz_of(a[2])));
                        })
            .doc("Whether the angle p1, p2, p3 is convex; the points lie on a counter-clockwise circumference.")
            .returns(b.bool_);
        c.static_method("_on_triangle",
                        {rt::arg("p1").annot(point), rt::arg("p2").annot(point), rt::arg("p3").annot(point),
                         rt::arg("p").annot(point)},
                        [](const rt::Args& a) {
                            const lc::XYZ p1 = xyz_of(a[0]), p2 = xyz_of(a[1]), p3 = xyz_of(a[2]), p = xyz_of(a[3]);
                            const lc::Tolerances tol = current_tolerances();
                            // Unlike _in_triangle below, this test takes the current tolerances.
                            return py::bool_(guarded([&] { return pc::on_triangle(p1, p2, p3, p, tol); }));
                        })
            .doc("Whether p lies on an edge of the triangle p1, p2, p3.")
            .returns(b.bool_);
        c.static_method("_in_triangle",
                        {rt::arg("p1").annot(point), rt::arg("p2").annot(point), rt::arg("p3").annot(point),
                         rt::arg("p").annot(point)},
                        [](const rt::Args& a) {
                            const lc::XYZ p1 = xyz_of(a[0]), p2 = xyz_of(a[1]), p3 = xyz_of(a[2]), p = xyz_of(a[3]);
                            // Tolerances play no part in this barycentric test.
                            return py::bool_(guarded([&] { return pc::in_triangle(p1, p2, p3, p); }));
                        })
            .doc("Whether p lies in the triangle p1, p2, p3, by its barycentric coefficients.")
            .returns(b.bool_);

        // One step of ear clipping. The caller hands in the remaining outline and gets back the
        // clipped triangle and the shorter outline.
        c.method("_get_ear", {rt::arg("circumference").annot(points)}, [](const rt::Args& a) {
             const PointList outline = read_points(a[1]);
             const lc::Tolerances tol = current_tolerances();
             // No ear from the core ends the clipping: the first three points become the last
             // triangle and the returned rest is empty.
             const std::optional<std::size_t> ear = guarded([&] { return pc::find_ear(outline.xyz, tol); });
             // A new list of the snapshot's items, so deleting the tip never changes the
             // circumference the caller passed.
             py::object rest = rt::steal(PySequence_List(outline.items.ptr()));
             if (!ear) {
                 py::object triangle = make_triangle(outline[0], outline[1], outline[2]);
                 return py::object(py::make_tuple(triangle, py::list()));
             }
             const std::size_t n = outline.xyz.size(), i = *ear;
             // Neighbours wrap around: with n = 5 and ear i = 0 the triangle is points 4, 0, 1.
             py::object triangle = make_triangle(outline[(i + n - 1) % n], outline[i], outline[(i + 1) % n]);
             if (PySequence_DelItem(rest.ptr(), static_cast<Py_ssize_t>(i)) < 0) rt::throw_current();
             return py::object(py::make_tuple(triangle, rest));
         })
            .doc("The first ear of the circumference and the circumference without its tip.\n\n"
                 ":param circumference: the points, counter-clockwise and not closed.")
            .returns(rt::subscript(tuple, {triangle, b.list}));

        // The direct road; through the object it is reached from _triangles and the generic mesh
        // road.
        c.method("_triangulate_by_earclipping", {}, [](const rt::Args& a) {
             const PointList pts = points_of(a[0]);
             return triangles_of(pts, triangulation(pts));
         }).returns(rt::subscript(list, {triangle}));

        c.method("_triangle_vertices_and_faces", {}, [](const rt::Args& a) {
             PointList pts = points_of(a[0]);
             // Non-exact input falls back to the Python assembly so overridden members shape the
             // result.
             if (!fast(a[0], pts)) return generic_vertices_and_faces(a[0]);
             const PolygonMesh mesh = mesh_of(a[0], std::move(pts));
             return py::object(py::make_tuple(vertex_lists(mesh.points.xyz, mesh.mesh.vertices),
                                              face_lists(mesh.mesh.faces, mesh.reversed)));
         })
            .doc("The vertices and faces of the triangulation; the faces face +z, or follow the left-hand rule\n"
                 "around the circumference when the surface orientation is on.")
            .returns(vertices_and_faces);

        c.method("_triangles", {}, [](const rt::Args& a) {
             // A subclass goes through its own _triangulate_by_earclipping; an exact Polygon
             // triangulates here even when its points are not exact Points.
             if (!exact_polygon(a[0])) return rt::call_method(a[0], "_triangulate_by_earclipping");
             const PointList pts = points_of(a[0]);
             return triangles_of(pts, triangulation(pts));
         }).returns(rt::subscript(list, {triangle}));

        c.method("_check_duplicate_points", {}, [](const rt::Args& a) {
             const PointList pts = points_of(a[0]);
             const lc::Tolerances tol = current_tolerances();
             // Only the first duplicate found is reported; its original item, as read from the
             // snapshot, is shown by repr (%R) in the message.
             const std::optional<std::size_t> duplicate = pc::first_duplicate(pts.xyz, tol);
             if (duplicate) {
                 py::object text = rt::steal(PyUnicode_FromFormat("Duplicate points are not supported (%R)", pts[*duplicate].ptr()));
                 rt::raise(PyExc_ValueError, text);
             }
             return py::none();
         })
            .doc("Loops through the input points and checks for any duplicates. Raises a ValueError if duplicates\n"
                 "are found.")
            .returns(py::none());

        c.method("_to_trimesh", {}, [](const rt::Args& a) {
             PointList pts = points_of(a[0]);
             // On the generic road the vertex count comes from len() of the returned vertex list,
             // and the lists are handed on as they are.
             if (!fast(a[0], pts)) {
                 py::object pair = rt::call_method(a[0], "_triangle_vertices_and_faces");
                 const std::vector<py::object> parts = rt::unpack(pair, 2);
                 return make_trimesh(parts[0], parts[1], rt::getattr(a[0], "material"_n), rt::length(parts[0]));
             }
             const PolygonMesh mesh = mesh_of(a[0], std::move(pts));
             // The count is the merged vertex count, the length of the vertex array built from it.
             const Py_ssize_t count = static_cast<Py_ssize_t>(mesh.mesh.vertices.size());
             return make_trimesh(vertex_array(mesh.points.xyz, mesh.mesh.vertices),
                                 face_array(mesh.mesh.faces, mesh.reversed), rt::getattr(a[0], "material"_n), count);
         }).returns(t.geometry3d);
    });
    // The class keeps an extra reference so the pointer compared by exact_polygon stays valid for
    // the life of the process.
    the_polygon = cls.inc_ref().ptr();
}

}  // namespace brivet::geometry
