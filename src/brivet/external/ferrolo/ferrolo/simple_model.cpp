// Model: the simplified model face. One call makes a whole member from a
// section prototype (cross-section, reinforced cross-section, check member,
// check section and member data) and returns its handle; two operations make
// materials with fewer arguments than the open model's.
#include "shared.hpp"

#include <utility>
#include <vector>

namespace brivet::ferrolo {

namespace {

const char* const kModelInitDoc =
    "Simplified model of IDEA StatiCa RCS: a whole member is made in one call.\n\n"
    "Whether an input file describes a valid model depends on the combination of its parameters, and this\n"
    "class gives no guarantee of it; :class:`OpenModel` follows the program's open model one to one.\n\n"
    "Example::\n\n"
    "    model = Model()  # empty model\n\n"
    "    concrete = model.create_concrete_material(ConcreteMaterial.C30_37)\n"
    "    reinforcement = model.create_reinforcement_material(ReinforcementMaterial.B_500B)\n\n"
    "    beam = model.create_beam(RectSection(0.5, 1.0), concrete)\n"
    "    beam.create_bar((-0.2, -0.45), 0.02, reinforcement)\n"
    "    beam.create_bar((0.2, -0.45), 0.02, reinforcement)\n"
    "    beam.create_extreme(fundamental=LoadingULS(n=-100000.0, my=200000.0))\n\n"
    "    input_xml = model.generate_xml_input()  # the input file of FerroloAnalysis\n\n"
    ":param project_data: Project data (default: IDEA-RCS default).\n"
    ":param code_settings: Code and calculation settings (default: IDEA-RCS default).";

const char* const kMemberArgumentsDoc =
    ":param cs: Section prototype, e.g. :class:`RectSection`.\n"
    ":param material: Concrete material, as made by :meth:`create_concrete_material`.\n"
    ":param calculation_control: Calculation control settings (default: the checks capacity N-M(-M), shear,\n"
    "    interaction, stress limitation, crack width and detailing).\n"
    ":param name: Name of the section (default: S followed by its id).\n"
    ":param rcs_name: Name of the reinforced cross-section (default: R followed by its id).\n"
    ":param design_member_name: Name of the design member (default: 'M ' followed by its id).\n"
    ":param exposure_classes: Corrosion exposure classes (default: no corrosion).\n"
    ":param coeff_kx: Coefficient k_x according to 7.3.1, Dutch annex only (default: 1.0).\n"
    ":param creep_coefficient: Final value of the creep coefficient (default: calculated by IDEA StatiCa RCS).\n"
    ":param relative_humidity: Relative humidity [%] (default: 65).";

BRIVET_SLOTS(CreateConcreteMaterial, self, base_material, name, unit_mass, fck, stone_diameter, cement_class,
             aggregate_type, diagram_type, silica_fume, plain_concrete_diagram, dep_params);

// Forwards to _create_matconcrete_ec2 with base_material and name as positional arguments and
// every other value as a keyword. The public `fck` goes in under the keyword `fck_28`. Values left
// at None here (name, fck, dep_params) are passed on as None; nothing in this function fills them
// from the base material.
py::object create_concrete_material(rt::Slots<CreateConcreteMaterial> a) {
    return rt::call_method(a.self(), "_create_matconcrete_ec2"_n,
                           {a[CreateConcreteMaterial::base_material], a[CreateConcreteMaterial::name]},
                           rt::keywords<"unit_mass", "fck_28", "stone_diameter", "cement_class", "aggregate_type",
                                        "diagram_type", "silica_fume", "plain_concrete_diagram", "dep_params">(),
                           {a[CreateConcreteMaterial::unit_mass], a[CreateConcreteMaterial::fck],
                            a[CreateConcreteMaterial::stone_diameter], a[CreateConcreteMaterial::cement_class],
                            a[CreateConcreteMaterial::aggregate_type], a[CreateConcreteMaterial::diagram_type],
                            a[CreateConcreteMaterial::silica_fume], a[CreateConcreteMaterial::plain_concrete_diagram],
                            a[CreateConcreteMaterial::dep_params]});
}

// Slots of create_reinforcement_material, in the order of its registered parameters; `type__` and
// `class__` hold the public `type_` and `class_` arguments.
BRIVET_SLOTS(CreateReinforcementMaterial, self, base_material, name, unit_mass, e_modulus, fyk, ftk_by_fyk, epsuk,
             type__, bar_surface, class__, fabrication, diagram_type);

// Unlike the concrete operation, this one resolves fyk and ftk_by_fyk itself, because ftk is
// derived from both and has to be known before the model operation is called.
py::object create_reinforcement_material(rt::Slots<CreateReinforcementMaterial> a) {
    // A truthy argument is used as given. Any falsy one, None or also 0.0, falls back to the base
    // material's table entry, the way `value or default` behaves in Python.
    auto resolved = [&](CreateReinforcementMaterial::Slot slot, const char* key) {
        if (rt::truthy(a[slot])) return py::reinterpret_borrow<py::object>(a[slot]);
        // Reads _MATERIAL_PROPERTIES[base_material][key] from the module global at call time; a
        // lookup error propagates before anything has been added to the model.
        return rt::item(rt::item(a.global("_MATERIAL_PROPERTIES"), a[CreateReinforcementMaterial::base_material]), key);
    };
    py::object fyk = resolved(CreateReinforcementMaterial::fyk, "fyk");
    py::object ftk_by_fyk = resolved(CreateReinforcementMaterial::ftk_by_fyk, "ftk_by_fyk");
    // Worked example: fyk 500.0 and ftk_by_fyk 1.08 give ftk 540.0. Going through multiply means
    // table values that are not floats combine as Python's * would combine them.
    py::object ftk = multiply(fyk, ftk_by_fyk);
    // The slots `type__` and `class__` are passed under the keywords `type_` and `class_`. epsuk
    // goes through unchanged, None included.
    return rt::call_method(
        a.self(), "_create_matreinforcement_ec2"_n,
        {a[CreateReinforcementMaterial::base_material], a[CreateReinforcementMaterial::name]},
        rt::keywords<"unit_mass", "e_modulus", "fyk", "ftk_by_fyk", "ftk", "epsuk", "type_", "bar_surface", "class_",
                     "fabrication", "diagram_type">(),
        {a[CreateReinforcementMaterial::unit_mass], a[CreateReinforcementMaterial::e_modulus], fyk, ftk_by_fyk, ftk,
         a[CreateReinforcementMaterial::epsuk], a[CreateReinforcementMaterial::type__],
         a[CreateReinforcementMaterial::bar_surface], a[CreateReinforcementMaterial::class__],
         a[CreateReinforcementMaterial::fabrication], a[CreateReinforcementMaterial::diagram_type]});
}

// Takes the objects that a member operation appended out of the model's lists
// again when the operation fails, so that no half-made member stays in the
// model (and in every input file made from it afterwards).
class Undo {
public:
    // Keeps its own reference to the model, so run() can read the lists through it even after the
    // caller's handle is gone.
    explicit Undo(py::handle model) : model_(py::reinterpret_borrow<py::object>(model)) {}
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;

