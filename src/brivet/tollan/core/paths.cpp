/*
 * Appends an integer id to a request path as plain decimal digits, so 12 becomes "12".
 */
#include "core/paths.hpp"

#include <charconv>

namespace brivet::tollan::core {

Path& Path::id(long long value) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    text_.append(buffer, end);
    return *this;
}

}  // namespace brivet::tollan::core
