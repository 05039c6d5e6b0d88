// The kit's native runtime: Python semantics for modules written in C++.
//
// Every extension module of the kit is written against this header only:
//   * BRIVET_MODULE declares the module entry point with the load guards;
//   * def_function / def_class declare functions and classes in a Scope
//     (a module namespace or a class body) in source order;
//   * the helpers at the end give the fixed argument checks, error raising,
//     warnings and loggers.
// Functions are one native type (NativeFunction) that behaves like a Python
// function: descriptor binding, vectorcall, signature, defaults, annotations.
#pragma once

// pybind11/cast.h gives the object layer (objects, calls, casts) without the
// class-binding machinery of pybind11.h, whose inline code every translation
// unit would otherwise compile again.
#include <pybind11/cast.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace brivet::rt {

namespace py = pybind11;

// ---------------------------------------------------------------- parameters

enum class ParamKind : std::uint8_t { PositionalOrKeyword, VarPositional, KeywordOnly, VarKeyword };

// How the binder converts an argument before the body sees it.
enum class Convert : std::uint8_t {
    None,
    Float,      // the runtime's float conversion (__float__ / __index__), result is a float
    ExactStr,   // exactly str or None, else TypeError with the kit's fixed message
};

struct Param {
    std::string name;
    ParamKind kind = ParamKind::PositionalOrKeyword;
    py::object default_value;  // null: required
    py::object annotation;     // null: not annotated
    Convert convert = Convert::None;

    Param&& annot(py::object value) && { annotation = std::move(value); return std::move(*this); }
    Param&& annot(const char* text) && { annotation = py::str(text); return std::move(*this); }
    // Declared `float`: converted when a value is given; a default stays as it is.
    Param&& as_float() && { convert = Convert::Float; return std::move(*this); }
    // Declared `str`: only an exact str or None passes.
    Param&& as_str() && { convert = Convert::ExactStr; return std::move(*this); }
};

Param arg(std::string name);
Param arg(std::string name, py::object default_value);
Param kwonly(std::string name);
Param kwonly(std::string name, py::object default_value);
Param varargs(std::string name);
Param varkw(std::string name);

using Params = std::vector<Param>;

// ------------------------------------------------------------ call arguments

// The bound arguments of one call, one slot per declared parameter in order.
// Slots hold borrowed references that live for the duration of the call;
// `*args` is a tuple and `**kwargs` a dict.
class Args {
public:
    py::handle operator[](std::size_t i) const { return slots_[i]; }
    std::size_t size() const { return count_; }
    // Whether the caller passed the argument (as opposed to its default).
    bool given(std::size_t i) const { return (given_mask_ >> i) & 1u; }
    // The class whose body defined the function (for super calls); None for
    // module functions.
    py::handle owner() const;
    py::handle function() const { return function_; }

private:
    friend struct Binder;
    PyObject* const* slots_ = nullptr;
    std::size_t count_ = 0;
    std::uint64_t given_mask_ = 0;
    PyObject* function_ = nullptr;
};

using Body = std::function<py::object(const Args&)>;

// ---------------------------------------------------------------- scopes

// A namespace that definitions go into: a module's dict or a class body's
// namespace (which may be any mapping a metaclass's __prepare__ returned).
class Scope {
public:
    Scope(py::object module_name, py::object globals, py::object ns, std::string qualprefix)
        : module_name_(std::move(module_name)), globals_(std::move(globals)),
          ns_(std::move(ns)), qualprefix_(std::move(qualprefix)) {}
    virtual ~Scope() = default;

    void set(const char* name, py::handle value);
    py::object get(const char* name) const;
    // Binds `alias` to the object bound under `name` (the same object).
    void alias(const char* alias, const char* name) { set(alias, get(name)); }

    const py::object& module_name() const { return module_name_; }
    const py::object& globals() const { return globals_; }
    const py::object& ns() const { return ns_; }
    std::string qualname(std::string_view name) const { return qualprefix_ + std::string(name); }

    // Functions defined in a class body learn their class once it exists.
    virtual void adopt(py::handle /*function*/) {}

private:
    py::object module_name_;
    py::object globals_;
    py::object ns_;
    std::string qualprefix_;
};

// ---------------------------------------------------------------- functions

// A native function under construction or already bound; setters return the
// reference so declarations read as one chain.
class FunctionRef {
public:
    FunctionRef(Scope& scope, std::string name, py::object function)
        : scope_(&scope), name_(std::move(name)), function_(std::move(function)) {}
    FunctionRef& doc(const char* text);
    FunctionRef& returns(py::object annotation);
    FunctionRef& returns(const char* text) { return returns(py::str(text)); }
    // Marks it abstract the standard way (__isabstractmethod__ = True).
    FunctionRef& abstract();
    // Rebinds the name to decorator(current object); apply innermost first.
    FunctionRef& decorate(py::handle decorator);
    // The native function itself (not what decorators made of it).
    const py::object& function() const { return function_; }
    // What is bound in the scope now.
    py::object bound() const { return scope_->get(name_.c_str()); }

private:
    Scope* scope_;
    std::string name_;
    py::object function_;
};

