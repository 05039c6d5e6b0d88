// Depth checks for native recursion. The interpreter's recursion limit counts
// levels, but a native level can take far more C stack than an interpreted
// one, and the limit can be raised at will; so every native level also checks
// how much of the running thread's C stack is left.
#include "internal.hpp"

#include <pthread.h>

#include <algorithm>
#include <cstdint>

namespace brivet::rt {

namespace {

// The lowest address a native level may reach in this thread (the stack
// grows downwards), or 0 where the bounds are unknown.
struct StackFloor {
    std::uintptr_t floor = 0;
    bool known = false;
};
thread_local StackFloor stack_floor;

std::uintptr_t current_floor() {
    if (stack_floor.known) return stack_floor.floor;
    stack_floor.known = true;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* base = nullptr;
    std::size_t size = 0;
    int got = pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    if (got != 0 || !base || size == 0) return 0;
    // What must stay free below the last checked level: the work of one level
    // (interpreter calls, allocations, error reporting) in any build.
    std::size_t reserve = std::clamp<std::size_t>(size / 8, 96 * 1024, 1024 * 1024);
    if (reserve >= size) return 0;
    stack_floor.floor = reinterpret_cast<std::uintptr_t>(base) + reserve;
    return stack_floor.floor;
}

bool stack_has_room() {
    char here = 0;
    std::uintptr_t floor = current_floor();
    return floor == 0 || reinterpret_cast<std::uintptr_t>(&here) > floor;
}

}  // namespace

bool enter_native_level(const char* where) noexcept {
    if (!stack_has_room()) {
        PyErr_Format(PyExc_RecursionError, "maximum recursion depth exceeded%s", where);
        return false;
    }
    return Py_EnterRecursiveCall(where) == 0;
}

RecursionGuard::RecursionGuard(const char* where) {
    if (!enter_native_level(where)) throw_current();
}

}  // namespace brivet::rt
