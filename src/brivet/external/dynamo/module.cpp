// brivet.external.dynamo: Dynamo graph files edited before a run, node
// results read from Dynamo's output XML, and Dynamo geometry turned into GLB.
#include "arrays.hpp"
#include "brivet/runtime.hpp"

#include <string>

namespace rt = brivet::rt;
using namespace brivet::rt::literals;
namespace py = pybind11;
namespace dyn = brivet::dynamo;

namespace {

// TypeError "Expected <expected>, got <type of value>".
[[noreturn]] void expected(const char* name, py::handle value) {
    // The %.16s and %.200s precisions cap the expected name at 16 bytes and the type name at 200,
    // so the message stays short whatever object arrives.
    rt::raise(PyExc_TypeError, rt::format_text("Expected %.16s, got %.200s", name, Py_TYPE(value.ptr())->tp_name));
}

// Calls `visit` for the items of an iterable until it returns true; whether it did.
bool find_first(py::handle iterable, const std::function<bool(py::handle)>& visit) {
    // Works on any iterable, not only lists. Items are taken one at a time and the loop ends at
    // the first true result, so later items are never visited.
    py::object iterator = rt::steal(PyObject_GetIter(iterable.ptr()));
    py::object item;
    while (rt::next(iterator, item))
        if (visit(item)) return true;
    return false;
}

// Calls the object's own replace method, so any object with one is accepted. For example
// "1a-2b-3c" becomes "1a2b3c", which lets ids written with and without dashes compare equal.
py::str without_dashes(py::handle text) {
    return py::reinterpret_steal<py::str>(
        rt::call_method(text, "replace"_n, {"-"_n, ""_n}).release());
}

// ---------------------------------------------------------------- graph file

BRIVET_SLOTS(FileInit, self, file);

// Parses the whole .dyn JSON once and keeps it in _data. get_node_id, update and generate all work
// on that parsed tree, so edits made through update appear in the next generate.
py::object file_init(rt::Slots<FileInit> a) {
    py::object content = rt::call_method(a[FileInit::file], "getvalue_binary");
    rt::setattr(a.self(), "_data", rt::call_method(a.global("json"), "loads", {content}));
    return py::none();
}

// Serialises _data with two-space indentation as UTF-8 and wraps the bytes in a new File. The
// instance is left unchanged, so generate can be called again after further updates.
py::object file_generate(rt::Self a) {
    py::object dumps = rt::getattr(a.global("json"), "dumps");
    py::object text = rt::call(dumps, {rt::getattr(a.self(), "_data")}, rt::keywords<"indent">(), {py::int_(2)});
    py::object data = rt::call_method(text, "encode", {"utf-8"_n});
    return rt::call_method(a.global("File"), "from_data", {data});
}

// %S formats the name with str(), so a name that is not text still yields a message.
[[noreturn]] void no_node(py::handle name) {
    rt::raise(PyExc_ValueError, rt::format_text("Could not find Node with name '%S'", name.ptr()));
}

BRIVET_SLOTS(FileGetNodeId, self, name);

// Only View.NodeViews is searched, where display names live. The first view whose Name equals the
// argument wins, so duplicate names resolve to the earliest one.
py::object file_get_node_id(rt::Slots<FileGetNodeId> a) {
    py::handle name = a[FileGetNodeId::name];
    py::object views = rt::item(rt::item(rt::getattr(a.self(), "_data"), "View"), "NodeViews");
    py::object found;
    bool named = find_first(views, [&](py::handle view) {
        if (!rt::equal(rt::item(view, "Name"), name)) return false;
        found = rt::item(view, "Id");
        return true;
    });
    if (!named) no_node(name);
    // An unknown name raises ValueError before the type check. A matched Id that is None is
    // returned as None, and any other non-str Id raises TypeError.
    if (!found.is_none() && !PyUnicode_Check(found.ptr())) expected("unicode", found);
    return found;
}

BRIVET_SLOTS(FileUpdate, self, name, value);

py::object file_update(rt::Slots<FileUpdate> a) {
    py::handle self = a.self(), name = a[FileUpdate::name], value = a[FileUpdate::value];
    // get_node_id is called as a method, so an override on a subclass is used. The Nodes list is
    // then searched for the first node with that Id, and its InputValue is replaced in place.
    py::object id = rt::call_method(self, "get_node_id", {name});
    py::object nodes = rt::item(rt::getattr(self, "_data"), "Nodes");
    bool updated = find_first(nodes, [&](py::handle node) {
        if (!rt::equal(rt::item(node, "Id"), id)) return false;
        // Any mapping produced by the JSON accepts the assignment. A Python error from it becomes
        // a C++ exception through throw_current.
        if (PyObject_SetItem(node.ptr(), "InputValue"_n.ptr(), value.ptr()) < 0) rt::throw_current();
        return true;
    });
    // Raised when the name exists in NodeViews but no Nodes entry has its Id, with the same
    // message as an unknown name.
    if (!updated) no_node(name);
    return py::none();
}

// ---------------------------------------------------------------- output XML

// The "value" of the first "output0" of the first "Node" whose guid, without
// dashes, equals `id_`. Only nodes that were compared and did not match are
// cleared, so the matching node's output is always still there.
BRIVET_SLOTS(GetDynamoResult, file, id__);

// The Node's guid is compared after its dashes are removed while id_ is used as given, so id_ must
// be written without dashes to match.
py::object get_dynamo_result(rt::Slots<GetDynamoResult> a) {
    py::handle file = a[GetDynamoResult::file], id = a[GetDynamoResult::id__];
    // The caller's read position is saved and the stream rewound, so the whole document is parsed
    // even if the file was partly read. The position is restored only after a value was found.
    py::object position = rt::call_method(file, "tell");
    rt::call_method(file, "seek", {py::int_(0)});
    // Only end events are requested. An element is reported once its closing tag has been parsed,
    // so a Node's output0 child is already complete when the Node is checked.
    py::object events = py::make_tuple("end"_n);
    py::object parse = rt::call(rt::getattr(a.global("ET"), "iterparse"), {file}, rt::keywords<"events">(), {events});
    py::object result = py::none();
    py::object iterator = rt::steal(PyObject_GetIter(parse.ptr()));
    py::object reported;
    while (rt::next(iterator, reported)) {
        // Each reported item is an (event, element) pair; only the element is used.
        py::object element = rt::unpack(reported, 2)[1];
        py::object tag = rt::getattr(element, "tag");
        // Elements other than Node are skipped without clearing, so children such as output0 stay
        // attached until their Node is handled.
        if (!rt::is_text(tag, "Node")) continue;
        py::object guid = rt::call_method(element, "get", {"guid"_n});
        bool match = rt::equal(without_dashes(guid), id);
        if (match) {
            py::object output = rt::call_method(element, "find", {"output0"_n});
            // If the matching Node's output0 has no value attribute, result stays None and the
            // same not-found ValueError is raised below.
            result = rt::call_method(output, "get", {"value"_n});
            break;
        }
        // Clearing each non-matching Node drops its children while parsing continues, so memory is
        // not held for every Node already seen.
        rt::call_method(element, "clear");
    }
    if (result.is_none())
        rt::raise(PyExc_ValueError, rt::format_text("Could not find output Node with id '%S'", id.ptr()));
    rt::call_method(file, "seek", {position});
    return result;
}

// ---------------------------------------------------------------- geometry to GLB

struct Conversion {
    // The calling function's arguments, kept by reference for access to its globals, so a
    // Conversion must not outlive that call.
    const rt::Args& a;
    py::object scene;
    // Looked up once by convert_geometry_to_glb and reused for every entry.
    py::object b64decode, trimesh;

