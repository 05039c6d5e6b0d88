"""Zembra model builder: the module's load, enumerations, instruction lists, references,
materials, cross-sections, nodes, lines and members, domains and supports."""
import abc
import enum
import inspect

import pytest

import brivet.external.zembra as zembra
from brivet.errors import ModelError
from brivet.external.external_program import ExternalProgram
from brivet.external.zembra import (CircleArc, CrossSection, Domain, Line, LineSupport, Load, LoadCombination,
                                    Material, Member, Model, Node, Object, Reference)

ZERO = {"x": 0.0, "y": 0.0, "z": 0.0}


def functions(interface):
    return interface._serialize()["Functions"]


def properties(interface):
    return interface._serialize()["Properties"]


@pytest.fixture
def model():
    return Model()


@pytest.fixture
def beam_model(model):
    """Two nodes, a line between them defined as a beam."""
    material = model.materials.add_from_catalog("C30/37", Material.DesignCode.EURO_CODE)
    section = model.cross_sections.create_circular(0.3)
    first, second = model.nodes.create(0, 0, 0), model.nodes.create(5, 0, 0)
    model.beam = model.lines.create(first, second).define_as_beam(material, section)
    model.material, model.section, model.first, model.second = material, section, first, second
    return model


# ---------------------------------------------------------------- load and class tree

CLASSES = ["ZembraAnalysis", "_Point3D", "CircleArc", "_InstructionList", "Object", "Reference", "_ReferencePoint",
           "_ReferenceVector", "_ReferenceAxis", "_ReferencePlane", "_ReferenceAngle", "_ReferenceData", "Material",
           "Node", "CrossSection", "Line", "Member", "Domain", "NodeSupport", "LineSupport", "LoadCase", "Load",
           "LoadCombination", "_Calculation", "Section", "_Interface", "ReferenceInterface", "MaterialInterface",
           "NodeInterface", "CrossSectionInterface", "LineInterface", "DomainInterface", "NodeSupportInterface",
           "LineSupportInterface", "LoadCaseInterface", "LoadInterface", "LoadCombinationInterface",
           "SectionInterface", "ResultInterface", "_CalculationInterface", "Model"]


def test_classes_public_names_and_star_import():
    made = [name for name, value in vars(zembra).items()
            if isinstance(value, type) and value.__module__ == "brivet.external.zembra"]
    assert made == CLASSES
    assert zembra.__all__[:2] == ["ZembraAnalysis", "CircleArc"]
    assert sorted(zembra.__all__) == sorted(name for name in CLASSES if not name.startswith("_"))
    namespace = {}
    exec("from brivet.external.zembra import *", namespace)
    assert sorted(set(namespace) - {"__builtins__"}) == sorted(zembra.__all__)
    for imported in ("base64", "ABC", "abstractmethod", "BytesIO", "ExternalProgram", "_JobContent",
                     "_get_file_body", "File", "ModelError", "Enum", "auto", "List", "Tuple", "Union"):
        assert hasattr(zembra, imported) and imported not in zembra.__all__


def test_class_tree_and_abstract_bases():
    assert issubclass(zembra.ZembraAnalysis, ExternalProgram)
    assert type(Object) is abc.ABCMeta and Reference.__bases__ == (Object, abc.ABC)
    assert Object(7).id == 7
    for abstract in (Reference, zembra._Interface):
        with pytest.raises(TypeError, match="abstract"):
            abstract()
    with pytest.raises(AttributeError):
        Object(3).id = 4
    for kind, arguments, member in [(zembra._ReferencePoint, (1, 2, 3), "POINT"),
                                    (zembra._ReferenceVector, ((0, 0, 0), (1, 0, 0)), "VECTOR"),
                                    (zembra._ReferenceAxis, ((0, 0, 0), (1, 0, 0)), "AXIS"),
                                    (zembra._ReferencePlane, ((0, 0, 0), (1, 0, 0), (0, 1, 0)), "PLANE"),
                                    (zembra._ReferenceAngle, (0.5,), "ANGLE")]:
        reference = kind(4, *arguments)
        assert isinstance(reference, Reference) and isinstance(reference, Object) and reference.id == 4
        assert reference._type is Reference._Type[member] and kind._type is Reference._Type[member]
    for plain in (zembra.ResultInterface, zembra._CalculationInterface, Model):
        assert not issubclass(plain, zembra._Interface)
    assert not issubclass(Model, Object)
    interfaces = CLASSES[CLASSES.index("ReferenceInterface"):CLASSES.index("ResultInterface")]
    assert all(getattr(zembra, name).__bases__ == (zembra._Interface,) for name in interfaces)
    assert zembra.NodeInterface.__doc__ == "\n    Do not use this __init__ directly, but use :attr:`Model.nodes`\n    "
    assert Node.__doc__ == "\n    Do not use this __init__ directly, but create the object from :class:`Model`\n    "


