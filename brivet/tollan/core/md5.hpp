// MD5 digest (RFC 1321) as 32 lower-case hexadecimal digits. Used only to make
// fixed-length cache keys, not for security.
#pragma once

#include <string>
#include <string_view>

namespace brivet::tollan::core {

std::string md5_hex(std::string_view data);

}  // namespace brivet::tollan::core
