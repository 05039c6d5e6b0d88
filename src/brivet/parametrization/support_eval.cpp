// Helpers of the evaluation road: instance tests, app callbacks and their
// signature check, text limits, and the records of guarded handlers.
#include "evaluation.hpp"
#include "brivet/fast_paths.hpp"

#include <algorithm>
#include <iterator>

namespace brivet::parametrization {

bool is_instance(py::handle value, py::handle cls) {
    PyTypeObject* type = Py_TYPE(value.ptr());
    PyTypeObject* target = reinterpret_cast<PyTypeObject*>(cls.ptr());
    // A match of the exact type or a subtype answers without calling into Python.
    if (type == target || PyType_IsSubtype(type, target)) return true;
    // The plain values of a parameter set are no instance of the classes this
    // is used with (the module's own, the value types of the codecs); this
    // spares the abstract-class hook for them. Number tests use is_number.
    if (type == &PyBool_Type || type == &PyLong_Type || type == &PyFloat_Type || type == &PyUnicode_Type ||
        type == Py_TYPE(Py_None) || type == &PyList_Type || type == &PyDict_Type || type == &PyTuple_Type)
        return false;
    int r = PyObject_IsInstance(value.ptr(), cls.ptr());
    // A negative result means the isinstance check raised, and that error is turned into a C++
    // exception.
    if (r < 0) rt::throw_current();
    return r == 1;
}

Context placeholder_context() {
    const State& s = state();
    // The same State object serves as both entity_id and workspace_id.
    return {s.one, s.entity, s.one};
}

py::object call_callback(py::handle callback, py::handle params, const Context& context) {
    py::handle names = rt::keywords<"params", "entity_id", "entity_name", "workspace_id">();
    // Every argument is passed by keyword, which is why check_callback_signature asks for
    // **kwargs.
    return rt::call(callback, {}, names, {params, context.entity_id, context.entity_name, context.workspace_id});
}

bool takes_kwargs(py::handle callback) {
    // Only the literal text "**kwargs" in the string form of the signature counts, so a callback
    // declaring **kw is treated as not taking it.
    py::str signature = rt::str(rt::call(rt::global("signature"_n), {callback}));
    bool found = rt::contains(signature, "**kwargs"_n);
    return found == 1;
}

void check_callback_signature(py::handle callback, py::handle label) {
    // A value that is not callable passes without error, as does a callable whose signature
    // contains "**kwargs".
    if (!PyCallable_Check(callback.ptr()) || takes_kwargs(callback)) return;
    py::object name = rt::getattr(callback, "__name__"_n);
    rt::raise(PyExc_TypeError, rt::format_text("Signature of callback function '%S' in field '%S' should be of "
                                               "format func(..., **kwargs)",
                                               name.ptr(), label.ptr()));
}

void too_many_characters(Py_ssize_t n, Py_ssize_t limit, const char* what, const char* where, py::handle label) {
    // This overload wraps the C string in a str and defers to the handle overload, which formats
    // it with %S.
    too_many_characters(n, limit, what, py::str(where), label);
}

void too_many_characters(Py_ssize_t n, Py_ssize_t limit, const char* what, py::handle where, py::handle label) {
    // For example, n = 1900 and limit = 1800 print "(1900 / 1800)".
    rt::raise(PyExc_ValueError,
              rt::format_text("The '%s' in %S '%S' exceeds the maximum number of characters (%zd / %zd)", what,
                              where.ptr(), label.ptr(), n, limit));
}

void only_exceptions(py::error_already_set& error) {
    // A bare throw rethrows the exception currently being handled, so this may be called only
    // inside a catch block; errors that are not Exception subclasses, such as SystemExit,
    // propagate.
    if (!error.matches(PyExc_Exception)) throw;
}

// The result is always a pair: (value, None) on success, or (None, record) when compute raised an
// Exception.
py::tuple guarded(const char* origin, const std::function<py::object()>& compute) {
    py::object value;
    try {
        value = compute();
    } catch (py::error_already_set& e) {
        only_exceptions(e);
        return py::make_tuple(py::none(), exception_record(origin, e));
    }
    return py::make_tuple(value, py::none());
}

py::object call_with_context(py::handle obj, py::handle name, std::initializer_list<py::handle> positional,
                             const Context& context) {
    py::handle names = rt::keywords<"entity_id", "entity_name", "workspace_id">();
    // The positional arguments come first, then the context by keyword.
    return rt::call_method(obj, name, positional, names,
                           {context.entity_id, context.entity_name, context.workspace_id});
}

// Exact checks reject bool and any other subclass; is_int_or_float below accepts them, so True
// passes there.
bool is_exact_number(py::handle value) { return PyLong_CheckExact(value.ptr()) || PyFloat_CheckExact(value.ptr()); }

bool is_int_or_float(py::handle value) { return PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr()); }

