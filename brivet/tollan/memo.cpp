#include "memo.hpp"

#include "bodies.hpp"
#include "core/md5.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace brivet::tollan {

namespace memo {

namespace {

// The JSON text of a call description as json.dumps(..., sort_keys=True)
// writes it: ", " and ": " separators, object members sorted by key, every
// character outside ASCII escaped.
class KeyWriter {
public:
    std::string out;

    KeyWriter() { out.reserve(256); }

    void value(py::handle o) {
        PyObject* v = o.ptr();
        if (v == Py_None) {
            out += "null";
        } else if (v == Py_True) {
            out += "true";
        } else if (v == Py_False) {
            out += "false";
        } else if (PyUnicode_Check(v)) {
            text(v);
        } else if (PyLong_Check(v)) {
            integer(v);
        } else if (PyFloat_Check(v)) {
            number(v);
        } else if (PyList_Check(v) || PyTuple_Check(v)) {
            sequence(v, 0);
        } else if (PyDict_Check(v)) {
            mapping(v);
        } else {
            PyErr_Format(PyExc_TypeError, "Object of type %.200s is not JSON serializable", Py_TYPE(v)->tp_name);
            rt::throw_current();
        }
    }

    // The items of a list or tuple from `start` on, as an array.
    void sequence(PyObject* v, Py_ssize_t start) {
        Guard guard(*this, v);
        py::object items = py::reinterpret_steal<py::object>(PySequence_Fast(v, "expected a sequence"));
        if (!items) rt::throw_current();
        out += '[';
        for (Py_ssize_t i = start; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i) {
            if (i > start) out += ", ";
            py::object element = py::reinterpret_borrow<py::object>(PySequence_Fast_GET_ITEM(items.ptr(), i));
            value(element);
        }
        out += ']';
    }

    void text(PyObject* s) {
        static const char digits[] = "0123456789abcdef";
        int kind = PyUnicode_KIND(s);
        const void* data = PyUnicode_DATA(s);
        Py_ssize_t size = PyUnicode_GET_LENGTH(s);
        out += '"';
        auto escape = [&](Py_UCS4 unit) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xf];
        };
        for (Py_ssize_t i = 0; i < size; ++i) {
            Py_UCS4 c = PyUnicode_READ(kind, data, i);
            if (c >= ' ' && c <= '~' && c != '\\' && c != '"') {
                out += static_cast<char>(c);
                continue;
            }
            switch (c) {
                case '\\': out += "\\\\"; break;
                case '"': out += "\\\""; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (c >= 0x10000) {
                        Py_UCS4 v = c - 0x10000;
                        escape(0xd800 | ((v >> 10) & 0x3ff));
                        escape(0xdc00 | (v & 0x3ff));
                    } else {
                        escape(c);
                    }
            }
        }
        out += '"';
    }

private:
    std::vector<PyObject*> open_;  // the containers being written, for the cycle check

    struct Guard {
        KeyWriter& writer;
        Guard(KeyWriter& w, PyObject* container) : writer(w) {
            for (PyObject* open : w.open_)
                if (open == container) rt::raise(PyExc_ValueError, "Circular reference detected");
            if (Py_EnterRecursiveCall(" while encoding a JSON object")) rt::throw_current();
            w.open_.push_back(container);
        }
        ~Guard() {
            writer.open_.pop_back();
            Py_LeaveRecursiveCall();
        }
    };

    void append_repr(PyObject* v, reprfunc repr) {
        py::object text_form = py::reinterpret_steal<py::object>(repr(v));
        if (!text_form) rt::throw_current();
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(text_form.ptr(), &size);
        if (!data) rt::throw_current();
        out.append(data, static_cast<std::size_t>(size));
    }

    void integer(PyObject* v) {
        int overflow = 0;
        long long n = PyLong_AsLongLongAndOverflow(v, &overflow);
        if (n == -1 && PyErr_Occurred()) rt::throw_current();
        if (overflow) return append_repr(v, PyLong_Type.tp_repr);
        char buffer[24];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
        (void)ec;
        out.append(buffer, end);
    }

