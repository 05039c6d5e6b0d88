"""Zembra model and analysis: the model container and its dictionary, load cases, load
combinations, loads, result sections, result requests and ZembraAnalysis on the worker."""
import base64
import gc
import io
import json
import sys
import weakref

import pytest

from brivet.core import File
from brivet.errors import ModelError
from brivet.external import zembra
from brivet.external.zembra import Domain, Load, LoadCombination, Material, Model, ZembraAnalysis
from fresh_interpreter import run_python
from worker_support import assert_raised_as_rebound

EMPTY = {"Functions": [], "Properties": []}
ZERO = {"x": 0.0, "y": 0.0, "z": 0.0}
KEYS = ["References", "Materials", "Nodes", "CrossSections", "Lines", "Domains", "NodesSupports", "LineSupports",
        "LoadCases", "Loads", "LoadCombinations", "Calculation"]
LINEAR_ANALYSIS = {"Functions": [["LinearAnalysis", {"UserInteraction": 1}]], "Properties": []}


def functions(interface):
    return interface._serialize()["Functions"]


def as_json(value):
    return json.loads(json.dumps(value))


def example_model():
    """The documented example: one beam on a support, its self weight, one displacement request."""
    model = Model()
    material = model.materials.add_from_catalog("C12/15", Material.DesignCode.EURO_CODE)
    cross_section = model.cross_sections.create_rectangular(0.01, 0.01)
    node_1, node_2 = model.nodes.create(0, 0, 0), model.nodes.create(1, 0, 0)
    beam = model.lines.create(node_1, node_2).define_as_beam(material, cross_section)
    model.node_supports.create_relative_to_member(node_1, stiffness_x=1e10, stiffness_y=1e10, stiffness_z=1e10,
                                                  stiffness_xx=1e10, stiffness_yy=1e10, stiffness_zz=1e10)
    load_case = model.load_cases.create()
    model.loads.create_beam_self_weight(load_case, beam)
    model.results.nodal_displacements([node_2])
    return model


SIX = ("x", "y", "z", "xx", "yy", "zz")
EXAMPLE_JOB = {
    "Model": {
        "References": EMPTY,
        "Materials": {"Functions": [["AddFromCatalog", {"NationalDesignCode": 2, "MaterialName": "C12/15"}]],
                      "Properties": []},
        "Nodes": {"Functions": [["Add", {"x": 0.0, "y": 0.0, "z": 0.0}], ["Add", {"x": 1.0, "y": 0.0, "z": 0.0}]],
                  "Properties": []},
        "CrossSections": {"Functions": [["AddRectangular", {"Name": "1", "b": 0.01, "h": 0.01, "Process": 0}]],
                          "Properties": []},
        "Lines": {"Functions": [
            ["Add", {"StartNode": 1, "EndNode": 2, "GeomType": 0, "GeomData": {
                "CircleArc": {"Center": ZERO, "NormalVector": ZERO, "Alfa": 0.0},
                "EllipseArc": {"Center": ZERO, "NormalVector": ZERO, "Alfa": 0.0, "Ratio": 0.0, "StartAlfa": 0.0,
                               "EndAlfa": 0.0}}}],
            ["DefineAsBeam", {"MaterialIndex": 1, "StartCrossSectionIndex": 1, "EndCrossSectionIndex": 1,
                              "StartEccentricity": ZERO, "EndEccentricity": ZERO, "LineIndex": 1}]],
            "Properties": []},
        "Domains": EMPTY,
        "NodesSupports": {"Functions": [["AddNodalBeamRelative", {
            "Stiffnesses": dict.fromkeys(SIX, 1e10), "NonLinearity": dict.fromkeys(SIX, 0),
            "Resistances": dict.fromkeys(SIX, 0.0), "NodeId": 1, "BeamId": 1}]], "Properties": []},
        "LineSupports": EMPTY,
        "LoadCases": {"Functions": [["Add", {"Name": "1", "LoadCaseType": 0}]], "Properties": []},
        "Loads": {"Functions": [["AddBeamSelfWeight", {"LineId": 1, "LoadCaseId": 1}]], "Properties": []},
        "LoadCombinations": EMPTY,
        "Calculation": LINEAR_ANALYSIS,
    },
    "Results": {
        "LoadCombinations": [],
        "LoadCases": [1],
        "Forces": EMPTY,
        "Displacements": {"Functions": [["NodalDisplacementByLoadCaseId", {"NodeId": 2}]], "Properties": []},
        "Sections": EMPTY,
    },
    "command": "Run",
}


