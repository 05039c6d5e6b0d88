// Vertical drains: the simple drainage schedule and the drain options, which
// check themselves when made and write the payload's "vertical_drain".
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// The bounds of a schedule entry's third value, with the quantity name used in error messages.
struct Limits {
    py::object lower, upper;
    const char* name;
};

// The range of the third schedule value: a tube pressure for sand walls, a
// water head for the other drain types.
Limits third_value_limits(py::handle drain_type) {
    // DrainType is looked up in the module globals on each call; every type other than SAND_WALL
    // gets the wider water-head range.
    if (rt::equal(drain_type, rt::getattr(rt::global("DrainType"_n), "SAND_WALL")))
        return {py::int_(-10000), py::int_(10000), "tube pressure"};
    return {py::int_(-100000), py::int_(100000), "water head"};
}

enum class Schedule { None, Simple, Detailed };

// A detailed schedule is any sequence of triples that is not text; anything
// else but None and a simple schedule is refused rather than replaced.
Schedule schedule_kind(py::handle schedule) {
    if (schedule.is_none()) return Schedule::None;
    if (rt::is_instance(schedule, rt::global("DrainageSimpleMode"_n))) return Schedule::Simple;
    // Lists and tuples count as detailed, as does any other object the C API reports as a
    // sequence; text and byte strings are sequences too but are excluded, so a three-character
    // string is not taken as a schedule.
    PyObject* s = schedule.ptr();
    if (PyList_Check(s) ||
        (PySequence_Check(s) && !PyUnicode_Check(s) && !PyBytes_Check(s) && !PyByteArray_Check(s)))
        return Schedule::Detailed;
    // Objects of any other kind reach rt::refuse_type, with the accepted kinds spelled out for its
    // message.
    rt::refuse_type("schedule", "DrainageSimpleMode, a list of triples or None", schedule);
}

// Checks column by column: all times first, then all underpressures, then all third values, so the
// message names the first failing column, not the first failing entry; with [(5, -1, 0), (-2, 0,
// 0)] the time of the second entry is reported before the underpressure of the first. The schedule
// is iterated once per column, which a sequence allows.
void check_detailed(py::handle schedule, const Limits& third) {
    py::handle zero = numbers().int_0, most = numbers().int_100000;
    struct Column {
        Py_ssize_t index;
        py::handle lower, upper;
    };
    // Times and underpressures share the fixed range 0 to 100000; only the third column's range
    // depends on the drain type.
    const Column columns[3] = {{0, zero, most}, {1, zero, most}, {2, third.lower, third.upper}};
    for (const Column& column : columns) {
        for (py::handle entry : schedule) {
            if (between(column.lower, at(entry, column.index), column.upper)) continue;
            if (column.index == 0)
                model_error("First entry (time) of all entries in 'schedule' must be between 0 and 100000");
            if (column.index == 1)
                model_error("Second entry (underpressure) of all entries in 'schedule' must be between 0 and 100000");
            // The bounds and quantity name come from the limits, e.g. 'tube pressure' between
            // -10000 and 10000 for a sand wall.
            model_error(message({"Third entry (", third.name, ") of all entries in 'schedule' must be between ",
                                 third.lower, " and ", third.upper}));
        }
    }
}

// The two times and the underpressure are checked against 0 to 100000, then the dewatering value
// against the drain type's third-value range; each message ends with the offending value.
void check_simple(py::handle schedule, const Limits& third) {
    py::handle zero = numbers().int_0, most = numbers().int_100000;
    const char* names[3] = {"begin_time", "end_time", "underpressure"};
    for (const char* name : names) {
        py::object value = rt::getattr(schedule, name);
        if (!between(zero, value, most))
            model_error(message({"'schedule.", name, "' must be between 0 and 100000 (", value, ")"}));
    }
    py::object value = rt::getattr(schedule, "dewatering_head_or_pressure");
    if (!between(third.lower, value, third.upper))
        model_error(message({"'schedule.dewatering_head_or_pressure' must be between ", third.lower, " and ",
                             third.upper, " (", value, ")"}));
}

