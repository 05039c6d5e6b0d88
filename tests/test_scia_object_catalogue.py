"""The load of brivet.external.scia.object: its namespace in load order, the 63
classes with their bases, abstractness, nested enumerations, constructor
signatures and properties, their docstrings, and the argument handling that
every constructor shares."""
import abc
import enum
import inspect
import pathlib
import textwrap
import typing

import pytest

import brivet.external.scia.object as scia
from bad_input import StrSub
from fresh_interpreter import run_python

IMPORTS = ["ABC", "abstractmethod", "Enum", "Dict", "Tuple", "List", "Union", "Any", "Optional", "Sequence"]
STANDARD = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__", "__builtins__", "__cached__"}

HINGE_FREEDOMS = "Tuple[" + ", ".join(["'HingeOnBeam.Freedom'"] * 6) + "]"
LINE_SUPPORT_FREEDOMS = "Tuple[" + ", ".join(["'LineSupport.Freedom'"] * 6) + "]"

# In load order: class, base, abstract, constructor parameters after self
# (annotation and default as declared; "*" marks the keyword-only ones),
# nested enumerations with their members, own properties with the declared
# result. Names stand for the module's classes and nested enumerations,
# quoted names for annotations held as strings.
CATALOGUE = [
    ('SciaObject', 'ABC', True,
     ('object_id: int', 'name: str'),
     {},
     {'object_id': 'int', 'name': 'str'}),
    ('Layer', 'SciaObject', False,
     ('object_id: int', 'name: str', 'comment: str = None', 'structural_model_only: bool = None',
      'current_used_activity: bool = None'),
     {},
     {}),
    ('Material', 'object', False,
     ('object_id: int', 'name: str'),
     {},
     {}),
    ('NonLinearFunction', 'SciaObject', False,
     ('object_id: int', 'name: str', 'function_type: NonLinearFunction.Type',
      'positive_end: NonLinearFunction.Support', 'negative_end: NonLinearFunction.Support',
      'impulse: List[Tuple[float, float]]'),
     {'Type': 'TRANSLATION=0 ROTATION=1 NONLINEAR_SUBSOIL=2', 'Support': 'RIGID=0 FREE=1 FLEXIBLE=2'},
     {'impulse': 'List[Tuple[float, float]]'}),
    ('Subsoil', 'SciaObject', False,
     ('object_id: int', 'name: str', 'stiffness: float', 'c1x: float = None', 'c1y: float = None',
      'c1z: Subsoil.C1z = None', 'nonlinear_function: NonLinearFunction = None', 'c2x: float = None',
      'c2y: float = None', 'is_drained: bool = None', 'water_air_in_clay_subgrade: bool = None',
      'specific_weight: float = None', 'fi: float = None', 'sigma_oc: float = None', 'c: float = None',
      'cu: float = None'),
     {'C1z': 'FLEXIBLE=0 NONLINEAR_FUNCTION=1'},
     {'nonlinear_function': 'Optional[NonLinearFunction]'}),
    ('Orthotropy', 'SciaObject', False,
     ('object_id: int', 'name: str', 'material: Material', 'thickness: float', 'D11: float = None',
      'D22: float = None', 'D12: float = None', 'D33: float = None', 'D44: float = None', 'D55: float = None',
      'd11: float = None', 'd22: float = None', 'd12: float = None', 'd33: float = None', 'kxy: float = None',
      'kyx: float = None'),
     {'_Type': 'STANDARD=3'},
     {}),
    ('Selection', 'SciaObject', False,
     ('object_id: int', 'name: str', 'objects: List[dict]'),
     {},
     {}),
    ('CrossSection', 'SciaObject', True,
     ('object_id: int', 'name: str', 'material: Material'),
     {},
     {}),
    ('RectangularCrossSection', 'CrossSection', False,
     ('object_id: int', 'name: str', 'material: Material', 'width: float', 'height: float'),
     {},
     {}),
    ('CircularCrossSection', 'CrossSection', False,
     ('object_id: int', 'name: str', 'material: Material', 'diameter: float'),
     {},
     {}),
    ('CircularHollowCrossSection', 'CrossSection', False,
     ('object_id: int', 'name: str', 'material: Material', 'diameter: float', 'thickness: float'),
     {},
     {}),
    ('ComposedCrossSection', 'CrossSection', True,
     ('object_id: int', 'name: str', 'material: Material', 'material_2: Material'),
     {},
     {}),
    ('CircularComposedCrossSection', 'ComposedCrossSection', False,
     ('object_id: int', 'name: str', 'material: Material', 'material_2: Material', 'diameter: float',
      'thickness: float'),
     {},
     {}),
    ('NumericalCrossSection', 'CrossSection', False,
     ('object_id: int', 'name: str', 'material: Material', '*', 'A: float = None', 'Ay: float = None',
      'Az: float = None', 'AL: float = None', 'AD: float = None', 'cYUCS: float = None', 'cZUCS: float = None',
      'alpha: float = None', 'Iy: float = None', 'Iz: float = None', 'Wely: float = None', 'Welz: float = None',
      'Wply: float = None', 'Wplz: float = None', 'Mply_plus: float = None', 'Mply_min: float = None',
      'Mplz_plus: float = None', 'Mplz_min: float = None', 'dy: float = None', 'dz: float = None', 'It: float = None',
      'Iw: float = None', 'beta_y: float = None', 'beta_z: float = None'),
     {},
     {}),
    ('LibraryCrossSection', 'CrossSection', False,
     ('object_id: int', 'name: str', 'material: Material', 'section: LibraryCrossSection.Section', 'profile: str'),
     {'Section': 'I=1 RECTANGULAR_HOLLOW=2 CIRCULAR_HOLLOW=3 L=4 CHANNEL=5 T=6 FULL_RECTANGULAR=7 '
      'FULL_CIRCULAR=11 ASYMMETRIC_I=101 ROLLED_Z=102 GENERAL_COLD_FORMED=110 COLD_FORMED_ANGLE=111 '
      'COLD_FORMED_CHANNEL=112 COLD_FORMED_Z=113 COLD_FORMED_C=114 COLD_FORMED_OMEGA=115 '
      'COLD_FORMED_C_EAVES_BEAM=116 COLD_FORMED_C_PLUS=117 COLD_FORMED_ZED=118 '
      'COLD_FORMED_ZED_ASYMMETRIC_LIPS=119 COLD_FORMED_ZED_INCLINED_LIP=120 COLD_FORMED_SIGMA=121 '
      'COLD_FORMED_SIGMA_STIFFENED=122 COLD_FORMED_SIGMA_PLUS=123 COLD_FORMED_SIGMA_EAVES_BEAM=124 '
      'COLD_FORMED_SIGMA_PLUS_EAVES_BEAM=125 COLD_FORMED_ZED_BOTH_LIPS_INCLINED=126 '
      'COLD_FORMED_I_PLUS=127 COLD_FORMED_IS_PLUS=128 COLD_FORMED_SIGMA_ASYMMETRIC=129 COLD_FORMED_2C=130 '
      'RAIL_TYPE_KA=150 RAIL_TYPE_KF=151 RAIL_TYPE_KG=152 SFB=153 IFBA=154 IFBB=155 THQ=156 '
      'VIRTUAL_JOIST=160 MINUS_L=1002'},
     {}),
    ('GeneralCrossSectionElement', 'object', False,
     ('name: str', 'element_type: GeneralCrossSectionElement.Type', 'points: Sequence[Tuple[float, float]]', '*',
      'material: Material = None'),
     {'Type': 'POLYGON=0 OPENING=1'},
     {}),
    ('GeneralCrossSection', 'CrossSection', False,
     ('object_id: int', 'name: str', 'material: Material', 'elements: Sequence[GeneralCrossSectionElement]'),
     {},
     {}),
    ('Node', 'SciaObject', False,
     ('object_id: int', 'name: str', 'x: float', 'y: float', 'z: float'),
     {},
     {}),
    ('Beam', 'SciaObject', False,
     ('object_id: int', 'name: str', 'begin_node: Node', 'end_node: Node', 'cross_section: CrossSection',
      'ez: float = None', 'lcs_rotation: float = None', 'layer: Layer = None'),
     {},
     {'begin_node': 'Node', 'end_node': 'Node', 'cross_section': 'CrossSection', 'ez': 'float'}),
    ('CrossLink', 'SciaObject', False,
     ('object_id: int', 'name: str', 'beam_1: Beam', 'beam_2: Beam'),
     {},
     {}),
    ('ArbitraryProfileSpan', 'object', False,
     ('length: float', 'type_of_css: ArbitraryProfileSpan.TypeOfCss', 'cross_section_start: CrossSection',
      'cross_section_end: CrossSection', 'alignment: ArbitraryProfileSpan.Alignment'),
     {'TypeOfCss': 'PRISMATIC=0 PARAM_HAUNCH=1 TWO_CSS=2',
      'Alignment': 'DEFAULT=0 CENTER_LINE=1 TOP_SURFACE=2 BOTTOM_SURFACE=3 LEFT_SURFACE=4 '
      'RIGHT_SURFACE=5 TOP_LEFT=6 TOP_RIGHT=7 BOTTOM_LEFT=8 BOTTOM_RIGHT=9'},
     {'cross_section_start': 'CrossSection', 'cross_section_end': 'CrossSection'}),
    ('ArbitraryProfile', 'SciaObject', False,
     ('object_id: int', 'name: str', 'beam: Beam', 'c_def: ArbitraryProfile.CDef', 'cross_section: CrossSection',
      'spans: List[ArbitraryProfileSpan]'),
     {'CDef': 'ABSOLUTE=0 RELATIVE=1'},
     {'beam': 'Beam', 'cross_section': 'CrossSection', 'spans': 'List[ArbitraryProfileSpan]'}),
    ('HingeOnBeam', 'SciaObject', False,
     ('object_id: int', 'name: str', 'beam: Beam', 'position: HingeOnBeam.Position',
      'freedom_ux: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE',
      'freedom_uy: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE',
      'freedom_uz: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE',
      'freedom_fix: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE',
      'freedom_fiy: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE',
      'freedom_fiz: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE', 'stiffness_ux: float = 0.0',
      'stiffness_uy: float = 0.0', 'stiffness_uz: float = 0.0', 'stiffness_fix: float = 0.0',
      'stiffness_fiy: float = 0.0', 'stiffness_fiz: float = 0.0'),
     {'Position': 'BEGIN=0 END=1 BOTH=2', 'Freedom': 'FREE=0 RIGID=1 FLEXIBLE=2'},
     {'beam': 'Beam',
      'freedom': HINGE_FREEDOMS,
      'stiffness': 'Tuple[float, float, float, float, float, float]'}),
    ('HingeOnPlane', 'SciaObject', False,
     ('object_id: int', 'name: str', "edge: Union[Tuple['Plane', int], 'InternalEdge']",
      'ux: HingeOnPlane.Freedom = None', 'stiffness_ux: float = None', 'uy: HingeOnPlane.Freedom = None',
      'stiffness_uy: float = None', 'uz: HingeOnPlane.Freedom = None', 'stiffness_uz: float = None',
      'fix: HingeOnPlane.Freedom = None', 'stiffness_fix: float = None', 'c_def: HingeOnPlane.CDef = None',
      'position_x1: float = None', 'position_x2: float = None', 'origin: HingeOnPlane.Origin = None'),
     {'CDef': 'ABSOLUTE=0 RELATIVE=1', 'Freedom': 'FREE=0 RIGID=1 FLEXIBLE=2', 'Origin': 'FROM_START=0 FROM_END=1'},
     {'plane': "'Plane'"}),
    ('Plane', 'SciaObject', False,
     ('object_id: int', 'name: str', 'thickness: float', 'material: Material', '*', 'plane_type: Plane.Type = None',
      'layer: Layer = None', 'corner_nodes: List[Node] = None', 'internal_nodes: List[Node] = None',
      'swap_orientation: bool = None', 'lcs_rotation: float = None', 'fem_model: Plane.FEMModel = None',
      "orthotropy: 'Orthotropy' = None", 'center_node: Node = None', 'vertex_node: Node = None',
      'axis: Tuple[float, float, float] = None'),
     {'FEMModel': 'ISOTROPIC=0 ORTHOTROPIC=1', 'Type': 'PLATE=0 WALL=1 SHELL=2'},
     {'corner_nodes': 'List[Node]', 'internal_nodes': 'List[Node]', 'swap_orientation': 'bool',
      'lcs_rotation': 'float'}),
    ('LineSupport', 'SciaObject', True,
     ('object_id: int', 'name: str', 'x: LineSupport.Freedom = None', 'stiffness_x: float = None',
      'function_x: NonLinearFunction = None', 'y: LineSupport.Freedom = None', 'stiffness_y: float = None',
      'function_y: NonLinearFunction = None', 'z: LineSupport.Freedom = None', 'stiffness_z: float = None',
      'function_z: NonLinearFunction = None', 'rx: LineSupport.Freedom = None', 'stiffness_rx: float = None',
      'function_rx: NonLinearFunction = None', 'ry: LineSupport.Freedom = None', 'stiffness_ry: float = None',
      'function_ry: NonLinearFunction = None', 'rz: LineSupport.Freedom = None', 'stiffness_rz: float = None',
      'function_rz: NonLinearFunction = None', 'c_sys: LineSupport.CSys = None', 'c_def: LineSupport.CDef = None',
      'position_x1: float = None', 'position_x2: float = None', 'origin: LineSupport.Origin = None'),
     {'Constraint': 'FIXED=0 HINGED=1 SLIDING=2 CUSTOM=3', 'Type': 'LINE=0 FOUNDATION_STRIP=1 WALL=2',
      'Freedom': 'FREE=0 RIGID=1 FLEXIBLE=2 RIGID_PRESS_ONLY=3 RIGID_TENSION_ONLY=4 '
      'FLEXIBLE_PRESS_ONLY=5 FLEXIBLE_TENSION_ONLY=6 NONLINEAR=7',
      'CSys': 'GLOBAL=0 LOCAL=1', 'CDef': 'ABSOLUTE=0 RELATIVE=1', 'Extent': 'FULL=0 SPAN=1',
      'Origin': 'FROM_START=0 FROM_END=1'},
     {'constraint': "'LineSupport.Constraint'",
      'freedom': LINE_SUPPORT_FREEDOMS,
      'stiffness': 'Tuple[Optional[float], Optional[float], Optional[float], Optional[float], '
      'Optional[float], Optional[float]]',
      'function_x': 'Optional[NonLinearFunction]', 'function_y': 'Optional[NonLinearFunction]',
      'function_z': 'Optional[NonLinearFunction]', 'function_rx': 'Optional[NonLinearFunction]',
      'function_ry': 'Optional[NonLinearFunction]', 'function_rz': 'Optional[NonLinearFunction]'}),
    ('LineSupportLine', 'LineSupport', False,
     ('object_id: int', 'name: str', 'beam: Beam', 'x: LineSupport.Freedom = None', 'stiffness_x: float = None',
      'function_x: NonLinearFunction = None', 'y: LineSupport.Freedom = None', 'stiffness_y: float = None',
      'function_y: NonLinearFunction = None', 'z: LineSupport.Freedom = None', 'stiffness_z: float = None',
      'function_z: NonLinearFunction = None', 'rx: LineSupport.Freedom = None', 'stiffness_rx: float = None',
      'function_rx: NonLinearFunction = None', 'ry: LineSupport.Freedom = None', 'stiffness_ry: float = None',
      'function_ry: NonLinearFunction = None', 'rz: LineSupport.Freedom = None', 'stiffness_rz: float = None',
      'function_rz: NonLinearFunction = None', 'c_sys: LineSupport.CSys = None', 'extent: LineSupport.Extent = None',
      'c_def: LineSupport.CDef = None', 'position_x1: float = None', 'position_x2: float = None',
      'origin: LineSupport.Origin = None'),
     {},
     {'beam': 'Beam', 'spring_type': 'LineSupport.Type'}),
    ('LineSupportSurface', 'LineSupport', False,
     ('object_id: int', 'name: str', "edge: Union[Tuple[Plane, int], 'InternalEdge']",
      'x: LineSupport.Freedom = None', 'stiffness_x: float = None', 'y: LineSupport.Freedom = None',
      'stiffness_y: float = None', 'z: LineSupport.Freedom = None', 'stiffness_z: float = None',
      'rx: LineSupport.Freedom = None', 'stiffness_rx: float = None', 'ry: LineSupport.Freedom = None',
      'stiffness_ry: float = None', 'rz: LineSupport.Freedom = None', 'stiffness_rz: float = None',
      'c_sys: LineSupport.CSys = None', 'c_def: LineSupport.CDef = None', 'position_x1: float = None',
      'position_x2: float = None', 'origin: LineSupport.Origin = None'),
     {},
     {'plane': 'Plane'}),
    ('SurfaceSupportSurface', 'SciaObject', False,
     ('object_id: int', 'name: str', 'plane: Plane', 'subsoil: Subsoil'),
     {},
     {'plane': 'Plane', 'subsoil': 'Subsoil'}),
    ('OpenSlab', 'SciaObject', False,
     ('object_id: int', 'name: str', 'plane: Plane', 'corner_nodes: List[Node]'),
     {},
     {'plane': 'Plane', 'corner_nodes': 'List[Node]'}),
    ('InternalEdge', 'SciaObject', False,
     ('object_id: int', 'name: str', 'plane: Plane', 'node_1: Node', 'node_2: Node'),
     {},
     {'plane': 'Plane', 'node_1': 'Node', 'node_2': 'Node'}),
    ('PointSupport', 'SciaObject', False,
     ('object_id: int', 'name: str', 'node: Node', 'spring_type: PointSupport.Type',
      'freedom: Tuple[PointSupport.Freedom, PointSupport.Freedom, PointSupport.Freedom, '
      'PointSupport.Freedom, PointSupport.Freedom, PointSupport.Freedom]',
      'stiffness: Tuple[float, float, float, float, float, float]', 'c_sys: PointSupport.CSys',
      'default_size: float = 0.2', 'angle: Tuple[float, float, float] = None'),
     {'Constraint': 'FIXED=0 HINGED=1 SLIDING=2 CUSTOM=3', 'Type': 'STANDARD=0 PAD_FOUNDATION=1 COLUMN=2',
      'Freedom': 'FREE=0 RIGID=1 FLEXIBLE=2', 'CSys': 'GLOBAL=0 LOCAL=1'},
     {'node': 'Node', 'constraint': "'PointSupport.Constraint'"}),
    ('PointSupportLine', 'SciaObject', False,
     ('object_id: int', 'name: str', 'beam: Beam', "x: 'PointSupportLine.Freedom' = None",
      'stiffness_x: float = None', "y: 'PointSupportLine.Freedom' = None", 'stiffness_y: float = None',
      "z: 'PointSupportLine.Freedom' = None", 'stiffness_z: float = None', "rx: 'PointSupportLine.Freedom' = None",
      'stiffness_rx: float = None', "ry: 'PointSupportLine.Freedom' = None", 'stiffness_ry: float = None',
      "rz: 'PointSupportLine.Freedom' = None", 'stiffness_rz: float = None', 'default_size: float = None',
      "c_sys: 'PointSupportLine.CSys' = None", "c_def: 'PointSupportLine.CDef' = None", 'position_x: float = None',
      "origin: 'PointSupportLine.Origin' = None", 'repeat: int = None', 'delta_x: float = None'),
     {'Freedom': 'FREE=0 RIGID=1 FLEXIBLE=2', 'CSys': 'GLOBAL=0 LOCAL=1', 'CDef': 'ABSOLUTE=0 RELATIVE=1',
      'Origin': 'FROM_START=0 FROM_END=1'},
     {}),
    ('RigidArm', 'SciaObject', False,
     ('object_id: int', 'name: str', 'master_node: Node', 'slave_node: Node', 'hinge_on_master: bool',
      'hinge_on_slave: bool'),
     {},
     {'master_node': 'Node', 'slave_node': 'Node'}),
    ('SectionOnBeam', 'SciaObject', False,
     ('object_id: int', 'name: str', 'beam: Beam', 'c_def: SectionOnBeam.CDef', 'position_x: float',
      'origin: SectionOnBeam.Origin', 'repeat: int', 'delta_x: float'),
     {'CDef': 'ABSOLUTE=0 RELATIVE=1', 'Origin': 'FROM_START=0 FROM_END=1'},
     {'beam': 'Beam'}),
    ('LoadGroup', 'SciaObject', False,
     ('object_id: int', 'name: str', 'load_option: LoadGroup.LoadOption', 'relation: LoadGroup.RelationOption = None',
      'load_type: LoadGroup.LoadTypeOption = None'),
     {'LoadOption': 'PERMANENT=0 VARIABLE=1 ACCIDENTAL=2 SEISMIC=3',
      'RelationOption': 'STANDARD=0 EXCLUSIVE=1 TOGETHER=2',
      'LoadTypeOption': 'CAT_A=0 CAT_B=1 CAT_C=2 CAT_D=3 CAT_E=4 CAT_F=5 CAT_G=6 CAT_H=7 SNOW=8 WIND=11 '
      'TEMPERATURE=12 RAIN_WATER=20 CONSTRUCTION_LOADS=21'},
     {'relation': "Optional['LoadGroup.RelationOption']", 'load_type': "Optional['LoadGroup.LoadTypeOption']"}),
    ('LoadCase', 'SciaObject', True,
     ('object_id: int', 'name: str', 'description: str', 'action_type: LoadCase.ActionType', 'load_group: LoadGroup'),
     {'ActionType': 'PERMANENT=0 VARIABLE=1', 'PermanentLoadType': 'SELF_WEIGHT=0 STANDARD=1 PRIMARY_EFFECT=2',
      'VariableLoadType': 'STATIC=0 PRIMARY_EFFECT=1',
      'Specification': 'STANDARD=100 TEMPERATURE=101 STATIC_WIND=102 EARTHQUAKE=103 SNOW=104',
      'Duration': 'LONG=0 MEDIUM=1 SHORT=2 INSTANTANEOUS=3',
      'Direction': 'NEG_Z=0 POS_Z=1 NEG_Y=2 POS_Y=3 NEG_X=4 POS_X=5'},
     {'load_group': 'LoadGroup', 'load_type': "Union['LoadCase.PermanentLoadType', 'LoadCase.VariableLoadType']",
      'direction': "Optional['LoadCase.Direction']", 'specification': "Optional['LoadCase.Specification']",
      'duration': "Optional['LoadCase.Duration']", 'master': 'Optional[str]',
      'primary_effect': "Optional['LoadCase']"}),
    ('PermanentLoadCase', 'LoadCase', False,
     ('object_id: int', 'name: str', 'description: str', 'load_group: LoadGroup',
      'load_type: LoadCase.PermanentLoadType', 'direction: LoadCase.Direction = None',
      'primary_effect: LoadCase = None'),
     {},
     {'load_type': 'LoadCase.PermanentLoadType', 'direction': 'Optional[LoadCase.Direction]', 'specification': 'None',
      'duration': 'None', 'master': 'None', 'primary_effect': "Optional['LoadCase']"}),
    ('VariableLoadCase', 'LoadCase', False,
     ('object_id: int', 'name: str', 'description: str', 'load_group: LoadGroup',
      'load_type: LoadCase.VariableLoadType', 'specification: LoadCase.Specification = None',
      'duration: LoadCase.Duration = None', 'primary_effect: LoadCase = None', 'master: str = None'),
     {},
     {'load_type': 'LoadCase.VariableLoadType', 'master': 'Optional[str]',
      'specification': 'Optional[LoadCase.Specification]', 'duration': 'Optional[LoadCase.Duration]',
      'direction': 'None', 'primary_effect': "Optional['LoadCase']"}),
    ('LoadCombination', 'SciaObject', False,
     ('object_id: int', 'name: str', 'combination_type: LoadCombination.Type', 'load_cases: Dict[LoadCase, float]',
      '*', 'description: str = None'),
     {'Type': 'ENVELOPE_ULTIMATE=0 ENVELOPE_SERVICEABILITY=1 LINEAR_ULTIMATE=2 LINEAR_SERVICEABILITY=3 '
      'EN_ULS_SET_B=4 EN_ACC_ONE=5 EN_ACC_TWO=6 EN_SEISMIC=7 EN_SLS_CHAR=8 EN_SLS_FREQ=9 EN_SLS_QUASI=10 '
      'EN_ULS_SET_C=11'},
     {'load_cases': 'Dict[LoadCase, float]'}),
    ('NonLinearLoadCombination', 'SciaObject', False,
     ('object_id: int', 'name: str', 'combination_type: NonLinearLoadCombination.Type',
      'load_cases: Dict[LoadCase, float]', '*', 'description: str = None'),
     {'Type': 'ULTIMATE=0 SERVICEABILITY=1'},
     {'load_cases': 'Dict[LoadCase, float]'}),
    ('ResultClass', 'SciaObject', False,
     ('object_id: int', 'name: str', 'combinations: List[LoadCombination]',
      'nonlinear_combinations: List[NonLinearLoadCombination]'),
     {},
     {'combinations': 'List[LoadCombination]', 'nonlinear_combinations': 'List[NonLinearLoadCombination]'}),
    ('IntegrationStrip', 'SciaObject', False,
     ('object_id: int', 'name: str', 'plane: Plane', 'point_1: Tuple[float, float, float]',
      'point_2: Tuple[float, float, float]', 'width: float',
      'effective_width_geometry: IntegrationStrip._EffectiveWidthGeometry = '
      'IntegrationStrip._EffectiveWidthGeometry.CONSTANT_SYMMETRIC',
      'effective_width_definition: IntegrationStrip._EffectiveWidthDefinition = '
      'IntegrationStrip._EffectiveWidthDefinition.WIDTH'),
     {'_EffectiveWidthGeometry': 'CONSTANT_SYMMETRIC=0 CONSTANT_ASYMMETRIC=1',
      '_EffectiveWidthDefinition': 'WIDTH=0 NUMBER_OF_THICKNESS=1'},
     {'plane': 'Plane'}),
    ('AveragingStrip', 'SciaObject', False,
     ('object_id: int', 'name: str', 'plane: Plane', 'strip_type: AveragingStrip.Type',
      'point_1: Tuple[float, float, float]', 'width: float', 'length: float', 'angle: float',
      'direction: AveragingStrip.Direction'),
     {'Type': 'POINT=1', 'Direction': 'LONGITUDINAL=0 PERPENDICULAR=1 BOTH=2 NONE=3'},
     {'plane': 'Plane'}),
    ('SectionOnPlane', 'SciaObject', False,
     ('object_id: int', 'name: str', 'point_1: Tuple[float, float, float]', 'point_2: Tuple[float, float, float]',
      "draw: 'SectionOnPlane.Draw' = None", 'direction_of_cut: Tuple[float, float, float] = None'),
     {'Draw': 'UPRIGHT_TO_ELEMENT=0 ELEMENT_PLANE=1 X_DIRECTION=2 Y_DIRECTION=3 Z_DIRECTION=4'},
     {}),
    ('ProjectData', 'SciaObject', False,
     ('*', 'name: str = None', 'part: str = None', 'description: str = None', 'author: str = None',
      'date: str = None'),
     {},
     {}),
    ('MeshSetup', 'SciaObject', False,
     ('*', 'average_1d: float = 1.0', 'average_2d: float = 1.0', 'division_2d_1d: int = 50'),
     {},
     {}),
    ('SolverSetup', 'SciaObject', False,
     ('*', 'neglect_shear_force_deformation: bool = None', 'bending_theory: str = None', 'solver_type: str = None',
      'number_of_sections: float = None', 'reinforcement_coefficient: float = None'),
     {},
     {}),
    ('Concrete', 'SciaObject', False,
     ('object_id: int', 'name: str', 'part: Concrete.ECPart', 'thermal_expansion: float = None',
      'unit_mass: float = None', 'wet_density: float = None', 'e_modulus: float = None', 'poisson: float = None',
      'g_modulus: float = None', 'log_decrement: float = None', 'specific_heat: float = None',
      'thermal_conductivity: float = None', '*', 'fck: float = None'),
     {'ECPart': 'GENERAL=0 BRIDGES=1'},
     {'ec_part': "'Concrete.ECPart'"}),
    ('FreeLoad', 'SciaObject', True,
     ('object_id: int', 'name: str', 'load_case: LoadCase', 'direction: FreeLoad.Direction',
      'select: FreeLoad.Select', 'validity: FreeLoad.Validity = None', 'load_type: FreeLoad.Type = None',
      'c_sys: FreeLoad.CSys = None'),
     {'Direction': 'X=0 Y=1 Z=2', 'Select': 'AUTO=0 SELECT=1', 'Type': 'FORCE=0',
      'Validity': 'ALL=0 NEG_Z=1 POS_Z=2 FROM_TO=3 ZERO_Z=4 NEG_Z_INCL_ZERO=5 POS_Z_INCL_ZERO=6',
      'CSys': 'GLOBAL=0 MEMBER_LCS=1 LOAD_LCS=2', 'Location': 'LENGTH=0 PROJECTION=1'},
     {'load_case': 'LoadCase'}),
    ('FreeLineLoad', 'FreeLoad', False,
     ('object_id: int', 'name: str', 'load_case: LoadCase', 'point_1: Tuple[float, float]',
      'point_2: Tuple[float, float]', 'direction: FreeLoad.Direction', 'magnitude_1: float', 'magnitude_2: float',
      'distribution: FreeLineLoad.Distribution = FreeLineLoad.Distribution.TRAPEZOIDAL',
      'validity: FreeLoad.Validity = FreeLoad.Validity.ALL', 'load_type: FreeLoad.Type = FreeLoad.Type.FORCE',
      'select: FreeLoad.Select = FreeLoad.Select.AUTO', 'system: FreeLoad.CSys = FreeLoad.CSys.GLOBAL',
      'location: FreeLoad.Location = FreeLoad.Location.LENGTH'),
     {'Distribution': 'UNIFORM=0 TRAPEZOIDAL=1'},
     {}),
    ('FreePointLoad', 'FreeLoad', False,
     ('object_id: int', 'name: str', 'load_case: LoadCase', 'direction: FreeLoad.Direction', 'magnitude: float',
      'position: Tuple[float, float]', 'load_type: FreeLoad.Type = FreeLoad.Type.FORCE',
      'validity: FreeLoad.Validity = FreeLoad.Validity.ALL', 'select: FreeLoad.Select = FreeLoad.Select.AUTO',
      'system: FreeLoad.CSys = FreeLoad.CSys.GLOBAL'),
     {},
     {}),
    ('FreeSurfaceLoad', 'FreeLoad', False,
     ('object_id: int', 'name: str', 'load_case: LoadCase', 'direction: FreeLoad.Direction', 'q1: float',
      'q2: float = None', 'q3: float = None', 'points: List[Tuple[float, float]] = None',
      'distribution: FreeSurfaceLoad.Distribution = None', 'load_type: FreeLoad.Type = None',
      'validity: FreeLoad.Validity = None', 'system: FreeLoad.CSys = None', 'location: FreeLoad.Location = None',
      'selection: List[Plane] = None'),
     {'Distribution': 'UNIFORM=0 DIR_X=1 DIR_Y=2 POINTS=3'},
     {'q2': 'Optional[float]', 'q3': 'Optional[float]', 'points': 'Optional[List[Tuple[float, float]]]',
      'distribution': "'FreeSurfaceLoad.Distribution'", 'selection': 'Optional[List[Plane]]'}),
    ('LineLoad', 'SciaObject', False,
     ('object_id: int', 'name: str', 'load_case: LoadCase', 'beam: Beam', 'load_type: LineLoad.Type',
      'distribution: LineLoad.Distribution', 'load_start: float', 'load_end: float', 'direction: LineLoad.Direction',
      'c_sys: LineLoad.CSys', 'position_start: float', 'position_end: float', 'c_def: LineLoad.CDef',
      'origin: LineLoad.Origin', 'ey: float', 'ez: float'),
     {'CSys': 'GLOBAL=0 LOCAL=1', 'CDef': 'ABSOLUTE=0 RELATIVE=1', 'Direction': 'X=0 Y=1 Z=2',
      'Distribution': 'UNIFORM=0 TRAPEZOIDAL=1', 'Origin': 'FROM_START=0 FROM_END=1', 'Type': 'FORCE=0 '
      'SELF_WEIGHT=1'},
     {'beam': 'Beam', 'load_case': 'LoadCase'}),
    ('LineMomentOnBeam', 'SciaObject', False,
     ('object_id: int', 'name: str', 'beam: Beam', 'load_case: LoadCase', 'm1: float', 'm2: float = None',
      'direction: LineMomentOnBeam.Direction = None', 'c_def: LineMomentOnBeam.CDef = None',
      'position_x1: float = None', 'position_x2: float = None', 'origin: LineMomentOnBeam.Origin = None'),
     {'CDef': 'ABSOLUTE=0 RELATIVE=1', 'Direction': 'X=0 Y=1 Z=2', 'Origin': 'FROM_START=0 FROM_END=1'},
     {}),
    ('LineMomentOnPlane', 'SciaObject', False,
     ('object_id: int', 'name: str', "edge: Union[Tuple[Plane, int], 'InternalEdge']", 'load_case: LoadCase',
      'm1: float', 'm2: float = None', 'direction: LineMomentOnPlane.Direction = None',
      'c_def: LineMomentOnPlane.CDef = None', 'position_x1: float = None', 'position_x2: float = None',
      'origin: LineMomentOnPlane.Origin = None'),
     {'CDef': 'ABSOLUTE=0 RELATIVE=1', 'Direction': 'X=0 Y=1 Z=2', 'Origin': 'FROM_START=0 FROM_END=1'},
     {'plane': 'Plane'}),
    ('LineForceSurface', 'SciaObject', False,
     ('object_id: int', 'name: str', "edge: Union[Tuple['Plane', int], 'InternalEdge']", 'load_case: LoadCase',
      'p1: float', 'p2: float = None', 'direction: LineForceSurface.Direction = None',
      'location: LineForceSurface.Location = None', 'c_sys: LineForceSurface.CSys = None',
      'c_def: LineForceSurface.CDef = None', 'position_x1: float = None', 'position_x2: float = None',
      'origin: LineForceSurface.Origin = None'),
     {'CSys': 'GLOBAL=0 LOCAL=1', 'Direction': 'X=0 Y=1 Z=2', 'Distribution': 'UNIFORM=0 TRAPEZOIDAL=1',
      'Location': 'LENGTH=0 PROJECTION=1', 'CDef': 'ABSOLUTE=0 RELATIVE=1', 'Origin': 'FROM_START=0 FROM_END=1'},
     {'plane': 'Plane', 'load_case': 'LoadCase', 'c_sys': "'LineForceSurface.CSys'",
      'location': "'LineForceSurface.Location'", 'distribution': "'LineForceSurface.Distribution'",
      'c_def': "'LineForceSurface.CDef'", 'position_x1': 'Optional[float]', 'position_x2': 'Optional[float]',
      'origin': "'LineForceSurface.Origin'"}),
    ('PointLoadNode', 'SciaObject', False,
     ('object_id: int', 'name: str', 'node: Node', 'load_case: LoadCase', 'load: float',
      'direction: PointLoadNode.Direction = None', 'c_sys: PointLoadNode.CSys = None',
      'angle: Tuple[float, float, float] = None'),
     {'CSys': 'GLOBAL=0 LOCAL=1', 'Direction': 'X=0 Y=1 Z=2'},
     {'node': 'Node', 'load_case': 'LoadCase'}),
    ('PointLoad', 'SciaObject', False,
     ('object_id: int', 'name: str', 'load_case: LoadCase', 'beam: Beam', 'direction: PointLoad.Direction',
      'load_type: PointLoad.Type', 'load_value: float', 'c_sys: PointLoad.CSys = None',
      'c_def: PointLoad.CDef = None', 'position_x: float = None', 'origin: PointLoad.Origin = None',
      'repeat: int = None', 'ey: float = None', 'ez: float = None', '*', 'angle: Tuple[float, float, float] = None'),
     {'CSys': 'GLOBAL=0 LOCAL=1', 'CDef': 'ABSOLUTE=0 RELATIVE=1', 'Direction': 'X=0 Y=1 Z=2',
      'Distribution': 'UNIFORM=0 TRAPEZOIDAL=1', 'Origin': 'FROM_START=0 FROM_END=1', 'Type': 'FORCE=0'},
     {'beam': 'Beam', 'load_case': 'LoadCase'}),
    ('PointMomentNode', 'SciaObject', False,
     ('object_id: int', 'name: str', 'node: Node', 'load_case: LoadCase', 'load: float',
      'direction: PointMomentNode.Direction', 'c_sys: PointMomentNode.CSys'),
     {'CSys': 'GLOBAL=0 LOCAL=1', 'Direction': 'X=0 Y=1 Z=2'},
     {'node': 'Node', 'load_case': 'LoadCase'}),
    ('SurfaceLoad', 'SciaObject', False,
     ('object_id: int', 'name: str', 'load_case: LoadCase', 'plane: Plane', 'direction: SurfaceLoad.Direction',
      'load_type: SurfaceLoad.Type', 'load_value: float', 'c_sys: SurfaceLoad.CSys', 'location: '
      'SurfaceLoad.Location'),
     {'Direction': 'X=0 Y=1 Z=2', 'Type': 'FORCE=0 SELF_WEIGHT=1', 'CSys': 'GLOBAL=0 LOCAL=1',
      'Location': 'LENGTH=0 PROJECTION=1'},
     {'plane': 'Plane', 'load_case': 'LoadCase'}),
    ('ThermalLoad', 'SciaObject', False,
     ('object_id: int', 'name: str', 'load_case: LoadCase', 'beam: Beam', 'distribution: ThermalLoad.Distribution',
      'delta: float', 'left_delta: float', 'right_delta: float', 'top_delta: float', 'bottom_delta: float',
      'position_start: float', 'position_end: float', 'c_def: ThermalLoad.CDef', 'origin: ThermalLoad.Origin'),
     {'Distribution': 'CONSTANT=0 LINEAR=1', 'CDef': 'ABSOLUTE=0 RELATIVE=1', 'Origin': 'FROM_START=0 FROM_END=1'},
     {'beam': 'Beam', 'load_case': 'LoadCase'}),
    ('ThermalSurfaceLoad', 'SciaObject', False,
     ('object_id: int', 'name: str', 'load_case: LoadCase', 'plane: Plane', 'delta: float = None',
      'top_delta: float = None', 'bottom_delta: float = None'),
     {'Distribution': 'CONSTANT=0 LINEAR=1'},
     {}),

]

