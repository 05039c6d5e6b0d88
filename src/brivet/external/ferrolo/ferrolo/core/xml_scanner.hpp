// An incremental XML scanner for result documents that come from outside.
//
// The scanner takes the document in pieces (raw bytes in the document's own
// encoding, or text already decoded) and hands out one event at a time: the
// start of an element with its attributes, a run of text, the end of an
// element. It checks well-formedness as it goes and never reads outside the
// input it was given.
//
// What a document from outside cannot make it do:
//   * no external entity or DTD is ever read: a reference to an external
//     entity is refused;
//   * entity expansion is bounded: references nest at most `entity_depth`
//     deep, and all expansions together produce at most `entity_allowance`
//     bytes beyond the size of the document read so far, so a document built
//     to expand fails instead of exhausting memory.
// Every refusal is an Error naming the line and column where it happens.
//
// Encodings: UTF-8 (the default), UTF-16 in either byte order (by its byte
// order mark or its first characters), ISO-8859-1 and US-ASCII; any other
// single-byte encoding named in the XML declaration through a table that the
// caller supplies. Line ends are normalised to LF. Names are resolved in
// their namespaces as "{uri}local"; the attributes declaring namespaces are
// not reported.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brivet::ferrolo::xml {

// Error codes, numbered as the common XML parsers number them.
enum Code : int {
    kSyntax = 2,
    kNoElements = 3,
    kInvalidToken = 4,
    kUnclosedToken = 5,
    kPartialChar = 6,
    kTagMismatch = 7,
    kDuplicateAttribute = 8,
    kJunkAfterDocument = 9,
    kParamEntityRef = 10,
    kUndefinedEntity = 11,
    kRecursiveEntity = 12,
    kAsyncEntity = 13,
    kBadCharRef = 14,
    kExternalEntityInAttribute = 16,
    kMisplacedXmlPi = 17,
    kUnknownEncoding = 18,
    kIncorrectEncoding = 19,
    kUnclosedCdata = 20,
    kExternalEntity = 21,
    kUnboundPrefix = 27,
    kUndeclaringPrefix = 28,
    kXmlDecl = 30,
    kReservedPrefixXml = 38,
    kReservedPrefixXmlns = 39,
    kReservedNamespace = 40,
    kAmplification = 43,
};

struct Error : std::exception {
    int code;
    std::string message;  // without the position
    std::size_t line;     // from 1
    std::size_t column;   // from 0, in characters
    Error(int c, std::string m, std::size_t l, std::size_t col)
        : code(c), message(std::move(m)), line(l), column(col) {}
    const char* what() const noexcept override { return message.c_str(); }
};

struct Limits {
    std::size_t entity_depth = 16;
    std::size_t entity_allowance = std::size_t{8} << 20;
};

struct Attribute {
    std::string_view name;  // "{uri}local" or the plain name
    std::string_view value;
};

enum class Event {
    NeedInput,     // feed more input (or finish); read at least wanted() bytes
    NeedEncoding,  // the declaration names an encoding the caller must map (set_encoding_table)
    Start,         // name(), attributes()
    End,           // name()
    Text,          // text()
    Done,          // the document is complete
};

inline constexpr std::uint32_t kNoChar = 0xFFFFFFFFu;

class Scanner {
public:
    explicit Scanner(Limits limits = {});

    // Raw bytes of the document, in its own encoding.
    void feed(const char* data, std::size_t size);
    // Decoded text as code units of 1, 2 or 4 bytes (code points; a lone
    // surrogate is an invalid character). The declaration's encoding is not
    // read. Do not mix with feed().
    void feed_text(const void* units, std::size_t count, int unit_size);
    // No more input.
    void finish();

    // After Event::NeedEncoding: the encoding named in the declaration, and
    // its table from byte to code point (kNoChar: the byte is not allowed),
    // or the refusal of an encoding the caller cannot map.
    const std::string& encoding_name() const { return encoding_name_; }
    void set_encoding_table(const std::array<std::uint32_t, 256>& table);
    [[noreturn]] void refuse_encoding();

    Event next();