    // Stores the attribute name, not the list, so run() searches whatever list the attribute holds
    // at undo time. The name pointer is kept, and every caller here passes a string literal.
    void added(const char* list, py::object object) { added_.emplace_back(list, std::move(object)); }

    // Removes the objects, the last one first, from the lists that hold them now.
    void run() noexcept {
        rt::ErrorKept kept;  // the error that made the change fail
        // Newest first undoes the appends in reverse. An object recorded twice is searched for,
        // and removed, twice.
        for (auto it = added_.rbegin(); it != added_.rend(); ++it) {
            try {
                // The list is read afresh for each entry; a failed read only skips that entry, and
                // the loop goes on with the next.
                py::object list = rt::getattr(model_, it->first);
                remove_last(list.ptr(), it->second.ptr());
            } BRIVET_CATCH_ALL {
                // A list that cannot be read is left as it is.
            }
            // Clears any Python error set by the attribute read or left by remove_last (a failed
            // iteration or deletion), so no pending error leaks into the next entry or past run().
            PyErr_Clear();
        }
    }

private:
    // Deletes the last entry of `list` that is `object` itself. The entries are
    // taken by iterating the list once, so that a length or an item read that
    // app code made lie cannot keep the search going.
    static void remove_last(PyObject* list, PyObject* object) {
        // Stays -1 when the object is not present, and then nothing is deleted.
        Py_ssize_t found = -1;
        // An exact list is scanned from the end and stops at the first hit, the last occurrence.
        // Entries are compared by identity, so an equal but different object is never removed.
        if (PyList_CheckExact(list)) {
            for (Py_ssize_t i = PyList_GET_SIZE(list) - 1; i >= 0 && found < 0; --i)
                if (PyList_GET_ITEM(list, i) == object) found = i;
        } else {
            // Any other container gets one full forward pass, keeping the latest matching index;
            // entries [x, y, x] searched for x give found 2.
            PyObject* iterator = PyObject_GetIter(list);
            // A non-iterable attribute leaves a Python error set, which run() clears.
            if (!iterator) return;
            Py_ssize_t index = 0;
            while (PyObject* item = PyIter_Next(iterator)) {
                if (item == object) found = index;
                Py_DECREF(item);
                ++index;
            }
            Py_DECREF(iterator);
            // If the iteration ended in an error, `found` may be incomplete, so nothing is
            // deleted.
            if (PyErr_Occurred()) return;
        }
        // Deletes by the index counted while iterating; a failing deletion leaves an error for
        // run() to clear.
        if (found >= 0) PySequence_DelItem(list, found);
    }

