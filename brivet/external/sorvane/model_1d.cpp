// Model1D: a single soil column of horizontal layers.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// Passed to def_class below as the docstring of Model1D; the usage example in it is text shown to
// Python users and is not run here.
const char* const kDoc =
    "Model for a 1D D-Odovireruz analysis.\n\n"
    "Example usage:\n\n"
    ".. code-block:: python\n\n"
    "    from brivet.core import Color\n"
    "    from brivet.external.sorvane import CalculationModel, ConsolidationModel, Model1D\n\n"
    "    model = Model1D(CalculationModel.NEN_KOPPEJAN, ConsolidationModel.TERZAGHI)\n"
    "    model.create_material(\"my_mat\", 21.0, 19.0, color=Color(0, 0, 0))\n"
    "    model.update_geometry(-1.0, [(1.0, \"Loam\"), (0.0, \"my_mat\")], phreatic_level=-3.0)\n"
    "    model.create_uniform_load(\"my_load\", time=0, unit_weight=0.001, height=0.0, y_application=0.0)\n"
    "    input_file = model.generate_input_file()\n";

// The default soil column (one layer of "Undetermined") and the one vertical at x = 0.
void set_default_geometry(const rt::Args& a) {
    // Runs from __init__ after init_model_base and builds a column with bottom level -10.0 and one
    // layer whose top is 0.0 and whose material is "Undetermined". No phreatic level is passed, so
    // _Geometry1D decides that value. This path skips the material-name check in update_geometry.
    py::handle self = a[0];
    py::list layers(1);
    layers[0] = py::make_tuple(0.0, "Undetermined");
    py::object geometry = rt::call(global("_Geometry1D"), {py::float_(-10.0), layers});
    // PyObject_SetAttrString returns -1 with a Python error set on failure, and rt::throw_current
    // raises that pending error in C++.
    if (PyObject_SetAttrString(self.ptr(), "_geometry", geometry.ptr()) < 0) rt::throw_current();
    py::list verticals(1);
    // The model always starts with exactly one vertical, at x = 0.0.
    verticals[0] = rt::call(global("_Vertical"), {py::float_(0.0)});
    if (PyObject_SetAttrString(self.ptr(), "_verticals", verticals.ptr()) < 0) rt::throw_current();
}

// a[1] is bottom_level (already a float), a[2] the layers and a[3] the phreatic level (None by
// default). Every material name is checked before the new geometry is built. If any name is
// missing, _geometry keeps its old value. Only names are checked here; this code does not check
// the order of the levels.
py::object update_geometry(const rt::Args& a) {
    py::handle self = a[0], layers = a[2];
    py::object materials = attr(self, "_materials");
    // Counts layers from 1 as they are iterated. With [(1.0, "Loam"), (0.0, "x")] and no material
    // "x", the message reads "Material with name 'x' does not exist (layer 2)".
    Py_ssize_t number = 0;
    for (py::handle layer : layers) {
        ++number;
        // Element 1 of each (top level, material name) pair is the name.
        py::object name = at(layer, 1);
        bool found = rt::contains(materials, name);
        if (!found) {
            py::object layer_number = rt::steal(PyLong_FromSsize_t(number));
            model_error(message({"Material with name '", name, "' does not exist (layer ", layer_number, ")"}));
        }
    }
    // The same argument order (bottom level, layers, phreatic level) as set_default_geometry,
    // which passes only the first two.
    py::object geometry = rt::call(global("_Geometry1D"), {a[1], layers, a[3]});
    if (PyObject_SetAttrString(self.ptr(), "_geometry", geometry.ptr()) < 0) rt::throw_current();
    return py::none();
}

py::object serialize_model_1d(const rt::Args& a) {
    // Starts from the dict returned by the parent class's _serialize, found through super. Two
    // keys are then added or overwritten on the dict that dict_copy returns.
    py::dict result = dict_copy(rt::call_method(rt::super(a), "_serialize"));
    // The || stops at the first failed insert, so the geometry is not serialized if setting
    // model_type fails. Either failure raises the pending error.
    if (PyDict_SetItemString(result.ptr(), "model_type", py::int_(0).ptr()) < 0 ||
        PyDict_SetItemString(result.ptr(), "geometry",
                             rt::call_method(attr(a[0], "_geometry"), "_serialize").ptr()) < 0)
        rt::throw_current();
    return result;
}