def test_declared_signatures():
    signature = str(inspect.signature(zembra.LineInterface.define_as_beam))
    assert signature == ("(self, line: brivet.external.zembra.Line, material: brivet.external.zembra.Material, "
                         "css_start: brivet.external.zembra.CrossSection, css_end: brivet.external.zembra."
                         "CrossSection = None, *, local_z_reference: brivet.external.zembra.Reference = None) "
                         "-> brivet.external.zembra.Member")
    assert zembra.ZembraAnalysis.__init__.__annotations__["model"] == "Model"
    assert zembra._Point3D.from_tuple.__annotations__["return"] == "_Point3D"
    assert Line.__init__.__annotations__["interface"] == "LineInterface"
    mesh = inspect.signature(Domain.generate_mesh).parameters
    assert mesh["mesh_type"].default is Domain.MeshType.UNIFORM and mesh["quad_mesh_quality"].default == 2
    assert mesh["mesh_type"].kind is inspect.Parameter.KEYWORD_ONLY
    kwdefaults = zembra.CrossSectionInterface.create_rectangular.__kwdefaults__
    assert kwdefaults == {"process": CrossSection.Process.OTHER, "name": None}
    assert zembra.CrossSectionInterface.create_rectangular.__defaults__ is None


# ---------------------------------------------------------------- enumerations

ENUMS = [
    (Reference._Type, [("POINT", 1), ("VECTOR", 2), ("AXIS", 3), ("PLANE", 4), ("ANGLE", 5)]),
    (Material.DesignCode, list(zip(
        ["OTHER", "HUNGARIAN_MSZ", "EURO_CODE", "ROMANIAN_STAS", "DUTCH_NEN", "GERMAN_DIN1045_1", "SWISS_SIA26X",
         "EURO_CODE_GER", "ITALIAN", "EURO_CODE_AUSTRIAN", "EURO_CODE_UK", "EURO_CODE_NL", "EURO_CODE_FIN",
         "EURO_CODE_RO", "EURO_CODE_HU", "EURO_CODE_CZ", "EURO_CODE_B", "EURO_CODE_PL", "EURO_CODE_DK",
         "EURO_CODE_S", "US", "CA_NBCC", "CA_ONTARIO", "CA_BRIDGE", "EURO_CODE_SK"],
        [0, 1, 2] + list(range(4, 26))))),
    (CrossSection.Process, [("OTHER", 0), ("ROLLED", 1), ("WELDED", 2), ("COLD_FORMED", 3)]),
    (Line._GeomType, [("STRAIGHT_LINE", 0), ("CIRCLE_ARC", 1)]),
    (Member._Type, [("BEAM", 1), ("RIB", 2)]),
    (Domain.SurfaceType, [("HOLE", 0), ("MEMBRANE_STRESS", 1), ("MEMBRANE_STRAIN", 2), ("PLATE", 3), ("SHELL", 4)]),
    (Domain.MeshType, [("ADAPTIVE", 0), ("UNIFORM", 1)]),
    (Domain.MeshGeometry, [("TRIANGLE", 0), ("QUAD", 1), ("MIXED", 2)]),
    (Domain.EccentricityType, [("CONSTANT", 1), ("ONE_WAY", 2), ("TWO_WAY", 3), ("TOP_ALIGNED", 4),
                               ("BOTTOM_ALIGNED", 5)]),
    (LineSupport.NonLinearity, [("LINEAR", 0), ("TENSION_ONLY", 1), ("COMPRESSION_ONLY", 2)]),
    (zembra.LoadCase._Type, [("STANDARD", 0)]),
    (Load.DistributionType, [("GLOBAL", 0), ("LOCAL", 1), ("PROJECTED", 2)]),
    (Load.SurfaceDistributionType, [("SURFACE", 0), ("PROJECTED", 1)]),
    (Load.System, [("GLOBAL", 0), ("LOCAL", 1), ("REFERENCE", 2)]),
    (Load._LoadDistributionType, [("CONSTANT", 0), ("LINEAR", 1)]),
    (Load.Axis, [("X", 0), ("Y", 1), ("Z", 2), ("XX", 3), ("YY", 4), ("ZZ", 5)]),
    (LoadCombination.Type, [("OTHER", 0), ("SLS_1", 1), ("SLS_2", 2), ("SLS_3", 3), ("ULS_1", 4), ("ULS_2", 5),
                            ("ULS_3", 6), ("ULS_ALL", 7), ("ULS_AB", 8), ("ULS_A", 9), ("ULS_B", 10),
                            ("ULS_ALL_AB", 11)] + [(f"ULS_A{i}", 11 + i) for i in range(1, 9)]),
    (zembra._Calculation.UserInteraction, [("USER_INTERACTION", 0), ("AUTO_CORRECT", 1), ("NO_AUTO_CORRECT", 2),
                                           ("AUTO_CORRECT_NO_SHOW", 3), ("NO_AUTO_CORRECT_NO_SHOW", 4)]),
    (zembra.Section._Type, [("PLANE", 0), ("SEGMENT", 1)]),
]


@pytest.mark.parametrize("enumeration, members", ENUMS, ids=[e.__qualname__ for e, _ in ENUMS])
def test_enumerations(enumeration, members):
    assert issubclass(enumeration, enum.Enum) and not issubclass(enumeration, int)
    assert [(m.name, m.value) for m in enumeration] == members
    owner = enumeration.__qualname__.split(".")[0]
    assert getattr(getattr(zembra, owner), enumeration.__name__) is enumeration
    first = next(iter(enumeration))
    assert first != first.value and enumeration(first.value) is first