    py::object model_;
    // (attribute name, appended object) pairs in the order the objects were made.
    std::vector<std::pair<const char*, py::object>> added_;
};

// The other slots follow the order in which create_member passes them positionally;
// design_member_name comes last because it is keyword-only here.
BRIVET_SLOTS(Create1dSection, self, member_type, cs, material, calculation_control, name, rcs_name, exposure_classes,
             coeff_kx, creep_coefficient, relative_humidity, design_member_name);

// Builds a chain: cross-section, reinforced cross-section, check member, check section, then
// member data. Each step takes objects from the steps before it. Every object is recorded in
// `undo` right after it is made, so a failure at any later step takes all of them out of the model
// before the original error is rethrown.
py::object create_1d_section(rt::Slots<Create1dSection> a) {
    py::handle self = a.self(), cs = a[Create1dSection::cs], material = a[Create1dSection::material];
    Undo undo(self);
    try {
        py::object cross_section;
        // GeneralShape prototypes carry an outline and openings and become a component
        // cross-section. Any other prototype carries a type and a parameter mapping.
        if (rt::is_instance(cs, a.global("GeneralShape"))) {
            cross_section = rt::call_method(self, "_create_cross_section_component");
            // Recorded before create_component runs, so a failing component still removes the
            // cross-section it was added to.
            undo.added("_cross_section_list", cross_section);
            py::object outline = rt::getattr(cs, "_outline");
            py::object openings = rt::getattr(cs, "_openings");
            rt::call_method(cross_section, "create_component"_n, {outline, material}, rt::keywords<"openings">(),
                            {openings});
        } else {
            py::object type = rt::getattr(cs, "_type");
            py::object parameters = rt::getattr(cs, "_parameters");
            // Raises the same TypeError message Python gives for f(**None).
            if (parameters.is_none()) rt::raise(PyExc_TypeError, "argument after ** must be a mapping, not NoneType");
            // Copying keeps the call from changing the prototype's own _parameters; non-dict
            // mappings are converted by dict().
            parameters = PyDict_CheckExact(parameters.ptr()) ? rt::steal(PyDict_Copy(parameters.ptr()))
                                                             : rt::call(rt::builtins().dict, {parameters});
            // Fills cross_section_type, material and name of the parameter operation, with name
            // left None; the copied mapping is passed as the keyword arguments.
            py::tuple positional = py::make_tuple(type, material, py::none());
            // Called through PyObject_Call so that the mapping can be passed as **keywords.
            cross_section = rt::steal(PyObject_Call(rt::getattr(self, "_create_cross_section_parameter").ptr(),
                                                    positional.ptr(), parameters.ptr()));
            undo.added("_cross_section_list", cross_section);
        }
        py::object reinforced =
            rt::call_method(self, "_create_reinforced_cross_section", {cross_section, a[Create1dSection::rcs_name]});
        undo.added("_reinforced_cross_section_list", reinforced);
        py::object member = rt::call_method(self, "_create_check_member1d", {a[Create1dSection::design_member_name]});
        undo.added("_check_member_list", member);
        py::object section =
            rt::call_method(self, "_add_check_section", {member, reinforced, a[Create1dSection::name]});
        undo.added("_check_section_list", section);
        // Every member made here gets TwoWaySlabType.SLAB as its slab type, whichever member type
        // it is.
        py::object slab = rt::getattr(a.global("TwoWaySlabType"), "SLAB");
        // Public names are mapped to the model's keywords: calculation_control to
        // calculation_setup, coeff_kx to coeff_kx_for_wmax, exposure_classes to
        // exposure_class_data.
        rt::call_method(self, "_add_member_data_ec2"_n, {member, a[Create1dSection::member_type], slab},
                        rt::keywords<"calculation_setup", "coeff_kx_for_wmax", "exposure_class_data",
                                     "creep_coefficient", "relative_humidity">(),
                        {a[Create1dSection::calculation_control], a[Create1dSection::coeff_kx],
                         a[Create1dSection::exposure_classes], a[Create1dSection::creep_coefficient],
                         a[Create1dSection::relative_humidity]});
        // create_member unpacks this pair into the arguments of the member class.
        return py::make_tuple(reinforced, section);
    } BRIVET_CATCH_ALL {
        undo.run();
        throw;
    }
}

// Unlike Create1dSection, design_member_name sits after rcs_name here, matching the public
// parameter order, and it is passed on by keyword.
BRIVET_SLOTS(CreateMember, self, cs, material, calculation_control, name, rcs_name, design_member_name,
             exposure_classes, coeff_kx, creep_coefficient, relative_humidity);

// create_beam, create_compression_member and create_one_way_slab: a member of
// the given type made by _create_1d_section, as an instance of `member_class`.
rt::Body create_member(const char* member_type, const char* member_class) {
    // Captures the two pointers, which point to string literals in define_simple_model's operation
    // table and so outlive the closure.
    return [member_type, member_class](rt::Slots<CreateMember> a) {
        // MemberType is read from the module global at each call, not at definition.
        py::object type = rt::getattr(a.global("MemberType"), member_type);
        // _create_1d_section is called by name on self, so its whole undo behaviour also covers
        // these public operations.
        py::object made = rt::call_method(
            a.self(), "_create_1d_section"_n,
            {type, a[CreateMember::cs], a[CreateMember::material], a[CreateMember::calculation_control],
             a[CreateMember::name], a[CreateMember::rcs_name], a[CreateMember::exposure_classes],
             a[CreateMember::coeff_kx], a[CreateMember::creep_coefficient], a[CreateMember::relative_humidity]},
            rt::keywords<"design_member_name">(), {a[CreateMember::design_member_name]});
        // Expects exactly two items, the reinforced cross-section and the check section.
        std::vector<py::object> pair = rt::unpack(made, 2);
        // For example, create_beam returns Beam(reinforced, section).
        return rt::call(a.global(member_class), {pair[0], pair[1]});
    };
}

}  // namespace

// Every m.get here must find its object when this runs: _Model, the enumerations and the
// annotation types. The member classes, by contrast, are looked up only when a member operation is
// called.
void define_simple_model(rt::Module& m) {
    const rt::Builtins& types = rt::builtins();
    const py::object &str_type = types.str, &float_type = types.float_, &bool_type = types.bool_;
    // Enumeration members used as defaults are fetched once, at definition, and are shared by all
    // calls.
    auto member = [&](const char* enumeration, const char* name) { return rt::getattr(m.get(enumeration), name); };

    rt::def_class(m, "Model", {m.get("_Model")}, nullptr, [&](rt::ClassBody& c) {
        // Adds the shared face __init__ with this class's docstring.
        define_face_init(c, m, kModelInitDoc);
        // unit_mass and stone_diameter are converted to float. fck is annotated only, so its None
        // default reaches the model operation unchanged.
        c.method("create_concrete_material",
                 {rt::arg("base_material").annot(m.get("ConcreteMaterial")),
                  rt::arg("name", py::none()).annot(str_type).as_str(),
                  rt::kwonly("unit_mass", py::float_(2500.0)).annot(float_type).as_float(),
                  rt::kwonly("fck", py::none()).annot(float_type),
                  rt::kwonly("stone_diameter", py::float_(0.016)).annot(float_type).as_float(),
                  rt::kwonly("cement_class", member("ConcCementClass", "R")).annot(m.get("ConcCementClass")),
                  rt::kwonly("aggregate_type", member("ConcAggregateType", "QUARTZITE")).annot(m.get("ConcAggregateType")),
                  rt::kwonly("diagram_type", member("ConcDiagramType", "PARABOLIC")).annot(m.get("ConcDiagramType")),
                  rt::kwonly("silica_fume", py::bool_(false)).annot(bool_type),
                  rt::kwonly("plain_concrete_diagram", py::bool_(false)).annot(bool_type),
                  rt::kwonly("dep_params", py::none()).annot(m.get("ConcDependentParams"))},
                 create_concrete_material)
            .doc("Create a concrete material for the sections of the members.\n\n"
                 ":param base_material: IDEA StatiCa RCS base material to start from.\n"
                 ":param name: Name of the material (default: the base material's name).\n"
                 ":param unit_mass: Unit mass [kg/m3].\n"
                 ":param fck: Characteristic compressive cylinder strength at 28 days [MPa] (default: the base "
                 "material's fck).\n"
                 ":param stone_diameter: Aggregate size [m].\n"
                 ":param cement_class: Cement class.\n"
                 ":param aggregate_type: Aggregate type.\n"
                 ":param diagram_type: Stress-strain diagram of the ULS calculation.\n"
                 ":param silica_fume: The concrete contains silica fume (EN 1992-2:2008-07 only).\n"
                 ":param plain_concrete_diagram: Stress-strain diagram with a tension part.\n"
                 ":param dep_params: Dependent parameters (default: they follow from fck).")
            .returns(m.get("MatConcreteEc2"));
        // fyk, ftk_by_fyk and epsuk default to None; create_reinforcement_material fills the first
        // two from _MATERIAL_PROPERTIES, while epsuk stays None.
        c.method("create_reinforcement_material",
                 {rt::arg("base_material").annot(m.get("ReinforcementMaterial")),
                  rt::arg("name", py::none()).annot(str_type).as_str(),
                  rt::kwonly("unit_mass", py::float_(7850.0)).annot(float_type).as_float(),
                  rt::kwonly("e_modulus", py::float_(200000.0)).annot(float_type).as_float(),
                  rt::kwonly("fyk", py::none()).annot(float_type), rt::kwonly("ftk_by_fyk", py::none()).annot(float_type),
                  rt::kwonly("epsuk", py::none()).annot(float_type),
                  rt::kwonly("type_", member("ReinfType", "BARS")).annot(m.get("ReinfType")),
                  rt::kwonly("bar_surface", member("BarSurface", "RIBBED")).annot(m.get("BarSurface")),
                  rt::kwonly("class_", member("ReinfClass", "B")).annot(m.get("ReinfClass")),
                  rt::kwonly("fabrication", member("ReinfFabrication", "HOT_ROLLED")).annot(m.get("ReinfFabrication")),
                  rt::kwonly("diagram_type", member("ReinfDiagramType", "BILINEAR_INCLINED")).annot(m.get("ReinfDiagramType"))},
                 create_reinforcement_material)
            .doc("Create a reinforcement material for the bars and stirrups of the members.\n\n"
                 ":param base_material: IDEA StatiCa RCS base material to start from.\n"
                 ":param name: Name of the material (default: the base material's name).\n"
                 ":param unit_mass: Unit mass [kg/m3].\n"
                 ":param e_modulus: Young's modulus [MPa].\n"
                 ":param fyk: Characteristic yield strength [MPa] (default: the base material's fyk).\n"
                 ":param ftk_by_fyk: Factor k = ftk / fyk (default: the base material's k); the tensile strength is\n"
                 "    fyk x k.\n"
                 ":param epsuk: Characteristic strain at maximum load, in units of 1e-4 (default: the base material's "
                 "value).\n"
                 ":param type_: Type of reinforcement.\n"
                 ":param bar_surface: Bar surface.\n"
                 ":param class_: Class of reinforcement.\n"
                 ":param fabrication: Fabrication (hot rolled).\n"
                 ":param diagram_type: Material diagram: bilinear with an inclined top branch.")
            .returns(m.get("MatReinforcementEc2"));
        // Everything but design_member_name can be given by position, so that create_member can
        // pass its arguments in slot order. The result is annotated as
        // Tuple[ReinforcedCrossSection, CheckSection].
        c.method("_create_1d_section",
                 {rt::arg("member_type").annot(m.get("MemberType")), rt::arg("cs").annot(m.get("SectionPrototype1D")),
                  rt::arg("material").annot(m.get("MatConcrete")),
                  rt::arg("calculation_control", py::none()).annot(m.get("CalculationSetup")),
                  rt::arg("name", py::none()).annot(str_type).as_str(),
                  rt::arg("rcs_name", py::none()).annot(str_type).as_str(),
                  rt::arg("exposure_classes", py::none()).annot(m.get("ExposureClassesDataEc2")),
                  rt::arg("coeff_kx", py::none()).annot(float_type),
                  rt::arg("creep_coefficient", py::none()).annot(float_type),
                  rt::arg("relative_humidity", py::none()).annot(float_type),
                  rt::kwonly("design_member_name", py::none()).annot(str_type).as_str()},
                 create_1d_section)
            .returns(rt::subscript(m.get("Tuple"), {m.get("ReinforcedCrossSection"), m.get("CheckSection")}));
        // One entry per public member operation: method name, docstring lead, MemberType member
        // name and class name.
        struct Operation {
            const char* name;
            const char* lead;
            const char* member_type;
            const char* member_class;
        };
        // BEAM makes a Beam, COLUMN a CompressionMember, BEAM_SLAB a OneWaySlab.
        for (const Operation& op : {Operation{"create_beam", "Create a beam section.", "BEAM", "Beam"},
                                    Operation{"create_compression_member", "Create a compression member section.",
                                              "COLUMN", "CompressionMember"},
                                    Operation{"create_one_way_slab", "Create a one-way slab member section.",
                                              "BEAM_SLAB", "OneWaySlab"}}) {
            // The three docstrings differ only in their first sentence; the parameter text is
            // shared.
            std::string doc = std::string(op.lead) + "\n\n" + kMemberArgumentsDoc;
            // Everything after material is keyword-only here, unlike _create_1d_section. Every
            // operation gets its own body from create_member.
            c.method(op.name,
                     {rt::arg("cs").annot(m.get("SectionPrototype1D")), rt::arg("material").annot(m.get("MatConcrete")),
                      rt::kwonly("calculation_control", py::none()).annot(m.get("CalculationSetup")),
                      rt::kwonly("name", py::none()).annot(str_type).as_str(),
                      rt::kwonly("rcs_name", py::none()).annot(str_type).as_str(),
                      rt::kwonly("design_member_name", py::none()).annot(str_type).as_str(),
                      rt::kwonly("exposure_classes", py::none()).annot(m.get("ExposureClassesDataEc2")),
                      rt::kwonly("coeff_kx", py::none()).annot(float_type),
                      rt::kwonly("creep_coefficient", py::none()).annot(float_type),
                      rt::kwonly("relative_humidity", py::none()).annot(float_type)},
                     create_member(op.member_type, op.member_class))
                .doc(doc.c_str())
                .returns(m.get(op.member_class));
        }
    });
}

}  // namespace brivet::ferrolo
