// Shared by the sources of brivet.external.zembra: the classes and values the
// load made, the annotations, and the helpers with which every creation
// records its instruction.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "brivet/runtime.hpp"

namespace brivet::zembra {

namespace py = pybind11;
namespace rt = brivet::rt;
using namespace brivet::rt::literals;

// ------------------------------------------------------------ load state

// Classes and enumeration members made by the load, read by the bodies. The
// module loads once per process, so these live as long as the process
// (deliberately never released).
struct Refs {
    PyObject* globals = nullptr;  // the module's namespace, where errors are looked up when raised
    PyObject* instruction_list = nullptr;  // _InstructionList
    PyObject* reference_point = nullptr;
    PyObject* reference_vector = nullptr;
    PyObject* reference_axis = nullptr;
    PyObject* reference_plane = nullptr;
    PyObject* reference_angle = nullptr;
    PyObject* reference_data = nullptr;
    PyObject* material = nullptr;
    PyObject* node = nullptr;
    PyObject* cross_section = nullptr;
    PyObject* line = nullptr;
    PyObject* member = nullptr;
    PyObject* domain = nullptr;
    PyObject* node_support = nullptr;
    PyObject* line_support = nullptr;
    PyObject* load_case = nullptr;
    PyObject* load = nullptr;
    PyObject* load_combination = nullptr;
    PyObject* section = nullptr;
    PyObject* beam = nullptr;  // Member._Type.BEAM
    PyObject* rib = nullptr;   // Member._Type.RIB
    // Values the bodies share, made at load (never in a body: a function-local
    // static made there could start the collector while its guard is held).
    PyObject* zero = nullptr;          // 0.0
    PyObject* zero_point = nullptr;    // {"x": 0.0, "y": 0.0, "z": 0.0}, copied for each use
    PyObject* no_arguments = nullptr;  // ()
};
Refs& refs();
// A kept object as an owned reference (declarations take objects).
inline py::object held(PyObject* kept) { return py::reinterpret_borrow<py::object>(kept); }

// Keeps a load-time object for the life of the process.
PyObject* keep(py::handle value);
// The module's namespace and the shared values of Refs, kept at load.
void prepare_values(rt::Module& m);

// The module's own annotations used by many declarations, made once while the
// module loads (the built-in types come from rt::builtins()).
struct Annotations {
    py::object any;     // Any
    py::object triple;  // Tuple[float, float, float]
};
const Annotations& annotations();
void prepare_annotations(rt::Module& m);

// An enumeration nested in a class body: members with their values in order
// (a repeated value makes an alias of the earlier member).
py::object def_enum(rt::ClassBody& c, const char* name, const char* doc,
                    std::initializer_list<rt::EnumMember> members);
// The four container operations of a creation interface over `_objects`,
// annotated with the interface's own element class.
void define_container(rt::ClassBody& c, const py::object& element);

// A property getter that returns self.<attribute>.
rt::Body getter_of(const char* attribute);

// The class documentation of model objects and of creation interfaces.
extern const char* const kObjectDoc;
// The parameters shared by a domain's own meshing and eccentricity and the
// domain interface's.
extern const char* const kMeshParametersDoc;
extern const char* const kEccentricityParametersDoc;
std::string interface_doc(const char* property);

// ------------------------------------------------------------ values

// Names (or keys) with their values, in order.
using Pairs = std::initializer_list<std::pair<py::handle, py::handle>>;

// {key: value, ...} in the order given.
py::object record(Pairs items);
// 0.0 (one shared object, as a constant of a Python body is).
py::handle zero_float();
// value[index], with the errors the subscript raises (IndexError, TypeError).
py::object item(py::handle value, Py_ssize_t index);
// value.id / value.value.
py::object id_of(py::handle value);
py::object value_of(py::handle member);
// [o.id for o in objects]
py::list ids_of(py::handle objects);
// The point record {"x", "y", "z"} of three values converted to floats.
py::object point_record(py::handle x, py::handle y, py::handle z);
// The point record of items 0, 1 and 2 of a triple (all three read first).
py::object triple_record(py::handle triple);
// The point record of (0.0, 0.0, 0.0), a new dict each time.
py::object zero_point();

// ------------------------------------------------------------ recording

// self.<name> of an interface.
py::object instructions_of(py::handle interface);
py::object objects_of(py::handle interface);
// list(lines._members.values()): the members of a line interface, in the order they were defined.
py::object members_of(py::handle lines);
// Appends the instruction (name, parameters) to an instruction list.
void add_function(py::handle instructions, py::handle name, py::handle parameters);
void add_property(py::handle instructions, py::handle name, py::handle value);
// {"Functions": ..., "Properties": ...} of an instruction list.
py::object serialize_instructions(py::handle instructions);
// The id rule: the number of objects an interface holds, plus one.
py::object next_id(py::handle objects);
// An instance of one of the module's classes with its attributes set (those
// of `attributes`, then those of `more`), made without running its
// constructor (the interfaces make their own objects).
py::object new_object(PyObject* cls, Pairs attributes, Pairs more = {});
// The name of a named creation: `name` when it is non-empty, else the id as
// decimal text; ModelError "<kind prefix><name>' already exists" when an
// object of `objects` carries it already.
py::object unique_name(py::handle objects, py::handle name, py::handle id, const char* taken_prefix);
// The steps every creation ends with: the instruction (function, parameters)
// is recorded, then the object of `cls` with the next id and the given
// attributes is made, listed and returned.
py::object create_counted(py::handle interface, py::handle function, py::handle parameters, PyObject* cls,
                          Pairs attributes = {});
// A named creation: id and name first (ModelError when the name is taken,
// before anything is read or recorded), then the parameters made with the
// chosen name, the instruction and an object of `cls` with `_id` and `_name`.
py::object create_named(py::handle interface, py::handle name, const char* taken_prefix, py::handle function,
                        const std::function<py::object(py::handle name)>& parameters, PyObject* cls,
                        Pairs attributes = {});
// raise ModelError(message), with ModelError looked up in the module when raised.
[[noreturn]] void model_error(py::handle message);
[[noreturn]] void model_error(const char* message);

// ------------------------------------------------------------ declarations, in load order

// The class statements, one function per group, with the file that holds each.
void define_analysis(rt::Module& m);             // ZembraAnalysis                               analysis.cpp
void define_primitives(rt::Module& m);           // _Point3D, CircleArc, _InstructionList, Object,
                                                 // Reference, _ReferenceData                    primitives.cpp
void define_objects(rt::Module& m);              // Material ... Section (the model objects)     objects.cpp
void define_geometry_interfaces(rt::Module& m);  // _Interface, ReferenceInterface ...
                                                 // CrossSectionInterface                        interfaces.cpp
void define_member_interfaces(rt::Module& m);    // LineInterface, DomainInterface,
                                                 // NodeSupportInterface                         lines.cpp
void define_load_interfaces(rt::Module& m);      // LineSupportInterface ... SectionInterface    loads.cpp
void define_model(rt::Module& m);                // ResultInterface, _CalculationInterface, Model model.cpp

}  // namespace brivet::zembra
