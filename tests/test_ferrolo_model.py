"""Models of the ferrolo module: the namespace, the container and its factories, materials, the
payload for the template service, the open model, section prototypes, members and the simplified
model."""
import base64
import gc
import gzip
import inspect
import io
import json
import sys
import weakref

import pytest

from brivet.core import File
from brivet.errors import InternalError
from brivet.external.external_program import ExternalProgram
from brivet.external.ferrolo import ferrolo
from brivet.external.ferrolo.ferrolo import (Beam, CompressionMember, FerroloAnalysis, GeneralShape, Member, Model,
                                             OneWaySlab, OpenModel, RectSection, SectionPrototype1D, _Model,
                                             _SectionPrototype, _SectionPrototype2D)
from brivet.external.ferrolo.objects import (BarSurface, CalculationSetup, CheckMember1D, CodeSettings,
                                             ConcCementClass, ConcreteMaterial, ConcreteMemberDataEc2,
                                             CrossSectionComponent, CrossSectionParameter, CrossSectionType,
                                             ExposureClassesDataEc2, LoadingULS, MatConcreteEc2, MemberType,
                                             ProjectData, ReinforcedCrossSection, ReinforcementMaterial,
                                             StandardCheckSection, ThermalState, TwoWaySlabType,
                                             _MATERIAL_NAMES, _MATERIAL_PROPERTIES)

TEMPLATE = "/addons/fillferrolotemplate/v3/jobs/"
C30 = ConcreteMaterial.C30_37
B500 = ReinforcementMaterial.B_500B
NAME_TYPE = "Argument '{}' has incorrect type \\(expected str, got {}\\)"


class StrSub(str):
    pass


def lists(model):
    return [list(getattr(model, name)) for name in (
        "_mat_concrete_list", "_mat_reinforcement_list", "_cross_section_list", "_reinforced_cross_section_list",
        "_check_member_list", "_check_section_list", "_attribute_list")]


# ---------------------------------------------------------------------------------------------
# Namespace
# ---------------------------------------------------------------------------------------------

def test_namespace_and_class_tree():
    names = {}
    exec("from brivet.external.ferrolo.ferrolo import *", names)
    assert sorted(n for n in names if n != "__builtins__") == sorted(ferrolo.__all__) and len(ferrolo.__all__) == 11
    assert not hasattr(ferrolo, "SectionResult") and ferrolo.RcsOutputFileParser.SectionResult.__qualname__ == \
        "RcsOutputFileParser.SectionResult"
    for name in ("_OpenObject", "CheckSectionExtreme", "_MATERIAL_PROPERTIES", "ET", "gzip", "StringIO", "Iterator",
                 "_post_on_addon_endpoint", "InternalError", "ExternalProgram", "_JobContent"):
        assert hasattr(ferrolo, name)
    assert issubclass(FerroloAnalysis, ExternalProgram)
    assert issubclass(OpenModel, _Model) and issubclass(Model, _Model) and not issubclass(Model, OpenModel)
    assert all(issubclass(c, Member) for c in (Beam, CompressionMember, OneWaySlab))
    assert issubclass(ferrolo._EnumEncoder, json.JSONEncoder)
    assert "Model.create_beam" in Beam.__doc__


@pytest.mark.parametrize("cls", [_SectionPrototype, SectionPrototype1D, _SectionPrototype2D])
def test_prototype_bases_are_abstract(cls):
    with pytest.raises(TypeError, match="abstract"):
        cls()
    with pytest.raises(TypeError):
        cls(1.0)


# ---------------------------------------------------------------------------------------------
# Container and factories
# ---------------------------------------------------------------------------------------------

def test_container_defaults_are_per_model():
    a, b = OpenModel(), Model()
    assert lists(a) == [[]] * 7 and a._mat_concrete_list is not a._cross_section_list
    assert type(a.project_data) is ProjectData and type(a.code_settings) is CodeSettings
    assert a.project_data is not b.project_data
    data, settings = ProjectData(name="p"), CodeSettings()
    given = Model(project_data=data, code_settings=settings)
    assert given.project_data is data and given.code_settings is settings
    assert type(_Model(0, "").project_data) is ProjectData
    with pytest.raises(AttributeError):
        a.project_data = data
    with pytest.raises(TypeError):
        Model(data)
    with pytest.raises(TypeError):
        OpenModel(data)


