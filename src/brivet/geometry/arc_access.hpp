// Shared by the sources of the arc-based classes of brivet.geometry (arcs.cpp,
// revolves.cpp, solids.cpp): the arc core's refusals as Python errors.
#pragma once

#include "core/arcs.hpp"
#include "line_access.hpp"

namespace brivet::geometry {

namespace ac = arcs_core;

// Raises the Python error of a refusal of the arc core.
[[noreturn]] void raise_refusal(const ac::Refusal& refusal);

// Runs a computation of the arc core, turning its refusals into Python errors.
template <class F>
auto guarded(F&& compute) -> decltype(compute()) {
    try {
        return compute();
    } catch (const ac::Refusal& refusal) {
        raise_refusal(refusal);
    }
}

}  // namespace brivet::geometry
