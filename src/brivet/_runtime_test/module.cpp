// brivet._runtime_test: a small module that exercises the native runtime on
// its own (functions, classes, metaclasses, load guards) for the test suite
// and the call-overhead benchmark.
#include "brivet/runtime.hpp"

#include "brivet/fast_paths.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace rt = brivet::rt;
namespace py = pybind11;
using namespace brivet::rt::literals;

namespace {

BRIVET_SLOTS(SpanSlots, start, stop, step_);

// span(start, stop, step=1): a body defined apart from its parameters, reading named slots.
py::object span(rt::Slots<SpanSlots> a) {
    return py::make_tuple(a[SpanSlots::start], a[SpanSlots::stop], a[SpanSlots::step_]);
}

// Echoes the bound arguments as a tuple, so tests see exactly what binding did.
py::object echo(const rt::Args& a) {
    py::tuple out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = a[i];
    return out;
}

void load(rt::Module& m) {
    m.import("os");
    py::object environ = rt::getattr(m.get("os"), "environ");
    if (!rt::call_method(environ, "get", {py::str("BRIVET_RUNTIME_TEST_FAIL")}).is_none())
        rt::raise(PyExc_ImportError, "load failure requested");
    m.set("load_count", py::int_(m.ns().contains("load_count") ? m.get("load_count").cast<int>() + 1 : 1));

    // f(a, b, c=3): the benchmark's function; returns its first argument.
    rt::def_function(m, "first", {rt::arg("a"), rt::arg("b"), rt::arg("c", py::int_(3))},
                     [](const rt::Args& a) { return py::reinterpret_borrow<py::object>(a[0]); })
        .doc("Returns a.");

    rt::def_function(m, "echo",
                     {rt::arg("a").annot(py::type::of(py::int_())), rt::arg("b", py::none()), rt::varargs("rest"),
                      rt::kwonly("key").annot("Key"), rt::kwonly("flag", py::bool_(false)), rt::varkw("options")}, echo)
        .doc("Echoes its bound arguments.")
        .returns(py::type::of(py::tuple()));

    rt::def_function(m, "keyword_only", {rt::kwonly("x"), rt::kwonly("y"), rt::kwonly("z", py::int_(0))}, echo);
    rt::def_function(m, "three", {rt::arg("x"), rt::arg("y"), rt::arg("z")}, echo);
    rt::def_function(m, "typed",
                     {rt::arg("length").as_float(), rt::arg("width", py::int_(2)).as_float(),
                      rt::arg("height", py::none()).as_float(), rt::kwonly("identifier", py::none()).as_str()}, echo);
    rt::def_function(m, "sized",
                     {rt::arg("length").as_float(), rt::arg("label", py::none()).as_str(),
                      rt::arg("width", py::int_(2)).as_float()}, echo);
    rt::def_function(m, "given", {rt::arg("a", py::none()), rt::kwonly("b", py::none())}, [](const rt::Args& a) {
        return py::make_tuple(a.given(0), a.given(1));
    });
    rt::def_function(m, "fail", {rt::arg("message")}, [](const rt::Args& a) -> py::object {
        rt::raise_from(PyExc_ValueError, py::str(a[0]), py::reinterpret_steal<py::object>(PyObject_CallOneArg(
                                                             PyExc_KeyError, py::str("cause").ptr())));
    });
    rt::def_function(m, "warn_user", {rt::arg("message")}, [](const rt::Args& a) {
        rt::warn(py::str(a[0]));
        return py::none();
    });

    // call_with(f, x): f(x), so tests can recurse through native calls.
    rt::def_function(m, "call_with", {rt::arg("f"), rt::arg("x")},
                     [](const rt::Args& a) { return rt::call(a[0], {a[1]}); });
    // with_assigned(manager, body): `with manager as entered: result = body(entered)`, then `return result`.
    rt::def_function(m, "with_assigned", {rt::arg("manager"), rt::arg("body")}, [](const rt::Args& a) {
        return rt::with_assigned(a[0], "result", [&](py::handle entered) {
            py::object result = rt::call(a[1], {entered});
            return result.is_none() ? py::object() : result;  // None as the empty object bodies return
        });
    });
    // wrap(f): a closure that calls f with its arguments, holding f as a capture.
    rt::def_function(m, "wrap", {rt::arg("f")}, [](const rt::Args& a) {
        return rt::make_closure(a, "wrapper", {rt::varargs("args")},
                                [](const rt::Args& inner) {
                                    return rt::steal(PyObject_Call(inner.capture(0).ptr(), inner[0].ptr(), nullptr));
                                },
                                {rt::borrow(a[0].ptr())}, "Calls the wrapped function.");
    });
    // throw_native(kind): a C++ exception of the given kind escapes the body.
    rt::def_function(m, "throw_native", {rt::arg("kind")}, [](const rt::Args& a) -> py::object {
        std::string kind = py::str(a[0]).cast<std::string>();
        if (kind == "cast") return py::cast<py::object>(py::int_(a[0].cast<int>()));
        if (kind == "logic") throw std::logic_error("broken invariant");
        if (kind == "length") {
            std::vector<double> huge;
            huge.reserve(static_cast<std::size_t>(-1));
        }
        if (kind == "unset") rt::throw_current();
        throw 42;
    });
    rt::def_function(m, "span", {rt::arg("start"), rt::arg("stop"), rt::arg("step", py::int_(1))}, span);
    // define_mismatched(): defines `span` with parameters its slots do not name.
    rt::def_function(m, "define_mismatched", {}, [name = m.module_name(), globals = m.globals()](const rt::Args&) {
        rt::Scope scope(name, globals, globals, "");
        return rt::make_function(scope, "span", {rt::arg("start"), rt::arg("end"), rt::arg("step")}, span);
    });
    // fast_paths(): (fast paths enabled, instance layout confirmed at load).
    rt::def_function(m, "fast_paths", {}, [](const rt::Args&) {
        return py::make_tuple(py::bool_(rt::fast::enabled()), py::bool_(rt::fast::layout_confirmed()));
    });
    // watch(cls, names, change): whether a ClassWatch of `cls` over `names`
    // finds the class unchanged before and after change() runs.
    rt::def_function(m, "watch", {rt::arg("cls"), rt::arg("names"), rt::arg("change")}, [](const rt::Args& a) {
        if (!PyType_Check(a[0].ptr())) rt::refuse_type("cls", "type", a[0]);
        auto* type = reinterpret_cast<PyTypeObject*>(a[0].ptr());
        std::vector<py::object> names;
        rt::for_each(a[1], [&](py::handle name) { names.push_back(py::reinterpret_borrow<py::object>(name)); });
        if (names.size() != 1) rt::raise(PyExc_ValueError, "one name");
        rt::fast::ClassWatch watch;
        watch.record(type, {names[0].ptr()});
        bool before = watch.unchanged(type);
        rt::call(a[2]);
        return py::make_tuple(py::bool_(before), py::bool_(watch.unchanged(type)));
    });
    // fill_fresh(obj, names, values): stores the values under the names (the
    // class's first attribute names) as obj's first attributes when it has none.
    rt::def_function(m, "fill_fresh", {rt::arg("obj"), rt::arg("names"), rt::arg("values")}, [](const rt::Args& a) {
        std::vector<py::object> names;
        std::vector<py::object> items;
        rt::for_each(a[1], [&](py::handle name) {
            PyObject* interned = Py_NewRef(name.ptr());
            PyUnicode_InternInPlace(&interned);
            names.push_back(rt::steal(interned));
        });
        rt::for_each(a[2], [&](py::handle v) { items.push_back(py::reinterpret_borrow<py::object>(v)); });
        if (names.size() != items.size()) rt::raise(PyExc_ValueError, "one value per name");
        std::vector<PyObject*> name_pointers, item_pointers;
        for (const py::object& name : names) name_pointers.push_back(name.ptr());
        for (const py::object& item : items) item_pointers.push_back(item.ptr());
        rt::fast::ClassWatch watch;
        watch.record(Py_TYPE(a[0].ptr()), {});
        bool filled = rt::fast::fill_fresh(watch, a[0].ptr(), name_pointers.data(), item_pointers.data(),
                                           static_cast<int>(items.size()));
        // A filled instance took over the references of the values.
        if (filled)
            for (py::object& item : items) item.release();
        return py::bool_(filled);
    });
    // raise_with(type, message): the runtime's raise of `type(message)`.
    rt::def_function(m, "raise_with", {rt::arg("type"), rt::arg("message")},
                     [](const rt::Args& a) -> py::object { rt::raise(a[0], a[1]); });
    // import_names(module, name): from <module> import <name>, through the runtime.
    rt::def_function(m, "import_name", {rt::arg("module"), rt::arg("name")}, [globals = m.globals()](const rt::Args& a) {
        std::string module = py::str(a[0]).cast<std::string>(), name = py::str(a[1]).cast<std::string>();
        return rt::import_from(globals, module.c_str(), {name.c_str()})[0];
    });
    // depth(nested): how deeply lists nest in `nested`, one native level per list.
    rt::def_function(m, "depth", {rt::arg("nested")}, [](const rt::Args& a) {
        struct Walk {
            static long depth(py::handle value) {
                if (!PyList_Check(value.ptr())) return 0;
                rt::RecursionGuard level(" while measuring nested lists");
                long deepest = 0;
                for (py::handle item : py::reinterpret_borrow<py::list>(value)) deepest = std::max(deepest, depth(item));
                return deepest + 1;
            }
        };
        return py::int_(Walk::depth(a[0]));
    });
    // collect(iterable): list(iterable), through the runtime's for loop.
    rt::def_function(m, "collect", {rt::arg("iterable")}, [](const rt::Args& a) {
        py::list items;
        rt::for_each(a[0], [&](py::handle item) { items.append(item); });
        return items;
    });
    // pair(a, b): {"a": a, "b": b} with interned keys.
    rt::def_function(m, "pair", {rt::arg("a"), rt::arg("b")},
                     [](const rt::Args& a) { return rt::dict_of({{"a", a[0]}, {"b", a[1]}}); });
    // pattern(text, flags=None): a regular-expression pattern made by the re module.
    rt::def_function(m, "pattern", {rt::arg("text"), rt::arg("flags", py::none())}, [](const rt::Args& a) {
        return rt::regex_pattern(rt::import("re"), a[0], a[1].is_none() ? py::handle() : a[1]);
    });
    // get(mapping, key, default): mapping[key], or the default when the
    // mapping raises KeyError or LookupError (its other errors pass on).
    rt::def_function(m, "get", {rt::arg("mapping"), rt::arg("key"), rt::arg("default")}, [](const rt::Args& a) {
        py::object found;
        if (!rt::suppress({PyExc_KeyError, PyExc_LookupError}, [&] { found = rt::item(a[0], a[1]); }))
            return py::reinterpret_borrow<py::object>(a[2]);
        return found;
    });
    // module_global(name): the module global `name` (name is "load_count" or "missing").
    rt::def_function(m, "module_global", {rt::arg("name")}, [](const rt::Args& a) {
        return rt::global(rt::is_text(a[0], "load_count") ? "load_count"_n : "missing"_n);
    });
    // call_keywords(f): f(1, b=2, c=3) with the keyword names made once per process.
    rt::def_function(m, "call_keywords", {rt::arg("f")}, [](const rt::Args& a) {
        return rt::call(a[0], {py::int_(1)}, rt::keywords<"b", "c">(), {py::int_(2), py::int_(3)});
    });
    rt::def_function(m, "lookup", {rt::arg("name")}, [](const rt::Args& a) {
        return a.global(py::str(a[0]).cast<std::string>().c_str());
    });

    py::object base = rt::def_class(m, "Shape", {}, "A shape with a name.", [](rt::ClassBody& c) {
        c.attr("sides", py::int_(0));
        c.method("__init__", {rt::arg("name", py::str("shape"))}, [](const rt::Args& a) {
            rt::setattr(a[0], "name", a[1]);
            return py::none();
        });
        c.method("describe", {rt::kwonly("upper", py::bool_(false))}, [](const rt::Args& a) {
            py::str text = rt::format_text("%S with %S sides", rt::getattr(a[0], "name").ptr(),
                                           rt::getattr(a[0], "sides").ptr());
            return rt::truthy(a[1]) ? rt::call_method(text, "upper") : std::move(text);
        });
        c.property(
            "label", [](const rt::Args& a) { return rt::format_text("<%S>", rt::getattr(a[0], "name").ptr()); },
            [](const rt::Args& a) {
                rt::setattr(a[0], "name", a[1]);
                return py::none();
            },
            "The name in angle brackets.");
        c.static_method("unit", {rt::arg("x", py::int_(1))}, echo);
        c.class_method("make", {rt::arg("name")}, [](const rt::Args& a) { return a[0](a[1]); });
    });
    m.alias("OldShape", "Shape");

    rt::def_class(m, "Square", {base}, "A square.", [](rt::ClassBody& c) {
        c.attr("sides", py::int_(4));
        c.method("__init__", {rt::arg("size", py::int_(1)).as_float()}, [](const rt::Args& a) {
            rt::call_method(rt::super(a), "__init__", {py::str("square")});
            rt::setattr(a[0], "size", a[1]);
            return py::none();
        });
        // side: the size, set through a setter whose value is declared float.
        c.property(
            "side", [](const rt::Args& a) { return rt::getattr(a[0], "size"); },
            rt::arg("value").annot(rt::builtins().float_).as_float(),
            [](const rt::Args& a) {
                rt::setattr(a[0], "size", a[1]);
                return py::none();
            });
    });

    py::object abc = m.import("abc");
    rt::def_class(m, "Solid", {rt::getattr(abc, "ABC")}, "An abstract solid.", [](rt::ClassBody& c) {
        c.method("volume", {}, rt::not_implemented).abstract();
    });

    py::object ordered = rt::getattr(rt::import("brivet.core"), "_OrderedClass");
    rt::ClassOptions options;
    options.doc = "A class made by a metaclass of the platform.";
    options.keywords["metaclass"] = ordered;
    rt::def_class(
        m, "Ordered", {},
        [](rt::ClassBody& c) {
            c.attr("zeta", py::int_(1));
            c.attr("alpha", py::int_(2));
            c.method("middle", {}, echo);
        }, options);

    py::object enum_base = rt::getattr(rt::import("enum"), "Enum");
    rt::def_class(m, "Direction", {enum_base}, "Two directions.", [](rt::ClassBody& c) {
        c.attr("UP", py::str("up"));
        c.attr("DOWN", py::str("down"));
        c.method("flipped", {}, [](const rt::Args& a) {
            py::handle cls = reinterpret_cast<PyObject*>(Py_TYPE(a[0].ptr()));
            bool up = rt::equal(rt::getattr(a[0], "name"), py::str("UP"));
            return rt::getattr(cls, up ? "DOWN" : "UP");
        });
    });

    rt::def_enum(m, "Level", enum_base, "Two levels and an alias.", {{"LOW", 0}, {"ZERO", 0}, {"HIGH", 1}});

    rt::def_class(m, "Outer", {}, nullptr, [](rt::ClassBody& c) {
        rt::def_class(c, "Inner", {}, nullptr, [](rt::ClassBody& inner) { inner.method("ping", {}, echo); });
    });
}

}  // namespace

BRIVET_MODULE(_runtime_test, "brivet._runtime_test", load)
