"""The structural model objects of brivet.external.scia.object: what their
constructors check and keep, and the dictionaries they write, key order
included."""
import abc
import copy
import gc
import inspect
import itertools
import pickle
import threading
import weakref

import pytest

import brivet.external.scia.object as scia
from depth_support import raises_recursion_error
from scia_support import beam, inner, material, nodes, own, plane, section  # noqa: F401 (fixtures)

LS = scia.LineSupport


# ---------------------------------------------------------------- the object base

class Plain(scia.SciaObject):
    def __init__(self, object_id, name, properties):
        super().__init__(object_id, name)
        self.properties = properties

    def _serialize_properties(self):
        return self.properties


class Keys:
    def keys(self):
        return ["name", "extra"]

    def __getitem__(self, key):
        return key.upper()


def test_serialize_wraps_the_properties_under_the_most_derived_class_name():
    assert Plain("any", None, {})._serialize() == {"Plain": {"object_id": "any", "name": None}}
    assert inner(Plain(1, "", Keys())) == ("Plain", [("object_id", 1), ("name", "NAME"), ("extra", "EXTRA")])
    first, second = Plain(1, "a", {}), Plain(1, "a", {})
    assert first._serialize() == second._serialize() and first._serialize() is not first._serialize()

    class Named(abc.ABCMeta):
        @property
        def __name__(cls):
            return "Renamed"

    class Odd(scia.Node, metaclass=Named):
        pass

    assert inner(Odd(1, "o", 0, 0, 0))[0] == "Renamed"  # the name the class reports


@pytest.mark.parametrize("properties, message", [
    (None, "argument after ** must be a mapping, not NoneType"),
    ([("a", 1)], "'list' object is not a mapping"),
])
def test_serialize_refuses_properties_that_are_no_mapping(properties, message):
    with pytest.raises(TypeError) as error:
        Plain(1, "x", properties)._serialize()
    assert str(error.value) == message


def test_the_base_serializer_and_a_name_changed_behind_its_back():
    obj = Plain(1, "x", {})
    with pytest.raises(NotImplementedError):
        scia.SciaObject._serialize_properties(obj)
    obj._name = 5
    with pytest.raises(TypeError, match="^Expected unicode, got int$"):
        obj.name
    assert obj._serialize() == {"Plain": {"object_id": 1, "name": 5}}
    with pytest.raises(AttributeError):
        obj.object_id = 2


# ---------------------------------------------------------------- golden dictionaries

def test_worked_examples(material, nodes, section, beam, plane):
    span = scia.ArbitraryProfileSpan(2.5, scia.ArbitraryProfileSpan.TypeOfCss.TWO_CSS, section,
                                     scia.CircularCrossSection(3, "C", material, 1),
                                     scia.ArbitraryProfileSpan.Alignment.DEFAULT)
    span._cross_section_end = scia.CircularCrossSection(2, "C", material, 1)
    assert list(span._serialize().items()) == [("length", 2.5), ("type_of_css", 2), ("cross_section_start", 2),
                                                ("cross_section_end", 2), ("alignment", 0)]
    assert inner(scia.Node(4, "N4", 0, 0, 3)) == ("Node", [("object_id", 4), ("name", "N4"), ("x", 0.0),
                                                           ("y", 0.0), ("z", 3.0)])
    assert inner(section) == ("RectangularCrossSection", [("object_id", 2), ("name", "R1"), ("material", material),
                                                          ("width", 0.3), ("height", 0.6)])
    assert inner(plane)[1][2:] == [("material", material), ("thickness", 0.2), ("corner_nodes", [1, 2, 3, 4]),
                                   ("internal_nodes", []), ("plane_type", 0)]
    hinge = scia.HingeOnBeam(1, "H", beam, scia.HingeOnBeam.Position.BOTH,
                             freedom_fix=scia.HingeOnBeam.Freedom.RIGID,
                             freedom_fiy=scia.HingeOnBeam.Freedom.FLEXIBLE, stiffness_fiy=250)
    assert inner(hinge)[1][2:] == [("beam", 7), ("position", 2), ("freedom", [0, 0, 0, 1, 2, 0]),
                                   ("stiffness", [0.0, 0.0, 0.0, 0.0, 250.0, 0.0])]
    edge_hinge = scia.HingeOnPlane(1, "H", (plane, 2), ux=scia.HingeOnPlane.Freedom.RIGID,
                                   fix=scia.HingeOnPlane.Freedom.FLEXIBLE, stiffness_fix=1000)
    assert inner(edge_hinge)[1][2:] == [("edge", (10, 2)), ("ux", 1), ("fix", 2), ("stiffness_fix", 1000)]
    arm = scia.RigidArm(3, None, nodes[0], nodes[1], False, True)
    assert arm.name == "N3"
    assert inner(arm) == ("RigidArm", [("object_id", 3), ("name", "N3"), ("master_node", 1), ("slave_node", 2),
                                       ("hinge_on_master", False), ("hinge_on_slave", True)])
    assert scia.Material(7, None)._serialize() == {"id": 7, "name": None}


def test_optional_keys_are_left_out_only_for_none(material, nodes, section, plane):
    layer = scia.Layer(3, "L", "", False, 1)
    assert inner(layer)[1][2:] == [("comment", ""), ("structural_model_only", False), ("current_used_activity", 1)]
    assert inner(scia.Layer(3, "L")) == ("Layer", [("object_id", 3), ("name", "L")])
    beam = scia.Beam(1, "B", nodes[0], nodes[1], section, 0, 0.0, layer)
    assert (beam.ez, inner(beam)[1][5:]) == (0.0, [("ez", 0), ("lcs_rotation", 0.0), ("layer", 3)])
    assert [k for k, _ in inner(scia.Beam(1, "B", nodes[0], nodes[1], section))[1][2:]] == [
        "begin_node", "end_node", "cross_section"]
    assert scia.Beam(1, "B", nodes[0], nodes[1], section, 2.5).ez == 2.5
    subsoil = scia.Subsoil(1, "S", 2, c1x=0, is_drained=False)
    assert inner(subsoil)[1][2:] == [("stiffness", 2.0), ("c1x", 0), ("is_drained", False)]
    orthotropy = scia.Orthotropy(1, "O", material, 1, D11=0.0, kyx=None)
    assert inner(orthotropy)[1][2:] == [("type", 3), ("material", material), ("thickness", 1.0), ("D11", 0.0)]
    numerical = scia.NumericalCrossSection(1, "N", material, A=0.0, Iy=None)
    assert inner(numerical)[1][2:] == [("material", material), ("A", 0.0)]
    numerical.Iz, numerical.Wely, numerical.A = 5, "text", None
    assert inner(numerical)[1][2:] == [("material", material), ("Iz", 5), ("Wely", "text")]
    circle = scia.Plane(1, "C", 1, material, center_node=nodes[0], vertex_node=nodes[1], axis=(0, 0, 1),
                        swap_orientation=False, lcs_rotation=0)
    assert inner(circle)[1][4:] == [("corner_nodes", []), ("internal_nodes", []), ("swap_orientation", False),
                                    ("lcs_rotation", 0), ("center_node", 1), ("vertex_node", 2), ("axis", [0, 0, 1])]
    assert (circle.swap_orientation, circle.lcs_rotation) == (False, 0.0)


