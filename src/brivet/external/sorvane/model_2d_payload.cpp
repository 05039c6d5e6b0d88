// The checks of the 2D model before its input file is requested, its payload
// (points, curves, boundaries, pl-lines and layers numbered by position) and
// the bounds of the vertical-drain levels.
#include "geometry_index.hpp"

namespace brivet::sorvane {

namespace {

// Positions in `items` found by equality, through an index when every object
// involved is of the module's exact classes, else through items.index.
template <class Index>
class Positions {
public:
    // Holds its own reference to `items`, so the list stays alive as long as the Positions does;
    // the helper functions below start with `indexed` false and set it only after the index is
    // built.
    Positions(py::handle items, bool indexed) : items_(py::reinterpret_borrow<py::object>(items)), indexed_(indexed) {}
    Index& index() { return index_; }
    void set_indexed(bool indexed) { indexed_ = indexed; }

    // Adds `offset` to the position found, so offset 1 gives the 1-based numbers used for points
    // and curves and offset 0 the 0-based ones used for layer boundaries. Any negative find result
    // goes to list.index, and so does every value when the object is not indexed (found is then
    // -2).
    py::object position(py::handle value, long offset) {
        Py_ssize_t found = indexed_ ? index_.find(value) : -2;
        // Not found raises list.index's own error; other kinds of objects are looked up by it.
        if (found < 0) found = list_index(items_, value);
        return rt::steal(PyLong_FromSsize_t(found + offset));
    }

private:
    py::object items_;
    bool indexed_;
    Index index_;
};

// The index is used only if build returns true; otherwise every lookup through these positions
// goes through list.index.
Positions<KeyIndex> key_positions(py::handle items, KeyIndex::Reader read) {
    Positions<KeyIndex> positions(items, false);
    positions.set_indexed(positions.index().build(items, read));
    return positions;
}

Positions<CurveListIndex> curve_list_positions(py::handle items) {
    Positions<CurveListIndex> positions(items, false);
    positions.set_indexed(positions.index().build(items));
    return positions;
}

// Each point becomes [x, y, 0]. When point_key can key the point, x and y are taken from the key
// as floats. Otherwise the x and y attributes are kept as whatever objects they are. The third
// field is the shared zero from numbers().
py::object serialize_points(rt::Self a) {
    py::handle self = a.self();
    py::list result;
    for (py::handle point : rt::getattr(self, "_points")) {
        Key key;
        py::list entry(3);
        if (point_key(point.ptr(), key)) {
            entry[0] = py::float_(key[0]);
            entry[1] = py::float_(key[1]);
        } else {
            entry[0] = rt::getattr(point, "x");
            entry[1] = rt::getattr(point, "y");
        }
        entry[2] = py::reinterpret_borrow<py::object>(numbers().int_0);
        result.append(entry);
    }
    return result;
}

// Each curve becomes the 1-based positions of its p1 and p2 among the model's points. For example,
// a curve from the third point to the first gives [3, 1]. The index over _points is built once and
// reused for every curve.
py::object serialize_curves(rt::Self a) {
    py::handle self = a.self();
    py::object points = rt::getattr(self, "_points");
    Positions<KeyIndex> positions = key_positions(points, point_key);
    py::list result;
    for (py::handle curve : rt::getattr(self, "_curves")) {
        py::list entry(2);
        entry[0] = positions.position(rt::getattr(curve, "p1"), 1);
        entry[1] = positions.position(rt::getattr(curve, "p2"), 1);
        result.append(entry);
    }
    return result;
}

// For each line of `lines`: the positions of its curves in the model's curves, from 1.
py::object serialize_lines(py::handle self, const char* lines) {
    py::object curves = rt::getattr(self, "_curves");
    // Curves are keyed by curve_key, and one index serves every line of `lines`.
    Positions<KeyIndex> positions = key_positions(curves, curve_key);
    py::list result;
    for (py::handle line : rt::getattr(self, lines)) {
        py::list numbers;
        for (py::handle curve : rt::getattr(line, "curves")) numbers.append(positions.position(curve, 1));
        result.append(numbers);
    }
    return result;
}

// Boundaries of a layer get 0-based positions and pl-lines get 1-based ones. A pl-line field that
// is not a _PlLine, such as the 99 checked in validate_model_2d, is passed through unchanged.
py::object serialize_layers(rt::Self a) {
    py::handle self = a.self();
    Positions<CurveListIndex> boundaries = curve_list_positions(rt::getattr(self, "_boundaries"));
    Positions<CurveListIndex> pl_lines = curve_list_positions(rt::getattr(self, "_pl_lines"));
    py::object pl_line_class = rt::global("_PlLine"_n);
    auto pl_number = [&](py::handle value) {
        if (rt::is_instance(value, pl_line_class)) return pl_lines.position(value, 1);
        return py::reinterpret_borrow<py::object>(value);
    };
    py::list result;
    for (py::handle layer : rt::getattr(self, "_layers")) {
        result.append(rt::dict_of({{"material", rt::getattr(layer, "material")},
                                {"boundary_top", boundaries.position(rt::getattr(layer, "boundary_top"), 0)},
                                {"boundary_bottom", boundaries.position(rt::getattr(layer, "boundary_bottom"), 0)},
                                {"pl_top", pl_number(rt::getattr(layer, "pl_line_top"))},
                                {"pl_bottom", pl_number(rt::getattr(layer, "pl_line_bottom"))}}));
    }
    return result;
}

// Starts from a copy of the base class's _serialize dict. Every entry value is computed before any
// key is set. The serializers are called by name on self, so a subclass override of any
// _serialize_* method is used.
py::object serialize_model_2d(rt::Self a) {
    py::handle self = a.self();
    py::dict result = dict_copy(rt::call_method(rt::super(a), "_serialize"));
    const std::pair<const char*, py::object> entries[] = {
        {"model_type", py::int_(1)},
        {"points", rt::call_method(self, "_serialize_points")},
        {"curves", rt::call_method(self, "_serialize_curves")},
        {"boundaries", rt::call_method(self, "_serialize_boundaries")},
        {"pl_lines", rt::call_method(self, "_serialize_pl_lines")},
        {"layers", rt::call_method(self, "_serialize_layers")},
        {"phreatic_line", rt::getattr(self, "_phreatic_line")},
    };
    // A key already in the base dict is overwritten by the value here.
    for (const auto& [key, value] : entries)
        if (PyDict_SetItemString(result.ptr(), key, value.ptr()) < 0) rt::throw_current();
    return result;
}

// Runs the base checks first. It then requires a non-empty _layers and refuses 99 as pl_line_top
// of the last layer, which the message calls the top layer. It also refuses a _phreatic_line equal
// to 0.
py::object validate_model_2d(rt::Self a) {
    py::handle self = a.self();
    rt::call_method(rt::super(a), "_validate");
    py::object layers = rt::getattr(self, "_layers");
    if (!rt::truthy(layers)) model_error("Model should have at least 1 layer.");
    py::object top = rt::getattr(at(layers, -1), "pl_line_top");
    if (rt::equal(top, py::int_(99)))
        model_error(message({"pl_line_top for top layer cannot have interpolation value (99): ", top}));
    if (rt::equal(rt::getattr(self, "_phreatic_line"), py::int_(0)))
        model_error("No phreatic line is set for the model.");
    return py::none();
}

// The highest y among the points of a boundary of the first or the last layer.
py::object drain_bound(py::handle self, Py_ssize_t layer_index, const char* boundary) {
    py::object layers = rt::getattr(self, "_layers");
    if (!rt::truthy(layers)) model_error("Create at least 1 layer");
    py::list levels;
    // The bound is the largest y among the points of that boundary. For example, points at y -5
    // and -3 give -3. A boundary with no points makes max raise ValueError.
    for (py::handle point : rt::getattr(rt::getattr(at(layers, layer_index), boundary), "points"))
        levels.append(rt::getattr(point, "y"));
    return rt::call(rt::global("max"_n), {levels});
}

}  // namespace

// In each registered function a[0] is self. _serialize_boundaries and _serialize_pl_lines share
// serialize_lines and differ only in the attribute they read.
void define_model_2d_payload(rt::Module& m, rt::ClassBody& c) {
    const rt::Builtins& t = rt::builtins();
    py::object list_of = m.get("List");
    c.method("_validate", {}, validate_model_2d).returns(py::none());
    c.method("_serialize", {}, serialize_model_2d).returns(t.dict);
    c.method("_serialize_points", {}, serialize_points)
        .returns(rt::subscript(list_of, {rt::subscript(list_of, {t.float_})}));
    c.method("_serialize_curves", {}, serialize_curves)
        .returns(rt::subscript(list_of, {rt::subscript(list_of, {t.int_})}));
    c.method("_serialize_boundaries", {}, [](const rt::Args& a) { return serialize_lines(a[0], "_boundaries"); })
        .returns(rt::subscript(list_of, {rt::subscript(list_of, {t.int_})}));
    c.method("_serialize_pl_lines", {}, [](const rt::Args& a) { return serialize_lines(a[0], "_pl_lines"); })
        .returns(rt::subscript(list_of, {rt::subscript(list_of, {t.int_})}));
    c.method("_serialize_layers", {}, serialize_layers)
        .returns(rt::subscript(list_of, {t.dict}));
    c.property("_min_vertical_drains", 
             [](const rt::Args& a) { return drain_bound(a[0], 0, "boundary_bottom"); }).returns(t.float_);
    c.property("_max_vertical_drains", 
             [](const rt::Args& a) { return drain_bound(a[0], -1, "boundary_top"); }).returns(t.float_);
}

}  // namespace brivet::sorvane
