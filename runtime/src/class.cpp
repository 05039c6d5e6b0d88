// Classes made the way a class statement makes them.
#include "internal.hpp"

namespace brivet::rt {

// Goes through the mapping protocol rather than dictionary calls, because a class body's namespace
// comes from the metaclass's __prepare__ and can be any mapping; an error raised by that mapping
// is rethrown as the current Python error.
void Scope::set(const char* name, py::handle value) {
    if (PyObject_SetItem(ns_.ptr(), interned(name).ptr(), value.ptr()) < 0) throw_current();
}

// PyObject_GetItem returns a new reference, which is stolen into the result; a missing name
// surfaces as whatever error the mapping raises, rethrown.
py::object Scope::get(const char* name) const {
    PyObject* value = PyObject_GetItem(ns_.ptr(), interned(name).ptr());
    if (!value) throw_current();
    return py::reinterpret_steal<py::object>(value);
}

// Prepends a parameter named self and defines the result as a plain function of the body, so the
// class's own descriptor lookup binds it.
FunctionRef ClassBody::method(const char* name, Params params, Body body) {
    params.insert(params.begin(), arg("self"));
    return def_function(*this, name, std::move(params), std::move(body));
}

FunctionRef ClassBody::static_method(const char* name, Params params, Body body) {
    // The function keeps the caller's parameters unchanged; only the staticmethod wrapper goes
    // into the namespace, while the returned reference names the bare function.
    py::object function = make_function(*this, name, std::move(params), std::move(body));
    adopt(function);
    set(name, cached_import_attr("builtins", "staticmethod")(function));
    return FunctionRef(*this, name, function);
}

FunctionRef ClassBody::class_method(const char* name, Params params, Body body) {
    // Prepends cls, and the classmethod wrapper passes the class there.
    params.insert(params.begin(), arg("cls"));
    py::object function = make_function(*this, name, std::move(params), std::move(body));
    adopt(function);
    set(name, cached_import_attr("builtins", "classmethod")(function));
    return FunctionRef(*this, name, function);
}

FunctionRef ClassBody::property(const char* name, Body getter, Body setter, const char* doc) {
    // Getter and setter are both made under the property's name, and only the getter carries the
    // docstring.
    py::object fget = make_function(*this, name, {arg("self")}, std::move(getter), doc);
    adopt(fget);
    // Without a setter the property gets None as fset, which makes it read-only.
    py::object fset = py::none();
    if (setter) {
        fset = make_function(*this, name, {arg("self"), arg("value")}, std::move(setter));
        adopt(fset);
    }
    set(name, cached_import_attr("builtins", "property")(fget, fset));
    return FunctionRef(*this, name, fget);
}

FunctionRef ClassBody::property(const char* name, Body getter, Param value, Body setter, const char* doc) {
    py::object fget = make_function(*this, name, {arg("self")}, std::move(getter), doc);
    adopt(fget);
    py::object fset = make_function(*this, name, {arg("self"), std::move(value)}, std::move(setter));
    // Gives the setter a return annotation of None, which introspection then reports as its return
    // annotation.
    fset.attr("__annotations__")["return"] = py::none();
    adopt(fset);
    set(name, cached_import_attr("builtins", "property")(fget, fset));
    return FunctionRef(*this, name, fget);
}

py::object def_class(Scope& scope, const char* name, std::initializer_list<py::handle> bases,
                     const std::function<void(ClassBody&)>& body, ClassOptions options) {
    py::tuple original_bases(bases.size());
    std::size_t i = 0;
    for (py::handle base : bases) original_bases[i++] = base;

    // types.resolve_bases applies __mro_entries__ and hands back the very tuple it was given when
    // no base changed, which the identity test further down relies on.
    py::object resolved = cached_import_attr("types", "resolve_bases")(original_bases);
    // prepare_class picks the metaclass, calls its __prepare__ for the namespace, and returns the
    // keywords with any metaclass entry removed.
    py::tuple prepared = cached_import_attr("types", "prepare_class")(name, resolved, options.keywords);
    py::object metaclass = prepared[0];
    py::object ns = prepared[1];
    py::dict keywords = prepared[2];

    std::string qualname = scope.qualname(name);
    // The prefix makes members' qualified names read as Outer.member, for example Point.norm for a
    // method norm of class Point.
    ClassBody class_body(scope.module_name(), scope.globals(), ns, qualname + ".");
    // These are set before the body runs, so the body can read or replace them.
    class_body.set("__module__", scope.module_name());
    class_body.set("__qualname__", py::str(qualname));
    if (options.doc) class_body.set("__doc__", py::str(options.doc));
    body(class_body);
    // __orig_bases__ is recorded only when some base was replaced through __mro_entries__.
    if (!resolved.is(original_bases)) class_body.set("__orig_bases__", original_bases);

    // The metaclass gets the remaining keywords; creating the class can run code such as
    // __init_subclass__, so it may throw.
    py::object cls = metaclass(name, resolved, ns, **keywords);
    // Owners can only be set once the class object exists, so every function adopted while the
    // body ran is given it here.
    for (const py::object& function : class_body.adopted()) set_owner(function, cls);
    // The name is bound in the enclosing scope only after the class is built, so a failure
    // anywhere above leaves that scope untouched.
    scope.set(name, cls);
    return cls;
}

py::object def_class(Scope& scope, const char* name, std::initializer_list<py::handle> bases, const char* doc,
                     const std::function<void(ClassBody&)>& body) {
    ClassOptions options;
    options.doc = doc;
    return def_class(scope, name, bases, body, std::move(options));
}

py::object def_enum(Scope& scope, const char* name, py::handle base, const char* doc,
                    std::initializer_list<EnumMember> members) {
    return def_class(scope, name, {base}, doc, [&](ClassBody& c) {
        // Each member becomes a plain int attribute of the body; the base's metaclass decides what
        // those attributes turn into.
        for (const EnumMember& member : members) c.attr(member.name, py::int_(member.value));
    });
}

}  // namespace brivet::rt