# ---------------------------------------------------------------- model

def test_an_empty_model_and_its_interfaces():
    model = Model()
    dictionary = model._serialize()
    assert list(dictionary) == KEYS
    assert all(dictionary[key] == EMPTY for key in KEYS[:-1])
    assert as_json(dictionary["Calculation"]) == LINEAR_ANALYSIS
    assert model.results._serialize() == {"Forces": EMPTY, "Displacements": EMPTY, "Sections": EMPTY}
    for name in ("references", "materials", "nodes", "cross_sections", "lines", "domains", "node_supports",
                 "line_supports", "load_cases", "loads", "load_combinations", "sections", "results"):
        assert getattr(model, name) is getattr(model, name) is getattr(model, "_" + name)
        with pytest.raises(AttributeError):
            setattr(model, name, None)
    assert model._node_supports._lines is model.lines
    results = model.results
    assert (results._nodes, results._node_supports, results._lines, results._sections) == (
        model.nodes, model.node_supports, model.lines, model.sections)
    for call in (len, list):
        with pytest.raises(TypeError):
            call(model.results)


def test_serialising_leaves_the_model_unchanged():
    model = example_model()
    first = as_json(model._serialize())
    second = as_json(model._serialize())
    assert first == second == EXAMPLE_JOB["Model"]
    assert model._calculations._serialize() == EMPTY
    model._calculations.create_linear_analysis()  # an analysis the model asks for itself stays with it
    assert as_json(model._serialize()["Calculation"])["Functions"] == [["LinearAnalysis", {"UserInteraction": 1}]] * 2


def test_models_are_independent_and_see_later_objects():
    one, other = Model(), Model()
    node = one.nodes.create(0, 0, 0)
    assert other.nodes.create(1, 1, 1).id == 1 and node not in other.nodes and len(other.nodes) == 1
    line = one.lines.create(node, one.nodes.create(1, 0, 0))
    material = one.materials.add_from_catalog("x", Material.DesignCode.OTHER)
    line.define_as_beam(material, one.cross_sections.create_circular(1))
    assert one.node_supports.create_relative_to_member(node).id == 1
    with pytest.raises(ModelError):
        other.node_supports.create_relative_to_member(node)


def test_a_model_in_a_cycle_is_collected():
    model = example_model()
    model.nodes[0].model = model  # a cycle through an app attribute
    analysis = ZembraAnalysis(model)
    analysis.itself = analysis
    watched = [weakref.ref(model), weakref.ref(model.lines[0]), weakref.ref(analysis)]
    del model, analysis
    gc.collect()
    assert all(ref() is None for ref in watched)


# ---------------------------------------------------------------- load cases, combinations and loads

def test_load_cases():
    model = Model()
    dead = model.load_cases.create("Dead")
    assert (dead.id, dead.name) == (1, "Dead") and model.load_cases.create().name == "2"
    assert functions(model.load_cases) == [("Add", {"Name": "Dead", "LoadCaseType": 0}),
                                           ("Add", {"Name": "2", "LoadCaseType": 0})]
    with pytest.raises(TypeError, match="Argument 'name' has incorrect type"):
        model.load_cases.create(5)
    assert model.load_cases[0] is dead and [c.id for c in model.load_cases] == [1, 2]


def test_load_combinations():
    model = Model()
    first, second = model.load_cases.create(), model.load_cases.create()
    uls = model.load_combinations.create(LoadCombination.Type.ULS, {first: 1.35, second: 1.5})
    model.load_combinations.create(LoadCombination.Type.SLS_CHAR, {second: 1, first: 0}, name="1x")
    model.load_combinations.create(combination_type=LoadCombination.Type.SLS_1, load_case_factors={})
    assert (uls.id, uls.name) == (1, "1")
    assert functions(model.load_combinations) == [
        ("Add", {"Name": "1", "CombinationType": 4, "Factors": [1.35, 1.5], "LoadCaseIds": [1, 2]}),
        ("Add", {"Name": "1x", "CombinationType": 1, "Factors": [1, 0], "LoadCaseIds": [2, 1]}),
        ("Add", {"Name": "3", "CombinationType": 1, "Factors": [], "LoadCaseIds": []})]
    for call, error in [(lambda: model.load_combinations.create(LoadCombination.Type.ULS, {}, "x"), TypeError),
                        (lambda: model.load_combinations.create(LoadCombination.Type.ULS, [first]), AttributeError),
                        (lambda: model.load_combinations.create(4, {}), AttributeError),
                        (lambda: model.load_combinations.create(LoadCombination.Type.ULS, {1: 1.0}), AttributeError)]:
        with pytest.raises(error):
            call()
    assert len(model.load_combinations) == 3 and len(functions(model.load_combinations)) == 3


