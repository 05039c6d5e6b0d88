// Job: the handle of a computation on the platform, polled to its result.
#include "record_definitions.hpp"

namespace brivet::tollan {

namespace {

py::object get_result(py::handle self, py::handle timeout) {
    // Wait lengths come from an iterator of stepwise intervals, requested with minimum_interval
    // 1.0.
    py::object waits = rt::call(rt::global("_get_wait_times_for_stepwise_polling"_n), {},
                                rt::keywords<"minimum_interval">(), {py::float_(1.0)});
    waits = rt::steal(PyObject_GetIter(waits.ptr()));
    py::object time_module = rt::global("time"_n);
    py::object clock = rt::getattr(time_module, "time");
    py::object start = rt::call(clock);
    py::object api = rt::getattr(self, "_api");
    py::object job_id = rt::getattr(self, "id");
    bool waited = false;
    for (;;) {
        // Elapsed seconds are measured from the start of this call and compared with timeout.
        py::object elapsed = rt::steal(PyNumber_Subtract(rt::call(clock).ptr(), start.ptr()));
        bool within = rt::compare(elapsed, timeout, Py_LT);
        // A wait that ended past the deadline is followed by one last poll, so
        // that a job that finished during that wait is not reported as timed out.
        if (!within && !waited) break;

        py::object reply = rt::call_method(api, "_get_job"_n, {job_id});
        py::object status = rt::item(reply, "status");
        // A cancelled or failed job raises ComputeError at once. For a failed job, the message
        // takes the type and message from the reply's error entry.
        if (rt::equal(status, "cancelled"_n)) rt::raise(rt::global("ComputeError"_n), "Computation was cancelled");
        if (rt::equal(status, "failed"_n)) {
            py::object error = rt::item(reply, "error");
            py::str kind = rt::str(rt::item(error, "type"));
            py::str message = rt::str(rt::item(error, "message"));
            rt::raise(rt::global("ComputeError"_n),
                      rt::format_text("Computation failed with an error (type: %U, details: %U)", kind.ptr(),
                                      message.ptr()));
        }
        if (rt::equal(status, "success"_n))
            return rt::call_method(self, "_parse_result"_n, {rt::item(reply, "result")});
        // Being past the deadline after this extra poll ends in TimeoutError. Example with timeout
        // 15: a wait that ends at 16 s gives within false but waited true, so one more poll runs
        // and then this break is taken.
        if (!within) break;

        py::object wait;
        // Running out of wait lengths ends polling with StopIteration.
        if (!rt::next(waits, wait)) rt::raise(PyExc_StopIteration);
        // The reply's message entry must offer get. Its message value, None if absent, only feeds
        // the log line.
        py::object progress = rt::call_method(rt::item(reply, "message"), "get"_n, {"message"_n});
        py::str wait_text = rt::str(wait);
        py::str progress_text = rt::str(progress);
        rt::call_method(rt::global("logger"_n), "info",
                        {rt::format_text("Job not yet finished, waiting %U seconds to retry... (message: %U)",
                                         wait_text.ptr(), progress_text.ptr())});
        rt::call_method(time_module, "sleep", {wait});
        // Once set, waited stays true, so the deadline check at the top of the loop can only stop
        // the loop before its first poll.
        waited = true;
    }
    rt::raise(PyExc_TimeoutError, "Computation timed out");
}

py::object parse_result(py::handle self, py::handle result) {
    records::check_dict(result, "result");
    // A kind both registries know is rebuilt by the button class.
    py::dict lookup;
    // Both registries are merged into one lookup: view types first, then button types with
    // override on.
    if (PyDict_Merge(lookup.ptr(), rt::call(rt::global("_get_view_result_types"_n)).ptr(), 1) < 0) rt::throw_current();
    if (PyDict_Merge(lookup.ptr(), rt::call(rt::global("_get_button_result_types"_n)).ptr(), 1) < 0)
        rt::throw_current();
    py::object api = rt::getattr(self, "_api");
    py::object workspace_id = rt::getattr(self, "_workspace_id");
    py::dict parsed;
    for (py::handle pair : rt::call_method(result, "items"_n, {})) {
        py::object kind = rt::item(pair, py::int_(0));
        py::object value = rt::item(pair, py::int_(1));
        // A kind found in neither registry keeps the reply's value unchanged. A known kind is
        // rebuilt by its class's _deserialize, given the job's client and workspace.
        py::object result_class = rt::dict_get(lookup, kind, py::handle());
        parsed[kind] = result_class ? rt::call_method(result_class, "_deserialize"_n, {value},
                                                      rt::keywords<"api", "workspace_id">(), {api, workspace_id})
                                    : value;
    }
    return parsed;
}

}  // namespace

void define_job(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    state().Job = rt::def_class(m, "Job", {}, docs::cls::Job, [&](rt::ClassBody& c) {
        c.method("__init__", {p("api", ref("_API")), p("workspace_id", b.int_), p("id_", b.int_)},
                 [](const rt::Args& a) {
                     py::handle self = a[0], api = a[1], workspace_id = a[2], id = a[3];
                     rt::setattr(self, "_api", api);
                     rt::setattr(self, "_workspace_id", workspace_id);
                     rt::setattr(self, "id", id);
                     return py::none();
                 })
            .returns(py::none());
        c.method("__repr__", {}, [](const rt::Args& a) {
             return py::object(rt::format_text("Job(id=%S)", rt::getattr(a[0], "id").ptr()));
         }).returns(b.str);
        c.method("__eq__", {p("other", b.object)}, [](const rt::Args& a) {
             // type(self) is passed as the class, so a Job compares by id only with an instance of
             // its own class or a subclass. Anything else gets NotImplemented.
             return records::field_equality(a[0], a[1], reinterpret_cast<PyObject*>(Py_TYPE(a[0].ptr())), {"id"});
         }).returns(b.bool_);
        // The timeout defaults to 15 seconds.
        c.method("get_result", {kw("timeout", b.int_, py::int_(15))},
                 [](const rt::Args& a) { return get_result(a[0], a[1]); })
            .returns(b.dict)
            .doc(docs::member::job_get_result);
        c.method("_parse_result", {p("result", b.dict)}, [](const rt::Args& a) { return parse_result(a[0], a[1]); })
            .returns(b.dict);
    });
}

}  // namespace brivet::tollan
