// The GLB of an export scene, written natively.
//
// The file is the one trimesh's glTF writer gives for the scene followed by
// the kit's node naming, byte for byte: the same JSON (key order, number
// forms, escapes), the same shared buffers, accessors and materials. It is
// written only for the content the kit itself makes: triangle meshes with a
// texture visual and a plain metallic-roughness material, paths of coloured
// line entities, frames whose metadata are the kit's identifiers. For
// anything else write_glb returns nothing and trimesh's writer does the work.
#include <cstring>
#include <string>
#include <vector>

#include "core/glb.hpp"
#include "definitions.hpp"
#include "geometry.hpp"
#include "scene.hpp"

namespace brivet::geometry {

namespace {

namespace glb = core::glb;
using rt::steal;

// Thrown (and caught in write_glb) when the scene holds something this
// writer leaves to trimesh.
struct Unsupported {};

void require(bool condition) {
    if (!condition) throw Unsupported{};
}

bool exact(py::handle obj, py::handle cls) { return reinterpret_cast<PyObject*>(Py_TYPE(obj.ptr())) == cls.ptr(); }

// The rows of a 2-D numpy array of float64 (kind 'd') or int64 (kind 'q')
// with `columns` columns (at least `columns` when `at_least`), read row-major.
template <typename T>
std::vector<T> read_rows(py::handle array, char kind, Py_ssize_t columns, bool at_least, Py_ssize_t& rows) {
    Py_buffer view;
    if (PyObject_GetBuffer(array.ptr(), &view, PyBUF_STRIDES | PyBUF_FORMAT) < 0) {
        PyErr_Clear();
        throw Unsupported{};
    }
    struct Release {
        Py_buffer* view;
        ~Release() { PyBuffer_Release(view); }
    } release{&view};
    std::string format = view.format ? view.format : "B";
    if (!format.empty() && (format[0] == '<' || format[0] == '=' || format[0] == '@')) format.erase(0, 1);
    const bool float64 = kind == 'd' && format == "d";
    const bool int64 = kind == 'q' && (format == "q" || format == "l") && view.itemsize == 8;
    require((float64 || int64) && view.ndim == 2);
    require(at_least ? view.shape[1] >= columns : view.shape[1] == columns);
    rows = view.shape[0];
    std::vector<T> out(static_cast<std::size_t>(rows * columns));
    const char* base = static_cast<const char*>(view.buf);
    for (Py_ssize_t i = 0; i < rows; ++i)
        for (Py_ssize_t j = 0; j < columns; ++j) {
            std::memcpy(&out[static_cast<std::size_t>(i * columns + j)], base + i * view.strides[0] + j * view.strides[1],
                        sizeof(T));
        }
    return out;
}

void append_python_string(std::string& out, py::handle text) {
    require(PyUnicode_CheckExact(text.ptr()));
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text.ptr());
    const int kind = PyUnicode_KIND(text.ptr());
    const void* data = PyUnicode_DATA(text.ptr());
    std::vector<std::uint32_t> points(static_cast<std::size_t>(length));
    for (Py_ssize_t i = 0; i < length; ++i) points[static_cast<std::size_t>(i)] = PyUnicode_READ(kind, data, i);
    glb::append_string(out, points.data(), points.size());
}

void append_int(std::string& out, long long value) { out += std::to_string(value); }

// A metadata value as JSON: text, numbers, booleans and None, and flat lists,
// tuples and 1-D float64 or int64 arrays of them (numpy arrays are written
// as their tolist()).
void append_value(std::string& out, PyObject* value, bool nested) {
    if (value == Py_None) out += "null";
    else if (value == Py_True) out += "true";
    else if (value == Py_False) out += "false";
    else if (PyFloat_CheckExact(value)) glb::append_float(out, PyFloat_AS_DOUBLE(value));
    else if (PyUnicode_CheckExact(value)) append_python_string(out, value);
    else if (PyLong_CheckExact(value)) {
        py::object text = steal(PyObject_Str(value));
        const char* digits = PyUnicode_AsUTF8(text.ptr());
        if (!digits) rt::throw_current();
        out += digits;
    } else if (!nested && (PyList_CheckExact(value) || PyTuple_CheckExact(value))) {
        py::object items = steal(PySequence_Tuple(value));
        out += '[';
        for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.ptr()); ++i) {
            if (i) out += ',';
            append_value(out, PyTuple_GET_ITEM(items.ptr(), i), true);
        }
        out += ']';
    } else if (!nested && rt::is_instance(value, refs().ndarray)) {
        Py_ssize_t rows = 0;
        py::object column = rt::call_method(value, "reshape", {py::make_tuple(-1, 1)});
        require(rt::length(rt::getattr(value, "shape")) == 1);
        std::string format;
        {
            Py_buffer view;
            if (PyObject_GetBuffer(column.ptr(), &view, PyBUF_FORMAT) < 0) {
                PyErr_Clear();
                throw Unsupported{};
            }
            format = view.format ? view.format : "";
            PyBuffer_Release(&view);
        }
        out += '[';
        if (format.find('d') != std::string::npos) {
            std::vector<double> numbers = read_rows<double>(column, 'd', 1, false, rows);
            for (std::size_t i = 0; i < numbers.size(); ++i) {
                if (i) out += ',';
                glb::append_float(out, numbers[i]);
            }
        } else {
            std::vector<std::int64_t> numbers = read_rows<std::int64_t>(column, 'q', 1, false, rows);
            for (std::size_t i = 0; i < numbers.size(); ++i) {
                if (i) out += ',';
                out += std::to_string(numbers[i]);
            }
        }
        out += ']';
    } else {
        throw Unsupported{};
    }
}

