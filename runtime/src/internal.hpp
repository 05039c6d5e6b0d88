// Declarations shared by the runtime's own sources.
#pragma once

#include "brivet/runtime.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brivet::rt {

bool is_native_function(py::handle o);
// Records the class a function was defined in.
void set_owner(py::handle function, py::handle owner);

// Sets the kit's TypeError for an argument of a refused type (see refuse_type).
void set_refused_type(const char* arg_name, const char* expected, PyObject* value);

// Sets up pybind11's interpreter-wide state now (see helpers.cpp).
void prepare_object_layer();

// The namespace of the module this copy of the runtime defines.
py::handle module_globals();

// The interpreter's NameError "name '...' is not defined" for `name`.
[[noreturn]] void raise_name_error(py::handle name);

// The index of the candidate the interpreter would suggest for a mistyped
// name ("Did you mean ...?"), if any.
std::optional<std::size_t> closest_name(std::string_view name, const std::vector<std::string_view>& candidates);

// module.attr, imported once and kept for the life of the process.
py::handle cached_import_attr(const char* module, const char* attr);

// ------------------------------------------------------------ native levels

// The kit's view of the running thread (see recursion.cpp): its stack
// (growing downwards from low + size), the lowest address a native level may
// reach in it (an empty range where the bounds are unknown), and how many
// native levels it is in.
struct ThreadState {
    bool known;
    std::uintptr_t low;
    std::uintptr_t size;
    std::uintptr_t floor;
    int depth;
};
extern thread_local ThreadState this_thread;
// Reads the thread's bounds when the thread first enters a native level.
ThreadState& first_level_of_thread() noexcept;
// Sets the RecursionError of a level without room.
void no_room(const char* where) noexcept;

// Enters one native level of the running thread: the state to hand to
// leave_level, or null with RecursionError set.
inline ThreadState* enter_level(const char* where) noexcept {
    ThreadState* t = &this_thread;
    if (!t->known) t = &first_level_of_thread();
    char here = 0;
    auto at = reinterpret_cast<std::uintptr_t>(&here);
    bool full = at - t->low < t->size && at <= t->floor;
    if (compat::c_levels_ignore_recursion_limit) full = full || t->depth >= Py_GetRecursionLimit();
    if (full) {
        no_room(where);
        return nullptr;
    }
    if (Py_EnterRecursiveCall(where) != 0) return nullptr;
    ++t->depth;
    return t;
}

inline void leave_level(ThreadState* t) noexcept {
    --t->depth;
    Py_LeaveRecursiveCall();
}

}  // namespace brivet::rt
