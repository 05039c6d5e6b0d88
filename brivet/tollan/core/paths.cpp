/*
 * Builds request addresses: an API host string from an environment name, and decimal ids appended
 * to a Path.
 */
#include "core/paths.hpp"

#include <charconv>

namespace brivet::tollan::core {

std::string host_from_environment(std::string_view environment) {
    std::string host = "https://";
    host.reserve(host.size() + environment.size() + 5);
    for (char c : environment)
        if (c != '/') host.push_back(c);
    host.append("/api/");
    return host;
}

Path& Path::id(long long value) {
    // 24 bytes hold any long long, whose longest decimal form has 20 characters.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    text_.append(buffer, end);
    return *this;
}

}  // namespace brivet::tollan::core
