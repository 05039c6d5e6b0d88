// What the class statements of brivet.external.scia.object share: interned
// names, the annotation objects, parameter and enumeration declarations,
// the dictionaries objects write, and the chaining of constructors to their
// bases.
#pragma once

#include "brivet/fast_paths.hpp"
#include "brivet/runtime.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brivet::scia {

namespace rt = brivet::rt;
using namespace brivet::rt::literals;
namespace py = pybind11;

// ---------------------------------------------------------------- load-time objects

// The objects the class statements annotate with, taken once per load from
// the module's own imports; held for the process. The built-in types come
// from rt::builtins().
struct Shared {
    py::object Enum, ABC, abstractmethod;
    py::object Dict, Tuple, List, Union, Any, Optional, Sequence;
    py::object super;
    py::object one;  // the id of the settings of the whole model
    // The descriptors behind member.value and obj.object_id as the module
    // made them; where a type still has them, the stored value is read
    // directly (what they return).
    py::object enum_value;    // Enum.__dict__["value"]
    py::object object_id;     // SciaObject.__dict__["object_id"]
    py::object object_class;  // object.__dict__["__class__"]
};

// Records SciaObject.object_id once the class exists.
void set_object_id_descriptor(py::handle cls);

const Shared& shared();
void prepare_shared(rt::Module& m);

inline py::object text(const char* s) { return py::str(s); }

// ---------------------------------------------------------------- declarations

// A positional-or-keyword parameter. An annotation of `float` converts the
// argument to a float unless its default is None; one of `str` takes only an
// exact str or None.
rt::Param param(const char* name, py::handle annotation);
rt::Param param(const char* name, py::handle annotation, py::object default_value);
// The same, keyword-only.
rt::Param keyword(const char* name, py::handle annotation, py::object default_value);
// object_id: int and name: str, which most constructors begin with.
rt::Param id_param();
rt::Param name_param();

// A read-only property `name` that returns self.<attr>, its result
// annotated with `annotation`.
void reader(rt::ClassBody& c, const char* name, py::handle attr, py::handle annotation, const char* doc = nullptr);
// The same returning a new list of the items of self.<attr> on every read.
void list_reader(rt::ClassBody& c, const char* name, py::handle attr, py::handle annotation);
// The same returning self.<attr> when it is true, else `fallback` (held for
// the process).
void reader_or(rt::ClassBody& c, const char* name, py::handle attr, py::handle fallback, py::handle annotation);
// The property `plane`: the plane of the edge stored in self._edge.
void edge_plane_reader(rt::ClassBody& c, py::handle annotation);

// The constructor docstring that names the model factory's method(s).
std::string factory(const char* method, bool full_stop = false);
std::string factory(std::initializer_list<std::string_view> methods);
std::string factory_two_lines(const char* first, const char* second);

struct Member {
    const char* name;
    long value;
    const char* meaning = nullptr;  // listed in the enumeration's docstring when any member has one
};

// An Enum nested in the class being declared, with integer members in the
// given order; its docstring lists the members' meanings where given.
py::object enumeration(rt::ClassBody& c, const char* name, std::initializer_list<Member> members);

// Enumerations that several classes declare alike, each class its own.
enum class Along { Beam, PlaneEdge };
// Freedom: FREE, RIGID, FLEXIBLE, with the meanings of a support's freedoms.
py::object freedom_enum(rt::ClassBody& c);
// CDef: ABSOLUTE, RELATIVE; how positions along a beam or plane edge are given.
py::object cdef_enum(rt::ClassBody& c, Along along);
// Origin: FROM_START, FROM_END; where positions along it are measured from.
py::object origin_enum(rt::ClassBody& c, Along along);
// CSys: GLOBAL, LOCAL and Direction: X, Y, Z, without docstrings.
py::object csys_enum(rt::ClassBody& c);
py::object xyz_enum(rt::ClassBody& c, const char* name = "Direction");

// ---------------------------------------------------------------- objects

