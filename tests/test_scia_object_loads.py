"""Loads, load groups and cases, combinations, result definitions and the
analysis setup of brivet.external.scia.object: their checks with the exact
messages, and the dictionaries they write, key order included."""
import enum
import gc
import warnings
import weakref

import pytest

import brivet.external.scia.object as scia
from scia_support import beam, inner, material, nodes, own, plane, section  # noqa: F401 (fixtures)

LG, LC = scia.LoadGroup, scia.LoadCase

# The enumerations' membership test refuses a value that is no enumeration member
# with the interpreter's text, which names the metaclass (EnumMeta, EnumType from 3.11).
NOT_A_MEMBER = "unsupported operand type(s) for 'in': '{}' and '" + type(enum.Enum).__qualname__ + "'"


@pytest.fixture
def group():
    return LG(3, "G", LG.LoadOption.PERMANENT)


@pytest.fixture
def case(group):
    return scia.PermanentLoadCase(4, "LC4", "own weight", group, LC.PermanentLoadType.SELF_WEIGHT)


def expect(error, message, make):
    with pytest.raises(error) as raised:
        make()
    assert str(raised.value) == message


# ---------------------------------------------------------------- load groups

@pytest.mark.parametrize("option, relation, load_type, written", [
    ("PERMANENT", "EXCLUSIVE", "SNOW", [("relation", None), ("load_option", 0), ("load_type", None)]),
    ("ACCIDENTAL", "STANDARD", "SNOW", [("relation", 1), ("load_option", 2), ("load_type", None)]),
    ("SEISMIC", "TOGETHER", "SNOW", [("relation", 2), ("load_option", 3), ("load_type", None)]),
    ("VARIABLE", "STANDARD", "WIND", [("relation", 0), ("load_option", 1), ("load_type", 11)]),
])
def test_load_groups_keep_what_their_option_allows(option, relation, load_type, written):
    made = LG(1, "G", getattr(LG.LoadOption, option), getattr(LG.RelationOption, relation),
              getattr(LG.LoadTypeOption, load_type))
    assert own(made) == written
    assert made.relation is (None if written[0][1] is None else LG.RelationOption(written[0][1]))


@pytest.mark.parametrize("option, relation, load_type, error, message", [
    (LG.LoadOption.SEISMIC, LG.RelationOption.STANDARD, None, ValueError,
     "Relation type 'RelationOption.STANDARD' is not valid in combination with load type 'seismic'"),
    (LG.LoadOption.SEISMIC, None, None, ValueError,
     "Relation type 'None' is not valid in combination with load type 'seismic'"),
    (LG.LoadOption.VARIABLE, LG.LoadOption.PERMANENT, LG.LoadTypeOption.SNOW, ValueError,
     "Relation type 'LoadOption.PERMANENT' is not a valid option'"),
    (LG.LoadOption.VARIABLE, LG.RelationOption.STANDARD, LC.Duration.LONG, ValueError,
     "Load type 'Duration.LONG' is not a valid option'"),
    (LG.LoadOption.VARIABLE, None, LG.LoadTypeOption.SNOW, TypeError, NOT_A_MEMBER.format("NoneType")),
    (LG.LoadOption.VARIABLE, LG.RelationOption.STANDARD, None, TypeError, NOT_A_MEMBER.format("NoneType")),
    # A member's value is no member either (Python's own test accepts it from 3.12).
    (LG.LoadOption.VARIABLE, LG.RelationOption.STANDARD.value, LG.LoadTypeOption.SNOW, TypeError,
     NOT_A_MEMBER.format("int")),
    (LG.LoadOption.VARIABLE, LG.RelationOption.STANDARD, "snow", TypeError, NOT_A_MEMBER.format("str")),
    (0, None, None, ValueError, "Load option '0' is currently not implemented"),
])
def test_load_group_refusals(option, relation, load_type, error, message):
    expect(error, message, lambda: LG(1, "G", option, relation, load_type))


