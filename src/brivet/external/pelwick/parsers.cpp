// The parsers of the program's `.fod` reports: OutputFileParser picks the
// parser of the report's library version, model type and calculation type;
// the parsers read calculation parameters and result tables from the
// report's dump-file section. The scanning is the C++ of core/report.
#include <algorithm>

#include "core/report.hpp"
#include "pelwick.hpp"

namespace brivet::pelwick {

namespace {

using core::Span;

// ------------------------------------------------------------------ text

// Calls f with the code points of the str s (f is generic in the width).
template <class F>
decltype(auto) with_text(py::handle s, F&& f) {
    // The string is made ready first. Its code units are then handed over without copying, at
    // their actual width, so the core scanning works on one, two or four bytes per code point. Any
    // kind other than 1 and 2 is read as four bytes.
    if (PyUnicode_READY(s.ptr()) < 0) rt::throw_current();
    auto size = static_cast<std::size_t>(PyUnicode_GET_LENGTH(s.ptr()));
    const void* data = PyUnicode_DATA(s.ptr());
    switch (PyUnicode_KIND(s.ptr())) {
        case PyUnicode_1BYTE_KIND: return f(core::Text<std::uint8_t>{static_cast<const std::uint8_t*>(data), size});
        case PyUnicode_2BYTE_KIND: return f(core::Text<std::uint16_t>{static_cast<const std::uint16_t*>(data), size});
        default: return f(core::Text<std::uint32_t>{static_cast<const std::uint32_t*>(data), size});
    }
}

// Spans count code points, so begin and size index straight into the typed buffer. The kind is
// picked from the width of Char.
template <class Char>
py::str text_of(core::Text<Char> t, Span s) {
    constexpr int kind = sizeof(Char) == 1 ? PyUnicode_1BYTE_KIND
                                           : (sizeof(Char) == 2 ? PyUnicode_2BYTE_KIND : PyUnicode_4BYTE_KIND);
    return rt::steal(PyUnicode_FromKindAndData(kind, t.data + s.begin, static_cast<Py_ssize_t>(s.size())));
}

// The view borrows the buffer's storage, so the vector has to outlive every use of the view.
template <class Char>
core::Text<Char> view(const std::vector<Char>& buffer) {
    return core::Text<Char>{buffer.data(), buffer.size()};
}

// The text a regular expression would be applied to: a str, else the
// TypeError that a text pattern gives for any other value.
py::object checked_text(py::object value) {
    // A str passes through unchanged. A bytes-like value raises the same TypeError that applying a
    // text pattern to it would. Anything else raises a TypeError naming its type, truncated to 200
    // characters.
    if (PyUnicode_Check(value.ptr())) return value;
    if (PyObject_CheckBuffer(value.ptr())) rt::raise(PyExc_TypeError, "cannot use a string pattern on a bytes-like object");
    rt::raise(PyExc_TypeError,
              rt::format_text("expected string or bytes-like object, got '%.200s'", Py_TYPE(value.ptr())->tp_name));
}

// The report is read with getvalue, for example from a StringIO, and then checked to be a str.
py::object report_text(py::handle fod_file) { return checked_text(rt::call_method(fod_file, "getvalue")); }

py::object raw_results(py::handle self) { return checked_text(rt::getattr(self, "_raw_results")); }

// ParsingError is looked up in the module globals when the error is raised.
[[noreturn]] void parsing_error(const rt::Args& a, py::handle message) { rt::raise(a.global("ParsingError"), message); }
[[noreturn]] void parsing_error(const rt::Args& a, const char* message) { parsing_error(a, py::str(message)); }

// The spans are returned in text order.
template <class Char>
std::vector<Span> lines_of(core::Text<Char> t, Span s) {
    std::vector<Span> out;
    core::split_lines(t, s, out);
    return out;
}

py::object to_float(py::handle text) { return rt::steal(PyFloat_FromString(text.ptr())); }
// The text is parsed as a base-10 int.
py::object to_int(py::handle text) { return rt::steal(PyLong_FromUnicodeObject(text.ptr(), 10)); }

// ------------------------------------------------------------------ tables

// Rows shorter than the widest row (tuples of words) padded with None, as
// pandas pads them itself, where it warns that it will refuse them later.
void pad_rows(py::list rows) {
    // The first pass finds the widest row and the second pass replaces only the shorter ones. For
    // example, rows of 3, 5 and 5 words turn the first into (w1, w2, w3, None, None). An empty
    // list leaves widest at 0 and changes nothing.
    Py_ssize_t count = PyList_GET_SIZE(rows.ptr()), widest = 0;
    for (Py_ssize_t i = 0; i < count; ++i) widest = std::max(widest, PyTuple_GET_SIZE(PyList_GET_ITEM(rows.ptr(), i)));
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* row = PyList_GET_ITEM(rows.ptr(), i);
        Py_ssize_t size = PyTuple_GET_SIZE(row);
        if (size == widest) continue;
        py::tuple padded(widest);
        for (Py_ssize_t k = 0; k < widest; ++k)
            PyTuple_SET_ITEM(padded.ptr(), k, Py_NewRef(k < size ? PyTuple_GET_ITEM(row, k) : Py_None));
        // PyList_SetItem takes over the reference, which is why the padded tuple is released to
        // it.
        if (PyList_SetItem(rows.ptr(), i, padded.release().ptr()) < 0) rt::throw_current();
    }
}

// A data frame of the rows (tuples of words, made here) with the column
// names, every column made numeric when all its values are numbers; its
// dictionary form unless as_pandas.
py::object table(const rt::Args& a, py::handle numeric, py::list rows, py::list columns, bool as_pandas) {
    // The data frame is built from the padded rows. Each column then goes through
    // numeric_or_unchanged. With as_pandas false, the dictionary comes from to_dict, in the form
    // {column: {row index: value}}.
    pad_rows(rows);
    py::object frame = rt::call(rt::getattr(a.global("pd"), "DataFrame"), {rows}, rt::keywords<"columns">(), {columns});
    frame = rt::call_method(frame, "apply", {numeric});
    return as_pandas ? frame : rt::call_method(frame, "to_dict");
}

// pandas.to_numeric of a column, or the column itself when a value is no number.
BRIVET_SLOTS(NumericOrUnchanged, column);

// When pandas.to_numeric raises ValueError or TypeError for the column, that error is suppressed
// and the column itself is returned. The result is that a column with a single non-number keeps
// all its text values.
py::object numeric_or_unchanged(rt::Slots<NumericOrUnchanged> a) {
    py::handle column = a[NumericOrUnchanged::column];
    py::object numeric;
    if (rt::suppress({PyExc_ValueError, PyExc_TypeError},
                     [&] { numeric = rt::call(rt::getattr(a.global("pd"), "to_numeric"), {column}); }))
        return numeric;
    return py::reinterpret_borrow<py::object>(column);
}

// A table row of the words: a tuple, which the collector stops tracking once
// it has seen it holds only text (a report has hundreds of thousands of rows).
template <class Char>
py::tuple row_of(core::Text<Char> t, const std::vector<Span>& words) {
    // PyTuple_SET_ITEM takes over the reference of each new str. Every slot is filled before the
    // tuple is used.
    py::tuple row(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) PyTuple_SET_ITEM(row.ptr(), i, text_of(t, words[i]).release().ptr());
    return row;
}

// A row made by splitting on whitespace alone, with no quote handling. It is used for the tension
// tables.
template <class Char>
py::tuple words(core::Text<Char> t, Span s) {
    std::vector<Span> spans;
    core::split_whitespace(t, s, spans);
    return row_of(t, spans);
}

// _parse_tables is a class method, so its first slot is the class.
BRIVET_SLOTS(ParseTables, cls, string, as_pandas);

// None is refused with a TypeError before any scanning. Data lines are split like shell words, so
// a quoted phrase stays one word. Each line of the column block is one column name. A later table
// with the same name replaces the earlier one in the result.
py::object parse_tables(rt::Slots<ParseTables> a, py::handle numeric) {
    py::handle string = a[ParseTables::string];
    if (string.is_none()) checked_text(py::none());
    bool as_pandas = rt::truthy(a[ParseTables::as_pandas]);
    py::dict tables;
    with_text(string, [&](auto t) {
        for (const core::TableBlock& block : core::find_table_blocks(t)) {
            py::list rows;
            std::vector<Span> words;
            for (Span line : lines_of(t, block.data)) {
                words.clear();
                // An unmatched quote raises ValueError with the same text that shlex gives.
                if (!core::split_shell_words(t, line, words)) rt::raise(PyExc_ValueError, "No closing quotation");
                rows.append(row_of(t, words));
            }
            py::list columns;
            for (Span line : lines_of(t, block.columns)) columns.append(text_of(t, line));
            tables[text_of(t, block.name)] = table(a, numeric, rows, columns, as_pandas);
        }
    });
    return tables;
}

// ------------------------------------------------------------------ dispatch

py::object choose_parser(const rt::Args& a, py::handle fod_file) {
    // The version, the model and the main calculation type must all be present, in that order; the
    // first one missing raises ParsingError. The major version is the text before the first dot,
    // so "19.2.1" gives "19", and with no dot the whole text is used.
    py::object text = report_text(fod_file);
    return with_text(text, [&](auto t) -> py::object {
        auto version = core::find_version(t);
        if (!version) parsing_error(a, "Could not extract version number ([VERSION EXTERNALS]) from the output file.");
        auto model = core::find_model(t);
        if (!model) parsing_error(a, "Could not extract model-type ([MODEL]) from the output file.");
        auto main = core::find_main_calculation_type(t);
        if (!main) parsing_error(a, "Could not extract calculation-type ([CALCULATIONTYPE]) from the output file.");

        Span major = *version;
        for (std::size_t i = version->begin; i < version->end; ++i)
            if (t.data[i] == '.') {
                major.end = i;
                break;
            }
        py::str major_text = text_of(t, major), model_type = text_of(t, model->type);
        bool verification = rt::is_text(text_of(t, *main), "1");
        const char* chosen = nullptr;
        // At most one of the two strings equals major_text, so chosen is set at most once. A main
        // type of "1" selects a verification parser whatever the model. Otherwise model "0"
        // selects bearing and "1" selects tension, and any other model leaves chosen null.
        for (const char* v : {"17", "19"}) {
            if (!rt::is_text(major_text, v)) continue;
            // The second character tells "17" from "19" once major_text has been matched.
            if (verification) chosen = v[1] == '7' ? "_VerificationParserV17" : "_VerificationParserV19";
            else if (rt::is_text(model_type, "0"))
                chosen = v[1] == '7' ? "_PreliminaryBearingParserV17" : "_PreliminaryBearingParserV19";
            else if (rt::is_text(model_type, "1"))
                chosen = v[1] == '7' ? "_PreliminaryTensionParserV17" : "_PreliminaryTensionParserV19";
        }
        if (!chosen) {
            Message message;
            message << "Parser for model type '" << model_type << ": " << text_of(t, model->name)
                    << "' is not (yet) implemented for version " << major_text << ".";
            parsing_error(a, message.text());
        }
        // Every chosen class derives from OutputFileParser, so Python then calls its __init__ with
        // the same fod_file. That __init__ reads the report again through getvalue.
        return rt::call_method(rt::builtins().object, "__new__", {a.global(chosen)});
    });
}

BRIVET_SLOTS(ParserNew, cls, fod_file);

// Detection only happens when OutputFileParser itself is called. Constructing a subclass directly
// skips it and creates a plain instance of that subclass.
py::object parser_new(rt::Slots<ParserNew> a) {
    py::handle cls = a[ParserNew::cls];
    if (cls.is(a.global("OutputFileParser"))) return choose_parser(a, a[ParserNew::fod_file]);
    return rt::call_method(rt::builtins().object, "__new__", {cls});
}

BRIVET_SLOTS(ParserInit, self, fod_file);

// Only the dump-file section is kept, as _raw_results. It is a substring taken by the code-point
// positions that find_dump reported in the same text.
py::object parser_init(rt::Slots<ParserInit> a) {
    py::object text = report_text(a[ParserInit::fod_file]);
    py::object raw = with_text(text, [&](auto t) -> py::object {
        auto dump = core::find_dump(t);
        if (!dump) parsing_error(a, "Could not extract output ([DUMPFILE OUTPUT]) from the output file.");
        return rt::steal(PyUnicode_Substring(text.ptr(), static_cast<Py_ssize_t>(dump->begin),
                                             static_cast<Py_ssize_t>(dump->end)));
    });
    rt::setattr(a.self(), "_raw_results", raw);
    return py::none();
}

// ------------------------------------------------------------------ calculation parameters

// The five lines of the bearing-piles parameters section that opens with `open`.
std::vector<py::object> bearing_parameter_lines(rt::Self a, const char* open, const char* missing) {
    // The section runs from `open` to the bearing close marker. It must hold exactly five lines,
    // and any other count fails in unpack.
    py::object raw = raw_results(a.self());
    return with_text(raw, [&](auto t) {
        auto section = core::find_section(t, open, "[END OF CALCULATION PARAMETERS BEARING PILES EC 7]");
        if (!section) parsing_error(a, missing);
        py::list lines;
        for (Span line : lines_of(t, section->data)) lines.append(text_of(t, line));
        return rt::unpack(lines, 5);
    });
}

bool is_one(py::handle text) { return rt::is_text(text, "1"); }

// The first four lines are read as floats in fixed order, and the fifth becomes IsKsi3Used. Its
// value is True only for exactly "1", so "0", " 1" or anything else gives False. The open marker
// has a space before "]", unlike the v19 marker.
py::object bearing_parameters_v17(rt::Self a) {
    std::vector<py::object> lines = bearing_parameter_lines(
        a, "[CALCULATION PARAMETERS BEARING PILES EC 7 ]",
        "Could not extract calculation parameters ([CALCULATION PARAMETERS BEARING PILES EC 7 ]) from the output file.");
    py::dict out;
    const char* keys[] = {"Ksi3Used", "Ksi4Used", "GammaBUsed", "GammaSUsed"};
    for (std::size_t i = 0; i < 4; ++i) out[keys[i]] = to_float(lines[i]);
    out["IsKsi3Used"] = py::bool_(is_one(lines[4]));
    return out;
}

// Each line has the form "name = value", and the keys are taken from the report itself. The first
// four values become floats and the fifth becomes a bool as in v17. A line that does not split
// into exactly two parts fails in unpack.
py::object bearing_parameters_v19(rt::Self a) {
    std::vector<py::object> lines = bearing_parameter_lines(
        a, "[CALCULATION PARAMETERS BEARING PILES EC 7]",
        "Could not extract calculation parameters ([CALCULATION PARAMETERS BEARING PILES EC 7]) from the output file.");
    std::vector<std::vector<py::object>> pairs;  // name, value
    for (const py::object& line : lines) pairs.push_back(rt::unpack(rt::call_method(line, "split", {py::str(" = ")}), 2));
    py::dict out;
    for (std::size_t i = 0; i < 4; ++i) out[pairs[i][0]] = to_float(pairs[i][1]);
    out[pairs[4][0]] = py::bool_(is_one(pairs[4][1]));
    return out;
}

constexpr const char* kTensionParametersOpen = "[CALCULATION PARAMETERS TENSION PILES]";
constexpr const char* kTensionParametersClose = "[END OF CALCULATION PARAMETERS TENSION PILES]";

// Reports come with CR LF or CR line breaks too: the tension parser reads
// them as if every line ended in "\n".
py::object tension_parameters(rt::Self a) {
    // The parsing is done on a normalized copy. Each section line has the form "value : name" with
    // the value first, so "1.20 : Xi3" gives {"Xi3": 1.2}. A name that repeats keeps its last
    // value.
    py::object raw = raw_results(a.self());
    return with_text(raw, [&](auto original) -> py::object {
        auto buffer = core::normalize_line_breaks(original);
        auto t = view(buffer);
        auto section = core::find_section(t, kTensionParametersOpen, kTensionParametersClose);
        if (!section)
            parsing_error(a, "Could not extract calculation parameters ([CALCULATION PARAMETERS TENSION PILES]) from "
                             "the output file.");
        py::dict out;
        std::vector<Span> parts;
        for (Span line : lines_of(t, section->data)) {
            py::list pieces;
            parts.clear();
            // A line with a second " : " gives three pieces, which fails the unpack into two.
            core::split_at(t, line, " : ", parts);
            for (Span p : parts) pieces.append(text_of(t, p));
            std::vector<py::object> value_and_name = rt::unpack(pieces, 2);
            out[value_and_name[1]] = to_float(value_and_name[0]);
        }
        return out;
    });
}

// ------------------------------------------------------------------ tension results

// The largest pile-group number placed: the list of groups is padded up to
// the number, so a larger one is refused rather than let a short report fill
// the memory.
constexpr long kMaxPileGroup = 100000;

// Pile group n (at most kMaxPileGroup) goes to entry n - 1 (padding with
// empty lists); group 0 to the last entry, or a new one when there is none.
void place_group(py::list groups, Py_ssize_t number, py::handle piles) {
    // Starting from an empty list, group 3 first appends two empty lists and then the piles,
    // giving [[], [], piles]. A later group 2 then replaces entry 1. Group 0 appends when the list
    // is empty and otherwise replaces the last entry. A repeated number keeps the later piles.
    Py_ssize_t size = PyList_GET_SIZE(groups.ptr());
    if (number == 0) {
        if (size == 0) groups.append(piles);
        else if (PyList_SetItem(groups.ptr(), size - 1, py::reinterpret_borrow<py::object>(piles).release().ptr()) < 0)
            rt::throw_current();
        return;
    }
    Py_ssize_t index = number - 1;
    while (PyList_GET_SIZE(groups.ptr()) < index) groups.append(py::list());
    if (PyList_GET_SIZE(groups.ptr()) == index) groups.append(piles);
    else if (PyList_SetItem(groups.ptr(), index, py::reinterpret_borrow<py::object>(piles).release().ptr()) < 0)
        rt::throw_current();
}

// The line (from 1) of the raw results that holds position p of the text
// without the parameter sections: `kept` are the stretches of the text with
// normalised line breaks that the removal kept, which has one "\n" for each
// line break of the raw results.
template <class Char>
std::size_t line_number(core::Text<Char> normalized, const std::vector<Span>& kept, std::size_t p) {
    // The function walks the kept stretches, subtracting their sizes until p falls inside one, and
    // then counts the "\n" before that point. With kept [0, 10) and [30, 50) and p = 12, q is 32.
    // A p beyond all stretches counts to the end of the text.
    std::size_t q = normalized.size;
    for (Span part : kept) {
        if (p < part.size()) {
            q = part.begin + p;
            break;
        }
        p -= part.size();
    }
    return 1 + static_cast<std::size_t>(std::count(normalized.data, normalized.data + q, Char('\n')));
}

// The bodies of results(as_pandas).
BRIVET_SLOTS(Results, self, as_pandas);

py::object tension_results(rt::Slots<Results> a, py::handle numeric) {
    // The comparison against largest is made on Python ints, so a number of any size is refused
    // before PyLong_AsSsize_t converts it. The result has the form {"pile_groups": [...], "data":
    // {section: tables}}. A table goes under a cpt name and then a pile type when the block names
    // a cpt, and under the pile type alone otherwise.
    py::object raw = raw_results(a.self());
    bool as_pandas = rt::truthy(a[Results::as_pandas]);
    py::list groups;
    py::dict data;
    py::object largest = py::int_(kMaxPileGroup);
    with_text(raw, [&](auto original) {
        auto normalized = core::normalize_line_breaks(original);
        std::vector<Span> kept;
        // buffer owns the text without parameter sections and `t` borrows it. normalized stays
        // alive as well, because line_number needs it.
        auto buffer = core::remove_sections(view(normalized), kTensionParametersOpen, kTensionParametersClose, &kept);
        auto t = view(buffer);
        for (const core::ResultSection& section : core::find_result_sections(t)) {
            py::dict section_tables;
            // Block spans are relative to the section. That is why the line number adds
            // section.data.begin to place the position in `t` before mapping it back.
            auto within = t.sub(section.data);
            for (const core::PileGroupBlock& block : core::find_pile_group_blocks(within)) {
                py::list piles;
                for (Span line : lines_of(within, block.piles)) piles.append(to_int(text_of(within, line)));
                py::object number = to_int(text_of(within, block.pile_group));
                if (rt::compare(number, largest, Py_GT)) {
                    std::size_t line = line_number(view(normalized), kept, section.data.begin + block.pile_group.begin);
                    parsing_error(a, rt::format_text("Pile group number %S on line %zu is larger than %ld.", number.ptr(),
                                                     line, kMaxPileGroup));
                }
                place_group(groups, PyLong_AsSsize_t(number.ptr()), piles);
                py::list rows;
                for (Span line : lines_of(within, block.frame)) rows.append(words(within, line));
                // Column names come from a whitespace split of the header line and are turned into
                // a list for pandas.
                py::list columns = rt::steal(PySequence_List(words(within, block.columns).ptr()));
                py::object frame = table(a, numeric, rows, columns, as_pandas);
                py::object target = section_tables;
                // setdefault creates the inner dict or list the first time and reuses it
                // afterwards, so tables with the same cpt name and pile type are collected in
                // order.
                if (block.has_cpt_name)
                    target = rt::call_method(section_tables, "setdefault", {text_of(within, block.cpt_name), py::dict()});
                py::object list = rt::call_method(target, "setdefault", {text_of(within, block.pile_type), py::list()});
                rt::call_method(list, "append", {frame});
            }
            // A section name that repeats replaces the earlier section's tables.
            data[text_of(t, section.name)] = section_tables;
        }
    });
    return rt::dict_of({{"pile_groups", groups}, {"data", data}});
}

// ------------------------------------------------------------------ patterns

const char* const kLineBreak = R"re((?:\r\n|\n|\r))re";

// The pattern is compiled through re, with the flag given by its name, or with no flag when the
// name is null.
py::object regex(rt::Module& m, const std::string& pattern, const char* flag) {
    py::object re = m.get("re");
    return rt::regex_pattern(re, py::str(pattern), flag ? rt::getattr(re, flag) : py::object());
}

// Each {LB} becomes the alternation that matches a CR LF, an LF or a CR; CR LF is tried first so
// that it counts as one break. For example, "a{LB}b" becomes "a(?:\r\n|\n|\r)b". The search
// resumes at the inserted text, which contains no "{LB}".
std::string with_breaks(std::string pattern) {
    for (std::size_t p = pattern.find("{LB}"); p != std::string::npos; p = pattern.find("{LB}", p))
        pattern.replace(p, 4, kLineBreak);
    return pattern;
}

}  // namespace

