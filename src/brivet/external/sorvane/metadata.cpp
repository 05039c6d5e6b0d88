// Metadata: the header data of the input file.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

const char* const kTexts[6] = {"file_name", "company", "created_by", "title_1", "title_2", "title_3"};

BRIVET_SLOTS(InitMetadata, self, file_name, company, created_by, title_1, title_2, title_3, write_date, write_time);

py::object init_metadata(const rt::Args& a) {
    using S = InitMetadata;
    for (std::size_t slot : {S::title_1, S::title_2, S::title_3}) {
        if (Py_ssize_t length = rt::length_beyond(a[slot], 50)) {
            py::object count = rt::steal(PyLong_FromSsize_t(length));
            model_error(message({"Max amount of character of identification title is 50: ", count, " present."}));
        }
    }
    // The texts are the slots from file_name on, in the order of kTexts.
    for (std::size_t i = 0; i < 6; ++i)
        rt::setattr(a[S::self], (std::string("_") + kTexts[i]).c_str(), a[S::file_name + i]);
    rt::setattr(a[S::self], "_write_date", a[S::write_date]);
    rt::setattr(a[S::self], "_write_time", a[S::write_time]);
    return py::none();
}

py::object serialize_metadata(const rt::Args& a) {
    py::handle self = a[SelfOnly::self];
    // One reading of the local clock for both values.
    py::object now = rt::call_method(global("datetime"), "now");
    py::object date = rt::truthy(rt::getattr(self, "_write_date"))
                          ? rt::call_method(now, "strftime", {py::str("%d/%m/%Y")})
                          : py::str("01/01/1900");
    py::object time = rt::truthy(rt::getattr(self, "_write_time"))
                          ? rt::call_method(now, "strftime", {py::str("%H:%M:%S")})
                          : py::str("00:00:00");
    py::dict result = rt::dict_of({{"date", date}, {"time", time}});
    for (const char* name : kTexts) {
        std::string stored = std::string("_") + name;
        result[name] = rt::getattr(self, stored.c_str());
    }
    return result;
}

}  // namespace

void define_metadata(rt::Module& m) {
    const rt::Builtins& t = rt::builtins();
    py::object dash = py::str("-");
    py::object no = py::bool_(false);
    rt::def_class(m, "Metadata", {}, nullptr, [&](rt::ClassBody& c) {
        rt::Params params;
        for (const char* name : kTexts) params.push_back(rt::arg(name, dash).annot(t.str).as_str());
        params.push_back(rt::arg("write_date", no).annot(t.bool_));
        params.push_back(rt::arg("write_time", no).annot(t.bool_));
        c.method("__init__", std::move(params), rt::slotted<InitMetadata>(init_metadata))
            .returns(py::none())
            .doc("Header data of the input file.\n\n"
                 ":param file_name: file name written in the header.\n"
                 ":param company: company name.\n"
                 ":param created_by: author.\n"
                 ":param title_1: first identification title, at most 50 characters.\n"
                 ":param title_2: second identification title, at most 50 characters.\n"
                 ":param title_3: third identification title, at most 50 characters.\n"
                 ":param write_date: write the current date (True) or a dummy date (False).\n"
                 ":param write_time: write the current time (True) or a dummy time (False).");
        c.method("_serialize", {}, rt::slotted<SelfOnly>(serialize_metadata)).returns(t.dict);
    });
}

}  // namespace brivet::sorvane