def test_enumeration_aliases_gaps_and_docs():
    kinds = LoadCombination.Type
    for alias, member in [("SLS_CHAR", "SLS_1"), ("SLS_FREQ", "SLS_2"), ("SLS_QUASI", "SLS_3"), ("ULS", "ULS_1"),
                          ("ULS_SEISMIC", "ULS_2"), ("ULS_EXCEPTIONAL", "ULS_3")]:
        assert kinds[alias] is kinds[member] and getattr(kinds, alias).name == member
    assert kinds(5) is kinds.ULS_2
    for enumeration, missing in [(Material.DesignCode, 3), (Domain.EccentricityType, 0), (Reference._Type, 0)]:
        with pytest.raises(ValueError):
            enumeration(missing)
    assert Load.DistributionType.PROJECTED.value == 2 and Load.SurfaceDistributionType.PROJECTED.value == 1
    assert Load.DistributionType.GLOBAL is not Load.System.GLOBAL
    assert Material.DesignCode.__doc__ == " National design code. "
    assert LineSupport.NonLinearity.__doc__ == " Type of non-linear behavior. "


# ---------------------------------------------------------------- primitives

def test_points_and_arcs():
    point = zembra._Point3D(1, 2, 3)
    assert (point.x, point.y, point.z) == (1.0, 2.0, 3.0) and type(point.x) is float
    assert point.serialize() == {"x": 1.0, "y": 2.0, "z": 3.0}
    assert zembra._Point3D.from_tuple([1, 2, 3, 4]).serialize() == {"x": 1.0, "y": 2.0, "z": 3.0}

    class Sub(zembra._Point3D):
        pass

    assert type(Sub.from_tuple((1, 2, 3))) is Sub
    with pytest.raises(IndexError):
        zembra._Point3D.from_tuple((1, 2))
    with pytest.raises(TypeError):
        zembra._Point3D("1", 2, 3)
    arc = CircleArc([2, 0, 0], (0, 0, 1), 1)
    assert arc.alpha == 1.0 and arc.center == [2, 0, 0]
    assert arc._serialize() == {"Center": {"x": 2.0, "y": 0.0, "z": 0.0},
                                "NormalVector": {"x": 0.0, "y": 0.0, "z": 1.0}, "Alfa": 1.0}
    with pytest.raises(TypeError):
        CircleArc((0, 0, 0), (0, 0, 1), "1")


def test_instruction_list():
    instructions = zembra._InstructionList()
    assert instructions.serialize() == {"Functions": [], "Properties": []}
    parameters = {"a": 1}
    instructions.add_function("A", parameters)
    instructions.add_property("P", [1])
    instructions.add_function("B", None)
    instructions.add_function(None, {})
    assert instructions.serialize() == {"Functions": [("A", {"a": 1}), ("B", None), (None, {})],
                                        "Properties": [("P", [1])]}
    assert instructions._functions[0][1] is parameters
    for call, message in [(lambda: instructions.add_function(1, {}), "'name' has incorrect type (expected str, got int)"),
                          (lambda: instructions.add_function("A", []),
                           "'parameters' has incorrect type (expected dict, got list)"),
                          (lambda: instructions.add_property(b"x", 1), "'name' has incorrect type (expected str, got bytes)")]:
        with pytest.raises(TypeError) as raised:
            call()
        assert str(raised.value) == "Argument " + message
    assert len(instructions._functions) == 3


# ---------------------------------------------------------------- references

def test_references_share_one_id_sequence(model):
    model.nodes.create(0, 0, 0)
    point = model.references.create_point(1, 2, 3)
    vector = model.references.create_vector((0, 0, 0), [0, 0, 1, 9])
    angle = model.references.create_angle(0)
    axis = model.references.create_axis((1, 1, 1), (2, 2, 2))
    plane = model.references.create_plane((0, 0, 0), (1, 0, 0), (0, 1, 0))
    assert [r.id for r in model.references] == [1, 2, 3, 4, 5]
    assert [type(r) for r in (point, vector, angle, axis, plane)] == [
        zembra._ReferencePoint, zembra._ReferenceVector, zembra._ReferenceAngle, zembra._ReferenceAxis,
        zembra._ReferencePlane]
    recorded = functions(model.references)
    assert [(name, p["Item"]["ReferenceType"]) for name, p in recorded] == [("Add", 1), ("Add", 2), ("Add", 5),
                                                                           ("Add", 3), ("Add", 4)]
    zero_two = {"P1": ZERO, "P2": ZERO}
    zero_plane = {"P1": ZERO, "P2": ZERO, "P3": ZERO}
    assert recorded[0][1] == {"Item": {"ReferenceType": 1, "ReferenceData": {
        "Point": {"P": {"x": 1.0, "y": 2.0, "z": 3.0}}, "Vector": zero_two, "Axis": zero_two, "Plane": zero_plane,
        "Beta": {"Beta": 0.0}}}}
    assert list(recorded[0][1]["Item"]["ReferenceData"]) == ["Point", "Vector", "Axis", "Plane", "Beta"]
    assert recorded[1][1]["Item"]["ReferenceData"]["Vector"] == {"P1": ZERO, "P2": {"x": 0.0, "y": 0.0, "z": 1.0}}
    assert recorded[1][1]["Item"]["ReferenceData"]["Point"] == {"P": ZERO}
    assert recorded[2][1]["Item"]["ReferenceData"]["Beta"] == {"Beta": 0.0}
    assert recorded[4][1]["Item"]["ReferenceData"]["Plane"]["P3"] == {"x": 0.0, "y": 1.0, "z": 0.0}
    point.x = 9.0  # the recording keeps the numbers of the moment
    assert recorded[0][1]["Item"]["ReferenceData"]["Point"]["P"]["x"] == 1.0
    assert properties(model.references) == []


def test_a_failed_reference_leaves_no_trace(model):
    with pytest.raises(IndexError):
        model.references.create_vector((0, 0), (1, 1, 1))
    with pytest.raises(TypeError):
        model.references.create_point("1", 0, 0)
    assert len(model.references) == 0 and functions(model.references) == []
    assert model.references.create_axis((0, 0, 0), (1, 0, 0)).id == 1


