// The report's header lines and sections: the version, the model line, the
// main calculation type, the dump that follows the input data, and the
// sections between an opening and a closing marker.
#include "report_scan.hpp"

namespace brivet::pelwick::core {

using namespace scan;

template <class Char>
std::optional<Span> find_version(Text<Char> t) {
    // Tries each "[VERSION EXTERNALS]" in turn and returns the value of the first one whose next
    // line is the library name, one character other than "\n", "dll=" and a value that is followed
    // by a line break and "[END OF VERSION EXTERNALS]".
    constexpr std::string_view open = "[VERSION EXTERNALS]";
    for (std::size_t o = find(t, 0, open); o != npos; o = find(t, o + 1, open)) {
        std::size_t p = break_then(t, o + open.size(), "ZIVIzidorizavEvud");
        // The dot of the library's name is the pattern's any character.
        if (p == npos || p >= t.size || t.data[p] == '\n' || !has(t, p + 1, "dll=")) continue;
        // Skips the one any-character and "dll=": with that character at 100, "dll=" fills 101 to
        // 104 and the value starts at 105.
        std::size_t start = p + 5;
        // k is where the line break before the closing marker starts, so the value leaves the
        // break out and is empty when k equals start.
        std::size_t k = greedy_line_then(t, start, "[END OF VERSION EXTERNALS]");
        if (k != npos) return Span{start, k};
    }
    return std::nullopt;
}

template <class Char>
std::optional<ModelLine> find_model(Text<Char> t) {
    constexpr std::string_view open = "[MODEL]", middle = " : Model = ";
    // Each line-break alternative after "[MODEL]" is tried in the pattern's order, "\r\n" before a
    // lone "\r", and the first one giving a digit, " : Model = ", a value and the closing marker
    // wins.
    for (std::size_t o = find(t, 0, open); o != npos; o = find(t, o + 1, open)) {
        std::size_t p = o + open.size();
        Breaks b = breaks_at(t, p);
        for (int i = 0; i < b.count; ++i) {
            std::size_t q = p + b.length[i];
            if (!is_decimal(t.at(q)) || !has(t, q + 1, middle)) continue;
            std::size_t start = q + 1 + middle.size();
            std::size_t k = greedy_line_then(t, start, "[END OF MODEL]");
            if (k != npos) return ModelLine{Span{q, q + 1}, Span{start, k}};
        }
    }
    return std::nullopt;
}

namespace {

// A line break, \s+ and one decimal digit at pos: the digit's position, or npos.
template <class Char>
std::size_t break_spaces_digit(Text<Char> t, std::size_t pos) {
    Breaks b = breaks_at(t, pos);
    for (int i = 0; i < b.count; ++i) {
        std::size_t q = pos + b.length[i];
        // No backtracking into \s+ is needed: the spaces it could give back are never a digit, so
        // only the longest run can be followed by one.
        std::size_t r = skip_space(t, q);
        if (r > q && is_decimal(t.at(r))) return r;
    }
    return npos;
}

// "( = )?" taken greedily: the positions after it, the longer first.
template <class Char>
int optional_equals(Text<Char> t, std::size_t pos, std::size_t out[2]) {
    // Gives two positions when " = " is present, the one after it first, the way a greedy optional
    // group is backtracked; otherwise it gives only pos.
    int n = 0;
    if (has(t, pos, " = ")) out[n++] = pos + 3;
    out[n++] = pos;
    return n;
}

}  // namespace

template <class Char>
std::optional<Span> find_main_calculation_type(Text<Char> t) {
    constexpr std::string_view open = "[CALCULATIONTYPE]", main_text = " : Main calculationtype",
                               sub_text = " : Sub calculationtype";
    // The first success returns only the main digit; the sub digit and the optional " = " after
    // each line only have to lead to a line break and the closing marker.
    for (std::size_t o = find(t, 0, open); o != npos; o = find(t, o + 1, open)) {
        std::size_t main_digit = break_spaces_digit(t, o + open.size());
        if (main_digit == npos || !has(t, main_digit + 1, main_text)) continue;
        std::size_t after_main[2];
        int n = optional_equals(t, main_digit + 1 + main_text.size(), after_main);
        for (int i = 0; i < n; ++i) {
            std::size_t sub_digit = break_spaces_digit(t, after_main[i]);
            if (sub_digit == npos || !has(t, sub_digit + 1, sub_text)) continue;
            std::size_t after_sub[2];
            int m = optional_equals(t, sub_digit + 1 + sub_text.size(), after_sub);
            for (int j = 0; j < m; ++j)
                if (break_then(t, after_sub[j], "[END OF CALCULATIONTYPE]") != npos)
                    return Span{main_digit, main_digit + 1};
        }
    }
    return std::nullopt;
}

template <class Char>
std::optional<Span> find_dump(Text<Char> t) {
    constexpr std::string_view open = "[END OF INPUT DATA]";
    std::vector<std::size_t> ends;  // where "[END OF DUMPFILE]" or "[END OF DUMPFILE OUTPUT]" follows a break
    bool ends_known = false;
    for (std::size_t o = find(t, 0, open); o != npos; o = find(t, o + 1, open)) {
        std::size_t p = break_then(t, o + open.size(), "[DUMPFILE");
        if (p == npos) continue;
        // Either " OUTPUT]" (8 code points) or "]" must follow "[DUMPFILE".
        std::size_t q = has(t, p, " OUTPUT]") ? p + 8 : (t.at(p) == ']' ? p + 1 : npos);
        if (q == npos) continue;
        // The closing positions are gathered once, on the first opening followed by "[DUMPFILE]"
        // or "[DUMPFILE OUTPUT]"; either kind of closing ends either kind of opening.
        if (!ends_known) {
            for (std::size_t k : break_positions_before(t, std::string_view("[END OF DUMPFILE"))) {
                std::size_t e = break_then(t, k, "[END OF DUMPFILE");
                if (has(t, e, " OUTPUT]") || t.at(e) == ']') ends.push_back(k);
            }
            ends_known = true;
        }
        Breaks b = breaks_at(t, q);
        for (int i = 0; i < b.count; ++i) {
            std::size_t start = q + b.length[i];
            // The first closing at or after start gives the shortest dump, as the lazy data part
            // would; ends is ascending because break_positions_before returns its positions in
            // that order.
            auto k = std::lower_bound(ends.begin(), ends.end(), start);
            if (k != ends.end()) return Span{start, *k};
        }
    }
    return std::nullopt;
}

template <class Char>
std::optional<Section> find_section(Text<Char> t, std::string_view open, std::string_view close, std::size_t from) {
    // Returns early when no opening exists, so the finder's index of closing positions is only
    // built when a section can be found.
    if (find(t, from, open) == npos) return std::nullopt;
    return SectionFinder<Char>(t, open, close).next(from);
}

// Explicit instantiations for the three code-point widths, since these templates are defined here
// and only declared in the header.
#define BRIVET_PELWICK_INSTANTIATE(Char) \
    template std::optional<Span> find_version(Text<Char>); \
    template std::optional<ModelLine> find_model(Text<Char>); \
    template std::optional<Span> find_main_calculation_type(Text<Char>); \
    template std::optional<Span> find_dump(Text<Char>); \
    template std::optional<Section> find_section(Text<Char>, std::string_view, std::string_view, std::size_t);

BRIVET_PELWICK_INSTANTIATE(std::uint8_t)
BRIVET_PELWICK_INSTANTIATE(std::uint16_t)
BRIVET_PELWICK_INSTANTIATE(std::uint32_t)

}  // namespace brivet::pelwick::core