def test_the_refusal_of_a_value_that_is_no_member_is_the_one_of_interpreters_whose_membership_test_refuses():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)  # 3.10 and 3.11 announce the change of 3.12
        try:
            refused = None in LG.RelationOption
        except TypeError as error:
            refused = str(error)
    if refused is not False:  # the interpreter's own test still refuses (before 3.12)
        assert refused == NOT_A_MEMBER.format("NoneType")


# ---------------------------------------------------------------- load cases

def test_permanent_load_cases(group, case):
    assert own(case) == [("action_type", 0), ("description", "own weight"), ("load_group", 3), ("load_type", 0)]
    assert (case.specification, case.duration, case.master, case.load_group) == (None, None, None, group)
    down = scia.PermanentLoadCase(5, "LC5", None, group, LC.PermanentLoadType.SELF_WEIGHT, LC.Direction.NEG_Z)
    assert own(down)[-1] == ("direction", 0) and own(down)[1] == ("description", None)
    standard = scia.PermanentLoadCase(6, "LC6", "d", group, LC.PermanentLoadType.STANDARD, LC.Direction.POS_X, down)
    assert (standard.direction, standard.primary_effect) == (None, None)
    assert [k for k, _ in own(standard)] == ["action_type", "description", "load_group", "load_type"]
    primary = scia.PermanentLoadCase(7, "LC7", "d", group, LC.PermanentLoadType.PRIMARY_EFFECT, LC.Direction.POS_X,
                                     down)
    assert own(primary)[3:] == [("load_type", 2), ("primary_effect", 5)] and primary.direction is None
    expect(ValueError, "Primary effect must be a valid load case'",
           lambda: scia.PermanentLoadCase(8, "LC8", "d", group, LC.PermanentLoadType.PRIMARY_EFFECT))
    with pytest.raises(TypeError, match="abstract"):
        LC(1, "LC", "d", LC.ActionType.PERMANENT, group)


def test_variable_load_cases(group, case):
    V, S = LC.VariableLoadType, LC.Specification
    static = scia.VariableLoadCase(1, "V", "wind", group, V.STATIC, S.STANDARD, LC.Duration.SHORT, master="M")
    assert own(static) == [("action_type", 1), ("description", "wind"), ("load_group", 3), ("load_type", 0),
                           ("specification", 100), ("duration", 2), ("master", "M")]
    assert static.direction is None
    warm = scia.VariableLoadCase(1, "V", "d", group, V.STATIC, S.TEMPERATURE, LC.Duration.SHORT)
    assert own(warm)[4:] == [("specification", 101)] and warm.duration is None
    primary = scia.VariableLoadCase(1, "V", "d", group, V.PRIMARY_EFFECT, None, LC.Duration.LONG, case)
    assert own(primary)[4:] == [("specification", 100), ("primary_effect", 4)] and primary.duration is None
    explicit = scia.VariableLoadCase(1, "V", "d", group, V.PRIMARY_EFFECT, S.STANDARD, LC.Duration.LONG, case)
    assert own(explicit)[4:] == [("specification", 100), ("duration", 0), ("primary_effect", 4)]
    for arguments, message in [((V.STATIC,), "Specification 'None' is not a valid option'"),
                               ((V.STATIC, S.STANDARD), "Duration 'None' is not a valid option'"),
                               ((V.PRIMARY_EFFECT,), "Primary effect must be a valid load case'"),
                               ((V.PRIMARY_EFFECT, S.STANDARD, None, case), "Duration 'None' is not a valid option'")]:
        expect(ValueError, message, lambda: scia.VariableLoadCase(1, "V", "d", group, *arguments))


