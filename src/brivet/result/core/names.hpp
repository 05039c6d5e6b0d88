// File names of downloads: the upload name and the member names of a zip
// archive. Plain code points in, code points out.
#pragma once

#include <string>
#include <string_view>

namespace brivet::result::core {

// Every code point that is not an ASCII letter, an ASCII digit or a dot
// becomes one underscore; the length does not change.
std::u32string safe_file_name(std::u32string_view name);

// A member name that stays inside the archive's folder when it is extracted:
// the name up to its first NUL (all the zip writer keeps), backslashes read as
// '/', and no drive letter, no leading '/', no empty, "." or ".." components
// remain. Empty when nothing of the name remains.
std::u32string archive_member_name(std::u32string_view name);

}  // namespace brivet::result::core
