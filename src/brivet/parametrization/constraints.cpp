// The constraint operands: lookups, boolean operators and comparisons, and the
// dynamic-array constraint. They catch nothing: the callers decide on warnings
// and fallbacks.
#include <cmath>

#include "evaluation.hpp"

namespace brivet::parametrization {

using namespace decl;

namespace {

// Used for exact-type dispatch in `evaluate`. The cast is valid because each State class object is
// a type object created by `def_class`.
PyTypeObject* type_of(const py::object& cls) { return reinterpret_cast<PyTypeObject*>(cls.ptr()); }

// ------------------------------------------------------------ lookups

py::object lookup(py::handle self, py::handle params) { return get_key(params, rt::getattr(self, "_target"_n)); }

// Each argument is handled by kind. A string is checked against the parameter names (at most a
// warning) and passed as is. A `Lookup`, `BoolOperator` or `FunctionLookup` is evaluated, and
// anything else passes unchanged. `_func` is then called with these values positionally. Example:
// `FunctionLookup(multiply, 8, Lookup("b"))` with `b` = 3 calls `multiply(8, 3)`.
py::object function_lookup(py::handle self, py::handle params) {
    const State& s = state();
    py::object arguments = rt::getattr(self, "_func_args"_n);
    // Copies `_func_args` into a tuple so the loop walks a fixed sequence.
    py::object items = rt::steal(PySequence_Tuple(arguments.ptr()));
    // The values are gathered first: a tuple filled while app code runs
    // would be seen half-made by anything that walks the collector's objects.
    py::list values;
    for (py::handle argument : items) {
        if (PyUnicode_Check(argument.ptr())) {
            // Only a single operand is checked here, so the check either warns or stays silent;
            // the string is passed on unchanged.
            check_string_in_params(params, {argument});
            rt::append(values, argument);
        } else if (is_instance(argument, s.Lookup) || is_instance(argument, s.BoolOperator) ||
                   is_instance(argument, s.FunctionLookup)) {
            // A nested `FunctionLookup` is evaluated here even though `is_evaluable` does not
            // cover it; `evaluate` dispatches it by exact type.
            rt::append(values, evaluate(argument, params));
        } else {
            rt::append(values, argument);
        }
    }
    py::object call_arguments = rt::steal(PyList_AsTuple(values.ptr()));
    // No keyword arguments are passed: keywords given to `FunctionLookup` were dropped at
    // construction.
    return rt::steal(PyObject_Call(rt::getattr(self, "_func"_n).ptr(), call_arguments.ptr(), nullptr));
}

// ------------------------------------------------------------ operators

// The value of an operand of And, Or and Not: evaluated when it is a lookup or
// an operator, then required to be a bool (TypeError carrying the operand).
py::object boolean_value(py::handle operand, py::handle params, bool& evaluated) {
    // Only `Lookup` and `BoolOperator` instances count as evaluable. Any other operand is returned
    // as is, without the bool check.
    evaluated = is_evaluable(operand);
    if (!evaluated) return py::reinterpret_borrow<py::object>(operand);
    py::object value = evaluate(operand, params);
    // The TypeError's single argument is the operand object itself, not a message.
    if (!PyBool_Check(value.ptr())) rt::raise(rt::call(PyExc_TypeError, {operand}));
    return value;
}

// And (`all` true) and Or (`all` false): every operand is evaluated, in order.
py::object combine(py::handle self, py::handle params, bool all) {
    // The start value is True for And and False for Or, so `And()` with no operands yields True
    // and `Or()` yields False.
    py::object result = py::bool_(all);
    py::object operands = rt::steal(PySequence_Tuple(rt::getattr(self, "_operands"_n).ptr()));
    // Every operand is evaluated, so one that raises stops the whole result. Trace for And over
    // True, False, True: result True→True, then False; truthy(False) is not `all`, so it stays
    // False. Or over False, True, False ends at True.
    for (py::handle operand : operands) {
        bool evaluated;
        py::object value = boolean_value(operand, params, evaluated);
        // r and v / r or v, as the language combines them.
        if (rt::truthy(result) == all) result = value;
    }
    return result;
}

// The operand goes through the same bool check as And/Or operands; the result is the negated
// truthiness.
py::object negation(py::handle self, py::handle params) {
    bool evaluated;
    py::object value = boolean_value(rt::getattr(self, "_operand"_n), params, evaluated);
    return py::bool_(!rt::truthy(value));
}

// The value of a comparison's operand: evaluated when it is a lookup or an operator.
py::object operand_value(py::handle operand, py::handle params) {
    if (is_evaluable(operand)) return evaluate(operand, params);
    return py::reinterpret_borrow<py::object>(operand);
}

// numpy's allclose of two floats with its default tolerances.
bool allclose(double a, double b) {
    // NaN never compares close, and an infinity is close only to the same infinity.
    if (std::isnan(a) || std::isnan(b)) return false;
    if (std::isinf(a) || std::isinf(b)) return a == b;
    // The tolerance scales with `b` only. Example: `a` = 1.0 and `b` = 1.00001 differ by 1e-05,
    // which is at most 1e-08 + 1e-05·1.00001, so they are close.
    return std::fabs(a - b) <= 1e-08 + 1e-05 * std::fabs(b);
}

// Operand types must match exactly. So 1 and 1.0 are unequal, and so are True and 1 (bool versus
// int). Floats use the tolerance; other types use `==`, whose result is returned unchanged.
py::object equality(py::handle self, py::handle params) {
    py::object first = rt::getattr(self, "_operand1"_n);
    py::object second = rt::getattr(self, "_operand2"_n);
    // The string check runs on the raw operands, before any evaluation.
    check_string_in_params(params, {first, second});
    py::object a = operand_value(first, params);
    py::object b = operand_value(second, params);
    // With `IsTrue`/`IsFalse` the second operand is a bool, so only a value that is exactly a bool
    // can match.
    if (Py_TYPE(a.ptr()) != Py_TYPE(b.ptr())) return py::bool_(false);
    if (PyFloat_Check(a.ptr())) return py::bool_(allclose(rt::to_double(a), rt::to_double(b)));
    return rt::steal(PyObject_RichCompare(a.ptr(), b.ptr(), Py_EQ));
}

// Negates the truthiness of `equality`, so the same exact-type rule holds: `IsNotEqual(1, 1.0)` is
// True.
py::object inequality(py::handle self, py::handle params) { return py::bool_(!rt::truthy(equality(self, params))); }

// Shared by `IsEqual`, `IsTrue`, `IsFalse` and `IsNotNone`, which differ only in the second
// operand they pass.
void set_comparison(py::handle self, py::handle first, py::handle second) {
    rt::setattr(self, "_operand1"_n, first);
    rt::setattr(self, "_operand2"_n, second);
}

// ------------------------------------------------------------ dynamic-array constraint

py::object row_constraint(py::handle self, py::handle params) {
    // When the named value is not a list, a single True is returned instead of a list.
    py::object rows = get_key(params, rt::getattr(self, "_dynamic_array_name"_n));
    if (!PyList_Check(rows.ptr())) return py::bool_(true);
    py::object operand = rt::getattr(self, "_operand"_n);
    py::list results;
    py::handle row_key = "$row"_n;
    // The result list holds one value per row, in row order.
    for (py::handle row : rows) {
        // dict(params) for each row (what the copy of a dict does), holding the
        // row under "$row".
        py::object row_params = PyDict_Check(params.ptr())
                                    ? rt::steal(PyDict_Copy(params.ptr()))
                                    : rt::call(reinterpret_cast<PyObject*>(&PyDict_Type), {params});
        rt::put(row_params, row_key, row);
        results.append(evaluate(operand, row_params));
    }
    return results;
}

// "Operand '<text>' cannot evaluate to a boolean. ..." for the first operand
// that is neither a lookup, an operator nor a bool.
void admit_boolean_operands(py::handle operands) {
    // Runs at construction, so a bad operand fails when `And`/`Or`/`Not` is built. A
    // `FunctionLookup` is rejected here because `is_evaluable` does not cover it.
    for (py::handle operand : operands) {
        if (PyBool_Check(operand.ptr()) || is_evaluable(operand)) continue;
        // `%S` formats the operand with its str form.
        rt::raise(PyExc_TypeError, rt::format_text("Operand '%S' cannot evaluate to a boolean. Please use types "
                                                   "Lookup, BoolOperator, or boolean.",
                                                   operand.ptr()));
    }
}

}  // namespace

// `RowLookup`, `FunctionLookup` and `DynamicArrayConstraint` are defined without bases, so they
// are not counted here.
bool is_evaluable(py::handle operand) {
    const State& s = state();
    return is_instance(operand, s.Lookup) || is_instance(operand, s.BoolOperator);
}

// Dispatches on the exact type, so subclasses are not matched by the checks. A class that inherits
// `IsEqual` without being listed falls through to its own `_evaluate` at the end, which keeps
// overrides working.
py::object evaluate(py::handle operand, py::handle params) {
    // Operands nest (and may hold themselves): one native level per operand.
    rt::RecursionGuard level(" while evaluating a constraint");
    const State& s = state();
    PyTypeObject* type = Py_TYPE(operand.ptr());
    // `RowLookup` uses the same lookup; the mapping it receives is a row's parameter set.
    if (type == type_of(s.Lookup) || type == type_of(s.RowLookup)) return lookup(operand, params);
    if (type == type_of(s.IsEqual) || type == type_of(s.IsTrue) || type == type_of(s.IsFalse))
        return equality(operand, params);
    // `IsNotNone` is listed explicitly: exact-type matching would not see that it derives from
    // `IsNotEqual`.
    if (type == type_of(s.IsNotEqual) || type == type_of(s.IsNotNone)) return inequality(operand, params);
    if (type == type_of(s.And)) return combine(operand, params, true);
    if (type == type_of(s.Or)) return combine(operand, params, false);
    if (type == type_of(s.Not)) return negation(operand, params);
    if (type == type_of(s.FunctionLookup)) return function_lookup(operand, params);
    if (type == type_of(s.DynamicArrayConstraint)) return row_constraint(operand, params);
    // The fallback for any other operand type, including app-defined `BoolOperator` subclasses.
    return rt::call_method(operand, "_evaluate"_n, {params});
}

namespace {

// One operand of the string test; false when the test ends here (a string
// that names no parameter).
bool check_string(py::handle params, py::handle operand) {
    // Non-string operands never stop the check.
    if (!PyUnicode_Check(operand.ptr())) return true;
    try {
        // The returned value is discarded; only whether the key resolves matters.
        get_key(params, operand);
    } catch (py::error_already_set& e) {
        // Any other error is re-raised. Example: with operands "x" and "y" where "x" names no
        // parameter, "y" is never examined.
        if (caught(e, "_ParamNotFoundError"_n)) return false;
        throw;
    }
    // A string that does name a parameter warns and the check goes on to the next operand.
    rt::warn(rt::format_text("Operand '%U' is found in the params. Did you mean to use Lookup('%U') instead?",
                             operand.ptr(), operand.ptr()));
    return true;
}

}  // namespace

void check_string_in_params(py::handle params, std::initializer_list<py::handle> operands) {
    for (py::handle operand : operands)
        if (!check_string(params, operand)) return;
}

// Items of `sequence` are checked first, then `operands`. An early stop inside the sequence skips
// the extra operands as well.
void check_string_in_params(py::handle params, py::handle sequence, std::initializer_list<py::handle> operands) {
    py::object items = rt::steal(PySequence_Tuple(sequence.ptr()));
    for (py::handle operand : items)
        if (!check_string(params, operand)) return;
    check_string_in_params(params, operands);
}

namespace {

BRIVET_SLOTS(LookupInit, self, target);
py::object lookup_init(rt::Slots<LookupInit> a) {
    py::handle target = a[LookupInit::target];
    // Only None is rejected; any other target, string or not, is stored. The same init serves
    // `RowLookup`.
    if (target.is_none()) rt::raise(PyExc_NotImplementedError, "Can only lookup string");
    rt::setattr(a[LookupInit::self], "_target"_n, target);
    return py::none();
}

// `%S` uses the target's str form, so `Lookup('a')` reprs as `Lookup('a')`.
py::object lookup_repr(rt::Self a) { return rt::format_text("Lookup('%S')", rt::getattr(a.self(), "_target"_n).ptr()); }

py::object lookup_evaluate(rt::Slots<SelfParams> a) { return lookup(a[SelfParams::self], a[SelfParams::params]); }

py::object row_lookup_repr(rt::Self a) {
    return rt::format_text("RowLookup('%S')", rt::getattr(a.self(), "_target"_n).ptr());
}

BRIVET_SLOTS(RowLookupEvaluate, self, row_params);
py::object row_lookup_evaluate(rt::Slots<RowLookupEvaluate> a) {
    return lookup(a[RowLookupEvaluate::self], a[RowLookupEvaluate::row_params]);
}

BRIVET_SLOTS(FunctionLookupInit, self, func, func_args, kwargs);
// FunctionLookup(func, *func_args, **kwargs): the keywords are accepted and dropped.
py::object function_lookup_init(rt::Slots<FunctionLookupInit> a) {
    py::handle self = a[FunctionLookupInit::self], func = a[FunctionLookupInit::func],
               func_args = a[FunctionLookupInit::func_args];
    // The bounds come from the positional parameters in `getfullargspec`. Example: `multiply(a,
    // b=10)` gives `nargs` 2, `ndefaults` 1 and `least` 1, so 1 or 2 arguments pass while 0 or 3
    // raise. A `*args` parameter is not counted in `args`.
    py::object argspec = rt::call(rt::global("getfullargspec"_n), {func});
    Py_ssize_t nargs = rt::length(rt::getattr(argspec, "args"_n));
    py::object defaults = rt::getattr(argspec, "defaults"_n);
    Py_ssize_t ndefaults = defaults.is_none() ? 0 : rt::length(defaults);
    // `func_args` is the varargs tuple, so the macro's tuple precondition holds.
    Py_ssize_t given = PyTuple_GET_SIZE(func_args.ptr());
    Py_ssize_t least = nargs - ndefaults;
    if (given < least || given > nargs) {
        py::object name = rt::getattr(func, "__name__"_n);
        rt::raise(PyExc_TypeError, rt::format_text("Lookup function %S requires from %zd to %zd arguments (%zd given)",
                                                   name.ptr(), least, nargs, given));
    }
    rt::setattr(self, "_func"_n, func);
    rt::setattr(self, "_func_args"_n, func_args);
    rt::setattr(self, "_nargs"_n, py::int_(nargs));
    rt::setattr(self, "_ndefaults"_n, py::int_(ndefaults));
    return py::none();
}

py::object function_lookup_repr(rt::Self a) {
    py::object name = rt::getattr(rt::getattr(a.self(), "_func"_n), "__name__");
    return rt::format_text("FunctionLookup(%S, ...)", name.ptr());
}

py::object function_lookup_evaluate(rt::Slots<SelfParams> a) {
    return function_lookup(a[SelfParams::self], a[SelfParams::params]);
}

BRIVET_SLOTS(OperandsInit, self, operands);
// `And` and `Or` share this init; the operands tuple is stored as given once every element passes
// the check.
py::object and_or_init(rt::Slots<OperandsInit> a) {
    py::handle operands = a[OperandsInit::operands];
    admit_boolean_operands(operands);
    rt::setattr(a[OperandsInit::self], "_operands"_n, operands);
    return py::none();
}

py::object and_evaluate(rt::Slots<SelfParams> a) { return combine(a[SelfParams::self], a[SelfParams::params], true); }
py::object or_evaluate(rt::Slots<SelfParams> a) { return combine(a[SelfParams::self], a[SelfParams::params], false); }

BRIVET_SLOTS(OperandInit, self, operand);
py::object not_init(rt::Slots<OperandInit> a) {
    py::handle operand = a[OperandInit::operand];
    // Wraps the single operand in a tuple so it goes through the same check as And/Or operands.
    admit_boolean_operands(py::make_tuple(operand));
    rt::setattr(a[OperandInit::self], "_operand"_n, operand);
    return py::none();
}

py::object not_evaluate(rt::Slots<SelfParams> a) { return negation(a[SelfParams::self], a[SelfParams::params]); }

BRIVET_SLOTS(IsEqualInit, self, operand1, operand2);
py::object is_equal_init(rt::Slots<IsEqualInit> a) {
    set_comparison(a[IsEqualInit::self], a[IsEqualInit::operand1], a[IsEqualInit::operand2]);
    return py::none();
}

py::object is_equal_evaluate(rt::Slots<SelfParams> a) { return equality(a[SelfParams::self], a[SelfParams::params]); }
py::object is_not_equal_evaluate(rt::Slots<SelfParams> a) {
    return inequality(a[SelfParams::self], a[SelfParams::params]);
}

// `IsTrue(x)` is stored as `IsEqual(x, True)` and evaluated by the inherited `equality`.
py::object is_true_init(rt::Slots<OperandInit> a) {
    set_comparison(a[OperandInit::self], a[OperandInit::operand], Py_True);
    return py::none();
}

py::object is_false_init(rt::Slots<OperandInit> a) {
    set_comparison(a[OperandInit::self], a[OperandInit::operand], Py_False);
    return py::none();
}

// `IsNotNone(x)` compares `x` with None through `inequality`, so `x` must be exactly None for the
// result to be False.
py::object is_not_none_init(rt::Slots<OperandInit> a) {
    set_comparison(a[OperandInit::self], a[OperandInit::operand], Py_None);
    return py::none();
}

BRIVET_SLOTS(CheckStringInParams, params, operands);
// The varargs tuple is passed as the sequence, with no extra operands.
py::object check_string_in_params_function(rt::Slots<CheckStringInParams> a) {
    parametrization::check_string_in_params(a[CheckStringInParams::params], a[CheckStringInParams::operands], {});
    return py::none();
}

BRIVET_SLOTS(DynamicArrayConstraintInit, self, dynamic_array_name, operand);
// Unlike `And`/`Or`/`Not`, a `FunctionLookup` is accepted here as the operand.
py::object dynamic_array_constraint_init(rt::Slots<DynamicArrayConstraintInit> a) {
    const State& s = state();
    py::handle operand = a[DynamicArrayConstraintInit::operand];
    if (!is_instance(operand, s.Lookup) && !is_instance(operand, s.BoolOperator) &&
        !is_instance(operand, s.FunctionLookup))
        rt::raise(PyExc_NotImplementedError, "Can only invert Lookup, BoolOperator, FunctionLookup");
    // The array name is stored unchecked; it is resolved only at evaluation, through `get_key`.
    rt::setattr(a[DynamicArrayConstraintInit::self], "_dynamic_array_name"_n,
                a[DynamicArrayConstraintInit::dynamic_array_name]);
    rt::setattr(a[DynamicArrayConstraintInit::self], "_operand"_n, operand);
    return py::none();
}

py::object dynamic_array_constraint_repr(rt::Self a) {
    return rt::format_text("DynamicArrayConstraint('%S', ...)", rt::getattr(a.self(), "_dynamic_array_name"_n).ptr());
}

py::object dynamic_array_constraint_evaluate(rt::Slots<SelfParams> a) {
    return row_constraint(a[SelfParams::self], a[SelfParams::params]);
}

// Class docstring for `Lookup`, with the user-facing examples.
const char* const kLookup =
    "Can be used to lookup the value of an input field. This can be used to set visibility of a field and to set "
    "a minimum and/or maximum boundary on a number field.\n\n"
    "Example usage on field visibility::\n\n"
    "    field_1 = BooleanField(\"Field 1\")\n"
    "    field_2 = NumberField(\"Field 2\", visible=Lookup(\"field_1\"))\n\n"
    "Example usage on minimum boundary::\n\n"
    "    field_1 = NumberField(\"Field 1\")\n"
    "    field_2 = NumberField(\"Field 2\", min=Lookup(\"field_1\"))";

const char* const kLookupInit = ":param target: name of input field.";

// Class docstring for `FunctionLookup`; its second example relies on the default-count rule in
// `function_lookup_init`.
const char* const kFunctionLookup =
    "Defines a lookup constraint whose output value is any function of several input fields.\n\n"
    "Example usage::\n\n"
    "    def multiply(a, b=10):\n"
    "        return a * b\n\n"
    "    field_1 = NumberField(\"Field 1\")\n"
    "    field_2 = NumberField(\"Field 2\")\n\n"
    "    # A field with a minimum of field_1 * field_2:\n"
    "    field_3 = NumberField(\"Field 3\", min=FunctionLookup(multiply, Lookup(\"field_1\"), Lookup(\"field_2\")))\n\n"
    "    # The default of b applies:\n"
    "    field_4 = NumberField(\"Field 4\", min=FunctionLookup(multiply, Lookup(\"field_1\")))\n\n"
    "    # A constant for a:\n"
    "    field_5 = NumberField(\"Field 5\", min=FunctionLookup(multiply, 8, Lookup(\"field_2\")))";

const char* const kFunctionLookupInit =
    ":param func: function or lambda expression; arguments may have default values.\n"
    ":param func_args: arguments that are provided to the function. Arguments of type Lookup / BoolOperator are "
    "evaluated first (e.g. to refer to the value of a field in the editor, a Lookup can be used).";

// Class docstring for `RowLookup`.
const char* const kRowLookup =
    "Can be used to lookup the value of an input field within the same row of the dynamic array. This can be used "
    "to set the visibility of a field and a minimum and/or maximum boundary on a number field.\n\n"
    "Example usage::\n\n"
    "    array = DynamicArray(\"Array\")\n"
    "    array.field_1 = NumberField(\"Field 1\")\n"
    "    array.field_2 = NumberField(\"Field 2\", min=RowLookup(\"field_1\"))\n\n"
    "For more complex constructions, a callback function is advised.";

const char* const kRowLookupInit = ":param target: name of input field within the dynamic array.";

// Class docstring for the abstract `BoolOperator` base.
const char* const kBoolOperator =
    ".. warning:: Do not use this class directly in an application.\n\n"
    "Base class for operators that can be used for field visibility and min/max. See the documentation of the "
    "subclasses for example implementations.";

const char* const kAnd =
    "Can be used to evaluate an arbitrary amount of operands. The result is True when all operands are True.\n\n"
    "Example usage::\n\n"
    "    field_1 = NumberField(\"Field 1\")\n"
    "    field_2 = BooleanField(\"Field 2\")\n"
    "    field_3 = NumberField(\"Field 3\", visible=And(IsEqual(Lookup(\"field_1\"), 5), Lookup(\"field_2\")))";

const char* const kOr =
    "Can be used to evaluate an arbitrary amount of operands. The result is True when at least one operand is "
    "True.\n\n"
    "Example usage::\n\n"
    "    field_1 = NumberField(\"Field 1\")\n"
    "    field_2 = BooleanField(\"Field 2\")\n"
    "    field_3 = NumberField(\"Field 3\", visible=Or(IsEqual(Lookup(\"field_1\"), 5), Lookup(\"field_2\")))";

const char* const kNot =
    "The result is True when the operand is False.\n\n"
    "Example usage::\n\n"
    "    field_1 = NumberField(\"Field 1\")\n"
    "    field_2 = NumberField(\"Field 2\", visible=Not(IsEqual(Lookup(\"field_1\"), 5)))\n\n"
    "which is the same as ``visible=IsNotEqual(Lookup(\"field_1\"), 5)``.";

const char* const kIsEqual =
    "The result is True when the two operands are equal.\n\n"
    "Example usage::\n\n"
    "    field_1 = NumberField(\"Field 1\")\n"
    "    field_2 = NumberField(\"Field 2\", visible=IsEqual(Lookup(\"field_1\"), 5))";

const char* const kIsEqualInit = ":param operand1: first operand.\n:param operand2: second operand.";

const char* const kIsNotEqual =
    "The result is True when the two operands are not equal.\n\n"
    "Example usage::\n\n"
    "    field_1 = NumberField(\"Field 1\")\n"
    "    field_2 = NumberField(\"Field 2\", visible=IsNotEqual(Lookup(\"field_1\"), 5))";

const char* const kIsTrue =
    "The result is True when the operand is True.\n\n"
    "Example usage::\n\n"
    "    field_1 = BooleanField(\"Field 1\")\n"
    "    field_2 = NumberField(\"Field 2\", visible=IsTrue(Lookup(\"field_1\")))";

const char* const kIsFalse =
    "The result is True when the operand is False.\n\n"
    "Example usage::\n\n"
    "    field_1 = BooleanField(\"Field 1\")\n"
    "    field_2 = NumberField(\"Field 2\", visible=IsFalse(Lookup(\"field_1\")))";

const char* const kIsNotNone =
    "The result is True when the operand is not None.\n\n"
    "Example usage::\n\n"
    "    field_1 = NumberField(\"Field 1\")\n"
    "    field_2 = NumberField(\"Field 2\", visible=IsNotNone(Lookup(\"field_1\")))";

// Class docstring for `DynamicArrayConstraint`; its example reaches the row through the "$row" key
// added by `row_constraint`.
const char* const kDynamicArrayConstraint =
    "This constraint facilitates the usage of other constraints within a dynamic array row.\n\n"
    ".. warning:: Currently this can only be used for the visibility of dynamic array components.\n\n"
    "Example usage::\n\n"
    "    _show_y = DynamicArrayConstraint(\"array_name\", IsTrue(Lookup(\"$row.param_x\")))\n\n"
    "    array_name = DynamicArray(\"My array\")\n"
    "    array_name.param_x = BooleanField(\"X\")\n"
    "    array_name.param_y = NumberField(\"Y\", visible=_show_y)";

const char* const kDynamicArrayConstraintInit =
    ":param dynamic_array_name: name of the dynamic array on which the constraint should be applied.\n"
    ":param operand: the inputs of the operand have to be altered to access the correct row within the dynamic "
    "array. The input for a field becomes '$row.{field_name}'.";

}  // namespace

// Fills the State fields that `evaluate` and `is_evaluable` compare against. It must run before
// `define_option_list_element`, whose `visible` annotation uses them. Classes are created in order
// so each base exists before its subclasses.
void define_constraints(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();

    s.Lookup = rt::def_class(m, "Lookup", {}, kLookup, [&](rt::ClassBody& c) {
        c.method("__init__", {str("target")}, lookup_init).doc(kLookupInit);
        c.method("__repr__", {}, lookup_repr).returns(b.str);
        c.method("_evaluate", {arg("params", t.munch)}, lookup_evaluate).returns(t.any);
    });
    s.FunctionLookup = rt::def_class(m, "FunctionLookup", {}, kFunctionLookup, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {arg("func", t.callable), rt::varargs("func_args").annot(t.any), rt::varkw("kwargs").annot(t.any)},
                 function_lookup_init)
            .doc(kFunctionLookupInit);
        c.method("__repr__", {}, function_lookup_repr).returns(b.str);
        c.method("_evaluate", {arg("params", t.munch)}, function_lookup_evaluate).returns(t.any);
    });
    s.RowLookup = rt::def_class(m, "RowLookup", {}, kRowLookup, [&](rt::ClassBody& c) {
        // Reuses `lookup_init`, so the same None check and `_target` attribute apply.
        c.method("__init__", {str("target")}, lookup_init).doc(kRowLookupInit);
        c.method("__repr__", {}, row_lookup_repr).returns(b.str);
        c.method("_evaluate", {arg("row_params", t.munch)}, row_lookup_evaluate).returns(t.any);
    });

    // `_evaluate` is abstract here; each concrete operator registers its own or inherits one from
    // `IsEqual`/`IsNotEqual`.
    s.BoolOperator = rt::def_class(m, "BoolOperator", {m.get("ABC")}, kBoolOperator, [&](rt::ClassBody& c) {
        c.method("_evaluate", {arg("params", t.munch)}, returns_none)
            .returns(b.bool_)
            .doc("Evaluate the operator.")
            .abstract();
    });
    // "Lookup" and "BoolOperator" are written as forward-reference strings inside these
    // annotations.
    py::object boolean_operand = rt::subscript(t.Union, {py::str("Lookup"), py::str("BoolOperator"), b.bool_});
    py::object any_operand = rt::subscript(t.Union, {py::str("Lookup"), py::str("BoolOperator"), t.any});

    s.And = rt::def_class(m, "And", {s.BoolOperator}, kAnd, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::varargs("operands").annot(boolean_operand)}, and_or_init);
        c.method("_evaluate", {arg("params", t.munch)}, and_evaluate).returns(b.bool_);
    });
    s.Or = rt::def_class(m, "Or", {s.BoolOperator}, kOr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::varargs("operands").annot(boolean_operand)}, and_or_init);
        c.method("_evaluate", {arg("params", t.munch)}, or_evaluate).returns(b.bool_);
    });
    s.Not = rt::def_class(m, "Not", {s.BoolOperator}, kNot, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("operand", boolean_operand)}, not_init);
        c.method("_evaluate", {arg("params", t.munch)}, not_evaluate).returns(b.bool_);
    });
    s.IsEqual = rt::def_class(m, "IsEqual", {s.BoolOperator}, kIsEqual, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("operand1", any_operand), arg("operand2", any_operand)}, is_equal_init)
            .doc(kIsEqualInit);
        c.method("_evaluate", {arg("params", t.munch)}, is_equal_evaluate).returns(b.bool_);
    });
    rt::def_function(m, "_check_string_in_params", {arg("params", t.munch), rt::varargs("operands").annot(any_operand)},
                     check_string_in_params_function)
        .returns(py::none());
    // `IsNotEqual` inherits `IsEqual.__init__` and changes only `_evaluate`. `IsTrue` and
    // `IsFalse` keep `IsEqual._evaluate`, while `IsNotNone` inherits the inequality from
    // `IsNotEqual`.
    s.IsNotEqual = rt::def_class(m, "IsNotEqual", {s.IsEqual}, kIsNotEqual, [&](rt::ClassBody& c) {
        c.method("_evaluate", {arg("params", t.munch)}, is_not_equal_evaluate).returns(b.bool_);
    });
    s.IsTrue = rt::def_class(m, "IsTrue", {s.IsEqual}, kIsTrue, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("operand", any_operand)}, is_true_init);
    });
    s.IsFalse = rt::def_class(m, "IsFalse", {s.IsEqual}, kIsFalse, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("operand", any_operand)}, is_false_init);
    });
    s.IsNotNone = rt::def_class(m, "IsNotNone", {s.IsNotEqual}, kIsNotNone, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("operand", any_operand)}, is_not_none_init);
    });

    // Here the class objects themselves are used, since all three exist by this point.
    py::object dac_operand = rt::subscript(t.Union, {s.Lookup, s.BoolOperator, s.FunctionLookup});
    // The result is a list with one value per row, or the single bool returned when the array
    // value is not a list.
    py::object dac_result = rt::subscript(t.Union, {rt::subscript(t.List, {b.bool_}), rt::subscript(t.List, {b.int_}),
                                                    rt::subscript(t.List, {b.float_}), b.bool_, b.int_, b.float_});
    s.DynamicArrayConstraint =
        rt::def_class(m, "DynamicArrayConstraint", {}, kDynamicArrayConstraint, [&](rt::ClassBody& c) {
            c.method("__init__", {str("dynamic_array_name"), arg("operand", dac_operand)},
                     dynamic_array_constraint_init)
                .doc(kDynamicArrayConstraintInit);
            c.method("__repr__", {}, dynamic_array_constraint_repr).returns(b.str);
            c.method("_evaluate", {arg("params", t.munch)}, dynamic_array_constraint_evaluate).returns(dac_result);
        });
}

}  // namespace brivet::parametrization