def test_reference_data_placeholders():
    data = zembra._ReferenceData()
    assert [getattr(data, slot).id for slot in ("point", "vector", "axis", "plane", "angle")] == [0] * 5
    assert data.point.x == 0.0 and data.plane.point_3 == (0.0, 0.0, 0.0) and data.angle.angle == 0.0
    with pytest.raises(NotImplementedError):
        Reference._serialize(data.point)
    with pytest.raises(NotImplementedError):
        Reference.__dict__["_type"].fget(data.point)


# ---------------------------------------------------------------- materials and cross-sections

def test_materials(model):
    catalogue = model.materials.add_from_catalog("C12/15", Material.DesignCode.EURO_CODE)
    concrete = model.materials.create_concrete_eurocode(e_x=30000, nu_x=0, rho=2500, f_ck=30, gamma_c=2,
                                                        alpha_cc=1)
    assert (catalogue.id, catalogue.name, concrete.id, concrete.name) == (1, "C12/15", 2, "2")
    assert functions(model.materials) == [
        ("AddFromCatalog", {"NationalDesignCode": 2, "MaterialName": "C12/15"}),
        ("AddConcrete_EuroCode", {"NationalDesignName": "", "MaterialDesignName": "", "Name": "2", "FillColour": 0,
                                  "ContourColour": 0, "Ex": 30000.0, "Ey": 30000.0, "Ez": 30000.0, "Nux": 0.0,
                                  "Nuy": 0.0, "Nuz": 0.0, "Alfax": 0.0, "Alfay": 0.0, "Alfaz": 0.0, "Rho": 2500.0,
                                  "Fck": 30.0, "GammaC": 2.0, "Alfacc": 1.0, "Fit": 0.0})]
    explicit = model.materials.create_concrete_eurocode(e_x=1, e_y=0, e_z=2, nu_x=0.2, nu_z=0.1, alpha_x=1e-5,
                                                        alpha_y=3, rho=1, f_ck=1, gamma_c=1, alpha_cc=1, phi_t=2,
                                                        material_code="EC-C30", name="Mine")
    parameters = functions(model.materials)[2][1]
    assert (parameters["Ey"], parameters["Ez"], parameters["Nuy"], parameters["Nuz"]) == (0, 2, 0.2, 0.1)
    assert type(parameters["Ey"]) is int and parameters["Alfay"] == 3 and parameters["Alfaz"] == 1e-5
    assert (parameters["MaterialDesignName"], parameters["Name"], parameters["Fit"]) == ("EC-C30", "Mine", 2.0)
    assert explicit.name == "Mine" and model.materials[-1] is explicit and model.materials[0] is catalogue
    nameless = model.materials.add_from_catalog(None, Material.DesignCode.OTHER)
    twin = model.materials.add_from_catalog("C12/15", Material.DesignCode.EURO_CODE)
    assert nameless.name is None and functions(model.materials)[3][1]["MaterialName"] is None
    assert twin.id == 5 and twin.name == "C12/15"


@pytest.mark.parametrize("call, error", [
    (lambda m: m.materials.create_concrete_eurocode(1, nu_x=0, rho=1, f_ck=1, gamma_c=1, alpha_cc=1), TypeError),
    (lambda m: m.materials.create_concrete_eurocode(e_x="1", nu_x=0, rho=1, f_ck=1, gamma_c=1, alpha_cc=1),
     TypeError),
    (lambda m: m.materials.create_concrete_eurocode(e_x=1, rho=1, f_ck=1, gamma_c=1, alpha_cc=1), TypeError),
    (lambda m: m.materials.create_concrete_eurocode(e_x=1, nu_x=0, rho=1, f_ck=1, gamma_c=1, alpha_cc=1,
                                                    material_code=5), TypeError),
    (lambda m: m.materials.add_from_catalog(b"C12/15", Material.DesignCode.OTHER), TypeError),
    (lambda m: m.materials.add_from_catalog("C12/15", 2), AttributeError),
    (lambda m: m.cross_sections.create_rectangular(1, 2, CrossSection.Process.ROLLED), TypeError),
    (lambda m: m.cross_sections.create_rectangular(1, None), TypeError),
    (lambda m: m.cross_sections.create_rectangular(1, 2, process=3), AttributeError),
    (lambda m: m.cross_sections.create_circular(1, "name"), TypeError),
    (lambda m: m.cross_sections.create_circular(1, name=5), TypeError),
])
def test_material_and_cross_section_refusals_record_nothing(model, call, error):
    with pytest.raises(error):
        call(model)
    assert len(model.materials) == len(model.cross_sections) == 0
    assert functions(model.materials) == functions(model.cross_sections) == []


def test_cross_sections(model):
    rectangle = model.cross_sections.create_rectangular(0.3, 0.5)
    circle = model.cross_sections.create_circular(1, name="Pile")
    welded = model.cross_sections.create_rectangular(1, 2, process=CrossSection.Process.COLD_FORMED)
    assert [(c.id, c.name) for c in (rectangle, circle, welded)] == [(1, "1"), (2, "Pile"), (3, "3")]
    assert functions(model.cross_sections) == [
        ("AddRectangular", {"Name": "1", "b": 0.3, "h": 0.5, "Process": 0}),
        ("AddCircle", {"Name": "Pile", "d": 1.0}),
        ("AddRectangular", {"Name": "3", "b": 1.0, "h": 2.0, "Process": 3})]


