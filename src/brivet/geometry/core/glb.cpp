/*
 * Builds a binary glTF file: `Store` collects vertex and index arrays as deduplicated buffer views
 * with one accessor each, and the free functions format the JSON text and lay out the file.
 * Identical byte content shares a view, and an identical (kind, view) pair shares an accessor, so
 * repeated arrays cost nothing extra. A caller fills the store first, then writes
 * `append_accessors` and `append_views` into its JSON, calls `pad_json`, sizes the output with
 * `file_size` and fills it with `write_file`. `append_float` and `append_string` give numbers and
 * strings the layout of Python's repr and JSON escapes.
 */
#include "glb.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace brivet::geometry::core::glb {

namespace {

// Holds any long long: at most 19 digits plus a sign.
void append_int(std::string& out, long long value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Pads to a multiple of 4 bytes with zeros.
void pad(std::string& bytes) {
    while (bytes.size() % 4 != 0) bytes.push_back('\0');
}

template <typename T>
std::string bytes_of(const std::vector<T>& data) {
    std::string bytes(data.size() * sizeof(T), '\0');
    // Copies the values' raw bytes in host byte order; an empty vector is skipped so that a
    // possibly null data() is never passed to memcpy.
    if (!data.empty()) std::memcpy(bytes.data(), data.data(), bytes.size());
    return bytes;
}

// "max":[...],"min":[...] of the columns, NaN winning as numpy's reductions let it.
template <typename T, typename Append>
void append_bounds(std::string& out, const std::vector<T>& data, int width, Append append) {
    const auto columns = static_cast<std::size_t>(width);
    // With fewer values than one row there are no bounds, and the accessor carries no "max" or
    // "min".
    if (data.size() < columns) return;
    // Both bounds start from the first row; a NaN there is harmless, since its column is flagged
    // below and prints NaN anyway.
    std::vector<T> high(data.begin(), data.begin() + width), low = high;
    std::vector<bool> nan(columns, false);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::size_t column = i % columns;
        const T value = data[i];
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(value)) {
                nan[column] = true;
                continue;
            }
        }
        if (value > high[column]) high[column] = value;
        if (value < low[column]) low[column] = value;
    }
    // Writes one bound list; a column that held any NaN prints NaN in both lists, which only
    // floating types can produce.
    auto list = [&](const char* label, const std::vector<T>& values) {
        out += label;
        for (std::size_t c = 0; c < columns; ++c) {
            if (c) out += ',';
            if (nan[c]) append_float(out, std::nan(""));
            else append(out, values[c]);
        }
        out += ']';
    };
    list(",\"max\":[", high);
    list(",\"min\":[", low);
}

}  // namespace

void append_float(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    // Shortest round-trip digits, then Python's repr layout: positional
    // notation for exponents from -5 up to 15, else d.ddde+XX.
    char buffer[40];
    // Without a precision, scientific to_chars gives the shortest digits that round-trip, e.g.
    // 123.0 as "1.23e+02".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    // Skips the '+' of a positive exponent, since from_chars accepts only a leading minus.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    if (negative) out += '-';
    // Example: "1.23e+02" gives digits "123", exponent 2 and point 3.
    const int point = exponent + 1;  // digits before the decimal point
    const int count = static_cast<int>(digits.size());
    // Scientific when the exponent is at most -5 or at least 16: 1e-05 and 1e+16 stay scientific,
    // 0.0001 becomes "0.0001".
    if (point <= -4 || point > 16) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out += '0';
        append_int(out, magnitude);
    } else if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
        out += ".0";
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point));
    }
}

void append_string(std::string& out, const std::uint32_t* code_points, std::size_t count) {
    static const char hex[] = "0123456789abcdef";
    auto escape = [&](std::uint32_t unit) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xf];
    };
    out += '"';
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = code_points[i];
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            default: break;
        }
        if (c >= 0x20 && c <= 0x7e) {
            out += static_cast<char>(c);
        } else if (c > 0xffff) {
            const std::uint32_t v = c - 0x10000;
            escape(0xd800 | (v >> 10));
            escape(0xdc00 | (v & 0x3ff));
        } else {
            escape(c);
        }
    }
    out += '"';
}

// Looks up a view by its unpadded bytes; a new view is stored padded with zeros to a multiple of
// 4, so every view offset stays aligned.
int Store::view(const std::string& bytes) {
    auto found = view_index_.find(std::string_view(bytes));
    if (found != view_index_.end()) return found->second;
    const int index = static_cast<int>(views_.size());
    views_.push_back(bytes);
    pad(views_.back());
    // The key covers only the unpadded bytes so it matches later lookups of the same data.
    view_index_.emplace(std::string_view(views_.back().data(), bytes.size()), index);
    return index;
}

