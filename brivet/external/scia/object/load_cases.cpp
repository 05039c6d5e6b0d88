// Load groups and load cases, load combinations (linear and nonlinear) and
// the result classes that group them.
#include "definitions.hpp"

namespace brivet::scia {

// Defines the Python classes for load groups, load cases, linear and nonlinear load combinations
// and result classes, and validates the arguments each constructor receives. define_load_cases
// builds the enumerations inside each class body and saves the members that validation needs into
// the file-level handle sets group and cases. The __init__ functions then compare arguments
// against those handles and store attributes. The *_properties functions write those attributes
// back out into a dict. define_combinations looks up "LoadCase" in the module, so it needs
// define_load_cases to have run first.
BaseInit load_case_init;

namespace {

// Slot 0 is self and slots 1 and 2 are object_id and name, so every class here can hand its first
// three slots to the shared SciaObject initialiser.
void base(const rt::Args& a) { init_base(a[0], a.owner(), scia_object_init, {a[1], a[2]}); }

// `value in enumeration`, with the answer the kit has always given: a value
// that is no enumeration member at all is refused with TypeError, whatever
// the running interpreter's own membership test does.
bool is_member(py::handle enumeration, py::handle value) {
    // The Enum test runs first, so a plain string such as "EXCLUSIVE" or None raises TypeError
    // before any membership check. A member of another enumeration passes this test and is only
    // rejected by the isinstance check below.
    int is_enum = PyObject_IsInstance(value.ptr(), shared().Enum.ptr());
    if (is_enum < 0) rt::throw_current();
    if (!is_enum) {
        // The message names the value's type and the enumeration's metaclass by __qualname__, in
        // the form Python's own 'in' operator error uses.
        py::object value_type = get(reinterpret_cast<PyObject*>(Py_TYPE(value.ptr())), "__qualname__"_n);
        py::object meta_type = get(reinterpret_cast<PyObject*>(Py_TYPE(enumeration.ptr())), "__qualname__"_n);
        rt::raise(PyExc_TypeError, rt::steal(PyUnicode_FromFormat("unsupported operand type(s) for 'in': '%S' and '%S'",
                                                                  value_type.ptr(), meta_type.ptr())));
    }
    // Enumeration members are instances of their enumeration class, so isinstance is the
    // membership test. A result of -1 signals a pending Python error, which is turned into an
    // exception rather than returned as true.
    int found = PyObject_IsInstance(value.ptr(), enumeration.ptr());
    if (found < 0) rt::throw_current();
    return found;
}

// member.value, or None for None.
py::object value_or_none(py::handle member) {
    // Relation and load type are None for several load options, so None is passed through and
    // never dereferenced as a member.
    if (member.is_none()) return none();
    return value_of(member);
}

// ---------------------------------------------------------------- LoadGroup

struct LoadGroupMembers {
    // Owned references to LoadGroup enumeration members and classes, filled in define_load_cases
    // before any LoadGroup can be constructed. The .release() and .inc_ref() calls there keep them
    // alive after the local objects go away.
    py::handle permanent, variable, accidental, seismic;  // LoadOption
    py::handle relation_options, exclusive, together;      // RelationOption
    py::handle load_type_options;                          // LoadTypeOption
} group;

// Slots: 3 load_option, 4 relation, 5 load_type. Each load option decides which of relation and
// load_type are kept, forced or refused.
py::object load_group_init(const rt::Args& a) {
    py::handle self = a[0], option = a[3], relation = a[4], load_type = a[5];
    // The base attributes are already set when a later ValueError is raised.
    base(a);
    set(self, "load_option"_n, option);
    // A permanent group ignores any relation or load_type it was given and stores None for both.
    if (rt::equal(option, group.permanent)) {
        set(self, "_relation"_n, Py_None);
        set(self, "_load_type"_n, Py_None);
    } else if (rt::equal(option, group.variable)) {
        // Only a variable group checks both arguments. For example, relation=None fails in
        // is_member with TypeError, not with the ValueError below.
        if (!is_member(group.relation_options, relation))
            value_error("Relation type '", relation, "' is not a valid option'");
        set(self, "_relation"_n, relation);
        if (!is_member(group.load_type_options, load_type))
            value_error("Load type '", load_type, "' is not a valid option'");
        set(self, "_load_type"_n, load_type);
    } else if (rt::equal(option, group.accidental)) {
        set(self, "_relation"_n, group.exclusive);
        set(self, "_load_type"_n, Py_None);
    } else if (rt::equal(option, group.seismic)) {
        // A seismic group accepts only EXCLUSIVE or TOGETHER. STANDARD and None both fall through
        // to the ValueError.
        if (!rt::equal(relation, group.exclusive) && !rt::equal(relation, group.together))
            value_error("Relation type '", relation, "' is not valid in combination with load type 'seismic'");
        set(self, "_relation"_n, relation);
        set(self, "_load_type"_n, Py_None);
    } else {
        // Reached for any load_option that equals none of the four saved members, including a
        // future enumeration member.
        value_error("Load option '", option, "' is currently not implemented");
    }
    // The accidental branch overwrites any relation argument with EXCLUSIVE.
    return none();
}

// Writes relation first, then load_option, then load_type. Relation and load_type go through
// value_or_none because they may be None.
void load_group_properties(py::handle self, py::handle d) {
    put(d, "relation"_n, value_or_none(get(self, "relation"_n)));
    write(self, d, {{"load_option"_n, {}, Out::Value}});
    put(d, "load_type"_n, value_or_none(get(self, "load_type"_n)));
}

// ---------------------------------------------------------------- load cases

struct LoadCaseMembers {
    // Owned references to LoadCase enumeration members, filled in define_load_cases. The init
    // functions compare load_type and specification against them.
    py::handle permanent_action, variable_action;  // ActionType
    py::handle self_weight, permanent_primary;     // PermanentLoadType
    py::handle variable_primary;                   // VariableLoadType
    py::handle standard_specification;             // Specification.STANDARD
} cases;

// args: object_id, name, description, action_type, load_group
void store_load_case(py::handle self, const py::handle* args) {
    // args holds five handles in the order object_id, name, description, action_type, load_group.
    // Both the abstract LoadCase __init__ and load_case_base supply them in that order.
    init_base(self, load_case_init.cls, scia_object_init, {args[0], args[1]});
    set(self, "description"_n, args[2]);
    set(self, "_load_group"_n, args[4]);
    set(self, "action_type"_n, args[3]);
}

// Subclass signatures put load_group at slot 4 and have no action_type parameter, so the action is
// injected as the fourth of the five values.
void load_case_base(const rt::Args& a, py::handle action) {
    init_base(a[0], a.owner(), load_case_init, {a[1], a[2], a[3], action, a[4]});
}

// Shared by the permanent and variable PRIMARY_EFFECT paths, which both require a primary effect.
[[noreturn]] void no_primary_effect() { rt::raise(PyExc_ValueError, "Primary effect must be a valid load case'"); }

// Slots: 3 description, 4 load_group, 5 load_type, 6 direction, 7 primary_effect.
py::object permanent_init(const rt::Args& a) {
    // A direction is kept only for SELF_WEIGHT and a primary effect only for PRIMARY_EFFECT. Every
    // other load type stores None for both, whatever was passed.
    py::handle self = a[0], load_type = a[5];
    load_case_base(a, cases.permanent_action);
    set(self, "_load_type"_n, load_type);
    if (rt::equal(load_type, cases.self_weight)) {
        set(self, "_direction"_n, a[6]);
        set(self, "_primary_effect"_n, Py_None);
    } else if (rt::equal(load_type, cases.permanent_primary)) {
        // A PRIMARY_EFFECT case without primary_effect raises after the base attributes and
        // _load_type are already set.
        if (a[7].is_none()) no_primary_effect();
        set(self, "_direction"_n, Py_None);
        set(self, "_primary_effect"_n, a[7]);
    } else {
        set(self, "_direction"_n, Py_None);
        set(self, "_primary_effect"_n, Py_None);
    }
    return none();
}

// Slots: 3 description, 4 load_group, 5 load_type, 6 specification,
// 7 duration, 8 primary_effect, 9 master.
py::object variable_init(const rt::Args& a) {
    // _primary_effect and _duration start as None and are overwritten only by the branches below.
    // _master is taken as given.
    py::handle self = a[0], load_type = a[5], specification = a[6], duration = a[7], primary = a[8];
    load_case_base(a, cases.variable_action);
    set(self, "_load_type"_n, load_type);
    set(self, "_master"_n, a[9]);
    set(self, "_primary_effect"_n, Py_None);
    set(self, "_duration"_n, Py_None);
    // A PRIMARY_EFFECT case always gets specification STANDARD, even if another specification was
    // passed.
    if (rt::equal(load_type, cases.variable_primary)) {
        if (primary.is_none()) no_primary_effect();
        set(self, "_primary_effect"_n, primary);
        set(self, "_specification"_n, cases.standard_specification);
    } else {
        // For other load types the specification is required. The message then shows None as the
        // rejected value.
        if (specification.is_none()) value_error("Specification '", specification, "' is not a valid option'");
        set(self, "_specification"_n, specification);
    }
    // This tests the specification argument as passed, not the stored one. For example, STATIC
    // with TEMPERATURE leaves _duration None even when a duration was given, while STATIC with
    // STANDARD and no duration raises.
    if (rt::equal(specification, cases.standard_specification)) {
        if (duration.is_none()) value_error("Duration '", duration, "' is not a valid option'");
        set(self, "_duration"_n, duration);
    }
    return none();
}

// Entries marked When::Set are the ones permanent_init may leave as None: direction and
// primary_effect.
void permanent_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    write(self, d, {{"action_type"_n, {}, Out::Value},
                    {"description"_n},
                    {"load_group"_n, "_load_group"_n, Out::Id},
                    {"load_type"_n, {}, Out::Value},
                    {"direction"_n, {}, Out::Value, set},
                    {"primary_effect"_n, {}, Out::Id, set}});
}

// Specification, duration, master and primary_effect can each be None after variable_init, so all
// four are written with When::Set.
void variable_properties(py::handle self, py::handle d) {
    const When set = When::Set;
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

py::object combination_init(const rt::Args& a) {
    // Slots 3, 4 and 5 are combination_type, load_cases and the keyword description, in that
    // order.
    base(a);
    store(a, 3, {"combination_type"_n, "_load_cases"_n, "_description"_n});
    return none();
}

py::object combination_load_cases(const rt::Args& a) {
    // Calls dict() on the stored mapping, so each access returns a new shallow copy. Editing the
    // result leaves _load_cases unchanged.
    return rt::steal(PyObject_CallOneArg(reinterpret_cast<PyObject*>(&PyDict_Type), get(a[0], "_load_cases"_n).ptr()));
}

void combination_properties(py::handle self, py::handle d) {
    // Load cases are written as a list of (id, factor) pairs rather than as the mapping itself.
    // For example, {case: 1.35} becomes [(id_of(case), 1.35)].
    write(self, d, {{"combination_type"_n, {}, Out::Value}});
    py::list pairs;
    py::object items = rt::call_method(get(self, "_load_cases"_n), "items"_n);
    py::object iterator = rt::steal(PyObject_GetIter(items.ptr()));
    // PyIter_Next returns NULL both at the end and on error. The PyErr_Occurred check after the
    // loop tells the two apart.
    while (PyObject* next = PyIter_Next(iterator.ptr())) {
        py::object item = rt::steal(next);
        // Each item must unpack into exactly two values: a load case and its factor.
        std::vector<py::object> pair = rt::unpack(item, 2);
        pairs.append(py::make_tuple(id_of(pair[0]), pair[1]));
    }
    if (PyErr_Occurred()) rt::throw_current();
    put(d, "load_cases"_n, pairs);
    write(self, d, {{"description"_n, "_description"_n, Out::Raw, When::Set}});
}

// len(items) differs from the number of distinct objects in it.
bool has_duplicates(py::handle items) {
    // The set removes equal members, so [a, a, b] gives lengths 3 and 2 and counts as a duplicate.
    // The items must be hashable.
    py::object distinct = rt::steal(PySet_New(items.ptr()));
    return rt::length(items) != rt::length(distinct);
}

// None stands for no combinations of that kind.
py::object or_empty(py::handle items) {
    // A new empty list is returned for None. Any other value is returned as the same object, not a
    // copy.
    if (items.is_none()) return py::list();
    return py::reinterpret_borrow<py::object>(items);
}

// Slots: 3 combinations, 4 nonlinear_combinations. Both may be None, but not both empty.
py::object result_class_init(const rt::Args& a) {
    py::handle self = a[0];
    base(a);
    // After or_empty both values have a length, so the truth and duplicate checks below never see
    // None.
    py::object combinations = or_empty(a[3]), nonlinear = or_empty(a[4]);
    // For example, combinations=None and nonlinear_combinations=[] both become empty lists, so
    // this raises. One non-empty list is enough.
    if (!rt::truthy(combinations) && !rt::truthy(nonlinear))
        rt::raise(PyExc_ValueError,
                  "A result class should at least consist of 'combinations' or 'nonlinear_combinations'.");
    if (has_duplicates(combinations))
        rt::raise(PyExc_ValueError, "A result class can only consist of a unique set of load combinations.");
    if (has_duplicates(nonlinear))
        rt::raise(PyExc_ValueError, "A result class can only consist of a unique set of nonlinear load combinations.");
    set(self, "_combinations"_n, combinations);
    set(self, "_nonlinear_combinations"_n, nonlinear);
    // The lists are stored as passed, so later changes to the caller's list are seen through the
    // stored attribute.
    return none();
}

// Marked When::True, presumably so an empty list is left out of the output.
void result_class_properties(py::handle self, py::handle d) {
    write(self, d, {{"combinations"_n, "_combinations"_n, Out::Ids, When::True},
                    {"nonlinear_combinations"_n, "_nonlinear_combinations"_n, Out::Ids, When::True}});
}

}  // namespace

// Builds LoadGroup, the abstract LoadCase and its two concrete subclasses. It also fills group,
// cases and load_case_init, which the init functions rely on.
void define_load_cases(rt::Module& m) {
    const Shared& t = shared();
    py::object scia_object = m.get("SciaObject");
    py::object none_ = py::none();

    // The load_group class object returned here is reused later as the parameter type for
    // load_group on every load case.
    py::object load_group = rt::def_class(m, "LoadGroup", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object option =
            enumeration(c, "LoadOption", {{"PERMANENT", 0}, {"VARIABLE", 1}, {"ACCIDENTAL", 2}, {"SEISMIC", 3}});
        py::object relation = enumeration(c, "RelationOption", {{"STANDARD", 0}, {"EXCLUSIVE", 1}, {"TOGETHER", 2}});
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
        // The class-body locals go out of scope when this lambda ends. release() and inc_ref()
        // hand group its own references.
        group.permanent = get(option, "PERMANENT"_n).release();
        group.variable = get(option, "VARIABLE"_n).release();
        group.accidental = get(option, "ACCIDENTAL"_n).release();
        group.seismic = get(option, "SEISMIC"_n).release();
        group.relation_options = relation.inc_ref();
        group.exclusive = get(relation, "EXCLUSIVE"_n).release();
        group.together = get(relation, "TOGETHER"_n).release();
        group.load_type_options = load_type.inc_ref();
        // relation and load_type default to None. load_group_init decides, per load option,
        // whether that default is allowed.
        c.method("__init__",
                 {id_param(), name_param(), param("load_option", option), param("relation", relation, none_),
                  param("load_type", load_type, none_)},
                 load_group_init)
            .doc(factory("create_load_group").c_str());
        // The readers expose the private attributes that load_group_init always sets, possibly to
        // None.
        reader(c, "relation", "_relation"_n, of(t.Optional, {text("LoadGroup.RelationOption")}));
        reader(c, "load_type", "_load_type"_n, of(t.Optional, {text("LoadGroup.LoadTypeOption")}));
        properties(c, load_group_properties);
    });