# ---------------------------------------------------------------- automatic names, duplicates and ids

NAMED_KINDS = [
    ("material", "materials", "Material with name '",
     lambda m, name: m.materials.create_concrete_eurocode(e_x=1, nu_x=0, rho=1, f_ck=1, gamma_c=1, alpha_cc=1,
                                                          name=name)),
    ("rectangular cross-section", "cross_sections", "Cross-section with name '",
     lambda m, name: m.cross_sections.create_rectangular(1, 1, name=name)),
    ("circular cross-section", "cross_sections", "Cross-section with name '",
     lambda m, name: m.cross_sections.create_circular(1, name=name)),
    ("load case", "load_cases", "Load case with name '", lambda m, name: m.load_cases.create(name)),
    ("load combination", "load_combinations", "Load combination with name '",
     lambda m, name: m.load_combinations.create(LoadCombination.Type.ULS, {}, name=name)),
    ("section", "sections", "Section with name '",
     lambda m, name: m.sections.create((0, 0, 0), (1, 0, 0), (0, 1, 0), name=name)),
]


@pytest.mark.parametrize("kind, interface, prefix, create", NAMED_KINDS, ids=[k[0] for k in NAMED_KINDS])
def test_automatic_names_duplicates_and_id_reuse(model, kind, interface, prefix, create):
    objects = getattr(model, interface)
    first = create(model, None)
    assert (first.id, first.name) == (1, "1")
    assert create(model, "").name == "2"  # the empty name asks for the automatic one
    taken = create(model, "4")
    assert (taken.id, taken.name) == (3, "4")
    for name in (None, "", "4", "1"):  # the automatic "4" and the given ones are all taken
        with pytest.raises(ModelError) as raised:
            create(model, name)
        shown = name or "4"
        assert str(raised.value) == f"{prefix}{shown}' already exists" and raised.value.args == (str(raised.value),)
    assert len(objects) == 3 and len(functions(objects)) == 3
    other = create(model, "Other")
    assert (other.id, other.name) == (4, "Other")
    assert create(model, None).name == "5" and create(model, "other").name == "other"  # case-sensitive
    assert [o.id for o in objects] == list(range(1, 7)) and list(objects)[0] is first


def test_names_are_unique_per_interface_only(model):
    model.materials.create_concrete_eurocode(e_x=1, nu_x=0, rho=1, f_ck=1, gamma_c=1, alpha_cc=1, name="A")
    assert model.cross_sections.create_circular(1, name="A").name == "A"
    assert model.load_cases.create("A").name == "A"
    assert model.load_combinations.create(LoadCombination.Type.OTHER, {}, name="A").name == "A"
    model.materials.add_from_catalog("B", Material.DesignCode.OTHER)
    with pytest.raises(ModelError, match="^Material with name 'B' already exists$"):
        model.materials.create_concrete_eurocode(e_x=1, nu_x=0, rho=1, f_ck=1, gamma_c=1, alpha_cc=1, name="B")


# ---------------------------------------------------------------- nodes and the container protocol

def test_nodes_and_the_container_protocol(model):
    assert len(model.nodes) == 0 and list(model.nodes) == []
    with pytest.raises(IndexError):
        model.nodes[0]
    with pytest.raises(TypeError):
        model.nodes.create("0", 0, 0)
    nodes = [model.nodes.create(0, 0, 0), model.nodes.create(5, 0, 3.5), model.nodes.create(5, 0, 3.5)]
    assert [n.id for n in nodes] == [1, 2, 3] and len(model.nodes) == 3
    assert functions(model.nodes) == [("Add", {"x": 0.0, "y": 0.0, "z": 0.0}), ("Add", {"x": 5.0, "y": 0.0, "z": 3.5}),
                                      ("Add", {"x": 5.0, "y": 0.0, "z": 3.5})]
    assert (nodes[1].x, nodes[1].y, nodes[1].z) == (5.0, 0.0, 3.5) and type(nodes[0].x) is float
    assert model.nodes[0] is nodes[0] and model.nodes[-1] is nodes[2]
    assert model.nodes[1:3] == nodes[1:] and type(model.nodes[0:2]) is list
    assert nodes[1] in model.nodes and Node(2, 5, 0, 3.5) not in model.nodes and nodes[0] not in Model().nodes
    assert nodes[0] not in model.lines
    with pytest.raises(TypeError):
        model.nodes["0"]
    with pytest.raises(AttributeError):
        nodes[0].x = 1.0
    assert float("inf") == model.nodes.create(float("inf"), 0, 0).x


# ---------------------------------------------------------------- lines and members

