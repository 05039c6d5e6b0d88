// The building blocks: points, circular arcs, instruction lists, the object
// base with its id, and the five reference kinds with their common payload.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// ------------------------------------------------------------ _Point3D

BRIVET_SLOTS(PointInit, self, x, y, z);

py::object point_init(const rt::Args& a) {
    py::handle self = a[PointInit::self];
    rt::setattr(self, KEY("x"), a[PointInit::x]);
    rt::setattr(self, KEY("y"), a[PointInit::y]);
    rt::setattr(self, KEY("z"), a[PointInit::z]);
    return py::none();
}

BRIVET_SLOTS(PointFromTuple, cls, xyz);

py::object point_from_tuple(const rt::Args& a) {
    py::handle xyz = a[PointFromTuple::xyz];
    py::object x = item(xyz, 0);
    py::object y = item(xyz, 1);
    py::object z = item(xyz, 2);
    return rt::call(a[PointFromTuple::cls], {x, y, z});
}

// A method without parameters of its own.
BRIVET_SLOTS(SelfOnly, self);

py::object point_serialize(const rt::Args& a) {
    py::handle self = a[SelfOnly::self];
    py::object x = rt::getattr(self, KEY("x"));
    py::object y = rt::getattr(self, KEY("y"));
    py::object z = rt::getattr(self, KEY("z"));
    return record({{KEY("x"), x}, {KEY("y"), y}, {KEY("z"), z}});
}

// ------------------------------------------------------------ CircleArc

const char* const kCircleArcDoc =
    "Circular arc defined by its center point, the normal vector of its plane and its angle; used together with a\n"
    "start and an end point (e.g. :meth:`LineInterface.create`).\n\n"
    ":param center: (x, y, z) position [m] of the center point of the arc.\n"
    ":param normal_vector: (x, y, z) components [m] of the normal vector of the plane of the arc.\n"
    ":param alpha: signed angle [rad] of the arc, positive counterclockwise, measured from the start point.";

BRIVET_SLOTS(ArcInit, self, center, normal_vector, alpha);

py::object arc_init(const rt::Args& a) {
    py::handle self = a[ArcInit::self];
    rt::setattr(self, KEY("center"), a[ArcInit::center]);
    rt::setattr(self, KEY("normal_vector"), a[ArcInit::normal_vector]);
    rt::setattr(self, KEY("alpha"), a[ArcInit::alpha]);
    return py::none();
}

py::object arc_serialize(const rt::Args& a) {
    py::handle self = a[SelfOnly::self];
    py::object center = triple_record(rt::getattr(self, KEY("center")));
    py::object normal = triple_record(rt::getattr(self, KEY("normal_vector")));
    py::object alpha = rt::getattr(self, KEY("alpha"));
    return record({{KEY("Center"), center}, {KEY("NormalVector"), normal}, {KEY("Alfa"), alpha}});
}

// ------------------------------------------------------------ _InstructionList

py::object instructions_init(const rt::Args& a) {
    rt::setattr(a[SelfOnly::self], KEY("_functions"), py::list());
    rt::setattr(a[SelfOnly::self], KEY("_properties"), py::list());
    return py::none();
}

// add_function and add_property: (name, value) appended to the list `list_name`.
py::object instructions_add(py::handle self, py::handle name, py::handle value, py::handle list_name) {
    py::object pair = rt::steal(PyTuple_Pack(2, name.ptr(), value.ptr()));
    rt::append(rt::getattr(self, list_name), pair);
    return py::none();
}

// ------------------------------------------------------------ Object and references

BRIVET_SLOTS(ObjectInit, self, id__);

py::object object_init(const rt::Args& a) {
    rt::setattr(a[ObjectInit::self], KEY("_id"), a[ObjectInit::id__]);
    return py::none();
}

// The payload of a reference kind: a _ReferenceData with this reference in
// its own slot and placeholders in the others.
py::object reference_payload(py::handle self, py::handle slot_keyword) {
    py::object data = rt::call(refs().reference_data, {}, slot_keyword, {self});
    return rt::call_method(data, KEY("serialize"));
}

