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

#include "brivet/compat.hpp"

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace brivet::rt {

namespace py = pybind11;

// The interned string of `text` (looked up by its content at every call; for
// a literal use "text"_n, made once per process).
py::handle interned(const char* text);

// A string literal as a template argument ("text"_n, keywords<"a", "b">).
template <std::size_t N>
struct Literal {
    char text[N];
    constexpr Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

// A tuple of interned keyword names for `call`, made once per process for
// the given list (defined after kwnames below).
template <Literal... Names>
py::handle keywords();

namespace literals {
// "name"_n: the interned Python string of a literal, made once per process.
template <Literal L>
py::handle operator""_n() {
    static PyObject* const text = interned(L.text).ptr();
    return text;
}
}  // namespace literals

// ---------------------------------------------------------------- parameters

enum class ParamKind : std::uint8_t { PositionalOrKeyword, VarPositional, KeywordOnly, VarKeyword };

// How the binder converts an argument before the body sees it.
enum class Convert : std::uint8_t {
    None,
    Float,      // the runtime's float conversion (__float__ / __index__), result is a float
    ExactStr,   // exactly str or None, else TypeError with the kit's fixed message
    ExactDict,  // exactly dict or None, likewise
    ExactList,  // exactly list or None, likewise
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
    // Declared `dict` / `list`: only an exact dict (list) or None passes.
    Param&& as_dict() && { convert = Convert::ExactDict; return std::move(*this); }
    Param&& as_list() && { convert = Convert::ExactList; return std::move(*this); }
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
    py::handle operator[](std::size_t i) const {
#ifdef BRIVET_CHECKED_ARGS
        if (i >= count_) slot_out_of_range(i);
#endif
        return slots_[i];
    }
    std::size_t size() const { return count_; }
    // Whether the caller passed the argument (as opposed to its default).
    bool given(std::size_t i) const {
#ifdef BRIVET_CHECKED_ARGS
        if (i >= count_) slot_out_of_range(i);
#endif
        return i < 64 ? ((given_mask_ >> i) & 1u) != 0 : given_beyond_mask(i);
    }
    // The class whose body defined the function (for super calls); None for
    // module functions.
    py::handle owner() const;
    py::handle function() const { return function_; }
    // Capture `i` of a function made with captures (see make_closure).
    py::handle capture(std::size_t i) const;
    // A global of the module that defined the function, looked up when the
    // call runs as a Python body would (then builtins; NameError if missing).
    py::object global(const char* name) const;

private:
    friend struct Binder;
    [[noreturn]] void slot_out_of_range(std::size_t i) const;
    bool given_beyond_mask(std::size_t i) const;
    PyObject* const* slots_ = nullptr;
    std::size_t count_ = 0;
    std::uint64_t given_mask_ = 0;
    PyObject* function_ = nullptr;
};

// The bound arguments of a body defined apart from its parameter list, read
// by the names of its slot list S (see BRIVET_SLOTS): a[S::radius]. Reading
// a slot of another list does not compile, and the definition checks, when
// the module loads, that S names its parameters in order.
template <class S>
class Slots {
public:
    using List = S;
    explicit Slots(const Args& args) : args_(args) {}
    py::handle operator[](typename S::Slot slot) const { return args_[slot]; }
    // Whether the caller passed the argument (as opposed to its default).
    bool given(typename S::Slot slot) const { return args_.given(slot); }
    // The receiver of a method (the slot list's `self`).
    py::handle self() const
        requires requires { S::self; }
    {
        return args_[S::self];
    }
    // For the runtime's helpers that take the whole call (super, global, make_closure).
    operator const Args&() const { return args_; }
    py::object global(const char* name) const { return args_.global(name); }
    py::handle function() const { return args_.function(); }

private:
    const Args& args_;
};

namespace detail {
template <class F>
struct SlotsOf {};  // the slot list a body's parameter names, if any
template <class R, class C, class S>
struct SlotsOf<R (C::*)(Slots<S>) const> {
    using type = S;
};
template <class R, class C, class S>
struct SlotsOf<R (C::*)(Slots<S>)> {
    using type = S;
};
template <class F, class = void>
struct LambdaSlots {};
template <class F>
struct LambdaSlots<F, std::void_t<decltype(&F::operator())>> : SlotsOf<decltype(&F::operator())> {};
}  // namespace detail

// A function body. Either it reads the bound arguments by position, right
// after its own parameter list (`[](const rt::Args& a) {...}`), or it is
// defined apart from the list and takes its slots by name
// (`py::object circle_init(rt::Slots<CircleInit> a)`), which the definition
// checks against its parameters when the module loads.
class Body {
public:
    Body() = default;
    Body(std::nullptr_t) {}
    // Reads positions.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Body> && std::is_invocable_r_v<py::object, F&, const Args&>)
    Body(F function) {
        // A function or a lambda without captures is called directly; anything
        // else through std::function.
        if constexpr (std::is_convertible_v<F, Plain>) plain_ = function;
        else call_ = std::move(function);
    }
    // Reads named slots: a function taking Slots<S>.
    template <class S>
    Body(py::object (*function)(Slots<S>)) : slot_names_(S::brivet_slot_names) {
        named_ = reinterpret_cast<void (*)()>(function);
        plain_named_ = [](void (*target)(), const Args& a) {
            return reinterpret_cast<py::object (*)(Slots<S>)>(target)(Slots<S>(a));
        };
    }
    // Reads named slots: a lambda taking Slots<S>.
    template <class F, class S = typename detail::LambdaSlots<std::decay_t<F>>::type>
        requires(!std::is_same_v<std::decay_t<F>, Body>)
    Body(F function) : slot_names_(S::brivet_slot_names) {
        if constexpr (std::is_convertible_v<F, py::object (*)(Slots<S>)>) {
            named_ = reinterpret_cast<void (*)()>(static_cast<py::object (*)(Slots<S>)>(function));
            plain_named_ = [](void (*target)(), const Args& a) {
                return reinterpret_cast<py::object (*)(Slots<S>)>(target)(Slots<S>(a));
            };
        } else {
            call_ = [function = std::move(function)](const Args& a) { return function(Slots<S>(a)); };
        }
    }

    py::object operator()(const Args& a) const {
        if (plain_) return plain_(a);
        if (plain_named_) return plain_named_(named_, a);
        return call_(a);
    }
    explicit operator bool() const { return plain_ || plain_named_ || call_; }
    // The slot names the body reads, as BRIVET_SLOTS wrote them; null when the
    // body is declared with its parameter list.
    const char* slot_names() const { return slot_names_; }

private:
    using Plain = py::object (*)(const Args&);
    Plain plain_ = nullptr;
    void (*named_)() = nullptr;  // a function of Slots<S>, called through plain_named_
    py::object (*plain_named_)(void (*)(), const Args&) = nullptr;
    std::function<py::object(const Args&)> call_;
    const char* slot_names_ = nullptr;
};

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
    // A branch of the body tried first, before any binding, on calls by
    // position only (`args` holds self first for methods): it returns the
    // call's result, or null with no error set to leave the call to the body.
    // It must run no Python code: no attribute access, conversion or
    // comparison of app objects, no release of an object app code may hold.
    // For the hottest small operations only, whose common case it covers.
    FunctionRef& first_try(PyObject* (*branch)(PyObject* const* args, Py_ssize_t nargs));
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
// Creates a native function without binding it anywhere. `captures` are the
// Python objects its body reads through Args::capture; the function owns them
// where the garbage collector sees them, as a Python closure's cells are.
py::object make_function(const Scope& scope, const char* name, Params params, Body body,
                         const char* doc = nullptr, std::vector<py::object> captures = {});
// A function made while `outer` runs (a decorator's wrapper, a callback):
// module and globals of `outer`, qualified name "<outer>.<locals>.<name>".
// A body made at run time keeps every Python object it needs in `captures`,
// never in the C++ lambda, so cycles through it can be collected.
py::object make_closure(const Args& outer, const char* name, Params params, Body body,
                        std::vector<py::object> captures, const char* doc = nullptr);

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
    // Returns the getter, so it can take a return annotation or be marked
    // abstract (which makes the property abstract, as abstractmethod under
    // property does).
    FunctionRef property(const char* name, Body getter, Body setter = nullptr, const char* doc = nullptr);
    // property whose setter takes the declared parameter `value` (its
    // annotation and conversion apply) and is annotated `-> None`.
    FunctionRef property(const char* name, Body getter, Param value, Body setter, const char* doc = nullptr);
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

// An enumeration with integer members, as `class <name>(<base>): ...` with one
// `<member> = <value>` line each, in order (a repeated value makes an alias of
// the earlier member). `base` is enum.Enum or a subclass, as the caller bound it.
struct EnumMember {
    const char* name;
    long value;
};
py::object def_enum(Scope& scope, const char* name, py::handle base, const char* doc,
                    std::initializer_list<EnumMember> members);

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
    // from <level dots><name> import a, b, ... (from_relative is level 1).
    void from_package(const char* name, std::initializer_list<const char*> names, int level);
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
    PyModuleDef_Slot slots[4] = {};
};

PyObject* init_module(ModuleSpec& spec);

// ---------------------------------------------------------------- errors

// Raises `type(message)`; never returns.
[[noreturn]] void raise(py::handle type, const std::string& message);
[[noreturn]] void raise(py::handle type, py::handle message);
// Raises the given exception instance (or class).
[[noreturn]] void raise(py::handle exception);
// Raises `type(message)` with __cause__ set to `cause`.
[[noreturn]] void raise_from(py::handle type, const std::string& message, py::handle cause);
[[noreturn]] void raise_from(py::handle type, py::handle message, py::handle cause);
// Turns the pending Python error into a C++ exception (SystemError when, by
// a fault of the caller, none is pending).
[[noreturn]] void throw_current();
// Inside a catch block: sets the Python error for the exception being
// handled. Every C entry point of the kit (vectorcall, type slots, getters,
// module exec) ends its catch-all with this one translation.
void translate_exception() noexcept;

// The kit's catch-all: `try { ... } BRIVET_CATCH_ALL { ... }`. When the
// interpreter ends a thread (a daemon thread at exit) it unwinds the thread's
// stack through the kit's frames; that unwind must pass every catch-all (no
// cleanup runs Python code for it: the thread no longer holds the GIL), or
// the C++ runtime aborts the process.
#if defined(__GLIBCXX__)
#define BRIVET_CATCH_ALL     \
    catch (abi::__forced_unwind&) { \
        throw;               \
    }                        \
    catch (...)
#else
#define BRIVET_CATCH_ALL catch (...)
#endif

// After a C call that failed: clears the pending error when it is an instance
// of one of `expected`, and throws it otherwise.
void clear_expected(std::initializer_list<py::handle> expected);
// Runs `body`; when it raises an instance of one of `expected`, the error is
// cleared and the result is false (as `with contextlib.suppress(...)`); any
// other error passes on.
bool suppress(std::initializer_list<py::handle> expected, const std::function<void()>& body);

// While it lives, the pending Python error (if any) is kept aside; it is put
// back when it ends (a cleanup that runs while an error is being reported).
class ErrorKept {
public:
    ErrorKept();
    ~ErrorKept();
    ErrorKept(const ErrorKept&) = delete;
    ErrorKept& operator=(const ErrorKept&) = delete;

private:
    PyObject* error_;
};

// Runs `cleanup` when the scope ends, by return or by exception, unless
// dismissed first.
template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F cleanup) : cleanup_(std::move(cleanup)) {}
    ~ScopeExit() {
        if (armed_) cleanup_();
    }
    void dismiss() { armed_ = false; }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F cleanup_;
    bool armed_ = true;
};

