// The line skeleton of a model: nodes, beams, cross-links, arbitrary
// profiles with their spans, and hinges on beams.
#include "definitions.hpp"

namespace brivet::scia {

namespace {

// ---------------------------------------------------------------- Node, Beam, CrossLink

BRIVET_SLOTS(NodeInit, self, object_id, name, x, y, z);

// Node's serialized form is its three coordinates, read from the attributes x, y and z that
// __init__ keeps under the same names.
void node_properties(py::handle self, py::handle d) {
    write(self, d, {{"x"_n}, {"y"_n}, {"z"_n}});
}

// The slot order follows the __init__ parameters below (id, name, then the beam's own arguments),
// and the keeping map refers to the arguments by these slot names.
BRIVET_SLOTS(BeamInit, self, object_id, name, begin_node, end_node, cross_section, ez, lcs_rotation, layer);

// Each entry gives the output key, the attribute it is read from, and the output kind. An empty
// attribute means the attribute with the key's name, as with lcs_rotation, which __init__ keeps
// unprefixed. The three entries marked When::Set are the arguments that default to None. The
// nodes, cross-section and layer are other model objects and use Out::Id.
void beam_properties(py::handle self, py::handle d) {
    write(self, d, {{"begin_node"_n, "_begin_node"_n, Out::Id},
                    {"end_node"_n, "_end_node"_n, Out::Id},
                    {"cross_section"_n, "_cross_section"_n, Out::Id},
                    {"ez"_n, "_ez"_n, Out::Raw, When::Set},
                    {"lcs_rotation"_n, {}, Out::Raw, When::Set},
                    {"layer"_n, "_layer"_n, Out::Id, When::Set}});
}

BRIVET_SLOTS(CrossLinkInit, self, object_id, name, beam_1, beam_2);

// Both beams are kept unprefixed by __init__, so neither entry needs an attribute name. The class
// gives them no typed readers, unlike Beam's nodes.
void cross_link_properties(py::handle self, py::handle d) {
    write(self, d, {{"beam_1"_n, {}, Out::Id}, {"beam_2"_n, {}, Out::Id}});
}

// ---------------------------------------------------------------- arbitrary profiles

BRIVET_SLOTS(SpanInit, self, length, type_of_css, cross_section_start, cross_section_end, alignment);

// A span has no id or name and is not a SciaObject, so it is written through a serializer rather
// than properties. Its two enums use Out::Value and its two cross-sections are written as Out::Id
// references.
void span_serialize(py::handle self, py::handle d) {
    write(self, d, {{"length"_n},
                    {"type_of_css"_n, {}, Out::Value},
                    {"cross_section_start"_n, "_cross_section_start"_n, Out::Id},
                    {"cross_section_end"_n, "_cross_section_end"_n, Out::Id},
                    {"alignment"_n, {}, Out::Value}});
}

BRIVET_SLOTS(ArbitraryProfileInit, self, object_id, name, beam, c_def, cross_section, spans);

// spans is read from _spans with the default output kind, not Out::Id, because it is a list of
// ArbitraryProfileSpan objects that have their own serializer.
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

// This __init__ is written out by hand because the twelve per-direction arguments are not kept one
// attribute each but gathered into two lists. Example: with only beam, position and freedom_uz=f
// given, _freedom becomes [FREE, FREE, f, FREE, FREE, FREE] and _stiffness becomes six 0.0 values.
py::object hinge_init(rt::Slots<HingeOnBeamInit> a) {
    init_object(a);
    store(a.self(),
          {{"_beam"_n, a[HingeOnBeamInit::beam]}, {"position"_n, a[HingeOnBeamInit::position]}});
    // Both loops list the arguments in the kHingeDirections order, ux to fiz. That is also the
    // order in which define_members adds the parameters and the order the readers document, so
    // changing one order alone would attach values to the wrong directions.
    py::list freedom, stiffness;
    for (py::handle value :
         {a[HingeOnBeamInit::freedom_ux], a[HingeOnBeamInit::freedom_uy], a[HingeOnBeamInit::freedom_uz],
          a[HingeOnBeamInit::freedom_fix], a[HingeOnBeamInit::freedom_fiy], a[HingeOnBeamInit::freedom_fiz]})
        rt::append(freedom, value);
    for (py::handle value :
         {a[HingeOnBeamInit::stiffness_ux], a[HingeOnBeamInit::stiffness_uy], a[HingeOnBeamInit::stiffness_uz],
          a[HingeOnBeamInit::stiffness_fix], a[HingeOnBeamInit::stiffness_fiy], a[HingeOnBeamInit::stiffness_fiz]})
        rt::append(stiffness, value);
    store(a.self(), {{"_freedom"_n, freedom}, {"_stiffness"_n, stiffness}});
    return py::none();
}

// The two lists are written by different routes. The freedom items are Freedom enum members and
// pass through values_of, while the stiffness items are floats and are written whole with
// Out::List.
void hinge_properties(py::handle self, py::handle d) {
    write(self, d, {{"beam"_n, "_beam"_n, Out::Id}, {"position"_n, {}, Out::Value}});
    put(d, "freedom"_n, values_of(list_of(rt::getattr(self, "_freedom"_n))));
    write(self, d, {{"stiffness"_n, "_stiffness"_n, Out::List}});
}

// The parameter names freedom_<d> and stiffness_<d> are built from this table. It must stay
// aligned with the HingeOnBeamInit slot list and with the two loops in hinge_init, which name
// their slots explicitly.
const char* const kHingeDirections[] = {"ux", "uy", "uz", "fix", "fiy", "fiz"};

// A read-only property giving tuple(self.<attr>), one item a direction of a
// hinge.
void per_direction_reader(rt::ClassBody& c, const char* name, py::handle attr, py::handle annotation) {
    // The getter builds a new tuple from the stored list on every read, and the property has no
    // setter. So _freedom and _stiffness cannot be changed through it.
    c.property(name, [attr](rt::Self a) {
                   return rt::steal(PySequence_Tuple(rt::getattr(a.self(), attr).ptr()));
               },
               nullptr, "ux, uy, uz, fix, fiy, fiz")
        .returns(rt::borrow(annotation.ptr()));
}

}  // namespace

// Each class must exist before any annotation uses it. Node comes before Beam, Beam before
// CrossLink, ArbitraryProfile and HingeOnBeam, and ArbitraryProfileSpan before ArbitraryProfile,
// whose spans are List[ArbitraryProfileSpan].
void define_members(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object cross_section = m.get("CrossSection");
    py::object none_ = py::none();

    py::object node = rt::def_class(m, "Node", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("x", b.float_), param("y", b.float_), param("z", b.float_)},
                 keeping<init_object<NodeInit>>({{"x"_n, NodeInit::x}, {"y"_n, NodeInit::y}, {"z"_n, NodeInit::z}}))
            .doc(factory("create_node").c_str());
        properties(c, node_properties);
    });

    py::object beam = rt::def_class(m, "Beam", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        // ez is kept as _ez so that the ez reader can supply a fallback, while lcs_rotation is
        // kept public exactly as given.
        c.method("__init__",
                 {id_param(), name_param(), param("begin_node", node), param("end_node", node),
                  param("cross_section", cross_section), param("ez", b.float_, none_),
                  param("lcs_rotation", b.float_, none_), param("layer", m.get("Layer"), none_)},
                 keeping<init_object<BeamInit>>({{"_begin_node"_n, BeamInit::begin_node},
                             {"_end_node"_n, BeamInit::end_node},
                             {"_cross_section"_n, BeamInit::cross_section},
                             {"_ez"_n, BeamInit::ez},
                             {"lcs_rotation"_n, BeamInit::lcs_rotation},
                             {"_layer"_n, BeamInit::layer}}))
            .doc(factory("create_beam").c_str());
        reader(c, "begin_node", "_begin_node"_n, node);
        reader(c, "end_node", "_end_node"_n, node);
        reader(c, "cross_section", "_cross_section"_n, cross_section);
        // The ez property falls back to 0.0, but beam_properties reads _ez directly, so the
        // serialized form does not go through this fallback.
        reader_or(c, "ez", "_ez"_n, held(py::float_(0.0)), b.float_);
        properties(c, beam_properties);
    });

    rt::def_class(m, "CrossLink", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {id_param(), name_param(), param("beam_1", beam), param("beam_2", beam)},
                 keeping<init_object<CrossLinkInit>>(
                     {{"beam_1"_n, CrossLinkInit::beam_1}, {"beam_2"_n, CrossLinkInit::beam_2}}))
            .doc(factory("create_cross_link").c_str());
        properties(c, cross_link_properties);
    });

    // The empty base list and no_base mean that spans take no id or name, unlike every other class
    // in this file.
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
        c.method("__init__",
                 {param("length", b.float_), param("type_of_css", type_of_css),
                  param("cross_section_start", cross_section), param("cross_section_end", cross_section),
                  param("alignment", alignment)},
                 keeping<no_base<SpanInit>>({{"length"_n, SpanInit::length},
                                         {"type_of_css"_n, SpanInit::type_of_css},
                                         {"_cross_section_start"_n, SpanInit::cross_section_start},
                                         {"_cross_section_end"_n, SpanInit::cross_section_end},
                                         {"alignment"_n, SpanInit::alignment}}))
            .doc(factory("create_arbitrary_profile_span").c_str());
        reader(c, "cross_section_start", "_cross_section_start"_n, cross_section);
        reader(c, "cross_section_end", "_cross_section_end"_n, cross_section);
        serializer(c, span_serialize, b.dict);
    });

    rt::def_class(m, "ArbitraryProfile", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object c_def = enumeration(c, "CDef", {{"ABSOLUTE", 0, "absolute"}, {"RELATIVE", 1, "relative"}});
        // spans is annotated as List[ArbitraryProfileSpan] and is exposed through list_reader.
        py::object spans = rt::subscript(t.List, {span});
        c.method("__init__",
                 {id_param(), name_param(), param("beam", beam), param("c_def", c_def),
                  param("cross_section", cross_section), param("spans", spans)},
                 keeping<init_object<ArbitraryProfileInit>>({{"_beam"_n, ArbitraryProfileInit::beam},
                             {"c_def"_n, ArbitraryProfileInit::c_def},
                             {"_cross_section"_n, ArbitraryProfileInit::cross_section},
                             {"_spans"_n, ArbitraryProfileInit::spans}}))
            .doc(factory("create_arbitrary_profile").c_str());
        reader(c, "beam", "_beam"_n, beam);
        reader(c, "cross_section", "_cross_section"_n, cross_section);
        list_reader(c, "spans", "_spans"_n, spans);
        properties(c, profile_properties);
    });

    rt::def_class(m, "HingeOnBeam", {scia_object}, nullptr, [&](rt::ClassBody& c) {
        py::object position = enumeration(c, "Position", {{"BEGIN", 0}, {"END", 1}, {"BOTH", 2}});
        py::object freedom = freedom_enum(c);
        // Each freedom_<d> argument defaults to Freedom.FREE and each stiffness_<d> argument
        // defaults to 0.0. A hinge given only beam and position is therefore free in all six
        // directions.
        py::object free = rt::getattr(freedom, "FREE"_n);
        rt::Params params{id_param(), name_param(), param("beam", beam), param("position", position)};
        for (const char* d : kHingeDirections)
            params.push_back(param(("freedom_" + std::string(d)).c_str(), freedom, free));
        for (const char* d : kHingeDirections)
            params.push_back(param(("stiffness_" + std::string(d)).c_str(), b.float_, py::float_(0.0)));
        c.method("__init__", std::move(params), hinge_init)
            .doc(factory("create_hinge_on_beam", true).c_str());
        reader(c, "beam", "_beam"_n, beam);
        // The tuple annotation names the nested Freedom enum as text by its qualified name.
        py::object named = text("HingeOnBeam.Freedom");
        per_direction_reader(c, "freedom", "_freedom"_n,
                             rt::subscript(t.Tuple, {named, named, named, named, named, named}));
        per_direction_reader(c, "stiffness", "_stiffness"_n,
                             rt::subscript(t.Tuple, {b.float_, b.float_, b.float_, b.float_, b.float_, b.float_}));
        properties(c, hinge_properties);
    });
}

}  // namespace brivet::scia
