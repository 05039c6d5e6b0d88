// The cross-section shapes of pile types: each checks the relations between
// its dimensions and lists them, in metres, for the payload.
#include <functional>

#include "pelwick.hpp"

namespace brivet::pelwick {

namespace {

// Wraps a double as a Python float so error messages print it the way Python does.
py::object number(double v) { return py::float_(v); }

// Takes ownership of the new reference that a PyNumber_* call returns.
py::object arithmetic(PyObject* result) { return rt::steal(result); }

// attribute / 1000, as the interpreter computes it.
py::object per_thousand(py::handle self, const char* attribute) {
    // Divides by the integer 1000 with Python true division, so an int or float attribute gives a
    // float; for example, 12 mm becomes 0.012.
    return arithmetic(PyNumber_TrueDivide(rt::getattr(self, attribute).ptr(), py::int_(1000).ptr()));
}

// "<first piece><left> >= <right>)" when left >= right.
void refuse_if_not_smaller(const rt::Args& a, double left, double right, const char* first_piece) {
    // Equality is refused as well. For example, 0.4 and 0.4 give "... (currently 0.4 >= 0.4)".
    if (left >= right) model_error(a, Message() << first_piece << number(left) << " >= " << number(right) << ")");
}

struct Pair {
    const char* attribute;
    const char* label;
};

// Returns one (attribute value, label) tuple per item, in the order given. The attributes are read
// as stored, so no unit conversion happens here.
py::list pairs(py::handle self, std::initializer_list<Pair> items) {
    py::list out;
    for (const Pair& p : items) out.append(py::make_tuple(rt::getattr(self, p.attribute), py::str(p.label)));
    return out;
}

// wall_thickness is in millimetres and external_diameter in metres, so the result is
// external_diameter − 2 × wall_thickness / 1000. For example, 0.5 − 2 × 10 / 1000 = 0.48.
py::object internal_diameter(py::handle self) {
    py::object twice = arithmetic(PyNumber_Multiply(py::int_(2).ptr(), rt::getattr(self, "wall_thickness").ptr()));
    py::object wall = arithmetic(PyNumber_TrueDivide(twice.ptr(), py::int_(1000).ptr()));
    return arithmetic(PyNumber_Subtract(rt::getattr(self, "external_diameter").ptr(), wall.ptr()));
}

// Reads `internal_diameter` through the property that the hollow helper adds to HollowPile and
// HollowOpenPile.
py::list hollow_data(py::handle self) {
    py::list out;
    out.append(py::make_tuple(rt::getattr(self, "external_diameter"), py::str("External diameter [m)")));
    out.append(py::make_tuple(rt::getattr(self, "internal_diameter"), py::str("Internal diameter [m)")));
    return out;
}

// A shape's check of the constructor's arguments (read by the positions of its
// parameters, which the call to Shape::define lists next to it).
using Check = void (*)(const rt::Args&);

// Holds what every shape class needs: the module, the float annotation and the _Shape enum whose
// member becomes each class's `_shape`.
struct Shape {
    rt::Module& m;
    py::object real;
    py::object shape_enum;  // _PileShape._Shape

