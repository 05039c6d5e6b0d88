"""A zembra model of a 200 x 200 node grid built and serialised, against a pure-Python
recorder of the same instructions.

Target: the kit is at least 2x faster (speed-up >= 2.0)."""
from abc import ABC

from harness import Case, compare

from brivet.external import zembra

GRID = 200


# ---------------------------------------------------------------- the pure-Python recorder
# The same instructions, ids and objects as the kit's builder records, written as plain Python.

class _InstructionList:
    def __init__(self):
        self._functions = []
        self._properties = []

    def add_function(self, name, parameters):
        if name is not None and type(name) is not str:
            raise TypeError("name")
        if parameters is not None and type(parameters) is not dict:
            raise TypeError("parameters")
        self._functions.append((name, parameters))

    def serialize(self):
        return {"Functions": self._functions, "Properties": self._properties}


class _Point3D:
    def __init__(self, x, y, z):
        self.x = float(x)
        self.y = float(y)
        self.z = float(z)

    @classmethod
    def from_tuple(cls, xyz):
        return cls(xyz[0], xyz[1], xyz[2])

    def serialize(self):
        return {"x": self.x, "y": self.y, "z": self.z}


class CircleArc:
    def __init__(self, center, normal_vector, alpha):
        self.center = center
        self.normal_vector = normal_vector
        self.alpha = float(alpha)

    def _serialize(self):
        return {"Center": _Point3D.from_tuple(self.center).serialize(),
                "NormalVector": _Point3D.from_tuple(self.normal_vector).serialize(), "Alfa": self.alpha}


class Object(ABC):
    def __init__(self, id_):
        self._id = id_

    @property
    def id(self):
        return self._id


class Named(Object):
    def __init__(self, id_, name):
        if name is not None and type(name) is not str:
            raise TypeError("name")
        super().__init__(id_)
        self._name = name

    @property
    def name(self):
        return self._name


class Node(Object):
    def __init__(self, id_, x, y, z):
        super().__init__(id_)
        self._x = float(x)
        self._y = float(y)
        self._z = float(z)


class Line(Object):
    def __init__(self, id_, interface, node1, node2):
        super().__init__(id_)
        self._interface = interface
        self._node1 = node1
        self._node2 = node2

    def define_as_beam(self, material, css_start, css_end=None, *, local_z_reference=None):
        return self._interface.define_as_beam(self, material, css_start, css_end, local_z_reference=local_z_reference)


class Member(Object):
    BEAM, RIB = 1, 2

    def __init__(self, line, type_):
        super().__init__(line.id)
        self._line = line
        self._type = type_


class _Interface:
    def __init__(self):
        self._instructions = _InstructionList()
        self._objects = []

    def __iter__(self):
        return iter(self._objects)

    def __len__(self):
        return len(self._objects)

    def _serialize(self):
        return self._instructions.serialize()


class MaterialInterface(_Interface):
    def add_from_catalog(self, name, national_design_code):
        self._instructions.add_function("AddFromCatalog", {"NationalDesignCode": national_design_code.value,
                                                            "MaterialName": name})
        material = Named(len(self._objects) + 1, name)
        self._objects.append(material)
        return material


class CrossSectionInterface(_Interface):
    def create_rectangular(self, width, height, *, process=zembra.CrossSection.Process.OTHER, name=None):
        width, height = float(width), float(height)
        id_ = len(self._objects) + 1
        name = name if name else str(id_)
        if name in [o.name for o in self._objects]:
            raise ValueError(f"Cross-section with name '{name}' already exists")
        self._instructions.add_function("AddRectangular", {"Name": name, "b": width, "h": height,
                                                            "Process": process.value})
        cross_section = Named(id_, name)
        self._objects.append(cross_section)
        return cross_section


class NodeInterface(_Interface):
    def create(self, x, y, z):
        x, y, z = float(x), float(y), float(z)
        self._instructions.add_function("Add", {"x": x, "y": y, "z": z})
        node = Node(len(self._objects) + 1, x, y, z)
        self._objects.append(node)
        return node


