/*
 * Conversions between Python point and mesh objects and the flat coordinate and index data used by
 * the polygon core. Point sequences are read into a snapshot plus XYZ values, and core errors are
 * mapped to Python exceptions. Selected vertices and triangle faces are written out as nested
 * lists or numpy arrays, with an optional winding flip. Lists of rows are also read back into
 * arrays, returning an empty object when the input is not plain, and a trimesh.Trimesh is
 * assembled from them. Point checks rely on refs().point and point_xyz().
 */
#include "polygon_access.hpp"

#include <algorithm>

namespace brivet::geometry {

PointList read_points(py::handle points) {
    PointList out;
    // The snapshot keeps the items alive, so the borrowed handles read below stay valid as long as
    // the PointList.
    out.items = item_snapshot(points, "points must be a sequence of points");
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(out.items.ptr());
    out.xyz.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        py::handle item = PySequence_Fast_ITEMS(out.items.ptr())[i];
        // exact can only turn false here; it ends true only if every item is exactly a Point.
        out.exact = out.exact && Py_TYPE(item.ptr()) == refs().point;
        out.xyz.push_back(xyz_of(item));
    }
    return out;
}

void raise_core(const pc::Error& error) {
    // No case has a break, which relies on each raise leaving the function. Any kind outside these
    // four ends in the SystemError.
    switch (error.kind) {
        case pc::Error::Kind::value_error: rt::raise(PyExc_ValueError, error.message);
        case pc::Error::Kind::index_error: rt::raise(PyExc_IndexError, error.message);
        case pc::Error::Kind::zero_division_error: rt::raise(PyExc_ZeroDivisionError, error.message);
        case pc::Error::Kind::line_fault: raise_fault(error.fault);
    }
    rt::raise(PyExc_SystemError, "unknown polygon failure");
}

namespace {

// The coordinates of a point as it reports them (the objects themselves).
py::object coordinate_list(py::handle point) {
    py::object values[3];
    // The fast read applies only to exact Points. If it fails with an error set, that error is
    // raised; any other object falls back to reading the x, y and z attributes.
    if (Py_TYPE(point.ptr()) == refs().point && point_xyz().read(point.ptr(), true, values)) {
        py::list out(3);
        for (int i = 0; i < 3; ++i) PyList_SET_ITEM(out.ptr(), i, values[i].release().ptr());
        return out;
    }
    if (PyErr_Occurred()) rt::throw_current();
    // The three attribute-name objects are made once and reused on every call.
    static PyObject* names[3] = {"x"_n.ptr(), "y"_n.ptr(), "z"_n.ptr()};
    py::list out(3);
    for (int i = 0; i < 3; ++i) PyList_SET_ITEM(out.ptr(), i, rt::getattr(point, names[i]).release().ptr());
    return out;
}

}  // namespace

py::object make_triangle(py::handle p1, py::handle p2, py::handle p3) {
    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(triangle_class().ptr());
    static PyObject* no_args = PyTuple_New(0);
    // tp_new with empty arguments creates the Triangle without running __init__. profile and
    // vertices are therefore set directly below.
    py::object triangle = rt::steal(type->tp_new(type, no_args, nullptr));
    py::list profile(3);
    py::list vertices(3);
    py::handle points[3] = {p1, p2, p3};
    for (int i = 0; i < 3; ++i) {
        // PyList_SET_ITEM steals a reference, hence the inc_ref for the caller's points and the
        // release for the new coordinate lists.
        PyList_SET_ITEM(profile.ptr(), i, points[i].inc_ref().ptr());
        PyList_SET_ITEM(vertices.ptr(), i, coordinate_list(points[i]).release().ptr());
    }
    rt::setattr(triangle, "profile"_n, profile);
    rt::setattr(triangle, "vertices"_n, vertices);
    return triangle;
}

py::object vertex_lists(std::span<const lc::XYZ> points, std::span<const std::size_t> which) {
    // Rows follow the order of which and may repeat. For example, which {2, 0} yields rows for
    // point 2 and then point 0. Each entry of which must index into points.
    py::list out(which.size());
    for (std::size_t k = 0; k < which.size(); ++k) {
        const lc::XYZ& p = points[which[k]];
        py::list row(3);
        PyList_SET_ITEM(row.ptr(), 0, float_of(p.x).release().ptr());
        PyList_SET_ITEM(row.ptr(), 1, float_of(p.y).release().ptr());
        PyList_SET_ITEM(row.ptr(), 2, float_of(p.z).release().ptr());
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(k), row.release().ptr());
    }
    return out;
}