    void number(PyObject* v) {
        double d = PyFloat_AS_DOUBLE(v);
        if (std::isnan(d)) out += "NaN";
        else if (std::isinf(d)) out += d > 0 ? "Infinity" : "-Infinity";
        else append_repr(v, PyFloat_Type.tp_repr);
    }

    void key(PyObject* k) {
        if (PyUnicode_Check(k)) return text(k);
        out += '"';
        if (PyFloat_Check(k)) number(k);
        else if (k == Py_True) out += "true";
        else if (k == Py_False) out += "false";
        else if (k == Py_None) out += "null";
        else if (PyLong_Check(k)) integer(k);
        else {
            PyErr_Format(PyExc_TypeError, "keys must be str, int, float, bool or None, not %.100s",
                         Py_TYPE(k)->tp_name);
            rt::throw_current();
        }
        out += '"';
    }

    void mapping(PyObject* v) {
        Guard guard(*this, v);
        if (PyDict_CheckExact(v) && text_keys_only(v)) return text_keyed(v);
        py::object items = py::reinterpret_steal<py::object>(PyMapping_Items(v));
        if (!items) rt::throw_current();
        if (PyList_Sort(items.ptr()) < 0) rt::throw_current();
        Py_ssize_t size = PyList_GET_SIZE(items.ptr());
        out += '{';
        for (Py_ssize_t i = 0; i < size; ++i) {
            PyObject* pair = PyList_GET_ITEM(items.ptr(), i);
            if (i) out += ", ";
            key(PyTuple_GET_ITEM(pair, 0));
            out += ": ";
            value(PyTuple_GET_ITEM(pair, 1));
        }
        out += '}';
    }

    static bool text_keys_only(PyObject* dict) {
        Py_ssize_t position = 0;
        PyObject *k, *item;
        while (PyDict_Next(dict, &position, &k, &item))
            if (!PyUnicode_CheckExact(k)) return false;
        return true;
    }

    // An exact dict with text keys only: sorted by code points, as `sorted` orders text.
    void text_keyed(PyObject* dict) {
        std::vector<std::pair<PyObject*, PyObject*>> entries;
        entries.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(dict)));
        Py_ssize_t position = 0;
        PyObject *k, *item;
        while (PyDict_Next(dict, &position, &k, &item)) entries.emplace_back(k, item);
        // Hold the entries while values are written (writing may run arbitrary code).
        std::vector<py::object> held;
        held.reserve(entries.size() * 2);
        for (auto& [key_object, value_object] : entries) {
            held.emplace_back(py::reinterpret_borrow<py::object>(key_object));
            held.emplace_back(py::reinterpret_borrow<py::object>(value_object));
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return PyUnicode_Compare(a.first, b.first) < 0; });
        out += '{';
        bool first = true;
        for (auto& [key_object, value_object] : entries) {
            if (!first) out += ", ";
            first = false;
            text(key_object);
            out += ": ";
            value(value_object);
        }
        out += '}';
    }
};

py::object lookup(py::handle cache, py::handle key, bool& found) {
    PyObject* value = PyObject_GetItem(cache.ptr(), key.ptr());
    if (value) {
        found = true;
        return py::reinterpret_steal<py::object>(value);
    }
    if (!PyErr_ExceptionMatches(PyExc_KeyError)) rt::throw_current();
    PyErr_Clear();
    found = false;
    return {};
}

