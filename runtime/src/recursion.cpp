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

// A thread's stack (it grows downwards from `high`) and the lowest address a
// native level may reach in it; an empty range where the bounds are unknown.
struct Stack {
    std::uintptr_t low = 0;
    std::uintptr_t size = 0;
    std::uintptr_t floor = 0;
};

thread_local Stack this_thread_stack;
thread_local bool this_thread_known = false;

// The stack of the thread that checked last. Every check runs with the GIL
// held, so one thread at a time reads and writes it; a thread that finds its
// own stack here needs no thread-local lookup.
Stack last_checked;

const Stack& own_stack() {
    if (this_thread_known) return this_thread_stack;
    this_thread_known = true;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return this_thread_stack;
    void* base = nullptr;
    std::size_t size = 0;
    int got = pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    // What must stay free below the last checked level: the work of one level
    // (interpreter calls, allocations, error reporting) in any build.
    std::size_t reserve = std::clamp<std::size_t>(size / 8, 96 * 1024, 1024 * 1024);
    if (got != 0 || !base || size <= reserve) return this_thread_stack;
    auto low = reinterpret_cast<std::uintptr_t>(base);
    this_thread_stack = {low, size, low + reserve};
    return this_thread_stack;
}

bool stack_has_room() {
    char here = 0;
    auto at = reinterpret_cast<std::uintptr_t>(&here);
    if (at - last_checked.low >= last_checked.size) last_checked = own_stack();
    return last_checked.size == 0 || at > last_checked.floor;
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
