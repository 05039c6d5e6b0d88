// Model2D: a vertical cross-section built from points, pl-lines and the top
// boundaries of layers stacked from the bottom up, with verticals and
// non-uniform loads.
#include "geometry_index.hpp"

namespace brivet::sorvane {

namespace {

// Class docstring handed to def_class below; the example is Python text for users.
const char* const kDoc =
    "Model for a 2D D-Odovireruz analysis.\n\n"
    "Example usage:\n\n"
    ".. code-block:: python\n\n"
    "    from brivet.external.sorvane import CalculationModel, ConsolidationModel, DrainType, Model2D, "
    "VerticalDrain\n\n"
    "    vertical_drain = VerticalDrain(DrainType.SAND_WALL, 5.0, 90.0, 0.0, 2.0, 4.0,\n"
    "                                   start_of_drainage=2.0, phreatic_level_in_drain=4.0)\n"
    "    model = Model2D(CalculationModel.NEN_KOPPEJAN, ConsolidationModel.TERZAGHI,\n"
    "                    boundary_bottom=[(0.0, 0.0), (100.0, 0.0)], vertical_drain=vertical_drain)\n\n"
    "    # points of three boundaries and two pl-lines\n"
    "    b1 = [model.create_point(0.0, 5.0), model.create_point(50.0, 5.0), model.create_point(100.0, 2.5)]\n"
    "    b2 = [model.create_point(0.0, 5.0), model.create_point(50.0, 5.0), model.create_point(100.0, 7.5)]\n"
    "    b3 = [model.create_point(0.0, 10.0), model.create_point(25, 10.0), model.create_point(75, 10.0),\n"
    "          model.create_point(100.0, 10.0)]\n"
    "    pl_1 = model.create_pl_line([model.create_point(0.0, 4.0), model.create_point(100.0, 4.0)],\n"
    "                                is_phreatic=True)\n"
    "    pl_2 = model.create_pl_line([model.create_point(0.0, 6.0), model.create_point(100.0, 6.0)])\n\n"
    "    # layers from the bottom up\n"
    "    model.create_layer(b1, 'Sand', 99, pl_2)\n"
    "    model.create_layer(b2, 'Soft Clay', 99, 99)\n"
    "    model.create_layer(b3, 'Loam', pl_1, 99)\n\n"
    "    for x in (45.0, 50.0, 55.0):\n"
    "        model.create_vertical(x)\n"
    "    model.create_non_uniform_load('load1', [(25, 10.0), (50.0, 12.0), (75, 10.0)])\n"
    "    model.set_calculation_times(1, 4, 2, 5)\n"
    "    input_file = model.generate_input_file()\n";

// items.sort(key=methodcaller(name)) or key=attrgetter(name).
void sort_by(py::handle items, const char* getter, const char* name) {
    // `getter` is "methodcaller" or "attrgetter" from the operator module; the list is sorted in
    // place, and Python's sort is stable, so items with equal keys keep their insertion order.
    py::object key = rt::call(rt::getattr(rt::import("operator"), getter), {py::str(name)});
    rt::call(rt::getattr(items, "sort"), {}, rt::keywords<"key">(), {key});
}

// boundary_bottom is the fourth slot, matching the params.insert at position 2 in define_model_2d,
// which comes after self is left out.
BRIVET_SLOTS(InitModel2D, self, calculation_model, consolidation_model, boundary_bottom, create_default_materials,
             natural_strain, limits, water_unit_weight, verticals_discretization, verticals_z_coordinate,
             maintain_profile, profile_time, profile_unit_weight_above_phreatic_level,
             profile_unit_weight_below_phreatic_level, end_of_settlement_calculation, stress_distribution_loads,
             vertical_drain);

py::object init_model_2d(rt::Slots<InitModel2D> a, py::handle names) {
    py::handle self = a.self();
    init_model_base(a,
                    {a[InitModel2D::calculation_model], a[InitModel2D::consolidation_model],
                     a[InitModel2D::create_default_materials]},
                    InitModel2D::natural_strain, names);
    // Each instance gets its own fresh lists. _phreatic_line 0 means no phreatic line;
    // create_pl_line stores a 1-based index.
    for (const char* name : {"_points", "_pl_lines", "_boundaries", "_layers"}) rt::setattr(self, name, py::list());
    rt::setattr(self, "_phreatic_line", py::int_(0));

    py::list points;
    // Each item must unpack to exactly two values. Points go through self.create_point, so they
    // are recorded in _points and any subclass override is used.
    for (py::handle item : a[InitModel2D::boundary_bottom]) {
        std::vector<py::object> x_y = rt::unpack(item, 2);
        py::object x = x_y[0], y = x_y[1];
        points.append(rt::call_method(self, "create_point", {x, y}));
    }
    // The bottom boundary goes through _create_boundary, so it faces the same limit and ascending
    // checks as any other boundary.
    rt::call_method(self, "_create_boundary", {points});
    return py::none();
}

// The curves of every boundary, then of every pl-line.
py::object model_curves(rt::Self a) {
    // Boundaries come first, then pl-lines, so existing_curve prefers a boundary's curve. The list
    // is rebuilt on every call; a slice assignment at the end works like list.extend.
    py::list curves;
    for (const char* lines : {"_boundaries", "_pl_lines"}) {
        for (py::handle line : rt::getattr(a.self(), lines)) {
            py::object part = rt::getattr(line, "curves");
            Py_ssize_t end = PyList_GET_SIZE(curves.ptr());
            if (PyList_SetSlice(curves.ptr(), end, end, part.ptr()) < 0) rt::throw_current();
        }
    }
    return curves;
}

BRIVET_SLOTS(CreatePoint, self, x, y);

// Every call appends a new point, even when the coordinates repeat.
py::object create_point(rt::Slots<CreatePoint> a) {
    py::object point = rt::call(rt::global("_Point"_n), {a[CreatePoint::x], a[CreatePoint::y]});
    rt::append(rt::getattr(a.self(), "_points"), point);
    return point;
}

// The first of the model's curves equal to `curve`, else `curve` itself.
py::object existing_curve(py::handle model, py::handle curve) {
    // A linear scan that rebuilds _curves on each call, so one lookup costs one pass over every
    // curve of the model.
    for (py::handle known : rt::getattr(model, "_curves"))
        if (curves_equal(known, curve)) return py::reinterpret_borrow<py::object>(known);
    return py::reinterpret_borrow<py::object>(curve);
}

BRIVET_SLOTS(CreateCurve, self, p1, p2);

// Returning the existing equal curve lets boundaries and pl-lines share curve objects instead of
// holding copies.
py::object create_curve(rt::Slots<CreateCurve> a) {
    py::object curve = rt::call(rt::global("_Curve"_n), {a[CreateCurve::p1], a[CreateCurve::p2]});
    return existing_curve(a.self(), curve);
}

// The bodies that take the points of a new curve list.
BRIVET_SLOTS(PointsOf, self, points);

py::object create_curves(rt::Slots<PointsOf> a) {
    py::handle self = a.self(), points = a[PointsOf::points];
    py::object limits = rt::getattr(self, "_limits");
    // `points` must be non-empty. The first x must equal the left limit and the last x the right
    // limit; with limits (0, 100), the x values 0, 50, 100 pass and 0, 50, 90 fail.
    if (rt::compare(rt::getattr(at(points, 0), "x"), at(limits, 0), Py_NE) ||
        rt::compare(rt::getattr(at(points, -1), "x"), at(limits, 1), Py_NE))
        model_error("First and last points must be on the left and right boundary limits respectively");

    // starts = points[:-1] and ends = points[1:], so the pairs are consecutive points: three
    // points give (p0, p1) and (p1, p2). A single point gives no curves.
    py::object starts = rt::steal(PySequence_GetSlice(points.ptr(), 0, -1));
    py::object ends = rt::steal(PySequence_GetSlice(points.ptr(), 1, PY_SSIZE_T_MAX));
    py::list curves;
    // Unless a subclass replaced _create_curve, the model's curves are indexed once for all pairs.
    py::object method = rt::getattr(reinterpret_cast<PyObject*>(Py_TYPE(self.ptr())), "_create_curve");
    KeyIndex index;
    py::object known = rt::getattr(self, "_curves");
    // If building the index fails, every pair also takes the slow path. `known` is a snapshot
    // taken once, so curves made earlier in this same call are not matched against each other. The
    // slow path behaves the same way, since new curves are not yet in any boundary or pl-line.
    bool indexed = method.ptr() == state().create_curve && index.build(known, curve_key);

    py::object start_iter = rt::steal(PyObject_GetIter(starts.ptr()));
    py::object end_iter = rt::steal(PyObject_GetIter(ends.ptr()));
    while (true) {
        // PyIter_Next returns null both at the end and on error; the check after the loop tells
        // the two apart.
        py::object p1 = py::reinterpret_steal<py::object>(PyIter_Next(start_iter.ptr()));
        if (!p1) break;
        py::object p2 = py::reinterpret_steal<py::object>(PyIter_Next(end_iter.ptr()));
        if (!p2) break;
        if (!indexed) {
            curves.append(rt::call_method(self, "_create_curve", {p1, p2}));
            continue;
        }
        py::object curve = rt::call(rt::global("_Curve"_n), {p1, p2});
        Py_ssize_t position = index.find(curve);
        // A position of -2 sends this curve to the full scan in existing_curve. A non-negative
        // position picks that entry of the snapshot, and any other value keeps the new curve.
        if (position == -2) curves.append(existing_curve(self, curve));
        else curves.append(position >= 0 ? at(known, position) : curve);
    }
    if (PyErr_Occurred()) rt::throw_current();
    return curves;
}

// A new curve list of `kind` from `curves`; a failed connectivity check
// becomes the model's error (without the assertion as its cause).
py::object make_curve_list(const char* kind, py::handle curves, const char* error) {
    py::object list;
    // suppress reports whether the call completed. An AssertionError raised while building the
    // list is swallowed and replaced by the model error, so the assertion is not chained as its
    // cause.
    if (rt::suppress({PyExc_AssertionError}, [&] { list = rt::call(rt::global(rt::interned(kind)), {curves}); }))
        return list;
    model_error(error);
}

// The boundary made from `points`, or the registered one equal to it, and whether it is new.
std::pair<py::object, bool> find_or_make_boundary(py::handle self, py::handle points) {
    // The curve list is built, and its checks run, before any comparison with the registered
    // boundaries. A match returns the registered object itself.
    py::object curves = rt::call_method(self, "_create_curves", {points});
    py::object boundary =
        make_curve_list("_Boundary", curves, "Points of the boundary must be ascending in X-direction");
    for (py::handle known : rt::getattr(self, "_boundaries"))
        if (curve_lists_equal(known, boundary)) return {py::reinterpret_borrow<py::object>(known), false};
    return {boundary, true};
}

void register_boundary(py::handle self, py::handle boundary) {
    py::object boundaries = rt::getattr(self, "_boundaries");
    rt::append(boundaries, boundary);
    // Sorting after each append keeps _boundaries ordered by area_above_horizontal; ties keep
    // creation order.
    sort_by(boundaries, "methodcaller", "area_above_horizontal");
}

py::object create_boundary(rt::Slots<PointsOf> a) {
    py::handle self = a.self();
    auto [boundary, is_new] = find_or_make_boundary(self, a[PointsOf::points]);
    // An equal boundary is returned as it is and not added a second time.
    if (is_new) register_boundary(self, boundary);
    return boundary;
}

BRIVET_SLOTS(CreatePlLine, self, points, is_phreatic);

py::object create_pl_line(rt::Slots<CreatePlLine> a) {
    py::handle self = a.self();
    py::object curves = rt::call_method(self, "_create_curves", {a[CreatePlLine::points]});
    py::object pl_line = make_curve_list("_PlLine", curves, "Points of the pl-line must be ascending in X-direction");
    py::object pl_lines = rt::getattr(self, "_pl_lines");
    // An equal pl-line is returned before is_phreatic is looked at. Passing is_phreatic=True with
    // points equal to an existing line therefore returns that line without making it phreatic.
    for (py::handle known : pl_lines)
        if (curve_lists_equal(known, pl_line)) return py::reinterpret_borrow<py::object>(known);

    // Checked before the pl-line is added, so a refused call leaves the model as it was.
    bool phreatic = rt::truthy(a[CreatePlLine::is_phreatic]);
    if (phreatic) {
        py::object current = rt::getattr(self, "_phreatic_line");
        if (rt::compare(current, py::int_(0), Py_NE))
            model_error(message({"Phreatic line is already set: ", current}));
    }
    rt::append(pl_lines, pl_line);
    // The length after the append makes the index 1-based: if the first pl-line is phreatic, it is
    // stored as 1.
    if (phreatic) rt::setattr(self, "_phreatic_line", rt::steal(PyLong_FromSsize_t(rt::length(pl_lines))));
    return pl_line;
}

void check_pl_line_code(const char* name, py::handle value) {
    // Non-int values such as a _PlLine pass here unchecked; int codes must be 0 or 99, so 5 is
    // refused.
    if (!PyLong_Check(value.ptr())) return;
    if (rt::equal(value, py::int_(0)) || rt::equal(value, py::int_(99))) return;
    model_error(message({"'", name, "' must be 0 or 99 or of type _PlLine created with 'create_pl_line'"}));
}

BRIVET_SLOTS(CreateLayer, self, boundary_top, material, pl_line_top, pl_line_bottom);

py::object create_layer(rt::Slots<CreateLayer> a) {
    py::handle self = a.self(), material = a[CreateLayer::material],
               pl_line_top = a[CreateLayer::pl_line_top], pl_line_bottom = a[CreateLayer::pl_line_bottom];
    bool found = rt::contains(rt::getattr(self, "_materials"), material);
    if (!found) model_error(message({"Material with name '", material, "' does not exist"}));
    check_pl_line_code("pl_line_top", pl_line_top);
    check_pl_line_code("pl_line_bottom", pl_line_bottom);
    py::object layers = rt::getattr(self, "_layers");
    // The first layer is recognised by an empty _layers; it has no layer below it to sit on.
    bool first_layer = !rt::truthy(layers);
    if (first_layer && rt::equal(pl_line_bottom, py::int_(99)))
        model_error("Interpolation value for pl-line (99) cannot be assigned to bottom of geometry.");

    // A new top boundary is built but not registered until every check below has passed.
    auto [top, is_new] = find_or_make_boundary(self, a[CreateLayer::boundary_top]);
    // The bottom is found as it would be with the new boundary registered, and
    // checked before anything is added to the model.
    py::object bottom;
    if (!first_layer) {
        // Every later layer sits on the top boundary of the previous layer.
        bottom = rt::getattr(at(layers, -1), "boundary_top");
    } else {
        // The trial sort runs on a copy, so a refused call leaves _boundaries unchanged. The
        // bottom of the first layer is the lowest-sorted boundary, counting the new top.
        py::object boundaries = rt::steal(PySequence_List(rt::getattr(self, "_boundaries").ptr()));
        if (is_new) {
            rt::append(boundaries, top);
            sort_by(boundaries, "methodcaller", "area_above_horizontal");
        }
        bottom = at(boundaries, 0);
    }
    // Passing the points of the boundary the layer would sit on gives this error.
    if (rt::equal(top, bottom))
        model_error("Boundary top is similar to boundary bottom.");

    py::object layer = rt::call(rt::global("_Layer"_n), {top, bottom, material, pl_line_top, pl_line_bottom});
    // The boundary is registered only after _Layer is constructed, so a failure while building the
    // layer adds nothing to the model.
    if (is_new) register_boundary(self, top);
    rt::append(layers, layer);
    return layer;
}

BRIVET_SLOTS(CreateVertical, self, x);

py::object create_vertical(rt::Slots<CreateVertical> a) {
    py::handle self = a.self(), x = a[CreateVertical::x];
    // _limits must hold exactly two values. Both bounds are inclusive: an x equal to the left
    // limit is accepted.
    std::vector<py::object> left_right = rt::unpack(rt::getattr(self, "_limits"), 2);
    py::object left = left_right[0], right = left_right[1];
    if (rt::compare(x, left, Py_LT))
        model_error(message({"Vertical with x-coordinate ", x, " is smaller than left limit of geometry (", left, ")."}));
    if (rt::compare(x, right, Py_GT))
        model_error(message({"Vertical with x-coordinate ", x, " is greater than right limit of geometry (", right,
                             ")."}));
    py::object verticals = rt::getattr(self, "_verticals");
    // An x already present returns the existing vertical; new ones are appended and re-sorted, so
    // _verticals stays ordered by x.
    for (py::handle vertical : verticals)
        if (rt::equal(rt::getattr(vertical, "x"), x))
            return py::reinterpret_borrow<py::object>(vertical);
    py::object vertical = rt::call(rt::global("_Vertical"_n), {x});
    rt::append(verticals, vertical);
    sort_by(verticals, "attrgetter", "x");
    return vertical;
}

// Turns any indexable point into a tuple, so set lookups compare values. For example, [25, 10.0]
// and (25.0, 10.0) hash and compare equal.
py::object point_pair(py::handle point) { return py::make_tuple(at(point, 0), at(point, 1)); }

py::str point_text(py::handle pair) { return message({"(", at(pair, 0), ", ", at(pair, 1), ")"}); }

BRIVET_SLOTS(CreateNonUniformLoad, self, name, points, time, end_time, gamma_dry, gamma_wet, temporary);

py::object create_non_uniform_load(rt::Slots<CreateNonUniformLoad> a) {
    py::handle self = a.self(), name = a[CreateNonUniformLoad::name],
               points = a[CreateNonUniformLoad::points];
    // A non-zero result is the name's length, which is reported in the message.
    if (Py_ssize_t length = rt::length_beyond(name, 25)) {
        py::object count = rt::steal(PyLong_FromSsize_t(length));
        model_error(message({"Name of non-uniform load can be max 25 characters long (is ", count, " for ", name, ")."}));
    }
    // _non_uniform_loads is a mapping keyed by load name.
    py::object loads = rt::getattr(self, "_non_uniform_loads");
    bool found = rt::contains(loads, name);
    if (found) model_error(message({"Non-uniform load with name '", name, "' already exists."}));

    py::object first_point = at(points, 0), last_point = at(points, -1);
    // The set collects the (x, y) pairs of every existing load and of every boundary point. Only
    // the first and last points of the new load are checked against it; interior points are not.
    py::object snapping = rt::steal(PySet_New(nullptr));
    for (py::handle load : rt::call_method(loads, "values"))
        for (py::handle point : rt::getattr(load, "points"))
            if (PySet_Add(snapping.ptr(), point_pair(point).ptr()) < 0) rt::throw_current();
    // Boundary points are read through their x and y attributes, whereas load points are read by
    // index.
    for (py::handle boundary : rt::getattr(self, "_boundaries"))
        for (py::handle point : rt::getattr(boundary, "points"))
            if (PySet_Add(snapping.ptr(), py::make_tuple(rt::getattr(point, "x"), rt::getattr(point, "y")).ptr()) < 0)
                rt::throw_current();

    // In the docstring example, (25, 10.0) and (75, 10.0) are points of boundary b3, so that load
    // passes both checks.
    const std::pair<const char*, py::handle> ends[2] = {{"First", first_point}, {"Last", last_point}};
    for (const auto& [which, point] : ends) {
        // PySet_Contains returns -1 on error, for example for an unhashable coordinate.
        int snaps = PySet_Contains(snapping.ptr(), point_pair(point).ptr());
        if (snaps < 0) rt::throw_current();
        if (!snaps)
            model_error(message({which, " point of non-uniform load ", point_text(point),
                                 " is not in points or in points of non-uniform load."}));
    }
    py::object load = rt::call(
        rt::global("_NonUniformLoad"_n),
        {name, points, a[CreateNonUniformLoad::time], a[CreateNonUniformLoad::end_time],
         a[CreateNonUniformLoad::gamma_dry], a[CreateNonUniformLoad::gamma_wet], a[CreateNonUniformLoad::temporary]});
    // The load is stored under its name only after all checks pass.
    if (PyObject_SetItem(loads.ptr(), name.ptr(), load.ptr()) < 0) rt::throw_current();
    return load;
}

}  // namespace

void define_model_2d(rt::Module& m) {
    const rt::Builtins& t = rt::builtins();
    py::object no = py::bool_(false);
    py::object list_of = m.get("List");
    py::object point = m.get("_Point");
    py::object points_type = rt::subscript(list_of, {point});
    py::object pair = rt::subscript(m.get("Tuple"), {t.float_, t.float_});
    // Union[_PlLine, int]: a pl-line object or one of the codes 0 and 99.
    py::object pl_or_code = rt::subscript(m.get("Union"), {m.get("_PlLine"), t.int_});

    rt::Params params = model_parameters(
        m, {"natural_strain", "limits", "water_unit_weight", "verticals_discretization", "verticals_z_coordinate",
            "maintain_profile", "profile_time", "profile_unit_weight_above_phreatic_level",
            "profile_unit_weight_below_phreatic_level", "end_of_settlement_calculation", "stress_distribution_loads",
            "vertical_drain"});
    params.insert(params.begin() + 2, rt::arg("boundary_bottom").annot(rt::subscript(list_of, {pair})));
    // The count here is 4, against 3 in Model1D, because of the inserted boundary_bottom
    // parameter.
    py::handle names = keyword_names(params, 4);
    rt::def_class(m, "Model2D", {m.get("_Model")}, kDoc, [&](rt::ClassBody& c) {
        c.method("__init__", std::move(params),
                 [names](rt::Slots<InitModel2D> a) { return init_model_2d(a, names); })
            .returns(py::none())
            .doc(":param calculation_model: calculation model.\n"
                 ":param consolidation_model: consolidation model.\n"
                 ":param boundary_bottom: (x, y) points of the bottom boundary, from the left to the right limit [m].\n"
                 ":param create_default_materials: start with the default soils.\n"
                 ":param natural_strain: natural strain (True) or linear strain (False), for NEN_KOPPEJAN only.\n"
                 ":param limits: left and right x-limit of the geometry [m].\n"
                 ":param water_unit_weight: unit weight of water [kN/m3].\n"
                 ":param verticals_discretization: discretisation of the verticals, 5 to 500.\n"
                 ":param verticals_z_coordinate: z co-ordinate of the verticals.\n"
                 ":param maintain_profile: maintain the profile.\n"
                 ":param profile_time: time of the maintained profile [days].\n"
                 ":param profile_unit_weight_above_phreatic_level: unit weight of the profile above the phreatic "
                 "level [kN/m3].\n"
                 ":param profile_unit_weight_below_phreatic_level: unit weight of the profile below the phreatic "
                 "level [kN/m3].\n"
                 ":param end_of_settlement_calculation: end of the settlement calculation [days].\n"
                 ":param stress_distribution_loads: True for 'Simulate', False for 'None'.\n"
                 ":param vertical_drain: vertical drain options; None for no vertical drains.");

        // Recomputed on each access from the boundaries and pl-lines, in that order.
        c.property("_curves", model_curves).returns(rt::subscript(list_of, {m.get("_Curve")}));

        c.method("create_point", {rt::arg("x").annot(t.float_).as_float(), rt::arg("y").annot(t.float_).as_float()},
                 create_point)
            .returns(point)
            .doc("Creates a point of the geometry.\n\n:param x: x-coordinate [m].\n:param y: y-coordinate [m].");
        c.method("create_pl_line", {rt::arg("points").annot(points_type), rt::arg("is_phreatic", no).annot(t.bool_)},
                 create_pl_line)
            .returns(m.get("_PlLine"))
            .doc("Creates a piezometric level line, or returns the equal one the model holds.\n\n"
                 ":param points: points made with create_point, from the left to the right limit.\n"
                 ":param is_phreatic: make it the phreatic line (which can be set once).");
        c.method("create_layer",
                 {rt::arg("boundary_top").annot(points_type), rt::arg("material").annot(t.str).as_str(),
                  rt::arg("pl_line_top").annot(pl_or_code), rt::arg("pl_line_bottom").annot(pl_or_code)},
                 create_layer)
            .returns(m.get("_Layer"))
            .doc("Creates the next layer upwards.\n\n"
                 ":param boundary_top: points of the layer's top boundary, from the left to the right limit.\n"
                 ":param material: name of an existing material.\n"
                 ":param pl_line_top: pl-line at the top, 0 for no pore pressure or 99 for interpolation.\n"
                 ":param pl_line_bottom: pl-line at the bottom, 0 or 99 likewise (99 not for the first layer).");
        c.method("create_vertical", {rt::arg("x").annot(t.float_).as_float()},
                 create_vertical)
            .returns(m.get("_Vertical"))
            .doc("Creates a vertical, or returns the one the model holds at the same x.\n\n"
                 ":param x: x-coordinate within the limits [m].");
        c.method("create_non_uniform_load",
                 {rt::arg("name").annot(t.str).as_str(), rt::arg("points").annot(rt::subscript(list_of, {pair})),
                  rt::arg("time", py::int_(0)).annot(t.int_), rt::arg("end_time", py::int_(0)).annot(t.int_),
                  rt::arg("gamma_dry", py::float_(10.0)).annot(t.float_).as_float(),
                  rt::arg("gamma_wet", py::float_(10.0)).annot(t.float_).as_float(),
                  rt::arg("temporary", no).annot(t.bool_)},
                 create_non_uniform_load)
            .returns(m.get("_NonUniformLoad"))
            .doc("Creates a non-uniform load of soil.\n\n"
                 ":param name: name of the load, at most 25 characters.\n"
                 ":param points: (x, y) coordinates of the load; the first and the last must lie on a layer "
                 "boundary or on another non-uniform load.\n"
                 ":param time: day on which the load is put in place; -1 for an initial load.\n"
                 ":param end_time: day on which a temporary load is removed.\n"
                 ":param gamma_dry: total unit weight above the phreatic level [kN/m3].\n"
                 ":param gamma_wet: total unit weight below the phreatic level [kN/m3].\n"
                 ":param temporary: whether the load is temporary.");

        c.method("_create_curves", {rt::arg("points").annot(points_type)}, create_curves)
            .returns(rt::subscript(list_of, {m.get("_Curve")}));
        // The function object of _create_curve is saved so that create_curves can tell by identity
        // whether a subclass has replaced it.
        state().create_curve =
            c.method("_create_curve", {rt::arg("p1").annot(point), rt::arg("p2").annot(point)},
                     create_curve)
                .returns(m.get("_Curve"))
                .function()
                .ptr();
        c.method("_create_boundary", {rt::arg("points").annot(points_type)}, create_boundary)
            .returns(m.get("_Boundary"));
        // The rest of the class is defined by define_model_2d_payload, inside the same class body.
        define_model_2d_payload(m, c);
    });
}

}  // namespace brivet::sorvane
