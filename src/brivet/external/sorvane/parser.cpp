// OutputFileParser: reads the results of a D-Odovireruz .sld report into
// dicts, lists and numbers. The blocks are found by the scanner of core/ as
// the class's compiled patterns would find them; a pattern that a subclass
// replaced is used as it is.
#include "core/sld_scanner.hpp"
#include "state.hpp"

#include <optional>
#include <vector>

namespace brivet::sorvane {

namespace {

using sld::Match;
using sld::Pattern;
using sld::Span;

// The attribute names of the patterns on the class, in sld::Pattern order. Index i here, in
// kPatternTexts and in state().patterns must all refer to the same pattern.
const char* const kPatternNames[sld::kPatternCount] = {
    "_FILE_NAME_PATTERN",       "_RESULTS_PATTERN",         "_VERTICAL_PATTERN",
    "_COORDINATE_PATTERN",      "_TIME_SETTLEMENT_PER_LOAD_PATTERN", "_DEPTHS_PATTERN",
    "_LEAKAGES_PATTERN",        "_DRAINED_LAYERS_PATTERN",  "_STRESSES_PATTERN",
    "_TIME_DEPENDENT_DATA_PATTERN", "_VERTICAL_DATA_AT_TIME", "_RESIDUAL_SETTLEMENTS_PATTERN",
};

#define EOL "(?:\\r\\n|\\n|\\r)"
// Source texts of the default patterns, compiled in define_parser. EOL accepts CRLF, LF or CR. All
// but FileName and Coordinate are compiled with DOTALL, so their lazy groups can run across lines.
const char* const kPatternTexts[sld::kPatternCount] = {
    R"(FILENAME\s+: (?P<path>.*))" EOL,
    R"(\[Results\])" EOL R"((?P<results>.*?))" EOL R"(\[End of Results\])",
    R"(\[Vertical\])" EOL R"((?P<results>.*?))" EOL R"(\[End of Vertical\])",
    R"((?P<coordinate>.*?)\s+=\s+ (?P<axes>[X|Z])\sco-ordinate)",
    R"(\[Time-Settlement per Load\])" EOL R"(\s*(?P<time_step_count>\d+)\s+=\s+Time\sstep\scount\s*)" EOL
    R"(\s*(?P<load_step_count>\d+)\s+=\s+Load\sstep\scount\s*)" EOL R"((?P<data>.*?))" EOL
    R"(\[End of Time-Settlement per Load\])",
    R"(\[Depths\])" EOL R"((?P<data>.*?))" EOL R"(\[End of Depths\])" EOL,
    R"(\[Leakages\])" EOL R"((?P<data>.*?))" EOL R"(\[End of Leakages\])" EOL,
    R"(\[Drained Layers\])" EOL R"((?P<data>.*?))" EOL R"(\[End of Drained Layers\])" EOL,
    R"(\[Stresses\])" EOL R"(\[Column Indication\])" EOL R"((?P<headers>.*?))" EOL R"(\[End of Column Indication\])" EOL
    R"(\[Stress Data\])" EOL R"(\s*[0-9]+\s+=\s+Depth step count)" EOL R"((?P<data>.*?))" EOL
    R"(\[End of Stress Data\])" EOL R"(\[End of Stresses\])",
    R"(\[Time-dependent Data\])" EOL R"(\[Column Indication\])" EOL R"((?P<headers>.*?))" EOL
    R"(\[End of Column Indication\])" EOL R"((?P<data>.*?))" EOL R"(\[End of Time dependent Data\])",
    R"(\[Vertical Data at Time\])" EOL R"(\s*(?P<time>\d+\.\d+)\s+=\s+Time\sin\sdays)" EOL R"((?P<data>.*?))" EOL
    R"(\[End of Vertical Data at Time\])",
    R"(\[RESIDUAL SETTLEMENTS\])" EOL R"(\[Column Indication\])" EOL R"((?P<headers>.*?))" EOL
    R"(\[End of Column Indication\])" EOL R"(\[DATA COUNT\])" EOL R"(.*?)" EOL R"(\[END OF DATA COUNT\])" EOL
    R"(\[RESIDUAL SETTLEMENT DATA\])" EOL R"((?P<data>.*?))" EOL R"(\[END OF RESIDUAL SETTLEMENT DATA\])",
};
#undef EOL

// A group that did not take part in a match of a replaced pattern.
constexpr std::size_t kNoGroup = sld::npos;

// Reads one str through a pointer to its stored code units of width C. Default patterns are
// searched by the scanner over those units. A pattern replaced by a subclass runs through Python,
// and its match is turned into the same spans. Only handles are kept, so the str and the class
// must outlive the Reader, as they do inside read().
template <class C>
class Reader {
public:
    Reader(py::handle cls, py::handle str)
        : cls_(cls),
          str_(str),
          text_{static_cast<const C*>(PyUnicode_DATA(str.ptr())),
                static_cast<std::size_t>(PyUnicode_GET_LENGTH(str.ptr()))},
          scanner_(text_) {}

