// Triangle, TriangleAssembly and the module functions on point lists and
// triangle lists. The measures, the orientation test and the vertex merging
// are computed by the polygon core (core/polygon.hpp).
#include "definitions.hpp"
#include "geometry.hpp"
#include "polygon_access.hpp"

namespace brivet::geometry {

namespace {

// Both hold a reference taken with inc_ref at definition time and are null until define_triangle
// and define_triangle_assembly run; triangle_class and _to_trimesh read them.
PyObject* the_triangle = nullptr;
PyObject* the_triangle_assembly = nullptr;

// Tuple[List[List[float]], List[List[int]]]
py::object vertices_and_faces(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object list = m.get("List");
    return rt::subscript(m.get("Tuple"), {rt::subscript(list, {rt::subscript(list, {b.float_})}),
                                          rt::subscript(list, {rt::subscript(list, {b.int_})})});
}

// Returns a new reference to sequence[i], through the sequence protocol, so negative indexes and
// custom sequences work.
py::object item(py::handle sequence, Py_ssize_t i) { return rt::steal(PySequence_GetItem(sequence.ptr(), i)); }

// ------------------------------------------------------------ Triangle

py::object triangle_area(py::handle self) {
    py::object profile = rt::getattr(self, "profile"_n);
    py::object p[3] = {item(profile, 0), item(profile, 1), item(profile, 2)};
    // When all three profile points are of the exact Point class the core computes the area from
    // their coordinates; otherwise it is |u × v| / 2 by the points' own vector methods. For
    // (0,0,0), (1,0,0), (0,1,0): u × v = (0,0,1), area 0.5.
    if (Py_TYPE(p[0].ptr()) == refs().point && Py_TYPE(p[1].ptr()) == refs().point &&
        Py_TYPE(p[2].ptr()) == refs().point) {
        const lc::XYZ a = xyz_of(p[0]), b = xyz_of(p[1]), c = xyz_of(p[2]);
        return float_of(guarded([&] { return pc::triangle_area(a, b, c); }));
    }
    // Anything else through the points' own operations.
    py::object u = rt::call_method(p[0], "vector_to", {p[1]});
    py::object v = rt::call_method(p[0], "vector_to", {p[2]});
    py::object w = rt::call_method(u, "cross", {v});
    py::object two = py::int_(2);
    return rt::steal(PyNumber_TrueDivide(rt::getattr(w, "magnitude").ptr(), two.ptr()));
}

py::object triangle_centroid(py::handle self) {
    // Reads the `vertices` rows copied in __init__, not the current profile points.
    py::object vertices = rt::getattr(self, "vertices"_n);
    py::object rows[3] = {item(vertices, 0), item(vertices, 1), item(vertices, 2)};
    py::object three = py::int_(3);
    py::tuple out(3);
    for (Py_ssize_t c = 0; c < 3; ++c) {
        py::object v[3] = {item(rows[0], c), item(rows[1], c), item(rows[2], c)};
        // Three exact floats are averaged in C; any other mix uses Python + and / so ints,
        // Decimals or arrays keep their own arithmetic. For x = 0.0, 3.0, 6.0 the first coordinate
        // is 3.0.
        if (PyFloat_CheckExact(v[0].ptr()) && PyFloat_CheckExact(v[1].ptr()) && PyFloat_CheckExact(v[2].ptr())) {
            const double sum = PyFloat_AS_DOUBLE(v[0].ptr()) + PyFloat_AS_DOUBLE(v[1].ptr()) + PyFloat_AS_DOUBLE(v[2].ptr());
            PyTuple_SET_ITEM(out.ptr(), c, float_of(sum / 3).release().ptr());
            continue;
        }
        py::object sum = rt::steal(PyNumber_Add(v[0].ptr(), v[1].ptr()));
        sum = rt::steal(PyNumber_Add(sum.ptr(), v[2].ptr()));
        PyTuple_SET_ITEM(out.ptr(), c, rt::steal(PyNumber_TrueDivide(sum.ptr(), three.ptr())).release().ptr());
    }
    return out;
}

py::object triangle_moments(py::handle self) {
    py::object vertices = rt::getattr(self, "vertices"_n);
    lc::XYZ corner[3];
    for (Py_ssize_t k = 0; k < 3; ++k) {
        py::object row = item(vertices, k);
        // Only x and y are converted to double; z is set to 0, so the moments are those of the
        // triangle's projection on the x-y plane.
        corner[k] = {rt::to_double(item(row, 0)), rt::to_double(item(row, 1)), 0.0};
    }
    const std::array<double, 2> moments = pc::triangle_moments(corner[0], corner[1], corner[2]);
    return py::make_tuple(float_of(moments[0]), float_of(moments[1]));
}

// ------------------------------------------------------------ TriangleAssembly

// The corner points of an assembly's triangles, three per triangle, as the
// triangles' profiles hold them.
struct Corners {
    // Owned references, three per triangle in profile order; `exact` stays true only while every
    // point is of the exact Point class, and is true for an empty assembly.
    std::vector<py::object> points;
    bool exact = true;
};

Corners corners_of(py::handle assembly) {
    py::object triangles = rt::getattr(assembly, "_triangles"_n);
    Corners out;
    // Three slots per triangle, as many as the triangles' length says, made at
    // once: a length whose triple is no index is an OverflowError, one too
    // large to hold a MemoryError, as `[None] * (3 * len(triangles))` gives.
    const Py_ssize_t count = rt::length(triangles);
    // 3·count must fit in Py_ssize_t; the check uses division so it cannot itself overflow.
    if (count > PY_SSIZE_T_MAX / 3) rt::raise(PyExc_OverflowError, "cannot fit 'int' into an index-sized integer");
    out.points.reserve(3 * static_cast<std::size_t>(count));
    py::object iterator = rt::steal(PyObject_GetIter(triangles.ptr()));
    while (PyObject* raw = PyIter_Next(iterator.ptr())) {
        py::object triangle = py::reinterpret_steal<py::object>(raw);
        for (py::object& point : rt::unpack(rt::getattr(triangle, "profile"_n), 3)) {
            out.exact = out.exact && Py_TYPE(point.ptr()) == refs().point;
            out.points.push_back(std::move(point));
        }
    }
    // PyIter_Next returns null both at the end and on an error, so the error flag tells the two
    // apart.
    if (PyErr_Occurred()) rt::throw_current();
    return out;
}

// The merging with the points' own equality, for points of other classes.
pc::MergedMesh merge_by_equality(const std::vector<py::object>& points, bool merge) {
    pc::MergedMesh out;
    out.faces.reserve(points.size());
    // Each group of three points is one triangle. `vertices` holds indexes into `points` of the
    // kept points, and each face entry is an index into `vertices`.
    for (std::size_t t = 0; t + 2 < points.size(); t += 3) {
        std::int64_t index[3] = {-1, -1, -1};
        // Only vertices kept from earlier triangles are compared, so repeated corners within one
        // triangle are not merged. Each stored vertex gives its index to the first of the three
        // corners equal to it, and a later match overwrites an earlier one.
        if (merge) {
            for (std::size_t k = 0; k < out.vertices.size(); ++k) {
                py::object stored = points[out.vertices[k]];  // owned: an __eq__ may change the list
                for (int c = 0; c < 3; ++c) {
                    if (rt::truthy(rt::steal(PyObject_RichCompare(stored.ptr(), points[t + c].ptr(), Py_EQ)))) {
                        index[c] = static_cast<std::int64_t>(k);
                        break;
                    }
                }
            }
        }
        for (int c = 0; c < 3; ++c) {
            // A corner with no match becomes a new vertex; with merge off every corner does, so
            // for two triangles the faces are 0..5.
            if (index[c] < 0) {
                index[c] = static_cast<std::int64_t>(out.vertices.size());
                out.vertices.push_back(t + c);
            }
            out.faces.push_back(index[c]);
        }
    }
    return out;
}

struct AssemblyMesh {
    Corners corners;
    std::vector<lc::XYZ> xyz;  // exact points only
    pc::MergedMesh mesh;
};

AssemblyMesh assembly_mesh(py::handle self) {
    AssemblyMesh out{corners_of(self), {}, {}};
    // Merging is on unless the skip flag is truthy; exact Points are merged by the core with the
    // current tolerances, other points by their own equality.
    const bool merge = !rt::truthy(rt::getattr(self, "_skip_duplicate_vertices_check"_n));
    if (out.corners.exact) {
        out.xyz.reserve(out.corners.points.size());
        for (const py::object& p : out.corners.points) out.xyz.push_back(xyz_of(p));
        const lc::Tolerances tol = current_tolerances();
        out.mesh = pc::merge_vertices(out.xyz, merge, tol);
    } else {
        out.mesh = merge_by_equality(out.corners.points, merge);
    }
    return out;
}

py::object assembly_vertex_lists(const AssemblyMesh& m) {
    if (m.corners.exact) return vertex_lists(m.xyz, m.mesh.vertices);
    // For non-exact points each kept vertex is written as [float(x), float(y), float(z)], read
    // from the point's attributes.
    static PyObject* names[3] = {"x"_n.ptr(), "y"_n.ptr(), "z"_n.ptr()};
    py::list out(m.mesh.vertices.size());
    for (std::size_t k = 0; k < m.mesh.vertices.size(); ++k) {
        const py::object& p = m.corners.points[m.mesh.vertices[k]];
        py::list row(3);
        for (int c = 0; c < 3; ++c)
            PyList_SET_ITEM(row.ptr(), c, rt::steal(PyNumber_Float(rt::getattr(p, names[c]).ptr())).release().ptr());
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(k), row.release().ptr());
    }
    return out;
}

}  // namespace