ABSTRACT_DOCS = {
    "CrossSection": " Abstract base class of all cross sections. ",
    "ComposedCrossSection": " Abstract base class of all cross sections, composed of two materials. ",
    "LineSupport": " Abstract base class of all line supports. ",
    "LoadCase": " Abstract base class of all load cases. ",
    "FreeLoad": " Abstract base class of all free loads. ",
}


def _annotation(value):
    if value is inspect.Parameter.empty:
        return None
    if value is None:
        return "None"
    if isinstance(value, str):
        return repr(value)
    if isinstance(value, typing.ForwardRef):
        return repr(value.__forward_arg__)
    if isinstance(value, type):
        return value.__qualname__
    if value is typing.Any:
        return "Any"
    origin, args = typing.get_origin(value), typing.get_args(value)
    if origin is typing.Union and len(args) == 2 and type(None) in args:
        return f"Optional[{_annotation(args[0])}]"
    form = {list: "List", tuple: "Tuple", dict: "Dict", typing.Union: "Union"}.get(origin) or origin.__name__
    return f"{form}[{', '.join(_annotation(arg) for arg in args)}]"


def _default(value):
    if isinstance(value, enum.Enum):
        return f"{type(value).__qualname__}.{value.name}"
    return repr(value)


def _parameters(function):
    shown, keyword_only = [], False
    for p in list(inspect.signature(function).parameters.values())[1:]:
        if p.kind is p.KEYWORD_ONLY and not keyword_only:
            shown.append("*")
            keyword_only = True
        text = p.name
        if p.annotation is not p.empty:
            text += f": {_annotation(p.annotation)}"
        if p.default is not p.empty:
            text += f" = {_default(p.default)}"
        shown.append(text)
    return tuple(shown)