@pytest.fixture
def loaded():
    model = example_model()
    material = model.materials[0]
    corners = [model.nodes.create(x, y, 1) for x, y in ((0, 0), (1, 0), (1, 1))]
    edges = [model.lines.create(corners[i], corners[(i + 1) % 3]) for i in range(3)]
    model.domain = model.domains.create(edges, surface_type=Domain.SurfaceType.SHELL, thickness=0.2,
                                        material=material)
    model.case = model.load_cases.create("Live")
    return model


def test_loads(loaded):
    model, case, domain, beam = loaded, loaded.case, loaded.domain, loaded.lines._members[1]
    loads = [model.loads.create_domain_self_weight(case, domain), model.loads.create_beam_self_weight(case, beam),
             model.loads.create_domain_constant(case, domain, (1, 2, 3)),
             model.loads.create_domain_constant(case, domain, [1.5, 0, -2, 9],
                                                distribution_type=Load.SurfaceDistributionType.PROJECTED,
                                                system=Load.System.REFERENCE),
             model.loads.create_domain_linear(case, domain, (10, 20, 30), component=Load.Axis.Z, point_1=(1, 2, 3),
                                              point_2=(4, 5, 6), point_3=(7, 8, 9)),
             model.loads.create_domain_linear(case, domain, (1, 1, 1), component=Load.Axis.X, point_1=(0, 0, 0),
                                              point_2=(0, 0, 0), point_3=(0, 0, 0),
                                              distribution_type=Load.DistributionType.PROJECTED, load_on_hole=True)]
    assert [load.id for load in loads] == [2, 3, 4, 5, 6, 7]
    recorded = functions(model.loads)[1:]
    assert recorded[0] == ("AddDomainSelfWeight", {"DomainId": 1, "LoadCaseId": 2})
    assert recorded[1] == ("AddBeamSelfWeight", {"LineId": 1, "LoadCaseId": 2})
    assert recorded[2] == ("AddDomainConstant", {"Data": {"LoadCaseId": 2, "DomainId": 1, "qx": 1, "qy": 2, "qz": 3,
                                                          "DistributionType": 0, "SystemGLR": 0}})
    assert [recorded[3][1]["Data"][k] for k in ("qx", "qz", "DistributionType", "SystemGLR")] == [1.5, -2, 1, 2]
    assert recorded[4] == ("AddDomainLinear", {"Data": {
        "LoadCaseId": 2, "DomainId": 1, "DistributionType": 0, "LoadDistributionType": 1, "Component": 2, "P1": 10,
        "P2": 20, "P3": 30, "x1": 1, "y1": 2, "z1": 3, "x2": 4, "y2": 5, "z2": 6, "x3": 7, "y3": 8, "z3": 9,
        "WindowLoad": 1}})
    assert [recorded[5][1]["Data"][k] for k in ("DistributionType", "Component", "WindowLoad")] == [2, 0, 0]


@pytest.mark.parametrize("call, error", [
    (lambda m: m.loads.create_domain_linear(m.case, m.domain, (1, 1, 1), component=Load.Axis.XX, point_1=None,
                                            point_2=None, point_3=None), ModelError),
    (lambda m: m.loads.create_domain_linear(m.case, m.domain, (1, 1, 1), Load.Axis.X), TypeError),
    (lambda m: m.loads.create_domain_linear(m.case, m.domain, (1, 1, 1), component=Load.Axis.X, point_1=(0, 0, 0),
                                            point_2=(0, 0, 0)), TypeError),
    (lambda m: m.loads.create_domain_linear(m.case, m.domain, (1, 1, 1), component=Load.Axis.Y, point_1=(0, 0, 0),
                                            point_2=(0, 0), point_3=(0, 0, 0)), IndexError),
    (lambda m: m.loads.create_domain_constant(m.case, m.domain, (1, 1)), IndexError),
    (lambda m: m.loads.create_domain_constant(m.case, m.domain, (1, 1, 1), Load.System.LOCAL), TypeError),
    (lambda m: m.loads.create_beam_self_weight(m.case, None), AttributeError),
])
def test_load_refusals_record_nothing(loaded, call, error):
    with pytest.raises(error) as raised:
        call(loaded)
    if error is ModelError:
        assert str(raised.value) == "'component' must be one of (X, Y, Z)"
    assert len(loaded.loads) == 1 and len(functions(loaded.loads)) == 1


