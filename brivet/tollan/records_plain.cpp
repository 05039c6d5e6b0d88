// User, Label, App, AppVersion and EntityType: construction from replies.
#include "bodies.hpp"
#include "records.hpp"

namespace brivet::tollan::body {

using records::set;

namespace {
py::handle name_of(const char* text) { return rt::interned(text); }
}  // namespace

py::object user_init(const rt::Args& a) {
    static py::handle names[] = {name_of("_api"), name_of("id"), name_of("first_name"), name_of("last_name"),
                                 name_of("email"), name_of("job_title")};
    for (std::size_t i = 0; i < 6; ++i) set(a[0], names[i], a[i + 1]);
    return py::none();
}

py::object user_from_json(const rt::Args& a) { return records::with_id(a[0], a[1], a[2]); }

py::object label_init(const rt::Args& a) {
    static py::handle names[] = {name_of("_api"), name_of("id"), name_of("name"), name_of("description")};
    for (std::size_t i = 0; i < 4; ++i) set(a[0], names[i], a[i + 1]);
    py::object digits = call_method(a[5], name_of("replace"), {name_of("#"), name_of("")});
    set(a[0], name_of("color"), global("Color").attr("from_hex")(digits));
    return py::none();
}

py::object label_from_json(const rt::Args& a) { return records::with_id(a[0], a[1], a[2]); }

py::object app_init(const rt::Args& a) {
    static py::handle names[] = {name_of("_api"), name_of("id"), name_of("name")};
    for (std::size_t i = 0; i < 3; ++i) set(a[0], names[i], a[i + 1]);
    return py::none();
}

py::object app_from_json(const rt::Args& a) { return records::with_id(a[0], a[1], a[2]); }

py::object app_version_init(const rt::Args& a) {
    static py::handle names[] = {name_of("_api"),       name_of("id"),          name_of("tag"),
                                 name_of("status"),     name_of("app_type"),    name_of("sdk_version"),
                                 name_of("python_version"), name_of("created_at")};
    for (std::size_t i = 0; i < 8; ++i) set(a[0], names[i], a[i + 1]);
    return py::none();
}

py::object app_version_from_json(const rt::Args& a) { return records::with_id(a[0], a[1], a[2]); }

py::object entity_type_init(const rt::Args& a) {
    records::fill_entity_type(a[0], a[1], a[2], a[3]);
    return py::none();
}

py::object entity_type_from_json(const rt::Args& a) { return records::with_id(a[0], a[1], a[2]); }

}  // namespace brivet::tollan::body
