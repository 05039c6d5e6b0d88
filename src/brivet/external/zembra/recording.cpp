// The helpers behind every creation: parameter records, points, instruction
// lists, ids, names and the objects the interfaces make.
#include <string>

#include "zembra.hpp"

namespace brivet::zembra {

namespace {
// Process-wide table of strong references. `prepare_values` fills its value fields and
// define_primitives fills the class fields.
Refs the_refs;
// Stays null until `prepare_annotations` runs, and `annotations()` dereferences it without
// checking.
Annotations* the_annotations = nullptr;
}  // namespace

Refs& refs() { return the_refs; }

// Borrowing and then releasing leaves one extra strong reference owned by the returned pointer.
// Nothing releases it, so the object lives as long as the process.
PyObject* keep(py::handle value) { return py::reinterpret_borrow<py::object>(value).release().ptr(); }

void prepare_values(rt::Module& m) {
    Refs& r = the_refs;
    // A single zero float is shared by the zero point template and by placeholders. `no_arguments`
    // is the empty args tuple passed to `tp_new`.
    r.globals = keep(m.globals());
    r.zero = keep(py::float_(0.0));
    r.zero_point = keep(record({{"x"_n, r.zero}, {"y"_n, r.zero}, {"z"_n, r.zero}}));
    r.no_arguments = keep(py::tuple());
}

const Annotations& annotations() { return *the_annotations; }

void prepare_annotations(rt::Module& m) {
    auto* a = new Annotations();  // lives as long as the process
    const py::object& float_type = rt::builtins().float_;
    a->any = m.get("Any");
    // The annotation `Tuple[float, float, float]` used for all coordinate triples.
    a->triple = rt::subscript(m.get("Tuple"), {float_type, float_type, float_type});
    the_annotations = a;
}

py::object def_enum(rt::ClassBody& c, const char* name, const char* doc,
                    std::initializer_list<rt::EnumMember> members) {
    // `Enum` is looked up in the class body's globals rather than imported here.
    return rt::def_enum(c, name, rt::item(c.globals(), "Enum"), doc, members);
}

// All four methods delegate to the instance's `_objects` on each call. Indexing, membership,
// iteration and length therefore follow that container, including its handling of negative or
// out-of-range indices.
void define_container(rt::ClassBody& c, const py::object& element) {
    const rt::Builtins& types = rt::builtins();
    c.method("__contains__", {rt::arg("o").annot(types.object)}, [](const rt::Args& a) {
         bool found = rt::contains(objects_of(a[0]), a[1]);
         return py::object(py::bool_(found));
     }).returns(types.bool_);
    c.method("__getitem__", {rt::arg("i").annot(types.int_)}, [](const rt::Args& a) {
         return rt::item(objects_of(a[0]), a[1]);
     }).returns(element);
    c.method("__iter__", {}, [](const rt::Args& a) {
         return rt::steal(PyObject_GetIter(objects_of(a[0]).ptr()));
     }).returns(rt::subscript(rt::item(c.globals(), "Iterator"), {element}));
    c.method("__len__", {}, [](const rt::Args& a) {
         return py::object(py::int_(rt::length(objects_of(a[0]))));
     }).returns(types.int_);
}

namespace {
}  // namespace

rt::Body getter_of(const char* attribute) {
    // The attribute name is interned once and captured, so each call only does the lookup.
    return [name = rt::interned(attribute)](rt::Self a) { return rt::getattr(a.self(), name); };
}

const char* const kObjectDoc = "\n    Do not use this __init__ directly, but create the object from :class:`Model`\n    ";

// For example, a property "nodes" produces a docstring pointing to ``:attr:`Model.nodes` ``.
std::string interface_doc(const char* property) {
    return std::string("\n    Do not use this __init__ directly, but use :attr:`Model.") + property + "`\n    ";
}

// ------------------------------------------------------------ values

py::object record(Pairs items) {
    py::dict result;
    for (const auto& [key, value] : items)
        rt::put(result, key, value);
    return result;
}

py::handle zero_float() { return the_refs.zero; }

// Exact tuples and lists with the index below their size are read directly. Anything else goes
// through generic `__getitem__`, so subclasses and out-of-range indexes get that object's own
// behaviour. For example, `(1.0, 2.0)` with index 2 falls through to `__getitem__`.
py::object item(py::handle value, Py_ssize_t index) {
    PyObject* v = value.ptr();
    if (PyTuple_CheckExact(v) && index < PyTuple_GET_SIZE(v)) return rt::borrow(PyTuple_GET_ITEM(v, index));
    if (PyList_CheckExact(v) && index < PyList_GET_SIZE(v)) return rt::borrow(PyList_GET_ITEM(v, index));
    py::object key = rt::steal(PyLong_FromSsize_t(index));
    return rt::steal(PyObject_GetItem(v, key.ptr()));
}

py::object id_of(py::handle value) { return rt::getattr(value, "id"_n); }

py::object value_of(py::handle member) { return rt::getattr(member, "value"_n); }

// Reads the public `id` property of each object, in iteration order.
py::list ids_of(py::handle objects) {
    py::list ids;
    rt::for_each(objects, [&](py::handle object) { ids.append(id_of(object)); });
    return ids;
}

// Each coordinate is converted with `to_float`, so integer input like 1 serializes as 1.0.
py::object point_record(py::handle x, py::handle y, py::handle z) {
    py::object fx = rt::to_float(x);
    py::object fy = rt::to_float(y);
    py::object fz = rt::to_float(z);
    return record({{"x"_n, fx}, {"y"_n, fy}, {"z"_n, fz}});
}

py::object triple_record(py::handle triple) {
    py::object x = item(triple, 0);
    py::object y = item(triple, 1);
    py::object z = item(triple, 2);
    return point_record(x, y, z);
}

// Returns a copy so that a caller changing the result does not alter the shared template.
py::object zero_point() { return rt::steal(PyDict_Copy(the_refs.zero_point)); }

// ------------------------------------------------------------ recording

py::object instructions_of(py::handle interface) { return rt::getattr(interface, "_instructions"_n); }

py::object objects_of(py::handle interface) { return rt::getattr(interface, "_objects"_n); }

// Materialises `_members.values()` into a new list, a snapshot unaffected by later changes to the
// table.
py::object members_of(py::handle lines) {
    py::object table = rt::getattr(lines, "_members"_n);
    return rt::steal(PySequence_List(rt::call_method(table, "values"_n).ptr()));
}

namespace {

bool is_instruction_list(py::handle instructions) {
    // The comparison is on the exact type, so a subclass counts as a replacement and goes through
    // its own methods.
    return reinterpret_cast<PyObject*>(Py_TYPE(instructions.ptr())) == refs().instruction_list;
}

void append_pair(py::handle instructions, py::handle list_name, py::handle method, py::handle name,
                 py::handle value) {
    if (!is_instruction_list(instructions)) {
        // A replaced list records the way its own class does.
        rt::call_method(instructions, method, {name, value});
        return;
    }
    py::object pair = rt::steal(PyTuple_Pack(2, name.ptr(), value.ptr()));
    rt::append(rt::getattr(instructions, list_name), pair);
}

}  // namespace

void add_function(py::handle instructions, py::handle name, py::handle parameters) {
    append_pair(instructions, "_functions"_n, "add_function"_n, name, parameters);
}

void add_property(py::handle instructions, py::handle name, py::handle value) {
    append_pair(instructions, "_properties"_n, "add_property"_n, name, value);
}

py::object serialize_instructions(py::handle instructions) {
    // A replaced list is serialized by its own `serialize`; the built-in one gives `{"Functions":
    // [...], "Properties": [...]}`.
    if (!is_instruction_list(instructions)) return rt::call_method(instructions, "serialize"_n);
    py::object functions = rt::getattr(instructions, "_functions"_n);
    py::object properties = rt::getattr(instructions, "_properties"_n);
    return record({{"Functions"_n, functions}, {"Properties"_n, properties}});
}

// len(objects) + 1, also for a length of sys.maxsize.
py::object next_id(py::handle objects) {
    // Ids assume objects are only ever appended. For example, with 3 objects the next id is 4.
    return rt::steal(PyLong_FromSize_t(static_cast<std::size_t>(rt::length(objects)) + 1));
}

py::object new_object(PyObject* cls, Pairs attributes, Pairs more) {
    auto* type = reinterpret_cast<PyTypeObject*>(cls);
    // `tp_new` with no arguments skips `__init__`, so attributes are set directly. `attributes` go
    // first, then `more`, so a name present in both ends with the value from `more`.
    py::object object = rt::steal(type->tp_new(type, the_refs.no_arguments, nullptr));
    for (Pairs pairs : {attributes, more})
        for (const auto& [name, value] : pairs) rt::setattr(object, name, value);
    return object;
}

// The id comes from the length before the append, and the instruction is recorded before the
// object is created and added.
py::object create_counted(py::handle interface, py::handle function, py::handle parameters, PyObject* cls,
                          Pairs attributes) {
    py::object objects = objects_of(interface);
    add_function(instructions_of(interface), function, parameters);
    py::object created = new_object(cls, {{"_id"_n, next_id(objects)}}, attributes);
    rt::append(objects, created);
    return created;
}

// The id is taken first so an empty name can default to it. `unique_name` raises before anything
// is recorded, so a duplicate leaves both the instructions and the objects unchanged. The
// parameters callback receives the final chosen name.
py::object create_named(py::handle interface, py::handle name, const char* taken_prefix, py::handle function,
                        const std::function<py::object(py::handle name)>& parameters, PyObject* cls,
                        Pairs attributes) {
    py::object objects = objects_of(interface);
    py::object id = next_id(objects);
    py::object chosen = unique_name(objects, name, id, taken_prefix);
    add_function(instructions_of(interface), function, parameters(chosen));
    py::object created = new_object(cls, {{"_id"_n, id}, {"_name"_n, chosen}}, attributes);
    rt::append(objects, created);
    return created;
}

py::object unique_name(py::handle objects, py::handle name, py::handle id, const char* taken_prefix) {
    // Any falsy name, such as "" or None, becomes the id's string. For example, an empty name with
    // id 5 gives "5".
    py::object chosen = rt::truthy(name) ? py::reinterpret_borrow<py::object>(name) : py::object(rt::str(id));
    py::list names;
    rt::for_each(objects, [&](py::handle existing) { names.append(rt::getattr(existing, "name"_n)); });
    bool taken = rt::contains(names, chosen);
    // The message is `taken_prefix`, then the name, then "' already exists".
    if (taken) model_error(rt::format_text("%s%U' already exists", taken_prefix, chosen.ptr()));
    return chosen;
}

// `ModelError` is looked up in the module globals kept by `prepare_values` on each call.
void model_error(py::handle message) { rt::raise(rt::global(the_refs.globals, "ModelError"), message); }

void model_error(const char* message) { model_error(py::str(message)); }

}  // namespace brivet::zembra
