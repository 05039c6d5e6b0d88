// Dynamo's packed geometry arrays and the grouping of their triangles and
// line strips, on plain C++ values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brivet::dynamo {

struct Vertex {
    double x, y, z;
};

struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// A packed array holds 4-byte little-endian values: its size must be a multiple of 4.
inline bool is_packed(std::size_t size) { return size % 4 == 0; }

// Single-precision numbers taken three at a time; one or two left over are dropped.
std::vector<Vertex> read_vertices(const unsigned char* data, std::size_t size);
// Unsigned 32-bit integers.
std::vector<std::uint32_t> read_words(const unsigned char* data, std::size_t size);
// Colour words: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
std::vector<Rgba> read_colours(const unsigned char* data, std::size_t size);

// The triangles of one face colour, in ascending order; groups in the order
// in which their colours first occur.
struct ColourGroup {
    Rgba colour;
    std::vector<std::size_t> triangles;
};
std::vector<ColourGroup> group_by_colour(const std::vector<Rgba>& face_colours);

// One non-empty line strip: `count` vertices from `first`.
struct Strip {
    std::size_t first, count;
};

enum class StripFault { None, PastVertices, NoColour };

// The strips of `counts` over `n_vertices` vertices of which the first
// `n_colours` have a colour; empty strips take no vertex. Stops at the first
// strip that runs past the vertices or whose first vertex has no colour, and
// reports it in `fault` (with the strip's first vertex and count in `at`).
std::vector<Strip> line_strips(const std::vector<std::uint32_t>& counts, std::size_t n_vertices,
                               std::size_t n_colours, StripFault& fault, Strip& at);

}  // namespace brivet::dynamo