def test_lines_straight_and_arcs(model):
    first, second = model.nodes.create(0, 0, 0), model.nodes.create(4, 0, 0)
    straight = model.lines.create(first, second)
    arc = model.lines.create(first, second, CircleArc((2, 0, 0), [0, 0, 1], 1.5))
    explicit = model.lines.create(first, second, circle_arc=None)
    assert [line.id for line in model.lines] == [1, 2, 3]
    assert straight.start_node is first and straight.end_node is second
    ellipse = {"Center": ZERO, "NormalVector": ZERO, "Alfa": 0.0, "Ratio": 0.0, "StartAlfa": 0.0, "EndAlfa": 0.0}
    zero_arc = {"Center": ZERO, "NormalVector": ZERO, "Alfa": 0.0}
    recorded = functions(model.lines)
    assert recorded[0] == ("Add", {"StartNode": 1, "EndNode": 2, "GeomType": 0,
                                   "GeomData": {"CircleArc": zero_arc, "EllipseArc": ellipse}})
    assert recorded[1] == ("Add", {"StartNode": 1, "EndNode": 2, "GeomType": 1, "GeomData": {
        "CircleArc": {"Center": {"x": 2.0, "y": 0.0, "z": 0.0}, "NormalVector": {"x": 0.0, "y": 0.0, "z": 1.0},
                      "Alfa": 1.5}, "EllipseArc": ellipse}})
    assert recorded[2] == recorded[0] and recorded[2][1] is not recorded[0][1]
    assert recorded[2][1]["GeomData"]["EllipseArc"]["Center"] is not recorded[0][1]["GeomData"]["EllipseArc"]["Center"]
    with pytest.raises(IndexError):
        model.lines.create(first, second, CircleArc((0, 0), (0, 0, 1), 1))
    with pytest.raises(AttributeError):
        model.lines.create(first, object())
    assert len(model.lines) == 3 and len(recorded) == 3
    explicit.split_by_number(4)
    assert recorded[-1] == ("SplitByN", {"N": 4, "LineIndex": 3}) and len(model.lines) == 3
    assert model.lines.create(second, first).id == 4


def test_beams_references_and_members(model):
    material = model.materials.add_from_catalog("S235", Material.DesignCode.EURO_CODE)
    start, end = model.cross_sections.create_circular(1), model.cross_sections.create_circular(2)
    nodes = [model.nodes.create(i, 0, 0) for i in range(4)]
    lines = [model.lines.create(nodes[i], nodes[i + 1]) for i in range(3)]
    axis_z = model.references.create_vector((0, 0, 0), (0, 0, 1))
    point = model.references.create_point(0, 0, 0)
    third = lines[2].define_as_beam(material, end)
    assert third.id == 3 and third._line is lines[2] and third._type is Member._Type.BEAM
    assert functions(model.lines)[-1] == ("DefineAsBeam", {
        "MaterialIndex": 1, "StartCrossSectionIndex": 2, "EndCrossSectionIndex": 2, "StartEccentricity": ZERO,
        "EndEccentricity": ZERO, "LineIndex": 3})
    first = model.lines.define_as_beam(lines[0], material, start, end, local_z_reference=axis_z)
    assert functions(model.lines)[-1][1]["EndCrossSectionIndex"] == 2
    assert properties(model.lines) == [("Reference", {"ReferenceIndex": 1, "LineIndex": 1})]
    assert list(model.lines._members.values()) == [third, first]
    with pytest.raises(ModelError, match="^reference must be of type 'vector'$"):
        lines[1].define_as_beam(material, start, local_z_reference=point)
    with pytest.raises(TypeError):
        lines[1].define_as_beam(material, start, None, axis_z)
    assert len(functions(model.lines)) == 5 and len(properties(model.lines)) == 1 and 2 not in model.lines._members
    again = lines[2].define_as_beam(material, start)
    assert list(model.lines._members) == [3, 1] and model.lines._members[3] is again
    assert Member(lines[1], Member._Type.RIB).id == 2 and len(model.lines) == 3
    model.lines._set_reference(lines[1], axis_z)
    assert properties(model.lines)[-1] == ("Reference", {"ReferenceIndex": 1, "LineIndex": 2})


# ---------------------------------------------------------------- domains

@pytest.fixture
def domain_model(model):
    material = model.materials.add_from_catalog("C30/37", Material.DesignCode.EURO_CODE)
    corners = [model.nodes.create(x, y, 0) for x, y in ((0, 0), (1, 0), (1, 1), (0, 1))]
    edges = [model.lines.create(corners[i], corners[(i + 1) % 4]) for i in range(4)]
    model.plate = model.domains.create(edges, surface_type=Domain.SurfaceType.PLATE, thickness=1, material=material)
    return model


def test_domains(domain_model):
    model = domain_model
    assert functions(model.domains) == [("Add", {"LineIds": [1, 2, 3, 4], "SurfaceAttr": {
        "Thickness": 1.0, "SurfaceType": 3, "RefZId": 0, "RefXId": 0, "MaterialId": 1, "ElasticFoundation": ZERO,
        "NonLinearity": {"x": 0, "y": 0, "z": 0}, "Resistance": ZERO, "Characteristics": 0}})]
    empty = model.domains.create((line for line in reversed(list(model.lines))), surface_type=Domain.SurfaceType.HOLE,
                                 thickness=0.5, material=model.materials[0])
    assert empty.id == 2 and functions(model.domains)[1][1]["LineIds"] == [4, 3, 2, 1]
    assert empty._interface is model.domains and list(model.domains) == [model.plate, empty]
    with pytest.raises(TypeError):
        model.domains.create([], surface_type=Domain.SurfaceType.PLATE, material=model.materials[0])


