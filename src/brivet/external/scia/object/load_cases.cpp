// Load groups and load cases, load combinations (linear and nonlinear) and
// the result classes that group them.
#include "definitions.hpp"

namespace brivet::scia {

BaseInit load_case_init;

namespace {

// `value in enumeration`, with the answer the kit has always given: a value
// that is no enumeration member at all is refused with TypeError, whatever
// the running interpreter's own membership test does.
bool is_member(py::handle enumeration, py::handle value) {
    // Only Enum instances get past this point. Anything else, None included, raises TypeError with
    // a message naming the value's type and the enumeration's metaclass by __qualname__.
    if (!rt::is_instance(value, shared().Enum)) {
        py::object value_type = rt::getattr(rt::borrow(Py_TYPE(value.ptr())), "__qualname__"_n);
        py::object meta_type = rt::getattr(rt::borrow(Py_TYPE(enumeration.ptr())), "__qualname__"_n);
        rt::raise(PyExc_TypeError, rt::format_text("unsupported operand type(s) for 'in': '%S' and '%S'",
                                                   value_type.ptr(), meta_type.ptr()));
    }
    // A member of another enumeration is simply False here, which its caller turns into a
    // ValueError.
    return rt::is_instance(value, enumeration);
}

// member.value, or None for None.
py::object value_or_none(py::handle member) {
    // Used by load_group_properties so that an unset relation or load type is written as None
    // rather than read for .value.
    if (member.is_none()) return py::none();
    return value_of(member);
}

// ---------------------------------------------------------------- LoadGroup

struct LoadGroupMembers {
    py::handle permanent, variable, accidental, seismic;  // LoadOption
    py::handle relation_options, exclusive, together;      // RelationOption
    py::handle load_type_options;                          // LoadTypeOption
} group;

BRIVET_SLOTS(LoadGroupInit, self, object_id, name, load_option, relation, load_type);

// load_option is stored before the branching. PERMANENT ignores both relation and load_type and
// stores None for each. VARIABLE validates both against their enumerations. ACCIDENTAL forces
// relation to EXCLUSIVE. SEISMIC requires EXCLUSIVE or TOGETHER. Any other option raises.
py::object load_group_init(rt::Slots<LoadGroupInit> a) {
    py::handle self = a.self(), option = a[LoadGroupInit::load_option],
               relation = a[LoadGroupInit::relation], load_type = a[LoadGroupInit::load_type];
    init_object(a);
    rt::setattr(self, "load_option"_n, option);
    if (rt::equal(option, group.permanent)) {
        rt::setattr(self, "_relation"_n, Py_None);
        rt::setattr(self, "_load_type"_n, Py_None);
    } else if (rt::equal(option, group.variable)) {
        // Because relation defaults to None, a VARIABLE group built without a relation raises
        // TypeError from is_member rather than this ValueError; a member of another Enum gets the
        // ValueError.
        if (!is_member(group.relation_options, relation))
            value_error("Relation type '", relation, "' is not a valid option'");
        rt::setattr(self, "_relation"_n, relation);
        if (!is_member(group.load_type_options, load_type))
            value_error("Load type '", load_type, "' is not a valid option'");
        rt::setattr(self, "_load_type"_n, load_type);
    } else if (rt::equal(option, group.accidental)) {
        rt::setattr(self, "_relation"_n, group.exclusive);
        rt::setattr(self, "_load_type"_n, Py_None);
    } else if (rt::equal(option, group.seismic)) {
        // This is an equality test, not membership. Example: relation=STANDARD raises "Relation
        // type 'RelationOption.STANDARD'…" as formatted by value_error; relation=None also fails
        // here, with a ValueError.
        if (!rt::equal(relation, group.exclusive) && !rt::equal(relation, group.together))
            value_error("Relation type '", relation, "' is not valid in combination with load type 'seismic'");
        rt::setattr(self, "_relation"_n, relation);
        rt::setattr(self, "_load_type"_n, Py_None);
    } else {
        // Reached by any option equal to none of the four members.
        value_error("Load option '", option, "' is currently not implemented");
    }
    return py::none();
}

void load_group_properties(py::handle self, py::handle d) {
    put(d, "relation"_n, value_or_none(rt::getattr(self, "relation"_n)));
    write(self, d, {{"load_option"_n, {}, Out::Value}});
    put(d, "load_type"_n, value_or_none(rt::getattr(self, "load_type"_n)));
}

// ---------------------------------------------------------------- load cases

struct LoadCaseMembers {
    py::handle permanent_action, variable_action;  // ActionType
    py::handle self_weight, permanent_primary;     // PermanentLoadType
    py::handle variable_primary;                   // VariableLoadType
    py::handle standard_specification;             // Specification.STANDARD
} cases;

BRIVET_SLOTS(LoadCaseInit, self, object_id, name, description, action_type, load_group);

// Registered both as the abstract LoadCase __init__ body and as the base step. SciaObject's
// constructor gets object_id and name, and then description, _load_group and action_type are kept.
void store_load_case(const py::handle* s) {
    init_base(s[LoadCaseInit::self], load_case_init.cls, scia_object_init,
              {s[LoadCaseInit::object_id], s[LoadCaseInit::name]});
    store(s[LoadCaseInit::self], {{"description"_n, s[LoadCaseInit::description]},
                       {"_load_group"_n, s[LoadCaseInit::load_group]},
                       {"action_type"_n, s[LoadCaseInit::action_type]}});
}

// super().__init__(object_id, name, description, action, load_group) to
// LoadCase from a load case whose slots `S` names.
template <class S>
void load_case_base(rt::Slots<S> a, py::handle action) {
    // The action is supplied by each subclass (PERMANENT or VARIABLE) and is not one of their
    // parameters.
    init_base(a.self(), owner_of(a), load_case_init,
              {a[S::object_id], a[S::name], a[S::description], action, a[S::load_group]});
}

// The getter of a property that is always None.
py::object nothing(const rt::Args&) { return py::none(); }

// Shared by both load case kinds when their PRIMARY_EFFECT type comes without a primary_effect.
[[noreturn]] void no_primary_effect() { rt::raise(PyExc_ValueError, "Primary effect must be a valid load case'"); }

BRIVET_SLOTS(PermanentLoadCaseInit, self, object_id, name, description, load_group, load_type, direction,
             primary_effect);

// _load_type is always kept. SELF_WEIGHT keeps direction and drops primary_effect. PRIMARY_EFFECT
// requires primary_effect and drops direction. Anything else, such as STANDARD, clears both.
// Example: STANDARD with direction=NEG_Z stores _direction None.
py::object permanent_init(rt::Slots<PermanentLoadCaseInit> a) {
    py::handle self = a.self(), load_type = a[PermanentLoadCaseInit::load_type];
    load_case_base<PermanentLoadCaseInit>(a, cases.permanent_action);
    rt::setattr(self, "_load_type"_n, load_type);
    if (rt::equal(load_type, cases.self_weight)) {
        rt::setattr(self, "_direction"_n, a[PermanentLoadCaseInit::direction]);
        rt::setattr(self, "_primary_effect"_n, Py_None);
    } else if (rt::equal(load_type, cases.permanent_primary)) {
        if (a[PermanentLoadCaseInit::primary_effect].is_none()) no_primary_effect();
        rt::setattr(self, "_direction"_n, Py_None);
        rt::setattr(self, "_primary_effect"_n, a[PermanentLoadCaseInit::primary_effect]);
    } else {
        rt::setattr(self, "_direction"_n, Py_None);
        rt::setattr(self, "_primary_effect"_n, Py_None);
    }
    return py::none();
}

BRIVET_SLOTS(VariableLoadCaseInit, self, object_id, name, description, load_group, load_type, specification, duration,
             primary_effect, master);

py::object variable_init(rt::Slots<VariableLoadCaseInit> a) {
    py::handle self = a.self(), load_type = a[VariableLoadCaseInit::load_type],
               specification = a[VariableLoadCaseInit::specification], duration = a[VariableLoadCaseInit::duration],
               primary = a[VariableLoadCaseInit::primary_effect];
    load_case_base<VariableLoadCaseInit>(a, cases.variable_action);
    rt::setattr(self, "_load_type"_n, load_type);
    rt::setattr(self, "_master"_n, a[VariableLoadCaseInit::master]);
    rt::setattr(self, "_primary_effect"_n, Py_None);
    rt::setattr(self, "_duration"_n, Py_None);
    if (rt::equal(load_type, cases.variable_primary)) {
        if (primary.is_none()) no_primary_effect();
        rt::setattr(self, "_primary_effect"_n, primary);
        rt::setattr(self, "_specification"_n, cases.standard_specification);
    } else {
        // Only None is refused here, so the message shows 'None'.
        if (specification.is_none()) value_error("Specification '", specification, "' is not a valid option'");
        rt::setattr(self, "_specification"_n, specification);
    }
    // This tests the specification argument, not the stored one. Example: STATIC with
    // specification=STANDARD and duration=None raises "Duration 'None' is not a valid option'".
    if (rt::equal(specification, cases.standard_specification)) {
        if (duration.is_none()) value_error("Duration '", duration, "' is not a valid option'");
        rt::setattr(self, "_duration"_n, duration);
    }
    return py::none();
}

void permanent_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    // action_type, description, load_group and load_type are always written; direction and
    // primary_effect only when set. The readers are used, so primary_effect is written as an id.
    write(self, d, {{"action_type"_n, {}, Out::Value},
                    {"description"_n},
                    {"load_group"_n, "_load_group"_n, Out::Id},
                    {"load_type"_n, {}, Out::Value},
                    {"direction"_n, {}, Out::Value, set},
                    {"primary_effect"_n, {}, Out::Id, set}});
}

void variable_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    // Same leading keys as the permanent case. specification, duration, master and primary_effect
    // follow, each only when set; master is written raw.
    write(self, d, {{"action_type"_n, {}, Out::Value},
                    {"description"_n},
                    {"load_group"_n, "_load_group"_n, Out::Id},
                    {"load_type"_n, {}, Out::Value},
                    {"specification"_n, {}, Out::Value, set},
                    {"duration"_n, {}, Out::Value, set},
                    {"master"_n, {}, Out::Raw, set},
                    {"primary_effect"_n, {}, Out::Id, set}});
}

