// The upload fields FileField and MultiFileField. An upload is stored as the
// file manager's source id and reaches app code as a FileResource (see
// value_lists.cpp for the values).
#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization::body {

py::object file_field_init(const rt::Args& a) {
    using S = FileFieldInit;
    py::handle self = a[S::self], file_types = a[S::file_types];
    init_field(self, a[S::ui_name], a[S::name], Py_None, Py_None, Py_None, a[S::flex], a[S::visible],
               a[S::description]);
    rt::setattr(self, "_file_types", file_types.is_none() ? py::none() : rt::steal(PySequence_List(file_types.ptr())));
    rt::setattr(self, "_max_size", a[S::max_size]);
    return py::none();
}

py::object file_field_generate_entity_type(const rt::Args& a) {
    py::handle self = a[SelfName::self];
    py::dict element = platform_element(self, a[SelfName::name]);
    put_attributes(element, self, {{"allowed_file_extensions", "_file_types"}, {"max_size_bytes", "_max_size"}});
    return unevaluated(element);
}

}  // namespace brivet::parametrization::body