class LineInterface(_Interface):
    def __init__(self):
        super().__init__()
        self._members = {}

    def create(self, start_node, end_node, circle_arc=None):
        arc = circle_arc if circle_arc else CircleArc((0.0, 0.0, 0.0), (0.0, 0.0, 0.0), 0.0)
        self._instructions.add_function("Add", {
            "StartNode": start_node.id, "EndNode": end_node.id, "GeomType": 1 if circle_arc else 0,
            "GeomData": {"CircleArc": arc._serialize(),
                         "EllipseArc": {"Center": _Point3D(0, 0, 0).serialize(),
                                        "NormalVector": _Point3D(0, 0, 0).serialize(), "Alfa": 0.0, "Ratio": 0.0,
                                        "StartAlfa": 0.0, "EndAlfa": 0.0}}})
        line = Line(len(self._objects) + 1, self, start_node, end_node)
        self._objects.append(line)
        return line

    def define_as_beam(self, line, material, css_start, css_end=None, *, local_z_reference=None):
        parameters = {"MaterialIndex": material.id, "StartCrossSectionIndex": css_start.id,
                      "EndCrossSectionIndex": css_end.id if css_end else css_start.id,
                      "StartEccentricity": _Point3D(0.0, 0.0, 0.0).serialize(),
                      "EndEccentricity": _Point3D(0.0, 0.0, 0.0).serialize(), "LineIndex": line.id}
        self._instructions.add_function("DefineAsBeam", parameters)
        member = Member(line, Member.BEAM)
        self._members[line.id] = member
        return member


