// Table views: TableCell and TableHeader, the table sub-result that pads,
// checks, types and writes a table, and TableResult with its conversion of
// pandas data frames and styled tables.
//
// The sub-result keeps plain cell values and headers given as text in C++
// records instead of making a TableCell or TableHeader for each: they write
// exactly what those objects would. Cells and headers of the app's own
// subclasses go through their methods.
#include <cmath>
#include <vector>

#include "brivet/platform.hpp"
#include "core/table_types.hpp"
#include "definitions.hpp"

namespace brivet::views {

namespace {

using core::DataType;

// The members of TableHeader._TYPE and their values, read once per use.
struct Types {
    // Both arrays are indexed by a DataType's integer value, so the names in the constructor must
    // line up, in order, with the first kKnownTypes DataType values.
    py::object members[core::kKnownTypes];
    py::object values[core::kKnownTypes];

    // TableHeader._TYPE is read from the module globals on each construction, so a Types made
    // before TableHeader exists fails. One is made per table written and per _get_inferred_type
    // call.
    Types() {
        py::object enumeration = rt::getattr(global("TableHeader"), VIEWS_NAME("_TYPE"));
        static const char* const names[] = {"STRING", "NUMBER", "BOOLEAN", "DATE", "MIXED"};
        for (int i = 0; i < core::kKnownTypes; ++i) {
            members[i] = rt::getattr(enumeration, names[i]);
            values[i] = rt::getattr(members[i], VIEWS_NAME("value"));
        }
    }
    py::object member(DataType t) const { return members[static_cast<int>(t)]; }
};

// A type as the header records hold it: a known kind, none, or an object
// the kit does not know.
struct TypeRef {
    // A kind of none means no typed value has been seen yet. A kind of other keeps, in `other`, an
    // object that is none of the known members, such as one returned by a subclass's
    // _get_inferred_type.
    DataType kind = DataType::none;
    py::object other;

