// Patterns: groups of one base object and translated copies of it. On export
// the base object's content is built once and shown at every element.
#include "definitions.hpp"
#include "geometry.hpp"
#include "scene.hpp"

namespace brivet::geometry {

namespace {

using rt::steal;

// a * b with the interpreter's arithmetic (float fast path).
py::object times(py::handle a, py::handle b) {
    // When both operands are exact floats, the product is computed in C and boxed. Anything else
    // uses PyNumber_Multiply, so ints, numpy scalars and other numbers follow their own rules.
    if (PyFloat_CheckExact(a.ptr()) && PyFloat_CheckExact(b.ptr()))
        return py::float_(PyFloat_AS_DOUBLE(a.ptr()) * PyFloat_AS_DOUBLE(b.ptr()));
    return steal(PyNumber_Multiply(a.ptr(), b.ptr()));
}

// Same split as times, for addition.
py::object plus(py::handle a, py::handle b) {
    if (PyFloat_CheckExact(a.ptr()) && PyFloat_CheckExact(b.ptr()))
        return py::float_(PyFloat_AS_DOUBLE(a.ptr()) + PyFloat_AS_DOUBLE(b.ptr()));
    return steal(PyNumber_Add(a.ptr(), b.ptr()));
}

// range(count) bounds the way range() takes them.
Py_ssize_t count_of(py::handle count) {
    // PyNumber_Index accepts ints and objects with __index__ and rejects floats, as range() does.
    // -1 is only an error when an exception is also set; otherwise it is a valid count for which
    // the loops below simply do not run.
    py::object index = steal(PyNumber_Index(count.ptr()));
    Py_ssize_t n = PyLong_AsSsize_t(index.ptr());
    if (n == -1 && PyErr_Occurred()) rt::throw_current();
    return n;
}

// A fresh scene is built, and the pattern's content is placed under the scene graph's base frame.
py::object pattern_to_scene(py::handle pattern) {
    py::object scene = new_scene();
    Assembly(scene, false).pattern(rt::getattr(rt::getattr(scene, "graph"), "base_frame"), pattern);
    return scene;
}

}  // namespace

void define_patterns(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& b = rt::builtins();
    py::object transformable = m.get("TransformableObject");
    py::object list_of_floats = rt::subscript(m.get("List"), {b.float_});

    // Pattern derives from Group, so the base object and its copies are all members of one group.
    py::object pattern = rt::def_class(m, "Pattern", {m.get("Group")}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("base_object").annot(transformable),
                  rt::arg("duplicate_translation_list").annot(rt::subscript(m.get("List"), {list_of_floats})),
                  rt::kwonly("identifier", py::none()).annot(b.str).as_str()},
                 [](const rt::Args& a) {
                     // The group starts with the base object as its only member; the copies are
                     // added below. Arguments are a[1] base_object, a[2] translations and a[3]
                     // identifier.
                     py::list first;
                     first.append(a[1]);
                     init_base(a, {first}, a[3]);
                     // base_object has to be set before the loop, because _add_base_object_copy
                     // reads it for every translation.
                     rt::setattr(a[0], "base_object", a[1]);
                     py::handle vector = reinterpret_cast<PyObject*>(refs().vector);
                     for (py::handle translation : a[2]) {
                         // Each translation is turned into a tuple and spread as positional
                         // arguments, so [1.0, 0.0, 0.0] becomes Vector(1.0, 0.0, 0.0).
                         py::tuple components = steal(PySequence_Tuple(translation.ptr()));
                         py::object v = steal(PyObject_Call(vector.ptr(), components.ptr(), nullptr));
                         // The method is called by name on the instance rather than directly, so a
                         // subclass that overrides it changes how copies are made.
                         rt::call_method(a[0], "_add_base_object_copy", {v});
                     }
                     return py::none();
                 })
            .doc("A group of a base object and translated copies of it.\n\n"
                 ":param base_object: the object that is copied.\n"
                 ":param duplicate_translation_list: a list of translation vectors, each of which generates a "
                 "duplicate.\n"
                 ":param identifier: object identifier (new in v14.10.0).")
            .returns(py::none());

        c.method("_add_base_object_copy", {rt::arg("translation_vector").annot(m.get("Vector"))},
                 [](const rt::Args& a) {
                     py::object base = rt::getattr(a[0], "base_object");
                     // A Group base is copied with its own duplicate method; any other base is
                     // deep-copied with the copy module. The copy is then translated in place and
                     // added, which leaves the base object itself untouched.
                     bool is_group = rt::is_instance(base, refs().group);
                     py::object copy = is_group ? rt::call_method(base, "duplicate")
                                                : rt::call_method(rt::global("copy"_n), "deepcopy", {base});
                     rt::call_method(copy, "translate", {a[1]});
                     rt::call_method(a[0], "add", {copy});
                     return py::none();
                 })
            .returns(py::none());

