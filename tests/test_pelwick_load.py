"""The load of brivet.external.pelwick: its namespace in binding order, its public names, the
class tree, the enumerations and naming tables, and the guards around pandas."""
import abc
import enum
import importlib
import re

import pytest

import brivet.external.pelwick as pw
from fresh_interpreter import run_python

IMPORTED = ["json", "re", "shlex", "warnings", "ABCMeta", "abstractmethod", "datetime", "Enum", "BytesIO", "StringIO",
            "Dict", "Any", "List", "Tuple", "Union", "Type", "Optional", "cast", "TextIO", "ExternalProgram",
            "_dseries_exception_map", "_get_dseries_file_body", "_post_on_addon_endpoint", "File", "Color", "API",
            "ModelError", "ParsingError", "InternalError", "GEFData", "pd"]

# name: bases, in the order the load creates them.
CREATED = {
    "PelwickAnalysis": ["ExternalProgram"],
    **{name: ["Enum"] for name in ["SoilType", "MaxConeResistType", "CPTRule", "ConstructionSequence",
                                   "_MainCalculationType", "CalculationType", "_ReductionConeResistance", "PileType",
                                   "PileTypeClayLoamPeat", "PileLoadSettlementCurve", "PileMaterial", "PileSlipLayer"]},
    "_TYPE_NAMING": None, "_MATERIAL_NAMING": None, "_SLIP_LAYER_NAMING": None,
    "Metadata": [], "_CalculationOptions": [], "BearingPilesCalculationOptions": ["_CalculationOptions"],
    "TensionPilesCalculationOptions": ["_CalculationOptions"], "_Material": [], "_CPT": [], "ProfileLayer": [],
    "_Profile": [], "_PileShape": [], "RectPile": ["_PileShape"], "RectEnlPile": ["_PileShape"],
    "SectionPile": ["RectPile"], "UserPile": ["_PileShape"], "RoundPile": ["_PileShape"], "TaperPile": ["_PileShape"],
    "HollowPile": ["_PileShape"], "HollowOpenPile": ["_PileShape"], "LostTipPile": ["_PileShape"],
    "RoundEnlPile": ["LostTipPile"], "DrivenBasePile": ["RoundEnlPile"], "HShapedPile": ["_PileShape"],
    "_PileTypeConfig": [], "_BearingPileTypeConfig": ["_PileTypeConfig"], "_TensionPileTypeConfig": ["_PileTypeConfig"],
    "_PileType": [], "_Pile": [], "_Model": [], "BearingPilesModel": ["_Model"], "TensionPilesModel": ["_Model"],
    "OutputFileParser": [], "_ParserV19": [], "_PreliminaryBearingParserV17": ["OutputFileParser"],
    "_PreliminaryTensionParserV17": ["OutputFileParser"], "_VerificationParserV17": ["OutputFileParser"],
    "_PreliminaryBearingParserV19": ["OutputFileParser", "_ParserV19"],
    "_PreliminaryTensionParserV19": ["_PreliminaryTensionParserV17", "_ParserV19"],
    "_VerificationParserV19": ["OutputFileParser", "_ParserV19"],
}

ALL = ["BearingPilesCalculationOptions", "BearingPilesModel", "CPTRule", "CalculationType", "ConstructionSequence",
       "PelwickAnalysis", "DrivenBasePile", "HShapedPile", "HollowOpenPile", "HollowPile", "LostTipPile",
       "MaxConeResistType", "Metadata", "OutputFileParser", "PileLoadSettlementCurve", "PileMaterial", "PileSlipLayer",
       "PileType", "PileTypeClayLoamPeat", "ProfileLayer", "RectEnlPile", "RectPile", "RoundEnlPile", "RoundPile",
       "SectionPile", "SoilType", "TaperPile", "TensionPilesCalculationOptions", "TensionPilesModel", "UserPile"]


def test_namespace_in_binding_order():
    names = [name for name in vars(pw) if not name.startswith("__")]
    assert names == IMPORTED + list(CREATED)
    assert pw.__all__ == ALL and pw.__doc__ is None
    assert sorted(ALL) == sorted(n for n in CREATED if not n.startswith("_"))
    namespace = {}
    exec("from brivet.external.pelwick import *", namespace)
    assert sorted(k for k in namespace if k != "__builtins__") == sorted(ALL)