def test_ids_and_default_names_per_list():
    model = _Model()
    assert [model._create_check_member1d().name for _ in range(3)] == ["M 1", "M 2", "M 3"]
    material = model._create_matconcrete_ec2(C30)
    parameter = model._create_cross_section_parameter(CrossSectionType.RECT, material, Width=0.5, Height=1.0)
    component = model._create_cross_section_component()
    assert (parameter.id, parameter.name, component.id, component.name) == (1, "", 2, "")
    assert parameter.parameters == {"Width": 0.5, "Height": 1.0}
    assert (parameter.material.id, parameter.material.type_name) == (1, "MatConcrete")
    names = [model._create_reinforced_cross_section(cs, name).name
             for cs, name in ((parameter, None), (component, None), (parameter, ""), (component, "x"))]
    assert names == ["R1", "R2", "R3", "x"]
    assert model._reinforced_cross_section_list[1].cross_section.type_name == "CrossSection"
    section = model._add_check_section(model._check_member_list[2], model._reinforced_cross_section_list[3])
    assert (section.id, section.description, section.member.id, section.reinf_section.id) == (1, "S1", 3, 4)
    assert model._create_reinforced_cross_section(parameter, "R1").name == "R1"  # names are not made unique
    for _ in range(2):
        assert model._add_member_data_ec2(model._check_member_list[0], MemberType.BEAM, TwoWaySlabType.SLAB) is None
    data = model._attribute_list
    assert len(data) == 2 and data[0].member.type_name == "CheckMember" and data[0].relative_humidity is None


def test_cross_section_parameters_are_keywords():
    model = _Model()
    section = model._create_cross_section_parameter(CrossSectionType.RECT, material=model._create_matconcrete_ec2(C30),
                                                    name="cs", Width=2, Misspelt=1)
    assert section.name == "cs" and section.parameters == {"Width": 2, "Misspelt": 1}


@pytest.mark.parametrize("call, name", [
    (lambda m: m._create_check_member1d(5), "name"),
    (lambda m: m._create_reinforced_cross_section(None, b"R"), "name"),
    (lambda m: m._create_cross_section_component(StrSub("x")), "name"),
    (lambda m: m._add_check_section(None, None, 1.5), "description"),
    (lambda m: m._create_matconcrete_ec2(C30, 7), "name"),
])
def test_names_of_another_type_are_refused(call, name):
    model = _Model()
    with pytest.raises(TypeError) as caught:
        call(model)
    assert str(caught.value).startswith(f"Argument '{name}' has incorrect type (expected str, got ")
    assert lists(model) == [[]] * 7


def test_a_failing_constructor_uses_up_no_id(monkeypatch):
    model = _Model()

    def failing(*args):
        raise RuntimeError("constructor")

    monkeypatch.setattr(ferrolo, "CheckMember1D", failing)
    with pytest.raises(RuntimeError):
        model._create_check_member1d()
    monkeypatch.undo()
    assert model._check_member_list == [] and model._create_check_member1d().id == 1
    with pytest.raises(AttributeError):
        model._create_reinforced_cross_section(object())  # no id to refer to


# ---------------------------------------------------------------------------------------------
# Materials
# ---------------------------------------------------------------------------------------------

def test_concrete_from_its_base_material():
    model = _Model()
    c = model._create_matconcrete_ec2(C30)
    assert type(c) is MatConcreteEc2 and c.id == 1 and c.name == _MATERIAL_NAMES[C30]["name"]
    assert (c.e_modulus, c.g_modulus, c.fck) == (3.28e10, 1.3667e10, _MATERIAL_PROPERTIES[C30]["fck"] * 1000000.0)
    assert (c.poisson, c.unit_mass, c.specific_heat, c.thermal_expansion, c.thermal_conductivity) == (
        0.2, 2500.0, 0.6, 1e-05, 45.0)
    assert (c.stone_diameter, c.cement_class, c.aggregate_type.name, c.diagram_type.name) == (
        0.016, ConcCementClass.R, "QUARTZITE", "PARABOLIC")
    assert (c.silica_fume, c.plain_concrete_diagram, c.dep_params, c.is_default, c.order_in_code) == (
        False, False, None, False, 1)
    assert type(c.thermal_state) is ThermalState
    assert model._create_matconcrete_ec2(C30).thermal_state is not c.thermal_state


