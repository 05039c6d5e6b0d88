// The line skeleton of a model: nodes, beams, cross-links, arbitrary
// profiles with their spans, and hinges on beams.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// ---------------------------------------------------------------- Node, Beam, CrossLink

BRIVET_SLOTS(NodeInit, self, object_id, name, x, y, z);

void node_properties(py::handle self, py::handle d) {
    write(self, d, {{"x"_n}, {"y"_n}, {"z"_n}});
}

BRIVET_SLOTS(BeamInit, self, object_id, name, begin_node, end_node, cross_section, ez, lcs_rotation, layer);

void beam_properties(py::handle self, py::handle d) {
    write(self, d, {{"begin_node"_n, "_begin_node"_n, Out::Id},
                    {"end_node"_n, "_end_node"_n, Out::Id},
                    {"cross_section"_n, "_cross_section"_n, Out::Id},
                    {"ez"_n, "_ez"_n, Out::Raw, When::Set},
                    {"lcs_rotation"_n, {}, Out::Raw, When::Set},
                    {"layer"_n, "_layer"_n, Out::Id, When::Set}});
}

BRIVET_SLOTS(CrossLinkInit, self, object_id, name, beam_1, beam_2);

void cross_link_properties(py::handle self, py::handle d) {
    write(self, d, {{"beam_1"_n, {}, Out::Id}, {"beam_2"_n, {}, Out::Id}});
}

// ---------------------------------------------------------------- arbitrary profiles

BRIVET_SLOTS(SpanInit, self, length, type_of_css, cross_section_start, cross_section_end, alignment);

void span_serialize(py::handle self, py::handle d) {
    write(self, d, {{"length"_n},
                    {"type_of_css"_n, {}, Out::Value},
                    {"cross_section_start"_n, "_cross_section_start"_n, Out::Id},
                    {"cross_section_end"_n, "_cross_section_end"_n, Out::Id},
                    {"alignment"_n, {}, Out::Value}});
}

BRIVET_SLOTS(ArbitraryProfileInit, self, object_id, name, beam, c_def, cross_section, spans);

void profile_properties(py::handle self, py::handle d) {
    write(self, d, {{"beam"_n, "_beam"_n, Out::Id},
                    {"spans"_n, "_spans"_n},
                    {"c_def"_n, {}, Out::Value},
                    {"cross_section"_n, "_cross_section"_n, Out::Id}});
}

// ---------------------------------------------------------------- HingeOnBeam

BRIVET_SLOTS(HingeOnBeamInit, self, object_id, name, beam, position, freedom_ux, freedom_uy, freedom_uz, freedom_fix,
             freedom_fiy, freedom_fiz, stiffness_ux, stiffness_uy, stiffness_uz, stiffness_fix, stiffness_fiy,
             stiffness_fiz);

py::object hinge_init(const rt::Args& a) {
    using S = HingeOnBeamInit;
    init_object<S>(a);
    store(a[S::self], {{"_beam"_n, a[S::beam]}, {"position"_n, a[S::position]}});
    py::list freedom, stiffness;
    for (py::handle value : {a[S::freedom_ux], a[S::freedom_uy], a[S::freedom_uz], a[S::freedom_fix],
                             a[S::freedom_fiy], a[S::freedom_fiz]})
        rt::append(freedom, value);
    for (py::handle value : {a[S::stiffness_ux], a[S::stiffness_uy], a[S::stiffness_uz], a[S::stiffness_fix],
                             a[S::stiffness_fiy], a[S::stiffness_fiz]})
        rt::append(stiffness, value);
    store(a[S::self], {{"_freedom"_n, freedom}, {"_stiffness"_n, stiffness}});
    return py::none();
}

void hinge_properties(py::handle self, py::handle d) {
    write(self, d, {{"beam"_n, "_beam"_n, Out::Id}, {"position"_n, {}, Out::Value}});
    put(d, "freedom"_n, values_of(list_of(rt::getattr(self, "_freedom"_n))));
    write(self, d, {{"stiffness"_n, "_stiffness"_n, Out::List}});
}

const char* const kHingeDirections[] = {"ux", "uy", "uz", "fix", "fiy", "fiz"};

// A read-only property giving tuple(self.<attr>), one item a direction of a
// hinge.
void per_direction_reader(rt::ClassBody& c, const char* name, py::handle attr, py::handle annotation) {
    c.property(name, rt::slotted<SelfOnly>([attr](const rt::Args& a) {
                   return rt::steal(PySequence_Tuple(rt::getattr(a[SelfOnly::self], attr).ptr()));
               }),
               nullptr, "ux, uy, uz, fix, fiy, fiz")
        .returns(rt::borrow(annotation.ptr()));
}

}  // namespace

