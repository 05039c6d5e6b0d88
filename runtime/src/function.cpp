// The native function type: a C++ body behind a Python-function interface.
#include "internal.hpp"

#include "brivet/fast_paths.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>

namespace brivet::rt {

namespace {

// Parameter layout of one native function, built once by build_signature. Slots run in declaration
// order: positional-or-keyword parameters first, then *args, then keyword-only, then **kwargs. The
// names, kinds, converts and defaults vectors run in parallel, one entry per slot.
struct Signature {
    std::vector<py::object> names;  // interned, in slot order
    std::vector<ParamKind> kinds;
    std::vector<Convert> converts;
    std::vector<py::object> defaults;  // null where required
    Py_ssize_t n_positional = 0;       // positional-or-keyword parameters (the first slots)
    Py_ssize_t n_positional_defaults = 0;
    // Half-open range of the keyword-only slots; when there are none it is empty and sits just
    // after the positionals and *args.
    Py_ssize_t kwonly_begin = 0, kwonly_end = 0;
    // Slot index of *args and **kwargs, or -1 when the function has none.
    Py_ssize_t varargs = -1, varkw = -1;
    bool any_convert = false;
    std::vector<Py_ssize_t> float_slots, type_slots;  // the conversions, in parameter order
    bool positional_shape = false;       // only positional-or-keyword parameters
    bool positional_only_shape = false;  // the same, and no conversions

