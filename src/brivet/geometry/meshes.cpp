// Meshes made from vertices and faces or read from OBJ and MTL text. The text
// is read by the OBJ core (core/obj.hpp) line by line, straight from the
// storage of the stream's lines; names stay the text they are.
#include <cmath>

#include "core/obj.hpp"
#include "definitions.hpp"
#include "geometry.hpp"
#include "polygon_access.hpp"

namespace brivet::geometry {

namespace {

namespace oc = obj_core;

// Words the core leaves to the interpreter, converted by float() and int()
// themselves; their errors name the line.
class PythonNumbers final : public oc::Numbers {
public:
    // source_ is the label used in error texts ("OBJ" or "MTL"); the pointer is not copied, so the
    // text it points to must outlive this object.
    explicit PythonNumbers(const char* source) : source_(source) {}
    // Must be called before each line is read, because word() slices text_ and error messages
    // quote number_.
    void set_line(py::handle text, std::size_t number) {
        text_ = text;
        number_ = number;
    }
    // Cuts the word out of the current line by code point positions, with span.end exclusive.
    py::object word(oc::Span span) const {
        return rt::steal(PyUnicode_Substring(text_.ptr(), static_cast<Py_ssize_t>(span.begin),
                                         static_cast<Py_ssize_t>(span.end)));
    }
    // Parsing goes through PyFloat_FromString, so any text Python's float() accepts is taken, for
    // example "1e3" or "inf".
    double to_float(oc::Span span) override {
        py::object value = steal_or_name_line(PyFloat_FromString(word(span).ptr()));
        return PyFloat_AS_DOUBLE(value.ptr());
    }
    // Parses in base 10; a value too large for a long long, such as "99999999999999999999", gives
    // nullopt and leaves the decision to the core.
    std::optional<std::int64_t> to_int(oc::Span span) override {
        py::object value = steal_or_name_line(PyLong_FromUnicodeObject(word(span).ptr(), 10));
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
        // -1 is also a valid result, so only -1 together with a pending error counts as a failure.
        if (v == -1 && PyErr_Occurred()) rt::throw_current();
        if (overflow) return std::nullopt;
        return v;
    }

private:
    // The conversion's own error, with " (<source> line <n>)" added to its text.
    py::object steal_or_name_line(PyObject* value) const {
        if (value) return py::reinterpret_steal<py::object>(value);
        py::object error = py::reinterpret_steal<py::object>(PyErr_GetRaisedException());
        PyObject* text = PyUnicode_FromFormat("%S (%s line %zu)", error ? error.ptr() : Py_None, source_, number_);
        if (!text) rt::throw_current();
        // The exception is raised again with the same type, or as ValueError when none was
        // captured, but only its message text is carried over.
        PyErr_SetObject(error ? py::type::handle_of(error).ptr() : PyExc_ValueError, text);
        Py_DECREF(text);
        rt::throw_current();
    }

