// Class statements of the ordered attribute container, the lookups, the
// boolean operators, the dynamic-array constraint and the dynamic array.
#include "bodies.hpp"

namespace brivet::parametrization {

using namespace decl;
using namespace body;

namespace {

// Class docstring for Lookup; its examples show the two supported uses, visibility and numeric
// bounds.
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

// The examples show that positional func_args map onto func's parameters in order, and that a
// parameter left uncovered, like b=10, keeps its Python default.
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

// Unlike Lookup, the target is resolved within a single row of a dynamic array, which is why its
// _evaluate takes row_params.
const char* const kRowLookup =
    "Can be used to lookup the value of an input field within the same row of the dynamic array. This can be used "
    "to set the visibility of a field and a minimum and/or maximum boundary on a number field.\n\n"
    "Example usage::\n\n"
    "    array = DynamicArray(\"Array\")\n"
    "    array.field_1 = NumberField(\"Field 1\")\n"
    "    array.field_2 = NumberField(\"Field 2\", min=RowLookup(\"field_1\"))\n\n"
    "For more complex constructions, a callback function is advised.";

const char* const kRowLookupInit = ":param target: name of input field within the dynamic array.";

// Class docstring for the abstract BoolOperator base from which And, Or, Not and the IsEqual
// family derive.
const char* const kBoolOperator =
    ".. warning:: Do not use this class directly in an application.\n\n"
    "Base class for operators that can be used for field visibility and min/max. See the documentation of the "
    "subclasses for example implementations.";

// Operands may be Lookups, other operators or plain booleans, matching the boolean_operand
// annotation used by And's __init__.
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

// Not takes exactly one operand, unlike And and Or, which take varargs.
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

// Only IsEqual's __init__ carries this parameter text; IsNotEqual inherits the same constructor.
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

// The operand's Lookups use the "$row." prefix so that they resolve against the current row of the
// named array.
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

// The class docstring also describes the data shape: a list with one dict per row, and an empty
// list when there are no rows.
const char* const kDynamicArray =
    "Fields can be added under a dynamic array as its attributes::\n\n"
    "    layers = DynamicArray(\"Layers\")\n"
    "    layers.depth = NumberField(\"Depth\")\n"
    "    layers.material = OptionField(\"Material\", options=[\"concrete\", \"steel\"])\n\n"
    "It is not possible to add an ActionButton, DownloadButton, OptimizationButton, SetParamsButton, OutputField, "
    "HiddenField, Text, Image or ChildEntityManager to a dynamic array.\n\n"
    "The default rows of the array are filled when the editor is entered for the first time; the defaults of the "
    "fields under the array fill a row that the user adds. When `copylast` is True, an added row copies the last "
    "row instead.\n\n"
    "Data: a list of dictionaries, one per row, keyed by the names of the fields (an empty list when there are no "
    "rows); empty fields give the empty value of their kind.";

// min and max count rows, not values; row_label is limited to 30 characters and gets the row
// number appended.
const char* const kDynamicArrayInit =
    ":param ui_name: this string is visible in the user interface.\n"
    ":param min: minimum number of rows.\n"
    ":param max: maximum number of rows.\n"
    ":param copylast: copy the last row when clicking the + button; takes precedence over field defaults.\n"
    ":param visible: can be used when the visibility depends on other input fields.\n"
    ":param default: list of dictionaries with the default values of the complete array, filled before user "
    "interaction.\n"
    ":param description: more information for the user, shown as a tooltip on hover (max. 200 characters).\n"
    ":param row_label: label shown at each row; the row number is appended (max. 30 characters).";

}  // namespace

// _AttrGroup has no bases. DynamicArray derives from it, so define_attr_group must run before
// define_dynamic_array reads state().AttrGroup.
void define_attr_group(rt::Module& m) {
    const Types& t = types();
    state().AttrGroup = rt::def_class(m, "_AttrGroup", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__", {}, rt::slotted<SelfOnly>(attr_group_init)).returns(py::none());
        // Attribute lookups are routed through attr_group_getattr. "_attrs" returns the whole
        // ordered dict, and any other name is looked up inside it.
        c.method("__getattr__", {str("name")}, rt::slotted<SelfName>(attr_group_getattr))
            .returns(t.any)
            .doc("'_attrs' gives the complete ordered dict; any other name the attribute held within '_attrs'.");
        // Attribute assignments are routed through attr_group_setattr, so assigning a field such
        // as layers.depth files it under "depth" in _attrs, keeping assignment order.
        c.method("__setattr__", {str("name"), arg("value", t.any)}, rt::slotted<AttrGroupSetattr>(attr_group_setattr))
            .returns(py::none())
            .doc("'_attrs' itself is set on the object; any other name is stored under that name within '_attrs'.");
    });
}

