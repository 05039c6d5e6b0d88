// OpenModel: the model face whose operations follow the open model of IDEA
// StatiCa RCS one to one; each forwards its arguments by position to the
// container's operation of the same name.
#include "shared.hpp"

#include <string>

namespace brivet::ferrolo {

namespace {

// The docstring of OpenModel.__init__, set through define_face_init.
const char* const kOpenModelInitDoc =
    "Model following the open model of IDEA StatiCa RCS one to one.\n\n"
    "Use it at your own risk: whether an input XML file represents a valid model depends on many things, for\n"
    "instance on the combination of certain parameters, and this class gives no guarantee of it. Validate a\n"
    "model by hand thoroughly before it is used in an automated way within an app. :class:`Model` offers a\n"
    "simpler way to build members.\n\n"
    "Example::\n\n"
    "    model = OpenModel()  # empty model\n\n"
    "    # create a concrete material, a cross-section and a reinforced cross-section on it\n"
    "    concrete = model.create_matconcrete_ec2(ConcreteMaterial.C12_15)\n"
    "    cs = model.create_cross_section_parameter(name='cs', cross_section_type=CrossSectionType.RECT,\n"
    "                                              material=concrete, Width=2.0, Height=2.0)\n"
    "    rcs = model.create_reinforced_cross_section(name='rcs', cross_section=cs)\n\n"
    "    # add bars (and stirrups as desired) to the reinforced cross-section\n"
    "    reinforcement = model.create_matreinforcement_ec2(ReinforcementMaterial.B_400A)\n"
    "    for y, z in [(-0.101, -0.175), (0.101, -0.175), (0.101, 0.175), (-0.101, 0.175)]:\n"
    "        rcs.create_bar((y, z), 0.016, reinforcement)\n\n"
    "    # a check member with a check section and its load extremes\n"
    "    member = model.create_check_member1d()\n"
    "    section = model.add_check_section(description='S 1', check_member=member, reinf_section=rcs)\n"
    "    section.create_extreme(frequent=LoadingSLS(n=-100000.0, my=210000.0),\n"
    "                           fundamental=LoadingULS(n=-99999.0, my=200000.0))\n\n"
    "    # member data\n"
    "    model.add_member_data_ec2(member, MemberType.BEAM_SLAB, TwoWaySlabType.SHELL_AS_PLATE)\n\n"
    "    input_xml = model.generate_xml_input()\n\n"
    ":param project_data: Project data (default: IDEA-RCS default).\n"
    ":param code_settings: Code and calculation settings (default: IDEA-RCS default).";

// The arguments both material operations share, after their first line.
const char* const kMaterialDoc =
    ":param base_material: IDEA-RCS base material to start with.\n"
    ":param name: Name of the material (default: the base material's name).\n"
    ":param e_modulus: Young's modulus [MPa].\n"
    ":param g_modulus: Shear modulus [MPa].\n"
    ":param poisson: Poisson's ratio.\n"
    ":param unit_mass: Unit mass [kg/m3].\n"
    ":param specific_heat: Specific heat capacity.\n"
    ":param thermal_expansion: Thermal expansion [1/K].\n"
    ":param thermal_conductivity: Thermal conductivity.\n"
    ":param is_default: True if the material is a default material in the IDEA-RCS code.\n"
    ":param order_in_code: Order of this material in the IDEA-RCS code.\n"
    ":param thermal_state: Thermal states for expansion, conductivity, specific heat, stress-strain and strain\n"
    "    curvatures (default: a new default thermal state).\n";

// The concrete-only part of create_matconcrete_ec2's docstring, appended by material_doc after the
// shared material part.
const char* const kConcreteDoc =
    ":param fck_28: Characteristic compressive cylinder strength of concrete at 28 days [MPa] (default: the base\n"
    "    material's fck).\n"
    ":param stone_diameter: Aggregate size [m] (default: 16 mm).\n"
    ":param cement_class: Cement class.\n"
    ":param aggregate_type: Aggregate type.\n"
    ":param diagram_type: Type of stress-strain diagram for the ULS calculation.\n"
    ":param silica_fume: Contains silica fume (EN 1992-2:2008-07 only).\n"
    ":param plain_concrete_diagram: Stress-strain diagram with a tension part.\n"
    ":param dep_params: Dependent parameters (default: calculated from fck).";

// The reinforcement-only part of create_matreinforcement_ec2's docstring, appended after the
// shared material part.
const char* const kReinforcementDoc =
    ":param bar_surface: Bar surface.\n"
    ":param fyk: Characteristic yield strength of the reinforcement [MPa] (default: the base material's fyk).\n"
    ":param ftk_by_fyk: Factor k, the ratio ftk / fyk (default: the base material's k).\n"
    ":param epsuk: Characteristic strain of the reinforcement at maximum load, in units of 1e-4 (default: the\n"
    "    base material's value).\n"
    ":param ftk: Characteristic tensile strength of the reinforcement [MPa] (default: the base material's ftk).\n"
    ":param class_: Class of reinforcement.\n"
    ":param type_: Type of reinforcement (bars).\n"
    ":param fabrication: Fabrication of the reinforcement (hot rolled).\n"
    ":param diagram_type: Type of material diagram (bilinear with an inclined top branch).";

// Joins a first line naming the kind, the shared kMaterialDoc and the kind's own part. For
// example, "concrete" gives "Create an EC2 concrete material, add it to the model and return it."
// followed by both parameter lists.
std::string material_doc(const char* kind, const char* own) {
    return std::string("Create an EC2 ") + kind + " material, add it to the model and return it.\n\n" + kMaterialDoc +
           own;
}

// self.<method>(*arguments after self) and its result: the operation of
// _Model that the slot list `L` also names, so both parameter lists are the same.
template <class L>
rt::Body forward(const char* method) {
    // The lambda captures only the method name's pointer; the string literals passed to forward
    // are static.
    return [method](rt::Slots<L> a) {
        const rt::Args& args = a;
        // Passes every slot after self, in order, as positional arguments. For example,
        // create_check_member1d(name='x') becomes self._create_check_member1d('x'). This works
        // because the face and _Model build their parameter lists from the same functions,
        // differing only in keyword_only.
        return call_slots(rt::getattr(a.self(), method), args, L::self + 1, args.size());
    };
}

// Cannot use forward, because **parameters must reach the container as keywords and not as one
// positional dict.
py::object create_parameter(rt::Slots<CreateParameter> a) {
    // The copy makes a new dict for the keywords of this call; _Model's create_parameter copies it
    // again before building the object.
    py::object parameters = rt::steal(PyDict_Copy(a[CreateParameter::parameters].ptr()));
    // Passes the slots from cross_section_type up to, but not including, parameters positionally,
    // then the copy as keywords. For example, (RECT, concrete, Width=2.0, Height=2.0) becomes
    // self._create_cross_section_parameter(RECT, concrete, None, Width=2.0, Height=2.0).
    return call_slots(rt::getattr(a.self(), "_create_cross_section_parameter"), a,
                      CreateParameter::cross_section_type, CreateParameter::parameters, parameters);
}

}  // namespace

// Defines OpenModel on top of _Model. Each public operation wraps the underscore operation of the
// same name and adds a docstring, and every optional argument except the text ones is
// keyword-only.
void define_open_model(rt::Module& m) {
    rt::def_class(m, "OpenModel", {m.get("_Model")}, nullptr, [&](rt::ClassBody& c) {
        // The face's __init__ makes project_data and code_settings keyword-only and forwards them
        // to _Model.__init__.
        define_face_init(c, m, kOpenModelInitDoc);
        // keyword_only=true: after base_material and name, every material argument must be named,
        // yet forward passes them on positionally to _create_matconcrete_ec2.
        c.method("create_matconcrete_ec2", concrete_parameters(m, true),
                 forward<CreateConcrete>("_create_matconcrete_ec2"))
            .doc(material_doc("concrete", kConcreteDoc).c_str())
            .returns(m.get("MatConcreteEc2"));
        // Same scheme as the concrete operation, with the reinforcement parameters and docstring.
        c.method("create_matreinforcement_ec2", reinforcement_parameters(m, true),
                 forward<CreateReinforcement>("_create_matreinforcement_ec2"))
            .doc(material_doc("reinforcement", kReinforcementDoc).c_str())
            .returns(m.get("MatReinforcementEc2"));
        // The single optional name is forwarded by position; the result is the component
        // cross-section that the container made.
        c.method("create_cross_section_component", {optional_text("name")},
                 forward<CreateComponent>("_create_cross_section_component"))
            .doc("Create a cross-section defined by one or more components, which are added on the returned\n"
                 "object through its create_component.\n\n"
                 ":param name: Name of the cross-section (default: empty).")
            .returns(m.get("CrossSectionComponent"));
        // Uses the face's own create_parameter rather than forward, so the **parameters keywords
        // keep their names on the way to the container.
        c.method("create_cross_section_parameter",
                 {rt::arg("cross_section_type").annot(m.get("CrossSectionType")),
                  rt::arg("material").annot(m.get("MatConcrete")), optional_text("name"),
                  rt::varkw("parameters").annot(m.get("Any"))},
                 create_parameter)
            .doc("Create a cross-section defined by parameters.\n\n"
                 ":param cross_section_type: Type of cross-section.\n"
                 ":param material: Concrete material, as made by :meth:`create_matconcrete_ec2`.\n"
                 ":param name: Name of the cross-section (default: empty).\n"
                 ":param parameters: The parameters of the chosen cross_section_type, named as the IDEA StatiCa\n"
                 "    interface names them, lengths in metres:\n\n"
                 "    - O: D\n"
                 "    - RECT: Width, Height\n"
                 "    - TRAPEZOID: H, Bb, Bt\n"
                 "    - IGN: H, Bh, Bs, Ts, Th, Tw\n"
                 "    - IGH: H, Bh, Bs, Ts, Th, Tw, Bfh, Tfh\n"
                 "    - BEAM_SHAPE_I_HAUNCH_CHAMFER: Bbf, Hbf, Hbfh, Bw, H, Htfh, Htf, Btf, Bwh\n"
                 "    - TG: Height, Width, TopFlangeWidth, WallWidth\n"
                 "    - TTFH: Height, Width, TopFlangeWidth, WallWidth, TopFlangeHaunch\n"
                 "    - TGREV: Height, Width, TopFlangeWidth, WallWidth\n"
                 "    - TCHAMFER_1: Height, Width, TopFlangeWidth, WallWidth, TopFlangeHaunch2, WallHaunch2\n"
                 "    - TCHAMFER_2: Height, Width, TopFlangeWidth, WallWidth, TopFlangeHaunch2, WallHaunch1,\n"
                 "      WallHaunch2\n"
                 "    - TWH: Height, Width, TopFlangeWidth, WallWidth, WallHaunch\n"
                 "    - TTFHREV: Height, Width, TopFlangeWidth, WallWidth, TopFlangeHaunch\n"
                 "    - TWHREV: Height, Width, TopFlangeWidth, WallWidth, WallHaunch\n\n"
                 "    e.g. a RECT section of Width=2.0 and Height=2.0.")
            .returns(m.get("CrossSectionParameter"));
        // The cross-section may be either kind made above. The default name "R" plus id is chosen
        // in the container.
        c.method("create_reinforced_cross_section",
                 {rt::arg("cross_section").annot(m.get("CrossSection")), optional_text("name")},
                 forward<CreateReinforced>("_create_reinforced_cross_section"))
            .doc("Create a reinforced cross-section.\n\n"
                 ":param cross_section: Cross-section, as made by :meth:`create_cross_section_parameter` or\n"
                 "    :meth:`create_cross_section_component`.\n"
                 ":param name: Name of the reinforced cross-section (default: R followed by its id).")
            .returns(m.get("ReinforcedCrossSection"));
        // The default name "M " plus id is chosen in the container, not here.
        c.method("create_check_member1d", {optional_text("name")},
                 forward<CreateCheckMember>("_create_check_member1d"))
            .doc("Create a 1D member check, to be used in :meth:`add_check_section` and :meth:`add_member_data_ec2`.\n\n"
                 ":param name: Name of the member (default: 'M ' followed by its id).")
            .returns(m.get("CheckMember1D"));
        // Forwards check_member, reinf_section and description by position; the container stores
        // the first two as id references.
        c.method("add_check_section",
                 {rt::arg("check_member").annot(m.get("CheckMember")),
                  rt::arg("reinf_section").annot(m.get("ReinforcedCrossSection")), optional_text("description")},
                 forward<AddCheckSection>("_add_check_section"))
            .doc("Add a single section check on the given check member; :meth:`add_member_data_ec2` must be called\n"
                 "for that member afterwards.\n\n"
                 ":param check_member: Check member, as made by :meth:`create_check_member1d`.\n"
                 ":param reinf_section: The reinforcement of the cross-section, as made by\n"
                 "    :meth:`create_reinforced_cross_section`.\n"
                 ":param description: Description or name of the section (default: S followed by its id).")
            .returns(m.get("CheckSection"));
        // The result of the forwarded call is dropped: this operation returns None.
        c.method("add_member_data_ec2", member_data_parameters(m, true),
                 [](rt::Slots<AddMemberData> a) {
                     // The Slots view is taken as plain Args for its size and indexing.
                     const rt::Args& args = a;
                     // Forwards every slot from member to the end by position, so the five
                     // optional settings arrive at the container in declaration order.
                     call_slots(rt::getattr(a.self(), "_add_member_data_ec2"), args, AddMemberData::member,
                                args.size());
                     // Returns None whatever the container's call returns, to match the declared
                     // return type.
                     return py::none();
                 })
            .doc("Add EC2 concrete member data to the model.\n\n"
                 ":param member: Check member, as made by :meth:`create_check_member1d` and added to a check section\n"
                 "    through :meth:`add_check_section` before.\n"
                 ":param member_type: Structural type of the member; it must be a valid type for the reinforced\n"
                 "    section assigned to the member in :meth:`add_check_section`.\n"
                 ":param two_way_slab_type: The two-way slab type, with the same requirement.\n"
                 ":param calculation_setup: Calculation control settings (default: the checks capacity N-M(-M),\n"
                 "    shear, interaction, stress limitation, crack width and detailing).\n"
                 ":param coeff_kx_for_wmax: Coefficient kx to increase the limited concrete crack, Dutch annex only\n"
                 "    (default: 1.0).\n"
                 ":param exposure_class_data: Exposure classes (default: no corrosion).\n"
                 ":param creep_coefficient: Final value of the creep coefficient (default: calculated by IDEA-RCS).\n"
                 ":param relative_humidity: Relative humidity [%] (default: 65).")
            .returns(py::none());
    });
}

}  // namespace brivet::ferrolo