@pytest.mark.parametrize("kwargs, attribute, value", [
    (dict(fck_28=30), "fck", 3.0e7),
    (dict(fck_28=0), "fck", 30.0e6),
    (dict(fck_28=None), "fck", 30.0e6),
    (dict(name=""), "name", "C30/37"),
    (dict(name="mine"), "name", "mine"),
    (dict(e_modulus=30000), "e_modulus", 3.0e10),
])
def test_concrete_values(kwargs, attribute, value):
    material = _Model()._create_matconcrete_ec2(C30, **kwargs)
    assert getattr(material, attribute) == value and type(getattr(material, attribute)) is type(value)


def test_reinforcement_defaults_and_the_tensile_strength_of_the_base_material():
    model = _Model()
    table = _MATERIAL_PROPERTIES[B500]
    r = model._create_matreinforcement_ec2(B500, fyk=600)
    assert (r.fyk, r.ftk_by_fyk, r.epsuk) == (6.0e8, table["ftk_by_fyk"], table["epsuk"] * 0.0001)
    assert r.ftk == table["fyk"] * table["ftk_by_fyk"] * 1000000.0  # not 600 x k
    assert (r.e_modulus, r.g_modulus, r.unit_mass, r.bar_surface) == (2.0e11, 8.3333e10, 7850.0, BarSurface.RIBBED)
    assert (r.class_.name, r.type_.name, r.fabrication.name, r.diagram_type.name) == (
        "B", "BARS", "HOT_ROLLED", "BILINEAR_INCLINED")
    given = model._create_matreinforcement_ec2(B500, epsuk=25, ftk=540, fyk=1, ftk_by_fyk=9)
    assert (given.epsuk, given.ftk, given.id) == (0.0025, 5.4e8, 2)
    assert model._create_matconcrete_ec2(C30).id == 1  # each list numbers on its own


def test_given_values_need_no_table_entry():
    model = _Model()
    unknown = object()
    assert model._create_matconcrete_ec2(unknown, "c", fck_28=20).fck == 2.0e7
    r = model._create_matreinforcement_ec2(unknown, "r", fyk=500, ftk_by_fyk=1.1, epsuk=50, ftk=550)
    assert (r.fyk, r.ftk) == (5.0e8, 5.5e8)
    with pytest.raises(KeyError):
        model._create_matconcrete_ec2(unknown, "c")
    with pytest.raises(KeyError):
        model._create_matreinforcement_ec2(unknown, fyk=500)
    assert len(model._mat_concrete_list) == 1 and len(model._mat_reinforcement_list) == 1


@pytest.mark.parametrize("call", [
    lambda m: m._create_matconcrete_ec2(C30, e_modulus=None),
    lambda m: m._create_matconcrete_ec2(C30, stone_diameter="16"),
    lambda m: m._create_matreinforcement_ec2(B500, thermal_conductivity=object()),
    lambda m: m._create_matconcrete_ec2(),
    lambda m: m._create_matconcrete_ec2(C30, *[None] * 20),
    lambda m: m._create_matreinforcement_ec2(B500, nonsense=1),
    lambda m: m._create_matconcrete_ec2(C30, base_material=C30),
])
def test_material_calls_that_are_refused(call):
    model = _Model()
    with pytest.raises(TypeError):
        call(model)
    assert lists(model) == [[]] * 7


# ---------------------------------------------------------------------------------------------
# Payload and input file
# ---------------------------------------------------------------------------------------------

def test_model_document():
    model = OpenModel()
    assert list(model._serialize()) == ["mat_concrete_list", "mat_reinforcement_list", "cross_section_list",
                                        "reinforced_cross_section_list", "check_member_list", "check_section_list",
                                        "attribute_list", "project_data", "code_settings"]
    assert model._serialize()["project_data"] == json.loads(json.dumps(ProjectData()._serialize()))
    concrete = model.create_matconcrete_ec2(C30)
    section = model.create_cross_section_parameter(CrossSectionType.RECT, concrete, Width=(1, 2))
    document = model._serialize()
    entry, = document["mat_concrete_list"]
    assert entry[0] == "MatConcreteEc2" and entry[1]["cement_class"] == ConcCementClass.R.value
    assert entry[1]["thermal_state"] == {"expansion": None, "conductivity": None, "specific_heat": None,
                                         "stress_strain": None, "strain": None}
    assert document["cross_section_list"] == [["CrossSectionParameter", {
        "id": 1, "name": "", "cross_section_type": CrossSectionType.RECT.value,
        "material": {"id": 1, "type_name": "MatConcrete"}, "parameters": {"Width": [1, 2]}}]]
    assert section.parameters == {"Width": (1, 2)}  # the model is not changed

    class Special(CheckMember1D):
        pass

    model._check_member_list.append(Special(9, "m"))
    assert model._serialize()["check_member_list"] == [["Special", {"id": 9, "name": "m"}]]


