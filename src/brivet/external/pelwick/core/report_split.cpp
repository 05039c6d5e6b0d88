// Splitting a stretch of a report into lines, shell-like words, words
// between white space, or the parts between a separator.
#include "report_scan.hpp"

namespace brivet::pelwick::core {

using namespace scan;

template <class Char>
void split_lines(Text<Char> t, Span s, std::vector<Span>& out) {
    // "\r\n" counts as one break; a break at the end gives no empty last line, and an empty span
    // gives no lines. For "a\r\nb\n" the lines are [0,1) and [3,4).
    std::size_t start = s.begin;
    for (std::size_t i = s.begin; i < s.end;) {
        char32_t c = t.data[i];
        if (!is_line_break(c)) {
            ++i;
            continue;
        }
        out.push_back(Span{start, i});
        // The i + 1 < s.end test keeps a "\r" at the span's end from pairing with a "\n" outside
        // the span.
        i += (c == '\r' && i + 1 < s.end && t.data[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < s.end) out.push_back(Span{start, s.end});
}

template <class Char>
bool split_shell_words(Text<Char> t, Span line, std::vector<Span>& out) {
    // Only space, tab, "\r" and "\n" separate words. A quoted word runs from its quote to the next
    // copy of the same quote, both kept in the span, and ends there; on an unclosed quote the
    // words found so far stay in out.
    auto blank = [](char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t i = line.begin;
    while (true) {
        while (i < line.end && blank(t.data[i])) ++i;
        if (i >= line.end) return true;
        char32_t c = t.data[i];
        std::size_t j = i + 1;
        if (c == '\'' || c == '"') {
            while (j < line.end && t.data[j] != c) ++j;
            if (j >= line.end) return false;
            ++j;
        } else {
            while (j < line.end && !blank(t.data[j])) ++j;
        }
        out.push_back(Span{i, j});
        i = j;
    }
}

template <class Char>
void split_whitespace(Text<Char> t, Span s, std::vector<Span>& out) {
    // Leading and trailing spaces give no empty words, and an empty or all-space span gives no
    // words.
    std::size_t i = s.begin;
    while (true) {
        while (i < s.end && text::is_space(t.data[i])) ++i;
        if (i >= s.end) return;
        std::size_t j = i + 1;
        while (j < s.end && !text::is_space(t.data[j])) ++j;
        out.push_back(Span{i, j});
        i = j;
    }
}

template <class Char>
void split_at(Text<Char> t, Span s, std::string_view separator, std::vector<Span>& out) {
    // At least one part is always pushed, and adjacent separators give empty parts: "a,,b" split
    // at "," gives "a", "" and "b". separator must not be empty, since find reads its first
    // character.
    std::size_t start = s.begin;
    // within ends at s.end, so a separator running past the span is not found, while positions
    // stay those of t.
    Text<Char> within{t.data, s.end};
    for (std::size_t p = find(within, start, separator); p != npos; p = find(within, start, separator)) {
        out.push_back(Span{start, p});
        start = p + separator.size();
    }
    out.push_back(Span{start, s.end});
}

#define BRIVET_PELWICK_INSTANTIATE(Char) \
    template void split_lines(Text<Char>, Span, std::vector<Span>&); \
    template bool split_shell_words(Text<Char>, Span, std::vector<Span>&); \
    template void split_whitespace(Text<Char>, Span, std::vector<Span>&); \
    template void split_at(Text<Char>, Span, std::string_view, std::vector<Span>&);

// Explicit instantiations for the three code-point widths, since these templates are defined here.
BRIVET_PELWICK_INSTANTIATE(std::uint8_t)
BRIVET_PELWICK_INSTANTIATE(std::uint16_t)
BRIVET_PELWICK_INSTANTIATE(std::uint32_t)

}  // namespace brivet::pelwick::core