def test_namespace_holds_the_imports_all_and_the_classes_in_load_order():
    names = [name for name in vars(scia) if name not in STANDARD]
    assert names == IMPORTS + ["__all__"] + [row[0] for row in CATALOGUE]
    assert scia.__all__ == sorted(row[0] for row in CATALOGUE)
    namespace = {}
    exec("from brivet.external.scia.object import *", namespace)
    assert sorted(set(namespace) - {"__builtins__"}) == scia.__all__


@pytest.mark.parametrize("name, base, abstract, parameters, enumerations, properties", CATALOGUE,
                         ids=[row[0] for row in CATALOGUE])
def test_class_statement(name, base, abstract, parameters, enumerations, properties):
    cls = getattr(scia, name)
    assert (cls.__module__, cls.__qualname__) == ("brivet.external.scia.object", name)
    assert [b.__name__ for b in cls.__bases__] == [base]
    assert type(cls) is (type if base == "object" else abc.ABCMeta)
    assert inspect.isabstract(cls) is abstract
    assert cls.__doc__ == ABSTRACT_DOCS.get(name)
    assert _parameters(cls.__init__) == parameters
    assert "return" not in cls.__init__.__annotations__

    nested = {key: value for key, value in vars(cls).items() if isinstance(value, enum.EnumMeta)}
    assert {key: " ".join(f"{m.name}={m.value}" for m in value) for key, value in nested.items()} == enumerations
    assert list(nested) == list(enumerations)
    for key, value in nested.items():
        assert value.__qualname__ == f"{name}.{key}"
        assert value.__bases__ == (enum.Enum,)

    own = {key: value for key, value in vars(cls).items() if isinstance(value, property)}
    assert {key: _annotation(p.fget.__annotations__["return"]) for key, p in own.items()} == properties
    assert list(own) == list(properties)
    assert all(p.fset is None and p.fdel is None for p in own.values())

    writer = "_serialize" if base == "object" else "_serialize_properties"
    if not abstract:
        assert writer in vars(cls)
    if writer in vars(cls):
        assert vars(cls)[writer].__annotations__ == {"return": typing.Dict[str, typing.Any] if name == "Material"
                                                     else dict}
    if abstract:
        with pytest.raises(TypeError, match="abstract"):
            cls(*range(len([p for p in parameters if "=" not in p and p != "*"])))