// The "extras" of a mesh: its metadata as JSON, without the entries whose
// keys start with "_".
void append_extras(std::string& out, py::handle metadata) {
    require(PyDict_Check(metadata.ptr()));
    out += '{';
    bool first = true;
    py::object items = steal(PyDict_Items(metadata.ptr()));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.ptr()); ++i) {
        py::tuple pair = py::reinterpret_borrow<py::tuple>(PyList_GET_ITEM(items.ptr(), i));
        PyObject* field = py::object(pair[0]).ptr();
        require(PyUnicode_CheckExact(field));
        if (PyUnicode_GET_LENGTH(field) > 0 && PyUnicode_READ_CHAR(field, 0) == '_') continue;
        require(!rt::equal(field, "gltf_extensions"_n));
        if (!first) out += ',';
        first = false;
        append_python_string(out, field);
        out += ':';
        append_value(out, py::object(pair[1]).ptr(), false);
    }
    out += '}';
}

class Writer {
public:
    // Writes the meshes of the scene's geometries; fills mesh_index.
    void geometries(py::handle scene);
    // Writes the nodes of the scene's frame tree with the kit's node names.
    void nodes(py::handle scene);
    py::bytes file() const;

private:
    void mesh(py::handle name, py::handle mesh);
    void path(py::handle name, py::handle path);
    int material(py::handle material);
    int default_material();

    glb::Store store_;
    std::vector<std::string> meshes_;
    std::vector<std::string> materials_;
    std::unordered_map<std::string, int> material_index_;
    int default_material_ = -1;
    py::dict mesh_index_;
    std::string nodes_;
    int root_ = 0;
};

void Writer::geometries(py::handle scene) {
    PyObject* trimesh_type = refs().trimesh_mesh;
    PyObject* path_type = refs().trimesh_path;
    py::object geometry = rt::getattr(scene, "geometry");
    py::object items = rt::call_method(geometry, "items");
    py::object iterator = steal(PyObject_GetIter(items.ptr()));
    while (PyObject* raw = PyIter_Next(iterator.ptr())) {
        py::object pair = steal(raw);
        require(PyTuple_CheckExact(pair.ptr()) && PyTuple_GET_SIZE(pair.ptr()) == 2);
        py::object name = rt::borrow(PyTuple_GET_ITEM(pair.ptr(), 0));
        py::object content = rt::borrow(PyTuple_GET_ITEM(pair.ptr(), 1));
        const std::size_t before = meshes_.size();
        if (exact(content, trimesh_type)) mesh(name, content);
        else if (exact(content, path_type)) path(name, content);
        else throw Unsupported{};
        if (meshes_.size() != before) {
            py::object index = steal(PyLong_FromSsize_t(static_cast<Py_ssize_t>(before)));
            rt::put(mesh_index_, name, index);
        }
    }
    if (PyErr_Occurred()) rt::throw_current();
}