// The JSON object of an accessor of the given kind on the given view; `json_tail` is used only
// when the pair is new.
int Store::accessor(int kind, int view, std::string json_tail) {
    auto found = accessor_index_.find({kind, view});
    if (found != accessor_index_.end()) return found->second;
    const int index = static_cast<int>(accessors_.size());
    std::string json;
    // The glTF component types: 5125 is unsigned int, 5126 float and 5121 unsigned byte, read as
    // values normalized to 0 to 1.
    switch (kind) {
        case 0: json = "{\"componentType\":5125,\"type\":\"SCALAR\""; break;
        case 2: json = "{\"componentType\":5126,\"type\":\"VEC2\",\"byteOffset\":0"; break;
        case 3: json = "{\"componentType\":5126,\"type\":\"VEC3\",\"byteOffset\":0"; break;
        default: json = "{\"componentType\":5121,\"normalized\":true,\"type\":\"VEC4\",\"byteOffset\":0"; break;
    }
    json += ",\"bufferView\":";
    append_int(json, view);
    json += json_tail;
    json += '}';
    accessors_.push_back(std::move(json));
    accessor_index_.emplace(std::make_pair(kind, view), index);
    return index;
}

// Checks for an existing accessor before building the tail, so repeated index data neither adds an
// accessor nor rescans its bounds.
int Store::indices(const std::vector<std::uint32_t>& data) {
    const int v = view(bytes_of(data));
    auto found = accessor_index_.find({0, v});
    if (found != accessor_index_.end()) return found->second;
    std::string tail = ",\"count\":";
    append_int(tail, static_cast<long long>(data.size()));
    append_bounds(tail, data, 1, [](std::string& out, std::uint32_t value) { append_int(out, value); });
    return accessor(0, v, std::move(tail));
}

int Store::floats(const std::vector<float>& data, int width) {
    const int v = view(bytes_of(data));
    auto found = accessor_index_.find({width, v});
    if (found != accessor_index_.end()) return found->second;
    std::string tail = ",\"count\":";
    // The count is the number of rows of `width` floats; a vector of 9 floats with width 3 gives
    // 3.
    append_int(tail, static_cast<long long>(data.size() / static_cast<std::size_t>(width)));
    append_bounds(tail, data, width, [](std::string& out, float value) { append_float(out, value); });
    return accessor(width, v, std::move(tail));
}

int Store::colors(const std::vector<std::uint8_t>& data) {
    const int v = view(bytes_of(data));
    auto found = accessor_index_.find({4, v});
    if (found != accessor_index_.end()) return found->second;
    std::string tail = ",\"count\":";
    append_int(tail, static_cast<long long>(data.size() / 4));
    append_bounds(tail, data, 4, [](std::string& out, std::uint8_t value) { append_int(out, value); });
    return accessor(4, v, std::move(tail));
}

void Store::append_accessors(std::string& out) const {
    out += "\"accessors\":[";
    for (std::size_t i = 0; i < accessors_.size(); ++i) {
        if (i) out += ',';
        out += accessors_[i];
    }
    out += ']';
}

// One buffer holds all views end to end in insertion order, the same order `write_binary` copies
// them, so each offset is the sum of the padded sizes before it.
void Store::append_views(std::string& out) const {
    std::size_t total = 0;
    for (const std::string& v : views_) total += v.size();
    out += "\"buffers\":[{\"byteLength\":";
    append_int(out, static_cast<long long>(total));
    out += "}],\"bufferViews\":[";
    std::size_t offset = 0;
    for (std::size_t i = 0; i < views_.size(); ++i) {
        if (i) out += ',';
        out += "{\"buffer\":0,\"byteOffset\":";
        append_int(out, static_cast<long long>(offset));
        out += ",\"byteLength\":";
        append_int(out, static_cast<long long>(views_[i].size()));
        out += '}';
        offset += views_[i].size();
    }
    out += ']';
}

std::size_t Store::binary_size() const {
    std::size_t total = 0;
    for (const std::string& v : views_) total += v.size();
    return total;
}

void Store::write_binary(char* out) const {
    for (const std::string& v : views_) {
        std::memcpy(out, v.data(), v.size());
        out += v.size();
    }
}

// The 20 bytes are the 12-byte file header and the JSON chunk header; the 1 to 4 added spaces make
// the JSON chunk a multiple of 4 so the binary chunk starts aligned, e.g. 13 bytes of text get 3
// spaces.
void pad_json(std::string& json) {
    // As the reference writer does: 4 spaces when the text is aligned already.
    json.append(4 - (json.size() + 20) % 4, ' ');
}

// 28 bytes are the 12-byte file header plus the two 8-byte chunk headers.
std::size_t file_size(const std::string& json, const Store& store) { return 28 + json.size() + store.binary_size(); }

// Expects `out` to hold `file_size` bytes and `json` to be padded already, since the chunk lengths
// are taken from the sizes as they stand.
void write_file(char* out, const std::string& json, const Store& store) {
    // Writes each word little-endian, as the format requires, whatever the host's byte order.
    auto word = [&out](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) *out++ = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    const std::size_t binary = store.binary_size();
    word(0x46546C67);  // "glTF"
    word(2);
    // The total length counts the headers too, which is where the 28 comes from.
    word(static_cast<std::uint32_t>(json.size() + binary + 28));
    word(static_cast<std::uint32_t>(json.size()));
    word(0x4E4F534A);  // "JSON"
    std::memcpy(out, json.data(), json.size());
    out += json.size();
    word(static_cast<std::uint32_t>(binary));
    word(0x004E4942);  // "BIN\0"
    store.write_binary(out);
}

}  // namespace brivet::geometry::core::glb