    Py_ssize_t size() const { return static_cast<Py_ssize_t>(names.size()); }
    py::object defined_name;  // the name the function was defined with
};

// Object layout of a native function: the interpreter finds the vectorcall pointer, the instance
// dictionary and the weak-reference list through offsets recorded in the type. The signature and
// body are owned by the object and freed with it.
struct NativeFunction {
    PyObject_HEAD
    vectorcallfunc vectorcall;
    // Created on first use by the generic __dict__ getter through tp_dictoffset.
    PyObject* dict;
    PyObject* weakrefs;
    PyObject* name;
    PyObject* qualname;
    PyObject* module;
    PyObject* doc;
    PyObject* annotations;
    PyObject* globals;
    // The class set by set_owner once def_class has built it; null before that, in which case
    // Args::owner gives None.
    PyObject* owner;
    PyObject* captures;  // tuple of the objects the body reads through Args::capture, or null
    Signature* signature;
    Body* body;
    PyObject* (*first_try)(PyObject* const* args, Py_ssize_t nargs);  // see FunctionRef::first_try
};

// Unchecked cast: callers must already hold an object of function_type().
NativeFunction* as_function(PyObject* o) { return reinterpret_cast<NativeFunction*>(o); }

// ------------------------------------------------------------ error wording
// The texts below follow the interpreter's own for Python functions.

// The name those texts give a function: its qualified name from 3.10 on, the
// name it was defined with before (as the name of a Python function's code).
PyObject* error_name(NativeFunction* f) {
    // The name reported is chosen by a compatibility flag; defined_name keeps the original name
    // even after __name__ is reassigned.
    return compat::errors_name_qualname ? f->qualname : f->signature->defined_name.ptr();
}

// Lists the reprs of the empty slots in [start, end), worded as the interpreter does: one gives
// 'a', two give 'a' and 'b', three or more give 'a', 'b', and 'c'. The result is f() missing 2
// required positional arguments: 'a' and 'b'. Callers call this only when at least one slot in the
// range is empty.
void format_missing(NativeFunction* f, const char* kind, PyObject* const* slots, Py_ssize_t start,
                    Py_ssize_t end) {
    py::list names;
    for (Py_ssize_t i = start; i < end; ++i)
        if (!slots[i]) names.append(py::repr(f->signature->names[i]));
    Py_ssize_t len = static_cast<Py_ssize_t>(names.size());
    py::object text;
    if (len == 1) {
        text = names[0];
    } else if (len == 2) {
        text = py::str("{} and {}").format(names[0], names[1]);
    } else {
        py::list head;
        for (Py_ssize_t i = 0; i < len - 2; ++i) head.append(names[i]);
        text = py::str(", ").attr("join")(head) + py::str(", {}, and {}").format(names[len - 2], names[len - 1]);
    }
    PyErr_Format(PyExc_TypeError, "%U() missing %zd required %s argument%s: %U", error_name(f), len, kind,
                 len == 1 ? "" : "s", text.ptr());
}

// Counts the keyword-only slots already filled, so it relies on bind having bound the keywords
// first. For def f(a, b=1, *, k) called with three positionals and k, it reads f() takes from 1 to
// 2 positional arguments but 3 positional arguments (and 1 keyword-only argument) were given.
void too_many_positional(NativeFunction* f, Py_ssize_t given, PyObject* const* slots) {
    const Signature& s = *f->signature;
    Py_ssize_t kwonly_given = 0;
    for (Py_ssize_t i = s.kwonly_begin; i < s.kwonly_end; ++i)
        if (slots[i]) ++kwonly_given;
    py::object takes;
    bool plural;
    if (s.n_positional_defaults) {
        takes = py::str("from {} to {}").format(s.n_positional - s.n_positional_defaults, s.n_positional);
        plural = true;
    } else {
        takes = py::str(std::to_string(s.n_positional));
        // With no positional defaults, the count alone decides the plural: takes 1 positional
        // argument, takes 0 positional arguments.
        plural = s.n_positional != 1;
    }
    py::object kwonly_text = py::str("");
    if (kwonly_given)
        kwonly_text = py::str(" positional argument{} (and {} keyword-only argument{})")
                          .format(given != 1 ? "s" : "", kwonly_given, kwonly_given != 1 ? "s" : "");
    PyErr_Format(PyExc_TypeError, "%U() takes %U positional argument%s but %zd%U %s given", error_name(f),
                 takes.ptr(), plural ? "s" : "", given, kwonly_text.ptr(),
                 given == 1 && !kwonly_given ? "was" : "were");
}

// ------------------------------------------------------------ binding

// The interpreter's error for a keyword that names no parameter (with the
// closest parameter name, where it suggests one).
void unexpected_keyword(NativeFunction* f, PyObject* key) {
    if (compat::suggests_keywords) {
        const Signature& s = *f->signature;
        // Candidates are the positional and keyword-only names only; the *args and **kwargs names
        // can never be passed as keywords. The slots vector maps each candidate index back to its
        // slot.
        std::vector<std::string_view> candidates;
        std::vector<Py_ssize_t> slots;
        auto add = [&](Py_ssize_t i) {
            Py_ssize_t size = 0;
            const char* text = PyUnicode_AsUTF8AndSize(s.names[i].ptr(), &size);
            // A name with no UTF-8 form is left out of the candidates; the error it sets is
            // cleared below.
            if (text) {
                candidates.emplace_back(text, static_cast<std::size_t>(size));
                slots.push_back(i);
            }
        };
        for (Py_ssize_t i = 0; i < s.n_positional; ++i) add(i);
        for (Py_ssize_t i = s.kwonly_begin; i < s.kwonly_end; ++i) add(i);
        Py_ssize_t size = 0;
        const char* text = PyUnicode_AsUTF8AndSize(key, &size);
        if (text) {
            // closest_name returns an index into candidates, which slots turns back into the
            // parameter whose name is suggested.
            if (auto best = closest_name(std::string_view(text, static_cast<std::size_t>(size)), candidates)) {
                PyErr_Format(PyExc_TypeError, "%U() got an unexpected keyword argument '%S'. Did you mean '%S'?",
                             error_name(f), key, s.names[slots[*best]].ptr());
                return;
            }
        }
        // Also clears any error left by the candidate conversions before the plain message is set.
        PyErr_Clear();  // a name that has no UTF-8 form gets no suggestion, as in the interpreter
    }
    PyErr_Format(PyExc_TypeError, "%U() got an unexpected keyword argument '%S'", error_name(f), key);
}

// Two passes: first by identity, which hits whenever the caller's keyword is the same interned
// string as the parameter name; then by value. Only positional and keyword-only slots can match,
// and -1 means the keyword belongs in **kwargs or is an error.
Py_ssize_t find_keyword(const Signature& s, PyObject* key) {
    auto matches = [&](Py_ssize_t i, bool by_value) {
        PyObject* name = s.names[i].ptr();
        return by_value ? PyUnicode_Compare(name, key) == 0 : name == key;
    };
    for (bool by_value : {false, true}) {
        for (Py_ssize_t i = 0; i < s.n_positional; ++i)
            if (matches(i, by_value)) return i;
        for (Py_ssize_t i = s.kwonly_begin; i < s.kwonly_end; ++i)
            if (matches(i, by_value)) return i;
    }
    return -1;
}

// Values the binder made for a call (converted floats), released when the
// call ends.
class Owned {
public:
    // The first eight values go in the inline array and are released by the destructor; any beyond
    // that go in a vector of owning objects, which releases them itself.
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        for (std::size_t i = 0; i < count_ && i < std::size(small_); ++i) Py_DECREF(small_[i]);
    }
    // Takes the new reference `o` (not null).
    void keep(PyObject* o) {
        if (count_ < std::size(small_)) small_[count_] = o;
        else more_.emplace_back(py::reinterpret_steal<py::object>(o));
        ++count_;
    }

private:
    PyObject* small_[8];
    std::size_t count_ = 0;
    std::vector<py::object> more_;
};

// Runs the declared conversions on bound slots; returns false with a Python
// error set. The float conversions run first, then the type tests, each in
// parameter order; the first failure is reported.
bool convert(NativeFunction* f, PyObject** slots, Owned& owned) {
    const Signature& s = *f->signature;
    for (Py_ssize_t i : s.float_slots) {
        if (PyFloat_CheckExact(slots[i])) continue;
        double d = PyFloat_AsDouble(slots[i]);
        // -1.0 is also a valid result, so only a set error marks a failure.
        if (d == -1.0 && PyErr_Occurred()) return false;
        PyObject* converted = PyFloat_FromDouble(d);
        if (!converted) return false;
        owned.keep(converted);
        slots[i] = converted;
    }
    for (Py_ssize_t i : s.type_slots) {
        PyObject* v = slots[i];
        // ExactStr tests for str, ExactDict for dict, and any other conversion in type_slots tests
        // for list.
        PyTypeObject* expected = s.converts[i] == Convert::ExactStr    ? &PyUnicode_Type
                                 : s.converts[i] == Convert::ExactDict ? &PyDict_Type
                                                                       : &PyList_Type;
        if (v != Py_None && Py_TYPE(v) != expected) {
            set_refused_type(PyUnicode_AsUTF8(s.names[i].ptr()), expected->tp_name, v);
            return false;
        }
    }
    return true;
}

// Fills the slots from a vectorcall; returns false with a Python error set.
// `extra` receives the *args tuple and **kwargs dict, `owned` converted values.
bool bind(NativeFunction* f, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** slots,
          std::uint64_t& given, py::object& var_positional, py::object& var_keyword,
          Owned& owned) {
    const Signature& s = *f->signature;
    Py_ssize_t n_direct = std::min(nargs, s.n_positional);
    for (Py_ssize_t i = 0; i < n_direct; ++i) slots[i] = args[i];
    // Bit i marks parameter i as given by the caller; three direct positionals give 0b111.
    // Shifting a 64-bit one by 64 is undefined, hence the all-ones case.
    given = n_direct >= 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n_direct) - 1);

    // The **kwargs dictionary exists before keywords are read, so unmatched keywords can go
    // straight in.
    if (s.varkw >= 0) {
        var_keyword = py::reinterpret_steal<py::object>(PyDict_New());
        if (!var_keyword) return false;
        slots[s.varkw] = var_keyword.ptr();
    }
    if (s.varargs >= 0) {
        // Positionals beyond the declared ones go into *args as new references; with no surplus
        // the tuple is empty.
        Py_ssize_t extra = nargs > s.n_positional ? nargs - s.n_positional : 0;
        var_positional = py::reinterpret_steal<py::object>(PyTuple_New(extra));
        if (!var_positional) return false;
        for (Py_ssize_t i = 0; i < extra; ++i) {
            PyObject* item = args[s.n_positional + i];
            Py_INCREF(item);
            PyTuple_SET_ITEM(var_positional.ptr(), i, item);
        }
        slots[s.varargs] = var_positional.ptr();
    }

    if (kwnames) {
        Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
        for (Py_ssize_t k = 0; k < nkw; ++k) {
            PyObject* key = PyTuple_GET_ITEM(kwnames, k);
            // Vectorcall puts keyword values right after the positional ones, in the order of
            // kwnames.
            PyObject* value = args[nargs + k];
            if (!PyUnicode_Check(key)) {
                PyErr_Format(PyExc_TypeError, "%U() keywords must be strings", error_name(f));
                return false;
            }
            Py_ssize_t i = find_keyword(s, key);
            if (i < 0) {
                if (s.varkw < 0) {
                    unexpected_keyword(f, key);
                    return false;
                }
                if (PyDict_SetItem(var_keyword.ptr(), key, value) < 0) return false;
                continue;
            }
            // A slot already filled by a positional or an earlier keyword means the same parameter
            // was given twice.
            if (slots[i]) {
                PyErr_Format(PyExc_TypeError, "%U() got multiple values for argument '%S'", error_name(f), key);
                return false;
            }
            slots[i] = value;
            if (i < 64) given |= std::uint64_t{1} << i;
        }
    }

    // Checked only after keywords are bound, so the message can count the keyword-only arguments
    // that were given.
    if (nargs > s.n_positional && s.varargs < 0) {
        too_many_positional(f, nargs, slots);
        return false;
    }
    if (nargs < s.n_positional) {
        Py_ssize_t required = s.n_positional - s.n_positional_defaults;
        // The first missing required positional reports every missing one at once, including any
        // the keywords left unfilled.
        for (Py_ssize_t i = nargs; i < required; ++i) {
            if (!slots[i]) {
                format_missing(f, "positional", slots, 0, required);
                return false;
            }
        }
        // Defaults fill only the optional positionals left empty; ones given by keyword keep their
        // values.
        for (Py_ssize_t i = std::max(nargs, required); i < s.n_positional; ++i)
            if (!slots[i]) slots[i] = s.defaults[i].ptr();
    }
    bool kwonly_missing = false;
    // Keyword-only defaults are filled and all missing ones are collected, so one error names them
    // all.
    for (Py_ssize_t i = s.kwonly_begin; i < s.kwonly_end; ++i) {
        if (slots[i]) continue;
        if (s.defaults[i]) slots[i] = s.defaults[i].ptr();
        else kwonly_missing = true;
    }
    if (kwonly_missing) {
        format_missing(f, "keyword-only", slots, s.kwonly_begin, s.kwonly_end);
        return false;
    }

    // Conversions run last, on fully bound slots. Float defaults were already made floats by
    // build_signature, so they pass through unchanged.
    return !s.any_convert || convert(f, slots, owned);
}