    // The bytes of a packed member: Base64 text (or null, which the decoder refuses).
    py::bytes member(py::handle entry, const char* name) {
        py::object value = rt::item(entry, name);
        // The member must be str or None; anything else raises TypeError before decoding.
        if (!value.is_none() && !PyUnicode_Check(value.ptr())) expected("unicode", value);
        py::object data = rt::call(b64decode, {value});
        // The decoder is reached through a global that app code can rebind: what
        // it returns is read as bytes only when it is bytes-like.
        if (!PyBytes_CheckExact(data.ptr())) {
            if (!PyObject_CheckBuffer(data.ptr()))
                rt::raise(PyExc_TypeError,
                          rt::format_text("a bytes-like object is required, not '%.200s'", Py_TYPE(data.ptr())->tp_name));
            data = rt::steal(PyBytes_FromObject(data.ptr()));
        }
        // Every packed array is read as 4-byte words, so a length that is not a multiple of 4 is
        // refused here with struct.error. For example, 10 decoded bytes fail and 12 pass.
        if (!dyn::is_packed(static_cast<std::size_t>(PyBytes_GET_SIZE(data.ptr()))))
            rt::raise(rt::getattr(a.global("struct"), "error"), "unpack requires a buffer of 4 bytes");
        return py::reinterpret_steal<py::bytes>(data.release());
    }

