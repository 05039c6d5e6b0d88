// The definitions of brivet.views, one function per group, named in the order
// in which the module load makes them (module.cpp calls them in this order).
// Each group lives in the source file named beside it.
#pragma once

#include "views.hpp"

namespace brivet::views {

void define_data_content(rt::Module& m);          // DataItem, DataGroup                      data.cpp
void define_map_content(rt::Module& m);           // MapEntityLink ... MapLabel               maps.cpp
void define_label(rt::Module& m);                 // Label                                    labels.cpp
void define_table_content(rt::Module& m);         // TableCellValue, TableCell, TableHeader   table.cpp
void define_bases(rt::Module& m);                 // _SubResult, _ViewResult                  bases.cpp
void define_data_sub_result(rt::Module& m);       // _DataSubResult                           data.cpp
void define_document_sub_results(rt::Module& m);  // _GeometrySubResult ... _IFCSubResult     sub_results.cpp
void define_table_sub_result(rt::Module& m);      // _TableSubResult                          table.cpp
void define_containers(rt::Module& m);            // GeometryResult ... IFCAndDataResult      containers.cpp
void define_table_result(rt::Module& m);          // TableResult                              table.cpp
void define_summary(rt::Module& m);               // SummaryItem, Summary                     data.cpp
void define_views(rt::Module& m);                 // View and the seventeen decorators        decorators.cpp
void define_interaction_event(rt::Module& m);     // InteractionEvent                         decorators.cpp

}  // namespace brivet::views
