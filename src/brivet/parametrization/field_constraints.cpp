// Field's evaluation of visibility and min/max constraints. A misused
// constraint warns and falls back (visible True, bound None); any other
// exception goes to the guarded handler (visibility) or to the caller's own
// guard (bounds).
#include "evaluation.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

namespace brivet::parametrization {

namespace {

// native is true when the class keeps the C++ implementation, which then runs directly. Otherwise
// the subclass's `_get_valid_visible_evaluation` is called through Python with the context.
py::object valid_visible(py::handle cls, bool native, py::handle operand, py::handle params, const Context& context) {
    if (native) return get_valid_visible_evaluation(operand, params, context);
    return call_with_context(cls, "_get_valid_visible_evaluation"_n, {operand, params}, context);
}

// Same dispatch as valid_visible, for `_get_valid_min_max_evaluation`.
py::object valid_min_max(py::handle cls, bool native, py::handle operand, py::handle params, const Context& context) {
    if (native) return get_valid_min_max_evaluation(operand, params, context);
    return call_with_context(cls, "_get_valid_min_max_evaluation"_n, {operand, params}, context);
}

// [value] * n (a length no list can have: MemoryError).
py::list repeated(py::handle value, Py_ssize_t n) {
    py::list result = py::reinterpret_steal<py::list>(rt::steal(PyList_New(n)).release());
    // PyList_SET_ITEM takes over a reference, so each slot receives its own new reference. For
    // True and n = 3 the result is [True, True, True].
    for (Py_ssize_t i = 0; i < n; ++i) PyList_SET_ITEM(result.ptr(), i, Py_NewRef(value.ptr()));
    return result;
}

void warn_format(const char* format, py::handle value) {
    rt::warn(rt::format_text(format, value.ptr()));
}

// A _ParamNotFoundError carries the missing key on `_key`; it becomes the argument of the
// not_found warning.
py::object lookup_key(py::error_already_set& error) { return rt::getattr(error.value(), "_key"_n); }

// The rows whose values this thread is checking (held by their guards).
thread_local std::vector<PyObject*> validating_rows;

}  // namespace

// A callable operand is called with params and context; any other operand is evaluated against
// params. A TypeError warns with wrong_type formatted with the operand. A _ParamNotFoundError
// warns with not_found formatted with the missing key. Both then return fallback. Every other
// error is rethrown unchanged.
py::object guarded_value(py::handle operand, py::handle params, const Context& context, const char* wrong_type,
                         const char* not_found, py::handle fallback) {
    try {
        if (PyCallable_Check(operand.ptr())) return call_callback(operand, params, context);
        return evaluate(operand, params);
    } catch (py::error_already_set& e) {
        if (e.matches(PyExc_TypeError))
            warn_format(wrong_type, operand);
        else if (caught(e, "_ParamNotFoundError"_n))
            warn_format(not_found, lookup_key(e));
        else
            throw;
    }
    return py::reinterpret_borrow<py::object>(fallback);
}

// The guard holds its own reference to the row, so the pointer pushed here stays valid while it is
// on the stack. The pointers are only compared, never dereferenced.
ValidatingRow::ValidatingRow(py::handle row) : row_(py::reinterpret_borrow<py::object>(row)) {
    validating_rows.push_back(row_.ptr());
}

ValidatingRow::~ValidatingRow() {
    // Searches from the back and erases the last matching entry, so nested guards on the same row
    // each remove only their own entry. std::next(mine).base() turns the reverse iterator into the
    // forward iterator of the same element.
    auto mine = std::find(validating_rows.rbegin(), validating_rows.rend(), row_.ptr());
    if (mine != validating_rows.rend()) validating_rows.erase(std::next(mine).base());
}

// Matches by identity: a dict that is equal to a validating row but is a different object does not
// match.
bool ValidatingRow::is(py::handle params) {
    return std::find(validating_rows.begin(), validating_rows.end(), params.ptr()) != validating_rows.end();
}

// The tuple's first item is the visibility. Its second item, when truthy, is appended to the
// generation records by field_visibility.
py::tuple handle_visible_constraint(py::handle cls, py::handle constraint, py::handle params,
                                    py::handle dynamic_array_name, const Context& context) {
    return guarded("visible", [&] { return visibility_of(cls, constraint, params, dynamic_array_name, context); });
}

py::tuple bound_handler(py::handle self, py::handle origin,
                        const std::function<py::object(py::handle constraint)>& bound_of) {
    // origin must be exactly "min" or "max"; anything else raises ValueError before `_min` or
    // `_max` is read.
    bool minimum = rt::is_text(origin, "min");
    if (!minimum && !rt::is_text(origin, "max")) rt::raise(PyExc_ValueError, "'origin' should be 'min' or 'max'");
    py::object constraint = rt::getattr(self, minimum ? "_min"_n : "_max"_n);
    return guarded(minimum ? "min" : "max", [&] { return bound_of(constraint); });
}

py::object get_visibility(py::handle cls, py::handle visible, py::handle params, py::handle dynamic_array_name,
                          const Context& context) {
    const State& s = state();
    // native is true when the class has not overridden `_get_valid_visible_evaluation`.
    bool native = inherits(cls, Member::get_valid_visible_evaluation);
    bool row_lookup = is_instance(visible, s.RowLookup);
    if (dynamic_array_name.is_none()) {
        // Outside a dynamic array, a row operand or an array constraint has no rows to refer to,
        // so it warns and yields True.
        if (row_lookup || is_instance(visible, s.DynamicArrayConstraint)) {
            warn_format("Operand %S is used on a field which is not part of a dynamic array. Constraint is ignored "
                        "and visibility will be set to True.",
                        visible);
            return py::bool_(true);
        }
        return valid_visible(cls, native, visible, params, context);
    }
    py::object rows = get_key(params, dynamic_array_name);
    // A missing array yields an empty list, one entry per row for zero rows.
    if (rows.is_none()) return py::list();
    if (row_lookup) {
        py::list result;
        // A RowLookup is evaluated once per row, with the row itself as params, giving one
        // visibility per row.
        for (py::handle row : rows) result.append(valid_visible(cls, native, visible, row, context));
        return result;
    }
    // Other operands are evaluated once against the whole params. A bool is spread over the rows,
    // e.g. False over 3 rows gives [False, False, False]. A list of matching length is used as is.
    // Any other value is returned unchanged.
    py::object value = valid_visible(cls, native, visible, params, context);
    Py_ssize_t n = rt::length(rows);
    if (PyBool_Check(value.ptr())) return repeated(value, n);
    if (PyList_Check(value.ptr())) {
        if (rt::length(value) == n) return value;
        // A callback is named in the warning by its __name__, any other operand by its str form.
        // Either way, every row becomes visible.
        if (PyCallable_Check(visible.ptr()))
            warn_format(
                "Callback function '%S' used to set the visibility of a field within a dynamic array does "
                "not evaluate to the correct amount of rows. Constraint is ignored and will be set to True "
                "for each row.",
                rt::getattr(visible, "__name__"_n));
        else
            warn_format("Operand %S that is used to set the visibility of a field within a dynamic array does not "
                        "evaluate to the correct amount of rows. Constraint is ignored and will be set to True for "
                        "each row.",
                        visible);
        return repeated(Py_True, n);
    }
    return value;
}

py::object get_valid_visible_evaluation(py::handle operand, py::handle params, const Context& context) {
    static const char* const kNotBoolean =
        "Operand '%S' that is used to set visibility of an input field does not evaluate to a boolean, please check "
        "your logic. Visibility will be set to True.";
    // A literal bool needs no evaluation. For an operand that fails to evaluate, the fallback is
    // True.
    if (PyBool_Check(operand.ptr())) return py::reinterpret_borrow<py::object>(operand);
    py::object value = guarded_value(
        operand, params, context, kNotBoolean,
        "Operand 'Lookup(%S)' that is used to set visibility of an input field points to a target which cannot be "
        "found in the parametrization, please check your logic. Visibility will be set to True.",
        Py_True);
    // A list must hold only bools. The first non-bool item warns and replaces the whole list with
    // True of the same length, e.g. [True, 1] gives [True, True].
    if (PyList_Check(value.ptr())) {
        for (py::handle item : value) {
            if (PyBool_Check(item.ptr())) continue;
            warn_format("Operand '%S' that is used to set visibility of an input field does not evaluate to a list "
                        "of booleans, please check your logic. Visibility will be set to True.",
                        operand);
            return repeated(Py_True, rt::length(value));
        }
        return value;
    }
    // A scalar that is not a bool warns and becomes True.
    if (!PyBool_Check(value.ptr())) {
        warn_format(kNotBoolean, operand);
        return py::bool_(true);
    }
    return value;
}

py::object get_min_max(py::handle cls, py::handle constraint, py::handle params, py::handle dynamic_array_name,
                       const Context& context) {
    const State& s = state();
    // None means no bound, for arrays too, and is returned before any evaluation.
    if (constraint.is_none()) return py::none();
    bool native = inherits(cls, Member::get_valid_min_max_evaluation);
    bool row_lookup = is_instance(constraint, s.RowLookup);
    // Lookup and FunctionLookup are grouped: both are evaluated even when they are not callable.
    bool lookup = is_instance(constraint, s.Lookup) || is_instance(constraint, s.FunctionLookup);
    if (dynamic_array_name.is_none()) {
        if (row_lookup) {
            // The value check of a field inside a dynamic array receives the row
            // being validated: the bound of that row applies.
            if (ValidatingRow::is(params)) return valid_min_max(cls, native, constraint, params, context);
            warn_format("Operand %S is used on a field which is not part of a dynamic array. Constraint is ignored "
                        "and will be set to None.",
                        constraint);
            return py::none();
        }
        // Lookups and callables are evaluated. A plain value such as 5 is returned as the bound
        // itself.
        if (lookup || PyCallable_Check(constraint.ptr())) return valid_min_max(cls, native, constraint, params, context);
        return py::reinterpret_borrow<py::object>(constraint);
    }
    py::object rows = get_key(params, dynamic_array_name);
    if (lookup) {
        // A lookup inside an array is evaluated once against the whole params. A list of the wrong
        // length only warns and is still returned.
        py::object value = valid_min_max(cls, native, constraint, params, context);
        if (PyList_Check(value.ptr()) && rt::length(value) != rt::length(rows))
            warn_format("Constraint '%S' used to set the min or max of a field within a dynamic array does not "
                        "evaluate to the correct amount of rows.",
                        constraint);
        return value;
    }
    // A callback whose list does not match the row count warns and becomes [None] * rows.
    if (PyCallable_Check(constraint.ptr())) {
        py::object value = valid_min_max(cls, native, constraint, params, context);
        if (PyList_Check(value.ptr())) {
            Py_ssize_t n = rt::length(rows);
            if (rt::length(value) != n) {
                warn_format(
                    "Callback function '%S' used to set the min or max of a field within a dynamic array "
                    "does not evaluate to the correct amount of rows. Constraint is ignored and will be set "
                    "to None for each row.",
                    rt::getattr(constraint, "__name__"_n));
                return repeated(Py_None, n);
            }
        }
        return value;
    }
    if (row_lookup) {
        py::list result;
        // A RowLookup is evaluated per row, with each row as params.
        for (py::handle row : rows) result.append(valid_min_max(cls, native, constraint, row, context));
        return result;
    }
    // A constant is returned once and applies to every row.
    return py::reinterpret_borrow<py::object>(constraint);
}

py::object get_valid_min_max_evaluation(py::handle operand, py::handle params, const Context& context) {
    static const char* const kNotNumber =
        "Operand '%S' that is used to set the min / max of an input field does not evaluate to a number, please "
        "check your logic. Boundary will be set to None.";
    // A failed evaluation falls back to None, which means no bound.
    py::object value = guarded_value(
        operand, params, context, kNotNumber,
        "Operand '%S' that is used to set the min / max of an input field points to a target which cannot be found in "
        "the parametrization, please check your logic. Boundary will be set to None.",
        Py_None);
    if (value.is_none()) return value;
    // A list must hold only items is_exact_number accepts. The first other item warns and turns
    // the whole list into None of the same length.
    if (PyList_Check(value.ptr())) {
        for (py::handle item : value) {
            if (is_exact_number(item)) continue;
            warn_format("Operand '%S' that is used to set the min / max of an input field does not evaluate to a "
                        "list of numbers, please check your logic. Boundary will be set to None.",
                        operand);
            return repeated(Py_None, rt::length(value));
        }
        return value;
    }
    // A scalar that is_exact_number rejects warns and becomes None.
    if (!value.is_none() && !is_exact_number(value)) {
        warn_format(kNotNumber, operand);
        return py::none();
    }
    return value;
}

// With the native handler inherited, it is called directly. Otherwise the override's result is
// indexed at 0 and 1 and repacked, so any subscriptable pair works, e.g. a list [True, None].
py::tuple visible_constraint_of(py::handle cls, py::handle constraint, py::handle params,
                                py::handle dynamic_array_name, const Context& context) {
    if (inherits(cls, Member::handle_visible_constraint))
        return handle_visible_constraint(cls, constraint, params, dynamic_array_name, context);
    py::object pair =
        call_with_context(cls, "_handle_visible_constraint"_n, {constraint, params, dynamic_array_name}, context);
    return py::make_tuple(rt::item(pair, py::int_(0)), rt::item(pair, py::int_(1)));
}

py::object field_visibility(py::handle self, py::handle params, py::handle dynamic_array_name,
                            const Context& context, py::list& records) {
    py::tuple visibility =
        visible_constraint_of(class_of(self), rt::getattr(self, "_visible"_n), params, dynamic_array_name, context);
    // Only a truthy second item is recorded, so None or an empty value adds nothing.
    if (rt::truthy(visibility[1])) records.append(visibility[1]);
    return visibility[0];
}

// Dispatch as in visible_constraint_of: the C++ get_visibility runs unless the class overrides
// `_get_visibility`.
py::object visibility_of(py::handle cls, py::handle visible, py::handle params, py::handle dynamic_array_name,
                         const Context& context) {
    if (inherits(cls, Member::get_visibility))
        return get_visibility(cls, visible, params, dynamic_array_name, context);
    return call_with_context(cls, "_get_visibility"_n, {visible, params, dynamic_array_name}, context);
}

// Dispatch as above, for `_get_min_max`.
py::object min_max_of(py::handle cls, py::handle constraint, py::handle params, py::handle dynamic_array_name,
                      const Context& context) {
    if (inherits(cls, Member::get_min_max))
        return get_min_max(cls, constraint, params, dynamic_array_name, context);
    return call_with_context(cls, "_get_min_max"_n, {constraint, params, dynamic_array_name}, context);
}

}  // namespace brivet::parametrization
