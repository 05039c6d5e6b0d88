#pragma once
// Wavefront OBJ and MTL text in plain C++: vertices, faces split into triangle fans, groups with
// their material names, and the properties of MTL materials.
//
// The readers take one line at a time, as code units of any width (the text's own storage: 1, 2 or
// 4 bytes per character), and split it into words as Python's str.split() does. They read only
// within the line given and the vertices read so far; a line they cannot place raises a
// `LineError` naming it. Face references are checked: 0 is refused, a negative (relative)
// reference counts back from the last vertex read before its line, and a positive one must name a
// vertex of the whole text (checked by `finish`, so a face may refer forward).
//
// Names (of materials) are returned as spans of the line, so the caller keeps them as the text
// they are; numbers the readers cannot convert themselves go to the caller's `Numbers`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brivet::geometry::obj_core {

// Code units [begin, end) of the current line.
struct Span {
    std::size_t begin = 0, end = 0;
};

struct LineError {
    enum class Kind : std::uint8_t { value_error, index_error };
    Kind kind;
    std::string message;  // ASCII, names the line
};

// Conversion of words the readers leave to the caller: anything but plain ASCII decimals
// (underscores, infinities, other digits, malformed words). Implementations throw on text that is
// no number.
class Numbers {
public:
    virtual ~Numbers() = default;
    virtual double to_float(Span word) = 0;
    // The integer, or nothing when it lies outside the 64-bit range.
    virtual std::optional<std::int64_t> to_int(Span text) = 0;
};

class ObjReader {
public:
    // `grouped`: "g" lines end groups and "usemtl" lines name the group's material.
    explicit ObjReader(bool grouped) : grouped_(grouped) {}

    // Reads line `number` (counted from 1). Returns the name word of a "usemtl" line, which the
    // caller registers with `use_material`.
    template <class Ch>
    std::optional<Span> read(const Ch* text, std::size_t size, std::size_t number, Numbers& numbers);
    // The material of the current group: an id of the caller's, or -1 for none.
    void use_material(std::int64_t material) noexcept { material_ = material; }
    // Ends the last group and checks the forward references against the whole vertex list.
    void finish();

    struct Group {
        std::size_t begin, end;  // triangles [begin, end)
        std::int64_t material;   // -1: none
    };
    std::vector<double> vertices;      // x, y, z per vertex
    std::vector<std::int64_t> faces;   // three 0-based vertex indices per triangle
    std::vector<Group> groups;         // grouped reading only

private:
    void end_group();

    bool grouped_;
    std::int64_t material_ = -1;
    std::size_t group_begin_ = 0;
    std::vector<Span> words_;
    std::vector<std::int64_t> refs_;
    // The lines that raised the highest positive reference so far: the first line with a
    // reference beyond the vertex list is the first of these whose reference is.
    std::vector<std::pair<std::int64_t, std::size_t>> record_refs_;
};

class MtlReader {
public:
    enum class Keyword : std::uint8_t { Ka, Kd, Ks, Ns, d, Tr, Ni, illum };
    struct Property {
        Keyword keyword;
        int count;  // 3 for Ka, Kd, Ks; 1 for the others
        double values[3];
    };
    struct Material {
        std::int64_t name;  // the caller's id, or -1 for none
        std::vector<Property> properties;  // in the order first set
    };

    // Reads line `number`. Returns the name word of a "newmtl" line, which the caller registers
    // with `start_material`.
    template <class Ch>
    std::optional<Span> read(const Ch* text, std::size_t size, std::size_t number, Numbers& numbers);
    void start_material(std::int64_t name);
    void finish();

    // The materials stored, in order; a later one of an equal name replaces an earlier one.
    std::vector<Material> materials;

private:
    Material current_{-1, {}};
    std::vector<Span> words_;
};

// The name of a keyword as written in MTL text.
const char* keyword_name(MtlReader::Keyword keyword) noexcept;

}  // namespace brivet::geometry::obj_core
