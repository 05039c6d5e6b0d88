// Element trees of the XML library built from the scanner of core/: the whole
// document at once, or section by section while a walk goes on.
#pragma once

#include "core/xml_scanner.hpp"
#include "shared.hpp"

namespace brivet::ferrolo {

// The root element of a whole document given as text or as bytes (any
// buffer). A document that is not well formed raises xml::Error.
py::object parse_whole(const rt::Args& a, py::handle document);

// The XML library's ParseError for a scanner error: the message with its
// line and column, and the attributes `code` and `position`.
py::object parse_error(const rt::Args& a, const xml::Error& error);

// The iterator of RcsOutputFileParser.section_results for the parser a[0].
py::object walk_sections(const rt::Args& a);

}  // namespace brivet::ferrolo