// A body that raises NotImplementedError (an abstract method's).
py::object not_implemented(const Args& a);

// Adds a traceback entry "<function>" at `file`:`line` to the pending error,
// as a frame of Python code would (a failed module load points at the
// statement that failed).
void add_traceback_entry(const char* function, const char* file, int line);

// One level of a native recursion (a serialiser walking nested groups, an
// evaluator walking nested operands): enters the interpreter's recursion
// check and also refuses, with RecursionError "maximum recursion depth
// exceeded<where>", before the C stack of the running thread runs out,
// whatever sys.setrecursionlimit allows. `where` reads " while ...".
class RecursionGuard {
public:
    explicit RecursionGuard(const char* where);
    ~RecursionGuard();
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;

private:
    void* thread_;  // the running thread's level count, for the runtime
};
// One native level for C entry points (see RecursionGuard): false with
// RecursionError set when there is no room for it.
bool enter_native_level(const char* where) noexcept;
// Leaves a level entered with enter_native_level.
void leave_native_level() noexcept;

// ---------------------------------------------------------------- objects
// Thin checked forms of the C API: each throws the pending Python error.

// These four are inline: every module calls them in its hot paths.
// A new reference (null: throw the pending error).
inline py::object steal(PyObject* o) {
    if (!o) throw_current();
    return py::reinterpret_steal<py::object>(o);
}
// A borrowed reference made owned (null: throw the pending error).
inline py::object borrow(PyObject* o) {
    if (!o) throw_current();
    return py::reinterpret_borrow<py::object>(o);
}
// A type (a built-in one such as &PyFloat_Type included) as an owned object.
inline py::object borrow(PyTypeObject* type) { return borrow(reinterpret_cast<PyObject*>(type)); }
// item in container (its errors passed on).
bool contains(py::handle container, py::handle item);
// list.append(value), without a method lookup for an exact list.
void append(py::handle list, py::handle value);
// globals[name], then builtins; NameError "name '...' is not defined".
py::object global(py::handle globals, py::handle name);
py::object global(py::handle globals, const char* name);
// A global of the module being defined or run (each module links its own
// copy of the runtime), looked up when called as a Python body would.
py::object global(py::handle name);
// obj.name (AttributeError when missing).
inline py::object getattr(py::handle obj, py::handle name) { return steal(PyObject_GetAttr(obj.ptr(), name.ptr())); }
inline py::object getattr(py::handle obj, const char* name) { return rt::getattr(obj, interned(name)); }
// obj.name = value.
inline void setattr(py::handle obj, py::handle name, py::handle value) {
    if (PyObject_SetAttr(obj.ptr(), name.ptr(), value.ptr()) < 0) throw_current();
}
inline void setattr(py::handle obj, const char* name, py::handle value) { rt::setattr(obj, interned(name), value); }
// A new tuple of interned keyword names for `call`, kept for the life of the
// process (the runtime's own; modules use keywords<"a", "b">()).
py::handle kwnames(std::initializer_list<const char*> names);
template <Literal... Names>
py::handle keywords() {
    static PyObject* const names = kwnames({Names.text...}).ptr();
    return names;
}
// callable(*positional, **dict(zip(names, keywords))) through vectorcall.
py::object call(py::handle callable, std::initializer_list<py::handle> positional = {}, py::handle names = {},
                std::initializer_list<py::handle> keywords = {});