// A reference kind: its constructor (the id, then the kind's own values,
// stored under their parameter names) and its payload under `slot`.
void define_kind(rt::Module& m, const char* name, py::handle reference, const char* type_member, rt::Params params,
                 rt::Body init, const char* slot, PyObject*& kept) {
    py::handle slot_keyword = rt::kwnames({slot});
    params.insert(params.begin(), rt::arg("id_").annot(rt::builtins().int_));
    py::object kind = rt::def_class(m, name, {reference}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_type", rt::getattr(rt::getattr(reference, "_Type"), type_member));
        c.method("__init__", std::move(params), std::move(init));
        c.method("_serialize", {},
                 [slot_keyword](const rt::Args& a) { return reference_payload(a[0], slot_keyword); })
            .returns(rt::builtins().dict);
    });
    kept = keep(kind);
}

BRIVET_SLOTS(ReferencePointInit, self, id__, x, y, z);

py::object reference_point_init(const rt::Args& a) {
    using S = ReferencePointInit;
    rt::setattr(a[S::self], KEY("_id"), a[S::id__]);
    rt::setattr(a[S::self], KEY("x"), a[S::x]);
    rt::setattr(a[S::self], KEY("y"), a[S::y]);
    rt::setattr(a[S::self], KEY("z"), a[S::z]);
    return py::none();
}

// _ReferenceVector and _ReferenceAxis.
BRIVET_SLOTS(TwoPointInit, self, id__, point_1, point_2);

py::object two_point_init(const rt::Args& a) {
    using S = TwoPointInit;
    rt::setattr(a[S::self], KEY("_id"), a[S::id__]);
    rt::setattr(a[S::self], KEY("point_1"), a[S::point_1]);
    rt::setattr(a[S::self], KEY("point_2"), a[S::point_2]);
    return py::none();
}

BRIVET_SLOTS(ReferencePlaneInit, self, id__, point_1, point_2, point_3);

py::object reference_plane_init(const rt::Args& a) {
    using S = ReferencePlaneInit;
    rt::setattr(a[S::self], KEY("_id"), a[S::id__]);
    rt::setattr(a[S::self], KEY("point_1"), a[S::point_1]);
    rt::setattr(a[S::self], KEY("point_2"), a[S::point_2]);
    rt::setattr(a[S::self], KEY("point_3"), a[S::point_3]);
    return py::none();
}

BRIVET_SLOTS(ReferenceAngleInit, self, id__, angle);

py::object reference_angle_init(const rt::Args& a) {
    rt::setattr(a[ReferenceAngleInit::self], KEY("_id"), a[ReferenceAngleInit::id__]);
    rt::setattr(a[ReferenceAngleInit::self], KEY("angle"), a[ReferenceAngleInit::angle]);
    return py::none();
}

BRIVET_SLOTS(DataInit, self, point, vector, axis, plane, angle);

py::object data_init(const rt::Args& a) {
    py::handle self = a[DataInit::self];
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

py::object data_serialize(const rt::Args& a) {
    py::handle self = a[SelfOnly::self];
    py::object point = rt::getattr(self, KEY("point"));
    py::object p = point_record(rt::getattr(point, KEY("x")), rt::getattr(point, KEY("y")), rt::getattr(point, KEY("z")));
    auto two_points = [&](const char* slot) {
        py::object reference = rt::getattr(self, slot);
        py::object p1 = triple_record(rt::getattr(reference, KEY("point_1")));
        py::object p2 = triple_record(rt::getattr(reference, KEY("point_2")));
        return record({{KEY("P1"), p1}, {KEY("P2"), p2}});
    };
    py::object vector = two_points("vector");
    py::object axis = two_points("axis");
    py::object plane_reference = rt::getattr(self, KEY("plane"));
    py::object p1 = triple_record(rt::getattr(plane_reference, KEY("point_1")));
    py::object p2 = triple_record(rt::getattr(plane_reference, KEY("point_2")));
    py::object p3 = triple_record(rt::getattr(plane_reference, KEY("point_3")));
    py::object plane = record({{KEY("P1"), p1}, {KEY("P2"), p2}, {KEY("P3"), p3}});
    py::object beta = record({{KEY("Beta"), rt::getattr(rt::getattr(self, KEY("angle")), KEY("angle"))}});
    return record({{KEY("Point"), record({{KEY("P"), p}})},
                   {KEY("Vector"), vector},
                   {KEY("Axis"), axis},
                   {KEY("Plane"), plane},
                   {KEY("Beta"), beta}});
}

}  // namespace