def test_enumerations_are_distinct_classes_with_members_equal_only_to_themselves():
    nested = [value for row in CATALOGUE for value in vars(getattr(scia, row[0])).values()
              if isinstance(value, enum.EnumMeta)]
    assert len(nested) == len(set(nested)) == 94
    assert scia.LineLoad.Direction.X != scia.LineMomentOnBeam.Direction.X
    assert scia.PointSupport.Freedom.RIGID != scia.PointSupportLine.Freedom.RIGID
    assert scia.LoadGroup.LoadOption.PERMANENT != scia.LoadCase.ActionType.PERMANENT
    assert scia.Subsoil.C1z.FLEXIBLE != 0
    assert str(scia.Plane.FEMModel.ORTHOTROPIC) == "FEMModel.ORTHOTROPIC"
    with pytest.raises(ValueError):
        scia.LoadGroup.LoadTypeOption(9)
    with pytest.raises(ValueError):
        scia.AveragingStrip.Type(0)


@pytest.mark.parametrize("owner, text", [
    (scia.Layer.__init__,
     "\n        Do not use this __init__ directly, but create the object by "
     ":meth:`~.scia.Model.create_layer`\n        "),
    (scia.HingeOnBeam.__init__,
     "\n        Do not use this __init__ directly, but create the object by "
     ":meth:`~.scia.Model.create_hinge_on_beam`.\n        "),
    (scia.Plane.__init__,
     "\n        Do not use this __init__ directly, but create the object by :meth:`~.scia.Model.create_plane` or"
     "\n        :meth:`~.scia.Model.create_circular_plane`\n        "),
    (scia.Material.__init__,
     " Reference to an existing material in the .esa template file in which the xml input file will be loaded."
     "\n\n        :param object_id: ID of the existing material.\n        :param name: name of the existing material."
     "\n        "),
    (scia.LineLoad.CDef,
     "\n        - **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the length of the beam"
     "\n        - **RELATIVE** - relative, where the coordinate must lie between 0 and 1\n        "),
    (scia.HingeOnBeam.Freedom,
     "\n        - **FREE** - The support is free in the specified direction. That is it imposes no constraint in the "
     "direction.\n        - **RIGID** - The support in fully rigid in the specified direction."
     "\n        - **FLEXIBLE** - The support is flexible (elastic) in the specified direction. The user has to define "
     "the\n          required stiffness of the support.\n        "),
    (scia.SciaObject.object_id, " ID of the object in SCIA. "),
    (scia.SciaObject.name, " Name of the object in SCIA. "),
], ids=["factory", "full stop", "two methods", "material", "enumeration", "wrapped meaning", "object_id", "name"])
def test_docstrings(owner, text):
    assert owner.__doc__ == text