// obj.name(*positional, **keywords).
py::object call_method(py::handle obj, py::handle name, std::initializer_list<py::handle> positional = {},
                       py::handle names = {}, std::initializer_list<py::handle> keywords = {});
inline py::object call_method(py::handle obj, const char* name, std::initializer_list<py::handle> positional = {}) {
    return call_method(obj, interned(name), positional);
}
// generic[args...]: generic[a] for one argument, generic[(a, b, ...)] for more
// (e.g. subscript(Union, {a, b}) for Union[a, b] in annotations).
py::object subscript(py::handle generic, std::initializer_list<py::handle> args);
// mapping[key], raising what the mapping raises (KeyError for a missing key).
py::object item(py::handle mapping, py::handle key);
inline py::object item(py::handle mapping, const char* key) { return item(mapping, interned(key)); }
// A new dict of the given items in order, the keys interned ({"a": x, "b": y}).
py::dict dict_of(std::initializer_list<std::pair<const char*, py::handle>> items);
// For an exact dict: dict.get(key, fallback).
py::object dict_get(py::handle dict, py::handle key, py::handle fallback);
inline py::object dict_get(py::handle dict, const char* key, py::handle fallback) {
    return dict_get(dict, interned(key), fallback);
}
// bool(value), len(value), a == b, a < b ... with their errors passed on
// (compare is the operator itself: identical objects are compared too).
bool truthy(py::handle value);
// isinstance(obj, cls), with the errors of __instancecheck__ passed on.
bool is_instance(py::handle obj, py::handle cls);
// The function a method read from `self` calls (borrowed) when it is a method
// bound to `self`; null for anything else (a value of the instance's own, a
// method bound elsewhere, a callable of another kind).
inline PyObject* bound_function(py::handle method, py::handle self) {
    PyObject* m = method.ptr();
    return PyMethod_Check(m) && PyMethod_GET_SELF(m) == self.ptr() ? PyMethod_GET_FUNCTION(m) : nullptr;
}
Py_ssize_t length(py::handle value);
bool compare(py::handle a, py::handle b, int op);
inline bool equal(py::handle a, py::handle b) { return compare(a, b, Py_EQ); }
// dict[key] = value on a dict the code made (PyDict_SetItem: a subclass's
// __setitem__ is not called); a text key is interned.
inline void put(py::handle dict, py::handle key, py::handle value) {
    if (PyDict_SetItem(dict.ptr(), key.ptr(), value.ptr()) < 0) throw_current();
}
inline void put(py::handle dict, const char* key, py::handle value) { put(dict, interned(key), value); }
// Whether `value` is a str equal to the ASCII `text` (runs no Python code).
inline bool is_text(py::handle value, const char* text) {
    return PyUnicode_Check(value.ptr()) && PyUnicode_CompareWithASCIIString(value.ptr(), text) == 0;
}
// str(value), repr(value) and format(value, spec) as Python text (never
// through UTF-8, so text with lone surrogates passes through unchanged).
py::str str(py::handle value);
py::str repr(py::handle value);
py::str format(py::handle value, const char* spec = "");
// type(value).__name__.
py::str type_name(py::handle value);
// Python text from a format of PyUnicode_FromFormat: %U a str object, %S its
// str(), %R its repr(), %s UTF-8 C text, %d / %zd numbers. Texts built from
// values of app code or the platform go through here or the helpers above,
// never through std::string.
py::str format_text(const char* format, ...);
// next(iterator) into `item`; false when it is exhausted. TypeError "'...'
// object is not an iterator" for anything else (as the builtin next()).
bool next(py::handle iterator, py::object& item);

