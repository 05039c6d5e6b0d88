// The building blocks: points, circular arcs, instruction lists, the object
// base with its id, and the five reference kinds with their common payload.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// ------------------------------------------------------------ _Point3D

BRIVET_SLOTS(PointInit, self, x, y, z);

// Stores the three coordinates as instance attributes exactly as they arrive. Any float conversion
// comes from the `as_float` parameter declarations in define_primitives, not from this body.
py::object point_init(rt::Slots<PointInit> a) {
    py::handle self = a.self();
    rt::setattr(self, "x"_n, a[PointInit::x]);
    rt::setattr(self, "y"_n, a[PointInit::y]);
    rt::setattr(self, "z"_n, a[PointInit::z]);
    return py::none();
}

BRIVET_SLOTS(PointFromTuple, cls, xyz);

// Reads elements 0, 1 and 2 through `item`, so any indexable sequence works and elements past the
// third are ignored. It then calls `cls` rather than `_Point3D`, so a subclass gets an instance of
// itself. For example, `(1.0, 2.0, 3.0)` becomes `cls(1.0, 2.0, 3.0)`.
py::object point_from_tuple(rt::Slots<PointFromTuple> a) {
    py::handle xyz = a[PointFromTuple::xyz];
    py::object x = item(xyz, 0);
    py::object y = item(xyz, 1);
    py::object z = item(xyz, 2);
    return rt::call(a[PointFromTuple::cls], {x, y, z});
}

// Returns `{"x", "y", "z"}` with the attribute values as stored. Unlike `point_record`, it does
// not pass them through `to_float`.
py::object point_serialize(rt::Self a) {
    py::handle self = a.self();
    py::object x = rt::getattr(self, "x"_n);
    py::object y = rt::getattr(self, "y"_n);
    py::object z = rt::getattr(self, "z"_n);
    return record({{"x"_n, x}, {"y"_n, y}, {"z"_n, z}});
}

// ------------------------------------------------------------ CircleArc

const char* const kCircleArcDoc =
    "Circular arc defined by its center point, the normal vector of its plane and its angle; used together with a\n"
    "start and an end point (e.g. :meth:`LineInterface.create`).\n\n"
    ":param center: (x, y, z) position [m] of the center point of the arc.\n"
    ":param normal_vector: (x, y, z) components [m] of the normal vector of the plane of the arc.\n"
    ":param alpha: signed angle [rad] of the arc, positive counterclockwise, measured from the start point.";

BRIVET_SLOTS(ArcInit, self, center, normal_vector, alpha);

// Keeps `center` and `normal_vector` as the triples were given. They are only split into x/y/z
// records when `_serialize` runs.
py::object arc_init(rt::Slots<ArcInit> a) {
    py::handle self = a.self();
    rt::setattr(self, "center"_n, a[ArcInit::center]);
    rt::setattr(self, "normal_vector"_n, a[ArcInit::normal_vector]);
    rt::setattr(self, "alpha"_n, a[ArcInit::alpha]);
    return py::none();
}

// Center and normal go through `triple_record`, so each becomes a dict of floats. For example,
// center `(0, 0, 1)` becomes `{"x": 0.0, "y": 0.0, "z": 1.0}`. Alpha is passed on as stored, under
// the output key spelled "Alfa".
py::object arc_serialize(rt::Self a) {
    py::handle self = a.self();
    py::object center = triple_record(rt::getattr(self, "center"_n));
    py::object normal = triple_record(rt::getattr(self, "normal_vector"_n));
    py::object alpha = rt::getattr(self, "alpha"_n);
    return record({{"Center"_n, center}, {"NormalVector"_n, normal}, {"Alfa"_n, alpha}});
}

// ------------------------------------------------------------ _InstructionList

py::object instructions_init(rt::Self a) {
    // Each instance gets its own two fresh lists, so instances never share recorded pairs.
    // `append_pair` in recording.cpp writes to these lists directly when the instance's type is
    // exactly `_InstructionList`.
    rt::setattr(a.self(), "_functions"_n, py::list());
    rt::setattr(a.self(), "_properties"_n, py::list());
    return py::none();
}

// add_function and add_property: (name, value) appended to the list `list_name`.
py::object instructions_add(py::handle self, py::handle name, py::handle value, py::handle list_name) {
    // Each call appends a new `(name, value)` tuple. Order of calls is kept, and a name added
    // twice appears twice.
    py::object pair = rt::steal(PyTuple_Pack(2, name.ptr(), value.ptr()));
    rt::append(rt::getattr(self, list_name), pair);
    return py::none();
}