def test_string_arguments_are_tested_in_order(group):
    for arguments, name in [((1, "d", None), "name"), (("n", 2, 3), "description"), (("n", "d", 3), "master")]:
        expect(TypeError, f"Argument '{name}' has incorrect type (expected str, got int)",
               lambda: scia.VariableLoadCase(1, arguments[0], arguments[1], group, LC.VariableLoadType.STATIC,
                                             LC.Specification.SNOW, master=arguments[2]))

    class Mine(scia.VariableLoadCase):
        pass

    assert "Mine" in Mine(1, "V", None, group, LC.VariableLoadType.STATIC, LC.Specification.SNOW)._serialize()


# ---------------------------------------------------------------- combinations and result classes

def test_combinations(group, case):
    other = scia.VariableLoadCase(2, "V", "d", group, LC.VariableLoadType.STATIC, LC.Specification.SNOW)
    cases = {case: 1.35, other: 1.5}
    combination = scia.LoadCombination(1, "C", scia.LoadCombination.Type.EN_ULS_SET_B, cases)
    assert own(combination) == [("combination_type", 4), ("load_cases", [(4, 1.35), (2, 1.5)])]
    copy = combination.load_cases
    copy.clear()
    assert combination.load_cases == cases and combination.load_cases is not cases
    described = scia.NonLinearLoadCombination(2, "N", scia.NonLinearLoadCombination.Type.SERVICEABILITY,
                                              {case: 2}, description="frequent")
    assert inner(described) == ("NonLinearLoadCombination",
                                [("object_id", 2), ("name", "N"), ("combination_type", 1), ("load_cases", [(4, 2)]),
                                 ("description", "frequent")])
    assert own(scia.LoadCombination(1, "C", scia.LoadCombination.Type.ENVELOPE_ULTIMATE, {}))[1] == ("load_cases", [])
    with pytest.raises(TypeError):
        scia.LoadCombination(1, "C", scia.LoadCombination.Type.EN_ULS_SET_C, {}, "fifth")


def test_result_classes(group, case):
    Type = scia.LoadCombination.Type
    first, second = (scia.LoadCombination(i, "C", Type.LINEAR_ULTIMATE, {case: 1}) for i in (11, 11))
    nonlinear = scia.NonLinearLoadCombination(12, "N", scia.NonLinearLoadCombination.Type.ULTIMATE, {})
    assert own(scia.ResultClass(1, "R", [first], [])) == [("combinations", [11])]
    assert own(scia.ResultClass(1, "R", [first, second], [nonlinear])) == [("combinations", [11, 11]),
                                                                           ("nonlinear_combinations", [12])]
    for arguments, message in [
        (([], []), "A result class should at least consist of 'combinations' or 'nonlinear_combinations'."),
        ((None, None), "A result class should at least consist of 'combinations' or 'nonlinear_combinations'."),
        (([first, first], []), "A result class can only consist of a unique set of load combinations."),
        (([first, first], [nonlinear, nonlinear]),
         "A result class can only consist of a unique set of load combinations."),
        (([first], [nonlinear, nonlinear]),
         "A result class can only consist of a unique set of nonlinear load combinations."),
    ]:
        expect(ValueError, message, lambda: scia.ResultClass(1, "R", *arguments))


@pytest.mark.parametrize("combinations, nonlinear, key", [(None, "N", "nonlinear_combinations"),
                                                          ("C", None, "combinations")])
def test_a_result_class_takes_none_for_no_combinations_of_a_kind(group, case, combinations, nonlinear, key):
    made = {"C": [scia.LoadCombination(11, "C", scia.LoadCombination.Type.LINEAR_ULTIMATE, {case: 1})],
            "N": [scia.NonLinearLoadCombination(12, "N", scia.NonLinearLoadCombination.Type.ULTIMATE, {})], None: None}
    result = scia.ResultClass(1, "R", made[combinations], made[nonlinear])
    assert [k for k, _ in own(result)] == [key]
    assert (result.combinations if combinations is None else result.nonlinear_combinations) == []


# ---------------------------------------------------------------- point, surface and thermal loads