// The built-in types as objects, for annotations, bases and checks (taken
// from the interpreter's builtins when first asked for, which runs no Python
// code; kept for the life of the process).
struct Builtins {
    py::object object, type, bool_, int_, float_, str, bytes, list, tuple, dict, set;
};
const Builtins& builtins();

// ---------------------------------------------------------------- checks

// The kit's refusal of an argument's type: TypeError "Argument '%.200s' has
// incorrect type (expected %.200s, got %.200s)".
[[noreturn]] void refuse_type(const char* arg_name, const char* expected, py::handle value);
// Refused unless the value is None or exactly of `expected` (a subclass is refused).
void check_exact(py::handle value, py::handle expected, const char* arg_name);
void check_str(py::handle value, const char* arg_name);
// An id written into a request path or a key: exactly an int (bool, None,
// text refused), so no text can change what it addresses. Returns its digits.
py::str check_id(py::handle value, const char* arg_name);
// The runtime's float conversion: floats, __float__, __index__; text and None
// raise TypeError.
double to_double(py::handle value);
// len(value) when it exceeds `limit`, else 0: the test behind the kit's "too
// many characters" messages (None and other values without a length raise
// the runtime's TypeError).
Py_ssize_t length_beyond(py::handle value, Py_ssize_t limit);
py::float_ to_float(py::handle value);

