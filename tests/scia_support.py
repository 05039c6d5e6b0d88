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


def first(enumeration):
    return next(iter(enumeration))


def model():
    """One object of every class that can be made, in load order, named by its
    class; the later ones refer to the earlier ones."""
    s = scia
    made = {}
    material = made["Material"] = s.Material(1, "C30/37")
    made["Layer"] = s.Layer(1, "L", "comment", True, False)
    function = made["NonLinearFunction"] = s.NonLinearFunction(
        1, "F", s.NonLinearFunction.Type.TRANSLATION, s.NonLinearFunction.Support.RIGID,
        s.NonLinearFunction.Support.FLEXIBLE, [(0.0, 0.0), (1.0, 2.0)])
    subsoil = made["Subsoil"] = s.Subsoil(1, "S", 10.0, c1z=s.Subsoil.C1z.NONLINEAR_FUNCTION,
                                          nonlinear_function=function)
    made["Orthotropy"] = s.Orthotropy(1, "O", material, 0.2, D11=1.0)
    made["Selection"] = s.Selection(1, "Sel", [{"type": "beam", "id": 1}])
    section = made["RectangularCrossSection"] = s.RectangularCrossSection(1, "R", material, 0.2, 0.4)
    made["CircularCrossSection"] = s.CircularCrossSection(2, "C", material, 0.3)
    made["CircularHollowCrossSection"] = s.CircularHollowCrossSection(3, "CH", material, 0.3, 0.01)
    made["CircularComposedCrossSection"] = s.CircularComposedCrossSection(4, "CC", material, material, 0.3, 0.01)
    made["NumericalCrossSection"] = s.NumericalCrossSection(5, "N", material, A=1.0, beta_z=2.0)
    made["LibraryCrossSection"] = s.LibraryCrossSection(6, "Lib", material, s.LibraryCrossSection.Section.I, "IPE200")
    element = made["GeneralCrossSectionElement"] = s.GeneralCrossSectionElement(
        "E", s.GeneralCrossSectionElement.Type.POLYGON, [(0, 0), (1, 0), (1, 1)], material=material)
    made["GeneralCrossSection"] = s.GeneralCrossSection(7, "G", material, [element])
    nodes = [s.Node(i, f"N{i}", i, i % 2, 0) for i in range(1, 5)]
    made["Node"] = nodes[0]
    beam = made["Beam"] = s.Beam(1, "B1", nodes[0], nodes[1], section, 0.1, 0.2, made["Layer"])
    other = s.Beam(2, "B2", nodes[1], nodes[2], section)
    made["CrossLink"] = s.CrossLink(1, "X", beam, other)
    span = made["ArbitraryProfileSpan"] = s.ArbitraryProfileSpan(
        1.0, s.ArbitraryProfileSpan.TypeOfCss.PRISMATIC, section, section, s.ArbitraryProfileSpan.Alignment.DEFAULT)
    made["ArbitraryProfile"] = s.ArbitraryProfile(1, "A", beam, s.ArbitraryProfile.CDef.ABSOLUTE, section, [span])
    made["HingeOnBeam"] = s.HingeOnBeam(1, "H", beam, s.HingeOnBeam.Position.BEGIN,
                                        freedom_uy=s.HingeOnBeam.Freedom.FLEXIBLE, stiffness_uy=5.0)
    plane = s.Plane(1, "P", 0.2, material, corner_nodes=list(nodes), internal_nodes=[nodes[0]])
    made["HingeOnPlane"] = s.HingeOnPlane(1, "HP", (plane, 2))
    made["Plane"] = plane
    made["LineSupportLine"] = s.LineSupportLine(1, "LS", beam, x=s.LineSupport.Freedom.FLEXIBLE, stiffness_x=3.0)
    made["LineSupportSurface"] = s.LineSupportSurface(1, "LSS", (plane, 1), y=s.LineSupport.Freedom.RIGID)
    made["SurfaceSupportSurface"] = s.SurfaceSupportSurface(1, "SS", plane, subsoil)
    made["OpenSlab"] = s.OpenSlab(1, "OS", plane, nodes[:3])
    edge = made["InternalEdge"] = s.InternalEdge(1, "IE", plane, nodes[0], nodes[2])
    made["PointSupport"] = s.PointSupport(1, "PS", nodes[0], s.PointSupport.Type.STANDARD,
                                          (s.PointSupport.Freedom.RIGID,) * 6, (0.0,) * 6,
                                          s.PointSupport.CSys.GLOBAL, angle=(0.0, 0.0, 1.0))
    made["PointSupportLine"] = s.PointSupportLine(1, "PSL", beam, x=s.PointSupportLine.Freedom.RIGID, repeat=2,
                                                  delta_x=0.5)
    made["RigidArm"] = s.RigidArm(1, None, nodes[0], nodes[1], True, False)
    made["SectionOnBeam"] = s.SectionOnBeam(1, "SB", beam, s.SectionOnBeam.CDef.RELATIVE, 0.5,
                                            s.SectionOnBeam.Origin.FROM_START, 1, 0.0)
    group = made["LoadGroup"] = s.LoadGroup(1, "G", s.LoadGroup.LoadOption.VARIABLE,
                                            s.LoadGroup.RelationOption.STANDARD, s.LoadGroup.LoadTypeOption.SNOW)
    case = made["PermanentLoadCase"] = s.PermanentLoadCase(1, "LC1", "own weight", group,
                                                           s.LoadCase.PermanentLoadType.SELF_WEIGHT)
    made["VariableLoadCase"] = s.VariableLoadCase(2, "LC2", "snow", group, s.LoadCase.VariableLoadType.STATIC,
                                                  s.LoadCase.Specification.SNOW, s.LoadCase.Duration.SHORT, master="M")
    combination = made["LoadCombination"] = s.LoadCombination(
        1, "C", s.LoadCombination.Type.ENVELOPE_ULTIMATE, {case: 1.35})
    nonlinear = made["NonLinearLoadCombination"] = s.NonLinearLoadCombination(
        1, "NC", s.NonLinearLoadCombination.Type.ULTIMATE, {case: 1.0}, description="d")
    made["ResultClass"] = s.ResultClass(1, "RC", [combination], [nonlinear])
    made["IntegrationStrip"] = s.IntegrationStrip(1, "IS", plane, (0, 0, 0), (1, 0, 0), 0.5)
    made["AveragingStrip"] = s.AveragingStrip(1, "AS", plane, first(s.AveragingStrip.Type), (0, 0, 0), 1, 1, 0,
                                              first(s.AveragingStrip.Direction))
    made["SectionOnPlane"] = s.SectionOnPlane(1, "SP", (0, 0, 0), (1, 0, 0))
    made["ProjectData"] = s.ProjectData(name="project", author="me")
    made["MeshSetup"] = s.MeshSetup(average_1d=0.5)
    made["SolverSetup"] = s.SolverSetup(bending_theory="mindlin", solver_type="direct")
    made["Concrete"] = s.Concrete(1, "C30/37", s.Concrete.ECPart.GENERAL, unit_mass=2500, fck=30)
    made["FreeLineLoad"] = s.FreeLineLoad(1, "FL", case, (0, 0), (1, 0), s.FreeLoad.Direction.Z, -1, -2)
    made["FreePointLoad"] = s.FreePointLoad(1, "FP", case, s.FreeLoad.Direction.Z, -5, (0.5, 0.5))
    made["FreeSurfaceLoad"] = s.FreeSurfaceLoad(1, "FS", case, s.FreeLoad.Direction.Z, -1, -2, -3,
                                                [(0, 0), (1, 0), (1, 1)], selection=[plane])
    L = s.LineLoad
    made["LineLoad"] = L(1, "LL", case, beam, first(L.Type), first(L.Distribution), -1, -2, first(L.Direction),
                         first(L.CSys), 0, 1, L.CDef.RELATIVE, first(L.Origin), 0, 0)
    made["LineMomentOnBeam"] = s.LineMomentOnBeam(1, "MB", beam, case, 2)
    made["LineMomentOnPlane"] = s.LineMomentOnPlane(1, "MP", edge, case, 2)
    made["LineForceSurface"] = s.LineForceSurface(1, "LF", (plane, 1), case, 3)
    made["PointLoadNode"] = s.PointLoadNode(1, "PN", nodes[1], case, -10)
    P = s.PointLoad
    made["PointLoad"] = P(1, "PL", case, beam, first(P.Direction), first(P.Type), -3)
    made["PointMomentNode"] = s.PointMomentNode(1, "PM", nodes[2], case, 4, first(s.PointMomentNode.Direction),
                                                first(s.PointMomentNode.CSys))
    S = s.SurfaceLoad
    made["SurfaceLoad"] = S(1, "SL", case, plane, first(S.Direction), first(S.Type), -2, first(S.CSys),
                            first(S.Location))
    T = s.ThermalLoad
    made["ThermalLoad"] = T(1, "TL", case, beam, first(T.Distribution), 10, 1, 2, 3, 4, 0, 1, T.CDef.RELATIVE,
                            first(T.Origin))
    made["ThermalSurfaceLoad"] = s.ThermalSurfaceLoad(1, "TS", case, plane, delta=5)
    return made


def written(obj):
    """What the model factory reads of an object: its dictionary."""
    return obj._serialize()
