// The default-soil tables of the two models.
#pragma once

#include "pelwick.hpp"

namespace brivet::pelwick {

enum class DefaultSoils { Bearing, Tension };

// A new list of 56 new rows (name, SoilType member, dry and wet unit weight,
// phi, cohesion, cu, cc, ca, e0, Color), in the order of the names.
py::list default_soils(const rt::Args& a, DefaultSoils model);

// The names of the default soils for a help text, one indented line each.
std::string default_soil_names();

}  // namespace brivet::pelwick
