// Declarations shared by the files of brivet.external.pelwick.
#pragma once

#include <initializer_list>
#include <string>

#include "brivet/runtime.hpp"

namespace brivet::pelwick {

namespace rt = brivet::rt;
namespace py = pybind11;

// The classes, in the order the load creates them (see module.cpp).
void define_analysis(rt::Module& m);
void define_enumerations(rt::Module& m);
void define_metadata(rt::Module& m);
void define_calculation_options(rt::Module& m);
void define_soil_records(rt::Module& m);
void define_pile_shapes(rt::Module& m);
void define_pile_type_configs(rt::Module& m);
void define_piles(rt::Module& m);
void define_model_base(rt::Module& m);
void define_models(rt::Module& m);
void define_parsers(rt::Module& m);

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

// The body of the abstract members: raise NotImplementedError("") (it reads
// no argument, so any parameter list may take it).
py::object not_implemented(const rt::Args& a);

// The slots of a body whose only parameter is `self` (getters, payload writers).
BRIVET_SLOTS(SelfOnly, self);
// A property getter returning self.<name> (`name` a literal).
rt::Body stored(const char* name);

// Keyword names for rt::call, made once per call site.
#define PELWICK_KWNAMES(...)                                            \
    ([]() -> py::handle {                                               \
        static py::handle names = ::brivet::rt::kwnames({__VA_ARGS__}); \
        return names;                                                   \
    }())

}  // namespace brivet::pelwick