// A property of the model read from its current geometry.
void geometry_property(rt::ClassBody& c, const char* name, py::handle returns) {
    // name is a const char* captured by value. Every caller passes a string literal, which stays
    // valid for as long as the property exists. Each read asks the current _geometry again, so the
    // value follows later update_geometry calls.
    property(c, name, returns, [name](const rt::Args& a) { return attr(attr(a[0], "_geometry"), name); });
}

}  // namespace

void define_model_1d(rt::Module& m) {
    const Annotations& t = annotations();
    // List[Tuple[float, str]]: the annotation shared by the layers property and the layers
    // parameter of update_geometry.
    py::object layers_type = rt::subscript(m.get("List"), {rt::subscript(m.get("Tuple"), {t.float_, t.str_})});
    rt::Params params = model_parameters(
        m, {"natural_strain", "water_unit_weight", "verticals_discretization", "verticals_z_coordinate",
            "maintain_profile", "profile_unit_weight_above_phreatic_level", "profile_unit_weight_below_phreatic_level",
            "end_of_settlement_calculation", "vertical_drain"});
    // Computed before params is moved into c.method below. After the move, params can no longer be
    // read.
    py::handle names = keyword_names(params, 3);
    rt::def_class(m, "Model1D", {m.get("_Model")}, kDoc, [&](rt::ClassBody& c) {
        c.method("__init__", std::move(params),
                 [names](const rt::Args& a) {
                     // The base initialisation runs first, and the default column is set
                     // afterwards.
                     init_model_base(a, {1, 2, 3}, 4, names);
                     set_default_geometry(a);
                     return py::none();
                 })
            .returns(t.none)
            .doc(":param calculation_model: calculation model.\n"
                 ":param consolidation_model: consolidation model.\n"
                 ":param create_default_materials: start with the default soils.\n"
                 ":param natural_strain: natural strain (True) or linear strain (False), for NEN_KOPPEJAN only.\n"
                 ":param water_unit_weight: unit weight of water [kN/m3].\n"
                 ":param verticals_discretization: discretisation of the verticals, 5 to 500.\n"
                 ":param verticals_z_coordinate: z co-ordinate of the verticals.\n"
                 ":param maintain_profile: maintain the profile.\n"
                 ":param profile_unit_weight_above_phreatic_level: unit weight of the profile above the phreatic "
                 "level [kN/m3].\n"
                 ":param profile_unit_weight_below_phreatic_level: unit weight of the profile below the phreatic "
                 "level [kN/m3].\n"
                 ":param end_of_settlement_calculation: end of the settlement calculation [days].\n"
                 ":param vertical_drain: vertical drain options; None for no vertical drains.");
        geometry_property(c, "bottom_level", t.float_);
        geometry_property(c, "top_level", t.float_);
        geometry_property(c, "layers", layers_type);
        geometry_property(c, "phreatic_level", t.float_);
        c.method("update_geometry",
                 {rt::arg("bottom_level").annot(t.float_).as_float(), rt::arg("layers").annot(layers_type),
                  rt::arg("phreatic_level", py::none()).annot(t.float_)},
                 update_geometry)
            .returns(t.none)
            .doc("Replaces the soil column.\n\n"
                 ":param bottom_level: bottom level of the lowest layer [m].\n"
                 ":param layers: (top level [m], material name) of each layer, from top to bottom.\n"
                 ":param phreatic_level: phreatic level [m]; None for none.\n"
                 ":raises ModelError: if a material does not exist or the levels do not descend.");
        c.method("_serialize", {}, serialize_model_1d).returns(t.dict_);
        // Vertical drains are bounded by the column itself: from the bottom of the lowest layer up
        // to the top level, both read through the geometry properties.
        property(c, "_min_vertical_drains", t.float_, [](const rt::Args& a) { return attr(a[0], "bottom_level"); });
        property(c, "_max_vertical_drains", t.float_, [](const rt::Args& a) { return attr(a[0], "top_level"); });
    });
}

}  // namespace brivet::sorvane