@pytest.mark.parametrize("change, names", [
    (lambda model: model._check_member_list.clear(), ["Changing"]),
    (lambda model: setattr(model, "_check_member_list", []), ["Changing", "CheckMember1D", "CheckMember1D"]),
    (lambda model: model._check_member_list.append(CheckMember1D(9, "m")),
     ["Changing", "CheckMember1D", "CheckMember1D", "CheckMember1D"]),
])
def test_model_lists_changed_while_the_document_is_written(change, names):
    # An entry whose class name read changes the model's list (empties it, replaces it, adds to it):
    # the entries are read as a for loop over the list that was read reads them.
    model = OpenModel()
    pending = []

    class Named(type):
        @property
        def __name__(cls):
            while pending:
                pending.pop()(model)
            return "Changing"

    class Changing(CheckMember1D, metaclass=Named):
        pass

    model._check_member_list.append(Changing(1, "c"))
    model.create_check_member1d()
    model.create_check_member1d()
    pending.append(change)
    assert [name for name, _ in model._serialize()["check_member_list"]] == names


def test_model_document_errors():
    model = OpenModel()
    model._check_member_list.append(object())
    with pytest.raises(AttributeError):
        model._serialize()


def _sent_document(request):
    payload = request.json()
    assert list(payload) == ["input"]
    return gzip.decompress(base64.b64decode(payload["input"], validate=True))


def _reply(xml):
    text = base64.b64encode(gzip.compress(xml)).decode()
    return {"input_file": "\n".join(text[i:i + 10] for i in range(0, len(text), 10))}  # line breaks are skipped


def test_input_file_from_the_template_service(job_context, platform):
    xml = '<?xml version="1.0"?><OpenModel>é</OpenModel>'.encode("utf-8")
    platform.route("POST", TEMPLATE, json=_reply(xml))
    model = Model()
    model.create_concrete_material(C30, "Béton")
    stream = model.generate_xml_input()
    assert type(stream) is io.BytesIO and stream.tell() == 0 and stream.getvalue() == xml
    sent = _sent_document(platform.requests[-1])
    assert b"B\\u00e9ton" in sent and json.loads(sent) == model._serialize()
    assert sent == json.dumps(model._serialize()).encode("ascii")
    file = model.generate_xml_input(as_file=True)
    assert isinstance(file, File) and file.getvalue_binary() == xml
    with pytest.raises(TypeError):
        model.generate_xml_input(True)


def test_input_file_failures(job_context, platform):
    model = OpenModel()
    platform.route("POST", TEMPLATE, status=500, json={"error": {"message": "template failed"}})
    with pytest.raises(Exception, match="^Input file could not be generated, please check your model$") as caught:
        model.generate_xml_input()
    assert type(caught.value) is Exception and isinstance(caught.value.__cause__, InternalError)
    platform.route("POST", TEMPLATE, json={"other": 1})
    with pytest.raises(KeyError):
        model.generate_xml_input()
    platform.route("POST", TEMPLATE, json={"input_file": "bm90IGd6aXA="})
    with pytest.raises(OSError):  # not a gzip stream
        model.generate_xml_input()


def test_a_rebound_internal_error_is_caught_as_an_except_clause_catches(monkeypatch):
    def failing(*args, **kwargs):
        raise InternalError("template failed")

    monkeypatch.setattr(ferrolo, "_post_on_addon_endpoint", failing)
    for rebound in (None, 7, "InternalError", (InternalError, None)):
        monkeypatch.setattr(ferrolo, "InternalError", rebound)
        with pytest.raises(TypeError) as caught:
            Model().generate_xml_input()
        assert str(caught.value) == "catching classes that do not inherit from BaseException is not allowed"
        assert isinstance(caught.value.__context__, InternalError)
    monkeypatch.setattr(ferrolo, "InternalError", KeyError)
    with pytest.raises(InternalError):
        Model().generate_xml_input()
    monkeypatch.setattr(ferrolo, "InternalError", (KeyError, InternalError))
    with pytest.raises(Exception, match="^Input file could not be generated") as caught:
        Model().generate_xml_input()
    assert type(caught.value) is Exception


