// Checks and list decoding shared by the fields whose values are platform
// objects or shapes: integer ids (entities, uploaded files) and lists of them.
#include "evaluation.hpp"

namespace brivet::parametrization {

// On success, ownership of the new iterator passes to the returned object. On failure, a TypeError
// from `PyObject_GetIter` is replaced by one carrying `message`, raised from None so that the
// original error is not chained.
py::object iterate(py::handle value, const char* message) {
    PyObject* iterator = PyObject_GetIter(value.ptr());
    if (iterator) return rt::steal(iterator);
    rt::clear_expected({PyExc_TypeError});
    rt::raise_from(PyExc_TypeError, message, Py_None);
}

// `PyLong_Check` also accepts int subclasses, so True passes this check. A value of "3" raises
// ValueError, and the message names the type str.
void check_id_value(py::handle value, const char* field) {
    if (value.is_none() || PyLong_Check(value.ptr())) return;
    rt::raise(PyExc_ValueError, rt::format_text("%s value (%S) is of type '%S', but should be of type 'integer' or "
                                                "None.",
                                                field, value.ptr(), class_of(value).ptr()));
}

// An empty list passes. The first element that is not an int raises with that element in the
// message, and the later elements are not checked.
void check_id_list(py::handle value, const char* field) {
    if (!PyList_Check(value.ptr())) {
        rt::raise(PyExc_ValueError, rt::format_text("%s value (%S) is of type '%S', but should be of type 'list'.",
                                                    field, value.ptr(), class_of(value).ptr()));
    }
    for (py::handle element : value) {
        if (PyLong_Check(element.ptr())) continue;
        rt::raise(PyExc_ValueError, rt::format_text("%s list value (%S) is of type '%S', but should be of type "
                                                    "'integer'.",
                                                    field, element.ptr(), class_of(element).ptr()));
    }
}

// Only makes sure the value can be iterated. The iterator is dropped, and `decode_each` iterates
// the value again.
void require_sequence(py::handle value, const char* kind) {
    std::string message = std::string("Could not create a list of ") + kind + " objects: value is not a sequence.";
    iterate(value, message.c_str());
}

py::list encode_each(py::handle values, py::object (*encode)(py::handle)) {
    py::list encoded;
    for (py::handle value : values) encoded.append(encode(value));
    return encoded;
}

// A None coming out of the decoder either turns the whole result into an empty list (when
// `or_nothing` is set) or raises a TypeError. No partial list is ever returned. Every ValueKind
// defined below passes false.
py::list decode_each(py::handle value, const char* kind, Decoder decode, py::handle workspace_id, py::handle api,
                     bool or_nothing) {
    require_sequence(value, kind);
    py::list decoded;
    for (py::handle element : value) {
        py::object item = decode(element, workspace_id, api);
        if (item.is_none()) {
            if (or_nothing) return py::list();
            std::string message =
                std::string("Could not create a list of ") + kind + " objects: array value cannot be None.";
            rt::raise(PyExc_TypeError, message);
        }
        decoded.append(item);
    }
    return decoded;
}

// Copies the `_ui_name`, `_flex` and `_type` attributes into the keys `ui_name`, `flex` and `type`
// of the named element.
py::dict platform_element(py::handle self, py::handle name) {
    py::dict element = named_element(self, name);
    put_attributes(element, self, {{"ui_name"_n, "_ui_name"_n}, {"flex"_n, "_flex"_n}, {"type"_n, "_type"_n}});
    return element;
}

namespace {

py::object encode_entity(py::handle value) { return rt::getattr(value, "id"_n); }

// `PyLong_CheckExact` refuses int subclasses, so True raises here even though `check_id_value`
// lets it pass. When no truthy `api` is given, a new `API()` is created, and the workspace is
// passed to `get_entity` as a keyword.
py::object decode_entity(py::handle value, py::handle workspace_id, py::handle api) {
    if (value.is_none()) return py::none();
    if (!PyLong_CheckExact(value.ptr()))
        rt::raise(PyExc_TypeError, "Entity cannot be instantiated from a non-integer entity_id.");
    py::object client = rt::truthy(api) ? py::reinterpret_borrow<py::object>(api) : rt::call(rt::global("API"_n));
    py::handle names = rt::keywords<"workspace_id">();
    return rt::call_method(client, "get_entity"_n, {value}, names, {workspace_id});
}

py::object encode_file(py::handle value) { return rt::getattr(value, "_source_id"_n); }

// A resource needs its workspace; unlike an entity it does not take the job's.
py::object decode_file(py::handle value, py::handle workspace_id, py::handle api) {
    if (value.is_none()) return py::none();
    if (!PyLong_CheckExact(value.ptr()))
        rt::raise(PyExc_TypeError, "FileResource cannot be instantiated from a non-integer source id.");
    if (!rt::truthy(workspace_id))
        rt::raise(PyExc_ValueError, "`workspace_id` is required if API is initiated outside of a BRIVET app.");
    // The arguments go in the order workspace, source id, then `api`. Here `api` is passed on as
    // given, even when it is None.
    return rt::call(state().FileResource, {workspace_id, value, api});
}

}  // namespace

// A null second member means the field holds one id. A name there means a list, and that name is
// used in the messages of `decode_each`.
const ValueKind entity_id{"EntityOptionField", nullptr, encode_entity, decode_entity, false};
const ValueKind entity_ids{"EntityMultiSelectField", "Entity", encode_entity, decode_entity, false};
const ValueKind file_id{"FileField", nullptr, encode_file, decode_file, false};
const ValueKind file_ids{"MultiFileField", "FileResource", encode_file, decode_file, false};

rt::Body value_check(const ValueKind& kind) {
    // The lambdas capture `kind` by reference. This is sound because the ValueKinds above are
    // namespace-scope constants that live for the whole program.
    return [&kind](rt::Slots<ValueCheck> a) -> py::object {
        if (kind.objects)
            check_id_list(a[ValueCheck::value], kind.field);
        else
            check_id_value(a[ValueCheck::value], kind.field);
        return py::none();
    };
}

rt::Body value_serialize_param(const ValueKind& kind) {
    return [&kind](rt::Slots<Encode> a) -> py::object {
        if (kind.objects) return encode_each(a[Encode::value], kind.encode);
        return kind.encode(a[Encode::value]);
    };
}

rt::Body value_deserialize_param(const ValueKind& kind) {
    return [&kind](rt::Slots<Decode> a) -> py::object {
        py::handle value = a[Decode::value], workspace_id = a[Decode::workspace_id], api = a[Decode::api];
        if (kind.objects) return decode_each(value, kind.objects, kind.decode, workspace_id, api, kind.or_nothing);
        return kind.decode(value, workspace_id, api);
    };
}

// The `list` flag only chooses the annotations, `List[...]` against a single type, and an Optional
// return for the single form. Whether the behaviour decodes one id or a list follows
// `kind.objects`.
void id_members(rt::ClassBody& c, const ValueKind& kind, py::handle objects, bool list) {
    using namespace decl;
    const Types& t = types();
    const py::object& int_ = rt::builtins().int_;
    c.method("_specific_validation", validation(false), value_check(kind)).returns(py::none());
    c.static_method("_serialize_param", {arg("value", list ? rt::subscript(t.List, {objects}) : objects)},
                    value_serialize_param(kind))
        .returns(list ? rt::subscript(t.List, {int_}) : int_);
    c.static_method("_deserialize_param", decoding(), value_deserialize_param(kind))
        .returns(list ? rt::subscript(t.List, {objects}) : rt::subscript(t.Optional, {objects}));
}

}  // namespace brivet::parametrization
