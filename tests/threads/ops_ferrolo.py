import io
import xml.etree.ElementTree as ET

import ferrolo_results as rx
from brivet.external.ferrolo import ferrolo
from brivet.external.ferrolo.ferrolo import (FerroloAnalysis, GeneralShape, Model, OpenModel, OutputFileParser,
                                             RcsOutputFileParser, RectSection)
from brivet.external.ferrolo.objects import (ConcreteMaterial, CrossSectionType, LoadingSLS, LoadingULS, MemberType,
                                             ReinforcementMaterial, TwoWaySlabType)
from worker_support import outcome

MODULES = [ferrolo]

_SECTIONS = (rx.section(1, rx.full_extreme(), rx.extreme(rx.capacity())), rx.section(2, rx.full_extreme()))
_DOCUMENT = rx.document(*_SECTIONS)
_UTF16 = rx.document(*_SECTIONS, declaration='<?xml version="1.0" encoding="utf-16"?>').encode("utf-16")


def _simple_model():
    model = Model()
    concrete = model.create_concrete_material(ConcreteMaterial.C30_37)
    steel = model.create_reinforcement_material(ReinforcementMaterial.B_500B, fyk=500.0)
    beam = model.create_beam(RectSection(0.5, 1.0), concrete, name="beam")
    beam.create_bar((-0.2, -0.45), 0.02, steel)
    beam.create_bar_layer(origin=(-0.2, 0.45), diameter=0.016, material=steel, number_of_bars=3, delta_y=0.4)
    beam.create_stirrup([(-0.2, -0.45), (0.2, -0.45), ((0.2, 0.45), (0.25, 0.0))], 0.01, steel, 0.2)
    beam.create_extreme(fundamental=LoadingULS(n=-100000.0, my=200000.0), frequent=LoadingSLS(my=1.0))
    slab = model.create_one_way_slab(GeneralShape([(0, 0), (1, 0), (1, 0.2)]), concrete)
    slab.create_extreme(description="only")
    return model


def _open_model():
    model = OpenModel()
    concrete = model.create_matconcrete_ec2(ConcreteMaterial.C12_15, fck_28=14.0)
    section = model.create_cross_section_parameter(CrossSectionType.RECT, concrete, "cs", Width=2.0, Height=2.0)
    reinforced = model.create_reinforced_cross_section(section)
    reinforced.create_bar((0.1, 0.1), 0.016, model.create_matreinforcement_ec2(ReinforcementMaterial.B_400A))
    member = model.create_check_member1d()
    model.add_check_section(member, reinforced).create_extreme(fundamental=LoadingULS(n=-1.0))
    model.add_member_data_ec2(member, MemberType.BEAM_SLAB, TwoWaySlabType.SHELL_AS_PLATE, relative_humidity=70.0)
    return model


def _walk(data):
    return [(section.id_, section.extremes()) for section in RcsOutputFileParser(io.BytesIO(data)).section_results()]


def _whole(text):
    parser = OutputFileParser(io.StringIO(text))
    return parser.section_ids, parser.raw_results(), parser.capacity_results(2), parser.fatigue_results(1)


def _refusals(document):
    parser = OutputFileParser(io.StringIO(document))
    return (outcome(OutputFileParser, io.StringIO(document[:-3])), outcome(parser.capacity_results, 99),
            outcome(_walk, document[:-3].encode()), outcome(RcsOutputFileParser(io.BytesIO(b"")).section_result, 1),
            outcome(FerroloAnalysis(io.BytesIO())._handle_execution_error, "Missing input"))


OPERATIONS = [
    ("model building and payload", lambda: None, lambda _: (_simple_model()._serialize(), _open_model()._serialize())),
    ("model payload", _simple_model, lambda model: model._serialize()),
    ("job content", lambda: FerroloAnalysis(io.BytesIO(b"<xml/>"), return_rcs_file=True),
     lambda analysis: analysis._generate_job_content().members),
    ("streaming walk", lambda: _UTF16, _walk),
    ("whole document", lambda: _DOCUMENT, _whole),
    ("section results", lambda: RcsOutputFileParser.SectionResult(1, ET.fromstring(rx.section(1, rx.full_extreme()))),
     lambda section: section.extremes()),
    ("refusals", lambda: _DOCUMENT, _refusals),
]