# ---------------------------------------------------------------------------------------------
# Open model
# ---------------------------------------------------------------------------------------------

def test_open_model_material_operations():
    model = OpenModel()
    concrete = model.create_matconcrete_ec2(ConcreteMaterial.C12_15)
    assert (concrete.e_modulus, concrete.stone_diameter, concrete.name) == (3.28e10, 0.016, "C12/15")
    reinforcement = model.create_matreinforcement_ec2(ReinforcementMaterial.B_400A, "r", e_modulus=30000)
    assert reinforcement.e_modulus == 3.0e10 and reinforcement.name == "r"
    assert model.create_matreinforcement_ec2(B500, fyk=None).fyk == 5.0e8
    sig = inspect.signature(OpenModel.create_matconcrete_ec2)
    assert [p.kind for p in sig.parameters.values()][1:4] == [
        inspect.Parameter.POSITIONAL_OR_KEYWORD, inspect.Parameter.POSITIONAL_OR_KEYWORD, inspect.Parameter.KEYWORD_ONLY]
    assert sig.parameters["e_modulus"].default == 32800.0 and sig.parameters["cement_class"].default is ConcCementClass.R
    for call in (lambda: model.create_matconcrete_ec2(C30, "n", 30000.0),
                 lambda: model.create_matreinforcement_ec2(B500, e_modulus=None),
                 lambda: model.create_matconcrete_ec2(C30, name=3)):
        with pytest.raises(TypeError):
            call()
    assert len(model._mat_concrete_list) == 1


def test_open_model_forwards_by_position(monkeypatch):
    calls = []
    for name in ("_create_cross_section_parameter", "_add_member_data_ec2", "_add_check_section"):
        monkeypatch.setattr(_Model, name, lambda self, *args, _name=name, **kw: calls.append((_name, args, kw)) or 7)
    model = OpenModel()
    assert model.create_cross_section_parameter(CrossSectionType.RECT, "m", Width=2.0, Height=2.0) == 7
    assert model.add_member_data_ec2("member", MemberType.BEAM_SLAB, TwoWaySlabType.SHELL_AS_PLATE) is None
    assert model.add_check_section(check_member="c", reinf_section="r", description="S 1") == 7
    assert calls == [
        ("_create_cross_section_parameter", (CrossSectionType.RECT, "m", None), {"Width": 2.0, "Height": 2.0}),
        ("_add_member_data_ec2", ("member", MemberType.BEAM_SLAB, TwoWaySlabType.SHELL_AS_PLATE) + (None,) * 5, {}),
        ("_add_check_section", ("c", "r", "S 1"), {})]
    with pytest.raises(TypeError):
        model.add_member_data_ec2("member", MemberType.BEAM, TwoWaySlabType.SLAB, None)
    with pytest.raises(TypeError, match=NAME_TYPE.format("name", "int")):
        model.create_reinforced_cross_section(None, 5)


def test_open_model_documented_example():
    model = OpenModel()
    concrete = model.create_matconcrete_ec2(ConcreteMaterial.C12_15)
    cs = model.create_cross_section_parameter(name="cs", cross_section_type=CrossSectionType.RECT, material=concrete,
                                              Width=2.0, Height=2.0)
    rcs = model.create_reinforced_cross_section(name="rcs", cross_section=cs)
    steel = model.create_matreinforcement_ec2(ReinforcementMaterial.B_400A)
    for point in [(-0.101, -0.175), (0.101, -0.175), (0.101, 0.175), (-0.101, 0.175)]:
        rcs.create_bar(point, 0.016, steel)
    member = model.create_check_member1d()
    section = model.add_check_section(description="S 1", check_member=member, reinf_section=rcs)
    section.create_extreme(fundamental=LoadingULS(n=-99999.0, my=200000.0))
    model.add_member_data_ec2(member, MemberType.BEAM_SLAB, TwoWaySlabType.SHELL_AS_PLATE)
    document = model._serialize()
    assert len(document["reinforced_cross_section_list"][0][1]["bars"]) == 4
    assert document["check_section_list"][0][1]["extremes"][0]["description"] == "S 1 - E 1"
    assert document["attribute_list"][0][1]["member_type"] == MemberType.BEAM_SLAB.value