// The order is fixed: Lookup, FunctionLookup and RowLookup come first, then BoolOperator, then the
// operators that subclass it, and finally DynamicArrayConstraint, whose annotation uses the
// finished class objects.
void define_constraints(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();

    s.Lookup = rt::def_class(m, "Lookup", {}, kLookup, [&](rt::ClassBody& c) {
        c.method("__init__", {str("target")}, rt::slotted<LookupInit>(lookup_init)).doc(kLookupInit);
        c.method("__repr__", {}, rt::slotted<SelfOnly>(lookup_repr)).returns(b.str);
        // Lookup's _evaluate reads its target from the params munch passed at evaluation time.
        c.method("_evaluate", {arg("params", t.munch)}, rt::slotted<SelfParams>(lookup_evaluate)).returns(t.any);
    });
    s.FunctionLookup = rt::def_class(m, "FunctionLookup", {}, kFunctionLookup, [&](rt::ClassBody& c) {
        // func is followed by *func_args and **kwargs, all annotated Any, so constants and Lookups
        // can be mixed in any position.
        c.method("__init__",
                 {arg("func", t.callable), rt::varargs("func_args").annot(t.any), rt::varkw("kwargs").annot(t.any)},
                 rt::slotted<FunctionLookupInit>(function_lookup_init))
            .doc(kFunctionLookupInit);
        c.method("__repr__", {}, rt::slotted<SelfOnly>(function_lookup_repr)).returns(b.str);
        c.method("_evaluate", {arg("params", t.munch)}, rt::slotted<SelfParams>(function_lookup_evaluate))
            .returns(t.any);
    });
    s.RowLookup = rt::def_class(m, "RowLookup", {}, kRowLookup, [&](rt::ClassBody& c) {
        // RowLookup reuses lookup_init for storing its target; only __repr__ and _evaluate differ
        // from Lookup.
        c.method("__init__", {str("target")}, rt::slotted<LookupInit>(lookup_init)).doc(kRowLookupInit);
        c.method("__repr__", {}, rt::slotted<SelfOnly>(row_lookup_repr)).returns(b.str);
        c.method("_evaluate", {arg("row_params", t.munch)}, rt::slotted<RowLookupEvaluate>(row_lookup_evaluate))
            .returns(t.any);
    });

    // ABC is looked up in m, so it must already be defined in the module. _evaluate is declared
    // abstract with a body that returns None.
    s.BoolOperator = rt::def_class(m, "BoolOperator", {m.get("ABC")}, kBoolOperator, [&](rt::ClassBody& c) {
        c.method("_evaluate", {arg("params", t.munch)}, returns_none)
            .returns(b.bool_)
            .doc("Evaluate the operator.")
            .abstract();
    });
    // "Lookup" and "BoolOperator" are given as strings, so these annotations name the classes
    // without holding the class objects.
    py::object boolean_operand = Union({py::str("Lookup"), py::str("BoolOperator"), b.bool_});
    py::object any_operand = Union({py::str("Lookup"), py::str("BoolOperator"), t.any});

    s.And = rt::def_class(m, "And", {s.BoolOperator}, kAnd, [&](rt::ClassBody& c) {
        // And and Or share and_or_init; they differ only in the _evaluate they install.
        c.method("__init__", {rt::varargs("operands").annot(boolean_operand)}, rt::slotted<OperandsInit>(and_or_init));
        c.method("_evaluate", {arg("params", t.munch)}, rt::slotted<SelfParams>(and_evaluate)).returns(b.bool_);
    });
    s.Or = rt::def_class(m, "Or", {s.BoolOperator}, kOr, [&](rt::ClassBody& c) {
        c.method("__init__", {rt::varargs("operands").annot(boolean_operand)}, rt::slotted<OperandsInit>(and_or_init));
        c.method("_evaluate", {arg("params", t.munch)}, rt::slotted<SelfParams>(or_evaluate)).returns(b.bool_);
    });
    s.Not = rt::def_class(m, "Not", {s.BoolOperator}, kNot, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("operand", boolean_operand)}, rt::slotted<OperandInit>(not_init));
        c.method("_evaluate", {arg("params", t.munch)}, rt::slotted<SelfParams>(not_evaluate)).returns(b.bool_);
    });
    // IsEqual's two-operand constructor is inherited unchanged by IsNotEqual.
    s.IsEqual = rt::def_class(m, "IsEqual", {s.BoolOperator}, kIsEqual, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("operand1", any_operand), arg("operand2", any_operand)},
                 rt::slotted<IsEqualInit>(is_equal_init))
            .doc(kIsEqualInit);
        c.method("_evaluate", {arg("params", t.munch)}, rt::slotted<SelfParams>(is_equal_evaluate)).returns(b.bool_);
    });
    // The module-level helper takes params followed by any number of operands, each annotated like
    // an IsEqual operand.
    rt::def_function(m, "_check_string_in_params", {arg("params", t.munch), rt::varargs("operands").annot(any_operand)},
                     rt::slotted<CheckStringInParams>(body::check_string_in_params))
        .returns(py::none());
    // IsNotEqual overrides only _evaluate; its constructor comes from IsEqual.
    s.IsNotEqual = rt::def_class(m, "IsNotEqual", {s.IsEqual}, kIsNotEqual, [&](rt::ClassBody& c) {
        c.method("_evaluate", {arg("params", t.munch)}, rt::slotted<SelfParams>(is_not_equal_evaluate))
            .returns(b.bool_);
    });
    // IsTrue and IsFalse keep IsEqual's _evaluate and replace only __init__ with a one-operand
    // form.
    s.IsTrue = rt::def_class(m, "IsTrue", {s.IsEqual}, kIsTrue, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("operand", any_operand)}, rt::slotted<OperandInit>(is_true_init));
    });
    s.IsFalse = rt::def_class(m, "IsFalse", {s.IsEqual}, kIsFalse, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("operand", any_operand)}, rt::slotted<OperandInit>(is_false_init));
    });
    // IsNotNone derives from IsNotEqual, so it inherits is_not_equal_evaluate and adds a
    // one-operand constructor.
    s.IsNotNone = rt::def_class(m, "IsNotNone", {s.IsNotEqual}, kIsNotNone, [&](rt::ClassBody& c) {
        c.method("__init__", {arg("operand", any_operand)}, rt::slotted<OperandInit>(is_not_none_init));
    });

    // By this point the classes exist, so this Union holds the class objects themselves rather
    // than name strings.
    py::object dac_operand = Union({s.Lookup, s.BoolOperator, s.FunctionLookup});
    // The result may be a list of bool, int or float values, or a single such value.
    py::object dac_result = Union({List(b.bool_), List(b.int_), List(b.float_), b.bool_, b.int_, b.float_});
    s.DynamicArrayConstraint =
        rt::def_class(m, "DynamicArrayConstraint", {}, kDynamicArrayConstraint, [&](rt::ClassBody& c) {
            c.method("__init__", {str("dynamic_array_name"), arg("operand", dac_operand)},
                     rt::slotted<DynamicArrayConstraintInit>(dynamic_array_constraint_init))
                .doc(kDynamicArrayConstraintInit);
            c.method("__repr__", {}, rt::slotted<SelfOnly>(dynamic_array_constraint_repr)).returns(b.str);
            c.method("_evaluate", {arg("params", t.munch)}, rt::slotted<SelfParams>(dynamic_array_constraint_evaluate))
                .returns(dac_result);
        });
}

