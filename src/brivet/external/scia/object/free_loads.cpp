// Free loads: point, line and surface loads placed by plane coordinates in a
// load case rather than on a member, with their abstract base.
#include "definitions.hpp"

namespace brivet::scia {

// Filled by set_base below with the FreeLoad class and store_free_load, so it is ready only after
// define_free_loads has made FreeLoad; every free load subclass hands it to init_base through
// free_load_base.
BaseInit free_load_init;

namespace {

BRIVET_SLOTS(FreeLoadInit, self, object_id, name, load_case, direction, select, validity, load_type, c_sys);

// Runs through base_body for FreeLoad's own __init__ and is registered with set_base as the base
// step. The slot array `s` is indexed by FreeLoadInit. SciaObject's constructor receives object_id
// and name first. direction is kept under its public name, while load_case, select, validity,
// load_type and c_sys are kept under underscore names, which the property writers below read back.
void store_free_load(const py::handle* s) {
    init_base(s[FreeLoadInit::self], free_load_init.cls, scia_object_init,
              {s[FreeLoadInit::object_id], s[FreeLoadInit::name]});
    store(s[FreeLoadInit::self], {{"_load_case"_n, s[FreeLoadInit::load_case]},
                       {"direction"_n, s[FreeLoadInit::direction]},
                       {"_select"_n, s[FreeLoadInit::select]},
                       {"_validity"_n, s[FreeLoadInit::validity]},
                       {"_load_type"_n, s[FreeLoadInit::load_type]},
                       {"_c_sys"_n, s[FreeLoadInit::c_sys]}});
}

// super().__init__(...) to FreeLoad from a free load whose slots `S` name.
template <class S>
void free_load_base(rt::Slots<S> a, py::handle select) {
    // select is passed in separately because FreeSurfaceLoad derives it from its selection
    // argument instead of taking a select parameter. The subclasses name the coordinate system
    // slot `system`, and it fills FreeLoad's c_sys position, so it ends up in `_c_sys`.
    init_base(a.self(), owner_of(a), free_load_init,
              {a[S::object_id], a[S::name], a[S::load_case], a[S::direction], select, a[S::validity], a[S::load_type],
               a[S::system]});
}

// The options every free load writes when they are set.
void put_options(py::handle self, py::handle d) {
    // Called by the line and point writers after their own keys, so these three options come last
    // in `d`; each is written only when set. The surface load writes the same keys itself, mixed
    // in among its own.
    write(self, d, {{"load_type"_n, "_load_type"_n, Out::Value, When::Set},
                    {"validity"_n, "_validity"_n, Out::Value, When::Set},
                    {"c_sys"_n, "_c_sys"_n, Out::Value, When::Set}});
}

BRIVET_SLOTS(FreeLineLoadInit, self, object_id, name, load_case, point_1, point_2, direction, magnitude_1, magnitude_2,
             distribution, validity, load_type, select, system, location);

// The FreeLoad base runs before the line's own attributes are stored. The points and magnitudes
// keep their public names, while distribution and location are stored with a leading underscore.
py::object line_load_init(rt::Slots<FreeLineLoadInit> a) {
    free_load_base<FreeLineLoadInit>(a, a[FreeLineLoadInit::select]);
    store(a.self(), {{"point_1"_n, a[FreeLineLoadInit::point_1]},
                       {"point_2"_n, a[FreeLineLoadInit::point_2]},
                       {"magnitude_1"_n, a[FreeLineLoadInit::magnitude_1]},
                       {"magnitude_2"_n, a[FreeLineLoadInit::magnitude_2]},
                       {"_distribution"_n, a[FreeLineLoadInit::distribution]},
                       {"_location"_n, a[FreeLineLoadInit::location]}});
    return py::none();
}

void line_load_properties(py::handle self, py::handle d) {
    // Entries with only a key read the attribute of that name, as stored by line_load_init.
    // load_case is written through Out::Id, and direction, distribution, select and location are
    // written as enumeration values.
    write(self, d, {{"point_1"_n},
                    {"point_2"_n},
                    {"load_case"_n, "_load_case"_n, Out::Id},
                    {"direction"_n, {}, Out::Value},
                    {"distribution"_n, "_distribution"_n, Out::Value},
                    {"magnitude_1"_n},
                    {"magnitude_2"_n},
                    {"select"_n, "_select"_n, Out::Value},
                    {"location"_n, "_location"_n, Out::Value}});
    put_options(self, d);
}

BRIVET_SLOTS(FreePointLoadInit, self, object_id, name, load_case, direction, magnitude, position, load_type, validity,
             select, system);

// Same order as the line load: the base runs with the given select, and then only magnitude and
// position are stored.
py::object point_load_init(rt::Slots<FreePointLoadInit> a) {
    free_load_base<FreePointLoadInit>(a, a[FreePointLoadInit::select]);
    store(a.self(),
          {{"magnitude"_n, a[FreePointLoadInit::magnitude]}, {"position"_n, a[FreePointLoadInit::position]}});
    return py::none();
}

// Nothing here depends on When::Set; the optional keys come from put_options.
void point_load_properties(py::handle self, py::handle d) {
    write(self, d, {{"load_case"_n, "_load_case"_n, Out::Id},
                    {"direction"_n, {}, Out::Value},
                    {"select"_n, "_select"_n, Out::Value},
                    {"magnitude"_n},
                    {"position"_n}});
    put_options(self, d);
}

py::handle surface_dir_x, surface_dir_y, surface_points;  // FreeSurfaceLoad.Distribution members

BRIVET_SLOTS(FreeSurfaceLoadInit, self, object_id, name, load_case, direction, q1, q2, q3, points, distribution,
             load_type, validity, system, location, selection);

// The point count is checked before any base constructor runs, so a rejected polygon stores
// nothing. The q2/q3 checks come after storing, because they read the effective distribution
// through the property. Example: distribution=None, q2=None gives POINTS, which raises "q2 should
// be defined with distribution = None."; the message shows the argument, not the effective member.
py::object surface_load_init(rt::Slots<FreeSurfaceLoadInit> a) {
    py::handle self = a.self(), points = a[FreeSurfaceLoadInit::points],
               distribution = a[FreeSurfaceLoadInit::distribution], selection = a[FreeSurfaceLoadInit::selection];
    // None, an empty list and two points all fail here; three or more pass.
    if (!rt::truthy(points) || rt::length(points) < 3)
        rt::raise(PyExc_ValueError, "Polygon must have at least 3 points");
    // Select is found through the instance, as inherited from FreeLoad. A non-empty selection
    // gives SELECT; None or an empty list gives AUTO.
    py::object select = rt::getattr(rt::getattr(self, "Select"_n), rt::truthy(selection) ? "SELECT"_n : "AUTO"_n);
    free_load_base<FreeSurfaceLoadInit>(a, select);
    store(self, {{"q1"_n, a[FreeSurfaceLoadInit::q1]},
                 {"_q2"_n, a[FreeSurfaceLoadInit::q2]},
                 {"_q3"_n, a[FreeSurfaceLoadInit::q3]},
                 {"_points"_n, points},
                 {"_distribution"_n, distribution},
                 {"_location"_n, a[FreeSurfaceLoadInit::location]},
                 {"_selection"_n, selection}});
    py::object effective = rt::getattr(self, "distribution"_n);
    if (a[FreeSurfaceLoadInit::q2].is_none() &&
        (rt::equal(effective, surface_dir_x) || rt::equal(effective, surface_dir_y) ||
         rt::equal(effective, surface_points)))
        value_error("q2 should be defined with distribution = ", distribution, ".");
    // q3 is needed only for POINTS, while q2 is needed for DIR_X, DIR_Y and POINTS; UNIFORM needs
    // neither.
    if (a[FreeSurfaceLoadInit::q3].is_none() && rt::equal(effective, surface_points))
        value_error("q3 should be defined with distribution = ", distribution, ".");
    return py::none();
}

// A read-only property giving a new list of the items of self.<attr>; an
// empty one for None or nothing stored.
void list_or_empty_reader(rt::ClassBody& c, const char* name, py::handle attr, py::handle annotation) {
    // The attribute name is captured by value, so each property reads its own attribute on every
    // access.
    c.property(name, [attr](rt::Self a) -> py::object {
                   py::object items = rt::getattr(a.self(), attr);
                   if (!rt::truthy(items)) return py::list();
                   return list_of(items);
               })
        .returns(rt::borrow(annotation.ptr()));
}

// A stored None means the default POINTS; an explicitly given member is returned unchanged.
py::object surface_distribution(rt::Self a) {
    py::object stored = rt::getattr(a.self(), "_distribution"_n);
    if (stored.is_none()) return py::reinterpret_borrow<py::object>(surface_points);
    return stored;
}

// Split into three writes so that distribution can sit between load_type and validity, and only
// when it was stored explicitly. The key order is: load_case, direction, q1, points, q2, q3,
// load_type, distribution, validity, selection, c_sys, location.
void surface_load_properties(py::handle self, py::handle d) {
    const When set = When::Set;
    write(self, d, {{"load_case"_n, "_load_case"_n, Out::Id},
                    {"direction"_n, {}, Out::Value},
                    {"q1"_n},
                    {"points"_n, "_points"_n},
                    {"q2"_n, "_q2"_n, Out::Raw, set},
                    {"q3"_n, "_q3"_n, Out::Raw, set},
                    {"load_type"_n, "_load_type"_n, Out::Value, set}});
    // This tests the raw `_distribution`, not the property, so the implied POINTS default is never
    // written.
    if (!rt::getattr(self, "_distribution"_n).is_none()) write(self, d, {{"distribution"_n, {}, Out::Value}});
    // selection is written as ids and only when truthy, so an empty or None selection leaves no
    // key.
    write(self, d, {{"validity"_n, "_validity"_n, Out::Value, set},
                    {"selection"_n, "_selection"_n, Out::Ids, When::True},
                    {"c_sys"_n, "_c_sys"_n, Out::Value, set},
                    {"location"_n, "_location"_n, Out::Value, set}});
}

}  // namespace

// SciaObject, LoadCase and Plane must already be on the module; Plane is fetched only before
// FreeSurfaceLoad is made.
void define_free_loads(rt::Module& m) {
    const Shared& t = shared();
    const rt::Builtins& b = rt::builtins();
    py::object scia_object = m.get("SciaObject");
    py::object load_case = m.get("LoadCase");
    py::object none_ = py::none();
    py::object zero = py::int_(0);

    py::object direction, select, type, validity, csys, location;
    py::object free_load =
        rt::def_class(m, "FreeLoad", {scia_object}, " Abstract base class of all free loads. ", [&](rt::ClassBody& c) {
            direction = xyz_enum(c);
            select = enumeration(c, "Select", {{"AUTO", 0}, {"SELECT", 1}});
            type = enumeration(c, "Type", {{"FORCE", 0}});
            validity = enumeration(c, "Validity",
                                   {{"ALL", 0},
                                    {"NEG_Z", 1},
                                    {"POS_Z", 2},
                                    {"FROM_TO", 3},
                                    {"ZERO_Z", 4},
                                    {"NEG_Z_INCL_ZERO", 5},
                                    {"POS_Z_INCL_ZERO", 6}});
            csys = enumeration(c, "CSys", {{"GLOBAL", 0}, {"MEMBER_LCS", 1}, {"LOAD_LCS", 2}});
            location = enumeration(c, "Location", {{"LENGTH", 0}, {"PROJECTION", 1}});
            // In FreeLoad's own signature, validity, load_type and c_sys default to None, and the
            // method is marked abstract.
            c.method("__init__",
                     {id_param(), name_param(), param("load_case", load_case), param("direction", direction),
                      param("select", select), param("validity", validity, none_), param("load_type", type, none_),
                      param("c_sys", csys, none_)},
                     base_body<FreeLoadInit>(store_free_load))
                .doc(factory({"create_free_point_load", "create_free_line_load", "create_free_surface_load"}).c_str())
                .abstract();
            reader(c, "load_case", "_load_case"_n, load_case);
        });
    // This must follow the class definition and come before any subclass instance runs
    // free_load_base.
    set_base(free_load_init, free_load, store_free_load);

    // The member of value 0 of each option, fixed when the classes are made.
    py::object force = rt::call(type, {zero}), all = rt::call(validity, {zero}), automatic = rt::call(select, {zero}),
               global = rt::call(csys, {zero}), length = rt::call(location, {zero});
    // Tuple[float, float], the annotation for one plane coordinate.
    py::object pair = rt::subscript(t.Tuple, {b.float_, b.float_});

    rt::def_class(m, "FreeLineLoad", {free_load}, nullptr, [&](rt::ClassBody& c) {
        py::object distribution = enumeration(c, "Distribution", {{"UNIFORM", 0}, {"TRAPEZOIDAL", 1}});
        // distribution defaults to TRAPEZOIDAL, read from this class's own Distribution.
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("point_1", pair),
                  param("point_2", pair), param("direction", direction), param("magnitude_1", b.float_),
                  param("magnitude_2", b.float_),
                  param("distribution", distribution, rt::getattr(distribution, "TRAPEZOIDAL"_n)),
                  param("validity", validity, all), param("load_type", type, force),
                  param("select", select, automatic), param("system", csys, global),
                  param("location", location, length)},
                 line_load_init)
            .doc(factory("create_free_line_load").c_str());
        properties(c, line_load_properties);
    });

    rt::def_class(m, "FreePointLoad", {free_load}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("direction", direction),
                  param("magnitude", b.float_), param("position", pair), param("load_type", type, force),
                  param("validity", validity, all), param("select", select, automatic),
                  param("system", csys, global)},
                 point_load_init)
            .doc(factory("create_free_point_load").c_str());
        properties(c, point_load_properties);
    });

    py::object plane = m.get("Plane");
    // This Distribution is separate from FreeLineLoad's and has four members, so comparisons in
    // this file use the handles taken from it.
    rt::def_class(m, "FreeSurfaceLoad", {free_load}, nullptr, [&](rt::ClassBody& c) {
        py::object distribution =
            enumeration(c, "Distribution", {{"UNIFORM", 0}, {"DIR_X", 1}, {"DIR_Y", 2}, {"POINTS", 3}});
        surface_dir_x = constant(distribution, "DIR_X"_n);
        surface_dir_y = constant(distribution, "DIR_Y"_n);
        surface_points = constant(distribution, "POINTS"_n);
        py::object points = rt::subscript(t.List, {pair});
        py::object planes = rt::subscript(t.List, {plane});
        py::object optional_float = rt::subscript(t.Optional, {b.float_});
        // Every parameter after q1 defaults to None, including points, although surface_load_init
        // rejects fewer than three points.
        c.method("__init__",
                 {id_param(), name_param(), param("load_case", load_case), param("direction", direction),
                  param("q1", b.float_), param("q2", b.float_, none_), param("q3", b.float_, none_),
                  param("points", points, none_), param("distribution", distribution, none_),
                  param("load_type", type, none_), param("validity", validity, none_), param("system", csys, none_),
                  param("location", location, none_), param("selection", planes, none_)},
                 surface_load_init)
            .doc(factory("create_free_surface_load").c_str());
        reader(c, "q2", "_q2"_n, optional_float);
        reader(c, "q3", "_q3"_n, optional_float);
        // The Optional[List[Tuple[float, float]]] annotation wraps the same points type used for
        // the parameter.
        list_or_empty_reader(c, "points", "_points"_n, rt::subscript(t.Optional, {points}));
        c.property("distribution", surface_distribution)
            .returns(text("FreeSurfaceLoad.Distribution"));
        list_or_empty_reader(c, "selection", "_selection"_n, rt::subscript(t.Optional, {planes}));
        properties(c, surface_load_properties);
    });
}

}  // namespace brivet::scia
