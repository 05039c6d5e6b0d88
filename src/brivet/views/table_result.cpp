// TableResult: the data of a TableView, with its conversion of pandas data
// frames and styled tables.
#include <cmath>
#include <vector>

#include "definitions.hpp"
#include "table.hpp"

namespace brivet::views {

namespace {

// frame.replace({NaN: None}).values.tolist()
py::object frame_rows(py::handle frame) {
    // Without NaN replacement, missing pandas values would reach the rows as float NaN and be
    // typed as numbers; with it they become None.
    rt::GcPause pause;  // one list per row
    py::dict nan_to_none;
    nan_to_none[py::float_(std::nan(""))] = py::none();
    py::object replaced = rt::call_method(frame, "replace", {nan_to_none});
    // .values.tolist() yields one Python list per row, holding Python scalars.
    return rt::call_method(rt::getattr(replaced, "values"_n), "tolist");
}

// [str(label) for label in labels.tolist()]; returned as an object, so that
// callers walk it as a for loop does.
py::object label_texts(py::handle labels) {
    py::list out;
    // str() turns non-text labels into text, so a default RangeIndex gives "0", "1", and so on.
    for (py::handle label : rt::call_method(labels, "tolist")) out.append(rt::str(label));
    return out;
}

BRIVET_SLOTS(ConvertStyler, styler);
// Returns (rows, column headers, row headers). The headers are TableHeader objects built from the
// frame's labels, and styled positions are replaced by TableCells.
py::object convert_styler(rt::Slots<ConvertStyler> a) {
    py::handle styler = a[ConvertStyler::styler];
    py::object converter_class = rt::getattr(rt::import("pandas.io.formats.excel"), "CSSToExcelConverter"_n);
    py::object frame = rt::getattr(styler, "data"_n);
    py::object rows = frame_rows(frame);
    py::object header_class = rt::global("TableHeader"_n);
    py::list column_headers, row_headers;
    for (py::handle title : label_texts(rt::getattr(frame, "columns"_n)))
        column_headers.append(rt::call(header_class, {title}));
    for (py::handle title : label_texts(rt::getattr(frame, "index"_n)))
        row_headers.append(rt::call(header_class, {title}));
    // The sizes come from the header lists, which have one entry per index label and per column
    // label.
    Py_ssize_t n_rows = PyList_GET_SIZE(row_headers.ptr()), n_columns = PyList_GET_SIZE(column_headers.ptr());
    // This grid records each cell's text-align value, with None where a cell sets none. The loops
    // at the end read it to give alignment to headers.
    py::list grid;
    for (Py_ssize_t r = 0; r < n_rows; ++r) {
        py::list row;
        for (Py_ssize_t c = 0; c < n_columns; ++c) row.append(py::none());
        grid.append(row);
    }

    // _compute applies the styler's queued style functions and fills styler.ctx, so it must run
    // before ctx is read.
    rt::call_method(styler, "_compute");
    py::object color_class = rt::global("Color"_n);
    py::object cell_class = rt::global("TableCell"_n);
    auto color_of = [&](py::handle properties, const char* name) -> py::object {
        py::object css = rt::dict_get(properties, name, py::none());
        if (!rt::truthy(css)) return py::none();
        // A new converter is created for each colour. Its hex output is passed to Color.from_hex.
        py::object hex = rt::call_method(rt::call(converter_class), "color_to_excel", {css});
        // A colour the converter cannot read (it warns) is left out.
        if (hex.is_none()) return py::none();
        return rt::call_method(color_class, "from_hex", {hex});
    };
    // ctx maps (row, column) positions to lists of (property, value) pairs, and dict() turns each
    // list into a lookup.
    for (py::handle pair : rt::call_method(rt::getattr(styler, "ctx"_n), "items")) {
        std::vector<py::object> position_declarations = rt::unpack(pair, 2);
        std::vector<py::object> row_column = rt::unpack(position_declarations[0], 2);
        const py::object &r = row_column[0], &c = row_column[1];
        py::object properties = rt::call(rt::builtins().dict, {position_declarations[1]});
        py::object background = color_of(properties, "background-color");
        py::object color = color_of(properties, "color");
        py::object style = py::none();
        if (rt::equal(rt::dict_get(properties, "font-style", py::none()), py::str("italic"))) style = py::str("italic");
        // Bold is tested after italic, so a cell that is both bold and italic keeps only "bold".
        if (rt::equal(rt::dict_get(properties, "font-weight", py::none()), py::str("bold"))) style = py::str("bold");
        py::object align = rt::dict_get(properties, "text-align", py::none());
        if (rt::truthy(align)) rt::item(grid, r)[c] = align;
        py::object row = rt::item(rows, r);
        // r and c are positional indices. The plain value at that spot is wrapped in a TableCell
        // that carries its colours and style.
        row[c] = rt::call(cell_class, {rt::item(row, c)},
                          rt::keywords<"text_color", "background_color", "text_style">(), {color, background, style});
    }

    // A row or column whose cells all share one alignment gives it to its
    // header; an empty row or column gives none.
    for (Py_ssize_t r = 0; r < n_rows; ++r) {
        py::list row = grid[r];
        // A table with no columns has no alignments to compare.
        if (n_columns == 0) continue;
        py::object first = row[0];
        bool same = true;
        // Every cell in the row is compared with the first one. ["left", "left", None] differs,
        // but a row with no alignment at all gives None.
        for (Py_ssize_t c = 1; c < n_columns && same; ++c) same = rt::equal(row[c], first);
        // The alignment is set directly on _align, so it does not pass through header_init's check
        // against _ALIGN.
        if (same) rt::setattr(row_headers[r], "_align"_n, first);
    }
    for (Py_ssize_t c = 0; c < n_columns; ++c) {
        // With no rows, column headers keep the _align set in their constructor.
        if (n_rows == 0) continue;
        py::object first = py::list(grid[0])[c];
        bool same = true;
        for (Py_ssize_t r = 1; r < n_rows && same; ++r) same = rt::equal(py::list(grid[r])[c], first);
        if (same) rt::setattr(column_headers[c], "_align"_n, first);
    }
    return py::make_tuple(rows, column_headers, row_headers);
}

BRIVET_SLOTS(TableResultInit, self, data, column_headers, row_headers, enable_sorting_and_filtering);
py::object table_result_init(rt::Slots<TableResultInit> a) {
    py::handle self = a[TableResultInit::self];
    init_view_result(a);

    py::object data = py::reinterpret_borrow<py::object>(a[TableResultInit::data]);
    py::object column_headers = py::reinterpret_borrow<py::object>(a[TableResultInit::column_headers]);
    py::object row_headers = py::reinterpret_borrow<py::object>(a[TableResultInit::row_headers]);
    // Styler and pd are tested for None before use, and when a global is None its conversion is
    // skipped.
    py::object styler = rt::global("Styler"_n);
    py::object pandas = rt::global("pd"_n);
    if (!styler.is_none() && rt::is_instance(data, styler)) {
        // The call goes through self, so a subclass's _convert_from_pandas_styler is used.
        py::object converted = rt::call_method(self, "_convert_from_pandas_styler", {data});
        py::object rows = rt::item(converted, py::int_(0));
        // Headers given by the caller win; converted headers only fill in for None.
        if (column_headers.is_none()) column_headers = rt::item(converted, py::int_(1));
        if (row_headers.is_none()) row_headers = rt::item(converted, py::int_(2));
        data = rows;
    } else if (!pandas.is_none() && rt::is_instance(data, rt::getattr(pandas, "DataFrame"_n))) {
        py::object frame = data;
        data = frame_rows(frame);
        // A plain DataFrame yields header texts, not TableHeader objects.
        if (column_headers.is_none()) column_headers = label_texts(rt::getattr(frame, "columns"_n));
        if (row_headers.is_none()) row_headers = label_texts(rt::getattr(frame, "index"_n));
    }
    // After conversion, data always holds rows of values or TableCells, not a frame.
    rt::setattr(self, "data"_n, data);
    rt::setattr(self, "column_headers"_n, column_headers);
    rt::setattr(self, "row_headers"_n, row_headers);
    rt::setattr(self, "enable_sorting_and_filtering"_n, a[TableResultInit::enable_sorting_and_filtering]);
    return py::none();
}

// The padding, checking, typing and writing are left to one _TableSubResult. Its arguments are
// passed in the order of its __init__: data, column_headers, row_headers,
// enable_sorting_and_filtering.
py::object table_result_sub_results(rt::Self a) {
    py::handle self = a.self();
    py::list out;
    out.append(rt::call(rt::global("_TableSubResult"_n),
                        {rt::getattr(self, "data"_n), rt::getattr(self, "column_headers"_n),
                         rt::getattr(self, "row_headers"_n),
                         rt::getattr(self, "enable_sorting_and_filtering"_n)}));
    return out;
}

}  // namespace

void define_table_result(rt::Module& m) {
    // table_annotations reads TableCell and TableHeader from m, so define_table_content must have
    // run before this.
    TableAnnotations t = table_annotations(m);
    // "pd.DataFrame" and "Styler" are given as string annotations.
    py::object data = rt::subscript(m.get("Union"), {t.rows, py::str("pd.DataFrame"), py::str("Styler")});
    py::object header_list = rt::subscript(m.get("List"), {m.get("TableHeader")});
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
            c.attr("_view_type_name", py::str("table"));
            c.method("__init__",
                     {rt::arg("data").annot(data), rt::kwonly("column_headers", py::none()).annot(t.headers),
                      rt::kwonly("row_headers", py::none()).annot(t.headers),
                      rt::kwonly("enable_sorting_and_filtering", py::none())
                          .annot(rt::subscript(m.get("Optional"), {rt::builtins().bool_}))}, table_result_init)
                .doc(":param data: the rows (each a sequence of values or TableCells), a pandas DataFrame or a\n"
                     "    pandas Styler. A Styler passes on the background colour, text colour and text style (bold\n"
                     "    or italic) per cell, and the alignment per row or column when all its cells share one.\n"
                     ":param column_headers: headers above the columns (text or TableHeader); they replace the\n"
                     "    ones generated from a DataFrame or Styler.\n"
                     ":param row_headers: headers beside the rows (text or TableHeader); they replace the ones\n"
                     "    generated from a DataFrame or Styler.\n"
                     ":param enable_sorting_and_filtering: None enables sorting and filtering exactly when every\n"
                     "    column holds values of one type; True requires that.");
            // A static method, so ConvertStyler has no self slot; styler is its only argument.
            c.static_method("_convert_from_pandas_styler", {rt::arg("styler").annot(py::str("Styler"))}, convert_styler)
                .returns(rt::subscript(
                    m.get("Tuple"),
                    {rt::subscript(m.get("List"), {rt::subscript(m.get("List"), {m.get("TableCellValue")})}),
                     header_list, header_list}));
            c.property("_sub_results", table_result_sub_results)
                .returns(rt::subscript(m.get("List"), {m.get("_SubResult")}));
        });
}

}  // namespace brivet::views