    template <typename Reader>
    auto read(py::handle entry, const char* name, Reader reader) {
        // The bytes object is held in data for the whole reader call, so the pointer given to the
        // reader stays valid. The readers return vectors, so nothing points into it afterwards.
        py::bytes data = member(entry, name);
        const auto* bytes = reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(data.ptr()));
        return reader(bytes, static_cast<std::size_t>(PyBytes_GET_SIZE(data.ptr())));
    }

    // Each call adds one geometry to the shared scene that convert_geometry_to_glb exports at the
    // end.
    void add(py::handle object) { rt::call_method(scene, "add_geometry", {object}); }

    void add_meshes(py::handle entry) {
        std::vector<dyn::Vertex> vertices = read(entry, "TriangleVertices", dyn::read_vertices);
        // With no triangle vertices, the normals and colours are not decoded at all, so those
        // members only have to be valid when triangles are present.
        if (vertices.empty()) return;
        std::vector<dyn::Vertex> normals = read(entry, "TriangleNormals", dyn::read_vertices);
        std::vector<dyn::Rgba> colours = read(entry, "TriangleVertexColors", dyn::read_colours);
        // Vertices are taken three per triangle and leftovers are ignored; for example, 7 vertices
        // give 2 triangles.
        std::size_t n_triangles = vertices.size() / 3;

        py::object colour = rt::getattr(rt::getattr(trimesh, "visual"), "color");
        // trimesh turns the per-vertex colours into one colour per triangle. The result must have
        // exactly one row per triangle before grouping.
        py::object face_colours = rt::call(rt::getattr(colour, "vertex_to_face_color"),
                                           {dyn::colour_array(colours, colours.size()), dyn::triangle_array(n_triangles)});
        std::vector<dyn::Rgba> per_triangle = dyn::read_colour_rows(face_colours);
        if (per_triangle.size() != n_triangles) rt::raise(PyExc_ValueError, "one colour per triangle expected");
        // Normals are read at the same positions as vertices, so at least 3 per triangle are
        // needed.
        if (normals.size() < 3 * n_triangles) rt::raise(PyExc_IndexError, "list index out of range");

        py::object np = a.global("np");
        // Triangles of one colour share one material, so each colour group becomes its own
        // Trimesh. Groups follow the order in which their colours first appear.
        for (const dyn::ColourGroup& group : dyn::group_by_colour(per_triangle)) {
            const dyn::Rgba& c = group.colour;
            py::list factor;
            // Channels are scaled from 0–255 to 0.0–1.0; for example, a red of 51 gives 0.2.
            for (std::uint8_t channel : {c.r, c.g, c.b, c.a}) factor.append(py::float_(channel / 255.0));
            // Any alpha below 255 selects BLEND so transparency is kept, and full alpha gives
            // OPAQUE. Every material is double-sided.
            py::object material =
                rt::call(rt::getattr(rt::getattr(rt::getattr(trimesh, "visual"), "material"), "PBRMaterial"), {},
                         rt::keywords<"alphaMode", "doubleSided", "baseColorFactor">(),
                         {rt::interned(c.a < 255 ? "BLEND" : "OPAQUE"), Py_True, factor});
            py::object visual = rt::call(rt::getattr(rt::getattr(trimesh, "visual"), "TextureVisuals"), {},
                                         rt::keywords<"material">(), {material});
            // Each triangle in the group gets its own three vertices, so the UV array has 3 rows
            // per triangle. The UVs are all zero because the material carries only a colour
            // factor.
            std::size_t n_vertices = 3 * group.triangles.size();
            rt::setattr(visual, "uv", rt::call_method(np, "zeros", {py::make_tuple(n_vertices, 2)}));
            // Vertices and normals are gathered with the same triangle list, so each normal stays
            // with its vertex.
            add(rt::call(
                rt::getattr(trimesh, "Trimesh"), {}, rt::keywords<"vertices", "faces", "vertex_normals", "visual">(),
                {dyn::triangle_vertex_array(vertices, group.triangles), dyn::triangle_array(group.triangles.size()),
                 dyn::triangle_vertex_array(normals, group.triangles), visual}));
        }
    }