def test_point_loads(beam, case, nodes):
    P = scia.PointLoad
    load = P(1, "P", case, beam, P.Direction.Z, P.Type.FORCE, -10)
    assert own(load) == [("beam", 7), ("load_case", 4), ("direction", 2), ("load_type", 0), ("load_value", -10.0)]
    placed = P(1, "P", case, beam, P.Direction.Z, P.Type.FORCE, 1, None, P.CDef.RELATIVE, 0.5, P.Origin.FROM_END,
               angle=(0, 0, 1))
    assert own(placed)[5:] == [("c_def", 1), ("position_x", 0.5), ("origin", 1), ("angle", (0, 0, 1))]
    with pytest.raises(TypeError):
        P(1, "P", case, beam, P.Direction.Z, P.Type.FORCE, 1, *([None] * 7), (0, 0, 1))
    node_load = scia.PointLoadNode(1, "N", nodes[0], case, 5, angle=(1, 2, 3))
    assert own(node_load) == [("node", 1), ("load_case", 4), ("load", 5.0), ("angle", (1, 2, 3))]
    moment = scia.PointMomentNode(1, "M", nodes[0], case, 2, None, scia.PointMomentNode.CSys.LOCAL)
    with pytest.raises(AttributeError):
        moment._serialize()
    with pytest.raises(TypeError):
        scia.PointLoadNode(1, None, nodes[0], case, None)


def test_surface_and_thermal_loads(beam, plane, case):
    S, T = scia.SurfaceLoad, scia.ThermalLoad
    surface = S(1, "S", case, plane, S.Direction.Z, S.Type.SELF_WEIGHT, 0, S.CSys.GLOBAL, S.Location.PROJECTION)
    assert own(surface) == [("plane", 10), ("load_case", 4), ("direction", 2), ("load_type", 1), ("load_value", 0.0),
                            ("c_sys", 0), ("location", 1)]
    thermal = T(1, "T", case, beam, T.Distribution.LINEAR, 20, 1, 2, 3, 4, 0, 1, T.CDef.ABSOLUTE, T.Origin.FROM_END)
    assert own(thermal) == [("beam", 7), ("load_case", 4), ("distribution", 1), ("delta", 20.0), ("left_delta", 1.0),
                            ("right_delta", 2.0), ("top_delta", 3.0), ("bottom_delta", 4.0), ("c_def", 0),
                            ("position_start", 0.0), ("position_end", 1.0), ("origin", 1)]
    with pytest.raises(TypeError):
        T(1, "T", case, beam, T.Distribution.LINEAR, None, 1, 2, 3, 4, 0, 1, T.CDef.ABSOLUTE, T.Origin.FROM_END)
    D = scia.ThermalSurfaceLoad.Distribution
    for deltas, written, distribution in [((0,), (0, None, None), D.CONSTANT),
                                          ((None, 10, -5), (None, 10, -5), D.LINEAR),
                                          ((1, 2, 3), (1, 2, 3), D.CONSTANT)]:
        load = scia.ThermalSurfaceLoad(1, "T", case, plane, *deltas)
        assert own(load) == [("plane", 10), ("load_case", 4)] + list(zip(("delta", "top_delta", "bottom_delta"),
                                                                        written))
        assert load._distribution is distribution
    for deltas in [(), (None, 10), (None, None, 1)]:
        expect(ValueError, "top_delta and bottom_delta must be defined if delta = None",
               lambda: scia.ThermalSurfaceLoad(1, "T", case, plane, *deltas))
    with pytest.raises(AttributeError):
        scia.ThermalSurfaceLoad(1, "T", case, plane, 1).load_case


# ---------------------------------------------------------------- line loads

