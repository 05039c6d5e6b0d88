// Metadata: the header data of the input file.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// The six text fields in parameter order. They give the __init__ parameters, the stored attribute
// names (with a leading underscore) and the serialized keys.
const char* const kTexts[6] = {"file_name", "company", "created_by", "title_1", "title_2", "title_3"};

py::object init_metadata(const rt::Args& a) {
    // Slots 4 to 6 are title_1 to title_3, and only these are length-limited. A title of exactly
    // 50 characters passes, while 51 fails and reports 51.
    for (std::size_t i = 4; i <= 6; ++i) {
        Py_ssize_t length = rt::length(a[i]);
        if (length > 50) {
            py::object count = rt::steal(PyLong_FromSsize_t(length));
            model_error(message({"Max amount of character of identification title is 50: ", count, " present."}));
        }
    }
    for (std::size_t i = 0; i < 6; ++i) {
        // Stored as _file_name, _company and so on, which serialize_metadata reads back under the
        // same names.
        std::string name = std::string("_") + kTexts[i];
        if (PyObject_SetAttrString(a[0].ptr(), name.c_str(), a[i + 1].ptr()) < 0) rt::throw_current();
    }
    // The two flags are stored as given and only take effect when serializing.
    if (PyObject_SetAttrString(a[0].ptr(), "_write_date", a[7].ptr()) < 0) rt::throw_current();
    if (PyObject_SetAttrString(a[0].ptr(), "_write_time", a[8].ptr()) < 0) rt::throw_current();
    return py::none();
}

py::object serialize_metadata(const rt::Args& a) {
    py::handle self = a[0];
    // One reading of the local clock for both values.
    py::object now = rt::call_method(global("datetime"), "now");
    // A truthy flag gives the current date as two-digit day, two-digit month and four-digit year
    // separated by slashes; otherwise a fixed placeholder is written.
    py::object date = rt::truthy(attr(self, "_write_date")) ? rt::call_method(now, "strftime", {py::str("%d/%m/%Y")})
                                                            : py::str("01/01/1900");
    py::object time = rt::truthy(attr(self, "_write_time")) ? rt::call_method(now, "strftime", {py::str("%H:%M:%S")})
                                                            : py::str("00:00:00");
    // Date and time are inserted first, then the six text fields in kTexts order.
    py::dict result = rt::dict_of({{"date", date}, {"time", time}});
    for (const char* name : kTexts) {
        std::string stored = std::string("_") + name;
        result[name] = attr(self, stored.c_str());
    }
    return result;
}

}  // namespace

void define_metadata(rt::Module& m) {
    const Annotations& t = annotations();
    py::object dash = py::str("-");
    py::object no = py::bool_(false);
    rt::def_class(m, "Metadata", {}, nullptr, [&](rt::ClassBody& c) {
        rt::Params params;
        // Each text parameter defaults to a dash.
        for (const char* name : kTexts) params.push_back(rt::arg(name, dash).annot(t.str_).as_str());
        params.push_back(rt::arg("write_date", no).annot(t.bool_));
        params.push_back(rt::arg("write_time", no).annot(t.bool_));
        c.method("__init__", std::move(params), init_metadata)
            .returns(t.none)
            .doc("Header data of the input file.\n\n"
                 ":param file_name: file name written in the header.\n"
                 ":param company: company name.\n"
                 ":param created_by: author.\n"
                 ":param title_1: first identification title, at most 50 characters.\n"
                 ":param title_2: second identification title, at most 50 characters.\n"
                 ":param title_3: third identification title, at most 50 characters.\n"
                 ":param write_date: write the current date (True) or a dummy date (False).\n"
                 ":param write_time: write the current time (True) or a dummy time (False).");
        c.method("_serialize", {}, serialize_metadata).returns(t.dict_);
    });
}

}  // namespace brivet::sorvane