    // Members are matched by identity only. TableHeader._TYPE.NUMBER gives the number kind, while
    // the text "number" becomes other, because it is not the member object itself.
    static TypeRef of(py::handle value, const Types& types) {
        TypeRef t;
        if (value.is_none()) return t;
        for (int i = 0; i < core::kKnownTypes; ++i) {
            if (value.is(types.members[i])) {
                t.kind = static_cast<DataType>(i);
                return t;
            }
        }
        t.kind = DataType::other;
        t.other = py::reinterpret_borrow<py::object>(value);
        return t;
    }
    // The text the header writes as its "data_type".
    py::object text(const Types& types) const {
        // No type is written as "mixed", as header_serialize does for a _data_type of None.
        if (kind == DataType::none) return py::reinterpret_borrow<py::object>(rt::interned("mixed"));
        // An unknown type object is written by its value attribute, so it must have one.
        if (kind == DataType::other) return rt::getattr(other, VIEWS_NAME("value"));
        return types.values[static_cast<int>(kind)];
    }
    py::object object(const Types& types) const {
        if (kind == DataType::none) return py::none();
        if (kind == DataType::other) return other;
        return types.member(kind);
    }
    // header._data_type != cell type
    bool differs(const TypeRef& cell, const Types& types) const {
        // Two known kinds compare as C++ values. As soon as one side is other, the comparison
        // falls back to Python's != between the objects, so an unknown object may still count as
        // equal to a known member.
        if (kind != DataType::other && cell.kind != DataType::other) return kind != cell.kind;
        return rt::compare(object(types), cell.object(types), Py_NE);
    }
};

// Read at each call. datetime.datetime subclasses date, so datetimes are also written by isoformat
// and typed as dates.
py::object date_class() { return rt::getattr(global("datetime"), VIEWS_NAME("date")); }

// Values of these exact types are plain: no TableCell, no date.
inline bool plain_type(PyObject* v) {
    // These are exact type tests. Subclasses of str, int or float are not plain and take the
    // slower checks in infer and serialize_cell.
    PyTypeObject* type = Py_TYPE(v);
    return v == Py_None || type == &PyFloat_Type || type == &PyLong_Type || type == &PyUnicode_Type ||
           type == &PyBool_Type;
}

// The inferred type of a plain cell value.
DataType infer(py::handle value, py::handle date) {
    // The exact types are tested first. True has the exact type bool, so it is typed boolean
    // rather than number. Then subclasses of str, int and float are tested, then dates; anything
    // else raises a ValueError naming the value and its type. For example, 3.5 gives number, True
    // gives boolean, and [1] raises.
    PyObject* v = value.ptr();
    if (v == Py_None) return DataType::none;
    PyTypeObject* type = Py_TYPE(v);
    if (type == &PyFloat_Type || type == &PyLong_Type) return DataType::number;
    if (type == &PyUnicode_Type) return DataType::string;
    if (type == &PyBool_Type) return DataType::boolean;
    if (PyUnicode_Check(v)) return DataType::string;
    // An int subclass other than bool, such as an IntEnum member, is typed as a number here.
    if (PyLong_Check(v) || PyFloat_Check(v)) return DataType::number;
    if (rt::is_instance(value, date)) return DataType::date;
    py::object value_type = rt::borrow(reinterpret_cast<PyObject*>(type));
    rt::raise(PyExc_ValueError,
              rt::format_text("value %R is of unsupported type %S", v, value_type.ptr()));
}

// {"value": ...} and the styling keys of a cell.
py::object serialize_cell(py::handle value, py::handle date, py::handle text_color, py::handle background_color,
                          py::handle text_style) {
    // The date test is skipped for plain values. A date or datetime is written as its isoformat
    // text. A null colour handle (a plain cell) and a falsy value are both left out; a colour is
    // written by its hex attribute. text_style is written only when truthy.
    py::dict out = new_dict();
    if (!plain_type(value.ptr()) && rt::is_instance(value, date))
        put(out, VIEWS_NAME("value"), rt::call_method(value, "isoformat"));
    else put(out, VIEWS_NAME("value"), value);
    if (text_color && rt::truthy(text_color))
        put(out, VIEWS_NAME("text_color"), rt::getattr(text_color, VIEWS_NAME("hex")));
    if (background_color && rt::truthy(background_color))
        put(out, VIEWS_NAME("background_color"), rt::getattr(background_color, VIEWS_NAME("hex")));
    if (text_style && rt::truthy(text_style)) put(out, VIEWS_NAME("text_style"), text_style);
    return out;
}

// The header's JSON object, with the text of its data type; the "id" only
// with a column index.
py::object serialize_header(py::handle type_text, py::handle title, py::handle align, py::handle num_decimals,
                            py::handle column_index) {
    // The id is the MD5 hex digest of the formatted column index, with the formatted title
    // appended when the title is truthy. Column 0 titled "name" hashes "0name", and an untitled
    // column 0 hashes "0". Row headers are given None and get no id.
    py::dict out = new_dict();
    put(out, VIEWS_NAME("data_type"), type_text);
    if (!column_index.is_none()) {
        py::str index_text = rt::format(column_index);
        py::object key = rt::truthy(title)
                             ? py::object(rt::format_text("%U%U", index_text.ptr(), rt::format(title).ptr()))
                             : py::object(index_text);
        py::object encoded = rt::steal(PyUnicode_AsUTF8String(key.ptr()));
        py::object digest = rt::call(rt::getattr(global("hashlib"), "md5"), {encoded});
        put(out, VIEWS_NAME("id"), rt::call_method(digest, "hexdigest"));
    }
    if (rt::truthy(title)) put(out, VIEWS_NAME("title"), title);
    if (rt::truthy(align)) put(out, VIEWS_NAME("align"), align);
    if (!num_decimals.is_none()) put(out, VIEWS_NAME("num_decimals"), num_decimals);
    return out;
}

// ------------------------------------------------------------ TableCell, TableHeader

BRIVET_SLOTS(CellInit, self, value, text_color, background_color, text_style);
// text_style is checked only when truthy, so None or "" is stored as given. Any other value must
// equal "bold" or "italic", else ValueError. The style is stored as _text_style.
py::object cell_init(const rt::Args& a) {
    py::handle text_style = a[CellInit::text_style];
    if (rt::truthy(text_style)) {
        bool known = rt::contains(py::make_tuple(rt::interned("bold"), rt::interned("italic")), text_style);
        if (!known) rt::raise(PyExc_ValueError, "text_style must be either 'bold' or 'italic'");
    }
    rt::setattr(a[CellInit::self], VIEWS_NAME("value"), a[CellInit::value]);
    rt::setattr(a[CellInit::self], VIEWS_NAME("text_color"), a[CellInit::text_color]);
    rt::setattr(a[CellInit::self], VIEWS_NAME("background_color"), a[CellInit::background_color]);
    rt::setattr(a[CellInit::self], VIEWS_NAME("_text_style"), text_style);
    return py::none();
}

// None for a None value; otherwise the TableHeader._TYPE member of the inferred type. A value of
// unsupported type raises ValueError from infer.
py::object cell_inferred_type(const rt::Args& a) {
    DataType t = infer(rt::getattr(a[SelfOnly::self], VIEWS_NAME("value")), date_class());
    if (t == DataType::none) return py::none();
    return Types().member(t);
}

py::object cell_serialize(const rt::Args& a) {
    py::handle self = a[SelfOnly::self];
    return serialize_cell(rt::getattr(self, VIEWS_NAME("value")), date_class(),
                          rt::getattr(self, VIEWS_NAME("text_color")),
                          rt::getattr(self, VIEWS_NAME("background_color")),
                          rt::getattr(self, VIEWS_NAME("_text_style")));
}

BRIVET_SLOTS(HeaderInit, self, title, align, num_decimals);
// _data_type starts as None; only the table's serialization sets it, on its copy of a subclass
// header. A negative num_decimals raises, while 0 is allowed. A truthy align is looked up by value
// in _ALIGN; a failed lookup gets the message below, and other errors propagate. The member's
// value is stored, so "left" is stored as "left".
py::object header_init(const rt::Args& a) {
    py::handle self = a[HeaderInit::self], align = a[HeaderInit::align], num_decimals = a[HeaderInit::num_decimals];
    rt::setattr(self, VIEWS_NAME("title"), a[HeaderInit::title]);
    rt::setattr(self, VIEWS_NAME("_data_type"), py::none());
    if (!num_decimals.is_none() && rt::compare(num_decimals, py::int_(0), Py_LT))
        rt::raise(PyExc_ValueError, "num_decimals must be > 0");
    rt::setattr(self, VIEWS_NAME("_num_decimals"), num_decimals);
    if (rt::truthy(align)) {
        py::object member;
        try {
            member = rt::call(rt::getattr(self, VIEWS_NAME("_ALIGN")), {align});
        } catch (py::error_already_set& e) {
            if (!e.matches(PyExc_ValueError)) throw;
        }
        // member stays empty only when the enum lookup raised ValueError.
        if (!member) rt::raise(PyExc_ValueError, "align must be 'center', 'left' or 'right'");
        rt::setattr(self, VIEWS_NAME("_align"), rt::getattr(member, VIEWS_NAME("value")));
    } else {
        rt::setattr(self, VIEWS_NAME("_align"), py::none());
    }
    return py::none();
}

BRIVET_SLOTS(HeaderSerialize, self, column_index);
// A _data_type of None is written as "mixed"; the id depends on whether the caller passes a
// column_index.
py::object header_serialize(const rt::Args& a) {
    py::handle self = a[HeaderSerialize::self];
    py::object data_type = rt::getattr(self, VIEWS_NAME("_data_type"));
    py::object type_text = data_type.is_none() ? py::reinterpret_borrow<py::object>(rt::interned("mixed"))
                                               : rt::getattr(data_type, VIEWS_NAME("value"));
    return serialize_header(type_text, rt::getattr(self, VIEWS_NAME("title")), rt::getattr(self, VIEWS_NAME("_align")),
                            rt::getattr(self, VIEWS_NAME("_num_decimals")), a[HeaderSerialize::column_index]);
}

// ------------------------------------------------------------ _TableSubResult

// getattr's test of an attribute name (TypeError for anything but text), then
// whether it is `name`.
bool is_name(py::handle attribute, const char* name) {
    // Raises the TypeError getattr would raise for a non-text attribute name, then compares the
    // text with `name`.
    if (!PyUnicode_Check(attribute.ptr()))
        rt::raise(PyExc_TypeError,
                  rt::format_text("attribute name must be string, not '%s'", Py_TYPE(attribute.ptr())->tp_name));
    return rt::is_text(attribute, name);
}

// One header of the table being written: a record for headers given as text
// and for plain TableHeader objects, or a copy of an app's own header.
struct Header {
    // A subclass header is copied with copy.copy, so setting its _data_type while writing changes
    // the copy rather than the app's own header.
    py::object copy;  // set for an instance of a TableHeader subclass
    py::object title, num_decimals, align;
    TypeRef type;

