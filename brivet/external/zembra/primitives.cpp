// The building blocks: points, circular arcs, instruction lists, the object
// base with its id, and the five reference kinds with their common payload.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// ------------------------------------------------------------ _Point3D

py::object point_init(const rt::Args& a) {
    // Arguments arrive as self, then x, y and z, already coerced to float by the as_float
    // parameters declared in define_primitives; they are stored as plain attributes that
    // point_serialize reads back.
    py::handle self = a[0];
    set_attributes(self, {{KEY("x"), a[1]}, {KEY("y"), a[2]}, {KEY("z"), a[3]}});
    return py::none();
}

// a[0] is the class the method was called on, so calling it builds an instance of that class and
// runs its __init__, which coerces the three items to float; only items 0, 1 and 2 are read, so a
// longer sequence has its extra items ignored.
py::object point_from_tuple(const rt::Args& a) {
    py::handle xyz = a[1];
    py::object x = item(xyz, 0);
    py::object y = item(xyz, 1);
    py::object z = item(xyz, 2);
    return rt::call(a[0], {x, y, z});
}

// Keys here are lowercase x, y, z, unlike the capitalized keys that arc_serialize and
// data_serialize emit.
py::object point_serialize(const rt::Args& a) {
    py::handle self = a[0];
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

// Only alpha is coerced to float by its parameter; center and normal_vector are stored as given
// and are only turned into records when serialized.
py::object arc_init(const rt::Args& a) {
    py::handle self = a[0];
    set_attributes(self, {{KEY("center"), a[1]}, {KEY("normal_vector"), a[2]}, {KEY("alpha"), a[3]}});
    return py::none();
}

// Center and normal vector each go through triple_record, while alpha is emitted as stored; the
// key spelling Alfa is what appears in the output dictionary, so renaming it changes the
// serialized form.
py::object arc_serialize(const rt::Args& a) {
    py::handle self = a[0];
    py::object center = triple_record(rt::getattr(self, KEY("center")));
    py::object normal = triple_record(rt::getattr(self, KEY("normal_vector")));
    py::object alpha = rt::getattr(self, KEY("alpha"));
    return record({{KEY("Center"), center}, {KEY("NormalVector"), normal}, {KEY("Alfa"), alpha}});
}

// ------------------------------------------------------------ _InstructionList

py::object instructions_init(const rt::Args& a) {
    // Each instance gets its own two fresh lists; add_function and add_property append (name,
    // value) pairs to them in call order, and serialize reads them back through
    // serialize_instructions.
    set_attributes(a[0], {{KEY("_functions"), py::list()}, {KEY("_properties"), py::list()}});
    return py::none();
}

// list_name selects which of the two lists set in instructions_init receives the pair, so
// instructions_init must have run first; the tuple is name then parameters (or value), from a[1]
// and a[2].
py::object instructions_add(const rt::Args& a, py::handle list_name) {
    py::object pair = rt::steal(PyTuple_Pack(2, a[1].ptr(), a[2].ptr()));
    rt::append(rt::getattr(a[0], list_name), pair);
    return py::none();
}

// ------------------------------------------------------------ Object and references

py::object object_init(const rt::Args& a) {
    // The id is kept in _id, which the read-only id property of Object returns.
    set_attributes(a[0], {{KEY("_id"), a[1]}});
    return py::none();
}

// The payload of a reference kind: a _ReferenceData with this reference in
// its own slot and placeholders in the others.
py::object reference_payload(const rt::Args& a, py::handle slot_keyword) {
    // The reference itself is passed under its own slot keyword, for example angle=self for a
    // _ReferenceAngle, so data_init keeps it there and fills the other four slots with
    // placeholders of id 0 and zero coordinates before the whole payload is serialized.
    py::object data = rt::call(refs().reference_data, {}, slot_keyword, {a[0]});
    return rt::call_method(data, KEY("serialize"));
}

// Builds one reference kind as a subclass of Reference, with an id_ parameter ahead of its own
// ones, a class-level _type taken from Reference._Type, and a _serialize that places the instance
// in its named slot; the new class is stored into kept so data_init can build placeholders of that
// kind.
void define_kind(rt::Module& m, const char* name, py::handle reference, const char* type_member, rt::Params params,
                 rt::Body init, const char* slot, PyObject*& kept) {
    const Annotations& t = annotations();
    // Computed once at definition and captured by value in the _serialize lambda, so every call
    // reuses the same keyword-names object.
    py::handle slot_keyword = rt::kwnames({slot});
    // Putting id_ first fixes the layout that store_after_id relies on: a[0] is self, a[1] the id,
    // and the kind's own arguments start at a[2].
    params.insert(params.begin(), rt::arg("id_").annot(t.int_));
    py::object kind = rt::def_class(m, name, {reference}, nullptr, [&](rt::ClassBody& c) {
        // A plain class attribute that stands in for the abstract _type property declared on
        // Reference.
        c.attr("_type", reference.attr("_Type").attr(type_member));
        c.method("__init__", std::move(params), std::move(init));
        c.method("_serialize", {}, [slot_keyword](const rt::Args& a) { return reference_payload(a, slot_keyword); }).returns(t.dict_);
    });
    // kept is a slot in refs(); reference_payload and data_init read these slots only at call
    // time, after define_primitives has filled them all.
    kept = keep(kind);
}

// Stores the kind's own arguments after the id.
rt::Body store_after_id(std::initializer_list<const char*> names) {
    // Names are interned once when the kind is defined; the returned body first stores the id via
    // object_init, then sets field i from a[i + 2], e.g. _ReferenceVector(7, p, q) gives _id 7,
    // point_1 p, point_2 q.
    std::vector<py::handle> fields;
    for (const char* name : names) fields.push_back(rt::interned(name));
    return [fields](const rt::Args& a) {
        object_init(a);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (PyObject_SetAttr(a[0].ptr(), fields[i].ptr(), a[i + 2].ptr()) < 0) rt::throw_current();
        return py::none();
    };
}

// a[1] to a[5] are the point, vector, axis, plane and angle arguments, each defaulting to None;
// any falsy argument is replaced by a placeholder reference of id 0 whose coordinates are all
// zero.
py::object data_init(const rt::Args& a) {
    py::handle self = a[0];
    const Refs& r = refs();
    py::handle zero = zero_float();
    py::object origin = py::make_tuple(zero, zero, zero);
    py::object id = py::int_(0);
    // The placeholder is built lazily, only for a slot whose argument is falsy, so a supplied
    // reference is kept as is and no spare object is created.
    auto slot = [&](std::size_t i, const char* name, const std::function<py::object()>& placeholder) {
        py::object value = rt::truthy(a[i]) ? py::reinterpret_borrow<py::object>(a[i]) : placeholder();
        if (PyObject_SetAttrString(self.ptr(), name, value.ptr()) < 0) rt::throw_current();
    };
    slot(1, "point", [&] { return rt::call(r.reference_point, {id, zero, zero, zero}); });
    slot(2, "vector", [&] { return rt::call(r.reference_vector, {id, origin, origin}); });
    slot(3, "axis", [&] { return rt::call(r.reference_axis, {id, origin, origin}); });
    slot(4, "plane", [&] { return rt::call(r.reference_plane, {id, origin, origin, origin}); });
    slot(5, "angle", [&] { return rt::call(r.reference_angle, {id, zero}); });
    return py::none();
}

// Emits one fixed nested shape: Point holds P from the point's x, y, z, Vector and Axis hold P1
// and P2, Plane holds P1 to P3, and the angle sits under Beta twice, as {"Beta": {"Beta": angle}}.
py::object data_serialize(const rt::Args& a) {
    py::handle self = a[0];
    py::object point = rt::getattr(self, KEY("point"));
    py::object p = point_record(rt::getattr(point, KEY("x")), rt::getattr(point, KEY("y")), rt::getattr(point, KEY("z")));
    // Vector and axis references both carry point_1 and point_2, so one helper serializes either
    // slot into the same P1/P2 record.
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

// Definition order matters: the five kinds must exist before _ReferenceData, whose parameter
// annotations look them up through m.get.
void define_primitives(rt::Module& m) {
    const Annotations& t = annotations();
    Refs& r = refs();

    rt::def_class(m, "_Point3D", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("x").annot(t.float_).as_float(), rt::arg("y").annot(t.float_).as_float(),
                  rt::arg("z").annot(t.float_).as_float()},
                 point_init);
        // The return annotation is the class name as a string, as the class object is still being
        // built here.
        c.class_method("from_tuple", {rt::arg("xyz").annot(t.triple)}, point_from_tuple).returns("_Point3D");
        c.method("serialize", {}, point_serialize).returns(t.dict_);
    });

    rt::def_class(m, "CircleArc", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("center").annot(t.triple), rt::arg("normal_vector").annot(t.triple),
                  rt::arg("alpha").annot(t.float_).as_float()},
                 arc_init)
            .doc(kCircleArcDoc);
        c.method("_serialize", {}, arc_serialize).returns(t.dict_);
    });

    // The class is kept in refs() so other code can build instruction lists through
    // r.instruction_list.
    r.instruction_list = keep(rt::def_class(m, "_InstructionList", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {}, instructions_init).returns(t.none);
        c.method("add_function", {rt::arg("name").annot(t.str_).as_str(), rt::arg("parameters").annot(t.dict_).as_dict()},
                 [](const rt::Args& a) { return instructions_add(a, KEY("_functions")); })
            .returns(t.none);
        c.method("add_property", {rt::arg("name").annot(t.str_).as_str(), rt::arg("value").annot(t.any)},
                 [](const rt::Args& a) { return instructions_add(a, KEY("_properties")); })
            .returns(t.none);
        // The list's contents are turned into a dictionary by serialize_instructions, which
        // receives the instance itself.
        c.method("serialize", {}, [](const rt::Args& a) { return serialize_instructions(a[0]); }).returns(t.dict_);
    }));

    // Deriving from ABC lets Reference declare abstract members that its concrete kinds must
    // override.
    py::object object = rt::def_class(m, "Object", {m.get("ABC")},
                                      "Abstract base class of all Zembra objects. Do not use this __init__ directly.",
                                      [&](rt::ClassBody& c) {
                                          c.method("__init__", {rt::arg("id_").annot(t.int_)}, object_init);
                                          def_property(c, "id", [](const rt::Args& a) {
                                              return rt::getattr(a[0], KEY("_id"));
                                          }, t.int_, " Object id. ");
                                      });

    // The built-in property type is used as a decorator so that _type becomes an abstract
    // read-only property.
    py::handle property = reinterpret_cast<PyObject*>(&PyProperty_Type);
    // The nested _Type enum numbers the kinds POINT 1 to ANGLE 5; define_kind reads a member of it
    // for each kind's _type.
    py::object reference = rt::def_class(m, "Reference", {object, m.get("ABC")}, kObjectDoc, [&](rt::ClassBody& c) {
        py::object kinds =
            def_enum(c, "_Type", nullptr, {{"POINT", 1}, {"VECTOR", 2}, {"AXIS", 3}, {"PLANE", 4}, {"ANGLE", 5}});
        c.method("_type", {}, not_implemented).returns(kinds).abstract().decorate(property);
        // Each concrete kind overrides this with the reference_payload lambda defined in
        // define_kind.
        c.method("_serialize", {}, not_implemented).returns(t.dict_).abstract();
    });

    const auto& f = t.float_;
    // Each kind's slot name must match a keyword of _ReferenceData.__init__, since
    // reference_payload passes the instance under that keyword.
    define_kind(m, "_ReferencePoint", reference, "POINT",
                {rt::arg("x").annot(f).as_float(), rt::arg("y").annot(f).as_float(), rt::arg("z").annot(f).as_float()},
                store_after_id({"x", "y", "z"}), "point", r.reference_point);
    define_kind(m, "_ReferenceVector", reference, "VECTOR",
                {rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple)},
                store_after_id({"point_1", "point_2"}), "vector", r.reference_vector);
    define_kind(m, "_ReferenceAxis", reference, "AXIS",
                {rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple)},
                store_after_id({"point_1", "point_2"}), "axis", r.reference_axis);
    define_kind(m, "_ReferencePlane", reference, "PLANE",
                {rt::arg("point_1").annot(t.triple), rt::arg("point_2").annot(t.triple),
                 rt::arg("point_3").annot(t.triple)},
                store_after_id({"point_1", "point_2", "point_3"}), "plane", r.reference_plane);
    define_kind(m, "_ReferenceAngle", reference, "ANGLE", {rt::arg("angle").annot(f).as_float()},
                store_after_id({"angle"}), "angle", r.reference_angle);

    // Every slot defaults to None so a caller may supply any subset; data_init fills the rest.
    r.reference_data = keep(rt::def_class(m, "_ReferenceData", {}, nullptr, [&](rt::ClassBody& c) {
        py::object none = py::none();
        c.method("__init__",
                 {rt::arg("point", none).annot(m.get("_ReferencePoint")),
                  rt::arg("vector", none).annot(m.get("_ReferenceVector")),
                  rt::arg("axis", none).annot(m.get("_ReferenceAxis")),
                  rt::arg("plane", none).annot(m.get("_ReferencePlane")),
                  rt::arg("angle", none).annot(m.get("_ReferenceAngle"))},
                 data_init);
        c.method("serialize", {}, data_serialize).returns(t.dict_);
    }));
}

}  // namespace brivet::zembra