// A shared range check for center_to_center, width_diameter and thickness.
void check_size(const char* name, py::handle value) {
    if (!between(numbers().float_0_001, value, numbers().int_1000))
        model_error(message({"'", name, "' must be between 0.001 and 1000 (", value, ")"}));
}

// The slots after self must stay in this order: init_drain stores them by position from drain_type
// on, pairing each with the attribute name at the same index.
BRIVET_SLOTS(InitDrain, self, drain_type, range_from, range_to, bottom_position, center_to_center, width_diameter,
             thickness, position_drain, grid, start_of_drainage, phreatic_level_in_drain, schedule);

// Checks run in a fixed order, first the type-specific requirements, then the schedule, then the
// sizes, so when several inputs are wrong the earliest check decides the message.
py::object init_drain(rt::Slots<InitDrain> a) {
    py::handle self = a.self(), drain_type = a[InitDrain::drain_type], thickness = a[InitDrain::thickness],
               position_drain = a[InitDrain::position_drain], grid = a[InitDrain::grid],
               start_of_drainage = a[InitDrain::start_of_drainage],
               phreatic_level = a[InitDrain::phreatic_level_in_drain], schedule = a[InitDrain::schedule];
    py::object types = rt::global("DrainType"_n);

    if (rt::equal(drain_type, rt::getattr(types, "STRIP"))) {
        // Truthiness is tested before the range, so both None and 0.0 give the 'must be set'
        // message, not the range message.
        if (!rt::truthy(thickness))
            model_error(message({"'thickness' must be set for vertical drain of type '", drain_type, "'"}));
        check_size("thickness", thickness);
    }
    if (rt::equal(drain_type, rt::getattr(types, "SAND_WALL"))) {
        // A sand wall needs position_drain only with a truthy schedule, so None or an empty list
        // leaves it optional; sand walls never need a grid, and the other types always do.
        if (rt::truthy(schedule) && position_drain.is_none())
            model_error(message(
                {"'position_drain' must be set for vertical drain of type '", drain_type, "' with schedule"}));
    } else if (!rt::truthy(grid)) {
        model_error(message({"'grid' must be set for vertical drain of type '", drain_type, "'"}));
    }

    // start_of_drainage and phreatic_level_in_drain are checked only for None and simple
    // schedules; with a detailed schedule they are stored unchecked, even when None.
    Schedule kind = schedule_kind(schedule);
    if (kind == Schedule::Detailed) {
        check_detailed(schedule, third_value_limits(drain_type));
    } else {
        if (start_of_drainage.is_none() || phreatic_level.is_none())
            model_error("'start_of_drainage' and 'phreatic_level_in_drain' must be set if drainage schedule is not "
                        "of type 'List' (detailed input)");
        // Only start_of_drainage has a range; phreatic_level_in_drain only has to be present.
        if (!between(numbers().int_0, start_of_drainage, numbers().int_100000))
            model_error(message({"'start_of_drainage' must be between 0 and 100000 (", start_of_drainage, ")"}));
        if (kind == Schedule::Simple) check_simple(schedule, third_value_limits(drain_type));
    }
    check_size("center_to_center", a[InitDrain::center_to_center]);
    check_size("width_diameter", a[InitDrain::width_diameter]);

    // Stored from the slot drain_type on, in order.
    const char* names[12] = {"_drain_type", "range_from", "range_to", "bottom_position", "center_to_center",
                             "width_diameter", "_thickness", "_position_drain", "_grid", "_start_of_drainage",
                             "_phreatic_level_in_drain", "_schedule"};
    // Indexed by number through the rt::Args view: InitDrain::drain_type + i walks the twelve
    // slots that follow self, in declaration order.
    const rt::Args& by_position = a;
    for (std::size_t i = 0; i < 12; ++i) rt::setattr(self, names[i], by_position[InitDrain::drain_type + i]);
    return py::none();
}