    // A record knows only _num_decimals and _align, the attributes listed in
    // TableHeader._conflicting_props. Any other name raises the AttributeError getattr would raise
    // on a header without it.
    py::object property(py::handle attribute) const {
        if (copy) return rt::getattr(copy, attribute);
        if (is_name(attribute, "_num_decimals")) return num_decimals;
        if (is_name(attribute, "_align")) return align;
        rt::raise(PyExc_AttributeError, rt::format_text("'TableHeader' object has no attribute '%U'", attribute.ptr()));
    }
    // On a record, names other than the two known attributes are ignored; a copy gets the
    // attribute set to None.
    void clear(py::handle attribute) {
        if (copy) {
            rt::setattr(copy, attribute, py::none());
        } else if (is_name(attribute, "_num_decimals")) {
            num_decimals = py::none();
        } else if (is_name(attribute, "_align")) {
            align = py::none();
        }
    }
    py::object display_title() const { return copy ? rt::getattr(copy, VIEWS_NAME("title")) : title; }
    // A copy first receives the inferred type object as _data_type, then its own _serialize is
    // called with column_index as a keyword. A record is written directly with the text of its
    // type.
    py::object serialize(py::handle column_index, const Types& types) const {
        if (copy) {
            rt::setattr(copy, VIEWS_NAME("_data_type"), type.object(types));
            static py::handle names = rt::kwnames({"column_index"});
            return rt::call(rt::getattr(copy, VIEWS_NAME("_serialize")), {}, names, {column_index});
        }
        return serialize_header(type.text(types), title, align, num_decimals, column_index);
    }
};

// The record for a title given as text or None: no alignment, no decimals, and no type yet.
Header plain_header(py::object title) {
    Header h;
    h.title = std::move(title);
    h.num_decimals = py::none();
    h.align = py::none();
    return h;
}

// The headers of `explicit_headers`, or `count` untitled ones when it is None.
std::vector<Header> convert_headers(py::handle explicit_headers, Py_ssize_t count, const Types& types) {
    // With None, `count` headers titled "" are made; "" is falsy, so they write no title and their
    // ids come from the index alone.
    std::vector<Header> out;
    if (explicit_headers.is_none()) {
        out.reserve(static_cast<std::size_t>(count));
        for (Py_ssize_t i = 0; i < count; ++i) out.push_back(plain_header(py::str("")));
        return out;
    }
    py::object header_class = global("TableHeader");
    py::object copy = rt::getattr(global("copy"), VIEWS_NAME("copy"));
    for (py::handle entry : explicit_headers) {
        // Only None and exact str become plain records. A str subclass is not a TableHeader, so it
        // reaches refuse_type.
        if (entry.is_none() || PyUnicode_CheckExact(entry.ptr())) {
            out.push_back(plain_header(py::reinterpret_borrow<py::object>(entry)));
        } else if (rt::is_instance(entry, header_class)) {
            // An exact TableHeader is read into a record at this point, so changes to it made
            // later while writing do not reach the table.
            if (Py_TYPE(entry.ptr()) == reinterpret_cast<PyTypeObject*>(header_class.ptr())) {
                Header h;
                h.title = rt::getattr(entry, VIEWS_NAME("title"));
                h.num_decimals = rt::getattr(entry, VIEWS_NAME("_num_decimals"));
                h.align = rt::getattr(entry, VIEWS_NAME("_align"));
                h.type = TypeRef::of(rt::getattr(entry, VIEWS_NAME("_data_type")), types);
                out.push_back(std::move(h));
            } else {
                Header h;
                h.copy = rt::call(copy, {entry});
                h.type = TypeRef::of(rt::getattr(h.copy, VIEWS_NAME("_data_type")), types);
                out.push_back(std::move(h));
            }
        } else {
            rt::refuse_type("title", "str", entry);
        }
    }
    return out;
}

// One cell: a plain value, or a TableCell (whose methods write it unless it
// is of the exact class).
struct Cell {
    // For a TableCell, value holds the TableCell object; cell_value reads the value inside it.
    py::object value;      // the plain value, or the TableCell
    bool table_cell = false;
    bool exact = false;    // a TableCell of the exact class
    TypeRef type;
};

py::object cell_value(const Cell& c) { return c.table_cell ? rt::getattr(c.value, VIEWS_NAME("value")) : c.value; }

// For each name and attribute in _conflicting_props, a row header's truthy value conflicts when
// any column header has a different truthy value. The row's value is then cleared with a warning,
// and column headers never change. A row aligned "left" with columns "center" and None is cleared;
// with columns "left" and None it is kept.
void resolve_conflicts(const std::vector<Header>& columns, std::vector<Header>& rows) {
    py::object props = rt::getattr(global("TableHeader"), VIEWS_NAME("_conflicting_props"));
    for (py::handle pair : rt::call_method(props, "items")) {
        std::vector<py::object> name_attribute = rt::unpack(pair, 2);
        const py::object &name = name_attribute[0], &attribute = name_attribute[1];
        for (Header& row : rows) {
            py::object own = row.property(attribute);
            if (!rt::truthy(own)) continue;
            bool conflicting = false;
            for (const Header& column : columns) {
                py::object theirs = column.property(attribute);
                if (rt::truthy(theirs) && rt::compare(theirs, own, Py_NE)) {
                    conflicting = true;
                    break;
                }
            }
            if (!conflicting) continue;
            rt::warn(rt::format_text(
                "Property %S in row header %R is conflicting with %S in one or more column headers. Styling "
                "of row header will be ignored",
                name.ptr(), row.display_title().ptr(), name.ptr()));
            row.clear(attribute);
        }
    }
}

py::object table_sub_result_serialize(const rt::Args& a) {
    // Held for the whole call, while one dict is made per cell.
    rt::GcPause pause;  // one dict per cell
    py::handle self = a[SelfOnly::self];
    py::object data = rt::getattr(self, VIEWS_NAME("data"));
    py::object column_headers = rt::getattr(self, VIEWS_NAME("column_headers"));
    py::object row_headers = rt::getattr(self, VIEWS_NAME("row_headers"));
    py::object requested = rt::getattr(self, VIEWS_NAME("enable_sorting_and_filtering"));
    // None starts as True and is turned off by a mixed column. An explicit False stays False, and
    // an explicit True is kept and makes mixed columns an error.
    py::object sorting = requested.is_none() ? py::object(py::bool_(true)) : requested;

    // Rows padded with None to the longest one. A table without rows takes
    // its width from the column headers.
    std::vector<py::object> rows;
    Py_ssize_t n_columns = 0;
    // Every row must support len. Lists and tuples are kept as they are, and any other row is
    // copied to a list so the PySequence_Fast macros below apply to it. Rows [[1, 2], [3]] give
    // two columns, and the second row is padded with None.
    for (py::handle row : data) {
        Py_ssize_t length = rt::length(row);
        n_columns = std::max(n_columns, length);
        rows.push_back(PyList_CheckExact(row.ptr()) || PyTuple_CheckExact(row.ptr())
                           ? py::reinterpret_borrow<py::object>(row)
                           : py::object(to_list(row)));
    }
    // Only a table without rows takes its width from the column headers; otherwise data and
    // headers must agree in width.
    if (rows.empty() && !column_headers.is_none()) n_columns = rt::length(column_headers);
    auto n_rows = static_cast<Py_ssize_t>(rows.size());
    // The lengths come from app code: a table whose cells could not be counted
    // could not be held either (as padding a row to such a length fails).
    Py_ssize_t n_cells = 0;
    // The product is checked before the cell vector is sized from it.
    if (platform::multiply_overflows(n_rows, n_columns, &n_cells)) rt::raise(PyExc_MemoryError);

    // Every value is held here, so app code that runs while the table is
    // written (a cell's own methods) cannot pull it away by changing a row.
    py::object cell_class = global("TableCell");
    // Cells are stored row by row, at index r * n_columns + i.
    std::vector<Cell> cells(static_cast<std::size_t>(n_cells));
    std::size_t index = 0;
    for (const py::object& row : rows) {
        Py_ssize_t length = PySequence_Fast_GET_SIZE(row.ptr());
        for (Py_ssize_t i = 0; i < n_columns; ++i, ++index) {
            Cell& c = cells[index];
            // Padding cells are None: they are written as {"value": None} and never set a type.
            if (i >= length) {
                c.value = py::none();
                continue;
            }
            // A row may change its own length when a cell's methods run;
            // read it afresh.
            if (i >= PySequence_Fast_GET_SIZE(row.ptr())) rt::raise(PyExc_RuntimeError, "table row changed size");
            c.value = py::reinterpret_borrow<py::object>(PySequence_Fast_GET_ITEM(row.ptr(), i));
            // A plain value needs no class test; anything else is marked as a TableCell, exact or
            // subclass, or left to infer, which raises for unsupported types.
            if (plain_type(c.value.ptr())) continue;
            if (rt::is_instance(c.value, cell_class)) {
                c.table_cell = true;
                c.exact = Py_TYPE(c.value.ptr()) == reinterpret_cast<PyTypeObject*>(cell_class.ptr());
            }
        }
    }

    Types types;
    // Default headers come to exactly n_rows and n_columns. Explicit lists of another length raise
    // ValueError with both counts, such as three column headers for data two columns wide.
    std::vector<Header> row_records = convert_headers(row_headers, n_rows, types);
    std::vector<Header> column_records = convert_headers(column_headers, n_columns, types);
    if (static_cast<Py_ssize_t>(column_records.size()) != n_columns)
        rt::raise(PyExc_ValueError, rt::format_text("%zd column headers provided, but data has %zd columns",
                                         static_cast<Py_ssize_t>(column_records.size()), n_columns));
    if (static_cast<Py_ssize_t>(row_records.size()) != n_rows)
        rt::raise(PyExc_ValueError, rt::format_text("%zd row headers provided, but data has %zd rows",
                                         static_cast<Py_ssize_t>(row_records.size()), n_rows));
    // Conflicts are resolved before any typing, so the warnings name the headers' titles as given.
    resolve_conflicts(column_records, row_records);

    // Column types (a mixed column turns sorting and filtering off, or is an
    // error when they were asked for), then row types.
    py::object date = date_class();
    // Only a truthy request makes mixed columns an error; None and False never do.
    bool strict = rt::truthy(requested);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        Cell& c = cells[k];
        if (!c.table_cell) {
            // A plain value and the value inside an exact TableCell are typed in C++; a subclass
            // cell is typed by its own _get_inferred_type.
            c.type.kind = infer(c.value, date);
        } else if (c.exact) {
            c.type.kind = infer(rt::getattr(c.value, VIEWS_NAME("value")), date);
        } else {
            c.type = TypeRef::of(rt::call_method(c.value, "_get_inferred_type"), types);
        }
        // None values, padding included, never set or change a type, so a column of only None
        // keeps no type and is written as "mixed".
        if (c.type.kind == DataType::none) continue;
        // There are cells only when n_columns is not zero, so the modulo is safe.
        Header& column = column_records[k % static_cast<std::size_t>(n_columns)];
        // The first typed cell sets the column's type. A later cell of another type makes the
        // column mixed and turns sorting off, or raises when strict. A column holding 1 and then
        // "a" becomes mixed; later cells find mixed differing again and keep it mixed.
        if (column.type.kind == DataType::none) {
            column.type = c.type;
        } else if (column.type.differs(c.type, types)) {
            if (strict) {
                py::object value = cell_value(c);
                py::object value_type = rt::borrow(reinterpret_cast<PyObject*>(Py_TYPE(value.ptr())));
                // The column's type is named by the value of its type object, such as "number".
                py::object column_type = rt::getattr(column.type.object(types), VIEWS_NAME("value"));
                rt::raise(PyExc_ValueError,
                          rt::format_text(
                              "value %R is of type %S, whereas the column is of type %R. Mixed-type columns are not "
                              "allowed with enable_sorting_and_filtering=True",
                              value.ptr(), value_type.ptr(), column_type.ptr()));
            }
            column.type = TypeRef{DataType::mixed, {}};
            sorting = py::bool_(false);
        }
    }
    // Rows are typed by the same rule, but a mixed row neither raises nor turns sorting off; the
    // row is k / n_columns.
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Cell& c = cells[k];
        if (c.type.kind == DataType::none) continue;
        Header& row = row_records[k / static_cast<std::size_t>(n_columns)];
        if (row.type.kind == DataType::none) row.type = c.type;
        else if (row.type.differs(c.type, types)) row.type = TypeRef{DataType::mixed, {}};
    }

