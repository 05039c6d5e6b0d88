#include "report.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "text.hpp"

namespace brivet::pelwick::core {

namespace {

// ---------------------------------------------------------------- basics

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

}  // namespace

// ---------------------------------------------------------------- header

template <class Char>
std::optional<Span> find_version(Text<Char> t) {
    constexpr std::string_view open = "[VERSION EXTERNALS]";
    for (std::size_t o = find(t, 0, open); o != npos; o = find(t, o + 1, open)) {
        std::size_t p = break_then(t, o + open.size(), "ZIVIzidorizavEvud");
        // The dot of the library's name is the pattern's any character.
        if (p == npos || p >= t.size || t.data[p] == '\n' || !has(t, p + 1, "dll=")) continue;
        std::size_t start = p + 5;
        std::size_t k = greedy_line_then(t, start, "[END OF VERSION EXTERNALS]");
        if (k != npos) return Span{start, k};
    }
    return std::nullopt;
}

template <class Char>
std::optional<ModelLine> find_model(Text<Char> t) {
    constexpr std::string_view open = "[MODEL]", middle = " : Model = ";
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
        std::size_t r = skip_space(t, q);
        if (r > q && is_decimal(t.at(r))) return r;
    }
    return npos;
}

// "( = )?" taken greedily: the positions after it, the longer first.
template <class Char>
int optional_equals(Text<Char> t, std::size_t pos, std::size_t out[2]) {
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
        std::size_t q = has(t, p, " OUTPUT]") ? p + 8 : (t.at(p) == ']' ? p + 1 : npos);
        if (q == npos) continue;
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
            auto k = std::lower_bound(ends.begin(), ends.end(), start);
            if (k != ends.end()) return Span{start, *k};
        }
    }
    return std::nullopt;
}

namespace {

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

}  // namespace

template <class Char>
std::optional<Section> find_section(Text<Char> t, std::string_view open, std::string_view close, std::size_t from) {
    if (find(t, from, open) == npos) return std::nullopt;
    return SectionFinder<Char>(t, open, close).next(from);
}

// ---------------------------------------------------------------- tables

namespace {

// A polynomial hash (modulo 2**64) of code points, the first code point
// weighing most: equal texts hash equal, and dropping the first code point
// is one step.
constexpr std::uint64_t kHashBase = 0x100000001b3ull;

std::uint64_t hash_power(std::uint64_t base, std::size_t exponent) {
    std::uint64_t result = 1;
    for (; exponent; exponent >>= 1, base *= base)
        if (exponent & 1) result *= base;
    return result;
}

std::uint64_t hash_inverse(std::uint64_t odd) {
    std::uint64_t x = odd;  // Newton's iteration doubles the correct low bits each step
    for (int i = 0; i < 6; ++i) x *= 2 - odd * x;
    return x;
}

template <class Char>
std::uint64_t hash_of(Text<Char> t, std::size_t begin, std::size_t end) {
    std::uint64_t h = 0;
    for (std::size_t i = begin; i < end; ++i) h = h * kHashBase + t.data[i] + 1;
    return h;
}

// The hash of the rest of a line (up to its first "\r" or "\n") from a
// position that only moves forward: each line is hashed once.
template <class Char>
class RestOfLineHash {
public:
    explicit RestOfLineHash(Text<Char> t) : t_(t), inverse_(hash_inverse(kHashBase)) {}

    // Moves to pos; returns where its line ends.
    std::size_t move_to(std::size_t pos) {
        if (pos < pos_ || pos > end_ || !started_) {
            started_ = true;
            pos_ = pos;
            end_ = pos;
            while (end_ < t_.size && t_.data[end_] != '\r' && t_.data[end_] != '\n') ++end_;
            hash_ = hash_of(t_, pos_, end_);
            top_ = end_ > pos_ ? hash_power(kHashBase, end_ - pos_ - 1) : 0;
        }
        for (; pos_ < pos; ++pos_) {
            hash_ -= (static_cast<std::uint64_t>(t_.data[pos_]) + 1) * top_;
            top_ *= inverse_;
        }
        return end_;
    }