    void add_path(py::handle entry) {
        std::vector<dyn::Vertex> vertices = read(entry, "LineStripVertices", dyn::read_vertices);
        // As with meshes, colours and counts are decoded only when line-strip vertices exist.
        if (vertices.empty()) return;
        std::vector<dyn::Rgba> colours = read(entry, "LineStripColors", dyn::read_colours);
        std::vector<std::uint32_t> counts = read(entry, "LineStripCounts", dyn::read_words);
        dyn::StripFault fault;
        dyn::Strip at{};
        // For example, counts [2, 0, 3] over 5 vertices give strips (0, 2) and (2, 3); the empty
        // strip takes no vertex.
        std::vector<dyn::Strip> strips = dyn::line_strips(counts, vertices.size(), colours.size(), fault, at);
        // line_strips stops at the first bad strip. Only the PastVertices case gets a message with
        // the strip's numbers; a strip whose first vertex lacks a colour raises IndexError.
        if (fault == dyn::StripFault::PastVertices)
            rt::raise(PyExc_ValueError, "A line strip of " + std::to_string(at.count) + " vertices from vertex " +
                                            std::to_string(at.first) + " runs past the " +
                                            std::to_string(vertices.size()) + " line-strip vertices");
        if (fault == dyn::StripFault::NoColour) rt::raise(PyExc_IndexError, "list index out of range");

        py::object line = rt::getattr(rt::getattr(rt::getattr(trimesh, "path"), "entities"), "Line");
        py::list entities;
        std::vector<dyn::Rgba> strip_colours;
        for (const dyn::Strip& strip : strips) {
            entities.append(rt::call(line, {}, rt::keywords<"points">(), {dyn::index_range(strip.first, strip.count)}));
            // A strip takes the colour of its first vertex. line_strips has already checked that
            // this index is below the colour count.
            strip_colours.push_back(colours[strip.first]);
        }
        // Path3D receives all vertices once. Each Line entity refers to its strip by index range,
        // with one colour per entity.
        add(rt::call(rt::getattr(rt::getattr(trimesh, "path"), "Path3D"), {},
                     rt::keywords<"entities", "vertices", "colors">(),
                     {entities, dyn::vertex_array(vertices, 0, vertices.size()),
                      dyn::colour_array(strip_colours, strip_colours.size())}));
    }