def test_every_constructor_documents_how_to_make_it():
    for row in CATALOGUE:
        cls = getattr(scia, row[0])
        doc = cls.__init__.__doc__
        if row[2] and row[0] != "FreeLoad":
            assert doc is None
        elif row[0] in ("ProjectData", "SolverSetup"):
            assert doc.lstrip().startswith("::version(v13.1.0)")
        elif row[0] not in ("Material", "MeshSetup"):
            assert "Do not use this __init__ directly, but create the object by :meth:`~.scia.Model." in doc
    assert scia.FreeLoad.__init__.__doc__.count(":meth:") == 3
    assert scia.Concrete.__init__.__doc__.count("update_concrete_material") == 1


class Named(scia.SciaObject):
    def _serialize_properties(self):
        return {}


@pytest.mark.parametrize("name, refused", [("n", None), (None, None), ("", None), (3, "int"), (StrSub("x"), "StrSub")])
def test_name_is_exactly_a_str_or_none(name, refused):
    if refused:
        message = f"Argument 'name' has incorrect type (expected str, got {refused})"
        with pytest.raises(TypeError, match=message.replace("(", r"\(").replace(")", r"\)")):
            Named(1, name)
    else:
        obj = Named(1, name)
        assert (obj.object_id, obj.name) == (1, name)