    const char* source_;
    // A borrowed handle: the line object is kept alive by read_text's local `line` while the line
    // is read.
    py::handle text_;
    std::size_t number_ = 0;
};

// Reads every line of `file` (its readlines()) with `reader`; `on_name` gets
// the text of a name word the reader returns.
template <class Reader, class OnName>
void read_text(py::handle file, Reader& reader, const char* source, OnName&& on_name) {
    PythonNumbers numbers(source);
    // PySequence_Fast returns a list or tuple unchanged and turns any other iterable into a list;
    // anything else fails with the given message.
    py::object lines = rt::steal(PySequence_Fast(rt::call_method(file, "readlines").ptr(), "readlines() must give a list"));
    try {
        // As a for loop reads a list: its length at every step, each line held
        // while it is read (a finalizer that the collector runs meanwhile may
        // change the stream's list).
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(lines.ptr()); ++i) {
            // Line numbers in messages are 1-based.
            const std::size_t number = static_cast<std::size_t>(i) + 1;
            // A reference is taken so the line stays alive even if the list is changed while it is
            // being read.
            py::object line = rt::borrow(PySequence_Fast_ITEMS(lines.ptr())[i]);
            // Bytes lines are decoded as UTF-8 with surrogateescape, so bytes that are not valid
            // UTF-8 do not stop the read.
            if (PyBytes_Check(line.ptr())) {
                line = rt::steal(PyUnicode_DecodeUTF8(PyBytes_AS_STRING(line.ptr()), PyBytes_GET_SIZE(line.ptr()),
                                                  "surrogateescape"));
            } else if (!PyUnicode_Check(line.ptr())) {
                rt::raise(PyExc_TypeError, rt::format_text("%s line %zu is not text but %.200s", source, number,
                                                           Py_TYPE(line.ptr())->tp_name));
            }
            // The string must be in its canonical form before its DATA, LENGTH and KIND can be
            // used.
            if (PyUnicode_READY(line.ptr()) < 0) rt::throw_current();
            numbers.set_line(line, number);
            const void* data = PyUnicode_DATA(line.ptr());
            const auto size = static_cast<std::size_t>(PyUnicode_GET_LENGTH(line.ptr()));
            std::optional<oc::Span> name;
            // The reader is instantiated for the string's storage width (1, 2 or 4 bytes per code
            // point), so the text is read where it is stored, without a copy.
            switch (PyUnicode_KIND(line.ptr())) {
                case PyUnicode_1BYTE_KIND:
                    name = reader.read(static_cast<const std::uint8_t*>(data), size, number, numbers);
                    break;
                case PyUnicode_2BYTE_KIND:
                    name = reader.read(static_cast<const std::uint16_t*>(data), size, number, numbers);
                    break;
                default:
                    name = reader.read(static_cast<const std::uint32_t*>(data), size, number, numbers);
                    break;
            }
            // Only lines for which the reader returns a name span reach on_name, as a str of that
            // word.
            if (name) on_name(numbers.word(*name));
        }
        // finish runs once, after the last line, and may also raise a LineError.
        reader.finish();
    } catch (const oc::LineError& error) {
        // Line errors from the core become IndexError or ValueError with the core's message.
        rt::raise(error.kind == oc::LineError::Kind::index_error ? PyExc_IndexError : PyExc_ValueError, error.message);
    }
}

// Turns the flat x, y, z array into a list of [x, y, z] lists; items beyond the last full triple
// are dropped, so 7 values give 2 rows.
py::object vertex_rows(const std::vector<double>& xyz) {
    const std::size_t n = xyz.size() / 3;
    py::list out(n);
    for (std::size_t v = 0; v < n; ++v) {
        py::list row(3);
        // PyList_SET_ITEM takes ownership of the item, so the reference is released from the
        // wrapper instead of being decremented.
        for (int c = 0; c < 3; ++c) PyList_SET_ITEM(row.ptr(), c, float_of(xyz[3 * v + c]).release().ptr());
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(v), row.release().ptr());
    }
    return out;
}

// (vertices, faces) of all faces of the text.
py::object read_obj(py::handle file) {
    // Ungrouped read; read_grouped_obj passes true instead and then uses reader.groups.
    oc::ObjReader reader(false);
    // Name words are ignored here.
    read_text(file, reader, "OBJ", [](const py::object&) {});
    const rt::GcPause pause;
    py::object vertices = vertex_rows(reader.vertices);
    return py::make_tuple(vertices, face_lists(reader.faces, false));
}

// (vertices, [(faces, material name or None), ...]) of the groups of the text.
py::object read_grouped_obj(py::handle file) {
    oc::ObjReader reader(true);
    py::list names;
    read_text(file, reader, "OBJ", [&](const py::object& name) {
        // Each name gets the index equal to the count of names so far, so the reader's material
        // numbers index `names`; repeated names get separate entries, for example A, B, A becomes
        // 0, 1, 2.
        reader.use_material(static_cast<std::int64_t>(names.size()));
        names.append(name);
    });
    const rt::GcPause pause;
    py::object vertices = vertex_rows(reader.vertices);
    py::list groups;
    for (const oc::ObjReader::Group& group : reader.groups) {
        // Groups count faces, and faces are stored as flat index triples; a group with begin 2 and
        // end 5 covers entries 6 to 14.
        const std::span<const std::int64_t> faces(reader.faces.data() + 3 * group.begin, 3 * (group.end - group.begin));
        // A negative material number means the group has no name, which becomes None.
        py::object name = group.material < 0 ? py::object(py::none()) : py::object(names[group.material]);
        groups.append(py::make_tuple(face_lists(faces, false), name));
    }
    return py::make_tuple(vertices, groups);
}

