// The class statements of brivet.external.scia.object, one function per
// group, named in the order in which the module load runs them (module.cpp
// calls them in this order). Each group lives in the file named beside it.
#pragma once

#include "support.hpp"

namespace brivet::scia {

void define_scia_object(rt::Module& m);        // SciaObject                                   base.cpp
void define_materials(rt::Module& m);          // Layer ... Selection                           materials.cpp
void define_cross_sections(rt::Module& m);     // CrossSection ... GeneralCrossSection          cross_sections.cpp
void define_members(rt::Module& m);            // Node, Beam, CrossLink, profiles, HingeOnBeam  members.cpp
void define_planes(rt::Module& m);             // HingeOnPlane, Plane                           planes.cpp
void define_line_supports(rt::Module& m);      // LineSupport, LineSupportLine, LineSupportSurface  supports.cpp
void define_plane_attachments(rt::Module& m);  // SurfaceSupportSurface, OpenSlab, InternalEdge planes.cpp
void define_point_supports(rt::Module& m);     // PointSupport, PointSupportLine, RigidArm      supports.cpp
void define_section_on_beam(rt::Module& m);    // SectionOnBeam                                 results.cpp
void define_load_cases(rt::Module& m);         // LoadGroup, LoadCase, Permanent/VariableLoadCase  load_cases.cpp
void define_combinations(rt::Module& m);       // LoadCombination, NonLinearLoadCombination, ResultClass  load_cases.cpp
void define_strips(rt::Module& m);             // IntegrationStrip, AveragingStrip, SectionOnPlane  results.cpp
void define_setup(rt::Module& m);              // ProjectData, MeshSetup, SolverSetup, Concrete setup.cpp
void define_free_loads(rt::Module& m);         // FreeLoad ... FreeSurfaceLoad                  free_loads.cpp
void define_line_loads(rt::Module& m);         // LineLoad ... LineForceSurface                 line_loads.cpp
void define_point_loads(rt::Module& m);        // PointLoadNode, PointLoad, PointMomentNode     point_loads.cpp
void define_surface_loads(rt::Module& m);      // SurfaceLoad, ThermalLoad, ThermalSurfaceLoad  surface_loads.cpp

// The constructors that subclasses run through super().__init__, with the
// parameters of each after self.
extern BaseInit scia_object_init;    // (object_id, name)
extern BaseInit cross_section_init;  // (object_id, name, material)
extern BaseInit composed_init;       // (object_id, name, material, material_2)
extern BaseInit line_support_init;   // (object_id, name, x, stiffness_x, function_x, ... rz ..., c_sys, c_def,
                                     //  position_x1, position_x2, origin)
extern BaseInit load_case_init;      // (object_id, name, description, action_type, load_group)
extern BaseInit free_load_init;      // (object_id, name, load_case, direction, select, validity, load_type, c_sys)

// super().__init__(object_id, name) to SciaObject, from a constructor of the
// slot list `L`.
template <class L>
void init_object(rt::Slots<L> a) {
    init_base(a.self(), owner_of(a), scia_object_init, {a[L::object_id], a[L::name]});
}

// No constructor of a base class to run (classes outside the SciaObject tree).
template <class L>
void no_base(rt::Slots<L>) {}

// The slot list of a constructor step (only named in decltype).
template <class L>
L slots_of(void (*)(rt::Slots<L>));

// The body of an __init__ that runs `Base` (init_object<L>: SciaObject's
// constructor; no_base<L>, or the base step of a family) and then keeps each
// argument in its attribute, in the order given: self.<attr> = <argument in
// slot>. The slot list `L` of the base step names the parameters. With
// init_object or no_base the attributes are stored at once where the class
// allows it (see Stored).
template <auto Base, class L = decltype(slots_of(Base))>
rt::Body keeping(std::initializer_list<std::pair<py::handle, typename L::Slot>> kept) {
    constexpr bool tree = [] {
        if constexpr (requires { L::object_id, L::name; }) return Base == &init_object<L>;
        else return false;
    }();
    // The attribute names are interned strings that live as long as the process.
    std::vector<std::pair<py::handle, typename L::Slot>> table(kept);
    Stored* stored = nullptr;  // held for the process, like the class
    if constexpr (tree || Base == &no_base<L>) {
        std::vector<py::handle> names;
        if constexpr (tree) names = {"_object_id"_n, "_name"_n};
        for (const auto& [attr, slot] : table) names.push_back(attr);
        stored = new Stored(std::move(names), tree);
    }
    return [table = std::move(table), stored](rt::Slots<L> a) {
        py::handle self = a.self();
        if (stored && stored->ready(self, owner_of(a))) {
            if (!tree || base_is_next(self, owner_of(a), scia_object_init)) {
                PyObject* values[Stored::kMost];
                std::size_t count = 0;
                if constexpr (tree) {
                    values[count++] = Py_NewRef(a[L::object_id].ptr());
                    values[count++] = Py_NewRef(a[L::name].ptr());
                }
                for (const auto& [attr, slot] : table) values[count++] = Py_NewRef(a[slot].ptr());
                if (stored->fill(self, values)) return py::none();
                for (std::size_t i = 0; i < count; ++i) Py_DECREF(values[i]);
            }
        }
        Base(a);
        for (const auto& [attr, slot] : table) rt::setattr(self, attr, a[slot]);
        return py::none();
    };
}

}  // namespace brivet::scia
