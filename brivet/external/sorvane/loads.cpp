// Loads: the abstract bases, the non-uniform load of the 2D model and the
// uniform load of both models, each writing its payload entry.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// The abstract _serialize of the bases: only its argument check.
py::object abstract_serialize(const rt::Args&) { return py::none(); }

py::object init_non_uniform(const rt::Args& a) {
    py::handle self = a[0], points = a[2], time = a[3], end_time = a[4];
    // Only a time greater than end_time fails. Equal values, such as both at the default 0, pass.
    if (rt::compare(time, end_time, Py_GT))
        model_error(message({"time (", time, ") cannot exceed end_time (", end_time, ")."}));

    // Walks points[1:] while index tracks the previous item, so each x is compared with the x just
    // before it. Equal x values pass and a decrease fails: (0, 1), (2, 1), (1, 0) fails at the
    // third point. An empty or one-point list skips the loop.
    py::object rest = rt::steal(PySequence_GetSlice(points.ptr(), 1, PY_SSIZE_T_MAX));
    Py_ssize_t index = 0;
    for (py::handle point : rest) {
        // Only the points after the first go through the two-item unpack; the first point is only
        // indexed.
        py::object x = rt::unpack(point, 2)[0];
        py::object previous = at(at(points, index), 0);
        if (less(x, previous))
            model_error(message({"Points not monotonic ascending for x-coordinate: ", points}));
        ++index;
    }
    // The order matches the __init__ parameters, so name i is set from slot i + 1.
    const char* names[7] = {"_name", "_points", "_time", "_end_time", "_gamma_dry", "_gamma_wet", "_temporary"};
    for (std::size_t i = 0; i < 7; ++i) rt::setattr(self, names[i], a[i + 1]);
    return py::none();
}

// The name comes from the stored _name attribute set in init_non_uniform.
py::object serialize_non_uniform(const rt::Args& a) {
    py::handle self = a[0];
    return rt::dict_of({{"name", attr(self, "_name")},
                     {"points", attr(self, "_points")},
                     {"time", attr(self, "_time")},
                     {"end_time", attr(self, "_end_time")},
                     {"gamma_dry", attr(self, "_gamma_dry")},
                     {"gamma_wet", attr(self, "_gamma_wet")},
                     {"temporary", attr(self, "_temporary")}});
}

py::object init_uniform(const rt::Args& a) {
    py::handle self = a[0];
    // Calls super().__init__ with no arguments before storing its own four values as public
    // attributes.
    rt::call_method(rt::super(a), "__init__");
    rt::setattr(self, "time", a[1]);
    rt::setattr(self, "unit_weight", a[2]);
    rt::setattr(self, "height", a[3]);
    rt::setattr(self, "y_application", a[4]);
    return py::none();
}

py::object serialize_uniform(const rt::Args& a) {
    py::handle self = a[0];
    // The name comes from the _serialize argument, since _UniformLoad takes no name at
    // construction. The type entry is a shared number from numbers().
    return rt::dict_of({{"name", a[1]},
                     {"type", numbers().int_3},
                     {"time", attr(self, "time")},
                     {"unit_weight", attr(self, "unit_weight")},
                     {"height", attr(self, "height")},
                     {"y_application", attr(self, "y_application")}});
}

}  // namespace

void define_loads(rt::Module& m) {
    const Annotations& t = annotations();
    rt::ClassOptions abstract_options;
    // The ABCMeta metaclass, together with the abstract marking of _serialize, keeps _Load and
    // _OtherLoad from being instantiated directly.
    abstract_options.keywords["metaclass"] = m.get("ABCMeta");
    // Shared by _Load and _OtherLoad, so both declare the same _serialize(name) signature and dict
    // return.
    auto declare_abstract_serialize = [&](rt::ClassBody& c) {
        c.method("_serialize", {rt::arg("name").annot(t.str_).as_str()}, abstract_serialize)
            .returns(t.dict_)
            .abstract();
    };

    py::object load = rt::def_class(m, "_Load", {}, declare_abstract_serialize, abstract_options);

    py::object points_type = rt::subscript(m.get("List"), {rt::subscript(m.get("Tuple"), {t.float_, t.float_})});
    // Default of the temporary parameter.
    py::object no = py::bool_(false);
    rt::def_class(m, "_NonUniformLoad", {load}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("name").annot(t.str_).as_str(), rt::arg("points").annot(points_type),
                  rt::arg("time", py::int_(0)).annot(t.int_), rt::arg("end_time", py::int_(0)).annot(t.int_),
                  rt::arg("gamma_dry", py::float_(10.0)).annot(t.float_).as_float(),
                  rt::arg("gamma_wet", py::float_(10.0)).annot(t.float_).as_float(),
                  rt::arg("temporary", no).annot(t.bool_)},
                 init_non_uniform)
            .returns(t.none);
        property(c, "points", points_type, [](const rt::Args& a) { return attr(a[0], "_points"); });
        c.method("_serialize", {rt::arg("name").annot(t.str_).as_str()}, serialize_non_uniform).returns(t.dict_);
    });

    // A second abstract level between _Load and _UniformLoad; _NonUniformLoad derives from _Load
    // directly.
    py::object other = rt::def_class(m, "_OtherLoad", {load}, declare_abstract_serialize, abstract_options);

    rt::def_class(m, "_UniformLoad", {other}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("time").annot(t.int_), rt::arg("unit_weight").annot(t.float_).as_float(),
                  rt::arg("height").annot(t.float_).as_float(), rt::arg("y_application").annot(t.float_).as_float()},
                 init_uniform)
            .returns(t.none);
        c.method("_serialize", {rt::arg("name").annot(t.str_).as_str()}, serialize_uniform).returns(t.dict_);
    });
}

}  // namespace brivet::sorvane