// member.value and obj.object_id, as the dictionaries write enumeration
// members and references, and obj.__class__.
py::object value_of(py::handle member);
py::object id_of(py::handle obj);
py::object class_of(py::handle obj);
// `value` kept for the life of the process (a constant the module made).
inline py::handle held(py::object value) { return value.release(); }
// A member of an enumeration the module made, kept as a constant for the
// life of the process.
inline py::handle constant(py::handle enumeration, py::handle name) { return held(rt::getattr(enumeration, name)); }
using rt::put;
// A new list of the items of an iterable, and of their object ids.
py::object list_of(py::handle items);
py::object ids_of(py::handle items);
// A new list of member.value for the members an iterable gives.
py::object values_of(py::handle members);

// ---------------------------------------------------------------- writers

// What a class writes through _serialize_properties (or, outside the
// SciaObject tree, _serialize), into `dict`.
using Writer = void (*)(py::handle self, py::handle dict);

// Declares _serialize_properties() -> dict writing through `writer`.
void properties(rt::ClassBody& c, Writer writer);
// Declares _serialize() of a class outside the SciaObject tree (the
// dictionary is its own, not wrapped under the class name).
void serializer(rt::ClassBody& c, Writer writer, py::handle annotation);
// The writer behind a function when it is one of the module's
// _serialize_properties; null otherwise.
Writer writer_of(py::handle function);

// ---------------------------------------------------------------- dictionaries

// How a dictionary entry is made from the attribute it reads.
enum class Out : std::uint8_t {
    Raw,    // the value itself
    Value,  // member.value: an enumeration member as its integer
    Id,     // obj.object_id: a reference to another model object
    Ids,    // [item.object_id for item in value]
    List,   // list(value)
    Edge,   // a plane edge: (plane id, number) for a pair, else the edge's object_id
};

// When the entry is written.
enum class When : std::uint8_t {
    Always,
    Set,   // the value is not None
    True,  // the value is true
};

struct Field {
    Field(py::handle key_, py::handle attr_ = {}, Out out_ = Out::Raw, When when_ = When::Always)
        : key(key_), attr(attr_), out(out_), when(when_) {}
    py::handle key;
    py::handle attr;  // null: the attribute named like the key
    Out out;
    When when;
};

// Adds the fields to `dict` in their order, each read from self when the
// call runs (so a public attribute reassigned later is written as it stands).
void write(py::handle self, py::handle dict, std::initializer_list<Field> fields);

// self.<name> = value for each pair, in order.
void store(py::handle self, std::initializer_list<std::pair<py::handle, py::handle>> items);

// self.<names[i]> = a[first + i] for parameters made from the table `names`
// in its order (so the load's check of the slot names confirms the slots).
template <std::size_t N>
void store_each(py::handle self, const rt::Args& a, std::size_t first, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) rt::setattr(self, rt::interned(names[i]), a[first + i]);
}
// Adds the attributes named in `names` to `dict` under their names, as they are.
template <std::size_t N>
void write_each(py::handle self, py::handle dict, const char* const (&names)[N], When when) {
    for (const char* name : names) write(self, dict, {{rt::interned(name), {}, Out::Raw, when}});
}

// ValueError whose message is `prefix`, the text form of `value` (as an
// f-string field shows it) and `suffix`.
[[noreturn]] void value_error(const char* prefix, py::handle value, const char* suffix = "");

// Union[Tuple[plane, int], "InternalEdge"]: how a plane edge is annotated.
py::object edge_annotation(py::handle plane);

// Plane edges, given as (plane, edge number) or as an internal edge.
// For a pair: ValueError unless 0 < number <= len(plane.corner_nodes). With
// `only_with_corners` a plane whose stored _corner_nodes is empty takes any
// number.
void check_edge(py::handle edge, bool only_with_corners = false);
// The plane of an edge: the pair's first element, else edge.plane.
py::object edge_plane(py::handle edge);
// How an edge is written: (plane id, number) for a pair, else edge.object_id.
py::object edge_reference(py::handle edge);
// ValueError when c_def equals `absolute` and a position is missing.
void check_positions(py::handle c_def, py::handle absolute, py::handle x1, py::handle x2);

// ---------------------------------------------------------------- stored attributes

// The attributes a constructor stores on a new instance of its class, in
// order (SciaObject's _object_id and _name first for a class of its tree).
// While the class is as the module made it, the constructor puts them
// straight where the instance keeps its attributes and the dictionaries read
// them from there (the runtime's fast paths): what ordinary assignments and
// reads give, without the attribute lookups. The class is checked on its
// first construction, on a probe instance; a subclass, a class changed since
// (a property, __setattr__ or __init__ of its own, a rebound base constructor)
// and runs with the fast paths off take the ordinary way.
class Stored {
public:
    // The most names a record reads directly (the interpreters keep at most
    // 30 attributes beside an instance).
    static constexpr std::size_t kMost = 30;