def test_float_parameters_convert_only_without_a_none_default():
    material = scia.Material(1, "S235")
    section = scia.RectangularCrossSection(1, "R", material, 2, True)
    assert (section.width, section.height) == (2.0, 1.0) and type(section.width) is float
    assert scia.Subsoil(1, "S", 10, c1x=10).c1x == 10 and type(scia.Subsoil(1, "S", 10, c1x=10).c1x) is int
    assert scia.NumericalCrossSection(1, "N", material, A=2).A == 2 and type(scia.NumericalCrossSection(
        1, "N", material, A=2).A) is int
    with pytest.raises(TypeError):
        scia.RectangularCrossSection(1, "R", material, "2", 1)
    with pytest.raises(TypeError):
        scia.NumericalCrossSection(1, "N", material, 2)


def test_a_subclass_of_a_base_runs_the_base_constructor_through_its_own_class():
    calls = []

    class Traced(scia.SciaObject):
        def __init__(self, object_id, name):
            calls.append("traced")
            super().__init__(object_id, name)

        def _serialize_properties(self):
            return {}

    class Node(scia.Node, Traced):
        pass

    node = Node(1, "N", 0, 0, 0)
    assert calls == ["traced"] and (node.object_id, node.x) == (1, 0.0)


def test_load_runs_again_after_a_failed_one_and_imports_nothing_of_the_package():
    code = textwrap.dedent("""
        import sys, typing
        sequence = typing.Sequence
        del typing.Sequence
        try:
            import brivet.external.scia.object
        except ImportError as error:
            print("failed:", error)
        typing.Sequence = sequence
        import brivet.external.scia.object as scia
        print(len(scia.__all__), sorted(m for m in sys.modules if m.startswith("brivet")))
    """)
    out = run_python(code)
    failed, loaded = out.strip().splitlines()
    assert failed.startswith("failed:") and "Sequence" in failed
    assert loaded == "63 ['brivet', 'brivet.external', 'brivet.external.scia', 'brivet.external.scia.object']"


