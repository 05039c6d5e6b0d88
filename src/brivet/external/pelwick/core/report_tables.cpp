// The table blocks of version-19 reports, found in one pass over the text.
#include "report_scan.hpp"

#include <unordered_map>

namespace brivet::pelwick::core {

using namespace scan;

namespace {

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

#define BRIVET_PELWICK_INSTANTIATE(Char) \
    template std::vector<TableBlock> find_table_blocks(Text<Char>);

BRIVET_PELWICK_INSTANTIATE(std::uint8_t)
BRIVET_PELWICK_INSTANTIATE(std::uint16_t)
BRIVET_PELWICK_INSTANTIATE(std::uint32_t)

}  // namespace brivet::pelwick::core