// ---------------------------------------------------------------- combinations

BRIVET_SLOTS(CombinationInit, self, object_id, name, combination_type, load_cases, description);

py::object combination_load_cases(rt::Self a) {
    // dict(...) builds a new mapping on every read, so changing the result leaves `_load_cases` as
    // stored.
    return rt::call(rt::builtins().dict, {rt::getattr(a.self(), "_load_cases"_n)});
}

void combination_properties(py::handle self, py::handle d) {
    // load_cases becomes a list of (id, factor) pairs in the mapping's iteration order, and each
    // item must unpack into exactly two parts. Example: {lc1: 1.35, lc2: 1.5} becomes [(id of lc1,
    // 1.35), (id of lc2, 1.5)]. description is written last and only when set.
    write(self, d, {{"combination_type"_n, {}, Out::Value}});
    py::list pairs;
    py::object items = rt::call_method(rt::getattr(self, "_load_cases"_n), "items"_n);
    rt::for_each(items, [&](py::handle item) {
        std::vector<py::object> pair = rt::unpack(item, 2);
        rt::append(pairs, py::make_tuple(id_of(pair[0]), pair[1]));
    });
    put(d, "load_cases"_n, pairs);
    write(self, d, {{"description"_n, "_description"_n, Out::Raw, When::Set}});
}

