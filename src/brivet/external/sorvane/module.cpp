// brivet.external.sorvane: the D-Odovireruz settlement program: the 1D and 2D
// models that obtain their input file from the platform's template service,
// the analysis on the platform's worker and the reader of its .sld report.
//
// The load: imports, __all__, then every class in one fixed order (see
// state.hpp); defaults and annotations are made as each class is created.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

void import_from_package(rt::Module& m, const char* name, std::initializer_list<const char*> names, int level) {
    std::vector<py::object> values = rt::import_from(m.globals(), name, names, level);
    std::size_t i = 0;
    for (const char* n : names) m.set(n, values[i++]);
}

void load(rt::Module& m) {
    state().globals = m.ns().ptr();

    m.import("base64");
    m.import("re");
    m.from_import("abc", {"ABCMeta", "abstractmethod"});
    m.from_import("collections", {"OrderedDict"});
    m.from_import("datetime", {"datetime"});
    m.from_import("enum", {"Enum"});
    m.from_import("io", {"BytesIO", "StringIO"});
    m.from_import("typing", {"Union", "List", "Dict", "Tuple", "Any", "Optional", "cast"});
    import_from_package(m, "errors", {"ModelError", "ParsingError", "InternalError"}, 2);
    import_from_package(m, "core", {"_post_on_addon_endpoint", "Color", "File"}, 2);
    import_from_package(m, "external_program",
                        {"ExternalProgram", "_JobContent", "_dseries_exception_map", "_get_dseries_file_body"}, 1);

    m.all({"CalculationModel", "ConsolidationModel", "SorvaneAnalysis", "DrainGrid", "DrainType",
           "DrainageSimpleMode", "Metadata", "Model1D", "Model2D", "OutputFileParser", "VerticalDrain"});

    make_numbers();

    define_analysis(m);
    define_enumerations(m);
    define_simple_mode(m);
    define_metadata(m);
    define_material(m);
    define_primitives(m);
    define_vertical_drain(m);
    define_geometry_1d(m);
    define_loads(m);
    define_model(m);
    define_model_1d(m);
    define_model_2d(m);
    define_parser(m);
}

}  // namespace

}  // namespace brivet::sorvane

BRIVET_MODULE(sorvane, "brivet.external.sorvane", brivet::sorvane::load)