py::handle triangle_class() { return the_triangle; }

void define_triangle(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object point = m.get("Point");
    py::object cls = rt::def_class(m, "Triangle", {}, "A triangle made from three 3D vertices.", [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("point1").annot(point), rt::arg("point2").annot(point), rt::arg("point3").annot(point)},
                 [](const rt::Args& a) {
                     // `profile` keeps the three point objects themselves; `vertices` copies their
                     // x, y, z once, so later changes to the points do not reach `vertices` or the
                     // centroid.
                     py::list profile;
                     profile.append(a[1]);
                     profile.append(a[2]);
                     profile.append(a[3]);
                     rt::setattr(a[0], "profile", profile);
                     static PyObject* names[3] = {"x"_n.ptr(), "y"_n.ptr(), "z"_n.ptr()};
                     py::list vertices;
                     for (int k = 1; k <= 3; ++k) {
                         py::list row;
                         for (PyObject* name : names) row.append(rt::getattr(a[k], name));
                         vertices.append(row);
                     }
                     rt::setattr(a[0], "vertices", vertices);
                     return py::none();
                 })
            .doc(":param point1: first vertex.\n"
                 ":param point2: second vertex.\n"
                 ":param point3: third vertex.");
        c.method("area", {}, [](const rt::Args& a) { return triangle_area(a[0]); })
            .doc("Area of the triangle.")
            .returns(b.float_);
        c.property(
            "centroid", [](const rt::Args& a) { return triangle_centroid(a[0]); }, nullptr, "The centroid (X, Y, Z).")
            .returns(t.triple);
        c.property(
            "moment_of_inertia", [](const rt::Args& a) { return triangle_moments(a[0]); }, nullptr,
            "(Ix, Iy): the second moments of area in the x-y plane about the axes through the centroid\n"
                     "parallel to x and y, from the x and y coordinates only.")
            .returns(t.pair);
        // rt::unpack takes the three profile entries; each is shown with %R, its repr.
        c.method("__repr__", {}, [](const rt::Args& a) {
             const std::vector<py::object> p = rt::unpack(rt::getattr(a[0], "profile"), 3);
             return rt::steal(PyUnicode_FromFormat("<Triangle (%R, %R, %R)>", p[0].ptr(), p[1].ptr(), p[2].ptr()));
         }).returns(b.str);
    });
    the_triangle = cls.inc_ref().ptr();
}

