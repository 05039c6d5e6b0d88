// Loads on planes and thermal loads: surface loads, thermal loads on beams
// and on planes.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

BRIVET_SLOTS(SurfaceLoadInit, self, object_id, name, load_case, plane, direction, load_type, load_value, c_sys,
             location);

void surface_load_properties(py::handle self, py::handle d) {
    write(self, d, {{"plane"_n, "_plane"_n, Out::Id},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"direction"_n, {}, Out::Value},
                    {"load_type"_n, {}, Out::Value},
                    {"load_value"_n},
                    {"c_sys"_n, {}, Out::Value},
                    {"location"_n, {}, Out::Value}});
}

BRIVET_SLOTS(ThermalLoadInit, self, object_id, name, load_case, beam, distribution, delta, left_delta, right_delta,
             top_delta, bottom_delta, position_start, position_end, c_def, origin);

void thermal_load_properties(py::handle self, py::handle d) {
    write(self, d, {{"beam"_n, "_beam"_n, Out::Id},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"distribution"_n, {}, Out::Value},
                    {"delta"_n},
                    {"left_delta"_n},
                    {"right_delta"_n},
                    {"top_delta"_n},
                    {"bottom_delta"_n},
                    {"c_def"_n, {}, Out::Value},
                    {"position_start"_n},
                    {"position_end"_n},
                    {"origin"_n, {}, Out::Value}});
}

py::handle thermal_constant, thermal_linear;  // ThermalSurfaceLoad.Distribution

BRIVET_SLOTS(ThermalSurfaceInit, self, object_id, name, load_case, plane, delta, top_delta, bottom_delta);

py::object thermal_surface_init(const rt::Args& a) {
    using S = ThermalSurfaceInit;
    py::handle self = a[S::self], delta = a[S::delta], top = a[S::top_delta], bottom = a[S::bottom_delta];
    init_object<S>(a);
    store(a[S::self], {{"_load_case"_n, a[S::load_case]},
                       {"_plane"_n, a[S::plane]},
                       {"delta"_n, a[S::delta]},
                       {"top_delta"_n, a[S::top_delta]},
                       {"bottom_delta"_n, a[S::bottom_delta]}});
    if (!delta.is_none()) {
        rt::setattr(self, "_distribution"_n, thermal_constant);
    } else if (top.is_none() || bottom.is_none()) {
        rt::raise(PyExc_ValueError, "top_delta and bottom_delta must be defined if delta = None");
    } else {
        rt::setattr(self, "_distribution"_n, thermal_linear);
    }
    return py::none();
}

void thermal_surface_properties(py::handle self, py::handle d) {
    write(self, d, {{"plane"_n, "_plane"_n, Out::Id},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"delta"_n},
                    {"top_delta"_n},
                    {"bottom_delta"_n}});
}

}  // namespace

void define_surface_loads(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object load_case = m.get("LoadCase");
    py::object beam = m.get("Beam");
    py::object plane = m.get("Plane");
    py::object none_ = py::none();

    rt::def_class(m, "SurfaceLoad", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object direction = xyz_enum(c);
        py::object type = enumeration(c, "Type", {{"FORCE", 0}, {"SELF_WEIGHT", 1}});
        py::object csys = csys_enum(c);
        py::object location = enumeration(c, "Location", {{"LENGTH", 0}, {"PROJECTION", 1}});
        using S = SurfaceLoadInit;
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("plane", plane),
                  param("direction", direction), param("load_type", type), param("load_value", b.float_),
                  param("c_sys", csys), param("location", location)},
                 keeping<S>({{"_load_case"_n, S::load_case},
                             {"_plane"_n, S::plane},
                             {"direction"_n, S::direction},
                             {"load_type"_n, S::load_type},
                             {"load_value"_n, S::load_value},
                             {"c_sys"_n, S::c_sys},
                             {"location"_n, S::location}}))
            .doc(factory("create_surface_load").c_str());
        reader(c, "plane", "_plane"_n, plane);
        reader(c, "load_case", "_load_case"_n, load_case);
        properties(c, surface_load_properties);
    });

    rt::def_class(m, "ThermalLoad", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object distribution = enumeration(c, "Distribution", {{"CONSTANT", 0}, {"LINEAR", 1}});
        py::object cdef = cdef_enum(c, Along::Beam);
        py::object origin = origin_enum(c, Along::Beam);
        using S = ThermalLoadInit;
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("beam", beam),
                  param("distribution", distribution), param("delta", b.float_), param("left_delta", b.float_),
                  param("right_delta", b.float_), param("top_delta", b.float_), param("bottom_delta", b.float_),
                  param("position_start", b.float_), param("position_end", b.float_), param("c_def", cdef),
                  param("origin", origin)},
                 keeping<S>({{"_load_case"_n, S::load_case},
                             {"_beam"_n, S::beam},
                             {"distribution"_n, S::distribution},
                             {"delta"_n, S::delta},
                             {"left_delta"_n, S::left_delta},
                             {"right_delta"_n, S::right_delta},
                             {"top_delta"_n, S::top_delta},
                             {"bottom_delta"_n, S::bottom_delta},
                             {"c_def"_n, S::c_def},
                             {"position_start"_n, S::position_start},
                             {"position_end"_n, S::position_end},
                             {"origin"_n, S::origin}}))
            .doc(factory("create_thermal_load").c_str());
        reader(c, "beam", "_beam"_n, beam);
        reader(c, "load_case", "_load_case"_n, load_case);
        properties(c, thermal_load_properties);
    });

    rt::def_class(m, "ThermalSurfaceLoad", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object distribution = enumeration(c, "Distribution", {{"CONSTANT", 0}, {"LINEAR", 1}});
        thermal_constant = constant(distribution, "CONSTANT"_n);
        thermal_linear = constant(distribution, "LINEAR"_n);
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("plane", plane),
                  param("delta", b.float_, none_), param("top_delta", b.float_, none_),
                  param("bottom_delta", b.float_, none_)},
                 rt::slotted<ThermalSurfaceInit>(thermal_surface_init))
            .doc(factory("create_thermal_surface_load").c_str());
        properties(c, thermal_surface_properties);
    });
}

}  // namespace brivet::scia
