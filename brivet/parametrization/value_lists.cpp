// Checks and list decoding shared by the fields whose values are platform
// objects or shapes: integer ids (entities, uploaded files) and lists of them.
#include "evaluation.hpp"

namespace brivet::parametrization {

void raise_without_context(py::handle type, const char* message) { raise_without_context(type, py::str(message)); }

// Builds an exception of the given type from message and raises it with its context suppressed.
void raise_without_context(py::handle type, py::handle message) { raise_from_none(rt::call(type, {message})); }

// Returns an iterator over value. A TypeError from iter() is replaced by message; any other error
// propagates.
py::object iterate(py::handle value, const char* message) {
    PyObject* iterator = PyObject_GetIter(value.ptr());
    if (iterator) return rt::steal(iterator);
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) rt::throw_current();
    PyErr_Clear();
    raise_without_context(PyExc_TypeError, message);
}

void check_id_value(py::handle value, const char* field) {
    // None and any int pass. PyLong_Check also accepts subclasses, so a bool passes too.
    if (value.is_none() || PyLong_Check(value.ptr())) return;
    PyErr_Format(PyExc_ValueError, "%s value (%S) is of type '%S', but should be of type 'integer' or None.", field,
                 value.ptr(), class_of(value).ptr());
    rt::throw_current();
}

void check_id_list(py::handle value, const char* field) {
    // Only a list or a list subclass passes; a tuple fails here.
    if (!PyList_Check(value.ptr())) {
        PyErr_Format(PyExc_ValueError, "%s value (%S) is of type '%S', but should be of type 'list'.", field,
                     value.ptr(), class_of(value).ptr());
        rt::throw_current();
    }
    // Stops at the first non-integer element and names it in the error.
    for (py::handle element : value) {
        if (PyLong_Check(element.ptr())) continue;
        PyErr_Format(PyExc_ValueError, "%s list value (%S) is of type '%S', but should be of type 'integer'.", field,
                     element.ptr(), class_of(element).ptr());
        rt::throw_current();
    }
}

void require_sequence(py::handle value, const char* kind) {
    std::string message = std::string("Could not create a list of ") + kind + " objects: value is not a sequence.";
    // The iterator is thrown away; this call only proves that value can be iterated.
    iterate(value, message.c_str());
}

py::list encode_each(py::handle values, py::object (*encode)(py::handle)) {
    py::list encoded;
    for (py::handle value : values) encoded.append(encode(value));
    return encoded;
}

// Every element is decoded with the same workspace_id and api. A decoder that returns None aborts
// the whole list with TypeError instead of leaving a gap.
py::list decode_each(py::handle value, const char* kind, Decoder decode, py::handle workspace_id, py::handle api) {
    require_sequence(value, kind);
    py::list decoded;
    for (py::handle element : value) {
        py::object item = decode(element, workspace_id, api);
        if (item.is_none()) {
            std::string message =
                std::string("Could not create a list of ") + kind + " objects: array value cannot be None.";
            rt::raise(PyExc_TypeError, message);
        }
        decoded.append(item);
    }
    return decoded;
}

}  // namespace brivet::parametrization