// While it lives, the collector does not run by itself (it ran on allocation
// counts otherwise): for bulk building of many short-lived containers, such as
// a payload of thousands of dicts. Restores the previous state when it ends.
class GcPause {
public:
    GcPause() : was_enabled_(compat::gc_disable()) {}
    ~GcPause() {
        if (was_enabled_) compat::gc_enable();
    }
    GcPause(const GcPause&) = delete;
    GcPause& operator=(const GcPause&) = delete;

private:
    bool was_enabled_;
};

// ---------------------------------------------------------------- modules

// warnings.warn(message, category, stacklevel) through the warnings module.
void warn(const std::string& message, py::handle category = py::handle(), int stacklevel = 1);
void warn(py::handle message, py::handle category = py::handle(), int stacklevel = 1);
// from <name> import a, b, ... with `level` leading dots, resolved against
// `globals` (a module's dict) like an import statement in that module.
std::vector<py::object> import_from(py::handle globals, const char* name, std::initializer_list<const char*> names,
                                    int level = 0);

// logging.getLogger(name).
py::object get_logger(const char* name);

// Runs `body` inside warnings.catch_warnings() with every warning ignored (for
// imports whose warnings must not reach the app); the filters in force before
// are restored afterwards, also when `body` raises.
void with_warnings_ignored(const std::function<void()>& body);