class NodeSupportInterface(_Interface):
    def __init__(self, lines):
        super().__init__()
        self._lines = lines

    def _find_node_member(self, node):
        members = list(self._lines._members.values())
        ends = []
        for member in members:
            ends.append(member._line._node1)
            ends.append(member._line._node2)
        count = ends.count(node)
        if count == 0:
            raise ValueError("node is not part of a member (line)")
        if count > 1:
            raise ValueError("cannot create a nodal support on a node that is part of 2 or more members")
        return members[ends.index(node) // 2]

    def create_relative_to_member(self, node, *, stiffness_x=0.0, stiffness_y=0.0, stiffness_z=0.0,
                                  stiffness_xx=0.0, stiffness_yy=0.0, stiffness_zz=0.0, resistance_x=0.0,
                                  resistance_y=0.0, resistance_z=0.0, resistance_xx=0.0, resistance_yy=0.0,
                                  resistance_zz=0.0, non_linearity_x=zembra.LineSupport.NonLinearity.LINEAR,
                                  non_linearity_y=zembra.LineSupport.NonLinearity.LINEAR,
                                  non_linearity_z=zembra.LineSupport.NonLinearity.LINEAR,
                                  non_linearity_xx=zembra.LineSupport.NonLinearity.LINEAR,
                                  non_linearity_yy=zembra.LineSupport.NonLinearity.LINEAR,
                                  non_linearity_zz=zembra.LineSupport.NonLinearity.LINEAR):
        member = self._find_node_member(node)
        if member._type != Member.BEAM and member._type != Member.RIB:
            raise ValueError("node is not part of a member of one of following types: (beam, rib)")
        self._instructions.add_function("AddNodalBeamRelative", {
            "Stiffnesses": {"x": float(stiffness_x), "y": float(stiffness_y), "z": float(stiffness_z),
                            "xx": float(stiffness_xx), "yy": float(stiffness_yy), "zz": float(stiffness_zz)},
            "NonLinearity": {"x": non_linearity_x.value, "y": non_linearity_y.value, "z": non_linearity_z.value,
                             "xx": non_linearity_xx.value, "yy": non_linearity_yy.value,
                             "zz": non_linearity_zz.value},
            "Resistances": {"x": float(resistance_x), "y": float(resistance_y), "z": float(resistance_z),
                            "xx": float(resistance_xx), "yy": float(resistance_yy), "zz": float(resistance_zz)},
            "NodeId": node.id, "BeamId": member.id})
        support = Object(len(self._objects) + 1)
        self._objects.append(support)
        return support


class LoadCaseInterface(_Interface):
    def create(self, name=None):
        id_ = len(self._objects) + 1
        name = name if name else str(id_)
        if name in [o.name for o in self._objects]:
            raise ValueError(f"Load case with name '{name}' already exists")
        self._instructions.add_function("Add", {"Name": name, "LoadCaseType": 0})
        load_case = Named(id_, name)
        self._objects.append(load_case)
        return load_case


class LoadInterface(_Interface):
    def create_beam_self_weight(self, load_case, member):
        self._instructions.add_function("AddBeamSelfWeight", {"LineId": member.id, "LoadCaseId": load_case.id})
        load = Object(len(self._objects) + 1)
        self._objects.append(load)
        return load


class ResultInterface:
    def __init__(self, nodes, node_supports, lines, sections):
        self._nodes, self._node_supports, self._lines, self._sections = nodes, node_supports, lines, sections
        self._force_instructions = _InstructionList()
        self._displacement_instructions = _InstructionList()

    def nodal_displacements(self, nodes=None, *, by_load_case=True):
        nodes = list(self._nodes) if nodes is None else nodes
        name = "NodalDisplacementByLoadCaseId" if by_load_case else "NodalDisplacementByLoadCombinationId"
        for node in nodes:
            self._displacement_instructions.add_function(name, {"NodeId": node.id})

    def line_forces(self, members=None, *, by_load_case=True):
        members = list(self._lines._members.values()) if members is None else members
        name = "LineForcesByLoadCaseId" if by_load_case else "LineForcesByLoadCombinationId"
        for member in members:
            self._force_instructions.add_function(name, {"LineId": member.id})

    def _serialize(self):
        return {"Forces": self._force_instructions.serialize(),
                "Displacements": self._displacement_instructions.serialize(),
                "Sections": self._sections._serialize()}


class Model:
    def __init__(self):
        self._references = _Interface()
        self._materials = MaterialInterface()
        self._nodes = NodeInterface()
        self._cross_sections = CrossSectionInterface()
        self._lines = LineInterface()
        self._domains = _Interface()
        self._node_supports = NodeSupportInterface(self._lines)
        self._line_supports = _Interface()
        self._load_cases = LoadCaseInterface()
        self._loads = LoadInterface()
        self._load_combinations = _Interface()
        self._calculations = _Interface()
        self._sections = _Interface()
        self._results = ResultInterface(self._nodes, self._node_supports, self._lines, self._sections)

    materials = property(lambda self: self._materials)
    cross_sections = property(lambda self: self._cross_sections)
    nodes = property(lambda self: self._nodes)
    lines = property(lambda self: self._lines)
    node_supports = property(lambda self: self._node_supports)
    load_cases = property(lambda self: self._load_cases)
    loads = property(lambda self: self._loads)
    results = property(lambda self: self._results)

    def _serialize(self):
        calculation = self._calculations._serialize()
        calculation = {"Functions": calculation["Functions"] + [("LinearAnalysis", {"UserInteraction": 1})],
                       "Properties": list(calculation["Properties"])}
        return {"References": self._references._serialize(), "Materials": self._materials._serialize(),
                "Nodes": self._nodes._serialize(), "CrossSections": self._cross_sections._serialize(),
                "Lines": self._lines._serialize(), "Domains": self._domains._serialize(),
                "NodesSupports": self._node_supports._serialize(), "LineSupports": self._line_supports._serialize(),
                "LoadCases": self._load_cases._serialize(), "Loads": self._loads._serialize(),
                "LoadCombinations": self._load_combinations._serialize(), "Calculation": calculation}


# ---------------------------------------------------------------- the model

def build_grid(model_class, n=GRID):
    """n x n nodes 1 m apart, every neighbouring pair joined by a beam, a column under each corner
    with a support at its foot, the self weight of every beam in one load case, all displacements
    and line forces requested.
    Returns the model dictionary and the result requests."""
    model = model_class()
    material = model.materials.add_from_catalog("C30/37", zembra.Material.DesignCode.EURO_CODE)
    cross_section = model.cross_sections.create_rectangular(0.3, 0.5)
    create_node = model.nodes.create
    grid = [[create_node(i, j, 0) for j in range(n)] for i in range(n)]
    create_line = model.lines.create
    members = []
    for i in range(n):
        for j in range(n):
            if i + 1 < n:
                members.append(create_line(grid[i][j], grid[i + 1][j]).define_as_beam(material, cross_section))
            if j + 1 < n:
                members.append(create_line(grid[i][j], grid[i][j + 1]).define_as_beam(material, cross_section))
    fixed = dict(stiffness_x=1e10, stiffness_y=1e10, stiffness_z=1e10, stiffness_xx=1e10, stiffness_yy=1e10,
                 stiffness_zz=1e10)
    for i, j in ((0, 0), (0, n - 1), (n - 1, 0), (n - 1, n - 1)):
        foot = create_node(i, j, -3)
        members.append(create_line(foot, grid[i][j]).define_as_beam(material, cross_section))
        model.node_supports.create_relative_to_member(foot, **fixed)
    load_case = model.load_cases.create()
    self_weight = model.loads.create_beam_self_weight
    for member in members:
        self_weight(load_case, member)
    model.results.nodal_displacements()
    model.results.line_forces()
    return model._serialize(), model.results._serialize()


def main():
    kit, baseline = build_grid(zembra.Model), build_grid(Model)
    assert kit == baseline, "the recorder and the kit record different instructions"
    cases = [Case(f"{GRID} x {GRID} grid built and serialised", "build_grid(zembra.Model)", "build_grid(Model)")]
    compare("Zembra model", "pure-Python recorder", cases,
            namespace={"build_grid": build_grid, "zembra": zembra, "Model": Model}, number=1, repeat=3)


if __name__ == "__main__":
    main()
