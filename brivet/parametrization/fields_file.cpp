// The upload fields FileField and MultiFileField. An upload is stored as the
// file manager's source id and reaches app code as a FileResource.
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

py::object encode_file(py::handle value) { return attribute(value, "_source_id"); }

// A resource needs its workspace; unlike an entity it does not take the job's.
py::object decode_file(py::handle value, py::handle workspace_id, py::handle api) {
    if (value.is_none()) return py::none();
    if (!PyLong_CheckExact(value.ptr()))
        rt::raise(PyExc_TypeError, "FileResource cannot be instantiated from a non-integer source id.");
    if (!rt::truthy(workspace_id))
        rt::raise(PyExc_ValueError, "`workspace_id` is required if API is initiated outside of a BRIVET app.");
    return rt::call(state().FileResource, {workspace_id, value, api});
}

}  // namespace

namespace body {

// Slots: self, ui_name, file_types, max_size, name, visible, flex, description.
py::object file_field_base_init(const rt::Args& a) {
    py::handle self = a[0];
    init_field(self, a[1], a[4], Py_None, Py_None, Py_None, a[6], a[5], a[7]);
    py::object file_types = a[2].is_none() ? py::none() : rt::steal(PySequence_List(a[2].ptr()));
    set_attribute(self, "_file_types", file_types);
    set_attribute(self, "_max_size", a[3]);
    return py::none();
}

py::object file_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[0], name = a[1];
    py::dict element;
    put(element, "name", own_name_or(self, name));
    put(element, "description", attribute(self, "_description"));
    put(element, "parametrization_path", name);
    put(element, "ui_name", attribute(self, "_ui_name"));
    put(element, "flex", attribute(self, "_flex"));
    put(element, "type", attribute(self, "_type"));
    put(element, "allowed_file_extensions", attribute(self, "_file_types"));
    put(element, "max_size_bytes", attribute(self, "_max_size"));
    put(element, "visible", py::none());
    put(element, "callback_exceptions", py::list());
    return element;
}

// Slots: self, value, params.
py::object file_field_specific_validation(const rt::Args& a) {
    check_id_value(a[1], "FileField");
    return py::none();
}

py::object multi_file_field_specific_validation(const rt::Args& a) {
    check_id_list(a[1], "MultiFileField");
    return py::none();
}

py::object file_field_serialize_param(const rt::Args& a) { return encode_file(a[0]); }

py::object multi_file_field_serialize_param(const rt::Args& a) { return encode_each(a[0], encode_file); }

// Slots: value, workspace_id, api.
py::object file_field_deserialize_param(const rt::Args& a) { return decode_file(a[0], a[1], a[2]); }

py::object multi_file_field_deserialize_param(const rt::Args& a) {
    return decode_each(a[0], "FileResource", decode_file, a[1], a[2]);
}

}  // namespace body

}  // namespace brivet::parametrization
