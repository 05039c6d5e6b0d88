#include "support.hpp"

#include "core/text.hpp"

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brivet::scia {

namespace {

Shared* current = nullptr;

// A name of the builtins module; NameError where it is missing.
py::object builtin(const char* name) { return rt::global(rt::getattr(rt::import("builtins"), "__dict__"), name); }

}  // namespace

const Shared& shared() { return *current; }

void prepare_shared(rt::Module& m) {
    // Kept for the life of the process, like the module that uses them; a
    // load that runs again (after a failed one) makes a new set.
    auto* s = new Shared;
    s->super = builtin("super");
    s->one = py::int_(1);
    s->Enum = m.get("Enum");
    s->ABC = m.get("ABC");
    s->abstractmethod = m.get("abstractmethod");
    s->Dict = m.get("Dict");
    s->Tuple = m.get("Tuple");
    s->List = m.get("List");
    s->Union = m.get("Union");
    s->Any = m.get("Any");
    s->Optional = m.get("Optional");
    s->Sequence = m.get("Sequence");
    s->enum_value = rt::item(rt::getattr(s->Enum, "__dict__"), "value");
    s->object_class = rt::item(rt::getattr(rt::builtins().object, "__dict__"), "__class__");
    current = s;
}

void set_object_id_descriptor(py::handle cls) {
    current->object_id = rt::item(rt::getattr(cls, "__dict__"), "object_id");
}

namespace {

// Whether `name` on objects of `type` is the descriptor `expected`: found on
// the type and not bypassed by a __getattribute__ of its own. A data
// descriptor takes precedence over the instance dictionary, so the instance
// cannot change what it returns.
bool resolves_to(PyTypeObject* type, py::handle name, py::handle expected) {
    PyObject* found = nullptr;
    return type->tp_getattro == PyObject_GenericGetAttr && rt::fast::class_member(type, name.ptr(), found) &&
           found == expected.ptr();
}

}  // namespace

py::object value_of(py::handle member) {
    if (resolves_to(Py_TYPE(member.ptr()), "value"_n, shared().enum_value)) return rt::getattr(member, "_value_"_n);
    return rt::getattr(member, "value"_n);
}

py::object class_of(py::handle obj) {
    // Where object.__class__ is in place, it returns the object's type.
    if (resolves_to(Py_TYPE(obj.ptr()), "__class__"_n, shared().object_class))
        return rt::borrow(reinterpret_cast<PyObject*>(Py_TYPE(obj.ptr())));
    return rt::getattr(obj, "__class__"_n);
}

namespace {

// obj.object_id when it can be read directly (the stored _object_id of an
// unchanged class of the module): true, without running any code.
bool direct_id(py::handle obj, py::object& out) {
    const Stored* stored = Stored::of(Py_TYPE(obj.ptr()));
    return stored && stored->object_tree() && stored->read(obj.ptr(), &out, 1);
}

}  // namespace

py::object id_of(py::handle obj) {
    py::object value;
    if (direct_id(obj, value)) return value;
    // Where SciaObject.object_id is in place, it returns self._object_id.
    if (resolves_to(Py_TYPE(obj.ptr()), "object_id"_n, shared().object_id)) return rt::getattr(obj, "_object_id"_n);
    return rt::getattr(obj, "object_id"_n);
}

namespace {

rt::Param typed(rt::Param p, py::handle annotation) {
    const rt::Builtins& b = rt::builtins();
    p.annotation = py::reinterpret_borrow<py::object>(annotation);
    if (annotation.is(b.float_)) p.convert = rt::Convert::Float;
    else if (annotation.is(b.str)) p.convert = rt::Convert::ExactStr;
    return p;
}

}  // namespace

rt::Param param(const char* name, py::handle annotation) { return typed(rt::arg(name), annotation); }
rt::Param param(const char* name, py::handle annotation, py::object default_value) {
    return typed(rt::arg(name, std::move(default_value)), annotation);
}
rt::Param keyword(const char* name, py::handle annotation, py::object default_value) {
    return typed(rt::kwonly(name, std::move(default_value)), annotation);
}
rt::Param id_param() { return param("object_id", rt::builtins().int_); }
rt::Param name_param() { return param("name", rt::builtins().str); }

void reader(rt::ClassBody& c, const char* name, py::handle attr, py::handle annotation, const char* doc) {
    // attr is an interned name that lives as long as the process.
    c.property(name,
               [attr](rt::Self a) { return rt::getattr(a.self(), attr); },
               nullptr, doc)
        .returns(rt::borrow(annotation.ptr()));
}

void list_reader(rt::ClassBody& c, const char* name, py::handle attr, py::handle annotation) {
    c.property(name, [attr](rt::Self a) { return list_of(rt::getattr(a.self(), attr)); })
        .returns(rt::borrow(annotation.ptr()));
}

void reader_or(rt::ClassBody& c, const char* name, py::handle attr, py::handle fallback, py::handle annotation) {
    c.property(name, [attr, fallback](rt::Self a) {
                   py::object value = rt::getattr(a.self(), attr);
                   return rt::truthy(value) ? value : py::reinterpret_borrow<py::object>(fallback);
               })
        .returns(rt::borrow(annotation.ptr()));
}

void edge_plane_reader(rt::ClassBody& c, py::handle annotation) {
    c.property("plane", [](rt::Self a) { return edge_plane(rt::getattr(a.self(), "_edge"_n)); })
        .returns(rt::borrow(annotation.ptr()));
}

std::string factory(const char* method, bool full_stop) { return core::factory_doc({method}, full_stop); }
std::string factory(std::initializer_list<std::string_view> methods) { return core::factory_doc(methods); }
std::string factory_two_lines(const char* first, const char* second) {
    return core::factory_doc_two_lines(first, second);
}

py::object list_of(py::handle items) { return rt::steal(PySequence_List(items.ptr())); }

py::object ids_of(py::handle items) {
    py::list ids;
    rt::for_each(items, [&](py::handle item) { rt::append(ids, id_of(item)); });
    return ids;
}

py::object values_of(py::handle members) {
    py::list values;
    rt::for_each(members, [&](py::handle member) { rt::append(values, value_of(member)); });
    return values;
}

py::object enumeration(rt::ClassBody& c, const char* name, std::initializer_list<Member> members) {
    bool documented = std::any_of(members.begin(), members.end(), [](const Member& m) { return m.meaning; });
    std::string doc;
    if (documented) {
        std::vector<core::MemberText> texts;
        for (const Member& m : members) texts.push_back({m.name, m.meaning ? m.meaning : ""});
        doc = core::enum_doc(texts);
    }
    return rt::def_class(c, name, {shared().Enum}, documented ? doc.c_str() : nullptr, [&](rt::ClassBody& e) {
        for (const Member& m : members) e.attr(m.name, py::int_(m.value));
    });
}

py::object freedom_enum(rt::ClassBody& c) {
    return enumeration(
        c, "Freedom",
        {{"FREE", 0,
          "The support is free in the specified direction. That is it imposes no constraint in the direction."},
         {"RIGID", 1, "The support in fully rigid in the specified direction."},
         {"FLEXIBLE", 2,
          "The support is flexible (elastic) in the specified direction. The user has to define the\n"
          "required stiffness of the support."}});
}

py::object cdef_enum(rt::ClassBody& c, Along along) {
    return enumeration(c, "CDef",
                       {{"ABSOLUTE", 0,
                         along == Along::Beam
                             ? "absolute, where the coordinate must lie between 0 and the length of the beam"
                             : "absolute, where the coordinate must lie between 0 and the length of the plane edge"},
                        {"RELATIVE", 1, "relative, where the coordinate must lie between 0 and 1"}});
}

py::object origin_enum(rt::ClassBody& c, Along along) {
    bool beam = along == Along::Beam;
    return enumeration(c, "Origin",
                       {{"FROM_START", 0,
                         beam ? "position is measured from the beginning of the beam"
                              : "position is measured from the beginning of the plane edge"},
                        {"FROM_END", 1,
                         beam ? "position is measured from the end of the beam"
                              : "position is measured from the end of the plane edge"}});
}

py::object csys_enum(rt::ClassBody& c) { return enumeration(c, "CSys", {{"GLOBAL", 0}, {"LOCAL", 1}}); }

py::object xyz_enum(rt::ClassBody& c, const char* name) {
    return enumeration(c, name, {{"X", 0}, {"Y", 1}, {"Z", 2}});
}

namespace {

// Adds one field whose attribute value was read, calling `before_code` before
// any step that may run app code.
template <class BeforeCode>
void add(py::handle dict, const Field& f, py::object value, BeforeCode&& before_code) {
    if (f.when == When::Set && value.is_none()) return;
    if (f.when == When::True) {
        before_code();
        if (!rt::truthy(value)) return;
    }
    if (f.out == Out::Id) {
        py::object id;
        if (direct_id(value, id)) {
            put(dict, f.key, id);
            return;
        }
    }
    if (f.out != Out::Raw) before_code();
    switch (f.out) {
        case Out::Raw: break;
        case Out::Value: value = value_of(value); break;
        case Out::Id: value = id_of(value); break;
        case Out::Ids: value = ids_of(value); break;
        case Out::List: value = list_of(value); break;
        case Out::Edge: value = edge_reference(value); break;
    }
    put(dict, f.key, value);
}

}  // namespace

void write(py::handle self, py::handle dict, std::initializer_list<Field> fields) {
    const Stored* stored = Stored::of(Py_TYPE(self.ptr()));
    // The stored attributes read at once, and read again after a step that
    // may have run app code: each value is the one the object holds when its
    // entry is made, as attribute reads one by one would give.
    constexpr std::size_t kRead = 16;  // the records of most classes; others read one by one
    if (stored && stored->size() > kRead) stored = nullptr;
    py::object values[kRead];
    bool current = false;
    // The values read at once are dropped before app code can run, so that
    // the kit holds no reference the object has given up meanwhile. While
    // they are current (or after a read that stopped part way), the object
    // holds each of them too: dropping them runs no code.
    auto forget = [&] {
        if (stored)
            for (py::object& value : values) value = py::object();
        current = false;
    };
    for (const Field& f : fields) {
        py::handle name = f.attr ? f.attr : f.key;
        int index = stored ? stored->index(name.ptr()) : -1;
        if (index >= 0 && !current && !(current = stored->read(self.ptr(), values))) forget();
        py::object value;
        if (index >= 0 && current) {
            value = values[index];
        } else {
            forget();
            value = rt::getattr(self, name);
        }
        add(dict, f, std::move(value), forget);
    }
}

void store(py::handle self, std::initializer_list<std::pair<py::handle, py::handle>> items) {
    for (const auto& [name, value] : items) rt::setattr(self, name, value);
}

namespace {

// The module's _serialize_properties functions and their writers; made at
// load, read by every _serialize.
std::unordered_map<const PyObject*, Writer>& writers() {
    static auto* table = new std::unordered_map<const PyObject*, Writer>();
    return *table;
}

// A method taking only self that returns the dictionary `writer` fills.
rt::FunctionRef dictionary_method(rt::ClassBody& c, const char* name, Writer writer) {
    return c.method(name, {}, [writer](rt::Self a) {
                        py::object dict = rt::steal(PyDict_New());
                        writer(a.self(), dict);
                        return dict;
                    });
}

}  // namespace

void properties(rt::ClassBody& c, Writer writer) {
    rt::FunctionRef method = dictionary_method(c, "_serialize_properties", writer);
    method.returns(rt::builtins().dict);
    // Kept for the life of the process with the class that holds it.
    writers()[method.function().inc_ref().ptr()] = writer;
}

Writer writer_of(py::handle function) {
    auto it = writers().find(function.ptr());
    return it == writers().end() ? nullptr : it->second;
}

void serializer(rt::ClassBody& c, Writer writer, py::handle annotation) {
    dictionary_method(c, "_serialize", writer).returns(rt::borrow(annotation.ptr()));
}

void value_error(const char* prefix, py::handle value, const char* suffix) {
    py::str shown = rt::format(value);
    rt::raise(PyExc_ValueError, rt::format_text("%s%U%s", prefix, shown.ptr(), suffix));
}

void check_edge(py::handle edge, bool only_with_corners) {
    if (!PyTuple_Check(edge.ptr())) return;
    py::object plane = rt::steal(PySequence_GetItem(edge.ptr(), 0));
    if (only_with_corners && !rt::truthy(rt::getattr(plane, "_corner_nodes"_n))) return;
    py::object number = rt::steal(PySequence_GetItem(edge.ptr(), 1));
    py::object zero = py::int_(0);
    if (rt::compare(zero, number, Py_LT) &&
        rt::compare(number, py::int_(rt::length(rt::getattr(plane, "corner_nodes"_n))), Py_LE))
        return;
    Py_ssize_t count = rt::length(rt::getattr(plane, "corner_nodes"_n));
    rt::raise(PyExc_ValueError, rt::format_text("edge must be between 1 and number of edges on plane (%zd).", count));
}

py::object edge_annotation(py::handle plane) {
    const Shared& t = shared();
    return rt::subscript(t.Union, {rt::subscript(t.Tuple, {plane, rt::builtins().int_}), text("InternalEdge")});
}

py::object edge_plane(py::handle edge) {
    if (PyTuple_Check(edge.ptr())) return rt::steal(PySequence_GetItem(edge.ptr(), 0));
    return rt::getattr(edge, "plane"_n);
}

py::object edge_reference(py::handle edge) {
    if (!PyTuple_Check(edge.ptr())) return id_of(edge);
    py::object plane = rt::steal(PySequence_GetItem(edge.ptr(), 0));
    py::object number = rt::steal(PySequence_GetItem(edge.ptr(), 1));
    return py::make_tuple(id_of(plane), number);
}

void check_positions(py::handle c_def, py::handle absolute, py::handle x1, py::handle x2) {
    if (rt::equal(c_def, absolute) && (x1.is_none() || x2.is_none()))
        value_error("position_x1 and position_x2 must be set if c_def = ", c_def);
}

bool base_is_next(py::handle self, py::handle owner, const BaseInit& base) {
    PyObject* mro = Py_TYPE(self.ptr())->tp_mro;
    if (!mro || !PyTuple_Check(mro)) return false;
    Py_ssize_t n = PyTuple_GET_SIZE(mro);
    for (Py_ssize_t i = 0; i + 1 < n; ++i) {
        if (PyTuple_GET_ITEM(mro, i) != owner.ptr()) continue;
        if (PyTuple_GET_ITEM(mro, i + 1) != base.cls.ptr()) return false;
        // Only compared, never used: the pointer may not outlive the lookup.
        py::object dict = py::reinterpret_steal<py::object>(
            rt::compat::type_dict(reinterpret_cast<PyTypeObject*>(base.cls.ptr())));
        PyObject* init = dict ? PyDict_GetItemWithError(dict.ptr(), "__init__"_n.ptr()) : nullptr;
        if (!init && PyErr_Occurred()) rt::throw_current();
        return init == base.function.ptr();
    }
    return false;
}

void set_base(BaseInit& base, py::handle cls, void (*run)(const py::handle* slots)) {
    base.cls = cls.inc_ref();
    base.function = rt::item(rt::getattr(cls, "__dict__"_n), "__init__"_n).release();
    base.run = run;
}

// ---------------------------------------------------------------- stored attributes

namespace {

// The classes checked for direct access and their records; an entry is made
// once per class, at its first construction, with no Python code between
// the check and the entry.
std::unordered_map<const PyTypeObject*, const Stored*>& checked_classes() {
    static auto* table = new std::unordered_map<const PyTypeObject*, const Stored*>();
    return *table;
}

constexpr std::size_t kMostStored = Stored::kMost;

}  // namespace

Stored::Stored(std::vector<py::handle> names, bool object_tree) : object_tree_(object_tree) {
    if (names.size() > kMostStored) names.clear();  // always the ordinary way
    for (py::handle name : names) names_.push_back(name.ptr());
}

const Stored* Stored::of(PyTypeObject* type) {
    if (!rt::fast::enabled()) return nullptr;
    auto it = checked_classes().find(type);
    return it == checked_classes().end() ? nullptr : it->second;
}

bool Stored::ready(py::handle self, py::handle owner) {
    PyTypeObject* type = Py_TYPE(self.ptr());
    if (reinterpret_cast<PyObject*>(type) != owner.ptr()) return false;
    if (!checked_) check(type);
    return usable_ && watch_.unchanged(type);
}

void Stored::check(PyTypeObject* type) {
    checked_ = true;
    if (!rt::fast::enabled() || !rt::fast::layout_confirmed() || names_.empty()) return;
    // Ordinary attribute access, and no class attribute under one of the
    // names (it would take part in every access). Checked again after the
    // probe: making it can start the collector, whose finalizers may change
    // the class.
    auto plain = [&] {
        if (type->tp_setattro != PyObject_GenericSetAttr || type->tp_getattro != PyObject_GenericGetAttr) return false;
        // The probe below is made and dropped without running app code of the class.
        if (type->tp_new != PyBaseObject_Type.tp_new || type->tp_finalize || type->tp_del) return false;
        PyObject* found = nullptr;
        for (PyObject* name : names_)
            if (!rt::fast::class_member(type, name, found) || found) return false;
        return !object_tree_ || (rt::fast::class_member(type, "object_id"_n.ptr(), found) && found == shared().object_id.ptr());
    };
    if (!plain()) return;
    // Distinct values stored the ordinary way on a probe instance must be
    // found in order at the places the direct access uses (app code may have
    // given instances of the class other attributes first).
    try {
        py::object probe = rt::steal(type->tp_new(type, py::tuple().ptr(), nullptr));
        std::vector<py::object> marks, found(names_.size());
        for (PyObject* name : names_) {
            marks.push_back(rt::steal(PyObject_CallNoArgs(reinterpret_cast<PyObject*>(&PyBaseObject_Type))));
            rt::setattr(probe, name, marks.back());
        }
        if (!rt::fast::first_attributes(probe.ptr(), names_.data(), static_cast<int>(names_.size()), found.data()))
            return;
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (found[i].ptr() != marks[i].ptr()) return;
    } catch (py::error_already_set&) {
        return;  // a class that cannot be made so (an abstract one) goes the ordinary way
    }
    if (!plain()) return;
    // The watch covers the constructor, object_id and every name; no Python
    // code runs from the check above to the record.
    std::vector<PyObject*> watched = {"__init__"_n.ptr(), "object_id"_n.ptr()};
    watched.insert(watched.end(), names_.begin(), names_.end());
    watch_.record(type, watched);
    usable_ = watch_.unchanged(type);
    if (usable_) checked_classes()[type] = this;
}

void run_with_slots(void (*run)(const py::handle* slots), const rt::Args& a) {
    std::vector<py::handle> slots(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) slots[i] = a[i];
    run(slots.data());
}

}  // namespace brivet::scia
