// Loads: the abstract bases, the non-uniform load of the 2D model and the
// uniform load of both models, each writing its payload entry.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// The abstract _serialize of the bases: only its argument check.
py::object abstract_serialize(const rt::Args&) { return py::none(); }

// The slot order matters: init_non_uniform copies the seven slots from name through temporary onto
// attributes by their offset from name. Inserting or reordering slots here changes which value
// lands in which attribute.
BRIVET_SLOTS(InitNonUniform, self, name, points, time, end_time, gamma_dry, gamma_wet, temporary);

py::object init_non_uniform(rt::Slots<InitNonUniform> a) {
    py::handle self = a.self(), points = a[InitNonUniform::points], time = a[InitNonUniform::time],
               end_time = a[InitNonUniform::end_time];
    // The check uses Python's > on the two values, so a time equal to end_time passes. For
    // example, time 5 with end_time 3 raises ModelError before anything is stored.
    if (rt::compare(time, end_time, Py_GT))
        model_error(message({"time (", time, ") cannot exceed end_time (", end_time, ")."}));

    // This takes the points from the second on, and each is compared with the one before it. An
    // empty or one-point list skips the loop entirely.
    py::object rest = rt::steal(PySequence_GetSlice(points.ptr(), 1, PY_SSIZE_T_MAX));
    Py_ssize_t index = 0;
    for (py::handle point : rest) {
        // Only the points after the first are unpacked, so each of them must have exactly two
        // items. The first point is only indexed.
        py::object x = rt::unpack(point, 2)[0];
        py::object previous = at(at(points, index), 0);
        // Equal x values are allowed. For example, [(0, 1), (2, 1), (1, 1)] fails when x 1 is
        // compared with the previous 2.
        if (rt::compare(x, previous, Py_LT))
            model_error(message({"Points not monotonic ascending for x-coordinate: ", points}));
        ++index;
    }
    // Stored from the slot name on, in order.
    const char* names[7] = {"_name", "_points", "_time", "_end_time", "_gamma_dry", "_gamma_wet", "_temporary"};
    const rt::Args& by_position = a;
    // by_position[name + i] walks name, points, time, end_time, gamma_dry, gamma_wet and temporary
    // in step with names[i]. Both checks finish first, so a rejected call leaves self untouched.
    for (std::size_t i = 0; i < 7; ++i) rt::setattr(self, names[i], by_position[InitNonUniform::name + i]);
    return py::none();
}

// The bodies of _serialize(name).
BRIVET_SLOTS(SerializeLoad, self, name);

py::object serialize_non_uniform(rt::Slots<SerializeLoad> a) {
    py::handle self = a.self();
    // Every field comes from the attributes stored by init_non_uniform, so _serialize only works
    // on an initialised instance.
    return rt::dict_of({{"name", rt::getattr(self, "_name")},
                        {"points", rt::getattr(self, "_points")},
                        {"time", rt::getattr(self, "_time")},
                        {"end_time", rt::getattr(self, "_end_time")},
                        {"gamma_dry", rt::getattr(self, "_gamma_dry")},
                        {"gamma_wet", rt::getattr(self, "_gamma_wet")},
                        {"temporary", rt::getattr(self, "_temporary")}});
}

BRIVET_SLOTS(InitUniform, self, time, unit_weight, height, y_application);

py::object init_uniform(rt::Slots<InitUniform> a) {
    py::handle self = a.self();
    // The base initialiser runs with no arguments before the four values are stored.
    rt::call_method(rt::super(a), "__init__");
    // The values are stored under public names, without the underscore that _NonUniformLoad uses.
    // serialize_uniform reads these same names back.
    rt::setattr(self, "time", a[InitUniform::time]);
    rt::setattr(self, "unit_weight", a[InitUniform::unit_weight]);
    rt::setattr(self, "height", a[InitUniform::height]);
    rt::setattr(self, "y_application", a[InitUniform::y_application]);
    return py::none();
}

py::object serialize_uniform(rt::Slots<SerializeLoad> a) {
    py::handle self = a.self();
    // The name entry comes from the argument, because _UniformLoad stores no name of its own. The
    // caller passes the key under which the load is kept.
    return rt::dict_of({{"name", a[SerializeLoad::name]},
                        {"type", numbers().int_3},
                        {"time", rt::getattr(self, "time")},
                        {"unit_weight", rt::getattr(self, "unit_weight")},
                        {"height", rt::getattr(self, "height")},
                        {"y_application", rt::getattr(self, "y_application")}});
}

}  // namespace

void define_loads(rt::Module& m) {
    const rt::Builtins& t = rt::builtins();
    rt::ClassOptions abstract_options;
    // ABCMeta together with an abstract _serialize keeps _Load and _OtherLoad from being
    // instantiated directly.
    abstract_options.keywords["metaclass"] = m.get("ABCMeta");
    auto define_abstract_serialize = [&](rt::ClassBody& c) {
        c.method("_serialize", {rt::arg("name").annot(t.str).as_str()}, abstract_serialize)
            .returns(t.dict)
            .abstract();
    };

    py::object load = rt::def_class(m, "_Load", {}, define_abstract_serialize, abstract_options);

    // This is List[Tuple[float, float]], shared by the __init__ annotation and the points
    // property.
    py::object points_type = rt::subscript(m.get("List"), {rt::subscript(m.get("Tuple"), {t.float_, t.float_})});
    py::object no = py::bool_(false);
    rt::def_class(m, "_NonUniformLoad", {load}, nullptr, [&](rt::ClassBody& c) {
        // time and end_time default to int 0 and both unit weights to 10.0, converted by as_float.
        // temporary defaults to False.
        c.method("__init__",
                 {rt::arg("name").annot(t.str).as_str(), rt::arg("points").annot(points_type),
                  rt::arg("time", py::int_(0)).annot(t.int_), rt::arg("end_time", py::int_(0)).annot(t.int_),
                  rt::arg("gamma_dry", py::float_(10.0)).annot(t.float_).as_float(),
                  rt::arg("gamma_wet", py::float_(10.0)).annot(t.float_).as_float(),
                  rt::arg("temporary", no).annot(t.bool_)},
                 init_non_uniform)
            .returns(py::none());
        // The property returns whatever __init__ stored in _points.
        c.property("points", stored("_points")).returns(points_type);
        c.method("_serialize", {rt::arg("name").annot(t.str).as_str()},
                 serialize_non_uniform)
            .returns(t.dict);
    });

    // This is a second abstract level below _Load. _UniformLoad derives from it, and
    // _Model._add_other_load annotates its load parameter with it.
    py::object other = rt::def_class(m, "_OtherLoad", {load}, define_abstract_serialize, abstract_options);

    rt::def_class(m, "_UniformLoad", {other}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("time").annot(t.int_), rt::arg("unit_weight").annot(t.float_).as_float(),
                  rt::arg("height").annot(t.float_).as_float(), rt::arg("y_application").annot(t.float_).as_float()},
                 init_uniform)
            .returns(py::none());
        c.method("_serialize", {rt::arg("name").annot(t.str).as_str()}, serialize_uniform)
            .returns(t.dict);
    });
}

}  // namespace brivet::sorvane