def test_meshes(domain_model):
    model, plate = domain_model, domain_model.plate
    plate.generate_mesh(Domain.MeshGeometry.QUAD, 2)
    assert functions(model.domains)[-1] == ("GenerateMeshOnSelectedDomains", {"MeshParameters": {
        "MeshSize": 2.0, "MeshType": 1, "IsFitToPointLoad": 0, "FitToPointLoadValue": 0.0, "IsFitToLineLoad": 0,
        "FitToLineLoadValue": 0.0, "IsFitToSurfaceLoad": 0, "FitToSurfaceLoadValue": 0.0, "MeshGeometryType": 1,
        "QuadMeshQuality": 2}, "DomainIds": [1]})
    model.domains.generate_mesh_on_domains([plate, plate], Domain.MeshGeometry.MIXED, 0.5,
                                           mesh_type=Domain.MeshType.ADAPTIVE, fit_to_point_loads=0,
                                           fit_to_line_loads=0.5, quad_mesh_quality=6)
    mesh = functions(model.domains)[-1][1]
    assert mesh["DomainIds"] == [1, 1] and mesh["MeshParameters"]["MeshType"] == 0
    assert [mesh["MeshParameters"][k] for k in ("IsFitToPointLoad", "FitToPointLoadValue", "IsFitToLineLoad",
                                                 "FitToLineLoadValue", "QuadMeshQuality")] == [1, 0.0, 1, 0.5, 6]
    count = len(functions(model.domains))
    for quality in (0, 7, float("nan")):
        with pytest.raises(ModelError, match=r"^'quad_mesh_quality' must be in range 1-6$"):
            model.domains.generate_mesh_on_domains(None, None, 1, quad_mesh_quality=quality)
    with pytest.raises(TypeError):
        plate.generate_mesh(Domain.MeshGeometry.QUAD, 1, quad_mesh_quality=None)
    with pytest.raises(TypeError):
        model.domains.generate_mesh_on_domains(plate, Domain.MeshGeometry.QUAD, 1)
    assert len(functions(model.domains)) == count
    model.domains.generate_mesh_on_domains([], Domain.MeshGeometry.TRIANGLE, 1, quad_mesh_quality=2.5)
    assert functions(model.domains)[-1][1]["DomainIds"] == []


E = Domain.EccentricityType


@pytest.mark.parametrize("kind, given, missing", [
    (E.CONSTANT, {}, "ecc_1"),
    (E.ONE_WAY, {"ecc_1": 1, "ecc_2": 2}, "p1"),
    (E.ONE_WAY, {"ecc_1": 1, "ecc_2": 2, "p1": (0, 0, 0)}, "p2"),
    (E.ONE_WAY, {"ecc_1": 0, "p1": (0, 0, 0), "p2": (1, 0, 0)}, "ecc_2"),
    (E.TWO_WAY, {"ecc_1": 1, "ecc_2": 2, "p1": (0, 0, 0), "p2": (1, 0, 0)}, "ecc_3"),
    (E.TWO_WAY, {"ecc_1": 1, "ecc_2": 2, "ecc_3": 3, "p1": (0, 0, 0), "p2": (1, 0, 0)}, "p3"),
])
def test_eccentricity_requirements(domain_model, kind, given, missing):
    with pytest.raises(ModelError) as raised:
        domain_model.plate.set_eccentricity(kind, **given)
    assert str(raised.value) == f"'{missing}' must be set for eccentricity_type = {kind.name}"
    assert len(functions(domain_model.domains)) == 1


def test_eccentricities(domain_model):
    model, plate = domain_model, domain_model.plate
    plate.set_eccentricity(E.TOP_ALIGNED)
    model.domains.set_eccentricity(plate, E.CONSTANT, ecc_1=0, p1=[1, 2, 3])
    model.domains.set_eccentricity(plate, E.TWO_WAY, ecc_1=1, ecc_2=2, ecc_3=3, p1=(1, 0, 0), p2=(0, 1, 0),
                                   p3=(0, 0, 1))
    recorded = functions(model.domains)[1:]
    assert recorded[0] == ("SetExcentricity", {"Index": 1, "DomainExcentricity": {
        "ExcentricityType": 4, "exc1": 0.0, "exc2": 0.0, "exc3": 0.0, "P1": ZERO, "P2": ZERO, "P3": ZERO,
        "GroupID": 0}})
    assert recorded[1][1]["DomainExcentricity"]["exc1"] == 0.0
    assert recorded[1][1]["DomainExcentricity"]["P1"] == {"x": 1.0, "y": 2.0, "z": 3.0}
    assert [recorded[2][1]["DomainExcentricity"][k] for k in ("exc1", "exc2", "exc3")] == [1, 2, 3]
    with pytest.raises(TypeError):
        plate.set_eccentricity(E.CONSTANT, 1)


# ---------------------------------------------------------------- supports

def test_node_supports(beam_model):
    model = beam_model
    support = model.node_supports.create_relative_to_member(model.first)
    six = ("x", "y", "z", "xx", "yy", "zz")
    assert support.id == 1 and functions(model.node_supports) == [("AddNodalBeamRelative", {
        "Stiffnesses": dict.fromkeys(six, 0.0), "NonLinearity": dict.fromkeys(six, 0),
        "Resistances": dict.fromkeys(six, 0.0), "NodeId": 1, "BeamId": 1})]
    model.node_supports.create_relative_to_member(
        model.second, stiffness_x=5, resistance_zz=2,
        non_linearity_zz=LineSupport.NonLinearity.COMPRESSION_ONLY)
    parameters = functions(model.node_supports)[1][1]
    assert parameters["Stiffnesses"]["x"] == 5.0 and type(parameters["Stiffnesses"]["x"]) is float
    assert parameters["Resistances"]["zz"] == 2.0 and parameters["NonLinearity"]["zz"] == 2
    assert (parameters["NodeId"], parameters["BeamId"]) == (2, 1)
    with pytest.raises(TypeError):
        model.node_supports.create_relative_to_member(model.first, 5)
    assert [s.id for s in model.node_supports] == [1, 2]