    void add_points(py::handle entry) {
        std::vector<dyn::Vertex> vertices = read(entry, "PointVertices", dyn::read_vertices);
        if (vertices.empty()) return;
        std::vector<dyn::Rgba> colours = read(entry, "PointVertexColors", dyn::read_colours);
        // Every point needs a colour, and surplus colours are dropped because only the first
        // vertices.size() are passed on. For example, 3 points with 5 colours use colours 0 to 2.
        if (colours.size() < vertices.size())
            rt::raise(PyExc_ValueError, "Fewer point colours (" + std::to_string(colours.size()) + ") than points (" +
                                            std::to_string(vertices.size()) + ")");
        add(rt::call(rt::getattr(rt::getattr(trimesh, "points"), "PointCloud"), {},
                     rt::keywords<"vertices", "colors">(),
                     {dyn::vertex_array(vertices, 0, vertices.size()), dyn::colour_array(colours, vertices.size())}));
    }

    void add_entry(py::handle entry) {
        // An entry must be a dict or None. Its meshes, line strips and points are added in that
        // order, each skipped when its vertex member decodes empty.
        if (!entry.is_none() && !PyDict_Check(entry.ptr())) expected("dict", entry);
        add_meshes(entry);
        add_path(entry);
        add_points(entry);
    }
};

BRIVET_SLOTS(ConvertGeometryToGlb, file, filter);

py::object convert_geometry_to_glb(rt::Slots<ConvertGeometryToGlb> a) {
    py::handle file = a[ConvertGeometryToGlb::file], filter = a[ConvertGeometryToGlb::filter];
    // The trimesh logger stays silenced for the lifetime of this guard, which ends when the
    // function returns or raises.
    rt::SilencedLogger silenced(a.global("trimesh_logger"));
    py::object trimesh = a.global("trimesh");
    py::object scene = rt::call_method(trimesh, "Scene");
    Conversion conversion{a, scene, rt::getattr(a.global("base64"), "b64decode"), trimesh};

    py::object content = rt::call_method(file, "getvalue_binary");
    py::object document = rt::call_method(a.global("json"), "loads", {content});
    // The geometry document must be a JSON list (or null) whose items hold an Id and
    // GeometryEntries.
    if (!document.is_none() && !PyList_Check(document.ptr())) expected("list", document);
    py::object wanted;
    if (!filter.is_none()) wanted = rt::steal(PySet_New(filter.ptr()));
    // A missing or empty filter keeps every item; duplicate filter values collapse in the set.
    bool filtering = wanted && PySet_GET_SIZE(wanted.ptr()) > 0;

    rt::for_each(document, [&](py::handle item) {
        if (filtering) {
            // Item ids lose their dashes before lookup while filter values are used as given, so
            // filter ids must be written without dashes to match.
            py::str id = without_dashes(rt::item(item, "Id"));
            int kept = PySet_Contains(wanted.ptr(), id.ptr());
            // A negative result means the set lookup raised, and that Python error is propagated.
            if (kept < 0) rt::throw_current();
            if (!kept) return;
        }
        rt::for_each(rt::item(item, "GeometryEntries"), [&](py::handle entry) { conversion.add_entry(entry); });
    });

    // The GLB bytes are written into a new File through its binary stream. The with block closes
    // the stream before the File is returned.
    py::object result = rt::call(a.global("File"));
    py::object gltf = rt::getattr(rt::getattr(trimesh, "exchange"), "gltf");
    py::object glb = rt::call_method(gltf, "export_glb", {conversion.scene});
    rt::with(rt::call_method(result, "open_binary"), [&](py::handle stream) { rt::call_method(stream, "write", {glb}); });
    return result;
}

// ---------------------------------------------------------------- load