// Runs a body inside the call's own catch-all (see Binder::call): its
// result, or None for an empty object.
inline PyObject* call_body(const Body& body, const Args& args) {
    // An empty result object means the body returned nothing, which the caller sees as None;
    // otherwise the new reference is handed over.
    py::object result = body(args);
    return result ? result.release().ptr() : Py_NewRef(Py_None);
}

}  // namespace

// Binding stays in an anonymous namespace above; the call itself needs access
// to Args' private members.
struct Binder {
    static PyObject* call(PyObject* callable, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
        // Native bodies calling each other would otherwise recurse on the C
        // stack unchecked; this raises RecursionError as Python calls do, and
        // before the thread's C stack runs out whatever the recursion limit.
        ThreadState* thread = enter_level(" while calling a Python object");
        // A null thread means the recursion limit was hit and the error is already set.
        if (!thread) return nullptr;
        PyObject* result = nullptr;
        try {
            // Binding builds error texts and converts values with the object
            // layer, which throws; nothing may leave this C entry point.
            result = dispatch(callable, args, nargsf, kwnames);
        } BRIVET_CATCH_ALL {
            translate_exception();
        }
        // Always reached, because the catch-all turns any C++ exception into a Python error and
        // leaves result null.
        leave_level(thread);
        return result;
    }

