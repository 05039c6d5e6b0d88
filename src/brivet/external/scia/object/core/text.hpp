// Texts of the SCIA object catalogue that are composed from parts: the
// constructor docstrings that name the model factory's methods and the
// docstrings of the enumerations that list their members. Plain C++.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace brivet::scia::core {

// "\n        Do not use this __init__ directly, but create the object by
// :meth:`~.scia.Model.<method>`\n        "; several methods are joined with
// ", " and a last " or "; `full_stop` ends the sentence with ".".
std::string factory_doc(std::initializer_list<std::string_view> methods, bool full_stop = false);

// The two methods of a plane, the second on a line of its own.
std::string factory_doc_two_lines(std::string_view first, std::string_view second);

struct MemberText {
    std::string_view name;
    std::string_view meaning;  // empty: the member is listed without a text
};

// "\n        - **NAME** - meaning\n        ...\n        ": one line a member,
// indented by eight blanks; a meaning that runs over (a '\n' in it)
// continues on the next line, indented by ten blanks.
std::string enum_doc(const std::vector<MemberText>& members);

}  // namespace brivet::scia::core