void Writer::mesh(py::handle name, py::handle mesh) {
    PyObject* visual_type = refs().texture_visuals;
    Py_ssize_t face_rows = 0, vertex_rows = 0;
    std::vector<std::int64_t> faces = read_rows<std::int64_t>(rt::getattr(mesh, "faces"), 'q', 3, false, face_rows);
    std::vector<double> vertices = read_rows<double>(rt::getattr(mesh, "vertices"), 'd', 3, false, vertex_rows);
    if (face_rows == 0 || vertex_rows == 0) return;  // the reference writer skips empty meshes
    std::string extras;
    append_extras(extras, rt::getattr(mesh, "metadata"));
    require(rt::getattr(mesh, "units").is_none());
    require(rt::length(rt::getattr(mesh, "vertex_attributes")) == 0);
    py::object cache = rt::getattr(rt::getattr(mesh, "_cache"), "cache");
    require(!rt::contains(cache, "vertex_normals"_n));
    py::object visual = rt::getattr(mesh, "visual");
    require(exact(visual, visual_type));
    require(!rt::contains(rt::getattr(visual, "vertex_attributes"), "color"_n));

    std::vector<std::uint32_t> indices(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) indices[i] = static_cast<std::uint32_t>(faces[i]);
    std::vector<float> positions(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) positions[i] = static_cast<float>(vertices[i]);
    const int face_accessor = store_.indices(indices);
    const int vertex_accessor = store_.floats(positions, 3);
    const int material_index = material(rt::getattr(visual, "material"));
    int uv_accessor = -1;
    py::object uv = rt::getattr(visual, "uv");
    if (!uv.is_none() && rt::length(uv) == vertex_rows) {
        Py_ssize_t uv_rows = 0;
        std::vector<double> coordinates = read_rows<double>(uv, 'd', 2, true, uv_rows);
        std::vector<float> flipped(coordinates.size());
        for (std::size_t i = 0; i < coordinates.size(); i += 2) {
            flipped[i] = static_cast<float>(coordinates[i]);
            flipped[i + 1] = static_cast<float>(1.0 - coordinates[i + 1]);
        }
        uv_accessor = store_.floats(flipped, 2);
    }

    std::string json = "{\"name\":";
    append_python_string(json, name);
    json += ",\"extras\":";
    json += extras;
    json += ",\"primitives\":[{\"attributes\":{\"POSITION\":";
    append_int(json, vertex_accessor);
    if (uv_accessor >= 0) {
        json += ",\"TEXCOORD_0\":";
        append_int(json, uv_accessor);
    }
    json += "},\"indices\":";
    append_int(json, face_accessor);
    json += ",\"mode\":4,\"material\":";
    append_int(json, material_index);
    json += "}]}";
    meshes_.push_back(std::move(json));
}

// An entity colour as trimesh turns it into RGBA bytes: four integers of
// 0..255, or a (4,) uint8 array.
void read_color(py::handle color, std::uint8_t* rgba) {
    if (PyTuple_CheckExact(color.ptr()) || PyList_CheckExact(color.ptr())) {
        require(PySequence_Fast_GET_SIZE(color.ptr()) == 4);
        for (int i = 0; i < 4; ++i) {
            PyObject* channel = PySequence_Fast_GET_ITEM(color.ptr(), i);
            require(PyLong_CheckExact(channel));
            const long value = PyLong_AsLong(channel);
            if (value == -1 && PyErr_Occurred()) {
                PyErr_Clear();
                throw Unsupported{};
            }
            require(value >= 0 && value <= 255);
            rgba[i] = static_cast<std::uint8_t>(value);
        }
        return;
    }
    Py_buffer view;
    if (PyObject_GetBuffer(color.ptr(), &view, PyBUF_STRIDES | PyBUF_FORMAT) < 0) {
        PyErr_Clear();
        throw Unsupported{};
    }
    const bool ok = view.ndim == 1 && view.shape[0] == 4 && view.itemsize == 1 && view.format &&
                    std::string(view.format) == "B";
    if (ok)
        for (int i = 0; i < 4; ++i) rgba[i] = static_cast<const std::uint8_t*>(view.buf)[i * view.strides[0]];
    PyBuffer_Release(&view);
    require(ok);
}

