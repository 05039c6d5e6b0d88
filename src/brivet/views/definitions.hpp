// The definitions of brivet.views, one function per group, in the order in
// which the module load makes them (module.cpp calls them in this order).
//
// The class map: each class and the file that holds it.
//   DataStatus                                               module.cpp
//   DataItem, DataGroup, _DataSubResult, SummaryItem, Summary data.cpp
//   MapEntityLink, MapFeature, MapPoint, MapPolyline,        maps.cpp
//     MapLine, MapPolygon, MapLegend, MapLabel
//   Label                                                    labels.cpp
//   TableCellValue (an alias), TableCell, TableHeader        table_cells.cpp
//   _SubResult, _ViewResult                                  bases.cpp
//   _GeometrySubResult, _ImageSubResult, _GeoJSONSubResult,  sub_results.cpp
//     _WebSubResult, _PlotlySubResult, _PDFSubResult,
//     _IFCSubResult
//   _TableSubResult                                          table_sub_result.cpp
//   GeometryResult, GeometryAndDataResult, DataResult,       containers.cpp
//     ImageResult, ImageAndDataResult, GeoJSONResult,
//     GeoJSONAndDataResult, MapResult, MapAndDataResult,
//     WebResult, WebAndDataResult, PlotlyResult,
//     PlotlyAndDataResult, PDFResult, IFCResult,
//     IFCAndDataResult
//   TableResult                                              table_result.cpp
//   View and its view decorators (GeometryView ... TableView) decorators.cpp
//   InteractionEvent                                         decorators.cpp
#pragma once

#include "views.hpp"

namespace brivet::views {

void define_data_content(rt::Module& m);          // DataItem, DataGroup
void define_map_content(rt::Module& m);           // MapEntityLink ... MapLabel
void define_label(rt::Module& m);                 // Label
void define_table_content(rt::Module& m);         // TableCellValue, TableCell, TableHeader
void define_bases(rt::Module& m);                 // _SubResult, _ViewResult
void define_data_sub_result(rt::Module& m);       // _DataSubResult
void define_document_sub_results(rt::Module& m);  // _GeometrySubResult ... _IFCSubResult
void define_table_sub_result(rt::Module& m);      // _TableSubResult
void define_containers(rt::Module& m);            // GeometryResult ... IFCAndDataResult
void define_table_result(rt::Module& m);          // TableResult
void define_summary(rt::Module& m);               // SummaryItem, Summary
void define_views(rt::Module& m);                 // View and the seventeen decorators
void define_interaction_event(rt::Module& m);     // InteractionEvent

}  // namespace brivet::views
