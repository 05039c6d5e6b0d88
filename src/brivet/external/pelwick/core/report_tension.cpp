// The tension results of version-17 reports: line breaks made uniform,
// sections removed, result sections and the pile-group blocks in them.
#include "report_scan.hpp"

#include <unordered_map>

namespace brivet::pelwick::core {

using namespace scan;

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

#define BRIVET_PELWICK_INSTANTIATE(Char) \
    template std::vector<Char> normalize_line_breaks(Text<Char>); \
    template std::vector<Char> remove_sections(Text<Char>, std::string_view, std::string_view, std::vector<Span>*); \
    template std::vector<ResultSection> find_result_sections(Text<Char>); \
    template std::vector<PileGroupBlock> find_pile_group_blocks(Text<Char>);

BRIVET_PELWICK_INSTANTIATE(std::uint8_t)
BRIVET_PELWICK_INSTANTIATE(std::uint16_t)
BRIVET_PELWICK_INSTANTIATE(std::uint32_t)

}  // namespace brivet::pelwick::core
