import warnings

from munch import Munch

from brivet import parametrization as form

_CONTEXT = {"entity_id": 1, "entity_name": "entity", "workspace_id": 1}
_PARAMS = Munch(a=1, b=True, arr=[{"x": 1, "y": True}, {"x": 2, "y": False}])


def _number_in_array(value):
    array = form.DynamicArray("arr")
    array.x = form.NumberField("x", min=value, max=value)
    return array


def _table_with(value):
    table = form.Table("t")
    table.c = value
    return table


def _options_returning(value):
    def options(params, **kwargs):
        return value
    return form.OptionField("o", options)


def _form_with(value):
    """A form class whose one element is `value`."""
    class Form(form.Parametrization):
        element = value
    return Form()


def _page_with(value):
    page = form.Page("p")
    page.child = value
    return page


def _quietly(call):
    """The row's call with the form module's warnings (misused constraints) silenced."""
    def run(value):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            return call(value)
    return run


_ROWS = [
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
    ("Table column", lambda v: _table_with(v)._generate("t", _PARAMS, **_CONTEXT)),
    ("OptionField options callback", lambda v: _options_returning(v)._generate("o", _PARAMS, **_CONTEXT)),
    ("OptionField value", lambda v: form.OptionField("o", ["a", "b"])._specific_validation(v)),
    ("ColorField._deserialize_param", lambda v: form.ColorField._deserialize_param(v)),
    ("DateField._deserialize_param", lambda v: form.DateField._deserialize_param(v)),
    ("NumberField value", lambda v: form.NumberField("n", min=0, max=1)._specific_validation(v)),
    ("MapSelectInteraction(min_select)", lambda v: form.MapSelectInteraction("v", min_select=v)),
    ("ActionButton(visible)", lambda v: form.ActionButton("a", "m", visible=v)),
    ("GeometryMultiSelectField(default)", lambda v: form.GeometryMultiSelectField("a", default=v)),
    ("EntityOptionField(entity_type_names)", lambda v: form.EntityOptionField("a", v)),
    ("ChildEntityOptionField(visible)", lambda v: form.ChildEntityOptionField("a", visible=v)),
    ("EntityOptionField value", lambda v: form.EntityOptionField("a", ["b"])._specific_validation(v, None)),
    ("EntityMultiSelectField value", lambda v: form.EntityMultiSelectField("a", ["b"])._specific_validation(v, None)),
    ("EntityOptionField._deserialize_param", lambda v: form.EntityOptionField._deserialize_param(v, 1)),
    ("EntityMultiSelectField._deserialize_param", lambda v: form.EntityMultiSelectField._deserialize_param(v, 1)),
    ("EntityMultiSelectField._serialize_param", lambda v: form.EntityMultiSelectField._serialize_param(v)),
    ("ChildEntityManager(entity_type_name)", lambda v: form.ChildEntityManager(v)),
    ("FileField(file_types)", lambda v: form.FileField("a", v)._generate_entity_type("a")),
    ("FileField(max_size)", lambda v: form.FileField("a", max_size=v)._generate("a", _PARAMS, **_CONTEXT)),
    ("MultiFileField value", lambda v: form.MultiFileField("a")._specific_validation(v, None)),
    ("FileField._deserialize_param", lambda v: form.FileField._deserialize_param(v, 1)),
    ("FileField._deserialize_param(workspace_id)", lambda v: form.FileField._deserialize_param(1, v)),
    ("MultiFileField._deserialize_param", lambda v: form.MultiFileField._deserialize_param(v, 1)),
    ("GeoPointField(default)", lambda v: form.GeoPointField("a", default=v)._generate_entity_type("a")),
    ("GeoPointField._deserialize_param", lambda v: form.GeoPointField._deserialize_param(v)),
    ("GeoPointField._deserialize_param(lat)", lambda v: form.GeoPointField._deserialize_param({"lat": v, "lon": 1})),
    ("GeoPolylineField._deserialize_param", lambda v: form.GeoPolylineField._deserialize_param(v)),
    ("GeoPolygonField._deserialize_param", lambda v: form.GeoPolygonField._deserialize_param(v)),
    ("GeoPolygonField._serialize_param", lambda v: form.GeoPolygonField._serialize_param(v)),
    ("_GeoMultiPolygonField(default)", lambda v: form._GeoMultiPolygonField("a", default=v)._generate_entity_type("a")),
    ("_GeoMultiPointField._deserialize_param", lambda v: form._GeoMultiPointField._deserialize_param(v)),
    ("_GeoMultiPolylineField._deserialize_param", lambda v: form._GeoMultiPolylineField._deserialize_param([v])),
    ("GeometrySelectField value", lambda v: form.GeometrySelectField("a")._specific_validation(v)),
    ("GeometryMultiSelectField value", lambda v: form.GeometryMultiSelectField("a")._specific_validation(v)),
    ("GeometryMultiSelectField(min_select)", lambda v: form.GeometryMultiSelectField("a", min_select=v)),
    ("GeometryMultiSelectField(max_select)", lambda v: form.GeometryMultiSelectField("a", max_select=v)),
    # Layout and the form root.
    ("Page(views)", lambda v: form.Page("p", views=v)),
    ("Page(width)", lambda v: form.Page("p", width=v)),
    ("Page child", lambda v: _page_with(v)._generate("p", _PARAMS, **_CONTEXT)),
    ("Page child validation", lambda v: _page_with(v)._validate("p", {"p": {"child": v}}, {})),
    ("Tab(visible)", lambda v: form.Tab("t", visible=v)._generate("t", _PARAMS, **_CONTEXT)),
    ("Section(description)", lambda v: form.Section("s", description=v)),
    ("Step(enabled)", lambda v: form.Step("s", enabled=v)._generate("s", _PARAMS, **_CONTEXT)),
    ("Step(on_next)", lambda v: form.Step("s", on_next=v)),
    ("Step(previous_label)", lambda v: form.Step("s", previous_label=v)),
    ("Step._get_step_enabled(operand)", lambda v: form.Step._get_step_enabled(v, _PARAMS, **_CONTEXT)),
    ("Parametrization(width)", lambda v: form.Parametrization(width=v)),
    ("Parametrization element", lambda v: _form_with(v)._generate(_PARAMS, **_CONTEXT)),
    ("Parametrization element statically", lambda v: _form_with(v)._generate_entity_type()),
    ("Parametrization._create_valid_params(params)",
     lambda v: _form_with(form.NumberField("n"))._create_valid_params(v)),
    ("Parametrization._validate_field_name", lambda v: form.Parametrization()._validate_field_name([v])),
    ("Parametrization._validate_field_name content",
     lambda v: form.Parametrization()._validate_field_name([{"name": "a", "content": v}])),
    # Module functions.
    ("_get_key_recursive(params)", lambda v: form._get_key_recursive(v, "a.b")),
    ("_get_key_recursive(key)", lambda v: form._get_key_recursive(_PARAMS, v)),
    ("_set_key_recursive(params)", lambda v: form._set_key_recursive(v, "a.b", 1)),
    ("_add_key_recursive(keys)", lambda v: form._add_key_recursive({}, v, 1)),
    ("_add_key_recursive(value)", lambda v: form._add_key_recursive({"a": {}}, "a.b", v)),
    ("_check_string_in_params(params)", lambda v: form._check_string_in_params(v, "a", "b")),
    ("_serialize_params(params)", lambda v: form._serialize_params(v)),
    ("_serialize_params(value)", lambda v: form._serialize_params({"a": v})),
    ("_deserialize_params(param_types)", lambda v: form._deserialize_params(v, {"a": 1})),
    ("_deserialize_params(params)", lambda v: form._deserialize_params({"a": {"type": "geo_point"}}, v)),
    ("_deserialize_params(type record)", lambda v: form._deserialize_params({"a": v}, {"a": 1})),
    ("_deserialize_params(type)", lambda v: form._deserialize_params({"a": {"type": v}}, {"a": 1})),
    ("_deserialize_params(rows)",
     lambda v: form._deserialize_params({"a": {"type": "table", "sub_types": {"c": {"type": "color"}}}}, {"a": v})),
    ("_deserialize_params(sub_types)",
     lambda v: form._deserialize_params({"a": {"type": "DynamicArray", "sub_types": v}}, {"a": [{"c": 1}]})),
    ("_deserialize_summary(summary)", lambda v: form._deserialize_summary(v)),
    ("_deserialize_summary(item)", lambda v: form._deserialize_summary({"a": v})),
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

ROWS = [(label, _quietly(call)) for label, call in _ROWS]