    static PyObject* dispatch(PyObject* callable, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
        NativeFunction* f = as_function(callable);
        const Signature& s = *f->signature;
        Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
        Py_ssize_t nslots = s.size();
        // Fastest path: every parameter is positional-or-keyword with no conversions, and all are
        // given by position. No binding or copy is needed, and the mask marks all slots given.
        if (!kwnames && nargs == nslots && s.positional_only_shape) {
            // Every parameter given by position: the caller's array is the slots.
            Args a;
            a.function_ = callable;
            a.count_ = static_cast<std::size_t>(nslots);
            a.slots_ = args;
            a.given_mask_ = nargs >= 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << nargs) - 1);
            return call_body(*f->body, a);
        }
        return call_general(f, callable, args, nargs, kwnames);
    }

    // Sixteen slots live on the stack, and larger signatures use a heap array freed on return. A
    // purely positional call whose count lies between the required number and all slots skips bind
    // entirely; anything else goes through the full binder.
    static PyObject* call_general(NativeFunction* f, PyObject* callable, PyObject* const* args, Py_ssize_t nargs,
                                  PyObject* kwnames) {
        const Signature& s = *f->signature;
        Py_ssize_t nslots = s.size();

        Args a;
        a.function_ = callable;
        a.count_ = static_cast<std::size_t>(nslots);
        py::object var_positional, var_keyword;
        Owned owned;
        PyObject* small[16];
        std::unique_ptr<PyObject*[]> large;

        PyObject** slots = small;
        if (nslots > 16) {
            large.reset(new PyObject*[nslots]);
            slots = large.get();
        }
        if (!kwnames && s.positional_shape && nargs <= nslots &&
            nargs >= s.n_positional - s.n_positional_defaults) {
            // Positional call of a parameter list without *args, keyword-only
            // parameters or **kwargs: the caller's values, then the defaults
            // of the rest, then the declared conversions.
            if (nargs == nslots && !s.any_convert) {
                a.slots_ = args;
            } else {
                std::copy(args, args + nargs, slots);
                // Every slot from nargs on has a default here, because nargs is at least the
                // number of required positionals.
                for (Py_ssize_t i = nargs; i < nslots; ++i) slots[i] = s.defaults[i].ptr();
                if (s.any_convert && !convert(f, slots, owned)) return nullptr;
                a.slots_ = slots;
            }
            a.given_mask_ = nargs >= 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << nargs) - 1);
        } else {
            // bind treats null as not given, so the buffer must start all null.
            std::fill(slots, slots + nslots, nullptr);
            if (!bind(f, args, nargs, kwnames, slots, a.given_mask_, var_positional, var_keyword, owned))
                return nullptr;
            a.slots_ = slots;
        }
        return call_body(*f->body, a);
    }
};

