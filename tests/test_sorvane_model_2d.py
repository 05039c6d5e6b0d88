"""The 2D geometry primitives and the 2D model: building, rules, checks and
the numbered payload."""
import re
import subprocess
import sys

import pytest

from brivet.errors import ModelError
import brivet.external.sorvane as sorvane
from brivet.external.sorvane import (CalculationModel, ConsolidationModel, DrainGrid, DrainType, Model2D,
                                     VerticalDrain)

NK, TZ = CalculationModel.NEN_KOPPEJAN, ConsolidationModel.TERZAGHI
P, Curve = sorvane._Point, sorvane._Curve


def flat(model, y):
    return [model.create_point(0.0, y), model.create_point(100.0, y)]


def layered(*levels, bottom=0.0, **kwargs):
    """A model whose layers have straight top boundaries at `levels`, the first pl-line phreatic."""
    model = Model2D(NK, TZ, [(0.0, bottom), (100.0, bottom)], **kwargs)
    pl_line = model.create_pl_line(flat(model, 4.0), is_phreatic=True)
    for level in levels:
        model.create_layer(flat(model, level), "Sand", pl_line, 0)
    return model


def example_model():
    vertical_drain = VerticalDrain(DrainType.SAND_WALL, 5.0, 90.0, 0.0, 2.0, 4.0, start_of_drainage=2.0,
                                   phreatic_level_in_drain=4.0)
    model = Model2D(NK, TZ, boundary_bottom=[(0.0, 0.0), (100.0, 0.0)], vertical_drain=vertical_drain)
    b1 = [model.create_point(0.0, 5.0), model.create_point(50.0, 5.0), model.create_point(100.0, 2.5)]
    b2 = [model.create_point(0.0, 5.0), model.create_point(50.0, 5.0), model.create_point(100.0, 7.5)]
    b3 = [model.create_point(0.0, 10.0), model.create_point(25, 10.0), model.create_point(75, 10.0),
          model.create_point(100.0, 10.0)]
    pl_1 = model.create_pl_line([model.create_point(0.0, 4.0), model.create_point(100.0, 4.0)], is_phreatic=True)
    pl_2 = model.create_pl_line([model.create_point(0.0, 6.0), model.create_point(100.0, 6.0)])
    model.create_layer(b1, "Sand", 99, pl_2)
    model.create_layer(b2, "Soft Clay", 99, 99)
    model.create_layer(b3, "Loam", pl_1, 99)
    for x in (45.0, 50.0, 55.0):
        model.create_vertical(x)
    model.create_non_uniform_load("load1", [(25, 10.0), (50.0, 12.0), (75, 10.0)])
    model.set_calculation_times(1, 4, 2, 5)
    return model


# ------------------------------------------------------------------ primitives

def test_points_compare_exactly():
    assert P(1, 2) == P(1.0, 2.0) and hash(P(1, 2)) == hash(P(1.0, 2.0))
    assert repr(P(1, 2)) == "_Point(1.0, 2.0)"
    assert P(0.1 + 0.2, 1) != P(0.3, 1)
    assert P(1.0, 2.0) != (1.0, 2.0)
    nan = float("nan")
    point = P(nan, 0)
    assert point != point
    with pytest.raises(TypeError):
        P("1", 2)


def test_curves():
    curve = Curve(P(5, 1), P(0, 2))
    assert (curve.p1, curve.p2) == (P(0, 2), P(5, 1))
    assert curve == Curve(P(0, 2), P(5, 1)) and hash(curve) == hash(Curve(P(0, 2), P(5, 1)))
    vertical = Curve(P(3, 0), P(3, 4))
    assert vertical.p1 == P(3, 0) and vertical != Curve(P(3, 4), P(3, 0))
    assert repr(Curve(P(0, 5), P(50, 5))) == "_Curve(_Point(0.0, 5.0), _Point(50.0, 5.0))"
    with pytest.raises(ModelError, match="^Curve cannot consist of duplicate points$"):
        Curve(P(1, 1), P(1.0, 1.0))
    with pytest.raises(AttributeError):
        Curve(P(0, 0), object())


