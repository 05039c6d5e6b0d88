/*
 * Decodes little-endian packed byte buffers into vertices, 32-bit words and RGBA colours, then
 * groups triangles by face colour and cuts a run of vertex counts into line strips. Each reader
 * takes a byte pointer and a size and drops trailing bytes that do not fill a whole item.
 * line_strips stops at the first count it cannot place, reports why and where through its fault
 * and at out-parameters, and returns the strips made before it.
 */
#include "core/packed.hpp"

#include <cstring>
#include <map>

namespace brivet::dynamo {

namespace {

std::uint32_t word_at(const unsigned char* data, std::size_t offset) {
    // Assembles the word byte by byte, least significant first, so the result does not depend on
    // the host's byte order.
    return static_cast<std::uint32_t>(data[offset]) | static_cast<std::uint32_t>(data[offset + 1]) << 8 |
           static_cast<std::uint32_t>(data[offset + 2]) << 16 | static_cast<std::uint32_t>(data[offset + 3]) << 24;
}

double float_at(const unsigned char* data, std::size_t offset) {
    std::uint32_t bits = word_at(data, offset);
    float value;
    // memcpy reinterprets the 32 bits as an IEEE float without breaking aliasing rules; the value
    // is then widened to double.
    std::memcpy(&value, &bits, sizeof value);
    return static_cast<double>(value);
}

}  // namespace

std::vector<Vertex> read_vertices(const unsigned char* data, std::size_t size) {
    std::vector<Vertex> vertices;
    // Each vertex is three 4-byte floats; a size of 30 gives two vertices and ignores the last six
    // bytes.
    std::size_t count = size / 12;
    vertices.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        vertices.push_back({float_at(data, 12 * i), float_at(data, 12 * i + 4), float_at(data, 12 * i + 8)});
    return vertices;
}

std::vector<std::uint32_t> read_words(const unsigned char* data, std::size_t size) {
    std::vector<std::uint32_t> words(size / 4);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = word_at(data, 4 * i);
    return words;
}

std::vector<Rgba> read_colours(const unsigned char* data, std::size_t size) {
    std::vector<Rgba> colours(size / 4);
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {data[4 * i], data[4 * i + 1], data[4 * i + 2], data[4 * i + 3]};
    return colours;
}

std::vector<ColourGroup> group_by_colour(const std::vector<Rgba>& face_colours) {
    std::vector<ColourGroup> groups;
    std::map<std::uint32_t, std::size_t> group_of;
    for (std::size_t t = 0; t < face_colours.size(); ++t) {
        const Rgba& c = face_colours[t];
        // Alpha is cast before its 24-bit shift because the uint8 fields promote to int, and
        // shifting int by 24 could reach the sign bit.
        std::uint32_t key = c.r | c.g << 8 | c.b << 16 | static_cast<std::uint32_t>(c.a) << 24;
        // try_emplace keeps the first group index for a colour, so groups appear in order of first
        // use and list their triangles in ascending order.
        auto [it, added] = group_of.try_emplace(key, groups.size());
        if (added) groups.push_back({c, {}});
        groups[it->second].triangles.push_back(t);
    }
    return groups;
}

std::vector<Strip> line_strips(const std::vector<std::uint32_t>& counts, std::size_t n_vertices,
                               std::size_t n_colours, StripFault& fault, Strip& at) {
    std::vector<Strip> strips;
    fault = StripFault::None;
    std::size_t index = 0;
    for (std::uint32_t count : counts) {
        // Zero counts make no strip and do not advance index.
        if (count == 0) continue;
        // Tested in this form so the unsigned subtraction never wraps; with n_vertices 4, counts
        // {2, 3} fail at the second count because index 2 > 4 - 3, giving at = {2, 3}.
        if (count > n_vertices || index > n_vertices - count) {
            fault = StripFault::PastVertices;
            at = {index, count};
            break;
        }
        // A strip needs a colour at its start index; with n_colours 2, counts {2, 1} fail at index
        // 2 with NoColour.
        if (index >= n_colours) {
            fault = StripFault::NoColour;
            at = {index, count};
            break;
        }
        strips.push_back({index, count});
        index += count;
    }
    return strips;
}

}  // namespace brivet::dynamo
