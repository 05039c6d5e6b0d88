from brivet.core import File
from brivet.external.grasshopper import GrasshopperAnalysis, _convert_dict_to_gh_trees, _DataTree, _index_of_branch
from worker_support import replaced


class _WithResult(GrasshopperAnalysis):
    def __init__(self, result):
        super().__init__(script=File.from_data(b""))
        self.result = result

    def _get_result_content(self):
        return self.result


ROWS = [
    ("GrasshopperAnalysis(script)",
     lambda v: GrasshopperAnalysis(script=v, input_parameters={"a": 1})._generate_job_content()),
    ("GrasshopperAnalysis(input_parameters)",
     lambda v: GrasshopperAnalysis(script=File.from_data(b""), input_parameters=v)._generate_job_content()),
    ("GrasshopperAnalysis(parameter value)",
     lambda v: GrasshopperAnalysis(script=File.from_data(b""), input_parameters={"p": v})._generate_job_content()),
    ("GrasshopperAnalysis(branch items)",
     lambda v: GrasshopperAnalysis(script=File.from_data(b""), input_parameters={"p": {"{0}": v}})),
    ("GrasshopperAnalysis(branch item)",
     lambda v: GrasshopperAnalysis(script=File.from_data(b""), input_parameters={"p": {"{0}": [v, v]}})),
    ("GrasshopperAnalysis result content", lambda v: _WithResult(v).get_output()),
    ("GrasshopperAnalysis result output", lambda v: _WithResult({"output": v}).get_output()),
    ("_convert_dict_to_gh_trees(d)", lambda v: _convert_dict_to_gh_trees(v)),
    ("_index_of_branch(branch_input)", lambda v: _index_of_branch(v)),
    ("_DataTree(name)", lambda v: _DataTree(v)),
    ("_DataTree.append(path)", lambda v: _DataTree("x").append(v, [1])),
    ("_DataTree.append(items)", lambda v: _DataTree("x").append([0], v)),
    ("_DataTree.data", lambda v: (lambda t: replaced(t, "data", v, lambda: t.append([0], [1])))(_DataTree("x"))),
    ("GrasshopperAnalysis._input_trees", lambda v: (lambda a: replaced(a, "_input_trees", v, a._generate_job_content))(
        GrasshopperAnalysis(script=File.from_data(b"")))),
    ("GrasshopperAnalysis.script", lambda v: (lambda a: replaced(a, "script", v, a._generate_job_content))(
        GrasshopperAnalysis(script=File.from_data(b"")))),
]