// len(items) differs from the number of distinct objects in it.
bool has_duplicates(py::handle items) {
    // Building the set needs hashable items. Example: [c1, c1, c2] has length 3 but 2 distinct
    // items, so the result is True.
    py::object distinct = rt::steal(PySet_New(items.ptr()));
    return rt::length(items) != rt::length(distinct);
}

// None stands for no combinations of that kind.
py::object or_empty(py::handle items) {
    // The given object is returned as it is; only None is replaced by a new empty list.
    if (items.is_none()) return py::list();
    return py::reinterpret_borrow<py::object>(items);
}

BRIVET_SLOTS(ResultClassInit, self, object_id, name, combinations, nonlinear_combinations);

// SciaObject runs first. After None is replaced by empty lists, at least one list must be
// non-empty, and each list is checked for duplicates on its own, so the same object appearing in
// both lists is not refused. The lists are then kept as given.
py::object result_class_init(rt::Slots<ResultClassInit> a) {
    py::handle self = a.self();
    init_object(a);
    py::object combinations = or_empty(a[ResultClassInit::combinations]),
               nonlinear = or_empty(a[ResultClassInit::nonlinear_combinations]);
    if (!rt::truthy(combinations) && !rt::truthy(nonlinear))
        rt::raise(PyExc_ValueError,
                  "A result class should at least consist of 'combinations' or 'nonlinear_combinations'.");
    if (has_duplicates(combinations))
        rt::raise(PyExc_ValueError, "A result class can only consist of a unique set of load combinations.");
    if (has_duplicates(nonlinear))
        rt::raise(PyExc_ValueError, "A result class can only consist of a unique set of nonlinear load combinations.");
    rt::setattr(self, "_combinations"_n, combinations);
    rt::setattr(self, "_nonlinear_combinations"_n, nonlinear);
    return py::none();
}

