import io

import brivet.external.zembra as zembra
from brivet.external.zembra import Domain, Load, LoadCombination, Material, Model, ZembraAnalysis
from worker_support import outcome

MODULES = [zembra]


def _build():
    """A model that uses every interface once or twice."""
    model = Model()
    material = model.materials.add_from_catalog("C30/37", Material.DesignCode.EURO_CODE)
    concrete = model.materials.create_concrete_eurocode(e_x=3e7, nu_x=0.2, rho=2500, f_ck=30e3, gamma_c=1.5,
                                                        alpha_cc=1.0, name="C")
    section = model.cross_sections.create_rectangular(0.3, 0.5, name="R")
    nodes = [model.nodes.create(x, y, 0) for x, y in ((0, 0), (1, 0), (1, 1))]
    lines = [model.lines.create(nodes[i], nodes[(i + 1) % 3]) for i in range(3)]
    vector = model.references.create_vector((0, 0, 0), (0, 0, 1))
    beam = lines[0].define_as_beam(material, section, local_z_reference=vector)
    model.references.create_point(1, 2, 3)
    domain = model.domains.create(lines, surface_type=Domain.SurfaceType.PLATE, thickness=0.2, material=concrete)
    domain.generate_mesh(Domain.MeshGeometry.QUAD, 0.5)
    domain.set_eccentricity(Domain.EccentricityType.CONSTANT, ecc_1=0.1)
    model.node_supports.create_relative_to_member(nodes[0], stiffness_x=1e10)
    model.line_supports.create_on_member(beam, 1, 2, 3)
    case = model.load_cases.create("dead")
    model.loads.create_beam_self_weight(case, beam)
    model.loads.create_domain_constant(case, domain, (0, 0, -1))
    model.loads.create_domain_linear(case, domain, (1, 2, 3), component=Load.Axis.Z, point_1=(0, 0, 0),
                                     point_2=(1, 0, 0), point_3=(0, 1, 0))
    combination = model.load_combinations.create(LoadCombination.Type.ULS, {case: 1.35})
    model.sections.create((0, 0, 0), (1, 0, 0), (0, 0, 1), name="cut")
    model.results.nodal_displacements()
    model.results.line_forces()
    model.results.section_surface_forces(None, [combination])
    return model


def _job(model):
    content = ZembraAnalysis(model, return_model=True, report_template=io.BytesIO(b"report"))._generate_job_content()
    return content.members


def _refusals(model):
    domain = model.domains[0]
    return (outcome(model.load_cases.create, "dead"), outcome(model.cross_sections.create_circular, 1, name="R"),
            outcome(domain.generate_mesh, Domain.MeshGeometry.QUAD, 1, quad_mesh_quality=9),
            outcome(domain.set_eccentricity, Domain.EccentricityType.TWO_WAY, ecc_1=1),
            outcome(model.node_supports.create_relative_to_member, model.nodes[2]),
            outcome(model.lines._set_reference, model.lines[0], model.references[1]))


OPERATIONS = [
    ("model building and serialisation", lambda: None, lambda _: _build()._serialize()),
    ("model serialisation", _build, lambda model: model._serialize()),
    ("job content", _build, _job),
    ("refusals", _build, _refusals),
]