// {name: {keyword: value}} of the materials of MTL text.
py::object read_mtl(py::handle file) {
    oc::MtlReader reader;
    py::list names;
    read_text(file, reader, "MTL", [&](const py::object& name) {
        // Material numbering works as in read_grouped_obj: the index is the count of names seen
        // before.
        reader.start_material(static_cast<std::int64_t>(names.size()));
        names.append(name);
    });
    py::dict out;
    for (const oc::MtlReader::Material& material : reader.materials) {
        py::dict properties;
        for (const oc::MtlReader::Property& p : material.properties) {
            py::object value;
            // Three values become a tuple of floats; any other count keeps only the first value as
            // a float.
            if (p.count == 3) value = py::make_tuple(float_of(p.values[0]), float_of(p.values[1]), float_of(p.values[2]));
            else value = float_of(p.values[0]);
            properties[py::str(oc::keyword_name(p.keyword))] = value;
        }
        // A material with a negative name number gets None as its key.
        py::object name = material.name < 0 ? py::object(py::none()) : py::object(names[material.name]);
        rt::put(out, name, properties);
    }
    return out;
}

// A colour channel 0 to 255 of a diffuse factor: truncated toward zero and
// kept within the range (a factor outside 0 to 1, or not a number, would give
// no colour).
int channel(py::handle factor) {
    // For example, 0.5 gives 127.5 and then 127; 1.2 gives 306 and is capped at 255; negative
    // values and NaN fail `v > 0` and give 0.
    const double v = rt::to_double(factor) * 255;
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<int>(std::trunc(v));
}

// The material of a group coloured by the library's diffuse colour "Kd", or
// None when the library has no such material or it has no diffuse colour.
py::object group_material(py::handle materials, py::handle name) {
    if (name.is_none()) return py::none();
    // Returns a borrowed reference; null without a pending error means the key is missing, which
    // gives None.
    PyObject* found = PyDict_GetItemWithError(materials.ptr(), name.ptr());
    if (!found) {
        if (PyErr_Occurred()) rt::throw_current();
        return py::none();
    }
    py::object properties = py::reinterpret_borrow<py::object>(found);
    PyObject* diffuse = PyDict_GetItemWithError(properties.ptr(), "Kd"_n.ptr());
    if (!diffuse) {
        if (PyErr_Occurred()) rt::throw_current();
        return py::none();
    }
    const std::vector<py::object> rgb = rt::unpack(diffuse, 3);
    py::object color = rt::call(rt::global("Color"_n), {py::int_(channel(rgb[0])), py::int_(channel(rgb[1])),
                                                  py::int_(channel(rgb[2]))});
    // The result is a Material named "mesh_material" with this colour and every other argument
    // left at its default.
    return rt::call(rt::global("Material"_n), {py::str("mesh_material")}, rt::keywords<"color">(), {color});
}

}  // namespace

