// Shared by the sources of brivet.external.sorvane: what the load keeps for the
// bodies, the declaration helpers and the composition of messages.
#pragma once

#include "brivet/runtime.hpp"

#include <initializer_list>

namespace brivet::sorvane {

namespace py = pybind11;
namespace rt = brivet::rt;
using namespace brivet::rt::literals;

// Objects made or imported by the load. The module loads once per process, so
// they live as long as the process (deliberately never released).
struct State {
    PyObject* globals = nullptr;  // the module's namespace
    // The classes as the load made them: fast paths apply to instances of
    // exactly these classes only.
    PyObject* point = nullptr;
    PyObject* curve = nullptr;
    PyObject* pl_line = nullptr;
    PyObject* boundary = nullptr;
    PyObject* create_curve = nullptr;  // Model2D._create_curve as the load made it
    // The compiled patterns of the report parser, by their attribute names.
    PyObject* patterns[12] = {};
};
State& state();

// A constant kept for the life of the process (never released, so nothing
// is freed after the interpreter has gone).
inline py::handle keep(py::object value) { return value.release(); }

// ------------------------------------------------------------ declarations

// Numbers the checks and payloads use, made once while the module loads.
struct Numbers {
    py::handle int_0, int_3, int_5, int_500, int_1000, int_100000;
    py::handle float_0, float_0_001, float_40;
};
const Numbers& numbers();
void make_numbers();

// A property getter returning self.<name> (`name` a literal).
rt::Body stored(const char* name);

// ------------------------------------------------------------ messages

// One piece of a message: a literal, or a value in its ordinary text form (str()).
struct Piece {
    const char* literal = nullptr;
    py::handle value;
    Piece(const char* text) : literal(text) {}  // NOLINT: pieces read as one message
    Piece(py::handle v) : value(v) {}           // NOLINT
};
// The pieces joined into one Python text (values never pass through UTF-8).
py::str message(std::initializer_list<Piece> pieces);
// raise ModelError(message) with the module's ModelError as bound now.
[[noreturn]] void model_error(py::handle text);
[[noreturn]] void model_error(const char* text);

// ------------------------------------------------------------ small reads

// low <= value <= high, evaluated as Python evaluates the chained comparison.
bool between(py::handle low, py::handle value, py::handle high);
// value[index] for a Python sequence or mapping.
py::object at(py::handle value, Py_ssize_t index);
// dict(value): a new dict with the entries of a mapping (or of a sequence of
// pairs), with the errors dict() gives for anything else.
py::dict dict_copy(py::handle value);

// ------------------------------------------------------------ definitions

// One function per group of class statements, in the order the load runs them.
void define_analysis(rt::Module& m);      // SorvaneAnalysis                           analysis.cpp
void define_enumerations(rt::Module& m);  // CalculationModel ... DrainGrid            enumerations.cpp
void define_simple_mode(rt::Module& m);   // DrainageSimpleMode                        drains.cpp
void define_metadata(rt::Module& m);      // Metadata                                  metadata.cpp
void define_material(rt::Module& m);      // _Material                                 materials.cpp
void define_primitives(rt::Module& m);    // _Point ... _Vertical                      primitives.cpp
void define_vertical_drain(rt::Module& m);  // VerticalDrain                           drains.cpp
void define_geometry_1d(rt::Module& m);   // _Geometry1D                               geometry_1d.cpp
void define_loads(rt::Module& m);         // _Load ... _UniformLoad                    loads.cpp
void define_model(rt::Module& m);         // _Model                                    model.cpp
void define_model_1d(rt::Module& m);      // Model1D                                   model_1d.cpp
void define_model_2d(rt::Module& m);      // Model2D                                   model_2d.cpp
void define_parser(rt::Module& m);        // OutputFileParser                          parser.cpp

// create_material of _Model (its 106 soil parameters live beside _Material).
void define_create_material(rt::ClassBody& c);
// The constructor parameters of _Model: the three positional ones, then the
// keyword-only ones, all of them or those named in `keywords`, in its order.
rt::Params model_parameters(rt::Module& m, std::initializer_list<const char*> keywords = {});
// The names of the parameters from `first` on, for passing them on by keyword.
py::handle keyword_names(const rt::Params& params, std::size_t first);
// super().__init__ in a model's constructor: the `positional` values by
// position, then every slot from `first_keyword` on by the `names`.
void init_model_base(const rt::Args& a, std::initializer_list<py::handle> positional, std::size_t first_keyword,
                     py::handle names);
// The checks, payload and drain bounds of Model2D                           model_2d_payload.cpp
void define_model_2d_payload(rt::Module& m, rt::ClassBody& c);

}  // namespace brivet::sorvane