    std::string_view name() const { return name_; }
    const std::vector<Attribute>& attributes() const { return attributes_; }
    std::string_view text() const { return text_; }
    // Bytes the caller should read before asking again (0: any amount).
    std::size_t wanted() const { return wanted_; }

private:
    enum class Mode { Undecided, Utf8, Utf16LE, Utf16BE, Latin1, Ascii, Table, Text };
    enum class Where { Prolog, Content, Epilog, Done };
    struct Entity {
        std::string value;
        bool external = false;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Binding {
        std::string prefix;
        std::string uri;
    };
    struct Open {
        std::size_t name_offset;  // in open_names_
        std::size_t name_size;
        std::size_t bindings;     // bindings_ size before the element's own
    };
    // Result of a token parser: complete, or more input needed from `start`.
    enum class Got { Done, More };

    // ---- input
    void decide_encoding(bool final);
    void decode(const unsigned char* data, std::size_t size);
    void decode_utf8(const unsigned char* data, std::size_t size);
    void decode_utf16(const unsigned char* data, std::size_t size);
    void decode_single_byte(const unsigned char* data, std::size_t size);
    void emit(std::uint32_t cp);
    void invalid_input(int code);
    void compact();

    // ---- positions and errors
    [[noreturn]] void fail(int code, std::size_t at, const std::string& message = {});
    // A token runs past the input: more is needed, or (at the end of the
    // input) the token fails with `code` at `start`.
    Got incomplete(std::size_t start, int code);
    Event more(std::size_t from);

    // ---- tokens
    Event outside_root();
    Event content();
    bool has_text() const;
    void flush_segment();
    Event emit_text();
    void close_element();
    Got xml_declaration();
    Got processing_instruction(bool at_start);
    Got comment();
    Got cdata();
    Got doctype();
    Got external_id(std::size_t& p, bool for_entity);
    Got entity_declaration(std::size_t& p);
    Got start_tag(bool& empty);
    Got end_tag();
    Got reference(std::size_t at, std::string& out, bool in_attribute, std::size_t& end);
    void expand_entity(std::string_view name, std::string& out, bool in_attribute, std::size_t depth,
                       std::size_t at);
    void char_ref(std::string_view digits, bool hex, std::string& out, std::size_t at);
    void count_expansion(std::size_t bytes, std::size_t at);
    bool name_at(std::size_t p, std::size_t end, std::size_t& after) const;
    bool tag_name(std::size_t& p, std::size_t size, std::string_view& qname);
    bool skip_space(std::size_t& p) const;
    void check_declared_encoding(std::string_view declared, std::size_t at);

    // ---- namespaces
    void push_binding(std::string_view prefix, std::string_view uri, std::size_t at);
    const Binding* find_binding(std::string_view prefix) const;
    std::string_view resolve(std::string_view qname, bool is_element, std::string& out, std::size_t at);

    Limits limits_;
    Mode mode_ = Mode::Undecided;
    bool bom_utf8_ = false;
    bool finished_ = false;
    std::string pending_;  // raw bytes before the encoding is known
    std::string carry_;    // an incomplete character at the end of the last piece
    std::uint32_t high_surrogate_ = 0;  // UTF-16: a high surrogate waiting for its pair
    bool after_cr_ = false;
    bool input_failed_ = false;
    int input_error_ = 0;
    std::size_t input_error_at_ = 0;  // offset in buf_ of the invalid input
    std::array<std::uint32_t, 256> table_{};
    std::string encoding_name_;
    bool need_encoding_ = false;

    std::string buf_;       // normalised UTF-8 input not yet discarded
    std::size_t pos_ = 0;   // next byte to read in buf_
    std::size_t discarded_ = 0;       // bytes of decoded input before buf_
    std::size_t lines_discarded_ = 0;  // line ends among them
    std::size_t column_discarded_ = 0; // characters of the current line among them
    std::size_t wanted_ = 0;

    Where where_ = Where::Prolog;
    bool at_start_ = true;  // nothing read yet (where an XML declaration may stand)
    bool seen_doctype_ = false;
    bool pending_end_ = false;  // an empty-element tag: its End comes next
    bool text_out_ = false;     // a Text event was handed out and is to be cleared

    // Text run being collected in content.
    std::string text_acc_;
    std::size_t seg_start_ = std::string::npos;

    std::unordered_map<std::string, Entity, TextHash, std::equal_to<>> entities_;
    std::vector<std::string_view> expanding_;  // entities being expanded, outermost first
    std::size_t expanded_bytes_ = 0;

    std::vector<Binding> bindings_;
    std::vector<Open> open_;
    std::string open_names_;

    // The current event.
    std::string_view name_;
    std::string name_scratch_;
    std::vector<Attribute> attributes_;
    std::string attr_values_;
    std::string attr_names_;
    std::string_view text_;
};

}  // namespace brivet::ferrolo::xml