        c.method("_to_trimesh", {}, [](const rt::Args& a) { return pattern_to_scene(a[0]); }).returns(t.geometry3d);
    });
    // The export hook stored in refs().pattern_export is registered for the Pattern class.
    register_own_export(&refs().pattern_export, pattern);

    rt::def_class(m, "LinearPattern", {pattern}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("base_object").annot(transformable), rt::arg("direction").annot(list_of_floats),
                  rt::arg("number_of_elements").annot(b.int_), rt::arg("spacing").annot(b.float_).as_float(),
                  rt::kwonly("identifier", py::none()).annot(b.str).as_str()},
                 [](const rt::Args& a) {
                     py::list translations;
                     // Index 0 is the base object itself, so only n-1 translations are made; a
                     // count of 0 or 1 makes none. For example, direction [1, 0, 0], 3 elements
                     // and spacing 2.0 give [[2.0, 0.0, 0.0], [4.0, 0.0, 0.0]].
                     Py_ssize_t n = count_of(a[3]);
                     py::handle spacing = a[4];
                     for (Py_ssize_t index = 1; index < n; ++index) {
                         py::list translation;
                         py::object i = py::int_(index);
                         // The order is spacing times component first, then times the element
                         // index, each step through times so mixed int and float components keep
                         // Python arithmetic.
                         for (py::handle component : a[2]) translation.append(times(times(spacing, component), i));
                         translations.append(translation);
                     }
                     // Pattern.__init__ then receives the base object and the computed translation
                     // list, with identifier a[5].
                     init_base(a, {a[1], translations}, a[5]);
                     return py::none();
                 })
            .doc("Evenly spaced copies of a base object along one direction.\n\n"
                 ":param base_object: the object that is copied.\n"
                 ":param direction: unit vector of the direction of the pattern.\n"
                 ":param number_of_elements: total amount of elements in the pattern, including the base object.\n"
                 ":param spacing: distance between the elements.\n"
                 ":param identifier: object identifier (new in v14.10.0).")
            .returns(py::none());
    });

    rt::def_class(m, "BidirectionalPattern", {pattern}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("base_object").annot(transformable), rt::arg("direction_1").annot(list_of_floats),
                  rt::arg("direction_2").annot(list_of_floats), rt::arg("number_of_elements_1").annot(b.int_),
                  rt::arg("number_of_elements_2").annot(b.int_), rt::arg("spacing_1").annot(b.float_).as_float(),
                  rt::arg("spacing_2").annot(b.float_).as_float(),
                  rt::kwonly("identifier", py::none()).annot(b.str).as_str()},
                 [](const rt::Args& a) {
                     py::list translations;
                     // Arguments are a[2] and a[3] directions, a[4] and a[5] counts, a[6] and a[7]
                     // spacings. The grid yields n1*n2-1 copies, with index_2 varying fastest.
                     Py_ssize_t n1 = count_of(a[4]), n2 = count_of(a[5]);
                     py::handle spacing_1 = a[6], spacing_2 = a[7];
                     for (Py_ssize_t index_1 = 0; index_1 < n1; ++index_1) {
                         py::object i1 = py::int_(index_1);
                         for (Py_ssize_t index_2 = 0; index_2 < n2; ++index_2) {
                             // Grid cell (0, 0) is the base object itself, so no copy is made for
                             // it.
                             if (index_1 == 0 && index_2 == 0) continue;
                             py::object i2 = py::int_(index_2);
                             py::list translation;
                             // A new zip is made for each element because a zip iterator can only
                             // be consumed once. zip also stops at the shorter direction, so each
                             // translation has as many components as the shorter direction list.
                             py::object pairs = rt::call(rt::global("zip"_n), {a[2], a[3]});
                             rt::for_each(pairs, [&](py::handle pair) {
                                 const std::vector<py::object> c12 = rt::unpack(pair, 2);
                                 // Each component is spacing_1*d1*i1 + spacing_2*d2*i2. For
                                 // example, directions [1,0,0] and [0,1,0], spacings 2.0 and 3.0,
                                 // at (i1, i2) = (1, 2), give [2.0, 6.0, 0.0].
                                 translation.append(plus(times(times(spacing_1, c12[0]), i1),
                                                         times(times(spacing_2, c12[1]), i2)));
                             });
                             translations.append(translation);
                         }
                     }
                     // identifier is a[8]; Pattern.__init__ builds the copies from these
                     // translations.
                     init_base(a, {a[1], translations}, a[8]);
                     return py::none();
                 })
            .doc("Evenly spaced copies of a base object on a grid in two directions.\n\n"
                 ":param base_object: the object that is copied.\n"
                 ":param direction_1: unit vector of the first direction.\n"
                 ":param direction_2: unit vector of the second direction.\n"
                 ":param number_of_elements_1: total amount of elements along the first direction.\n"
                 ":param number_of_elements_2: total amount of elements along the second direction.\n"
                 ":param spacing_1: distance between the elements along the first direction.\n"
                 ":param spacing_2: distance between the elements along the second direction.\n"
                 ":param identifier: object identifier (new in v14.10.0).")
            .returns(py::none());
    });
}

}  // namespace brivet::geometry
