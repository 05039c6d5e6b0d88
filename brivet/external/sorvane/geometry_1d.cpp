// _Geometry1D: the soil column of the 1D model, layers from top to bottom
// above a bottom level.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// Layers are (top level, name) tuples, so the top level is item 0.
py::object top_of(py::handle layer) { return at(layer, 0); }

py::object init_geometry(const rt::Args& a) {
    py::handle self = a[0], bottom_level = a[1], layers = a[2];
    Py_ssize_t count = rt::length(layers);
    // An empty list is rejected before any indexing, since later checks and top_level read items 0
    // and -1.
    if (count == 0) model_error("Provide at least 1 layer");
    for (Py_ssize_t i = 0; i + 1 < count; ++i) {
        // Each top must lie strictly below the one above. For tops 0, -2, -1 the check at i = 1
        // fails and reports layer 3, the one-based number (i + 2) of the lower layer.
        if (rt::compare(top_of(at(layers, i + 1)), top_of(at(layers, i)), Py_GE)) {
            py::object number = rt::steal(PyLong_FromSsize_t(i + 2));
            model_error(message({"Each layer should have a top level lower than the layer above it (layer ", number,
                                 ")"}));
        }
    }
    // Only the lowest layer is compared, which is enough because the tops already descend. A top
    // equal to bottom_level also fails.
    if (less_equal(top_of(at(layers, -1)), bottom_level))
        model_error("Each layer should have a top level above the bottom level");
    // Attributes are set only after all checks pass, so a rejected call leaves none of them on
    // self.
    if (PyObject_SetAttrString(self.ptr(), "_bottom_level", bottom_level.ptr()) < 0 ||
        PyObject_SetAttrString(self.ptr(), "_layers", layers.ptr()) < 0 ||
        PyObject_SetAttrString(self.ptr(), "phreatic_level", a[3].ptr()) < 0)
        rt::throw_current();
    return py::none();
}

py::object serialize_geometry(const rt::Args& a) {
    py::list layers;
    // Each layer is written as a two-item list of top level and name.
    for (py::handle layer : attr(a[0], "_layers")) {
        py::list pair(2);
        pair[0] = at(layer, 0);
        pair[1] = at(layer, 1);
        layers.append(pair);
    }
    return rt::dict_of({{"layers", layers},
                     {"bottom_level", attr(a[0], "_bottom_level")},
                     {"phreatic_level", attr(a[0], "phreatic_level")}});
}

}  // namespace

void define_geometry_1d(rt::Module& m) {
    const Annotations& t = annotations();
    py::object layers_type = rt::subscript(m.get("List"), {rt::subscript(m.get("Tuple"), {t.float_, t.str_})});
    rt::def_class(m, "_Geometry1D", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("bottom_level").annot(t.float_).as_float(), rt::arg("layers").annot(layers_type),
                  rt::arg("phreatic_level", py::none()).annot(t.float_)},
                 init_geometry)
            .returns(t.none);
        property(c, "bottom_level", t.float_, [](const rt::Args& a) { return attr(a[0], "_bottom_level"); });
        property(c, "top_level", t.float_, [](const rt::Args& a) { return top_of(at(attr(a[0], "_layers"), 0)); });
        property(c, "layers", layers_type, [](const rt::Args& a) {
            // Returns a new list on each call, so changing it leaves the stored layers untouched.
            return rt::steal(PySequence_List(attr(a[0], "_layers").ptr()));
        });
        c.method("_serialize", {}, serialize_geometry).returns(t.dict_);
    });
}

}  // namespace brivet::sorvane
