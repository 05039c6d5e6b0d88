"""Helpers shared by the tests of brivet.parametrization."""
import logging
import warnings

from munch import Munch

import brivet.parametrization as form

CONTEXT = {"entity_id": 7, "entity_name": "entity-7", "workspace_id": 3}


class Probe(form.Field):
    """A field as an app could write one: it records the value checks it is asked for; with a `min` it checks
    the value against the bound the field base evaluates for the parameter set it is given."""
    _type = "probe"

    def __init__(self, ui_name, min=None, **kwargs):
        super().__init__(ui_name=ui_name, **kwargs)
        self._min = min
        self.checks = []

    def _specific_validation(self, value, params):
        self.checks.append((value, params))
        if self._min is not None:
            bound = self._get_min_max(self._min, params, entity_id=1, entity_name="entity", workspace_id=1)
            if bound is not None and value < bound:
                raise ValueError(f"{value} is lower than {bound}")

    def _generate_entity_type(self, name):
        return {"name": name, "type": self._type, "visible": None, "callback_exceptions": []}

    def _generate(self, name, params, *, entity_id, entity_name, workspace_id, dynamic_array_name=None):
        return self._default_generate(name, params, entity_id=entity_id, entity_name=entity_name,
                                      workspace_id=workspace_id, dynamic_array_name=dynamic_array_name)


def returns(value):
    """An app callback that returns `value`."""
    def callback(params, **kwargs):
        return value
    return callback


def raises(error):
    """An app callback that raises `error`."""
    def callback(params, **kwargs):
        raise error
    return callback


def params(**values):
    """A parameter set as the editor's values arrive: a Munch."""
    return Munch(values)


def caught(call):
    """Runs `call`; returns its result and the texts of the warnings it issued (all UserWarning)."""
    with warnings.catch_warnings(record=True) as records:
        warnings.simplefilter("always")
        result = call()
    assert all(r.category is UserWarning for r in records), [r.category for r in records]
    return result, [str(r.message) for r in records]


def logged(caplog):
    """The records of the form module's logger: (level, message, exception type)."""
    return [(r.levelno, r.getMessage(), r.exc_info[0] if r.exc_info else None) for r in caplog.records
            if r.name == "brivet.parametrization"]


ERROR = logging.ERROR