// ------------------------------------------------------------ Object and references

BRIVET_SLOTS(ObjectInit, self, id__);

py::object object_init(rt::Slots<ObjectInit> a) {
    // The `Object.id` property reads this `_id` attribute through `getter_of`.
    rt::setattr(a.self(), "_id"_n, a[ObjectInit::id__]);
    return py::none();
}

// The payload of a reference kind: a _ReferenceData with this reference in
// its own slot and placeholders in the others.
py::object reference_payload(py::handle self, py::handle slot_keyword) {
    // Calls `_ReferenceData` with this reference as the single keyword argument named by
    // `slot_keyword`. `data_init` therefore fills the other four slots with zero placeholders
    // before serializing. For example, an angle of 0.5 yields zero Point/Vector/Axis/Plane records
    // and `{"Beta": 0.5}`.
    py::object data = rt::call(refs().reference_data, {}, slot_keyword, {self});
    return rt::call_method(data, "serialize"_n);
}

// A reference kind: its constructor (the id, then the kind's own values,
// stored under their parameter names) and its payload under the keyword
// `slot_keyword` (a keyword name tuple of one).
void define_kind(rt::Module& m, const char* name, py::handle reference, const char* type_member, rt::Params params,
                 rt::Body init, py::handle slot_keyword, PyObject*& kept) {
    // `id_` is prepended, so every kind's init slots must start with `self`, `id__` before the
    // kind's own values. `params` is taken by value, so a shared parameter list passed in twice is
    // copied for each kind.
    params.insert(params.begin(), rt::arg("id_").annot(rt::builtins().int_));
    py::object kind = rt::def_class(m, name, {reference}, nullptr, [&](rt::ClassBody& c) {
        // `_type` becomes the member of `Reference._Type` whose name is `type_member`, which
        // overrides the abstract property in `Reference`.
        c.attr("_type", rt::getattr(rt::getattr(reference, "_Type"), type_member));
        c.method("__init__", std::move(params), std::move(init));
        c.method("_serialize", {},
                 [slot_keyword](const rt::Args& a) { return reference_payload(a[0], slot_keyword); })
            .returns(rt::builtins().dict);
    });
    // Storing a strong reference in a `Refs` field is what lets `data_init` build placeholders of
    // this kind later.
    kept = keep(kind);
}

BRIVET_SLOTS(ReferencePointInit, self, id__, x, y, z);

py::object reference_point_init(rt::Slots<ReferencePointInit> a) {
    rt::setattr(a.self(), "_id"_n, a[ReferencePointInit::id__]);
    rt::setattr(a.self(), "x"_n, a[ReferencePointInit::x]);
    rt::setattr(a.self(), "y"_n, a[ReferencePointInit::y]);
    rt::setattr(a.self(), "z"_n, a[ReferencePointInit::z]);
    return py::none();
}

// _ReferenceVector and _ReferenceAxis.
BRIVET_SLOTS(TwoPointInit, self, id__, point_1, point_2);

// Shared by `_ReferenceVector` and `_ReferenceAxis`, which take the same two-point parameter list.
py::object two_point_init(rt::Slots<TwoPointInit> a) {
    rt::setattr(a.self(), "_id"_n, a[TwoPointInit::id__]);
    rt::setattr(a.self(), "point_1"_n, a[TwoPointInit::point_1]);
    rt::setattr(a.self(), "point_2"_n, a[TwoPointInit::point_2]);
    return py::none();
}

BRIVET_SLOTS(ReferencePlaneInit, self, id__, point_1, point_2, point_3);

py::object reference_plane_init(rt::Slots<ReferencePlaneInit> a) {
    rt::setattr(a.self(), "_id"_n, a[ReferencePlaneInit::id__]);
    rt::setattr(a.self(), "point_1"_n, a[ReferencePlaneInit::point_1]);
    rt::setattr(a.self(), "point_2"_n, a[ReferencePlaneInit::point_2]);
    rt::setattr(a.self(), "point_3"_n, a[ReferencePlaneInit::point_3]);
    return py::none();
}

BRIVET_SLOTS(ReferenceAngleInit, self, id__, angle);