# ---------------------------------------------------------------- sections and result requests

def test_sections():
    model = Model()
    section = model.sections.create((0, 0, 0), [5, 0, 0], (0, 1, 0))
    assert (section.id, section.name, section._interface) == (1, "1", model.sections)
    assert functions(model.sections) == [("Add", {"Section": {
        "SectionType": 1, "Name": "1", "Visible": 0, "P": ZERO, "N": {"x": 0.0, "y": 1.0, "z": 0.0},
        "SegmentEndP": {"x": 5.0, "y": 0.0, "z": 0.0}, "InAllResultBlocks": 1,
        "ResultBlock": {"AnalysisType": 0, "CombinationType": 0, "EnvelopeUID": 0, "LoadCaseId": 1,
                        "LoadCombinationId": 1, "LoadLevel": 1, "MinMaxType": 2, "ResultType": 1},
        "ForAllResultComponents": 1, "ResultComponent": 0, "DisplayMode": 0, "L": 0, "R": 0, "DiagOnBothSide": 0,
        "DiagInPlane": 0}})]
    for call in (lambda: model.sections.create((0, 0), (1, 0, 0), (0, 1, 0)),
                 lambda: model.sections.create((0, 0, 0), (1, 0, 0), (0, 1, 0), "named")):
        with pytest.raises((IndexError, TypeError)):
            call()
    assert model.sections.create((0, 0, 0), (1, 0, 0), (0, 1, 0)).id == 2
    assert model.sections[0] is section
    assert "SegmentEndP" not in json.dumps(model._serialize())  # sections travel with the result requests


def test_node_support_and_line_requests(loaded):
    model = loaded
    results = model.results
    support = model.node_supports[0]
    results.nodal_displacements()
    results.nodal_displacements([], by_load_case=False)
    results.nodal_displacements(model.nodes[1:3], by_load_case=0)
    results.nodal_support_forces()
    results.line_forces(by_load_case=[])
    results.nodal_support_forces([support], by_load_case=False)
    results.line_forces([model.lines._members[1]])
    displacements = results._serialize()["Displacements"]["Functions"]
    assert displacements[0] == ("NodalDisplacementByLoadCaseId", {"NodeId": 2})  # from the example
    assert [p["NodeId"] for _, p in displacements[1:]] == [1, 2, 3, 4, 5, 2, 3]
    assert {name for name, _ in displacements[6:]} == {"NodalDisplacementByLoadCombinationId"}
    assert results._serialize()["Forces"]["Functions"] == [
        ("NodalSupportForceByLoadCaseId", {"NodalSupportId": 1}), ("LineForcesByLoadCombinationId", {"LineId": 1}),
        ("NodalSupportForceByLoadCombinationId", {"NodalSupportId": 1}), ("LineForcesByLoadCaseId", {"LineId": 1})]
    model.nodes.create(9, 9, 9)  # a request for all nodes covers those of its time only
    assert len(results._serialize()["Displacements"]["Functions"]) == 8
    with pytest.raises(AttributeError):
        results.nodal_displacements([model.nodes[0], None, model.nodes[1]])
    assert [p["NodeId"] for _, p in results._serialize()["Displacements"]["Functions"][8:]] == [1]
    with pytest.raises(TypeError):
        results.line_forces(5)