def test_curve_lists():
    a, b = Curve(P(0, 0), P(5, 1)), Curve(P(5, 1), P(10, 0))
    line = sorvane._CurveList([a, b])
    assert line.points == [P(0, 0), P(5, 1), P(10, 0)]
    with pytest.raises(AssertionError, match="^Curves must be connected$"):
        sorvane._CurveList([b, a])
    with pytest.raises(AssertionError):
        sorvane._CurveList([a, Curve(P(5, 1.0000001), P(10, 0))])
    empty = sorvane._CurveList([])
    assert empty.curves == [] and empty.area_above_horizontal() == 0.0
    with pytest.raises(IndexError):
        empty.points
    one = sorvane._CurveList([Curve(P(0, 1), P(10, 3))])
    assert [one.area_above_horizontal(y) for y in (0.0, 2, 5.0)] == [20.0, 0.0, -30.0]
    assert sorvane._PlLine([a, b]) == sorvane._Boundary([a, b])
    assert hash(sorvane._PlLine([a, b])) == hash(sorvane._Boundary([a, b]))
    curves = line.curves
    curves.append(a)
    assert len(line.curves) == 2
    with pytest.raises(TypeError):
        sorvane._CurveList(5)


def test_curve_connection_is_checked_with_assertions_disabled():
    script = ("from brivet.external.sorvane import _CurveList, _Curve, _Point as P\n"
              "try:\n"
              "    _CurveList([_Curve(P(5, 1), P(10, 0)), _Curve(P(0, 0), P(5, 1))])\n"
              "except AssertionError as e:\n"
              "    print('refused:', e)\n")
    result = subprocess.run([sys.executable, "-O", "-c", script], capture_output=True, text=True, check=True)
    assert result.stdout.strip() == "refused: Curves must be connected"


def test_layer_and_vertical():
    boundary = sorvane._Boundary([])
    layer = sorvane._Layer(boundary, boundary, None, 0, 99)
    assert (layer.material, layer.pl_line_top, layer.pl_line_bottom) == (None, 0, 99)
    with pytest.raises(TypeError, match="Argument 'material' has incorrect type"):
        sorvane._Layer(boundary, boundary, 1, 0, 0)
    assert sorvane._Vertical(45)._serialize() == {"x": 45.0}


# ------------------------------------------------------------------ building the model

def test_worked_example_payload():
    model = example_model()
    payload = model._generate_input()
    assert payload["points"] == [[0.0, 0.0, 0], [100.0, 0.0, 0], [0.0, 5.0, 0], [50.0, 5.0, 0], [100.0, 2.5, 0],
                                 [0.0, 5.0, 0], [50.0, 5.0, 0], [100.0, 7.5, 0], [0.0, 10.0, 0], [25.0, 10.0, 0],
                                 [75.0, 10.0, 0], [100.0, 10.0, 0], [0.0, 4.0, 0], [100.0, 4.0, 0], [0.0, 6.0, 0],
                                 [100.0, 6.0, 0]]
    assert payload["curves"] == [[1, 2], [3, 4], [4, 5], [3, 4], [4, 8], [9, 10], [10, 11], [11, 12], [13, 14],
                                 [15, 16]]
    assert payload["boundaries"] == [[1], [2, 3], [2, 5], [6, 7, 8]]
    assert payload["pl_lines"] == [[9], [10]]
    assert payload["layers"] == [
        {"material": "Sand", "boundary_top": 1, "boundary_bottom": 0, "pl_top": 99, "pl_bottom": 2},
        {"material": "Soft Clay", "boundary_top": 2, "boundary_bottom": 1, "pl_top": 99, "pl_bottom": 99},
        {"material": "Loam", "boundary_top": 3, "boundary_bottom": 2, "pl_top": 1, "pl_bottom": 99}]
    assert (payload["phreatic_line"], payload["model_type"]) == (1, 1)
    assert list(payload)[18:25] == ["model_type", "points", "curves", "boundaries", "pl_lines", "layers",
                                    "phreatic_line"]
    assert [b.area_above_horizontal() for b in model._boundaries] == [0.0, 437.5, 562.5, 1000.0]
    assert payload["verticals"] == [{"x": 45.0}, {"x": 50.0}, {"x": 55.0}]
    assert (model._min_vertical_drains, model._max_vertical_drains) == (0.0, 10.0)
    # A shared segment is one curve object, held by both boundaries.
    assert model._boundaries[2].curves[0] is model._boundaries[1].curves[0]


