// Character classes of the interpreter's text model, on bare code points:
// decimal digits as \d and int() see them (Unicode 14, the tables of the
// interpreter the kit runs on) and the line breaks of str.splitlines.
// Whitespace (str.isspace, \s) is brivet::text::is_space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "brivet/text.hpp"

namespace brivet::pelwick::core {

// The zero of every run of ten decimal digits (category Nd).
inline constexpr char32_t kDecimalZeros[] = {
    0x30,    0x660,   0x6f0,   0x7c0,   0x966,   0x9e6,   0xa66,   0xae6,   0xb66,   0xbe6,   0xc66,
    0xce6,   0xd66,   0xde6,   0xe50,   0xed0,   0xf20,   0x1040,  0x1090,  0x17e0,  0x1810,  0x1946,
    0x19d0,  0x1a80,  0x1a90,  0x1b50,  0x1bb0,  0x1c40,  0x1c50,  0xa620,  0xa8d0,  0xa900,  0xa9d0,
    0xa9f0,  0xaa50,  0xabf0,  0xff10,  0x104a0, 0x10d30, 0x11066, 0x110f0, 0x11136, 0x111d0, 0x112f0,
    0x11450, 0x114d0, 0x11650, 0x116c0, 0x11730, 0x118e0, 0x11950, 0x11c50, 0x11d50, 0x11da0, 0x16a60,
    0x16ac0, 0x16b50, 0x1d7ce, 0x1d7d8, 0x1d7e2, 0x1d7ec, 0x1d7f6, 0x1e140, 0x1e2f0, 0x1e950, 0x1fbf0,
};

inline bool is_decimal(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    std::size_t lo = 0, hi = std::size(kDecimalZeros);
    while (lo < hi) {  // the last zero not above c
        std::size_t mid = (lo + hi) / 2;
        if (kDecimalZeros[mid] <= c) lo = mid + 1;
        else hi = mid;
    }
    return lo > 0 && c - kDecimalZeros[lo - 1] < 10;
}

// A line break of str.splitlines (\r\n counts as one, see split_lines).
inline bool is_line_break(char32_t c) {
    if (c < 0x80) return c == '\n' || c == '\r' || c == 0x0b || c == 0x0c || (c >= 0x1c && c <= 0x1e);
    return c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace brivet::pelwick::core