# ---------------------------------------------------------------------------------------------
# Section prototypes
# ---------------------------------------------------------------------------------------------

def test_rectangle_prototype():
    rect = RectSection(1, height=2)
    assert (rect._width, rect._height, rect._type) == (1.0, 2.0, CrossSectionType.RECT)
    first = rect._parameters
    assert first == {"Width": 1.0, "Height": 2.0} and list(first) == ["Width", "Height"]
    first.clear()
    assert rect._parameters == {"Width": 1.0, "Height": 2.0}
    with pytest.raises(TypeError):
        RectSection("1", 2)
    with pytest.raises(AttributeError):
        rect._type = CrossSectionType.O


def test_general_shape_prototype():
    outline, openings = [(0, 0), (1, 0), (0, 1)], [[(0.1, 0.1), (0.2, 0.1), (0.1, 0.2)]]
    shape = GeneralShape(outline, openings=openings)
    assert shape._outline is outline and shape._openings is openings
    assert (shape._type, shape._parameters, GeneralShape(outline)._openings) == (CrossSectionType.GENERAL, {}, None)
    with pytest.raises(TypeError):
        GeneralShape(outline, openings)


def test_plate_prototype_subclass_keeps_its_thickness():
    class Plate(_SectionPrototype2D):
        def __init__(self, thickness):
            super().__init__(thickness)

        _type = property(lambda self: CrossSectionType.RECT)
        _parameters = property(lambda self: {})

    assert Plate(2)._thickness == 2.0 and type(Plate(2)._thickness) is float
    with pytest.raises(NotImplementedError):
        _SectionPrototype2D._type.fget(Plate(1))


# ---------------------------------------------------------------------------------------------
# Members
# ---------------------------------------------------------------------------------------------

class Recorder:
    def __init__(self):
        self.calls = []
        self.bars, self.stirrups, self.extremes = [1], [2], [3]

    def __getattr__(self, name):
        return lambda *args, **kwargs: self.calls.append((name, args, kwargs)) or "made"


def test_member_forwards_with_float_conversions():
    rcs, section = Recorder(), Recorder()
    member = Member(rcs, check_section=section)
    coordinates = (0.1, 0.2)
    assert member.create_bar(coordinates, 1, "steel") is None
    assert member.create_bar_layer(origin=(0, 0), diameter=2, material="s", number_of_bars=3.0) is None
    assert member.create_stirrup([(0, 0)], 1, "s", 2) is None
    assert member.create_extreme() is None
    assert rcs.calls[0] == ("create_bar", (coordinates, 1.0, "steel"), {}) and rcs.calls[0][1][0] is coordinates
    assert rcs.calls[1] == ("create_bar_layer", (), dict(origin=(0, 0), diameter=2.0, material="s",
                                                         number_of_bars=3.0, delta_y=None, delta_z=None))
    assert rcs.calls[2] == ("create_stirrup", ([(0, 0)], 1.0, "s", 2.0, None, None, None, None), {})
    assert section.calls == [("create_extreme", (), dict.fromkeys(
        ["description", "accidental", "fatigue", "frequent", "fundamental", "characteristic", "quasi_permanent"]))]
    assert type(rcs.calls[1][2]["diameter"]) is float
    first = member.bars
    assert first == [1] and first is not member.bars and member.stirrups == [2] and member.extremes == [3]
    first.append(9)
    assert rcs.bars == [1]


@pytest.mark.parametrize("call", [
    lambda m: m.create_bar((0, 0), "1", "s"),
    lambda m: m.create_stirrup([], 1, "s", None),
    lambda m: m.create_extreme(description=5),
    lambda m: m.create_extreme(description=StrSub("d")),
    lambda m: m.create_bar_layer((0, 0), 1, "s", 2),
])
def test_member_refusals_forward_nothing(call):
    rcs, section = Recorder(), Recorder()
    with pytest.raises(TypeError):
        call(Member(rcs, section))
    assert rcs.calls == [] and section.calls == []


# ---------------------------------------------------------------------------------------------
# Simplified model
# ---------------------------------------------------------------------------------------------

