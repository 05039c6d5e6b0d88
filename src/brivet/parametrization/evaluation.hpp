// The C++ side of the form machinery that several bodies share: dotted keys,
// constraint evaluation, the guarded handlers and their exception records,
// callback checks, and the class-level operations of Field called without a
// round trip through Python when a class inherits them unchanged.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "form.hpp"

namespace brivet::parametrization {

// ------------------------------------------------------------ dotted keys (keys.cpp)

// params[a][b]... for the key "a.b...": a missing level falls back to the flat
// entry params[key], else raises _ParamNotFoundError(key) (KeyError
// suppressed). `key` must be exactly a str (None: AttributeError).
py::object get_key(py::handle params, py::handle key);
void set_key(py::handle params, py::handle key, py::handle value);
// Adds `value` at `keys` (a dotted str or a sequence of components) in the
// nested plain dict `dictionary`; returns `dictionary`.
py::object add_key(py::handle dictionary, py::handle keys, py::handle value);

// Raises _ParamNotFoundError(key) from None.
[[noreturn]] void raise_not_found(py::handle key);
// `except <name>:` for the error being handled, with the exception class the
// module global `name` holds now; a global that holds no exception class
// raises TypeError as the interpreter does.
bool caught(py::error_already_set& error, py::handle name);

// ------------------------------------------------------------ constraints (constraints.cpp)

// operand._evaluate(params), straight to the native body for the module's own
// classes.
py::object evaluate(py::handle operand, py::handle params);
// An instance of Lookup or of a BoolOperator (the operands the boolean
// operators evaluate).
bool is_evaluable(py::handle operand);
// Warns for every str operand that names a parameter, up to the first that
// names none.
void check_string_in_params(py::handle params, std::initializer_list<py::handle> operands);
// The same for the items of `sequence` followed by `operands`.
void check_string_in_params(py::handle params, py::handle sequence, std::initializer_list<py::handle> operands);

// ------------------------------------------------------------ shared helpers (support_eval.cpp)

// isinstance(value, cls) with its errors passed on, for the module's classes
// and the value types of the codecs (plain values are taken as no instance).
bool is_instance(py::handle value, py::handle cls);
// isinstance(value, numbers.Number).
bool is_number(py::handle value);
// An int or a float exactly (no subclass, so no bool).
bool is_exact_number(py::handle value);
// An int or a float, subclasses (bool) included.
bool is_int_or_float(py::handle value);
// The identity of the entity whose form is evaluated, passed on to callbacks.
struct Context {
    py::handle entity_id, entity_name, workspace_id;
};
// The identity among the arguments of a body whose slots (BRIVET_SLOTS) name
// entity_id, entity_name and workspace_id.
template <class S>
Context context_of(rt::Slots<S> a) {
    return {a[S::entity_id], a[S::entity_name], a[S::workspace_id]};
}
// The placeholder identity used where nothing is requested (validation, options).
Context placeholder_context();
// callback(params=..., entity_id=..., entity_name=..., workspace_id=...).
py::object call_callback(py::handle callback, py::handle params, const Context& context);
// Refuses a callable whose signature text lacks "**kwargs":
// TypeError "Signature of callback function '{name}' in field '{label}' should be of format func(..., **kwargs)".
void check_callback_signature(py::handle callback, py::handle label);
// Whether the signature text of `callback` contains "**kwargs".
bool takes_kwargs(py::handle callback);
// The refusal of a text of `n` characters, more than `limit` (what
// rt::length_beyond reports): ValueError "The '{what}' in {where} '{label}'
// exceeds the maximum number of characters ({n} / {limit})".
[[noreturn]] void too_many_characters(Py_ssize_t n, Py_ssize_t limit, const char* what, const char* where,
                                      py::handle label);
[[noreturn]] void too_many_characters(Py_ssize_t n, Py_ssize_t limit, const char* what, py::handle where,
                                      py::handle label);

// An exception caught by a guarded handler: its record {"origin", "message"}
// (the message only for a UserError), after logging it with the module's
// logger ("" and the exception as exc_info).
py::dict exception_record(const char* origin, py::error_already_set& error);
// Rethrows unless the error is of the Exception family.
void only_exceptions(py::error_already_set& error);
// A guarded handler's result: (compute(), None), or (None, record) when
// compute raises an exception of the Exception family (see exception_record).
py::tuple guarded(const char* origin, const std::function<py::object()>& compute);
// obj.<name>(*positional, entity_id=..., entity_name=..., workspace_id=...).
py::object call_with_context(py::handle obj, py::handle name, std::initializer_list<py::handle> positional,
                             const Context& context);
// The callback exception entry {"label", "parametrization_path", "message"}.
py::dict callback_entry(py::handle label, py::handle path, py::handle message);

// mapping[key] = value; the keys of the editor's elements are interned names
// ("key"_n), made once and hashed once.
inline void put(py::handle mapping, py::handle key, py::handle value) {
    int failed = PyDict_CheckExact(mapping.ptr()) ? PyDict_SetItem(mapping.ptr(), key.ptr(), value.ptr())
                                                  : PyObject_SetItem(mapping.ptr(), key.ptr(), value.ptr());
    if (failed < 0) rt::throw_current();
}

// getattr(obj, name, fallback): the attribute, or `fallback` when reading it
// raises AttributeError.
py::object getattr_or(py::handle obj, const char* name, py::handle fallback);
// Refuses a child of a dynamic array or table whose own `_name` is dotted:
// ValueError "Setting 'name' using dot-notation of a field within a
// {container} is not supported. Please fix field '{path}.{key}'.".
void refuse_dotted_name(py::handle child, const char* container, py::handle path, py::handle key);
// The bounds of a multiple selection, `_min_select` (at least 1) and
// `_max_select` (None or at least `_min_select`); ValueError otherwise.
void set_selection_bounds(py::handle self, py::handle min_select, py::handle max_select);
// type(self), held: app code run later in the call may give `self` another
// class and so drop the last reference to this one.
inline py::object class_of(py::handle self) { return rt::borrow(Py_TYPE(self.ptr())); }
// The members whose native bodies are called directly while a class still
// has them as the load made them.
enum class Member {
    handle_visible_constraint,
    get_visibility,
    get_valid_visible_evaluation,
    get_min_max,
    get_valid_min_max_evaluation,
    get_step_enabled,
    validate_parameters,
    count
};
// Records the member as `owner` (the module's class that defines it) has it now.
void remember(Member member, py::handle owner);
// Whether `cls` finds the member as the load made it: neither overridden nor
// replaced on its owner since.
bool inherits(py::handle cls, Member member);
// Whether `method`, read from `self`, is the member as the load made it bound
// to `self` (nothing of the instance's own, nor another function, under its name).
bool binds_original(py::handle method, py::handle self, Member member);
// A name beginning with "_": settings, never children or columns.
bool is_private(py::handle name);
// The entries of an attribute group's `_attrs`, in order, as (name, value);
// those whose name begins with "_" only when `with_private`.
using Entries = std::vector<std::pair<py::object, py::object>>;
Entries entries_of(py::handle group, bool with_private);
// `for key, value in mapping.items()`, the pairs taken before any is used
// (using a value may run app code that changes the mapping).
Entries items_of(py::handle mapping);
// Whether a group's entry takes part in validation: fields and groups, and the
// output field, dynamic array and hidden field by their exact class. Settings,
// line breaks and buttons hold no value.
bool validates(py::handle child);
// The element's own `_name` when it is truthy, else `name`.
py::object own_name_or(py::handle self, py::handle name);
// The first keys of an element's description for the editor: "name" (its own
// name or `name`), "description", "parametrization_path".
py::dict named_element(py::handle self, py::handle name);
// A field's: those followed by "type" and "ui_name".
py::dict field_element(py::handle self, py::handle name);
// A field's followed by its "prefix" and "suffix" and the given "options".
py::dict affixed_element(py::handle self, py::handle name, py::handle options);
// element[key] = self.<attribute> for each (key, attribute), in order.
void put_attributes(py::handle element, py::handle self, std::initializer_list<std::pair<py::handle, py::handle>> keys);
// Ends a description whose constraints are not evaluated yet: "visible" None
// and "callback_exceptions" []; returns `element`.
py::dict unevaluated(py::dict element);
// The element a child of a dynamic array or table generates:
// child._generate(key, params, dynamic_array_name=array_name, entity_id=...,
// entity_name=..., workspace_id=...)["parametrization"].
py::object generated_child(py::handle child, py::handle key, py::handle params, py::handle array_name,
                           const Context& context);
// Appends to `entries` a callback entry (labelled `label`, at `name`) for each
// record of a child's element, when it has records.
void add_child_entries(py::handle child_element, py::handle label, py::handle name, py::list& entries);
// Writes the evaluated "visible" and the records into `element` (keys keep
// their places) and returns the generation result.
py::dict finish_generation(py::handle self, py::handle element, py::handle visible, py::handle records,
                           py::handle name, py::handle array_name);
// The generation result {"parametrization": element, "callback_exceptions": entries}: one entry per record,
// labelled with the element's `_ui_name` and `name`, outside a dynamic array only.
py::dict generation_result(py::handle self, py::handle element, py::handle records, py::handle name,
                           py::handle array_name);

// `value or []`: `value` when it is truthy, else a new empty list.
py::object or_new_list(py::handle value);
// Concatenation of Python texts.
py::str concat(std::initializer_list<py::handle> parts);

// ------------------------------------------------------------ Field's evaluation (field_constraints.cpp)

// The five class-level operations of Field. `cls` is the class the operation
// was called on; the calls between them go through it, and straight to the
// native bodies when it inherits them from Field.
py::tuple handle_visible_constraint(py::handle cls, py::handle constraint, py::handle params,
                                    py::handle dynamic_array_name, const Context& context);
py::object get_visibility(py::handle cls, py::handle visible, py::handle params, py::handle dynamic_array_name,
                          const Context& context);
py::object get_valid_visible_evaluation(py::handle operand, py::handle params, const Context& context);
py::object get_min_max(py::handle cls, py::handle constraint, py::handle params, py::handle dynamic_array_name,
                       const Context& context);
py::object get_valid_min_max_evaluation(py::handle operand, py::handle params, const Context& context);
// A min / max constraint handler: `origin` ("min" or "max", else ValueError)
// names the constraint `self._min` or `self._max`, whose bound `bound_of`
// gives, guarded with that origin (see guarded).
py::tuple bound_handler(py::handle self, py::handle origin,
                        const std::function<py::object(py::handle constraint)>& bound_of);
// The value of one constraint operand: a callable called with the parameter
// set and the context, anything else evaluated. A TypeError warns with the
// format `wrong_type` (given the operand), a missing target with `not_found`
// (given its dotted key); both give `fallback`. Other errors pass on.
py::object guarded_value(py::handle operand, py::handle params, const Context& context, const char* wrong_type,
                         const char* not_found, py::handle fallback);
// The same called through `cls` (an element's class, or Field): straight to
// the native body when `cls` inherits the operation from Field.
py::tuple visible_constraint_of(py::handle cls, py::handle constraint, py::handle params,
                                py::handle dynamic_array_name, const Context& context);
// A field's visibility for `params` through its class's visible constraint;
// the constraint's error record, if any, is appended to `records`.
py::object field_visibility(py::handle self, py::handle params, py::handle dynamic_array_name,
                            const Context& context, py::list& records);
py::object visibility_of(py::handle cls, py::handle visible, py::handle params, py::handle dynamic_array_name,
                         const Context& context);
py::object min_max_of(py::handle cls, py::handle constraint, py::handle params, py::handle dynamic_array_name,
                      const Context& context);

// While Field._validate checks the value of one dynamic-array row, the row is
// the parameter set the value check receives; a RowLookup bound evaluated
// against that very row is evaluated with it (see get_min_max). The rows being
// validated are kept per thread, and each guard removes its own row, so
// validations in other threads (or interleaved in this one) never see or
// undo each other's rows.
class ValidatingRow {
public:
    explicit ValidatingRow(py::handle row);
    ~ValidatingRow();
    ValidatingRow(const ValidatingRow&) = delete;
    ValidatingRow& operator=(const ValidatingRow&) = delete;
    static bool is(py::handle params);

private:
    py::object row_;
};

// ------------------------------------------------------------ attribute groups (attr_group.cpp)

// _AttrGroup.__init__ for the classes built on it: an empty `_attrs` container.
void init_attr_group(py::handle self);

// ------------------------------------------------------------ field base (field_base.cpp)

// A field's `_generate` under way: its arguments (the slots of Generate)
// and the element its `_generate_entity_type` describes, which the generation
// completes.
struct Generation {
    explicit Generation(rt::Slots<Generate> a);
    py::handle self, name, params, array_name;
    Context context;
    py::object element;
};

// The body of Field.__init__ for the subclasses' constructors: the text checks
// of its parameters, the description length, the callback signature and the
// stored settings.
void init_field(py::handle self, py::handle ui_name, py::handle name, py::handle prefix, py::handle suffix,
                py::handle default_value, py::handle flex, py::handle visible, py::handle description);
// `_generate` of the fields that add nothing to the default generation.
py::object generate_by_default(rt::Slots<Generate> a);

// ------------------------------------------------------------ values of entity, file and geographic fields (value_lists.cpp)

// The first keys of the description of an entity or upload field: "name" (its
// own name or `name`), "description", "parametrization_path", "ui_name",
// "flex", "type".
py::dict platform_element(py::handle self, py::handle name);

// iter(value); a TypeError of it becomes TypeError `message` without context.
py::object iterate(py::handle value, const char* message);
// The check of an id-valued field's value: None or an int (a subclass too),
// else ValueError "{field} value ({value}) is of type '{type}', but should be of type 'integer' or None.".
void check_id_value(py::handle value, const char* field);
// The same for a list of ids (a list subclass too): ValueError naming the value
// or the first element that is no int.
void check_id_list(py::handle value, const char* field);
// iter(value) as a test: its TypeError becomes TypeError
// "Could not create a list of {kind} objects: value is not a sequence.".
void require_sequence(py::handle value, const char* kind);
// A new list of `encode` applied to each element of `values`, in order.
py::list encode_each(py::handle values, py::object (*encode)(py::handle));
// A decoder of one value: (value, workspace_id, api) -> value object or None.
using Decoder = py::object (*)(py::handle value, py::handle workspace_id, py::handle api);
// Each element of `value` decoded in order, after require_sequence. An element
// that decodes to None gives no elements at all when `or_nothing`, else raises
// TypeError "Could not create a list of {kind} objects: array value cannot be None.".
py::list decode_each(py::handle value, const char* kind, Decoder decode, py::handle workspace_id, py::handle api,
                     bool or_nothing);

// The value check, encoding and decoding of one kind of value, made for the
// kinds below (the ids in value_lists.cpp, the shapes in fields_geo.cpp).
struct ValueKind {
    const char* field;    // the field class the value check names
    const char* objects;  // null: one value; else a list of values of this class (as its messages name it)
    py::object (*encode)(py::handle value);
    py::object (*decode)(py::handle value, py::handle workspace_id, py::handle api);  // None: no value
    bool or_nothing;      // a list with a value that decodes to None decodes to no values (else TypeError)
};
extern const ValueKind entity_id, entity_ids, file_id, file_ids;
extern const ValueKind geo_point, geo_polyline, geo_polygon, geo_points, geo_polylines, geo_polygons;
rt::Body value_check(const ValueKind& kind);              // reads ValueCheck
rt::Body value_serialize_param(const ValueKind& kind);    // reads Encode
rt::Body value_deserialize_param(const ValueKind& kind);  // reads Decode
// The value members of a class whose values are ids of `objects`, one or a
// list: _specific_validation, _serialize_param and _deserialize_param.
void id_members(rt::ClassBody& c, const ValueKind& kind, py::handle objects, bool list);

// ------------------------------------------------------------ codecs (codecs.cpp)

py::object serialize_params(py::handle params);
py::object deserialize_params(py::handle param_types, py::handle params, py::handle workspace_id, py::handle api);
py::object deserialize_summary(py::handle summary);

}  // namespace brivet::parametrization
