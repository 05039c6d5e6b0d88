// Model1D: a single soil column of horizontal layers.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// Class docstring handed to def_class below; the example in it is Python text for users and is not
// executed here.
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

// Names the argument slots of __init__, read by index as InitModel1D::name; the order after self
// has to follow the parameter list built in define_model_1d.
BRIVET_SLOTS(InitModel1D, self, calculation_model, consolidation_model, create_default_materials, natural_strain,
             water_unit_weight, verticals_discretization, verticals_z_coordinate, maintain_profile,
             profile_unit_weight_above_phreatic_level, profile_unit_weight_below_phreatic_level,
             end_of_settlement_calculation, vertical_drain);

// The base's constructor, then the default soil column (one layer of
// "Undetermined") and the one vertical at x = 0.
py::object init_model_1d(rt::Slots<InitModel1D> a, py::handle names) {
    py::handle self = a.self();
    // The base setup receives the three leading arguments as a list, plus the natural_strain slot
    // and `names` for the keyword arguments that follow it.
    init_model_base(a,
                    {a[InitModel1D::calculation_model], a[InitModel1D::consolidation_model],
                     a[InitModel1D::create_default_materials]},
                    InitModel1D::natural_strain, names);
    // Default column: a single layer whose top is 0.0, of material "Undetermined", on a bottom
    // level of -10.0; no phreatic level is passed, unlike the three-argument call in
    // update_geometry.
    py::list layers(1);
    layers[0] = py::make_tuple(0.0, "Undetermined");
    py::object geometry = rt::call(rt::global("_Geometry1D"_n), {py::float_(-10.0), layers});
    rt::setattr(self, "_geometry", geometry);
    py::list verticals(1);
    // The single vertical at x = 0.0 makes up the whole _verticals list.
    verticals[0] = rt::call(rt::global("_Vertical"_n), {py::float_(0.0)});
    rt::setattr(self, "_verticals", verticals);
    return py::none();
}

BRIVET_SLOTS(UpdateGeometry, self, bottom_level, layers, phreatic_level);

py::object update_geometry(rt::Slots<UpdateGeometry> a) {
    py::handle self = a.self(), layers = a[UpdateGeometry::layers];
    py::object materials = rt::getattr(self, "_materials");
    Py_ssize_t number = 0;
    // Every layer's material name (element 1 of its tuple) is checked against _materials before
    // any new geometry is built, so a missing name leaves the previous _geometry in place.
    for (py::handle layer : layers) {
        // Counted before the check, so the number is 1-based: a bad name in the second tuple is
        // reported as "(layer 2)".
        ++number;
        py::object name = at(layer, 1);
        bool found = rt::contains(materials, name);
        if (!found) {
            py::object layer_number = rt::steal(PyLong_FromSsize_t(number));
            model_error(message({"Material with name '", name, "' does not exist (layer ", layer_number, ")"}));
        }
    }
    // This function checks only material names; any rule on the order of the levels is left to
    // _Geometry1D.
    py::object geometry = rt::call(rt::global("_Geometry1D"_n),
                                   {a[UpdateGeometry::bottom_level], layers, a[UpdateGeometry::phreatic_level]});
    rt::setattr(self, "_geometry", geometry);
    return py::none();
}

py::object serialize_model_1d(rt::Self a) {
    // The base dict is copied so the keys added here do not land in the dict the base returned.
    py::dict result = dict_copy(rt::call_method(rt::super(a), "_serialize"));
    // PyDict_SetItemString returns -1 on failure; the || skips the second key once the first
    // fails, and the pending Python error is rethrown.
    if (PyDict_SetItemString(result.ptr(), "model_type", py::int_(0).ptr()) < 0 ||
        PyDict_SetItemString(result.ptr(), "geometry",
                             rt::call_method(rt::getattr(a.self(), "_geometry"), "_serialize").ptr()) < 0)
        rt::throw_current();
    return result;
}

// A property of the model read from its current geometry.
void geometry_property(rt::ClassBody& c, const char* name, const py::object& returns) {
    // `name` is captured as a pointer to a string literal, which stays valid. Each read goes
    // through the current _geometry, so after update_geometry the properties report the new
    // column.
    c.property(name, [name](rt::Self a) {
         return rt::getattr(rt::getattr(a.self(), "_geometry"), name);
     }).returns(returns);
}

}  // namespace

void define_model_1d(rt::Module& m) {
    const rt::Builtins& t = rt::builtins();
    // List[Tuple[float, str]], shared by the layers property and the layers argument of
    // update_geometry.
    py::object layers_type = rt::subscript(m.get("List"), {rt::subscript(m.get("Tuple"), {t.float_, t.str})});
    rt::Params params = model_parameters(
        m, {"natural_strain", "water_unit_weight", "verticals_discretization", "verticals_z_coordinate",
            "maintain_profile", "profile_unit_weight_above_phreatic_level", "profile_unit_weight_below_phreatic_level",
            "end_of_settlement_calculation", "vertical_drain"});
    py::handle names = keyword_names(params, 3);
    rt::def_class(m, "Model1D", {m.get("_Model")}, kDoc, [&](rt::ClassBody& c) {
        c.method("__init__", std::move(params),
                 [names](rt::Slots<InitModel1D> a) { return init_model_1d(a, names); })
            .returns(py::none())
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
        // bottom_level is coerced to float; layers is only annotated, and phreatic_level defaults
        // to None.
        c.method("update_geometry",
                 {rt::arg("bottom_level").annot(t.float_).as_float(), rt::arg("layers").annot(layers_type),
                  rt::arg("phreatic_level", py::none()).annot(t.float_)},
                 update_geometry)
            .returns(py::none())
            .doc("Replaces the soil column.\n\n"
                 ":param bottom_level: bottom level of the lowest layer [m].\n"
                 ":param layers: (top level [m], material name) of each layer, from top to bottom.\n"
                 ":param phreatic_level: phreatic level [m]; None for none.\n"
                 ":raises ModelError: if a material does not exist or the levels do not descend.");
        c.method("_serialize", {}, serialize_model_1d).returns(t.dict);
        // The drain range is read through stored() with the names bottom_level and top_level.
        c.property("_min_vertical_drains", stored("bottom_level")).returns(t.float_);
        c.property("_max_vertical_drains", stored("top_level")).returns(t.float_);
    });
}

}  // namespace brivet::sorvane