void result_class_properties(py::handle self, py::handle d) {
    // Out::Ids with When::True, so an empty list leaves out its key.
    write(self, d, {{"combinations"_n, "_combinations"_n, Out::Ids, When::True},
                    {"nonlinear_combinations"_n, "_nonlinear_combinations"_n, Out::Ids, When::True}});
}

}  // namespace

// LoadGroup is made first because LoadCase uses it as the annotation of load_group.
// PermanentLoadCase and VariableLoadCase need LoadCase's enumerations, which are read back from
// the class after it is made.
void define_load_cases(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object none_ = py::none();

    py::object load_group = rt::def_class(m, "LoadGroup", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object option =
            enumeration(c, "LoadOption", {{"PERMANENT", 0}, {"VARIABLE", 1}, {"ACCIDENTAL", 2}, {"SEISMIC", 3}});
        py::object relation = enumeration(c, "RelationOption", {{"STANDARD", 0}, {"EXCLUSIVE", 1}, {"TOGETHER", 2}});
        // Members here carry a third text beside name and value, and the values are not contiguous
        // (8, then 11, 12, 20, 21).
        py::object load_type = enumeration(c, "LoadTypeOption",
                                           {{"CAT_A", 0, "Domestic"},
                                            {"CAT_B", 1, "Offices"},
                                            {"CAT_C", 2, "Congregation"},
                                            {"CAT_D", 3, "Shopping"},
                                            {"CAT_E", 4, "Storage"},
                                            {"CAT_F", 5, "Vehicle <30kN"},
                                            {"CAT_G", 6, "Vehicle >30kN"},
                                            {"CAT_H", 7, "Roofs"},
                                            {"SNOW", 8, "Snow"},
                                            {"WIND", 11, "Wind"},
                                            {"TEMPERATURE", 12, "Temperature"},
                                            {"RAIN_WATER", 20, "Rain water"},
                                            {"CONSTRUCTION_LOADS", 21, "Construction loads"}});
        group.permanent = constant(option, "PERMANENT"_n);
        group.variable = constant(option, "VARIABLE"_n);
        group.accidental = constant(option, "ACCIDENTAL"_n);
        group.seismic = constant(option, "SEISMIC"_n);
        // The enumeration classes are kept through `held` so that is_member can test against them.
        group.relation_options = held(relation);
        group.exclusive = constant(relation, "EXCLUSIVE"_n);
        group.together = constant(relation, "TOGETHER"_n);
        group.load_type_options = held(load_type);
        // relation and load_type default to None, which only the PERMANENT and ACCIDENTAL options
        // accept without error.
        c.method("__init__",
                 {id_param(), name_param(), param("load_option", option), param("relation", relation, none_),
                  param("load_type", load_type, none_)},
                 load_group_init)
            .doc(factory("create_load_group").c_str());
        reader(c, "relation", "_relation"_n, rt::subscript(t.Optional, {text("LoadGroup.RelationOption")}));
        reader(c, "load_type", "_load_type"_n, rt::subscript(t.Optional, {text("LoadGroup.LoadTypeOption")}));
        properties(c, load_group_properties);
    });

    py::object load_case = rt::def_class(
        m, "LoadCase", {scia_object}, " Abstract base class of all load cases. ", [&](rt::ClassBody& c) {
            py::object action = enumeration(c, "ActionType", {{"PERMANENT", 0}, {"VARIABLE", 1}});
            py::object permanent =
                enumeration(c, "PermanentLoadType", {{"SELF_WEIGHT", 0}, {"STANDARD", 1}, {"PRIMARY_EFFECT", 2}});
            py::object variable = enumeration(c, "VariableLoadType", {{"STATIC", 0}, {"PRIMARY_EFFECT", 1}});
            py::object specification = enumeration(
                c, "Specification",
                {{"STANDARD", 100}, {"TEMPERATURE", 101}, {"STATIC_WIND", 102}, {"EARTHQUAKE", 103}, {"SNOW", 104}});
            enumeration(c, "Duration", {{"LONG", 0}, {"MEDIUM", 1}, {"SHORT", 2}, {"INSTANTANEOUS", 3}});
            enumeration(c, "Direction",
                        {{"NEG_Z", 0, "-Z"},
                         {"POS_Z", 1, "+Z"},
                         {"NEG_Y", 2, "-Y"},
                         {"POS_Y", 3, "+Y"},
                         {"NEG_X", 4, "-X"},
                         {"POS_X", 5, "+X"}});
            cases.permanent_action = constant(action, "PERMANENT"_n);
            cases.variable_action = constant(action, "VARIABLE"_n);
            cases.self_weight = constant(permanent, "SELF_WEIGHT"_n);
            cases.permanent_primary = constant(permanent, "PRIMARY_EFFECT"_n);
            cases.variable_primary = constant(variable, "PRIMARY_EFFECT"_n);
            cases.standard_specification = constant(specification, "STANDARD"_n);

            c.method("__init__",
                     {id_param(), name_param(), param("description", b.str), param("action_type", action),
                      param("load_group", load_group)},
                     base_body<LoadCaseInit>(store_load_case))
                .abstract();
            reader(c, "load_group", "_load_group"_n, load_group);
            auto optional = [&](py::handle annotation) { return rt::subscript(t.Optional, {annotation}); };
            // The abstract base properties all return None and carry only annotations; each
            // subclass replaces them with readers or with nothing.
            c.property("load_type", nothing)
                .returns(
                    rt::subscript(t.Union, {text("LoadCase.PermanentLoadType"), text("LoadCase.VariableLoadType")}))
                .abstract();
            c.property("direction", nothing).returns(optional(text("LoadCase.Direction"))).abstract();
            c.property("specification", nothing).returns(optional(text("LoadCase.Specification"))).abstract();
            c.property("duration", nothing).returns(optional(text("LoadCase.Duration"))).abstract();
            c.property("master", nothing).returns(optional(b.str)).abstract();
            c.property("primary_effect", nothing).returns(optional(text("LoadCase"))).abstract();
        });
    // Must run before any PermanentLoadCase or VariableLoadCase instance calls load_case_base.
    set_base(load_case_init, load_case, store_load_case);

    py::object permanent = rt::getattr(load_case, "PermanentLoadType"_n);
    py::object variable = rt::getattr(load_case, "VariableLoadType"_n);
    py::object direction = rt::getattr(load_case, "Direction"_n);
    py::object specification = rt::getattr(load_case, "Specification"_n);
    py::object duration = rt::getattr(load_case, "Duration"_n);
    py::object primary_effect = rt::subscript(t.Optional, {text("LoadCase")});

    // action_type is not a parameter; permanent_init passes PERMANENT to the base.
    rt::def_class(m, "PermanentLoadCase", {load_case}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("description", b.str), param("load_group", load_group),
                  param("load_type", permanent), param("direction", direction, none_),
                  param("primary_effect", load_case, none_)},
                 permanent_init)
            .doc(factory("create_permanent_load_case").c_str());
        reader(c, "load_type", "_load_type"_n, permanent);
        reader(c, "direction", "_direction"_n, rt::subscript(t.Optional, {direction}));
        // A permanent case has no specification, duration or master, so these read as None.
        c.property("specification", nothing).returns(none_);
        c.property("duration", nothing).returns(none_);
        c.property("master", nothing).returns(none_);
        reader(c, "primary_effect", "_primary_effect"_n, primary_effect);
        properties(c, permanent_properties);
    });

    // master is the last parameter, after primary_effect; the slot order of VariableLoadCaseInit
    // follows this order.
    rt::def_class(m, "VariableLoadCase", {load_case}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("description", b.str), param("load_group", load_group),
                  param("load_type", variable), param("specification", specification, none_),
                  param("duration", duration, none_), param("primary_effect", load_case, none_),
                  param("master", b.str, none_)},
                 variable_init)
            .doc(factory("create_variable_load_case").c_str());
        reader(c, "load_type", "_load_type"_n, variable);
        reader(c, "master", "_master"_n, rt::subscript(t.Optional, {b.str}));
        reader(c, "specification", "_specification"_n, rt::subscript(t.Optional, {specification}));
        reader(c, "duration", "_duration"_n, rt::subscript(t.Optional, {duration}));
        // A variable case has no direction.
        c.property("direction", nothing).returns(none_);
        reader(c, "primary_effect", "_primary_effect"_n, primary_effect);
        properties(c, variable_properties);
    });
}