def test_create_beam_makes_five_objects():
    model = Model()
    concrete = model.create_concrete_material(C30)
    beam = model.create_beam(RectSection(0.5, 1.0), concrete)
    assert type(beam) is Beam
    (material,), _, (cs,), (rcs,), (member,), (section,), (data,) = lists(model)
    assert type(cs) is CrossSectionParameter and (cs.id, cs.name, cs.cross_section_type) == (1, "", CrossSectionType.RECT)
    assert cs.parameters == {"Width": 0.5, "Height": 1.0} and cs.material.id == material.id
    assert type(rcs) is ReinforcedCrossSection and (rcs.id, rcs.name) == (1, "R1")
    assert type(member) is CheckMember1D and member.name == "M 1"
    assert type(section) is StandardCheckSection and (section.description, section.member.id) == ("S1", 1)
    assert type(data) is ConcreteMemberDataEc2 and (data.member_type, data.two_way_slab_type) == (
        MemberType.BEAM, TwoWaySlabType.SLAB)
    assert (data.calculation_setup, data.coeff_kx_for_wmax, data.exposure_class_data, data.creep_coefficient,
            data.relative_humidity) == (None,) * 5
    assert beam._rcs is rcs and beam._check_section is section
    steel = model.create_reinforcement_material(B500)
    beam.create_bar((0.1, 0.2), 0.02, steel)
    beam.create_extreme()
    assert len(beam.bars) == 1 and beam.extremes[0].description == "S1 - E 1"
    assert model._serialize()["reinforced_cross_section_list"][0][1]["bars"][0]["diameter"] == 0.02


@pytest.mark.parametrize("operation, cls, member_type", [
    ("create_beam", Beam, MemberType.BEAM),
    ("create_compression_member", CompressionMember, MemberType.COLUMN),
    ("create_one_way_slab", OneWaySlab, MemberType.BEAM_SLAB),
])
def test_member_operations(operation, cls, member_type):
    model = Model()
    concrete = model.create_concrete_material(C30)
    model.create_beam(RectSection(1, 1), concrete)
    setup, exposure = CalculationSetup(), ExposureClassesDataEc2()
    made = getattr(model, operation)(RectSection(1, 1), concrete, name="A", rcs_name="B", design_member_name="C",
                                     calculation_control=setup, exposure_classes=exposure, coeff_kx=1.5,
                                     creep_coefficient=2.0, relative_humidity=70)
    assert type(made) is cls
    data = model._attribute_list[1]
    assert (data.member_type, data.two_way_slab_type) == (member_type, TwoWaySlabType.SLAB)
    assert (data.calculation_setup, data.exposure_class_data, data.coeff_kx_for_wmax, data.creep_coefficient,
            data.relative_humidity) == (setup, exposure, 1.5, 2.0, 70)
    assert (made._check_section.description, made._rcs.name, model._check_member_list[1].name) == ("A", "B", "C")
    assert (model._cross_section_list[1].id, model._cross_section_list[1].name) == (2, "")
    default = getattr(model, operation)(RectSection(1, 1), concrete, name="")
    assert (default._check_section.description, default._rcs.name, model._check_member_list[2].name) == (
        "S3", "R3", "M 3")


def test_general_shape_member():
    model = Model()
    concrete = model.create_concrete_material(C30)
    outline, openings = [(0, 0), (1, 0), (0, 1)], [[(0.1, 0.1), (0.2, 0.1), (0.1, 0.2)]]
    model.create_compression_member(GeneralShape(outline, openings=openings), concrete)
    model.create_compression_member(GeneralShape(outline), concrete)
    first, second = model._cross_section_list
    assert type(first) is CrossSectionComponent and first.name == "" and second.id == 2
    component, = first.components
    assert component["outline"] is outline and component["openings"] is openings
    assert component["material"].id == concrete.id and second.components[0]["openings"] is None


@pytest.mark.parametrize("call, message", [
    (lambda m, c: m.create_beam(RectSection(1, 1), c, name=5), NAME_TYPE.format("name", "int")),
    (lambda m, c: m.create_beam(RectSection(1, 1), c, name="n", rcs_name=5), NAME_TYPE.format("rcs_name", "int")),
    (lambda m, c: m.create_one_way_slab(RectSection(1, 1), c, design_member_name=b"x"),
     NAME_TYPE.format("design_member_name", "bytes")),
    (lambda m, c: m.create_beam(RectSection(1, 1), c, None), "positional"),
])
def test_member_operation_refusals(call, message):
    model = Model()
    concrete = model.create_concrete_material(C30)
    with pytest.raises(TypeError, match=message):
        call(model, concrete)
    assert lists(model)[2:] == [[]] * 5