// Creates a native function and binds it in the scope under `name`.
FunctionRef def_function(Scope& scope, const char* name, Params params, Body body);
// Creates a native function without binding it anywhere.
py::object make_function(const Scope& scope, const char* name, Params params, Body body,
                         const char* doc = nullptr);

// ---------------------------------------------------------------- classes

class ClassBody : public Scope {
public:
    using Scope::Scope;
    // Instance method: `self` is prepended to the parameters.
    FunctionRef method(const char* name, Params params, Body body);
    // staticmethod / classmethod (`cls` is prepended).
    FunctionRef static_method(const char* name, Params params, Body body);
    FunctionRef class_method(const char* name, Params params, Body body);
    // property with a native getter (and optional setter taking `value`).
    void property(const char* name, Body getter, Body setter = nullptr, const char* doc = nullptr);
    void attr(const char* name, py::handle value) { set(name, value); }

    void adopt(py::handle function) override { adopted_.emplace_back(py::reinterpret_borrow<py::object>(function)); }
    const std::vector<py::object>& adopted() const { return adopted_; }

private:
    std::vector<py::object> adopted_;
};

struct ClassOptions {
    const char* doc = nullptr;
    py::dict keywords;  // class keywords such as metaclass=...
};

// Makes a class the way a class statement does: resolves the bases, picks the
// most derived metaclass, fills its __prepare__ namespace (__module__,
// __qualname__, __doc__, then the body) and calls the metaclass. Binds the
// class in the scope and returns it.
py::object def_class(Scope& scope, const char* name, std::initializer_list<py::handle> bases,
                     const std::function<void(ClassBody&)>& body, ClassOptions options = {});
py::object def_class(Scope& scope, const char* name, std::initializer_list<py::handle> bases,
                     const char* doc, const std::function<void(ClassBody&)>& body);

// ---------------------------------------------------------------- modules

class Module : public Scope {
public:
    explicit Module(py::object module);
    const py::object& object() const { return module_; }

    // import <name>; bound under the last component unless `as` is given.
    py::object import(const char* name, const char* as = nullptr);
    // from <name> import a, b, ... (absolute).
    void from_import(const char* name, std::initializer_list<const char*> names);
    // from .<name> import a, b, ... relative to the module's package.
    void from_relative(const char* name, std::initializer_list<const char*> names);
    // __all__ as a list of the given names.
    void all(std::initializer_list<const char*> names);

private:
    py::object module_;
};

using ModuleBody = void (*)(Module&);

struct ModuleSpec {
    PyModuleDef def;
    const char* short_name;
    const char* full_name;
    ModuleBody body;
    PyObject* loaded = nullptr;  // the module object once its body ran
    PyModuleDef_Slot slots[3] = {};
};

PyObject* init_module(ModuleSpec& spec);

// ---------------------------------------------------------------- helpers

// Raises `type(message)`; never returns.
[[noreturn]] void raise(py::handle type, const std::string& message);
// Raises the given exception instance (or class).
[[noreturn]] void raise(py::handle exception);
// Raises `type(message)` with __cause__ set to `cause`.
[[noreturn]] void raise_from(py::handle type, const std::string& message, py::handle cause);
// Turns a pending Python error into a C++ exception.
[[noreturn]] void throw_current();

// "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)" unless
// the value is None or exactly of `expected` (a subclass is refused).
void check_exact(py::handle value, py::handle expected, const char* arg_name);
void check_str(py::handle value, const char* arg_name);
// The runtime's float conversion: floats, __float__, __index__; text and None
// raise TypeError.
double to_double(py::handle value);
py::float_ to_float(py::handle value);

// warnings.warn(message, category, stacklevel) through the warnings module.
void warn(const std::string& message, py::handle category = py::handle(), int stacklevel = 1);
// from <name> import a, b, ... with `level` leading dots, resolved against
// `globals` (a module's dict) like an import statement in that module.
std::vector<py::object> import_from(py::handle globals, const char* name, std::initializer_list<const char*> names,
                                    int level = 0);

// logging.getLogger(name).
py::object get_logger(const char* name);

// import <name>: the module object (the leaf module for a dotted name).
py::object import(const char* name);

// Interned string, made once per process for the given literal.
py::handle interned(const char* text);

}  // namespace brivet::rt

// The entry point of an extension module: PyInit_<short_name>.
#define BRIVET_MODULE(short_name, full_name, body)                                         \
    PyMODINIT_FUNC PyInit_##short_name() {                                                 \
        static ::brivet::rt::ModuleSpec spec{{}, #short_name, full_name, body};             \
        return ::brivet::rt::init_module(spec);                                            \
    }
