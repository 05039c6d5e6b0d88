import copy

from brivet.external.scia import object as scia
from bad_input import INTERNAL_TEXTS
from scia_support import model

_material = scia.Material(1, "S235")
_nodes = [scia.Node(i, f"N{i}", i, 0, 0) for i in range(1, 5)]
_section = scia.RectangularCrossSection(1, "R", _material, 0.2, 0.4)
_beam = scia.Beam(1, "B", _nodes[0], _nodes[1], _section)
_plane = scia.Plane(1, "P", 0.2, _material, corner_nodes=list(_nodes))
_edge = scia.InternalEdge(1, "E", _plane, _nodes[0], _nodes[2])
_function = scia.NonLinearFunction(1, "F", scia.NonLinearFunction.Type.TRANSLATION,
                                   scia.NonLinearFunction.Support.RIGID, scia.NonLinearFunction.Support.FREE, [(0, 0)])
_group = scia.LoadGroup(1, "G", scia.LoadGroup.LoadOption.PERMANENT)
_case = scia.PermanentLoadCase(1, "C", None, _group, scia.LoadCase.PermanentLoadType.SELF_WEIGHT)
_combination = scia.LoadCombination(1, "LC", scia.LoadCombination.Type.ENVELOPE_ULTIMATE, {_case: 1.0})
_points = [(0, 0), (1, 0), (1, 1)]
_line = scia.LineSupport
_free = scia.FreeLoad
_freedom6 = (scia.PointSupport.Freedom.RIGID,) * 6


def _out(obj):
    return obj._serialize()