    // A shape class; `params` empty: the constructor of the base is inherited.
    // The constructor runs `check` (when given), then stores each argument
    // under its parameter's name; `init` replaces both.
    py::object define(const char* name, py::handle base, const char* kind, std::initializer_list<const char*> params,
                      Check check, rt::Body data, const char* doc,
                      const std::function<void(rt::ClassBody&)>& more = nullptr, rt::Body init = nullptr) {
        return rt::def_class(m, name, {base}, nullptr, [&](rt::ClassBody& c) {
            // With no parameters, no `__init__` is defined, so the base's constructor, including
            // its check, is inherited.
            if (params.size()) {
                rt::Params declared;
                // Each parameter is positional, required, float-annotated and converted with
                // as_float.
                for (const char* p : params) declared.push_back(rt::arg(p).annot(real).as_float());
                // A custom `init` bypasses `check` entirely, so such a class must call any check
                // it needs itself.
                if (!init) init = check_and_store(params, check);
                c.method("__init__", std::move(declared), std::move(init)).doc(doc).returns(py::none());
            }
            // The enum member is looked up once, when the class is defined, and the property
            // returns that same member on every read.
            py::object member = rt::getattr(shape_enum, kind);
            c.property("_shape", [member](const rt::Args&) { return member; });
            // Without `data`, `_data` is inherited from the base.
            if (data) c.property("_data", std::move(data));
            if (more) more(c);
        });
    }

private:
    // The names are copied into a vector because the initializer_list's backing array does not
    // outlive the call, while the returned body does. Slot 0 is self, and argument i + 1 is stored
    // under the i-th name, without an underscore.
    static rt::Body check_and_store(std::initializer_list<const char*> names, Check check) {
        std::vector<const char*> fields(names);
        return [fields, check](const rt::Args& a) {
            // The check runs before any attribute is set, and it reads the arguments by position.
            if (check) check(a);
            for (std::size_t i = 0; i < fields.size(); ++i) rt::setattr(a[0], fields[i], a[i + 1]);
            return py::none();
        };
    }
};

}  // namespace

void define_pile_shapes(rt::Module& m) {
    const py::object &real = rt::builtins().float_, &str = rt::builtins().str;
    rt::ClassOptions options;
    // ABCMeta makes the abstract `_shape` and `_data` of _PileShape take effect.
    options.keywords["metaclass"] = m.get("ABCMeta");

    py::object pile_shape = rt::def_class(
        m, "_PileShape", {},
        [&](rt::ClassBody& c) {
            // Members are numbered from 0 in the listed order, from ROUND as 0 to USER_DEFINED as
            // 11, with each value a (number, label) tuple. Inserting a member renumbers every
            // later one.
            rt::def_class(c, "_Shape", {m.get("Enum")}, nullptr, [](rt::ClassBody& e) {
                const std::pair<const char*, const char*> members[] = {
                    {"ROUND", "Round pile"},
                    {"RECT", "Rectangular pile"},
                    {"ROUND_ENL", "Round pile with enlarged base"},
                    {"RECT_ENL", "Rectangular pile with enlarged base"},
                    {"TAPER", "Round tapered pile"},
                    {"HOLLOW", "Round hollow pile with closed base"},
                    {"LOST_TIP", "Round pile with lost tip"},
                    {"DRIVEN", "Round pile with in situ formed base"},
                    {"SECTION", "Section"},
                    {"HOL_OPEN", "Round open-ended hollow pile"},
                    {"H", "H-shaped profile"},
                    {"USER_DEFINED", "User defined"},
                };
                int number = 0;
                for (const auto& [name, label] : members) e.attr(name, py::make_tuple(number++, py::str(label)));
            });
            // Each concrete shape supplies `_shape` through Shape::define, and either supplies
            // `_data` or inherits it.
            c.property("_shape", empty_not_implemented).abstract();
            c.property("_data", empty_not_implemented).abstract();
            c.method("_serialize", {},
                     [](const rt::Args& a) {
                         // The (number, label) tuple of the enum member becomes "num" and "name".
                         std::vector<py::object> kind = rt::unpack(rt::getattr(rt::getattr(a[0], "_shape"), "value"), 2);
                         return rt::dict_of({{"num", kind[0]}, {"name", kind[1]}, {"data", rt::getattr(a[0], "_data")}});
                     })
                .returns(rt::subscript(m.get("Dict"), {str, m.get("Any")}));
        },
        options);

    Shape shape{m, real, rt::getattr(pile_shape, "_Shape")};

    // RectPile is kept as the base of SectionPile.
    py::object rect = shape.define(
        "RectPile", pile_shape, "RECT", {"width", "length"}, nullptr,
        [](const rt::Args& a) { return pairs(a[0], {{"width", "Width [m)"}, {"length", "Length [m)"}}); },
        "Rectangular pile.\n\n:param width: width [m].\n:param length: length [m].");

    shape.define(
        "RectEnlPile", pile_shape, "RECT_ENL", {"base_width", "base_length", "base_height", "shaft_width", "shaft_length"},
        [](const rt::Args& a) {
            // Slot 4 is shaft_width and slot 1 is base_width; below, slot 5 is shaft_length and
            // slot 2 is base_length.
            refuse_if_not_smaller(a, rt::to_double(a[4]), rt::to_double(a[1]),
                                  "'shaft_width' must be smaller than 'base_width' (currently ");
            refuse_if_not_smaller(a, rt::to_double(a[5]), rt::to_double(a[2]),
                                  "'shaft_length' must be smaller than 'base_length' (currently ");
        },
        [](const rt::Args& a) {
            return pairs(a[0], {{"base_width", "Base width [m)"},
                                {"base_length", "Base length [m)"},
                                {"base_height", "Base height [m)"},
                                {"shaft_width", "Shaft width [m)"},
                                {"shaft_length", "Shaft length [m)"}});
        },
        "Rectangular pile with enlarged base.\n\n:param base_width: width of the base [m].\n"
        ":param base_length: length of the base [m].\n:param base_height: height of the base [m].\n"
        ":param shaft_width: width of the shaft [m].\n:param shaft_length: length of the shaft [m].");

    // SectionPile inherits RectPile's constructor and `_data`, so only its `_shape` (SECTION)
    // differs.
    shape.define("SectionPile", rect, "SECTION", {}, nullptr, nullptr, nullptr);

    shape.define(
        "UserPile", pile_shape, "USER_DEFINED", {"circumference", "cross_section"}, nullptr,
        [](const rt::Args& a) {
            return pairs(a[0], {{"circumference", "Circumference of pile [m)"}, {"cross_section", "Pile area [m)"}});
        },
        "User-defined pile.\n\n:param circumference: circumference of the pile [m].\n"
        ":param cross_section: area of the cross-section [m2].");

    shape.define(
        "RoundPile", pile_shape, "ROUND", {"diameter"}, nullptr,
        [](const rt::Args& a) { return pairs(a[0], {{"diameter", "Diameter [m)"}}); },
        "Round pile.\n\n:param diameter: diameter [m].");

    shape.define(
        "TaperPile", pile_shape, "TAPER", {"diameter_tip", "increase"}, nullptr,
        [](const rt::Args& a) {
            return pairs(a[0], {{"diameter_tip", "Diameter [m)"}, {"increase", "Increase in diameter [m/m)"}});
        },
        "Round tapered pile.\n\n:param diameter_tip: diameter at the tip [m].\n"
        ":param increase: increase in diameter [m/m'].");

    // HollowPile and HollowOpenPile share the check, the data and the `internal_diameter`
    // property, and differ only in name, enum member and doc.
    auto hollow = [&](const char* name, const char* kind, const char* doc) {
        shape.define(
            name, pile_shape, kind, {"external_diameter", "wall_thickness"},
            [](const rt::Args& a) {
                // wall_thickness (slot 2, in mm) is converted to metres and compared with half of
                // external_diameter (slot 1). For example, 0.3 m with 160 mm gives 0.16 >= 0.15,
                // which is refused.
                refuse_if_not_smaller(a, rt::to_double(a[2]) / 1000, rt::to_double(a[1]) * 0.5,
                                      "'wall_thickness' must be smaller than half of 'external_diameter' (currently ");
            },
            [](const rt::Args& a) { return hollow_data(a[0]); }, doc,
            [](rt::ClassBody& c) {
                // Computed from the stored attributes on each read.
                c.property("internal_diameter", [](const rt::Args& a) { return internal_diameter(a[0]); }, nullptr,
                           "Internal diameter [m].");
            });
    };
    hollow("HollowPile", "HOLLOW",
           "Round hollow pile with closed base.\n\n:param external_diameter: external diameter [m].\n"
           ":param wall_thickness: wall thickness [mm].");
    hollow("HollowOpenPile", "HOL_OPEN",
           "Round open-ended hollow pile.\n\n:param external_diameter: external diameter [m].\n"
           ":param wall_thickness: wall thickness [mm].");

    // LostTipPile is kept as the base of RoundEnlPile. Its check compares pile_diameter (slot 2)
    // with base_diameter (slot 1).
    py::object lost_tip = shape.define(
        "LostTipPile", pile_shape, "LOST_TIP", {"base_diameter", "pile_diameter"},
        [](const rt::Args& a) {
            refuse_if_not_smaller(a, rt::to_double(a[2]), rt::to_double(a[1]),
                                  "'pile_diameter' must be smaller than 'base_diameter' (currently ");
        },
        [](const rt::Args& a) {
            return pairs(a[0], {{"base_diameter", "Base diameter [m)"}, {"pile_diameter", "Pile diameter [m)"}});
        },
        "Round pile with lost tip.\n\n:param base_diameter: diameter of the base [m].\n"
        ":param pile_diameter: diameter of the pile [m].");

    // The custom init below replaces both the check and the storing. LostTipPile's check still
    // runs through the super `__init__` call.
    py::object round_enlarged = shape.define(
        "RoundEnlPile", lost_tip, "ROUND_ENL", {"base_diameter", "pile_diameter", "base_height"}, nullptr,
        [](const rt::Args& a) {
            // Takes LostTipPile's two pairs and appends base height as a third.
            py::object data = super_attr(a, "_data");
            rt::call_method(data, "append", {py::make_tuple(rt::getattr(a[0], "base_height"), py::str("Base height [m)"))});
            return data;
        },
        "Round pile with enlarged base.\n\n:param base_diameter: diameter of the base [m].\n"
        ":param pile_diameter: diameter of the pile [m].\n:param base_height: height of the base [m].",
        nullptr,
        [](const rt::Args& a) {
            // The base constructor stores and checks base_diameter and pile_diameter, and
            // base_height is stored afterwards.
            rt::call(super_attr(a, "__init__"), {a[1], a[2]});
            rt::setattr(a[0], "base_height", a[3]);
            return py::none();
        });

    // DrivenBasePile inherits RoundEnlPile's constructor and data, and differs only in its DRIVEN
    // `_shape`.
    shape.define("DrivenBasePile", round_enlarged, "DRIVEN", {}, nullptr, nullptr, nullptr);

    shape.define(
        "HShapedPile", pile_shape, "H", {"height", "width", "thickness_web", "thickness_flange"},
        [](const rt::Args& a) {
            // The thicknesses (slots 3 and 4) are given in mm and converted to metres. The web
            // thickness is compared with the width (slot 2), and the flange thickness with half of
            // the height (slot 1).
            refuse_if_not_smaller(a, rt::to_double(a[3]) / 1000, rt::to_double(a[2]),
                                  "'thickness_web' must be smaller than 'width' (currently ");
            refuse_if_not_smaller(a, rt::to_double(a[4]) / 1000, rt::to_double(a[1]) * 0.5,
                                  "'thickness_flange' must be smaller than half of 'height' (currently ");
        },
        [](const rt::Args& a) {
            py::list out;
            out.append(py::make_tuple(rt::getattr(a[0], "height"), py::str("Height H-shape [m)")));
            out.append(py::make_tuple(rt::getattr(a[0], "width"), py::str("Width H-shape [m)")));
            // The payload carries the thicknesses in metres, while the attributes keep the
            // millimetre values as given.
            out.append(py::make_tuple(per_thousand(a[0], "thickness_web"), py::str("Thickness web [m)")));
            out.append(py::make_tuple(per_thousand(a[0], "thickness_flange"), py::str("Thickness flange [m)")));
            return out;
        },
        "H-shaped profile.\n\n:param height: height of the H-shape [m].\n:param width: width of the H-shape [m].\n"
        ":param thickness_web: thickness of the web [mm].\n:param thickness_flange: thickness of the flange [mm].");
}

}  // namespace brivet::pelwick