    py::list out_rows;
    index = 0;
    for (Py_ssize_t r = 0; r < n_rows; ++r) {
        // PyList_SET_ITEM takes over the released reference, filling each slot once. row_list owns
        // the list from the start, so an exception partway through a row frees it along with the
        // items already set.
        PyObject* row = PyList_New(n_columns);
        if (!row) rt::throw_current();
        py::object row_list = rt::steal(row);
        for (Py_ssize_t i = 0; i < n_columns; ++i, ++index) {
            const Cell& c = cells[index];
            py::object serialized;
            if (!c.table_cell) {
                serialized = serialize_cell(c.value, date, {}, {}, {});
            } else if (c.exact) {
                serialized = serialize_cell(rt::getattr(c.value, VIEWS_NAME("value")), date,
                                            rt::getattr(c.value, VIEWS_NAME("text_color")),
                                            rt::getattr(c.value, VIEWS_NAME("background_color")),
                                            rt::getattr(c.value, VIEWS_NAME("_text_style")));
            } else {
                serialized = rt::call_method(c.value, "_serialize");
            }
            PyList_SET_ITEM(row, i, serialized.release().ptr());
        }
        out_rows.append(row_list);
    }
    py::list out_columns;
    // Column headers are given their index and so get an "id"; row headers are given None and get
    // none.
    for (std::size_t i = 0; i < column_records.size(); ++i)
        out_columns.append(column_records[i].serialize(py::int_(i), types));
    py::list out_row_headers;
    for (const Header& h : row_records) out_row_headers.append(h.serialize(py::none(), types));

