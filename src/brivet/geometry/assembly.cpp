// Scene assembly of groups, patterns and composite solids.
//
// A composite whose content is the kit's own (Group, Pattern, Extrusion and
// ArcExtrusion, and their subclasses that keep that _to_trimesh) hangs its
// parts straight into the scene being built instead of building a scene of
// its own that the parent then copies frame by frame, once per nesting level.
// Edges are added in exactly the order those copies would have added them, so
// the scene, and the GLB written from it, keep their node and mesh order.
// Any other object gives its content through its own _to_trimesh.
#include "arrays.hpp"
#include "definitions.hpp"
#include "geometry.hpp"
#include "scene.hpp"

#include "brivet/platform.hpp"

namespace brivet::geometry {

namespace {

using rt::steal;

// The kit's composite export `method` (a bound _to_trimesh) stands for.
Assembly::Kind kind_of(py::handle obj, py::handle method) {
    PyObject* function = rt::bound_function(method, obj);
    if (!function) return Assembly::Kind::content;
    const Refs& r = refs();
    if (function == r.group_export) return Assembly::Kind::group;
    if (function == r.pattern_export) return Assembly::Kind::pattern;
    if (function == r.parts_export[0] || function == r.parts_export[1]) return Assembly::Kind::parts;
    return Assembly::Kind::content;
}

}  // namespace

py::object fresh_name() {
    // A random version-4 UUID in hexadecimal form. Every name draws its own
    // bytes from the system's random source, as uuid4 does: nothing is kept
    // between calls, so no two threads (nor a parent and its forked child)
    // can hand out the same bytes.
    unsigned char bytes[16];
    if (!platform::random_bytes(bytes, sizeof bytes)) {
        PyErr_SetFromErrno(PyExc_OSError);
        rt::throw_current();
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    py::object text = steal(PyUnicode_New(32, 127));
    auto* out = PyUnicode_1BYTE_DATA(text.ptr());
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = static_cast<Py_UCS1>(digits[bytes[i] >> 4]);
        out[2 * i + 1] = static_cast<Py_UCS1>(digits[bytes[i] & 0x0f]);
    }
    return text;
}

EdgeItem edge_item(py::handle item) {
    std::vector<py::object> pair = rt::unpack(item, 2);
    std::vector<py::object> ends = rt::unpack(pair[0], 2);
    return {std::move(ends[0]), std::move(ends[1]), std::move(pair[1])};
}

py::dict attributes_copy(py::handle attributes) {
    if (PyDict_CheckExact(attributes.ptr())) return steal(PyDict_Copy(attributes.ptr()));
    py::dict copy;
    if (PyDict_Merge(copy.ptr(), attributes.ptr(), 1) < 0) {
        rt::clear_expected({PyExc_AttributeError});
        rt::raise(PyExc_TypeError, rt::format_text("argument after ** must be a mapping, not %.200s",
                                                   Py_TYPE(attributes.ptr())->tp_name));
    }
    return copy;
}

Assembly::Assembly(py::handle scene, bool internal)
    : scene_(py::reinterpret_borrow<py::object>(scene)),
      geometries_(rt::getattr(scene, "geometry")),
      add_edge_(rt::getattr(rt::getattr(rt::getattr(scene, "graph"), "transforms"), "add_edge")),
      internal_(internal) {}

py::object Assembly::new_name() const {
    // Scenes handed out are named by the standard library's uuid4; the
    // export's own scene, which nobody else sees, by the faster native draw.
    return internal_ ? fresh_name() : uuid4_hex();
}

py::object Assembly::matrix(py::handle transform) const {
    if (transform.is_none()) return core_identity();
    return float64_matrix(transform, internal_);
}

void Assembly::edge(py::handle from, py::handle to, const py::dict& attributes) {
    py::tuple ends = py::make_tuple(from, to);
    steal(PyObject_Call(add_edge_.ptr(), ends.ptr(), attributes.ptr()));
    for (Recording* recording : recordings_) recording->push_back(py::make_tuple(from, to, attributes));
}

void Assembly::composite_edge(py::handle parent, py::handle frame, py::handle transform, py::handle metadata) {
    py::dict attributes;
    attributes["metadata"_n] = metadata;
    attributes["matrix"_n] = matrix(transform);
    edge(parent, frame, attributes);
}

void Assembly::object(py::handle parent, py::handle obj, py::handle metadata) {
    py::object method = rt::getattr(obj, "_to_trimesh"_n);
    Kind kind = kind_of(obj, method);
    if (kind == Kind::content) {
        py::object content = steal(PyObject_CallNoArgs(method.ptr()));
        py::object transform = rt::getattr(obj, "_transformation"_n);
        hang(parent, content, transform, metadata);
        return;
    }
    py::object frame = new_name();
    body(frame, obj, kind);
    py::object transform = rt::getattr(obj, "_transformation"_n);
    composite_edge(parent, frame, transform, metadata);
}

void Assembly::body(py::handle frame, py::handle obj, Kind kind) {
    // Composites nest without a Python call between the levels: a group that
    // holds itself must end in RecursionError, not in a full stack.
    rt::RecursionGuard level(" while exporting a scene");
    if (kind == Kind::pattern) pattern(frame, obj);
    else members(frame, obj, kind == Kind::group);
}

void Assembly::members(py::handle frame, py::handle composite, bool identified) {
    py::object children = rt::getattr(composite, "_children"_n);
    py::object iterator = steal(PyObject_GetIter(children.ptr()));
    while (PyObject* raw = PyIter_Next(iterator.ptr())) {
        py::object child = py::reinterpret_steal<py::object>(raw);
        py::dict metadata;
        if (identified) {
            py::object identifier = rt::getattr(child, "_identifier"_n);
            metadata = node_metadata(class_name(child), identifier);
        }
        object(frame, child, metadata);
    }
    if (PyErr_Occurred()) rt::throw_current();
}

py::object Assembly::hang(py::handle parent, py::handle content, py::handle transform, py::handle metadata) {
    if (rt::is_instance(content, refs().scene)) {
        py::object graph = rt::getattr(content, "graph"_n);
        py::object frame = rt::getattr(graph, "base_frame");
        rt::call_method(geometries_, "update", {rt::getattr(content, "geometry"_n)});
        copy_edges(graph);
        composite_edge(parent, frame, transform, metadata);
        return frame;
    }
    py::object name = new_name();
    if (rt::is_instance(content, refs().geometry)) {
        if (PyObject_SetItem(geometries_.ptr(), name.ptr(), content.ptr()) < 0) rt::throw_current();
        py::dict attributes;
        attributes["geometry"_n] = name;
        attributes["metadata"_n] = metadata;
        attributes["matrix"_n] = matrix(transform);
        edge(parent, name, attributes);
        return name;
    }
    // Anything else (None, a sequence of geometries...) goes through
    // trimesh's own add_geometry, which names each geometry itself and
    // refuses what it cannot take (as _GLTF.add_geometry_to_scene); the edges
    // it adds are recorded as found.
    py::object edge_data = rt::getattr(rt::getattr(rt::getattr(scene_, "graph"), "transforms"), "edge_data");
    Py_ssize_t before = rt::length(edge_data);
    rt::call_method(scene_, "add_geometry"_n, {content},
                    rt::keywords<"node_name", "parent_node_name", "transform", "metadata">(), {name, parent, transform, metadata});
    if (!recordings_.empty()) {
        py::object node_data = rt::getattr(rt::getattr(rt::getattr(scene_, "graph"), "transforms"), "node_data");
        py::object items = steal(PySequence_List(rt::call_method(edge_data, "items").ptr()));
        for (Py_ssize_t i = before; i < PyList_GET_SIZE(items.ptr()); ++i) {
            EdgeItem added = edge_item(rt::borrow(PyList_GET_ITEM(items.ptr(), i)));
            py::dict attributes = copied_attributes(node_data, added.to, added.attributes);
            for (Recording* recording : recordings_) recording->push_back(py::make_tuple(added.from, added.to, attributes));
        }
    }
    return name;
}

py::dict Assembly::copied_attributes(py::handle node_data, py::handle frame, py::handle attributes) {
    py::dict copy = attributes_copy(attributes);
    py::object node = steal(PyObject_GetItem(node_data.ptr(), frame.ptr()));
    if (PyDict_Check(node.ptr())) {
        PyObject* geometry = PyDict_GetItemWithError(node.ptr(), "geometry"_n.ptr());
        if (geometry && PyDict_SetItem(copy.ptr(), "geometry"_n.ptr(), geometry) < 0) rt::throw_current();
        if (!geometry && PyErr_Occurred()) rt::throw_current();
    }
    return copy;
}

void Assembly::copy_edges(py::handle graph) {
    // Edges are copied with their attributes as they are (the matrices are
    // arrays already); a frame's geometry comes from its node.
    py::object forest = rt::getattr(graph, "transforms");
    py::object node_data = rt::getattr(forest, "node_data");
    py::object items = rt::call_method(rt::getattr(forest, "edge_data"), "items");
    py::object iterator = steal(PyObject_GetIter(items.ptr()));
    while (PyObject* raw = PyIter_Next(iterator.ptr())) {
        EdgeItem copied = edge_item(steal(raw));
        edge(copied.from, copied.to, copied_attributes(node_data, copied.to, copied.attributes));
    }
    if (PyErr_Occurred()) rt::throw_current();
}

void Assembly::pattern(py::handle frame, py::handle pattern) {

    // The base object's content is hung once, its edges recorded; every
    // further element repeats them under new frame names.
    py::object base = rt::getattr(pattern, "base_object");
    py::object method = rt::getattr(base, "_to_trimesh"_n);
    Kind kind = kind_of(base, method);
    Recording recorded;
    py::object content, base_frame, first_frame;
    {
        recordings_.push_back(&recorded);
        rt::ScopeExit stop_recording([this] { recordings_.pop_back(); });
        if (kind == Kind::content) {
            content = steal(PyObject_CallNoArgs(method.ptr()));
        } else {
            base_frame = new_name();
            body(base_frame, base, kind);
        }
    }
    py::object default_name = class_name(base);
    py::object identifier = rt::getattr(base, "_identifier"_n);
    py::object first_transform = rt::getattr(base, "_transformation"_n);
    py::dict first_metadata = node_metadata(default_name, identifier, "-1");
    bool composite = true;
    if (kind == Kind::content) {
        composite = rt::is_instance(content, refs().scene);
        {
            recordings_.push_back(&recorded);
            rt::ScopeExit stop_recording([this] { recordings_.pop_back(); });
            first_frame = hang(frame, content, first_transform, first_metadata);
        }
        // The edge that places the base content is the element's, not part of the content.
        if (composite) recorded.pop_back();
        if (composite) base_frame = first_frame;
    } else {
        composite_edge(frame, base_frame, first_transform, first_metadata);
    }

    py::object children = rt::getattr(pattern, "_children"_n);
    Py_ssize_t count = rt::length(children);
    for (Py_ssize_t i = 1; i < count; ++i) {
        py::object child = steal(PySequence_GetItem(children.ptr(), i));
        std::string suffix = "-";
        suffix += std::to_string(i + 1);
        py::object transform = rt::getattr(child, "_transformation"_n);
        py::dict metadata = node_metadata(default_name, identifier, suffix.c_str());
        if (composite) {
            // The base content's frames again under new names; its geometries
            // keep their names, so every element shows the same meshes. The
            // base frame is renamed even when nothing hangs below it (an empty
            // group gives an empty frame).
            py::dict rename;
            rename[base_frame] = new_name();
            auto renamed = [&](py::handle old) {
                PyObject* known = PyDict_GetItemWithError(rename.ptr(), old.ptr());
                if (known) return py::reinterpret_borrow<py::object>(known);
                if (PyErr_Occurred()) rt::throw_current();
                py::object fresh = new_name();
                rt::put(rename, old, fresh);
                return fresh;
            };
            for (const py::object& record : recorded) {
                py::tuple parts = py::reinterpret_borrow<py::tuple>(record);
                py::object from = renamed(parts[0]);
                py::object to = renamed(parts[1]);
                edge(from, to, steal(PyDict_Copy(py::object(parts[2]).ptr())));
            }
            composite_edge(frame, rename[base_frame], transform, metadata);
        } else {
            py::dict attributes;
            attributes["geometry"_n] = first_frame;
            attributes["metadata"_n] = metadata;
            attributes["matrix"_n] = matrix(transform);
            edge(frame, new_name(), attributes);
        }
    }
}

void register_own_export(PyObject** slot, py::handle cls) {
    py::object function = rt::item(rt::getattr(cls, "__dict__"), "_to_trimesh");
    *slot = function.release().ptr();
}

}  // namespace brivet::geometry
