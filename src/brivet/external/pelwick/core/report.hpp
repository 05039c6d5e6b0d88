// Scanning of the outside program's `.fod` reports, in plain C++.
//
// The report is given as the code points of a text in one of the three
// widths the interpreter keeps text in (1, 2 or 4 bytes per code point); the
// scanners return stretches of it, never copies, and never look outside it.
// Each scanner finds exactly what the report parsers' documented regular
// expressions find (first match, lazy and greedy parts, the three kinds of
// line break), without their backtracking cost on large reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brivet::pelwick::core {

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);
// Never a character of any text.
inline constexpr char32_t kNoChar = 0xFFFFFFFFu;

// Code points [begin, end) of a text.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - begin; }
};

template <class Char>
struct Text {
    const Char* data = nullptr;
    std::size_t size = 0;
    // The code point at i, or kNoChar past the end.
    char32_t at(std::size_t i) const { return i < size ? static_cast<char32_t>(data[i]) : kNoChar; }
    Text sub(Span s) const { return Text{data + s.begin, s.size()}; }
};

// ---- report header and sections

// "[VERSION EXTERNALS]" holding the one line "ZIVIzidorizavEvud.dll=<version>".
template <class Char>
std::optional<Span> find_version(Text<Char> t);

struct ModelLine {
    Span type;  // one decimal digit
    Span name;
};
// "[MODEL]" holding the one line "<digit> : Model = <name>".
template <class Char>
std::optional<ModelLine> find_model(Text<Char> t);

// "[CALCULATIONTYPE]" with its main and sub calculation-type lines: the main
// calculation type's digit.
template <class Char>
std::optional<Span> find_main_calculation_type(Text<Char> t);

// The dump-file section that directly follows "[END OF INPUT DATA]".
template <class Char>
std::optional<Span> find_dump(Text<Char> t);

struct Section {
    Span whole;  // from the opening marker to the end of the closing one
    Span data;   // the lines in between, without the line breaks around them
};
// The first section at or after `from` that opens with `open`, a line break,
// the data (as short as possible), a line break and `close`.
template <class Char>
std::optional<Section> find_section(Text<Char> t, std::string_view open, std::string_view close,
                                    std::size_t from = 0);

// ---- version-19 table blocks

struct TableBlock {
    Span name;
    Span columns;
    Span data;
};
// Every table block, in order and without overlap: "[<name>]", "[TABLE]",
// "[COLUMN INDICATION]", the column lines, "[END OF COLUMN INDICATION]",
// "[DATA]", the data lines, "[END OF DATA]", "[END OF TABLE]" and
// "[END OF <name>]", followed by a line break or the end of the text.
template <class Char>
std::vector<TableBlock> find_table_blocks(Text<Char> t);

// ---- version-17 tension results (on text whose line breaks are all "\n")

template <class Char>
std::vector<Char> normalize_line_breaks(Text<Char> t);

// The text without the sections that find_section finds (each search going
// on after the previous section); `kept_parts`, when given, receives the
// stretches of `t` that were kept, in order.
template <class Char>
std::vector<Char> remove_sections(Text<Char> t, std::string_view open, std::string_view close,
                                  std::vector<Span>* kept_parts = nullptr);

struct ResultSection {
    Span name;
    Span data;  // the run of pile-group blocks
};
// Every "[<name>]" line followed by one or more pile-group blocks and a line
// that starts "[END OF <name>]".
template <class Char>
std::vector<ResultSection> find_result_sections(Text<Char> t);

struct PileGroupBlock {
    bool has_cpt_name = false;
    Span cpt_name;
    Span pile_type;
    Span pile_group;  // decimal digits
    Span piles;       // the pile-number lines, line breaks included
    Span columns;
    Span frame;  // the table lines, line breaks included
};
// Every pile-group block of `t` (a result section's data), in order and
// without overlap.
template <class Char>
std::vector<PileGroupBlock> find_pile_group_blocks(Text<Char> t);

// ---- splitting

// The lines of s as str.splitlines gives them.
template <class Char>
void split_lines(Text<Char> t, Span s, std::vector<Span>& out);
// The words of a line as the standard library's shell-like splitter gives
// them in its non-POSIX mode; false when a quote is not closed.
template <class Char>
bool split_shell_words(Text<Char> t, Span line, std::vector<Span>& out);
// The words of s as str.split() gives them.
template <class Char>
void split_whitespace(Text<Char> t, Span s, std::vector<Span>& out);
// The parts of s between the occurrences of `separator`, as str.split(separator).
template <class Char>
void split_at(Text<Char> t, Span s, std::string_view separator, std::vector<Span>& out);

}  // namespace brivet::pelwick::core
