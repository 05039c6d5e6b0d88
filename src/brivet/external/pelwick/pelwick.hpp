// Declarations shared by the files of brivet.external.pelwick.
#pragma once

#include <initializer_list>
#include <string>

#include "brivet/runtime.hpp"

namespace brivet::pelwick {

namespace rt = brivet::rt;
using namespace brivet::rt::literals;
namespace py = pybind11;

// The classes, in the order the load creates them (see module.cpp), with the
// file that holds each group.
void define_analysis(rt::Module& m);             // PelwickAnalysis                              analysis.cpp
void define_enumerations(rt::Module& m);         // SoilType ... PileSlipLayer                   enums.cpp
void define_metadata(rt::Module& m);             // Metadata                                     options.cpp
void define_calculation_options(rt::Module& m);  // _CalculationOptions, Bearing-, TensionPiles-
                                                 // CalculationOptions                           options.cpp
void define_soil_records(rt::Module& m);         // _Material, _CPT, ProfileLayer, _Profile      records.cpp
void define_pile_shapes(rt::Module& m);          // _PileShape and its twelve shapes             shapes.cpp
void define_pile_type_configs(rt::Module& m);    // _PileTypeConfig, _Bearing-, _Tension-
                                                 // PileTypeConfig                               pile_types.cpp
void define_piles(rt::Module& m);                // _PileType, _Pile                             pile_types.cpp
void define_model_base(rt::Module& m);           // _Model (run by define_models)                model.cpp
void define_models(rt::Module& m);               // BearingPilesModel, TensionPilesModel         models.cpp
void define_parsers(rt::Module& m);              // OutputFileParser, _ParserV19 and the report
                                                 // parsers of versions 17 and 19                parsers.cpp

// Text joined from literal pieces and the str() of values; never through
// UTF-8, so app text passes through unchanged.
class Message {
public:
    Message& operator<<(const char* piece);
    Message& operator<<(py::handle value);  // str(value)
    py::str text() const;

private:
    py::list pieces_;
};

// Raises the module's ModelError with the message.
[[noreturn]] void model_error(const rt::Args& a, const Message& message);
[[noreturn]] void model_error(const rt::Args& a, const char* message);

// super(owner, self).<name>
py::object super_attr(const rt::Args& a, const char* name);

// The body of the abstract members: raise NotImplementedError("") (an empty
// message, unlike the bare error of rt::not_implemented; it reads
// no argument, so any parameter list may take it).
py::object empty_not_implemented(const rt::Args& a);

// A property getter returning self.<name> (`name` a literal).
rt::Body stored(const char* name);

}  // namespace brivet::pelwick
