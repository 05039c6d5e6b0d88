// Small helpers shared by the module's classes.
#include "pelwick.hpp"

namespace brivet::pelwick {

// Each piece is appended as its own string, and nothing is joined until text() is called.
Message& Message::operator<<(const char* piece) {
    pieces_.append(py::str(piece));
    return *this;
}

// Any object is turned into a string through rt::str at the moment it is appended.
Message& Message::operator<<(py::handle value) {
    pieces_.append(rt::str(value));
    return *this;
}

// Joins the pieces with an empty separator, so the pieces "a" and 5 give "a5".
py::str Message::text() const { return rt::steal(PyUnicode_Join(py::str("").ptr(), pieces_.ptr())); }

void model_error(const rt::Args& a, const Message& message) { rt::raise(a.global("ModelError"), message.text()); }

void model_error(const rt::Args& a, const char* message) { rt::raise(a.global("ModelError"), py::str(message)); }

py::object super_attr(const rt::Args& a, const char* name) { return rt::getattr(rt::super(a), name); }

rt::Body stored(const char* name) {
    // The lambda captures the pointer `name`, not a copy of the string, so the string must outlive
    // the returned body.
    return [name](rt::Self a) { return rt::getattr(a.self(), name); };
}

py::object empty_not_implemented(const rt::Args&) { rt::raise(PyExc_NotImplementedError, ""); }

}  // namespace brivet::pelwick