def test_general_path_gives_the_same_payload():
    """Objects of other classes than the model's own are found through their own __eq__."""
    class Point(sorvane._Point):
        pass

    model = example_model()
    expected = model._serialize()
    model._points.append(Point(-1.0, -1.0))
    expected["points"].append([-1.0, -1.0, 0])
    assert model._serialize() == expected


def test_pl_lines():
    model = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    first = model.create_pl_line(flat(model, 4.0), is_phreatic=False)
    assert model.create_pl_line(flat(model, 4.0), is_phreatic=True) is first
    assert model._phreatic_line == 0
    phreatic = model.create_pl_line(flat(model, 5.0), is_phreatic=True)
    assert model._phreatic_line == 2 and model._pl_lines == [first, phreatic]
    # A refused phreatic line leaves no pl-line behind.
    with pytest.raises(ModelError, match="^Phreatic line is already set: 2$"):
        model.create_pl_line(flat(model, 6.0), is_phreatic=True)
    assert model._pl_lines == [first, phreatic]
    with pytest.raises(ModelError, match="^Points of the pl-line must be ascending in X-direction$") as caught:
        model.create_pl_line([model.create_point(0.0, 1.0), model.create_point(60.0, 1.0),
                              model.create_point(50.0, 1.0), model.create_point(100.0, 1.0)])
    assert caught.value.__cause__ is None


@pytest.mark.parametrize("xs, message", [
    ([0.0, 100.0], None),
    ([0.0, 50.0, 50.0, 100.0], "Curve cannot consist of duplicate points"),
    ([0.0, 100.0000001], "First and last points must be on the left and right boundary limits respectively"),
    ([1.0, 100.0], "First and last points must be on the left and right boundary limits respectively"),
    ([0.0, 60.0, 50.0, 100.0], "Points of the boundary must be ascending in X-direction"),
])
def test_boundary_rules(xs, message):
    model = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    points = [model.create_point(x, 3.0) for x in xs]
    if message is None:
        model.create_layer(points, "Sand", 0, 0)
        return
    with pytest.raises(ModelError, match=f"^{re.escape(message)}$"):
        model.create_layer(points, "Sand", 0, 0)
    assert len(model._boundaries) == 1 and model._layers == []


def test_vertical_step_in_a_boundary():
    model = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    step = [model.create_point(0.0, 5.0), model.create_point(50.0, 5.0), model.create_point(50.0, 6.0),
            model.create_point(100.0, 6.0)]
    model.create_layer(step, "Sand", 0, 0)
    assert len(model._boundaries[1].curves) == 3


def test_layer_rules():
    model = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    cases = [
        (("Clay", 0, 0), "Material with name 'Clay' does not exist"),
        (("Sand", 5, 0), "'pl_line_top' must be 0 or 99 or of type _PlLine created with 'create_pl_line'"),
        (("Sand", 0, 7), "'pl_line_bottom' must be 0 or 99 or of type _PlLine created with 'create_pl_line'"),
        (("Sand", 0, 99), "Interpolation value for pl-line (99) cannot be assigned to bottom of geometry."),
    ]
    for (material, top, bottom), message in cases:
        with pytest.raises(ModelError, match=f"^{re.escape(message)}$"):
            model.create_layer(flat(model, 5.0), material, top, bottom)
    with pytest.raises(TypeError, match="Argument 'material' has incorrect type"):
        model.create_layer(flat(model, 5.0), 3, 0, 0)
    model.create_layer(flat(model, 5.0), "Sand", 99, 0)
    model.create_layer(flat(model, 8.0), "Sand", 0, 99)
    assert len(model._layers) == 2


