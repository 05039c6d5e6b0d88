// Meshes made from vertices and faces or read from OBJ and MTL text: their
// declared interface. Members whose behaviour is not provided yet raise
// NotImplementedError.
#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

// Registers _Mesh, _MeshAssembly and three module-level OBJ/MTL parsing functions on `m`. Every
// annotation type is fetched from `m` here, at registration time, before any class body runs.
void define_meshes(rt::Module& m) {
    const Annotations& t = annotations();
    py::object list = m.get("List");
    py::object tuple = m.get("Tuple");
    py::object text_io = m.get("TextIO");
    py::object material = m.get("Material");

    // The class object is kept in `mesh` because _MeshAssembly's `meshes` annotation below is
    // List[_Mesh], so _Mesh has to be defined first.
    py::object mesh = rt::def_class(m, "_Mesh", {m.get("TransformableObject")}, nullptr, [&](rt::ClassBody& c) {
        // `vertices` is List[List[float]] and `faces` is List[List[int]] whose ints index into
        // `vertices`; `material` defaults to None, and identifier_param() supplies the trailing
        // identifier parameter shared with the other classes.
        c.method("__init__",
                 {rt::arg("vertices").annot(sub(list, sub(list, t.float_))),
                  rt::arg("faces").annot(sub(list, sub(list, t.int_))),
                  rt::arg("material", py::none()).annot(material), identifier_param()},
                 not_yet)
            .doc("A visual surface made from a list of vertices and a list of faces.\n\n"
                 ":param vertices: the vertices.\n"
                 ":param faces: the faces, as indices of the vertices.\n"
                 ":param material: material of the mesh.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        // The return annotation is the string "_Mesh", a forward reference, because the class is
        // not bound to its name while its body is being built.
        c.class_method("from_obj",
                       {rt::arg("file").annot(text_io), rt::arg("material", py::none()).annot(material),
                        identifier_param()},
                       not_yet)
            .doc("One mesh from all vertices and faces of an OBJ text; groups in the text are not taken into\n"
                 "account.")
            .returns(py::str("_Mesh"));
        // Annotated to return t.geometry3d, which is trimesh.parent.Geometry3D as set up by
        // make_annotations.
        c.method("_to_trimesh", {}, not_yet).returns(t.geometry3d);
    });

    // A module-level function, not a method; its result is annotated Tuple[list, list] using the
    // bare builtins, not nested List types.
    rt::def_function(m, "_parse_vertices_and_faces_from_obj", {rt::arg("file").annot(text_io)}, not_yet)
        .doc("All vertices and faces of an OBJ text in single lists; groups are not taken into account.")
        .returns(sub(tuple, {t.list_, t.list_}));

    // Derives from Group, so an assembly is a group whose members are _Mesh objects.
    rt::def_class(m, "_MeshAssembly", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("meshes").annot(sub(list, mesh)), identifier_param()}, not_yet)
            .doc("A group of meshes.\n\n"
                 ":param meshes: the meshes.\n"
                 ":param identifier: object identifier (new in v14.10.0).");
        // Both `material_library` and `default_material` default to None; the result is annotated
        // with the forward-reference string "_MeshAssembly".
        c.class_method("from_obj",
                       {rt::arg("file").annot(text_io), rt::arg("material_library", py::none()).annot(text_io),
                        rt::arg("default_material", py::none()).annot(material), identifier_param()},
                       not_yet)
            .doc("One mesh for each group of the OBJ text.\n\n"
                 ":param file: the OBJ text.\n"
                 ":param material_library: the matching MTL text.\n"
                 ":param default_material: material of a mesh whose material the library does not hold.\n"
                 ":param identifier: object identifier (new in v14.10.0).")
            .returns(py::str("_MeshAssembly"));
    });

    // Tuple[List[List[int]], Optional[str]]: the faces of one group paired with a string that may
    // be None.
    py::object faces_of_group = sub(tuple, {sub(list, sub(list, t.int_)), sub(m.get("Optional"), t.str_)});
    rt::def_function(m, "_parse_vertices_and_grouped_faces_from_obj", {rt::arg("file").annot(text_io)}, not_yet)
        .doc("The vertices, and the faces of each group of the OBJ text as separate entries.")
        .returns(sub(tuple, {sub(list, sub(list, t.float_)), sub(list, faces_of_group)}));
    // Annotated with the plain builtin dict, without key or value types.
    rt::def_function(m, "_parse_obj_material_library", {rt::arg("file").annot(text_io)}, not_yet)
        .doc("An MTL text as a dictionary from material name to properties.")
        .returns(t.dict_);
}

}  // namespace brivet::geometry