@pytest.mark.parametrize("arrange, message", [
    (lambda m: m.nodes.create(9, 9, 9), "node is not part of a member (line)"),
    (lambda m: m.lines.create(m.first, m.nodes.create(9, 9, 9)).end_node, "node is not part of a member (line)"),
    (lambda m: m.lines.create(m.second, m.nodes.create(9, 9, 9)).define_as_beam(m.material, m.section) and m.second,
     "cannot create a nodal support on a node that is part of 2 or more members"),
    (lambda m: m.lines.create(m.nodes.create(9, 9, 9), m.nodes[-1]).define_as_beam(m.material, m.section)._line._node1,
     "cannot create a nodal support on a node that is part of 2 or more members"),
])
def test_node_support_refusals(beam_model, arrange, message):
    node = arrange(beam_model)
    with pytest.raises(ModelError) as raised:
        beam_model.node_supports.create_relative_to_member(node)
    assert str(raised.value) == message
    assert len(beam_model.node_supports) == 0 and functions(beam_model.node_supports) == []


def test_node_supports_find_the_member_by_table_position(model):
    material = model.materials.add_from_catalog("x", Material.DesignCode.OTHER)
    section = model.cross_sections.create_circular(1)
    nodes = [model.nodes.create(i, 0, 0) for i in range(6)]
    lines = [model.lines.create(nodes[2 * i], nodes[2 * i + 1]) for i in range(3)]
    for position in (2, 0, 1):
        lines[position].define_as_beam(material, section)
    model.node_supports.create_relative_to_member(nodes[4])
    assert functions(model.node_supports)[0][1]["BeamId"] == 3
    assert model.node_supports._find_node_member(nodes[1]) is model.lines._members[1]
    # A member of another kind, as the program reads it: ribs are supported at their nodes.
    model.lines._members[2] = Member(lines[1], Member._Type.RIB)
    assert model.node_supports.create_relative_to_member(nodes[3]).id == 2
    model.lines._members[2] = Member(lines[1], "column")
    with pytest.raises(ModelError, match=r"^node is not part of a member of one of following types: \(beam, rib\)$"):
        model.node_supports.create_relative_to_member(nodes[3])


def test_line_supports(beam_model):
    model = beam_model
    support = model.line_supports.create_on_member(model.beam, 1, 2, 3)
    model.line_supports.create_on_member(model.beam, 0, 0, 0, non_linearity_y=LineSupport.NonLinearity.TENSION_ONLY,
                                         resistance_fz=4)
    assert support.id == 1 and [s.id for s in model.line_supports] == [1, 2]
    assert functions(model.line_supports) == [
        ("AddBeamElasticFoundation", {"BeamId": 1, "StiffnessesXYZ": {"x": 1.0, "y": 2.0, "z": 3.0},
                                      "NonLinearityXYZ": {"x": 0, "y": 0, "z": 0},
                                      "ResistancesXYZ": {"x": 0.0, "y": 0.0, "z": 0.0}}),
        ("AddBeamElasticFoundation", {"BeamId": 1, "StiffnessesXYZ": {"x": 0.0, "y": 0.0, "z": 0.0},
                                      "NonLinearityXYZ": {"x": 0, "y": 1, "z": 0},
                                      "ResistancesXYZ": {"x": 0.0, "y": 0.0, "z": 4.0}})]
    rib = Member(model.beam._line, Member._Type.RIB)
    for member, error in [(rib, ModelError), (model.first, AttributeError)]:
        with pytest.raises(error):
            model.line_supports.create_on_member(member, 1, 1, 1)
    with pytest.raises(TypeError):
        model.line_supports.create_on_member(model.beam, 1, 1, "1")
    with pytest.raises(AttributeError):
        model.line_supports.create_on_member(model.beam, 1, 1, 1, non_linearity_x=1)
    assert len(model.line_supports) == 2 and len(functions(model.line_supports)) == 2
    with pytest.raises(ModelError, match="^member must be of type 'beam'$"):
        model.line_supports.create_on_member(rib, 1, 1, 1)


class ChangingId:
    """An object read by its id, whose id read first runs `change` (once)."""

    def __init__(self, id_, change=None):
        self._id, self.change = id_, change

    @property
    def id(self):
        change, self.change = self.change, None
        if change:
            change()
        return self._id


def test_lists_and_factors_that_change_while_their_ids_are_read(domain_model):
    # The ids are read as a for loop reads them: over the list as it is at each step, and over the
    # factors' keys until the dictionary changes size; nothing is recorded for a refused creation.
    model = domain_model
    material = model.materials[0]
    for change, ids in [(lambda held: held.clear(), [1]), (lambda held: held.append(ChangingId(9)), [1, 2, 9]),
                        (lambda held: held.__setitem__(slice(None), [ChangingId(7), ChangingId(8)]), [1, 8])]:
        lines = [ChangingId(1), ChangingId(2)]
        lines[0].change = lambda: change(lines)
        model.domains.create(lines, surface_type=Domain.SurfaceType.PLATE, thickness=1, material=material)
        assert functions(model.domains)[-1][1]["LineIds"] == ids

    case = model.load_cases.create()
    factors = {}
    factors.update({ChangingId(5, factors.clear): 1.0, case: 2.0})
    recorded = functions(model.load_combinations)
    with pytest.raises(RuntimeError, match="dictionary changed size during iteration"):
        model.load_combinations.create(LoadCombination.Type.ULS, factors)
    assert functions(model.load_combinations) == recorded and len(model.load_combinations) == 0
