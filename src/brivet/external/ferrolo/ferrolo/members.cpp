// Member: the handle that Model returns for one designed member. It forwards
// bars, bar layers, stirrups and load extremes to the reinforced cross-section
// and the check section that the model holds.
#include "shared.hpp"

namespace brivet::ferrolo {

namespace {

// Shared tail of the material parameter's docstring, appended to the docs of create_bar,
// create_bar_layer and create_stirrup.
const char* const kMaterialDoc = "Reinforcement material, as made by :meth:`OpenModel.create_matreinforcement_ec2`.";

// Slot names in the order the __init__ arguments arrive, self first; member_init indexes them by
// these names.
BRIVET_SLOTS(MemberInit, self, rcs, check_section);

py::object member_init(rt::Slots<MemberInit> a) {
    // Every other method and property reaches the model objects only through these two attributes,
    // so their names must stay in step with the getattr calls below.
    rt::setattr(a.self(), "_rcs", a[MemberInit::rcs]);
    rt::setattr(a.self(), "_check_section", a[MemberInit::check_section]);
    return py::none();
}

// A new list of what `owner.name` holds.
py::object listed(py::handle self, const char* owner, const char* name) {
    // PySequence_List builds a new list, so a caller who changes the returned list leaves the
    // collection held by the cross-section or check section as it was; steal takes ownership of
    // that new reference.
    py::object held = rt::getattr(rt::getattr(self, owner), name);
    return rt::steal(PySequence_List(held.ptr()));
}

// Order matches the positional arguments create_bar forwards to the cross-section.
BRIVET_SLOTS(CreateBar, self, coordinates, diameter, material);

py::object create_bar(rt::Slots<CreateBar> a) {
    // All three values go positionally, in the order of the CreateBar slots, so that order must
    // match the cross-section's create_bar parameters.
    rt::call_method(rt::getattr(a.self(), "_rcs"), "create_bar",
                    {a[CreateBar::coordinates], a[CreateBar::diameter], a[CreateBar::material]});
    return py::none();
}

// The Python method takes every one of these (except self) as keyword-only, and they are forwarded
// as keywords too.
BRIVET_SLOTS(CreateBarLayer, self, origin, diameter, material, number_of_bars, delta_y, delta_z);

py::object create_bar_layer(rt::Slots<CreateBarLayer> a) {
    // No positional arguments; the keyword names list and the value list are paired by position,
    // so adding a slot means extending both in the same order.
    rt::call_method(rt::getattr(a.self(), "_rcs"), "create_bar_layer"_n, {},
                    rt::keywords<"origin", "diameter", "material", "number_of_bars", "delta_y", "delta_z">(),
                    {a[CreateBarLayer::origin], a[CreateBarLayer::diameter], a[CreateBarLayer::material],
                     a[CreateBarLayer::number_of_bars], a[CreateBarLayer::delta_y], a[CreateBarLayer::delta_z]});
    return py::none();
}

// The slot order from points onwards is the order forwarded to the cross-section's create_stirrup,
// as the note below requires.
BRIVET_SLOTS(CreateStirrup, self, points, diameter, material, distance, shear_check, torsion_check,
             mandrel_diameter_factor, anchorage_length);

// The reinforced cross-section's create_stirrup takes the same parameters, in this order.
py::object create_stirrup(rt::Slots<CreateStirrup> a) {
    py::object create = rt::getattr(rt::getattr(a.self(), "_rcs"), "create_stirrup");
    // Viewing the slots as plain Args lets the call take a run of them by index instead of naming
    // each one.
    const rt::Args& args = a;
    // The run starts at the points slot, so self is left out and each later slot goes on in
    // declaration order; reordering CreateStirrup changes what the cross-section receives.
    call_slots(create, args, CreateStirrup::points, args.size());
    return py::none();
}

BRIVET_SLOTS(CreateExtreme, self, description, accidental, fatigue, frequent, fundamental, characteristic,
             quasi_permanent);

// Forwards to the check section, not the reinforced cross-section, with every value passed by
// keyword.
py::object create_extreme(rt::Slots<CreateExtreme> a) {
    rt::call_method(rt::getattr(a.self(), "_check_section"), "create_extreme"_n, {},
                    rt::keywords<"description", "accidental", "fatigue", "frequent", "fundamental", "characteristic",
                                 "quasi_permanent">(),
                    {a[CreateExtreme::description], a[CreateExtreme::accidental], a[CreateExtreme::fatigue],
                     a[CreateExtreme::frequent], a[CreateExtreme::fundamental], a[CreateExtreme::characteristic],
                     a[CreateExtreme::quasi_permanent]});
    return py::none();
}

// Builds the docstring of a subclass; made_by("create_beam") gives a leading newline and four
// spaces, then "Do not use this __init__ directly, but create the object by
// :meth:`Model.create_beam`.", then a newline and four spaces.
std::string made_by(const char* operation) {
    return std::string("\n    Do not use this __init__ directly, but create the object by :meth:`Model.") + operation +
           "`.\n    ";
}

}  // namespace

// Every m.get here and in the class body looks up a name already in the module (List, Tuple,
// MatReinforcement, ReinforcedCrossSection, CheckSection, Sequence, Union and the loading types),
// so this must run after those names are defined there.
void define_members(rt::Module& m) {
    const rt::Builtins& types = rt::builtins();
    const py::object &float_type = types.float_, &bool_type = types.bool_;
    py::object list = m.get("List");
    // Tuple[float, float]: the annotation of one point, used for bar coordinates, layer origins
    // and stirrup vertices.
    py::object point = rt::subscript(m.get("Tuple"), {float_type, float_type});
    py::object material = m.get("MatReinforcement");

    // Member has no bases; its body defines __init__, three read-only list properties and four
    // create methods that the subclasses below inherit unchanged.
    py::object member = rt::def_class(m, "Member", {}, " Base class of all member types. ", [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("rcs").annot(m.get("ReinforcedCrossSection")), rt::arg("check_section").annot(m.get("CheckSection"))},
                 member_init)
            .returns(py::none());
        // a[0] is the instance; each property returns a new list of the collection held by _rcs or
        // _check_section.
        c.property("bars", [](const rt::Args& a) { return listed(a[0], "_rcs", "bars"); })
            .returns(rt::subscript(list, {m.get("ReinforcedBar")}));
        c.property("stirrups", [](const rt::Args& a) { return listed(a[0], "_rcs", "stirrups"); })
            .returns(rt::subscript(list, {m.get("Stirrup")}));
        c.property("extremes", [](const rt::Args& a) { return listed(a[0], "_check_section", "extremes"); })
            .returns(rt::subscript(list, {m.get("CheckSectionExtreme")}));
        c.method("create_bar",
                 {rt::arg("coordinates").annot(point), rt::arg("diameter").annot(float_type).as_float(),
                  rt::arg("material").annot(material)},
                 create_bar)
            .doc((std::string(" Create a reinforced bar on the reinforced cross-section.\n\n"
                              ":param coordinates: (X, Y) coordinate of the bar [m].\n"
                              ":param diameter: Diameter of the bar [m].\n"
                              ":param material: ") +
                  kMaterialDoc)
                     .c_str())
            .returns(py::none());
        // origin, diameter, material and number_of_bars have no default and so must be given by
        // keyword; delta_y and delta_z default to None.
        c.method("create_bar_layer",
                 {rt::kwonly("origin").annot(point), rt::kwonly("diameter").annot(float_type).as_float(),
                  rt::kwonly("material").annot(material), rt::kwonly("number_of_bars").annot(types.int_),
                  rt::kwonly("delta_y", py::none()).annot(float_type), rt::kwonly("delta_z", py::none()).annot(float_type)},
                 create_bar_layer)
            .doc((std::string(" Create multiple reinforced bars on the reinforced cross-section, positioned on a line.\n\n"
                              ":param origin: Origin point (Y, Z) [m].\n"
                              ":param diameter: Diameter of the bar [m].\n"
                              ":param material: ") +
                  kMaterialDoc +
                  "\n:param number_of_bars: Number of bars (minimum of 2).\n"
                  ":param delta_y: Distance between origin bar and the last bar in y-direction [m].\n"
                  ":param delta_z: Distance between origin bar and the last bar in z-direction [m].")
                     .c_str())
            .returns(py::none());
        // An arc segment is a pair of points, the end point and a point on the arc, as the points
        // docstring explains.
        py::object arc = rt::subscript(m.get("Tuple"), {point, point});
        // Each element of points is either a single point (a straight segment) or an arc pair; the
        // last four parameters default to None, and the defaults named in the docstring are not
        // applied here.
        c.method("create_stirrup",
                 {rt::arg("points").annot(rt::subscript(m.get("Sequence"), {rt::subscript(m.get("Union"), {point, arc})})),
                  rt::arg("diameter").annot(float_type).as_float(), rt::arg("material").annot(material),
                  rt::arg("distance").annot(float_type).as_float(), rt::arg("shear_check", py::none()).annot(bool_type),
                  rt::arg("torsion_check", py::none()).annot(bool_type),
                  rt::arg("mandrel_diameter_factor", py::none()).annot(float_type),
                  rt::arg("anchorage_length", py::none()).annot(float_type)},
                 create_stirrup)
            .doc((std::string(" Create a stirrup on the reinforced cross-section.\n\n"
                              ":param points: Sequence of (X, Y) coordinates [m] of the stirrup vertices, connected by "
                              "straight line segments.\n"
                              "    For arc-segments use ((X_end, Y_end), (X_on_arc, Y_on_arc)).\n"
                              ":param diameter: Diameter of the stirrup [m].\n"
                              ":param material: ") +
                  kMaterialDoc +
                  "\n:param distance: Longitudinal distance between stirrups [m].\n"
                  ":param shear_check: Take stirrup into account in shear check (default: False).\n"
                  ":param torsion_check: Take stirrup into account in torsion check (default: False).\n"
                  ":param mandrel_diameter_factor: Inner diameter of mandrel as multiple of stirrup diameter [-] "
                  "(default: 1.0).\n"
                  ":param anchorage_length: Anchorage length [m] (default: 0.0).")
                     .c_str())
            .returns(py::none());
        // Every parameter is keyword-only and defaults to None; accidental and fundamental are
        // annotated as LoadingULS, frequent, characteristic and quasi_permanent as LoadingSLS.
        c.method("create_extreme",
                 {rt::kwonly("description", py::none()).annot(types.str).as_str(),
                  rt::kwonly("accidental", py::none()).annot(m.get("LoadingULS")),
                  rt::kwonly("fatigue", py::none()).annot(m.get("FatigueLoading")),
                  rt::kwonly("frequent", py::none()).annot(m.get("LoadingSLS")),
                  rt::kwonly("fundamental", py::none()).annot(m.get("LoadingULS")),
                  rt::kwonly("characteristic", py::none()).annot(m.get("LoadingSLS")),
                  rt::kwonly("quasi_permanent", py::none()).annot(m.get("LoadingSLS"))},
                 create_extreme)
            .doc(" Create an extreme case with corresponding internal forces on the beam for checking.\n\n"
                 ":param description: Description of the extreme (default: '{section_name} - E {i}'). "
                 "::version(v14.6.0)\n"
                 ":param accidental: Accidental loading.\n"
                 ":param fatigue: Fatigue loading.\n"
                 ":param frequent: Frequent loading.\n"
                 ":param fundamental: Fundamental loading.\n"
                 ":param characteristic: Characteristic loading.\n"
                 ":param quasi_permanent: Quasi-Permanent loading.")
            .returns(py::none());
    });

    // Each pair gives a subclass name and the Model method named in its docstring.
    for (auto [name, operation] : {std::pair{"Beam", "create_beam"}, std::pair{"CompressionMember", "create_compression_member"},
                                   std::pair{"OneWaySlab", "create_one_way_slab"}}) {
        std::string doc = made_by(operation);
        // The body is empty, so Beam, CompressionMember and OneWaySlab differ from Member only in
        // name and docstring.
        rt::def_class(m, name, {member}, doc.c_str(), [](rt::ClassBody&) {});
    }
}

}  // namespace brivet::ferrolo