void store(py::handle cache, py::handle key, py::handle value) {
    if (PyObject_SetItem(cache.ptr(), key.ptr(), value.ptr()) < 0) rt::throw_current();
    Py_ssize_t size = PyObject_Length(cache.ptr());
    if (size < 0) rt::throw_current();
    if (size <= kCacheSize) return;
    // The oldest entry is the first in insertion order.
    py::object iterator = py::reinterpret_steal<py::object>(PyObject_GetIter(cache.ptr()));
    if (!iterator) rt::throw_current();
    py::object oldest = py::reinterpret_steal<py::object>(PyIter_Next(iterator.ptr()));
    if (!oldest) rt::throw_current();
    iterator = py::object();
    if (PyObject_DelItem(cache.ptr(), oldest.ptr()) < 0) rt::throw_current();
}

py::object call_through(py::handle fun, py::handle args, py::handle kwargs) {
    PyObject* result = PyObject_Call(fun.ptr(), args.ptr(), kwargs.ptr());
    if (!result) rt::throw_current();
    return py::reinterpret_steal<py::object>(result);
}

}  // namespace

py::object cache_key(py::handle fun, py::handle args, py::handle kwargs) {
    static py::handle dict_name = rt::interned("__dict__"), name_name = rt::interned("__name__");
    // The call description {"name", "api_instance", "args", "kwargs"}, written
    // directly in key order: the client's attributes, the other positional
    // arguments, the keyword arguments, the reader's name.
    py::object self = py::reinterpret_steal<py::object>(PySequence_GetItem(args.ptr(), 0));
    if (!self) rt::throw_current();
    PyObject* attributes = PyObject_GetAttr(self.ptr(), dict_name.ptr());
    if (!attributes) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) rt::throw_current();
        PyErr_Clear();
        rt::raise(PyExc_TypeError, "vars() argument must have __dict__ attribute");
    }
    py::object instance = py::reinterpret_steal<py::object>(attributes);
    py::object name = fun.attr(name_name);
    if (!PyTuple_Check(args.ptr())) rt::raise(PyExc_TypeError, "args must be a tuple");

    KeyWriter writer;
    writer.out += "{\"api_instance\": ";
    writer.value(instance);
    writer.out += ", \"args\": ";
    writer.sequence(args.ptr(), 1);
    writer.out += ", \"kwargs\": ";
    writer.value(kwargs);
    writer.out += ", \"name\": ";
    writer.value(name);
    writer.out += '}';
    return py::str("api-memoize-" + core::md5_hex(writer.out));
}

py::object wrap(py::handle fun_handle) {
    // The cache object the job context holds now is the one this wrapper keeps.
    py::object cache = state().Context.attr("api_local_cache");
    py::object fun = py::reinterpret_borrow<py::object>(fun_handle);
    rt::Scope locals(state().module_name, state().globals, py::dict(), "_memoize.<locals>.");
    return rt::make_function(
        locals, "wrapped_fun", {rt::varargs("args"), rt::varkw("kwargs")}, [fun, cache](const rt::Args& a) {
            py::handle args = a[0], kwargs = a[1];
            py::object key;
            try {
                key = cache_key(fun, args, kwargs);
            } catch (py::error_already_set& e) {
                // A call without a JSON form is not cached.
                if (!e.matches(PyExc_TypeError)) throw;
                return call_through(fun, args, kwargs);
            }
            bool found = false;
            py::object hit = lookup(cache, key, found);
            if (found) return hit;

            // A stored reply with the params also answers the same call without them.
            static py::handle include_params = rt::interned("include_params");
            PyObject* include = PyDict_GetItemWithError(kwargs.ptr(), include_params.ptr());
            if (!include && PyErr_Occurred()) rt::throw_current();
            if (include == Py_False) {
                py::dict wider = py::reinterpret_steal<py::dict>(PyDict_Copy(kwargs.ptr()));
                wider[include_params] = py::bool_(true);
                py::object wider_hit = lookup(cache, cache_key(fun, args, wider), found);
                if (found) return wider_hit;
            }

            py::object result = call_through(fun, args, kwargs);
            store(cache, key, result);
            return result;
        });
}

