"""What the tests of brivet.external.scia.object share: a small model to
refer to and a reader of the dictionaries in their order."""
import pytest

import brivet.external.scia.object as scia


def inner(obj):
    """The items of the one-key dictionary that _serialize writes, in order."""
    (key, value), = obj._serialize().items()
    return key, list(value.items())


def own(obj):
    """The items after object_id and name."""
    return inner(obj)[1][2:]


@pytest.fixture
def material():
    return scia.Material(1, "C30/37")


@pytest.fixture
def nodes():
    return [scia.Node(i, f"N{i}", i, 0, 0) for i in range(1, 5)]


@pytest.fixture
def section(material):
    return scia.RectangularCrossSection(2, "R1", material, 0.3, 0.6)


@pytest.fixture
def beam(nodes, section):
    return scia.Beam(7, "B7", nodes[0], nodes[1], section)


@pytest.fixture
def plane(nodes, material):
    return scia.Plane(10, "P10", 0.2, material, plane_type=scia.Plane.Type.PLATE, corner_nodes=list(nodes))
