import copy
import datetime
import itertools

import munch
import numpy as np

import brivet.parametrization as p
from brivet.core import Color
from brivet.errors import UserError
from brivet.geometry import GeoPoint

MODULES = [p]

_CONTEXT = {"entity_id": 1, "entity_name": "entity-1", "workspace_id": 1}


def _row_options(params, **kwargs):
    return [[f"{row['n']}", "x"] for row in params["page"]["arr"]]


def _options(params, **kwargs):
    return ["a", "b", params["page"]["choice"]]


def _failing(params, entity_name, **kwargs):
    # Fails when a form is generated for an entity; validation asks without one.
    if entity_name == "entity-1":
        raise UserError("not now")
    return True


def _total(a, b=0):
    return a + b


class _ArrayForm(p.Parametrization):
    arr = p.DynamicArray("Arr")
    arr.x = p.NumberField("X", min=p.RowLookup("arr.x"))
    arr.n = p.IntegerField("N")
    arr.o = p.OptionField("O", options=["a", "b"])


class _Form(p.Parametrization):
    page = p.Page("Page")
    page.choice = p.OptionField("Choice", options=["a", "b", p.OptionListElement("c", visible=p.Lookup("page.flag"))])
    page.flag = p.BooleanField("Flag")
    page.size = p.NumberField("Size", min=p.Lookup("page.low"), max=lambda params, **kwargs: 10,
                              visible=p.And(p.Lookup("page.flag"), p.Not(p.IsEqual(p.Lookup("page.choice"), "b"))))
    page.low = p.NumberField("Low")
    page.arr = p.DynamicArray("Rows", min=1, max=3)
    page.arr.n = p.IntegerField("N", min=p.RowLookup("page.arr.n"))
    page.arr.pick = p.OptionField("Pick", options=_row_options)
    page.arr.shown = p.TextField("Shown", visible=p.DynamicArrayConstraint("page.arr", p.IsTrue(p.Lookup("$row.on"))))
    page.arr.on = p.BooleanField("On")
    page.table = p.Table("Table")
    page.table.label = p.TextField("Label")
    page.table.kind = p.OptionField("Kind", options=["x", "y"])
    page.sum = p.OutputField("Sum", value=p.FunctionLookup(_total, p.Lookup("page.low"), p.Lookup("page.size")))
    page.dynamic = p.MultiSelectField("Dynamic", options=_options)
    page.broken = p.TextField("Broken", visible=_failing)
    step = p.Step("Step", enabled=p.Or(p.IsFalse(p.Lookup("page.flag")), p.IsNotNone(p.Lookup("page.low"))))
    step.tab = p.Tab("Tab")
    step.tab.section = p.Section("Section", visible=p.IsNotEqual(p.Lookup("page.choice"), "c"))
    step.tab.section.color = p.ColorField("Colour")
    step.tab.section.point = p.GeoPointField("Point")
    step.tab.section.day = p.DateField("Day")
    step.hidden = p.HiddenField("Hidden", name="hidden")


_PARAMS = {
    "page": {"choice": "c", "flag": True, "size": 5.0, "low": 1.0,
             "arr": [{"n": 1, "pick": "1", "shown": "a", "on": True}, {"n": 2, "pick": "x", "shown": "b", "on": False}],
             "table": [{"label": "l", "kind": "x"}], "sum": 6.0, "dynamic": ["a"], "broken": "t"},
    "step": {"tab": {"section": {"color": {"r": 1, "g": 2, "b": 3}, "point": {"lat": 52.0, "lon": 5.0},
                                 "day": "2024-05-01"}}},
    "hidden": 7,
}

_TYPES = {
    "page.arr": {"type": "DynamicArray", "sub_types": {"n": {"type": "integer"}, "pick": {"type": "select"}}},
    "step.tab.section.color": {"type": "color"},
    "step.tab.section.point": {"type": "geo_point"},
    "step.tab.section.day": {"type": "date"},
    "missing.key": {"type": "color"},
}