def test_section_requests():
    model = Model()
    sections = [model.sections.create((i, 0, 0), (i + 1, 0, 0), (0, 1, 0)) for i in range(3)]
    case = model.load_cases.create()
    c1 = model.load_combinations.create(LoadCombination.Type.ULS, {case: 1})
    c2 = model.load_combinations.create(LoadCombination.Type.SLS_1, {case: 1})
    model.results.section_surface_forces(None, [c1, c2])
    model.results.section_surface_stresses(sections[1:2], [c2], chain_index=3)
    model.results.section_surface_stresses(sections, [])
    fourth = model.sections.create((0, 0, 1), (1, 0, 1), (0, 1, 0))
    recorded = model.results._serialize()["Sections"]["Functions"]
    assert [name for name, _ in recorded[:3]] == ["Add"] * 3 and recorded[-1][1]["Section"]["Name"] == "4"
    requests = recorded[3:-1]
    assert [(p["LoadCombinationId"], p["Index"]) for _, p in requests] == [(1, 1), (1, 2), (1, 3), (2, 1), (2, 2),
                                                                          (2, 3), (2, 2)]
    assert requests[0] == ("GetSegmentChainSurfaceForcesByLoadCombinationId", {
        "Index": 1, "ChainIndex": 1, "LoadCombinationId": 1, "LoadLevelOrModeShapeOrTimeStep": 1, "AnalysisType": 0})
    assert requests[-1][0] == "GetSegmentChainSurfaceStressesByLoadCombinationId" and requests[-1][1]["ChainIndex"] == 3
    assert fourth.id == 4 and model.sections._serialize()["Functions"] is recorded
    with pytest.raises(TypeError):
        model.results.section_surface_forces()


# ---------------------------------------------------------------- the analysis job

def test_the_documented_example_on_the_worker(worker):
    worker.result = {"Forces": {"f": 1}, "ModelFile": worker.body(b"model"), "Displacements": {"d": [1, 2]},
                     "ResultFile": worker.body(b"result"), "Sections": {}, "Extra": 5}
    model = example_model()
    analysis = ZembraAnalysis(model)
    analysis.execute(timeout=10)
    document = worker.documents[0]
    assert (document["queue_name"], document["version"]) == ("zembra", 1)
    assert list(document["job"]) == ["Model", "Results", "command"]
    assert document["job"] == EXAMPLE_JOB
    assert analysis.get_results() == {"Forces": {"f": 1}, "Displacements": {"d": [1, 2]}, "Sections": {}, "Extra": 5}
    assert list(analysis.get_results()) == ["Forces", "Displacements", "Sections", "Extra"]
    result_file = analysis.get_result_file()
    assert type(result_file) is io.BytesIO and result_file.getvalue() == b"result"
    with pytest.raises(ValueError) as raised:
        analysis.get_model_file()
    assert str(raised.value) == "The model is not available when return_model = False"
    analysis.execute(timeout=10)  # running again asks for one analysis again
    assert worker.documents[1]["job"] == EXAMPLE_JOB


@pytest.mark.parametrize("flags, command", [
    ({}, "Run"), ({"return_model": True}, "RunReturnModel"), ({"return_results": False, "return_model": True},
                                                              "CreateModel"),
    ({"return_results": 0, "return_model": [1]}, "CreateModel"), ({"return_results": [], "return_model": 1}, "CreateModel"),
])
def test_commands(flags, command):
    assert ZembraAnalysis(Model(), **flags)._generate_job_content().members["command"] == command


def test_both_flags_false_refuse_the_job_before_reading_the_model():
    model = Model()
    analysis = ZembraAnalysis(model, return_results=False, return_model=0)
    with pytest.raises(ValueError) as raised:
        analysis._generate_job_content()
    assert str(raised.value) == "At least one of 'return_results' or 'return_model' should be True."
    ZembraAnalysis(None, return_results=False)  # nothing is checked at construction
    with pytest.raises(TypeError):
        ZembraAnalysis(model, True)


def test_results_request_and_report_template():
    model = example_model()
    case = model.load_cases[0]
    model.load_combinations.create(LoadCombination.Type.ULS, {case: 1.35})
    model.load_combinations.create(LoadCombination.Type.SLS_1, {case: 1.0})
    stream = io.BytesIO(b"template bytes")
    stream.seek(5)
    analysis = ZembraAnalysis(model, report_template=stream)
    model.load_cases.create()  # the job is written from the model as it is when executed
    members = analysis._generate_job_content().members
    assert list(members) == ["Model", "Results", "command", "report_template"]
    assert members["report_template"] == base64.b64encode(b"template bytes").decode()
    assert list(members["Results"]) == ["LoadCombinations", "LoadCases", "Forces", "Displacements", "Sections"]
    assert members["Results"]["LoadCombinations"] == [1, 2] and members["Results"]["LoadCases"] == [1, 2]
    empty = ZembraAnalysis(Model(), report_template=io.BytesIO())._generate_job_content().members
    assert empty["report_template"] == "" and empty["Results"]["LoadCases"] == []
    stored = ZembraAnalysis(Model(), report_template=File.from_data(b"\x00\xff"))._generate_job_content().members
    assert stored["report_template"] == "AP8="
    with pytest.raises(AttributeError):
        ZembraAnalysis(Model(), report_template=b"raw")._generate_job_content()