    sld::Text<C> text() const { return text_; }

    // Returns the first match at or after `from`. A replaced pattern is called as
    // pattern.search(str, from), and its spans are checked against the length of the whole text.
    std::optional<Match> search(Pattern p, std::size_t from = 0) {
        py::object pattern = replaced(p);
        if (!pattern) return scanner_.search(p, from);
        py::object found = rt::call_method(pattern, "search", {str_, py::int_(from)});
        if (found.is_none()) return std::nullopt;
        return to_match(p, found, text_.size);
    }

    std::vector<Match> find_all(Pattern p, Span within) {
        std::vector<Match> matches;
        py::object pattern = replaced(p);
        if (!pattern) {
            sld::Scanner<C> scanner(text_.sub(within));
            // Each next search starts at the end of the previous match. The spans are relative to
            // the sub-text and are shifted by within.begin back to whole-text positions.
            for (auto m = scanner.search(p, 0); m; m = scanner.search(p, m->whole.end)) {
                Match shifted = *m;
                shift(shifted, within.begin);
                matches.push_back(shifted);
            }
            return matches;
        }
        // The replaced pattern runs over the text of the span itself.
        py::object part = substring(within);
        // finditer spans are relative to the substring, so they are checked against the span's
        // size and then shifted the same way.
        for (py::handle found : rt::call_method(pattern, "finditer", {part})) {
            Match m = to_match(p, found, within.size());
            shift(m, within.begin);
            matches.push_back(m);
        }
        return matches;
    }

    py::object substring(Span s) const {
        // A group that took no part gives None, as re's group() does.
        if (s.begin == kNoGroup) return py::none();
        return rt::steal(PyUnicode_Substring(str_.ptr(), static_cast<Py_ssize_t>(s.begin), static_cast<Py_ssize_t>(s.end)));
    }

    // float(text of the span): plain decimals are read here, the rest by the interpreter.
    py::object number(Span s) const {
        double value;
        // When the group is missing or parse_double returns false, the substring goes to float().
        // A missing group therefore raises float(None)'s TypeError, and text that is not a number
        // raises float's ValueError.
        if (s.begin != kNoGroup && sld::parse_double(text_, s, value)) return rt::steal(PyFloat_FromDouble(value));
        return rt::steal(PyNumber_Float(substring(s).ptr()));
    }

    // int(text of the span).
    py::object integer(Span s) const {
        long long value;
        if (s.begin != kNoGroup && sld::parse_integer(text_, s, value)) return rt::steal(PyLong_FromLongLong(value));
        return rt::steal(PyNumber_Long(substring(s).ptr()));
    }

    // The lines of a group (a missing group fails as splitting None would).
    void lines(Span s, std::vector<Span>& out) const {
        // Getting an attribute of None raises AttributeError, so `out` is left untouched for a
        // missing group.
        if (s.begin == kNoGroup) rt::getattr(py::none(), "splitlines");
        sld::split_lines(text_, s, out);
    }

private:
    py::object replaced(Pattern p) {
        int i = static_cast<int>(p);
        py::object pattern = rt::getattr(cls_, kPatternNames[i]);
        // Patterns are compared by identity with the object compiled in define_parser. An equal
        // pattern compiled anew still counts as replaced.
        if (pattern.ptr() == state().patterns[i]) return py::object();
        return pattern;
    }

    // Spans of missing groups stay kNoGroup, so they still read as missing after the shift.
    static void shift(Match& m, std::size_t offset) {
        auto move = [offset](Span& s) {
            if (s.begin == kNoGroup) return;
            s.begin += offset;
            s.end += offset;
        };
        move(m.whole);
        for (Span& g : m.groups) move(g);
    }

