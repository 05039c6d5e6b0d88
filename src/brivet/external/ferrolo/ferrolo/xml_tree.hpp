// Element trees of the XML library built from the scanner of core/: the whole
// document at once, or section by section while a walk goes on.
#pragma once

#include "core/xml_scanner.hpp"
#include "shared.hpp"

namespace brivet::ferrolo {

// The element of a check section.
inline constexpr const char* kSection = "SectionConcreteCheckResult";

// int(element.find("SectionId").text): the id of a section element.
py::object section_id(py::handle element);

// The root element of a whole document given as text or as bytes (any
// buffer). A document that is not well formed raises xml::Error.
py::object parse_whole(const rt::Args& a, py::handle document);

// The XML library's ParseError for a scanner error: the message with its
// line and column, and the attributes `code` and `position`.
py::object parse_error(const rt::Args& a, const xml::Error& error);

py::object walk_sections(rt::Self a);

}  // namespace brivet::ferrolo
