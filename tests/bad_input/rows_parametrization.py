from munch import Munch

from brivet import parametrization as form

_CONTEXT = {"entity_id": 1, "entity_name": "entity", "workspace_id": 1}
_PARAMS = Munch(a=1, b=True, arr=[{"x": 1, "y": True}, {"x": 2, "y": False}])


def _number_in_array(value):
    array = form.DynamicArray("arr")
    array.x = form.NumberField("x", min=value, max=value)
    return array


ROWS = [
    # Constructors, one hostile value per argument kind.
    ("Lookup(target)", lambda v: form.Lookup(v)),
    ("RowLookup(target)", lambda v: form.RowLookup(v)),
    ("FunctionLookup(func)", lambda v: form.FunctionLookup(v, 1)),
    ("And(operand)", lambda v: form.And(v, True)),
    ("Not(operand)", lambda v: form.Not(v)),
    ("IsEqual(operand)", lambda v: form.IsEqual(v, v)._evaluate(_PARAMS)),
    ("DynamicArrayConstraint(operand)", lambda v: form.DynamicArrayConstraint("arr", v)),
    ("DynamicArray(min)", lambda v: form.DynamicArray("a", min=v)._generate("a", _PARAMS, **_CONTEXT)),
    ("DynamicArray(default)", lambda v: form.DynamicArray("a", default=v)),
    ("DynamicArray(row_label)", lambda v: form.DynamicArray("a", row_label=v)),
    ("NumberField(min) in an array", lambda v: _number_in_array(v)._generate("arr", _PARAMS, **_CONTEXT)),
    ("NumberField(step)", lambda v: form.NumberField("a", min=0, max=10, step=v)._generate_entity_type("a")),
    ("NumberField(ui_name)", lambda v: form.NumberField(v)),
    ("NumberField(variant)", lambda v: form.NumberField("a", variant=v, min=0, max=1)),
    ("TextField(default)", lambda v: form.TextField("a", default=v)),
    ("TextAreaField(visible)", lambda v: form.TextAreaField("a", visible=v)),
    ("BooleanField(visible)", lambda v: form.BooleanField("a", visible=v)._generate("a", _PARAMS, **_CONTEXT)),
    ("DateField(default)", lambda v: form.DateField("a", default=v)),
    ("ColorField(default)", lambda v: form.ColorField("a", default=v)),
    ("OptionField(options)", lambda v: form.OptionField("a", v)),
    ("MultiSelectField(default)", lambda v: form.MultiSelectField("a", ["x"], default=v)),
    ("OptionListElement(value)", lambda v: form.OptionListElement(v)),
    ("OptionListElement(visible)", lambda v: form.OptionListElement(1, visible=v)._serialize(_PARAMS)),
    ("OutputField(value)", lambda v: form.OutputField("a", value=v)._generate("a", _PARAMS, **_CONTEXT)),
    ("Text(value)", lambda v: form.Text(v)),
    ("Image(path)", lambda v: form.Image(v)),
    ("HiddenField(name)", lambda v: form.HiddenField("a", v)),
    ("Table(default)", lambda v: form.Table("a", default=v)),
    ("MapSelectInteraction(min_select)", lambda v: form.MapSelectInteraction("v", min_select=v)),
    ("ActionButton(visible)", lambda v: form.ActionButton("a", "m", visible=v)),
    ("GeometryMultiSelectField(default)", lambda v: form.GeometryMultiSelectField("a", default=v)),
    # Module functions.
    ("_get_key_recursive(params)", lambda v: form._get_key_recursive(v, "a.b")),
    ("_get_key_recursive(key)", lambda v: form._get_key_recursive(_PARAMS, v)),
    ("_set_key_recursive(params)", lambda v: form._set_key_recursive(v, "a.b", 1)),
    ("_add_key_recursive(keys)", lambda v: form._add_key_recursive({}, v, 1)),
    ("_add_key_recursive(value)", lambda v: form._add_key_recursive({"a": {}}, "a.b", v)),
    ("_check_string_in_params(params)", lambda v: form._check_string_in_params(v, "a", "b")),
    ("_serialize_params(params)", lambda v: form._serialize_params(v)),
    ("_serialize_params(value)", lambda v: form._serialize_params({"a": v})),
    # Class-level evaluation operations.
    ("Field._get_visibility(params)",
     lambda v: form.Field._get_visibility(form.RowLookup("x"), v, "arr", **_CONTEXT)),
    ("Field._get_valid_visible_evaluation(operand)",
     lambda v: form.Field._get_valid_visible_evaluation(v, _PARAMS, **_CONTEXT)),
    ("Field._get_min_max(constraint)", lambda v: form.Field._get_min_max(v, _PARAMS, "arr", **_CONTEXT)),
    ("Field._get_valid_min_max_evaluation(operand)",
     lambda v: form.Field._get_valid_min_max_evaluation(v, _PARAMS, **_CONTEXT)),
    ("Field._handle_visible_constraint(params)",
     lambda v: form.Field._handle_visible_constraint(form.Lookup("a"), v, **_CONTEXT)),
]
