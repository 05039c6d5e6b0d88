#include "memo.hpp"

#include "annotations.hpp"
#include "definitions.hpp"
#include "docs.hpp"

namespace brivet::tollan {

namespace memo {

namespace {

py::object lookup(py::handle cache, py::handle key, bool& found) {
    PyObject* value = PyObject_GetItem(cache.ptr(), key.ptr());
    if (value) {
        found = true;
        return py::reinterpret_steal<py::object>(value);
    }
    rt::clear_expected({PyExc_KeyError});
    found = false;
    return {};
}

void store(py::handle cache, py::handle key, py::handle value) {
    if (PyObject_SetItem(cache.ptr(), key.ptr(), value.ptr()) < 0) rt::throw_current();
    if (rt::length(cache) <= kCacheSize) return;
    // The oldest entry is the first in insertion order (none to drop when the
    // cache iterates empty whatever length it reports).
    py::object iterator = rt::steal(PyObject_GetIter(cache.ptr()));
    py::object oldest;
    if (!rt::next(iterator, oldest)) return;
    iterator = py::object();
    if (PyObject_DelItem(cache.ptr(), oldest.ptr()) == 0) return;
    // The cache is shared by every thread of the process: another reader may
    // have dropped the same oldest entry first.
    rt::clear_expected({PyExc_KeyError});
}

py::object call_through(py::handle fun, py::handle args, py::handle kwargs) {
    PyObject* result = PyObject_Call(fun.ptr(), args.ptr(), kwargs.ptr());
    if (!result) rt::throw_current();
    return py::reinterpret_steal<py::object>(result);
}

}  // namespace

py::object cache_key(py::handle fun, py::handle args, py::handle kwargs) {
    py::handle description_keys[] = {"name"_n, "api_instance"_n, "args"_n, "kwargs"_n};

    if (!PyTuple_Check(args.ptr())) rt::raise(PyExc_TypeError, "args must be a tuple");
    py::object self = py::reinterpret_steal<py::object>(PySequence_GetItem(args.ptr(), 0));
    if (!self) rt::throw_current();
    py::object instance;
    if (!rt::suppress({PyExc_AttributeError}, [&] { instance = rt::getattr(self, "__dict__"_n); }))
        rt::raise(PyExc_TypeError, "vars() argument must have __dict__ attribute");
    py::object rest = py::reinterpret_steal<py::object>(PyTuple_GetSlice(args.ptr(), 1, PyTuple_GET_SIZE(args.ptr())));
    if (!rest) rt::throw_current();
    py::object name = rt::getattr(fun, "__name__"_n);
    py::handle values[] = {name, instance, rest, kwargs};
    py::dict description;
    for (std::size_t i = 0; i < 4; ++i)
        rt::put(description, description_keys[i], values[i]);

    // json.dumps and hashlib.md5 through the module's globals as they are bound now.
    py::object text =
        rt::call_method(rt::global("json"_n), "dumps"_n, {description}, rt::keywords<"sort_keys">(), {Py_True});
    // text.encode(): whatever a rebound json.dumps returned answers for itself.
    py::object encoded = PyUnicode_CheckExact(text.ptr()) ? rt::steal(PyUnicode_AsUTF8String(text.ptr()))
                                                          : rt::call_method(text, "encode");
    py::object hash = rt::call_method(rt::global("hashlib"_n), "md5"_n, {encoded});
    py::object digest = rt::call_method(hash, "hexdigest"_n, {});
    PyObject* key = PyUnicode_Concat("api-memoize-"_n.ptr(), digest.ptr());
    if (!key) rt::throw_current();
    return py::reinterpret_steal<py::object>(key);
}

py::object wrap(const rt::Args& outer, py::handle fun) {
    // The cache object the job context holds now is the one this wrapper keeps.
    py::object cache = rt::getattr(state().Context, "api_local_cache");
    return rt::make_closure(
        outer, "wrapped_fun", {rt::varargs("args"), rt::varkw("kwargs")},
        [](const rt::Args& a) {
            py::handle fun = a.capture(0), cache = a.capture(1);
            py::handle args = a[0], kwargs = a[1];
            py::object key;
            // A call without a JSON form is not cached.
            if (!rt::suppress({PyExc_TypeError}, [&] { key = cache_key(fun, args, kwargs); }))
                return call_through(fun, args, kwargs);
            bool found = false;
            py::object hit = lookup(cache, key, found);
            if (found) return hit;

            // A stored reply with the params also answers the same call without them.
            py::object include = rt::dict_get(kwargs, "include_params"_n, py::handle());
            if (include.ptr() == Py_False) {
                py::dict wider = keywords_of(kwargs);
                wider["include_params"_n] = py::bool_(true);
                py::object wider_hit = lookup(cache, cache_key(fun, args, wider), found);
                if (found) return wider_hit;
            }

            py::object result = call_through(fun, args, kwargs);
            store(cache, key, result);
            return result;
        },
        {rt::borrow(fun.ptr()), std::move(cache)});
}

py::dict keywords_of(py::handle mapping) {
    py::dict keywords;
    if (PyDict_Merge(keywords.ptr(), mapping.ptr(), 1) < 0) {
        rt::clear_expected({PyExc_AttributeError});
        rt::raise(PyExc_TypeError, rt::format_text("argument after ** must be a mapping, not %.200s",
                                                   Py_TYPE(mapping.ptr())->tp_name));
    }
    return keywords;
}

namespace {

// The pager's state, a list the page function holds as a capture:
// [limit, offset, finished, running] (limit and offset None until the first page).
enum PagerSlot : Py_ssize_t { kLimit, kOffset, kFinished, kRunning, kSlots };

// Read with bounds checked and owned: app code can reach the list through the
// collector's referents of the page function, and empty it while a page is asked for.
py::object slot(py::handle state, PagerSlot i) { return rt::borrow(PyList_GetItem(state.ptr(), i)); }

void set_slot(py::handle state, PagerSlot i, py::handle value) {
    if (PyList_SetItem(state.ptr(), i, Py_NewRef(value.ptr())) < 0) rt::throw_current();
}

[[noreturn]] void twice(py::handle f, const char* name) {
    py::object label;
    try {
        label = rt::getattr(f, "__qualname__");
    } catch (py::error_already_set&) {
        // Whatever stops the read, the type's name stands in.
    }
    if (!label || label.is_none()) label = rt::type_name(f);
    rt::raise(PyExc_TypeError,
              rt::format_text("%S() got multiple values for keyword argument '%s'", label.ptr(), name));
}

// One page of records, or `done` when the listing is exhausted. Called by
// the iterator over pages, also when the page function itself asks the
// records' iterator for more: that raises as a running generator does.
py::object next_page(py::handle f, py::handle kwargs, py::handle state, py::handle done) {
    if (slot(state, kRunning).ptr() == Py_True) rt::raise(PyExc_ValueError, "generator already executing");
    if (slot(state, kFinished).ptr() == Py_True) return rt::borrow(done.ptr());
    // A failing page ends the iteration after the records handed out before it.
    set_slot(state, kFinished, Py_True);
    if (slot(state, kLimit).is_none()) {
        if (rt::contains(kwargs, "limit"_n)) twice(f, "limit");
        if (rt::contains(kwargs, "offset"_n)) twice(f, "offset");
        set_slot(state, kLimit, rt::global("_DEFAULT_PAGINATION_LIMIT"_n));
        set_slot(state, kOffset, py::int_(0));
    }
    py::object limit = slot(state, kLimit);
    py::object offset = slot(state, kOffset);
    py::dict call_kwargs;
    call_kwargs["limit"_n] = limit;
    call_kwargs["offset"_n] = offset;
    if (PyDict_Update(call_kwargs.ptr(), kwargs.ptr()) < 0) rt::throw_current();

    set_slot(state, kRunning, Py_True);
    PyObject* reply = PyObject_Call(f.ptr(), py::tuple().ptr(), call_kwargs.ptr());
    set_slot(state, kRunning, Py_False);
    py::object page_reply = rt::steal(reply);

    py::object count = rt::item(page_reply, py::int_(0));
    py::object records = rt::item(page_reply, py::int_(1));
    py::object next_offset = rt::steal(PyNumber_Add(offset.ptr(), limit.ptr()));
    set_slot(state, kOffset, next_offset);
    bool finished = rt::compare(next_offset, count, Py_GE) || !rt::truthy(records);
    set_slot(state, kFinished, finished ? Py_True : Py_False);
    return records;
}

}  // namespace

py::object pages(py::handle f, py::handle kwargs) {
    // `iter(next_page, end)` hands out pages as the consumer reaches them and
    // `chain.from_iterable` flattens them: a page is requested only when every
    // record before it has been taken.
    py::list pager_state(static_cast<Py_ssize_t>(kSlots));
    for (Py_ssize_t i = 0; i < kSlots; ++i) set_slot(pager_state, PagerSlot(i), i < kFinished ? Py_None : Py_False);
    rt::Scope locals(state().module_name, state().globals, py::dict(), "_iter_paginated_response.<locals>.");
    py::object page_function = rt::make_function(
        locals, "next_page", {},
        [](const rt::Args& a) { return next_page(a.capture(0), a.capture(1), a.capture(2), state().page_end); },
        nullptr,
        {rt::borrow(f.ptr()), keywords_of(kwargs), std::move(pager_state)});
    py::object page_iterator = rt::steal(PyCallIter_New(page_function.ptr(), state().page_end.ptr()));
    return rt::call(state().from_iterable, {page_iterator});
}

}  // namespace memo

void define_module_functions(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    rt::def_function(m, "_serialize_target",
                     {ann::p("fun", ann::typing("Callable")), ann::p("args", b.tuple), ann::p("kwargs", b.dict)},
                     [](const rt::Args& a) {
                         py::handle fun = a[0], args = a[1], kwargs = a[2];
                         rt::check_exact(args, rt::builtins().tuple, "args");
                         rt::check_exact(kwargs, rt::builtins().dict, "kwargs");
                         return memo::cache_key(fun, args, kwargs);
                     })
        .returns(b.str);
    rt::def_function(m, "_memoize", {ann::p("fun", ann::typing("Callable"))},
                     [](const rt::Args& a) { return memo::wrap(a, a[0]); })
        .returns(ann::typing("Callable"))
        .doc(docs::member::memoize);
    py::object any = ann::typing("Any");
    py::object pager_type = ann::of("Callable", {py::ellipsis(), ann::of("Tuple", {b.int_, ann::of("Sequence", any)})});
    rt::def_function(m, "_iter_paginated_response", {ann::p("f", pager_type), rt::varkw("kwargs").annot(any)},
                     [](const rt::Args& a) { return memo::pages(a[0], a[1]); })
        .returns(ann::of("Iterator", any));
}

}  // namespace brivet::tollan
