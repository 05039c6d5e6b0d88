"""The form JSON of a 1,000-field form and a 10,000-value parameter set on its
way to and from JSON.

Form JSON: generating the editor's form JSON of a form with 1,000 fields of the
common kinds (ten tabs of five sections of twenty fields, with visibility
constraints) against `json.dumps` of the result. Target: at most 5x
(speed-up >= 0.2).

Parameter set: a 10,000-value set (numbers, texts, booleans, lists, colours,
points, dates and dynamic-array rows) encoded by `_serialize_params` and decoded
by `_deserialize_params` with its type records, against `copy.deepcopy` plus
`munchify` of the same dict. Target: at most 2x (speed-up >= 0.5)."""
import copy
import datetime
import json

from harness import Case, compare

TABS, SECTIONS, FIELDS = 10, 5, 20


def build_form():
    import brivet.parametrization as form
    from brivet.core import Color
    from brivet.geometry import GeoPoint

    def make_field(k):
        kind = k % 10
        if kind == 0:
            return form.NumberField(f"Number {k}", suffix="m", min=0, max=100, default=1)
        if kind == 1:
            return form.IntegerField(f"Integer {k}", visible=form.IsTrue(form.Lookup("tab_0.section_0.field_2")))
        if kind == 2:
            return form.BooleanField(f"Toggle {k}", default=True)
        if kind == 3:
            return form.TextField(f"Text {k}", default="x")
        if kind == 4:
            return form.OptionField(f"Option {k}", ["a", "b", "c"], default="a")
        if kind == 5:
            return form.DateField(f"Date {k}", default=datetime.date(2024, 1, 1))
        if kind == 6:
            return form.ColorField(f"Colour {k}", default=Color(1, 2, 3))
        if kind == 7:
            return form.GeoPointField(f"Point {k}", default=GeoPoint(52.0, 5.0))
        if kind == 8:
            return form.EntityOptionField(f"Entity {k}", ["Beam"])
        return form.FileField(f"File {k}", [".pdf"])

    namespace = {}
    values = {}
    for t in range(TABS):
        tab = form.Tab(f"Tab {t}")
        values[f"tab_{t}"] = {}
        for s in range(SECTIONS):
            section = form.Section(f"Section {s}", visible=form.Not(form.IsFalse(form.Lookup("tab_0.section_0.field_2"))))
            setattr(tab, f"section_{s}", section)
            values[f"tab_{t}"][f"section_{s}"] = {}
            for k in range(FIELDS):
                setattr(section, f"field_{k}", make_field(k))
                values[f"tab_{t}"][f"section_{s}"][f"field_{k}"] = True if k % 10 == 2 else 1
        namespace[f"tab_{t}"] = tab
    cls = type("BenchForm", (form.Parametrization,), namespace)
    return cls(), values


def form_setup():
    from munch import munchify
    instance, values = build_form()
    params = munchify(values)
    result = instance._generate(params, entity_id=1, entity_name="e", workspace_id=1)
    return {"instance": instance, "params": params, "result": result, "json": json}


def parameter_set():
    """A 10,000-value set as the platform sends it, with the type records of its typed values."""
    sent, types = {}, {}
    for t in range(10):
        tab = sent[f"tab_{t}"] = {}
        for s in range(10):
            section = tab[f"section_{s}"] = {}
            prefix = f"tab_{t}.section_{s}"
            for k in range(90):
                kind = k % 9
                key = f"field_{k}"
                if kind == 0:
                    section[key] = {"r": 1, "g": 2, "b": 3}
                    types[f"{prefix}.{key}"] = {"type": "color"}
                elif kind == 1:
                    section[key] = {"lat": 52.0, "lon": 5.0}
                    types[f"{prefix}.{key}"] = {"type": "geo_point"}
                elif kind == 2:
                    section[key] = "2024-05-01"
                    types[f"{prefix}.{key}"] = {"type": "date"}
                elif kind == 3:
                    section[key] = [1.0, 2.0, 3.0]
                elif kind == 4:
                    section[key] = "text"
                elif kind == 5:
                    section[key] = True
                else:
                    section[key] = k * 1.5
                    types[f"{prefix}.{key}"] = {"type": "number"}
            section["rows"] = [{"length": float(i), "colour": {"r": i, "g": 0, "b": 0}} for i in range(5)]
            types[f"{prefix}.rows"] = {"type": "DynamicArray",
                                       "sub_types": {"length": {"type": "number"}, "colour": {"type": "color"}}}
    return sent, types


def codec_setup():
    import brivet.parametrization as form
    from munch import munchify
    sent, types = parameter_set()
    return {"form": form, "sent": sent, "types": types, "copy": copy, "munchify": munchify}


def count_values(value):
    if isinstance(value, dict):
        return sum(count_values(v) for v in value.values())
    if isinstance(value, list):
        return sum(count_values(v) for v in value)
    return 1


CASES_FORM = [
    Case("form JSON, 1,000 fields", "instance._generate(params, entity_id=1, entity_name='e', workspace_id=1)",
         "json.dumps(result)", form_setup),
]

CASES_CODECS = [
    Case("10,000 values out and back", "form._deserialize_params(types, form._serialize_params(sent))",
         "munchify(copy.deepcopy(sent))", codec_setup),
]


def main():
    sent, _ = parameter_set()
    assert count_values(sent) >= 10_000
    compare("Form JSON of a 1,000-field form", "json.dumps of the result", CASES_FORM, number=5)
    compare("Parameter set encoded and decoded", "copy.deepcopy plus munchify", CASES_CODECS, number=5)


if __name__ == "__main__":
    main()
