"""The REST client's parameter paths through the form module's own codecs: values leave as JSON
(computations, parameter writes, new child entities) and come back as value objects (resolved
entities, lists of entities, revisions, summaries), against the loopback platform."""
import datetime

import numpy as np
import pytest
from munch import Munch

from brivet.core import Color
from brivet.geometry import GeoPoint, GeoPolygon
from brivet.tollan import Entity, FileResource
from tollan_support import api, entity_json  # noqa: F401

VALUES = {"site": {"location": GeoPoint(52.0, 5.0), "colour": Color(1, 2, 3), "start": datetime.date(2024, 5, 1)},
          "ratio": np.float64("nan"), "levels": np.array([1, 2]), "pair": (1, 2)}
ENCODED = {"site": {"location": {"lat": 52.0, "lon": 5.0}, "colour": {"r": 1, "g": 2, "b": 3},
                    "start": "2024-05-01"},
           "ratio": None, "levels": [1, 2], "pair": [1, 2]}

TYPES = {"site.location": {"type": "geo_point"}, "site.colour": {"type": "color"}, "site.start": {"type": "date"},
         "support": {"type": "generic_entity"}, "drawings": {"type": "multi_file"},
         "spans": {"type": "DynamicArray", "sub_types": {"area": {"type": "geo_polygon"}}}}
STORED = {"site": {"location": {"lat": 52.0, "lon": 5.0}, "colour": {"r": 1, "g": 2, "b": 3}, "start": "2024-05-01"},
          "support": 8, "drawings": [21, 22],
          "spans": [{"area": [{"lat": 1, "lon": 2}, {"lat": 3, "lon": 4}, {"lat": 5, "lon": 6}, {"lat": 1, "lon": 2}]}]}


@pytest.fixture
def beam_type(platform):
    platform.route("GET", "/workspaces/1/entity_types/", json={"count": 1, "results": [{"id": 4, "class_name": "Beam"}]})


def test_values_leave_encoded(api, platform, beam_type):
    platform.route("PATCH", "/workspaces/1/entities/5/", json=entity_json(5))
    platform.route("POST", "/workspaces/1/entities/5/entities/", json=entity_json(9))
    platform.route("POST", "/workspaces/1/entities/5/jobs/", status=201, json={"uid": 7})
    reference, drawing = api.get_entity(6), FileResource(1, 21)
    with_objects = {**VALUES, "support": reference, "drawings": [drawing]}

    api.set_entity_params(5, with_objects)
    api.get_entity(5).create_child("Beam", "B1", params=with_objects)
    api._create_entity_job(1, 5, "calculate", with_objects)
    set_params, _, create_child, compute = platform.requests
    expected = {**ENCODED, "support": 6, "drawings": [21]}
    assert set_params.json() == {"properties": expected}
    assert create_child.json() == {"name": "B1", "entity_type": 4, "properties": expected}
    assert compute.json() == {"params": expected, "method_name": "calculate"}
    assert with_objects["pair"] == (1, 2) and type(with_objects["site"]["location"]) is GeoPoint


def check_decoded(params, api):
    assert type(params) is Munch and type(params.site) is Munch
    assert type(params.site.location) is GeoPoint and params.site.colour == Color(1, 2, 3)
    assert params.site.start == datetime.date(2024, 5, 1)
    assert type(params.support) is Entity and params.support.id == 8 and params.support._api is api
    assert [(type(f), f._workspace_id, f._source_id, f._api) for f in params.drawings] == [
        (FileResource, 1, 21, api), (FileResource, 1, 22, api)]
    assert type(params.spans[0].area) is GeoPolygon and len(params.spans[0].area.points) == 3


def test_a_resolved_entity_decodes_its_params_and_summary(api, platform):
    platform.route("GET", "/workspaces/1/entities/12/", json=entity_json(
        12, properties=STORED, param_types=TYPES, summary={"total": {"value": 3, "label": "Total"}, "none": {}}))
    entity = api.get_entity(12)
    check_decoded(entity.last_saved_params, api)
    summary = entity.last_saved_summary
    assert summary == {"total": {"value": 3}, "none": {}} and type(summary) is Munch
    assert len(platform.requests) == 1  # the handles inside are lazy


def test_listed_entities_decode_their_params(api, platform):
    platform.route("GET", "/workspaces/1/entities/12/entities/", json={"count": 1, "results": [
        entity_json(13, properties=STORED, param_types=TYPES)]})
    [child] = api.get_entity(12).children(include_params=True)
    check_decoded(child.last_saved_params, api)


def test_revisions_decode_their_params(api, platform):
    platform.route("GET", "/workspaces/1/entities/12/revisions/", json={"count": 1, "results": [
        {"id": 31, "properties": STORED, "param_types": TYPES, "created_at": "2024-05-01T10:00:00.25Z"}]})
    [revision] = api.get_entity_revisions(12)
    check_decoded(revision.params, api)


def test_a_stored_value_that_is_no_longer_valid_comes_back_as_none(api, platform):
    platform.route("GET", "/workspaces/1/entities/12/", json=entity_json(
        12, properties={"site": {"location": {"lat": 95.0, "lon": 5.0}}}, param_types=TYPES))
    assert api.get_entity(12).last_saved_params == {"site": {"location": None}}