def test_class_tree():
    for name, bases in CREATED.items():
        if bases is None:
            continue
        cls = getattr(pw, name)
        assert [b.__name__ for b in cls.__bases__] == (bases or ["object"]), name
        assert (cls.__module__, cls.__qualname__) == ("brivet.external.pelwick", name)
    assert pw._PileShape._Shape.__qualname__ == "_PileShape._Shape"
    for abstract in (pw._PileShape, pw._PileTypeConfig, pw._Model):
        assert type(abstract) is abc.ABCMeta
        with pytest.raises(TypeError, match="abstract"):
            abstract()
    assert issubclass(pw._PreliminaryTensionParserV19, pw.OutputFileParser)


def test_enumerations_and_naming_tables():
    assert [m.name for m in pw.CPTRule] == ["NEN", "CUR", "TYPE_3", "QC_ONLY"]
    assert pw.CPTRule.NEN_STRESS is pw.CPTRule.NEN and pw.PileMaterial.WOOD is pw.PileMaterial.TIMBER
    assert len(pw.PileMaterial) == 4 and len(pw._MATERIAL_NAMING) == 4
    assert pw._MATERIAL_NAMING[pw.PileMaterial.WOOD] == "Timber"
    assert [m.value for m in pw.PileType] == list(range(28)) and pw.PileType(27) is pw.PileType.USER_DEFINED
    assert len(pw._TYPE_NAMING) == 28 and pw._TYPE_NAMING[pw.PileType.PREFAB_WITH_GROUT].endswith("grout*")
    assert pw._SLIP_LAYER_NAMING[pw.PileSlipLayer.NONE] == "None"
    assert (pw.PileLoadSettlementCurve.ONE.value, pw.PileLoadSettlementCurve.THREE.value) == (0, 2)
    assert pw.PileSlipLayer.NONE != 0 and not issubclass(pw.PileSlipLayer, int)
    assert pw.ConstructionSequence(7) is pw.ConstructionSequence.EXCAVATION_CPT_BOTH_BEFORE_AND_AFTER_INSTALL
    with pytest.raises(ValueError):
        pw.ConstructionSequence(0)
    assert pw._PileShape._Shape.HOL_OPEN.value == (9, "Round open-ended hollow pile")
    assert all(issubclass(getattr(pw, n), enum.Enum) for n, b in CREATED.items() if b == ["Enum"])


def test_compiled_patterns():
    patterns = [(pw.OutputFileParser, ["_VERSION_PATTERN", "_MODEL_PATTERN", "_CALCULATION_TYPE_PATTERN",
                                       "_OUTPUT_PATTERN"]), (pw._ParserV19, ["_DATAFRAME_PATTERN"]),
                (pw._PreliminaryBearingParserV17, ["_CALCULATION_PARAMETERS_PATTERN"]),
                (pw._PreliminaryTensionParserV17, ["_DATA_PATTERN", "_RESULTS_PATTERN",
                                                   "_CALCULATION_PARAMETERS_PATTERN"]),
                (pw._VerificationParserV19, ["_CALCULATION_PARAMETERS_PATTERN"])]
    for cls, names in patterns:
        for name in names:
            assert isinstance(vars(cls)[name], re.Pattern), name
    tension = pw._PreliminaryTensionParserV17
    assert tension._DATA_PATTERN.pattern in tension._RESULTS_PATTERN.pattern
    assert tension._DATA_PATTERN.flags & re.MULTILINE and pw._ParserV19._DATAFRAME_PATTERN.flags & re.DOTALL


def test_import_gives_the_same_module():
    assert importlib.import_module("brivet.external.pelwick") is pw
    assert importlib.reload(pw) is pw and pw.PelwickAnalysis is vars(pw)["PelwickAnalysis"]


def test_pandas_is_imported_quietly_and_is_required():
    quiet = run_python("""
        import sys
        import warnings
        import brivet.core, brivet.errors, brivet.geo, brivet.tollan, brivet.external.external_program
        warnings.simplefilter("error")
        before = list(warnings.filters)

        class Loader:  # a pandas that warns while it is imported
            def find_spec(self, name, path=None, target=None):
                if name != "pandas":
                    return None
                import importlib.util
                return importlib.util.spec_from_loader(name, self)
            def create_module(self, spec):
                return None
            def exec_module(self, module):
                warnings.warn("loud pandas", UserWarning)
                module.DataFrame = object
        sys.meta_path.insert(0, Loader())
        import brivet.external.pelwick as pw
        assert pw.pd.DataFrame is object
        assert warnings.filters == before
        print("ok")
    """)
    assert quiet.strip() == "ok"
    missing = run_python("""
        import sys
        sys.modules["pandas"] = None
        try:
            import brivet.external.pelwick
        except ImportError as error:
            print("refused", "pandas" in str(error))
        del sys.modules["pandas"]
        import brivet.external.pelwick as pw
        print(pw.pd.__name__)
    """)
    assert missing.split() == ["refused", "True", "pandas"]