def test_line_loads_on_beams(beam, case):
    L, M = scia.LineLoad, scia.LineMomentOnBeam
    load = L(1, "L", case, beam, L.Type.FORCE, L.Distribution.TRAPEZOIDAL, 2, 3, L.Direction.Z, L.CSys.LOCAL, 5, 1,
             L.CDef.RELATIVE, L.Origin.FROM_START, 0, 0)
    assert own(load) == [("beam", 7), ("load_type", 0), ("load_case", 4), ("direction", 2), ("distribution", 1),
                         ("load_start", 2.0), ("load_end", 3.0), ("c_sys", 1), ("position_start", 5.0),
                         ("position_end", 1.0), ("c_def", 1), ("origin", 0), ("ey", 0.0), ("ez", 0.0)]
    assert own(M(1, "M", beam, case, 5)) == [("beam", 7), ("load_case", 4), ("m1", 5.0)]
    assert own(M(1, "M", beam, case, 5, 5, None, M.CDef.ABSOLUTE, 0, 3.0))[3:] == [
        ("m2", 5), ("c_def", 0), ("position_x1", 0), ("position_x2", 3.0)]
    assert own(M(1, "M", beam, case, 1, c_def=M.CDef.RELATIVE))[3:] == [("c_def", 1)]
    assert own(M(1, "M", beam, case, 1, c_def=L.CDef.ABSOLUTE))[3:] == [("c_def", 0)]
    expect(ValueError, "position_x1 and position_x2 must be set if c_def = CDef.ABSOLUTE",
           lambda: M(1, "M", beam, case, 1, c_def=M.CDef.ABSOLUTE, position_x1=0.0))
    with pytest.raises(TypeError, match="missing 12 required positional arguments"):
        L(1, "L", case, beam)


def test_line_loads_on_plane_edges(plane, case, material, nodes):
    M, F = scia.LineMomentOnPlane, scia.LineForceSurface
    circle = scia.Plane(2, "C", 1, material)
    internal = scia.InternalEdge(8, "E", plane, nodes[0], nodes[2])
    for number in (1, 4, 2.5):
        M(1, "M", (plane, number), case, 1)
    for number in (0, -1, 5):
        expect(ValueError, "edge must be between 1 and number of edges on plane (4).",
               lambda: M(1, "M", (plane, number), case, 1))
        expect(ValueError, "edge must be between 1 and number of edges on plane (4).",
               lambda: F(1, "F", (plane, number), case, 1))
    expect(ValueError, "edge must be between 1 and number of edges on plane (0).",
           lambda: M(1, "M", (circle, 1), case, 1))
    assert F(1, "F", (circle, 99), case, 1).plane is circle
    moment = M(1, "M", internal, case, 2, origin=M.Origin.FROM_END)
    assert (moment.plane, own(moment)) == (plane, [("edge", 8), ("load_case", 4), ("m1", 2.0), ("origin", 1)])
    force = F(1, "F", (plane, 2), case, 1)
    assert own(force) == [("edge", (10, 2)), ("load_case", 4), ("p1", 1.0)]
    assert (force.c_sys, force.c_def, force.location, force.origin, force.distribution, force.position_x1) == (
        F.CSys.LOCAL, F.CDef.RELATIVE, F.Location.LENGTH, F.Origin.FROM_START, F.Distribution.UNIFORM, None)
    assert F(1, "F", internal, case, 1, p2=0).distribution is F.Distribution.TRAPEZOIDAL
    projected = F(1, "F", (plane, 1), case, 1, location=F.Location.PROJECTION)
    assert projected.c_sys is F.CSys.LOCAL and own(projected)[3:] == [("location", 1)]
    assert own(F(1, "F", (plane, 1), case, 1, c_sys=F.CSys.LOCAL, location=F.Location.LENGTH))[3:] == [
        ("c_sys", 1), ("location", 0)]
    expect(ValueError, "location must be Location.LENGTH with c_sys = CSys.LOCAL.",
           lambda: F(1, "F", (plane, 1), case, 1, c_sys=F.CSys.LOCAL))
    expect(ValueError, "position_x1 and position_x2 must be set if c_def = CDef.ABSOLUTE",
           lambda: F(1, "F", (plane, 1), case, 1, c_def=F.CDef.ABSOLUTE, c_sys=F.CSys.LOCAL))