py::dict exception_record(const char* origin, py::error_already_set& error) {
    py::object exception = py::reinterpret_borrow<py::object>(error.value());
    // The log record shows the traceback the exception came with.
    PyObject* traceback = PyException_GetTraceback(exception.ptr());
    // The call returns a new reference, which is dropped at once; an exception that already has a
    // traceback keeps it, and one without gets error.trace() attached.
    if (traceback)
        Py_DECREF(traceback);
    else if (error.trace() && PyException_SetTraceback(exception.ptr(), error.trace().ptr()) < 0)
        rt::throw_current();
    py::dict record;
    put(record, "origin"_n, py::str(origin));
    // Only a UserError has its text exposed as the message; any other exception gets None.
    bool user_error = rt::is_instance(exception, rt::global("UserError"_n));
    put(record, "message"_n, user_error ? py::object(rt::str(exception)) : py::none());
    py::handle names = rt::keywords<"exc_info">();
    // This calls logger.exception("", exc_info=exception), so the traceback attached above is what
    // gets logged.
    rt::call_method(rt::global("logger"_n), "exception"_n, {""_n}, names, {exception});
    return record;
}

py::dict callback_entry(py::handle label, py::handle path, py::handle message) {
    py::dict entry;
    put(entry, "label"_n, label);
    put(entry, "parametrization_path"_n, path);
    put(entry, "message"_n, message);
    return entry;
}

bool is_number(py::handle value) {
    // This is an abstract-class check against State.Number, so any type registered with it counts,
    // not just int and float.
    int r = PyObject_IsInstance(value.ptr(), state().Number.ptr());
    if (r < 0) rt::throw_current();
    return r == 1;
}

py::object getattr_or(py::handle obj, const char* name, py::handle fallback) {
    py::object value = py::reinterpret_borrow<py::object>(fallback);
    // Only AttributeError falls back; any other error raised by the lookup propagates.
    rt::suppress({PyExc_AttributeError}, [&] { value = rt::getattr(obj, name); });
    return value;
}

void refuse_dotted_name(py::handle child, const char* container, py::handle path, py::handle key) {
    py::object own_name = getattr_or(child, "_name", Py_None);
    // A missing, None or empty _name skips the check.
    if (!rt::truthy(own_name)) return;
    bool dotted = rt::contains(own_name, "."_n);
    // For example, a child named "a.b" under key k at path p raises "... Please fix field 'p.k'."
    if (dotted)
        rt::raise(PyExc_ValueError, rt::format_text("Setting 'name' using dot-notation of a field within a %s is not "
                                                    "supported. Please fix field '%S.%S'.",
                                                    container, path.ptr(), key.ptr()));
}

void set_selection_bounds(py::handle self, py::handle min_select, py::handle max_select) {
    // A min_select of 0 or less raises.
    if (rt::compare(min_select, py::int_(1), Py_LT)) rt::raise(PyExc_ValueError, "min_select must be >= 1");
    rt::setattr(self, "_min_select"_n, min_select);
    // max_select may be None; otherwise it must not be below min_select, so min 2 with max 1
    // raises.
    if (!max_select.is_none() && rt::compare(max_select, min_select, Py_LT))
        rt::raise(PyExc_ValueError, "max_select must be >= min_select");
    rt::setattr(self, "_max_select"_n, max_select);
}