void define_meshes(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object list = m.get("List");
    py::object tuple = m.get("Tuple");
    py::object text_io = m.get("TextIO");
    py::object material = m.get("Material");

    // _Mesh keeps the vertex and face lists as given, and converts them only in _to_trimesh.
    py::object mesh = rt::def_class(m, "_Mesh", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("vertices").annot(rt::subscript(list, {rt::subscript(list, {b.float_})})),
                  rt::arg("faces").annot(rt::subscript(list, {rt::subscript(list, {b.int_})})),
                  rt::arg("material", py::none()).annot(material), identifier_param()},
                 [](const rt::Args& a) {
                     init_base(a, {}, a[4]);
                     rt::setattr(a[0], "_vertices", a[1]);
                     rt::setattr(a[0], "_faces", a[2]);
                     rt::setattr(a[0], "material", material_or_default(a[3]));
                     return py::none();
                 })
            .doc("A visual surface made from a list of vertices and a list of faces.\n\n"
                 ":param vertices: the vertices, [x, y, z] each.\n"
                 ":param faces: the faces, as three 0-based indices of the vertices each.\n"
                 ":param material: material of the mesh.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        c.class_method("from_obj",
                       {rt::arg("file").annot(text_io), rt::arg("material", py::none()).annot(material),
                        identifier_param()},
                       [](const rt::Args& a) {
                           // The class is called through a[0], so a subclass's from_obj builds
                           // that subclass.
                           const std::vector<py::object> parts = rt::unpack(read_obj(a[1]), 2);
                           return rt::call(a[0], {},
                                           rt::keywords<"vertices", "faces", "material", "identifier">(), {parts[0], parts[1], a[2], a[3]});
                       })
            .doc("One mesh from all vertices and faces of an OBJ text; groups in the text are not taken into\n"
                 "account.")
            .returns(py::str("_Mesh"));
        c.method("_to_trimesh", {}, [](const rt::Args& a) {
             py::object vertices = rt::getattr(a[0], "_vertices");
             py::object faces = rt::getattr(a[0], "_faces");
             // The count is taken from the list as stored, before any conversion.
             const Py_ssize_t count = rt::length(vertices);
             // Lists of plain numbers go to the mesh as arrays, read here at once;
             // other lists as tuples numpy reads safely (see array_input).
             if (py::object array = float_rows_array(vertices)) vertices = array;
             else vertices = array_input(vertices);
             if (py::object array = int_rows_array(faces)) faces = array;
             else faces = array_input(faces);
             return make_trimesh(vertices, faces, rt::getattr(a[0], "material"), count);
         }).returns(t.geometry3d);
    });

    rt::def_function(m, "_parse_vertices_and_faces_from_obj", {rt::arg("file").annot(text_io)},
                     [](const rt::Args& a) { return read_obj(a[0]); })
        .doc("All vertices and faces of an OBJ text in single lists; groups are not taken into account.")
        .returns(rt::subscript(tuple, {b.list, b.list}));

    rt::def_class(m, "_MeshAssembly", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("meshes").annot(rt::subscript(list, {mesh})), identifier_param()},
                 [](const rt::Args& a) {
                     init_base(a, {a[1]}, a[2]);
                     return py::none();
                 })
            .doc("A group of meshes.\n\n"
                 ":param meshes: the meshes.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        c.class_method("from_obj",
                       {rt::arg("file").annot(text_io), rt::arg("material_library", py::none()).annot(text_io),
                        rt::arg("default_material", py::none()).annot(material), identifier_param()},
                       [](const rt::Args& a) {
                           const std::vector<py::object> parts = rt::unpack(read_grouped_obj(a[1]), 2);
                           // The library is read only when one is given; in that case
                           // default_material is ignored and groups without a matching material
                           // get None.
                           py::object materials = a[2].is_none() ? py::object() : read_mtl(a[2]);
                           py::object mesh_class = rt::global("_Mesh"_n);
                           py::list meshes;
                           // One _Mesh per group; every mesh receives the same full vertex list,
                           // not only the vertices its faces use.
                           for (py::handle group : parts[1]) {
                               const std::vector<py::object> faces_and_name = rt::unpack(group, 2);
                               py::object chosen = materials ? group_material(materials, faces_and_name[1])
                                                             : py::reinterpret_borrow<py::object>(a[3]);
                               meshes.append(rt::call(mesh_class, {parts[0], faces_and_name[0], chosen}));
                           }
                           // Built through a[0], so subclasses get their own class back.
                           return rt::call(a[0], {}, rt::keywords<"meshes", "identifier">(), {meshes, a[4]});
                       })
            .doc("One mesh for each group of the OBJ text.\n\n"
                 ":param file: the OBJ text.\n"
                 ":param material_library: the matching MTL text; each group is coloured by the diffuse colour\n"
                 "    of its material there.\n"
                 ":param default_material: material of every mesh when no library is given.\n"
                 ":param identifier: object identifier (new in v14.10.0).")
            .returns(py::str("_MeshAssembly"));
    });

    // Each group entry is typed as (faces, optional material name).
    py::object faces_of_group = rt::subscript(
        tuple, {rt::subscript(list, {rt::subscript(list, {b.int_})}), rt::subscript(m.get("Optional"), {b.str})});
    rt::def_function(m, "_parse_vertices_and_grouped_faces_from_obj", {rt::arg("file").annot(text_io)},
                     [](const rt::Args& a) { return read_grouped_obj(a[0]); })
        .doc("The vertices, and the faces of each group of the OBJ text as separate entries.")
        .returns(rt::subscript(
            tuple, {rt::subscript(list, {rt::subscript(list, {b.float_})}), rt::subscript(list, {faces_of_group})}));
    rt::def_function(m, "_parse_obj_material_library", {rt::arg("file").annot(text_io)},
                     [](const rt::Args& a) { return read_mtl(a[0]); })
        .doc("An MTL text as a dictionary from material name to properties.")
        .returns(b.dict);
}

}  // namespace brivet::geometry
