// The enumerations of the model: calculation and consolidation models, drain
// types and grids. Members carry integer values, which the payload writes.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

void enumeration(rt::Module& m, const char* name, std::initializer_list<rt::EnumMember> members) {
    rt::def_enum(m, name, m.get("Enum"), nullptr, members);
}

}  // namespace

void define_enumerations(rt::Module& m) {
    enumeration(m, "CalculationModel", {{"NEN_KOPPEJAN", 0}, {"NEN_BJERRUM", 1}, {"ISOTACHE", 2}});
    enumeration(m, "ConsolidationModel", {{"DARCY", 0}, {"TERZAGHI", 1}});
    enumeration(m, "DrainType", {{"STRIP", 0}, {"COLUMN", 1}, {"SAND_WALL", 2}});
    enumeration(m, "DrainGrid", {{"TRIANGULAR", 0}, {"RECTANGULAR", 1}, {"UNDETERMINED", 2}});
}

}  // namespace brivet::sorvane
