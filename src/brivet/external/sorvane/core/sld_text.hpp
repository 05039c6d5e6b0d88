// Text rules of the .sld report reader, on the code points of a text of any
// width (1, 2 or 4 bytes per code point): line ends, lines, fields and the
// reading of plain decimal numbers. Plain C++; the reader never looks outside
// the span it is given.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "brivet/text.hpp"

namespace brivet::sorvane::sld {

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - begin; }
};

template <class C>
struct Text {
    const C* data = nullptr;
    std::size_t size = 0;
    std::uint32_t operator[](std::size_t i) const { return data[i]; }
    Text sub(Span s) const { return {data + s.begin, s.size()}; }
};

// The whitespace of Python's str (str.isspace, \s of re, str.split) is
// text::is_space. The whitespace float() and int() ignore around a number is
// that of str without the ASCII separators 0x1C to 0x1F.
inline bool is_number_space(std::uint32_t c) { return text::is_space(c) && !(c >= 0x1C && c <= 0x1F); }

// \d of re on str: the ASCII digits, and other decimal digits as the hook
// (the interpreter's Unicode database) says; without a hook ASCII only.
using DecimalHook = bool (*)(std::uint32_t);
void set_decimal_hook(DecimalHook hook);
bool is_decimal(std::uint32_t c);

inline bool is_ascii_digit(std::uint32_t c) { return c >= '0' && c <= '9'; }

// Length of the line end (CR LF, LF or CR) at i: 2, 1, or 0 when there is none.
template <class C>
std::size_t eol_length(Text<C> t, std::size_t i) {
    if (i >= t.size) return 0;
    if (t[i] == '\n') return 1;
    if (t[i] != '\r') return 0;
    return i + 1 < t.size && t[i + 1] == '\n' ? 2 : 1;
}

// Whether the character at i ends a line for a dot without the dot-all flag:
// LF, or a CR that no LF follows (a CR before LF is an ordinary character, as
// in the reports of every convention the reader accepts).
template <class C>
bool ends_line(Text<C> t, std::size_t i) {
    return t[i] == '\n' || (t[i] == '\r' && !(i + 1 < t.size && t[i + 1] == '\n'));
}

// The lines of a span: split at every line end, ends dropped; a final line end
// adds no empty line and an empty span has no lines.
template <class C>
void split_lines(Text<C> t, Span s, std::vector<Span>& out) {
    out.clear();
    std::size_t start = s.begin, i = s.begin;
    while (i < s.end) {
        std::size_t n = t[i] == '\n' ? 1 : (t[i] == '\r' ? (i + 1 < s.end && t[i + 1] == '\n' ? 2 : 1) : 0);
        if (n == 0) {
            ++i;
            continue;
        }
        out.push_back({start, i});
        i += n;
        start = i;
    }
    if (start < s.end) out.push_back({start, s.end});
}

// The fields of a span: its runs of non-whitespace characters.
template <class C>
void split_fields(Text<C> t, Span s, std::vector<Span>& out) {
    out.clear();
    std::size_t i = s.begin;
    while (i < s.end) {
        while (i < s.end && text::is_space(t[i])) ++i;
        if (i == s.end) break;
        std::size_t start = i;
        while (i < s.end && !text::is_space(t[i])) ++i;
        out.push_back({start, i});
    }
}

template <class C>
Span trimmed(Text<C> t, Span s) {
    while (s.begin < s.end && is_number_space(t[s.begin])) ++s.begin;
    while (s.end > s.begin && is_number_space(t[s.end - 1])) --s.end;
    return s;
}

// A plain decimal number (sign, digits with at most one point, exponent) with
// whitespace around it, read correctly rounded. False for anything else
// (inf, nan, underscores, other digits, out of range): the caller then reads
// the text as the interpreter's float() does.
template <class C>
bool parse_double(Text<C> t, Span s, double& out) {
    s = trimmed(t, s);
    std::size_t n = s.size();
    if (n == 0 || n > 400) return false;
    char buffer[401];
    std::size_t i = 0, digits = 0;
    auto at = [&](std::size_t k) -> std::uint32_t { return k < n ? t[s.begin + k] : 0; };
    if (at(i) == '+' || at(i) == '-') ++i;
    while (is_ascii_digit(at(i))) ++i, ++digits;
    if (at(i) == '.') {
        ++i;
        while (is_ascii_digit(at(i))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        if (at(i) == '+' || at(i) == '-') ++i;
        std::size_t exponent_digits = 0;
        while (is_ascii_digit(at(i))) ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    if (i != n) return false;
    std::size_t skip = at(0) == '+' ? 1 : 0;  // from_chars takes no plus sign
    for (std::size_t k = skip; k < n; ++k) buffer[k - skip] = static_cast<char>(t[s.begin + k]);
    auto result = std::from_chars(buffer, buffer + (n - skip), out);
    return result.ec == std::errc() && result.ptr == buffer + (n - skip);
}

// A plain decimal integer of at most 18 digits with whitespace around it.
template <class C>
bool parse_integer(Text<C> t, Span s, long long& out) {
    s = trimmed(t, s);
    std::size_t i = s.begin;
    bool negative = false;
    if (i < s.end && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    std::size_t digits = s.end - i;
    if (digits == 0 || digits > 18) return false;
    long long value = 0;
    for (; i < s.end; ++i) {
        if (!is_ascii_digit(t[i])) return false;
        value = value * 10 + static_cast<long long>(t[i] - '0');
    }
    out = negative ? -value : value;
    return true;
}

}  // namespace brivet::sorvane::sld
