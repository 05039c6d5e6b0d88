// User, Label, App, AppVersion and EntityType: records built from the
// platform's replies, with their comparisons and text forms.
#include "record_definitions.hpp"

#include <vector>

namespace brivet::tollan {

namespace {

// "<Name>(<field>=<value>, ...)" with each value in its ordinary text form.
py::object fixed_repr(py::handle self, const char* class_name, const std::vector<const char*>& fields) {
    // Each listed field is read from the instance and formatted with rt::format. With fields
    // {"id", "name"}, the result is "EntityType(id=<id>, name=<name>)".
    py::list parts;
    for (const char* field : fields) {
        py::str value = rt::format(rt::getattr(self, field));
        // A failed append becomes a thrown exception, so the repr is never built from a partial
        // list.
        if (PyList_Append(parts.ptr(), rt::format_text("%s=%U", field, value.ptr()).ptr()) < 0) rt::throw_current();
    }
    // The joined text is a new reference owned through steal.
    py::object joined = rt::steal(PyUnicode_Join(", "_n.ptr(), parts.ptr()));
    return rt::format_text("%s(%U)", class_name, joined.ptr());
}

// Returns the instance's exact type, so equality is checked against the receiver's own class,
// subclasses included.
py::handle own_class(py::handle self) { return reinterpret_cast<PyObject*>(Py_TYPE(self.ptr())); }

// A record kept for a workspace: Label, App and AppVersion. The constructor
// takes the client, the id and the text fields (by these names) and ignores
// further keywords of the reply.
struct VersionedRecord {
    // The name is used for the Python class, the repr prefix and the `_from_json` return
    // annotation.
    const char* name;
    std::vector<const char*> fields;       // the text parameters, stored under their own names
    std::vector<const char*> repr_fields;  // shown by __repr__
    std::vector<const char*> eq_fields;    // compared by __eq__ (against the receiver's class)
};

// The parameters are api, id_, one str parameter per text field, then **_kwargs. The finished
// class is written into `slot`.
void define_versioned(rt::Module& m, const VersionedRecord& record, py::object& slot) {
    const rt::Builtins& b = rt::builtins();
    // The argument positions follow this order: a[1] is api, a[2] is id_, and a[3 + i] is the i-th
    // text field. __init__ relies on that numbering.
    rt::Params params{p("api", ref("_API")), p("id_", b.int_)};
    for (const char* field : record.fields) params.push_back(p(field, b.str).as_str());
    params.push_back(rt::varkw("_kwargs").annot(ann::typing("Any")));
    slot = rt::def_class(m, record.name, {}, docs::cls::versioned_record, [&](rt::ClassBody& c) {
        // The body walks the same field list the parameters were made from.
        c.method("__init__", params, [fields = record.fields](const rt::Args& a) {
             py::handle self = a[0];
             rt::setattr(self, "_api", a[1]);
             rt::setattr(self, "id", a[2]);
             for (std::size_t i = 0; i < fields.size(); ++i) {
                 py::handle value = a[3 + i];
                 // The field is chosen by its name, so any record with a "color" field gets the
                 // conversion.
                 if (std::string_view(fields[i]) == "color") {
                     // A label's colour arrives as "#rrggbb".
                     py::object digits = rt::call_method(value, "replace"_n,
                                                         {"#"_n, ""_n});
                     rt::setattr(self, "color", rt::call_method(rt::global("Color"_n), "from_hex", {digits}));
                 } else {
                     rt::setattr(self, fields[i], value);
                 }
             }
             return py::none();
         }).returns(py::none());
        // Building from a reply is delegated to records::with_id with the class, the client and
        // the reply.
        c.class_method("_from_json", {p("api", ref("_API")), p("response_json", b.dict)},
                       [](const rt::Args& a) { return records::with_id(a[0], a[1], a[2]); })
            .returns(ref(record.name));
        c.method("__repr__", {}, [name = record.name, fields = record.repr_fields](const rt::Args& a) {
             return fixed_repr(a[0], name, fields);
         }).returns(b.str);
        c.method("__eq__", {p("other", b.object)}, [fields = record.eq_fields](const rt::Args& a) {
             return records::field_equality(a[0], a[1], own_class(a[0]), fields);
         }).returns(b.bool_);
    });
}

}  // namespace

void define_user(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    state().User = rt::def_class(m, "User", {}, docs::cls::User, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {p("api", ref("_API")), kw("id_", b.int_), kw("first_name", b.str).as_str(),
                  kw("last_name", b.str).as_str(), kw("email", b.str).as_str(),
                  kw("job_title", b.str).as_str(), rt::varkw("_kwargs").annot(ann::typing("Any"))},
                 [](const rt::Args& a) {
                     py::handle self = a[0];
                     rt::setattr(self, "_api", a[1]);
                     rt::setattr(self, "id", a[2]);
                     rt::setattr(self, "first_name", a[3]);
                     rt::setattr(self, "last_name", a[4]);
                     rt::setattr(self, "email", a[5]);
                     rt::setattr(self, "job_title", a[6]);
                     return py::none();
                 })
            .returns(py::none());
        c.class_method("_from_json", {p("api", ref("_API")), p("response_json", b.dict)},
                       [](const rt::Args& a) { return records::with_id(a[0], a[1], a[2]); })
            .returns(ref("User"));
        c.method("__eq__", {p("other", ann::typing("Any"))}, [](const rt::Args& a) {
             // Unlike the records above, User compares against the User class itself, not the
             // receiver's class.
             return records::field_equality(a[0], a[1], state().User,
                                            {"id", "first_name", "last_name", "email", "job_title"});
         }).returns(b.bool_);
        // Joins the two formatted names with a single space; first "A" and last "B" give "A B".
        c.property("full_name", [](const rt::Args& a) {
            py::str first = rt::format(rt::getattr(a[0], "first_name"));
            py::str last = rt::format(rt::getattr(a[0], "last_name"));
            return py::object(rt::format_text("%U %U", first.ptr(), last.ptr()));
        });
    });
}