class _Reply(ZembraAnalysis):
    """An analysis whose worker reply is given."""

    def __init__(self, content, **flags):
        super().__init__(Model(), **flags)
        self.content = content

    def _get_result_content(self):
        return self.content


def test_file_getters():
    both = _Reply({"ModelFile": base64.b64encode(b"m").decode(), "ResultFile": None}, return_model=True)
    model_file = both.get_model_file()
    assert type(model_file) is io.BytesIO and model_file.getvalue() == b"m"
    as_file = both.get_model_file(as_file=True)
    assert isinstance(as_file, File) and as_file.getvalue_binary() == b"m"
    assert both.get_result_file() is None and both.get_result_file(as_file=True) is None
    only_model = _Reply({}, return_results=False, return_model=True)
    with pytest.raises(ValueError) as raised:
        only_model.get_result_file()
    assert str(raised.value) == "The result file is not available when return_results = False"
    with pytest.raises(KeyError, match="ModelFile"):
        only_model.get_model_file()
    with pytest.raises(TypeError):
        both.get_model_file(True)
    assert _Reply({"ResultFile": "", "Forces": 1}).get_results() == {"Forces": 1}


# ---------------------------------------------------------------- what app code can replace

def test_a_rebound_model_error_is_looked_up_when_raised(loaded, monkeypatch):
    assert_raised_as_rebound(monkeypatch, zembra, "ModelError", lambda: loaded.load_cases.create("Live"),
                             "Load case with name 'Live' already exists")
    assert_raised_as_rebound(monkeypatch, zembra, "ModelError",
                             lambda: loaded.domain.generate_mesh(Domain.MeshGeometry.QUAD, 1, quad_mesh_quality=0),
                             "'quad_mesh_quality' must be in range 1-6")


class Sized(list):
    """A list that reports the largest length there is."""

    def __len__(self):
        return sys.maxsize


def test_ids_follow_any_length_an_interface_reports():
    model = Model()
    model.nodes._objects = Sized()
    assert model.nodes.create(0, 0, 0).id == sys.maxsize + 1


def test_requested_results_are_merged_as_dict_update_merges():
    class Requests:
        def __init__(self, value):
            self.value = value

        def _serialize(self):
            return self.value

    model = Model()
    model._results = Requests([("Forces", 1), ("Extra", 2)])
    assert ZembraAnalysis(model)._generate_job_content().members["Results"] == {
        "LoadCombinations": [], "LoadCases": [], "Forces": 1, "Extra": 2}
    for value, error, text in [(None, TypeError, "'NoneType' object is not iterable"),
                               ([1], TypeError, "cannot convert dictionary update sequence element #0 to a sequence")]:
        model._results = Requests(value)
        with pytest.raises(error) as raised:
            ZembraAnalysis(model)._generate_job_content()
        assert str(raised.value) == text


def test_a_collection_during_a_first_creation_can_let_another_thread_create():
    # The first line ever made builds the zero points; a collection that starts there runs app code
    # (here a gc callback) that waits for another thread making a line too.
    output = run_python("""
        import gc, threading
        from brivet.external.zembra import Model
        first, second = Model(), Model()
        a, b = first.nodes.create(0, 0, 0), first.nodes.create(1, 0, 0)
        c, d = second.nodes.create(0, 0, 0), second.nodes.create(1, 0, 0)
        create_first, create_second = first.lines.create, second.lines.create
        armed = []

        def on_collect(phase, info):
            if phase == "start" and armed:
                armed.clear()
                worker = threading.Thread(target=create_second, args=(c, d))
                worker.start()
                worker.join()

        gc.callbacks.append(on_collect)
        gc.collect()
        held = [{} for _ in range(200)]  # no dict is left for reuse: the next one starts a collection
        count = gc.get_count()[0]
        armed.append(True)
        gc.set_threshold(count)
        create_first(a, b)
        gc.set_threshold(700)
        print(len(first.lines), len(second.lines), armed)
    """, timeout=60)
    assert output.split() == ["1", "1", "[]"]
