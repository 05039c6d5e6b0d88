// brivet.external.ferrolo.ferrolo: the reinforced-concrete section check of
// IDEA StatiCa RCS: models built from the open-model objects of the sibling
// module `objects`, their input file from the platform's template service, the
// analysis on the platform's worker and the readers of its result XML.
//
// The load: imports, __all__, then every class in one fixed order.
#include "shared.hpp"

namespace brivet::ferrolo {

// Subscripts a generic the way X[...] does: a single argument is passed bare, because X[a] hands
// over a itself, while several are packed into one tuple, as X[a, b] hands over (a, b); e.g. Union
// with BytesIO and File.
py::object sub(py::handle generic, std::initializer_list<py::handle> args) {
    if (args.size() == 1) return rt::steal(PyObject_GetItem(generic.ptr(), args.begin()->ptr()));
    py::tuple t(args.size());
    std::size_t i = 0;
    for (py::handle h : args) t[i++] = py::reinterpret_borrow<py::object>(h);
    return rt::steal(PyObject_GetItem(generic.ptr(), t.ptr()));
}

// Registers the getter as a method, sets its return annotation and optional docstring, and only
// then wraps it in the built-in property. This way the annotation and doc sit on the function the
// property holds.
void property(rt::ClassBody& c, const char* name, py::handle returns, rt::Body getter, const char* doc) {
    rt::FunctionRef getter_function = c.method(name, {}, std::move(getter));
    getter_function.returns(py::reinterpret_borrow<py::object>(returns));
    if (doc) getter_function.doc(doc);
    getter_function.decorate(reinterpret_cast<PyObject*>(&PyProperty_Type));
}

// The getter is marked abstract before property wraps it, the same stacking as @property over
// @abstractmethod.
void abstract_property(rt::ClassBody& c, const char* name, py::handle returns, rt::Body getter) {
    c.method(name, {}, std::move(getter))
        .returns(py::reinterpret_borrow<py::object>(returns))
        .abstract()
        .decorate(reinterpret_cast<PyObject*>(&PyProperty_Type));
}

void append(py::handle list, py::handle item) {
    // Exact lists take the direct C append; list subclasses and other objects go through their own
    // append method, so an override still runs.
    if (PyList_CheckExact(list.ptr())) {
        if (PyList_Append(list.ptr(), item.ptr()) < 0) rt::throw_current();
        return;
    }
    rt::call_method(list, "append", {item});
}

py::object multiply(py::handle a, py::handle b) { return rt::steal(PyNumber_Multiply(a.ptr(), b.ptr())); }

py::object call_slots(py::handle callable, const rt::Args& a, std::size_t first, std::size_t count,
                      py::handle keywords) {
    py::tuple positional(count);
    for (std::size_t i = 0; i < count; ++i) positional[i] = a[first + i];
    // Slots first to first + count - 1 are passed positionally; an empty keywords handle passes no
    // dict.
    return rt::steal(PyObject_Call(callable.ptr(), positional.ptr(), keywords ? keywords.ptr() : nullptr));
}

void raise_with_cause(py::handle type, py::handle message, py::handle cause) {
    py::object error = rt::call(type, {message});
    // SetCause and SetContext each steal a reference, hence one Py_NewRef for each call.
    PyException_SetCause(error.ptr(), Py_NewRef(cause.ptr()));
    PyException_SetContext(error.ptr(), Py_NewRef(cause.ptr()));
    rt::raise(error);
}

namespace {

// Relative import at `level`: level 1 imports from this module's own package, and each further
// level from one package higher. Each imported name is then bound as a module global under the
// same name.
void import_from_package(rt::Module& m, const char* name, std::initializer_list<const char*> names, int level) {
    std::vector<py::object> values = rt::import_from(m.globals(), name, names, level);
    std::size_t i = 0;
    for (const char* n : names) m.set(n, values[i++]);
}

void body(rt::Module& m) {
    m.import("base64");
    m.import("gzip");
    m.import("json");
    m.import("math");
    m.import("xml.etree.ElementTree", "ET");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("enum", {"Enum"});
    m.from_import("io", {"BytesIO", "StringIO"});
    m.from_import("typing", {"List", "Tuple", "Dict", "Any", "Optional", "Union", "Sequence", "BinaryIO", "Iterator"});
    import_from_package(
        m, "objects",
        {"_OpenObject", "_ReferenceElement", "CheckMember", "CheckMember1D", "MatReinforcement", "MatConcrete",
         "MatConcreteEc2", "MatReinforcementEc2", "CrossSection", "CrossSectionParameter", "ReinforcedCrossSection",
         "ReinforcedBar", "Stirrup", "CheckSection", "StandardCheckSection", "ConcreteMemberDataEc2",
         "ExposureClassesDataEc2", "ThermalState", "BarSurface", "ReinfClass", "ReinfType", "ReinfDiagramType",
         "ReinfFabrication", "ConcDiagramType", "ConcAggregateType", "ConcCementClass", "ConcDependentParams",
         "CrossSectionType", "CheckSectionExtreme", "LoadingSLS", "LoadingULS", "MemberType", "TwoWaySlabType",
         "CalculationSetup", "ConcreteMaterial", "ReinforcementMaterial", "_MATERIAL_NAMES", "_MATERIAL_PROPERTIES",
         "CodeSettings", "ProjectData", "FatigueLoading", "CrossSectionComponent"},
        1);
    import_from_package(m, "external_program", {"ExternalProgram", "_JobContent"}, 2);
    import_from_package(m, "errors", {"ExecutionError", "ParsingError", "InternalError"}, 3);
    import_from_package(m, "core", {"_post_on_addon_endpoint", "File"}, 3);

    // __all__ lists only the public classes; the underscored ones remain reachable but are left
    // out of a star import.
    m.all({"Beam", "CompressionMember", "GeneralShape", "FerroloAnalysis", "Model", "OneWaySlab", "OpenModel",
           "OutputFileParser", "RcsOutputFileParser", "RectSection", "SectionPrototype1D"});

    // The class groups read imported names through m.get for their bases and annotations, so the
    // imports must come first. The groups then run in the order given in shared.hpp.
    define_analysis(m);
    define_model(m);
    define_open_model(m);
    define_prototypes(m);
    define_members(m);
    define_simple_model(m);
    define_readers(m);
}

}  // namespace

}  // namespace brivet::ferrolo

BRIVET_MODULE(ferrolo, "brivet.external.ferrolo.ferrolo", brivet::ferrolo::body)
