// The scanner's input side: choosing the encoding, decoding every piece into
// normalised UTF-8 (line ends as LF, only characters XML allows), and the
// line and column of an offset for the error messages.
#include "xml_scanner.hpp"
#include "xml_chars.hpp"

#include <algorithm>
#include <cstring>

namespace brivet::ferrolo::xml {

namespace {

constexpr std::size_t kDeclarationWindow = 4096;  // bytes in which the XML declaration must end

// Lower-cases ASCII letters only, so encoding names compare case-insensitively regardless of
// locale.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_utf8_name(std::string_view name) {
    std::string n = lower(name);
    return n == "utf-8" || n == "utf8";
}

// Byte order is not checked: utf-16le and utf-16be are accepted whichever order was detected.
bool is_utf16_name(std::string_view name) {
    std::string n = lower(name);
    return n == "utf-16" || n == "utf-16le" || n == "utf-16be" || n == "utf16" || n == "ucs-2";
}

bool is_latin1_name(std::string_view name) {
    std::string n = lower(name);
    return n == "iso-8859-1" || n == "iso8859-1" || n == "iso_8859-1" || n == "latin-1" || n == "latin1" ||
           n == "l1";
}

bool is_ascii_name(std::string_view name) {
    std::string n = lower(name);
    return n == "us-ascii" || n == "ascii";
}

// The value of the encoding pseudo-attribute of a declaration in an
// ASCII-compatible encoding; empty when there is none (or it cannot be read,
// which the scanner reports when it reads the declaration itself).
std::string declared_encoding(std::string_view declaration) {
    // Finds the first occurrence of "encoding" and reads a quoted value after '=', allowing XML
    // spaces around it; for example, encoding = 'latin1' yields latin1. A missing '=', opening
    // quote or closing quote gives an empty result.
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t p = at + 8;
    auto space = [&] {
        while (p < declaration.size() && is_xml_space(declaration[p])) ++p;
    };
    space();
    if (p >= declaration.size() || declaration[p] != '=') return {};
    ++p;
    space();
    if (p >= declaration.size() || (declaration[p] != '"' && declaration[p] != '\'')) return {};
    char quote = declaration[p++];
    std::size_t end = declaration.find(quote, p);
    if (end == std::string_view::npos) return {};
    return std::string(declaration.substr(p, end - p));
}

// Marks the bytes the UTF-8 fast path copies unchanged: 0x20 to 0x7F plus tab and LF. CR is
// excluded so it can be normalised, and other control bytes fall through to the error path.
constexpr std::array<bool, 256> plain_bytes() {
    std::array<bool, 256> t{};
    for (int b = 0x20; b < 0x80; ++b) t[static_cast<std::size_t>(b)] = true;
    t['\t'] = t['\n'] = true;
    return t;
}
constexpr std::array<bool, 256> kPlain = plain_bytes();

// Length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot lead.
std::size_t sequence_length(unsigned char lead) {
    // C0 and C1 would start overlong two-byte forms and F5 and above exceed U+10FFFF, so they
    // return 0, as continuation bytes do.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether a complete sequence is well formed and an XML character.
bool valid_sequence(const unsigned char* s, std::size_t n) {
    // Continuation bytes are checked first. The second-byte bounds then exclude overlong forms,
    // surrogates, U+FFFE/U+FFFF and code points above U+10FFFF.
    for (std::size_t i = 1; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80) return false;
    if (n == 3) {
        if (s[0] == 0xE0 && s[1] < 0xA0) return false;  // overlong
        if (s[0] == 0xED && s[1] > 0x9F) return false;  // surrogate
        if (s[0] == 0xEF && s[1] == 0xBF && (s[2] == 0xBE || s[2] == 0xBF)) return false;  // U+FFFE, U+FFFF
    } else if (n == 4) {
        if (s[0] == 0xF0 && s[1] < 0x90) return false;  // overlong
        if (s[0] == 0xF4 && s[1] > 0x8F) return false;  // above U+10FFFF
    }
    return true;
}

// Counts code points by skipping UTF-8 continuation bytes; columns are measured this way.
std::size_t characters(const char* begin, const char* end) {
    std::size_t n = 0;
    for (const char* p = begin; p < end; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}

// The last LF in [begin, end), or null.
const char* last_line_end(const char* begin, const char* end) {
    // Scans backwards from end, so only the text after the last line end is counted for a column.
    for (const char* p = end; p > begin;)
        if (*--p == '\n') return p;
    return nullptr;
}

}  // namespace

Scanner::Scanner(Limits limits) : limits_(limits) {}

void Scanner::feed(const char* data, std::size_t size) {
    // Input arriving after finish or after a decoding error is ignored, and the recorded error
    // stays as it was.
    if (finished_ || input_failed_ || size == 0) return;
    // Compaction happens before new data is appended, so pos_ and buffer offsets are adjusted
    // together.
    compact();
    // Until the encoding is known, or while a table for a declared name is awaited, raw bytes
    // accumulate in pending_. decide_encoding only runs while the mode is undecided.
    if (mode_ == Mode::Undecided || need_encoding_) {
        pending_.append(data, size);
        if (mode_ == Mode::Undecided) decide_encoding(false);
        return;
    }
    decode(reinterpret_cast<const unsigned char*>(data), size);
}

void Scanner::feed_text(const void* units, std::size_t count, int unit_size) {
    if (finished_ || input_failed_) return;
    compact();
    // Text mode marks input that is already decoded, so check_declared_encoding accepts any
    // declared name.
    mode_ = Mode::Text;
    for (std::size_t i = 0; i < count; ++i) {
        // Each code unit is taken as one code point and passed through emit, which validates it
        // and normalises line ends.
        std::uint32_t cp = unit_size == 1   ? static_cast<const std::uint8_t*>(units)[i]
                           : unit_size == 2 ? static_cast<const std::uint16_t*>(units)[i]
                                            : static_cast<const std::uint32_t*>(units)[i];
        emit(cp);
        if (input_failed_) return;
    }
}

void Scanner::finish() {
    if (finished_) return;
    finished_ = true;
    // With final set, decide_encoding settles on an encoding even with fewer than 4 bytes or no
    // closing ?>.
    if (mode_ == Mode::Undecided) decide_encoding(true);
    // A character cut off at the end, as leftover UTF-8 bytes, an odd UTF-16 byte or a high
    // surrogate, becomes kPartialChar unless an earlier error or an awaited table comes first.
    if (!input_failed_ && !need_encoding_ && (!carry_.empty() || high_surrogate_ != 0)) invalid_input(kPartialChar);
}

void Scanner::set_encoding_table(const std::array<std::uint32_t, 256>& table) {
    // Used after decide_encoding stopped on an unknown declared name; the bytes held in pending_
    // are now decoded through the table.
    table_ = table;
    mode_ = Mode::Table;
    need_encoding_ = false;
    std::string raw = std::move(pending_);
    pending_.clear();
    decode(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

void Scanner::refuse_encoding() {
    need_encoding_ = false;
    // fail throws, reporting kUnknownEncoding at the current read position.
    fail(kUnknownEncoding, pos_);
}

void Scanner::decide_encoding(bool final) {
    const auto* p = reinterpret_cast<const unsigned char*>(pending_.data());
    std::size_t n = pending_.size();
    // Waits for four bytes, enough to tell the BOMs and UTF-16 '<' patterns apart, unless this is
    // the final call.
    if (n < 4 && !final) return;
    std::size_t skip = 0;
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        mode_ = Mode::Utf8;
        bom_utf8_ = true;
        skip = 3;
    } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        mode_ = Mode::Utf16LE;
        skip = 2;
    } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        mode_ = Mode::Utf16BE;
        skip = 2;
    } else if (n >= 2 && p[0] == '<' && p[1] == 0) {
        mode_ = Mode::Utf16LE;
    } else if (n >= 2 && p[0] == 0 && p[1] == '<') {
        mode_ = Mode::Utf16BE;
    } else if (n >= 6 && std::memcmp(p, "<?xml", 5) == 0 && is_xml_space(static_cast<char>(p[5]))) {
        // A single-byte family: the declaration names the encoding.
        std::size_t close = pending_.find("?>");
        // Waits for "?>" until 4096 bytes are buffered. Past that, or at the end, the declaration
        // counts as naming no encoding and UTF-8 is used.
        if (close == std::string::npos && n < kDeclarationWindow && !final) return;
        std::string name = close == std::string::npos ? std::string() : declared_encoding(std::string_view(pending_).substr(0, close));
        if (name.empty() || is_utf8_name(name)) {
            mode_ = Mode::Utf8;
        } else if (is_latin1_name(name)) {
            mode_ = Mode::Latin1;
        } else if (is_ascii_name(name)) {
            mode_ = Mode::Ascii;
        } else if (is_utf16_name(name)) {
            // A UTF-16 name in a stream that began with single-byte "<?xml" cannot be right, so
            // the error is recorded and the buffered bytes discarded.
            mode_ = Mode::Utf8;
            invalid_input(kIncorrectEncoding);
            pending_.clear();
            return;
        } else {
            // An unrecognised name keeps the bytes in pending_ and sets need_encoding_. They stay
            // there until set_encoding_table or refuse_encoding is called.
            encoding_name_ = name;
            mode_ = Mode::Table;
            need_encoding_ = true;
            return;
        }
    } else if (!final && n < 6 && std::memcmp(p, "<?xml", std::min<std::size_t>(n, 5)) == 0) {
        // For example, "<?xm" (4 bytes) could still become a declaration, so the decision waits,
        // while "<abc" does not match and falls through to UTF-8.
        return;  // perhaps the start of a declaration
    } else {
        mode_ = Mode::Utf8;
    }
    std::string raw = std::move(pending_);
    pending_.clear();
    // skip drops the BOM bytes so they never reach the buffer.
    decode(reinterpret_cast<const unsigned char*>(raw.data()) + skip, raw.size() - skip);
}

void Scanner::decode(const unsigned char* data, std::size_t size) {
    switch (mode_) {
    case Mode::Utf8:
        decode_utf8(data, size);
        break;
    case Mode::Utf16LE:
    case Mode::Utf16BE:
        decode_utf16(data, size);
        break;
    // Latin-1, ASCII and table modes share the single-byte decoder.
    default:
        decode_single_byte(data, size);
        break;
    }
}

void Scanner::decode_utf8(const unsigned char* data, std::size_t size) {
    std::size_t i = 0;
    if (!carry_.empty()) {
        // Complete the character that the last piece ended inside.
        std::size_t length = sequence_length(static_cast<unsigned char>(carry_[0]));
        while (carry_.size() < length && i < size) carry_.push_back(static_cast<char>(data[i++]));
        // The piece was too short to complete the carried character, so its bytes stay in carry_
        // for the next feed.
        if (carry_.size() < length) return;
        if (!valid_sequence(reinterpret_cast<const unsigned char*>(carry_.data()), length)) return invalid_input(kInvalidToken);
        buf_.append(carry_);
        carry_.clear();
    } else if (after_cr_ && size > 0) {
        // A CR ended the previous piece and was already written as LF, so an LF opening this piece
        // belongs to the same CRLF and is dropped.
        if (data[0] == '\n') i = 1;
        after_cr_ = false;
    }
    while (i < size) {
        std::size_t start = i;
        while (i < size && kPlain[data[i]]) ++i;
        // Runs of plain bytes are copied in one append.
        buf_.append(reinterpret_cast<const char*>(data) + start, i - start);
        if (i == size) break;
        unsigned char b = data[i];
        // CR becomes LF and CRLF becomes one LF. A CR at the end of the piece sets after_cr_ so an
        // LF opening the next piece is skipped.
        if (b == '\r') {
            buf_.push_back('\n');
            ++i;
            if (i == size)
                after_cr_ = true;
            else if (data[i] == '\n')
                ++i;
            continue;
        }
        // ASCII bytes that reach here are control characters other than tab, LF and CR, so length
        // 0 reports them as invalid tokens along with bad lead bytes.
        std::size_t length = b < 0x80 ? 0 : sequence_length(b);
        if (length == 0) return invalid_input(kInvalidToken);
        // A sequence split across pieces is kept in carry_ and completed by the next feed. If
        // nothing more comes, finish reports it as a partial character.
        if (i + length > size) {
            carry_.assign(reinterpret_cast<const char*>(data) + i, size - i);
            // A lead byte followed by a byte that cannot continue it fails now.
            for (std::size_t k = 1; k < carry_.size(); ++k)
                if ((static_cast<unsigned char>(carry_[k]) & 0xC0) != 0x80) {
                    carry_.clear();
                    return invalid_input(kInvalidToken);
                }
            return;
        }
        if (!valid_sequence(data + i, length)) return invalid_input(kInvalidToken);
        buf_.append(reinterpret_cast<const char*>(data) + i, length);
        i += length;
    }
}

void Scanner::decode_utf16(const unsigned char* data, std::size_t size) {
    std::size_t i = 0;
    bool little = mode_ == Mode::Utf16LE;
    // Builds a 16-bit unit from two bytes in the detected order; for example, bytes 3C 00 give
    // 0x003C in little-endian.
    auto unit_at = [&](unsigned char first, unsigned char second) -> std::uint32_t {
        return little ? static_cast<std::uint32_t>(first | (second << 8)) : static_cast<std::uint32_t>((first << 8) | second);
    };
    auto take = [&](std::uint32_t unit) {
        if (high_surrogate_ != 0) {
            if (unit < 0xDC00 || unit > 0xDFFF) return invalid_input(kInvalidToken);
            // For example, units D83D then DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            std::uint32_t cp = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00);
            high_surrogate_ = 0;
            return emit(cp);
        }
        // A high surrogate is held until the next unit, which must be a low surrogate; a low
        // surrogate on its own is invalid.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high_surrogate_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) return invalid_input(kInvalidToken);
        emit(unit);
    };
    // An odd byte left over from the last piece pairs with the first byte of this one.
    if (!carry_.empty()) {
        if (size == 0) return;
        take(unit_at(static_cast<unsigned char>(carry_[0]), data[0]));
        carry_.clear();
        i = 1;
    }
    for (; i + 1 < size && !input_failed_; i += 2) take(unit_at(data[i], data[i + 1]));
    // An odd trailing byte waits in carry_ for its partner.
    if (i < size && !input_failed_) carry_.assign(1, static_cast<char>(data[i]));
}

void Scanner::decode_single_byte(const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size && !input_failed_; ++i) {
        unsigned char b = data[i];
        std::uint32_t cp = b;
        // ASCII mode refuses any byte from 0x80 up. Table mode takes the code point from the
        // table, where kNoChar marks unmapped bytes.
        if (mode_ == Mode::Ascii && b >= 0x80) cp = kNoChar;
        if (mode_ == Mode::Table) cp = table_[b];
        if (cp == kNoChar) return invalid_input(kInvalidToken);
        emit(cp);
    }
}