    // The abstract base. Its properties return None and are marked abstract, so each concrete
    // subclass must supply its own reader or a None property.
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
            // The members saved in cases are the only ones permanent_init and variable_init
            // compare against. Other enumeration members take the default branches.
            cases.permanent_action = get(action, "PERMANENT"_n).release();
            cases.variable_action = get(action, "VARIABLE"_n).release();
            cases.self_weight = get(permanent, "SELF_WEIGHT"_n).release();
            cases.permanent_primary = get(permanent, "PRIMARY_EFFECT"_n).release();
            cases.variable_primary = get(variable, "PRIMARY_EFFECT"_n).release();
            cases.standard_specification = get(specification, "STANDARD"_n).release();

            c.method("__init__",
                     {id_param(), name_param(), param("description", t.str_), param("action_type", action),
                      param("load_group", load_group)},
                     [](const rt::Args& a) {
                         // a[1] to a[5] are object_id, name, description, action_type and
                         // load_group, the order store_load_case reads.
                         py::handle args[] = {a[1], a[2], a[3], a[4], a[5]};
                         store_load_case(a[0], args);
                         return none();
                     })
                .abstract();
            reader(c, "load_group", "_load_group"_n, load_group);
            auto nothing = [](const rt::Args&) { return none(); };
            c.property("load_type", nothing)
                .returns(of(t.Union, {text("LoadCase.PermanentLoadType"), text("LoadCase.VariableLoadType")}))
                .abstract();
            c.property("direction", nothing).returns(of(t.Optional, {text("LoadCase.Direction")})).abstract();
            c.property("specification", nothing).returns(of(t.Optional, {text("LoadCase.Specification")})).abstract();
            c.property("duration", nothing).returns(of(t.Optional, {text("LoadCase.Duration")})).abstract();
            c.property("master", nothing).returns(of(t.Optional, {t.str_})).abstract();
            c.property("primary_effect", nothing).returns(of(t.Optional, {text("LoadCase")})).abstract();
        });
    // Links load_case_init to the LoadCase class and its five-argument store routine before any
    // subclass __init__ uses load_case_base.
    set_base(load_case_init, load_case);
    load_case_init.run = store_load_case;

    // The nested enumerations are fetched back from the finished class for use in the subclass
    // signatures.
    py::object permanent = get(load_case, "PermanentLoadType"_n);
    py::object variable = get(load_case, "VariableLoadType"_n);
    py::object direction = get(load_case, "Direction"_n);
    py::object specification = get(load_case, "Specification"_n);
    py::object duration = get(load_case, "Duration"_n);
    py::object primary_effect = of(t.Optional, {text("LoadCase")});
    // Serves the properties a subclass never stores, so they report None instead of staying
    // abstract.
    auto always_none = [](const rt::Args&) { return none(); };

    // A permanent case has no specification, duration or master, so those three properties always
    // return None.
    rt::def_class(m, "PermanentLoadCase", {load_case}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("description", t.str_), param("load_group", load_group),
                  param("load_type", permanent), param("direction", direction, none_),
                  param("primary_effect", load_case, none_)},
                 permanent_init)
            .doc(factory("create_permanent_load_case").c_str());
        reader(c, "load_type", "_load_type"_n, permanent);
        reader(c, "direction", "_direction"_n, of(t.Optional, {direction}));
        c.property("specification", always_none).returns(none_);
        c.property("duration", always_none).returns(none_);
        c.property("master", always_none).returns(none_);
        reader(c, "primary_effect", "_primary_effect"_n, primary_effect);
        properties(c, permanent_properties);
    });

    // A variable case has no direction. primary_effect, specification, duration and master all
    // default to None, and variable_init enforces which of them are required.
    rt::def_class(m, "VariableLoadCase", {load_case}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("description", t.str_), param("load_group", load_group),
                  param("load_type", variable), param("specification", specification, none_),
                  param("duration", duration, none_), param("primary_effect", load_case, none_),
                  param("master", t.str_, none_)},
                 variable_init)
            .doc(factory("create_variable_load_case").c_str());
        reader(c, "load_type", "_load_type"_n, variable);
        reader(c, "master", "_master"_n, of(t.Optional, {t.str_}));
        reader(c, "specification", "_specification"_n, of(t.Optional, {specification}));
        reader(c, "duration", "_duration"_n, of(t.Optional, {duration}));
        c.property("direction", always_none).returns(none_);
        reader(c, "primary_effect", "_primary_effect"_n, primary_effect);
        properties(c, variable_properties);
    });
}