// The state fields AttrGroup, Lookup, FunctionLookup and BoolOperator are read here, so
// define_attr_group and define_constraints must have run first.
void define_dynamic_array(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    const Types& t = types();
    State& s = state();
    // min and max accept an int, a Lookup, a FunctionLookup or any callable.
    py::object bound = Union({b.int_, s.Lookup, s.FunctionLookup, t.callable});
    // visible additionally accepts a bool or a BoolOperator, and defaults to True below.
    py::object visible = Union({b.bool_, s.BoolOperator, s.Lookup, s.FunctionLookup, t.callable});

    s.DynamicArray = rt::def_class(m, "DynamicArray", {s.AttrGroup}, kDynamicArray, [&](rt::ClassBody& c) {
        c.attr("_type", py::str("DynamicArray"));
        // copylast is annotated bool but defaults to None; min, max and default also default to
        // None, and visible to True.
        c.method("__init__",
                 {str("ui_name"), arg("min", bound, py::none()), arg("max", bound, py::none()),
                  arg("copylast", b.bool_, py::none()), arg("visible", visible, py::bool_(true)),
                  arg("default", List(b.dict), py::none()), str_kw("description", py::none()),
                  str_kw("row_label", py::none())},
                 rt::slotted<DynamicArrayInit>(dynamic_array_init))
            .doc(kDynamicArrayInit);
        // valid_params is marked .as_dict() and returned as a dict.
        c.method("_validate", {str("name"), arg("params", t.params), arg("valid_params", b.dict).as_dict()},
                 rt::slotted<Validate>(dynamic_array_validate))
            .returns(b.dict);
        c.method("_generate_entity_type", {str("name")}, rt::slotted<SelfName>(dynamic_array_generate_entity_type))
            .returns(b.dict);
        c.method("_generate", generation(false), rt::slotted<GenerateOuter>(dynamic_array_generate)).returns(b.dict);
        // The combined handler takes params and an origin keyword plus the shared entity_context
        // parameters, and returns a bound_pair like the separate min and max handlers.
        c.method("_handle_min_max_constraint", join({arg("params", t.munch), str_kw("origin")}, entity_context()),
                 rt::slotted<ArrayHandleMinMax>(dynamic_array_handle_min_max))
            .returns(t.bound_pair)
            .doc(handle_min_max_doc);
        // The min handler and the max handler below take the same parameters and differ only in
        // the body they bind.
        c.method("_handle_min_constraint", join({arg("params", t.munch)}, entity_context()),
                 rt::slotted<ArrayHandler>(dynamic_array_handle_min))
            .returns(t.bound_pair)
            .doc("Min constraint handler.");
        c.method("_handle_max_constraint", join({arg("params", t.munch)}, entity_context()),
                 rt::slotted<ArrayHandler>(dynamic_array_handle_max))
            .returns(t.bound_pair)
            .doc("Max constraint handler.");
    });
}

}  // namespace brivet::parametrization