void define_mesh_functions(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object point = m.get("Point");
    py::object list = m.get("List");
    py::object tuple = m.get("Tuple");
    rt::def_function(m, "circumference_is_clockwise", {rt::arg("circumference").annot(rt::subscript(list, {point}))},
                     [](const rt::Args& a) {
                         // The points are read and the tolerances fetched before the core test
                         // runs, which reports the orientation in the x-y plane.
                         const PointList points = read_points(a[0]);
                         const lc::Tolerances tol = current_tolerances();
                         return py::bool_(guarded([&] { return pc::is_clockwise(points.xyz, tol); }));
                     })
        .doc("Method determines the direction of a set of points in the x-y plane.\n\n"
             ":param circumference: the points, explicitly closed (the last point equals the first).\n"
             ":return: True if the circumference is clockwise, False if counter-clockwise.")
        .returns(b.bool_);
    rt::def_function(m, "add_point",
                     {rt::arg("unique_points").annot(rt::subscript(list, {point})), rt::arg("point").annot(point)},
                     [](const rt::Args& a) {
                         // Works on a new list made from `unique_points`, so the caller's list is
                         // not changed. For [A, B] and a point equal to B the result is ([A, B],
                         // 1); for a new C it is ([A, B, C], 2).
                         py::object unique = rt::steal(PySequence_List(a[0].ptr()));
                         // The size is read again each pass, so an __eq__ that changes the list
                         // cannot send the index past its end.
                         for (Py_ssize_t i = 0; i < PyList_GET_SIZE(unique.ptr()); ++i) {
                             py::object stored = py::reinterpret_borrow<py::object>(PyList_GET_ITEM(unique.ptr(), i));
                             if (rt::truthy(rt::steal(PyObject_RichCompare(stored.ptr(), a[1].ptr(), Py_EQ))))
                                 return py::object(py::make_tuple(unique, py::int_(i)));
                         }
                         if (PyList_Append(unique.ptr(), a[1].ptr()) < 0) rt::throw_current();
                         return py::object(py::make_tuple(unique, py::int_(PyList_GET_SIZE(unique.ptr()) - 1)));
                     })
        .doc(
            "Adds a Point object to a unique list of Point objects. The point is only added when not already\n"
            "present in the list.\n\n"
            ":return: a new list and the index of the point in it.")
        .returns(rt::subscript(tuple, {rt::subscript(list, {point}), b.int_}));
    rt::def_function(m, "get_vertices_faces", {rt::arg("triangles").annot(rt::subscript(list, {m.get("Triangle")}))},
                     [](const rt::Args& a) {
                         // skip_duplicate_vertices_check is False, so duplicate corners are merged
                         // in the result.
                         py::object assembly = rt::call(rt::global("TriangleAssembly"_n), {a[0]},
                                                        rt::keywords<"skip_duplicate_vertices_check">(), {Py_False});
                         return rt::call_method(assembly, "_get_vertices_and_faces");
                     })
        .doc("Returns the vertices and faces of a list of Triangle objects.")
        .returns(rt::subscript(tuple, {b.list, b.list}));
}