ROWS = [
    ("SciaObject subclass(object_id)", lambda v: _out(scia.Layer(v, "L"))),
    ("Layer(name)", lambda v: _out(scia.Layer(1, v))),
    ("Layer(comment)", lambda v: _out(scia.Layer(1, "L", v))),
    ("Material(name)", lambda v: scia.Material(1, v)._serialize()),
    ("NonLinearFunction(function_type)", lambda v: _out(scia.NonLinearFunction(1, "F", v, None, None, []))),
    ("NonLinearFunction(impulse)", lambda v: (scia.NonLinearFunction(
        1, "F", scia.NonLinearFunction.Type.ROTATION, scia.NonLinearFunction.Support.RIGID,
        scia.NonLinearFunction.Support.RIGID, v).impulse)),
    ("Subsoil(stiffness)", lambda v: _out(scia.Subsoil(1, "S", v))),
    ("Subsoil(c1z)", lambda v: _out(scia.Subsoil(1, "S", 1.0, c1z=v, nonlinear_function=_function))),
    ("Subsoil(nonlinear_function)", lambda v: _out(scia.Subsoil(1, "S", 1.0, nonlinear_function=v))),
    ("Orthotropy(thickness)", lambda v: _out(scia.Orthotropy(1, "O", _material, v, D11=v))),
    ("Selection(objects)", lambda v: _out(scia.Selection(1, "S", v))),
    ("RectangularCrossSection(width)", lambda v: _out(scia.RectangularCrossSection(1, "R", v, v, 1))),
    ("CircularComposedCrossSection(diameter)",
     lambda v: _out(scia.CircularComposedCrossSection(1, "C", _material, v, v, 1))),
    ("NumericalCrossSection(A)", lambda v: _out(scia.NumericalCrossSection(1, "N", _material, A=v, beta_z=v))),
    ("LibraryCrossSection(section)", lambda v: _out(scia.LibraryCrossSection(1, "L", _material, v, "IPE200"))),
    ("LibraryCrossSection(profile)", lambda v: _out(scia.LibraryCrossSection(
        1, "L", _material, scia.LibraryCrossSection.Section.I, v))),
    ("GeneralCrossSectionElement(element_type)",
     lambda v: scia.GeneralCrossSectionElement("E", v, _points, material=_material)._serialize()),
    ("GeneralCrossSectionElement(points)", lambda v: scia.GeneralCrossSectionElement(
        "E", scia.GeneralCrossSectionElement.Type.OPENING, v)._serialize()),
    ("GeneralCrossSection(elements)", lambda v: _out(scia.GeneralCrossSection(1, "G", _material, v))),
    ("Node(x)", lambda v: _out(scia.Node(1, "N", v, 0, 0))),
    ("Beam(begin_node)", lambda v: _out(scia.Beam(1, "B", v, _nodes[1], _section))),
    ("Beam(ez)", lambda v: (_out(scia.Beam(1, "B", _nodes[0], _nodes[1], _section, v, v, v)),
                            scia.Beam(1, "B", _nodes[0], _nodes[1], _section, v).ez)),
    ("CrossLink(beam_1)", lambda v: _out(scia.CrossLink(1, "C", v, _beam))),
    ("ArbitraryProfileSpan(length)", lambda v: scia.ArbitraryProfileSpan(v, v, _section, v, v)._serialize()),
    ("ArbitraryProfile(spans)", lambda v: (_out(scia.ArbitraryProfile(
        1, "A", _beam, scia.ArbitraryProfile.CDef.ABSOLUTE, _section, v)), scia.ArbitraryProfile(
        1, "A", _beam, scia.ArbitraryProfile.CDef.ABSOLUTE, _section, v).spans)),
    ("HingeOnBeam(freedom_ux)", lambda v: _out(scia.HingeOnBeam(1, "H", _beam, v, v))),
    ("HingeOnBeam(stiffness_fiz)", lambda v: _out(scia.HingeOnBeam(
        1, "H", _beam, scia.HingeOnBeam.Position.BEGIN, stiffness_fiz=v))),
    ("HingeOnPlane(edge)", lambda v: (_out(scia.HingeOnPlane(1, "H", v)), scia.HingeOnPlane(1, "H", v).plane)),
    ("HingeOnPlane(edge number)", lambda v: _out(scia.HingeOnPlane(1, "H", (_plane, v)))),
    ("HingeOnPlane(c_def)", lambda v: _out(scia.HingeOnPlane(1, "H", _edge, c_def=v, position_x1=v))),
    ("Plane(thickness)", lambda v: _out(scia.Plane(1, "P", v, _material))),
    ("Plane(corner_nodes)", lambda v: (_out(scia.Plane(1, "P", 1, _material, corner_nodes=v)),
                                       scia.Plane(1, "P", 1, _material, internal_nodes=v).internal_nodes)),
    ("Plane(fem_model)", lambda v: _out(scia.Plane(1, "P", 1, _material, fem_model=v, axis=v, lcs_rotation=v))),
    ("InternalEdge(node_1)", lambda v: _out(scia.InternalEdge(1, "E", _plane, v, _nodes[0]))),
    ("InternalEdge(plane)", lambda v: _out(scia.InternalEdge(1, "E", v, _nodes[0], _nodes[1]))),
    ("OpenSlab(corner_nodes)", lambda v: (_out(scia.OpenSlab(1, "O", _plane, v)),
                                          scia.OpenSlab(1, "O", _plane, v).corner_nodes)),
    ("SurfaceSupportSurface(subsoil)", lambda v: _out(scia.SurfaceSupportSurface(1, "S", _plane, v))),
    ("LineSupportLine(x)", lambda v: _out(scia.LineSupportLine(1, "L", _beam, v))),
    ("LineSupportLine(rx)", lambda v: _out(scia.LineSupportLine(1, "L", _beam, rx=v, stiffness_rx=v))),
    ("LineSupportLine(function_z)", lambda v: _out(scia.LineSupportLine(
        1, "L", _beam, z=_line.Freedom.NONLINEAR, stiffness_z=1, function_z=v))),
    ("LineSupportSurface(edge)", lambda v: _out(scia.LineSupportSurface(1, "L", v))),
    ("LineSupportSurface(c_def)", lambda v: _out(scia.LineSupportSurface(1, "L", (_plane, 1), c_def=v, origin=v))),
    ("PointSupport(freedom)", lambda v: _out(scia.PointSupport(
        1, "P", _nodes[0], scia.PointSupport.Type.STANDARD, v, v, scia.PointSupport.CSys.GLOBAL))),
    ("PointSupport(default_size)", lambda v: _out(scia.PointSupport(
        1, "P", _nodes[0], scia.PointSupport.Type.STANDARD, _freedom6, (0,) * 6, scia.PointSupport.CSys.LOCAL, v, v))),
    ("PointSupportLine(x)", lambda v: _out(scia.PointSupportLine(1, "P", _beam, v))),
    ("PointSupportLine(repeat)", lambda v: _out(scia.PointSupportLine(1, "P", _beam, repeat=v, delta_x=v))),
    ("RigidArm(object_id)", lambda v: _out(scia.RigidArm(v, None, _nodes[0], _nodes[1], v, v))),
    ("SectionOnBeam(position_x)", lambda v: _out(scia.SectionOnBeam(1, "S", _beam, v, v, v, v, 1))),
    ("LoadGroup(load_option)", lambda v: _out(scia.LoadGroup(1, "G", v))),
    ("LoadGroup(relation)", lambda v: _out(scia.LoadGroup(1, "G", scia.LoadGroup.LoadOption.VARIABLE, v,
                                                          scia.LoadGroup.LoadTypeOption.SNOW))),
    ("LoadGroup(seismic relation)", lambda v: _out(scia.LoadGroup(1, "G", scia.LoadGroup.LoadOption.SEISMIC, v))),
    ("PermanentLoadCase(load_type)", lambda v: _out(scia.PermanentLoadCase(1, "C", "d", _group, v, v, v))),
    ("VariableLoadCase(specification)", lambda v: _out(scia.VariableLoadCase(
        1, "C", "d", _group, scia.LoadCase.VariableLoadType.STATIC, v, v, v, v if isinstance(v, str) else None))),
    ("VariableLoadCase(load_type)", lambda v: _out(scia.VariableLoadCase(1, "C", "d", _group, v, v, v, v))),
    ("LoadCombination(load_cases)", lambda v: (_out(scia.LoadCombination(1, "C", v, v)),
                                               scia.LoadCombination(1, "C", v, v).load_cases)),
    ("LoadCombination(description)", lambda v: _out(scia.NonLinearLoadCombination(
        1, "C", scia.NonLinearLoadCombination.Type.ULTIMATE, {}, description=v))),
    ("ResultClass(combinations)", lambda v: _out(scia.ResultClass(1, "R", v, [_combination]))),
    ("ResultClass(nonlinear_combinations)", lambda v: _out(scia.ResultClass(1, "R", None, v))),
    ("IntegrationStrip(width)", lambda v: _out(scia.IntegrationStrip(1, "I", v, v, v, v, v, v))),
    ("AveragingStrip(angle)", lambda v: _out(scia.AveragingStrip(1, "A", _plane, v, v, 1, 1, v, v))),
    ("SectionOnPlane(draw)", lambda v: _out(scia.SectionOnPlane(1, "S", v, v, v, v))),
    ("ProjectData(date)", lambda v: _out(scia.ProjectData(date=v))),
    ("MeshSetup(average_1d)", lambda v: _out(scia.MeshSetup(average_1d=v, division_2d_1d=v))),
    ("SolverSetup(bending_theory)", lambda v: _out(scia.SolverSetup(bending_theory=v, number_of_sections=v))),
    ("Concrete(part)", lambda v: (_out(scia.Concrete(1, "C", v, v, fck=v)), scia.Concrete(1, "C", v).ec_part)),
    ("FreePointLoad(magnitude)", lambda v: _out(scia.FreePointLoad(1, "F", _case, v, v, v))),
    ("FreePointLoad(select)", lambda v: _out(scia.FreePointLoad(
        1, "F", _case, _free.Direction.Z, 1, (0, 0), v, v, v, v))),
    ("FreeLineLoad(distribution)", lambda v: _out(scia.FreeLineLoad(
        1, "F", _case, v, v, _free.Direction.X, 1, 2, v, location=v))),
    ("FreeSurfaceLoad(points)", lambda v: _out(scia.FreeSurfaceLoad(
        1, "F", _case, _free.Direction.Z, 1, 2, 3, v))),
    ("FreeSurfaceLoad(distribution)", lambda v: (_out(scia.FreeSurfaceLoad(
        1, "F", _case, _free.Direction.Z, 1, 2, 3, _points, v, selection=v)), scia.FreeSurfaceLoad(
        1, "F", _case, _free.Direction.Z, 1, 2, 3, _points, selection=v).selection)),
    ("FreeSurfaceLoad(q1)", lambda v: _out(scia.FreeSurfaceLoad(1, "F", _case, v, v, v, v, _points))),
    ("LineLoad(load_start)", lambda v: _out(scia.LineLoad(1, "L", _case, _beam, v, v, v, 1, v, v, 0, 1, v, v, 0, 0))),
    ("LineMomentOnBeam(c_def)", lambda v: _out(scia.LineMomentOnBeam(1, "M", _beam, _case, 1, v, v, v, v, v, v))),
    ("LineMomentOnPlane(edge)", lambda v: (_out(scia.LineMomentOnPlane(1, "M", v, _case, 1)),
                                           scia.LineMomentOnPlane(1, "M", v, _case, 1).plane)),
    ("LineForceSurface(edge)", lambda v: (_out(scia.LineForceSurface(1, "F", v, _case, 1)),
                                          scia.LineForceSurface(1, "F", v, _case, 1).plane)),
    ("LineForceSurface(c_sys)", lambda v: (_out(scia.LineForceSurface(1, "F", (_plane, 1), _case, 1, v, v, v, v)),
                                           scia.LineForceSurface(1, "F", _edge, _case, 1, v, v, v, v).c_sys)),
    ("PointLoadNode(load)", lambda v: _out(scia.PointLoadNode(1, "P", _nodes[0], v, v, v, v, v))),
    ("PointLoad(load_value)", lambda v: _out(scia.PointLoad(1, "P", _case, _beam, v, v, v, v, v, v, v, v, v, v,
                                                             angle=v))),
    ("PointMomentNode(direction)", lambda v: _out(scia.PointMomentNode(1, "P", _nodes[0], _case, 1, v, v))),
    ("SurfaceLoad(load_value)", lambda v: _out(scia.SurfaceLoad(1, "S", _case, _plane, v, v, v, v, v))),
    ("ThermalLoad(delta)", lambda v: _out(scia.ThermalLoad(1, "T", _case, _beam, v, v, 1, 1, 1, 1, 0, 1, v, v))),
    ("ThermalSurfaceLoad(top_delta)", lambda v: _out(scia.ThermalSurfaceLoad(1, "T", _case, v, None, v, v))),
]