py::object reference_angle_init(rt::Slots<ReferenceAngleInit> a) {
    rt::setattr(a.self(), "_id"_n, a[ReferenceAngleInit::id__]);
    rt::setattr(a.self(), "angle"_n, a[ReferenceAngleInit::angle]);
    return py::none();
}

BRIVET_SLOTS(DataInit, self, point, vector, axis, plane, angle);

// A falsy argument, including the default None, is replaced by a placeholder reference with id 0
// and zero coordinates. Placeholders are built lazily and only for empty slots, and they all reuse
// one `origin` tuple and the shared zero float. This needs every `refs()` kind field set, so
// `_ReferenceData` may only be constructed after define_primitives has run.
py::object data_init(rt::Slots<DataInit> a) {
    py::handle self = a.self();
    const Refs& r = refs();
    py::handle zero = zero_float();
    py::object origin = py::make_tuple(zero, zero, zero);
    py::object id = py::int_(0);
    auto slot = [&](py::handle given, const char* name, const std::function<py::object()>& placeholder) {
        rt::setattr(self, name, rt::truthy(given) ? py::reinterpret_borrow<py::object>(given) : placeholder());
    };
    slot(a[DataInit::point], "point", [&] { return rt::call(r.reference_point, {id, zero, zero, zero}); });
    slot(a[DataInit::vector], "vector", [&] { return rt::call(r.reference_vector, {id, origin, origin}); });
    slot(a[DataInit::axis], "axis", [&] { return rt::call(r.reference_axis, {id, origin, origin}); });
    slot(a[DataInit::plane], "plane", [&] { return rt::call(r.reference_plane, {id, origin, origin, origin}); });
    slot(a[DataInit::angle], "angle", [&] { return rt::call(r.reference_angle, {id, zero}); });
    return py::none();
}

// The point goes through `point_record`, and the two- and three-point slots through
// `triple_record`, so all coordinates come out as floats. A default instance gives `{"Point":
// {"P": {x, y, z}}, "Vector": {"P1", "P2"}, "Axis": {"P1", "P2"}, "Plane": {"P1", "P2", "P3"},
// "Beta": {"Beta": 0.0}}`.
py::object data_serialize(rt::Self a) {
    py::handle self = a.self();
    py::object point = rt::getattr(self, "point"_n);
    py::object p = point_record(rt::getattr(point, "x"_n), rt::getattr(point, "y"_n), rt::getattr(point, "z"_n));
    auto two_points = [&](const char* slot) {
        py::object reference = rt::getattr(self, slot);
        py::object p1 = triple_record(rt::getattr(reference, "point_1"_n));
        py::object p2 = triple_record(rt::getattr(reference, "point_2"_n));
        return record({{"P1"_n, p1}, {"P2"_n, p2}});
    };
    py::object vector = two_points("vector");
    py::object axis = two_points("axis");
    py::object plane_reference = rt::getattr(self, "plane"_n);
    py::object p1 = triple_record(rt::getattr(plane_reference, "point_1"_n));
    py::object p2 = triple_record(rt::getattr(plane_reference, "point_2"_n));
    py::object p3 = triple_record(rt::getattr(plane_reference, "point_3"_n));
    py::object plane = record({{"P1"_n, p1}, {"P2"_n, p2}, {"P3"_n, p3}});
    // The angle value is wrapped in its own one-key dict and not converted to float here.
    py::object beta = record({{"Beta"_n, rt::getattr(rt::getattr(self, "angle"_n), "angle"_n)}});
    return record({{"Point"_n, record({{"P"_n, p}})},
                   {"Vector"_n, vector},
                   {"Axis"_n, axis},
                   {"Plane"_n, plane},
                   {"Beta"_n, beta}});
}

}  // namespace

