// Shared by the sources of brivet.external.ferrolo.ferrolo: small checked
// helpers, the declaration helpers and the class groups in load order.
#pragma once

#include "brivet/runtime.hpp"

#include <initializer_list>

namespace brivet::ferrolo {

namespace py = pybind11;
namespace rt = brivet::rt;

// a * b as Python computes it.
py::object multiply(py::handle a, py::handle b);
// callable(*slots[first:first + count], **keywords) for the bound arguments of a body.
py::object call_slots(py::handle callable, const rt::Args& a, std::size_t first, std::size_t count,
                      py::handle keywords = {});
// raise `type(message)` from `cause` (the cause also as the context, as `raise ... from` sets them).
[[noreturn]] void raise_with_cause(py::handle type, py::handle message, py::handle cause);
// Whether `except cls:` catches `error`; `cls` comes from a module global that
// app code may have rebound, and anything but an exception class (or a tuple
// of them) raises TypeError there, as the except clause does.
bool catches(py::handle cls, const py::error_already_set& error);

// The parameters of the concrete and reinforcement operations after `self`:
// `base_material` and `name`, then the material's values, keyword-only when
// `keyword_only` (those of the open model) and positional-or-keyword otherwise.
rt::Params concrete_parameters(rt::Module& m, bool keyword_only);
rt::Params reinforcement_parameters(rt::Module& m, bool keyword_only);

// The class groups, in the order the load creates them.
void define_analysis(rt::Module& m);    // FerroloAnalysis                                analysis.cpp
void define_model(rt::Module& m);       // _Model, _EnumEncoder                           model.cpp
void define_open_model(rt::Module& m);  // OpenModel                                      open_model.cpp
void define_prototypes(rt::Module& m);  // _SectionPrototype ... _SectionPrototype2D      prototypes.cpp
void define_members(rt::Module& m);     // Member, Beam, CompressionMember, OneWaySlab    members.cpp
void define_simple_model(rt::Module& m);  // Model                                        simple_model.cpp
void define_readers(rt::Module& m);     // RcsOutputFileParser, OutputFileParser          readers.cpp

// The members of RcsOutputFileParser.SectionResult.                             section_results.cpp
void define_section_result(rt::Module& m, rt::ClassBody& c);

}  // namespace brivet::ferrolo
