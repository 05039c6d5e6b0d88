import warnings

from munch import Munch

from brivet import parametrization as form

_CONTEXT = {"entity_id": 1, "entity_name": "entity", "workspace_id": 1}
_PARAMS = Munch(a=1, b=True, arr=[{"x": 1, "y": True}, {"x": 2, "y": False}])


def _with(element, **attributes):
    """`element` with the given attributes set: children of a group, or stored settings replaced as app code can."""
    for name, value in attributes.items():
        setattr(element, name, value)
    return element


def _number_in_array(value):
    return _with(form.DynamicArray("arr"), x=form.NumberField("x", min=value, max=value))


def _table_with(value):
    return _with(form.Table("t"), c=value)


def _page_with(value):
    return _with(form.Page("p"), child=value)


def _array_with(value):
    return _with(form.DynamicArray("arr"), x=value)


def _options_returning(value):
    def options(params, **kwargs):
        return value
    return form.OptionField("o", options)


def _form_with(value):
    """A form class whose one element is `value`."""
    class Form(form.Parametrization):
        element = value
    return Form()


def _returning(cls, hook, value, *args, **kwargs):
    """An instance of a subclass of `cls` whose member `hook` returns `value` (however it is called)."""
    subclass = type(f"Returning{cls.__name__}", (cls,), {hook: staticmethod(lambda *a, **k: value)})
    return subclass(*args, **kwargs)


def _form_class_with(fields):
    class Form(form.Parametrization):
        n = form.NumberField("n")
    Form.__fields__ = fields
    return Form()


def _decoded_by(codec):
    mapping = form._FIELD_TYPE_MAPPING
    previous = mapping["color"]
    mapping["color"] = codec
    try:
        return form._deserialize_params({"a": {"type": "color"}}, {"a": 1})
    finally:
        mapping["color"] = previous