    // The span of a match (or of one of its groups) that a replaced pattern
    // found in a text of `length` code points: (-1, -1) for a group that took
    // no part, else integers within the text; the report is read through the
    // span, so any other span is refused.
    static Span span_of(py::handle match, py::handle group, std::size_t length) {
        py::object span = rt::call_method(match, "span", group ? std::initializer_list<py::handle>{group}
                                                               : std::initializer_list<py::handle>{});
        std::vector<py::object> begin_end = rt::unpack(span, 2);
        Py_ssize_t b = PyNumber_AsSsize_t(rt::steal(PyNumber_Index(begin_end[0].ptr())).ptr(), nullptr);
        if (b == -1 && PyErr_Occurred()) rt::throw_current();
        Py_ssize_t e = PyNumber_AsSsize_t(rt::steal(PyNumber_Index(begin_end[1].ptr())).ptr(), nullptr);
        if (e == -1 && PyErr_Occurred()) rt::throw_current();
        if (b == -1 && e == -1) return {kNoGroup, kNoGroup};
        // For example, with a length of 10 both (2, 12) and (5, 3) raise IndexError.
        if (b < 0 || e < b || static_cast<std::size_t>(e) > length)
            rt::raise(PyExc_IndexError, rt::format_text("span (%zd, %zd) of a match lies outside the text of %zd characters",
                                                        b, e, static_cast<Py_ssize_t>(length)));
        return {static_cast<std::size_t>(b), static_cast<std::size_t>(e)};
    }

    // Each pattern has up to three named groups, listed in sld::kGroupNames. A null name marks an
    // unused slot. Slot g is filled by name, so a replacement's own group order does not matter.
    static Match to_match(Pattern p, py::handle found, std::size_t length) {
        Match m;
        m.whole = span_of(found, py::handle(), length);
        for (int g = 0; g < 3; ++g) {
            const char* name = sld::kGroupNames[static_cast<int>(p)][g];
            m.groups[g] = name ? span_of(found, py::str(name), length) : Span{kNoGroup, kNoGroup};
        }
        return m;
    }

    py::handle cls_, str_;
    sld::Text<C> text_;
    sld::Scanner<C> scanner_;
};

template <class C, class F>
py::object with_reader(py::handle cls, py::handle text, F&& body) {
    Reader<C> reader(cls, text);
    return body(reader);
}

// Runs `body` with a Reader over `text` of the width the text is stored in.
template <class F>
py::object read(py::handle cls, py::handle text, F&& body) {
    // Only str is read. PyUnicode_READY must succeed before PyUnicode_DATA and PyUnicode_KIND are
    // used by the Reader.
    if (!PyUnicode_Check(text.ptr()))
        rt::raise(PyExc_TypeError,
                  rt::format_text("expected string or bytes-like object, got '%.200s'", Py_TYPE(text.ptr())->tp_name));
    if (PyUnicode_READY(text.ptr()) < 0) rt::throw_current();
    switch (PyUnicode_KIND(text.ptr())) {
        case PyUnicode_1BYTE_KIND: return with_reader<Py_UCS1>(cls, text, body);
        case PyUnicode_2BYTE_KIND: return with_reader<Py_UCS2>(cls, text, body);
        default: return with_reader<Py_UCS4>(cls, text, body);
    }
}

[[noreturn]] void index_error() { rt::raise(PyExc_IndexError, "list index out of range"); }

// The rows of a table as fields, and for each header its column of numbers:
// header i takes field i of every row; a header written twice keeps its later column.
template <class C>
py::dict columns(Reader<C>& reader, const std::vector<Span>& headers, const std::vector<Span>& rows) {
    std::vector<Span> fields, row_fields;
    std::vector<std::size_t> starts;
    for (const Span& row : rows) {
        // starts[r] is the index in `fields` of the first field of row r. The final push makes
        // starts[r + 1] valid for the last row. For example, rows of 3 and 2 fields give starts
        // [0, 3, 5]: header 2 is field 2 of row 0, but row 1 has no field 2, so IndexError is
        // raised.
        starts.push_back(fields.size());
        sld::split_fields(reader.text(), row, row_fields);
        fields.insert(fields.end(), row_fields.begin(), row_fields.end());
    }
    starts.push_back(fields.size());
    py::dict result;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        py::list values(static_cast<Py_ssize_t>(rows.size()));
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (starts[r] + i >= starts[r + 1]) index_error();
            // PyList_SET_ITEM takes over the reference released from number().
            PyList_SET_ITEM(values.ptr(), static_cast<Py_ssize_t>(r), reader.number(fields[starts[r] + i]).release().ptr());
        }
        rt::put(result, reader.substring(headers[i]), values);
    }
    return result;
}