    py::dict out = new_dict();
    put(out, VIEWS_NAME("data"), out_rows);
    put(out, VIEWS_NAME("column_headers"), out_columns);
    put(out, VIEWS_NAME("row_headers"), out_row_headers);
    // Written as resolved above: True, False, or the request as given.
    put(out, VIEWS_NAME("enable_sorting_and_filtering"), sorting);
    return out;
}

// ------------------------------------------------------------ TableResult

// frame.replace({NaN: None}).values.tolist()
py::object frame_rows(py::handle frame) {
    // Replacing with a dict keyed by NaN turns NaN cells into None. values.tolist then gives one
    // list of Python values per row.
    rt::GcPause pause;  // one list per row
    py::dict nan_to_none;
    nan_to_none[py::float_(std::nan(""))] = py::none();
    py::object replaced = rt::call_method(frame, "replace", {nan_to_none});
    return rt::call_method(rt::getattr(replaced, VIEWS_NAME("values")), "tolist");
}

// [str(label) for label in labels.tolist()]
py::list label_texts(py::handle labels) {
    // Every label becomes text, so an index of 0 and 1 gives the titles "0" and "1".
    py::list out;
    for (py::handle label : rt::call_method(labels, "tolist")) out.append(rt::str(label));
    return out;
}

BRIVET_SLOTS(ConvertStyler, styler);
// Rows come from the Styler's data frame, with one TableHeader per column label and per index
// label. grid holds one alignment per cell, all None at first. _compute fills ctx, whose items are
// a (row, column) position and its declarations. Each cell in ctx becomes a TableCell, and shared
// alignments then go to the headers.
py::object convert_styler(const rt::Args& a) {
    py::handle styler = a[ConvertStyler::styler];
    py::object converter_class = rt::getattr(rt::import("pandas.io.formats.excel"), VIEWS_NAME("CSSToExcelConverter"));
    py::object frame = rt::getattr(styler, VIEWS_NAME("data"));
    py::object rows = frame_rows(frame);
    py::object header_class = global("TableHeader");
    py::list column_headers, row_headers;
    for (py::handle title : label_texts(rt::getattr(frame, VIEWS_NAME("columns"))))
        column_headers.append(rt::call(header_class, {title}));
    for (py::handle title : label_texts(rt::getattr(frame, VIEWS_NAME("index"))))
        row_headers.append(rt::call(header_class, {title}));
    Py_ssize_t n_rows = PyList_GET_SIZE(row_headers.ptr()), n_columns = PyList_GET_SIZE(column_headers.ptr());
    py::list grid;
    for (Py_ssize_t r = 0; r < n_rows; ++r) {
        py::list row;
        for (Py_ssize_t c = 0; c < n_columns; ++c) row.append(py::none());
        grid.append(row);
    }

    rt::call_method(styler, "_compute");
    py::object color_class = global("Color");
    py::object cell_class = global("TableCell");
    // A CSS colour is converted by a new CSSToExcelConverter into hex text, then into a Color by
    // Color.from_hex; a missing or empty property gives None.
    auto color_of = [&](py::handle properties, const char* name) -> py::object {
        py::object css = rt::dict_get(properties, name, py::none());
        if (!rt::truthy(css)) return py::none();
        py::object hex = rt::call_method(rt::call(converter_class), "color_to_excel", {css});
        // A colour the converter cannot read (it warns) is left out.
        if (hex.is_none()) return py::none();
        return rt::call_method(color_class, "from_hex", {hex});
    };
    for (py::handle pair : rt::call_method(rt::getattr(styler, VIEWS_NAME("ctx")), "items")) {
        std::vector<py::object> position_declarations = rt::unpack(pair, 2);
        std::vector<py::object> row_column = rt::unpack(position_declarations[0], 2);
        const py::object &r = row_column[0], &c = row_column[1];
        // The declarations become a dict, so when a property is declared twice for a cell, the
        // later one wins.
        py::object properties = rt::call(rt::builtins().dict, {position_declarations[1]});
        py::object background = color_of(properties, "background-color");
        py::object color = color_of(properties, "color");
        py::object style = py::none();
        // Bold is tested after italic, so a cell that is both is written as bold; a TableCell
        // carries only one style.
        if (rt::equal(rt::dict_get(properties, "font-style", py::none()), py::str("italic"))) style = py::str("italic");
        if (rt::equal(rt::dict_get(properties, "font-weight", py::none()), py::str("bold"))) style = py::str("bold");
        py::object align = rt::dict_get(properties, "text-align", py::none());
        // ctx positions index the grid and the row lists directly, as integer positions.
        if (rt::truthy(align)) rt::item(grid, r)[c] = align;
        py::object row = rt::item(rows, r);
        static py::handle names = rt::kwnames({"text_color", "background_color", "text_style"});
        // Every cell with a ctx entry becomes a TableCell, even one without colours or a style.
        // Cells without an entry keep their plain values.
        row[c] = rt::call(cell_class, {rt::item(row, c)}, names, {color, background, style});
    }

    // A row or column whose cells all share one alignment gives it to its
    // header; an empty row or column gives none.
    for (Py_ssize_t r = 0; r < n_rows; ++r) {
        // A row whose cells all share one alignment, None included, gives it to its header's
        // _align. ["center", "center"] sets "center", while ["center", None] leaves the header as
        // it is. The value is set as the CSS gave it, without the check __init__ makes.
        py::list row = grid[r];
        if (n_columns == 0) continue;
        py::object first = row[0];
        bool same = true;
        for (Py_ssize_t c = 1; c < n_columns && same; ++c) same = rt::equal(row[c], first);
        if (same) rt::setattr(row_headers[r], VIEWS_NAME("_align"), first);
    }
    for (Py_ssize_t c = 0; c < n_columns; ++c) {
        if (n_rows == 0) continue;
        py::object first = py::list(grid[0])[c];
        bool same = true;
        for (Py_ssize_t r = 1; r < n_rows && same; ++r) same = rt::equal(py::list(grid[r])[c], first);
        if (same) rt::setattr(column_headers[c], VIEWS_NAME("_align"), first);
    }
    // The result is read by position: rows, then column headers, then row headers.
    return py::make_tuple(rows, column_headers, row_headers);
}