    std::uint64_t hash() const { return hash_; }

private:
    Text<Char> t_;
    std::uint64_t inverse_;
    bool started_ = false;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t hash_ = 0, top_ = 0;
};

// The table-block pattern, with its lazy name, columns and data, tried the
// way the regular-expression engine tries it: names from the shortest, then
// columns from the shortest, then data from the shortest; the first complete
// block wins. The fixed marker lines that end each lazy part are indexed
// once, so each try is a lookup.
template <class Char>
class TableScanner {
public:
    explicit TableScanner(Text<Char> t) : t_(t), rest_of_line_(t) { index(); }

    std::vector<TableBlock> scan() {
        std::vector<TableBlock> out;
        std::size_t pos = 0;
        for (std::size_t s = find_char(t_, pos, '['); s != npos; s = find_char(t_, pos, '[')) {
            Match m;
            if (match_at(s, m)) {
                out.push_back(m.block);
                pos = m.end;
            } else {
                pos = s + 1;
            }
        }
        return out;
    }

private:
    struct Header {
        std::size_t name_end;  // the "]" after the name
        std::size_t after;     // after "[COLUMN INDICATION]"
    };
    struct ColumnsEnd {
        std::size_t at;     // where the break before "[END OF COLUMN INDICATION]" starts
        std::size_t after;  // after "[DATA]"
    };
    struct DataEnd {
        std::size_t at;    // where the break before "[END OF DATA]" starts
        std::size_t name;  // where the closing name starts, after "[END OF "
    };
    struct Match {
        TableBlock block;
        std::size_t end = 0;
    };

    void index() {
        for (std::size_t p = find_char(t_, 0, '['); p != npos; p = find_char(t_, p + 1, '[')) {
            if (has(t_, p, "[TABLE]")) {
                // The "]" that ends the name, a line break before "[TABLE]".
                std::size_t n = npos;
                if (p >= 2 && (t_.data[p - 1] == '\n' || t_.data[p - 1] == '\r') && t_.data[p - 2] == ']') n = p - 2;
                else if (p >= 3 && t_.data[p - 1] == '\n' && t_.data[p - 2] == '\r' && t_.data[p - 3] == ']') n = p - 3;
                if (n == npos) continue;
                std::size_t after = break_then(t_, p + 7, "[COLUMN INDICATION]");
                if (after != npos) headers_.push_back({n, after});
            } else if (has(t_, p, "[END OF COLUMN INDICATION]")) {
                std::size_t after = break_then(t_, p + 26, "[DATA]");
                if (after == npos) continue;
                for (std::size_t k : break_starts(p)) column_ends_.push_back({k, after});
            } else if (has(t_, p, "[END OF DATA]")) {
                std::size_t q = break_then(t_, p + 13, "[END OF TABLE]");
                std::size_t name = q == npos ? npos : break_then(t_, q, "[END OF ");
                if (name == npos) continue;
                for (std::size_t k : break_starts(p)) {
                    std::size_t e = name;
                    while (e < t_.size && t_.data[e] != '\r' && t_.data[e] != '\n') ++e;
                    by_first_line_[hash_of(t_, name, e)].push_back(data_ends_.size());
                    data_ends_.push_back({k, name});
                }
            }
        }
    }

    // The starts of the line breaks that end right before a marker at p.
    std::vector<std::size_t> break_starts(std::size_t p) const {
        std::vector<std::size_t> out;
        if (p == 0) return out;
        if (t_.data[p - 1] == '\n') {
            if (p >= 2 && t_.data[p - 2] == '\r') out.push_back(p - 2);
            out.push_back(p - 1);
        } else if (t_.data[p - 1] == '\r') {
            out.push_back(p - 1);
        }
        return out;
    }

    // The first data end at or after `from` whose closing name is the name
    // [s + 1, n), followed by "]" and a line break or the end of the text.
    bool first_data_end(const std::vector<std::size_t>& candidates, std::size_t from, std::size_t s, std::size_t n,
                        Match& m) const {
        auto it = std::lower_bound(candidates.begin(), candidates.end(), from,
                                   [&](std::size_t i, std::size_t v) { return data_ends_[i].at < v; });
        std::size_t length = n - s - 1;
        for (; it != candidates.end(); ++it) {
            const DataEnd& d = data_ends_[*it];
            if (t_.size - d.name < length + 1) continue;
            if (!std::equal(t_.data + d.name, t_.data + d.name + length, t_.data + s + 1)) continue;
            std::size_t close = d.name + length;
            if (t_.data[close] != ']') continue;
            std::size_t after = close + 1;
            Breaks b = breaks_at(t_, after);
            if (b.count == 0 && after != t_.size) continue;
            m.block.data.end = d.at;
            m.end = after + (b.count ? b.length[0] : 0);
            return true;
        }
        return false;
    }

