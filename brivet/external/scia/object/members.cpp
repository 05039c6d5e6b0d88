// The line skeleton of a model: nodes, beams, cross-links, arbitrary
// profiles with their spans, and hinges on beams.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// Runs the shared SciaObject initialisation on self (slot 0), with the id and name from slots 1
// and 2. Every init here except the span's calls this first, so each class's own arguments begin
// at slot 3.
void base(const rt::Args& a) { init_base(a[0], a.owner(), scia_object_init, {a[1], a[2]}); }

// ---------------------------------------------------------------- Node, Beam, CrossLink

py::object node_init(const rt::Args& a) {
    base(a);
    // Slots 3 to 5 hold x, y and z, in the order of the __init__ parameters.
    store(a, 3, {"x"_n, "y"_n, "z"_n});
    return py::none();
}

// Each entry gives only a key, so x, y and z are read from the attributes of the same names that
// node_init stored.
void node_properties(py::handle self, py::handle d) {
    write(self, d, {{"x"_n}, {"y"_n}, {"z"_n}});
}

py::object beam_init(const rt::Args& a) {
    base(a);
    // The slot order must follow the __init__ parameters: begin node, end node, cross-section, ez,
    // lcs_rotation, layer. The last three default to None. The nodes and cross-section sit in
    // underscored attributes behind readers, while lcs_rotation stays a public attribute.
    store(a, 3, {"_begin_node"_n, "_end_node"_n, "_cross_section"_n, "_ez"_n, "lcs_rotation"_n, "_layer"_n});
    return py::none();
}

// Getter behind the ez property. It returns the stored _ez when truthy and 0.0 otherwise, so both
// the None default and a stored 0 read back as 0.0. For example, ez=0.25 reads back as 0.25.
py::object beam_ez(const rt::Args& a) {
    py::object ez = rt::getattr(a[0], "_ez"_n);
    if (rt::truthy(ez)) return ez;
    return py::float_(0.0);
}

void beam_properties(py::handle self, py::handle d) {
    // References go out through Out::Id and the three optional values carry When::Set. ez is read
    // from the raw _ez attribute, not through beam_ez, so the 0.0 fallback of the property does
    // not apply here.
    write(self, d, {{"begin_node"_n, "_begin_node"_n, Out::Id},
                    {"end_node"_n, "_end_node"_n, Out::Id},
                    {"cross_section"_n, "_cross_section"_n, Out::Id},
                    {"ez"_n, "_ez"_n, Out::Raw, When::Set},
                    {"lcs_rotation"_n, {}, Out::Raw, When::Set},
                    {"layer"_n, "_layer"_n, Out::Id, When::Set}});
}

py::object cross_link_init(const rt::Args& a) {
    base(a);
    // beam_1 and beam_2 come from slots 3 and 4 and are kept as public attributes, with no
    // readers.
    store(a, 3, {"beam_1"_n, "beam_2"_n});
    return py::none();
}

void cross_link_properties(py::handle self, py::handle d) {
    // An empty attribute name reads the attribute named like the key, here the public beam_1 and
    // beam_2 stored by cross_link_init.
    write(self, d, {{"beam_1"_n, {}, Out::Id}, {"beam_2"_n, {}, Out::Id}});
}

// ---------------------------------------------------------------- arbitrary profiles

py::object span_init(const rt::Args& a) {
    // The span is not a SciaObject and has no id or name, so it skips base and its arguments start
    // at slot 1: length, type_of_css, both cross-sections, alignment.
    store(a, 1, {"length"_n, "type_of_css"_n, "_cross_section_start"_n, "_cross_section_end"_n, "alignment"_n});
    return py::none();
}

// Used as the span's serializer rather than a properties hook. The two enums go out through
// Out::Value and the cross-sections as ids. No entry is conditional, since every span argument is
// required.
void span_serialize(py::handle self, py::handle d) {
    write(self, d, {{"length"_n},
                    {"type_of_css"_n, {}, Out::Value},
                    {"cross_section_start"_n, "_cross_section_start"_n, Out::Id},
                    {"cross_section_end"_n, "_cross_section_end"_n, Out::Id},
                    {"alignment"_n, {}, Out::Value}});
}

py::object profile_init(const rt::Args& a) {
    base(a);
    // Slots 3 to 6 hold beam, c_def, cross_section and spans. c_def stays public while the other
    // three sit behind readers.
    store(a, 3, {"_beam"_n, "c_def"_n, "_cross_section"_n, "_spans"_n});
    return py::none();
}

