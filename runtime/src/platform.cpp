// The system calls behind brivet/platform.hpp.
#include "brivet/platform.hpp"

#if defined(_WIN32)
#include <windows.h>
#include <bcrypt.h>
#pragma comment(lib, "bcrypt.lib")
#elif defined(__linux__)
#include <cerrno>
#include <sys/random.h>
#else
#include <cstdlib>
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

}  // namespace brivet::platform
