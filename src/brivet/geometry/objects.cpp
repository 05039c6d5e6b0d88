// TransformableObject, the abstract base of every 3D object, and Group.
#include "definitions.hpp"
#include "geometry.hpp"
#include "scene.hpp"

namespace brivet::geometry {

namespace {

using rt::steal;

// Returns the group's stored list itself, so changes made to it change the group.
py::object group_children(py::handle group) {
    return rt::getattr(group, "_children"_n);
}

}  // namespace

// Builds a new scene and lays the group's members out under the scene graph's base frame.
py::object group_to_scene(py::handle group) {
    py::object scene = new_scene();
    Assembly(scene, false).members(rt::getattr(rt::getattr(scene, "graph"), "base_frame"), group, true);
    return scene;
}

void define_transformable(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object vector_or_triple = rt::subscript(m.get("Union"), {m.get("Vector"), t.triple});
    // "Point" is given as a string because Point is defined after this class.
    py::object point_or_triple = rt::subscript(m.get("Union"), {py::str("Point"), t.triple});
    py::object self_ref = py::str("TransformableObject");

    py::object transformable = rt::def_class(m, "TransformableObject", {m.get("ABC")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::kwonly("identifier", py::none()).annot(b.str).as_str()},
                 [](const rt::Args& a) {
                     // Every object starts with the identity transformation from core_identity.
                     rt::setattr(a[0], "_transformation", core_identity());
                     rt::setattr(a[0], "_identifier", a[1]);
                     return py::none();
                 })
            .doc(":param identifier: object identifier, which names the object's node in the exported glTF file.")
            .returns(py::none());

        c.method("translate", {rt::arg("translation_vector").annot(vector_or_triple)}, [](const rt::Args& a) {
             pre_multiply(a[0], translation_matrix(a[1]));
             // Returns the object itself, so calls can be chained, for example
             // obj.translate(v).rotate(a, d).
             return py::reinterpret_borrow<py::object>(a[0]);
         })
            .doc("Translates the object by `translation_vector`.\n\n"
                 ":param translation_vector: a Vector or three numbers.\n"
                 ":returns: the object itself.")
            .returns(self_ref);

        c.method("rotate",
                 {rt::arg("angle").annot(b.float_).as_float(), rt::arg("direction").annot(vector_or_triple),
                  rt::arg("point", py::none()).annot(point_or_triple)},
                 [](const rt::Args& a) {
                     // as_float has already made the angle a float, so it can be read directly
                     // with PyFloat_AS_DOUBLE.
                     pre_multiply(a[0], rotation_matrix(PyFloat_AS_DOUBLE(a[1].ptr()), a[2], a[3]));
                     return py::reinterpret_borrow<py::object>(a[0]);
                 })
            .doc("Rotates the object by `angle` (radians) about the axis along `direction` through `point`,\n"
                 "by the right-hand rule.\n\n"
                 ":param angle: angle of rotation in radians.\n"
                 ":param direction: direction of the rotation axis (a Vector or three numbers, not of zero length).\n"
                 ":param point: a point of the rotation axis; the origin when None.\n"
                 ":returns: the object itself.")
            .returns(self_ref);

        c.method("mirror",
                 {rt::arg("point").annot(point_or_triple), rt::arg("normal").annot(vector_or_triple)},
                 [](const rt::Args& a) {
                     pre_multiply(a[0], reflection_matrix(a[1], a[2]));
                     return py::reinterpret_borrow<py::object>(a[0]);
                 })
            .doc("Mirrors the object in the plane through `point` with normal `normal`.\n\n"
                 ":param point: a point of the mirror plane.\n"
                 ":param normal: the normal of the mirror plane (not of zero length).\n"
                 ":returns: the object itself.")
            .returns(self_ref);

        c.method("scale", {rt::arg("scaling_vector").annot(vector_or_triple)}, [](const rt::Args& a) {
             pre_multiply(a[0], scaling_matrix(a[1]));
             return py::reinterpret_borrow<py::object>(a[0]);
         })
            .doc("Scales the object along the x, y and z axes (of the parent's coordinates).\n\n"
                 ":param scaling_vector: the three scale factors.\n"
                 ":returns: the object itself.")
            .returns(self_ref);

        // Abstract: each subclass provides its own _to_trimesh.
        c.method("_to_trimesh", {}, rt::not_implemented).returns(t.geometry3d).abstract();
    });

    py::object group = rt::def_class(m, "Group", {transformable}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("objects").annot(rt::subscript(m.get("Sequence"), {transformable})),
                  rt::kwonly("identifier", py::none()).annot(b.str).as_str()},
                 [](const rt::Args& a) {
                     init_base(a, {}, a[2]);
                     // PySequence_List makes a new list, so later changes to the caller's sequence
                     // do not change the group; the objects themselves are shared.
                     rt::setattr(a[0], "_children", steal(PySequence_List(a[1].ptr())));
                     return py::none();
                 })
            .doc(":param objects: the objects of the group.\n"
                 ":param identifier: object identifier (new in v14.10.0).")
            .returns(py::none());

        c.method("add", {rt::arg("objects").annot(rt::subscript(m.get("Union"), {b.list, b.tuple, transformable}))},
                 [](const rt::Args& a) {
                     py::object children = group_children(a[0]);
                     PyObject* objects = a[1].ptr();
                     // A list or tuple is unpacked into the group; anything else, including other
                     // iterables such as a generator, is appended as one object.
                     if (PyList_Check(objects) || PyTuple_Check(objects)) rt::call_method(children, "extend", {a[1]});
                     else rt::call_method(children, "append", {a[1]});
                     return py::none();
                 })
            .doc("Adds one object, or the objects of a list or tuple, to the group.")
            .returns(py::none());

        c.property(
            "children", [](const rt::Args& a) { return group_children(a[0]); }, nullptr,
            "The objects of the group (the group's own list).")
            .returns(rt::subscript(m.get("List"), {transformable}));

        c.method("duplicate", {}, [](const rt::Args& a) {
             // refs().group is the Group class stored at the end of define_transformable, so the
             // copy is always a plain Group, even when this group is a subclass.
             PyObject* group_class = refs().group;
             py::list copies;
             py::object children = group_children(a[0]);
             for (py::handle child : children) {
                 // Nested groups are duplicated recursively.
                 bool nested = rt::is_instance(child, group_class);
                 copies.append(nested ? rt::call_method(child, "duplicate")
                                      : py::reinterpret_borrow<py::object>(child));
             }
             // No identifier is passed, so the copy gets the default identifier.
             py::object copy = rt::call(group_class, {copies});
             // The copy is given the same transformation object, not a copy of it.
             rt::setattr(copy, "_transformation", rt::getattr(a[0], "_transformation"));
             return copy;
         })
            .doc("A copy of the group: nested groups are duplicated as well, other objects are shared.")
            .returns(py::str("Group"));

        c.method("_to_trimesh", {}, [](const rt::Args& a) { return group_to_scene(a[0]); }).returns(t.geometry3d);
    });
    // inc_ref keeps the class alive as long as refs().group holds the raw pointer.
    refs().group = group.inc_ref().ptr();
    register_own_export(&refs().group_export, group);
}

}  // namespace brivet::geometry