def test_a_failed_load_adds_an_entry_at_the_statement_that_failed():
    # Each breaks one step of the load: an import, the class statements, the built-ins they use.
    # The import system makes the module's lock with super() from 3.12 on, so super leaves the
    # built-ins only when the finders are asked, once the lock is held.
    out = run_python("""
        import abc, builtins, sys, traceback, typing

        class TakingSuper:
            def find_spec(self, fullname, path=None, target=None):
                if fullname == "brivet.external.scia.object":
                    del builtins.super

        for owner, name, value in [(typing, "Sequence", None), (abc, "ABC", 5), (builtins, "super", None)]:
            kept = getattr(owner, name)
            if owner is builtins:
                sys.meta_path.insert(0, TakingSuper())
            elif value is None:
                delattr(owner, name)
            else:
                setattr(owner, name, value)
            try:
                import brivet.external.scia.object
            except Exception as error:
                entries = [f"{entry.filename}:{entry.lineno}" for entry in traceback.extract_tb(error.__traceback__)
                           if entry.name == "init brivet.external.scia.object"]
                print(type(error).__name__, *entries)
            setattr(owner, name, kept)
            sys.meta_path[:] = [finder for finder in sys.meta_path if not isinstance(finder, TakingSuper)]
        import brivet.external.scia.object
    """)
    source = pathlib.Path(__file__).resolve().parents[1]
    failures = []
    for line in out.splitlines():
        error, entry = line.split()  # exactly one entry of the load
        filename, lineno = entry.split(":")
        failures.append((error, (source / filename).read_text().splitlines()[int(lineno) - 1]))
    assert [error for error, _ in failures] == ["ImportError", "TypeError", "NameError"]
    assert 'from_import("typing"' in failures[0][1]
    assert "define_scia_object(m)" in failures[1][1]
    assert failures[2][1].startswith("// brivet.external.scia.object")  # the module's first line