namespace {

PyObject* function_vectorcall(PyObject* callable, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
    NativeFunction* f = as_function(callable);
    // first_try sees only positional calls. A non-null result is final, null with an error set
    // propagates, and null without an error sends the call on to the general path.
    if (f->first_try && !kwnames) {
        // Runs no Python code: no level of recursion to count.
        if (PyObject* result = f->first_try(args, PyVectorcall_NARGS(nargsf))) return result;
        if (PyErr_Occurred()) return nullptr;
    }
    return Binder::call(callable, args, nargsf, kwnames);
}

// ------------------------------------------------------------ type slots

int function_traverse(PyObject* self, visitproc visit, void* arg) {
    NativeFunction* f = as_function(self);
    Py_VISIT(f->dict);
    Py_VISIT(f->name);
    Py_VISIT(f->qualname);
    Py_VISIT(f->module);
    Py_VISIT(f->doc);
    Py_VISIT(f->annotations);
    Py_VISIT(f->globals);
    Py_VISIT(f->owner);
    Py_VISIT(f->captures);
    if (f->signature)
        for (const py::object& d : f->signature->defaults) Py_VISIT(d.ptr());
    return 0;
}

// name and qualname are kept, so repr and error texts still work on a cleared function.
int function_clear(PyObject* self) {
    NativeFunction* f = as_function(self);
    Py_CLEAR(f->dict);
    Py_CLEAR(f->doc);
    Py_CLEAR(f->annotations);
    Py_CLEAR(f->globals);
    Py_CLEAR(f->owner);
    Py_CLEAR(f->module);
    Py_CLEAR(f->captures);
    // Defaults can close a cycle too; a function called after the collector
    // cleared it (a resurrected one) sees None for them.
    if (f->signature)
        for (py::object& d : f->signature->defaults)
            if (d) d = py::none();
    return 0;
}

void function_dealloc(PyObject* self) {
    NativeFunction* f = as_function(self);
    // Untracked before any field is torn down, so the collector never visits a half-freed object;
    // weak references are cleared before the fields they might observe.
    PyObject_GC_UnTrack(self);
    // Long chains of functions capturing functions are freed without
    // recursing on the C stack, as the interpreter frees its containers.
    Py_TRASHCAN_BEGIN(self, function_dealloc)
    if (f->weakrefs) PyObject_ClearWeakRefs(self);
    function_clear(self);
    Py_CLEAR(f->name);
    Py_CLEAR(f->qualname);
    delete f->signature;
    delete f->body;
    Py_TYPE(self)->tp_free(self);
    Py_TRASHCAN_END
}

// Looked up on the class (obj null or None) the function comes back itself; on an instance it
// becomes a bound method with obj as the first argument.
PyObject* function_descr_get(PyObject* self, PyObject* obj, PyObject*) {
    if (!obj || obj == Py_None) return Py_NewRef(self);
    return PyMethod_New(self, obj);
}

PyObject* function_repr(PyObject* self) {
    return PyUnicode_FromFormat("<function %U at %p>", as_function(self)->qualname, self);
}

// A string from __reduce__ makes pickle store the function by name, looked up in its __module__ by
// qualified name.
PyObject* function_reduce(PyObject* self, PyObject*) { return Py_NewRef(as_function(self)->qualname); }

PyMethodDef function_methods[] = {
    {"__reduce__", function_reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Getters and setters ------------------------------------------------------

PyObject* get_field(PyObject* value) { return Py_NewRef(value ? value : Py_None); }

// Deletion arrives as a null value and is refused with the same TypeError as a non-string.
int set_text_field(PyObject** field, PyObject* value, const char* what) {
    if (!value || !PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a string object", what);
        return -1;
    }
    Py_XSETREF(*field, Py_NewRef(value));
    return 0;
}

PyObject* get_name(PyObject* self, void*) { return get_field(as_function(self)->name); }
int set_name(PyObject* self, PyObject* value, void*) {
    return set_text_field(&as_function(self)->name, value, "__name__");
}
PyObject* get_qualname(PyObject* self, void*) { return get_field(as_function(self)->qualname); }
int set_qualname(PyObject* self, PyObject* value, void*) {
    return set_text_field(&as_function(self)->qualname, value, "__qualname__");
}
PyObject* get_module(PyObject* self, void*) { return get_field(as_function(self)->module); }
// Deleting __module__ or __doc__ stores None rather than removing the field.
int set_module(PyObject* self, PyObject* value, void*) {
    Py_XSETREF(as_function(self)->module, Py_XNewRef(value ? value : Py_None));
    return 0;
}
PyObject* get_doc(PyObject* self, void*) { return get_field(as_function(self)->doc); }
int set_doc(PyObject* self, PyObject* value, void*) {
    Py_XSETREF(as_function(self)->doc, Py_XNewRef(value ? value : Py_None));
    return 0;
}
PyObject* get_annotations(PyObject* self, void*) {
    NativeFunction* f = as_function(self);
    // The dictionary is made lazily again after __annotations__ was set to None or deleted, so the
    // getter never returns None.
    if (!f->annotations) f->annotations = PyDict_New();
    return Py_XNewRef(f->annotations);  // null with MemoryError set when the dict could not be made
}
int set_annotations(PyObject* self, PyObject* value, void*) {
    // None and deletion both drop the dictionary; the next read makes a fresh empty one.
    if (value == Py_None) value = nullptr;
    if (value && !PyDict_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "__annotations__ must be set to a dict object");
        return -1;
    }
    Py_XSETREF(as_function(self)->annotations, Py_XNewRef(value));
    return 0;
}
PyObject* get_globals(PyObject* self, void*) { return get_field(as_function(self)->globals); }

// Trailing positional defaults as a tuple: for (a, b=1, c=2) that is n_positional 3 and 2
// defaults, read from index 1, giving (1, 2). None when there are none; the attribute is
// read-only.
PyObject* get_defaults(PyObject* self, void*) {
    const Signature& s = *as_function(self)->signature;
    if (!s.n_positional_defaults) Py_RETURN_NONE;
    PyObject* t = PyTuple_New(s.n_positional_defaults);
    if (!t) return nullptr;
    for (Py_ssize_t i = 0; i < s.n_positional_defaults; ++i) {
        PyObject* d = s.defaults[s.n_positional - s.n_positional_defaults + i].ptr();
        PyTuple_SET_ITEM(t, i, Py_NewRef(d));
    }
    return t;
}

// Only keyword-only parameters that have a default appear, and an empty result is reported as
// None.
PyObject* get_kwdefaults(PyObject* self, void*) {
    const Signature& s = *as_function(self)->signature;
    try {
        py::dict d;
        for (Py_ssize_t i = s.kwonly_begin; i < s.kwonly_end; ++i)
            if (s.defaults[i]) d[s.names[i]] = s.defaults[i];
        if (d.empty()) Py_RETURN_NONE;
        return d.release().ptr();
    } BRIVET_CATCH_ALL {
        translate_exception();
        return nullptr;
    }
}

PyObject* get_signature(PyObject* self, void*) {
    NativeFunction* f = as_function(self);
    const Signature& s = *f->signature;
    try {
        py::handle parameter = cached_import_attr("inspect", "Parameter");
        py::handle signature = cached_import_attr("inspect", "Signature");
        py::object empty = parameter.attr("empty");
        py::dict annotations = f->annotations ? py::reinterpret_borrow<py::dict>(f->annotations) : py::dict();
        py::list params;
        for (Py_ssize_t i = 0; i < s.size(); ++i) {
            const char* kind = "POSITIONAL_OR_KEYWORD";
            switch (s.kinds[i]) {
                case ParamKind::VarPositional: kind = "VAR_POSITIONAL"; break;
                case ParamKind::KeywordOnly: kind = "KEYWORD_ONLY"; break;
                case ParamKind::VarKeyword: kind = "VAR_KEYWORD"; break;
                default: break;
            }
            py::object annotation = annotations.contains(s.names[i]) ? annotations[s.names[i]] : empty;
            py::object default_value = s.defaults[i] ? s.defaults[i] : empty;
            params.append(parameter(s.names[i], parameter.attr(kind), py::arg("default") = default_value,
                                    py::arg("annotation") = annotation));
        }
        py::object returns = annotations.contains("return") ? annotations["return"] : empty;
        return signature(params, py::arg("return_annotation") = returns).release().ptr();
    } BRIVET_CATCH_ALL {
        translate_exception();
        return nullptr;
    }
}

PyGetSetDef function_getset[] = {
    {"__name__", get_name, set_name, nullptr, nullptr},
    {"__qualname__", get_qualname, set_qualname, nullptr, nullptr},
    {"__module__", get_module, set_module, nullptr, nullptr},
    {"__doc__", get_doc, set_doc, nullptr, nullptr},
    {"__annotations__", get_annotations, set_annotations, nullptr, nullptr},
    {"__defaults__", get_defaults, nullptr, nullptr, nullptr},
    {"__kwdefaults__", get_kwdefaults, nullptr, nullptr, nullptr},
    {"__globals__", get_globals, nullptr, nullptr, nullptr},
    {"__signature__", get_signature, nullptr, nullptr, nullptr},
    {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject* function_type() {
    // Filled once on first call; PyType_Ready runs until it succeeds, because ready is set only
    // after success.
    static PyTypeObject type = [] {
        PyTypeObject t{};
        Py_SET_REFCNT(reinterpret_cast<PyObject*>(&t), 1);  // a static type, as PyVarObject_HEAD_INIT makes it
        t.tp_name = "brivet.native_function";
        t.tp_basicsize = sizeof(NativeFunction);
        // GC support because the object holds references. The method-descriptor flag lets the
        // interpreter call obj.method() by passing obj as the first argument instead of building a
        // bound method, consistent with function_descr_get.
        t.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL |
                     Py_TPFLAGS_METHOD_DESCRIPTOR;
        t.tp_doc = "A function of the kit, implemented natively.";
        t.tp_vectorcall_offset = offsetof(NativeFunction, vectorcall);
        // PyVectorcall_Call forwards ordinary calls to the vectorcall pointer, so both call paths
        // end in function_vectorcall.
        t.tp_call = PyVectorcall_Call;
        t.tp_descr_get = function_descr_get;
        t.tp_repr = function_repr;
        t.tp_traverse = function_traverse;
        t.tp_clear = function_clear;
        t.tp_dealloc = function_dealloc;
        t.tp_getset = function_getset;
        t.tp_methods = function_methods;
        t.tp_dictoffset = offsetof(NativeFunction, dict);
        t.tp_weaklistoffset = offsetof(NativeFunction, weakrefs);
        t.tp_getattro = PyObject_GenericGetAttr;
        t.tp_setattro = PyObject_GenericSetAttr;
        return t;
    }();
    static bool ready = false;
    if (!ready) {
        if (PyType_Ready(&type) < 0) throw_current();
        ready = true;
    }
    return &type;
}

// The stage counter enforces the slot order Signature assumes, and a breach throws
// std::logic_error reading bad parameter list of f: followed by the reason. params is modified in
// place: float defaults are converted, and conversions with non-numeric defaults are dropped. For
// (self, x=0, *rest) the result is n_positional 2, n_positional_defaults 1, varargs 2 and an empty
// keyword-only range at 3..3.
Signature* build_signature(Params& params, const char* function_name) {
    auto s = std::make_unique<Signature>();
    auto fail = [&](const std::string& why) {
        throw std::logic_error(std::string("bad parameter list of ") + function_name + ": " + why);
    };
    int stage = 0;  // 0 positional, 1 after *args, 2 keyword-only, 3 after **kwargs
    for (Param& p : params) {
        Py_ssize_t index = s->size();
        switch (p.kind) {
            case ParamKind::PositionalOrKeyword:
                if (stage != 0) fail("positional parameter after *args or keyword-only");
                if (p.default_value) ++s->n_positional_defaults;
                else if (s->n_positional_defaults) fail("non-default parameter follows default parameter");
                ++s->n_positional;
                break;
            case ParamKind::VarPositional:
                if (stage != 0) fail("misplaced *args");
                s->varargs = index;
                stage = 1;
                break;
            case ParamKind::KeywordOnly:
                if (stage > 2) fail("keyword-only parameter after **kwargs");
                // The first keyword-only parameter opens the range and each later one extends its
                // end.
                if (stage < 2) s->kwonly_begin = index;
                stage = 2;
                s->kwonly_end = index + 1;
                break;
            case ParamKind::VarKeyword:
                // A second **kwargs fails; after **kwargs only a keyword-only parameter is checked
                // for, and it fails too.
                if (stage == 3) fail("two **kwargs");
                s->varkw = index;
                stage = 3;
                break;
        }
        if (p.convert == Convert::Float && p.default_value) {
            // A float parameter with a plain-number default is converted like
            // a given value (the default itself becomes a float); with None or
            // a computed default the parameter is untyped.
            PyObject* d = p.default_value.ptr();
            if (PyLong_Check(d) || PyFloat_Check(d)) p.default_value = to_float(p.default_value);
            else p.convert = Convert::None;
        }
        // Names are interned so find_keyword's identity pass usually matches without comparing
        // text.
        s->names.emplace_back(py::reinterpret_steal<py::object>(PyUnicode_InternFromString(p.name.c_str())));
        s->kinds.push_back(p.kind);
        s->converts.push_back(p.convert);
        s->defaults.push_back(p.default_value);
        if (p.convert == Convert::Float) s->float_slots.push_back(index);
        else if (p.convert != Convert::None) s->type_slots.push_back(index);
        if (p.convert != Convert::None) s->any_convert = true;
    }
    s->positional_shape = s->n_positional == s->size();
    s->positional_only_shape = s->positional_shape && !s->any_convert;
    // With no keyword-only parameters the empty range sits right after the positionals and *args:
    // for (a, *rest) it is 2..2.
    if (s->kwonly_end == 0) s->kwonly_begin = s->kwonly_end = s->n_positional + (s->varargs >= 0 ? 1 : 0);
    return s.release();
}

}  // namespace

void Args::slot_out_of_range(std::size_t i) const {
    // A fault of the kit's own code, caught by the checked builds.
    std::fprintf(stderr, "brivet: slot %zu read by a body of %zu slots\n", i, count_);
    std::abort();
}

bool Args::given_beyond_mask(std::size_t i) const {
    // The mask holds the first 64 parameters; beyond them a slot holding
    // something other than its default was given.
    const Signature& s = *as_function(function_)->signature;
    // Beyond the 64-bit mask, given means the slot is not the default object itself, so passing
    // that very object counts as not given.
    return i >= s.defaults.size() || slots_[i] != s.defaults[i].ptr();
}

py::handle Args::owner() const {
    PyObject* owner = as_function(function_)->owner;
    // None until set_owner has run, or for a function that no class adopted.
    return owner ? py::handle(owner) : py::none();
}

py::handle Args::capture(std::size_t i) const {
    PyObject* captures = as_function(function_)->captures;
    if (!captures || static_cast<Py_ssize_t>(i) >= PyTuple_GET_SIZE(captures)) {
        // Only a function the garbage collector already cleared gets here.
        PyErr_SetString(PyExc_SystemError, "the function's captured values are gone");
        throw_current();
    }
    // Borrowed from the tuple, which the function holds until function_clear drops it.
    return PyTuple_GET_ITEM(captures, static_cast<Py_ssize_t>(i));
}

py::object Args::global(const char* name) const {
    PyObject* globals = as_function(function_)->globals;
    // globals is null only for a function the collector cleared, and the lookup then fails as a
    // name error.
    if (!globals) raise_name_error(interned(name));
    return brivet::rt::global(globals, interned(name));
}

// An exact type test, so only objects created by new_function pass.
bool is_native_function(py::handle o) { return Py_TYPE(o.ptr()) == function_type(); }

void set_owner(py::handle function, py::handle owner) {
    // Null handles and non-native objects are skipped, and a second call replaces the previous
    // owner.
    if (!function || !is_native_function(function)) return;
    Py_XSETREF(as_function(function.ptr())->owner, Py_NewRef(owner.ptr()));
}

namespace {

// The slot names a body reads, as BRIVET_SLOTS wrote them ("self, x, default_"),
// must be the parameters in order; a mismatch fails the definition.
void check_slot_names(const char* slot_names, const Params& params, py::handle qualname) {
    // Splits on commas and trims spaces on both sides, then drops one trailing underscore. "self,
    // x, default_" gives self, x and default, which must equal the parameter names one for one and
    // in order.
    std::vector<std::string> names;
    std::string_view text(slot_names);
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view name = text.substr(0, comma);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (!name.empty() && name.back() == '_') name.remove_suffix(1);
        names.emplace_back(name);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    bool same = names.size() == params.size();
    for (std::size_t i = 0; same && i < names.size(); ++i) same = names[i] == params[i].name;
    if (same) return;
    std::string declared;
    for (const Param& p : params) declared += (declared.empty() ? "" : ", ") + p.name;
    PyErr_Format(PyExc_RuntimeError, "the body of %U reads the slots (%s) but its parameters are (%s)", qualname.ptr(),
                 slot_names, declared.c_str());
    throw_current();
}

py::object new_function(py::handle module_name, py::handle globals, py::object qualname, const char* name,
                        Params& params, Body body, const char* doc, std::vector<py::object> captures) {
    // Checked and signature built before allocation, so a bad definition throws without creating
    // an object.
    if (body.slot_names()) check_slot_names(body.slot_names(), params, qualname);
    std::unique_ptr<Signature> signature(build_signature(params, name));
    py::dict annotations;
    for (const Param& p : params)
        if (p.annotation) annotations[p.name.c_str()] = p.annotation;

    PyTypeObject* type = function_type();
    auto* f = reinterpret_cast<NativeFunction*>(type->tp_alloc(type, 0));
    if (!f) throw_current();
    // The result owns the object from here on, so any later throw frees it. tp_alloc zero-fills
    // the memory, so dealloc copes with fields not yet set.
    py::object result = py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(f));
    f->vectorcall = function_vectorcall;
    f->name = PyUnicode_InternFromString(name);
    f->qualname = qualname.release().ptr();
    f->module = Py_NewRef(module_name.ptr());
    f->doc = doc ? PyUnicode_FromString(doc) : Py_NewRef(Py_None);
    f->annotations = annotations.release().ptr();
    f->globals = Py_NewRef(globals.ptr());
    // Keeps the definition-time name, which later __name__ assignments do not change.
    signature->defined_name = py::reinterpret_borrow<py::object>(f->name);
    f->signature = signature.release();
    f->body = new Body(std::move(body));
    if (!captures.empty()) {
        f->captures = PyTuple_New(static_cast<Py_ssize_t>(captures.size()));
        if (!f->captures) throw_current();
        for (std::size_t i = 0; i < captures.size(); ++i)
            PyTuple_SET_ITEM(f->captures, static_cast<Py_ssize_t>(i), captures[i].release().ptr());
    }
    // Allocation failures of these fields are checked only here, after every field is stored, so
    // the object frees whatever was made.
    if (!f->name || !f->qualname || !f->doc) throw_current();
    return result;
}

}  // namespace

py::object make_function(const Scope& scope, const char* name, Params params, Body body, const char* doc,
                         std::vector<py::object> captures) {
    // Module, globals and qualified name come from the scope, for example Point.norm inside class
    // Point.
    return new_function(scope.module_name(), scope.globals(), py::str(scope.qualname(name)), name, params,
                        std::move(body), doc, std::move(captures));
}

py::object make_closure(const Args& outer, const char* name, Params params, Body body,
                        std::vector<py::object> captures, const char* doc) {
    NativeFunction* f = as_function(outer.function().ptr());
    // An outer qualname Point.scale and name step give Point.scale.<locals>.step.
    py::object qualname = steal(PyUnicode_FromFormat("%U.<locals>.%s", f->qualname, name));
    // Module and globals come from the enclosing function, or None once it has been cleared; the
    // owner is not carried over.
    return new_function(f->module ? f->module : Py_None, f->globals ? f->globals : Py_None, qualname, name, params,
                        std::move(body), doc, std::move(captures));
}

// ------------------------------------------------------------ FunctionRef

FunctionRef def_function(Scope& scope, const char* name, Params params, Body body) {
    py::object function = make_function(scope, name, std::move(params), std::move(body));
    // Adopted so that an enclosing def_class can give the function its owner, then bound under its
    // name.
    scope.adopt(function);
    scope.set(name, function);
    return FunctionRef(scope, name, function);
}

FunctionRef& FunctionRef::doc(const char* text) {
    // Goes through the attribute, so set_doc stores it.
    function_.attr("__doc__") = py::str(text);
    return *this;
}

FunctionRef& FunctionRef::returns(py::object annotation) {
    // The __annotations__ getter makes the dictionary if there is none, so this works after
    // annotations were cleared.
    function_.attr("__annotations__")["return"] = annotation;
    return *this;
}

FunctionRef& FunctionRef::abstract() {
    // Stored in the function's own __dict__, where abstract-class machinery looks for the flag.
    function_.attr("__isabstractmethod__") = py::bool_(true);
    return *this;
}

FunctionRef& FunctionRef::first_try(PyObject* (*branch)(PyObject* const* args, Py_ssize_t nargs)) {
    // Stored unchecked; function_vectorcall calls it ahead of binding on every call without
    // keywords.
    as_function(function_.ptr())->first_try = branch;
    return *this;
}

FunctionRef& FunctionRef::decorate(py::handle decorator) {
    // Rebinds the scope's name to the decorator's result applied to bound(); the reference itself
    // keeps naming the undecorated function.
    scope_->set(name_.c_str(), decorator(bound()));
    return *this;
}

}  // namespace brivet::rt
