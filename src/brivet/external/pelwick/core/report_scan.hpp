// The scanning steps that the report scanners share (report_*.cpp): literals,
// lines, spaces, decimals, the three kinds of line break, a hash of code points
// and the search for sections between two markers, on the code points of a text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "report.hpp"
#include "text.hpp"

namespace brivet::pelwick::core::scan {

template <class Char>
bool has(Text<Char> t, std::size_t pos, std::string_view literal) {
    if (pos > t.size || t.size - pos < literal.size()) return false;
    for (std::size_t i = 0; i < literal.size(); ++i)
        if (t.data[pos + i] != static_cast<unsigned char>(literal[i])) return false;
    return true;
}

template <class Char>
std::size_t find_char(Text<Char> t, std::size_t from, char32_t c) {
    if (from >= t.size) return npos;
    if constexpr (sizeof(Char) == 1) {
        if (c > 0xff) return npos;
        const void* hit = std::memchr(t.data + from, static_cast<int>(c), t.size - from);
        return hit ? static_cast<std::size_t>(static_cast<const Char*>(hit) - t.data) : npos;
    } else {
        const Char* hit = std::find(t.data + from, t.data + t.size, static_cast<Char>(c));
        return hit == t.data + t.size ? npos : static_cast<std::size_t>(hit - t.data);
    }
}

template <class Char>
std::size_t find(Text<Char> t, std::size_t from, std::string_view literal) {
    for (std::size_t p = find_char(t, from, static_cast<unsigned char>(literal[0])); p != npos;
         p = find_char(t, p + 1, static_cast<unsigned char>(literal[0])))
        if (has(t, p, literal)) return p;
    return npos;
}

// The end of the line holding pos: the first "\n" at or after it, or the size.
template <class Char>
std::size_t line_end(Text<Char> t, std::size_t pos) {
    std::size_t e = find_char(t, pos, '\n');
    return e == npos ? t.size : e;
}

template <class Char>
std::size_t skip_space(Text<Char> t, std::size_t pos) {
    while (pos < t.size && text::is_space(t.data[pos])) ++pos;
    return pos;
}

template <class Char>
std::size_t skip_decimals(Text<Char> t, std::size_t pos) {
    while (pos < t.size && is_decimal(t.data[pos])) ++pos;
    return pos;
}

// The line breaks (?:\r\n|\n|\r) that match at pos, as lengths in the order
// the alternation tries them.
struct Breaks {
    int count = 0;
    std::size_t length[2] = {0, 0};
};

template <class Char>
Breaks breaks_at(Text<Char> t, std::size_t pos) {
    Breaks b;
    char32_t c = t.at(pos);
    if (c == '\r') {
        if (t.at(pos + 1) == '\n') b.length[b.count++] = 2;
        b.length[b.count++] = 1;
    } else if (c == '\n') {
        b.length[b.count++] = 1;
    }
    return b;
}

// A line break and `literal` at pos: the position after the literal, or npos.
// A literal never starts with a line-break character, so at most one of the
// alternatives can be followed by it.
template <class Char>
std::size_t break_then(Text<Char> t, std::size_t pos, std::string_view literal) {
    Breaks b = breaks_at(t, pos);
    for (int i = 0; i < b.count; ++i)
        if (has(t, pos + b.length[i], literal)) return pos + b.length[i] + literal.size();
    return npos;
}

// Positions k where a line break and then `literal` start, in ascending order
// (a "\r\n" before the literal gives two: at the "\r" and at the "\n").
template <class Char>
std::vector<std::size_t> break_positions_before(Text<Char> t, std::string_view literal) {
    std::vector<std::size_t> out;
    for (std::size_t p = find(t, 0, literal); p != npos; p = find(t, p + 1, literal)) {
        if (p == 0) continue;
        char32_t before = t.data[p - 1];
        if (before == '\n') {
            if (p >= 2 && t.data[p - 2] == '\r') out.push_back(p - 2);
            out.push_back(p - 1);
        } else if (before == '\r') {
            out.push_back(p - 1);
        }
    }
    return out;
}

// The greedy `(?P<value>.*)` of a line, followed by a line break and `end`:
// the longest value that starts at `from` and does not reach past the line.
template <class Char>
std::size_t greedy_line_then(Text<Char> t, std::size_t from, std::string_view end) {
    for (std::size_t k = line_end(t, from) + 1; k-- > from;) {
        char32_t c = t.at(k);
        if ((c == '\r' || c == '\n') && break_then(t, k, end) != npos) return k;
    }
    return npos;
}

// A polynomial hash (modulo 2**64) of code points, the first code point
// weighing most: equal texts hash equal, and dropping the first code point
// is one step.
inline constexpr std::uint64_t kHashBase = 0x100000001b3ull;

template <class Char>
std::uint64_t hash_of(Text<Char> t, std::size_t begin, std::size_t end) {
    std::uint64_t h = 0;
    for (std::size_t i = begin; i < end; ++i) h = h * kHashBase + t.data[i] + 1;
    return h;
}

// Sections "<open>", a line break, the data (as short as possible), a line
// break and "<close>"; the places where a break and "<close>" start are
// indexed once for all searches.
template <class Char>
class SectionFinder {
public:
    SectionFinder(Text<Char> t, std::string_view open, std::string_view close)
        : t_(t), open_(open), close_(close), ends_(break_positions_before(t, close)) {}

    std::optional<Section> next(std::size_t from) const {
        for (std::size_t o = find(t_, from, open_); o != npos; o = find(t_, o + 1, open_)) {
            std::size_t p = o + open_.size();
            Breaks b = breaks_at(t_, p);
            for (int i = 0; i < b.count; ++i) {
                std::size_t start = p + b.length[i];
                auto k = std::lower_bound(ends_.begin(), ends_.end(), start);
                if (k != ends_.end()) return Section{Span{o, break_then(t_, *k, close_)}, Span{start, *k}};
            }
        }
        return std::nullopt;
    }

private:
    Text<Char> t_;
    std::string_view open_, close_;
    std::vector<std::size_t> ends_;
};

}  // namespace brivet::pelwick::core::scan
