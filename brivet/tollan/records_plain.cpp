// User, Label, App, AppVersion and EntityType: construction from replies.
#include "bodies.hpp"
#include "records.hpp"

namespace brivet::tollan::body {

using records::set;

namespace {
// Interned string handle for a name. The five record types here each have an `__init__` body that
// copies its arguments onto attributes. Each `__init__` takes self in `a[0]`, followed by values
// in the same order as its static `names` array. Each `_from_json` body passes class, client and
// reply (`a[0]`, `a[1]`, `a[2]`) to `records::with_id`. The `repr` bodies print a fixed class
// name. The `__eq__` bodies compare a listed set of fields through `records::field_equality`,
// against either the registered class or the runtime class of self.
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
    // `a[5]` is the colour argument. Every `#` is stripped before parsing, so "#ff8800" reaches
    // `Color.from_hex` as "ff8800".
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

namespace brivet::tollan::body {

namespace {

// "<Name>(id=<id>, <field>=<value>, ...)" with each value in its ordinary text form.
py::object fixed_repr(py::handle self, const char* class_name, std::initializer_list<const char*> fields) {
    // `formatted` applies `format()` with an empty spec, so strings appear unquoted and None
    // appears as "None": `Label(id=3, name=bug, color=...)`. The class name is the literal passed
    // in, so a subclass still prints the base name.
    std::string out = std::string(class_name) + "(";
    bool first = true;
    for (const char* field : fields) {
        if (!first) out += ", ";
        first = false;
        out += std::string(field) + "=" + formatted(self.attr(rt::interned(field)));
    }
    out += ")";
    return py::str(out);
}

// Exact runtime type of self. `label_eq`, `app_eq` and `app_version_eq` compare against it, while
// `user_eq` and `entity_type_eq` compare against the class registered in `state()`.
py::handle own_class(py::handle self) { return py::type::handle_of(self); }

}  // namespace

py::object user_eq(const rt::Args& a) {
    return records::field_equality(a[0], a[1], state().User, {"id", "first_name", "last_name", "email", "job_title"});
}

py::object user_full_name(const rt::Args& a) {
    // Uses `formatted`, so a missing last name stored as None yields "Ann None" rather than "Ann".
    return py::str(formatted(a[0].attr("first_name")) + " " + formatted(a[0].attr("last_name")));
}

py::object label_repr(const rt::Args& a) { return fixed_repr(a[0], "Label", {"id", "name", "color"}); }

py::object label_eq(const rt::Args& a) {
    return records::field_equality(a[0], a[1], own_class(a[0]), {"id", "name", "description", "color"});
}

py::object app_repr(const rt::Args& a) { return fixed_repr(a[0], "App", {"id", "name"}); }

py::object app_eq(const rt::Args& a) { return records::field_equality(a[0], a[1], own_class(a[0]), {"name", "id"}); }

py::object app_version_repr(const rt::Args& a) {
    return fixed_repr(a[0], "AppVersion", {"id", "tag", "status", "app_type"});
}

py::object app_version_eq(const rt::Args& a) {
    return records::field_equality(a[0], a[1], own_class(a[0]), {"tag", "id"});
}

py::object entity_type_repr(const rt::Args& a) { return fixed_repr(a[0], "EntityType", {"id", "name"}); }

py::object entity_type_eq(const rt::Args& a) {
    return records::field_equality(a[0], a[1], state().EntityType, {"name", "id"});
}

}  // namespace brivet::tollan::body
