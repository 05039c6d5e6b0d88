// The scanner's token side: prolog, document type with its internal
// entities, elements, attributes, text, references and namespaces.
//
// A token is read only when it is complete in the buffer; otherwise the
// scanner asks for more input and reads the token again from its start. It
// asks for at least as many bytes as the token has so far, so that reading a
// long token again costs no more than reading it once more.
#include "xml_scanner.hpp"
#include "xml_chars.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <unordered_set>

namespace brivet::ferrolo::xml {

namespace {

// The namespace name the "xml" prefix stands for without any declaration; push_binding accepts
// "xml" only with this name, and resolve uses it for every "xml:" name.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
// The namespace name kept for xmlns attributes; push_binding fails for any declaration that binds
// a prefix or the default namespace to it.
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// The code point of the UTF-8 character at s (the buffer holds only complete,
// valid characters) and its length.
std::uint32_t decode_at(const char* s, std::size_t& length) {
    // The lead byte alone gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
    // otherwise four. For example, "é" is C3 A9, so 0xC3 gives length 2 and ((0xC3 & 0x1F) << 6) |
    // (0xA9 & 0x3F) = 192 + 41 = 233.
    auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80) {
        length = 1;
        return b;
    }
    // Takes the six payload bits of continuation byte i, dropping its two marker bits.
    auto c = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i]) & 0x3F); };
    if (b < 0xE0) {
        length = 2;
        return ((b & 0x1Fu) << 6) | c(1);
    }
    if (b < 0xF0) {
        length = 3;
        return ((b & 0x0Fu) << 12) | (c(1) << 6) | c(2);
    }
    length = 4;
    return ((b & 0x07u) << 18) | (c(1) << 12) | (c(2) << 6) | c(3);
}