    Stored(std::vector<py::handle> names, bool object_tree);
    Stored(const Stored&) = delete;
    Stored& operator=(const Stored&) = delete;

    // Whether the constructor of `owner` may fill `self` directly: `self` is
    // of that exact class, which is unchanged (checked on the first call).
    bool ready(py::handle self, py::handle owner);
    // Stores new references (stolen on success) under the names, in order, on
    // a fresh instance; false, storing nothing, when it has attributes already.
    bool fill(py::handle self, PyObject* const* values) const {
        return rt::fast::fill_fresh(watch_, self.ptr(), names_.data(), values, static_cast<int>(names_.size()));
    }
    // Where `name` is among the names; -1 when it is not.
    int index(PyObject* name) const {
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name) return static_cast<int>(i);
        return -1;
    }
    // The first `count` attributes of `obj` (all of them by default), an
    // instance of the class while it is unchanged; false, with no error set,
    // when they cannot be read directly.
    bool read(PyObject* obj, py::object* out, int count = -1) const {
        if (count < 0) count = static_cast<int>(names_.size());
        return watch_.unchanged(Py_TYPE(obj)) && rt::fast::first_attributes(obj, names_.data(), count, out);
    }
    bool object_tree() const { return object_tree_; }
    std::size_t size() const { return names_.size(); }

    // The record of the exact class of `obj` once checked, else null.
    static const Stored* of(PyTypeObject* type);

private:
    void check(PyTypeObject* type);

    std::vector<PyObject*> names_;  // interned, held for the process
    bool object_tree_;
    bool checked_ = false;
    bool usable_ = false;
    rt::fast::ClassWatch watch_;
};

// ---------------------------------------------------------------- constructors

// The constructor of a base class that subclass constructors run through
// super().__init__(...).
struct BaseInit {
    py::handle cls;       // the class that defines it
    py::handle function;  // its __init__ as declared
    // The body, given the arguments as the slots of its __init__ (self first),
    // read through the slot names of that __init__.
    void (*run)(const py::handle* slots);
};

// Whether super(owner, type(self)).__init__ is base's own constructor.
bool base_is_next(py::handle self, py::handle owner, const BaseInit& base);
// The class whose body defined the running function (for super calls).
inline py::handle owner_of(const rt::Args& a) { return a.owner(); }

namespace detail {
template <std::size_t... I>
void init_base(py::handle self, py::handle owner, const BaseInit& base, const py::handle* args,
               std::index_sequence<I...>) {
    if (base_is_next(self, owner, base)) {
        const py::handle slots[] = {self, args[I]...};
        base.run(slots);
        return;
    }
    py::object parent = rt::call(shared().super, {owner, self});
    rt::call_method(parent, "__init__"_n, {args[I]...});
}
}  // namespace detail

// super(owner, self).__init__(*args): when the next class after `owner` in
// the object's method order is `base` with its own constructor in place,
// base.run is called directly; otherwise the method is looked up as super()
// does (app code may put a class of its own in between). The number of
// arguments is fixed where the call is written, so the slots are laid out
// without a loop.
template <std::size_t N>
void init_base(py::handle self, py::handle owner, const BaseInit& base, const py::handle (&args)[N]) {
    detail::init_base(self, owner, base, args, std::make_index_sequence<N>());
}

// Records the class, its constructor and the constructor's body once the
// class exists.
void set_base(BaseInit& base, py::handle cls, void (*run)(const py::handle* slots));

// Runs `run` with the bound arguments of a call as its slots.
void run_with_slots(void (*run)(const py::handle* slots), const rt::Args& a);
// The body of a base class's own __init__, declared with the parameters that
// the slot list `L` names: `run` with the bound arguments.
template <class L>
rt::Body base_body(void (*run)(const py::handle* slots)) {
    return [run](rt::Slots<L> a) {
        run_with_slots(run, a);
        return py::none();
    };
}

}  // namespace brivet::scia