namespace {

struct Pager {
    py::object f;
    py::object kwargs;
    py::object limit;   // read at the first demand
    py::object offset;
    bool finished = false;
};

[[noreturn]] void twice(py::handle f, const char* name) {
    py::object label = py::getattr(f, "__qualname__", py::none());
    if (label.is_none()) label = py::str(py::type::of(f).attr("__name__"));
    PyErr_Format(PyExc_TypeError, "%S() got multiple values for keyword argument '%s'", label.ptr(), name);
    rt::throw_current();
}

}  // namespace

py::object pages(py::handle f, py::handle kwargs) {
    static py::handle limit_name = rt::interned("limit");
    static py::handle offset_name = rt::interned("offset");
    // `iter(next_page, done)` hands out pages as the consumer reaches them and
    // `chain.from_iterable` flattens them: a page is requested only when every
    // record before it has been taken.
    static PyObject* done = PyObject_CallNoArgs(reinterpret_cast<PyObject*>(&PyBaseObject_Type));

    auto pager = std::make_shared<Pager>();
    pager->f = py::reinterpret_borrow<py::object>(f);
    pager->kwargs = py::reinterpret_borrow<py::object>(kwargs);

    rt::Scope locals(state().module_name, state().globals, py::dict(), "_iter_paginated_response.<locals>.");
    py::object next_page = rt::make_function(locals, "next_page", {}, [pager](const rt::Args&) -> py::object {
        Pager& p = *pager;
        if (p.finished) return py::reinterpret_borrow<py::object>(done);
        // A failing page ends the iteration after the records handed out before it.
        p.finished = true;
        if (!p.limit) {
            if (PyDict_Contains(p.kwargs.ptr(), limit_name.ptr())) twice(p.f, "limit");
            if (PyDict_Contains(p.kwargs.ptr(), offset_name.ptr())) twice(p.f, "offset");
            p.limit = global("_DEFAULT_PAGINATION_LIMIT");
            p.offset = py::int_(0);
        }
        py::dict call_kwargs;
        call_kwargs[limit_name] = p.limit;
        call_kwargs[offset_name] = p.offset;
        if (PyDict_Update(call_kwargs.ptr(), p.kwargs.ptr()) < 0) rt::throw_current();
        PyObject* reply = PyObject_Call(p.f.ptr(), py::tuple().ptr(), call_kwargs.ptr());
        if (!reply) rt::throw_current();
        py::object page_reply = py::reinterpret_steal<py::object>(reply);

        py::object count = page_reply[py::int_(0)];
        py::object records = page_reply[py::int_(1)];
        PyObject* next_offset = PyNumber_Add(p.offset.ptr(), p.limit.ptr());
        if (!next_offset) rt::throw_current();
        p.offset = py::reinterpret_steal<py::object>(next_offset);
        int reached = PyObject_RichCompareBool(p.offset.ptr(), count.ptr(), Py_GE);
        if (reached < 0) rt::throw_current();
        int empty = !truthy(records);
        p.finished = reached || empty;
        return records;
    });
    py::object page_iterator = py::reinterpret_steal<py::object>(PyCallIter_New(next_page.ptr(), done));
    if (!page_iterator) rt::throw_current();
    static py::handle from_iterable =
        py::object(py::module_::import("itertools").attr("chain").attr("from_iterable")).release();
    return py::reinterpret_borrow<py::object>(from_iterable)(page_iterator);
}

}  // namespace memo

namespace body {

py::object serialize_target(const rt::Args& a) {
    rt::check_exact(a[1], reinterpret_cast<PyObject*>(&PyTuple_Type), "args");
    rt::check_exact(a[2], reinterpret_cast<PyObject*>(&PyDict_Type), "kwargs");
    return memo::cache_key(a[0], a[1], a[2]);
}

py::object memoize(const rt::Args& a) { return memo::wrap(a[0]); }

py::object iter_paginated_response(const rt::Args& a) { return memo::pages(a[0], a[1]); }

}  // namespace body

}  // namespace brivet::tollan