void load(rt::Module& m) {
    // The trimesh submodules are imported by name so that attribute chains such as
    // trimesh.path.entities and trimesh.exchange.gltf resolve when the functions run.
    for (const char* name : {"base64", "json", "logging", "struct"}) m.import(name);
    m.import("numpy", "np");
    m.import("trimesh");
    for (const char* name : {"trimesh.path", "trimesh.points", "trimesh.exchange.gltf", "trimesh.visual.material"})
        m.import(name);
    m.import("xml.etree.ElementTree", "ET");
    m.from_import("typing", {"Any", "BinaryIO", "List", "Tuple", "Dict"});
    m.from_import("brivet.core", {"File"});
    m.all({"convert_geometry_to_glb", "DynamoFile", "get_dynamo_result"});
    // Stored as a module global so convert_geometry_to_glb can silence it on each call.
    m.set("trimesh_logger", rt::call_method(m.get("logging"), "getLogger", {py::str("trimesh")}));

    const py::object& str_type = rt::builtins().str;
    py::object file_type = m.get("File");

    rt::def_class(m, "DynamoFile", {},
                  "Dynamo file instantiated from an existing input .dyn file; its input nodes can be changed easily\n"
                  "by means of :meth:`update`.\n\n"
                  "Example::\n\n"
                  "    dynamo_file = DynamoFile(file)\n"
                  "    dynamo_file.update(\"Number of floors\", 3)\n"
                  "    input_file = dynamo_file.generate()\n"
                  "    output_id = dynamo_file.get_node_id(\"Area\")",
                  [&](rt::ClassBody& c) {
                      c.method("__init__", {rt::arg("file").annot(file_type)}, file_init)
                          .doc(":param file: Dynamo input file (.dyn).")
                          .returns(py::none());
                      c.method("generate", {}, file_generate)
                          .doc("Generate the (updated) Dynamo input file.")
                          .returns(file_type);
                      c.method("update", {rt::arg("name").annot(str_type).as_str(), rt::arg("value").annot(m.get("Any"))},
                               file_update)
                          .doc("Update the value of an input node with specified name.\n\n"
                               ":param name: Name of the input node.\n"
                               ":param value: New input value.")
                          .returns(py::none());
                      c.method("get_node_id", {rt::arg("name").annot(str_type).as_str()},
                               file_get_node_id)
                          .doc("Retrieve the unique node id by name.\n\n"
                               ":param name: Name of the node.")
                          .returns(str_type);
                  });

    rt::def_function(m, "get_dynamo_result",
                     {rt::arg("file").annot(m.get("BinaryIO")), rt::arg("id_").annot(str_type).as_str()},
                     get_dynamo_result)
        .doc("Extract results from a Dynamo output file (.xml) by means of a node 'id', which can be obtained by\n"
             "calling :meth:`DynamoFile.get_node_id`.\n\n"
             "Example::\n\n"
             "    output_file = analysis.get_output_file(\"output.xml\")\n"
             "    area = get_dynamo_result(output_file, id_=dynamo_file.get_node_id(\"Area\"))\n\n"
             ":param file: Dynamo output file (.xml).\n"
             ":param id_: Unique identifier of the output result node.")
        .returns(str_type);

    // filter defaults to None, which convert_geometry_to_glb treats like an empty list, so all
    // items are kept.
    rt::def_function(m, "convert_geometry_to_glb",
                     {rt::arg("file").annot(file_type),
                      rt::arg("filter", py::none()).annot(rt::subscript(m.get("List"), {str_type}))},
                     convert_geometry_to_glb)
        .doc("Convert a Dynamo geometry file (.json) to a GLB file, which can directly be used in a GeometryResult.\n"
             "Specific geometric objects can be filtered by id, obtained by calling :meth:`DynamoFile.get_node_id`.\n\n"
             "Example::\n\n"
             "    geometry_file = analysis.get_output_file(\"geometry.json\", as_file=True)\n"
             "    glb_file = convert_geometry_to_glb(geometry_file, filter=[dynamo_file.get_node_id(\"Wall\")])\n\n"
             ":param file: Dynamo geometry file (.json).\n"
             ":param filter: Filter geometric objects by id (default: include all).")
        .returns(file_type);
}

}  // namespace

BRIVET_MODULE(dynamo, "brivet.external.dynamo", load)
