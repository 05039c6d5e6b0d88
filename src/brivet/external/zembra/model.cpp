// The result requests, the calculation and the Model that owns every
// interface and writes the model dictionary.
#include "zembra.hpp"

namespace brivet::zembra {

namespace {

// ------------------------------------------------------------ result requests

BRIVET_SLOTS(ResultInterfaceInit, self, nodes, node_supports, lines, sections);

// Stores the four interfaces as given and starts two empty instruction lists from
// refs().instruction_list. Each request writes into one of these lists or into the sections
// interface, and serialize_results reads them back, so a new ResultInterface starts with no
// requests.
py::object result_interface_init(rt::Slots<ResultInterfaceInit> a) {
    py::handle self = a.self();
    // Shared by nodal_support_forces and line_forces, whose kRequests rows both name
    // _force_instructions; only nodal_displacements writes the other list.
    py::object forces = rt::call(refs().instruction_list);
    py::object displacements = rt::call(refs().instruction_list);
    rt::setattr(self, "_nodes"_n, a[ResultInterfaceInit::nodes]);
    rt::setattr(self, "_node_supports"_n, a[ResultInterfaceInit::node_supports]);
    rt::setattr(self, "_lines"_n, a[ResultInterfaceInit::lines]);
    rt::setattr(self, "_sections"_n, a[ResultInterfaceInit::sections]);
    rt::setattr(self, "_force_instructions"_n, forces);
    rt::setattr(self, "_displacement_instructions"_n, displacements);
    return py::none();
}

// A request of results per object: the method, its parameter of objects, its
// list, its two instruction names, the key of the object's id and its
// documentation; None selects the objects of the interface under `everything`,
// taken at the time of the call.
struct Request {
    // Name of the Python method that this row defines on ResultInterface.
    const char* method;
    // Name of that method's first parameter, which takes the selected objects or None.
    const char* objects;
    // Attribute of the ResultInterface holding the instruction list that this request adds to.
    const char* list;
    // Instruction name used when by_load_case is truthy; the next field is used otherwise.
    const char* by_load_case;
    const char* by_load_combination;
    // Record key under which each selected object's id is written.
    const char* key;
    // Attribute whose contents become the selection when None is passed; nullptr makes request
    // fall back to the members of _lines instead.
    const char* everything;
    const char* doc;
};

// define_model reads these rows by index alongside its kinds array, so the order must stay node,
// node support, member to keep each parameter's List annotation right.
const Request kRequests[] = {
    {"nodal_displacements", "nodes", "_displacement_instructions", "NodalDisplacementByLoadCaseId",
     "NodalDisplacementByLoadCombinationId", "NodeId", "_nodes",
     "Request the displacements of nodes.\n\n"
     ":param nodes: the nodes (default: None, all nodes).\n"
     ":param by_load_case: True for the results on all load cases, False on all load combinations."},
    {"nodal_support_forces", "node_supports", "_force_instructions", "NodalSupportForceByLoadCaseId",
     "NodalSupportForceByLoadCombinationId", "NodalSupportId", "_node_supports",
     "Request the forces of node supports.\n\n"
     ":param node_supports: the node supports (default: None, all node supports).\n"
     ":param by_load_case: True for the results on all load cases, False on all load combinations."},
    {"line_forces", "members", "_force_instructions", "LineForcesByLoadCaseId", "LineForcesByLoadCombinationId",
     "LineId", nullptr,
     "Request the line forces of members.\n\n"
     ":param members: the members (default: None, all members).\n"
     ":param by_load_case: True for the results on all load cases, False on all load combinations."},
};

// One instruction per selected object; None selects all objects of the kind
// (all members for line forces).
py::object request(py::handle self, py::handle objects, py::handle by_load_case, const Request& r) {
    // Chosen once per call: a given sequence is used as it stands, while None lists the
    // interface's objects as they are now, so objects created after the call are not included.
    py::object selection;
    if (!objects.is_none())
        selection = py::reinterpret_borrow<py::object>(objects);
    else if (r.everything)
        selection = rt::steal(PySequence_List(rt::getattr(self, r.everything).ptr()));
    else
        selection = members_of(rt::getattr(self, "_lines"_n));
    // For example, nodal_displacements([node_2]) with the default by_load_case=True adds one
    // NodalDisplacementByLoadCaseId instruction holding NodeId set to the id of node_2;
    // by_load_case=False would add one NodalDisplacementByLoadCombinationId instead.
    py::handle name = rt::truthy(by_load_case) ? rt::interned(r.by_load_case) : rt::interned(r.by_load_combination);
    py::handle key = rt::interned(r.key);
    py::object instructions = rt::getattr(self, r.list);
    // An empty selection adds nothing, and asking for the same objects twice adds their
    // instructions twice, since nothing here checks for repeats.
    rt::for_each(selection,
                 [&](py::handle object) { add_function(instructions, name, record({{key, id_of(object)}})); });
    return py::none();
}

// One instruction per section and load combination, grouped by load combination.
py::object section_request(py::handle self, py::handle given_sections, py::handle cases, py::handle chain_index,
                           py::handle name) {
    // Section requests go to the sections interface's own instruction list, not to the result
    // lists, and reach the output through its _serialize under Sections.
    py::object sections = rt::getattr(self, "_sections"_n);
    // None takes a list of all sections existing at the time of the call.
    py::object selection = given_sections.is_none() ? rt::steal(PySequence_List(sections.ptr()))
                                                    : py::reinterpret_borrow<py::object>(given_sections);
    py::object instructions = instructions_of(sections);
    // These two fields are the same constants in every record this function writes.
    py::object one = py::int_(1), zero = py::int_(0);
    // Combinations form the outer loop, so records are grouped by combination: 2 combinations and
    // 3 sections give 6 records, the first 3 for the first combination. An empty cases list adds
    // nothing even when sections are given.
    rt::for_each(cases, [&](py::handle combination) {
        rt::for_each(selection, [&](py::handle section) {
            // Index is the section's id, and ChainIndex is passed through unchanged from the
            // caller.
            py::object index = id_of(section);
            py::object combination_id = id_of(combination);
            add_function(instructions, name,
                         record({{"Index"_n, index},
                                 {"ChainIndex"_n, chain_index},
                                 {"LoadCombinationId"_n, combination_id},
                                 {"LoadLevelOrModeShapeOrTimeStep"_n, one},
                                 {"AnalysisType"_n, zero}}));
        });
    });
    return py::none();
}

// Reads the two result lists and the sections interface at call time, so requests made after one
// serialisation appear in the next.
py::object serialize_results(rt::Self a) {
    py::handle self = a.self();
    py::object forces = serialize_instructions(rt::getattr(self, "_force_instructions"_n));
    py::object displacements = serialize_instructions(rt::getattr(self, "_displacement_instructions"_n));
    py::object sections = rt::call_method(rt::getattr(self, "_sections"_n), "_serialize"_n);
    return record({{"Forces"_n, forces}, {"Displacements"_n, displacements}, {"Sections"_n, sections}});
}

// ------------------------------------------------------------ calculation and model

py::object linear_analysis() {
    // Shared by create_linear_analysis and serialize_model, so an analysis asked for explicitly
    // and the one added on serialisation carry the same record.
    return record({{"UserInteraction"_n, py::int_(1)}});  // _Calculation.UserInteraction.AUTO_CORRECT
}

// The interfaces of the model in the order the constructor makes them, with
// their keys in the model dictionary (none for sections and results).
struct Part {
    // Attribute on the Model that holds the interface.
    const char* attribute;
    // Public read-only property name; nullptr for the calculation, which can then be reached only
    // through _calculations.
    const char* property;
    // Class name looked up in the module when define_model builds its classes vector.
    const char* cls;
    // Key in the model dictionary; nullptr keeps the interface out of it.
    const char* key;
    const char* doc;
};
// The order matters. model_init builds the interfaces in this order, so _lines (index 4) exists
// before node supports (index 6), and _nodes, _node_supports, _lines and _sections all exist
// before results (index 13). Moving a row means updating kNodeSupports, kCalculations and
// kResults.
const Part kParts[] = {
    {"_references", "references", "ReferenceInterface", "References",
     "Interface for creating reference points, vectors, axes, planes and angles."},
    {"_materials", "materials", "MaterialInterface", "Materials", "Interface for creating materials."},
    {"_nodes", "nodes", "NodeInterface", "Nodes", "Interface for creating nodes."},
    {"_cross_sections", "cross_sections", "CrossSectionInterface", "CrossSections",
     "Interface for creating cross-sections."},
    {"_lines", "lines", "LineInterface", "Lines", "Interface for creating lines, beams, etc."},
    {"_domains", "domains", "DomainInterface", "Domains", "Interface for creating domains."},
    {"_node_supports", "node_supports", "NodeSupportInterface", "NodesSupports", "Interface for creating node supports."},
    {"_line_supports", "line_supports", "LineSupportInterface", "LineSupports", "Interface for creating line supports."},
    {"_load_cases", "load_cases", "LoadCaseInterface", "LoadCases", "Interface for creating load cases."},
    {"_loads", "loads", "LoadInterface", "Loads", "Interface for creating loads."},
    {"_load_combinations", "load_combinations", "LoadCombinationInterface", "LoadCombinations",
     "Interface for creating load combinations."},
    {"_calculations", nullptr, "_CalculationInterface", "Calculation", nullptr},
    {"_sections", "sections", "SectionInterface", nullptr,
     "Interface for creating sections, on which results can be obtained."},
    {"_results", "results", "ResultInterface", nullptr,
     "Interface for requesting results from the worker (only requested results will be returned)."},
};
// Positions in kParts of the interfaces made from other interfaces, and of the calculation.
constexpr std::size_t kNodeSupports = 6, kCalculations = 11, kResults = 13;

const char* const kModelDoc =
    "The model that is the input of :class:`ZembraAnalysis`.\n\n"
    "Objects are created, and modified, only through the methods of their interface, reached through the\n"
    "properties of the model (references, materials, nodes, cross_sections, lines, domains, node_supports,\n"
    "line_supports, load_cases, loads, load_combinations, sections, results). Every interface except `results`\n"
    "is a container of the objects made through it: it can be converted to a list, indexed and sliced by\n"
    "position in creation order (index 1 is the second object, whose id is 2), iterated, measured with len()\n"
    "and tested with `in`.\n\n"
    "Example::\n\n"
    "    model = Model()\n"
    "    material = model.materials.add_from_catalog('C12/15', Material.DesignCode.EURO_CODE)\n"
    "    cross_section = model.cross_sections.create_rectangular(0.01, 0.01)\n"
    "    node_1 = model.nodes.create(0, 0, 0)\n"
    "    node_2 = model.nodes.create(1, 0, 0)\n"
    "    beam = model.lines.create(node_1, node_2).define_as_beam(material, cross_section)\n"
    "    model.node_supports.create_relative_to_member(node_1, stiffness_x=1e10, stiffness_y=1e10,\n"
    "                                                  stiffness_z=1e10, stiffness_xx=1e10,\n"
    "                                                  stiffness_yy=1e10, stiffness_zz=1e10)\n"
    "    load_case = model.load_cases.create()\n"
    "    model.loads.create_beam_self_weight(load_case, beam)\n"
    "    model.results.nodal_displacements([node_2])\n\n"
    "    analysis = ZembraAnalysis(model)\n"
    "    analysis.execute(timeout=60)\n"
    "    results = analysis.get_results()";

// classes[i] is the class of kParts[i], because define_model fills the vector from kParts in the
// same order. Every interface is made with no arguments except the two that read others.
py::object model_init(py::handle self, const std::vector<py::object>& classes) {
    for (std::size_t i = 0; i < std::size(kParts); ++i) {
        py::object interface;
        if (i == kNodeSupports) {  // node supports read the model's lines
            // The node support interface receives the same LineInterface object that the model
            // holds, fetched by getattr rather than made anew.
            interface = rt::call(classes[i], {rt::getattr(self, "_lines")});
        } else if (i == kResults) {  // results read nodes, node supports, lines and sections
            interface = rt::call(classes[i], {rt::getattr(self, "_nodes"), rt::getattr(self, "_node_supports"),
                                              rt::getattr(self, "_lines"), rt::getattr(self, "_sections")});
        } else {
            interface = rt::call(classes[i]);
        }
        rt::setattr(self, kParts[i].attribute, interface);
    }
    return py::none();
}

// The model dictionary. The calculation is written from a copy of its
// instructions with one linear analysis added, so serialising leaves the
// model as it was and every serialisation asks for one analysis.
py::object serialize_model(rt::Self a) {
    // Only rows with a key are written, so the dictionary gets twelve entries and leaves out
    // sections and results; each value is that interface's _serialize output.
    py::handle self = a.self();
    py::object result = rt::steal(PyDict_New());
    for (std::size_t i = 0; i < std::size(kParts); ++i) {
        const Part& part = kParts[i];
        if (!part.key) continue;
        py::object value = rt::call_method(rt::getattr(self, part.attribute), "_serialize"_n);
        // PySequence_List makes new lists, so appending the extra analysis changes only the copy.
        // If create_linear_analysis was called once, the output has two LinearAnalysis entries
        // while the stored instructions still have one.
        if (i == kCalculations) {
            py::object functions = rt::steal(PySequence_List(rt::item(value, "Functions").ptr()));
            py::object properties = rt::steal(PySequence_List(rt::item(value, "Properties").ptr()));
            // The added entry is a (name, record) pair.
            py::object instruction = rt::steal(PyTuple_Pack(2, "LinearAnalysis"_n.ptr(), linear_analysis().ptr()));
            rt::append(functions, instruction);
            value = record({{"Functions"_n, functions}, {"Properties"_n, properties}});
        }
        // A failed insert leaves a Python error set, which throw_current raises as an exception.
        if (PyDict_SetItemString(result.ptr(), part.key, value.ptr()) < 0) rt::throw_current();
    }
    return result;
}

}  // namespace

// ResultInterface and _CalculationInterface are defined before Model because the classes vector is
// filled with m.get for every kParts row, so all fourteen classes must already be in the module at
// that point.
void define_model(rt::Module& m) {
    const rt::Builtins& types = rt::builtins();
    Refs& r = refs();
    py::object none = py::none();
    py::object true_ = py::bool_(true);
    py::object list = m.get("List");

    rt::def_class(m, "ResultInterface", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("nodes").annot(m.get("NodeInterface")),
                  rt::arg("node_supports").annot(m.get("NodeSupportInterface")),
                  rt::arg("lines").annot(m.get("LineInterface")), rt::arg("sections").annot(m.get("SectionInterface"))},
                 result_interface_init)
            .returns(py::none());
        // Element types of the List annotations, indexed the same way as kRequests.
        const py::object kinds[] = {held(r.node), held(r.node_support), held(r.member)};  // as kRequests
        for (std::size_t i = 0; i < std::size(kRequests); ++i) {
            // Points into the static table, so the row captured by the lambda stays valid for
            // every later call.
            const Request* made = &kRequests[i];
            // In the handler, a[0] is self, a[1] the objects or None and a[2] the keyword-only
            // by_load_case, which defaults to True.
            c.method(made->method,
                     {rt::arg(made->objects, none).annot(rt::subscript(list, {kinds[i]})),
                      rt::kwonly("by_load_case", true_).annot(types.bool_)},
                     [made](const rt::Args& a) { return request(a[0], a[1], a[2], *made); })
                .doc(made->doc)
                .returns(py::none());
        }
        // Shared by both section methods: a[1] is sections, a[2] cases and a[3] chain_index, which
        // defaults to 1.
        rt::Params section_params{rt::arg("sections").annot(rt::subscript(list, {held(r.section)})),
                                  rt::arg("cases").annot(rt::subscript(list, {held(r.load_combination)})),
                                  rt::arg("chain_index", py::int_(1)).annot(types.int_)};
        const char* const section_doc =
            ":param sections: the sections (None: all sections).\n"
            ":param cases: the load combinations.\n"
            ":param chain_index: index of the segment chain (default: 1).";
        // The two section methods differ only in the instruction name they pass on.
        c.method("section_surface_forces", section_params,
                 [](const rt::Args& a) {
                     return section_request(a[0], a[1], a[2], a[3],
                                            "GetSegmentChainSurfaceForcesByLoadCombinationId"_n);
                 })
            .doc((std::string("Request the surface forces of a section chain for load combinations.\n\n") + section_doc)
                     .c_str())
            .returns(py::none());
        c.method("section_surface_stresses", section_params,
                 [](const rt::Args& a) {
                     return section_request(a[0], a[1], a[2], a[3],
                                            "GetSegmentChainSurfaceStressesByLoadCombinationId"_n);
                 })
            .doc((std::string("Request the surface stresses of a section chain for load combinations.\n\n") +
                  section_doc)
                     .c_str())
            .returns(py::none());
        c.method("_serialize", {}, serialize_results).returns(types.dict);
    });

    // Holds the calculation's own instruction list; each create_linear_analysis call adds one
    // LinearAnalysis entry, and serialize_model adds one more to its copy.
    rt::def_class(m, "_CalculationInterface", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {}, [](const rt::Args& a) {
             rt::setattr(a[0], "instructions"_n, rt::call(refs().instruction_list));
             return py::none();
         }).returns(py::none());
        c.method("create_linear_analysis", {}, [](const rt::Args& a) {
             add_function(rt::getattr(a[0], "instructions"_n), "LinearAnalysis"_n, linear_analysis());
             return py::none();
         }).returns(py::none());
        c.method("_serialize", {}, [](const rt::Args& a) {
             return serialize_instructions(rt::getattr(a[0], "instructions"_n));
         }).returns(types.dict);
    });

    std::vector<py::object> classes;
    for (const Part& part : kParts) classes.push_back(m.get(part.cls));
    rt::def_class(m, "Model", {}, nullptr, [&](rt::ClassBody& c) {
        // classes is captured by value, so the lambda keeps its own vector after define_model
        // returns.
        c.method("__init__", {}, [classes](const rt::Args& a) { return model_init(a[0], classes); })
            .doc(kModelDoc)
            .returns(py::none());
        // Only rows with a property name get a property, which leaves the calculation without one;
        // each property's return annotation is the class of its row.
        for (std::size_t i = 0; i < std::size(kParts); ++i) {
            const Part& part = kParts[i];
            if (part.property)
                c.property(part.property, getter_of(part.attribute), nullptr, part.doc).returns(classes[i]);
        }
        c.method("_serialize", {}, serialize_model).returns(types.dict);
    });
}

}  // namespace brivet::zembra