    bool match_at(std::size_t s, Match& m) {
        auto header = std::lower_bound(headers_.begin(), headers_.end(), s + 1,
                                       [](const Header& h, std::size_t v) { return h.name_end < v; });
        if (header == headers_.end()) return false;
        // A closing name equals the name, so its first line equals the name's
        // first line: a name within its line ends at the "]" that ends the
        // line, a longer one holds the line's break. Either way the rest of
        // the line after "[" is the key of the data ends to try.
        rest_of_line_.move_to(s + 1);
        auto keyed = by_first_line_.find(rest_of_line_.hash());
        if (keyed == by_first_line_.end()) return false;
        const std::vector<std::size_t>& candidates = keyed->second;
        if (data_ends_[candidates.back()].at <= s) return false;

        for (; header != headers_.end(); ++header) {
            std::size_t n = header->name_end;
            // No data end of this name at or after fail_from: every later try fails too.
            std::size_t fail_from = npos;
            Breaks cb = breaks_at(t_, header->after);
            for (int i = 0; i < cb.count; ++i) {
                std::size_t columns_start = header->after + cb.length[i];
                auto c = std::lower_bound(column_ends_.begin(), column_ends_.end(), columns_start,
                                          [](const ColumnsEnd& e, std::size_t v) { return e.at < v; });
                for (; c != column_ends_.end() && c->at < fail_from; ++c) {
                    Breaks db = breaks_at(t_, c->after);
                    for (int j = 0; j < db.count; ++j) {
                        std::size_t data_start = c->after + db.length[j];
                        if (data_start >= fail_from) continue;
                        if (first_data_end(candidates, data_start, s, n, m)) {
                            m.block.name = Span{s + 1, n};
                            m.block.columns = Span{columns_start, c->at};
                            m.block.data.begin = data_start;
                            return true;
                        }
                        fail_from = data_start;
                    }
                }
            }
        }
        return false;
    }

    Text<Char> t_;
    RestOfLineHash<Char> rest_of_line_;
    std::vector<Header> headers_;
    std::vector<ColumnsEnd> column_ends_;
    std::vector<DataEnd> data_ends_;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> by_first_line_;
};

}  // namespace

template <class Char>
std::vector<TableBlock> find_table_blocks(Text<Char> t) {
    return TableScanner<Char>(t).scan();
}

// ---------------------------------------------------------------- tension results