void define_versioned_records(rt::Module& m) {
    // Label shows id, name and color in its repr, and also compares the description.
    define_versioned(m, {"Label", {"name", "description", "color"}, {"id", "name", "color"},
                          {"id", "name", "description", "color"}},
                      state().Label);
    // App shows id and name, and compares name and id.
    define_versioned(m, {"App", {"name"}, {"id", "name"}, {"name", "id"}}, state().App);
    // AppVersion stores six text fields but its repr shows four, and equality uses only tag and
    // id.
    define_versioned(m, {"AppVersion", {"tag", "status", "app_type", "sdk_version", "python_version", "created_at"},
                          {"id", "tag", "status", "app_type"}, {"tag", "id"}},
                      state().AppVersion);
}

void define_entity_type(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    state().EntityType = rt::def_class(m, "EntityType", {}, docs::cls::EntityType, [&](rt::ClassBody& c) {
        // The function object of __init__ is kept in shared state through .function(), so it can
        // be reached outside the class body.
        state().entity_type_init =
            c.method("__init__",
                     {p("api", ref("_API")), p("id_", b.int_), p("class_name", b.str).as_str(),
                      rt::varkw("_kwargs").annot(ann::typing("Any"))},
                     [](const rt::Args& a) {
                         // The extra reply keywords in a[4] are not passed on.
                         records::fill_entity_type(a[0], a[1], a[2], a[3]);
                         return py::none();
                     })
                .function();
        c.class_method("_from_json", {p("api", ref("_API")), p("response_json", b.dict)},
                       [](const rt::Args& a) { return records::with_id(a[0], a[1], a[2]); })
            .returns(ref("EntityType"));
        c.method("__repr__", {}, [](const rt::Args& a) { return fixed_repr(a[0], "EntityType", {"id", "name"}); })
            .returns(b.str);
        c.method("__eq__", {p("other", b.object)}, [](const rt::Args& a) {
             return records::field_equality(a[0], a[1], state().EntityType, {"name", "id"});
         }).returns(b.bool_);
    });
}

}  // namespace brivet::tollan