// A number of a material factor as the node naming leaves it: clamped to 0..1.
void append_factor(std::string& out, double value) {
    glb::append_float(out, value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value);
}

int Writer::material(py::handle material) {
    PyObject* pbr_type = refs().pbr_material;
    require(exact(material, pbr_type));
    py::object data = rt::getattr(material, "_data");
    require(PyDict_CheckExact(data.ptr()));
    // The reference writer tells materials apart by the bytes of their
    // values, in the order they are stored.
    std::string identity;
    std::string color;
    py::object name, alpha_mode, metallic, roughness, cutoff, double_sided;
    PyObject *field = nullptr, *value = nullptr;
    Py_ssize_t position = 0;
    // No app code runs in this loop (the one buffer read is of an exact numpy
    // array), so the dictionary stays as it is while its items are borrowed.
    while (PyDict_Next(data.ptr(), &position, &field, &value)) {
        if (value == Py_None) continue;
        require(PyUnicode_CheckExact(field));
        const char* utf8 = PyUnicode_AsUTF8(field);
        if (!utf8) {
            PyErr_Clear();
            throw Unsupported{};
        }
        const std::string label = utf8;
        py::object held = py::reinterpret_borrow<py::object>(value);
        if (label == "baseColorFactor") {
            // A (4,) uint8 array: read it through the buffer interface.
            require(Py_TYPE(value) == reinterpret_cast<PyTypeObject*>(refs().ndarray));
            Py_buffer view;
            if (PyObject_GetBuffer(value, &view, PyBUF_STRIDES | PyBUF_FORMAT) < 0) {
                PyErr_Clear();
                throw Unsupported{};
            }
            const bool ok = view.ndim == 1 && view.shape[0] == 4 && view.itemsize == 1 && view.format &&
                            std::string(view.format) == "B";
            std::string bytes;
            if (ok)
                for (int i = 0; i < 4; ++i) bytes += static_cast<const char*>(view.buf)[i * view.strides[0]];
            PyBuffer_Release(&view);
            require(ok);
            identity += bytes;
            color = bytes;
        } else if (label == "metallicFactor" || label == "roughnessFactor" || label == "alphaCutoff") {
            require(PyFloat_CheckExact(value));
            const double number = PyFloat_AS_DOUBLE(value);
            identity.append(reinterpret_cast<const char*>(&number), sizeof number);
            (label == "metallicFactor" ? metallic : label == "roughnessFactor" ? roughness : cutoff) = held;
        } else if (label == "doubleSided") {
            require(PyBool_Check(value));
            identity += value == Py_True ? '\1' : '\0';
            double_sided = held;
        } else if (label == "name" || label == "alphaMode") {
            require(PyUnicode_CheckExact(value));
            const Py_ssize_t length = PyUnicode_GET_LENGTH(value);
            for (Py_ssize_t i = 0; i < (length ? length : 1); ++i) {
                const std::uint32_t point = length ? PyUnicode_READ_CHAR(value, i) : 0;
                identity.append(reinterpret_cast<const char*>(&point), sizeof point);
            }
            (label == "name" ? name : alpha_mode) = held;
        } else {
            throw Unsupported{};  // emissive colour, textures
        }
    }
    require(color.size() == 4);
    auto found = material_index_.find(identity);
    if (found != material_index_.end()) return found->second;

    std::string json = "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[";
    for (int i = 0; i < 4; ++i) {
        if (i) json += ',';
        append_factor(json, static_cast<unsigned char>(color[static_cast<std::size_t>(i)]) / 255.0);
    }
    json += ']';
    if (roughness) {
        json += ",\"roughnessFactor\":";
        append_factor(json, PyFloat_AS_DOUBLE(roughness.ptr()));
    }
    if (metallic) {
        json += ",\"metallicFactor\":";
        append_factor(json, PyFloat_AS_DOUBLE(metallic.ptr()));
    }
    json += '}';
    if (name) {
        json += ",\"name\":";
        append_python_string(json, name);
    }
    if (alpha_mode) {
        json += ",\"alphaMode\":";
        append_python_string(json, alpha_mode);
    }
    if (cutoff) {
        json += ",\"alphaCutoff\":";
        glb::append_float(json, PyFloat_AS_DOUBLE(cutoff.ptr()));
    }
    if (double_sided) json += double_sided.ptr() == Py_True ? ",\"doubleSided\":true" : ",\"doubleSided\":false";
    json += '}';
    const int index = static_cast<int>(materials_.size());
    materials_.push_back(std::move(json));
    material_index_.emplace(std::move(identity), index);
    return index;
}

