// brivet.views: the view decorators of controller methods, the view results
// they return with their sub-results, and the content those carry (data
// groups, summaries, tables, map features, 3D labels).
//
// The load: imports, pandas when it can be imported, __all__ and DataStatus,
// then every class in one fixed order (see definitions.hpp).
#include "definitions.hpp"

namespace brivet::views {

namespace {

// Binds `as` to the result of `import_step`, or to None when it raises
// ImportError (of any subclass); other errors fail the load.
template <typename Step>
void import_or_none(rt::Module& m, const char* as, Step import_step) {
    if (!rt::suppress({PyExc_ImportError}, import_step)) m.set(as, py::none());
}

void load(rt::Module& m) {
    for (const char* name : {"base64", "hashlib", "json", "re", "warnings", "os", "datetime", "copy"}) m.import(name);
    m.import("filetype");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("collections", {"OrderedDict"});
    m.from_import("enum", {"Enum"});
    m.from_import("inspect", {"signature"});
    m.from_import("io", {"BytesIO", "StringIO"});
    m.from_import("typing",
                  {"Any", "Callable", "Tuple", "Dict", "List", "Optional", "Type", "Union", "Sequence", "Literal"});
    m.from_relative("tollan", {"API", "FileResource", "_API"});
    m.from_relative("core", {"Color", "File", "_Result"});
    m.from_relative("errors", {"ViewError", "SummaryError"});
    m.from_relative("geometry", {"Point", "TransformableObject", "GeoPoint", "GeoPolygon", "GeoPolyline", "_GLTF"});
    // pandas is optional; the two attempts are independent.
    import_or_none(m, "pd", [&] { m.import("pandas", "pd"); });
    import_or_none(m, "Styler", [&] { m.from_import("pandas.io.formats.style", {"Styler"}); });

    m.all({"DataGroup",        "DataItem",
           "DataResult",       "DataStatus",
           "DataView",         "GeoJSONAndDataResult",
           "GeoJSONAndDataView", "GeoJSONResult",
           "GeoJSONView",      "GeometryAndDataResult",
           "GeometryAndDataView", "GeometryResult",
           "GeometryView",     "IFCAndDataResult",
           "IFCAndDataView",   "IFCResult",
           "IFCView",          "ImageAndDataResult",
           "ImageAndDataView", "ImageResult",
           "ImageView",        "InteractionEvent",
           "Label",            "MapAndDataResult",
           "MapAndDataView",   "MapEntityLink",
           "MapFeature",       "MapLabel",
           "MapLegend",        "MapLine",
           "MapPoint",         "MapPolygon",
           "MapPolyline",      "MapResult",
           "MapView",          "PDFResult",
           "PDFView",          "PlotlyAndDataResult",
           "PlotlyAndDataView", "PlotlyResult",
           "PlotlyView",       "Summary",
           "SummaryItem",      "TableCell",
           "TableHeader",      "TableResult",
           "TableView",        "WebAndDataResult",
           "WebAndDataView",   "WebResult",
           "WebView"});

    rt::def_class(m, "DataStatus", {m.get("Enum")}, "Enumeration of statuses to annotate a DataItem.",
                  [](rt::ClassBody& c) {
                      c.attr("INFO", py::str("info"));
                      c.attr("SUCCESS", py::str("success"));
                      c.attr("WARNING", py::str("warning"));
                      c.attr("ERROR", py::str("error"));
                  });

    define_data_content(m);
    define_map_content(m);
    define_label(m);
    define_table_content(m);
    define_bases(m);
    define_data_sub_result(m);
    define_document_sub_results(m);
    define_table_sub_result(m);
    define_containers(m);
    define_table_result(m);
    define_summary(m);
    define_views(m);
    define_interaction_event(m);
}

}  // namespace

}  // namespace brivet::views

BRIVET_MODULE(views, "brivet.views", brivet::views::load)
