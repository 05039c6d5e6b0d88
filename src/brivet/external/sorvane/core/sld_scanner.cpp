/*
 * Finds labelled sections of a settlement report held as code units of one, two or four bytes,
 * matching each section by hand rather than with a regular expression. search picks a matcher by
 * Pattern; most matchers find an opening literal followed by a line end, check the lines that must
 * come next, and then ask close for the closing marker described by the matching kClosings entry.
 * close keeps one memo per closer, holding the last start offset and its result, so repeated
 * searches reuse earlier scans. Each Match holds the whole span and the spans of its captured
 * groups; code units above 127 count as decimal digits only through an installed hook.
 */
#include "sld_scanner.hpp"

#include <cstring>

namespace brivet::sorvane::sld {

namespace {

// Shared by every Scanner instance; null until set_decimal_hook installs one, and while null only
// ASCII digits count as decimal.
DecimalHook decimal_hook = nullptr;

// Each value indexes both kClosings and the per-scanner memos, so this order must match the table,
// and kCloserCount must stay last to size it.
enum Closer : int {
    kEndResults,
    kEndVertical,
    kEndDepths,
    kEndLeakages,
    kEndDrainedLayers,
    kStressHeaders,
    kStressData,
    kTimeSettlementData,
    kTimeDependentHeaders,
    kTimeDependentData,
    kDataAtTime,
    kResidualHeaders,
    kResidualCount,
    kResidualData,
    kCloserCount
};

// The first literal of each entry must start right after a line end; a non-empty second literal
// must follow the first after exactly one line end; the flag asks for one more line end after the
// last literal. For kStressHeaders, "\n[End of Column Indication]\r\n[Stress Data]\n" matches,
// while a blank line between the two literals does not.
const Closing kClosings[kCloserCount] = {
    {{"[End of Results]", ""}, false},
    {{"[End of Vertical]", ""}, false},
    {{"[End of Depths]", ""}, true},
    {{"[End of Leakages]", ""}, true},
    {{"[End of Drained Layers]", ""}, true},
    {{"[End of Column Indication]", "[Stress Data]"}, true},
    {{"[End of Stress Data]", "[End of Stresses]"}, false},
    {{"[End of Time-Settlement per Load]", ""}, false},
    {{"[End of Column Indication]", ""}, true},
    {{"[End of Time dependent Data]", ""}, false},
    {{"[End of Vertical Data at Time]", ""}, false},
    {{"[End of Column Indication]", "[DATA COUNT]"}, true},
    {{"[END OF DATA COUNT]", "[RESIDUAL SETTLEMENT DATA]"}, true},
    {{"[END OF RESIDUAL SETTLEMENT DATA]", ""}, false},
};

}  // namespace

void set_decimal_hook(DecimalHook hook) { decimal_hook = hook; }

// Code units below 128 are decimal only if they are ASCII digits; the hook never sees them.
bool is_decimal(std::uint32_t c) {
    if (c < 128) return is_ascii_digit(c);
    return decimal_hook && decimal_hook(c);
}

template <class C>
std::size_t Scanner<C>::literal_at(std::size_t i, std::string_view literal) const {
    // Checking i against the size first keeps the subtraction from wrapping and also makes an npos
    // position fail, so callers can chain lookups without testing each result. Each literal byte
    // is compared with the code unit's value, so for wider units only units below 256 can match.
    if (i > t_.size || t_.size - i < literal.size()) return npos;
    for (std::size_t k = 0; k < literal.size(); ++k)
        if (t_[i + k] != static_cast<unsigned char>(literal[k])) return npos;
    return i + literal.size();
}

template <class C>
std::size_t Scanner<C>::find_literal(std::string_view literal, std::size_t from) const {
    // The literal must be non-empty. For one-byte units memchr jumps to the next candidate first
    // unit; wider units are stepped through one by one. A candidate that fails literal_at resumes
    // the hunt one unit later, so overlapping occurrences are not skipped.
    const std::uint32_t first = static_cast<unsigned char>(literal[0]);
    std::size_t i = from;
    while (i < t_.size) {
        if constexpr (sizeof(C) == 1) {
            const void* hit = std::memchr(t_.data + i, static_cast<int>(first), t_.size - i);
            if (!hit) return npos;
            i = static_cast<std::size_t>(static_cast<const C*>(hit) - t_.data);
        } else {
            while (i < t_.size && t_[i] != first) ++i;
            if (i == t_.size) return npos;
        }
        if (literal_at(i, literal) != npos) return i;
        ++i;
    }
    return npos;
}

template <class C>
std::size_t Scanner<C>::skip_space(std::size_t i) const {
    while (i < t_.size && text::is_space(t_[i])) ++i;
    return i;
}

template <class C>
std::size_t Scanner<C>::skip_digits(std::size_t i) const {
    while (i < t_.size && is_decimal(t_[i])) ++i;
    return i;
}

// Literal words joined by one whitespace character each ("Time\sstep\scount").
template <class C>
std::size_t Scanner<C>::words(std::size_t i, std::initializer_list<std::string_view> parts) const {
    // An npos position from earlier in a chain passes straight through. For {"Time", "step",
    // "count"} the text "Time step count" matches, while "Time  step count" fails at the second
    // space.
    bool first = true;
    for (std::string_view part : parts) {
        if (i == npos) return npos;
        if (!first) {
            if (i >= t_.size || !text::is_space(t_[i])) return npos;
            ++i;
        }
        first = false;
        i = literal_at(i, part);
    }
    return i;
}

// \s+=\s+ : whitespace, an equals sign, whitespace.
template <class C>
std::size_t Scanner<C>::equals_then(std::size_t i) const {
    // Where " = Load" starts, the result is three units further, where "Load" begins; "3= Load"
    // and "3 =Load" both fail because each side needs at least one whitespace unit.
    if (i == npos) return npos;
    std::size_t j = skip_space(i);
    if (j == i || j >= t_.size || t_[j] != '=') return npos;
    std::size_t k = skip_space(j + 1);
    return k == j + 1 ? npos : k;
}

// Where the line end at i ends; npos when there is none (or i is npos).
template <class C>
std::size_t Scanner<C>::past_line_end(std::size_t i) const {
    // eol_length gives zero when no line end starts at i, and that zero becomes npos.
    std::size_t n = eol_length(t_, i);
    return n ? i + n : npos;
}

// The first `literal` at or after `from` that a line end follows; `body` is set
// to where that line end ends.
template <class C>
std::size_t Scanner<C>::opening(std::string_view literal, std::size_t from, std::size_t& body) const {
    // An occurrence without a line end right after it is skipped and the search resumes one unit
    // past it.
    for (std::size_t p = find_literal(literal, from); p != npos; p = find_literal(literal, p + 1)) {
        body = past_line_end(p + literal.size());
        if (body != npos) return p;
    }
    return npos;
}

// The first `literal` with a line end, "[Column Indication]" and a line end
// after it; `headers` is set to where the column headers start.
template <class C>
std::size_t Scanner<C>::table_opening(std::string_view literal, std::size_t from, std::size_t& headers) const {
    // "[Column Indication]" must start exactly where the opening line ends, so the column headers
    // begin on the line after it.
    std::size_t body = 0;
    for (std::size_t open = opening(literal, from, body); open != npos; open = opening(literal, open + 1, body)) {
        headers = past_line_end(literal_at(body, "[Column Indication]"));
        if (headers != npos) return open;
    }
    return npos;
}

template <class C>
typename Scanner<C>::Found Scanner<C>::scan_closing(const Closing& closing, std::size_t from, std::size_t limit) const {
    std::string_view first = closing.literals[0];
    for (std::size_t p = find_literal(first, from + 1); p != npos; p = find_literal(first, p + 1)) {
        if (t_[p - 1] != '\n' && t_[p - 1] != '\r') continue;
        std::size_t start = (t_[p - 1] == '\n' && p >= 2 && t_[p - 2] == '\r' && p - 2 >= from) ? p - 2 : p - 1;
        if (start < from) continue;
        if (limit != npos && start >= limit) return {};
        std::size_t end = p + first.size();
        if (!closing.literals[1].empty()) end = literal_at(past_line_end(end), closing.literals[1]);
        if (closing.trailing_line_end) end = past_line_end(end);
        if (end == npos) continue;
        return {start, end};
    }
    return {};
}

template <class C>
typename Scanner<C>::Found Scanner<C>::close(int which, std::size_t from) {
    // Searching from 300 after an earlier search from 100 found a marker at 500 returns 500 at
    // once; had that search found nothing, nothing is returned without scanning. Searching from 50
    // then only scans for markers starting before 100 and falls back to 500 otherwise. Each call
    // records its own start and result.
    Memo& memo = memos_[static_cast<std::size_t>(which)];
    const Closing& closing = kClosings[which];
    Found found;
    if (memo.from != npos && from >= memo.from) {
        if (memo.found.start == npos || memo.found.start >= from) return memo.found;
        found = scan_closing(closing, from, npos);
    } else if (memo.from != npos) {
        // Only the stretch before the earlier search is new.
        found = scan_closing(closing, from, memo.from);
        if (found.start == npos) found = memo.found;
    } else {
        found = scan_closing(closing, from, npos);
    }
    memo = {from, found};
    return found;
}

template <class C>
std::optional<Match> Scanner<C>::file_name(std::size_t from) const {
    // "FILENAME" is eight units long; at least one whitespace unit and then ": " must follow. The
    // path runs to the end of its line and needs a line end after it; the match ends past that
    // line end, while the captured path excludes it.
    for (std::size_t p = find_literal("FILENAME", from); p != npos; p = find_literal("FILENAME", p + 1)) {
        std::size_t i = p + 8;
        std::size_t j = skip_space(i);
        if (j == i || literal_at(j, ": ") == npos) continue;
        std::size_t path = j + 2, end = path;
        while (end < t_.size && !ends_line(t_, end)) ++end;
        if (end == t_.size) continue;  // no line end after the path
        return Match{{p, end + eol_length(t_, end)}, {Span{path, end}}};
    }
    return std::nullopt;
}

template <class C>
std::optional<Match> Scanner<C>::block(Pattern pattern, std::size_t from) {
    std::string_view literal;
    int which;
    switch (pattern) {
        case Pattern::Results: literal = "[Results]", which = kEndResults; break;
        case Pattern::Vertical: literal = "[Vertical]", which = kEndVertical; break;
        case Pattern::Depths: literal = "[Depths]", which = kEndDepths; break;
        case Pattern::Leakages: literal = "[Leakages]", which = kEndLeakages; break;
        default: literal = "[Drained Layers]", which = kEndDrainedLayers; break;
    }
    std::size_t body = 0;
    std::size_t open = opening(literal, from, body);
    if (open == npos) return std::nullopt;
    // A later opening cannot find a closing marker that this one did not.
    Found end = close(which, body);
    if (end.start == npos) return std::nullopt;
    return Match{{open, end.end}, {Span{body, end.start}}};
}

template <class C>
std::optional<Match> Scanner<C>::coordinate(std::size_t from) const {
    // "(?P<coordinate>.*?)\s+=\s+ (?P<axes>[X|Z])\sco-ordinate" without the dot-all flag.
    for (std::size_t r = find_literal("=", from + 1); r != npos; r = find_literal("=", r + 1)) {
        if (!text::is_space(t_[r - 1])) continue;
        std::size_t w = skip_space(r + 1);
        if (w - (r + 1) < 2 || t_[w - 1] != ' ' || w + 1 >= t_.size) continue;
        std::uint32_t axis = t_[w];
        if ((axis != 'X' && axis != '|' && axis != 'Z') || !text::is_space(t_[w + 1])) continue;
        std::size_t end = literal_at(w + 2, "co-ordinate");
        if (end == npos) continue;
        // The number is what stands before the whitespace, back to the start of its line.
        std::size_t number_end = r - 1;
        while (number_end > from && text::is_space(t_[number_end - 1])) --number_end;
        std::size_t start = from;
        for (std::size_t k = number_end; k > from; --k) {
            if (ends_line(t_, k - 1)) {
                start = k;
                break;
            }
        }
        // For the line "  12.50   =  X co-ordinate" the number group is "  12.50", leading spaces
        // included, and the axis group is "X"; if from lies inside the line, the number starts at
        // from instead.
        return Match{{start, end}, {Span{start, number_end}, Span{w, w + 1}}};
    }
    return std::nullopt;
}

template <class C>
std::optional<Match> Scanner<C>::time_settlement(std::size_t from) {
    std::size_t body = 0;
    for (std::size_t open = opening("[Time-Settlement per Load]", from, body); open != npos;
         open = opening("[Time-Settlement per Load]", open + 1, body)) {
        std::size_t times = skip_space(body);
        std::size_t times_end = skip_digits(times);
        if (times_end == times) continue;
        std::size_t i = words(equals_then(times_end), {"Time", "step", "count"});
        if (i == npos) continue;
        // Whitespace holding at least one line end, then the load step count.
        std::size_t loads = i;
        bool line_end = false;
        for (; loads < t_.size && text::is_space(t_[loads]); ++loads)
            line_end |= t_[loads] == '\n' || t_[loads] == '\r';
        std::size_t loads_end = skip_digits(loads);
        if (!line_end || loads_end == loads) continue;
        std::size_t j = words(equals_then(loads_end), {"Load", "step", "count"});
        if (j == npos) continue;
        // The data starts after a line end within the whitespace that follows,
        // the last one that leaves a closing marker after it.
        std::size_t space_end = skip_space(j);
        std::vector<std::size_t> data_starts;
        for (std::size_t k = j; k < space_end;) {
            std::size_t n = eol_length(t_, k);
            if (n) data_starts.push_back(k + n);
            k += n ? n : 1;
        }
        // Data starts are tried from the last line end backwards, so blank lines before the data
        // stay out of the data group whenever a closing marker follows.
        for (auto it = data_starts.rbegin(); it != data_starts.rend(); ++it) {
            Found end = close(kTimeSettlementData, *it);
            if (end.start != npos)
                return Match{{open, end.end}, {Span{times, times_end}, Span{loads, loads_end}, Span{*it, end.start}}};
        }
        // A closing marker missing after these starts is also missing after any later one, so
        // later openings are not tried.
        if (!data_starts.empty()) return std::nullopt;
    }
    return std::nullopt;
}

template <class C>
std::optional<Match> Scanner<C>::stresses(std::size_t from) {
    std::size_t headers = 0;
    std::size_t open = table_opening("[Stresses]", from, headers);
    if (open == npos) return std::nullopt;
    // A later opening cannot find closing markers that this one did not.
    for (Found end = close(kStressHeaders, headers); end.start != npos; end = close(kStressHeaders, end.start + 1)) {
        // "\s*[0-9]+\s+=\s+Depth step count" and a line end.
        std::size_t count = skip_space(end.end), count_end = count;
        while (count_end < t_.size && is_ascii_digit(t_[count_end])) ++count_end;
        if (count_end == count) continue;
        std::size_t data = past_line_end(literal_at(equals_then(count_end), "Depth step count"));
        if (data == npos) continue;
        Found data_end = close(kStressData, data);
        if (data_end.start == npos) return std::nullopt;
        return Match{{open, data_end.end}, {Span{headers, end.start}, Span{data, data_end.start}}};
    }
    return std::nullopt;
}

// A table: `literal` with its column headers (see table_opening), then the
// closing markers of `closers`, each searched from the end of the one before;
// the headers run up to the first marker, the data between the last two.
template <class C>
std::optional<Match> Scanner<C>::table(std::string_view literal, std::size_t from, std::initializer_list<int> closers) {
    std::size_t headers = 0;
    std::size_t open = table_opening(literal, from, headers);
    if (open == npos) return std::nullopt;
    Found first, before, last;
    for (int which : closers) {
        // For "[Time-dependent Data]" the data runs from the end of the column indication marker
        // to the data marker; with the three residual closers it runs from the end of the count
        // marker instead.
        Found found = close(which, last.start == npos ? headers : last.end);
        if (found.start == npos) return std::nullopt;
        if (first.start == npos) first = found;
        before = last;
        last = found;
    }
    return Match{{open, last.end}, {Span{headers, first.start}, Span{before.end, last.start}}};
}

template <class C>
std::optional<Match> Scanner<C>::data_at_time(std::size_t from) {
    std::size_t body = 0;
    for (std::size_t open = opening("[Vertical Data at Time]", from, body); open != npos;
         open = opening("[Vertical Data at Time]", open + 1, body)) {
        // "\s*(?P<time>\d+\.\d+)\s+=\s+Time\sin\sdays" and a line end.
        std::size_t time = skip_space(body);
        std::size_t whole = skip_digits(time);
        if (whole == time || whole >= t_.size || t_[whole] != '.') continue;
        std::size_t time_end = skip_digits(whole + 1);
        if (time_end == whole + 1) continue;
        std::size_t data = past_line_end(words(equals_then(time_end), {"Time", "in", "days"}));
        if (data == npos) continue;
        Found end = close(kDataAtTime, data);
        if (end.start == npos) return std::nullopt;
        return Match{{open, end.end}, {Span{time, time_end}, Span{data, end.start}}};
    }
    return std::nullopt;
}

template <class C>
std::optional<Match> Scanner<C>::search(Pattern pattern, std::size_t from) {
    // A start equal to the text size is allowed and simply finds nothing; a larger one returns at
    // once.
    if (from > t_.size) return std::nullopt;
    switch (pattern) {
        case Pattern::FileName: return file_name(from);
        case Pattern::Coordinate: return coordinate(from);
        case Pattern::TimeSettlementPerLoad: return time_settlement(from);
        case Pattern::Stresses: return stresses(from);
        case Pattern::TimeDependentData:
            return table("[Time-dependent Data]", from, {kTimeDependentHeaders, kTimeDependentData});
        case Pattern::VerticalDataAtTime: return data_at_time(from);
        case Pattern::ResidualSettlements:
            return table("[RESIDUAL SETTLEMENTS]", from, {kResidualHeaders, kResidualCount, kResidualData});
        default: return block(pattern, from);
    }
}

// These explicit instantiations are the code-unit widths for which the member functions defined
// here are compiled.
template class Scanner<std::uint8_t>;
template class Scanner<std::uint16_t>;
template class Scanner<std::uint32_t>;

}  // namespace brivet::sorvane::sld