template <class Char>
std::vector<Char> normalize_line_breaks(Text<Char> t) {
    std::vector<Char> out;
    out.reserve(t.size);
    for (std::size_t i = 0; i < t.size; ++i) {
        Char c = t.data[i];
        if (c == '\r') {
            out.push_back('\n');
            if (i + 1 < t.size && t.data[i + 1] == '\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

template <class Char>
std::vector<Char> remove_sections(Text<Char> t, std::string_view open, std::string_view close,
                                  std::vector<Span>* kept_parts) {
    std::vector<Char> out;
    out.reserve(t.size);
    std::size_t kept = 0;
    SectionFinder<Char> sections(t, open, close);
    auto keep = [&](std::size_t end) {
        out.insert(out.end(), t.data + kept, t.data + end);
        if (kept_parts) kept_parts->push_back(Span{kept, end});
    };
    while (auto section = sections.next(kept)) {
        keep(section->whole.begin);
        kept = section->whole.end;
    }
    keep(t.size);
    return out;
}

namespace {

// Matching on text whose only line break is "\n": "^" holds at the start and
// after every "\n", "." is any character but "\n".
template <class Char>
class BlockMatcher {
public:
    explicit BlockMatcher(Text<Char> t) : t_(t) {
        for (std::size_t i = 0; i + 1 < t.size; ++i)
            if (t.data[i] == '\n' && t.data[i + 1] == '\n' && (i == 0 || t.data[i - 1] != '\n')) blank_runs_.push_back(i);
    }

    struct Candidate {
        PileGroupBlock block;
        std::size_t end = 0;
    };

    // The ways a pile-group block can match at the line start p, in the order
    // the pattern tries them: with a CPT-name line first, then without; each
    // with the optional extra line first, then without.
    std::vector<Candidate> candidates(std::size_t p) const {
        std::vector<Candidate> out;
        std::size_t q;
        if (line(p, q)) add(out, true, Span{p, q - 1}, q);
        add(out, false, Span{}, p);
        return out;
    }

private:
    // A non-empty line at p ended by "\n": next is the start of the line after.
    bool line(std::size_t p, std::size_t& next) const {
        if (p >= t_.size || t_.data[p] == '\n') return false;
        std::size_t e = line_end(t_, p);
        if (e >= t_.size) return false;
        next = e + 1;
        return true;
    }

    // \s+ digits at p followed by `rest`: the position after it, or npos.
    std::size_t spaced_number(std::size_t p, std::string_view rest, Span* digits = nullptr) const {
        std::size_t w = skip_space(t_, p);
        if (w == p) return npos;
        std::size_t d = skip_decimals(t_, w);
        if (d == w || !has(t_, d, rest)) return npos;
        if (digits) *digits = Span{w, d};
        return d + rest.size();
    }

    void add(std::vector<Candidate>& out, bool has_cpt, Span cpt, std::size_t q) const {
        Candidate c;
        c.block.has_cpt_name = has_cpt;
        c.block.cpt_name = cpt;
        PileGroupBlock& b = c.block;
        std::size_t u;
        if (!line(q, u)) return;
        b.pile_type = Span{q, u - 1};
        std::size_t r = skip_space(t_, u);
        if (r == u || !has(t_, r, "PILE GROUP ")) return;
        r += 11;
        std::size_t d = skip_decimals(t_, r);
        if (d == r || t_.at(d) != '\n') return;
        b.pile_group = Span{r, d};
        u = spaced_number(d + 1, " : Number of piles in group\n");
        if (u == npos) return;
        std::size_t piles = u;
        for (std::size_t next; (next = spaced_number(u, "\n")) != npos;) u = next;
        b.piles = Span{piles, u};
        u = spaced_number(u, " : Number of data rows\n");
        if (u == npos) return;
        std::size_t frame;
        if (!line(u, frame)) return;
        b.columns = Span{u, frame - 1};
        // The table: non-empty lines up to the first empty one, which starts
        // right after the first "\n\n" (no such run covers the table's first
        // character, which is no "\n").
        if (frame >= t_.size || t_.data[frame] == '\n') return;
        auto blank = std::lower_bound(blank_runs_.begin(), blank_runs_.end(), frame);
        if (blank == blank_runs_.end()) return;
        std::size_t f = *blank + 1;
        b.frame = Span{frame, f};
        c.end = f + 1;
        std::size_t extra;
        if (line(c.end, extra) && t_.at(extra) == '\n') {
            Candidate with_extra = c;
            with_extra.end = extra + 1;
            out.push_back(with_extra);
        }
        out.push_back(c);
    }

    Text<Char> t_;
    std::vector<std::size_t> blank_runs_;  // where each run of two or more "\n" starts
};

template <class Char>
std::size_t next_line_start(Text<Char> t, std::size_t pos) {
    if (pos == 0 || t.at(pos - 1) == '\n') return pos;
    std::size_t e = find_char(t, pos, '\n');
    return e == npos ? npos : e + 1;
}

// A key of a closing name: its hash and length (equal names, equal keys).
std::uint64_t name_key(std::uint64_t hash, std::size_t length) { return hash ^ (length * 0x9e3779b97f4a7c15ull); }

// One result section at the line start s: "[<name>]", then one or more blocks
// (greedily, with the regular-expression engine's backtracking) and a line
// starting "[END OF <name>]". The blocks that follow a position and the
// furthest position they reach are kept for the whole text; a section tries
// only blocks from which a closing line of its own name can still be reached,
// so the text is read in time linear in its size.
template <class Char>
class SectionMatcher {
public:
    SectionMatcher(Text<Char> t, const BlockMatcher<Char>& blocks) : t_(t), blocks_(blocks) { index_closings(); }

    bool match(std::size_t s, ResultSection& out, std::size_t& end) {
        std::size_t e = line_end(t_, s);
        if (e >= t_.size || e < s + 3 || t_.data[e - 1] != ']') return false;
        name_ = Span{s + 1, e - 1};
        auto closings = closings_.find(name_key(hash_of(t_, name_.begin, name_.end), name_.size()));
        if (closings == closings_.end() || closings->second.back() <= e) return false;
        targets_ = &closings->second;
        memo_.clear();
        for (std::size_t c : ends(e + 1)) {
            std::size_t data_end = more_then_end(c);
            if (data_end != npos) {
                out = ResultSection{name_, Span{e + 1, data_end}};
                end = data_end + 9 + name_.size();
                return true;
            }
        }
        return false;
    }

private:
    // Every line that could close a section: it follows an empty line (as
    // every block ends) and starts "[END OF "; filed under each name it can
    // close, that is the text up to each "]" of the line.
    void index_closings() {
        constexpr std::string_view open = "[END OF ";
        for (std::size_t q = find(t_, 0, open); q != npos; q = find(t_, q + 1, open)) {
            if (q < 2 || t_.data[q - 1] != '\n' || t_.data[q - 2] != '\n') continue;
            std::uint64_t hash = 0;
            for (std::size_t j = q + open.size(); j < t_.size && t_.data[j] != '\n'; ++j) {
                if (t_.data[j] == ']' && j > q + open.size())
                    closings_[name_key(hash, j - q - open.size())].push_back(q);
                hash = hash * kHashBase + t_.data[j] + 1;
            }
        }
    }

    bool closes_at(std::size_t p) const {
        return has(t_, p, "[END OF ") && t_.size - (p + 8) > name_.size() &&
               std::equal(t_.data + name_.begin, t_.data + name_.end, t_.data + p + 8) &&
               t_.data[p + 8 + name_.size()] == ']';
    }

    // Where the blocks at p end, in the order the pattern tries them.
    const std::vector<std::size_t>& ends(std::size_t p) {
        auto known = ends_.find(p);
        if (known != ends_.end()) return known->second;
        std::vector<std::size_t> out;
        for (const auto& c : blocks_.candidates(p)) out.push_back(c.end);
        return ends_.emplace(p, std::move(out)).first->second;
    }

    // The furthest position reachable from p through blocks (p itself included).
    std::size_t reach(std::size_t p) {
        if (auto known = reach_.find(p); known != reach_.end()) return known->second;
        struct Frame {
            std::size_t at;
            std::size_t tried = 0;
        };
        std::vector<Frame> stack{Frame{p}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            const std::vector<std::size_t>& next = ends(f.at);
            if (f.tried < next.size()) {
                std::size_t c = next[f.tried++];
                if (reach_.find(c) == reach_.end()) stack.push_back(Frame{c});
                continue;
            }
            std::size_t furthest = f.at;
            for (std::size_t c : next) furthest = std::max(furthest, reach_.at(c));
            reach_[f.at] = furthest;
            stack.pop_back();
        }
        return reach_.at(p);
    }

    // Whether a closing line of the section's name lies between p and the
    // furthest position reachable from p: if not, nothing from p can close it.
    bool may_close(std::size_t p) {
        auto target = std::lower_bound(targets_->begin(), targets_->end(), p);
        return target != targets_->end() && *target <= reach(p);
    }

    // After a block ending at p: more blocks first, then the closing line.
    // Returns where the data ends, or npos.
    std::size_t more_then_end(std::size_t p) {
        struct Frame {
            std::size_t at;
            const std::vector<std::size_t>* next;
            std::size_t tried = 0;
        };
        if (auto known = memo_.find(p); known != memo_.end()) return known->second;
        if (!may_close(p)) return memo_[p] = npos;
        std::vector<Frame> stack;
        stack.push_back(Frame{p, &ends(p)});
        // What the frame just popped returned to the one below it.
        bool has_returned = false;
        std::size_t returned = npos;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (has_returned) {
                has_returned = false;
                if (returned != npos) {
                    memo_[f.at] = returned;
                    stack.pop_back();
                    has_returned = true;
                    continue;
                }
                ++f.tried;
            }
            if (f.tried < f.next->size()) {
                std::size_t c = (*f.next)[f.tried];
                if (auto known = memo_.find(c); known != memo_.end()) {
                    returned = known->second;
                    has_returned = true;
                } else if (!may_close(c)) {
                    returned = memo_[c] = npos;
                    has_returned = true;
                } else {
                    stack.push_back(Frame{c, &ends(c)});
                }
                continue;
            }
            returned = closes_at(f.at) ? f.at : npos;
            memo_[f.at] = returned;
            stack.pop_back();
            has_returned = true;
        }
        return returned;
    }

    Text<Char> t_;
    const BlockMatcher<Char>& blocks_;
    Span name_;
    const std::vector<std::size_t>* targets_ = nullptr;  // the closing lines that may close name_
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> closings_;
    std::unordered_map<std::size_t, std::vector<std::size_t>> ends_;
    std::unordered_map<std::size_t, std::size_t> reach_;
    std::unordered_map<std::size_t, std::size_t> memo_;  // for the current name
};

}  // namespace

template <class Char>
std::vector<ResultSection> find_result_sections(Text<Char> t) {
    std::vector<ResultSection> out;
    BlockMatcher<Char> blocks(t);
    SectionMatcher<Char> sections(t, blocks);
    for (std::size_t s = next_line_start(t, 0); s != npos && s < t.size;) {
        ResultSection section;
        std::size_t end;
        if (t.data[s] == '[' && sections.match(s, section, end)) {
            out.push_back(section);
            s = next_line_start(t, end);
        } else {
            s = next_line_start(t, s + 1);
        }
    }
    return out;
}

template <class Char>
std::vector<PileGroupBlock> find_pile_group_blocks(Text<Char> t) {
    std::vector<PileGroupBlock> out;
    BlockMatcher<Char> blocks(t);
    for (std::size_t p = 0; p != npos && p < t.size;) {
        auto found = blocks.candidates(p);
        if (found.empty()) {
            p = next_line_start(t, p + 1);
        } else {
            out.push_back(found.front().block);
            p = next_line_start(t, found.front().end);
        }
    }
    return out;
}

// ---------------------------------------------------------------- splitting

template <class Char>
void split_lines(Text<Char> t, Span s, std::vector<Span>& out) {
    std::size_t start = s.begin;
    for (std::size_t i = s.begin; i < s.end;) {
        char32_t c = t.data[i];
        if (!is_line_break(c)) {
            ++i;
            continue;
        }
        out.push_back(Span{start, i});
        i += (c == '\r' && i + 1 < s.end && t.data[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < s.end) out.push_back(Span{start, s.end});
}

template <class Char>
bool split_shell_words(Text<Char> t, Span line, std::vector<Span>& out) {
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
    std::size_t start = s.begin;
    Text<Char> within{t.data, s.end};
    for (std::size_t p = find(within, start, separator); p != npos; p = find(within, start, separator)) {
        out.push_back(Span{start, p});
        start = p + separator.size();
    }
    out.push_back(Span{start, s.end});
}

// ---------------------------------------------------------------- instances

#define BRIVET_PELWICK_INSTANTIATE(Char)                                                                       \
    template std::optional<Span> find_version(Text<Char>);                                                    \
    template std::optional<ModelLine> find_model(Text<Char>);                                                 \
    template std::optional<Span> find_main_calculation_type(Text<Char>);                                      \
    template std::optional<Span> find_dump(Text<Char>);                                                       \
    template std::optional<Section> find_section(Text<Char>, std::string_view, std::string_view, std::size_t); \
    template std::vector<TableBlock> find_table_blocks(Text<Char>);                                           \
    template std::vector<Char> normalize_line_breaks(Text<Char>);                                             \
    template std::vector<Char> remove_sections(Text<Char>, std::string_view, std::string_view, std::vector<Span>*); \
    template std::vector<ResultSection> find_result_sections(Text<Char>);                                     \
    template std::vector<PileGroupBlock> find_pile_group_blocks(Text<Char>);                                  \
    template void split_lines(Text<Char>, Span, std::vector<Span>&);                                          \
    template bool split_shell_words(Text<Char>, Span, std::vector<Span>&);                                    \
    template void split_whitespace(Text<Char>, Span, std::vector<Span>&);                                     \
    template void split_at(Text<Char>, Span, std::string_view, std::vector<Span>&);

BRIVET_PELWICK_INSTANTIATE(std::uint8_t)
BRIVET_PELWICK_INSTANTIATE(std::uint16_t)
BRIVET_PELWICK_INSTANTIATE(std::uint32_t)

}  // namespace brivet::pelwick::core
