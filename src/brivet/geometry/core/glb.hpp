// Pieces of a glTF 2.0 binary (GLB) file: JSON text as Python's json module
// writes it (compact separators, ASCII only, floats in their shortest
// round-trip form), binary buffers stored once per distinct content, and the
// accessors that describe them.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace brivet::geometry::core::glb {

// Appends `value` as Python's repr writes a float in JSON (NaN, Infinity and
// -Infinity for the values JSON lacks).
void append_float(std::string& out, double value);
// Appends a JSON string of the code points, escaped as json.dumps does with
// ensure_ascii (lone surrogates pass as their \u escape).
void append_string(std::string& out, const std::uint32_t* code_points, std::size_t count);

// Component types of glTF accessors.
constexpr int kUnsignedByte = 5121;
constexpr int kUnsignedInt = 5125;
constexpr int kFloat = 5126;

// The buffers and accessors of one file. Equal bytes share one buffer view
// and equal (kind, view) pairs share one accessor.
class Store {
public:
    // Accessor of `count` indices (flat uint32 data).
    int indices(const std::vector<std::uint32_t>& data);
    // Accessor of `rows` float vectors of `width` components (row-major).
    int floats(const std::vector<float>& data, int width);
    // Accessor of normalised RGBA byte colours.
    int colors(const std::vector<std::uint8_t>& data);

    bool empty() const { return views_.empty(); }
    // "accessors":[...]
    void append_accessors(std::string& out) const;
    // "buffers":[...],"bufferViews":[...]
    void append_views(std::string& out) const;
    // The binary chunk's length and its bytes (the views, each padded).
    std::size_t binary_size() const;
    void write_binary(char* out) const;

private:
    int view(const std::string& bytes);
    int accessor(int kind, int view, std::string json_tail);

    std::deque<std::string> views_;  // padded to 4 bytes; never moved once stored
    std::unordered_map<std::string_view, int> view_index_;  // unpadded contents of views_
    std::map<std::pair<int, int>, int> accessor_index_;
    std::vector<std::string> accessors_;
};

// Pads the JSON text with spaces so the binary chunk starts 4-byte aligned.
void pad_json(std::string& json);
// The whole file: header, the (padded) JSON chunk and the binary chunk.
std::size_t file_size(const std::string& json, const Store& store);
void write_file(char* out, const std::string& json, const Store& store);

}  // namespace brivet::geometry::core::glb
