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

// Where a failed load points its traceback entry.
constexpr const char* kSource = "src/brivet/external/scia/object/module.cpp";

void define_module(rt::Module& m, int& line) {
    line = __LINE__; m.from_import("abc", {"ABC", "abstractmethod"});
    line = __LINE__; m.from_import("enum", {"Enum"});
    line = __LINE__; m.from_import("typing", {"Dict", "Tuple", "List", "Union", "Any", "Optional", "Sequence"});
    line = __LINE__; m.all({"ArbitraryProfile", "ArbitraryProfileSpan", "AveragingStrip", "Beam",
                            "CircularComposedCrossSection", "CircularCrossSection", "CircularHollowCrossSection",
                            "ComposedCrossSection", "Concrete", "CrossLink", "CrossSection", "FreeLineLoad",
                            "FreeLoad", "FreePointLoad", "FreeSurfaceLoad", "GeneralCrossSection",
                            "GeneralCrossSectionElement", "HingeOnBeam", "HingeOnPlane", "IntegrationStrip",
                            "InternalEdge", "Layer", "LibraryCrossSection", "LineForceSurface", "LineLoad",
                            "LineMomentOnBeam", "LineMomentOnPlane", "LineSupport", "LineSupportLine",
                            "LineSupportSurface", "LoadCase", "LoadCombination", "LoadGroup", "Material", "MeshSetup",
                            "Node", "NonLinearFunction", "NonLinearLoadCombination", "NumericalCrossSection",
                            "OpenSlab", "Orthotropy", "PermanentLoadCase", "Plane", "PointLoad", "PointLoadNode",
                            "PointMomentNode", "PointSupport", "PointSupportLine", "ProjectData",
                            "RectangularCrossSection", "ResultClass", "RigidArm", "SciaObject", "SectionOnBeam",
                            "SectionOnPlane", "Selection", "SolverSetup", "Subsoil", "SurfaceLoad",
                            "SurfaceSupportSurface", "ThermalLoad", "ThermalSurfaceLoad", "VariableLoadCase"});
    // The built-ins and imports the class statements use: a failure here
    // belongs to the module as a whole.
    line = 1; prepare_shared(m);

    line = __LINE__; define_scia_object(m);
    line = __LINE__; define_materials(m);
    line = __LINE__; define_cross_sections(m);
    line = __LINE__; define_members(m);
    line = __LINE__; define_planes(m);
    line = __LINE__; define_line_supports(m);
    line = __LINE__; define_plane_attachments(m);
    line = __LINE__; define_point_supports(m);
    line = __LINE__; define_section_on_beam(m);
    line = __LINE__; define_load_cases(m);
    line = __LINE__; define_combinations(m);
    line = __LINE__; define_strips(m);
    line = __LINE__; define_setup(m);
    line = __LINE__; define_free_loads(m);
    line = __LINE__; define_line_loads(m);
    line = __LINE__; define_point_loads(m);
    line = __LINE__; define_surface_loads(m);
}

void load(rt::Module& m) {
    int line = 1;
    try {
        define_module(m, line);
    } BRIVET_CATCH_ALL {
        // The error keeps its own frames; the load adds its entry on top.
        rt::translate_exception();
        rt::add_traceback_entry("init brivet.external.scia.object", kSource, line);
        rt::throw_current();
    }
}

}  // namespace

}  // namespace brivet::scia

BRIVET_MODULE(object, "brivet.external.scia.object", brivet::scia::load)
