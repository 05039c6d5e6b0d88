// The readers of the result XML: RcsOutputFileParser walks a byte stream one
// check section at a time; OutputFileParser holds the whole document.
#include "xml_tree.hpp"

namespace brivet::ferrolo {

namespace {

// Provides the two readers of the result XML. RcsOutputFileParser keeps the byte stream and the
// position it had at construction. Its section_results walks the stream, and section_result scans
// that walk for an id, then seeks the stream back through _reset_file. OutputFileParser reads the
// whole text with getvalue and parses it into _root. It finds sections by scanning the root's
// direct children, and its generated *_results methods wrap the found element in an
// RcsOutputFileParser.SectionResult and call that class's check method. kStreamingDoc is the class
// docstring of the streaming reader.
const char* const kStreamingDoc =
    "Reads the result XML of IDEA StatiCa RCS one check section at a time, so that large files need not be held\n"
    "in memory whole.\n\n"
    "The following results can be extracted per extreme of a section:\n\n"
    "- capacity\n"
    "- shear\n"
    "- torsion (new in v13.4.0)\n"
    "- interaction (new in v13.4.0)\n"
    "- crack_width\n"
    "- detailing\n"
    "- stress_limitation\n"
    "- fatigue\n\n"
    "Example, with the output file of the analysis as a File::\n\n"
    "    output_file = analysis.get_output_file(as_file=True)\n"
    "    with output_file.open_binary() as result_xml:\n"
    "        parser = RcsOutputFileParser(result_xml)\n"
    "        for section in parser.section_results():\n"
    "            capacity = section.capacity()\n\n"
    "Example, with the output file as the default BytesIO::\n\n"
    "    parser = RcsOutputFileParser(analysis.get_output_file())\n"
    "    section = parser.section_result(2)\n"
    "    shear = section.shear()\n\n"
    "Read the results of a section before taking the next one from section_results(): the walk clears the\n"
    "section it leaves.";

// Docstring of OutputFileParser.__init__.
const char* const kWholeInitDoc =
    "Reads the result XML of IDEA StatiCa RCS as one document held in memory.\n\n"
    "Example::\n\n"
    "    parser = OutputFileParser(analysis.get_output_file())\n"
    "    for section_id in parser.section_ids:\n"
    "        capacity = parser.capacity_results(section_id)\n"
    "    raw = parser.raw_results()  # all results, also those without a method of their own\n\n"
    "For very large result files use :class:`RcsOutputFileParser`, which reads one section at a time.\n\n"
    ":param xml_file: The result XML (text or bytes, e.g. the BytesIO of "
    ":meth:`FerroloAnalysis.get_output_file`).\n\n"
    ":raises ParsingError: if the file is not valid XML.";

// Raises ParsingError with the id inserted through %S, i.e. its str(). Being noreturn, it can end
// functions that must otherwise return an object.
[[noreturn]] void no_section(const rt::Args& a, py::handle id) {
    rt::raise(a.global("ParsingError"),
              rt::format_text("section with id '%S' is not available in the result file.", id.ptr()));
}

// ---------------------------------------------------------------- streaming

// __init__ of both readers.
BRIVET_SLOTS(ReaderInit, self, xml_file);

// Records the stream's current position rather than assuming 0, so a stream handed over mid-file
// is read, and later reset, from that point on.
py::object streaming_init(rt::Slots<ReaderInit> a) {
    rt::setattr(a.self(), "_file", a[ReaderInit::xml_file]);
    rt::setattr(a.self(), "_pos", rt::call_method(a[ReaderInit::xml_file], "tell"));
    return py::none();
}

BRIVET_SLOTS(SectionResult, self, id__);

// Scans the sections in file order and returns the first one whose id_ equals the argument. If no
// section matches, it raises ParsingError through no_section.
py::object section_result(rt::Slots<SectionResult> a) {
    py::handle self = a.self(), id = a[SectionResult::id__];
    py::object sections = rt::call_method(self, "section_results");
    // Iterates the sequence that section_results returns, so any override of section_results is
    // honoured.
    py::object iterator = rt::steal(PyObject_GetIter(sections.ptr()));
    py::object section;
    while (rt::next(iterator, section)) {
        if (rt::equal(rt::getattr(section, "id_"), id)) {
            // Iteration stops at the match, so the walk never moves on past it. Seeking back to
            // the saved position lets a later section_results() start again from the beginning.
            rt::call_method(self, "_reset_file");
            return section;
        }
    }
    no_section(a, id);
}

// Seeks the stored stream to the position captured in __init__; later calls to section_results or
// section_result depend on this.
py::object reset_file(rt::Self a) {
    py::object file = rt::getattr(a.self(), "_file");
    rt::call_method(file, "seek", {rt::getattr(a.self(), "_pos")});
    return py::none();
}

// ---------------------------------------------------------------- whole document

py::object whole_init(rt::Slots<ReaderInit> a) {
    // Requires an object with getvalue(), such as StringIO or BytesIO, rather than any readable
    // file.
    py::object document = rt::call_method(a[ReaderInit::xml_file], "getvalue");
    py::object root;
    try {
        // An xml::Error from parsing becomes ParsingError, raised with the converted parse error
        // as its cause. _root is set only after a successful parse.
        root = parse_whole(a, document);
    } catch (const xml::Error& error) {
        raise_with_cause(a.global("ParsingError"), py::str("Provided 'xml_file' is not a valid XML file."),
                         parse_error(a, error));
    }
    rt::setattr(a.self(), "_root", root);
    return py::none();
}

// Calls `visit` with each section (a direct child of the root named
// SectionConcreteCheckResult) and its id, until it returns true.
bool sections(py::handle root, const std::function<bool(py::handle, py::handle)>& visit) {
    // Iterating the root visits only its direct children, so section elements nested deeper are
    // never visited.
    py::object iterator = rt::steal(PyObject_GetIter(root.ptr()));
    py::object child;
    while (rt::next(iterator, child)) {
        py::object tag = rt::getattr(child, "tag");
        if (!rt::is_text(tag, kSection)) continue;
        // A true result from `visit` stops the scan at once, and sections() then reports true.
        if (visit(child, section_id(child))) return true;
    }
    return false;
}

// Visits every section, because the visitor always returns false. Ids are collected in file order,
// and duplicates are kept.
py::object section_ids(rt::Self a) {
    py::list ids;
    sections(rt::getattr(a.self(), "_root"), [&](py::handle, py::handle id) {
        ids.append(id);
        return false;
    });
    return ids;
}

BRIVET_SLOTS(ElementToDict, cls, e);

// Recurses through cls._element_to_dict, so a subclass override also converts the children. For
// example, <A><B>1</B><C/></A> gives {"A": [{"B": "1"}, {"C": None}]}. Attributes are not kept,
// and neither is the text of an element that has children.
py::object element_to_dict(rt::Slots<ElementToDict> a) {
    py::handle cls = a[ElementToDict::cls], element = a[ElementToDict::e];
    py::dict result;
    py::object value;
    if (rt::length(element) > 0) {
        py::list children;
        py::object convert = rt::getattr(cls, "_element_to_dict");
        rt::for_each(element, [&](py::handle child) { children.append(rt::call(convert, {child})); });
        value = std::move(children);
    } else {
        value = rt::getattr(element, "text");
    }
    // Each result dict has exactly one key, the element's tag.
    rt::put(result, rt::getattr(element, "tag"), value);
    return result;
}

// _section_element and the result operations, by section id.
BRIVET_SLOTS(BySectionId, self, section_id);

// Returns the first section whose id equals section_id; later duplicates are never reached.
py::object section_element(rt::Slots<BySectionId> a) {
    py::handle wanted = a[BySectionId::section_id];
    py::object found;
    sections(rt::getattr(a.self(), "_root"), [&](py::handle section, py::handle id) {
        if (!rt::equal(id, wanted)) return false;
        found = py::reinterpret_borrow<py::object>(section);
        return true;
    });
    // `found` stays null when no section matched, and the lookup ends in ParsingError.
    if (!found) no_section(a, wanted);
    return found;
}

// The results of `operation` of the section with the given id.
rt::Body section_results_of(const char* operation) {
    // `operation` points to a string literal, so the captured pointer stays valid for the lifetime
    // of the method. Each call scans the root again and builds a new SectionResult, whose _cleared
    // is still the class default False. Capacity_results(3), for example, amounts to
    // RcsOutputFileParser.SectionResult(3, <section 3>).capacity().
    return [operation](rt::Slots<BySectionId> a) {
        py::handle id = a[BySectionId::section_id];
        py::object element = rt::call_method(a.self(), "_section_element", {id});
        // Looks up the nested class at call time through the module global, so the class is
        // resolved only when a result is asked for.
        py::object section_class = rt::getattr(a.global("RcsOutputFileParser"), "SectionResult");
        return rt::call_method(rt::call(section_class, {id, element}), operation);
    };
}

}  // namespace

// Expects the module to hold ET, BinaryIO, Iterator, Dict, Any, List, Optional and StringIO
// already.
void define_readers(rt::Module& m) {
    const rt::Builtins& types = rt::builtins();
    const py::object &int_type = types.int_, &dict_type = types.dict;
    py::object element_type = rt::getattr(m.get("ET"), "Element");

    rt::def_class(m, "RcsOutputFileParser", {}, kStreamingDoc, [&](rt::ClassBody& c) {
        // SectionResult is defined inside the class body, so it is reachable as
        // RcsOutputFileParser.SectionResult. Because the outer class does not exist yet, the
        // annotations below name the type by string.
        rt::def_class(c, "SectionResult", {}, nullptr, [&](rt::ClassBody& s) { define_section_result(m, s); });
        c.method("__init__", {rt::arg("xml_file").annot(m.get("BinaryIO"))}, streaming_init)
            .doc(":param xml_file: The result XML as a readable, seekable byte stream.")
            .returns(py::none());
        c.method("section_results", {}, walk_sections)
            .doc("Iterates over the sections of the result file, in the order of the file.\n\n"
                 "Read the results of a section before taking the next one: the walk clears the section it leaves,\n"
                 "whose results are then refused.")
            .returns(rt::subscript(m.get("Iterator"), {py::str("RcsOutputFileParser.SectionResult")}));
        c.method("section_result", {rt::arg("id_").annot(int_type)}, section_result)
            .doc("Returns the first section with the given id.\n\n"
                 ":param id_: Id of the section.\n\n"
                 ":raises ParsingError: if the section is not in the result file.")
            .returns(py::str("RcsOutputFileParser.SectionResult"));
        c.method("_reset_file", {}, reset_file).returns(py::none());
    });

    // The annotation List[Optional[Dict[str, Any]]] matches the per-extreme lists, in which an
    // extreme without the check is None.
    py::object entry = rt::subscript(m.get("Dict"), {types.str, m.get("Any")});
    py::object entries = rt::subscript(m.get("List"), {rt::subscript(m.get("Optional"), {entry})});
    rt::def_class(m, "OutputFileParser", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("xml_file").annot(m.get("StringIO"))}, whole_init)
            .doc(kWholeInitDoc)
            .returns(py::none());
        c.property("section_ids", section_ids, nullptr,
                   "The ids of all sections in the result file, in the order of the file.")
            .returns(rt::subscript(m.get("List"), {int_type}));
        c.class_method("_element_to_dict", {rt::arg("e").annot(element_type)},
                       element_to_dict)
            .returns(dict_type);
        // a[0] is the instance; its whole _root goes through _element_to_dict.
        c.method("raw_results", {},
                 [](const rt::Args& a) { return rt::call_method(a[0], "_element_to_dict", {rt::getattr(a[0], "_root")}); })
            .doc("The whole result file as nested data: each element a dict from its tag to the list of its children,\n"
                 "or to its text when it has none.")
            .returns(dict_type);
        c.method("_section_element", {rt::arg("section_id").annot(int_type)}, section_element)
            .returns(element_type);
        // One row per generated OutputFileParser method: the method name, the SectionResult method
        // it delegates to, and the phrase used in its docstring.
        struct Result {
            const char* name;
            const char* operation;
            const char* what;
        };
        // Generates six methods, one per row, each taking a section_id and returning that check's
        // list per extreme.
        for (const Result& r : {Result{"capacity_results", "capacity", "the result of the applied internal forces"},
                                Result{"shear_results", "shear", "the shear resistances"},
                                Result{"crack_width_results", "crack_width", "the short-term and long-term crack width results"},
                                Result{"detailing_results", "detailing",
                                       "the unity checks of the longitudinal and of the shear reinforcement"},
                                Result{"stress_limitation_results", "stress_limitation",
                                       "the short-term and long-term stress limitation results"},
                                Result{"fatigue_results", "fatigue", "the fatigue results"}}) {
            std::string doc = std::string("Returns ") + r.what + " for every extreme of the section; see\n" +
                              ":meth:`RcsOutputFileParser.SectionResult." + r.operation + "` for the format.\n\n" +
                              ":param section_id: Id of the section.\n\n" +
                              ":raises ParsingError: if the section id is not in the output file.";
            c.method(r.name, {rt::arg("section_id").annot(int_type)}, section_results_of(r.operation))
                .doc(doc.c_str())
                .returns(entries);
        }
    });
}

}  // namespace brivet::ferrolo