# ---------------------------------------------------------------- free loads

def test_free_loads(case, plane):
    Free, Surface = scia.FreeLoad, scia.FreeSurfaceLoad
    points = [(0, 0), (1, 0), (1, 1)]
    line = scia.FreeLineLoad(1, "F", case, (0, 0), (1, 1), Free.Direction.Z, 5, 6)
    assert own(line) == [("point_1", (0, 0)), ("point_2", (1, 1)), ("load_case", 4), ("direction", 2),
                         ("distribution", 1), ("magnitude_1", 5.0), ("magnitude_2", 6.0), ("select", 0),
                         ("location", 0), ("load_type", 0), ("validity", 0), ("c_sys", 0)]
    point = scia.FreePointLoad(1, "F", case, Free.Direction.X, 1, (2, 3), validity=None)
    assert own(point) == [("load_case", 4), ("direction", 0), ("select", 0), ("magnitude", 1.0), ("position", (2, 3)),
                          ("load_type", 0), ("c_sys", 0)]
    uniform = Surface(1, "F", case, Free.Direction.Z, 1, points=points, distribution=Surface.Distribution.UNIFORM)
    assert own(uniform) == [("load_case", 4), ("direction", 2), ("q1", 1.0), ("points", points), ("distribution", 0)]
    assert uniform.points == points and uniform.points is not uniform.points and uniform.selection == []
    selected = Surface(1, "F", case, Free.Direction.Z, 1, 2, 3, points, selection=[plane, plane])
    assert own(selected)[4:] == [("q2", 2), ("q3", 3), ("selection", [10, 10])]
    assert selected._select is Free.Select.SELECT
    assert selected.distribution is Surface.Distribution.POINTS
    unselected = Surface(1, "F", case, Free.Direction.Z, 1, 2, None, points, Surface.Distribution.DIR_Y, selection=[])
    assert unselected._select is Free.Select.AUTO
    for arguments, message in [((1, None, None, points), "q2 should be defined with distribution = None."),
                               ((1, 2, None, points, Surface.Distribution.POINTS),
                                "q3 should be defined with distribution = Distribution.POINTS."),
                               ((1, None, None, points, Surface.Distribution.DIR_X),
                                "q2 should be defined with distribution = Distribution.DIR_X."),
                               ((1, None, None, points[:2]), "Polygon must have at least 3 points"),
                               ((1, 2, 3, None), "Polygon must have at least 3 points")]:
        expect(ValueError, message, lambda: Surface(1, "F", case, Free.Direction.Z, *arguments))
    with pytest.raises(TypeError, match="abstract"):
        Free(1, "F", case, Free.Direction.Z, Free.Select.AUTO)


# ---------------------------------------------------------------- result sections and strips

def test_sections_and_strips(beam, plane):
    on_plane = scia.SectionOnPlane(1, "S", (0, 0, 0), (1, 0, 0))
    assert own(on_plane) == [("point_1", (0, 0, 0)), ("point_2", (1, 0, 0))]
    drawn = scia.SectionOnPlane(1, "S", (0, 0, 0), (1, 0, 0), scia.SectionOnPlane.Draw.ELEMENT_PLANE, (0, 0, 1))
    assert own(drawn)[2:] == [("draw", 1), ("direction_of_cut", (0, 0, 1))]
    strip = scia.IntegrationStrip(1, "I", plane, (0, 0, 0), (1, 0, 0), 2)
    assert own(strip) == [("effective_width_geometry", 0), ("effective_width_definition", 0), ("width", 2.0),
                          ("plane", 10), ("point_1", (0, 0, 0)), ("point_2", (1, 0, 0))]
    strip.width = 3
    assert own(strip)[2] == ("width", 3)
    averaging = scia.AveragingStrip(1, "A", plane, scia.AveragingStrip.Type.POINT, (0, 0, 0), 1, 2, 3,
                                    scia.AveragingStrip.Direction.NONE)
    assert own(averaging) == [("plane", 10), ("type", 1), ("point_1", (0, 0, 0)), ("width", 1.0), ("length", 2.0),
                              ("angle", 3.0), ("direction", 3)]
    section = scia.SectionOnBeam(1, "S", beam, scia.SectionOnBeam.CDef.RELATIVE, 2, scia.SectionOnBeam.Origin.FROM_END,
                                 2.5, -1)
    assert own(section) == [("beam", 7), ("c_def", 1), ("position_x", 2.0), ("origin", 1), ("repeat", 2.5),
                            ("delta_x", -1.0)]


