// Shared by the sources of brivet.external.ferrolo.ferrolo: small checked
// helpers, the declaration helpers and the class groups in load order.
#pragma once

#include "brivet/runtime.hpp"

#include <initializer_list>

namespace brivet::ferrolo {

namespace py = pybind11;
namespace rt = brivet::rt;
using namespace brivet::rt::literals;

// a * b as Python computes it.
py::object multiply(py::handle a, py::handle b);
// callable(*slots[first:end], **keywords) for the bound arguments of a body.
py::object call_slots(py::handle callable, const rt::Args& a, std::size_t first, std::size_t end,
                      py::handle keywords = {});
// raise `type(message)` from `cause`, with the cause also as the context, as
// `raise ... from` sets them in an except clause (rt::raise_from sets the cause only).
[[noreturn]] void raise_with_cause(py::handle type, py::handle message, py::handle cause);
// Whether `except cls:` catches `error`; `cls` comes from a module global that
// app code may have rebound, and anything but an exception class (or a tuple
// of them) raises TypeError there, as the except clause does.
bool catches(py::handle cls, const py::error_already_set& error);

// An optional text parameter: `name=None`, annotated and checked as str.
rt::Param optional_text(const char* name);

// The parameters of the concrete and reinforcement operations after `self`:
// `base_material` and `name`, then the material's values, keyword-only when
// `keyword_only` (those of the open model) and positional-or-keyword otherwise.
rt::Params concrete_parameters(rt::Module& m, bool keyword_only);
rt::Params reinforcement_parameters(rt::Module& m, bool keyword_only);
// The parameters of the member-data operations after `self`: the member, its
// type and slab type, then the optional values (keyword-only when `keyword_only`).
rt::Params member_data_parameters(rt::Module& m, bool keyword_only);

// The operations that _Model defines and OpenModel repeats under the public
// name with the same parameters (OpenModel forwards its arguments in order).
BRIVET_SLOTS(CreateConcrete, self, base_material, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
             thermal_expansion, thermal_conductivity, is_default, order_in_code, thermal_state, fck_28,
             stone_diameter, cement_class, aggregate_type, diagram_type, silica_fume, plain_concrete_diagram,
             dep_params);
BRIVET_SLOTS(CreateReinforcement, self, base_material, name, e_modulus, g_modulus, poisson, unit_mass,
             specific_heat, thermal_expansion, thermal_conductivity, is_default, order_in_code, thermal_state,
             bar_surface, fyk, ftk_by_fyk, epsuk, ftk, class__, type__, fabrication, diagram_type);
BRIVET_SLOTS(CreateComponent, self, name);
BRIVET_SLOTS(CreateParameter, self, cross_section_type, material, name, parameters);
BRIVET_SLOTS(CreateReinforced, self, cross_section, name);
BRIVET_SLOTS(CreateCheckMember, self, name);
BRIVET_SLOTS(AddCheckSection, self, check_member, reinf_section, description);
BRIVET_SLOTS(AddMemberData, self, member, member_type, two_way_slab_type, calculation_setup, coeff_kx_for_wmax,
             exposure_class_data, creep_coefficient, relative_humidity);

// __init__ of a model face (OpenModel, Model): keyword-only project data and
// code settings, handed on to _Model.__init__.
void define_face_init(rt::ClassBody& c, rt::Module& m, const char* doc);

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
