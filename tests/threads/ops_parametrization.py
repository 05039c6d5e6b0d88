import munch

import brivet.parametrization as p

MODULES = [p]


class _ArrayForm(p.Parametrization):
    arr = p.DynamicArray("Arr")
    arr.x = p.NumberField("X", min=p.RowLookup("arr.x"))
    arr.n = p.IntegerField("N")
    arr.o = p.OptionField("O", options=["a", "b"])


def _valid_params(form):
    return munch.unmunchify(form._create_valid_params({"arr": [{"x": 1.0, "n": 2, "o": "a"}]}))


OPERATIONS = [
    ("dynamic array valid params", _ArrayForm, _valid_params),
]
