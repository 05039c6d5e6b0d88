/*
 * Reads Wavefront OBJ and MTL text one line at a time. Each line is split into
 * whitespace-separated words, and its first word picks how the rest is read. Numbers are converted
 * here when they are plain ASCII decimals and are handed to the caller's Numbers otherwise.
 * ObjReader accumulates vertex coordinates, faces fanned into triangles with 0-based indices and,
 * when grouped, triangle ranges per group; MtlReader collects the properties of each material.
 * Name words come back as spans for the caller to register through use_material or start_material,
 * and finish closes the open group or material and, for OBJ, checks forward references.
 */
#include "core/obj.hpp"

#include <charconv>
#include <cstring>
#include <limits>

#include "brivet/text.hpp"

namespace brivet::geometry::obj_core {

namespace {

// The words of a line as str.split() finds them (separated by Python's whitespace).
template <class Ch>
void split_words(const Ch* s, std::size_t n, std::vector<Span>& words) {
    // Clearing keeps the vector's storage, so one buffer serves every line.
    words.clear();
    std::size_t i = 0;
    while (i < n) {
        while (i < n && text::is_space(s[i])) ++i;
        // Trailing whitespace ends the loop without an empty word: "  v 1 2 " gives the spans
        // [2,3), [4,5), [6,7).
        if (i == n) break;
        const std::size_t begin = i;
        while (i < n && !text::is_space(s[i])) ++i;
        words.push_back({begin, i});
    }
}

template <class Ch>
bool word_is(const Ch* s, Span w, const char* keyword) noexcept {
    // Each code unit is compared with the keyword byte as an unsigned value, so a wide code unit
    // matches only when it holds that same ASCII value.
    const std::size_t length = std::strlen(keyword);
    if (w.end - w.begin != length) return false;
    for (std::size_t k = 0; k < length; ++k)
        if (s[w.begin + k] != static_cast<unsigned char>(keyword[k])) return false;
    return true;
}

// A float of plain ASCII decimal text ([+|-] digits [. digits] [e [+|-] digits]), or nothing.
template <class Ch>
std::optional<double> plain_float(const Ch* s, Span w) {
    char buffer[64];
    std::size_t length = w.end - w.begin;
    // Words longer than the buffer are not read here and go to Numbers through read_float.
    if (length == 0 || length > sizeof buffer) return std::nullopt;
    for (std::size_t k = 0; k < length; ++k) {
        const std::uint32_t c = s[w.begin + k];
        // Any other code unit, such as a letter of "inf", an underscore or a non-ASCII digit,
        // makes the word the caller's to convert.
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
        buffer[k] = static_cast<char>(c);
    }
    const char* first = buffer;
    const char* last = buffer + length;
    // from_chars takes no leading '+'; a sign after it is no number.
    if (*first == '+') {
        ++first;
        // A lone "+" or "+-1" is not read here, so Numbers decides what it is.
        if (first == last || *first == '+' || *first == '-') return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    // A partial parse is rejected: for "1.5.2" from_chars stops at the second dot, so end != last.
    // Out-of-range values also go to Numbers.
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

// An int64 of plain ASCII decimal text ([+|-] digits), or nothing (also on overflow).
template <class Ch>
std::optional<std::int64_t> plain_int(const Ch* s, Span w) {
    std::size_t k = w.begin;
    bool negative = false;
    // The sign is consumed here, so "-" alone leaves k at the end and is rejected below.
    if (k < w.end && (s[k] == '+' || s[k] == '-')) negative = s[k++] == '-';
    if (k == w.end) return std::nullopt;
    std::uint64_t value = 0;
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;  // |INT64_MIN|
    for (; k < w.end; ++k) {
        const std::uint32_t c = s[k];
        if (c < '0' || c > '9') return std::nullopt;
        // Each digit is taken only if value * 10 + digit stays at most 2^63: after
        // 922337203685477580, the digit 8 reaches exactly 2^63, while 9 gives (limit - 9) / 10 =
        // 922337203685477579 < value and is refused.
        if (value > (limit - (c - '0')) / 10) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // 2^63 is only reachable as a negative number.
    if (!negative && value == limit) return std::nullopt;
    // Unsigned subtraction wraps, so 0 - 2^63 carries the two's-complement bits of INT64_MIN
    // without signed overflow.
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

template <class Ch>
double read_float(const Ch* s, Span w, Numbers& numbers) {
    if (const std::optional<double> v = plain_float(s, w)) return *v;
    return numbers.to_float(w);
}

// "<what> (<source> line <n>)"
[[noreturn]] void refuse(LineError::Kind kind, const char* source, std::size_t line, const std::string& what) {
    throw LineError{kind, what + " (" + source + " line " + std::to_string(line) + ")"};
}

[[noreturn]] void missing(const char* source, std::size_t line, const char* what) {
    refuse(LineError::Kind::index_error, source, line, std::string("list index out of range: ") + what);
}

}  // namespace

// ------------------------------------------------------------------------------ OBJ

template <class Ch>
std::optional<Span> ObjReader::read(const Ch* s, std::size_t n, std::size_t number, Numbers& numbers) {
    split_words(s, n, words_);
    if (words_.empty()) return std::nullopt;
    const Span keyword = words_[0];
    if (word_is(s, keyword, "v")) {
        double xyz[3];
        for (std::size_t k = 1; k <= 3; ++k) {
            // Only the first three numbers are read; further words on a "v" line are ignored.
            if (k >= words_.size()) missing("OBJ", number, "a vertex needs three coordinates");
            xyz[k - 1] = read_float(s, words_[k], numbers);
        }
        // Coordinates are appended only after all three converted, so a failing line adds no
        // partial vertex.
        vertices.insert(vertices.end(), xyz, xyz + 3);
    } else if (word_is(s, keyword, "f")) {
        // Relative references on this line resolve against the vertices read so far, not the whole
        // text.
        const auto count = static_cast<std::int64_t>(vertices.size() / 3);
        refs_.clear();
        for (std::size_t k = 1; k < words_.size(); ++k) {
            Span text = words_[k];
            // Only the text before the first '/' is the vertex index: "3/1/2" is read as "3".
            for (std::size_t c = text.begin; c < text.end; ++c) {
                if (s[c] == '/') {
                    text.end = c;
                    break;
                }
            }
            std::optional<std::int64_t> ref = plain_int(s, text);
            const bool converted = ref.has_value();
            // Numbers returns nothing for values outside int64, which is refused just below.
            if (!converted) ref = numbers.to_int(text);
            if (!ref) refuse(LineError::Kind::value_error, "OBJ", number, "Vertex reference out of range");
            if (*ref == 0)
                refuse(LineError::Kind::value_error, "OBJ", number, "Vertex reference 0: vertices are numbered from 1");
            if (*ref < 0) {
                if (*ref < -count)
                    refuse(LineError::Kind::value_error, "OBJ", number,
                           "Relative vertex reference " + std::to_string(*ref) + " reaches before the first vertex: " +
                               std::to_string(count) + " vertices are read before it");
                // With 5 vertices read, -1 gives index 4 and -5 gives 0, while -6 was refused
                // above.
                refs_.push_back(count + *ref);
            } else {
                if (record_refs_.empty() || *ref > record_refs_.back().first) record_refs_.push_back({*ref, number});
                // Positive references are not bounded here, so a face may name vertices defined
                // later.
                refs_.push_back(*ref - 1);
            }
        }
        // n references make a fan of n - 2 triangles on the first one: "f 1 2 3 4" gives (0,1,2)
        // and (0,2,3); fewer than three references add nothing.
        for (std::size_t k = 2; k < refs_.size(); ++k) {
            faces.push_back(refs_[0]);
            faces.push_back(refs_[k - 1]);
            faces.push_back(refs_[k]);
        }
    } else if (grouped_ && word_is(s, keyword, "g")) {
        // A "g" line with no triangles since the last group end neither closes a group nor resets
        // the material, so back-to-back "g" lines collapse into one group.
        if (faces.size() / 3 > group_begin_) {
            end_group();
            material_ = -1;
        }
    } else if (grouped_ && word_is(s, keyword, "usemtl")) {
        if (words_.size() < 2) missing("OBJ", number, "'usemtl' needs a material name");
        // The material is not set here; the caller maps the name to an id and passes it to
        // use_material.
        return words_[1];
    }
    return std::nullopt;
}

void ObjReader::end_group() {
    const std::size_t end = faces.size() / 3;
    // Group bounds count triangles, not face indices.
    groups.push_back({group_begin_, end, material_});
    group_begin_ = end;
}

void ObjReader::finish() {
    // The trailing group is stored only if it holds at least one triangle.
    if (grouped_ && faces.size() / 3 > group_begin_) end_group();
    const auto count = static_cast<std::int64_t>(vertices.size() / 3);
    // Records are in increasing line order, so the first one past the vertex count is the earliest
    // offending line.
    for (const auto& [ref, line] : record_refs_) {
        if (ref > count)
            refuse(LineError::Kind::value_error, "OBJ", line,
                   "Vertex reference " + std::to_string(ref) + " is beyond the last vertex: the text has " +
                       std::to_string(count) + " vertices");
    }
}

// ------------------------------------------------------------------------------ MTL

namespace {

struct KeywordForm {
    const char* text;
    MtlReader::Keyword keyword;
    int count;
};

// The order of this table is the order in which keywords are matched and named; count is how many
// numbers follow the keyword.
constexpr KeywordForm kKeywords[] = {
    {"Ka", MtlReader::Keyword::Ka, 3}, {"Kd", MtlReader::Keyword::Kd, 3}, {"Ks", MtlReader::Keyword::Ks, 3},
    {"Ns", MtlReader::Keyword::Ns, 1}, {"d", MtlReader::Keyword::d, 1},   {"Tr", MtlReader::Keyword::Tr, 1},
    {"Ni", MtlReader::Keyword::Ni, 1}, {"illum", MtlReader::Keyword::illum, 1},
};

}  // namespace

const char* keyword_name(MtlReader::Keyword keyword) noexcept {
    for (const KeywordForm& form : kKeywords)
        if (form.keyword == keyword) return form.text;
    // Returned only for a keyword that no table entry holds.
    return "";
}

template <class Ch>
std::optional<Span> MtlReader::read(const Ch* s, std::size_t n, std::size_t number, Numbers& numbers) {
    split_words(s, n, words_);
    if (words_.empty()) return std::nullopt;
    const Span keyword = words_[0];
    if (word_is(s, keyword, "newmtl")) {
        if (words_.size() < 2) missing("MTL", number, "'newmtl' needs a material name");
        return words_[1];
    }
    // Lines whose first word is neither "newmtl" nor in the table fall through and change nothing.
    for (const KeywordForm& form : kKeywords) {
        if (!word_is(s, keyword, form.text)) continue;
        // Unused slots of a one-number property stay 0.
        Property property{form.keyword, form.count, {0.0, 0.0, 0.0}};
        for (int k = 0; k < form.count; ++k) {
            if (static_cast<std::size_t>(k) + 1 >= words_.size())
                missing("MTL", number, form.count == 3 ? "a colour needs three numbers" : "the keyword needs a number");
            property.values[k] = read_float(s, words_[k + 1], numbers);
        }
        // A repeated keyword overwrites the earlier property in place, keeping the position where
        // it was first set.
        for (Property& known : current_.properties) {
            if (known.keyword == form.keyword) {
                known = property;
                return std::nullopt;
            }
        }
        current_.properties.push_back(property);
        return std::nullopt;
    }
    return std::nullopt;
}

void MtlReader::start_material(std::int64_t name) {
    // The previous material is stored only if it had a name id and at least one property, so
    // properties before the first "newmtl" are dropped.
    if (current_.name >= 0 && !current_.properties.empty()) materials.push_back(std::move(current_));
    current_ = {name, {}};
}

// The last material is stored as it stands, whatever its name id or property count.
void MtlReader::finish() { materials.push_back(std::move(current_)); }

// The widths of Python's text storage.
template std::optional<Span> ObjReader::read(const std::uint8_t*, std::size_t, std::size_t, Numbers&);
template std::optional<Span> ObjReader::read(const std::uint16_t*, std::size_t, std::size_t, Numbers&);
template std::optional<Span> ObjReader::read(const std::uint32_t*, std::size_t, std::size_t, Numbers&);
template std::optional<Span> MtlReader::read(const std::uint8_t*, std::size_t, std::size_t, Numbers&);
template std::optional<Span> MtlReader::read(const std::uint16_t*, std::size_t, std::size_t, Numbers&);
template std::optional<Span> MtlReader::read(const std::uint32_t*, std::size_t, std::size_t, Numbers&);

}  // namespace brivet::geometry::obj_core