// Definition order matters. `Object` must exist before `Reference` derives from it, and
// `Reference` with its `_Type` enum before the kinds. The kinds must come before `_ReferenceData`,
// whose parameter annotations are fetched from the module by name.
void define_primitives(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& types = rt::builtins();
    const py::object& f = types.float_;
    Refs& r = refs();

    rt::def_class(m, "_Point3D", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("x").annot(f).as_float(), rt::arg("y").annot(f).as_float(), rt::arg("z").annot(f).as_float()},
                 point_init);
        // The return annotation is the name string `_Point3D`, since the class object does not
        // exist yet while its body is being built.
        c.class_method("from_tuple", {rt::arg("xyz").annot(t.triple)}, point_from_tuple)
            .returns("_Point3D");
        c.method("serialize", {}, point_serialize).returns(types.dict);
    });

    rt::def_class(m, "CircleArc", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("center").annot(t.triple), rt::arg("normal_vector").annot(t.triple),
                  rt::arg("alpha").annot(f).as_float()},
                 arc_init)
            .doc(kCircleArcDoc);
        c.method("_serialize", {}, arc_serialize).returns(types.dict);
    });

    // Keeping the class lets `is_instruction_list` compare an object's exact type against it.
    r.instruction_list = keep(rt::def_class(m, "_InstructionList", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {}, instructions_init).returns(py::none());
        // `a[0]` is self, `a[1]` the name and `a[2]` the parameters dict. The pair lands in
        // `_functions`.
        c.method("add_function",
                 {rt::arg("name").annot(types.str).as_str(), rt::arg("parameters").annot(types.dict).as_dict()},
                 [](const rt::Args& a) { return instructions_add(a[0], a[1], a[2], "_functions"_n); })
            .returns(py::none());
        c.method("add_property", {rt::arg("name").annot(types.str).as_str(), rt::arg("value").annot(t.any)},
                 [](const rt::Args& a) { return instructions_add(a[0], a[1], a[2], "_properties"_n); })
            .returns(py::none());
        c.method("serialize", {}, [](const rt::Args& a) { return serialize_instructions(a[0]); })
            .returns(types.dict);
    }));

    const char* const object_doc = "Abstract base class of all Zembra objects. Do not use this __init__ directly.";
    // Deriving from the module's `ABC` lets `Reference` mark members abstract, so only the
    // concrete kinds can be instantiated.
    py::object object = rt::def_class(m, "Object", {m.get("ABC")}, object_doc, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("id_").annot(types.int_)}, object_init);
        c.property("id", getter_of("_id"), nullptr, " Object id. ").returns(types.int_);
    });

    // Both `_type` and `_serialize` are abstract here. Each class made by `define_kind` supplies
    // them.
    py::object reference = rt::def_class(m, "Reference", {object, m.get("ABC")}, kObjectDoc, [&](rt::ClassBody& c) {
        py::object kinds =
            def_enum(c, "_Type", nullptr, {{"POINT", 1}, {"VECTOR", 2}, {"AXIS", 3}, {"PLANE", 4}, {"ANGLE", 5}});
        c.property("_type", rt::not_implemented).returns(kinds).abstract();
        c.method("_serialize", {}, rt::not_implemented).returns(types.dict).abstract();
    });

    // Reused for vector and axis; `define_kind` receives its own copy each time.
    rt::Params two_points{rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple)};
    define_kind(m, "_ReferencePoint", reference, "POINT",
                {rt::arg("x").annot(f).as_float(), rt::arg("y").annot(f).as_float(), rt::arg("z").annot(f).as_float()},
                reference_point_init, rt::keywords<"point">(), r.reference_point);
    define_kind(m, "_ReferenceVector", reference, "VECTOR", two_points, two_point_init,
                rt::keywords<"vector">(), r.reference_vector);
    define_kind(m, "_ReferenceAxis", reference, "AXIS", two_points, two_point_init, rt::keywords<"axis">(),
                r.reference_axis);
    define_kind(m, "_ReferencePlane", reference, "PLANE",
                {rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple),
                 rt::arg("point_3").annot(t.triple)},
                reference_plane_init, rt::keywords<"plane">(), r.reference_plane);
    define_kind(m, "_ReferenceAngle", reference, "ANGLE", {rt::arg("angle").annot(f).as_float()},
                reference_angle_init, rt::keywords<"angle">(), r.reference_angle);

    // Every parameter defaults to None, which `data_init` turns into a zero placeholder of that
    // kind.
    r.reference_data = keep(rt::def_class(m, "_ReferenceData", {}, nullptr, [&](rt::ClassBody& c) {
        py::object none = py::none();
        c.method("__init__",
                 {rt::arg("point", none).annot(m.get("_ReferencePoint")),
                  rt::arg("vector", none).annot(m.get("_ReferenceVector")),
                  rt::arg("axis", none).annot(m.get("_ReferenceAxis")),
                  rt::arg("plane", none).annot(m.get("_ReferencePlane")),
                  rt::arg("angle", none).annot(m.get("_ReferenceAngle"))},
                 data_init);
        c.method("serialize", {}, data_serialize).returns(types.dict);
    }));
}

}  // namespace brivet::zembra