def test_cross_sections_write_their_own_keys(material):
    other = scia.Material(2, "B500")
    composed = scia.CircularComposedCrossSection(1, "C", material, other, 1, 2)
    assert isinstance(composed, scia.ComposedCrossSection)
    assert [k for k, _ in inner(composed)[1]][2:] == ["material", "material_2", "diameter", "thickness"]
    library = scia.LibraryCrossSection(1, "L", material, scia.LibraryCrossSection.Section.MINUS_L, None)
    assert inner(library)[1][3:] == [("section", 1002), ("profile", None)]
    library.section = 1002
    with pytest.raises(AttributeError):
        library._serialize()
    polygon = scia.GeneralCrossSectionElement("P", scia.GeneralCrossSectionElement.Type.POLYGON, [(0, 0)],
                                              material=material)
    opening = scia.GeneralCrossSectionElement("O", scia.GeneralCrossSectionElement.Type.OPENING, [(0, 0)])
    assert list(opening._serialize().items()) == [("name", "O"), ("element_type", 1), ("points", [(0, 0)]),
                                                  ("material", None)]
    elements = [polygon, opening]
    general = scia.GeneralCrossSection(1, "G", material, elements)
    assert inner(general)[1][3] == ("elements", elements) and inner(general)[1][3][1] is elements
    loose = scia.GeneralCrossSectionElement("X", 0, [])
    with pytest.raises(AttributeError):
        loose._serialize()


# ---------------------------------------------------------------- checks and their messages

def test_selection_needs_objects():
    assert inner(scia.Selection(1, "S", ({"a": 1},)))[1][2:] == [("objects", ({"a": 1},))]
    with pytest.raises(ValueError, match="^Selection must have at least 1 object$"):
        scia.Selection(1, "S", [])
    with pytest.raises(TypeError):
        scia.Selection(1, "S", None)


def test_subsoil_with_a_nonlinear_c1z_needs_its_function():
    function = scia.NonLinearFunction(4, "F", scia.NonLinearFunction.Type.NONLINEAR_SUBSOIL,
                                      scia.NonLinearFunction.Support.RIGID, scia.NonLinearFunction.Support.FLEXIBLE,
                                      ((0, 0), (1, 2)))
    assert inner(function)[1][2:] == [("function_type", 2), ("positive_end", 0), ("negative_end", 2),
                                      ("impulse", [(0, 0), (1, 2)])]
    assert function.impulse is not function.impulse
    subsoil = scia.Subsoil(1, "S", 1, c1z=scia.Subsoil.C1z.NONLINEAR_FUNCTION, nonlinear_function=function)
    assert inner(subsoil)[1][3:] == [("c1z", 1), ("nonlinear_function", 4)]
    with pytest.raises(ValueError, match="^nonlinear_function must be set with c1z = NONLINEAR_FUNCTION$"):
        scia.Subsoil(1, "S", 1, c1z=scia.Subsoil.C1z.NONLINEAR_FUNCTION)
    assert scia.Subsoil(1, "S", 1, c1z=1).c1z == 1


