// _Geometry1D: the soil column of the 1D model, layers from top to bottom
// above a bottom level.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// A layer is a (top level, name) pair, and its top is element 0.
py::object top_of(py::handle layer) { return at(layer, 0); }

BRIVET_SLOTS(InitGeometry, self, bottom_level, layers, phreatic_level);

// Checks in order that there is at least one layer, that tops fall strictly from top to bottom,
// and that the last top lies strictly above bottom_level; layers is stored as given, not copied.
py::object init_geometry(rt::Slots<InitGeometry> a) {
    py::handle self = a.self(), bottom_level = a[InitGeometry::bottom_level],
               layers = a[InitGeometry::layers];
    Py_ssize_t count = rt::length(layers);
    if (count == 0) model_error("Provide at least 1 layer");
    for (Py_ssize_t i = 0; i + 1 < count; ++i) {
        if (rt::compare(top_of(at(layers, i + 1)), top_of(at(layers, i)), Py_GE)) {
            // The number is 1-based and names the lower layer of the failing pair: with tops 0,
            // -1, -1 the check at i = 1 fails and reports layer 3.
            py::object number = rt::steal(PyLong_FromSsize_t(i + 2));
            model_error(message({"Each layer should have a top level lower than the layer above it (layer ", number,
                                 ")"}));
        }
    }
    // Index -1 is the bottom layer; since the tops fall, checking it alone puts every top above
    // the bottom level.
    if (rt::compare(top_of(at(layers, -1)), bottom_level, Py_LE))
        model_error("Each layer should have a top level above the bottom level");
    rt::setattr(self, "_bottom_level", bottom_level);
    rt::setattr(self, "_layers", layers);
    rt::setattr(self, "phreatic_level", a[InitGeometry::phreatic_level]);
    return py::none();
}

py::object serialize_geometry(rt::Self a) {
    py::handle self = a.self();
    py::list layers;
    // Each layer is written as a two-element list of its top and name, whatever else the tuple
    // holds.
    for (py::handle layer : rt::getattr(self, "_layers")) {
        py::list pair(2);
        pair[0] = at(layer, 0);
        pair[1] = at(layer, 1);
        layers.append(pair);
    }
    return rt::dict_of({{"layers", layers},
                        {"bottom_level", rt::getattr(self, "_bottom_level")},
                        {"phreatic_level", rt::getattr(self, "phreatic_level")}});
}

}  // namespace

void define_geometry_1d(rt::Module& m) {
    const rt::Builtins& t = rt::builtins();
    py::object layers_type = rt::subscript(m.get("List"), {rt::subscript(m.get("Tuple"), {t.float_, t.str})});
    rt::def_class(m, "_Geometry1D", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("bottom_level").annot(t.float_).as_float(), rt::arg("layers").annot(layers_type),
                  rt::arg("phreatic_level", py::none()).annot(t.float_)},
                 init_geometry)
            .returns(py::none());
        c.property("bottom_level", stored("_bottom_level")).returns(t.float_);
        // The first layer's top; the constructor ensures there is at least one layer.
        c.property("top_level", [](const rt::Args& a) { return top_of(at(rt::getattr(a[0], "_layers"), 0)); })
            .returns(t.float_);
        // Returns a new list on each read, so changing it leaves the stored layers unchanged.
        c.property("layers", [](const rt::Args& a) {
             return rt::steal(PySequence_List(rt::getattr(a[0], "_layers").ptr()));
         }).returns(layers_type);
        c.method("_serialize", {}, serialize_geometry).returns(t.dict);
    });
}

}  // namespace brivet::sorvane
