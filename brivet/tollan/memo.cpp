/*
 * Implements the per-job memo for client calls, the lazy pager over limit/offset readers, and the
 * three module-level bodies that expose them. cache_key turns a call into a string key through
 * json.dumps and hashlib.md5. wrap builds a wrapped_fun closure that looks that key up in the job
 * context's cache and can fall back on a wider include_params key. On a miss the closure calls
 * through and stores the reply, evicting the oldest entry once the cache passes kCacheSize. pages
 * shares one Pager between the calls of a next_page closure and lets itertools.chain flatten the
 * pages it returns.
 */
#include "memo.hpp"

#include "bodies.hpp"

#include <memory>

namespace brivet::tollan {

namespace memo {

namespace {

// Reads cache[key] through the mapping protocol. A KeyError becomes found = false with an empty
// object, and any other error is rethrown.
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

// Inserts, then trims. Each call adds at most one key, so removing a single entry keeps a cache
// that started within kCacheSize (10) entries within it.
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
    // The iterator is released before the deletion, so it is never used after the cache changes
    // size.
    iterator = py::object();
    if (PyObject_DelItem(cache.ptr(), oldest.ptr()) < 0) rt::throw_current();
}

// Calls fun(*args, **kwargs) and turns a null result into a thrown Python error.
py::object call_through(py::handle fun, py::handle args, py::handle kwargs) {
    PyObject* result = PyObject_Call(fun.ptr(), args.ptr(), kwargs.ptr());
    if (!result) rt::throw_current();
    return py::reinterpret_steal<py::object>(result);
}

}  // namespace

py::object cache_key(py::handle fun, py::handle args, py::handle kwargs) {
    static py::handle dict_name = rt::interned("__dict__"), name_name = rt::interned("__name__");
    static py::handle description_keys[] = {rt::interned("name"), rt::interned("api_instance"), rt::interned("args"),
                                            rt::interned("kwargs")};
    // json.dumps and hashlib.md5 as the module imported them, looked up once.
    static py::handle dumps = py::object(global("json").attr("dumps")).release();
    static py::handle md5 = py::object(global("hashlib").attr("md5")).release();
    static py::handle sorted_keys = kwnames({"sort_keys"});

    if (!PyTuple_Check(args.ptr())) rt::raise(PyExc_TypeError, "args must be a tuple");
    // self is args[0]. An empty tuple makes this fail with IndexError, which is rethrown as is
    // rather than as a TypeError.
    py::object self = py::reinterpret_steal<py::object>(PySequence_GetItem(args.ptr(), 0));
    if (!self) rt::throw_current();
    // Reads self.__dict__ the way vars() does and raises the same TypeError text when it is
    // missing, so wrap treats such a receiver as uncacheable.
    PyObject* attributes = PyObject_GetAttr(self.ptr(), dict_name.ptr());
    if (!attributes) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) rt::throw_current();
        PyErr_Clear();
        rt::raise(PyExc_TypeError, "vars() argument must have __dict__ attribute");
    }
    py::object instance = py::reinterpret_steal<py::object>(attributes);
    // Positional arguments after self; json.dumps writes this tuple as a list.
    py::object rest = py::reinterpret_steal<py::object>(PyTuple_GetSlice(args.ptr(), 1, PyTuple_GET_SIZE(args.ptr())));
    if (!rest) rt::throw_current();
    py::object name = fun.attr(name_name);
    py::handle values[] = {name, instance, rest, kwargs};
    py::dict description;
    for (std::size_t i = 0; i < 4; ++i)
        if (PyDict_SetItem(description.ptr(), description_keys[i].ptr(), values[i].ptr()) < 0) rt::throw_current();

    // sort_keys makes the text independent of keyword order: f(a=1, b=2) and f(b=2, a=1) give the
    // same key. An argument json cannot encode raises TypeError here.
    py::object text = call(dumps, {description}, sorted_keys, {Py_True});
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (!data) rt::throw_current();
    // The UTF-8 bytes of the text are hashed. The key is the 12-character prefix plus 32 hex
    // digits, 44 characters in all.
    py::object digest = call_method(call(md5, {py::bytes(data, static_cast<std::size_t>(size))}),
                                    rt::interned("hexdigest"), {});
    PyObject* key = PyUnicode_Concat(rt::interned("api-memoize-").ptr(), digest.ptr());
    if (!key) rt::throw_current();
    return py::reinterpret_steal<py::object>(key);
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
            // Only the exact False object triggers the wider lookup; a missing key or another
            // falsy value such as 0 does not. A wider hit is not stored under the narrow key, so a
            // repeat of the same call does both lookups again.
            if (include == Py_False) {
                py::dict wider = py::reinterpret_steal<py::dict>(PyDict_Copy(kwargs.ptr()));
                wider[include_params] = py::bool_(true);
                py::object wider_hit = lookup(cache, cache_key(fun, args, wider), found);
                if (found) return wider_hit;
            }

            // On a miss the call runs and its reply is stored under the original key, not the
            // wider one.
            py::object result = call_through(fun, args, kwargs);
            store(cache, key, result);
            return result;
        });
}

