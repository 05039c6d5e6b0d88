// Settings of the model as a whole (project data, mesh and solver setup) and
// the update of a concrete material.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// These three texts become the __init__ docstrings of the model-wide classes, in place of the
// factory texts that the other classes get.
const char* const kProjectDataDoc =
    "\n"
    "        ::version(v13.1.0)\n"
    "\n"
    "        Basic project data.\n"
    "\n"
    "        :param name: Project name (default: as defined in ESA model)\n"
    "        :param part: Project part name (default: as defined in ESA model)\n"
    "        :param description: Project description (default: as defined in ESA model)\n"
    "        :param author: Name of the author (default: as defined in ESA model)\n"
    "        :param date: Date of the last modification (default: as defined in ESA model)\n"
    "        ";

const char* const kMeshSetupDoc =
    "\n"
    "        Mesh settings parameters.\n"
    "\n"
    "        :param average_1d: Average size of cables, tendons, elements on subsoil, nonlinear soil spring [m] "
    "(default: 1.0).\n"
    "        :param average_2d: Average size of 2d element/curved element [m] (default: 1.0).\n"
    "        :param division_2d_1d: Division for 2D-1D upgrade (default: 50).\n"
    "        ";

const char* const kSolverSetupDoc =
    "\n"
    "        ::version(v13.1.0)\n"
    "\n"
    "        Solver setup.\n"
    "\n"
    "        :param neglect_shear_force_deformation: Neglect shear force deformation (default: as defined in ESA "
    "model)\n"
    "        :param bending_theory: Bending theory of plate/shell analysis ('mindlin' | 'kirchhoff') (default: as "
    "defined in ESA model)\n"
    "        :param solver_type: Type of solver ('direct' | 'iterative') (default: as defined in ESA model)\n"
    "        :param number_of_sections: Number of sections on average member (default: as defined in ESA model)\n"
    "        :param reinforcement_coefficient: Coefficient for reinforcement (default: as defined in ESA model)\n"
    "        ";

// Settings of the whole model have the id 1 and an empty name.
template <class S>
void model_wide(rt::Slots<S> a) {
    // The base initializer runs with a fixed id and name, so none of the model-wide classes takes
    // object_id or name arguments.
    init_base(a.self(), owner_of(a), scia_object_init, {shared().one, ""_n});
}

// The name slot is stored as name_ (see the pairs in define_setup), apart from the name that
// model_wide gives the object.
BRIVET_SLOTS(ProjectDataInit, self, name, part, description, author, date);

void project_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    // Each entry is left out while its attribute is None, so a setting left to the model's own
    // value does not appear. The project name goes under the key name_.
    write(self, d, {{"name_"_n, {}, Out::Raw, set},
                    {"part"_n, {}, Out::Raw, set},
                    {"description"_n, {}, Out::Raw, set},
                    {"author"_n, {}, Out::Raw, set},
                    {"date"_n, {}, Out::Raw, set}});
}

BRIVET_SLOTS(MeshSetupInit, self, average_1d, average_2d, division_2d_1d);

void mesh_properties(py::handle self, py::handle d) {
    // The keys are written in the reverse of the parameter order: division_2d_1d first, average_1d
    // last.
    write(self, d, {{"division_2d_1d"_n}, {"average_2d"_n}, {"average_1d"_n}});
}

// A non-empty text other than the two words.
bool refused_word(py::handle value, const char* first, const char* second) {
    // None and the empty text are both accepted, and both leave the setting to the model.
    // PyUnicode_GET_LENGTH needs a str here. The str annotation on both keywords gives them the
    // ExactStr conversion.
    if (value.is_none() || PyUnicode_GET_LENGTH(value.ptr()) == 0) return false;
    // For example, 'shell' is refused and raises the ValueError below, while 'iterative' passes
    // the solver_type check.
    return !rt::is_text(value, first) && !rt::is_text(value, second);
}

BRIVET_SLOTS(SolverSetupInit, self, neglect_shear_force_deformation, bending_theory, solver_type, number_of_sections,
             reinforcement_coefficient);

py::object solver_init(rt::Slots<SolverSetupInit> a) {
    // The base initializer runs before the checks. A refused bending_theory or solver_type
    // therefore raises after the id and name are already set.
    model_wide(a);
    if (refused_word(a[SolverSetupInit::bending_theory], "mindlin", "kirchhoff"))
        rt::raise(PyExc_ValueError, "'bending_theory' should be one of 'mindlin' | 'kirchhoff'");
    if (refused_word(a[SolverSetupInit::solver_type], "direct", "iterative"))
        rt::raise(PyExc_ValueError, "'solver_type' should be one of 'direct' | 'iterative'");
    // All five values are stored, None included. solver_properties then leaves out those that are
    // None.
    store(a.self(),
          {{"neglect_shear_force_deformation"_n, a[SolverSetupInit::neglect_shear_force_deformation]},
           {"bending_theory"_n, a[SolverSetupInit::bending_theory]},
           {"solver_type"_n, a[SolverSetupInit::solver_type]},
           {"number_of_sections"_n, a[SolverSetupInit::number_of_sections]},
           {"reinforcement_coefficient"_n, a[SolverSetupInit::reinforcement_coefficient]}});
    return py::none();
}