void define_triangle_assembly(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object cls = rt::def_class(m, "TriangleAssembly", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("triangles").annot(rt::subscript(m.get("List"), {m.get("Triangle")})),
                  rt::kwonly("material", py::none()).annot(m.get("Material")),
                  rt::kwonly("skip_duplicate_vertices_check", py::bool_(false)).annot(b.bool_), identifier_param()},
                 [](const rt::Args& a) {
                     // `triangles` is stored as given, without a copy; the mesh is built from it
                     // each time it is asked for.
                     rt::setattr(a[0], "_triangles", a[1]);
                     rt::setattr(a[0], "material", material_or_default(a[2]));
                     rt::setattr(a[0], "_skip_duplicate_vertices_check", a[3]);
                     // a[4] is the identifier; init_base finishes the base TransformableObject
                     // setup.
                     init_base(a, {}, a[4]);
                     return py::none();
                 })
            .doc("A visual surface built from Triangle objects; the right-hand rule on each triangle's\n"
                 "circumference gives the surface direction.\n\n"
                 ":param triangles: the triangles.\n"
                 ":param material: material of the surface.\n"
                 ":param skip_duplicate_vertices_check: True: duplicate vertices are not filtered when the triangles\n"
                 "    are serialised, which is faster.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        c.method("_get_vertices_and_faces", {}, [](const rt::Args& a) {
             AssemblyMesh mesh = assembly_mesh(a[0]);
             py::object vertices = assembly_vertex_lists(mesh);
             return py::object(py::make_tuple(vertices, face_lists(mesh.mesh.faces, false)));
         })
            .doc("The vertices and faces of its triangles.")
            .returns(vertices_and_faces(m));
        c.method("_to_trimesh", {}, [](const rt::Args& a) {
             // A subclass goes through its own _get_vertices_and_faces, which it may override, and
             // the vertex count is the length of that list; only the exact class builds the mesh
             // directly.
             if (reinterpret_cast<PyObject*>(Py_TYPE(a[0].ptr())) != the_triangle_assembly) {
                 py::object pair = rt::call_method(a[0], "_get_vertices_and_faces");
                 const std::vector<py::object> parts = rt::unpack(pair, 2);
                 return make_trimesh(parts[0], parts[1], rt::getattr(a[0], "material"_n), rt::length(parts[0]));
             }
             AssemblyMesh mesh = assembly_mesh(a[0]);
             // Exact points give an array of the kept vertices; otherwise the lists made by
             // assembly_vertex_lists are passed on.
             py::object vertices = mesh.corners.exact ? vertex_array(mesh.xyz, mesh.mesh.vertices)
                                                      : assembly_vertex_lists(mesh);
             const Py_ssize_t count = static_cast<Py_ssize_t>(mesh.mesh.vertices.size());
             return make_trimesh(vertices, face_array(mesh.mesh.faces, false), rt::getattr(a[0], "material"_n), count);
         }).returns(t.geometry3d);
    });
    the_triangle_assembly = cls.inc_ref().ptr();
}

}  // namespace brivet::geometry
