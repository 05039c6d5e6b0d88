// brivet.external.zembra: a model for a structural finite-element program,
// held as the recorded calls of that program's API (each creation records one
// instruction at once), and ZembraAnalysis, which has the platform's worker
// build and analyse the model and returns its results and files.
//
// The load: imports, __all__, then the 41 classes in one fixed order
// (ZembraAnalysis first, Model last; see the define_* functions).
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

void load(rt::Module& m) {
    m.import("base64");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("typing", {"List", "Tuple", "Any", "Dict", "Optional", "Iterator", "Union"});
    m.from_import("enum", {"Enum", "auto"});
    m.from_import("io", {"BytesIO"});
    m.from_relative("external_program", {"ExternalProgram", "_JobContent", "_get_file_body"});
    m.from_import("brivet.core", {"File"});
    m.from_import("brivet.errors", {"ModelError"});
    m.all({"ZembraAnalysis", "CircleArc", "CrossSection", "CrossSectionInterface", "Domain", "DomainInterface", "Line",
           "LineInterface", "LineSupport", "LineSupportInterface", "Load", "LoadCase", "LoadCaseInterface",
           "LoadCombination", "LoadCombinationInterface", "LoadInterface", "Material", "MaterialInterface", "Member",
           "Model", "Node", "NodeInterface", "NodeSupport", "NodeSupportInterface", "Object", "Reference",
           "ReferenceInterface", "ResultInterface", "Section", "SectionInterface"});
    prepare_values(m);
    prepare_annotations(m);

    define_analysis(m);
    define_primitives(m);
    define_objects(m);
    define_geometry_interfaces(m);
    define_member_interfaces(m);
    define_load_interfaces(m);
    define_model(m);
}

}  // namespace

}  // namespace brivet::zembra

BRIVET_MODULE(zembra, "brivet.external.zembra", brivet::zembra::load)
