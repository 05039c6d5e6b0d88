// A text as a JSON string literal, on code points (no Python types).
#pragma once

#include <string>
#include <string_view>

namespace brivet::generic {

// `text` between double quotes, with the double quote, the backslash and the
// control characters escaped as JSON requires; every other character is kept,
// except lone surrogates, which no encoding can carry and which are written as
// \u escapes (a JSON reader gives back the same text).
std::u32string json_string(std::u32string_view text);

}  // namespace brivet::generic