# ---------------------------------------------------------------- project, mesh, solver, concrete

def test_setup_objects():
    assert inner(scia.ProjectData()) == ("ProjectData", [("object_id", 1), ("name", "")])
    assert inner(scia.ProjectData(name="Bridge", date="2024-05-01"))[1][2:] == [("name_", "Bridge"),
                                                                                 ("date", "2024-05-01")]
    for keyword in ("name", "date"):
        expect(TypeError, f"Argument '{keyword}' has incorrect type (expected str, got int)",
               lambda: scia.ProjectData(**{keyword: 5}))
    assert own(scia.MeshSetup()) == [("division_2d_1d", 50), ("average_2d", 1.0), ("average_1d", 1.0)]
    mesh = scia.MeshSetup(average_1d=2, division_2d_1d=10.5)
    assert own(mesh)[::2] == [("division_2d_1d", 10.5), ("average_1d", 2.0)]
    with pytest.raises(TypeError):
        scia.MeshSetup(average_1d=None)
    with pytest.raises(TypeError):
        scia.MeshSetup(2)
    assert own(scia.SolverSetup(bending_theory="mindlin", solver_type="iterative")) == [
        ("bending_theory", "mindlin"), ("solver_type", "iterative")]
    assert own(scia.SolverSetup(neglect_shear_force_deformation=False, bending_theory="")) == [
        ("neglect_shear_force_deformation", False), ("bending_theory", "")]
    expect(ValueError, "'bending_theory' should be one of 'mindlin' | 'kirchhoff'",
           lambda: scia.SolverSetup(bending_theory="Mindlin", solver_type="fast"))
    expect(ValueError, "'solver_type' should be one of 'direct' | 'iterative'",
           lambda: scia.SolverSetup(solver_type="fast"))
    concrete = scia.Concrete(1, "C", scia.Concrete.ECPart.BRIDGES, fck=30)
    assert own(concrete)[0] == ("part", 1) and len(own(concrete)) == 11 and own(concrete)[-1] == ("fck", 30)
    assert concrete.ec_part is scia.Concrete.ECPart.BRIDGES


def test_a_cycle_through_a_combination_is_collected(group):
    class Case(scia.PermanentLoadCase):
        pass

    case = Case(1, "C", None, group, LC.PermanentLoadType.STANDARD)
    combination = scia.LoadCombination(1, "C", scia.LoadCombination.Type.LINEAR_ULTIMATE, {case: 1.0})
    case.combination = combination
    watched = [weakref.ref(case), weakref.ref(combination)]
    del case, combination
    gc.collect()
    assert all(ref() is None for ref in watched)


def test_a_combination_whose_cases_change_while_written(group, case):
    # A load case whose id read empties the combination's own dictionary: the loop over its items ends
    # as a for loop over a dictionary that changed size ends.
    class Emptying(scia.PermanentLoadCase):
        @property
        def object_id(self):
            cases.clear()
            return 5

    cases = {Emptying(5, "E", "d", group, LC.PermanentLoadType.SELF_WEIGHT): 1.0, case: 2.0}
    combination = scia.LoadCombination(1, "C", scia.LoadCombination.Type.EN_ULS_SET_B, cases)
    with pytest.raises(RuntimeError, match="dictionary changed size during iteration"):
        combination._serialize()
    assert own(combination) == [("combination_type", 4), ("load_cases", [])]
