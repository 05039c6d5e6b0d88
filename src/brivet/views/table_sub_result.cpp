// _TableSubResult: pads, checks, types and writes a table.
//
// It keeps plain cell values and headers given as text in C++ records instead
// of making a TableCell or TableHeader for each: they write exactly what those
// objects would. Cells and headers of the app's own subclasses go through
// their methods.
#include <vector>

#include "brivet/platform.hpp"
#include "definitions.hpp"
#include "table.hpp"

namespace brivet::views {

namespace {

// getattr's test of an attribute name (TypeError for anything but text), then
// whether it is `name`.
bool is_name(py::handle attribute, const char* name) {
    if (!PyUnicode_Check(attribute.ptr()))
        rt::raise(PyExc_TypeError,
                  rt::format_text("attribute name must be string, not '%s'", Py_TYPE(attribute.ptr())->tp_name));
    return rt::is_text(attribute, name);
}

// One header of the table being written: a record for headers given as text
// and for plain TableHeader objects, or a copy of an app's own header.
struct Header {
    py::object copy;  // set for an instance of a TableHeader subclass
    py::object title, num_decimals, align;
    TypeRef type;

    py::object property(py::handle attribute) const {
        if (copy) return rt::getattr(copy, attribute);
        if (is_name(attribute, "_num_decimals")) return num_decimals;
        if (is_name(attribute, "_align")) return align;
        rt::raise(PyExc_AttributeError, rt::format_text("'TableHeader' object has no attribute '%U'", attribute.ptr()));
    }
    void clear(py::handle attribute) {
        if (copy) {
            rt::setattr(copy, attribute, py::none());
        } else if (is_name(attribute, "_num_decimals")) {
            num_decimals = py::none();
        } else if (is_name(attribute, "_align")) {
            align = py::none();
        }
    }
    py::object display_title() const { return copy ? rt::getattr(copy, "title"_n) : title; }
    py::object serialize(py::handle column_index, const TableTypes& types) const {
        if (copy) {
            rt::setattr(copy, "_data_type"_n, type.object(types));
            return rt::call(rt::getattr(copy, "_serialize"_n), {}, rt::keywords<"column_index">(), {column_index});
        }
        return serialize_header(type.text(types), title, align, num_decimals, column_index);
    }
};

Header plain_header(py::object title) {
    Header h;
    h.title = std::move(title);
    h.num_decimals = py::none();
    h.align = py::none();
    return h;
}

// The headers of `explicit_headers`, or `count` untitled ones when it is None.
std::vector<Header> convert_headers(py::handle explicit_headers, Py_ssize_t count, const TableTypes& types) {
    std::vector<Header> out;
    if (explicit_headers.is_none()) {
        out.reserve(static_cast<std::size_t>(count));
        for (Py_ssize_t i = 0; i < count; ++i) out.push_back(plain_header(py::str("")));
        return out;
    }
    py::object header_class = rt::global("TableHeader"_n);
    py::object copy = rt::getattr(rt::global("copy"_n), "copy"_n);
    for (py::handle entry : explicit_headers) {
        if (entry.is_none() || PyUnicode_CheckExact(entry.ptr())) {
            out.push_back(plain_header(py::reinterpret_borrow<py::object>(entry)));
        } else if (rt::is_instance(entry, header_class)) {
            if (Py_TYPE(entry.ptr()) == reinterpret_cast<PyTypeObject*>(header_class.ptr())) {
                Header h;
                h.title = rt::getattr(entry, "title"_n);
                h.num_decimals = rt::getattr(entry, "_num_decimals"_n);
                h.align = rt::getattr(entry, "_align"_n);
                h.type = TypeRef::of(rt::getattr(entry, "_data_type"_n), types);
                out.push_back(std::move(h));
            } else {
                Header h;
                h.copy = rt::call(copy, {entry});
                h.type = TypeRef::of(rt::getattr(h.copy, "_data_type"_n), types);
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
    py::object value;      // the plain value, or the TableCell
    bool table_cell = false;
    bool exact = false;    // a TableCell of the exact class
    TypeRef type;
};

py::object cell_value(const Cell& c) { return c.table_cell ? rt::getattr(c.value, "value"_n) : c.value; }

void resolve_conflicts(const std::vector<Header>& columns, std::vector<Header>& rows) {
    py::object props = rt::getattr(rt::global("TableHeader"_n), "_conflicting_props"_n);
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

py::object table_sub_result_serialize(rt::Self a) {
    rt::GcPause pause;  // one dict per cell
    py::handle self = a.self();
    py::object data = rt::getattr(self, "data"_n);
    py::object column_headers = rt::getattr(self, "column_headers"_n);
    py::object row_headers = rt::getattr(self, "row_headers"_n);
    py::object requested = rt::getattr(self, "enable_sorting_and_filtering"_n);
    py::object sorting = requested.is_none() ? py::object(py::bool_(true)) : requested;

    // Rows padded with None to the longest one. A table without rows takes
    // its width from the column headers.
    std::vector<py::object> rows;
    Py_ssize_t n_columns = 0;
    for (py::handle row : data) {
        Py_ssize_t length = rt::length(row);
        n_columns = std::max(n_columns, length);
        rows.push_back(PyList_CheckExact(row.ptr()) || PyTuple_CheckExact(row.ptr())
                           ? py::reinterpret_borrow<py::object>(row)
                           : py::object(to_list(row)));
    }
    if (rows.empty() && !column_headers.is_none()) n_columns = rt::length(column_headers);
    auto n_rows = static_cast<Py_ssize_t>(rows.size());
    // The lengths come from app code: a table whose cells could not be counted
    // could not be held either (as padding a row to such a length fails).
    Py_ssize_t n_cells = 0;
    if (platform::multiply_overflows(n_rows, n_columns, &n_cells)) rt::raise(PyExc_MemoryError);

    // Every value is held here, so app code that runs while the table is
    // written (a cell's own methods) cannot pull it away by changing a row.
    py::object cell_class = rt::global("TableCell"_n);
    std::vector<Cell> cells(static_cast<std::size_t>(n_cells));
    std::size_t index = 0;
    for (const py::object& row : rows) {
        Py_ssize_t length = PySequence_Fast_GET_SIZE(row.ptr());
        for (Py_ssize_t i = 0; i < n_columns; ++i, ++index) {
            Cell& c = cells[index];
            if (i >= length) {
                c.value = py::none();
                continue;
            }
            // A row may change its own length when a cell's methods run;
            // read it afresh.
            if (i >= PySequence_Fast_GET_SIZE(row.ptr())) rt::raise(PyExc_RuntimeError, "table row changed size");
            c.value = py::reinterpret_borrow<py::object>(PySequence_Fast_GET_ITEM(row.ptr(), i));
            if (plain_type(c.value.ptr())) continue;
            if (rt::is_instance(c.value, cell_class)) {
                c.table_cell = true;
                c.exact = Py_TYPE(c.value.ptr()) == reinterpret_cast<PyTypeObject*>(cell_class.ptr());
            }
        }
    }

    TableTypes types;
    std::vector<Header> row_records = convert_headers(row_headers, n_rows, types);
    std::vector<Header> column_records = convert_headers(column_headers, n_columns, types);
    if (static_cast<Py_ssize_t>(column_records.size()) != n_columns)
        rt::raise(PyExc_ValueError, rt::format_text("%zd column headers provided, but data has %zd columns",
                                         static_cast<Py_ssize_t>(column_records.size()), n_columns));
    if (static_cast<Py_ssize_t>(row_records.size()) != n_rows)
        rt::raise(PyExc_ValueError, rt::format_text("%zd row headers provided, but data has %zd rows",
                                         static_cast<Py_ssize_t>(row_records.size()), n_rows));
    resolve_conflicts(column_records, row_records);

    // Column types (a mixed column turns sorting and filtering off, or is an
    // error when they were asked for), then row types.
    py::object date = date_class();
    bool strict = rt::truthy(requested);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        Cell& c = cells[k];
        if (!c.table_cell) {
            c.type.kind = infer(c.value, date);
        } else if (c.exact) {
            c.type.kind = infer(rt::getattr(c.value, "value"_n), date);
        } else {
            c.type = TypeRef::of(rt::call_method(c.value, "_get_inferred_type"), types);
        }
        if (c.type.kind == DataType::none) continue;
        Header& column = column_records[k % static_cast<std::size_t>(n_columns)];
        if (column.type.kind == DataType::none) {
            column.type = c.type;
        } else if (column.type.differs(c.type, types)) {
            if (strict) {
                py::object value = cell_value(c);
                py::object value_type = rt::borrow(reinterpret_cast<PyObject*>(Py_TYPE(value.ptr())));
                py::object column_type = rt::getattr(column.type.object(types), "value"_n);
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
        PyObject* row = PyList_New(n_columns);
        if (!row) rt::throw_current();
        py::object row_list = rt::steal(row);
        for (Py_ssize_t i = 0; i < n_columns; ++i, ++index) {
            const Cell& c = cells[index];
            py::object serialized;
            if (!c.table_cell) {
                serialized = serialize_cell(c.value, date, {}, {}, {});
            } else if (c.exact) {
                serialized = serialize_cell(rt::getattr(c.value, "value"_n), date,
                                            rt::getattr(c.value, "text_color"_n),
                                            rt::getattr(c.value, "background_color"_n),
                                            rt::getattr(c.value, "_text_style"_n));
            } else {
                serialized = rt::call_method(c.value, "_serialize");
            }
            PyList_SET_ITEM(row, i, serialized.release().ptr());
        }
        out_rows.append(row_list);
    }
    py::list out_columns;
    for (std::size_t i = 0; i < column_records.size(); ++i)
        out_columns.append(column_records[i].serialize(py::int_(i), types));
    py::list out_row_headers;
    for (const Header& h : row_records) out_row_headers.append(h.serialize(py::none(), types));

    py::dict out = new_dict();
    put(out, "data"_n, out_rows);
    put(out, "column_headers"_n, out_columns);
    put(out, "row_headers"_n, out_row_headers);
    put(out, "enable_sorting_and_filtering"_n, sorting);
    return out;
}

}  // namespace

void define_table_sub_result(rt::Module& m) {
    TableAnnotations t = table_annotations(m);
    py::object optional_bool = rt::subscript(m.get("Optional"), {rt::builtins().bool_});
    rt::def_class(m, "_TableSubResult", {m.get("_SubResult")}, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("table"));
        c.method("__init__",
                 {rt::arg("data").annot(t.rows), rt::arg("column_headers").annot(t.headers),
                  rt::arg("row_headers").annot(t.headers),
                  rt::arg("enable_sorting_and_filtering").annot(optional_bool)},
                 [](const rt::Args& a) {
                     rt::setattr(a[0], "data"_n, a[1]);
                     rt::setattr(a[0], "column_headers"_n, a[2]);
                     rt::setattr(a[0], "row_headers"_n, a[3]);
                     rt::setattr(a[0], "enable_sorting_and_filtering"_n, a[4]);
                     return py::none();
                 });
        c.method("_serialize", {}, table_sub_result_serialize).returns(rt::builtins().dict);
        c.static_method("_deserialize", deserialize_params(), data_unchanged)
            .returns(m.get("Any"));
    }, {});
}

}  // namespace brivet::views
