// The data type of a table row or column, worked out from its cells: the
// first typed cell sets it, a cell of another type makes it mixed, empty
// cells take no part.
#pragma once

#include <cstdint>

namespace brivet::views::core {

// Kinds in the order of the members of TableHeader._TYPE; `none` is an empty
// cell (or a header without a type yet), `other` a type object the kit does
// not know (returned by an app's own cell class).
enum class DataType : std::int8_t { none = -1, string = 0, number, boolean, date, mixed, other };

constexpr int kKnownTypes = 5;

// What a header of type `header` does with a cell of type `cell` (both known
// or none).
enum class Step : std::uint8_t { skip, set, keep, conflict };

inline Step step(DataType header, DataType cell) {
    if (cell == DataType::none) return Step::skip;
    if (header == DataType::none) return Step::set;
    return header == cell ? Step::keep : Step::conflict;
}

// A geometry type names the extension of an uploaded file: one or more ASCII
// letters or digits.
template <typename CodePoints>
bool is_file_extension(const CodePoints& code_points) {
    bool any = false;
    for (auto c : code_points) {
        bool alnum = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
        if (!alnum) return false;
        any = true;
    }
    return any;
}

}  // namespace brivet::views::core