int Writer::default_material() {
    if (default_material_ < 0) {
        default_material_ = static_cast<int>(materials_.size());
        materials_.push_back("{\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,1,1,1],\"metallicFactor\":0,"
                             "\"roughnessFactor\":0}}");
    }
    return default_material_;
}

void Writer::path(py::handle name, py::handle path) {
    PyObject* line_type = refs().line_entity;
    std::string extras;
    append_extras(extras, rt::getattr(path, "metadata"));
    require(rt::length(rt::getattr(path, "vertex_attributes")) == 0);
    Py_ssize_t vertex_rows = 0;
    std::vector<double> vertices = read_rows<double>(rt::getattr(path, "vertices"), 'd', 3, false, vertex_rows);
    // Every entity a line of at least two points: segments between
    // consecutive points, each end in the entity's colour.
    std::vector<float> lines;
    std::vector<std::uint8_t> colors;
    int colored = -1;  // unknown, no, yes
    py::object entities = rt::getattr(path, "entities");
    py::object iterator = steal(PyObject_GetIter(entities.ptr()));
    while (PyObject* raw = PyIter_Next(iterator.ptr())) {
        py::object entity = steal(raw);
        require(exact(entity, line_type));
        bool directed = true;
        try {
            rt::getattr(entity, "_direction");
        } catch (py::error_already_set&) {
            directed = false;  // as hasattr: whatever stops the read
        }
        require(!directed);
        Py_ssize_t point_rows = 0;
        py::object points = rt::getattr(entity, "points");
        py::object column = rt::call_method(points, "reshape", {py::make_tuple(-1, 1)});
        std::vector<std::int64_t> indices = read_rows<std::int64_t>(column, 'q', 1, false, point_rows);
        require(point_rows >= 2);
        for (std::int64_t index : indices) require(index >= 0 && index < vertex_rows);
        py::object color = rt::getattr(entity, "color");
        std::uint8_t rgba[4] = {0, 0, 0, 0};
        const bool has_color = !color.is_none();
        require(colored < 0 || colored == static_cast<int>(has_color));
        colored = has_color;
        if (has_color) read_color(color, rgba);
        for (std::size_t k = 0; k + 1 < indices.size(); ++k) {
            for (std::int64_t index : {indices[k], indices[k + 1]}) {
                for (int c = 0; c < 3; ++c)
                    lines.push_back(static_cast<float>(vertices[static_cast<std::size_t>(index * 3 + c)]));
                if (has_color) colors.insert(colors.end(), rgba, rgba + 4);
            }
        }
    }
    if (PyErr_Occurred()) rt::throw_current();
    if (lines.empty()) return;  // nothing to draw: the reference writer skips it

    const int material_index = default_material();
    const int vertex_accessor = store_.floats(lines, 3);
    std::string json = "{\"name\":";
    append_python_string(json, name);
    json += ",\"primitives\":[{\"attributes\":{\"POSITION\":";
    append_int(json, vertex_accessor);
    if (colored == 1) {
        json += ",\"COLOR_0\":";
        append_int(json, store_.colors(colors));
    }
    json += "},\"mode\":1,\"material\":";
    append_int(json, material_index);
    json += "}],\"extras\":";
    json += extras;
    json += '}';
    meshes_.push_back(std::move(json));
}

