// Metadata: the header data of the input file.
#include "state.hpp"

namespace brivet::sorvane {

namespace {

// This order must match InitMetadata's slots from file_name to title_3. init_metadata stores the
// texts by offset, and serialize_metadata and define_metadata walk this same array.
const char* const kTexts[6] = {"file_name", "company", "created_by", "title_1", "title_2", "title_3"};

BRIVET_SLOTS(InitMetadata, self, file_name, company, created_by, title_1, title_2, title_3, write_date, write_time);

py::object init_metadata(rt::Slots<InitMetadata> a) {
    // Only the three titles are length-checked. file_name, company and created_by are stored at
    // any length.
    for (InitMetadata::Slot slot : {InitMetadata::title_1, InitMetadata::title_2, InitMetadata::title_3}) {
        // A nonzero result means the title is over 50 characters, and that value is reported as
        // the count present. The first title over the limit raises before anything is stored.
        if (Py_ssize_t length = rt::length_beyond(a[slot], 50)) {
            py::object count = rt::steal(PyLong_FromSsize_t(length));
            model_error(message({"Max amount of character of identification title is 50: ", count, " present."}));
        }
    }
    // The texts are the slots from file_name on, in the order of kTexts.
    const rt::Args& by_position = a;
    // The texts are stored as _file_name, _company and so on, with a leading underscore.
    for (std::size_t i = 0; i < 6; ++i)
        rt::setattr(a.self(), (std::string("_") + kTexts[i]).c_str(), by_position[InitMetadata::file_name + i]);
    // The two flags are stored as passed and are only tested for truth when serialising.
    rt::setattr(a.self(), "_write_date", a[InitMetadata::write_date]);
    rt::setattr(a.self(), "_write_time", a[InitMetadata::write_time]);
    return py::none();
}

py::object serialize_metadata(rt::Self a) {
    py::handle self = a.self();
    // One reading of the local clock for both values.
    py::object now = rt::call_method(rt::global("datetime"_n), "now");
    // A falsy flag gives fixed placeholder text instead of a reading from the clock.
    py::object date = rt::truthy(rt::getattr(self, "_write_date"))
                          ? rt::call_method(now, "strftime", {py::str("%d/%m/%Y")})
                          : py::str("01/01/1900");
    py::object time = rt::truthy(rt::getattr(self, "_write_time"))
                          ? rt::call_method(now, "strftime", {py::str("%H:%M:%S")})
                          : py::str("00:00:00");
    py::dict result = rt::dict_of({{"date", date}, {"time", time}});
    // The texts are written under their names without the underscore, after date and time.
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
        // Each of the six texts defaults to "-".
        for (const char* name : kTexts) params.push_back(rt::arg(name, dash).annot(t.str).as_str());
        params.push_back(rt::arg("write_date", no).annot(t.bool_));
        params.push_back(rt::arg("write_time", no).annot(t.bool_));
        c.method("__init__", std::move(params), init_metadata)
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
        // Unlike the other _serialize methods, this one takes no name. generate_input merges its
        // result into the payload.
        c.method("_serialize", {}, serialize_metadata).returns(t.dict);
    });
}

}  // namespace brivet::sorvane
