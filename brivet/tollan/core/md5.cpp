/*
 * Computes the MD5 digest of a byte string and renders it as 32 lower-case hex digits. md5_hex
 * feeds every whole 64-byte chunk of the input to block. It then builds one or two final chunks
 * holding the leftover bytes, the 0x80 marker, zero fill and the 64-bit bit length. block decodes
 * a chunk into sixteen little-endian words, runs the four 16-step rounds of round_of over a copy
 * of the four-word state, and adds the result back. The tables kSine, kShift and kWord give each
 * step's constant, rotation amount and message word.
 */
#include "core/md5.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace brivet::tollan::core {

namespace {

// Additive constant for each step, indexed by the step number from 0 to 63.
constexpr std::array<std::uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Left-rotation amount for each step; each round repeats its own four amounts four times.
constexpr std::array<int, 64> kShift = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Callers pass only amounts from kShift, all between 4 and 23, so neither shift reaches 32.
inline std::uint32_t rotate_left(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

template <int Round>
inline std::uint32_t mix(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // Round 0 takes each bit from c or d as b selects, and round 1 takes it from b or c as d
    // selects, both written with xor. Round 2 is parity, and round 3 is c xor (b or not d).
    if constexpr (Round == 0) return d ^ (b & (c ^ d));
    else if constexpr (Round == 1) return c ^ (d & (b ^ c));
    else if constexpr (Round == 2) return b ^ c ^ d;
    else return c ^ (b | ~d);
}

// The word each of the 64 steps reads.
constexpr std::array<int, 64> kWord = {0, 1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                       1, 6, 11, 0,  5,  10, 15, 4,  9,  14, 3,  8,  13, 2,  7,  12,
                                       5, 8, 11, 14, 1,  4,  7,  10, 13, 0,  3,  6,  9,  12, 15, 2,
                                       0, 7, 14, 5,  12, 3,  10, 1,  8,  15, 6,  13, 4,  11, 2,  9};

template <int Round>
inline void round_of(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d, const std::uint32_t* m) {
#pragma GCC unroll 16
    // Round r covers steps 16r to 16r+15, so all three tables are read at the step's own index.
    for (int i = Round * 16; i < Round * 16 + 16; ++i) {
        std::uint32_t f = mix<Round>(b, c, d) + a + kSine[i] + m[kWord[i]];
        // The four words move one place per step: the new b is the old b plus the rotated sum, and
        // the others shift along.
        a = d;
        d = c;
        c = b;
        b += rotate_left(f, kShift[i]);
    }
}

void block(std::array<std::uint32_t, 4>& state, const unsigned char* chunk) {
    std::uint32_t m[16];
    // Bytes are combined one by one, so words are little endian whatever the host's byte order.
    for (int i = 0; i < 16; ++i)
        m[i] = std::uint32_t(chunk[i * 4]) | (std::uint32_t(chunk[i * 4 + 1]) << 8) |
               (std::uint32_t(chunk[i * 4 + 2]) << 16) | (std::uint32_t(chunk[i * 4 + 3]) << 24);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    round_of<0>(a, b, c, d, m);
    round_of<1>(a, b, c, d, m);
    round_of<2>(a, b, c, d, m);
    round_of<3>(a, b, c, d, m);
    // Adding the round output to the incoming state, rather than replacing it, carries this
    // chunk's effect into the next one.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

std::string md5_hex(std::string_view data) {
    // The standard MD5 starting state.
    std::array<std::uint32_t, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // Length rounded down to whole chunks: 150 bytes gives 128, leaving 22 for the tail.
    std::size_t full = data.size() / 64 * 64;
    for (std::size_t offset = 0; offset < full; offset += 64) block(state, bytes + offset);

    // The tail, the 0x80 marker, zero padding and the bit length (little endian).
    unsigned char tail[128] = {};
    std::size_t rest = data.size() - full;
    std::memcpy(tail, bytes + full, rest);
    tail[rest] = 0x80;
    // The marker and the 8-byte length fit after the rest only when rest is at most 55. A 22-byte
    // rest uses one 64-byte tail, and a rest of 56 to 63 bytes needs two.
    std::size_t tail_size = rest + 1 + 8 <= 64 ? 64 : 128;
    std::uint64_t bits = std::uint64_t(data.size()) * 8;
    // The length in bits goes least significant byte first into the last 8 bytes of the final
    // chunk.
    for (int i = 0; i < 8; ++i) tail[tail_size - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    for (std::size_t offset = 0; offset < tail_size; offset += 64) block(state, tail + offset);

    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    // Each state word is printed low byte first, two digits per byte, giving 4 × 4 × 2 = 32
    // characters.
    for (std::uint32_t word : state)
        for (int i = 0; i < 4; ++i) {
            unsigned byte = (word >> (8 * i)) & 0xff;
            hex.push_back(digits[byte >> 4]);
            hex.push_back(digits[byte & 0xf]);
        }
    return hex;
}

}  // namespace brivet::tollan::core