BRIVET_SLOTS(TableResultInit, self, data, column_headers, row_headers, enable_sorting_and_filtering);
// The base __init__ runs first. Styler and pd are None when pandas could not be imported, which
// skips both branches. Headers passed in by the caller take the place of those generated from a
// frame or Styler. Any other data is stored as given and only checked when the table is written.
py::object table_result_init(const rt::Args& a) {
    py::handle self = a[TableResultInit::self];
    init_view_result(a);

    py::object data = py::reinterpret_borrow<py::object>(a[TableResultInit::data]);
    py::object column_headers = py::reinterpret_borrow<py::object>(a[TableResultInit::column_headers]);
    py::object row_headers = py::reinterpret_borrow<py::object>(a[TableResultInit::row_headers]);
    py::object styler = global("Styler");
    py::object pandas = global("pd");
    if (!styler.is_none() && rt::is_instance(data, styler)) {
        py::object converted = rt::call_method(self, "_convert_from_pandas_styler", {data});
        py::object rows = rt::item(converted, py::int_(0));
        if (column_headers.is_none()) column_headers = rt::item(converted, py::int_(1));
        if (row_headers.is_none()) row_headers = rt::item(converted, py::int_(2));
        data = rows;
    } else if (!pandas.is_none() && rt::is_instance(data, rt::getattr(pandas, VIEWS_NAME("DataFrame")))) {
        py::object frame = data;
        data = frame_rows(frame);
        if (column_headers.is_none()) column_headers = label_texts(rt::getattr(frame, VIEWS_NAME("columns")));
        if (row_headers.is_none()) row_headers = label_texts(rt::getattr(frame, VIEWS_NAME("index")));
    }
    rt::setattr(self, VIEWS_NAME("data"), data);
    rt::setattr(self, VIEWS_NAME("column_headers"), column_headers);
    rt::setattr(self, VIEWS_NAME("row_headers"), row_headers);
    rt::setattr(self, VIEWS_NAME("enable_sorting_and_filtering"), a[TableResultInit::enable_sorting_and_filtering]);
    return py::none();
}

