import io
import xml.etree.ElementTree as ET

import ferrolo_results as rx
from brivet.external.ferrolo.ferrolo import (FerroloAnalysis, GeneralShape, Member, Model, OpenModel,
                                             OutputFileParser, RcsOutputFileParser, RectSection)
from brivet.external.ferrolo.objects import (ConcreteMaterial, CrossSectionType, MemberType, ReinforcementMaterial,
                                             TwoWaySlabType)
from worker_support import replaced

C30 = ConcreteMaterial.C30_37
B500 = ReinforcementMaterial.B_500B
_DOCUMENT = rx.document(rx.section(1, rx.full_extreme()))
_SECTION = ET.fromstring(rx.section(1, rx.full_extreme()))


def _model():
    model = Model()
    return model, model.create_concrete_material(C30), model.create_reinforcement_material(B500)


def _beam():
    model, concrete, steel = _model()
    return model.create_beam(RectSection(0.5, 1.0), concrete), steel


def _open(call):
    model = OpenModel()
    concrete = model.create_matconcrete_ec2(C30)
    return call(model, concrete)


class _Holder:
    def __init__(self, value):
        self.value = value

    def getvalue(self):
        return self.value


class _Reading(io.BytesIO):
    """A stream whose reads return the hostile value."""

    def __init__(self, value):
        super().__init__()
        self.value = value

    def read(self, size=-1):
        return self.value


class _WithResult(FerroloAnalysis):
    def __init__(self, result):
        super().__init__(io.BytesIO(), return_rcs_file=True)
        self.result = result

    def _get_result_content(self):
        return self.result


def _walk(parser):
    return [s.extremes() for s in parser.section_results()]


class _Parameters(RectSection):
    """A section prototype whose parameters are the value."""

    def __init__(self, value):
        super().__init__(1.0, 1.0)
        self.value = value

    @property
    def _parameters(self):
        return self.value


class _Failing(Model):
    """A model whose member data cannot be added, so that a member operation is undone."""

    def _add_member_data_ec2(self, *args, **kwargs):
        raise RuntimeError("member data")


class _Serialised:
    """An object in a model list whose _serialize hook returns the value."""

    def __init__(self, value):
        self.value = value

    def _serialize(self):
        return self.value


