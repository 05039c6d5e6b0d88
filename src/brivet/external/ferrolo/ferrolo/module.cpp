// brivet.external.ferrolo.ferrolo: the reinforced-concrete section check of
// IDEA StatiCa RCS: models built from the open-model objects of the sibling
// module `objects`, their input file from the platform's template service, the
// analysis on the platform's worker and the readers of its result XML.
//
// The load: imports, __all__, then every class in one fixed order.
#include "shared.hpp"

namespace brivet::ferrolo {

py::object multiply(py::handle a, py::handle b) { return rt::steal(PyNumber_Multiply(a.ptr(), b.ptr())); }

py::object call_slots(py::handle callable, const rt::Args& a, std::size_t first, std::size_t end,
                      py::handle keywords) {
    py::tuple positional(end - first);
    for (std::size_t i = first; i < end; ++i) positional[i - first] = a[i];
    return rt::steal(PyObject_Call(callable.ptr(), positional.ptr(), keywords ? keywords.ptr() : nullptr));
}

void raise_with_cause(py::handle type, py::handle message, py::handle cause) {
    py::object error = rt::call(type, {message});
    // A rebound name may make anything; only an exception takes a cause (the
    // rest is refused by the raise).
    if (PyExceptionInstance_Check(error.ptr())) {
        PyException_SetCause(error.ptr(), Py_NewRef(cause.ptr()));
        PyException_SetContext(error.ptr(), Py_NewRef(cause.ptr()));
    }
    rt::raise(error);
}

bool catches(py::handle cls, const py::error_already_set& error) {
    bool valid = PyExceptionClass_Check(cls.ptr());
    if (PyTuple_Check(cls.ptr())) {
        valid = true;
        for (py::handle item : py::reinterpret_borrow<py::tuple>(cls)) valid = valid && PyExceptionClass_Check(item.ptr());
    }
    if (!valid) {
        py::object refusal = rt::call(rt::borrow(PyExc_TypeError),
                                      {py::str("catching classes that do not inherit from BaseException is not allowed")});
        PyException_SetContext(refusal.ptr(), Py_NewRef(error.value().ptr()));
        rt::raise(refusal);
    }
    return error.matches(cls);
}

namespace {

void load(rt::Module& m) {
    m.import("base64");
    m.import("gzip");
    m.import("json");
    m.import("math");
    m.import("xml.etree.ElementTree", "ET");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("enum", {"Enum"});
    m.from_import("io", {"BytesIO", "StringIO"});
    m.from_import("typing", {"List", "Tuple", "Dict", "Any", "Optional", "Union", "Sequence", "BinaryIO", "Iterator"});
    m.from_package(
        "objects",
        {"_OpenObject", "_ReferenceElement", "CheckMember", "CheckMember1D", "MatReinforcement", "MatConcrete",
         "MatConcreteEc2", "MatReinforcementEc2", "CrossSection", "CrossSectionParameter", "ReinforcedCrossSection",
         "ReinforcedBar", "Stirrup", "CheckSection", "StandardCheckSection", "ConcreteMemberDataEc2",
         "ExposureClassesDataEc2", "ThermalState", "BarSurface", "ReinfClass", "ReinfType", "ReinfDiagramType",
         "ReinfFabrication", "ConcDiagramType", "ConcAggregateType", "ConcCementClass", "ConcDependentParams",
         "CrossSectionType", "CheckSectionExtreme", "LoadingSLS", "LoadingULS", "MemberType", "TwoWaySlabType",
         "CalculationSetup", "ConcreteMaterial", "ReinforcementMaterial", "_MATERIAL_NAMES", "_MATERIAL_PROPERTIES",
         "CodeSettings", "ProjectData", "FatigueLoading", "CrossSectionComponent"},
        1);
    m.from_package("external_program", {"ExternalProgram", "_JobContent"}, 2);
    m.from_package("errors", {"ExecutionError", "ParsingError", "InternalError"}, 3);
    m.from_package("core", {"_post_on_addon_endpoint", "File"}, 3);

    m.all({"Beam", "CompressionMember", "GeneralShape", "FerroloAnalysis", "Model", "OneWaySlab", "OpenModel",
           "OutputFileParser", "RcsOutputFileParser", "RectSection", "SectionPrototype1D"});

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

BRIVET_MODULE(ferrolo, "brivet.external.ferrolo.ferrolo", brivet::ferrolo::load)