def test_refused_layer_leaves_the_model_unchanged():
    model = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    # A first layer on the bottom boundary itself.
    with pytest.raises(ModelError, match=r"^Boundary top is similar to boundary bottom\.$"):
        model.create_layer(flat(model, 0.0), "Sand", 0, 0)
    # A first layer whose top lies below the bottom boundary would become its own bottom.
    with pytest.raises(ModelError, match=r"^Boundary top is similar to boundary bottom\.$"):
        model.create_layer(flat(model, -5.0), "Sand", 0, 0)
    assert len(model._boundaries) == 1 and model._layers == []
    model.create_layer(flat(model, 5.0), "Sand", 0, 0)
    with pytest.raises(ModelError, match=r"^Boundary top is similar to boundary bottom\.$"):
        model.create_layer(flat(model, 5.0), "Sand", 0, 0)
    assert len(model._boundaries) == 2 and len(model._layers) == 1


def test_boundaries_are_numbered_by_height():
    model = layered(10.0, 5.0)
    assert [layer["boundary_top"] for layer in model._serialize()["layers"]] == [2, 1]
    assert [layer["boundary_bottom"] for layer in model._serialize()["layers"]] == [0, 2]
    assert model._layers[1].boundary_bottom is model._layers[0].boundary_top


def test_verticals():
    model = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    made = [model.create_vertical(x) for x in (55.0, 45.0, 50, 0, 100)]
    assert [v.x for v in model.verticals] == [0.0, 45.0, 50.0, 55.0, 100.0]
    assert model.create_vertical(45) is made[1] and len(model.verticals) == 5
    with pytest.raises(ModelError, match=re.escape(
            "Vertical with x-coordinate -5.0 is smaller than left limit of geometry (0.0).")):
        model.create_vertical(-5)
    limited = Model2D(NK, TZ, [(0, 0.0), (10, 0.0)], limits=(0, 10))
    with pytest.raises(ModelError, match=re.escape(
            "Vertical with x-coordinate 10.5 is greater than right limit of geometry (10).")):
        limited.create_vertical(10.5)


def test_non_uniform_loads():
    model = layered(10.0)
    model.create_non_uniform_load("x" * 25, [(0, 10), (100.0, 10.0)])
    with pytest.raises(ModelError, match=re.escape(
            "Name of non-uniform load can be max 25 characters long (is 26 for " + "y" * 26 + ").")):
        model.create_non_uniform_load("y" * 26, [(0, 10), (100, 10)])
    with pytest.raises(ModelError, match=re.escape("Non-uniform load with name '" + "x" * 25 + "' already exists.")):
        model.create_non_uniform_load("x" * 25, [(0, 10), (100, 10)])
    with pytest.raises(ModelError, match=re.escape(
            "First point of non-uniform load (0, 4.0) is not in points or in points of non-uniform load.")):
        model.create_non_uniform_load("on pl-line", [(0, 4.0), (100, 10)])
    with pytest.raises(ModelError, match=re.escape(
            "Last point of non-uniform load (50, 10) is not in points or in points of non-uniform load.")):
        model.create_non_uniform_load("loose", [(0, 10), (50, 10)])
    model.create_non_uniform_load("on load", [(0, 10), (100.0, 10.0)])
    with pytest.raises(IndexError):
        model.create_non_uniform_load("empty", [])
    assert list(model._non_uniform_loads) == ["x" * 25, "on load"]


def test_checks_before_the_input_file():
    bare = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    assert {k: bare._serialize()[k] for k in ("points", "curves", "boundaries", "pl_lines", "layers",
                                               "phreatic_line")} == {
        "points": [[0.0, 0.0, 0], [100.0, 0.0, 0]], "curves": [[1, 2]], "boundaries": [[1]], "pl_lines": [],
        "layers": [], "phreatic_line": 0}
    with pytest.raises(ModelError, match=r"^Model should have at least 1 layer\.$"):
        bare._validate()
    no_phreatic = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    no_phreatic.create_layer(flat(no_phreatic, 5.0), "Sand", 0, 0)
    with pytest.raises(ModelError, match=r"^No phreatic line is set for the model\.$"):
        no_phreatic._validate()
    top_interpolated = layered(5.0)
    top_interpolated.create_layer(flat(top_interpolated, 8.0), "Sand", 99, 99)
    with pytest.raises(ModelError, match=r"^pl_line_top for top layer cannot have interpolation value \(99\): 99$"):
        top_interpolated._validate()
    top_interpolated.create_layer(flat(top_interpolated, 9.0), "Sand", 0, 99)
    top_interpolated._validate()


