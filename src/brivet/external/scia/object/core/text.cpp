/*
 * Builds docstring text from parts: constructor notes that send the reader to the model factory's
 * methods, and bullet lists of enumeration members. Each result starts and ends with kIndent, a
 * line break followed by eight blanks. Enumeration meanings that hold a line break continue under
 * kContinued, which adds two more blanks.
 */
#include "core/text.hpp"

namespace brivet::scia::core {

namespace {

constexpr std::string_view kIndent = "\n        ";
constexpr std::string_view kContinued = "\n          ";

std::string method_reference(std::string_view method) {
    std::string text = ":meth:`~.scia.Model.";
    text += method;
    text += '`';
    return text;
}

}  // namespace

std::string factory_doc(std::initializer_list<std::string_view> methods, bool full_stop) {
    std::string text(kIndent);
    text += "Do not use this __init__ directly, but create the object by ";
    std::size_t i = 0, n = methods.size();
    for (std::string_view method : methods) {
        // Separators go before every method except the first, and the last one is " or ". Three
        // methods a, b, c give "a, b or c"; two give "a or b"; one gives just its reference.
        if (i > 0) text += i + 1 == n ? " or " : ", ";
        text += method_reference(method);
        ++i;
    }
    if (full_stop) text += '.';
    text += kIndent;
    return text;
}

std::string factory_doc_two_lines(std::string_view first, std::string_view second) {
    std::string text(kIndent);
    text += "Do not use this __init__ directly, but create the object by ";
    text += method_reference(first);
    text += " or";
    text += kIndent;
    text += method_reference(second);
    text += kIndent;
    return text;
}

std::string enum_doc(const std::vector<MemberText>& members) {
    std::string text;
    for (const MemberText& member : members) {
        text += kIndent;
        text += "- **";
        text += member.name;
        text += "**";
        // A member with an empty meaning gets only its bold name; the continue skips the " - " and
        // the meaning.
        if (member.meaning.empty()) continue;
        text += " - ";
        for (char c : member.meaning) {
            if (c == '\n') text += kContinued;
            else text += c;
        }
    }
    text += kIndent;
    return text;
}

}  // namespace brivet::scia::core
