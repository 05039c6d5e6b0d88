#include "core/json_string.hpp"

namespace brivet::generic {

namespace {

void append_escape(std::u32string& out, char32_t c) {
    static const char digits[] = "0123456789abcdef";
    out += U"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += static_cast<char32_t>(digits[(c >> shift) & 0xF]);
}

}  // namespace

std::u32string json_string(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size() + 2);
    out += U'"';
    for (char32_t c : text) {
        switch (c) {
            case U'"': out += U"\\\""; break;
            case U'\\': out += U"\\\\"; break;
            case U'\n': out += U"\\n"; break;
            case U'\r': out += U"\\r"; break;
            case U'\t': out += U"\\t"; break;
            case U'\b': out += U"\\b"; break;
            case U'\f': out += U"\\f"; break;
            default:
                if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF))
                    append_escape(out, c);
                else
                    out += c;
        }
    }
    out += U'"';
    return out;
}

}  // namespace brivet::generic