// One _TableSubResult, given the stored values in its __init__ order.
py::object table_result_sub_results(const rt::Args& a) {
    py::handle self = a[SelfOnly::self];
    py::list out;
    out.append(rt::call(global("_TableSubResult"),
                        {rt::getattr(self, VIEWS_NAME("data")), rt::getattr(self, VIEWS_NAME("column_headers")),
                         rt::getattr(self, VIEWS_NAME("row_headers")),
                         rt::getattr(self, VIEWS_NAME("enable_sorting_and_filtering"))}));
    return out;
}

// Annotations shared by the table classes.
struct TableAnnotations {
    py::object rows, headers;
};

TableAnnotations table_annotations(rt::Module& m) {
    // A cell is a TableCellValue or a TableCell; headers are an optional sequence of text or
    // TableHeaders.
    py::object cell = of("Union", {m.get("TableCellValue"), m.get("TableCell")});
    py::object header = of("Optional", of("Sequence", of("Union", {rt::builtins().str, m.get("TableHeader")})));
    return {of("Sequence", of("Sequence", cell)), header};
}

}  // namespace

// TableCellValue is set in the module before TableCell, whose annotation reads it. None is one of
// its members.
void define_table_content(rt::Module& m) {
    py::object datetime = m.get("datetime");
    m.set("TableCellValue", of("Union", {rt::builtins().str, rt::builtins().float_, rt::builtins().int_,
                                         rt::builtins().bool_, rt::getattr(datetime, VIEWS_NAME("datetime")),
                                         rt::getattr(datetime, VIEWS_NAME("date")), py::none()}));

    py::object optional_color = of("Optional", m.get("Color"));
    rt::def_class(m, "TableCell", {}, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("value").annot(m.get("TableCellValue")),
                  rt::kwonly("text_color", py::none()).annot(optional_color),
                  rt::kwonly("background_color", py::none()).annot(optional_color),
                  rt::kwonly("text_style", py::none()).annot(of("Optional", literal({"bold", "italic"})))},
                 rt::slotted<CellInit>(cell_init))
            .doc("A cell of a TableResult with styling.\n\n"
                 ":param value: the cell's value.\n"
                 ":param text_color: colour of the text.\n"
                 ":param background_color: colour of the cell's background.\n"
                 ":param text_style: 'bold' or 'italic'.");
        c.method("_get_inferred_type", {}, rt::slotted<SelfOnly>(cell_inferred_type))
            .returns(of("Optional", py::str("TableHeader._TYPE")));
        c.method("_serialize", {}, rt::slotted<SelfOnly>(cell_serialize)).returns(rt::builtins().dict);
    }, {});

    rt::def_class(m, "TableHeader", {}, [&](rt::ClassBody& c) {
        py::object enumeration = m.get("Enum");
        // These values are the texts written as "data_type". Types reads the members by these
        // names, so a renamed member breaks it.
        rt::def_class(c, "_TYPE", {enumeration}, [](rt::ClassBody& e) {
            e.attr("STRING", py::str("string"));
            e.attr("NUMBER", py::str("number"));
            e.attr("BOOLEAN", py::str("boolean"));
            e.attr("DATE", py::str("date"));
            e.attr("MIXED", py::str("mixed"));
        }, {});
        rt::def_class(c, "_ALIGN", {enumeration}, [](rt::ClassBody& e) {
            e.attr("CENTER", py::str("center"));
            e.attr("LEFT", py::str("left"));
            e.attr("RIGHT", py::str("right"));
        }, {});
        // The key is the name shown in conflict warnings; the value is the attribute that
        // resolve_conflicts reads and clears.
        py::dict conflicting = new_dict();
        put(conflicting, VIEWS_NAME("num_decimals"), py::str("_num_decimals"));
        put(conflicting, VIEWS_NAME("align"), py::str("_align"));
        c.attr("_conflicting_props", conflicting);
        c.method("__init__",
                 {rt::arg("title").annot(rt::builtins().str).as_str(),
                  rt::kwonly("align", py::none()).annot(of("Optional", literal({"center", "left", "right"}))),
                  rt::kwonly("num_decimals", py::none()).annot(of("Optional", rt::builtins().int_))},
                 rt::slotted<HeaderInit>(header_init))
            .doc("Header object which can be used in TableResult to set styling.\n\n"
                 ":param title: title shown in the header.\n"
                 ":param align: alignment of the row or column values: 'center', 'left' or 'right'.\n"
                 ":param num_decimals: number of decimals shown for a row or column of numbers only.");
        c.method("_serialize", {rt::kwonly("column_index").annot(of("Optional", rt::builtins().int_))},
                 rt::slotted<HeaderSerialize>(header_serialize))
            .returns(rt::builtins().dict);
    }, {});
}