# ---------------------------------------------------------------- values replaced after construction

def _survive(*calls):
    """Runs each call; an ordinary exception ends only that call, an internal
    error (SystemError or a native text) ends the row."""
    for call in calls:
        try:
            call()
        except SystemError:
            raise
        except Exception as error:  # an ordinary exception is what the row may meet
            if not isinstance(error, RecursionError) and any(text in str(error) for text in INTERNAL_TEXTS):
                raise


def _properties(obj):
    return [name for name in dir(type(obj)) if isinstance(getattr(type(obj), name, None), property)]


def _replaced(obj, attribute, value):
    """The object with one stored attribute replaced: written, and every property read."""
    changed = copy.copy(obj)
    setattr(changed, attribute, value)
    _survive(changed._serialize, *[lambda name=name: getattr(changed, name) for name in _properties(changed)])


def _edges(value):
    """Plane-edge checks of the constructors against a plane whose corner nodes were replaced."""
    plane = copy.copy(_model["Plane"])
    plane._corner_nodes = value
    _survive(lambda: scia.HingeOnPlane(1, "H", (plane, 1)), lambda: scia.LineSupportSurface(1, "L", (plane, 2)),
             lambda: scia.LineForceSurface(1, "F", (plane, 1), _case, 1), lambda: scia.InternalEdge(
                 1, "E", plane, _nodes[0], _nodes[1]))


