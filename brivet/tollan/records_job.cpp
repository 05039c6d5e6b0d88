// Job: the handle of a computation on the platform, polled to its result.
#include "bodies.hpp"
#include "records.hpp"

namespace brivet::tollan::body {

using records::set;

py::object job_init(const rt::Args& a) {
    set(a[0], rt::interned("_api"), a[1]);
    set(a[0], rt::interned("_workspace_id"), a[2]);
    set(a[0], rt::interned("id"), a[3]);
    return py::none();
}

py::object job_repr(const rt::Args& a) { return py::str("Job(id=" + text(a[0].attr("id")) + ")"); }

py::object job_eq(const rt::Args& a) {
    // Equality compares only the `id` field, using the type of the left operand.
    return records::field_equality(a[0], a[1], py::type::handle_of(a[0]), {"id"});
}

py::object job_get_result(const rt::Args& a) {
    static py::handle by_minimum = kwnames({"minimum_interval"});
    py::handle self = a[0], timeout = a[1];
    // The wait times are asked for with a minimum interval of 1.0 second and consumed as an
    // iterator, one wait per unfinished poll.
    py::object waits = call(global("_get_wait_times_for_stepwise_polling"), {}, by_minimum, {py::float_(1.0)});
    PyObject* wait_iterator = PyObject_GetIter(waits.ptr());
    if (!wait_iterator) rt::throw_current();
    waits = py::reinterpret_steal<py::object>(wait_iterator);
    py::object time_module = global("time");
    py::object clock = time_module.attr("time");
    py::object start = clock();
    py::object api = self.attr("_api");
    py::object job_id = self.attr("id");
    bool waited = false;
    for (;;) {
        py::object elapsed = clock() - start;
        // `within` is true while the time elapsed since `start` is below `timeout`. A comparison
        // error propagates.
        int within = PyObject_RichCompareBool(elapsed.ptr(), timeout.ptr(), Py_LT);
        if (within < 0) rt::throw_current();
        // A wait that ended past the deadline is followed by one last poll, so
        // that a job that finished during that wait is not reported as timed out.
        if (!within && !waited) break;

        py::object reply = call_method(api, rt::interned("_get_job"), {job_id});
        py::object status = item(reply, "status");
        // The `"cancelled"` and `"failed"` statuses raise `ComputeError`; a failure's text
        // includes the error's `type` and `message`.
        if (status.equal(py::str("cancelled"))) rt::raise(state().ComputeError, "Computation was cancelled");
        if (status.equal(py::str("failed"))) {
            py::object error = item(reply, "error");
            std::string kind = text(item(error, "type"));
            std::string message = text(item(error, "message"));
            rt::raise(state().ComputeError,
                      "Computation failed with an error (type: " + kind + ", details: " + message + ")");
        }
        if (status.equal(py::str("success")))
            return call_method(self, rt::interned("_parse_result"), {item(reply, "result")});
        // A poll after the deadline that is still unfinished ends the loop. Example: with
        // `timeout=10`, a poll at 11 s that is not yet a success leads to `TimeoutError`.
        if (!within) break;

        PyObject* next_wait = PyIter_Next(waits.ptr());
        // When the wait iterator runs out without an error of its own, `StopIteration` is raised
        // to the caller.
        if (!next_wait) {
            if (!PyErr_Occurred()) PyErr_SetNone(PyExc_StopIteration);
            rt::throw_current();
        }
        py::object wait = py::reinterpret_steal<py::object>(next_wait);
        // The progress text, `reply["message"].get("message")`, is used only in the log line.
        py::object progress = call_method(item(reply, "message"), rt::interned("get"), {rt::interned("message")});
        global("logger").attr("info")("Job not yet finished, waiting " + text(wait) +
                                      " seconds to retry... (message: " + text(progress) + ")");
        time_module.attr("sleep")(wait);
        waited = true;
    }
    // Reached only through one of the `break`s above.
    rt::raise(PyExc_TimeoutError, "Computation timed out");
}

py::object job_parse_result(const rt::Args& a) {
    static py::handle names = kwnames({"api", "workspace_id"});
    py::handle self = a[0], result = a[1];
    records::check_dict(result, "result");
    // A kind both registries know is rebuilt by the button class.
    py::dict lookup;
    // The view registry is merged first, and then the button registry with override on, so a kind
    // present in both maps to the button class.
    if (PyDict_Merge(lookup.ptr(), global("_get_view_result_types")().ptr(), 1) < 0) rt::throw_current();
    if (PyDict_Merge(lookup.ptr(), global("_get_button_result_types")().ptr(), 1) < 0) rt::throw_current();
    py::object api = self.attr("_api");
    py::object workspace_id = self.attr("_workspace_id");
    py::dict parsed;
    for (py::handle pair : call_method(result, rt::interned("items"), {})) {
        py::object kind = pair[py::int_(0)];
        py::object value = pair[py::int_(1)];
        // A kind found in neither registry keeps its raw value. A lookup error is raised rather
        // than treated as a miss.
        PyObject* result_class = PyDict_GetItemWithError(lookup.ptr(), kind.ptr());
        if (!result_class && PyErr_Occurred()) rt::throw_current();
        // Known kinds are rebuilt with `_deserialize`, given the job's client and workspace.
        parsed[kind] = result_class ? call_method(result_class, rt::interned("_deserialize"), {value}, names,
                                                  {api, workspace_id})
                                    : value;
    }
    return std::move(parsed);
}

}  // namespace brivet::tollan::body
