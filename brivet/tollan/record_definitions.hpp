// What every source that declares record classes uses: the annotation and
// docstring tables, the records' shared builders, and short names for the
// declaration helpers.
#pragma once

#include "annotations.hpp"
#include "declare.hpp"
#include "docs.hpp"
#include "records.hpp"

namespace brivet::tollan {

using ann::kw;
using ann::p;
using ann::ref;
using records::set;

}  // namespace brivet::tollan