// ASCII letters, '_' and ':' may start a name, but digits, '-' and '.' may not; above ASCII only
// the listed ranges are accepted.
bool is_name_start(std::uint32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Extends is_name_start with digits, '-', '.', 0xB7 and two more ranges, so a name such as "a-1.b"
// passes after its first character.
bool is_name_char(std::uint32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
               c == '-' || c == '.';
    return is_name_start(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Built at compile time with the same ASCII answers as is_name_char, so name_at can test each
// ASCII byte with one lookup instead of a call.
constexpr std::array<bool, 128> ascii_name_chars() {
    std::array<bool, 128> t{};
    for (int c = 0; c < 128; ++c)
        t[static_cast<std::size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                         c == '_' || c == ':' || c == '-' || c == '.';
    return t;
}
constexpr std::array<bool, 128> kAsciiNameChar = ascii_name_chars();

// Whether `text` from `p` starts with `word`: 1 yes, 0 no, -1 not enough text to tell.
int starts_with(std::string_view text, std::size_t p, std::string_view word) {
    // Clamps the remaining length to zero once p reaches the end, so the comparison below covers
    // only bytes that are present.
    std::size_t available = text.size() > p ? text.size() - p : 0;
    std::size_t n = std::min(available, word.size());
    if (text.compare(p, n, word.substr(0, n)) != 0) return 0;
    // Only the bytes present are compared. For example, with text "<!-" and word "<!--", n is 3
    // and the prefix matches, giving -1; with text "<!D" the third byte differs, giving 0.
    return n == word.size() ? 1 : -1;
}

// "{uri}local" in `out`.
std::string_view qualified(std::string_view uri, std::string_view local, std::string& out) {
    // Sizes out for both parts plus the two braces, then writes every byte in place. For example,
    // uri "u" and local "a" give size 4 and "{u}a".
    out.resize(uri.size() + local.size() + 2);
    out[0] = '{';
    std::copy(uri.begin(), uri.end(), out.begin() + 1);
    out[uri.size() + 1] = '}';
    std::copy(local.begin(), local.end(), out.begin() + static_cast<std::ptrdiff_t>(uri.size() + 2));
    // The returned view points into out, so it stays valid only until out is changed again.
    return out;
}

// One attribute of a start tag as written. The name views buf_, while the value is kept as an
// offset and size into attr_values_, so it stays correct when later appends move that string's
// storage.
struct RawAttribute {
    std::string_view name;
    std::size_t value_offset;
    std::size_t value_size;
};

}  // namespace

// ------------------------------------------------------------------ helpers

bool Scanner::name_at(std::size_t p, std::size_t end, std::size_t& after) const {
    // An empty range counts as a possible name whose end is not yet known; callers read after ==
    // end as "need more input".
    if (p >= end) {
        after = p;
        return true;  // nothing to tell yet: the caller sees after == end
    }
    std::size_t length = 0;
    // A name that cannot start at p gives false, and each caller turns that into its own error.
    if (!is_name_start(decode_at(buf_.data() + p, length))) return false;
    p += length;
    const char* data = buf_.data();
    // ASCII bytes take the table path, and other bytes are decoded whole; the loop stops at the
    // first byte that cannot continue a name, or at end.
    while (p < end) {
        auto b = static_cast<unsigned char>(data[p]);
        if (b < 0x80) {
            if (!kAsciiNameChar[b]) break;
            ++p;
            continue;
        }
        if (!is_name_char(decode_at(buf_.data() + p, length))) break;
        p += length;
    }
    // When after equals end, the name reached the end of the buffer and might go on, so callers
    // ask for more input rather than take it as complete.
    after = p;
    return true;
}

// Reports whether any whitespace was consumed, so callers can require whitespace where the grammar
// needs it, such as between "<!DOCTYPE" and the name.
bool Scanner::skip_space(std::size_t& p) const {
    std::size_t start = p;
    while (p < buf_.size() && is_xml_space(buf_[p])) ++p;
    return p > start;
}

// Used when a token is not yet complete in the buffer. A stored input error is reported first.
// Once the input has finished, the token cannot complete, so the given code is reported at the
// token's start. Otherwise More tells the caller to ask for more input.
Scanner::Got Scanner::incomplete(std::size_t start, int code) {
    if (input_failed_) fail(input_error_, input_error_at_);
    if (finished_) fail(code, start);
    return Got::More;
}

Event Scanner::more(std::size_t from) {
    // Asks for as many bytes as the unfinished token already has. For example, with a 1000-byte
    // buffer and a token from 900, wanted_ becomes 100; a start past the end asks for 0.
    wanted_ = buf_.size() > from ? buf_.size() - from : 0;
    return Event::NeedInput;
}

void Scanner::count_expansion(std::size_t bytes, std::size_t at) {
    // Every expansion counts at least one byte, so many empty entities still add up. The allowed
    // total grows with the input: for example, with an allowance of 1000, discarded_ 0 and a
    // 200-byte buffer, the limit is 1200 expanded bytes.
    expanded_bytes_ += std::max<std::size_t>(bytes, 1);
    if (expanded_bytes_ > limits_.entity_allowance + discarded_ + buf_.size()) fail(kAmplification, at);
}

// ------------------------------------------------------------------ events

Event Scanner::next() {
    // Until the encoding is settled, every call answers NeedEncoding and leaves the scanner's
    // state untouched.
    if (need_encoding_) return Event::NeedEncoding;
    // A request left by an earlier NeedInput is cleared, so only the current call's request is
    // seen.
    wanted_ = 0;
    // The previous Text event's storage is released only at the next call, so text_, which may
    // view text_acc_ or buf_, stays readable until then.
    if (text_out_) {
        text_out_ = false;
        text_acc_.clear();
        seg_start_ = std::string::npos;
    }
    // An empty-element tag such as "<a/>" gives Start first and its End on the next call; closing
    // only now keeps the element's bindings and name in place while the Start is being handled.
    if (pending_end_) {
        pending_end_ = false;
        close_element();
        return Event::End;
    }
    // Outside the root element only comments, processing instructions, the document type and
    // whitespace may appear; Done repeats once it is reached.
    switch (where_) {
    case Where::Prolog:
    case Where::Epilog:
        return outside_root();
    case Where::Content:
        return content();
    case Where::Done:
        break;
    }
    return Event::Done;
}

void Scanner::close_element() {
    // Precondition: an element is open. The namespace bindings and name stack are cut back to the
    // sizes recorded by its start tag, which drops this element's declarations and name together.
    const Open& top = open_.back();
    bindings_.resize(top.bindings);
    open_names_.resize(top.name_offset);
    open_.pop_back();
    // Closing the root moves the scanner to the epilog, where only comments, processing
    // instructions and whitespace may follow.
    if (open_.empty()) where_ = Where::Epilog;
}

Event Scanner::outside_root() {
    // Loops over tokens that give no event and returns only on Start, NeedInput, Done or failure.
    for (;;) {
        // Whitespace before anything else means a later "<?xml" is no longer at the start and
        // cannot be the declaration.
        if (skip_space(pos_)) at_start_ = false;
        std::size_t size = buf_.size();
        // At the end of the buffer: a stored input error comes first; unless the input has
        // finished, more is asked for; finishing while still in the prolog means the document has
        // no element.
        if (pos_ >= size) {
            if (input_failed_) fail(input_error_, input_error_at_);
            if (!finished_) return more(pos_);
            if (where_ == Where::Prolog) fail(kNoElements, pos_);
            where_ = Where::Done;
            return Event::Done;
        }
        if (buf_[pos_] != '<') fail(where_ == Where::Prolog ? kSyntax : kJunkAfterDocument, pos_);
        // Two bytes are needed to tell a processing instruction, a "<!" token and a start tag
        // apart.
        if (pos_ + 1 >= size) {
            incomplete(pos_, kUnclosedToken);
            return more(pos_);
        }
        char d = buf_[pos_ + 1];
        Got got = Got::Done;
        if (d == '?') {
            got = processing_instruction(at_start_);
        } else if (d == '!') {
            // Both probes are needed because one byte after "<!" cannot tell them apart; a -1
            // means the bytes present still match the start of that keyword.
            int is_comment = starts_with(buf_, pos_, "<!--");
            int is_doctype = starts_with(buf_, pos_, "<!DOCTYPE");
            // The document type is accepted only in the prolog and only once. When neither probe
            // matches and neither is undecided, the token is invalid; for example, "<!DOCTYPE" in
            // the epilog gives 0 for the comment probe and fails.
            if (is_comment == 1)
                got = comment();
            else if (is_doctype == 1 && where_ == Where::Prolog && !seen_doctype_)
                got = doctype();
            else if (is_comment == -1 || is_doctype == -1)
                got = incomplete(pos_, kUnclosedToken);
            else
                fail(kInvalidToken, pos_);
        } else {
            // A second top-level element after the root has closed is junk after the document.
            if (where_ == Where::Epilog) fail(kJunkAfterDocument, pos_);
            bool empty = false;
            got = start_tag(empty);
            // The root's start switches to content. For "<a/>", pending_end_ makes the next call
            // return End, and close_element then moves to the epilog.
            if (got == Got::Done) {
                at_start_ = false;
                where_ = Where::Content;
                pending_end_ = empty;
                return Event::Start;
            }
        }
        // pos_ still stands at the token's '<', so the whole token is read again after more input
        // arrives.
        if (got == Got::More) return more(pos_);
        // After any complete token, a later XML declaration is out of place.
        at_start_ = false;
    }
}

Event Scanner::content() {
    // Gathers character data across references, CDATA sections, comments and processing
    // instructions into one Text event, and returns before each element tag.
    for (;;) {
        std::size_t size = buf_.size();
        if (pos_ >= size) {
            // Moves pending text out of its buffer offsets into text_acc_ before returning.
            // Reaching the end of input while inside an element fails.
            flush_segment();
            if (input_failed_) fail(input_error_, input_error_at_);
            if (!finished_) return more(pos_);
            fail(kNoElements, pos_);
        }
        char c = buf_[pos_];
        if (c == '<') {
            // One byte after '<' is not enough to tell the token kind, so more is asked for.
            if (pos_ + 1 >= size) {
                flush_segment();
                incomplete(pos_, kUnclosedToken);
                return more(pos_);
            }
            char d = buf_[pos_ + 1];
            // Comments, processing instructions and CDATA do not end a text run: the run is moved
            // into text_acc_ and scanning goes on. For example, "a<!--c-->b" gives one Text "ab".
            if (d == '!' || d == '?') {
                flush_segment();
                Got got;
                if (d == '?') {
                    got = processing_instruction(false);
                } else {
                    int is_comment = starts_with(buf_, pos_, "<!--");
                    int is_cdata = starts_with(buf_, pos_, "<![CDATA[");
                    if (is_comment == 1)
                        got = comment();
                    else if (is_cdata == 1)
                        got = cdata();
                    else if (is_comment == -1 || is_cdata == -1)
                        got = incomplete(pos_, kUnclosedToken);
                    else
                        fail(kInvalidToken, pos_);
                }
                if (got == Got::More) return more(pos_);
                continue;
            }
            // Text gathered so far is returned first; pos_ stays on the '<', so the tag is read on
            // the next call.
            if (has_text()) return emit_text();
            if (d == '/') {
                // end_tag checks the name against the open element and closes it before End is
                // returned.
                if (end_tag() == Got::More) return more(pos_);
                return Event::End;
            }
            bool empty = false;
            if (start_tag(empty) == Got::More) return more(pos_);
            pending_end_ = empty;
            return Event::Start;
        }
        if (c == '&') {
            // The reference's replacement goes into text_acc_. On More, pos_ still stands at '&',
            // so the whole reference is read again later.
            flush_segment();
            std::size_t end = 0;
            if (reference(pos_, text_acc_, false, end) == Got::More) return more(pos_);
            pos_ = end;
            continue;
        }
        // A plain run is kept only as a start offset into buf_ until something forces a copy, so
        // text with no references needs no copying.
        if (seg_start_ == std::string::npos) seg_start_ = pos_;
        const char* data = buf_.data();
        while (pos_ < size) {
            char b = data[pos_];
            if (b == '<' || b == '&') break;
            // "]]>" may not appear in content. When fewer than three bytes remain and more input
            // may come, the scan stops at the ']' so the check can see all three bytes later.
            if (b == ']') {
                if (pos_ + 2 < size) {
                    if (data[pos_ + 1] == ']' && data[pos_ + 2] == '>') fail(kInvalidToken, pos_);
                } else if (!finished_ && !input_failed_) {
                    // Perhaps "]]>" across the end of the piece: read it again with more input.
                    flush_segment();
                    return more(pos_);
                }
            }
            ++pos_;
        }
    }
}

bool Scanner::has_text() const {
    // Text is pending when some is gathered in text_acc_ or an open segment of buf_ has at least
    // one byte.
    return !text_acc_.empty() || (seg_start_ != std::string::npos && pos_ > seg_start_);
}

void Scanner::flush_segment() {
    // Without an open segment there is nothing to move, so calling this twice is harmless.
    if (seg_start_ == std::string::npos) return;
    text_acc_.append(buf_, seg_start_, pos_ - seg_start_);
    seg_start_ = std::string::npos;
}

Event Scanner::emit_text() {
    // When nothing was gathered, text_ views the segment in buf_ directly with no copy; otherwise
    // the segment is appended and text_ views text_acc_. next() clears both at its following call.
    if (text_acc_.empty()) {
        text_ = std::string_view(buf_).substr(seg_start_, pos_ - seg_start_);
    } else {
        flush_segment();
        text_ = text_acc_;
    }
    text_out_ = true;
    return Event::Text;
}

// ------------------------------------------------------------------ markup

Scanner::Got Scanner::comment() {
    // Starts after "<!--". The first "--" must be followed by '>', so "<!-- a -- b -->" fails at
    // the inner "--". A "--" in the last two bytes waits for the byte after it.
    std::size_t from = pos_ + 4;
    std::size_t dashes = buf_.find("--", from);
    if (dashes == std::string::npos || dashes + 2 >= buf_.size()) return incomplete(pos_, kUnclosedToken);
    if (buf_[dashes + 2] != '>') fail(kInvalidToken, dashes);
    pos_ = dashes + 3;
    return Got::Done;
}

Scanner::Got Scanner::cdata() {
    // Starts after "<![CDATA[". Its content goes into the text verbatim, with no reference or
    // "]]>" check, up to the first "]]>".
    std::size_t from = pos_ + 9;
    std::size_t close = buf_.find("]]>", from);
    if (close == std::string::npos) return incomplete(pos_, kUnclosedCdata);
    text_acc_.append(buf_, from, close - from);
    pos_ = close + 3;
    return Got::Done;
}

Scanner::Got Scanner::processing_instruction(bool at_start) {
    std::size_t size = buf_.size();
    std::size_t p = pos_ + 2, after = 0;
    // The target must be a name; a name reaching the end of the buffer might go on, so more is
    // asked for.
    if (!name_at(p, size, after)) fail(kInvalidToken, p);
    if (after >= size) return incomplete(pos_, kUnclosedToken);
    std::string_view target(buf_.data() + p, after - p);
    // Any case of "xml" is reserved. Only lowercase "xml" before any other token or whitespace is
    // the declaration; for example, "<?XML v?>" fails as a misplaced declaration.
    bool reserved = target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
                    (target[2] | 0x20) == 'l';
    if (reserved) {
        if (at_start && target == "xml") return xml_declaration();
        fail(kMisplacedXmlPi, pos_);
    }
    if (target.find(':') != std::string_view::npos) fail(kInvalidToken, p);  // no colon in a target with namespaces
    // After the target comes either "?>" at once or whitespace and a body; anything else, as in
    // "<?pi-x?>" with an invalid character, fails.
    if (buf_[after] == '?') {
        if (after + 1 >= size) return incomplete(pos_, kUnclosedToken);
        if (buf_[after + 1] != '>') fail(kInvalidToken, after);
    } else if (!is_xml_space(buf_[after])) {
        fail(kInvalidToken, after);
    }
    // The body is not checked and runs to the first "?>"; searching from after lets "<?pi?>" end
    // right after its target.
    std::size_t close = buf_.find("?>", after);
    if (close == std::string::npos) return incomplete(pos_, kUnclosedToken);
    pos_ = close + 2;
    return Got::Done;
}

Scanner::Got Scanner::xml_declaration() {
    // The whole declaration must be in the buffer before any part of it is checked; parsing then
    // starts after "<?xml".
    std::size_t close = buf_.find("?>", pos_ + 5);
    if (close == std::string::npos) return incomplete(pos_, kUnclosedToken);
    std::size_t at = pos_;
    std::size_t p = pos_ + 5;
    // (name, value) pairs in their fixed order: version, then encoding, then standalone.
    const char* const names[] = {"version", "encoding", "standalone"};
    // Only names after the last one seen are tried, which keeps the fixed order and rejects
    // repeats; for example, standalone followed by encoding fails.
    int next_name = 0;
    bool have_version = false;
    for (;;) {
        bool space = false;
        // Whitespace is required before each pseudo-attribute; whitespace just before "?>" is
        // allowed and ends the loop.
        while (p < close && is_xml_space(buf_[p])) {
            ++p;
            space = true;
        }
        if (p == close) break;
        if (!space) fail(kXmlDecl, at);
        std::size_t name_end = p;
        while (name_end < close && buf_[name_end] >= 'a' && buf_[name_end] <= 'z') ++name_end;
        std::string_view name(buf_.data() + p, name_end - p);
        int which = -1;
        for (int i = next_name; i < 3; ++i)
            if (name == names[i]) which = i;
        // An encoding or standalone without a version before it fails; for example, '<?xml
        // encoding="x"?>' fails here.
        if (which < 0 || (which > 0 && !have_version)) fail(kXmlDecl, at);
        next_name = which + 1;
        p = name_end;
        while (p < close && is_xml_space(buf_[p])) ++p;
        if (p >= close || buf_[p] != '=') fail(kXmlDecl, at);
        ++p;
        while (p < close && is_xml_space(buf_[p])) ++p;
        if (p >= close || (buf_[p] != '"' && buf_[p] != '\'')) fail(kXmlDecl, at);
        char quote = buf_[p++];
        // The value ends at the next matching quote, which must lie before "?>".
        std::size_t value_end = buf_.find(quote, p);
        if (value_end == std::string::npos || value_end > close) fail(kXmlDecl, at);
        std::string_view value(buf_.data() + p, value_end - p);
        if (which == 0) {
            have_version = true;
            // The version may not be empty and uses only letters, digits, '.', '_', ':' and '-'.
            if (value.empty() ||
                value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._:-") !=
                    std::string_view::npos)
                fail(kXmlDecl, at);
        } else if (which == 1) {
            // The encoding name must start with a letter and use only letters, digits, '.', '_'
            // and '-'; for example, "1abc" fails on its first byte.
            if (value.empty() || !((value[0] | 0x20) >= 'a' && (value[0] | 0x20) <= 'z') ||
                value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") !=
                    std::string_view::npos)
                fail(kXmlDecl, at);
            // The syntactically valid name is then passed to check_declared_encoding with the
            // declaration's start for error reporting.
            check_declared_encoding(value, at);
        } else if (value != "yes" && value != "no") {
            fail(kXmlDecl, at);
        }
        p = value_end + 1;
    }
    // A declaration without a version, such as "<?xml ?>", fails.
    if (!have_version) fail(kXmlDecl, at);
    pos_ = close + 2;
    return Got::Done;
}

// <!DOCTYPE name ExternalID? [internal subset]? > with its internal general
// entities kept; an external subset is never read.
Scanner::Got Scanner::doctype() {
    // Starts after "<!DOCTYPE". Whitespace before the name is required; a name at the buffer's end
    // waits for more input.
    std::size_t size = buf_.size();
    std::size_t p = pos_ + 9, after = 0;
    // Every incomplete exit restarts the whole document type from pos_ later, so earlier entity
    // declarations are read again; emplace leaves a name already stored unchanged, so the repeat
    // adds nothing.
    auto more_needed = [&] { return incomplete(pos_, kUnclosedToken); };
    if (!skip_space(p)) {
        if (p >= size) return more_needed();
        fail(kSyntax, p);
    }
    if (!name_at(p, size, after)) fail(kSyntax, p);
    if (after >= size) return more_needed();
    p = after;
    skip_space(p);
    if (p >= size) return more_needed();
    // An external ID is optional here; it is only checked and skipped, never fetched.
    Got external = external_id(p, false);
    if (external == Got::More) return more_needed();
    skip_space(p);
    if (p >= size) return more_needed();
    // The internal subset is read up to ']' with whitespace between declarations.
    if (buf_[p] == '[') {
        ++p;
        for (;;) {
            skip_space(p);
            if (p >= size) return more_needed();
            char c = buf_[p];
            if (c == ']') {
                ++p;
                break;
            }
            // Parameter-entity references in the subset are refused.
            if (c == '%') fail(kParamEntityRef, p);
            if (c != '<') fail(kSyntax, p);
            int is_comment = starts_with(buf_, p, "<!--");
            int is_entity = starts_with(buf_, p, "<!ENTITY");
            // Three bytes are needed to tell a processing instruction from the "<!" forms.
            if (is_comment == -1 || is_entity == -1 || p + 2 >= size) return more_needed();
            if (is_comment == 1) {
                std::size_t dashes = buf_.find("--", p + 4);
                if (dashes == std::string::npos || dashes + 2 >= size) return more_needed();
                if (buf_[dashes + 2] != '>') fail(kInvalidToken, dashes);
                p = dashes + 3;
            } else if (buf_[p + 1] == '?') {
                std::size_t close = buf_.find("?>", p + 2);
                if (close == std::string::npos) return more_needed();
                p = close + 2;
            } else if (is_entity == 1) {
                if (entity_declaration(p) == Got::More) return more_needed();
            } else if (buf_[p + 1] == '!') {
                // ELEMENT, ATTLIST and NOTATION declarations are passed over.
                int known = 0;
                // Each keyword is probed; any undecided probe means more input is needed.
                for (std::string_view keyword : {"<!ELEMENT", "<!ATTLIST", "<!NOTATION"}) {
                    int is = starts_with(buf_, p, keyword);
                    if (is == -1) return more_needed();
                    known |= is;
                }
                if (!known) fail(kSyntax, p);
                std::size_t q = p + 2;
                char quote = 0;
                // Skips to the first '>' outside quotes, so a '>' inside a quoted literal, as in
                // an ATTLIST default "a>b", does not end the declaration.
                while (q < size && (quote != 0 || buf_[q] != '>')) {
                    if (quote == 0 && (buf_[q] == '"' || buf_[q] == '\''))
                        quote = buf_[q];
                    else if (quote != 0 && buf_[q] == quote)
                        quote = 0;
                    ++q;
                }
                if (q >= size) return more_needed();
                p = q + 1;
            } else {
                fail(kSyntax, p);
            }
        }
        // After ']', optional whitespace and then '>' must follow.
        skip_space(p);
        if (p >= size) return more_needed();
    }
    if (buf_[p] != '>') fail(kSyntax, p);
    pos_ = p + 1;
    // The flag keeps any second document type from being accepted.
    seen_doctype_ = true;
    return Got::Done;
}

// SYSTEM "uri" | PUBLIC "id" "uri", optionally NDATA name for an entity;
// nothing when neither keyword stands at p.
Scanner::Got Scanner::external_id(std::size_t& p, bool for_entity) {
    // Advances p past the ID. On More, p may already have moved, which is harmless because callers
    // restart from the token's start.
    std::size_t size = buf_.size();
    int is_system = starts_with(buf_, p, "SYSTEM");
    int is_public = starts_with(buf_, p, "PUBLIC");
    if (is_system == -1 || is_public == -1) return Got::More;
    // With neither keyword, a document type simply has no external ID; an entity fails, because it
    // needs either a quoted value or an ID.
    if (is_system == 0 && is_public == 0) {
        if (for_entity) fail(kSyntax, p);
        return Got::Done;
    }
    p += 6;
    // PUBLIC takes two quoted literals and SYSTEM one, each after required whitespace; their
    // contents are not checked.
    for (int literal = 0; literal < (is_public == 1 ? 2 : 1); ++literal) {
        if (!skip_space(p)) {
            if (p >= size) return Got::More;
            fail(kSyntax, p);
        }
        if (p >= size) return Got::More;
        char quote = buf_[p];
        if (quote != '"' && quote != '\'') fail(kSyntax, p);
        std::size_t close = buf_.find(quote, p + 1);
        if (close == std::string::npos) return Got::More;
        p = close + 1;
    }
    // For an entity, "NDATA name" may follow, but only after whitespace; "NDATA" without it leaves
    // p in place, and the caller then finds no '>'.
    if (for_entity) {
        std::size_t q = p;
        bool space = skip_space(q);
        if (q >= size) return Got::More;
        int ndata = starts_with(buf_, q, "NDATA");
        if (ndata == -1) return Got::More;
        if (ndata == 1 && space) {
            q += 5;
            if (!skip_space(q)) {
                if (q >= size) return Got::More;
                fail(kSyntax, q);
            }
            std::size_t after = 0;
            if (!name_at(q, size, after)) fail(kSyntax, q);
            if (after >= size) return Got::More;
            p = after;
        }
    }
    return Got::Done;
}

Scanner::Got Scanner::entity_declaration(std::size_t& p) {
    std::size_t size = buf_.size();
    // Starts after "<!ENTITY". A '%' after the whitespace marks a parameter entity, which needs
    // whitespace before its name too.
    std::size_t q = p + 8, after = 0;
    if (!skip_space(q)) {
        if (q >= size) return Got::More;
        fail(kSyntax, q);
    }
    if (q >= size) return Got::More;
    bool parameter = buf_[q] == '%';
    if (parameter) {
        ++q;
        if (!skip_space(q)) {
            if (q >= size) return Got::More;
            fail(kSyntax, q);
        }
    }
    if (!name_at(q, size, after)) fail(kSyntax, q);
    if (after >= size) return Got::More;
    // The name is copied because it becomes the stored key.
    std::string name(buf_, q, after - q);
    q = after;
    if (!skip_space(q)) {
        if (q >= size) return Got::More;
        fail(kSyntax, q);
    }
    if (q >= size) return Got::More;
    Entity entity;
    char quote = buf_[q];
    // A quoted value is stored with character references already expanded and general references
    // kept as written. For example, "a&#65;&f;" is stored as "aA&f;".
    if (quote == '"' || quote == '\'') {
        std::size_t r = q + 1;
        for (;;) {
            if (r >= size) return Got::More;
            char c = buf_[r];
            if (c == quote) break;
            if (c == '%') fail(kParamEntityRef, r);
            if (c == '&') {
                // The semicolon is searched in the whole buffer; none at all means the reference
                // may still be arriving.
                std::size_t semicolon = buf_.find(';', r);
                if (semicolon == std::string::npos) return Got::More;
                if (r + 1 < size && buf_[r + 1] == '#') {
                    // Only a lowercase 'x' marks hexadecimal; char_ref checks the digits.
                    bool hex = r + 2 < size && buf_[r + 2] == 'x';
                    std::size_t digits = r + (hex ? 3 : 2);
                    char_ref(std::string_view(buf_).substr(digits, semicolon - digits), hex, entity.value, r);
                } else {
                    std::size_t name_end = 0;
                    // A general reference must be exactly a name followed by ';', so "&a b;"
                    // fails.
                    if (!name_at(r + 1, size, name_end) || name_end != semicolon) fail(kInvalidToken, r);
                    entity.value.append(buf_, r, semicolon + 1 - r);  // expanded where it is used
                }
                r = semicolon + 1;
                continue;
            }
            entity.value.push_back(c);
            ++r;
        }
        q = r + 1;
    } else {
        // An external entity keeps an empty value and the flag, which makes expand_entity refuse
        // it when it is used.
        Got got = external_id(q, true);
        if (got == Got::More) return Got::More;
        entity.external = true;
    }
    skip_space(q);
    if (q >= size) return Got::More;
    if (buf_[q] != '>') fail(kSyntax, q);
    p = q + 1;
    // The five predefined names are never stored, so a declaration cannot change them.
    bool predefined = name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
    // The first declaration of a name holds; parameter entities are never expanded.
    if (!parameter && !predefined) entities_.emplace(std::move(name), std::move(entity));
    return Got::Done;
}

// ------------------------------------------------------------------ elements

// The name of a start or end tag, which begins at p: false while the buffer
// ends within it (or right after it); a tag without a valid name fails. p
// then stands after the name.
bool Scanner::tag_name(std::size_t& p, std::size_t size, std::string_view& qname) {
    std::size_t after = 0;
    if (!name_at(p, size, after)) fail(kInvalidToken, p);
    // A name that reaches the end of the buffer might go on, so the tag waits for more input.
    if (after >= size) return false;
    qname = std::string_view(buf_.data() + p, after - p);
    p = after;
    return true;
}

Scanner::Got Scanner::start_tag(bool& empty) {
    std::size_t size = buf_.size();
    std::size_t p = pos_ + 1;
    std::string_view qname;
    if (!tag_name(p, size, qname)) return incomplete(pos_, kUnclosedToken);

    // Expansion counts made while reading this tag are undone on restart, so a tag read again is
    // not counted twice.
    std::size_t expanded_before = expanded_bytes_;
    auto more_needed = [&] {
        expanded_bytes_ = expanded_before;  // the references are expanded again with the tag
        return incomplete(pos_, kUnclosedToken);
    };
    std::vector<RawAttribute> raw;
    // One string holds all normalized values of this tag; RawAttribute records locate each value
    // in it.
    attr_values_.clear();
    for (;;) {
        // Whitespace is required before each attribute; for example, '<a x="1"y="2">' fails at y.
        bool space = skip_space(p);
        if (p >= size) return more_needed();
        char c = buf_[p];
        if (c == '>') {
            ++p;
            empty = false;
            break;
        }
        if (c == '/') {
            // '/' must be followed by '>', which marks an empty-element tag.
            if (p + 1 >= size) return more_needed();
            if (buf_[p + 1] != '>') fail(kInvalidToken, p);
            p += 2;
            empty = true;
            break;
        }
        if (!space) fail(kInvalidToken, p);
        std::size_t name_end = 0;
        if (!name_at(p, size, name_end)) fail(kInvalidToken, p);
        if (name_end >= size) return more_needed();
        std::string_view name(buf_.data() + p, name_end - p);
        p = name_end;
        skip_space(p);
        if (p >= size) return more_needed();
        if (buf_[p] != '=') fail(kInvalidToken, p);
        ++p;
        skip_space(p);
        if (p >= size) return more_needed();
        // Values must be quoted with either quote; the other quote may appear inside.
        char quote = buf_[p];
        if (quote != '"' && quote != '\'') fail(kInvalidToken, p);
        ++p;
        std::size_t value_offset = attr_values_.size();
        for (;;) {
            if (p >= size) return more_needed();
            char b = buf_[p];
            if (b == quote) {
                ++p;
                break;
            }
            // A '<' inside a value always fails, even when the value is split across input pieces.
            if (b == '<') fail(kInvalidToken, p);
            if (b == '&') {
                std::size_t end = 0;
                // Reference expansion goes straight into attr_values_ with attribute rules: tabs
                // and newlines from entities also become spaces.
                if (reference(p, attr_values_, true, end) == Got::More) return more_needed();
                p = end;
                continue;
            }
            // Tabs and newlines in a value become single spaces.
            if (b == '\t' || b == '\n') {
                attr_values_.push_back(' ');
                ++p;
                continue;
            }
            std::size_t s = p;
            // Copies a run of ordinary bytes at once, up to the next byte that needs handling.
            while (p < size && buf_[p] != quote && buf_[p] != '<' && buf_[p] != '&' && buf_[p] != '\t' &&
                   buf_[p] != '\n')
                ++p;
            attr_values_.append(buf_, s, p - s);
        }
        raw.push_back({name, value_offset, attr_values_.size() - value_offset});
    }

    // The same attribute twice, by the names as written.
    if (raw.size() > 1) {
        // Few attributes are compared pairwise; more than 16 go through a hash set so the check
        // does not grow quadratically.
        if (raw.size() <= 16) {
            for (std::size_t i = 0; i < raw.size(); ++i)
                for (std::size_t j = i + 1; j < raw.size(); ++j)
                    if (raw[i].name == raw[j].name) fail(kDuplicateAttribute, pos_);
        } else {
            std::unordered_set<std::string_view> seen;
            for (const RawAttribute& a : raw)
                if (!seen.insert(a.name).second) fail(kDuplicateAttribute, pos_);
        }
    }

    // Namespace declarations of this element hold for its own name already.
    std::size_t bindings_before = bindings_.size();
    // The second duplicate check runs only when some attribute has a prefix, because only prefixed
    // names can become equal after resolving.
    bool any_prefixed = false;
    // "xmlns" sets the default namespace and "xmlns:p" binds p. The bindings are pushed before any
    // name is resolved, so they apply to the whole tag.
    for (const RawAttribute& a : raw) {
        std::string_view value(attr_values_.data() + a.value_offset, a.value_size);
        if (a.name == "xmlns")
            push_binding("", value, pos_);
        else if (a.name.size() > 6 && a.name.substr(0, 6) == "xmlns:")
            push_binding(a.name.substr(6), value, pos_);
        else if (a.name.find(':') != std::string_view::npos)
            any_prefixed = true;
    }
    // Resolving after the bindings are pushed lets '<p:a xmlns:p="u">' resolve to "{u}a".
    name_ = resolve(qname, true, name_scratch_, pos_);

    attributes_.clear();
    attr_names_.clear();
    // For each attribute left, records where its resolved name lies in attr_names_, or npos when
    // it keeps the name as written.
    struct Named {
        std::size_t offset, size;  // the resolved name in attr_names_, or npos for the name as written
    };
    std::vector<Named> names;
    // Namespace declarations are not reported as attributes. Unprefixed attributes keep their
    // written name, because the default namespace does not apply to them.
    for (const RawAttribute& a : raw) {
        if (a.name == "xmlns" || (a.name.size() > 6 && a.name.substr(0, 6) == "xmlns:")) continue;
        if (a.name.find(':') == std::string_view::npos) {
            names.push_back({std::string::npos, 0});
            attributes_.push_back({a.name, std::string_view(attr_values_.data() + a.value_offset, a.value_size)});
            continue;
        }
        std::string resolved;
        // Each prefixed name is resolved into a temporary string and appended to attr_names_; its
        // offset and size are recorded instead of a view.
        resolve(a.name, false, resolved, pos_);
        names.push_back({attr_names_.size(), resolved.size()});
        attr_names_.append(resolved);
        attributes_.push_back({a.name, std::string_view(attr_values_.data() + a.value_offset, a.value_size)});
    }
    // Views into attr_names_ are made only after all appends, because an append can move that
    // string's storage and leave earlier views dangling.
    for (std::size_t i = 0; i < attributes_.size(); ++i)
        if (names[i].offset != std::string::npos)
            attributes_[i].name = std::string_view(attr_names_.data() + names[i].offset, names[i].size);
    // For example, xmlns:a="u" xmlns:b="u" with a:x and b:x both become "{u}x" and fail here.
    if (any_prefixed) {
        // Two prefixes bound to one namespace make the same name twice.
        std::unordered_set<std::string_view> seen;
        for (const Attribute& a : attributes_)
            if (!seen.insert(a.name).second) fail(kDuplicateAttribute, pos_);
    }

    // Records the name's place in open_names_ and the number of bindings before this element;
    // close_element cuts both back to these values.
    open_.push_back({open_names_.size(), qname.size(), bindings_before});
    open_names_.append(qname);
    // pos_ moves only once the tag is complete; on More it still stands at '<', so the tag is read
    // again from its start.
    pos_ = p;
    return Got::Done;
}

Scanner::Got Scanner::end_tag() {
    std::size_t size = buf_.size();
    // Starts after "</". Whitespace may come between the name and '>'.
    std::size_t p = pos_ + 2;
    std::string_view qname;
    if (!tag_name(p, size, qname)) return incomplete(pos_, kUnclosedToken);
    skip_space(p);
    if (p >= size) return incomplete(pos_, kUnclosedToken);
    if (buf_[p] != '>') fail(kInvalidToken, p);
    // Content is scanned only while an element is open, so there is always a top entry here.
    const Open& top = open_.back();
    // Names are compared as written, prefix included, so "<p:a></q:a>" fails even when p and q
    // name the same namespace.
    if (qname != std::string_view(open_names_).substr(top.name_offset, top.name_size)) fail(kTagMismatch, pos_);
    // Resolved before closing, so the element's own declarations still apply to its end-tag name.
    name_ = resolve(qname, true, name_scratch_, pos_);
    close_element();
    pos_ = p + 1;
    return Got::Done;
}

// ------------------------------------------------------------------ references

Scanner::Got Scanner::reference(std::size_t at, std::string& out, bool in_attribute, std::size_t& end) {
    std::size_t size = buf_.size();
    std::size_t p = at + 1;
    // A '&' as the last byte waits for more input.
    if (p >= size) return incomplete(at, kInvalidToken);
    if (buf_[p] == '#') {
        ++p;
        // Only a lowercase 'x' marks hexadecimal.
        bool hex = p < size && buf_[p] == 'x';
        if (hex) ++p;
        std::size_t digits = p;
        while (p < size && (std::isxdigit(static_cast<unsigned char>(buf_[p])) != 0)) ++p;
        if (p >= size) return incomplete(at, kInvalidToken);
        // The scan must stop at ';' with at least one digit; "&#;" and "&#12 " fail.
        if (buf_[p] != ';' || p == digits) fail(kInvalidToken, at);
        char_ref(std::string_view(buf_).substr(digits, p - digits), hex, out, at);
        end = p + 1;
        return Got::Done;
    }
    std::size_t after = 0;
    if (!name_at(p, size, after)) fail(kInvalidToken, p);
    if (after >= size) return incomplete(at, kInvalidToken);
    if (buf_[after] != ';') fail(kInvalidToken, after);
    // Each named reference starts expansion at depth 0 and may not be one of the scanner's own
    // text_acc_ or attr_values_ changes until complete.
    expand_entity(std::string_view(buf_).substr(p, after - p), out, in_attribute, 0, at);
    end = after + 1;
    return Got::Done;
}

void Scanner::char_ref(std::string_view digits, bool hex, std::string& out, std::size_t at) {
    // Digits are accumulated one at a time in the given base.
    std::uint32_t cp = 0;
    if (digits.empty()) fail(kInvalidToken, at);
    for (char c : digits) {
        std::uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<std::uint32_t>(c - '0');
        else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            d = static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
        else
            fail(kInvalidToken, at);
        cp = cp * (hex ? 16 : 10) + d;
        // The check after each digit keeps the value within 32 bits: at most 0x10FFFF * 16 + 15
        // before failing. For example, "x110000" fails on its last digit.
        if (cp > 0x10FFFF) fail(kBadCharRef, at);
    }
    // The code point must also be an allowed XML character before it is appended as UTF-8.
    if (!is_xml_char(cp)) fail(kBadCharRef, at);
    append_utf8(out, cp);
}

void Scanner::expand_entity(std::string_view name, std::string& out, bool in_attribute, std::size_t depth,
                            std::size_t at) {
    // The five predefined entities come first and expand to their character directly, with no
    // lookup and no counting.
    char predefined = name == "lt" ? '<' : name == "gt" ? '>' : name == "amp" ? '&' : name == "apos" ? '\'' : name == "quot" ? '"' : 0;
    if (predefined != 0) {
        out.push_back(predefined);
        return;
    }
    auto found = entities_.find(name);
    // Any other undefined name fails, naming the entity in the message.
    if (found == entities_.end()) fail(kUndefinedEntity, at, "undefined entity &" + std::string(name) + ";");
    if (found->second.external)
        fail(in_attribute ? kExternalEntityInAttribute : kExternalEntity, at,
             (in_attribute ? "reference to external entity in attribute &" : "external entity &") + std::string(name) +
                 (in_attribute ? ";" : "; is not read"));
    std::string_view key = found->first;
    // expanding_ holds the names on the current expansion path, so an entity that refers back to
    // itself, directly or through others, fails.
    if (std::find(expanding_.begin(), expanding_.end(), key) != expanding_.end()) fail(kRecursiveEntity, at);
    // Nesting depth is limited, and each value's size is counted against the total allowance
    // before the value is walked.
    if (depth >= limits_.entity_depth) fail(kAmplification, at);
    const std::string& value = found->second.value;
    count_expansion(value.size(), at);
    expanding_.push_back(key);
    std::size_t i = 0;
    while (i < value.size()) {
        char c = value[i];
        if (c == '&') {
            std::size_t semicolon = value.find(';', i);
            // A '&' without a later ';' inside a stored value fails.
            if (semicolon == std::string::npos) fail(kAsyncEntity, at);
            std::string_view inner = std::string_view(value).substr(i + 1, semicolon - i - 1);
            // A character reference found at use time, for example from "&#38;#65;" stored as
            // "&#65;", is expanded here.
            if (!inner.empty() && inner[0] == '#') {
                bool hex = inner.size() > 1 && inner[1] == 'x';
                char_ref(inner.substr(hex ? 2 : 1), hex, out, at);
            } else {
                expand_entity(inner, out, in_attribute, depth + 1, at);
            }
            i = semicolon + 1;
            continue;
        }
        // Markup inside an entity value is not supported: inside attributes it fails as an invalid
        // token, in content as a syntax error naming the entity.
        if (c == '<') {
            if (in_attribute) fail(kInvalidToken, at);
            fail(kSyntax, at, "markup inside entity &" + std::string(key) + "; is not supported");
        }
        std::size_t s = i;
        while (i < value.size() && value[i] != '&' && value[i] != '<') ++i;
        // In attributes, tabs and newlines from the entity become spaces, just as for values
        // written directly in the tag.
        if (!in_attribute) {
            out.append(value, s, i - s);
        } else {
            for (std::size_t k = s; k < i; ++k) out.push_back(value[k] == '\t' || value[k] == '\n' ? ' ' : value[k]);
        }
    }
    // The name leaves the path once its value has been expanded, so the same entity may appear
    // again side by side.
    expanding_.pop_back();
}

// ------------------------------------------------------------------ namespaces

void Scanner::push_binding(std::string_view prefix, std::string_view uri, std::size_t at) {
    // The xmlns prefix can never be declared; "xml" may be declared only with its own namespace
    // and is not stored, because resolve handles it directly.
    if (prefix == "xmlns") fail(kReservedPrefixXmlns, at);
    if (prefix == "xml") {
        if (uri != kXmlNamespace) fail(kReservedPrefixXml, at);
        return;
    }
    // The two reserved namespace names cannot be bound to any other prefix, nor to the default.
    if (uri == kXmlNamespace || uri == kXmlnsNamespace) fail(kReservedNamespace, at);
    // A prefix may not be undeclared with an empty value. The default namespace may be, and
    // resolve treats its empty value as no namespace.
    if (!prefix.empty() && uri.empty()) fail(kUndeclaringPrefix, at);
    bindings_.push_back({std::string(prefix), std::string(uri)});
}

const Scanner::Binding* Scanner::find_binding(std::string_view prefix) const {
    // Searches newest first, so an inner element's declaration hides an outer one for the same
    // prefix. The pointer stays valid only until bindings_ changes.
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
        if (it->prefix == prefix) return &*it;
    return nullptr;
}

std::string_view Scanner::resolve(std::string_view qname, bool is_element, std::string& out, std::size_t at) {
    // For example, with the default namespace "u", element "a" resolves to "{u}a".
    std::size_t colon = qname.find(':');
    if (colon == std::string_view::npos) {
        // Unprefixed attributes, and unprefixed elements with no binding in scope, keep the name
        // as written; for those the result views qname, not out.
        if (!is_element || bindings_.empty()) return qname;
        const Binding* b = find_binding("");
        if (b == nullptr || b->uri.empty()) return qname;
        return qualified(b->uri, qname, out);
    }
    std::size_t length = 0;
    // A prefixed name needs exactly one colon, a non-empty prefix and a local part that starts
    // with a name-start character; for example, "a:1b" and ":a" fail.
    if (colon == 0 || colon + 1 == qname.size() || qname.find(':', colon + 1) != std::string_view::npos ||
        !is_name_start(decode_at(qname.data() + colon + 1, length)))
        fail(kInvalidToken, at);
    std::string_view prefix = qname.substr(0, colon);
    std::string_view uri;
    // The xml prefix always maps to its fixed namespace without a binding.
    if (prefix == "xml") {
        uri = kXmlNamespace;
    } else {
        if (prefix == "xmlns") fail(kReservedPrefixXmlns, at);
        const Binding* b = find_binding(prefix);
        // A prefix with no binding in scope fails.
        if (b == nullptr) fail(kUnboundPrefix, at);
        uri = b->uri;
    }
    // The result is written into out as "{uri}local", so it is valid until out is next changed.
    return qualified(uri, qname.substr(colon + 1), out);
}

}  // namespace brivet::ferrolo::xml