py::object face_lists(std::span<const std::int64_t> faces, bool reversed) {
    // One face per three indices; any leftover entries are ignored.
    const std::size_t n = faces.size() / 3;
    // An index stands in several faces: make each int once and share it.
    std::int64_t largest = -1;
    for (std::int64_t index : faces) largest = std::max(largest, index);
    // The int cache is used only when the largest index is below 2*faces.size()+16, so one huge
    // index cannot force a huge vector. For example, 6 entries with a largest index of 9 pass (9 <
    // 28) and give 10 slots.
    const bool shared = largest >= 0 && static_cast<std::size_t>(largest) < 2 * faces.size() + 16;
    std::vector<py::object> ints(shared ? static_cast<std::size_t>(largest) + 1 : 0);
    py::list out(n);
    for (std::size_t f = 0; f < n; ++f) {
        py::list row(3);
        for (int c = 0; c < 3; ++c) {
            // reversed reads each face as (2, 1, 0), flipping its winding: face (0, 1, 2) becomes
            // (2, 1, 0).
            const std::int64_t index = faces[3 * f + (reversed ? 2 - c : c)];
            py::object value;
            if (shared && index >= 0) {
                py::object& known = ints[static_cast<std::size_t>(index)];
                if (!known) known = rt::steal(PyLong_FromLongLong(index));
                value = known;
            } else {
                // Negative indices, or any index when sharing is off, get a new int each time.
                value = rt::steal(PyLong_FromLongLong(index));
            }
            PyList_SET_ITEM(row.ptr(), c, value.release().ptr());
        }
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(f), row.release().ptr());
    }
    return out;
}

// Same selection as vertex_lists, written as a contiguous float64 array of shape (len(which), 3).
py::object vertex_array(std::span<const lc::XYZ> points, std::span<const std::size_t> which) {
    std::vector<double> data;
    data.reserve(3 * which.size());
    for (std::size_t k : which) {
        data.push_back(points[k].x);
        data.push_back(points[k].y);
        data.push_back(points[k].z);
    }
    return new_float64_array(data.data(), {static_cast<py::ssize_t>(which.size()), 3});
}

py::object face_array(std::span<const std::int64_t> faces, bool reversed) {
    if (!reversed) return new_int64_array(faces.data(), {static_cast<py::ssize_t>(faces.size() / 3), 3});
    std::vector<std::int64_t> data(faces.size());
    for (std::size_t f = 0; f < faces.size(); f += 3) {
        // The first and last corner of each face are swapped, giving the same winding flip as
        // face_lists.
        data[f] = faces[f + 2];
        data[f + 1] = faces[f + 1];
        data[f + 2] = faces[f];
    }
    return new_int64_array(data.data(), {static_cast<py::ssize_t>(faces.size() / 3), 3});
}

namespace {

// The items of an exact list of exact lists of three items, read by `cell`.
template <class T, class Cell>
bool read_rows(py::handle rows, std::vector<T>& out, Cell&& cell) {
    // Anything other than exact lists of exact three-item lists returns false. out may then hold
    // partial data, which callers discard.
    if (!PyList_CheckExact(rows.ptr())) return false;
    const Py_ssize_t n = PyList_GET_SIZE(rows.ptr());
    out.resize(3 * static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* row = PyList_GET_ITEM(rows.ptr(), i);
        if (!PyList_CheckExact(row) || PyList_GET_SIZE(row) != 3) return false;
        for (Py_ssize_t c = 0; c < 3; ++c)
            if (!cell(PyList_GET_ITEM(row, c), out[3 * static_cast<std::size_t>(i) + c])) return false;
    }
    return true;
}

}  // namespace

py::object float_rows_array(py::handle rows) {
    std::vector<double> data;
    // Exact floats and exact ints are accepted; bool is not an exact int, so True rejects the row.
    // An int too large for a double sets OverflowError, which is cleared, and the input counts as
    // not plain.
    const bool plain = read_rows(rows, data, [](PyObject* v, double& out) {
        if (PyFloat_CheckExact(v)) {
            out = PyFloat_AS_DOUBLE(v);
            return true;
        }
        if (!PyLong_CheckExact(v)) return false;
        out = PyLong_AsDouble(v);
        if (out == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            return false;
        }
        return true;
    });
    // On failure the result is an empty object rather than None, so callers must test it and take
    // another path.
    if (!plain) return {};
    return new_float64_array(data.data(), {static_cast<py::ssize_t>(data.size() / 3), 3});
}

py::object int_rows_array(py::handle rows) {
    std::vector<std::int64_t> data;
    const bool plain = read_rows(rows, data, [](PyObject* v, std::int64_t& out) {
        if (!PyLong_CheckExact(v)) return false;
        int overflow = 0;
        // The overflow flag catches ints outside the 64-bit range, which return -1 without an
        // error set.
        out = PyLong_AsLongLongAndOverflow(v, &overflow);
        if (out == -1 && PyErr_Occurred()) {
            PyErr_Clear();
            return false;
        }
        return overflow == 0;
    });
    if (!plain) return {};
    return new_int64_array(data.data(), {static_cast<py::ssize_t>(data.size() / 3), 3});
}

py::object make_trimesh(py::handle vertices, py::handle faces, py::handle material, Py_ssize_t n_vertices) {
    py::object count = rt::steal(PyLong_FromSsize_t(n_vertices));
    // The material builds the visual from the vertex count. process=False makes trimesh keep the
    // vertices and faces exactly as given, without merging.
    py::object visual = rt::call_method(material, "_to_trimesh"_n, {count});
    py::object mesh_class = rt::getattr(rt::global("trimesh"_n), "Trimesh"_n);
    return rt::call(mesh_class, {},
                    rt::keywords<"vertices", "faces", "visual", "process">(), {vertices, faces, visual, Py_False});
}

}  // namespace brivet::geometry