class _Hooked(scia.Node):
    """A node whose hooks return the value a row gives."""

    hooked = None

    @property
    def object_id(self):
        return self.hooked

    @property
    def __class__(self):
        return self.hooked

    def _serialize_properties(self):
        return self.hooked


def _hooked(value):
    node = _Hooked(1, "N", 0, 0, 0)
    node.hooked = value
    referring = scia.Beam(1, "B", node, node, _section, layer=node)
    member = _Hooked(2, "M", 0, 0, 0)
    member.value = value  # an enumeration member as far as the writers can tell
    support = copy.copy(_model["PointSupport"])
    support.spring_type, support.c_sys, support.freedom = member, member, [member] * 6
    _survive(node._serialize, referring._serialize, support._serialize,
             lambda: scia.ResultClass(1, "R", [node], [node])._serialize(),
             lambda: scia.OpenSlab(1, "O", _plane, [node])._serialize(),
             lambda: scia.LoadCombination(1, "C", member, {node: value})._serialize())


_model = model()
ROWS += [(f"{name}.{attribute} replaced", lambda v, obj=obj, attribute=attribute: _replaced(obj, attribute, v))
         for name, obj in _model.items() for attribute in vars(obj)]
ROWS += [
    ("plane corner nodes replaced before an edge check", _edges),
    ("hooks of a subclass return the value", _hooked),
]