// Returns value, or fallback when value is None, as an owned reference.
py::object or_default(py::handle value, py::handle fallback) {
    return py::reinterpret_borrow<py::object>(value.is_none() ? fallback : value);
}

// Fills a default for every optional field, so each key is always present; schedule_type is 0 for
// None, 1 for a simple schedule and 2 for a detailed one, and the four simple fields stay zero
// unless the schedule is simple.
py::object serialize_drain(rt::Self a) {
    py::handle self = a.self();
    const Numbers& n = numbers();
    py::handle zero = n.float_0, smallest = n.float_0_001, dewatering = n.float_40, no_grid = n.int_0;
    py::object schedule = rt::getattr(self, "_schedule");
    py::object grid = rt::getattr(self, "_grid");

    py::int_ schedule_type(2);
    py::object zero_value = py::reinterpret_borrow<py::object>(zero);
    py::object simple[4] = {zero_value, zero_value, zero_value, zero_value};
    py::object detailed;
    if (schedule.is_none()) {
        schedule_type = py::int_(0);
    } else if (rt::is_instance(schedule, rt::global("DrainageSimpleMode"_n))) {
        schedule_type = py::int_(1);
        const char* names[4] = {"begin_time", "end_time", "underpressure", "dewatering_head_or_pressure"};
        for (int i = 0; i < 4; ++i) simple[i] = rt::getattr(schedule, names[i]);
    } else if (PyList_CheckExact(schedule.ptr())) {
        detailed = schedule;
    } else {
        detailed = rt::steal(PySequence_List(schedule.ptr()));
    }
    // With None or a simple schedule, detailed_schedule still gets one placeholder row: zero, the
    // float_40 value, zero.
    if (!detailed) {
        py::list placeholder(1);
        placeholder[0] = py::make_tuple(zero, dewatering, zero);
        detailed = std::move(placeholder);
    }

    // Enumerations are written as their .value integers; a missing grid is written as the integer
    // zero, a missing thickness as float_0_001, and the other missing floats as zero.
    return rt::dict_of({
        {"type", rt::getattr(rt::getattr(self, "_drain_type"), "value")},
        {"range_from", rt::getattr(self, "range_from")},
        {"range_to", rt::getattr(self, "range_to")},
        {"bottom_position", rt::getattr(self, "bottom_position")},
        {"center_to_center", rt::getattr(self, "center_to_center")},
        {"width_diameter", rt::getattr(self, "width_diameter")},
        {"thickness", or_default(rt::getattr(self, "_thickness"), smallest)},
        {"position_drain", or_default(rt::getattr(self, "_position_drain"), zero)},
        {"grid", grid.is_none() ? py::reinterpret_borrow<py::object>(no_grid) : rt::getattr(grid, "value")},
        {"schedule_type", schedule_type},
        {"start_of_drainage", or_default(rt::getattr(self, "_start_of_drainage"), zero)},
        {"phreatic_level", or_default(rt::getattr(self, "_phreatic_level_in_drain"), zero)},
        {"begin_time", simple[0]},
        {"end_time", simple[1]},
        {"underpressure", simple[2]},
        {"dewatering_head_or_pressure", simple[3]},
        {"detailed_schedule", detailed},
    });
}

}  // namespace

