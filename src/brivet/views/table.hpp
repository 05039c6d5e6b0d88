// Shared by the table files: the data types of TableHeader._TYPE as the
// header records hold them, how a plain cell and a header are written
// (table_cells.cpp), and the annotations of rows and headers.
#pragma once

#include "core/table_types.hpp"
#include "views.hpp"

namespace brivet::views {

using core::DataType;

// The members of TableHeader._TYPE and their values, read once per use.
struct TableTypes {
    py::object members[core::kKnownTypes];
    py::object values[core::kKnownTypes];

    TableTypes() {
        py::object enumeration = rt::getattr(rt::global("TableHeader"_n), "_TYPE"_n);
        static const char* const names[] = {"STRING", "NUMBER", "BOOLEAN", "DATE", "MIXED"};
        for (int i = 0; i < core::kKnownTypes; ++i) {
            members[i] = rt::getattr(enumeration, names[i]);
            values[i] = rt::getattr(members[i], "value"_n);
        }
    }
    py::object member(DataType t) const { return members[static_cast<int>(t)]; }
};

// A type as the header records hold it: a known kind, none, or an object
// the kit does not know.
struct TypeRef {
    DataType kind = DataType::none;
    py::object other;

    static TypeRef of(py::handle value, const TableTypes& types) {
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
    py::object text(const TableTypes& types) const {
        if (kind == DataType::none) return py::reinterpret_borrow<py::object>("mixed"_n);
        if (kind == DataType::other) return rt::getattr(other, "value"_n);
        return types.values[static_cast<int>(kind)];
    }
    py::object object(const TableTypes& types) const {
        if (kind == DataType::none) return py::none();
        if (kind == DataType::other) return other;
        return types.member(kind);
    }
    // header._data_type != cell type
    bool differs(const TypeRef& cell, const TableTypes& types) const {
        if (kind != DataType::other && cell.kind != DataType::other) return kind != cell.kind;
        return rt::compare(object(types), cell.object(types), Py_NE);
    }
};

// datetime.date of the module's `datetime`, as it is bound now.
py::object date_class();

// Values of these exact types are plain: no TableCell, no date.
inline bool plain_type(PyObject* v) {
    PyTypeObject* type = Py_TYPE(v);
    return v == Py_None || type == &PyFloat_Type || type == &PyLong_Type || type == &PyUnicode_Type ||
           type == &PyBool_Type;
}

// The inferred type of a plain cell value.
DataType infer(py::handle value, py::handle date);

// {"value": ...} and the styling keys of a cell.
py::object serialize_cell(py::handle value, py::handle date, py::handle text_color, py::handle background_color,
                          py::handle text_style);

// The header's JSON object, with the text of its data type; the "id" only
// with a column index.
py::object serialize_header(py::handle type_text, py::handle title, py::handle align, py::handle num_decimals,
                            py::handle column_index);

// Annotations shared by the table classes.
struct TableAnnotations {
    py::object rows, headers;
};
TableAnnotations table_annotations(rt::Module& m);

}  // namespace brivet::views
