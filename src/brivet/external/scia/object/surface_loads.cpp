// Loads on planes and thermal loads: surface loads, thermal loads on beams
// and on planes.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// Slot names for the SurfaceLoad constructor arguments, listed in the same order as the parameters
// declared for its __init__ below.
BRIVET_SLOTS(SurfaceLoadInit, self, object_id, name, load_case, plane, direction, load_type, load_value, c_sys,
             location);

// Fills d from self: the plane and load case are read from their underscore attributes and written
// in Out::Id form, the enumerations in Out::Value form, and load_value as stored.
void surface_load_properties(py::handle self, py::handle d) {
    write(self, d, {{"plane"_n, "_plane"_n, Out::Id},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"direction"_n, {}, Out::Value},
                    {"load_type"_n, {}, Out::Value},
                    {"load_value"_n},
                    {"c_sys"_n, {}, Out::Value},
                    {"location"_n, {}, Out::Value}});
}

// Slot names for the ThermalLoad constructor, in the order of its __init__ parameters, where
// position_start and position_end come before c_def.
BRIVET_SLOTS(ThermalLoadInit, self, object_id, name, load_case, beam, distribution, delta, left_delta, right_delta,
             top_delta, bottom_delta, position_start, position_end, c_def, origin);

// Writes the beam and load case in Out::Id form and the enumerations in Out::Value form; c_def is
// written before the two positions, unlike the slot order.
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

// Set only when define_surface_loads defines ThermalSurfaceLoad, so no ThermalSurfaceLoad may be
// constructed before that; both are non-owning handles to members of its Distribution enumeration.
py::handle thermal_constant, thermal_linear;  // ThermalSurfaceLoad.Distribution

BRIVET_SLOTS(ThermalSurfaceInit, self, object_id, name, load_case, plane, delta, top_delta, bottom_delta);

// Stores all five arguments first and then picks the distribution: a given delta means CONSTANT
// even when top_delta and bottom_delta are also given; without delta both of those are required
// and give LINEAR. With delta None, top_delta 5.0 and bottom_delta None, ValueError is raised
// after the attributes were already stored.
py::object thermal_surface_init(rt::Slots<ThermalSurfaceInit> a) {
    py::handle self = a.self(), delta = a[ThermalSurfaceInit::delta],
               top = a[ThermalSurfaceInit::top_delta], bottom = a[ThermalSurfaceInit::bottom_delta];
    // Shared object setup runs before the load-specific attributes are stored.
    init_object(a);
    store(a.self(), {{"_load_case"_n, a[ThermalSurfaceInit::load_case]},
                       {"_plane"_n, a[ThermalSurfaceInit::plane]},
                       {"delta"_n, a[ThermalSurfaceInit::delta]},
                       {"top_delta"_n, a[ThermalSurfaceInit::top_delta]},
                       {"bottom_delta"_n, a[ThermalSurfaceInit::bottom_delta]}});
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

// Looks up SciaObject, LoadCase, Beam and Plane in m, so those classes must already be defined
// there; each class defined here derives from SciaObject.
void define_surface_loads(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object load_case = m.get("LoadCase");
    py::object beam = m.get("Beam");
    py::object plane = m.get("Plane");
    py::object none_ = py::none();

    // The nested enumerations are created in the class body and used as parameter types; the
    // constructor maps each argument slot to an attribute, keeping load_case and plane under
    // underscore names that the readers below expose.
    rt::def_class(m, "SurfaceLoad", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object direction = xyz_enum(c);
        py::object type = enumeration(c, "Type", {{"FORCE", 0}, {"SELF_WEIGHT", 1}});
        py::object csys = csys_enum(c);
        py::object location = enumeration(c, "Location", {{"LENGTH", 0}, {"PROJECTION", 1}});
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("plane", plane),
                  param("direction", direction), param("load_type", type), param("load_value", b.float_),
                  param("c_sys", csys), param("location", location)},
                 keeping<init_object<SurfaceLoadInit>>({{"_load_case"_n, SurfaceLoadInit::load_case},
                             {"_plane"_n, SurfaceLoadInit::plane},
                             {"direction"_n, SurfaceLoadInit::direction},
                             {"load_type"_n, SurfaceLoadInit::load_type},
                             {"load_value"_n, SurfaceLoadInit::load_value},
                             {"c_sys"_n, SurfaceLoadInit::c_sys},
                             {"location"_n, SurfaceLoadInit::location}}))
            .doc(factory("create_surface_load").c_str());
        // Exposes the stored _plane attribute as plane, typed as Plane; load_case is exposed the
        // same way from _load_case.
        reader(c, "plane", "_plane"_n, plane);
        reader(c, "load_case", "_load_case"_n, load_case);
        properties(c, surface_load_properties);
    });

    // Every delta and position is a float parameter here, and the distribution is passed in rather
    // than derived as it is for ThermalSurfaceLoad; c_def and origin use the beam variants of
    // their enumerations.
    rt::def_class(m, "ThermalLoad", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object distribution = enumeration(c, "Distribution", {{"CONSTANT", 0}, {"LINEAR", 1}});
        py::object cdef = cdef_enum(c, Along::Beam);
        py::object origin = origin_enum(c, Along::Beam);
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("beam", beam),
                  param("distribution", distribution), param("delta", b.float_), param("left_delta", b.float_),
                  param("right_delta", b.float_), param("top_delta", b.float_), param("bottom_delta", b.float_),
                  param("position_start", b.float_), param("position_end", b.float_), param("c_def", cdef),
                  param("origin", origin)},
                 keeping<init_object<ThermalLoadInit>>({{"_load_case"_n, ThermalLoadInit::load_case},
                             {"_beam"_n, ThermalLoadInit::beam},
                             {"distribution"_n, ThermalLoadInit::distribution},
                             {"delta"_n, ThermalLoadInit::delta},
                             {"left_delta"_n, ThermalLoadInit::left_delta},
                             {"right_delta"_n, ThermalLoadInit::right_delta},
                             {"top_delta"_n, ThermalLoadInit::top_delta},
                             {"bottom_delta"_n, ThermalLoadInit::bottom_delta},
                             {"c_def"_n, ThermalLoadInit::c_def},
                             {"position_start"_n, ThermalLoadInit::position_start},
                             {"position_end"_n, ThermalLoadInit::position_end},
                             {"origin"_n, ThermalLoadInit::origin}}))
            .doc(factory("create_thermal_load").c_str());
        reader(c, "beam", "_beam"_n, beam);
        reader(c, "load_case", "_load_case"_n, load_case);
        properties(c, thermal_load_properties);
    });

    // delta, top_delta and bottom_delta default to None so that thermal_surface_init can decide
    // the distribution from which of them are given.
    rt::def_class(m, "ThermalSurfaceLoad", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object distribution = enumeration(c, "Distribution", {{"CONSTANT", 0}, {"LINEAR", 1}});
        // These assignments fill the shared handles that thermal_surface_init reads.
        thermal_constant = constant(distribution, "CONSTANT"_n);
        thermal_linear = constant(distribution, "LINEAR"_n);
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("plane", plane),
                  param("delta", b.float_, none_), param("top_delta", b.float_, none_),
                  param("bottom_delta", b.float_, none_)},
                 thermal_surface_init)
            .doc(factory("create_thermal_surface_load").c_str());
        properties(c, thermal_surface_properties);
    });
}

}  // namespace brivet::scia
