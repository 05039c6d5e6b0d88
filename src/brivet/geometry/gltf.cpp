// _GLTF: scene assembly and the GLB export of geometry views.
//
// Objects hang their content under one trimesh scene with their transform and
// two identifier entries as node metadata; trimesh writes the GLB and calls
// back into the kit, which turns the metadata into node names before the JSON
// chunk is packed.
#include <algorithm>
#include <cmath>

#include "definitions.hpp"
#include "geometry.hpp"
#include "scene.hpp"

namespace brivet::geometry {

namespace {

using rt::steal;

// dict.get(k) when `dict` is a dict (held; empty when absent or not a dict).
py::object dict_get(py::handle dict, py::handle k) {
    if (!PyDict_Check(dict.ptr())) return {};
    return rt::dict_get(dict, k, py::handle());
}

bool is_scene(py::handle content) { return rt::is_instance(content, refs().scene); }

// Adds one graph edge: frame_to below frame_from with the given attributes.
void add_edge(py::handle graph, py::handle frame_from, py::handle frame_to, PyObject* matrix, PyObject* geometry,
              PyObject* metadata) {
    py::dict kwargs;
    kwargs["frame_to"_n] = frame_to;
    kwargs["frame_from"_n] = frame_from;
    if (matrix) kwargs["matrix"_n] = matrix;
    if (geometry) kwargs["geometry"_n] = geometry;
    if (metadata) kwargs["metadata"_n] = metadata;
    py::object method = rt::getattr(graph, "update"_n);
    py::tuple no_args;
    steal(PyObject_Call(method.ptr(), no_args.ptr(), kwargs.ptr()));
}

// The JSON post-processor of one export: adds the root node when the writer
// left the base frame out, makes the material factors valid and names the
// nodes after their identifiers.
py::object postprocess(py::handle tree, const py::object& base_frame);

// A function made while to_gltf runs: its module is the module's __name__
// now (None when app code deleted it), and the base frame is its capture.
py::object make_postprocessor(const rt::Args& outer, py::object base_frame) {
    const rt::Builtins& b = rt::builtins();
    py::object function = rt::make_closure(
        outer, "postprocess_tree", {rt::arg("tree").annot(b.dict)},
        [](const rt::Args& a) { return postprocess(a[0], rt::borrow(a.capture(0).ptr())); }, {std::move(base_frame)});
    rt::getattr(function, "__annotations__")["return"] = b.dict;
    return function;
}

void add_root_node(py::handle tree, const py::object& base_frame) {
    py::list nodes = rt::item(tree, "nodes");
    // A for loop over the nodes: comparing a name runs app code, which may change the list.
    py::object iterator = steal(PyObject_GetIter(nodes.ptr()));
    py::object node;
    while (rt::next(iterator, node)) {
        py::object name = dict_get(node, "name"_n);
        if (name && rt::equal(name, base_frame)) return;
    }
    py::object scenes = rt::item(tree, "scenes");
    py::object scene = steal(PySequence_GetItem(scenes.ptr(), 0));
    py::dict root;
    root["name"_n] = base_frame;
    py::object roots = dict_get(scene, "nodes"_n);
    if (roots && rt::length(roots) > 0) root["children"_n] = steal(PySequence_List(roots.ptr()));
    py::list only;
    only.append(py::int_(nodes.size()));
    nodes.append(root);
    scene["nodes"_n] = only;
}

// Factors of a glTF material must lie between 0 and 1; the Material keeps
// the values it was given and only the file gets the clamped ones.
py::object clamped(const py::object& value) {
    if (!PyFloat_Check(value.ptr()) && !PyLong_Check(value.ptr())) return {};
    double v = PyFloat_AsDouble(value.ptr());
    if (v == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return {};
    }
    if (v < 0.0) return py::float_(0.0);
    if (v > 1.0) return py::float_(1.0);
    return {};
}

void clamp_materials(py::handle tree) {
    py::object materials = dict_get(tree, "materials"_n);
    if (!materials || !PyList_Check(materials.ptr())) return;
    for (py::handle material : materials) {
        py::object pbr = dict_get(material, "pbrMetallicRoughness"_n);
        if (!pbr || !PyDict_Check(pbr.ptr())) continue;
        for (const char* factor : {"metallicFactor", "roughnessFactor"}) {
            py::object value = dict_get(pbr, rt::interned(factor));
            if (!value) continue;
            py::object fixed = clamped(value);
            if (fixed && PyDict_SetItem(pbr.ptr(), rt::interned(factor).ptr(), fixed.ptr()) < 0) rt::throw_current();
        }
        py::object color = dict_get(pbr, "baseColorFactor"_n);
        if (color && PyList_Check(color.ptr())) {
            for (Py_ssize_t i = 0; i < PyList_GET_SIZE(color.ptr()); ++i) {
                py::object fixed = clamped(rt::borrow(PyList_GET_ITEM(color.ptr(), i)));
                if (fixed && PyList_SetItem(color.ptr(), i, fixed.release().ptr()) < 0) rt::throw_current();
            }
        }
    }
}

void name_nodes(py::handle tree) {

    py::object nodes = rt::item(tree, "nodes");
    // One explicit identifier anywhere switches the whole file to explicit naming.
    bool explicit_naming = false;
    for (py::handle node : nodes) {
        py::object extras = dict_get(node, "extras"_n);
        if (!extras || !PyDict_Check(extras.ptr())) continue;
        int found = PyDict_Contains(extras.ptr(), "explicit-identifier"_n.ptr());
        if (found < 0) rt::throw_current();
        if (found) {
            explicit_naming = true;
            break;
        }
    }
    for (py::handle node : nodes) {
        if (PyObject_DelItem(node.ptr(), "name"_n.ptr()) < 0) rt::throw_current();
        py::object extras = dict_get(node, "extras"_n);
        if (!extras) continue;
        py::object explicit_id = rt::call_method(extras, "pop", {"explicit-identifier"_n, Py_None});
        py::object default_id = rt::call_method(extras, "pop", {"default-identifier"_n, Py_None});
        PyObject* name = nullptr;
        if (!explicit_naming && rt::truthy(default_id)) name = default_id.ptr();
        else if (rt::truthy(explicit_id)) name = explicit_id.ptr();
        if (name && PyObject_SetItem(node.ptr(), "name"_n.ptr(), name) < 0) rt::throw_current();
        if (rt::length(extras) == 0) {
            if (PyObject_DelItem(node.ptr(), "extras"_n.ptr()) < 0) rt::throw_current();
        }
    }
}

py::object postprocess(py::handle tree, const py::object& base_frame) {
    add_root_node(tree, base_frame);
    clamp_materials(tree);
    name_nodes(tree);
    return py::reinterpret_borrow<py::object>(tree);
}

py::object add_geometry_to_scene(py::handle scene, py::handle geometry, py::handle transform, const py::dict& metadata) {
    if (is_scene(geometry)) {
        py::object sub_graph = rt::getattr(geometry, "graph"_n);
        py::object frame = rt::getattr(sub_graph, "base_frame");
        py::object target_geometry = rt::getattr(scene, "geometry"_n);
        rt::call_method(target_geometry, "update", {rt::getattr(geometry, "geometry"_n)});
        copy_frames(scene, geometry, nullptr);
        py::object matrix = transform.is_none() ? core_identity() : py::reinterpret_borrow<py::object>(transform);
        py::object graph = rt::getattr(scene, "graph"_n);
        add_edge(graph, rt::getattr(graph, "base_frame"), frame, matrix.ptr(), nullptr, metadata.ptr());
        return frame;
    }
    py::object n = uuid4_hex();
    if (rt::is_instance(geometry, refs().geometry)) {
        rt::call_method(scene, "add_geometry"_n, {geometry},
                        rt::keywords<"node_name", "geom_name", "transform", "metadata">(), {n, n, transform, metadata});
    } else {
        // Anything else is taken in as trimesh takes content of its own: it
        // names each geometry itself and refuses, with its own error, what it
        // cannot take (a number, text...). Under one given name every item of
        // a list tried every suffix of that name: quadratic time.
        rt::call_method(scene, "add_geometry"_n, {geometry},
                        rt::keywords<"node_name", "transform", "metadata">(), {n, transform, metadata});
    }
    return n;
}

// with file.open_binary() as stream: stream.write(data)
void write_file(const py::object& file, const py::object& data) {
    py::object stream = rt::call_method(file, "open_binary");
    py::object entered = rt::call_method(stream, "__enter__");
    try {
        rt::call_method(entered, "write", {data});
    } catch (py::error_already_set& e) {
        py::object exit_result =
            rt::call_method(stream, "__exit__", {e.type(), e.value(), e.trace() ? e.trace() : py::none()});
        if (!rt::truthy(exit_result)) throw;
        return;
    }
    rt::call_method(stream, "__exit__", {py::none(), py::none(), py::none()});
}

py::object to_gltf(const rt::Args& outer, py::handle cls, py::handle objects) {

    rt::SilencedLogger silenced(rt::global("trimesh_logger"_n));
    py::object scene = new_scene();
    py::object base_frame = rt::getattr(rt::getattr(scene, "graph"), "base_frame");
    if (cls.ptr() == refs().gltf) {
        Assembly assembly(scene, true);
        for (py::handle obj : py::reinterpret_borrow<py::tuple>(objects)) {
            py::object identifier = rt::getattr(obj, "_identifier"_n);
            assembly.object(base_frame, obj, node_metadata(class_name(obj), identifier));
        }
    } else {
        // A subclass hangs every object through its own add_geometry_to_scene.
        py::object hang_method = rt::getattr(cls, "add_geometry_to_scene");
        for (py::handle obj : py::reinterpret_borrow<py::tuple>(objects)) {
            py::object identifier = rt::getattr(obj, "_identifier"_n);
            py::dict kwargs = node_metadata(class_name(obj), identifier);
            py::object content = rt::call_method(obj, "_to_trimesh"_n);
            kwargs["transform"] = rt::getattr(obj, "_transformation"_n);
            py::tuple args = py::make_tuple(scene, content);
            steal(PyObject_Call(hang_method.ptr(), args.ptr(), kwargs.ptr()));
        }
    }
    py::object file = rt::call(rt::global("File"_n));
    // The kit's own content is written natively; anything else by trimesh.
    py::object glb = write_glb(scene);
    if (!glb) {
        py::object gltf = rt::getattr(rt::getattr(rt::global("trimesh"_n), "exchange"), "gltf");
        glb =
            rt::call_method(gltf, "export_glb"_n, {scene},
                            rt::keywords<"tree_postprocessor">(), {make_postprocessor(outer, base_frame)});
    }
    write_file(file, glb);
    return file;
}

}  // namespace

py::object new_scene() {
    py::handle scene_class = refs().scene;
    return scene_class(py::arg("base_frame") = uuid4_hex());
}

py::dict node_metadata(py::handle default_name, py::handle identifier, const char* suffix) {
    py::dict metadata;
    metadata["default-identifier"_n] = default_name;
    if (rt::truthy(identifier)) {
        if (suffix) metadata["explicit-identifier"_n] = steal(PyNumber_Add(identifier.ptr(), py::str(suffix).ptr()));
        else metadata["explicit-identifier"_n] = identifier;
    }
    return metadata;
}

py::object hang(py::handle scene, py::handle content, py::handle transform, const py::dict& metadata) {
    return add_geometry_to_scene(scene, content, transform, metadata);
}

void copy_frames(py::handle scene, py::handle source, py::dict* rename) {
    // Edges are copied with their attributes as they are (the matrices are
    // arrays already), straight into the target's transform forest.
    py::object add = rt::getattr(rt::getattr(rt::getattr(scene, "graph"), "transforms"), "add_edge");
    py::object forest = rt::getattr(rt::getattr(source, "graph"), "transforms");
    py::object node_data = rt::getattr(forest, "node_data");
    py::object edge_data = rt::getattr(forest, "edge_data");
    auto renamed = [&](py::handle frame) -> py::object {
        if (!rename) return py::reinterpret_borrow<py::object>(frame);
        PyObject* known = PyDict_GetItemWithError(rename->ptr(), frame.ptr());
        if (known) return py::reinterpret_borrow<py::object>(known);
        if (PyErr_Occurred()) rt::throw_current();
        py::object fresh = uuid4_hex();
        (*rename)[frame] = fresh;
        return fresh;
    };
    py::object items = rt::call_method(edge_data, "items");
    for (py::handle item : items) {
        EdgeItem copied = edge_item(item);
        py::object frame_from = renamed(copied.from);
        py::object frame_to = renamed(copied.to);
        py::dict attributes = attributes_copy(copied.attributes);
        py::object node = steal(PyObject_GetItem(node_data.ptr(), copied.to.ptr()));
        py::object geometry = dict_get(node, "geometry"_n);
        if (geometry && PyDict_SetItem(attributes.ptr(), "geometry"_n.ptr(), geometry.ptr()) < 0) rt::throw_current();
        py::tuple args = py::make_tuple(frame_from, frame_to);
        steal(PyObject_Call(add.ptr(), args.ptr(), attributes.ptr()));
    }
}

py::object core_identity() { return to_array(core::identity()); }

void define_gltf(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object trimesh = m.get("trimesh");
    refs().scene = py::object(rt::getattr(trimesh, "Scene")).release().ptr();
    refs().geometry = py::object(rt::getattr(rt::getattr(trimesh, "parent"), "Geometry")).release().ptr();

    py::object cls = rt::def_class(m, "_GLTF", {}, nullptr, [&](rt::ClassBody& c) {
        c.static_method("add_geometry_to_scene",
                        {rt::arg("scene").annot(rt::getattr(trimesh, "Scene")), rt::arg("geometry").annot(t.geometry3d),
                         rt::kwonly("transform", py::none()).annot(t.ndarray), rt::varkw("metadata").annot(m.get("Any"))},
                        [](const rt::Args& a) {
                            return add_geometry_to_scene(a[0], a[1], a[2], py::reinterpret_borrow<py::dict>(a[3]));
                        })
            .doc("Method to add geometry to an existing scene.")
            .returns(b.str);

        c.class_method("to_gltf", {rt::varargs("objects").annot("TransformableObject")},
                       [](const rt::Args& a) { return to_gltf(a, a[0], a[1]); })
            .doc("Exports the objects, in the order given, as one glTF 2.0 binary (GLB) file.\n\n"
                 "Every object becomes one node below the root, placed with its transform and named after its\n"
                 "identifier; objects without an identifier are named after their class as long as no object in\n"
                 "the file has an identifier.")
            .returns(m.get("File"));
    });
    refs().gltf = cls.inc_ref().ptr();
}

}  // namespace brivet::geometry