void profile_properties(py::handle self, py::handle d) {
    // The beam and cross-section are written as ids and c_def through Out::Value. spans takes the
    // default mode of an entry that names only key and attribute.
    write(self, d, {{"beam"_n, "_beam"_n, Out::Id},
                    {"spans"_n, "_spans"_n},
                    {"c_def"_n, {}, Out::Value},
                    {"cross_section"_n, "_cross_section"_n, Out::Id}});
}

// ---------------------------------------------------------------- HingeOnBeam

// Slots: 3 beam, 4 position, 5-10 freedoms, 11-16 stiffnesses (ux, uy, uz, fix, fiy, fiz).
py::object hinge_init(const rt::Args& a) {
    py::handle self = a[0];
    base(a);
    store(a, 3, {"_beam"_n, "position"_n});
    // The twelve freedom and stiffness parameters are packed into two six-item lists in
    // kHingeDirections order. For i = 2 (uz) the loop reads freedom from slot 7 and stiffness from
    // slot 13.
    py::list freedom(6), stiffness(6);
    for (std::size_t i = 0; i < 6; ++i) {
        freedom[i] = a[5 + i];
        stiffness[i] = a[11 + i];
    }
    // Stored as lists. The freedom and stiffness properties hand out tuple copies, so a caller
    // cannot change these lists through them.
    rt::setattr(self, "_freedom"_n, freedom);
    rt::setattr(self, "_stiffness"_n, stiffness);
    return py::none();
}

void hinge_properties(py::handle self, py::handle d) {
    write(self, d, {{"beam"_n, "_beam"_n, Out::Id}, {"position"_n, {}, Out::Value}});
    py::list freedom;
    // Freedom is assembled by hand, passing each stored member through value_of before the list is
    // put under freedom. Stiffness is written through Out::List instead.
    for (py::handle member : list_of(rt::getattr(self, "_freedom"_n))) freedom.append(value_of(member));
    put(d, "freedom"_n, freedom);
    write(self, d, {{"stiffness"_n, "_stiffness"_n, Out::List}});
}

// Order of the six hinge directions. The freedom_ and stiffness_ parameters are generated from it,
// so it fixes the slot layout hinge_init reads and must match the order named in the property
// docs.
const char* const kHingeDirections[] = {"ux", "uy", "uz", "fix", "fiy", "fiz"};

}  // namespace

