// The blocks of a D-Odovireruz .sld report, found as the report parser's
// twelve regular expressions find them, by a scanner over the text: the
// leftmost match, bodies as short as possible, a line end being CR LF, LF or
// CR alike. Searches never look outside the text they are given, and repeated
// searches for the same closing marker reuse what an earlier one found, so a
// report is read in time linear in its size.
#pragma once

#include "sld_text.hpp"

#include <array>
#include <initializer_list>
#include <vector>
#include <optional>
#include <string_view>

namespace brivet::sorvane::sld {

enum class Pattern : int {
    FileName,
    Results,
    Vertical,
    Coordinate,
    TimeSettlementPerLoad,
    Depths,
    Leakages,
    DrainedLayers,
    Stresses,
    TimeDependentData,
    VerticalDataAtTime,
    ResidualSettlements,
};
inline constexpr int kPatternCount = 12;

// The named groups of each pattern, in the order Match::groups holds them.
inline constexpr const char* kGroupNames[kPatternCount][3] = {
    {"path", nullptr, nullptr},
    {"results", nullptr, nullptr},
    {"results", nullptr, nullptr},
    {"coordinate", "axes", nullptr},
    {"time_step_count", "load_step_count", "data"},
    {"data", nullptr, nullptr},
    {"data", nullptr, nullptr},
    {"data", nullptr, nullptr},
    {"headers", "data", nullptr},
    {"headers", "data", nullptr},
    {"time", "data", nullptr},
    {"headers", "data", nullptr},
};

struct Match {
    Span whole;
    std::array<Span, 3> groups;
};

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// A closing marker: a line end, then literals separated by single line ends,
// and optionally one more line end.
struct Closing {
    std::array<std::string_view, 2> literals;
    bool trailing_line_end = false;
};

template <class C>
class Scanner {
public:
    explicit Scanner(Text<C> text) : t_(text) {}
    const Text<C>& text() const { return t_; }
    // The leftmost match of `pattern` starting at or after `from`.
    std::optional<Match> search(Pattern pattern, std::size_t from);

private:
    // The first closing marker whose line end starts at or after `from`:
    // where that line end starts, and where the marker ends.
    struct Found {
        std::size_t start = npos;
        std::size_t end = npos;
    };
    struct Memo {
        std::size_t from = npos;  // the earliest start searched so far
        Found found;               // the first marker at or after it
    };
    Found close(int which, std::size_t from);
    Found scan_closing(const Closing& closing, std::size_t from, std::size_t limit) const;
    std::size_t literal_at(std::size_t i, std::string_view literal) const;
    std::size_t past_line_end(std::size_t i) const;
    std::size_t find_literal(std::string_view literal, std::size_t from) const;
    std::size_t opening(std::string_view literal, std::size_t from, std::size_t& body) const;
    std::size_t table_opening(std::string_view literal, std::size_t from, std::size_t& headers) const;
    std::size_t skip_space(std::size_t i) const;
    std::size_t skip_digits(std::size_t i) const;
    std::size_t words(std::size_t i, std::initializer_list<std::string_view> parts) const;
    std::size_t equals_then(std::size_t i) const;

    std::optional<Match> file_name(std::size_t from) const;
    std::optional<Match> block(Pattern pattern, std::size_t from);
    std::optional<Match> coordinate(std::size_t from) const;
    std::optional<Match> time_settlement(std::size_t from);
    std::optional<Match> stresses(std::size_t from);
    std::optional<Match> table(std::string_view literal, std::size_t from, std::initializer_list<int> closers);
    std::optional<Match> data_at_time(std::size_t from);

    Text<C> t_;
    std::array<Memo, 14> memos_{};
};

extern template class Scanner<std::uint8_t>;
extern template class Scanner<std::uint16_t>;
extern template class Scanner<std::uint32_t>;

}  // namespace brivet::sorvane::sld
