#include "names.hpp"

#include <vector>

namespace brivet::result::core {

namespace {

bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool is_empty_or_dots(std::u32string_view component) {
    return component.empty() || component == U"." || component == U"..";
}

bool starts_with_drive(std::u32string_view component) {
    return component.size() >= 2 && is_ascii_letter(component[0]) && component[1] == U':';
}

}  // namespace

std::u32string safe_file_name(std::u32string_view name) {
    std::u32string safe(name);
    for (char32_t& c : safe) {
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != U'.') c = U'_';
    }
    return safe;
}

std::u32string archive_member_name(std::u32string_view name) {
    // The zip writer keeps only what comes before a NUL, in the local header and
    // in the central directory alike; cleaning that part gives the name the
    // archive holds, and no NUL can expose a ".." or a trailing '/' afterwards.
    name = name.substr(0, name.find(U'\0'));
    std::vector<std::u32string_view> components;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != U'/' && name[i] != U'\\') continue;
        std::u32string_view component = name.substr(start, i - start);
        if (!is_empty_or_dots(component)) components.push_back(component);
        start = i + 1;
    }
    // A drive ("C:", also "C:name") at the front, however it was reached.
    std::size_t first = 0;
    while (first < components.size() && starts_with_drive(components[first])) {
        components[first].remove_prefix(2);
        if (is_empty_or_dots(components[first])) ++first;
    }
    std::u32string member;
    for (std::size_t i = first; i < components.size(); ++i) {
        if (!member.empty()) member += U'/';
        member += components[i];
    }
    return member;
}

}  // namespace brivet::result::core