// Where trimesh's writer puts the base frame of a scene that shows no
// geometry itself and has children: as the first node (trimesh 4), or not at
// all, in which case the kit's node naming appends the root (trimesh 5).
enum class BaseFrame { unknown, first, left_out, elsewhere };
BaseFrame base_frame_layout = BaseFrame::unknown;  // found at the first export, then kept

// Asks the installed trimesh's graph flattening how it lays out a base frame
// with one child.
BaseFrame probe_base_frame_layout() {
    py::handle base = "base"_n;
    py::object scene = rt::call(refs().scene, {}, rt::keywords<"base_frame">(), {base});
    py::object graph = rt::getattr(scene, "graph");
    rt::call_method(graph, "update"_n, {}, rt::keywords<"frame_from", "frame_to">(), {base, "child"_n});
    py::object flat = rt::call_method(graph, "to_gltf"_n, {}, rt::keywords<"scene">(), {scene});
    py::object nodes = rt::item(flat, "nodes");
    require(PyList_Check(nodes.ptr()));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(nodes.ptr()); ++i) {
        py::object node = rt::borrow(PyList_GET_ITEM(nodes.ptr(), i));
        require(PyDict_Check(node.ptr()));
        py::object name = rt::dict_get(node, "name"_n, py::handle());
        if (name && rt::equal(name, base)) return i == 0 ? BaseFrame::first : BaseFrame::elsewhere;
    }
    return BaseFrame::left_out;
}

// True when trimesh's writer leaves the base frame out of the node list.
bool writer_leaves_base_frame_out() {
    if (base_frame_layout == BaseFrame::unknown) {
        BaseFrame found = BaseFrame::elsewhere;
        try {
            // Any other interface than the known ones: trimesh writes these files.
            rt::suppress({PyExc_Exception}, [&] { found = probe_base_frame_layout(); });
        } catch (const Unsupported&) {
        }
        base_frame_layout = found;
    }
    require(base_frame_layout == BaseFrame::first || base_frame_layout == BaseFrame::left_out);
    return base_frame_layout == BaseFrame::left_out;
}

// True when the (4, 4) matrix differs from the identity by less than 1e-8 in
// its range of differences (the reference writer's test for leaving it out).
bool near_identity(const std::vector<double>& m) {
    double low = 0.0, high = 0.0;
    bool first = true;
    for (int i = 0; i < 16; ++i) {
        const double d = m[static_cast<std::size_t>(i)] - (i % 5 == 0 ? 1.0 : 0.0);
        if (d != d) return false;
        if (first || d < low) low = d;
        if (first || d > high) high = d;
        first = false;
    }
    return high - low < 1e-8;
}

