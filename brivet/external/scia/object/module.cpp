// brivet.external.scia.object: the model objects from which the SCIA model
// factory assembles a structural model for SCIA Engineer (materials,
// cross-sections, nodes, beams, planes, supports, hinges, loads, load cases,
// combinations, result definitions and analysis settings). Each object
// checks its arguments when it is made and writes itself as a nested
// dictionary through _serialize.
//
// The load: the imports from abc, enum and typing, __all__, then the 63
// classes in one fixed order (see definitions.hpp). The module imports
// nothing of the package.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

void body(rt::Module& m) {
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("enum", {"Enum"});
    m.from_import("typing", {"Dict", "Tuple", "List", "Union", "Any", "Optional", "Sequence"});
    m.all({"ArbitraryProfile", "ArbitraryProfileSpan", "AveragingStrip", "Beam", "CircularComposedCrossSection",
           "CircularCrossSection", "CircularHollowCrossSection", "ComposedCrossSection", "Concrete", "CrossLink",
           "CrossSection", "FreeLineLoad", "FreeLoad", "FreePointLoad", "FreeSurfaceLoad", "GeneralCrossSection",
           "GeneralCrossSectionElement", "HingeOnBeam", "HingeOnPlane", "IntegrationStrip", "InternalEdge", "Layer",
           "LibraryCrossSection", "LineForceSurface", "LineLoad", "LineMomentOnBeam", "LineMomentOnPlane",
           "LineSupport", "LineSupportLine", "LineSupportSurface", "LoadCase", "LoadCombination", "LoadGroup",
           "Material", "MeshSetup", "Node", "NonLinearFunction", "NonLinearLoadCombination", "NumericalCrossSection",
           "OpenSlab", "Orthotropy", "PermanentLoadCase", "Plane", "PointLoad", "PointLoadNode", "PointMomentNode",
           "PointSupport", "PointSupportLine", "ProjectData", "RectangularCrossSection", "ResultClass", "RigidArm",
           "SciaObject", "SectionOnBeam", "SectionOnPlane", "Selection", "SolverSetup", "Subsoil", "SurfaceLoad",
           "SurfaceSupportSurface", "ThermalLoad", "ThermalSurfaceLoad", "VariableLoadCase"});
    init_shared(m);

    define_scia_object(m);
    define_materials(m);
    define_cross_sections(m);
    define_members(m);
    define_planes(m);
    define_line_supports(m);
    define_plane_attachments(m);
    define_point_supports(m);
    define_section_on_beam(m);
    define_load_cases(m);
    define_combinations(m);
    define_strips(m);
    define_setup(m);
    define_free_loads(m);
    define_line_loads(m);
    define_point_loads(m);
    define_surface_loads(m);
}

}  // namespace

}  // namespace brivet::scia

BRIVET_MODULE(object, "brivet.external.scia.object", brivet::scia::body)
