// The system calls behind brivet/platform.hpp.
#include "brivet/platform.hpp"

#if defined(_WIN32)
#include <windows.h>
#include <bcrypt.h>
#pragma comment(lib, "bcrypt.lib")
#elif defined(__linux__)
#include <cerrno>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>
#else
#include <cstdlib>
#include <unistd.h>
#endif

namespace brivet::platform {

bool random_bytes(unsigned char* bytes, std::size_t count) {
#if defined(_WIN32)
    return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
#elif defined(__linux__)
    std::size_t filled = 0;
    while (filled < count) {
        ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
#else
    arc4random_buf(bytes, count);
    return true;
#endif
}

#if defined(__GLIBC__)
// glibc runs the routine of a cleanup buffer registered the old way as soon as
// the unwinding leaves the frame the buffer lies in; a buffer outside the
// thread's stack lies "below" every frame, so its routine runs before any
// frame is unwound.
extern "C" void _pthread_cleanup_push(struct _pthread_cleanup_buffer* buffer, void (*routine)(void*), void* arg);
extern "C" void _pthread_cleanup_pop(struct _pthread_cleanup_buffer* buffer, int execute);

struct ThreadExitHook::Buffer {
    _pthread_cleanup_buffer buffer;
    void (*routine)();
};

ThreadExitHook::ThreadExitHook(void (*routine)()) : buffer_(new Buffer{{}, routine}) {  // on the heap
    auto run = [](void* buffer) { static_cast<Buffer*>(buffer)->routine(); };
    _pthread_cleanup_push(&buffer_->buffer, run, buffer_);
}

ThreadExitHook::~ThreadExitHook() {
    _pthread_cleanup_pop(&buffer_->buffer, 0);
    delete buffer_;
}
#else
ThreadExitHook::ThreadExitHook(void (*)()) : buffer_(nullptr) {}
ThreadExitHook::~ThreadExitHook() = default;
#endif

void stay_forever() {
    for (;;) {
#if defined(_WIN32)
        Sleep(INFINITE);
#else
        pause();
#endif
    }
}

}  // namespace brivet::platform