void Writer::nodes(py::handle scene) {

    py::object graph = rt::getattr(scene, "graph");
    py::object forest = rt::getattr(graph, "transforms");
    py::object base = rt::getattr(graph, "base_frame");
    py::object node_data = rt::getattr(forest, "node_data");
    py::object parents = rt::getattr(forest, "parents");
    py::object edge_data = rt::getattr(forest, "edge_data");
    require(PyDict_Check(node_data.ptr()) && PyDict_Check(parents.ptr()) && PyDict_Check(edge_data.ptr()));

    // Children in the order the frames got their parents. The dictionaries
    // are read from snapshots: comparing frame names may run Python code.
    py::dict children;
    py::object parent_items = steal(PyDict_Items(parents.ptr()));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(parent_items.ptr()); ++i) {
        py::tuple pair = py::reinterpret_borrow<py::tuple>(PyList_GET_ITEM(parent_items.ptr(), i));
        py::object child = pair[0], parent = pair[1];
        int same = PyObject_RichCompareBool(child.ptr(), parent.ptr(), Py_EQ);
        if (same < 0) rt::throw_current();
        if (same) continue;
        PyObject* list = PyDict_GetItemWithError(children.ptr(), parent.ptr());
        if (!list) {
            if (PyErr_Occurred()) rt::throw_current();
            py::list fresh;
            rt::put(children, parent, fresh);
            list = fresh.ptr();
        }
        if (PyList_Append(list, child.ptr()) < 0) rt::throw_current();
    }
    // An owned entry of a dictionary; empty when absent.
    auto entry = [](py::handle dict, py::handle name) -> py::object {
        PyObject* value = PyDict_GetItemWithError(dict.ptr(), name.ptr());
        if (!value && PyErr_Occurred()) rt::throw_current();
        return value ? rt::borrow(value) : py::object();
    };
    py::object base_data = entry(node_data, base);
    int base_geometry = base_data && PyDict_Check(base_data.ptr())
                            ? PyDict_Contains(base_data.ptr(), "geometry"_n.ptr())
                            : 0;
    if (base_geometry < 0) rt::throw_current();
    py::object base_children = entry(children, base);
    const bool skip_base = !base_geometry && base_children && PyList_GET_SIZE(base_children.ptr()) > 0 &&
                           writer_leaves_base_frame_out();

    // Frames in the order of the node data, the base frame first when written.
    std::vector<py::object> order;
    py::dict lookup;
    auto enter = [&](PyObject* node) {
        py::object index = steal(PyLong_FromSize_t(order.size()));
        if (PyDict_SetItem(lookup.ptr(), node, index.ptr()) < 0) rt::throw_current();
        order.push_back(py::reinterpret_borrow<py::object>(node));
    };
    if (!skip_base) enter(base.ptr());
    py::object frames = steal(PyDict_Keys(node_data.ptr()));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(frames.ptr()); ++i) {
        PyObject* node = PyList_GET_ITEM(frames.ptr(), i);
        int is_base = PyObject_RichCompareBool(node, base.ptr(), Py_EQ);
        if (is_base < 0) rt::throw_current();
        if (!is_base) enter(node);
    }

    // First pass: the nodes' parts and identifiers; one explicit identifier
    // anywhere names the whole file explicitly.
    struct Node {
        std::string body;  // children, mesh and matrix entries
        py::object default_id, explicit_id;
    };
    std::vector<Node> nodes(order.size());
    bool explicit_naming = false;
    for (std::size_t n = 0; n < order.size(); ++n) {
        PyObject* node = order[n].ptr();
        Node& out = nodes[n];
        py::object kids = entry(children, node);
        if (kids && PyList_GET_SIZE(kids.ptr()) > 0) {
            out.body += "\"children\":[";
            for (Py_ssize_t k = 0; k < PyList_GET_SIZE(kids.ptr()); ++k) {
                if (k) out.body += ',';
                py::object kid = rt::borrow(PyList_GET_ITEM(kids.ptr(), k));
                PyObject* index = PyDict_GetItemWithError(lookup.ptr(), kid.ptr());
                if (!index) {
                    if (PyErr_Occurred()) rt::throw_current();
                    throw Unsupported{};
                }
                append_int(out.body, PyLong_AsLongLong(index));
            }
            out.body += ']';
        }
        py::object data = entry(node_data, node);  // none for a base frame without edges
        require(!data || PyDict_Check(data.ptr()));
        py::object geometry = data ? entry(data, "geometry"_n) : py::object();
        if (geometry) {
            PyObject* index = PyDict_GetItemWithError(mesh_index_.ptr(), geometry.ptr());
            if (!index && PyErr_Occurred()) rt::throw_current();
            if (index) {
                if (!out.body.empty()) out.body += ',';
                out.body += "\"mesh\":";
                append_int(out.body, PyLong_AsLongLong(index));
            }
        }
        int is_base = PyObject_RichCompareBool(node, base.ptr(), Py_EQ);
        if (is_base < 0) rt::throw_current();
        if (is_base) continue;
        py::object parent = entry(parents, node);
        require(static_cast<bool>(parent));
        py::tuple edge = py::make_tuple(parent, py::handle(node));
        py::object attributes = entry(edge_data, edge);
        require(attributes && PyDict_Check(attributes.ptr()));
        py::object matrix = entry(attributes, "matrix"_n);
        require(static_cast<bool>(matrix));
        Py_ssize_t rows = 0;
        std::vector<double> values = read_rows<double>(matrix, 'd', 4, false, rows);
        require(rows == 4);
        if (!near_identity(values)) {
            if (!out.body.empty()) out.body += ',';
            out.body += "\"matrix\":[";
            for (int column = 0; column < 4; ++column)
                for (int row = 0; row < 4; ++row) {
                    if (column || row) out.body += ',';
                    glb::append_float(out.body, values[static_cast<std::size_t>(row * 4 + column)]);
                }
            out.body += ']';
        }
        py::object metadata = entry(attributes, "metadata"_n);
        if (metadata && !metadata.is_none()) {
            // Only the kit's identifiers: anything else would stay in "extras".
            require(PyDict_Check(metadata.ptr()));
            py::object items = steal(PyDict_Items(metadata.ptr()));
            for (Py_ssize_t k = 0; k < PyList_GET_SIZE(items.ptr()); ++k) {
                py::tuple pair = py::reinterpret_borrow<py::tuple>(PyList_GET_ITEM(items.ptr(), k));
                require(PyUnicode_CheckExact(py::object(pair[0]).ptr()));
                if (rt::equal(pair[0], "default-identifier"_n)) out.default_id = pair[1];
                else if (rt::equal(pair[0], "explicit-identifier"_n)) out.explicit_id = pair[1];
                else throw Unsupported{};
            }
            if (out.explicit_id) explicit_naming = true;
        }
    }

    // Second pass: the JSON, each node named after its identifier.
    nodes_ = "[";
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        Node& node = nodes[n];
        if (n) nodes_ += ',';
        nodes_ += '{';
        nodes_ += node.body;
        py::handle name;
        if (!explicit_naming && node.default_id && rt::truthy(node.default_id)) name = node.default_id;
        else if (node.explicit_id && rt::truthy(node.explicit_id)) name = node.explicit_id;
        if (name) {
            if (!node.body.empty()) nodes_ += ',';
            nodes_ += "\"name\":";
            append_python_string(nodes_, name);
        }
        nodes_ += '}';
    }
    if (skip_base) {
        // The root the writer leaves out, put back at the end.
        if (!nodes.empty()) nodes_ += ',';
        nodes_ += "{\"children\":[";
        for (Py_ssize_t k = 0; k < PyList_GET_SIZE(base_children.ptr()); ++k) {
            if (k) nodes_ += ',';
            py::object kid = rt::borrow(PyList_GET_ITEM(base_children.ptr(), k));
            PyObject* index = PyDict_GetItemWithError(lookup.ptr(), kid.ptr());
            if (!index) {
                if (PyErr_Occurred()) rt::throw_current();
                throw Unsupported{};
            }
            append_int(nodes_, PyLong_AsLongLong(index));
        }
        nodes_ += "]}";
        root_ = static_cast<int>(nodes.size());
    } else {
        root_ = 0;
    }
    nodes_ += ']';
}