def _form_setup():
    return _Form(), munch.munchify(_PARAMS)


def _form_json(state):
    form, params = state
    return form._generate(params, **_CONTEXT), form._generate_entity_type()


def _valid_params(form):
    return munch.unmunchify(form._create_valid_params({"arr": [{"x": 1.0, "n": 2, "o": "a"}]}))


def _form_valid_params(state):
    form, _ = state
    return munch.unmunchify(form._create_valid_params(copy.deepcopy(_PARAMS)))


def _array_validate(state):
    form, params = state
    return form.page.arr._validate("page.arr", params, {}), form.page.table._validate("page.table", params, {})


def _codecs(state):
    decoded = p._deserialize_params(_TYPES, state)
    values = {"decoded": decoded, "color": Color(1, 2, 3), "point": GeoPoint(52.0, 5.0), "day": datetime.date(2024, 5, 1),
              "numbers": np.array([1.0, np.nan]), "pair": (np.float64(1.5), np.int64(2)), "nan": float("nan")}
    return p._serialize_params(values), p._deserialize_summary({"a": {"value": 1, "label": "A"}, "b": {}})


_batches = itertools.count()


def _dotted_keys(_state):
    # Fresh keys on every run: the store of split keys fills and starts afresh while other threads read it.
    batch = next(_batches)
    params, total = {}, 0
    for i in range(200):
        key = f"b{batch}.k{i}.v"
        p._add_key_recursive(params, key, i)
        p._set_key_recursive(params, key, i + 1)
        total += p._get_key_recursive(params, key)
    p._add_key_recursive(params, ["x", "y.z"], 1)
    return total, p._get_key_recursive({"a.b": 1}, "a.b"), params["x"]


def _constraints_setup():
    params = munch.munchify(_PARAMS)
    operands = [
        p.And(p.Lookup("page.flag"), p.Or(False, p.IsEqual(p.Lookup("page.choice"), "c"))),
        p.Not(p.IsTrue(p.Lookup("page.flag"))),
        p.IsNotEqual(p.Lookup("page.size"), 5.00000001),
        p.FunctionLookup(_total, p.Lookup("page.low"), 2),
        p.DynamicArrayConstraint("page.arr", p.And(p.IsTrue(p.Lookup("$row.on")), p.Lookup("page.flag"))),
    ]
    return operands, params


def _constraints(state):
    operands, params = state
    field = p.Field
    return ([operand._evaluate(params) for operand in operands],
            field._get_visibility(p.RowLookup("on"), params, "page.arr", **_CONTEXT),
            field._get_min_max(p.RowLookup("n"), params, "page.arr", **_CONTEXT),
            field._handle_visible_constraint(_failing, params, **_CONTEXT),
            p.Step._handle_step_enabled_constraint(operands[0], params, **_CONTEXT))


def _options_setup():
    form, params = _form_setup()
    return form.page, params


def _option_fields(state):
    page, params = state
    return (page.arr.pick._handle_options_constraint(params, "page.arr", **_CONTEXT),
            page.dynamic._handle_options_constraint(params, **_CONTEXT),
            [option._serialize(params) for option in p.OptionField._sanitize_and_check_options([1, "a", 1.0], "f")],
            page.choice._specific_validation("c", params), page.dynamic._specific_validation(["a", "b"], params))


def _tables(state):
    page, params = state
    return page.table._generate("page.table", params, **_CONTEXT), page.table._generate_entity_type("page.table")


OPERATIONS = [
    ("dynamic array valid params", _ArrayForm, _valid_params),
    ("form JSON", _form_setup, _form_json),
    ("form valid params", _form_setup, _form_valid_params),
    ("dynamic array and table validation", _form_setup, _array_validate),
    ("parameter codecs", lambda: copy.deepcopy(_PARAMS), _codecs),
    ("dotted keys", lambda: None, _dotted_keys),
    ("constraint evaluation", _constraints_setup, _constraints),
    ("option fields", _options_setup, _option_fields),
    ("tables", _options_setup, _tables),
]