void Scanner::emit(std::uint32_t cp) {
    // Every decoded code point passes through here, so a character outside XML's allowed set stops
    // decoding.
    if (!is_xml_char(cp)) return invalid_input(kInvalidToken);
    // CR is stored as LF and remembered, so an LF right after it is dropped and CRLF yields one
    // line end.
    if (cp == '\r') {
        buf_.push_back('\n');
        after_cr_ = true;
        return;
    }
    if (cp == '\n' && after_cr_) {
        after_cr_ = false;
        return;
    }
    after_cr_ = false;
    append_utf8(buf_, cp);
}

void Scanner::invalid_input(int code) {
    // Only the first decoding error is kept; later ones are ignored.
    if (input_failed_) return;
    input_failed_ = true;
    input_error_ = code;
    // The error position is the end of what was decoded so far, where the bad input begins.
    input_error_at_ = buf_.size();
}

// The declared name must agree with the encoding actually in use. For example, a UTF-8 stream
// declaring latin1 fails with kIncorrectEncoding at at.
void Scanner::check_declared_encoding(std::string_view declared, std::size_t at) {
    bool fits = true;
    switch (mode_) {
    case Mode::Text:
    case Mode::Undecided:
        return;
    case Mode::Utf16LE:
    case Mode::Utf16BE:
        fits = is_utf16_name(declared);
        break;
    case Mode::Utf8:
        fits = is_utf8_name(declared);
        break;
    case Mode::Latin1:
        fits = is_latin1_name(declared);
        break;
    case Mode::Ascii:
        fits = is_ascii_name(declared);
        break;
    case Mode::Table:
        // Compared case-insensitively with the name that selected the table.
        fits = lower(declared) == lower(encoding_name_);
        break;
    }
    if (!fits) fail(kIncorrectEncoding, at);
}