py::bytes Writer::file() const {
    std::string json = "{\"scene\":0,\"scenes\":[{\"nodes\":[";
    append_int(json, root_);
    json += "]}],\"asset\":{\"version\":\"2.0\",\"generator\":\"https://github.com/mikedh/trimesh\"}";
    if (!store_.empty()) {
        json += ',';
        store_.append_accessors(json);
    }
    auto list = [&](const char* label, const std::vector<std::string>& items) {
        if (items.empty()) return;
        json += ",\"";
        json += label;
        json += "\":[";
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) json += ',';
            json += items[i];
        }
        json += ']';
    };
    list("meshes", meshes_);
    list("materials", materials_);
    json += ",\"nodes\":";
    json += nodes_;
    if (!store_.empty()) {
        json += ',';
        store_.append_views(json);
    }
    json += '}';
    glb::pad_json(json);
    // One copy of the data into the file.
    const std::size_t size = glb::file_size(json, store_);
    py::object file = steal(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size)));
    glb::write_file(PyBytes_AS_STRING(file.ptr()), json, store_);
    return py::reinterpret_steal<py::bytes>(file.release());
}

}  // namespace

py::object write_glb(py::handle scene) {
    py::object file;  // stays empty when the writer cannot take the content
    try {
        // An attribute the writer reads is missing: the content is not the kit's.
        rt::suppress({PyExc_AttributeError}, [&] {
            Writer writer;
            writer.geometries(scene);
            writer.nodes(scene);
            file = writer.file();
        });
    } catch (const Unsupported&) {
    }
    return file;
}

}  // namespace brivet::geometry