ROWS = [
    ("Model(project_data)", lambda v: Model(project_data=v)._serialize()),
    ("OpenModel(code_settings)", lambda v: OpenModel(code_settings=v)._serialize()),
    ("Model.create_concrete_material(base_material)", lambda v: Model().create_concrete_material(v)),
    ("Model.create_concrete_material(name)", lambda v: Model().create_concrete_material(C30, v)),
    ("Model.create_concrete_material(unit_mass)", lambda v: Model().create_concrete_material(C30, unit_mass=v)),
    ("Model.create_concrete_material(fck)", lambda v: Model().create_concrete_material(C30, fck=v)),
    ("Model.create_reinforcement_material(base_material)", lambda v: Model().create_reinforcement_material(v)),
    ("Model.create_reinforcement_material(fyk)", lambda v: Model().create_reinforcement_material(B500, fyk=v)),
    ("Model.create_reinforcement_material(ftk_by_fyk)",
     lambda v: Model().create_reinforcement_material(B500, ftk_by_fyk=v)),
    ("Model.create_reinforcement_material(epsuk)", lambda v: Model().create_reinforcement_material(B500, epsuk=v)),
    ("Model.create_reinforcement_material(e_modulus)",
     lambda v: Model().create_reinforcement_material(B500, e_modulus=v)),
    ("OpenModel.create_matconcrete_ec2(e_modulus)", lambda v: OpenModel().create_matconcrete_ec2(C30, e_modulus=v)),
    ("OpenModel.create_matconcrete_ec2(thermal_state)",
     lambda v: _open(lambda m, c: (m.create_matconcrete_ec2(C30, thermal_state=v), m._serialize()))),
    ("OpenModel.create_matreinforcement_ec2(ftk)", lambda v: OpenModel().create_matreinforcement_ec2(B500, ftk=v)),
    ("OpenModel.create_cross_section_parameter(cross_section_type)",
     lambda v: _open(lambda m, c: (m.create_cross_section_parameter(v, c), m._serialize()))),
    ("OpenModel.create_cross_section_parameter(material)",
     lambda v: OpenModel().create_cross_section_parameter(CrossSectionType.RECT, v)),
    ("OpenModel.create_cross_section_parameter(Width)",
     lambda v: _open(lambda m, c: (m.create_cross_section_parameter(CrossSectionType.RECT, c, Width=v),
                                   m._serialize()))),
    ("OpenModel.create_reinforced_cross_section(cross_section)",
     lambda v: OpenModel().create_reinforced_cross_section(v)),
    ("OpenModel.create_check_member1d(name)", lambda v: OpenModel().create_check_member1d(v)),
    ("OpenModel.add_check_section(check_member)", lambda v: OpenModel().add_check_section(v, None)),
    ("OpenModel.add_check_section(description)",
     lambda v: _open(lambda m, c: m.add_check_section(m.create_check_member1d(), m.create_check_member1d(), v))),
    ("OpenModel.add_member_data_ec2(member)",
     lambda v: OpenModel().add_member_data_ec2(v, MemberType.BEAM, TwoWaySlabType.SLAB)),
    ("OpenModel.add_member_data_ec2(relative_humidity)",
     lambda v: _open(lambda m, c: (m.add_member_data_ec2(m.create_check_member1d(), MemberType.BEAM,
                                                         TwoWaySlabType.SLAB, relative_humidity=v), m._serialize()))),
    ("RectSection(width)", lambda v: RectSection(v, 1.0)._parameters),
    ("GeneralShape(outline)", lambda v: GeneralShape(v)._parameters),
    ("GeneralShape(openings)",
     lambda v: (lambda m: (m[0].create_beam(GeneralShape([(0, 0), (1, 0), (0, 1)], openings=v), m[1]),
                           m[0]._serialize()))(_model())),
    ("Model.create_beam(cs)", lambda v: _model()[0].create_beam(v, _model()[1])),
    ("Model.create_beam(material)", lambda v: _model()[0].create_beam(RectSection(1, 1), v)),
    ("Model.create_beam(general outline)",
     lambda v: (lambda m: (m[0].create_beam(GeneralShape(v), m[1]), m[0]._serialize()))(_model())),
    ("Model.create_compression_member(name)",
     lambda v: (lambda m: m[0].create_compression_member(RectSection(1, 1), m[1], name=v))(_model())),
    ("Model.create_one_way_slab(coeff_kx)",
     lambda v: (lambda m: (m[0].create_one_way_slab(RectSection(1, 1), m[1], coeff_kx=v), m[0]._serialize()))(
         _model())),
    ("Member(rcs)", lambda v: Member(v, v).bars),
    ("Beam.create_bar(coordinates)", lambda v: (lambda b: b[0].create_bar(v, 0.02, b[1]))(_beam())),
    ("Beam.create_bar(diameter)", lambda v: (lambda b: b[0].create_bar((0, 0), v, b[1]))(_beam())),
    ("Beam.create_bar(material)", lambda v: _beam()[0].create_bar((0, 0), 0.02, v)),
    ("Beam.create_bar_layer(origin)",
     lambda v: (lambda b: b[0].create_bar_layer(origin=v, diameter=0.02, material=b[1], number_of_bars=3))(_beam())),
    ("Beam.create_bar_layer(number_of_bars)",
     lambda v: (lambda b: b[0].create_bar_layer(origin=(0, 0), diameter=0.02, material=b[1], number_of_bars=v))(
         _beam())),
    ("Beam.create_stirrup(points)", lambda v: (lambda b: b[0].create_stirrup(v, 0.01, b[1], 0.2))(_beam())),
    ("Beam.create_stirrup(distance)", lambda v: (lambda b: b[0].create_stirrup([], 0.01, b[1], v))(_beam())),
    ("Beam.create_extreme(description)", lambda v: _beam()[0].create_extreme(description=v)),
    ("Beam.create_extreme(frequent)", lambda v: _beam()[0].create_extreme(frequent=v)),
    ("FerroloAnalysis(input_file)", lambda v: FerroloAnalysis(v)._generate_job_content()),
    ("FerroloAnalysis(return_result_xml)",
     lambda v: FerroloAnalysis(io.BytesIO(), return_result_xml=v)._generate_job_content()),
    ("FerroloAnalysis(return_rcs_file)", lambda v: FerroloAnalysis(io.BytesIO(), return_rcs_file=v).get_ferrolo_file()),
    ("FerroloAnalysis._handle_execution_error(message)",
     lambda v: FerroloAnalysis(io.BytesIO())._handle_execution_error(v)),
    ("FerroloAnalysis.get_output_file(as_file)", lambda v: _WithResult({"body": "PHIvPg=="}).get_output_file(as_file=v)),
    ("FerroloAnalysis result body", lambda v: _WithResult({"ferrolo_body": v}).get_ferrolo_file()),
    ("RcsOutputFileParser(xml_file)", lambda v: _walk(RcsOutputFileParser(v))),
    ("RcsOutputFileParser read", lambda v: _walk(RcsOutputFileParser(_Reading(v)))),
    ("RcsOutputFileParser.section_result(id_)",
     lambda v: RcsOutputFileParser(io.BytesIO(_DOCUMENT.encode())).section_result(v)),
    ("SectionResult(element)", lambda v: RcsOutputFileParser.SectionResult(1, v).extremes()),
    ("SectionResult(id_)", lambda v: RcsOutputFileParser.SectionResult(v, _SECTION).extremes()),
    ("OutputFileParser(xml_file)", lambda v: OutputFileParser(v).raw_results()),
    ("OutputFileParser(getvalue)", lambda v: OutputFileParser(_Holder(v)).section_ids),
    ("OutputFileParser.capacity_results(section_id)",
     lambda v: OutputFileParser(io.StringIO(_DOCUMENT)).capacity_results(v)),
    ("OutputFileParser._element_to_dict(e)", lambda v: OutputFileParser._element_to_dict(v)),
    ("Model list", lambda v: (lambda m: replaced(m, "_check_member_list", v, lambda: (
        m.create_check_member1d(), m._serialize())))(OpenModel())),
    ("Model list when a member fails", lambda v: (lambda m: replaced(m, "_check_section_list", v, lambda: (
        m.create_beam(RectSection(1, 1), m.create_concrete_material(C30)))))(_Failing())),
    ("Model list entry _serialize returns",
     lambda v: (lambda m: (m._attribute_list.append(_Serialised(v)), m._serialize()))(Model())),
    ("SectionPrototype1D._parameters returns", lambda v: (lambda m: m[0].create_beam(_Parameters(v), m[1]))(_model())),
    ("GeneralShape._openings", lambda v: (lambda m, s: replaced(s, "_openings", v, lambda: (
        m[0].create_beam(s, m[1]), m[0]._serialize())))(_model(), GeneralShape([(0, 0), (1, 0), (0, 1)]))),
    ("Member._rcs", lambda v: (lambda b: replaced(b[0], "_rcs", v, lambda: (
        b[0].bars, b[0].create_bar((0, 0), 0.02, b[1]))))(_beam())),
    ("OutputFileParser._root", lambda v: (lambda p: replaced(p, "_root", v, lambda: (
        p.section_ids, p.raw_results(), p.capacity_results(1))))(OutputFileParser(io.StringIO(_DOCUMENT)))),
    ("RcsOutputFileParser._file", lambda v: (lambda p: replaced(p, "_file", v, lambda: _walk(p)))(
        RcsOutputFileParser(io.BytesIO(_DOCUMENT.encode())))),
    ("SectionResult._element", lambda v: (lambda s: replaced(s, "_element", v, s.extremes))(
        RcsOutputFileParser.SectionResult(1, _SECTION))),
]