// Drops what was read from the buffer, keeping the line count.
void Scanner::compact() {
    // Compacts only when something was read, either 64 KiB or more or the whole buffer, and the
    // read part is at least half the buffer. For example, pos_ 70000 of 100000 compacts; pos_
    // 70000 of 200000 does not.
    if (pos_ == 0 || (pos_ < (std::size_t{1} << 16) && pos_ < buf_.size()) || pos_ * 2 < buf_.size()) return;
    const char* begin = buf_.data();
    const char* end = begin + pos_;
    std::size_t lines = static_cast<std::size_t>(std::count(begin, end, '\n'));
    // Without a line end, the dropped text lengthens the current line's column. Otherwise lines
    // are counted and the column restarts after the last LF.
    if (lines == 0) {
        column_discarded_ += characters(begin, end);
    } else {
        lines_discarded_ += lines;
        const char* last = last_line_end(begin, end);
        column_discarded_ = characters(last + 1, end);
    }
    buf_.erase(0, pos_);
    discarded_ += pos_;
    // A recorded error offset shifts with the buffer so it still points at the same text.
    if (input_failed_) input_error_at_ -= std::min(input_error_at_, pos_);
    pos_ = 0;
}

[[noreturn]] void Scanner::fail(int code, std::size_t at, const std::string& message) {
    // Offsets past the buffer are clamped so counting never reads beyond it.
    at = std::min(at, buf_.size());
    const char* begin = buf_.data();
    const char* end = begin + at;
    // Lines are 1-based and include line ends dropped by compact. Columns are 0-based code-point
    // counts since the last LF, adding the dropped part's column when the line began before the
    // buffer.
    std::size_t line = lines_discarded_ + 1 + static_cast<std::size_t>(std::count(begin, end, '\n'));
    const char* last = last_line_end(begin, end);
    std::size_t column = last == nullptr ? column_discarded_ + characters(begin, end) : characters(last + 1, end);
    static const std::pair<int, const char*> kMessages[] = {
        {kSyntax, "syntax error"},
        {kNoElements, "no element found"},
        {kInvalidToken, "not well-formed (invalid token)"},
        {kUnclosedToken, "unclosed token"},
        {kPartialChar, "partial character"},
        {kTagMismatch, "mismatched tag"},
        {kDuplicateAttribute, "duplicate attribute"},
        {kJunkAfterDocument, "junk after document element"},
        {kParamEntityRef, "illegal parameter entity reference"},
        {kUndefinedEntity, "undefined entity"},
        {kRecursiveEntity, "recursive entity reference"},
        {kAsyncEntity, "asynchronous entity"},
        {kBadCharRef, "reference to invalid character number"},
        {kExternalEntityInAttribute, "reference to external entity in attribute"},
        {kMisplacedXmlPi, "XML or text declaration not at start of entity"},
        {kUnknownEncoding, "unknown encoding"},
        {kIncorrectEncoding, "encoding specified in XML declaration is incorrect"},
        {kUnclosedCdata, "unclosed CDATA section"},
        {kExternalEntity, "external entities are not read"},
        {kUnboundPrefix, "unbound prefix"},
        {kUndeclaringPrefix, "must not undeclare prefix"},
        {kXmlDecl, "XML declaration not well-formed"},
        {kReservedPrefixXml, "reserved prefix (xml) must not be undeclared or bound to another namespace name"},
        {kReservedPrefixXmlns, "reserved prefix (xmlns) must not be declared or undeclared"},
        {kReservedNamespace, "prefix must not be bound to one of the reserved namespace names"},
        {kAmplification, "limit on input amplification factor (from DTD and entities) breached"},
    };
    std::string text = message;
    // An explicit message wins; otherwise the code's text from the table is used, or "not
    // well-formed" for a code not listed.
    if (text.empty()) {
        text = "not well-formed";
        for (const auto& [c, m] : kMessages)
            if (c == code) text = m;
    }
    throw Error(code, std::move(text), line, column);
}

}  // namespace brivet::ferrolo::xml