template <class C>
py::object parse_results(Reader<C>& reader) {
    // The whole [Results] block is returned, with its marker lines included.
    if (auto m = reader.search(Pattern::Results)) return reader.substring(m->whole);
    py::object name = py::str("sld-file");
    if (auto m = reader.search(Pattern::FileName)) {
        py::object path = reader.substring(m->groups[0]);
        // Only the part of the FILENAME path after the last backslash names the file. For example,
        // C:\data\run.sld gives run.sld. Without a FILENAME line the name stays "sld-file".
        name = rt::call_method(path, "rpartition", {py::str("\\")})[py::int_(2)];
    }
    rt::raise(rt::global("ParsingError"_n), message({name, " contains no [Results]"}));
}

template <class C>
py::object parse_vertical(Reader<C>& reader) {
    const Span all{0, reader.text().size};
    std::vector<Span> lines, more;

    py::dict coordinates;
    for (const Match& m : reader.find_all(Pattern::Coordinate, all)) {
        // Each coordinate is stored under its lowercased axis letter, so a repeated axis keeps its
        // last value.
        py::object axis = rt::call_method(reader.substring(m.groups[1]), "lower");
        rt::put(coordinates, axis, reader.number(m.groups[0]));
    }

    // Depths, leakages and drained layers: the lines after the first, read as numbers at the end.
    const Pattern listed[3] = {Pattern::Depths, Pattern::Leakages, Pattern::DrainedLayers};
    std::vector<Span> listed_lines[3];
    for (int k = 0; k < 3; ++k) {
        if (auto m = reader.search(listed[k])) {
            reader.lines(m->groups[0], listed_lines[k]);
            if (!listed_lines[k].empty()) listed_lines[k].erase(listed_lines[k].begin());
        }
    }

    py::dict stresses;
    if (auto m = reader.search(Pattern::Stresses)) {
        // Group 0 holds the column headers, one per line, and group 1 the data rows.
        reader.lines(m->groups[0], lines);
        reader.lines(m->groups[1], more);
        stresses = columns(reader, lines, more);
    }

    py::dict settlement;
    if (auto m = reader.search(Pattern::TimeSettlementPerLoad)) {
        // Group 0 of this pattern is the time step count and group 1 the load step count.
        rt::put(settlement, py::str("load_step_count"), reader.integer(m->groups[1]));
        rt::put(settlement, py::str("time_step_count"), reader.integer(m->groups[0]));
        reader.lines(m->groups[2], lines);
        std::vector<std::vector<py::object>> rows;
        std::vector<Span> fields;
        // width becomes the length of the shortest row, so longer rows are cut to the common
        // columns. With no lines it stays 0, and IndexError follows as for a missing time column.
        // For example, rows of 3 and 4 numbers give time, load_1 and load_2.
        std::size_t width = lines.empty() ? 0 : sld::npos;
        for (const Span& line : lines) {
            sld::split_fields(reader.text(), line, fields);
            std::vector<py::object> row;
            for (const Span& f : fields) row.push_back(reader.number(f));
            width = std::min(width, row.size());
            rows.push_back(std::move(row));
        }
        if (width == 0) index_error();  // no "time" column
        for (std::size_t column = 0; column < width; ++column) {
            py::list values(static_cast<Py_ssize_t>(rows.size()));
            for (std::size_t r = 0; r < rows.size(); ++r)
                PyList_SET_ITEM(values.ptr(), static_cast<Py_ssize_t>(r), rows[r][column].inc_ref().ptr());
            py::object key = column == 0 ? py::str("time") : py::str("load_" + std::to_string(column));
            rt::put(settlement, key, values);
        }
    }

    py::dict vertical_data;
    if (auto m = reader.search(Pattern::TimeDependentData)) {
        std::vector<Span> headers;
        reader.lines(m->groups[0], headers);
        Span body = m->groups[1];
        // A body group that took no part fails as splitting None would, before any block is read.
        if (body.begin == kNoGroup) rt::getattr(py::none(), "splitlines");
        for (const Match& block : reader.find_all(Pattern::VerticalDataAtTime, body)) {
            py::object time = reader.number(block.groups[0]);
            // A repeated time keeps its first place in the dict but gets the later block's
            // columns.
            rt::put(vertical_data, time, py::dict());
            reader.lines(block.groups[1], lines);
            rt::put(vertical_data, time, columns(reader, headers, lines));
        }
    }

    py::list numbers[3];
    // Each kept line is read as one number. A line with several fields fails in float().
    for (int k = 0; k < 3; ++k)
        for (const Span& line : listed_lines[k]) numbers[k].append(reader.number(line));

    return rt::dict_of({{"coordinates", coordinates},
                     {"depths", numbers[0]},
                     {"leakages", numbers[1]},
                     {"drained_layers", numbers[2]},
                     {"stresses", stresses},
                     {"time_settlement_per_load", settlement},
                     {"vertical_data", vertical_data}});
}

