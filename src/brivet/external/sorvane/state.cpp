/*
 * Process-wide objects of the sorvane module and the helpers its sources share: a State made on
 * first use, a Numbers table that make_numbers fills once before numbers() is read, message
 * joining, ModelError raising, attribute getters and fast indexing.
 */
#include "state.hpp"

namespace brivet::sorvane {

State& state() {
    // The State is allocated on the first call and never deleted, so no destructor touches Python
    // objects at exit.
    static State* s = new State();
    return *s;
}

namespace {

Numbers* the_numbers = nullptr;

}  // namespace

// make_numbers must have run first; until then the pointer is null.
const Numbers& numbers() { return *the_numbers; }

void make_numbers() {
    auto* n = new Numbers();
    n->int_0 = keep(py::int_(0));
    n->int_3 = keep(py::int_(3));
    n->int_5 = keep(py::int_(5));
    n->int_500 = keep(py::int_(500));
    n->int_1000 = keep(py::int_(1000));
    n->int_100000 = keep(py::int_(100000));
    n->float_0 = keep(py::float_(0.0));
    n->float_0_001 = keep(py::float_(0.001));
    n->float_40 = keep(py::float_(40.0));
    the_numbers = n;
}

py::str message(std::initializer_list<Piece> pieces) {
    py::list parts(pieces.size());
    Py_ssize_t i = 0;
    for (const Piece& p : pieces) {
        // Each piece becomes one new text, and PyList_SET_ITEM moves that reference into its
        // preallocated slot. Joined with an empty separator, {"n = ", value} with value 3 reads "n
        // = 3".
        PyObject* text = p.literal ? PyUnicode_FromString(p.literal) : PyObject_Str(p.value.ptr());
        if (!text) rt::throw_current();
        PyList_SET_ITEM(parts.ptr(), i++, text);
    }
    py::object empty = rt::steal(PyUnicode_FromStringAndSize("", 0));
    return py::reinterpret_steal<py::str>(rt::steal(PyUnicode_Join(empty.ptr(), parts.ptr())).release());
}

void model_error(py::handle text) { rt::raise(rt::global("ModelError"_n), text); }

void model_error(const char* text) { model_error(py::str(text)); }

rt::Body stored(const char* name) {
    return [name](rt::Self a) { return rt::getattr(a.self(), name); };
}

bool between(py::handle low, py::handle value, py::handle high) {
    // The second comparison runs only when the first holds, as in Python's low <= value <= high.
    return rt::compare(low, value, Py_LE) && rt::compare(value, high, Py_LE);
}

py::object at(py::handle value, Py_ssize_t index) {
    if (PyList_CheckExact(value.ptr()) || PyTuple_CheckExact(value.ptr())) {
        Py_ssize_t size = PySequence_Fast_GET_SIZE(value.ptr());
        // Negative indices count from the end, so at(x, -1) on three items reads item 2.
        // Out-of-range indices and other types go through PyObject_GetItem, which raises as Python
        // indexing would.
        if (index < 0) index += size;
        if (index >= 0 && index < size) return py::reinterpret_borrow<py::object>(PySequence_Fast_ITEMS(value.ptr())[index]);
    }
    py::object key = rt::steal(PyLong_FromSsize_t(index));
    return rt::steal(PyObject_GetItem(value.ptr(), key.ptr()));
}

py::dict dict_copy(py::handle value) {
    return py::reinterpret_steal<py::dict>(rt::call(rt::builtins().dict, {value}).release());
}

}  // namespace brivet::sorvane