class NoParameters(SectionPrototype1D):
    def __init__(self):
        pass

    _type = property(lambda self: CrossSectionType.RECT)
    _parameters = property(lambda self: None)


class BadOutline(GeneralShape):
    @property
    def _outline(self):
        raise RuntimeError("outline")


def test_a_failed_member_operation_leaves_no_objects_behind(monkeypatch):
    model = Model()
    concrete = model.create_concrete_material(C30)
    with pytest.raises(TypeError, match="^argument after \\*\\* must be a mapping, not NoneType$"):
        model.create_beam(NoParameters(), concrete)
    with pytest.raises(RuntimeError, match="outline"):
        model.create_beam(BadOutline.__new__(BadOutline), concrete)
    monkeypatch.setattr(ferrolo, "ConcreteMemberDataEc2", lambda *args: 1 / 0)
    with pytest.raises(ZeroDivisionError):
        model.create_beam(RectSection(1, 1), concrete)
    monkeypatch.undo()
    assert lists(model)[2:] == [[]] * 5
    beam = model.create_beam(RectSection(1, 1), concrete)
    assert (beam._rcs.id, beam._rcs.name, beam._check_section.description) == (1, "R1", "S1")


def test_simplified_materials():
    model = Model()
    table = _MATERIAL_PROPERTIES[B500]
    base = model.create_reinforcement_material(B500)
    assert (base.fyk, base.ftk_by_fyk, base.unit_mass, base.e_modulus) == (
        table["fyk"] * 1e6, table["ftk_by_fyk"], 7850.0, 2.0e11)
    assert base.ftk == table["fyk"] * table["ftk_by_fyk"] * 1e6 and base.epsuk == table["epsuk"] * 0.0001
    given = model.create_reinforcement_material(B500, fyk=600)
    assert (given.fyk, given.ftk) == (6.0e8, 600 * table["ftk_by_fyk"] * 1e6)
    assert model.create_reinforcement_material(B500, fyk=0).fyk == table["fyk"] * 1e6
    assert model.create_reinforcement_material(B500, ftk_by_fyk=1.15).ftk == table["fyk"] * 1.15 * 1e6
    concrete = model.create_concrete_material(C30, "c", fck=30, unit_mass=2400)
    assert (concrete.fck, concrete.unit_mass, concrete.e_modulus, concrete.name) == (3.0e7, 2400.0, 3.28e10, "c")
    assert model.create_concrete_material(C30, fck=0).fck == _MATERIAL_PROPERTIES[C30]["fck"] * 1e6
    for call in (lambda: model.create_concrete_material(C30, unit_mass=None),
                 lambda: model.create_concrete_material(C30, "c", 2400),
                 lambda: model.create_reinforcement_material(object())):
        with pytest.raises((TypeError, KeyError)):
            call()


class Misreported(list):
    """A list whose length and item reads lie about what it holds."""

    reads = 0

    def __len__(self):
        return 10**5

    def __getitem__(self, index):
        Misreported.reads += 1
        raise IndexError(index)


def test_a_failed_member_operation_finds_its_objects_whatever_the_lists_report():
    class Failing(Model):
        def _add_member_data_ec2(self, *args, **kwargs):
            raise RuntimeError("member data")

    model = Failing()
    concrete = model.create_concrete_material(C30)
    model._check_member_list = Misreported()
    with pytest.raises(RuntimeError, match="member data"):
        model.create_beam(RectSection(1, 1), concrete)
    assert list.__len__(model._check_member_list) == 0 and Misreported.reads == 0
    assert lists(model)[2:] == [[]] * 5


def test_ids_follow_any_length_a_list_reports():
    class Sized(list):
        def __len__(self):
            return sys.maxsize

    model = OpenModel()
    model._check_member_list = Sized()
    member = model.create_check_member1d()
    assert member.id == sys.maxsize + 1 and member.name == f"M {sys.maxsize + 1}"


def test_a_model_in_a_cycle_is_collected():
    model = Model()
    concrete = model.create_concrete_material(C30)
    concrete.model = model  # model -> list -> material -> model
    ref = weakref.ref(model)
    del model, concrete
    gc.collect()
    assert ref() is None