// Requires the LoadCase class from define_load_cases, both for the load_cases dict type and for
// the element types of ResultClass.
void define_combinations(rt::Module& m) {
    const Shared& t = shared();
    py::object scia_object = m.get("SciaObject");
    py::object load_cases = of(t.Dict, {m.get("LoadCase"), t.float_});
    py::object none_ = py::none();

    // Builds one combination class with its own nested Type enumeration. The linear and nonlinear
    // classes differ only in name, factory name and Type members.
    auto combination = [&](const char* name, const char* method, std::initializer_list<Member> types) {
        return rt::def_class(m, name, {scia_object}, nullptr, [&](rt::ClassBody& c) {
            py::object type = enumeration(c, "Type", types);
            c.method("__init__",
                     {id_param(), name_param(), param("combination_type", type), param("load_cases", load_cases),
                      keyword("description", t.str_, none_)},
                     combination_init)
                .doc(factory(method).c_str());
            // load_cases is a property backed by combination_load_cases, so each read returns a
            // copy of the stored mapping.
            c.property("load_cases", combination_load_cases).returns(load_cases);
            properties(c, combination_properties);
        });
    };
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
    py::object nonlinear = combination("NonLinearLoadCombination", "create_nonlinear_load_combination",
                                       {{"ULTIMATE", 0}, {"SERVICEABILITY", 1}});

    // The list types refer to the two combination classes built just above, so ResultClass has to
    // be defined after them.
    rt::def_class(m, "ResultClass", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object combinations = of(t.List, {linear});
        py::object nonlinear_combinations = of(t.List, {nonlinear});
        c.method("__init__",
                 {id_param(), name_param(), param("combinations", combinations),
                  param("nonlinear_combinations", nonlinear_combinations)},
                 result_class_init)
            .doc(factory("create_result_class").c_str());
        list_reader(c, "combinations", "_combinations"_n, combinations);
        list_reader(c, "nonlinear_combinations", "_nonlinear_combinations"_n, nonlinear_combinations);
        properties(c, result_class_properties);
    });
}

}  // namespace brivet::scia