@pytest.mark.parametrize("element_type, material, message", [
    ("POLYGON", None, "GeneralCrossSectionElement of type Polygon should be assigned a material"),
    ("OPENING", scia.Material(1, "M"), "GeneralCrossSectionElement of type Opening cannot have a material assigned"),
])
def test_general_section_elements_take_a_material_only_as_polygon(element_type, material, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        scia.GeneralCrossSectionElement("E", getattr(scia.GeneralCrossSectionElement.Type, element_type), [],
                                        material=material)


def test_a_float_is_converted_before_the_name_is_tested(material):
    with pytest.raises(TypeError, match="real number"):
        scia.Plane(1, 5, "thick", material)
    with pytest.raises(TypeError, match="Argument 'name'"):
        scia.Plane(1, 5, 1, material)
    with pytest.raises(TypeError, match="Argument 'profile'"):
        scia.LibraryCrossSection(1, "L", material, None, 5)
    with pytest.raises(TypeError):
        scia.PointSupport(1, "P", None, None, (), (), None, None)


def test_plane_checks_its_orthotropy_and_shares_the_node_lists(material, nodes):
    with pytest.raises(ValueError, match="^orthotropy must be defined when fem_model = FEMModel.ORTHOTROPIC$"):
        scia.Plane(1, "P", 1, material, fem_model=scia.Plane.FEMModel.ORTHOTROPIC)
    orthotropy = scia.Orthotropy(5, "O", material, 1)
    plane = scia.Plane(1, "P", 1, material, fem_model=scia.Plane.FEMModel.ORTHOTROPIC, orthotropy=orthotropy)
    assert inner(plane)[1][6:] == [("fem_model", 1), ("orthotropy", 5)]
    assert scia.Plane(1, "P", 1, material, fem_model=1)._fem_model == 1
    corners = nodes[:3]
    plane = scia.Plane(1, "P", 1, material, corner_nodes=corners)
    corners.append(nodes[3])
    plane.corner_nodes.append(nodes[0])
    assert plane.corner_nodes == nodes and plane.corner_nodes is not plane.corner_nodes
    with pytest.raises(TypeError):
        scia.Plane(1, "P", 1, material, None)


def test_internal_edges_take_nodes_of_their_plane(material, nodes):
    inside = scia.Node(9, "N9", 0.5, 0.5, 0)
    plane = scia.Plane(1, "P", 1, material, corner_nodes=nodes, internal_nodes=[inside])
    edge = scia.InternalEdge(3, "E", plane, nodes[0], inside)
    assert inner(edge)[1][2:] == [("plane", 1), ("node_1", 1), ("node_2", 9)]
    assert scia.InternalEdge(3, "E", plane, inside, inside).node_2 is inside
    stranger = scia.Node(1, "N1", 1, 0, 0)
    for first, second, which in [(stranger, stranger, 1), (nodes[0], stranger, 2)]:
        with pytest.raises(ValueError, match=f"^Node {which} is not found as a corner or internal node of the plane$"):
            scia.InternalEdge(3, "E", plane, first, second)


def test_open_slabs_and_surface_supports_write_references(plane, nodes):
    subsoil = scia.Subsoil(6, "S", 1)
    assert inner(scia.SurfaceSupportSurface(1, "S", plane, subsoil))[1][2:] == [("plane", 10), ("subsoil", 6)]
    corners = nodes[:3]
    slab = scia.OpenSlab(1, "O", plane, corners)
    slab.corner_nodes.clear()
    assert inner(slab)[1][2:] == [("plane", 10), ("corner_nodes", [1, 2, 3])]
    with pytest.raises(TypeError):
        scia.OpenSlab(1, "O", plane, None).corner_nodes


EDGE_TEXT = "edge must be between 1 and number of edges on plane ({}).".format
POSITIONS = "position_x1 and position_x2 must be set if c_def = CDef.ABSOLUTE"


@pytest.mark.parametrize("make, c_def", [
    (lambda edge, **kw: scia.HingeOnPlane(1, "H", edge, **kw), scia.HingeOnPlane.CDef),
    (lambda edge, **kw: scia.LineSupportSurface(1, "L", edge, **kw), scia.LineSupport.CDef),
], ids=["hinge", "line support"])
def test_plane_edges_and_absolute_positions(make, c_def, plane, material, nodes):
    for number in (1, 4, 2.5):
        make((plane, number))
    for number in (0, 5, -1):
        with pytest.raises(ValueError, match=f"^{EDGE_TEXT(4).replace('(', '[(]').replace(')', '[)]')}$"):
            make((plane, number), c_def=c_def.ABSOLUTE)
    with pytest.raises(ValueError, match=r"\(0\)\.$"):
        make((scia.Plane(2, "C", 1, material), 1))
    with pytest.raises(ValueError, match=f"^{POSITIONS}$"):
        make((plane, 1), c_def=c_def.ABSOLUTE, position_x1=0.0)
    made = make((plane, 1), c_def=c_def.ABSOLUTE, position_x1=0.0, position_x2=1.0)
    assert inner(made)[1][-3:] == [("c_def", 0), ("position_x1", 0.0), ("position_x2", 1.0)]
    assert inner(make((plane, 1), c_def=c_def.RELATIVE))[1][-1] == ("c_def", 1)
    assert inner(make((plane, 3)))[1][2:] == [("edge", (10, 3))]
    internal = scia.InternalEdge(8, "E", plane, nodes[0], nodes[2])
    made = make(internal)
    assert made.plane is plane and inner(made)[1][2] == ("edge", 8)


# ---------------------------------------------------------------- line and point supports

@pytest.mark.parametrize("arguments, message", [
    ({"ry": LS.Freedom.RIGID_PRESS_ONLY}, "ry must be of type FREE | RIGID | FLEXIBLE | NONLINEAR"),
    ({"x": LS.Freedom.FLEXIBLE_TENSION_ONLY}, "stiffness_x must be defined when x = Freedom.FLEXIBLE_TENSION_ONLY"),
    ({"z": LS.Freedom.NONLINEAR, "function_z": "f"}, "stiffness_z must be defined when z = Freedom.NONLINEAR"),
    ({"z": LS.Freedom.NONLINEAR, "stiffness_z": 1}, "function_z must be defined when z = Freedom.NONLINEAR"),
    ({"rz": LS.Freedom.RIGID_TENSION_ONLY, "x": LS.Freedom.FLEXIBLE},
     "rz must be of type FREE | RIGID | FLEXIBLE | NONLINEAR"),
    ({"rx": LS.Freedom.FLEXIBLE, "y": LS.Freedom.NONLINEAR, "stiffness_y": 1},
     "stiffness_rx must be defined when rx = Freedom.FLEXIBLE"),
], ids=["rotation", "stiffness", "nonlinear stiffness", "function", "rotation first", "stiffness first"])
def test_line_support_checks_in_their_order(beam, arguments, message):
    with pytest.raises(ValueError, match=f"^{message.replace('|', '[|]')}$"):
        scia.LineSupportLine(1, "L", beam, **arguments)


def test_line_support_on_a_beam(beam):
    function = scia.NonLinearFunction(5, "F", scia.NonLinearFunction.Type.TRANSLATION,
                                      scia.NonLinearFunction.Support.RIGID, scia.NonLinearFunction.Support.RIGID, [])
    bare = scia.LineSupportLine(1, "L", beam)
    assert inner(bare)[1][2:] == [("beam", 7), ("freedom", [1, 1, 1, 1, 1, 1])]
    assert bare.freedom == (LS.Freedom.RIGID,) * 6 and bare.stiffness == (None,) * 6
    assert (bare.constraint, bare.spring_type, bare.function_rz) == (LS.Constraint.CUSTOM, LS.Type.LINE, None)
    full = scia.LineSupportLine(1, "L", beam, x=LS.Freedom.RIGID_PRESS_ONLY, y=LS.Freedom.FLEXIBLE, stiffness_y=0,
                                rz=LS.Freedom.NONLINEAR, stiffness_rz=5, function_rz=function,
                                function_x=function, c_sys=LS.CSys.LOCAL, extent=LS.Extent.SPAN,
                                c_def=LS.CDef.RELATIVE, position_x1=0.0, origin=LS.Origin.FROM_END)
    assert inner(full)[1][2:] == [("beam", 7), ("freedom", [3, 2, 1, 1, 1, 7]),
                                  ("stiffness", (None, 0, None, None, None, 5)), ("function_x", 5),
                                  ("function_rz", 5), ("c_sys", 1), ("extent", 1), ("c_def", 1),
                                  ("position_x1", 0.0), ("origin", 1)]
    assert full.function_rz is function and full.constraint is LS.Constraint.CUSTOM
    positional = scia.LineSupportLine(1, "L", beam, *([None] * 18), LS.CSys.GLOBAL, LS.Extent.FULL)
    assert positional.extent is LS.Extent.FULL and positional.c_def is None


def test_line_support_on_a_plane_edge(plane):
    support = scia.LineSupportSurface(1, "S", (plane, 1), x=LS.Freedom.FLEXIBLE, stiffness_x=1000.0)
    assert inner(support)[1][2:] == [("edge", (10, 1)), ("freedom", [2, None, None, None, None, None]),
                                     ("stiffness", (1000.0, None, None, None, None, None))]
    assert inner(scia.LineSupportSurface(1, "S", (plane, 1), x=LS.Freedom.RIGID))[1][3:] == [
        ("freedom", [1, None, None, None, None, None])]
    with pytest.raises(ValueError, match="^function_rz must be defined when rz = Freedom.NONLINEAR$"):
        scia.LineSupportSurface(1, "S", (plane, 1), rz=LS.Freedom.NONLINEAR, stiffness_rz=1)


def test_point_supports(nodes, beam):
    PS, PL = scia.PointSupport, scia.PointSupportLine
    rigid, free = PS.Freedom.RIGID, PS.Freedom.FREE
    support = PS(1, "P", nodes[0], PS.Type.COLUMN, (rigid,) * 3 + (free,) * 3, (0.0,) * 6, PS.CSys.LOCAL, 1)
    assert inner(support)[1][2:] == [("node", 1), ("constraint", 3), ("spring_type", 2),
                                     ("freedom", (1, 1, 1, 0, 0, 0)), ("stiffness", (0.0,) * 6),
                                     ("default_size", 1.0), ("c_sys", 1)]
    assert inner(PS(1, "P", nodes[0], PS.Type.STANDARD, [rigid], (), PS.CSys.GLOBAL, angle=(0.0, 0.0, 0.0)))[1][
        5:] == [("freedom", (1,)), ("stiffness", ()), ("default_size", 0.2), ("c_sys", 0), ("angle", (0.0,) * 3)]
    assert support.constraint is PS.Constraint.CUSTOM
    assert inner(PL(1, "L", beam))[1][2:] == [("beam", 7)]
    on_beam = PL(1, "L", beam, x=PL.Freedom.FLEXIBLE, stiffness_x=500.0, ry=PL.Freedom.FREE, stiffness_ry=1,
                 c_def=PL.CDef.ABSOLUTE, position_x=0.0, repeat=2, delta_x=1.5)
    assert inner(on_beam)[1][2:] == [("beam", 7), ("freedom", [2, None, None, None, 0, None]),
                                     ("stiffness", [500.0, None, None, None, 1, None]), ("c_def", 0),
                                     ("position_x", 0.0), ("repeat", 2), ("delta_x", 1.5)]
    assert inner(PL(1, "L", beam, repeat=1))[1][3:] == [("repeat", 1)]
    assert inner(PL(1, "L", beam, delta_x=2))[1][3:] == [("delta_x", 2)]
    for arguments, message in [({"x": PL.Freedom.FLEXIBLE}, "stiffness_x must be defined when x = Freedom.FLEXIBLE"),
                               ({"rz": PL.Freedom.FLEXIBLE, "repeat": 0},
                                "stiffness_rz must be defined when rz = Freedom.FLEXIBLE"),
                               ({"repeat": 0}, "repeat must be higher than 0"),
                               ({"repeat": -1, "delta_x": 1}, "repeat must be higher than 0"),
                               ({"repeat": 2}, "delta_x must be defined when repeat is higher than 1")]:
        with pytest.raises(ValueError, match=f"^{message}$"):
            PL(1, "L", beam, **arguments)


# ---------------------------------------------------------------- profiles, hinges, links

def test_profiles_hinges_and_cross_links_keep_what_they_are_given(beam, section, nodes):
    span = scia.ArbitraryProfileSpan(2, scia.ArbitraryProfileSpan.TypeOfCss.PRISMATIC, section, section,
                                     scia.ArbitraryProfileSpan.Alignment.TOP_LEFT)
    spans = (span,)
    profile = scia.ArbitraryProfile(1, "A", beam, scia.ArbitraryProfile.CDef.RELATIVE, section, spans)
    assert inner(profile)[1][2:] == [("beam", 7), ("spans", spans), ("c_def", 1), ("cross_section", 2)]
    assert inner(profile)[1][3][1] is spans and profile.spans == [span] and profile.spans is not profile.spans
    assert span._serialize()["alignment"] == 6 and span.length == 2.0
    hinge = scia.HingeOnBeam(1, "H", beam, scia.HingeOnBeam.Position.BEGIN, stiffness_uz=5)
    assert hinge.freedom == (scia.HingeOnBeam.Freedom.FREE,) * 6 and hinge.stiffness[2] == 5.0
    hinge.position = scia.HingeOnBeam.Position.END
    assert inner(hinge)[1][3] == ("position", 1)
    other = scia.Beam(8, "B8", nodes[1], nodes[2], section)
    link = scia.CrossLink(1, "C", beam, beam)
    link.beam_1 = other
    assert inner(link)[1][2:] == [("beam_1", 8), ("beam_2", 7)]
    with pytest.raises(TypeError):
        scia.HingeOnBeam(1, "H", beam, scia.HingeOnBeam.Position.BEGIN, stiffness_ux="stiff")


def test_a_cycle_through_model_objects_is_collected(material, nodes):
    class Tag:
        pass

    tag = Tag()
    plane = scia.Plane(1, "P", 1, material, corner_nodes=[tag], axis=tag)
    tag.plane = plane
    section = scia.GeneralCrossSection(1, "G", material, [tag])
    tag.section = section
    watched = [weakref.ref(tag), weakref.ref(plane), weakref.ref(section)]
    del tag, plane, section
    gc.collect()
    assert all(ref() is None for ref in watched)


# ---------------------------------------------------------------- stored attributes

def test_stored_attributes_behave_as_ordinary_ones(nodes, beam, section):
    node = nodes[0]
    node.x, node.extra = 9.5, "kept"
    assert inner(node)[1][2:] == [("x", 9.5), ("y", 0.0), ("z", 0.0)] and node.extra == "kept"
    assert weakref.ref(beam)() is beam
    copied = pickle.loads(pickle.dumps(beam))
    assert inner(copied) == inner(beam) and copy.deepcopy(node).extra == "kept"
    del node.x
    with pytest.raises(AttributeError):
        node._serialize()


def test_subclasses_and_changed_classes_decide_how_attributes_are_stored(nodes, section, monkeypatch):
    stored = []

    class Logged(scia.Beam):
        def __setattr__(self, name, value):
            stored.append(name)
            super().__setattr__(name, value)

    class Shifted(scia.Node):
        @property
        def x(self):
            return self._x + 100

        @x.setter
        def x(self, value):
            self._x = value

    Logged(1, "L", nodes[0], nodes[1], section)
    assert stored == ["_object_id", "_name", "_begin_node", "_end_node", "_cross_section", "_ez", "lcs_rotation",
                      "_layer"]
    shifted = Shifted(1, "S", 1, 2, 3)
    assert inner(shifted)[1][2:] == [("x", 101.0), ("y", 2.0), ("z", 3.0)] and "_x" in vars(shifted)

    # A class changed after objects were made is followed by the next ones.
    scia.Node(2, "N", 1, 2, 3)._serialize()
    monkeypatch.setattr(scia.Node, "y", property(lambda self: "read", lambda self, value: None), raising=False)
    assert inner(scia.Node(3, "N", 1, 2, 3))[1][2:] == [("x", 1.0), ("y", "read"), ("z", 3.0)]


def test_rebound_constructors_are_run_and_an_object_can_be_made_again(nodes, section, monkeypatch):
    calls = []
    base_init, beam_init = scia.SciaObject.__init__, scia.Beam.__init__

    def logged_base(self, *args):
        calls.append(("base", args))
        base_init(self, *args)

    def logged_beam(self, *args, **kwargs):
        calls.append(("beam", args[:2]))
        beam_init(self, *args, **kwargs)

    expected = ["_object_id", "_name", "_begin_node", "_end_node", "_cross_section", "_ez", "lcs_rotation", "_layer"]
    scia.Beam(1, "B", nodes[0], nodes[1], section)  # the class as the module made it, first
    monkeypatch.setattr(scia.SciaObject, "__init__", logged_base)
    assert list(vars(scia.Beam(2, "B", nodes[0], nodes[1], section))) == expected
    assert calls == [("base", (2, "B"))]
    monkeypatch.setattr(scia.Beam, "__init__", logged_beam)
    made = scia.Beam(3, "B", nodes[0], nodes[1], section)
    assert calls[1:] == [("beam", (3, "B")), ("base", (3, "B"))] and list(vars(made)) == expected
    monkeypatch.undo()

    # The constructor run again on an object that has its attributes already.
    made.__init__(4, "again", nodes[2], nodes[3], section, 1.5)
    assert list(vars(made)) == expected
    assert own(made) == [("begin_node", 3), ("end_node", 4), ("cross_section", 2), ("ez", 1.5)]
    # An object given its attributes in another order before its constructor ran.
    other = scia.Beam.__new__(scia.Beam)
    other._layer, other._object_id = "first", 0
    other.__init__(5, "B", nodes[0], nodes[1], section)
    assert list(vars(other)) == ["_layer", "_object_id"] + expected[1:7]
    assert inner(other)[1][:2] == [("object_id", 5), ("name", "B")]


class Rebinding(scia.Node):
    """A node whose object_id, read while a beam is written, points the beam
    at another end node."""
    beam = replacement = None

    @property
    def object_id(self):
        if Rebinding.beam is not None:
            Rebinding.beam._end_node, Rebinding.beam = Rebinding.replacement, None
        return self._object_id


def test_each_entry_is_written_from_the_object_as_it_is_then(nodes, section, monkeypatch):
    begin = Rebinding(11, "R", 0, 0, 0)
    beam = scia.Beam(1, "B", begin, nodes[0], section)
    Rebinding.beam, Rebinding.replacement = beam, nodes[3]
    assert own(beam)[:2] == [("begin_node", 11), ("end_node", 4)]
    # object_id replaced on the base class: the references that inherit it are
    # written through it (the first node has its own).
    monkeypatch.setattr(scia.SciaObject, "object_id", property(lambda self: -self._object_id))
    assert own(beam)[:3] == [("begin_node", 11), ("end_node", -4), ("cross_section", -2)]
    assert inner(beam)[1][0] == ("object_id", 1)  # the object's own id is its stored _object_id


# ---------------------------------------------------------------- the ordinary way as reference

# Instances of a subclass the app declares without members of its own take the
# ordinary way for every attribute: what an instance of the module's class,
# given the same treatment, must show too.
class NodeTwin(scia.Node):
    pass


class BeamTwin(scia.Beam):
    pass


class MaterialTwin(scia.Material):
    pass


class Dying(scia.Node):
    """A node that, when freed, empties the dictionary of the object that
    held it."""
    holder = None

    def __del__(self):
        if Dying.holder is not None:
            holder, Dying.holder = Dying.holder, None
            holder.__dict__ = {}


@pytest.mark.parametrize("beam_class", [scia.Beam, BeamTwin])
def test_an_end_node_freed_while_the_beam_is_written(beam_class, nodes, section):
    # The first node's object_id drops the beam's end node, which then empties
    # the beam's attributes as it goes: the next entry finds none.
    beam = beam_class(1, "B", Rebinding(11, "R", 0, 0, 0), Dying(3, "D", 0, 0, 0), section)
    Rebinding.beam, Rebinding.replacement, Dying.holder = beam, nodes[3], beam
    with pytest.raises(AttributeError, match=f"'{beam_class.__name__}' object has no attribute '_end_node'"):
        beam._serialize()
    assert vars(beam) == {}


EXACT = {"Node": scia.Node, "Beam": scia.Beam, "Material": scia.Material}
TWINS = {"Node": NodeTwin, "Beam": BeamTwin, "Material": MaterialTwin}
# The constructor arguments of each kind, and the other kind an object of it
# can be made an instance of by assigning __class__.
ARGUMENTS = {"Node": lambda n, s: (4, "N", 1, 2, 3),
             "Beam": lambda n, s: (7, "B", n[0], n[1], s, 0.5, None, n[2]),
             "Material": lambda n, s: (1, "M")}
OTHER_KIND = {"Node": "Beam", "Beam": "Node"}


def seen(obj, names):
    """Everything an app can see of the object's attributes: what it writes,
    each attribute read and its dictionary in order (the class name, which
    differs for the twin, left out)."""
    cls = type(obj).__name__

    def shown(value):  # a model object it refers to by its content (a pickled copy has copies)
        return (type(value).__name__, shown(list(vars(value).items()))) if isinstance(value, (scia.SciaObject, scia.Material)) \
            else [shown(item) for item in value] if isinstance(value, (list, tuple)) else value

    def outcome(read):
        try:
            return "value", shown(read())
        except Exception as error:  # what the app would see
            return "raised", type(error), str(error).replace(f"'{cls}'", "'<class>'")

    def written():
        out = obj._serialize()
        return list(out.get(cls, out).items())
    # Written and read first: taking the dictionary can move where the values are.
    wrote, read = outcome(written), [outcome(lambda: getattr(obj, name)) for name in names]
    return wrote, read, shown(list(vars(obj).items()))


def made(after):
    def build(classes, kind, arguments):
        obj = classes[kind](*arguments[kind])
        after(obj)
        return obj
    return build


def new_then_init(before):
    def build(classes, kind, arguments):
        obj = classes[kind].__new__(classes[kind])
        before(obj)
        obj.__init__(*arguments[kind])
        return obj
    return build


def many_keys(obj):
    for i in range(40):  # more than the interpreters keep beside an instance
        setattr(obj, f"k{i}", i)


def deleted_and_set_again(obj):
    first = next(iter(vars(obj)))
    value = getattr(obj, first)
    delattr(obj, first)
    setattr(obj, first, value)


def made_again(classes, kind, arguments):
    args = arguments[kind]
    obj = classes[kind](*args)
    obj.__init__(*args[:1], "again", *args[2:])
    return obj


def reassigned(classes, kind, arguments):
    obj = classes[kind](*arguments[kind])
    other = classes[OTHER_KIND[kind]]
    # The attributes the other kind reads, given after the object's own.
    donor = other(*arguments[OTHER_KIND[kind]])
    for key, value in vars(donor).items():
        if key not in vars(obj):
            setattr(obj, key, value)
    obj.__class__ = other
    return obj


class Dict(dict):
    pass


# (label, build(classes, kind, arguments)): what the app does to an object.
TREATMENTS = [
    ("as made", made(lambda obj: None)),
    ("given other keys", made(lambda obj: (setattr(obj, "extra", 1), setattr(obj, "more", [2])))),
    ("given more keys than fit beside it", made(many_keys)),
    ("first attribute deleted", made(lambda obj: delattr(obj, next(iter(vars(obj)))))),
    ("first attribute deleted and set again", made(deleted_and_set_again)),
    ("changed through vars()", made(lambda obj: vars(obj).update({next(iter(vars(obj))): "via vars"}))),
    ("changed through object.__setattr__", made(lambda obj: object.__setattr__(obj, list(vars(obj))[1], "set"))),
    ("__dict__ replaced, reversed", made(lambda obj: setattr(obj, "__dict__", dict(reversed(vars(obj).items()))))),
    ("__dict__ replaced by a dict subclass", made(lambda obj: setattr(obj, "__dict__", Dict(vars(obj), extra=1)))),
    ("__dict__ replaced by an empty one", made(lambda obj: setattr(obj, "__dict__", {}))),
    ("copied", lambda classes, kind, arguments: copy.copy(classes[kind](*arguments[kind]))),
    ("pickled", lambda classes, kind, arguments: pickle.loads(pickle.dumps(classes[kind](*arguments[kind])))),
    ("made again", made_again),
    ("__dict__ read before the constructor", new_then_init(vars)),
    ("__dict__ replaced before the constructor", new_then_init(lambda obj: setattr(obj, "__dict__", {"first": 0}))),
    ("given a key before the constructor", new_then_init(lambda obj: setattr(obj, "first", 0))),
    ("made an instance of another kind", reassigned),
]
TREATED = [(label, kind, build) for label, build in TREATMENTS for kind in EXACT
           if build is not reassigned or kind in OTHER_KIND]


@pytest.mark.parametrize("label, kind, build", TREATED, ids=[f"{kind}: {label}" for label, kind, _ in TREATED])
def test_objects_of_the_module_classes_show_what_the_ordinary_way_gives(label, kind, build, nodes, section):
    arguments = {each: make(nodes, section) for each, make in ARGUMENTS.items()}
    names = list(vars(TWINS[kind](*arguments[kind]))) + ["object_id", "name", "extra"]
    assert seen(build(EXACT, kind, arguments), names) == seen(build(TWINS, kind, arguments), names)


class Described:
    """A data descriptor: its own store, read back tagged."""
    def __set_name__(self, owner, name):
        self.name = name

    def __get__(self, obj, owner=None):
        return self if obj is None else ("described", getattr(obj, "_described_" + self.name, None))

    def __set__(self, obj, value):
        setattr(obj, "_described_" + self.name, value)


def tagged_getattribute(self, name):
    value = object.__getattribute__(self, name)
    return ("got", value) if name in ("_name", "name", "x", "_ez") else value


# The first attribute of each kind's own that a class change below redirects.
OWN = {"Node": "x", "Beam": "_ez", "Material": "name"}
# (label, change(monkeypatch, cls, name, log)): a change the app makes to the
# module's class (the twin inherits it) before objects are made.
CLASS_CHANGES = [
    ("a __setattr__ of its own", lambda mp, cls, name, log: mp.setattr(
        cls, "__setattr__", lambda self, key, value: (log.append(key), object.__setattr__(self, key, value)),
        raising=False)),
    ("a property", lambda mp, cls, name, log: mp.setattr(
        cls, name, property(lambda self: ("property", self.__dict__.get(name)),
                            lambda self, value: self.__dict__.update({name: ("set", value)})), raising=False)),
    ("a data descriptor", lambda mp, cls, name, log: (mp.setattr(cls, name, Described(), raising=False),
                                                      getattr(cls, name).__set_name__(cls, name))),
    ("a class attribute", lambda mp, cls, name, log: mp.setattr(cls, name, "of the class", raising=False)),
    ("a __getattribute__ of its own", lambda mp, cls, name, log: mp.setattr(
        cls, "__getattribute__", tagged_getattribute, raising=False)),
    ("a __getattribute__ on the base", lambda mp, cls, name, log: mp.setattr(
        scia.SciaObject if cls is not scia.Material else cls, "__getattribute__", tagged_getattribute,
        raising=False)),
    ("object_id of the base rebound", lambda mp, cls, name, log: mp.setattr(
        scia.SciaObject, "object_id", property(lambda self: ("id", self._object_id)))),
]
CHANGED = [(label, kind, change) for label, change in CLASS_CHANGES for kind in EXACT]


@pytest.mark.parametrize("label, kind, change", CHANGED, ids=[f"{kind}: {label}" for label, kind, _ in CHANGED])
def test_a_class_the_app_changed_is_followed_as_the_ordinary_way_does(label, kind, change, nodes, section,
                                                                       monkeypatch):
    args = ARGUMENTS[kind](nodes, section)
    names = list(vars(TWINS[kind](*args))) + ["object_id", "name"]
    EXACT[kind](*args)._serialize()  # the class as the module made it first
    logs = {"exact": [], "twin": []}
    for label_of, classes in (("exact", EXACT), ("twin", TWINS)):
        with monkeypatch.context() as mp:
            change(mp, EXACT[kind], OWN[kind], logs[label_of])
            obj = classes[kind](*args)
            obj.extra = 1
            state = seen(obj, names)
        if label_of == "exact":
            exact_state = state
    assert exact_state == state and logs["exact"] == logs["twin"]
    # Undone, the class gives its ordinary objects again.
    assert seen(EXACT[kind](*args), names) == seen(TWINS[kind](*args), names)


def test_a_subclass_with_slots_keeps_those_attributes_in_them():
    class Slotted(scia.Node):
        __slots__ = ("x", "tag")

    node = Slotted(1, "S", 1, 2, 3)
    assert list(vars(node).items()) == [("_object_id", 1), ("_name", "S"), ("y", 2.0), ("z", 3.0)]
    assert node.x == 1.0 and inner(node) == ("Slotted", [("object_id", 1), ("name", "S"), ("x", 1.0), ("y", 2.0),
                                                         ("z", 3.0)])
    del node.x
    with pytest.raises(AttributeError):
        node._serialize()


# What each constructor keeps in the instance's own dictionary, in the order it
# stores it: (label, make(material, nodes, section, beam), expected items).
_FREEDOM = (scia.PointSupport.Freedom.RIGID,) * 6
KEPT = [
    ("SciaObject", lambda m, n, s, b: Plain(5, "O", {}), [("_object_id", 5), ("_name", "O"), ("properties", {})]),
    ("Material", lambda m, n, s, b: m, [("object_id", 1), ("name", "C30/37")]),
    ("Node", lambda m, n, s, b: scia.Node(4, "N4", 1, 2, True),
     [("_object_id", 4), ("_name", "N4"), ("x", 1.0), ("y", 2.0), ("z", 1.0)]),
    ("Beam", lambda m, n, s, b: scia.Beam(7, None, n[0], n[1], s, 0.5, layer="L"),
     [("_object_id", 7), ("_name", None), ("_begin_node", "n0"), ("_end_node", "n1"), ("_cross_section", "s"),
      ("_ez", 0.5), ("lcs_rotation", None), ("_layer", "L")]),
    ("PointSupport", lambda m, n, s, b: scia.PointSupport(
        3, "P", n[0], scia.PointSupport.Type.COLUMN, _FREEDOM, (0,) * 6, scia.PointSupport.CSys.LOCAL, 1),
     [("_object_id", 3), ("_name", "P"), ("_node", "n0"), ("spring_type", scia.PointSupport.Type.COLUMN),
      ("freedom", _FREEDOM), ("stiffness", (0,) * 6), ("default_size", 1.0), ("c_sys", scia.PointSupport.CSys.LOCAL),
      ("_angle", None)]),
    ("RectangularCrossSection", lambda m, n, s, b: s,
     [("_object_id", 2), ("_name", "R1"), ("material", "m"), ("width", 0.3), ("height", 0.6)]),
    ("CircularCrossSection", lambda m, n, s, b: scia.CircularCrossSection(3, "C", m, 1),
     [("_object_id", 3), ("_name", "C"), ("material", "m"), ("diameter", 1.0)]),
    ("CircularComposedCrossSection", lambda m, n, s, b: scia.CircularComposedCrossSection(3, "C", m, None, 1, 2),
     [("_object_id", 3), ("_name", "C"), ("material", "m"), ("material_2", None), ("diameter", 1.0),
      ("thickness", 2.0)]),
    ("LibraryCrossSection", lambda m, n, s, b: scia.LibraryCrossSection(3, "L", m, scia.LibraryCrossSection.Section.I,
                                                                        "IPE200"),
     [("_object_id", 3), ("_name", "L"), ("material", "m"), ("section", scia.LibraryCrossSection.Section.I),
      ("profile", "IPE200")]),
    ("CrossLink", lambda m, n, s, b: scia.CrossLink(9, "X", b, None),
     [("_object_id", 9), ("_name", "X"), ("beam_1", "b"), ("beam_2", None)]),
]


@pytest.mark.parametrize("make, expected", [row[1:] for row in KEPT], ids=[row[0] for row in KEPT])
def test_constructors_keep_their_values_as_plain_instance_attributes(make, expected, material, nodes, section, beam):
    names = {id(material): "m", id(section): "s", id(beam): "b", **{id(node): f"n{i}" for i, node in enumerate(nodes)}}
    obj = make(material, nodes, section, beam)
    assert [(key, names.get(id(value), value)) for key, value in vars(obj).items()] == expected
    assert all(type(value) is float for key, value in expected if isinstance(value, float))


@pytest.mark.parametrize("name", scia.__all__)
def test_class_namespaces_hold_what_their_statements_declare(name):
    cls = getattr(scia, name)
    declared = {key: value for key, value in vars(cls).items()
                if key == "__module__" or key == "__doc__" and value is not None or isinstance(value, property)
                or callable(value)}
    # The same class statement made by the interpreter from the declared members alone.
    twin = type(cls)(cls.__name__, cls.__bases__, declared)
    assert [key for key in vars(cls) if key != "__slotnames__"] == list(vars(twin))  # (copyreg's cache)
    assert "__slots__" not in vars(cls) and "__dict__" in dir(cls)


def test_model_classes_combine_and_subclass_as_python_classes_do(material, nodes, section):
    class Both(scia.Node, scia.Beam):
        def __init__(self, object_id, name, begin_node, end_node, cross_section):
            scia.Beam.__init__(self, object_id, name, begin_node, end_node, cross_section)
            self.x, self.y, self.z = 0.0, 0.0, 1.0

    both = Both(1, "B", nodes[0], nodes[1], section)
    assert list(vars(both)) == ["_object_id", "_name", "_begin_node", "_end_node", "_cross_section", "_ez",
                                "lcs_rotation", "_layer", "x", "y", "z"]
    assert inner(both) == ("Both", [("object_id", 1), ("name", "B"), ("x", 0.0), ("y", 0.0), ("z", 1.0)])
    assert both.begin_node is nodes[0] and isinstance(both, scia.Node)

    class Tagged(scia.RectangularCrossSection):
        def __init__(self, *args, tag):
            self.tag = tag
            super().__init__(*args)

    tagged = Tagged(3, "T", material, 1, 2, tag="t")
    assert list(vars(tagged).items()) == [("tag", "t"), ("_object_id", 3), ("_name", "T"), ("material", material),
                                          ("width", 1.0), ("height", 2.0)]
    assert inner(tagged)[1][2:] == [("material", material), ("width", 1.0), ("height", 2.0)]


def test_objects_written_through_themselves_end_in_recursion_error(section):
    class Nested(scia.SciaObject):
        def _serialize_properties(self):
            return {"child": self.child._serialize()}

    class Referred(scia.Node):
        @property
        def object_id(self):
            return self.beam._serialize()

    looped = Nested(1, "L")
    looped.child = looped
    node = Referred(1, "N", 0, 0, 0)
    node.beam = scia.Beam(1, "B", node, node, section)
    raises_recursion_error(looped._serialize)
    raises_recursion_error(node.beam._serialize)


# ---------------------------------------------------------------- base constructors with a class in between

def _chained(plane, material, beam, nodes):
    """(name, base, make(cls), what the base constructor must be given by name)
    for every model class whose constructor passes arguments on to a base
    constructor of more than object_id and name."""
    function = scia.NonLinearFunction(1, "F", scia.NonLinearFunction.Type.TRANSLATION,
                                      scia.NonLinearFunction.Support.RIGID, scia.NonLinearFunction.Support.FREE, [])
    group = scia.LoadGroup(1, "G", scia.LoadGroup.LoadOption.PERMANENT)
    case = scia.PermanentLoadCase(1, "C", "own", group, scia.LoadCase.PermanentLoadType.STANDARD)
    F, LC = scia.FreeLoad, scia.LoadCase
    return [
        ("LineSupportLine", LS, lambda cls: cls(
            1, "L", beam, x=LS.Freedom.FLEXIBLE, stiffness_x=3.0, ry=LS.Freedom.NONLINEAR, stiffness_ry=5.0,
            function_ry=function, rz=LS.Freedom.RIGID, c_sys=LS.CSys.LOCAL, extent=LS.Extent.SPAN,
            c_def=LS.CDef.ABSOLUTE, position_x1=0.25, position_x2=0.75, origin=LS.Origin.FROM_END),
         dict(object_id=1, name="L", x=LS.Freedom.FLEXIBLE, stiffness_x=3.0, function_x=None,
              ry=LS.Freedom.NONLINEAR, stiffness_ry=5.0, function_ry=function, rz=LS.Freedom.RIGID,
              stiffness_rz=None, c_sys=LS.CSys.LOCAL, c_def=LS.CDef.ABSOLUTE, position_x1=0.25,
              position_x2=0.75, origin=LS.Origin.FROM_END)),
        ("LineSupportSurface", LS, lambda cls: cls(
            2, "S", (plane, 1), y=LS.Freedom.FLEXIBLE, stiffness_y=4.0, stiffness_rx=6.0, c_def=LS.CDef.RELATIVE,
            origin=LS.Origin.FROM_START),
         dict(object_id=2, name="S", x=None, y=LS.Freedom.FLEXIBLE, stiffness_y=4.0, function_y=None,
              stiffness_rx=6.0, function_rz=None, c_sys=None, c_def=LS.CDef.RELATIVE, position_x1=None,
              origin=LS.Origin.FROM_START)),
        ("FreeLineLoad", F, lambda cls: cls(
            3, "FL", case, (0, 0), (1, 0), F.Direction.Y, -1, -2, validity=F.Validity.POS_Z,
            select=F.Select.SELECT, system=F.CSys.LOAD_LCS),
         dict(object_id=3, name="FL", load_case=case, direction=F.Direction.Y, select=F.Select.SELECT,
              validity=F.Validity.POS_Z, load_type=F.Type.FORCE, c_sys=F.CSys.LOAD_LCS)),
        ("FreePointLoad", F, lambda cls: cls(
            4, "FP", case, F.Direction.X, -5, (0.5, 0.5), validity=F.Validity.NEG_Z, system=F.CSys.MEMBER_LCS),
         dict(object_id=4, name="FP", load_case=case, direction=F.Direction.X, select=F.Select.AUTO,
              validity=F.Validity.NEG_Z, load_type=F.Type.FORCE, c_sys=F.CSys.MEMBER_LCS)),
        ("FreeSurfaceLoad", F, lambda cls: cls(
            5, "FS", case, F.Direction.Z, -1, -2, -3, [(0, 0), (1, 0), (1, 1)], validity=F.Validity.ZERO_Z,
            system=F.CSys.GLOBAL, selection=[plane]),
         dict(object_id=5, name="FS", load_case=case, direction=F.Direction.Z, select=F.Select.SELECT,
              validity=F.Validity.ZERO_Z, load_type=None, c_sys=F.CSys.GLOBAL)),
        ("PermanentLoadCase", LC, lambda cls: cls(
            6, "P", "weight", group, LC.PermanentLoadType.SELF_WEIGHT, LC.Direction.NEG_Y),
         dict(object_id=6, name="P", description="weight", action_type=LC.ActionType.PERMANENT,
              load_group=group)),
        ("VariableLoadCase", LC, lambda cls: cls(
            7, "V", "snow", group, LC.VariableLoadType.STATIC, LC.Specification.SNOW),
         dict(object_id=7, name="V", description="snow", action_type=LC.ActionType.VARIABLE, load_group=group)),
        ("RectangularCrossSection", scia.CrossSection, lambda cls: cls(8, "R", material, 0.2, 0.4),
         dict(object_id=8, name="R", material=material)),
        ("CircularComposedCrossSection", scia.ComposedCrossSection,
         lambda cls: cls(9, "CC", material, nodes[0], 0.3, 0.01),
         dict(object_id=9, name="CC", material=material, material_2=nodes[0])),
    ]


def test_base_constructors_take_the_same_arguments_through_a_class_in_between(plane, material, beam, nodes):
    for name, base, make, expected in _chained(plane, material, beam, nodes):
        given = []
        signature = inspect.signature(base.__init__)

        class Between(base):
            def __init__(self, *args):
                given.append(signature.bind(self, *args).arguments)
                super().__init__(*args)

        concrete = getattr(scia, name)
        chained = make(type(name, (concrete, Between), {}))
        direct = make(concrete)
        assert len(given) == 1, name
        arguments = dict(given[0])
        del arguments["self"]
        assert list(arguments) == list(signature.parameters)[1:], name
        assert {key: arguments[key] for key in expected} == expected, name
        assert list(vars(chained).items()) == list(vars(direct).items()), name
        assert inner(chained)[1] == inner(direct)[1], name


# ---------------------------------------------------------------- lists that change while they are written

class ChangingNode(scia.Node):
    """A node whose id read first runs `change` (once)."""

    change = None

    @property
    def object_id(self):
        change, self.change = self.change, None
        if change:
            change()
        return self._object_id


@pytest.mark.parametrize("change, written", [
    (lambda held, spare: held.clear(), [1]),
    (lambda held, spare: held.append(spare), [1, 2, 3, 9]),
    (lambda held, spare: held.__setitem__(slice(None), [spare]), [1]),
])
def test_node_lists_changed_while_their_ids_are_read(material, change, written):
    # The ids are read as a for loop over the plane's own list reads them, the list as it is at each step.
    spare = ChangingNode(9, "N9", 9, 0, 0)
    corners = [ChangingNode(i, f"N{i}", i, 0, 0) for i in (1, 2, 3)]
    corners[0].change = lambda: change(corners, spare)
    made = scia.Plane(1, "P", 0.2, material, corner_nodes=corners)
    assert dict(inner(made)[1])["corner_nodes"] == written
    replaced = [ChangingNode(i, f"N{i}", i, 0, 0) for i in (1, 2, 3)]
    slab = scia.OpenSlab(1, "O", made, replaced)
    replaced[1].change = lambda: setattr(slab, "_corner_nodes", [spare])  # the list being written stays
    assert dict(inner(slab)[1])["corner_nodes"] == [1, 2, 3]


def test_a_thread_editing_the_node_lists_while_eight_threads_write_the_plane(material, nodes):
    from threads import run_in_threads

    plane = scia.Plane(1, "P", 0.2, material, corner_nodes=list(nodes), internal_nodes=list(nodes))
    stop = threading.Event()

    def edit():
        for held in itertools.cycle((plane._corner_nodes, plane._internal_nodes)):
            if stop.is_set():
                return
            held.append(nodes[0])
            held.pop(0)
            held[:] = held[::-1]
            held.clear()
            held.extend(nodes)

    editor = threading.Thread(target=edit)
    editor.start()
    try:
        written = run_in_threads(lambda: plane, lambda p: [dict(inner(p)[1])[key] for key in (
            "corner_nodes", "internal_nodes")], shared=True)
    finally:
        stop.set()
        editor.join()
    assert all(set(ids) <= {1, 2, 3, 4} for both in written for ids in both)
