// RcsOutputFileParser.SectionResult: the results of one check section, per
// extreme of the section, as plain lists, dictionaries, floats and texts.
//
// Elements are read through the XML library's own operations (find, findall,
// findtext, iteration), so a section from either reader, or from a tree that
// app code built, reads the same.
#include "shared.hpp"

#include <vector>

namespace brivet::ferrolo {

namespace {

// Turns one check section's XML element into plain Python values, per extreme. A SectionResult
// holds an id and an element. Each check method passes one of these paths and an entry builder to
// per_extreme. per_extreme first makes section_element refuse a cleared section, then applies the
// path to each child of ExtremeResults and converts each match with the builder. extremes calls
// all eight check methods and joins their lists extreme by extreme. The paths use the ElementTree
// predicate [ResultType="..."], which matches any descendant that has a ResultType child with that
// text. Five paths lead down to the single ConcreteCheckResultBase, while crack width, stress
// limitation and fatigue stop at CheckResults, because their builders choose several
// ConcreteCheckResultBase children by their Check text.
const char* const kCapacityPath = R"(.//*[ResultType="Capacity"]/CheckResults/ConcreteCheckResultBase)";
const char* const kShearPath = R"(.//*[ResultType="Shear"]/CheckResults/ConcreteCheckResultBase)";
const char* const kTorsionPath = R"(.//*[ResultType="Torsion"]/CheckResults/ConcreteCheckResultBase)";
const char* const kInteractionPath = R"(.//*[ResultType="Interaction"]/CheckResults/ConcreteCheckResultBase)";
const char* const kCrackWidthPath = R"(.//*[ResultType="CrackWidth"]/CheckResults)";
const char* const kDetailingPath = R"(.//*[ResultType="Detailing"]/CheckResults/ConcreteCheckResultBase)";
const char* const kStressLimitationPath = R"(.//*[ResultType="StressLimitation"]/CheckResults)";
const char* const kFatiguePath = R"(.//*[ResultType="Fatigue"]/CheckResults)";

// Each key must exist as a child of the check element. A missing key makes text_of fail with
// AttributeError, and a non-numeric text makes float conversion fail.
const char* const kShearKeys[] = {"Ved", "Vrd", "Vrdc", "Vrdmax", "Vrdr", "Vrds", "CheckValue"};
const char* const kTorsionKeys[] = {"Ted", "Trdc", "Trdmax", "Trds", "Trd", "CheckValue"};
const char* const kInteractionKeys[] = {"Ned", "Medy", "Medz", "Ved", "Ted", "CheckValue", "CheckValueShearAndTorsion",
                                        "CheckValueShearTorsionAndBending"};
const char* const kCrackWidthKeys[] = {"N", "My", "Mz", "W", "Wlim", "CheckValue"};
// Force component tags compared by same_forces when fatigue matches shear checks to the extreme
// internal forces.
const char* const kForceKeys[] = {"N", "Qy", "Qz", "Mx", "My", "Mz"};
// TypeCheck texts that stress_limitation_entry always reports as top-level keys, even when they
// are absent (then None).
const char* const kStressChecks[] = {"Check_7_2_2_Concrete_fck",          "Check_7_2_3_Concrete_fck",
                                     "Check_7_2_5_Tendons_fpk",           "Check_7_2_5_ReinforcementBars_fyk",
                                     "Check_5_10_3_2_Tendons",            "Check_5_10_2_1_1_Tendons"};
// Method names in the order of kChecks; extremes calls them by name and uses them as the keys of
// each record.
const char* const kResultNames[] = {"capacity", "shear",   "torsion",           "interaction",
                                    "crack_width", "detailing", "stress_limitation", "fatigue"};

// ---------------------------------------------------------------- element reads

py::object find(py::handle element, py::handle path) { return rt::call_method(element, "find"_n, {path}); }
// ElementTree's find returns the first match of the path, or None.
py::object find(py::handle element, const char* path) { return find(element, py::str(path)); }

py::object find_all(py::handle element, const char* path) {
    return rt::call_method(element, "findall"_n, {py::str(path)});
}

// ElementTree's findtext returns None when nothing matches, and "" for a matching element without
// text.
py::object find_text(py::handle element, const std::string& path) {
    return rt::call_method(element, "findtext"_n, {py::str(path)});
}

// An element with child elements; a missing element or one without children
// (whatever its text) counts as absent.
bool filled(py::handle element) { return !element.is_none() && rt::length(element) > 0; }

// element.text (an AttributeError for a missing element).
py::object text_of(py::handle element) { return rt::getattr(element, "text"); }

// Equivalent to Python float(text); None or a non-numeric text raises.
py::object to_float(py::handle text) { return rt::steal(PyNumber_Float(text.ptr())); }

// float(item.find(name).text)
py::object child_float(py::handle item, const char* name) { return to_float(text_of(find(item, rt::interned(name)))); }

// Returns the child's text, which is None when the child has no text; a missing child raises
// AttributeError.
py::object child_text(py::handle item, const char* name) { return text_of(find(item, rt::interned(name))); }

// ---------------------------------------------------------------- per extreme

// The section's element, refusing one that a streaming walk has cleared.
py::object section_element(py::handle self) {
    // _cleared starts as the class attribute False. Once it is truthy, every check method and
    // extremes raise ValueError with the section id in the message.
    if (rt::truthy(rt::getattr(self, "_cleared"))) {
        py::str text("The results of section {} are no longer available: the walk of section_results() cleared it "
                     "when it moved on to the next section. Read the results of a section before taking the next one, "
                     "or take the section from section_result().");
        rt::raise(PyExc_ValueError, rt::call_method(text, "format", {rt::getattr(self, "_id")}));
    }
    return rt::getattr(self, "_element");
}

// What one extreme's check element gives.
using Entry = py::object (*)(py::handle);

// One entry per child of the section's ExtremeResults: None where the element
// that `path` finds on the extreme is absent, else what `entry` makes of it.
py::object per_extreme(py::handle self, const char* path, Entry entry) {
    // If ExtremeResults is missing or empty, the result is an empty list, not None.
    py::list results;
    py::object extremes = find(section_element(self), "ExtremeResults"_n);
    if (!filled(extremes)) return results;
    // The path string is built once and reused for each extreme.
    py::str check_path(path);
    rt::for_each(extremes, [&](py::handle extreme) {
        py::object found = find(extreme, check_path);
        // Keeps one position per extreme, so the lists of all checks line up. Three extremes where
        // the second has no shear element give [dict, None, dict].
        results.append(filled(found) ? entry(found) : py::none());
    });
    return results;
}

template <std::size_t N>
py::object fixed_keys(py::handle item, const char* const (&keys)[N]) {
    py::dict entry;
    for (const char* key : keys) rt::put(entry, key, child_float(item, key));
    rt::put(entry, "Result", child_text(item, "Result"));
    return entry;
}

// For each of Fu, Fu1 and Fu2, the entry gets None when the element is absent or empty. Otherwise
// it gets a dict from each component tag to its float, e.g. <Fu><N>-10</N><My>5</My></Fu> gives
// {"N": -10.0, "My": 5.0}.
py::object capacity_entry(py::handle item) {
    py::dict entry;
    for (const char* force : {"Fu", "Fu1", "Fu2"}) {
        py::object forces = find(item, rt::interned(force));
        if (!filled(forces)) {
            rt::put(entry, force, py::none());
            continue;
        }
        py::dict components;
        rt::for_each(forces, [&](py::handle component) {
            rt::put(components, rt::getattr(component, "tag"), to_float(text_of(component)));
        });
        rt::put(entry, force, components);
    }
    // CheckValue and Result are required here, unlike the three force groups.
    rt::put(entry, "CheckValue", child_float(item, "CheckValue"));
    rt::put(entry, "Result", child_text(item, "Result"));
    return entry;
}

// Picks the first CrackWidthShort and the first CrackWidthLong check under CheckResults. Each term
// becomes a dict of the six keys plus Result, or None when that check is absent or empty.
py::object crack_width_entry(py::handle check_results) {
    py::object items[2] = {find(check_results, R"(ConcreteCheckResultBase[Check="CrackWidthShort"])"),
                           find(check_results, R"(ConcreteCheckResultBase[Check="CrackWidthLong"])")};
    const char* const terms[2] = {"short", "long"};
    py::dict entry;
    py::object values[2];
    for (int t = 0; t < 2; ++t) {
        if (filled(items[t])) {
            py::dict term;
            for (const char* key : kCrackWidthKeys) rt::put(term, key, child_float(items[t], key));
            values[t] = std::move(term);
        } else {
            values[t] = py::none();
        }
        rt::put(entry, terms[t], values[t]);
    }
    // The term dicts are already held in `entry`, so adding Result to them here still shows in the
    // returned entry.
    for (int t = 0; t < 2; ++t)
        if (!values[t].is_none()) rt::put(values[t], "Result", child_text(items[t], "Result"));
    return entry;
}

// An absent reinforcement check gives None. Each value appears under two keys: "longitudinal" and
// "CheckValueLongReinf" for one, "shear" and "CheckValueShearReinf" for the other.
py::object detailing_entry(py::handle item) {
    auto optional_float = [&](const char* name) {
        py::object element = find(item, rt::interned(name));
        return element.is_none() ? py::none() : to_float(text_of(element));
    };
    py::object longitudinal = optional_float("CheckValueLongReinf");
    py::object shear = optional_float("CheckValueShearReinf");
    py::dict entry;
    rt::put(entry, "longitudinal", longitudinal);
    rt::put(entry, "shear", shear);
    rt::put(entry, "CheckValue", child_float(item, "CheckValue"));
    rt::put(entry, "CheckValueLongReinf", longitudinal);
    rt::put(entry, "CheckValueShearReinf", shear);
    rt::put(entry, "Result", child_text(item, "Result"));
    return entry;
}

// A stress text as a value: None for an empty text or NaN, else its float.
py::object stress_value(py::handle text) {
    // None arrives from child_text for a Stress element without text; an empty string is treated
    // the same way.
    if (text.is_none() || (PyUnicode_Check(text.ptr()) && PyUnicode_GET_LENGTH(text.ptr()) == 0)) return py::none();
    py::object value = to_float(text);
    double number = PyFloat_AsDouble(value.ptr());
    // -1.0 is also a valid value, so only a pending Python error marks a failure.
    if (number == -1.0 && PyErr_Occurred()) rt::throw_current();
    // NaN is the only double unequal to itself: "nan" gives None, and "12.5" gives 12.5.
    return number != number ? py::none() : value;
}

// First, for each term, maps every TypeCheck text to its stress value. Items that lack TypeCheck
// or Stress are skipped, a repeated TypeCheck keeps the last value, and a term with no items
// becomes None. Then each name in kStressChecks gets None, or a dict from "short" or "long" to a
// record built from the matching items.
py::object stress_limitation_entry(py::handle check_results) {
    py::dict entry;
    const std::pair<const char*, const char*> terms[2] = {
        {"short", R"(ConcreteCheckResultBase[Check="StressLimitationShort"])"},
        {"long", R"(ConcreteCheckResultBase[Check="StressLimitationLong"])"}};
    for (const auto& [term, path] : terms) {
        py::dict summary;
        rt::for_each(find_all(check_results, path), [&](py::handle item) {
            py::object check = find(item, "TypeCheck"_n);
            py::object stress = find(item, "Stress"_n);
            if (check.is_none() || stress.is_none()) return;
            rt::put(summary, text_of(check), stress_value(text_of(stress)));
        });
        rt::put(entry, term, PyDict_GET_SIZE(summary.ptr()) == 0 ? py::none() : py::object(summary));
    }
    for (const char* name : kStressChecks) {
        rt::put(entry, name, py::none());
        std::string path = std::string(R"(ConcreteCheckResultBase[TypeCheck=")") + name + "\"]";
        // For example, a single item with TypeCheck Check_7_2_2_Concrete_fck and Check
        // StressLimitationShort gives entry["Check_7_2_2_Concrete_fck"] = {"short": {"Stress":
        // ..., "CheckValue": ..., "Result": ...}}.
        rt::for_each(find_all(check_results, path.c_str()), [&](py::handle item) {
            py::object check = child_text(item, "Check");
            const char* term = nullptr;
            if (rt::is_text(check, "StressLimitationShort"))
                term = "short";
            else if (rt::is_text(check, "StressLimitationLong"))
                term = "long";
            else
                rt::raise(PyExc_NotImplementedError);
            // The key was set to None just above, so the lookup always finds it. The records dict
            // is created on the first matching item, and later items with the same term overwrite
            // its record.
            py::object records = rt::borrow(PyDict_GetItemWithError(entry.ptr(), rt::interned(name).ptr()));
            if (records.is_none()) {
                records = py::dict();
                rt::put(entry, name, records);
            }
            py::dict record;
            rt::put(record, "Stress", stress_value(child_text(item, "Stress")));
            rt::put(record, "CheckValue", child_float(item, "CheckValue"));
            rt::put(record, "Result", child_text(item, "Result"));
            rt::put(records, term, record);
        });
    }
    return entry;
}

// Whether the shear entry's internal forces carry exactly the texts of `forces`.
bool same_forces(py::handle entry, py::handle forces) {
    for (const char* key : kForceKeys) {
        // The './/' search finds the first descendant with that tag anywhere in the shear check,
        // while `forces` is searched only among its direct children. A tag absent on both sides
        // counts as equal, since None equals None.
        py::object own = find_text(entry, std::string(".//") + key);
        py::object other = rt::call_method(forces, "findtext"_n, {rt::interned(key)});
        if (!rt::equal(own, other)) return false;
    }
    return true;
}

py::object shear_entry(py::handle item) { return fixed_keys(item, kShearKeys); }
py::object torsion_entry(py::handle item) { return fixed_keys(item, kTorsionKeys); }
py::object interaction_entry(py::handle item) { return fixed_keys(item, kInteractionKeys); }

py::object fatigue_entry(py::handle check_results) {
    py::dict entry;
    // Placing the empty dicts first fixes the key order as 'fatigue', then 'shear'; both are
    // replaced below.
    rt::put(entry, "fatigue", py::dict());
    rt::put(entry, "shear", py::dict());
    py::object maximum = find(check_results, R"(ConcreteCheckResultBase[Check="Fatigue"]/InternalForceMax)");
    py::object minimum = find(check_results, R"(ConcreteCheckResultBase[Check="Fatigue"]/InternalForceMin)");
    py::dict fatigue;
    // CheckValue, DecissionMethod (the tag as spelled in the XML) and Result of the Fatigue check
    // are required; the tag is reported under the key "DecisionMethod".
    rt::put(fatigue, "CheckValue", to_float(text_of(find(check_results, R"(ConcreteCheckResultBase[Check="Fatigue"]/CheckValue)"))));
    rt::put(fatigue, "DecisionMethod", text_of(find(check_results, R"(ConcreteCheckResultBase[Check="Fatigue"]/DecissionMethod)")));
    rt::put(fatigue, "Result", text_of(find(check_results, R"(ConcreteCheckResultBase[Check="Fatigue"]/Result)")));
    rt::put(entry, "fatigue", fatigue);
    py::dict shear;
    // A shear check whose six force texts equal those of InternalForceMax is stored as "max", and
    // one matching InternalForceMin as "min". One item can fill both, a later match overwrites an
    // earlier one, and no match leaves the key out.
    rt::for_each(find_all(check_results, R"(ConcreteCheckResultBase[Check="Shear"])"), [&](py::handle item) {
        if (same_forces(item, maximum)) rt::put(shear, "max", shear_entry(item));
        if (same_forces(item, minimum)) rt::put(shear, "min", shear_entry(item));
    });
    rt::put(entry, "shear", shear);
    return entry;
}

// ---------------------------------------------------------------- members

BRIVET_SLOTS(SectionInit, self, id__, element);

// Stores the id and the element, which every result method reads back.
py::object section_init(rt::Slots<SectionInit> a) {
    rt::setattr(a.self(), "_id", a[SectionInit::id__]);
    rt::setattr(a.self(), "_element", a[SectionInit::element]);
    return py::none();
}

// Calls all eight check methods up front, so a malformed element in any check raises even for a
// caller who wants only one. All lists come from the same ExtremeResults and have equal length.
// Two extremes give two records, each with eight keys whose values may be None.
py::object extremes(rt::Self a) {
    std::vector<py::object> iterators;
    for (const char* name : kResultNames) {
        py::object results = rt::call_method(a.self(), name);
        iterators.push_back(rt::steal(PyObject_GetIter(results.ptr())));
    }
    py::list records;
    for (;;) {
        py::dict record;
        for (std::size_t i = 0; i < iterators.size(); ++i) {
            py::object value;
            // The first exhausted list ends the walk, and the record being filled is dropped.
            if (!rt::next(iterators[i], value)) return records;
            rt::put(record, kResultNames[i], value);
        }
        records.append(record);
    }
}

// One row per generated SectionResult method: the method name, the path applied to each extreme,
// the entry builder and the docstring.
struct Check {
    const char* name;
    const char* path;
    Entry entry;
    const char* doc;
};

const Check kChecks[] = {
    {"capacity", kCapacityPath, capacity_entry,
     "Results of the capacity check per extreme: the internal forces Fu, Fu1 and Fu2 (each a dict of the force\n"
     "components, or None; IDEA StatiCa RCS writes Fu1 and Fu2 from version 10.1 on), 'CheckValue' and 'Result'."},
    {"shear", kShearPath, shear_entry,
     "Results of the shear check per extreme: Ved, Vrd, Vrdc, Vrdmax, Vrdr, Vrds, CheckValue and Result."},
    {"torsion", kTorsionPath, torsion_entry,
     "::version(v13.4.0)\n\nResults of the torsion check per extreme: Ted, Trdc, Trdmax, Trds, Trd, CheckValue and\n"
     "Result."},
    {"interaction", kInteractionPath, interaction_entry,
     "::version(v13.4.0)\n\nResults of the interaction check per extreme: Ned, Medy, Medz, Ved, Ted, CheckValue,\n"
     "CheckValueShearAndTorsion, CheckValueShearTorsionAndBending and Result."},
    {"crack_width", kCrackWidthPath, crack_width_entry,
     "Short-term and long-term crack width results per extreme: each N, My, Mz, W, Wlim, CheckValue and Result,\n"
     "or None."},
    {"detailing", kDetailingPath, detailing_entry,
     "Detailing results per extreme: the unity checks of the longitudinal and of the shear reinforcement\n"
     "('longitudinal', 'shear', None where absent), CheckValue and Result."},
    {"stress_limitation", kStressLimitationPath, stress_limitation_entry,
     "Short-term and long-term stress limitation results per extreme: 'short' and 'long' map each check to its\n"
     "stress (None for an empty or NaN stress), and every check name maps to its 'short' and 'long' records\n"
     "(Stress, CheckValue, Result) or None."},
    {"fatigue", kFatiguePath, fatigue_entry,
     "Fatigue results per extreme: 'fatigue' (CheckValue, DecisionMethod, Result) and 'shear', the shear\n"
     "resistances at the maximum ('max') and minimum ('min') internal forces."},
};

}  // namespace

// Fills the body of the nested RcsOutputFileParser.SectionResult class and is called from
// define_readers. The module must already hold List, Optional and ET.
void define_section_result(rt::Module& m, rt::ClassBody& c) {
    const rt::Builtins& types = rt::builtins();
    py::object entries = rt::subscript(m.get("List"), {rt::subscript(m.get("Optional"), {types.dict})});
    // Every instance starts out readable, through this class attribute, until its own _cleared is
    // set.
    c.attr("_cleared", Py_False);
    c.method("__init__",
             {rt::arg("id_").annot(types.int_), rt::arg("element").annot(rt::getattr(m.get("ET"), "Element"))},
             section_init)
        .doc("Do not construct this object directly: obtain it from :meth:`RcsOutputFileParser.section_results`.")
        .returns(py::none());
    c.property("id_", [](const rt::Args& a) { return rt::getattr(a[0], "_id"); }).returns(types.int_);
    for (const Check& check : kChecks) {
        // The lambda captures the row by value; it holds only pointers to static data, so each
        // method keeps its own path and builder after the loop ends.
        c.method(check.name, {}, [check](const rt::Args& a) { return per_extreme(a[0], check.path, check.entry); })
            .doc(check.doc)
            .returns(entries);
    }
    c.method("extremes", {}, extremes)
        .doc("All results per extreme: a dict with 'capacity', 'shear', 'torsion', 'interaction', 'crack_width',\n"
             "'detailing', 'stress_limitation' and 'fatigue', each that method's entry for the extreme.")
        .returns(rt::subscript(m.get("List"), {types.dict}));
}

}  // namespace brivet::ferrolo
