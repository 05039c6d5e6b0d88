// The constraint operands: lookups, boolean operators and comparisons, and the
// dynamic-array constraint. They catch nothing: the callers decide on warnings
// and fallbacks.
#include <cmath>

#include "bodies.hpp"
#include "evaluation.hpp"

namespace brivet::parametrization {

namespace {

PyTypeObject* type_of(const py::object& cls) { return reinterpret_cast<PyTypeObject*>(cls.ptr()); }

// ------------------------------------------------------------ lookups

py::object lookup(py::handle self, py::handle params) { return get_key(params, rt::getattr(self, "_target")); }

py::object function_lookup(py::handle self, py::handle params) {
    const State& s = state();
    py::object arguments = rt::getattr(self, "_func_args");
    py::object items = rt::steal(PySequence_Tuple(arguments.ptr()));
    // The values are gathered first: a tuple filled while app code runs
    // would be seen half-made by anything that walks the collector's objects.
    py::list values;
    for (py::handle argument : items) {
        if (PyUnicode_Check(argument.ptr())) {
            check_string_in_params(params, {argument});
            rt::append(values, argument);
        } else if (is_instance(argument, s.Lookup) || is_instance(argument, s.BoolOperator) ||
                   is_instance(argument, s.FunctionLookup)) {
            rt::append(values, evaluate(argument, params));
        } else {
            rt::append(values, argument);
        }
    }
    py::object call_arguments = rt::steal(PyList_AsTuple(values.ptr()));
    return rt::steal(PyObject_Call(rt::getattr(self, "_func").ptr(), call_arguments.ptr(), nullptr));
}

// ------------------------------------------------------------ operators

// The value of an operand of And, Or and Not: evaluated when it is a lookup or
// an operator, then required to be a bool (TypeError carrying the operand).
py::object boolean_value(py::handle operand, py::handle params, bool& evaluated) {
    evaluated = is_evaluable(operand);
    if (!evaluated) return py::reinterpret_borrow<py::object>(operand);
    py::object value = evaluate(operand, params);
    if (!PyBool_Check(value.ptr())) rt::raise(rt::call(PyExc_TypeError, {operand}));
    return value;
}

// And (`all` true) and Or (`all` false): every operand is evaluated, in order.
py::object combine(py::handle self, py::handle params, bool all) {
    py::object result = py::bool_(all);
    py::object operands = rt::steal(PySequence_Tuple(rt::getattr(self, "_operands").ptr()));
    for (py::handle operand : operands) {
        bool evaluated;
        py::object value = boolean_value(operand, params, evaluated);
        // r and v / r or v, as the language combines them.
        if (rt::truthy(result) == all) result = value;
    }
    return result;
}

py::object negation(py::handle self, py::handle params) {
    bool evaluated;
    py::object value = boolean_value(rt::getattr(self, "_operand"), params, evaluated);
    return py::bool_(!rt::truthy(value));
}

// The value of a comparison's operand: evaluated when it is a lookup or an operator.
py::object operand_value(py::handle operand, py::handle params) {
    if (is_evaluable(operand)) return evaluate(operand, params);
    return py::reinterpret_borrow<py::object>(operand);
}

// numpy's allclose of two floats with its default tolerances.
bool allclose(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return false;
    if (std::isinf(a) || std::isinf(b)) return a == b;
    return std::fabs(a - b) <= 1e-08 + 1e-05 * std::fabs(b);
}

py::object equality(py::handle self, py::handle params) {
    py::object first = rt::getattr(self, "_operand1");
    py::object second = rt::getattr(self, "_operand2");
    check_string_in_params(params, {first, second});
    py::object a = operand_value(first, params);
    py::object b = operand_value(second, params);
    if (Py_TYPE(a.ptr()) != Py_TYPE(b.ptr())) return py::bool_(false);
    if (PyFloat_Check(a.ptr())) return py::bool_(allclose(rt::to_double(a), rt::to_double(b)));
    return rt::steal(PyObject_RichCompare(a.ptr(), b.ptr(), Py_EQ));
}

py::object inequality(py::handle self, py::handle params) { return py::bool_(!rt::truthy(equality(self, params))); }

void set_comparison(py::handle self, py::handle first, py::handle second) {
    rt::setattr(self, "_operand1", first);
    rt::setattr(self, "_operand2", second);
}

// ------------------------------------------------------------ dynamic-array constraint

py::object row_constraint(py::handle self, py::handle params) {
    py::object rows = get_key(params, rt::getattr(self, "_dynamic_array_name"));
    if (!PyList_Check(rows.ptr())) return py::bool_(true);
    py::object operand = rt::getattr(self, "_operand");
    py::list results;
    py::handle row_key = rt::interned("$row");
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
    for (py::handle operand : operands) {
        if (PyBool_Check(operand.ptr()) || is_evaluable(operand)) continue;
        rt::raise(PyExc_TypeError, rt::format_text("Operand '%S' cannot evaluate to a boolean. Please use types "
                                                   "Lookup, BoolOperator, or boolean.",
                                                   operand.ptr()));
    }
}

}  // namespace

bool is_evaluable(py::handle operand) {
    const State& s = state();
    return is_instance(operand, s.Lookup) || is_instance(operand, s.BoolOperator);
}

py::object evaluate(py::handle operand, py::handle params) {
    // Operands nest (and may hold themselves): one native level per operand.
    rt::RecursionGuard level(" while evaluating a constraint");
    const State& s = state();
    PyTypeObject* type = Py_TYPE(operand.ptr());
    if (type == type_of(s.Lookup) || type == type_of(s.RowLookup)) return lookup(operand, params);
    if (type == type_of(s.IsEqual) || type == type_of(s.IsTrue) || type == type_of(s.IsFalse))
        return equality(operand, params);
    if (type == type_of(s.IsNotEqual) || type == type_of(s.IsNotNone)) return inequality(operand, params);
    if (type == type_of(s.And)) return combine(operand, params, true);
    if (type == type_of(s.Or)) return combine(operand, params, false);
    if (type == type_of(s.Not)) return negation(operand, params);
    if (type == type_of(s.FunctionLookup)) return function_lookup(operand, params);
    if (type == type_of(s.DynamicArrayConstraint)) return row_constraint(operand, params);
    return rt::call_method(operand, rt::interned("_evaluate"), {params});
}

namespace {

// One operand of the string test; false when the test ends here (a string
// that names no parameter).
bool check_string(py::handle params, py::handle operand) {
    if (!PyUnicode_Check(operand.ptr())) return true;
    try {
        get_key(params, operand);
    } catch (py::error_already_set& e) {
        if (caught(e, "_ParamNotFoundError")) return false;
        throw;
    }
    rt::warn(rt::format_text("Operand '%U' is found in the params. Did you mean to use Lookup('%U') instead?",
                             operand.ptr(), operand.ptr()));
    return true;
}

}  // namespace

void check_string_in_params(py::handle params, std::initializer_list<py::handle> operands) {
    for (py::handle operand : operands)
        if (!check_string(params, operand)) return;
}

void check_string_in_params(py::handle params, py::handle sequence, std::initializer_list<py::handle> operands) {
    py::object items = rt::steal(PySequence_Tuple(sequence.ptr()));
    for (py::handle operand : items)
        if (!check_string(params, operand)) return;
    check_string_in_params(params, operands);
}

namespace body {

py::object lookup_init(const rt::Args& a) {
    py::handle target = a[LookupInit::target];
    if (target.is_none()) rt::raise(PyExc_NotImplementedError, "Can only lookup string");
    rt::setattr(a[LookupInit::self], "_target", target);
    return py::none();
}

py::object lookup_repr(const rt::Args& a) {
    return rt::format_text("Lookup('%S')", rt::getattr(a[SelfOnly::self], "_target").ptr());
}

py::object lookup_evaluate(const rt::Args& a) { return lookup(a[SelfParams::self], a[SelfParams::params]); }

py::object row_lookup_repr(const rt::Args& a) {
    return rt::format_text("RowLookup('%S')", rt::getattr(a[SelfOnly::self], "_target").ptr());
}

py::object row_lookup_evaluate(const rt::Args& a) {
    return lookup(a[RowLookupEvaluate::self], a[RowLookupEvaluate::row_params]);
}

// FunctionLookup(func, *func_args, **kwargs): the keywords are accepted and dropped.
py::object function_lookup_init(const rt::Args& a) {
    using S = FunctionLookupInit;
    py::handle self = a[S::self], func = a[S::func], func_args = a[S::func_args];
    py::object argspec = rt::call(global("getfullargspec"), {func});
    Py_ssize_t nargs = rt::length(rt::getattr(argspec, "args"));
    py::object defaults = rt::getattr(argspec, "defaults");
    Py_ssize_t ndefaults = defaults.is_none() ? 0 : rt::length(defaults);
    Py_ssize_t given = PyTuple_GET_SIZE(func_args.ptr());
    Py_ssize_t least = nargs - ndefaults;
    if (given < least || given > nargs) {
        py::object name = rt::getattr(func, "__name__");
        rt::raise(PyExc_TypeError, rt::format_text("Lookup function %S requires from %zd to %zd arguments (%zd given)",
                                                   name.ptr(), least, nargs, given));
    }
    rt::setattr(self, "_func", func);
    rt::setattr(self, "_func_args", func_args);
    rt::setattr(self, "_nargs", py::int_(nargs));
    rt::setattr(self, "_ndefaults", py::int_(ndefaults));
    return py::none();
}

py::object function_lookup_repr(const rt::Args& a) {
    py::object name = rt::getattr(rt::getattr(a[SelfOnly::self], "_func"), "__name__");
    return rt::format_text("FunctionLookup(%S, ...)", name.ptr());
}

py::object function_lookup_evaluate(const rt::Args& a) {
    return function_lookup(a[SelfParams::self], a[SelfParams::params]);
}

py::object and_or_init(const rt::Args& a) {
    py::handle operands = a[OperandsInit::operands];
    admit_boolean_operands(operands);
    rt::setattr(a[OperandsInit::self], "_operands", operands);
    return py::none();
}

py::object and_evaluate(const rt::Args& a) { return combine(a[SelfParams::self], a[SelfParams::params], true); }
py::object or_evaluate(const rt::Args& a) { return combine(a[SelfParams::self], a[SelfParams::params], false); }

py::object not_init(const rt::Args& a) {
    py::handle operand = a[OperandInit::operand];
    admit_boolean_operands(py::make_tuple(operand));
    rt::setattr(a[OperandInit::self], "_operand", operand);
    return py::none();
}

py::object not_evaluate(const rt::Args& a) { return negation(a[SelfParams::self], a[SelfParams::params]); }

py::object is_equal_init(const rt::Args& a) {
    set_comparison(a[IsEqualInit::self], a[IsEqualInit::operand1], a[IsEqualInit::operand2]);
    return py::none();
}

py::object is_equal_evaluate(const rt::Args& a) { return equality(a[SelfParams::self], a[SelfParams::params]); }
py::object is_not_equal_evaluate(const rt::Args& a) { return inequality(a[SelfParams::self], a[SelfParams::params]); }

py::object is_true_init(const rt::Args& a) {
    set_comparison(a[OperandInit::self], a[OperandInit::operand], Py_True);
    return py::none();
}

py::object is_false_init(const rt::Args& a) {
    set_comparison(a[OperandInit::self], a[OperandInit::operand], Py_False);
    return py::none();
}

py::object is_not_none_init(const rt::Args& a) {
    set_comparison(a[OperandInit::self], a[OperandInit::operand], Py_None);
    return py::none();
}

py::object check_string_in_params(const rt::Args& a) {
    parametrization::check_string_in_params(a[CheckStringInParams::params], a[CheckStringInParams::operands], {});
    return py::none();
}

py::object dynamic_array_constraint_init(const rt::Args& a) {
    using S = DynamicArrayConstraintInit;
    const State& s = state();
    py::handle operand = a[S::operand];
    if (!is_instance(operand, s.Lookup) && !is_instance(operand, s.BoolOperator) &&
        !is_instance(operand, s.FunctionLookup))
        rt::raise(PyExc_NotImplementedError, "Can only invert Lookup, BoolOperator, FunctionLookup");
    rt::setattr(a[S::self], "_dynamic_array_name", a[S::dynamic_array_name]);
    rt::setattr(a[S::self], "_operand", operand);
    return py::none();
}

py::object dynamic_array_constraint_repr(const rt::Args& a) {
    return rt::format_text("DynamicArrayConstraint('%S', ...)",
                           rt::getattr(a[SelfOnly::self], "_dynamic_array_name").ptr());
}

py::object dynamic_array_constraint_evaluate(const rt::Args& a) {
    return row_constraint(a[SelfParams::self], a[SelfParams::params]);
}

}  // namespace body

}  // namespace brivet::parametrization