template <class C>
py::object parse_residual(Reader<C>& reader) {
    py::dict result;
    auto m = reader.search(Pattern::ResidualSettlements);
    // Without a [RESIDUAL SETTLEMENTS] block the result is an empty dict.
    if (!m) return result;
    std::vector<Span> headers, rows, fields;
    reader.lines(m->groups[0], headers);
    // The first header line is dropped and the rest name the columns. Field 0 of each row is the
    // vertical number, and field k goes to column k. Extra fields are ignored. For example, column
    // names Time and Settlement with the row "1 10.0 0.02" give {1: {'Time': [10.0], 'Settlement':
    // [0.02]}}.
    if (!headers.empty()) headers.erase(headers.begin());
    reader.lines(m->groups[1], rows);
    std::vector<py::object> names;
    for (const Span& h : headers) names.push_back(reader.substring(h));
    for (const Span& row : rows) {
        sld::split_fields(reader.text(), row, fields);
        if (fields.empty()) index_error();
        py::object number = reader.integer(fields[0]);
        // setdefault gathers rows with the same number into one dict, so their values are appended
        // to the same lists. PyDict_SetDefault returns a borrowed reference, which rt::borrow
        // turns into an owned one.
        py::object vertical = rt::borrow(PyDict_SetDefault(result.ptr(), number.ptr(), py::dict().ptr()));
        for (std::size_t k = 1; k <= names.size(); ++k) {
            if (k >= fields.size()) index_error();
            py::object column = rt::borrow(PyDict_SetDefault(vertical.ptr(), names[k - 1].ptr(), py::list().ptr()));
            if (PyList_Append(column.ptr(), reader.number(fields[k]).ptr()) < 0) rt::throw_current();
        }
    }
    return result;
}

const char* const kClassDoc =
    "Helper class to extract results from a D-Odovireruz output file (.sld).\n\n"
    "Example usage:\n\n"
    ".. code-block:: python\n\n"
    "    analysis = SorvaneAnalysis(input_file=input_file)\n"
    "    analysis.execute(timeout=10)\n"
    "    parser = OutputFileParser(analysis.get_sld_file())\n"
    "    vertical_results = parser.vertical_results\n"
    "    residual_times = parser.residual_times\n";

const char* const kVerticalResultsDoc =
    "Results per vertical, by vertical number (1, 2, ...):\n\n"
    ".. code-block:: python\n\n"
    "    {\n"
    "        1: {\n"
    "            'coordinates': {'x': ..., 'z': ...},\n"
    "            'depths': [...],\n"
    "            'leakages': [...],\n"
    "            'drained_layers': [...],\n"
    "            'stresses': {<column>: [...], ...},\n"
    "            'time_settlement_per_load': {'load_step_count': ..., 'time_step_count': ..., 'time': [...],\n"
    "                                         'load_1': [...], ...},\n"
    "            'vertical_data': {<time>: {<column>: [...], ...}, ...},\n"
    "        },\n"
    "        ...\n"
    "    }\n\n"
    "Times are in days and the load columns in kPa; leakages, drained layers and stresses are empty for some "
    "models.";