void solver_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    write(self, d, {{"neglect_shear_force_deformation"_n, {}, Out::Raw, set},
                    {"bending_theory"_n, {}, Out::Raw, set},
                    {"solver_type"_n, {}, Out::Raw, set},
                    {"number_of_sections"_n, {}, Out::Raw, set},
                    {"reinforcement_coefficient"_n, {}, Out::Raw, set}});
}

// The material values of a concrete update, in their order (fck last).
const char* const kConcreteValues[] = {"thermal_expansion", "unit_mass",     "wet_density",
                                       "e_modulus",         "poisson",       "g_modulus",
                                       "log_decrement",     "specific_heat", "thermal_conductivity",
                                       "fck"};

// The slots from thermal_expansion to fck follow the order of kConcreteValues. store_each is given
// the thermal_expansion slot together with that array, so the two must stay in step.
BRIVET_SLOTS(ConcreteInit, self, object_id, name, part, thermal_expansion, unit_mass, wet_density, e_modulus, poisson,
             g_modulus, log_decrement, specific_heat, thermal_conductivity, fck);

py::object concrete_init(rt::Slots<ConcreteInit> a) {
    py::handle self = a.self();
    // init_object sets the id and name from the first two arguments. part is kept as _part, which
    // the ec_part reader returns and concrete_properties writes under the key part.
    init_object(a);
    rt::setattr(self, "_part"_n, a[ConcreteInit::part]);
    store_each(self, a, ConcreteInit::thermal_expansion, kConcreteValues);
    return py::none();
}

void concrete_properties(py::handle self, py::handle d) {
    // part is written as its enum value, so BRIDGES gives 1. The ten material values follow in
    // array order, each one written even when it is None.
    write(self, d, {{"part"_n, "_part"_n, Out::Value}});
    write_each(self, d, kConcreteValues, When::Always);
}

}  // namespace

void define_setup(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object none_ = py::none();

    rt::def_class(m, "ProjectData", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // Every argument is keyword-only and defaults to None, which project_properties then
        // omits.
        c.method("__init__",
                 {keyword("name", b.str, none_), keyword("part", b.str, none_),
                  keyword("description", b.str, none_), keyword("author", b.str, none_),
                  keyword("date", b.str, none_)},
                 keeping<model_wide<ProjectDataInit>>({{"name_"_n, ProjectDataInit::name},
                                            {"part"_n, ProjectDataInit::part},
                                            {"description"_n, ProjectDataInit::description},
                                            {"author"_n, ProjectDataInit::author},
                                            {"date"_n, ProjectDataInit::date}}))
            .doc(kProjectDataDoc);
        properties(c, project_properties);
    });

    rt::def_class(m, "MeshSetup", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // The defaults 1.0, 1.0 and 50 are the ones the docstring states. The float annotations
        // give both averages the Float conversion.
        c.method("__init__",
                 {keyword("average_1d", b.float_, py::float_(1.0)), keyword("average_2d", b.float_, py::float_(1.0)),
                  keyword("division_2d_1d", b.int_, py::int_(50))},
                 keeping<model_wide<MeshSetupInit>>({{"average_1d"_n, MeshSetupInit::average_1d},
                                            {"average_2d"_n, MeshSetupInit::average_2d},
                                            {"division_2d_1d"_n, MeshSetupInit::division_2d_1d}}))
            .doc(kMeshSetupDoc);
        properties(c, mesh_properties);
    });

    rt::def_class(m, "SolverSetup", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // solver_init replaces the keeping initializer so that the two text settings can be
        // checked before anything is stored.
        c.method("__init__",
                 {keyword("neglect_shear_force_deformation", b.bool_, none_), keyword("bending_theory", b.str, none_),
                  keyword("solver_type", b.str, none_), keyword("number_of_sections", b.float_, none_),
                  keyword("reinforcement_coefficient", b.float_, none_)},
                 solver_init)
            .doc(kSolverSetupDoc);
        properties(c, solver_properties);
    });

    rt::def_class(m, "Concrete", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // Unlike the other enums here, these members carry texts, so ECPart gets a generated
        // docstring.
        py::object part = enumeration(
            c, "ECPart", {{"GENERAL", 0, "concrete EN 1992-1-1"}, {"BRIDGES", 1, "concrete EN 1992-2"}});
        rt::Params params{id_param(), name_param(), param("part", part)};
        // i = 0 to 8 adds thermal_expansion to thermal_conductivity as positional parameters with
        // None defaults. Index 9, fck, is added next as keyword-only.
        for (std::size_t i = 0; i < 9; ++i) params.push_back(param(kConcreteValues[i], b.float_, none_));
        params.push_back(keyword("fck", b.float_, none_));
        c.method("__init__", std::move(params), concrete_init)
            .doc(factory("update_concrete_material").c_str());
        // ec_part returns _part, and it is annotated with the text Concrete.ECPart rather than the
        // class object.
        reader(c, "ec_part", "_part"_n, text("Concrete.ECPart"));
        properties(c, concrete_properties);
    });
}

}  // namespace brivet::scia
