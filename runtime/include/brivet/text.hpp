// Plain C++ text helpers shared by the modules' parsers and scanners (no
// Python types): where a reader must treat text as Python's str methods do.
#pragma once

namespace brivet::text {

// Python's str.isspace() for one code point (what str.split() splits on).
constexpr bool is_space(char32_t c) noexcept {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x1f);
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 ||
           c == 0x202f || c == 0x205f || c == 0x3000;
}

}  // namespace brivet::text
