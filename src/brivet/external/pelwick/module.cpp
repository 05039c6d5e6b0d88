// brivet.external.pelwick: the bearing-pile and tension-pile models of the
// outside pile-foundation program, their input file from the platform's
// template service, the worker analysis that runs the program, and the
// parsers of its `.fod` reports.
//
// The load: imports, pandas (its warnings silenced), __all__, then every
// enumeration, naming table and class in one fixed order.
#include "pelwick.hpp"

namespace brivet::pelwick {

namespace {

void load(rt::Module& m) {
    for (const char* name : {"json", "re", "shlex", "warnings"}) m.import(name);
    m.from_import("abc", {"ABCMeta", "abstractmethod"});
    m.from_import("datetime", {"datetime"});
    m.from_import("enum", {"Enum"});
    m.from_import("io", {"BytesIO", "StringIO"});
    m.from_import("typing", {"Dict", "Any", "List", "Tuple", "Union", "Type", "Optional", "cast", "TextIO"});
    m.from_import("brivet.external.external_program",
                  {"ExternalProgram", "_dseries_exception_map", "_get_dseries_file_body"});
    m.from_import("brivet.core", {"_post_on_addon_endpoint", "File", "Color"});
    m.from_import("brivet.tollan", {"API"});
    m.from_import("brivet.errors", {"ModelError", "ParsingError", "InternalError"});
    m.from_import("brivet.geo", {"GEFData"});
    rt::with_warnings_ignored([&] { m.import("pandas", "pd"); });

    m.all({"BearingPilesCalculationOptions", "BearingPilesModel", "CPTRule", "CalculationType",
           "ConstructionSequence", "PelwickAnalysis", "DrivenBasePile", "HShapedPile", "HollowOpenPile", "HollowPile",
           "LostTipPile", "MaxConeResistType", "Metadata", "OutputFileParser", "PileLoadSettlementCurve",
           "PileMaterial", "PileSlipLayer", "PileType", "PileTypeClayLoamPeat", "ProfileLayer", "RectEnlPile",
           "RectPile", "RoundEnlPile", "RoundPile", "SectionPile", "SoilType", "TaperPile",
           "TensionPilesCalculationOptions", "TensionPilesModel", "UserPile"});

    define_analysis(m);
    define_enumerations(m);
    define_metadata(m);
    define_calculation_options(m);
    define_soil_records(m);
    define_pile_shapes(m);
    define_pile_type_configs(m);
    define_piles(m);
    define_models(m);
    define_parsers(m);
}

}  // namespace

}  // namespace brivet::pelwick

BRIVET_MODULE(pelwick, "brivet.external.pelwick", brivet::pelwick::load)