const char* const kResidualTimesDoc =
    "Residual times per vertical, by vertical number:\n\n"
    ".. code-block:: python\n\n"
    "    {\n"
    "        1: {'Time': [...], 'Settlement': [...]},\n"
    "        ...\n"
    "    }";

}  // namespace

void define_parser(rt::Module& m) {
    const rt::Builtins& t = rt::builtins();
    // Gives the sld parsers Python's own test for a decimal digit.
    sld::set_decimal_hook([](std::uint32_t c) { return Py_UNICODE_ISDECIMAL(static_cast<Py_UCS4>(c)) != 0; });
    py::object re = m.get("re");
    py::object dotall = rt::getattr(re, "DOTALL");
    py::object dict_str_any = rt::subscript(m.get("Dict"), {t.str, m.get("Any")});
    py::object results_type = rt::subscript(m.get("Dict"), {t.int_, dict_str_any});

    rt::def_class(m, "OutputFileParser", {}, kClassDoc, [&](rt::ClassBody& c) {
        for (int i = 0; i < sld::kPatternCount; ++i) {
            bool plain = i == static_cast<int>(Pattern::FileName) || i == static_cast<int>(Pattern::Coordinate);
            py::object pattern = rt::regex_pattern(re, py::str(kPatternTexts[i]), plain ? py::handle() : dotall);
            c.attr(kPatternNames[i], pattern);
            // Each compiled pattern becomes a class attribute. state().patterns keeps a reference
            // to it for replaced() to compare against.
            state().patterns[i] = pattern.release().ptr();
        }

        c.method("__init__", {rt::arg("sld_file").annot(m.get("StringIO"))}, [](const rt::Args& a) {
             // The stream's whole text is read at once. It is parsed through self, so a subclass's
             // _parse_results is used.
             py::object text = rt::call_method(a[1], "getvalue");
             py::object results = rt::call_method(a[0], "_parse_results", {text});
             rt::setattr(a[0], "_results", results);
             return py::none();
         })
            .returns(py::none())
            .doc(":param sld_file: the .sld report as a text stream.\n"
                 ":raises ParsingError: if the report holds no results.");
        c.property("raw_results", stored("_results"), nullptr,
                   "Raw result data. For convenience, specific data can also be extracted using available methods.")
            .returns(t.str);
        c.property(
             "vertical_results",
             [](const rt::Args& a) {
                 // The stored results are parsed again on each access; nothing is cached.
                 return rt::call_method(a[0], "_parse_verticals", {rt::getattr(a[0], "_results")});
             },
             nullptr, kVerticalResultsDoc)
            .returns(results_type);
        c.property(
             "residual_times",
             [](const rt::Args& a) {
                 return rt::call_method(a[0], "_parse_residual_settlements", {rt::getattr(a[0], "_results")});
             },
             nullptr, kResidualTimesDoc)
            .returns(results_type);

        c.class_method("_parse_results", {rt::arg("sld_file").annot(t.str).as_str()}, [](const rt::Args& a) {
             return read(a[0], a[1], [](auto& reader) { return parse_results(reader); });
         }).returns(t.str);
        c.class_method("_parse_verticals", {rt::arg("results").annot(t.str).as_str()}, [](const rt::Args& a) {
             return read(a[0], a[1], [&](auto& reader) {
                 py::dict verticals;
                 py::object parse = rt::getattr(a[0], "_parse_vertical");
                 // Verticals are numbered from 1 in the order their blocks are found. Each block's
                 // text, markers included, goes to _parse_vertical looked up on the class, so a
                 // subclass override applies.
                 long number = 0;
                 for (const Match& m : reader.find_all(Pattern::Vertical, Span{0, reader.text().size}))
                     rt::put(verticals, py::int_(++number), rt::call(parse, {reader.substring(m.whole)}));
                 return py::object(std::move(verticals));
             });
         }).returns(results_type);
        c.class_method("_parse_vertical", {rt::arg("vertical").annot(t.str).as_str()}, [](const rt::Args& a) {
             return read(a[0], a[1], [](auto& reader) { return parse_vertical(reader); });
         }).returns(dict_str_any);
        c.class_method("_parse_residual_settlements", {rt::arg("results").annot(t.str).as_str()},
                       [](const rt::Args& a) {
                           return read(a[0], a[1], [](auto& reader) { return parse_residual(reader); });
                       })
            .returns(results_type);
    });
}

}  // namespace brivet::sorvane