// Classes are defined in dependency order. Node comes before Beam, whose node parameters are typed
// with it, and Beam before CrossLink, ArbitraryProfile and HingeOnBeam. ArbitraryProfileSpan comes
// before ArbitraryProfile, whose spans are List[ArbitraryProfileSpan]. SciaObject, CrossSection
// and Layer are fetched from the module, so they must be defined before this runs.
void define_members(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object cross_section = m.get("CrossSection");
    py::object none_ = py::none();

    py::object node = rt::def_class(m, "Node", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("x", b.float_), param("y", b.float_), param("z", b.float_)},
                 node_init)
            .doc(factory("create_node").c_str());
        properties(c, node_properties);
    });

    py::object beam = rt::def_class(m, "Beam", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("begin_node", node), param("end_node", node),
                  param("cross_section", cross_section), param("ez", b.float_, none_),
                  param("lcs_rotation", b.float_, none_), param("layer", m.get("Layer"), none_)},
                 beam_init)
            .doc(factory("create_beam").c_str());
        reader(c, "begin_node", "_begin_node"_n, node);
        reader(c, "end_node", "_end_node"_n, node);
        reader(c, "cross_section", "_cross_section"_n, cross_section);
        // ez is a computed property rather than a plain reader, so an unset value reads as 0.0.
        c.property("ez", beam_ez).returns(b.float_);
        properties(c, beam_properties);
    });

    rt::def_class(m, "CrossLink", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {id_param(), name_param(), param("beam_1", beam), param("beam_2", beam)},
                 cross_link_init)
            .doc(factory("create_cross_link").c_str());
        properties(c, cross_link_properties);
    });

    // Has no base class and no id or name parameters, matching span_init, which reads from slot 1.
    py::object span = rt::def_class(m, "ArbitraryProfileSpan", {}, nullptr, [&](rt::ClassBody& c) {
        // Created within the class body and used to type the type_of_css parameter.
        py::object type_of_css = enumeration(
            c, "TypeOfCss",
            {{"PRISMATIC", 0, "The cross-section of the span is constant."},
             {"PARAM_HAUNCH", 1, "A standard haunch is inserted into the span."},
             {"TWO_CSS", 2,
              "Two cross-sections corresponding to the two end-points of the span are defined.\n"
              "The cross-section varies over the span from one section to the other."}});
        py::object alignment = enumeration(
            c, "Alignment",
            {{"DEFAULT", 0, "see the topic \"Default\" of the haunch alignment in the SCIA Engineer help"},
             {"CENTER_LINE", 1, "see the topic \"Centre line\" of the haunch alignment in the SCIA Engineer help"},
             {"TOP_SURFACE", 2, "see the topic \"Top surface\" of the haunch alignment in the SCIA Engineer help"},
             {"BOTTOM_SURFACE", 3,
              "see the topic \"Bottom surface\" of the haunch alignment in the SCIA Engineer help"},
             {"LEFT_SURFACE", 4, "see the topic \"Left surface\" of the haunch alignment in the SCIA Engineer help"},
             {"RIGHT_SURFACE", 5,
              "see the topic \"Right surface\" of the haunch alignment in the SCIA Engineer help"},
             {"TOP_LEFT", 6, ""},
             {"TOP_RIGHT", 7, ""},
             {"BOTTOM_LEFT", 8, ""},
             {"BOTTOM_RIGHT", 9, ""}});
        c.method("__init__",
                 {param("length", b.float_), param("type_of_css", type_of_css),
                  param("cross_section_start", cross_section), param("cross_section_end", cross_section),
                  param("alignment", alignment)},
                 span_init)
            .doc(factory("create_arbitrary_profile_span").c_str());
        reader(c, "cross_section_start", "_cross_section_start"_n, cross_section);
        reader(c, "cross_section_end", "_cross_section_end"_n, cross_section);
        // Registered through serializer with a dict return type, instead of the properties hook
        // that the SciaObject classes here use.
        serializer(c, span_serialize, b.dict);
    });

    rt::def_class(m, "ArbitraryProfile", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object c_def = enumeration(c, "CDef", {{"ABSOLUTE", 0, "absolute"}, {"RELATIVE", 1, "relative"}});
        // List[ArbitraryProfileSpan], used both as the spans parameter type and by list_reader.
        py::object spans = rt::subscript(t.List, {span});
        c.method("__init__",
                 {id_param(), name_param(), param("beam", beam), param("c_def", c_def),
                  param("cross_section", cross_section), param("spans", spans)},
                 profile_init)
            .doc(factory("create_arbitrary_profile").c_str());
        reader(c, "beam", "_beam"_n, beam);
        reader(c, "cross_section", "_cross_section"_n, cross_section);
        list_reader(c, "spans", "_spans"_n, spans);
        properties(c, profile_properties);
    });

    rt::def_class(m, "HingeOnBeam", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // Position values 0, 1 and 2 are BEGIN, END and BOTH. The parameter is required and is
        // stored as a public attribute.
        py::object position = enumeration(c, "Position", {{"BEGIN", 0}, {"END", 1}, {"BOTH", 2}});
        py::object freedom = freedom_enum(c);
        // FREE becomes the default of every freedom parameter, so a direction left unspecified is
        // free with zero stiffness.
        py::object free = rt::getattr(freedom, "FREE"_n);
        rt::Params params{id_param(), name_param(), param("beam", beam), param("position", position)};
        // Generates freedom_ux to freedom_fiz and then stiffness_ux to stiffness_fiz, which places
        // them in slots 5 to 10 and 11 to 16 as hinge_init expects.
        for (const char* d : kHingeDirections)
            params.push_back(param(("freedom_" + std::string(d)).c_str(), freedom, free));
        for (const char* d : kHingeDirections)
            params.push_back(param(("stiffness_" + std::string(d)).c_str(), b.float_, py::float_(0.0)));
        c.method("__init__", std::move(params), hinge_init).doc(factory("create_hinge_on_beam", true).c_str());
        reader(c, "beam", "_beam"_n, beam);
        // Annotation text for each freedom element, repeated six times in the Tuple return type.
        py::object named = text("HingeOnBeam.Freedom");
        // Builds a new tuple from the stored list on each call, so the six freedoms read back in
        // ux, uy, uz, fix, fiy, fiz order.
        c.property(
             "freedom",
             [](const rt::Args& a) { return rt::steal(PySequence_Tuple(rt::getattr(a[0], "_freedom"_n).ptr())); },
             nullptr, "ux, uy, uz, fix, fiy, fiz")
            .returns(rt::subscript(t.Tuple, {named, named, named, named, named, named}));
        // Same as freedom: a fresh six-item tuple of stiffnesses, in kHingeDirections order.
        c.property(
             "stiffness",
             [](const rt::Args& a) { return rt::steal(PySequence_Tuple(rt::getattr(a[0], "_stiffness"_n).ptr())); },
             nullptr, "ux, uy, uz, fix, fiy, fiz")
            .returns(rt::subscript(t.Tuple, {b.float_, b.float_, b.float_, b.float_, b.float_, b.float_}));
        properties(c, hinge_properties);
    });
}

}  // namespace brivet::scia