// Needs LoadCase on the module for the Dict[LoadCase, float] annotation.
void define_combinations(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object load_cases = rt::subscript(t.Dict, {m.get("LoadCase"), b.float_});
    py::object none_ = py::none();

    // Each call makes a class with its own Type enumeration. description is keyword-only. keeping
    // stores combination_type publicly, and the load cases and description under underscore names,
    // which combination_load_cases and combination_properties read.
    auto combination = [&](const char* name, const char* method, std::initializer_list<Member> types) {
        return rt::def_class(m, name, {scia_object}, nullptr, [&](rt::ClassBody& c) {
            py::object type = enumeration(c, "Type", types);
            c.method("__init__",
                     {id_param(), name_param(), param("combination_type", type), param("load_cases", load_cases),
                      keyword("description", b.str, none_)},
                     keeping<init_object<CombinationInit>>({{"combination_type"_n, CombinationInit::combination_type},
                                 {"_load_cases"_n, CombinationInit::load_cases},
                                 {"_description"_n, CombinationInit::description}}))
                .doc(factory(method).c_str());
            c.property("load_cases", combination_load_cases).returns(load_cases);
            properties(c, combination_properties);
        });
    };
    // Members of this Type carry a third text beside name and value.
    py::object linear = combination("LoadCombination", "create_load_combination",
                                    {{"ENVELOPE_ULTIMATE", 0, "Envelope - ultimate"},
                                     {"ENVELOPE_SERVICEABILITY", 1, "Envelope - serviceability"},
                                     {"LINEAR_ULTIMATE", 2, "Linear - ultimate"},
                                     {"LINEAR_SERVICEABILITY", 3, "Linear - serviceability"},
                                     {"EN_ULS_SET_B", 4, "EN-ULS (STR/GEO) Set B"},
                                     {"EN_ACC_ONE", 5, "EN-Accidental 1"},
                                     {"EN_ACC_TWO", 6, "EN-Accidental 2"},
                                     {"EN_SEISMIC", 7, "EN-Seismic"},
                                     {"EN_SLS_CHAR", 8, "EN-SLS Characteristic"},
                                     {"EN_SLS_FREQ", 9, "EN-SLS Frequent"},
                                     {"EN_SLS_QUASI", 10, "EN-SLS Quasi-permanent"},
                                     {"EN_ULS_SET_C", 11, "EN-ULS (STR/GEO) Set C"}});
    // NonLinearLoadCombination has the same constructor and writer as LoadCombination and differs
    // only in its Type members.
    py::object nonlinear = combination("NonLinearLoadCombination", "create_nonlinear_load_combination",
                                       {{"ULTIMATE", 0}, {"SERVICEABILITY", 1}});

    rt::def_class(m, "ResultClass", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object combinations = rt::subscript(t.List, {linear});
        py::object nonlinear_combinations = rt::subscript(t.List, {nonlinear});
        // Neither parameter has a default in the signature, although result_class_init treats None
        // as an empty list.
        c.method("__init__",
                 {id_param(), name_param(), param("combinations", combinations),
                  param("nonlinear_combinations", nonlinear_combinations)},
                 result_class_init)
            .doc(factory("create_result_class").c_str());
        // The two readers expose what result_class_init stored, after None has become an empty
        // list.
        list_reader(c, "combinations", "_combinations"_n, combinations);
        list_reader(c, "nonlinear_combinations", "_nonlinear_combinations"_n, nonlinear_combinations);
        properties(c, result_class_properties);
    });
}

}  // namespace brivet::scia