namespace {

py::handle member_name(Member member) {
    switch (member) {
        case Member::handle_visible_constraint: return "_handle_visible_constraint"_n;
        case Member::get_visibility: return "_get_visibility"_n;
        case Member::get_valid_visible_evaluation: return "_get_valid_visible_evaluation"_n;
        case Member::get_min_max: return "_get_min_max"_n;
        case Member::get_valid_min_max_evaluation: return "_get_valid_min_max_evaluation"_n;
        case Member::get_step_enabled: return "_get_step_enabled"_n;
        case Member::validate_parameters: return "_validate_parameters"_n;
        case Member::count: break;
    }
    // Member::count is not a member and maps to an empty handle.
    return {};
}

// The members as the load made them, written by the load only and held for
// the life of the process, so that no other object can take their address: a
// member found later is compared with them by identity.
PyObject* originals[static_cast<std::size_t>(Member::count)] = {};

}  // namespace

void remember(Member member, py::handle owner) {
    auto i = static_cast<std::size_t>(member);
    // The value is read from the owner's __dict__ rather than through getattr, so the raw function
    // is stored and not a bound method; a missing key propagates as an error.
    py::object found = rt::item(rt::getattr(owner, "__dict__"_n), member_name(member));
    PyObject* previous = originals[i];
    // The new reference is stored before the old one is released, so the slot never holds a freed
    // object.
    originals[i] = found.release().ptr();
    Py_XDECREF(previous);
}

bool inherits(py::handle cls, Member member) {
    PyObject* original = originals[static_cast<std::size_t>(member)];
    // Before remember has run for this member, every class counts as overriding it.
    if (!original || !PyType_Check(cls.ptr())) return false;
    auto* type = reinterpret_cast<PyTypeObject*>(cls.ptr());
    PyObject* name = member_name(member).ptr();
    // cls.<name> is what the MRO gives unless the metaclass looks attributes
    // up its own way or has one under the name.
    PyTypeObject* metaclass = Py_TYPE(type);
    PyObject* found = nullptr;
    PyObject* on_metaclass = nullptr;
    // All four conditions must hold, in order: default attribute lookup, a member found through
    // the MRO, that member being the remembered one, and no attribute of the same name on the
    // metaclass.
    return metaclass->tp_getattro == PyType_Type.tp_getattro && rt::fast::class_member(type, name, found) &&
           found == original && rt::fast::class_member(metaclass, name, on_metaclass) && !on_metaclass;
}

bool binds_original(py::handle method, py::handle self, Member member) {
    PyObject* original = originals[static_cast<std::size_t>(member)];
    // The function under the bound method is compared by identity with the remembered one.
    return original && rt::bound_function(method, self) == original;
}

bool is_private(py::handle name) {
    if (!PyUnicode_Check(name.ptr())) return false;
    // The backward tail match (-1) tests the start of the string, so this is true for any name
    // beginning with "_".
    Py_ssize_t match = PyUnicode_Tailmatch(name.ptr(), "_"_n.ptr(), 0, PY_SSIZE_T_MAX, -1);
    if (match < 0) rt::throw_current();
    return match == 1;
}

Entries items_of(py::handle mapping) {
    Entries entries;
    // For an exact dict, the PyDict_Items list is a snapshot taken before iterating.
    if (PyDict_CheckExact(mapping.ptr())) {
        py::object items = rt::steal(PyDict_Items(mapping.ptr()));
        entries.reserve(static_cast<std::size_t>(PyList_GET_SIZE(items.ptr())));
        for (py::handle item : items)
            entries.emplace_back(rt::borrow(PyTuple_GET_ITEM(item.ptr(), 0)), rt::borrow(PyTuple_GET_ITEM(item.ptr(), 1)));
        return entries;
    }
    // Any other mapping goes through its own items(), and each item is unpacked as a key/value
    // pair.
    rt::for_each(rt::call_method(mapping, "items"_n), [&](py::handle item) {
        std::vector<py::object> pair = rt::unpack(item, 2);
        entries.emplace_back(std::move(pair[0]), std::move(pair[1]));
    });
    return entries;
}

Entries entries_of(py::handle group, bool with_private) {
    Entries entries = items_of(rt::getattr(group, "_attrs"_n));
    if (!with_private)
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto& entry) { return is_private(entry.first); }),
                      entries.end());
    return entries;
}

bool validates(py::handle child) {
    const State& s = state();
    // Field and Group are tested with isinstance, so subclasses count; the three classes below
    // count only as exact types.
    if (is_instance(child, s.Field) || is_instance(child, s.Group)) return true;
    PyTypeObject* type = Py_TYPE(child.ptr());
    for (const py::object* cls : {&s.OutputField, &s.DynamicArray, &s.HiddenField})
        if (type == reinterpret_cast<PyTypeObject*>(cls->ptr())) return true;
    return false;
}