// import <name>: the module object (the leaf module for a dotted name).
py::object import(const char* name);

// A regular-expression pattern object made by the given `re` module (the
// caller's own binding of it, looked up when called): re's pattern
// constructor applied to `pattern`, and to `flags` when given.
py::object regex_pattern(py::handle re_module, py::handle pattern, py::handle flags = py::handle());

// ---------------------------------------------------------------- statements

// a, b, ... = value for `n` names: the items, with the interpreter's errors
// (TypeError for a non-iterable, ValueError for too few or too many items).
std::vector<py::object> unpack(py::handle value, std::size_t n);
// super() in a method body: super(<defining class>, self).
py::object super(const Args& a);
// for item in iterable: body(item), with the errors of iterating passed on.
void for_each(py::handle iterable, const std::function<void(py::handle)>& body);
// with manager as entered: body(entered). An error of the body goes to
// __exit__ (which may suppress it); __exit__(None, None, None) otherwise.
void with(py::handle manager, const std::function<void(py::handle)>& body);
// `with manager as entered: variable = body(entered)` followed by a read of
// `variable`: when __exit__ suppresses an error of the body the variable was
// never assigned, and the read raises the interpreter's UnboundLocalError.
py::object with_assigned(py::handle manager, const char* variable,
                         const std::function<py::object(py::handle)>& body);
// Sets `logger.disabled` to True for the guard's life and then puts back
// the value it had, also when an error leaves the scope (try/finally).
class SilencedLogger {
public:
    explicit SilencedLogger(py::object logger);
    ~SilencedLogger();
    SilencedLogger(const SilencedLogger&) = delete;
    SilencedLogger& operator=(const SilencedLogger&) = delete;

private:
    py::object logger_;
    py::object previous_;
};

}  // namespace brivet::rt

// Named slots of a body defined apart from its parameter list:
//     BRIVET_SLOTS(CircleInit, self, radius, centre);
// makes `struct CircleInit` whose constants index the bound arguments
// (a[CircleInit::radius]) of a body that takes rt::Slots<CircleInit>; the
// definition checks the names against its parameters at load. Names that are
// C++ keywords take a trailing underscore (default_), which the check drops.
#define BRIVET_SLOTS(Name, ...)                                                             \
    struct Name {                                                                          \
        enum Slot : std::size_t { __VA_ARGS__ };                                           \
        static constexpr const char* brivet_slot_names = #__VA_ARGS__;                     \
    }

namespace brivet::rt {
// The slots of a body whose only parameter is `self` (getters and the like).
BRIVET_SLOTS(SelfOnly, self);
using Self = Slots<SelfOnly>;
}  // namespace brivet::rt

// The entry point of an extension module: PyInit_<short_name>.
#define BRIVET_MODULE(short_name, full_name, body)                                         \
    PyMODINIT_FUNC PyInit_##short_name() {                                                 \
        static ::brivet::rt::ModuleSpec spec{{}, #short_name, full_name, body};             \
        return ::brivet::rt::init_module(spec);                                            \
    }
