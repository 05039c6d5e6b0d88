// The client's construction and identity: API (host and token), _API's state,
// token kind, release, and the current user.
#include "bodies.hpp"
#include "core/paths.hpp"
#include "frame.hpp"
#include "records.hpp"

namespace brivet::tollan::body {

using records::set;

// Arguments are (self, environment, token). It resolves host and token, then hands both to the
// base class __init__.
py::object api_init(const rt::Args& a) {
    py::handle self = a[0], environment = a[1], token = a[2];

    py::object host;
    if (truthy(environment)) {
        // Removes every slash before the lookup, so "prod/" and "pr/od" both become "prod".
        py::object name = call_method(environment, rt::interned("replace"), {rt::interned("/"), rt::interned("")});
        host = py::str(core::host_from_environment(name.cast<std::string>()));
    } else {
        py::object environ = global("os").attr("environ");
        py::object url_slash = global("_url_slash");
        // BRIVET_API_ENDPOINT is tried first, and the first variable present wins, after passing
        // through _url_slash.
        const char* const variables[] = {"BRIVET_API_ENDPOINT", "API_HOST"};
        for (const char* variable : variables) {
            // Returns a new reference, or null with an error set; the reference is stolen below so
            // it is released.
            PyObject* value = PyObject_GetItem(environ.ptr(), rt::interned(variable).ptr());
            if (value) {
                host = url_slash(py::reinterpret_steal<py::object>(value));
                break;
            }
            // Only KeyError means the variable is absent; any other lookup error propagates
            // unchanged.
            if (!PyErr_ExceptionMatches(PyExc_KeyError)) rt::throw_current();
            PyErr_Clear();
        }
        if (!host) {
            // The chained cause always names API_HOST, even though both variables were checked.
            py::object missing = py::reinterpret_steal<py::object>(
                PyObject_CallOneArg(PyExc_KeyError, rt::interned("API_HOST").ptr()));
            rt::raise_from(PyExc_OSError, "Environment is not set", missing);
        }
    }

    // A falsy token, such as "", also falls back to Context.job_token; only a None result is
    // rejected.
    py::object used_token = truthy(token) ? py::reinterpret_borrow<py::object>(token)
                                          : state().Context.attr("job_token");
    if (used_token.is_none()) rt::raise(PyExc_OSError, "Token is not set");

    // Looks up super in the current frame's builtins (a borrowed reference) and calls the
    // two-argument form with a.owner(), which reaches the base __init__ with (token, host).
    py::object builtins_super = py::reinterpret_borrow<py::object>(PyDict_GetItemString(PyEval_GetBuiltins(), "super"));
    builtins_super(a.owner(), self).attr("__init__")(used_token, host);
    return py::none();
}

py::object client_init(const rt::Args& a) {
    py::handle self = a[0], token = a[1], host = a[2];
    set(self, rt::interned("_headers"), call(state().get_requests_headers, {token}));
    set(self, rt::interned("host"), host);
    set(self, rt::interned("_token"), token);
    return py::none();
}

// A non-str token yields app_token without a check. A str token is encoded to UTF-8, and an
// encoding failure is rethrown through the PyErr_Occurred check.
py::object client_token_type(const rt::Args& a) {
    py::object token = a[0].attr("_token");
    Py_ssize_t size = 0;
    const char* data = PyUnicode_Check(token.ptr()) ? PyUnicode_AsUTF8AndSize(token.ptr(), &size) : nullptr;
    if (PyErr_Occurred()) rt::throw_current();
    bool personal = data && core::is_personal_token(std::string_view(data, static_cast<std::size_t>(size)));
    return py::str(personal ? "brvt_access_token" : "app_token");
}

// Clears the shared api_local_cache only when the context has no job token; self is not used.
py::object client_del(const rt::Args&) {
    py::object context = state().Context;
    if (!truthy(context.attr("job_token"))) call_method(context.attr("api_local_cache"), rt::interned("clear"), {});
    return py::none();
}

py::object client_get_current_user(const rt::Args& a) {
    return call_method(a[0], rt::interned("_get_current_user"), {});
}

// Sends GET users/current/ on the retrying session. Any status other than 200 raises ValueError;
// otherwise it builds User._from_json(self, decoded body).
py::object client_request_current_user(const rt::Args& a) {
    py::handle self = a[0];
    py::object response = frame::send(frame::Session::Retrying, "get", self, core::Path().lit("users/current/"));
    if (frame::status(response) != 200) rt::raise(PyExc_ValueError, "Could not retrieve current user.");
    return call_method(state().User, rt::interned("_from_json"), {self, frame::decode(response)});
}

}  // namespace brivet::tollan::body
