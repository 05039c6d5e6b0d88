// The client's construction and identity: API (host and token), _API's state,
// token kind, release, and the current user.
#include "bodies.hpp"
#include "core/paths.hpp"
#include "frame.hpp"

namespace brivet::tollan::client {

py::object api_init(H owner, H self, H environment, H token) {
    py::object host;
    if (rt::truthy(environment)) {
        // "https://" + the host name without any "/" + "/api/", as Python text.
        py::object name = rt::call_method(environment, "replace"_n, {"/"_n, ""_n});
        host = rt::format_text("https://%U/api/", rt::format(name).ptr());
    } else {
        py::object environ = rt::getattr(rt::global("os"_n), "environ");
        // BRIVET_API_ENDPOINT is tried before API_HOST. A missing variable's KeyError is cleared
        // so the next name is tried, and the first value found is normalised by the module's
        // _url_slash.
        for (const char* variable : {"BRIVET_API_ENDPOINT", "API_HOST"}) {
            PyObject* value = PyObject_GetItem(environ.ptr(), rt::interned(variable).ptr());
            if (value) {
                host = rt::call(rt::global("_url_slash"_n), {rt::steal(value)});
                break;
            }
            rt::clear_expected({PyExc_KeyError});
        }
        // When neither variable is set, OSError is raised with a KeyError naming API_HOST as its
        // cause.
        if (!host) {
            py::object missing = rt::steal(PyObject_CallOneArg(PyExc_KeyError, "API_HOST"_n.ptr()));
            rt::raise_from(PyExc_OSError, "Environment is not set", missing);
        }
    }

    // Any false-like token, such as None or "", falls back to the job token of Context; only a
    // None result is refused.
    py::object used_token = rt::truthy(token) ? rt::borrow(token.ptr()) : rt::getattr(state().Context, "job_token");
    if (used_token.is_none()) rt::raise(PyExc_OSError, "Token is not set");

    py::object base = rt::call(reinterpret_cast<PyObject*>(&PySuper_Type), {owner, self});
    rt::call_method(base, "__init__", {used_token, host});
    return py::none();
}

py::object init(H self, H token, H host) {
    rt::setattr(self, "_headers", rt::call(state().get_requests_headers, {token}));
    rt::setattr(self, "host", host);
    rt::setattr(self, "_token", token);
    return py::none();
}

// A token that is not text counts as an app token. PyUnicode_Tailmatch with direction -1 tests the
// start of the text, so a token beginning with the prefix gives brvt_access_token.
py::object token_type(H self) {
    // Personal access tokens start with the platform's prefix; every other
    // token is the token of a running app job.
    py::handle prefix = rt::interned(std::string(core::kPersonalTokenPrefix).c_str());
    py::object token = rt::getattr(self, "_token");
    bool personal = false;
    if (PyUnicode_Check(token.ptr())) {
        Py_ssize_t found = PyUnicode_Tailmatch(token.ptr(), prefix.ptr(), 0, PY_SSIZE_T_MAX, -1);
        if (found < 0) rt::throw_current();
        personal = found == 1;
    }
    return py::str(personal ? "brvt_access_token" : "app_token");
}

// Empties Context.api_local_cache only when Context has a false-like job token; while a job token
// is set, the cache is left alone.
py::object release(H) {
    py::object context = state().Context;
    if (!rt::truthy(rt::getattr(context, "job_token")))
        rt::call_method(rt::getattr(context, "api_local_cache"), "clear"_n, {});
    return py::none();
}

py::object request_current_user(H self) {
    py::object response = frame::send(frame::Session::Retrying, "get", self, core::Path().lit("users/current/"));
    if (frame::status(response) != 200) rt::raise(PyExc_ValueError, "Could not retrieve current user.");
    return rt::call_method(state().User, "_from_json"_n, {self, frame::decode(response)});
}

}  // namespace brivet::tollan::client