void define_members(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object cross_section = m.get("CrossSection");
    py::object none_ = py::none();

    py::object node = rt::def_class(m, "Node", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        using S = NodeInit;
        c.method("__init__",
                 {id_param(), name_param(), param("x", b.float_), param("y", b.float_), param("z", b.float_)},
                 keeping<S>({{"x"_n, S::x}, {"y"_n, S::y}, {"z"_n, S::z}}))
            .doc(factory("create_node").c_str());
        properties(c, node_properties);
    });

    py::object beam = rt::def_class(m, "Beam", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        using S = BeamInit;
        c.method("__init__",
                 {id_param(), name_param(), param("begin_node", node), param("end_node", node),
                  param("cross_section", cross_section), param("ez", b.float_, none_),
                  param("lcs_rotation", b.float_, none_), param("layer", m.get("Layer"), none_)},
                 keeping<S>({{"_begin_node"_n, S::begin_node},
                             {"_end_node"_n, S::end_node},
                             {"_cross_section"_n, S::cross_section},
                             {"_ez"_n, S::ez},
                             {"lcs_rotation"_n, S::lcs_rotation},
                             {"_layer"_n, S::layer}}))
            .doc(factory("create_beam").c_str());
        reader(c, "begin_node", "_begin_node"_n, node);
        reader(c, "end_node", "_end_node"_n, node);
        reader(c, "cross_section", "_cross_section"_n, cross_section);
        reader_or(c, "ez", "_ez"_n, held(py::float_(0.0)), b.float_);
        properties(c, beam_properties);
    });

    rt::def_class(m, "CrossLink", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        using S = CrossLinkInit;
        c.method("__init__", {id_param(), name_param(), param("beam_1", beam), param("beam_2", beam)},
                 keeping<S>({{"beam_1"_n, S::beam_1}, {"beam_2"_n, S::beam_2}}))
            .doc(factory("create_cross_link").c_str());
        properties(c, cross_link_properties);
    });

    py::object span = rt::def_class(m, "ArbitraryProfileSpan", {}, nullptr, [&](rt::ClassBody& c) {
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
        using S = SpanInit;
        c.method("__init__",
                 {param("length", b.float_), param("type_of_css", type_of_css),
                  param("cross_section_start", cross_section), param("cross_section_end", cross_section),
                  param("alignment", alignment)},
                 keeping<S, no_base<S>>({{"length"_n, S::length},
                                         {"type_of_css"_n, S::type_of_css},
                                         {"_cross_section_start"_n, S::cross_section_start},
                                         {"_cross_section_end"_n, S::cross_section_end},
                                         {"alignment"_n, S::alignment}}))
            .doc(factory("create_arbitrary_profile_span").c_str());
        reader(c, "cross_section_start", "_cross_section_start"_n, cross_section);
        reader(c, "cross_section_end", "_cross_section_end"_n, cross_section);
        serializer(c, span_serialize, b.dict);
    });

    rt::def_class(m, "ArbitraryProfile", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object c_def = enumeration(c, "CDef", {{"ABSOLUTE", 0, "absolute"}, {"RELATIVE", 1, "relative"}});
        py::object spans = rt::subscript(t.List, {span});
        using S = ArbitraryProfileInit;
        c.method("__init__",
                 {id_param(), name_param(), param("beam", beam), param("c_def", c_def),
                  param("cross_section", cross_section), param("spans", spans)},
                 keeping<S>({{"_beam"_n, S::beam},
                             {"c_def"_n, S::c_def},
                             {"_cross_section"_n, S::cross_section},
                             {"_spans"_n, S::spans}}))
            .doc(factory("create_arbitrary_profile").c_str());
        reader(c, "beam", "_beam"_n, beam);
        reader(c, "cross_section", "_cross_section"_n, cross_section);
        list_reader(c, "spans", "_spans"_n, spans);
        properties(c, profile_properties);
    });

    rt::def_class(m, "HingeOnBeam", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object position = enumeration(c, "Position", {{"BEGIN", 0}, {"END", 1}, {"BOTH", 2}});
        py::object freedom = freedom_enum(c);
        py::object free = rt::getattr(freedom, "FREE"_n);
        rt::Params params{id_param(), name_param(), param("beam", beam), param("position", position)};
        for (const char* d : kHingeDirections)
            params.push_back(param(("freedom_" + std::string(d)).c_str(), freedom, free));
        for (const char* d : kHingeDirections)
            params.push_back(param(("stiffness_" + std::string(d)).c_str(), b.float_, py::float_(0.0)));
        c.method("__init__", std::move(params), rt::slotted<HingeOnBeamInit>(hinge_init))
            .doc(factory("create_hinge_on_beam", true).c_str());
        reader(c, "beam", "_beam"_n, beam);
        py::object named = text("HingeOnBeam.Freedom");
        per_direction_reader(c, "freedom", "_freedom"_n,
                             rt::subscript(t.Tuple, {named, named, named, named, named, named}));
        per_direction_reader(c, "stiffness", "_stiffness"_n,
                             rt::subscript(t.Tuple, {b.float_, b.float_, b.float_, b.float_, b.float_, b.float_}));
        properties(c, hinge_properties);
    });
}

}  // namespace brivet::scia
