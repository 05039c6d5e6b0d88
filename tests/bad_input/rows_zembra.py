import io

from brivet.external.zembra import (CircleArc, Domain, Load, LoadCombination, Material, Member, Model, Node, Object,
                                    ZembraAnalysis, _InstructionList, _Point3D, _ReferenceData, _ReferenceVector)
from worker_support import replaced


def _model():
    """A model with a beam, a domain, a load case and a combination to refer to."""
    model = Model()
    material = model.materials.add_from_catalog("C30/37", Material.DesignCode.EURO_CODE)
    section = model.cross_sections.create_circular(0.3)
    nodes = [model.nodes.create(x, y, 0) for x, y in ((0, 0), (1, 0), (1, 1))]
    lines = [model.lines.create(nodes[i], nodes[(i + 1) % 3]) for i in range(3)]
    model.beam = lines[0].define_as_beam(material, section)
    model.domain = model.domains.create(lines, surface_type=Domain.SurfaceType.PLATE, thickness=0.2,
                                        material=material)
    model.case = model.load_cases.create()
    model.combination = model.load_combinations.create(LoadCombination.Type.ULS, {model.case: 1.0})
    model.vector = model.references.create_vector((0, 0, 0), (0, 0, 1))
    model.section = model.sections.create((0, 0, 0), (1, 0, 0), (0, 1, 0))
    return model


def _linear(v, slot):
    m = _model()
    arguments = dict(component=Load.Axis.Z, point_1=(0, 0, 0), point_2=(1, 0, 0), point_3=(0, 1, 0))
    arguments[slot] = v
    m.loads.create_domain_linear(m.case, m.domain, (1, 2, 3), **arguments)


def _concrete(v, slot):
    arguments = dict(e_x=1, nu_x=0.2, rho=1, f_ck=1, gamma_c=1, alpha_cc=1)
    arguments[slot] = v
    Model().materials.create_concrete_eurocode(**arguments)


def _serialised(value):
    """An object whose _serialize (and serialize) hook returns `value`."""
    class Hook:
        def _serialize(self):
            return value

        serialize = _serialize
    return Hook()


class _Vector(_ReferenceVector):
    def __init__(self, value):
        super().__init__(9, (0, 0, 0), (0, 0, 1))
        self.value = value

    def _serialize(self):
        return self.value


def _job(model=None, **flags):
    return ZembraAnalysis(model if model is not None else _model(), **flags)._generate_job_content()


class _Reply(ZembraAnalysis):
    def __init__(self, content):
        super().__init__(Model(), return_model=True)
        self.content = content

    def _get_result_content(self):
        return self.content