// OutputFileParser carries the dispatching __new__ and the abstract interface. _ParserV19 adds
// table parsing as a mix-in. Each concrete parser combines them, and the patterns are exposed as
// class attributes.
void define_parsers(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const py::object &str = b.str, &real = b.float_, &boolean = b.bool_;
    py::object any = m.get("Any");
    py::object parameters_type = rt::subscript(m.get("Dict"), {str, rt::subscript(m.get("Union"), {real, boolean})});
    py::object results_type =
        rt::subscript(m.get("Dict"), {str, rt::subscript(m.get("Union"), {rt::getattr(m.get("pd"), "DataFrame"),
                                                                          rt::subscript(m.get("Dict"), {str, any})})});
    py::object plain_results_type = rt::subscript(m.get("Dict"), {str, any});
    // A single numeric function is made here and shared by every parser closure that builds
    // tables.
    py::object numeric = rt::make_function(m, "numeric_or_unchanged", {rt::arg("column")},
                                           numeric_or_unchanged);
    // Every call builds a fresh as_pandas parameter, which defaults to True.
    auto as_pandas = [&] { return rt::arg("as_pandas", py::bool_(true)).annot(boolean); };
    const char* results_doc =
        "All result data.\n\n"
        ":param as_pandas: True to return the results as a dictionary of pandas DataFrame objects. False for dicts.";

    py::object output_parser = rt::def_class(
        m, "OutputFileParser", {},
        "Parser of the R-Ezoderoduzi output file (.fod).\n\n"
        "Supports version 17: the Tension Piles (EC7-NL) model and the Bearing Piles (EC7-NL) model, preliminary "
        "design (calculation options only); version 19: the Tension Piles (EC7-NL) model and the Bearing Piles "
        "(EC7-NL) model, verification.\n\n"
        "Example::\n\n"
        "    parser = OutputFileParser(fod_file)\n"
        "    parameters = parser.calculation_parameters\n"
        "    results = parser.results(as_pandas=False)",
        [&](rt::ClassBody& c) {
            c.attr("_VERSION_PATTERN",
                   regex(m, with_breaks(R"re(\[VERSION EXTERNALS\]{LB}ZIVIzidorizavEvud.dll=(?P<version>.*){LB}\[END OF VERSION EXTERNALS\])re"),
                           nullptr));
            c.attr("_MODEL_PATTERN",
                   regex(m, with_breaks(R"re(\[MODEL\]{LB}(?P<model_type>\d) : Model = (?P<model_type_name>.*){LB}\[END OF MODEL\])re"),
                           nullptr));
            c.attr("_CALCULATION_TYPE_PATTERN",
                   regex(m,
                           with_breaks(R"re(\[CALCULATIONTYPE\]{LB}\s+(?P<main_calculation_type>\d) : Main calculationtype( = )?{LB}\s+(?P<sub_calculation_type>\d) : Sub calculationtype( = )?{LB}\[END OF CALCULATIONTYPE\])re"),
                           nullptr));
            // DOTALL lets the data span lines. The lazy match stops at the first end-of-dumpfile
            // marker, and " OUTPUT" is optional in both markers.
            c.attr("_OUTPUT_PATTERN",
                   regex(m,
                           with_breaks(R"re(\[END OF INPUT DATA\]{LB}\[DUMPFILE( OUTPUT)?\]{LB}(?P<data>.*?){LB}\[END OF DUMPFILE( OUTPUT)?\])re"),
                           "DOTALL"));
            // A static __new__ receives the class explicitly, which is how parser_new can tell
            // OutputFileParser from its subclasses.
            c.static_method("__new__", {rt::arg("cls"), rt::arg("fod_file").annot(m.get("StringIO"))},
                            parser_new);
            c.method("__init__", {rt::arg("fod_file").annot(m.get("StringIO"))}, parser_init)
                .doc(":param fod_file: R-Ezoderoduzi output file (.fod)")
                .returns(py::none());
            c.property("raw_results", stored("_raw_results"));
            c.property("calculation_parameters", empty_not_implemented, nullptr, "Calculation parameters.").abstract();
            c.method("results", {as_pandas()}, empty_not_implemented).doc(results_doc).returns(results_type).abstract();
        });

    // The class has no base. It is meant to be mixed into parsers that get _raw_results from
    // OutputFileParser.
    py::object v19 = rt::def_class(m, "_ParserV19", {}, "Automatic parsing of pandas data frames for v19.",
                                   [&](rt::ClassBody& c) {
        // The back-reference requires the end marker to name the same table as the opening one,
        // and a table may end at a line break or at the end of the text.
        c.attr("_DATAFRAME_PATTERN",
               regex(m,
                       with_breaks(R"re(\[(?P<name>.*?)\]{LB}\[TABLE\]{LB}\[COLUMN INDICATION\]{LB}(?P<columns>.*?){LB}\[END OF COLUMN INDICATION\]{LB}\[DATA\]{LB}(?P<data>.*?){LB}\[END OF DATA\]{LB}\[END OF TABLE\]{LB}\[END OF (?P=name)\](?:\r\n|\n|\r|\Z))re"),
                       "DOTALL"));
        c.class_method("_parse_tables", {rt::arg("string").annot(str).as_str(), as_pandas()},
                       [numeric](rt::Slots<ParseTables> a) { return parse_tables(a, numeric); })
            .returns(results_type);
    });

    // _parse_tables is looked up on the instance's type, so a subclass override would apply. It
    // receives the stored dump-file text.
    rt::Body results_from_tables = [](rt::Slots<Results> a) {
        py::handle self = a.self();
        return rt::call_method(py::type::handle_of(self), "_parse_tables",
                               {rt::getattr(self, "_raw_results"), a[Results::as_pandas]});
    };

    rt::def_class(m, "_PreliminaryBearingParserV17", {output_parser}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_CALCULATION_PARAMETERS_PATTERN",
               regex(m,
                       with_breaks(R"re(\[CALCULATION PARAMETERS BEARING PILES EC 7 \]{LB}(?P<data>.*?){LB}\[END OF CALCULATION PARAMETERS BEARING PILES EC 7\])re"),
                       "DOTALL"));
        c.property("calculation_parameters", bearing_parameters_v17, nullptr,
                   "Calculation parameters.");
        // results always raises ParsingError for this parser, while calculation_parameters still
        // reads the v17 section.
        c.method("results", {as_pandas()},
                 [](const rt::Args& a) -> py::object {
                     parsing_error(a, "'results' for parser of model type 'Bearing Piles', calculation type "
                                      "'Preliminary Design'is not (yet) implemented for version v17.");
                 })
            .doc(results_doc)
            .returns(results_type);
    });

    py::object tension_v17 = rt::def_class(
        m, "_PreliminaryTensionParserV17", {output_parser},
        "R-Ezoderoduzi parser for Tension Piles (EC7-NL) model\nCurrently supports only Eurocode 7 Design Results",
        [&](rt::ClassBody& c) {
            py::object data = regex(
                m,
                with_breaks(R"re((^(?P<cpt_name>(.+)){LB})?^(?P<pile_type>(.+)){LB}^\s+PILE GROUP (?P<pile_group>\d+){LB}^\s+\d+ : Number of piles in group{LB}^(?P<piles>(^\s+\d+{LB})*)^\s+\d+ : Number of data rows{LB}^(?P<columns>(.+)){LB}(?P<frame>(^(.+){LB})+)^{LB}(^(?P<extra_data>(.+)){LB}{LB})?)re"),
                "MULTILINE");
            c.attr("_DATA_PATTERN", data);
            // The results pattern is built from the compiled data pattern's own text and repeats
            // it one or more times inside a named section, so the two patterns stay in step.
            std::string data_text = py::str(rt::getattr(data, "pattern"));
            c.attr("_RESULTS_PATTERN",
                   regex(m, with_breaks(R"re(^\[(?P<name>.+)\]{LB}(?P<data>()re") + data_text +
                                  R"re()+)^\[END OF (?P=name)\])re",
                           "MULTILINE"));
            c.attr("_CALCULATION_PARAMETERS_PATTERN",
                   regex(m,
                           with_breaks(R"re(\[CALCULATION PARAMETERS TENSION PILES\]{LB}(?P<data>.*?){LB}\[END OF CALCULATION PARAMETERS TENSION PILES\])re"),
                           "DOTALL"));
            c.property("calculation_parameters", tension_parameters, nullptr,
                       "Calculation parameters.");
            c.method("results", {as_pandas()},
                     [numeric](rt::Slots<Results> a) { return tension_results(a, numeric); })
                .doc(results_doc)
                .returns(plain_results_type);
        });

    rt::def_class(m, "_VerificationParserV17", {output_parser}, nullptr, [&](rt::ClassBody& c) {
        // Construction through OutputFileParser ends here with ParsingError, so the empty-dict
        // members below are reached only without this __init__ having succeeded.
        c.method("__init__", {rt::arg("fod_file").annot(m.get("StringIO"))},
                 [](const rt::Args& a) -> py::object {
                     parsing_error(a, "Parser for calculation type 'Verification' is not (yet) implemented for "
                                      "version v17.");
                 })
            .returns(py::none());
        c.property("calculation_parameters", [](const rt::Args&) { return py::dict(); }, nullptr,
                   "Calculation parameters.");
        c.method("results", {as_pandas()}, [](const rt::Args&) { return py::dict(); })
            .doc(results_doc)
            .returns(results_type);
    });

    rt::def_class(m, "_PreliminaryBearingParserV19", {output_parser, v19}, nullptr, [&](rt::ClassBody& c) {
        // As with the v17 verification parser, __init__ always raises ParsingError.
        c.method("__init__", {rt::arg("fod_file").annot(m.get("StringIO"))},
                 [](const rt::Args& a) -> py::object {
                     parsing_error(a, "Parser for model type 'Bearing Piles', calculation type 'Preliminary Design' "
                                      "is not (yet)implemented for version v19.");
                 })
            .returns(py::none());
        c.property(
            "calculation_parameters",
            [](const rt::Args& a) -> py::object {
                parsing_error(a, "'calculation_parameters' for parser of model type 'Bearing Piles', calculation type "
                                 "'Preliminary Design' is not (yet) implemented for version v19.");
            },
            nullptr, "Calculation parameters.");
        c.method("results", {as_pandas()}, results_from_tables).doc(results_doc).returns(results_type);
    });

    // Through the method resolution order, calculation_parameters comes from the v17 tension
    // parser and _parse_tables from _ParserV19. results is overridden to use the table parsing.
    rt::def_class(m, "_PreliminaryTensionParserV19", {tension_v17, v19}, nullptr, [&](rt::ClassBody& c) {
        c.method("results", {as_pandas()}, results_from_tables).doc(results_doc).returns(results_type);
    });

    // This parser reads the v19 "name = value" bearing parameters and parses its results as
    // tables.
    rt::def_class(m, "_VerificationParserV19", {output_parser, v19}, nullptr, [&](rt::ClassBody& c) {
        c.attr("_CALCULATION_PARAMETERS_PATTERN",
               regex(m,
                       with_breaks(R"re(\[CALCULATION PARAMETERS BEARING PILES EC 7\]{LB}(?P<data>.*?){LB}\[END OF CALCULATION PARAMETERS BEARING PILES EC 7\])re"),
                       "DOTALL"));
        c.property("calculation_parameters", bearing_parameters_v19, nullptr,
                   "Calculation parameters.");
        c.method("results", {as_pandas()}, results_from_tables).doc(results_doc).returns(results_type);
    });
}

}  // namespace brivet::pelwick
