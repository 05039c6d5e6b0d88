// The enumerations through which app code describes a model, and the labels
// under which the outside program knows pile types, materials and slip layers.
#include "pelwick.hpp"

namespace brivet::pelwick {

namespace {

// Adds to m an enumeration class called `name`, built on the module's own Enum entry, with the
// given member names and values. Enum must already be set in m when this runs.
void enumeration(rt::Module& m, const char* name, std::initializer_list<rt::EnumMember> members) {
    rt::def_enum(m, name, m.get("Enum"), nullptr, members);
}

// One row of a naming table: the name of an enumeration member paired with the display text the
// outside program uses for it.
struct Label {
    const char* member;
    const char* label;
};

// Looks up each member by name on an enumeration already defined in m, so the enumeration must be
// created first; a misspelled member name makes the lookup raise. Keys are the member objects
// themselves. When two names resolve to the same member, the later row overwrites the earlier one
// under that single key. The finished dict is stored in m under `name`.
void naming_table(rt::Module& m, const char* name, const char* enumeration_name, std::initializer_list<Label> labels) {
    py::object members = m.get(enumeration_name);
    py::dict table;
    for (const Label& l : labels) table[rt::getattr(members, l.member)] = py::str(l.label);
    m.set(name, table);
}

}  // namespace

// Every enumeration is created before any naming table that reads it, and this whole function must
// run before define_model_base, which looks up ConstructionSequence and CPTRule in m.
void define_enumerations(rt::Module& m) {
    enumeration(m, "SoilType", {{"GRAVEL", 0}, {"SAND", 1}, {"LOAM", 2}, {"CLAY", 3}, {"PEAT", 4}});
    enumeration(m, "MaxConeResistType", {{"STANDARD", 0}, {"MANUAL", 1}});
    // NEN and NEN_STRESS share the value 0, so under Enum's alias rule NEN_STRESS names the same
    // member as NEN. NEN is also the default cpt_rule of _cpt_from_gef_data.
    enumeration(m, "CPTRule", {{"NEN", 0}, {"NEN_STRESS", 0}, {"CUR", 1}, {"TYPE_3", 2}, {"QC_ONLY", 3}});
    // These values start at 1, unlike the other enumerations. The number itself is what the
    // payload carries, since serialize_model sends `.value`.
    enumeration(m, "ConstructionSequence",
                {{"CPT_EXCAVATION_INSTALL", 1},
                 {"INSTALL_CPT_EXCAVATION", 2},
                 {"EXCAVATION_CPT_INSTALL", 3},
                 {"EXCAVATION_INSTALL_CPT", 4},
                 {"INSTALL_EXCAVATION_CPT", 5},
                 {"CPT_INSTALL_EXCAVATION", 6},
                 {"EXCAVATION_CPT_BOTH_BEFORE_AND_AFTER_INSTALL", 7}});
    // The names SAFE, BEGEMANN and MANUAL in _ReductionConeResistance are looked up by text in
    // reduction_type, so renaming a member breaks that lookup.
    enumeration(m, "_MainCalculationType", {{"PRELIMINARY_DESIGN", 0}, {"VERIFICATION", 1}});
    enumeration(m, "CalculationType",
                {{"DESIGN_CALCULATION", 0},
                 {"COMPLETE_CALCULATION", 1},
                 {"INDICATION_BEARING_CAPACITY", 2},
                 {"BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL", 3},
                 {"PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY", 4}});
    enumeration(m, "_ReductionConeResistance", {{"SAFE", 0}, {"BEGEMANN", 1}, {"MANUAL", 2}});
    // The values run without gaps from 0 to 27, and each of the 28 members has a row in
    // _TYPE_NAMING below.
    enumeration(m, "PileType",
                {{"PREFAB_CONCRETE", 0},
                 {"CLOSED_STEEL", 1},
                 {"DRIVEN_TUBE_BACK_DRIVING", 2},
                 {"DRIVEN_TUBE_BACK_VIBRATION", 3},
                 {"TAPERED_TIMBER", 4},
                 {"STRAIGHT_TIMBER", 5},
                 {"SCREW_LOST_TIP", 6},
                 {"SCREW_WITH_GROUT", 7},
                 {"PREFAB_WITH_GROUT", 8},
                 {"PREFAB_WITHOUT_GROUT", 9},
                 {"STEEL", 10},
                 {"CONTINUOUS_FLIGHT_AUGER", 11},
                 {"BORED_DRILLING", 12},
                 {"BORED_SHELLING", 13},
                 {"OPEN_STEEL", 14},
                 {"MV", 15},
                 {"MICRO_DOUBLE_EXTORTED", 16},
                 {"MICRO_DOUBLE_NOT_EXTORTED", 17},
                 {"MICRO_SINGLE_EXTORTED", 18},
                 {"MICRO_SINGLE_NOT_EXTORTED", 19},
                 {"MICRO_ANCHOR_BORED", 20},
                 {"MICRO_ANCHOR_SCREWED", 21},
                 {"MICRO_VIBRATED", 22},
                 {"GROUTED_STEEL_PROFILE", 23},
                 {"GROUTED_STEEL_PIPE", 24},
                 {"USER_DEFINED_VIBRATING", 25},
                 {"USER_DEFINED_LOW_VIBRATING", 26},
                 {"USER_DEFINED", 27}});
    enumeration(m, "PileTypeClayLoamPeat", {{"ACCORDING_TO_STANDARD", 0}, {"USER_DEFINED", 1}});
    enumeration(m, "PileLoadSettlementCurve", {{"ONE", 0}, {"TWO", 1}, {"THREE", 2}});
    // WOOD repeats TIMBER's value 2, so it is an alias of the same member rather than a fourth
    // material.
    enumeration(m, "PileMaterial", {{"CONCRETE", 0}, {"STEEL", 1}, {"TIMBER", 2}, {"WOOD", 2}, {"USER_DEFINED", 3}});
    enumeration(m, "PileSlipLayer",
                {{"NONE", 0}, {"SYNTHETIC", 1}, {"BENTONITE", 2}, {"BITUMEN", 3}, {"USER_DEFINED", 4}});

    // Gives a label to each of the 28 PileType members, one row per member.
    naming_table(m, "_TYPE_NAMING", "PileType",
                 {{"PREFAB_CONCRETE", "Prefabricated concrete pile"},
                  {"CLOSED_STEEL", "Closed-ended steel pipe pile"},
                  {"DRIVEN_TUBE_BACK_DRIVING", "Driven cast-in-place pile, tube back by driving"},
                  {"DRIVEN_TUBE_BACK_VIBRATION", "Driven cast-in-place pile, tube back by vibration"},
                  {"TAPERED_TIMBER", "Tapered timber pile"},
                  {"STRAIGHT_TIMBER", "Straight timber pile"},
                  {"SCREW_LOST_TIP", "Screw pile, cast in place, lost tip"},
                  {"SCREW_WITH_GROUT", "Screw pile, cast in place, with grout"},
                  {"PREFAB_WITH_GROUT", "Prefabricated screw pile with grout*"},
                  {"PREFAB_WITHOUT_GROUT", "Prefabricated screw pile without grout"},
                  {"STEEL", "Steel section"},
                  {"CONTINUOUS_FLIGHT_AUGER", "Continuous flight auger pile"},
                  {"BORED_DRILLING", "Bored pile (drilling mud, uncased borehole)"},
                  {"BORED_SHELLING", "Bored pile (shelling tech., permanent casting)"},
                  {"OPEN_STEEL", "Open-ended steel pipe pile"},
                  {"MV", "MV pile"},
                  {"MICRO_DOUBLE_EXTORTED", "Micro pile, double pipe, extorted"},
                  {"MICRO_DOUBLE_NOT_EXTORTED", "Micro pile, double pipe, not extorted"},
                  {"MICRO_SINGLE_EXTORTED", "Micro pile, single pipe, extorted"},
                  {"MICRO_SINGLE_NOT_EXTORTED", "Micro pile, single pipe, not extorted"},
                  {"MICRO_ANCHOR_BORED", "Micro pile, anchor, bored"},
                  {"MICRO_ANCHOR_SCREWED", "Micro pile, anchor, screwed"},
                  {"MICRO_VIBRATED", "Micro pile, vibrated"},
                  {"GROUTED_STEEL_PROFILE", "Grouted steel profile (with footplate)"},
                  {"GROUTED_STEEL_PIPE", "Grouted steel pipe pile (screwed)"},
                  {"USER_DEFINED_VIBRATING", "User defined (vibrating)"},
                  {"USER_DEFINED_LOW_VIBRATING", "User defined (low vibrating)"},
                  {"USER_DEFINED", "User defined"}});
    // TIMBER and WOOD resolve to one member, and both rows carry "Timber". The second write
    // replaces the key with the same text, so the dict ends with four entries.
    naming_table(m, "_MATERIAL_NAMING", "PileMaterial",
                 {{"CONCRETE", "Concrete"},
                  {"STEEL", "Steel"},
                  {"TIMBER", "Timber"},
                  {"WOOD", "Timber"},
                  {"USER_DEFINED", "User defined material type"}});
    // One label for each of the five slip-layer members.
    naming_table(m, "_SLIP_LAYER_NAMING", "PileSlipLayer",
                 {{"NONE", "None"},
                  {"SYNTHETIC", "Synthetic"},
                  {"BENTONITE", "Bentonite"},
                  {"BITUMEN", "Bitumen"},
                  {"USER_DEFINED", "User defined"}});
}

}  // namespace brivet::pelwick