void define_primitives(rt::Module& m) {
    const Annotations& t = annotations();
    const rt::Builtins& types = rt::builtins();
    const py::object& f = types.float_;
    Refs& r = refs();

    rt::def_class(m, "_Point3D", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("x").annot(f).as_float(), rt::arg("y").annot(f).as_float(), rt::arg("z").annot(f).as_float()},
                 rt::slotted<PointInit>(point_init));
        c.class_method("from_tuple", {rt::arg("xyz").annot(t.triple)}, rt::slotted<PointFromTuple>(point_from_tuple))
            .returns("_Point3D");
        c.method("serialize", {}, rt::slotted<SelfOnly>(point_serialize)).returns(types.dict);
    });

    rt::def_class(m, "CircleArc", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("center").annot(t.triple), rt::arg("normal_vector").annot(t.triple),
                  rt::arg("alpha").annot(f).as_float()},
                 rt::slotted<ArcInit>(arc_init))
            .doc(kCircleArcDoc);
        c.method("_serialize", {}, rt::slotted<SelfOnly>(arc_serialize)).returns(types.dict);
    });

    r.instruction_list = keep(rt::def_class(m, "_InstructionList", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {}, rt::slotted<SelfOnly>(instructions_init)).returns(py::none());
        c.method("add_function",
                 {rt::arg("name").annot(types.str).as_str(), rt::arg("parameters").annot(types.dict).as_dict()},
                 [](const rt::Args& a) { return instructions_add(a[0], a[1], a[2], KEY("_functions")); })
            .returns(py::none());
        c.method("add_property", {rt::arg("name").annot(types.str).as_str(), rt::arg("value").annot(t.any)},
                 [](const rt::Args& a) { return instructions_add(a[0], a[1], a[2], KEY("_properties")); })
            .returns(py::none());
        c.method("serialize", {}, [](const rt::Args& a) { return serialize_instructions(a[0]); })
            .returns(types.dict);
    }));

    const char* const object_doc = "Abstract base class of all Zembra objects. Do not use this __init__ directly.";
    py::object object = rt::def_class(m, "Object", {m.get("ABC")}, object_doc, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("id_").annot(types.int_)}, rt::slotted<ObjectInit>(object_init));
        c.property("id", getter_of("_id"), nullptr, " Object id. ").returns(types.int_);
    });

    py::object reference = rt::def_class(m, "Reference", {object, m.get("ABC")}, kObjectDoc, [&](rt::ClassBody& c) {
        py::object kinds =
            def_enum(c, "_Type", nullptr, {{"POINT", 1}, {"VECTOR", 2}, {"AXIS", 3}, {"PLANE", 4}, {"ANGLE", 5}});
        c.property("_type", not_implemented).returns(kinds).abstract();
        c.method("_serialize", {}, not_implemented).returns(types.dict).abstract();
    });

    rt::Params two_points{rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple)};
    define_kind(m, "_ReferencePoint", reference, "POINT",
                {rt::arg("x").annot(f).as_float(), rt::arg("y").annot(f).as_float(), rt::arg("z").annot(f).as_float()},
                rt::slotted<ReferencePointInit>(reference_point_init), "point", r.reference_point);
    define_kind(m, "_ReferenceVector", reference, "VECTOR", two_points, rt::slotted<TwoPointInit>(two_point_init),
                "vector", r.reference_vector);
    define_kind(m, "_ReferenceAxis", reference, "AXIS", two_points, rt::slotted<TwoPointInit>(two_point_init), "axis",
                r.reference_axis);
    define_kind(m, "_ReferencePlane", reference, "PLANE",
                {rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple),
                 rt::arg("point_3").annot(t.triple)},
                rt::slotted<ReferencePlaneInit>(reference_plane_init), "plane", r.reference_plane);
    define_kind(m, "_ReferenceAngle", reference, "ANGLE", {rt::arg("angle").annot(f).as_float()},
                rt::slotted<ReferenceAngleInit>(reference_angle_init), "angle", r.reference_angle);

    r.reference_data = keep(rt::def_class(m, "_ReferenceData", {}, nullptr, [&](rt::ClassBody& c) {
        py::object none = py::none();
        c.method("__init__",
                 {rt::arg("point", none).annot(m.get("_ReferencePoint")),
                  rt::arg("vector", none).annot(m.get("_ReferenceVector")),
                  rt::arg("axis", none).annot(m.get("_ReferenceAxis")),
                  rt::arg("plane", none).annot(m.get("_ReferencePlane")),
                  rt::arg("angle", none).annot(m.get("_ReferenceAngle"))},
                 rt::slotted<DataInit>(data_init));
        c.method("serialize", {}, rt::slotted<SelfOnly>(data_serialize)).returns(types.dict);
    }));
}

}  // namespace brivet::zembra