py::object own_name_or(py::handle self, py::handle name) {
    py::object own = rt::getattr(self, "_name"_n);
    // Any falsy _name, such as None or "", falls back to the given path.
    return rt::truthy(own) ? own : py::reinterpret_borrow<py::object>(name);
}

py::dict named_element(py::handle self, py::handle name) {
    py::dict element;
    put(element, "name"_n, own_name_or(self, name));
    put(element, "description"_n, rt::getattr(self, "_description"_n));
    put(element, "parametrization_path"_n, name);
    return element;
}

py::dict field_element(py::handle self, py::handle name) {
    py::dict element = named_element(self, name);
    // These layers stack: named_element, then field_element, then affixed_element, each adding
    // keys after the previous layer's.
    put_attributes(element, self, {{"type"_n, "_type"_n}, {"ui_name"_n, "_ui_name"_n}});
    return element;
}

py::dict affixed_element(py::handle self, py::handle name, py::handle options) {
    py::dict element = field_element(self, name);
    put_attributes(element, self, {{"prefix"_n, "_prefix"_n}, {"suffix"_n, "_suffix"_n}});
    put(element, "options"_n, options);
    return element;
}

void put_attributes(py::handle element, py::handle self,
                    std::initializer_list<std::pair<py::handle, py::handle>> keys) {
    // Each key is set from the attribute it is paired with; a missing attribute raises.
    for (const auto& [key, attribute] : keys) put(element, key, rt::getattr(self, attribute));
}

// The element is changed in place and also returned.
py::dict unevaluated(py::dict element) {
    put(element, "visible"_n, py::none());
    put(element, "callback_exceptions"_n, py::list());
    return element;
}

py::object generated_child(py::handle child, py::handle key, py::handle params, py::handle array_name,
                           const Context& context) {
    py::handle names = rt::keywords<"dynamic_array_name", "entity_id", "entity_name", "workspace_id">();
    py::object result = rt::call_method(child, "_generate"_n, {key, params}, names,
                                        {array_name, context.entity_id, context.entity_name, context.workspace_id});
    // Only the description is kept; the child's top-level callback_exceptions is dropped here.
    return rt::item(result, "parametrization"_n);
}

void add_child_entries(py::handle child_element, py::handle label, py::handle name, py::list& entries) {
    // A child description without callback_exceptions adds nothing; each record otherwise becomes
    // an entry under the parent's label and name.
    bool has = rt::contains(child_element, "callback_exceptions"_n);
    if (has)
        for (py::handle record : rt::item(child_element, "callback_exceptions"_n))
            entries.append(callback_entry(label, name, rt::item(record, "message"_n)));
}

py::dict finish_generation(py::handle self, py::handle element, py::handle visible, py::handle records,
                           py::handle name, py::handle array_name) {
    put(element, "visible"_n, visible);
    put(element, "callback_exceptions"_n, records);
    return generation_result(self, element, records, name, array_name);
}

py::dict generation_result(py::handle self, py::handle element, py::handle records, py::handle name,
                           py::handle array_name) {
    py::list entries;
    // Inside a dynamic array (array_name not None), the records stay only in the description and
    // are not reported at the top level.
    if (array_name.is_none()) {
        py::object label = rt::getattr(self, "_ui_name"_n);
        for (py::handle record : records) entries.append(callback_entry(label, name, rt::item(record, "message"_n)));
    }
    py::dict result;
    put(result, "parametrization"_n, element);
    put(result, "callback_exceptions"_n, entries);
    return result;
}

py::object or_new_list(py::handle value) {
    // Any falsy value, such as None or [], yields a fresh list.
    return rt::truthy(value) ? py::reinterpret_borrow<py::object>(value) : py::list();
}

py::str concat(std::initializer_list<py::handle> parts) {
    py::object result = py::str("");
    // Each part must be a str; for example, the parts "Image ('", "a.png" and "')" give "Image
    // ('a.png')".
    for (py::handle part : parts) result = rt::steal(PyUnicode_Concat(result.ptr(), part.ptr()));
    return py::reinterpret_steal<py::str>(result.release());
}

}  // namespace brivet::parametrization