def test_drain_bounds():
    drain = VerticalDrain(DrainType.COLUMN, 5.0, 90.0, -10.0, 2.0, 4.0, grid=DrainGrid.TRIANGULAR,
                          start_of_drainage=0, phreatic_level_in_drain=0)
    empty = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)], vertical_drain=drain)
    for bound in ("_min_vertical_drains", "_max_vertical_drains"):
        with pytest.raises(ModelError, match="^Create at least 1 layer$"):
            getattr(empty, bound)
    with pytest.raises(ModelError, match="^Create at least 1 layer$"):
        empty._validate()
    model = Model2D(NK, TZ, [(0.0, -12.0), (50.0, -10.0), (100.0, -11.0)], vertical_drain=drain)
    pl_line = model.create_pl_line(flat(model, 4.0), is_phreatic=True)
    model.create_layer(flat(model, 5.0), "Sand", pl_line, 0)
    assert (model._min_vertical_drains, model._max_vertical_drains) == (-10.0, 5.0)
    layer = model._serialize()["layers"][0]
    assert (layer["boundary_bottom"], layer["boundary_top"], layer["pl_top"], layer["pl_bottom"]) == (0, 1, 1, 0)
    model._validate()  # the drain's bottom lies on the highest point of the bottom boundary


def test_equal_points_refer_to_the_first():
    model = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    model.create_point(0.0, 0.0)
    assert model._serialize()["points"][2] == [0.0, 0.0, 0]
    assert model._serialize()["curves"] == [[1, 2]]


def test_foreign_objects_in_the_payload():
    model = layered(5.0)
    other = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    foreign = other.create_pl_line(flat(other, 1.0))
    model.create_layer(flat(model, 9.0), "Sand", 0, foreign)
    with pytest.raises(ValueError):
        model._serialize()


def test_model_arguments():
    with pytest.raises(ValueError):
        Model2D(NK, TZ, [(0.0, 0.0, 1.0), (100.0, 0.0)])
    with pytest.raises(ModelError, match="^First and last points"):
        Model2D(NK, TZ, [(0.0, 0.0), (90.0, 0.0)])
    model = Model2D(NK, TZ, [(0, 0), (10, 0)], limits=(0, 10), stress_distribution_loads=True, profile_time=5)
    payload = model._serialize()
    assert payload["stress_distribution_loads"] is True and payload["profile_time"] == 5


def test_objects_that_change_the_model_while_it_is_read():
    model = example_model()

    class Mutating(sorvane._Point):
        def __eq__(self, other):
            model._points.clear()
            model._boundaries.clear()
            model._pl_lines.clear()
            return super().__eq__(other)

        __hash__ = sorvane._Point.__hash__

    model._points.insert(0, Mutating(0.0, 0.0))
    try:
        model._serialize()
    except (ValueError, IndexError):
        pass

    curves = [Curve(P(0, 0), P(5, 1)), Curve(P(5, 1), P(10, 0)), Curve(P(10, 0), P(20, 0))]

    class Shrinking(sorvane._Curve):
        @property
        def p2(self):
            curves.clear()
            return self._p2

    curves[0] = Shrinking(P(0, 0), P(5, 1))
    with pytest.raises(ValueError):
        sorvane._CurveList(curves)


class ChangingPoint(P):
    """A point whose x read first runs `change` (once)."""

    change = None

    @property
    def x(self):
        change, self.change = self.change, None
        if change:
            change()
        return self._x


@pytest.mark.parametrize("change, xs", [
    (lambda points: points.clear(), [1.0]),
    (lambda points: points.append(P(7.0, 7.0)), [1.0, 0.0, 100.0, 7.0]),
    (lambda points: points.__setitem__(slice(None), [P(3.0, 3.0)] * 4), [1.0, 3.0, 3.0, 3.0]),
])
def test_point_lists_changed_while_the_points_are_written(change, xs):
    # The points are written as a for loop over the model's list writes them, the list as it is at each step.
    model = Model2D(NK, TZ, [(0.0, 0.0), (100.0, 0.0)])
    points = model._points
    points.insert(0, ChangingPoint(1.0, 1.0))
    points[0].change = lambda: change(points)
    assert [x for x, _, _ in model._serialize_points()] == xs
