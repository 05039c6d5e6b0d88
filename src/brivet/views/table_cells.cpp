// TableCell and TableHeader (with the annotation TableCellValue), and the
// writing of a plain cell and of a header that the table sub-result shares.
#include "definitions.hpp"
#include "table.hpp"

namespace brivet::views {

// Defines the Python classes TableCell and TableHeader and the TableCellValue union, together with
// the helpers that turn plain values into table JSON. infer maps a cell value to a DataType.
// serialize_cell builds a cell's dict from its value and optional styling. serialize_header builds
// a header's dict and adds a hashed "id" when a column index is given. TableCell and TableHeader
// store their constructor arguments as attributes, and their methods read them back into these
// helpers. header_init leaves _data_type as None, and header_serialize then writes "mixed", so a
// real type appears only if something sets _data_type before _serialize. date_class looks up
// datetime.date in the module globals on every call.
py::object date_class() { return rt::getattr(rt::global("datetime"_n), "date"_n); }

// The inferred type of a plain cell value.
DataType infer(py::handle value, py::handle date) {
    PyObject* v = value.ptr();
    if (v == Py_None) return DataType::none;
    PyTypeObject* type = Py_TYPE(v);
    // Exact-type tests run first. bool is an int subclass, but its type is PyBool_Type rather than
    // PyLong_Type, so True fails this test and is typed boolean on the next lines.
    if (type == &PyFloat_Type || type == &PyLong_Type) return DataType::number;
    if (type == &PyUnicode_Type) return DataType::string;
    if (type == &PyBool_Type) return DataType::boolean;
    // Subclasses land here: a str subclass counts as string, and int or float subclasses count as
    // number.
    if (PyUnicode_Check(v)) return DataType::string;
    if (PyLong_Check(v) || PyFloat_Check(v)) return DataType::number;
    // datetime.datetime is a subclass of date, so datetimes are also typed date.
    if (rt::is_instance(value, date)) return DataType::date;
    // The class as it is now: the test may have run app code that gave the
    // value another class and so released the one read above.
    py::object value_type = rt::borrow(Py_TYPE(v));
    // Any other value raises, for example a list or a dict placed in a cell.
    rt::raise(PyExc_ValueError,
              rt::format_text("value %R is of unsupported type %S", v, value_type.ptr()));
}

// {"value": ...} and the styling keys of a cell.
py::object serialize_cell(py::handle value, py::handle date, py::handle text_color, py::handle background_color,
                          py::handle text_style) {
    py::dict out = new_dict();
    // A date or datetime is written as its isoformat() text, and every other value is stored as it
    // is.
    if (!plain_type(value.ptr()) && rt::is_instance(value, date))
        put(out, "value"_n, rt::call_method(value, "isoformat"));
    else put(out, "value"_n, value);
    // Each style handle may be empty, because the sub result passes {} for plain cells, so it is
    // tested before its truthiness. An unstyled cell is just {"value": v}.
    if (text_color && rt::truthy(text_color))
        put(out, "text_color"_n, rt::getattr(text_color, "hex"_n));
    if (background_color && rt::truthy(background_color))
        put(out, "background_color"_n, rt::getattr(background_color, "hex"_n));
    if (text_style && rt::truthy(text_style)) put(out, "text_style"_n, text_style);
    return out;
}

// The header's JSON object, with the text of its data type; the "id" only
// with a column index.
py::object serialize_header(py::handle type_text, py::handle title, py::handle align, py::handle num_decimals,
                            py::handle column_index) {
    py::dict out = new_dict();
    put(out, "data_type"_n, type_text);
    // The id is the MD5 hex digest of str(column_index) followed by str(title), UTF-8 encoded.
    // Index 2 with title "name" hashes "2name", and index 2 with an empty title hashes "2".
    if (!column_index.is_none()) {
        py::str index_text = rt::format(column_index);
        py::object key = rt::truthy(title)
                             ? py::object(rt::format_text("%U%U", index_text.ptr(), rt::format(title).ptr()))
                             : py::object(index_text);
        py::object encoded = rt::steal(PyUnicode_AsUTF8String(key.ptr()));
        py::object digest = rt::call(rt::getattr(rt::global("hashlib"_n), "md5"), {encoded});
        put(out, "id"_n, rt::call_method(digest, "hexdigest"));
    }
    // title and align are left out when falsy, so an empty title writes no key.
    if (rt::truthy(title)) put(out, "title"_n, title);
    if (rt::truthy(align)) put(out, "align"_n, align);
    // This tests for None rather than truthiness, so num_decimals=0 is still written.
    if (!num_decimals.is_none()) put(out, "num_decimals"_n, num_decimals);
    return out;
}

// Builds the row annotation Sequence[Sequence[Union[TableCellValue, TableCell]]] and the header
// annotation Optional[Sequence[Union[str, TableHeader]]]. Both read names from m, so
// TableCellValue, TableCell and TableHeader must already be set there.
TableAnnotations table_annotations(rt::Module& m) {
    py::object cell = rt::subscript(m.get("Union"), {m.get("TableCellValue"), m.get("TableCell")});
    py::object header =
        rt::subscript(m.get("Optional"),
                      {rt::subscript(m.get("Sequence"),
                                     {rt::subscript(m.get("Union"), {rt::builtins().str, m.get("TableHeader")})})});
    return {rt::subscript(m.get("Sequence"), {rt::subscript(m.get("Sequence"), {cell})}), header};
}

namespace {

BRIVET_SLOTS(CellInit, self, value, text_color, background_color, text_style);
py::object cell_init(rt::Slots<CellInit> a) {
    py::handle text_style = a[CellInit::text_style];
    // Only a truthy text_style is checked, so None and "" pass, while "underline" raises.
    if (rt::truthy(text_style)) {
        bool known = rt::contains(py::make_tuple("bold"_n, "italic"_n), text_style);
        if (!known) rt::raise(PyExc_ValueError, "text_style must be either 'bold' or 'italic'");
    }
    rt::setattr(a[CellInit::self], "value"_n, a[CellInit::value]);
    rt::setattr(a[CellInit::self], "text_color"_n, a[CellInit::text_color]);
    rt::setattr(a[CellInit::self], "background_color"_n, a[CellInit::background_color]);
    // The style is stored under _text_style, which is where cell_serialize and the sub result read
    // it.
    rt::setattr(a[CellInit::self], "_text_style"_n, text_style);
    return py::none();
}

py::object cell_inferred_type(rt::Self a) {
    DataType t = infer(rt::getattr(a.self(), "value"_n), date_class());
    // A None value gives None instead of a type member. Any other kind is mapped to its member
    // through TableTypes.
    if (t == DataType::none) return py::none();
    return TableTypes().member(t);
}

py::object cell_serialize(rt::Self a) {
    py::handle self = a.self();
    return serialize_cell(rt::getattr(self, "value"_n), date_class(),
                          rt::getattr(self, "text_color"_n),
                          rt::getattr(self, "background_color"_n),
                          rt::getattr(self, "_text_style"_n));
}

BRIVET_SLOTS(HeaderInit, self, title, align, num_decimals);
py::object header_init(rt::Slots<HeaderInit> a) {
    py::handle self = a[HeaderInit::self], align = a[HeaderInit::align], num_decimals = a[HeaderInit::num_decimals];
    rt::setattr(self, "title"_n, a[HeaderInit::title]);
    rt::setattr(self, "_data_type"_n, py::none());
    // Only a negative count raises; None and 0 are accepted.
    if (!num_decimals.is_none() && rt::compare(num_decimals, py::int_(0), Py_LT))
        rt::raise(PyExc_ValueError, "num_decimals must be > 0");
    rt::setattr(self, "_num_decimals"_n, num_decimals);
    if (rt::truthy(align)) {
        py::object member;
        // Looks align up by value in the _ALIGN enum. The enum's ValueError for an unknown text
        // such as "middle" is suppressed, so member stays empty and the next line raises the
        // clearer message.
        rt::suppress({PyExc_ValueError}, [&] { member = rt::call(rt::getattr(self, "_ALIGN"_n), {align}); });
        if (!member) rt::raise(PyExc_ValueError, "align must be 'center', 'left' or 'right'");
        // The stored value is the member's plain text, so "left" is kept as "left".
        rt::setattr(self, "_align"_n, rt::getattr(member, "value"_n));
    } else {
        rt::setattr(self, "_align"_n, py::none());
    }
    return py::none();
}

BRIVET_SLOTS(HeaderSerialize, self, column_index);
py::object header_serialize(rt::Slots<HeaderSerialize> a) {
    py::handle self = a[HeaderSerialize::self];
    py::object data_type = rt::getattr(self, "_data_type"_n);
    // A None _data_type writes "mixed"; otherwise the enum member's value is written, for example
    // _TYPE.NUMBER gives "number".
    py::object type_text =
        data_type.is_none() ? py::reinterpret_borrow<py::object>("mixed"_n) : rt::getattr(data_type, "value"_n);
    return serialize_header(type_text, rt::getattr(self, "title"_n), rt::getattr(self, "_align"_n),
                            rt::getattr(self, "_num_decimals"_n), a[HeaderSerialize::column_index]);
}

}  // namespace

// Reads datetime, Union, Optional, Color, Enum and Literal support from m, so those must be set
// before this runs.
void define_table_content(rt::Module& m) {
    py::object datetime = m.get("datetime");
    m.set("TableCellValue",
          rt::subscript(m.get("Union"),
                        {rt::builtins().str, rt::builtins().float_, rt::builtins().int_, rt::builtins().bool_,
                         rt::getattr(datetime, "datetime"_n), rt::getattr(datetime, "date"_n), py::none()}));

    py::object optional_color = rt::subscript(m.get("Optional"), {m.get("Color")});
    py::object text_style = rt::subscript(m.get("Optional"), {literal({"bold", "italic"})});
    rt::def_class(m, "TableCell", {}, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("value").annot(m.get("TableCellValue")),
                  rt::kwonly("text_color", py::none()).annot(optional_color),
                  rt::kwonly("background_color", py::none()).annot(optional_color),
                  rt::kwonly("text_style", py::none()).annot(text_style)},
                 cell_init)
            .doc("A cell of a TableResult with styling.\n\n"
                 ":param value: the cell's value.\n"
                 ":param text_color: colour of the text.\n"
                 ":param background_color: colour of the cell's background.\n"
                 ":param text_style: 'bold' or 'italic'.");
        // The return annotation is a string because TableHeader is defined only further down.
        c.method("_get_inferred_type", {}, cell_inferred_type)
            .returns(rt::subscript(m.get("Optional"), {py::str("TableHeader._TYPE")}));
        c.method("_serialize", {}, cell_serialize).returns(rt::builtins().dict);
    }, {});

    py::object align = rt::subscript(m.get("Optional"), {literal({"center", "left", "right"})});
    py::object optional_int = rt::subscript(m.get("Optional"), {rt::builtins().int_});
    rt::def_class(m, "TableHeader", {}, [&](rt::ClassBody& c) {
        py::object enumeration = m.get("Enum");
        // The values of this enum are the exact texts written as a header's "data_type".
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
        // Maps each public parameter name to the attribute that holds it. The sub result reads
        // this map to clear row header styling that conflicts with a column header.
        py::dict conflicting = new_dict();
        put(conflicting, "num_decimals"_n, py::str("_num_decimals"));
        put(conflicting, "align"_n, py::str("_align"));
        c.attr("_conflicting_props", conflicting);
        c.method("__init__",
                 {rt::arg("title").annot(rt::builtins().str).as_str(),
                  rt::kwonly("align", py::none()).annot(align),
                  rt::kwonly("num_decimals", py::none()).annot(optional_int)},
                 header_init)
            .doc("Header object which can be used in TableResult to set styling.\n\n"
                 ":param title: title shown in the header.\n"
                 ":param align: alignment of the row or column values: 'center', 'left' or 'right'.\n"
                 ":param num_decimals: number of decimals shown for a row or column of numbers only.");
        c.method("_serialize", {rt::kwonly("column_index").annot(optional_int)}, header_serialize)
            .returns(rt::builtins().dict);
    }, {});
}

}  // namespace brivet::views