ROWS = [
    ("_Point3D(x)", lambda v: _Point3D(v, 0, 0).serialize()),
    ("_Point3D.from_tuple(xyz)", lambda v: _Point3D.from_tuple(v)),
    ("CircleArc(center)", lambda v: CircleArc(v, (0, 0, 1), 1)._serialize()),
    ("CircleArc(alpha)", lambda v: CircleArc((0, 0, 0), (0, 0, 1), v)._serialize()),
    ("_InstructionList.add_function(name)", lambda v: _InstructionList().add_function(v, {})),
    ("_InstructionList.add_function(parameters)", lambda v: _InstructionList().add_function("A", v)),
    ("_InstructionList.add_property(value)", lambda v: _InstructionList().add_property("A", v)),
    ("Object(id_)", lambda v: Object(v).id),
    ("Node(x)", lambda v: Node(1, v, 0, 0).x),
    ("Member(line)", lambda v: Member(v, Member._Type.BEAM)),
    ("_ReferenceVector._serialize(point_1)", lambda v: _ReferenceVector(1, v, (0, 0, 0))._serialize()),
    ("_ReferenceData(point)", lambda v: _ReferenceData(point=v).serialize()),
    ("ReferenceInterface.create_point(x)", lambda v: Model().references.create_point(v, 0, 0)),
    ("ReferenceInterface.create_plane(point_3)",
     lambda v: Model().references.create_plane((0, 0, 0), (1, 0, 0), v)),
    ("ReferenceInterface.create_angle(angle)", lambda v: Model().references.create_angle(v)),
    ("ReferenceInterface.create_axis(point_1)", lambda v: Model().references.create_axis(v, (0, 0, 1))),
    ("ReferenceInterface._add_reference(reference)", lambda v: Model().references._add_reference(v)),
    ("MaterialInterface.create_concrete_eurocode(e_x)", lambda v: _concrete(v, "e_x")),
    ("MaterialInterface.create_concrete_eurocode(e_y)", lambda v: _concrete(v, "e_y")),
    ("MaterialInterface.create_concrete_eurocode(name)", lambda v: _concrete(v, "name")),
    ("MaterialInterface.add_from_catalog(name)",
     lambda v: Model().materials.add_from_catalog(v, Material.DesignCode.OTHER)),
    ("MaterialInterface.add_from_catalog(national_design_code)",
     lambda v: Model().materials.add_from_catalog("x", v)),
    ("NodeInterface.create(z)", lambda v: Model().nodes.create(0, 0, v)),
    ("CrossSectionInterface.create_rectangular(height)", lambda v: Model().cross_sections.create_rectangular(1, v)),
    ("CrossSectionInterface.create_rectangular(process)",
     lambda v: Model().cross_sections.create_rectangular(1, 1, process=v)),
    ("CrossSectionInterface.create_circular(name)", lambda v: Model().cross_sections.create_circular(1, name=v)),
    ("interface[i]", lambda v: _model().nodes[v]),
    ("interface contains o", lambda v: v in _model().lines),
    ("LineInterface.create(start_node)", lambda v: (lambda m: m.lines.create(v, m.nodes[0]))(_model())),
    ("LineInterface.create(circle_arc)", lambda v: (lambda m: m.lines.create(m.nodes[0], m.nodes[1], v))(_model())),
    ("LineInterface.define_as_beam(material)",
     lambda v: (lambda m: m.lines[1].define_as_beam(v, m.cross_sections[0]))(_model())),
    ("LineInterface.define_as_beam(css_end)",
     lambda v: (lambda m: m.lines[1].define_as_beam(m.materials[0], m.cross_sections[0], v))(_model())),
    ("LineInterface.define_as_beam(local_z_reference)",
     lambda v: (lambda m: m.lines[1].define_as_beam(m.materials[0], m.cross_sections[0],
                                                    local_z_reference=v))(_model())),
    ("LineInterface.split_by_number(n)", lambda v: _model().lines[0].split_by_number(v)),
    ("LineInterface._set_reference(line)", lambda v: (lambda m: m.lines._set_reference(v, m.vector))(_model())),
    ("DomainInterface.create(lines)",
     lambda v: (lambda m: m.domains.create(v, surface_type=Domain.SurfaceType.PLATE, thickness=1,
                                           material=m.materials[0]))(_model())),
    ("DomainInterface.create(thickness)",
     lambda v: (lambda m: m.domains.create([], surface_type=Domain.SurfaceType.PLATE, thickness=v,
                                           material=m.materials[0]))(_model())),
    ("DomainInterface.generate_mesh_on_domains(domains)",
     lambda v: _model().domains.generate_mesh_on_domains(v, Domain.MeshGeometry.QUAD, 1)),
    ("Domain.generate_mesh(quad_mesh_quality)",
     lambda v: _model().domain.generate_mesh(Domain.MeshGeometry.QUAD, 1, quad_mesh_quality=v)),
    ("Domain.generate_mesh(fit_to_point_loads)",
     lambda v: _model().domain.generate_mesh(Domain.MeshGeometry.QUAD, 1, fit_to_point_loads=v)),
    ("Domain.set_eccentricity(eccentricity_type)", lambda v: _model().domain.set_eccentricity(v, ecc_1=1)),
    ("Domain.set_eccentricity(p1)",
     lambda v: _model().domain.set_eccentricity(Domain.EccentricityType.ONE_WAY, ecc_1=1, ecc_2=1, p1=v,
                                                p2=(0, 0, 0))),
    ("NodeSupportInterface.create_relative_to_member(node)",
     lambda v: _model().node_supports.create_relative_to_member(v)),
    ("NodeSupportInterface.create_relative_to_member(stiffness_x)",
     lambda v: (lambda m: m.node_supports.create_relative_to_member(m.nodes[0], stiffness_x=v))(_model())),
    ("NodeSupportInterface.create_relative_to_member(non_linearity_zz)",
     lambda v: (lambda m: m.node_supports.create_relative_to_member(m.nodes[0], non_linearity_zz=v))(_model())),
    ("LineSupportInterface.create_on_member(member)", lambda v: _model().line_supports.create_on_member(v, 1, 1, 1)),
    ("LineSupportInterface.create_on_member(k_y)",
     lambda v: (lambda m: m.line_supports.create_on_member(m.beam, 1, v, 1))(_model())),
    ("LoadCaseInterface.create(name)", lambda v: _model().load_cases.create(v)),
    ("LoadInterface.create_beam_self_weight(load_case)",
     lambda v: (lambda m: m.loads.create_beam_self_weight(v, m.beam))(_model())),
    ("LoadInterface.create_domain_constant(load)",
     lambda v: (lambda m: m.loads.create_domain_constant(m.case, m.domain, v))(_model())),
    ("LoadInterface.create_domain_constant(system)",
     lambda v: (lambda m: m.loads.create_domain_constant(m.case, m.domain, (1, 2, 3), system=v))(_model())),
    ("LoadInterface.create_domain_linear(component)", lambda v: _linear(v, "component")),
    ("LoadInterface.create_domain_linear(load)",
     lambda v: (lambda m: m.loads.create_domain_linear(m.case, m.domain, v, component=Load.Axis.Z, point_1=(0, 0, 0),
                                                       point_2=(1, 0, 0), point_3=(0, 1, 0)))(_model())),
    ("LoadInterface.create_domain_linear(point_2)", lambda v: _linear(v, "point_2")),
    ("LoadInterface.create_domain_linear(load_on_hole)", lambda v: _linear(v, "load_on_hole")),
    ("LoadCombinationInterface.create(combination_type)", lambda v: _model().load_combinations.create(v, {})),
    ("LoadCombinationInterface.create(load_case_factors)",
     lambda v: _model().load_combinations.create(LoadCombination.Type.ULS, v)),
    ("LoadCombinationInterface.create(name)",
     lambda v: _model().load_combinations.create(LoadCombination.Type.ULS, {}, name=v)),
    ("SectionInterface.create(normal_vector)", lambda v: _model().sections.create((0, 0, 0), (1, 0, 0), v)),
    ("ResultInterface.nodal_displacements(nodes)", lambda v: _model().results.nodal_displacements(v)),
    ("ResultInterface.nodal_support_forces(by_load_case)",
     lambda v: _model().results.nodal_support_forces(by_load_case=v)),
    ("ResultInterface.line_forces(members)", lambda v: _model().results.line_forces(v)),
    ("ResultInterface.section_surface_forces(sections)",
     lambda v: (lambda m: m.results.section_surface_forces(v, [m.combination]))(_model())),
    ("ResultInterface.section_surface_stresses(cases)", lambda v: _model().results.section_surface_stresses(None, v)),
    ("ResultInterface.section_surface_forces(chain_index)",
     lambda v: (lambda m: m.results.section_surface_forces(None, [m.combination], v)._serialize())(_model())),
    ("ZembraAnalysis(model)", lambda v: _job(v)),
    ("ZembraAnalysis(return_results)", lambda v: _job(return_results=v, return_model=False)),
    ("ZembraAnalysis(report_template)", lambda v: _job(report_template=v)),
    ("ZembraAnalysis.get_model_file(as_file)",
     lambda v: _Reply({"ModelFile": "bQ=="}).get_model_file(as_file=v)),
    ("ZembraAnalysis result content", lambda v: _Reply(v).get_results()),
    ("ZembraAnalysis result model file", lambda v: _Reply({"ModelFile": v}).get_model_file()),
    ("ZembraAnalysis report template stream", lambda v: _job(report_template=io.BytesIO(v))),
    ("Model._materials", lambda v: (lambda m: replaced(m, "_materials", v, m._serialize))(Model())),
    ("Model._calculations", lambda v: (lambda m: replaced(m, "_calculations", v, m._serialize))(Model())),
    ("Model._calculations._serialize returns",
     lambda v: (lambda m: replaced(m, "_calculations", _serialised(v), m._serialize))(Model())),
    ("Model._results", lambda v: (lambda m: replaced(m, "_results", v, lambda: _job(m)))(Model())),
    ("Model._results._serialize returns",
     lambda v: (lambda m: replaced(m, "_results", _serialised(v), lambda: _job(m)))(Model())),
    ("Model.load_combinations", lambda v: (lambda m: replaced(m, "_load_combinations", v, lambda: _job(m)))(Model())),
    ("interface._objects", lambda v: (lambda m: replaced(m.nodes, "_objects", v, lambda: m.nodes.create(0, 0, 0)))(
        Model())),
    ("named interface._objects",
     lambda v: (lambda m: replaced(m.load_cases, "_objects", v, lambda: m.load_cases.create("a")))(Model())),
    ("interface._instructions",
     lambda v: (lambda m: replaced(m.nodes, "_instructions", v, lambda: (m.nodes.create(0, 0, 0), m._serialize())))(
         Model())),
    ("interface._instructions hooks",
     lambda v: (lambda m: replaced(m.nodes, "_instructions", _serialised(v), m._serialize))(Model())),
    ("_InstructionList._functions", lambda v: (lambda m: replaced(m.nodes._instructions, "_functions", v, lambda: (
        m.nodes.create(0, 0, 0), m._serialize())))(Model())),
    ("LineInterface._members",
     lambda v: (lambda m: replaced(m.lines, "_members", v, lambda: (
         m.results.line_forces(), m.node_supports.create_relative_to_member(m.nodes[0]))))(_model())),
    ("Member._line", lambda v: (lambda m: replaced(m.beam, "_line", v, lambda: (
        m.node_supports.create_relative_to_member(m.nodes[0]))))(_model())),
    ("ResultInterface._sections", lambda v: (lambda m: replaced(m.results, "_sections", v, lambda: (
        m.results.section_surface_forces(None, [m.combination]), m.results._serialize())))(_model())),
    ("Reference._serialize returns", lambda v: Model().references._add_reference(_Vector(v))),
    ("CircleArc._serialize returns",
     lambda v: (lambda m: m.lines.create(m.nodes[0], m.nodes[1], _serialised(v)))(_model())),
    ("Object.id", lambda v: (lambda m: replaced(m.case, "_id", v, lambda: (
        m.loads.create_beam_self_weight(m.case, m.beam), _job(m))))(_model())),
]
