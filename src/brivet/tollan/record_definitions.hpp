// What every source that defines record classes uses: the annotation and
// docstring tables, the records' shared builders, and short names for the
// parameter helpers.
#pragma once

#include "annotations.hpp"
#include "definitions.hpp"
#include "docs.hpp"
#include "records.hpp"

namespace brivet::tollan {

using ann::kw;
using ann::p;
using ann::ref;

}  // namespace brivet::tollan