// Needs _SubResult, TableCellValue and TableHeader in the module already.
void define_table_sub_result(rt::Module& m) {
    TableAnnotations t = table_annotations(m);
    rt::def_class(m, "_TableSubResult", {m.get("_SubResult")}, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("table"));
        c.method("__init__",
                 {rt::arg("data").annot(t.rows), rt::arg("column_headers").annot(t.headers),
                  rt::arg("row_headers").annot(t.headers),
                  rt::arg("enable_sorting_and_filtering").annot(of("Optional", rt::builtins().bool_))},
                 [](const rt::Args& a) {
                     rt::setattr(a[0], VIEWS_NAME("data"), a[1]);
                     rt::setattr(a[0], VIEWS_NAME("column_headers"), a[2]);
                     rt::setattr(a[0], VIEWS_NAME("row_headers"), a[3]);
                     rt::setattr(a[0], VIEWS_NAME("enable_sorting_and_filtering"), a[4]);
                     return py::none();
                 });
        c.method("_serialize", {}, rt::slotted<SelfOnly>(table_sub_result_serialize)).returns(rt::builtins().dict);
        // The stored table dict is returned as it is.
        c.static_method("_deserialize", deserialize_params(), rt::slotted<Deserialize>(data_unchanged))
            .returns(m.get("Any"));
    }, {});
}

// pandas types are annotated as text, so the class loads without pandas. _TableSubResult is looked
// up only when _sub_results runs.
void define_table_result(rt::Module& m) {
    TableAnnotations t = table_annotations(m);
    py::object data = of("Union", {t.rows, py::str("pd.DataFrame"), py::str("Styler")});
    py::object header_list = of("List", m.get("TableHeader"));
    rt::def_class(
        m, "TableResult", {m.get("_ViewResult")},
        " ::version(v14.13.0)\n\n"
        "The data to be shown in a TableView.\n\n"
        "Plain rows, with column header titles::\n\n"
        "    TableResult([[1, 2.5, 'a'], [2, 3.5, 'b']], column_headers=['id', 'value', 'name'])\n\n"
        "Cells and headers with styling::\n\n"
        "    TableResult(\n"
        "        [[TableCell(1, background_color=Color(255, 0, 0), text_style='bold'), 'a']],\n"
        "        column_headers=[TableHeader('id', align='center'), TableHeader('name')],\n"
        "    )\n\n"
        "A transposed table with row headers::\n\n"
        "    TableResult([[1, 2], ['a', 'b']], row_headers=['id', 'name'])\n\n"
        "A pandas DataFrame, and a pandas Styler whose cell styles carry over::\n\n"
        "    TableResult(df)\n"
        "    TableResult(df.style.map(lambda v: 'color: red' if v < 0 else ''))",
        [&](rt::ClassBody& c) {
            // The view type name of a TableResult is "table".
            c.attr("_view_type_name", py::str("table"));
            c.method("__init__",
                     {rt::arg("data").annot(data), rt::kwonly("column_headers", py::none()).annot(t.headers),
                      rt::kwonly("row_headers", py::none()).annot(t.headers),
                      rt::kwonly("enable_sorting_and_filtering", py::none())
                          .annot(of("Optional", rt::builtins().bool_))},
                     rt::slotted<TableResultInit>(table_result_init))
                .doc(":param data: the rows (each a sequence of values or TableCells), a pandas DataFrame or a\n"
                     "    pandas Styler. A Styler passes on the background colour, text colour and text style (bold\n"
                     "    or italic) per cell, and the alignment per row or column when all its cells share one.\n"
                     ":param column_headers: headers above the columns (text or TableHeader); they replace the\n"
                     "    ones generated from a DataFrame or Styler.\n"
                     ":param row_headers: headers beside the rows (text or TableHeader); they replace the ones\n"
                     "    generated from a DataFrame or Styler.\n"
                     ":param enable_sorting_and_filtering: None enables sorting and filtering exactly when every\n"
                     "    column holds values of one type; True requires that.");
            // A static method, so table_result_init can reach it through the instance and a
            // subclass can replace it.
            c.static_method("_convert_from_pandas_styler", {rt::arg("styler").annot(py::str("Styler"))},
                            rt::slotted<ConvertStyler>(convert_styler))
                .returns(of("Tuple", {of("List", of("List", m.get("TableCellValue"))), header_list, header_list}));
            c.property("_sub_results", rt::slotted<SelfOnly>(table_result_sub_results))
                .returns(of("List", m.get("_SubResult")));
        });
}

}  // namespace brivet::views
