// Depth checks for native recursion, and what a thread inside the kit does
// when the interpreter ends it.
//
// The interpreter's recursion limit counts levels, but a native level can
// take far more C stack than an interpreted one, and the limit can be raised
// at will; so every native level also checks how much of the running
// thread's C stack is left.
#include "internal.hpp"

#include "brivet/platform.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <algorithm>
#include <cstdint>

namespace brivet::rt {

namespace {

bool read_stack_bounds(std::uintptr_t& low, std::uintptr_t& size) {
#if defined(_WIN32)
    ULONG_PTR lowest = 0, highest = 0;
    GetCurrentThreadStackLimits(&lowest, &highest);
    low = lowest;
    size = highest - lowest;
    return highest > lowest;
#else
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    void* base = nullptr;
    std::size_t bytes = 0;
    int got = pthread_attr_getstack(&attr, &base, &bytes);
    pthread_attr_destroy(&attr);
    if (got != 0 || !base) return false;
    low = reinterpret_cast<std::uintptr_t>(base);
    size = bytes;
    return true;
#endif
}

// When the interpreter exits, it ends every other thread that asks for the
// GIL afterwards with pthread_exit, which unwinds the thread's stack. Unwound
// kit frames would release their references without the GIL while the
// exiting thread tears the interpreter down; so a thread that has been in
// the kit stays where it is instead, as later interpreters do with every such
// thread, and the process ends with it. A thread ended at any other time
// goes: 3.8 ends every finished thread with pthread_exit.
void stay_if_finalizing() {
    if (compat::is_finalizing()) platform::stay_forever();
}

}  // namespace

thread_local ThreadState this_thread{};

ThreadState& first_level_of_thread() noexcept {
    ThreadState& t = this_thread;
    t.known = true;
    static thread_local platform::ThreadExitHook exit_hook(stay_if_finalizing);
    (void)exit_hook;
    std::uintptr_t low = 0, size = 0;
    if (!read_stack_bounds(low, size)) return t;
    // What must stay free below the last checked level: the work of one level
    // (interpreter calls, allocations, error reporting) in any build.
    std::uintptr_t reserve = std::clamp<std::uintptr_t>(size / 8, 96 * 1024, 1024 * 1024);
    if (size <= reserve) return t;
    t.low = low;
    t.size = size;
    t.floor = low + reserve;
    return t;
}

void no_room(const char* where) noexcept {
    PyErr_Format(PyExc_RecursionError, "maximum recursion depth exceeded%s", where);
}

bool enter_native_level(const char* where) noexcept { return enter_level(where) != nullptr; }

void leave_native_level() noexcept { leave_level(&this_thread); }

RecursionGuard::RecursionGuard(const char* where) : thread_(enter_level(where)) {
    if (!thread_) throw_current();
}

RecursionGuard::~RecursionGuard() { leave_level(static_cast<ThreadState*>(thread_)); }

}  // namespace brivet::rt