// DrainageSimpleMode's four arguments are marked as_float and stored as public attributes of the
// same names; the class checks nothing itself, and check_simple does so when a VerticalDrain is
// built.
void define_simple_mode(rt::Module& m) {
    const rt::Builtins& t = rt::builtins();
    rt::def_class(m, "DrainageSimpleMode", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("begin_time").annot(t.float_).as_float(), rt::arg("end_time").annot(t.float_).as_float(),
                  rt::arg("underpressure").annot(t.float_).as_float(),
                  rt::arg("dewatering_head_or_pressure").annot(t.float_).as_float()},
                 [](const rt::Args& a) {
                     rt::setattr(a[0], "begin_time", a[1]);
                     rt::setattr(a[0], "end_time", a[2]);
                     rt::setattr(a[0], "underpressure", a[3]);
                     rt::setattr(a[0], "dewatering_head_or_pressure", a[4]);
                     return py::none();
                 })
            .returns(py::none())
            .doc("Simple drainage schedule of a vertical drain.\n\n"
                 ":param begin_time: begin of the dewatering [days].\n"
                 ":param end_time: end of the dewatering [days].\n"
                 ":param underpressure: underpressure [kPa].\n"
                 ":param dewatering_head_or_pressure: water head [m], or tube pressure [kPa] for a sand wall.");
    });
}

// Must run after define_simple_mode, and after DrainType, DrainGrid, Tuple, Union and List are in
// the module, since the annotations are built with m.get of those names.
void define_vertical_drain(rt::Module& m) {
    const rt::Builtins& t = rt::builtins();
    py::object none = py::none();
    py::object triple = rt::subscript(m.get("Tuple"), {t.float_, t.float_, t.float_});
    py::object schedule =
        rt::subscript(m.get("Union"), {m.get("DrainageSimpleMode"), rt::subscript(m.get("List"), {triple})});
    rt::def_class(m, "VerticalDrain", {}, nullptr, [&](rt::ClassBody& c) {
        // Only the six leading arguments are marked as_float; the optional ones are stored as
        // passed, None included, and serialize_drain replaces a stored None with a default.
        c.method("__init__",
                 {rt::arg("drain_type").annot(m.get("DrainType")), rt::arg("range_from").annot(t.float_).as_float(),
                  rt::arg("range_to").annot(t.float_).as_float(),
                  rt::arg("bottom_position").annot(t.float_).as_float(),
                  rt::arg("center_to_center").annot(t.float_).as_float(),
                  rt::arg("width_diameter").annot(t.float_).as_float(), rt::arg("thickness", none).annot(t.float_),
                  rt::arg("position_drain", none).annot(t.float_), rt::arg("grid", none).annot(m.get("DrainGrid")),
                  rt::arg("start_of_drainage", none).annot(t.float_),
                  rt::arg("phreatic_level_in_drain", none).annot(t.float_),
                  rt::arg("schedule", none).annot(schedule)},
                 init_drain)
            .returns(py::none())
            .doc("Options of the vertical drains of a model.\n\n"
                 ":param drain_type: kind of vertical drain.\n"
                 ":param range_from: range from which drainage takes place [m].\n"
                 ":param range_to: range to which drainage takes place [m].\n"
                 ":param bottom_position: position of the bottom of the drains [m].\n"
                 ":param center_to_center: centre-to-centre distance of the drains, 0.001 to 1000 [m].\n"
                 ":param width_diameter: width of the drains, or their diameter for columns, 0.001 to 1000 [m].\n"
                 ":param thickness: thickness of a strip drain, 0.001 to 1000 [m]; required for strips.\n"
                 ":param position_drain: position of the drain [m]; required for a sand wall with a schedule.\n"
                 ":param grid: grid of the drains; required for strips and columns.\n"
                 ":param start_of_drainage: start of the drainage, 0 to 100000 [days]; required unless the "
                 "schedule is detailed.\n"
                 ":param phreatic_level_in_drain: phreatic level in the drain [m]; required unless the schedule is "
                 "detailed.\n"
                 ":param schedule: None, a DrainageSimpleMode, or a detailed schedule: a list of (time [days], "
                 "underpressure [kPa], water head [m] or tube pressure [kPa]) triples.");
        // Of the options stored under an underscore, only position_drain gets a public property
        // here.
        c.property("position_drain", stored("_position_drain")).returns(t.float_);
        c.method("_serialize", {}, serialize_drain).returns(t.dict);
    });
}

}  // namespace brivet::sorvane