namespace {

// State shared by every call of one next_page closure. The closure holds it through a shared_ptr,
// so it lives as long as that function object.
struct Pager {
    py::object f;
    py::object kwargs;
    py::object limit;   // read at the first demand
    py::object offset;
    // Set once no page is left or a page request failed.
    bool finished = false;
};

// Raises the TypeError Python gives for a repeated keyword, naming f by its __qualname__ or,
// failing that, by its type's name.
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
        // The first demand checks the caller's keywords and sets the start: limit from
        // _DEFAULT_PAGINATION_LIMIT, offset 0. A clash with limit or offset therefore raises when
        // iteration begins, not when pages returns.
        if (!p.limit) {
            if (PyDict_Contains(p.kwargs.ptr(), limit_name.ptr())) twice(p.f, "limit");
            if (PyDict_Contains(p.kwargs.ptr(), offset_name.ptr())) twice(p.f, "offset");
            p.limit = global("_DEFAULT_PAGINATION_LIMIT");
            p.offset = py::int_(0);
        }
        py::dict call_kwargs;
        call_kwargs[limit_name] = p.limit;
        call_kwargs[offset_name] = p.offset;
        // Caller keywords are merged over limit and offset; the checks above ensure that none of
        // them replaces either.
        if (PyDict_Update(call_kwargs.ptr(), p.kwargs.ptr()) < 0) rt::throw_current();
        // f is called with keywords only and must return an indexable pair: total count, then the
        // page of records.
        PyObject* reply = PyObject_Call(p.f.ptr(), py::tuple().ptr(), call_kwargs.ptr());
        if (!reply) rt::throw_current();
        py::object page_reply = py::reinterpret_steal<py::object>(reply);

        py::object count = page_reply[py::int_(0)];
        py::object records = page_reply[py::int_(1)];
        PyObject* next_offset = PyNumber_Add(p.offset.ptr(), p.limit.ptr());
        if (!next_offset) rt::throw_current();
        p.offset = py::reinterpret_steal<py::object>(next_offset);
        // Iteration stops once the next offset reaches the total or a page comes back empty. With
        // count 250 and limit 100, pages are read at offsets 0, 100 and 200, and then 300 >= 250
        // ends it. With count 200 the second page already reaches the total, and no third request
        // is made.
        int reached = PyObject_RichCompareBool(p.offset.ptr(), count.ptr(), Py_GE);
        if (reached < 0) rt::throw_current();
        int empty = !truthy(records);
        p.finished = reached || empty;
        return records;
    });
    // The call iterator calls next_page with no arguments until it returns done, a fresh object()
    // created once that a page list never equals.
    py::object page_iterator = py::reinterpret_steal<py::object>(PyCallIter_New(next_page.ptr(), done));
    if (!page_iterator) rt::throw_current();
    static py::handle from_iterable =
        py::object(rt::import("itertools").attr("chain").attr("from_iterable")).release();
    return py::reinterpret_borrow<py::object>(from_iterable)(page_iterator);
}

}  // namespace memo

namespace body {

// The exact-type checks reject tuple and dict subclasses before the key is built; fun is not
// checked here.
py::object serialize_target(const rt::Args& a) {
    rt::check_exact(a[1], reinterpret_cast<PyObject*>(&PyTuple_Type), "args");
    rt::check_exact(a[2], reinterpret_cast<PyObject*>(&PyDict_Type), "kwargs");
    return memo::cache_key(a[0], a[1], a[2]);
}

py::object memoize(const rt::Args& a) { return memo::wrap(a[0]); }

py::object iter_paginated_response(const rt::Args& a) { return memo::pages(a[0], a[1]); }

}  // namespace body

}  // namespace brivet::tollan
