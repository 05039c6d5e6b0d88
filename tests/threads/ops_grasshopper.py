import brivet.external.grasshopper as grasshopper
from brivet.core import File
from brivet.external.grasshopper import GrasshopperAnalysis, _convert_dict_to_gh_trees
from worker_support import outcome, with_result

MODULES = [grasshopper]


_PARAMETERS = {"n": 1, "flag": True, "text": "t", "values": [1, 2, 3],
               "tree": {"{0;0;0}": [1], "{0;1;1}": [1, 2, 3]}, "wrapped": {"{2}": [{"data": 4}, {"data": [5]}]}}


def _trees(parameters):
    return [tree.data for tree in _convert_dict_to_gh_trees(parameters)]


def _analysis():
    return GrasshopperAnalysis(script=File.from_data(b"gh script"), input_parameters=_PARAMETERS)


OPERATIONS = [
    ("data trees", lambda: _PARAMETERS, _trees),
    ("job content", _analysis, lambda analysis: analysis._generate_job_content().members),
    ("outputs", lambda: [with_result(GrasshopperAnalysis(script=File.from_data(b"")), result)
                         for result in ({"output": {"a": 1}}, {"output": [1]}, {})],
     lambda analyses: [outcome(analysis.get_output) for analysis in analyses]),
    ("refusals", lambda: [{"p": {"{0}": []}}, {"p": {"{0}": [{"data": 1}, 2]}}, {"p": {"{0": [1]}}],
     lambda cases: [outcome(_trees, case) for case in cases]),
]
