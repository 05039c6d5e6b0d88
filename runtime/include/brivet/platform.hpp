// What differs between the compilers and systems the kit builds on, in one
// place: GCC and Clang on Linux (built and tested), MSVC on 64-bit Windows
// (kept buildable, not built here).
#pragma once

#include <cstddef>
#include <cstdint>

namespace brivet::platform {

// a * b into `out`; true when the product does not fit (for sizes such as
// Py_ssize_t, which is std::ptrdiff_t wherever the kit builds).
inline bool multiply_overflows(std::ptrdiff_t a, std::ptrdiff_t b, std::ptrdiff_t* out) {
#if defined(_MSC_VER) && !defined(__clang__)
    if (a != 0 && b != 0) {
        bool same_sign = (a > 0) == (b > 0);
        std::ptrdiff_t limit = same_sign ? PTRDIFF_MAX : PTRDIFF_MIN;
        if (same_sign ? (a > 0 ? b > limit / a : b < limit / a) : (a > 0 ? b < limit / a : a < limit / b)) return true;
    }
    *out = a * b;
    return false;
#else
    return __builtin_mul_overflow(a, b, out);
#endif
}

// Fills `bytes` from the system's random source, as os.urandom does; false
// with errno (or the system's error) when the source fails.
bool random_bytes(unsigned char* bytes, std::size_t count);

// While it lives, `routine` runs when the thread that made it is ended from
// within (pthread_exit), before any of the thread's frames is unwound; the
// unwinding goes on when the routine returns. Made by the thread it watches
// and ended by it (a thread_local). On glibc only: elsewhere the routine
// never runs.
class ThreadExitHook {
public:
    explicit ThreadExitHook(void (*routine)());
    ~ThreadExitHook();
    ThreadExitHook(const ThreadExitHook&) = delete;
    ThreadExitHook& operator=(const ThreadExitHook&) = delete;

private:
    struct Buffer;
    Buffer* buffer_;
};

// Blocks the calling thread for good.
[[noreturn]] void stay_forever();

}  // namespace brivet::platform