def _generated(element, name="x"):
    return element._generate(name, _PARAMS, **_CONTEXT)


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
    ("MultiSelectField value", lambda v: form.MultiSelectField("a", ["x"])._specific_validation(v)),
    ("_GeoMultiPointField._serialize_param", lambda v: form._GeoMultiPointField._serialize_param(v)),
    # The rows of a dynamic array, read while constraints and value checks run.
    ("DynamicArray rows validation", lambda v: _array_with(form.NumberField("x"))._validate("arr", {"arr": v}, {})),
    ("Field rows validation",
     lambda v: form.NumberField("x")._validate("arr.x", {"arr": v}, {}, dynamic_array_name="arr")),
    ("Field._get_visibility(rows)",
     lambda v: form.Field._get_visibility(form.RowLookup("x"), {"arr": v}, "arr", **_CONTEXT)),
    ("Field._get_min_max(rows)", lambda v: form.Field._get_min_max(form.RowLookup("x"), {"arr": v}, "arr", **_CONTEXT)),
    ("DynamicArrayConstraint._evaluate(rows)",
     lambda v: form.DynamicArrayConstraint("arr", form.Lookup("$row.x"))._evaluate({"arr": v})),
    ("OptionField options callback rows", lambda v: _options_returning([["a"], ["b"]])._generate(
        "arr.o", {"arr": v}, dynamic_array_name="arr", **_CONTEXT)),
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
    # Settings that app code can replace on an element.
    ("Page _attrs", lambda v: _generated(_with(form.Page("p"), _attrs=v))),
    ("Page _attrs statically", lambda v: _with(form.Page("p"), _attrs=v)._generate_entity_type("p")),
    ("Page _attrs validation", lambda v: _with(form.Page("p"), _attrs=v)._validate("p", _PARAMS, {})),
    ("DynamicArray _attrs", lambda v: _generated(_with(form.DynamicArray("a"), _attrs=v), "arr")),
    ("DynamicArray _attrs validation", lambda v: _with(form.DynamicArray("a"), _attrs=v)._validate("arr", _PARAMS, {})),
    ("DynamicArray _default", lambda v: _generated(_with(form.DynamicArray("a"), _default=v), "arr")),
    ("Table _attrs", lambda v: _generated(_with(form.Table("t"), _attrs=v))),
    ("Table _SUPPORTED_FIELDS", lambda v: _generated(_with(_table_with(form.TextField("c")), _SUPPORTED_FIELDS=v))),
    ("And _operands", lambda v: _with(form.And(True), _operands=v)._evaluate(_PARAMS)),
    ("Not _operand", lambda v: _with(form.Not(True), _operand=v)._evaluate(_PARAMS)),
    ("IsEqual _operand1", lambda v: _with(form.IsEqual(1, 1), _operand1=v)._evaluate(_PARAMS)),
    ("FunctionLookup _func_args", lambda v: _with(form.FunctionLookup(len, "a"), _func_args=v)._evaluate(_PARAMS)),
    ("FunctionLookup _func", lambda v: _with(form.FunctionLookup(len, "a"), _func=v)._evaluate(_PARAMS)),
    ("Lookup _target", lambda v: _with(form.Lookup("a"), _target=v)._evaluate(_PARAMS)),
    ("DynamicArrayConstraint _dynamic_array_name",
     lambda v: _with(form.DynamicArrayConstraint("arr", form.Lookup("$row.x")), _dynamic_array_name=v)._evaluate(
         _PARAMS)),
    ("DynamicArrayConstraint._evaluate(params)",
     lambda v: form.DynamicArrayConstraint("arr", form.Lookup("$row.x"))._evaluate(v)),
    ("OptionField _options", lambda v: _with(form.OptionField("o", ["a"]), _options=v)._specific_validation("a")),
    ("OptionField _options generated", lambda v: _generated(_with(form.OptionField("o", ["a"]), _options=v))),
    ("OptionField _dynamic_options", lambda v: _generated(_with(form.OptionField("o", ["a"]), _dynamic_options=v))),
    ("OptionField options callback in an array",
     lambda v: _options_returning(v)._generate("arr.o", _PARAMS, dynamic_array_name="arr", **_CONTEXT)),
    ("Field _visible", lambda v: _generated(_with(form.TextField("t"), _visible=v))),
    ("Field _visible in an array",
     lambda v: _with(form.TextField("t"), _visible=v)._generate("arr.t", _PARAMS, dynamic_array_name="arr",
                                                                **_CONTEXT)),
    ("Field _visible validation", lambda v: _with(form.NumberField("a"), _visible=v)._validate("a", _PARAMS, {})),
    ("NumberField _min validation", lambda v: _with(form.NumberField("n"), _min=v)._specific_validation(1, _PARAMS)),
    ("Parametrization __fields__", lambda v: _form_class_with(v)._generate(_PARAMS, **_CONTEXT)),
    ("Parametrization __fields__ validation", lambda v: _form_class_with(v)._create_valid_params({"n": 1})),
    ("_FIELD_TYPE_MAPPING codec", lambda v: _decoded_by(v)),
    # Hooks of app subclasses returning what no element would.
    ("Field._generate_entity_type result", lambda v: _generated(_returning(form.TextField, "_generate_entity_type", v,
                                                                           "t"))),
    ("Field._generate result in a page", lambda v: _generated(_page_with(_returning(form.TextField, "_generate", v,
                                                                                      "t")), "p")),
    ("Field._generate result in a form",
     lambda v: _form_with(_returning(form.TextField, "_generate", v, "t"))._generate(_PARAMS, **_CONTEXT)),
    ("Field._generate result in an array",
     lambda v: _generated(_array_with(_returning(form.TextField, "_generate", v, "t")), "arr")),
    ("Field._generate result in a table",
     lambda v: _generated(_table_with(_returning(form.TextField, "_generate", v, "t")), "t")),
    ("Field._generate_entity_type result in a page",
     lambda v: _page_with(_returning(form.TextField, "_generate_entity_type", v, "t"))._generate_entity_type("p")),
    ("Field._generate_entity_type result in a form",
     lambda v: _form_with(_returning(form.TextField, "_generate_entity_type", v, "t"))._generate_entity_type()),
    ("Field._validate result in a form",
     lambda v: _form_with(_returning(form.NumberField, "_validate", v, "n"))._create_valid_params({"element": 1})),
    ("Field._validate result in an array",
     lambda v: _array_with(_returning(form.NumberField, "_validate", v, "n"))._validate("arr", _PARAMS, {})),
    ("Field._handle_visible_constraint result", lambda v: _generated(_returning(
        form.TextField, "_handle_visible_constraint", v, "t"))),
    ("Field._get_visibility result in an array", lambda v: _returning(form.TextField, "_get_visibility", v, "t")
     ._generate("arr.t", _PARAMS, dynamic_array_name="arr", **_CONTEXT)),
    ("Field._get_valid_visible_evaluation result", lambda v: _generated(_returning(
        form.TextField, "_get_valid_visible_evaluation", v, "t", visible=form.Lookup("b")))),
    ("NumberField._handle_min_constraint result", lambda v: _generated(_returning(
        form.NumberField, "_handle_min_constraint", v, "n"))),
    ("NumberField._get_min_max result", lambda v: _returning(form.NumberField, "_get_min_max", v, "n", min=1)
     ._specific_validation(1, _PARAMS)),
    ("NumberField._get_valid_min_max_evaluation result in an array",
     lambda v: _returning(form.NumberField, "_get_valid_min_max_evaluation", v, "n", min=form.Lookup("a"))
     ._generate("arr.n", _PARAMS, dynamic_array_name="arr", **_CONTEXT)),
    ("OptionField._handle_options_constraint result", lambda v: _generated(_returning(
        form.OptionField, "_handle_options_constraint", v, "o", ["a"]))),
    ("OptionListElement._serialize result",
     lambda v: _generated(form.OptionField("o", [_returning(form.OptionListElement, "_serialize", v, "a")]))),
    ("OptionListElement._is_visible result", lambda v: form.OptionField(
        "o", [_returning(form.OptionListElement, "_is_visible", v, "a")])._specific_validation("a", _PARAMS)),
    ("Lookup._evaluate result in And", lambda v: form.And(_returning(form.Lookup, "_evaluate", v, "a"))._evaluate(
        _PARAMS)),
    ("Lookup._evaluate result in IsEqual",
     lambda v: form.IsEqual(_returning(form.Lookup, "_evaluate", v, "a"), 1)._evaluate(_PARAMS)),
    ("Lookup._evaluate result as visibility",
     lambda v: _generated(form.TextField("t", visible=_returning(form.Lookup, "_evaluate", v, "a")))),
    ("Lookup._evaluate result as a row's visibility",
     lambda v: form.TextField("t", visible=form.DynamicArrayConstraint(
         "arr", _returning(form.Lookup, "_evaluate", v, "a")))._generate("arr.t", _PARAMS, dynamic_array_name="arr",
                                                                         **_CONTEXT)),
    ("Step._generate_entity_type result", lambda v: _generated(_returning(form.Step, "_generate_entity_type", v, "s"))),
    ("MapSelectInteraction._serialize result", lambda v: form.ActionButton(
        "b", "m", interaction=_returning(form.MapSelectInteraction, "_serialize", v, "v"))._generate_entity_type("b")),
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
