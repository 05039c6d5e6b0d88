# Platform module: stands in for the platform's own brivet.external.ferrolo.objects; not part of
# the kit's native deliverables.
"""Objects, enumerations and base-material tables of the IDEA StatiCa RCS open model.

The ``ferrolo`` module builds its models from these. Constructors take their arguments by
position in the order the model's operations pass them; ids and references by id are made by
the model. Every object answers ``_serialize()`` with JSON-able data in which objects of this
module and enumeration members may stand (the model's encoder writes them).

Units held: lengths in metres, moduli and strengths in Pa, strains as plain ratios.

None where a value is optional stands for the program's default:

* member data: all six checks, kx 1.0, no corrosion, creep coefficient computed by the
  program, relative humidity 65;
* a concrete's dependent parameters: derived from fck;
* a stirrup: not in the shear check, not in the torsion check, mandrel factor 1.0,
  anchorage length 0.0 (applied here when the stirrup is made);
* an extreme's description: "{section_name} - E {i}" (applied here when it is made).
"""
from enum import Enum


class _OpenObject:
    """Base of the open-model objects: ``_serialize`` gives the attributes named in ``_fields``."""
    _fields = ()

    def _serialize(self):
        return {name: getattr(self, name) for name in self._fields}

    def __repr__(self):
        inner = ", ".join(f"{name}={getattr(self, name)!r}" for name in self._fields)
        return f"{type(self).__name__}({inner})"


def _store_fields(obj, values):
    """Sets the attributes named in ``obj._fields`` from a constructor's arguments (``id`` from ``id_``)."""
    for field in obj._fields:
        setattr(obj, field, values["id_" if field == "id" else field])


class _ReferenceElement(_OpenObject):
    """A reference by id to an object of the kind that the class ``kind`` names."""
    _fields = ("id", "type_name")

    def __init__(self, id_, kind):
        self.id = id_
        self.type_name = kind.__name__


# ---------------------------------------------------------------------------------------------
# Enumerations
# ---------------------------------------------------------------------------------------------

class BarSurface(Enum):
    SMOOTH = 0
    RIBBED = 1


class ReinfClass(Enum):
    A = 0
    B = 1
    C = 2


class ReinfType(Enum):
    BARS = 0
    DE_COILED_RODS = 1
    WIRES = 2
    WELDED_FABRIC = 3
    LATTICE_GIRDERS = 4


class ReinfDiagramType(Enum):
    BILINEAR_INCLINED = 0
    BILINEAR_NOT_INCLINED = 1
    USER = 2


class ReinfFabrication(Enum):
    HOT_ROLLED = 0
    COLD_WORKED = 1


class ConcDiagramType(Enum):
    BILINEAR = 0
    PARABOLIC = 1
    USER = 2


class ConcAggregateType(Enum):
    QUARTZITE = 0
    LIMESTONE = 1
    SANDSTONE = 2
    BASALT = 3


class ConcCementClass(Enum):
    S = 0
    N = 1
    R = 2


class CrossSectionType(Enum):
    O = 1  # noqa: E741 (the program's name of a circular section)
    RECT = 2
    TRAPEZOID = 3
    IGN = 4
    IGH = 5
    BEAM_SHAPE_I_HAUNCH_CHAMFER = 6
    TG = 7
    TTFH = 8
    TGREV = 9
    TCHAMFER_1 = 10
    TCHAMFER_2 = 11
    TWH = 12
    TTFHREV = 13
    TWHREV = 14
    GENERAL = 99


class MemberType(Enum):
    UNDEFINED = 0
    BEAM = 1
    COLUMN = 2
    BEAM_SLAB = 3
    HOLLOW_CORE_SLAB = 4
    TWO_WAY_SLAB = 5
    PLATE = 6
    WALL = 7


class TwoWaySlabType(Enum):
    SLAB = 0
    WALL = 1
    DEEP_BEAM = 2
    SHELL_AS_PLATE = 3
    SHELL_AS_WALL = 4


class ConcreteMaterial(Enum):
    C12_15 = "C12/15"
    C16_20 = "C16/20"
    C20_25 = "C20/25"
    C25_30 = "C25/30"
    C30_37 = "C30/37"
    C35_45 = "C35/45"
    C40_50 = "C40/50"
    C45_55 = "C45/55"
    C50_60 = "C50/60"
    C55_67 = "C55/67"
    C60_75 = "C60/75"
    C70_85 = "C70/85"
    C80_95 = "C80/95"
    C90_105 = "C90/105"


class ReinforcementMaterial(Enum):
    B_400A = "B 400A"
    B_400B = "B 400B"
    B_400C = "B 400C"
    B_500A = "B 500A"
    B_500B = "B 500B"
    B_500C = "B 500C"
    B_550A = "B 550A"
    B_550B = "B 550B"
    B_600A = "B 600A"
    B_600B = "B 600B"


# ---------------------------------------------------------------------------------------------
# Base-material tables: names, and strengths in MPa (epsuk in units of 1e-4)
# ---------------------------------------------------------------------------------------------

_MATERIAL_NAMES = {material: {"name": material.value} for material in (*ConcreteMaterial, *ReinforcementMaterial)}

_MATERIAL_PROPERTIES = {material: {"fck": float(material.value[1:].split("/")[0])} for material in ConcreteMaterial}
# Ductility classes: k = ftk / fyk at least 1.05 (A), 1.08 (B), 1.15 (C); strain at maximum
# load at least 2.5 %, 5.0 %, 7.5 %.
_DUCTILITY = {"A": (1.05, 25.0), "B": (1.08, 50.0), "C": (1.15, 75.0)}
for _material in ReinforcementMaterial:
    _k, _epsuk = _DUCTILITY[_material.value[-1]]
    _MATERIAL_PROPERTIES[_material] = {"fyk": float(_material.value[2:5]), "ftk_by_fyk": _k, "epsuk": _epsuk}
del _material, _k, _epsuk


# ---------------------------------------------------------------------------------------------
# Settings and parameters
# ---------------------------------------------------------------------------------------------

class ProjectData(_OpenObject):
    _fields = ("name", "number", "description", "author", "national_annex")

    def __init__(self, name="", number="", description="", author="", national_annex="NoAnnex"):
        self.name = name
        self.number = number
        self.description = description
        self.author = author
        self.national_annex = national_annex


class CodeSettings(_OpenObject):
    _fields = ("evaluation_interaction_diagram", "theta", "theta_min", "theta_max", "n_cycles_fatigue")

    def __init__(self, evaluation_interaction_diagram="NuMuMu", theta=45.0, theta_min=21.8, theta_max=45.0,
                 n_cycles_fatigue=1000000):
        self.evaluation_interaction_diagram = evaluation_interaction_diagram
        self.theta = theta
        self.theta_min = theta_min
        self.theta_max = theta_max
        self.n_cycles_fatigue = n_cycles_fatigue


class ThermalState(_OpenObject):
    """Thermal states of a material: curves of expansion, conductivity, specific heat,
    stress-strain and strain; None for each stands for the program's default curve."""
    _fields = ("expansion", "conductivity", "specific_heat", "stress_strain", "strain")

    def __init__(self, expansion=None, conductivity=None, specific_heat=None, stress_strain=None, strain=None):
        self.expansion = expansion
        self.conductivity = conductivity
        self.specific_heat = specific_heat
        self.stress_strain = stress_strain
        self.strain = strain


class ConcDependentParams(_OpenObject):
    _fields = ("e_cm", "eps_c1", "eps_c2", "eps_c3", "eps_cu1", "eps_cu2", "eps_cu3", "f_ctm", "n_factor")

    def __init__(self, e_cm, eps_c1, eps_c2, eps_c3, eps_cu1, eps_cu2, eps_cu3, f_ctm, n_factor):
        self.e_cm = e_cm
        self.eps_c1 = eps_c1
        self.eps_c2 = eps_c2
        self.eps_c3 = eps_c3
        self.eps_cu1 = eps_cu1
        self.eps_cu2 = eps_cu2
        self.eps_cu3 = eps_cu3
        self.f_ctm = f_ctm
        self.n_factor = n_factor


class CalculationSetup(_OpenObject):
    _fields = ("uls_response", "uls_diagram", "uls_shear", "uls_torsion", "uls_interaction", "sls_crack",
               "sls_stress_limitation", "sls_stiffness", "detailing", "fatigue")

    def __init__(self, uls_response=True, uls_diagram=True, uls_shear=True, uls_torsion=False,
                 uls_interaction=True, sls_crack=True, sls_stress_limitation=True, sls_stiffness=False,
                 detailing=True, fatigue=False):
        self.uls_response = uls_response
        self.uls_diagram = uls_diagram
        self.uls_shear = uls_shear
        self.uls_torsion = uls_torsion
        self.uls_interaction = uls_interaction
        self.sls_crack = sls_crack
        self.sls_stress_limitation = sls_stress_limitation
        self.sls_stiffness = sls_stiffness
        self.detailing = detailing
        self.fatigue = fatigue


class ExposureClassesDataEc2(_OpenObject):
    _fields = ("carbonation", "chlorides", "chlorides_from_sea", "freeze_attack", "chemical_attack")

    def __init__(self, carbonation=None, chlorides=None, chlorides_from_sea=None, freeze_attack=None,
                 chemical_attack=None):
        self.carbonation = carbonation
        self.chlorides = chlorides
        self.chlorides_from_sea = chlorides_from_sea
        self.freeze_attack = freeze_attack
        self.chemical_attack = chemical_attack


# ---------------------------------------------------------------------------------------------
# Materials
# ---------------------------------------------------------------------------------------------

_MATERIAL_FIELDS = ("id", "name", "e_modulus", "g_modulus", "poisson", "unit_mass", "specific_heat",
                    "thermal_expansion", "thermal_conductivity", "is_default", "order_in_code", "thermal_state")


class MatConcrete(_OpenObject):
    """Base of the concrete materials."""


class MatReinforcement(_OpenObject):
    """Base of the reinforcement materials."""


class MatConcreteEc2(MatConcrete):
    _fields = _MATERIAL_FIELDS + ("fck", "stone_diameter", "cement_class", "aggregate_type", "diagram_type",
                                  "silica_fume", "plain_concrete_diagram", "dep_params")

    def __init__(self, id_, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat, thermal_expansion,
                 thermal_conductivity, is_default, order_in_code, thermal_state, fck, stone_diameter,
                 cement_class, aggregate_type, diagram_type, silica_fume, plain_concrete_diagram, dep_params):
        _store_fields(self, locals())


class MatReinforcementEc2(MatReinforcement):
    _fields = _MATERIAL_FIELDS + ("bar_surface", "fyk", "ftk_by_fyk", "epsuk", "ftk", "class_", "type_",
                                  "fabrication", "diagram_type")

    def __init__(self, id_, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat, thermal_expansion,
                 thermal_conductivity, is_default, order_in_code, thermal_state, bar_surface, fyk, ftk_by_fyk,
                 epsuk, ftk, class_, type_, fabrication, diagram_type):
        _store_fields(self, locals())


# ---------------------------------------------------------------------------------------------
# Cross-sections and reinforcement
# ---------------------------------------------------------------------------------------------

class CrossSection(_OpenObject):
    """Base of the cross-sections."""


class CrossSectionParameter(CrossSection):
    """A cross-section of a type and its named parameters (``Width``, ``Height`` ... in metres)."""
    _fields = ("id", "name", "cross_section_type", "material", "parameters")

    def __init__(self, id_, name, cross_section_type, material, **parameters):
        self.id = id_
        self.name = name
        self.cross_section_type = cross_section_type
        self.material = material
        self.parameters = parameters


class CrossSectionComponent(CrossSection):
    """A cross-section made of components: outlines of a material, each with openings."""
    _fields = ("id", "name", "components")

    def __init__(self, id_, name):
        self.id = id_
        self.name = name
        self.components = []

    def create_component(self, outline, material, *, openings=None):
        """Adds a component: the (y, z) vertices of its outline (closed automatically), its concrete
        material and its openings (each a sequence of (y, z) vertices)."""
        self.components.append({"outline": outline, "material": _ReferenceElement(material.id, MatConcrete),
                                "openings": openings})


class ReinforcedBar(_OpenObject):
    _fields = ("coordinates", "diameter", "material")

    def __init__(self, coordinates, diameter, material):
        self.coordinates = coordinates
        self.diameter = diameter
        self.material = material


class Stirrup(_OpenObject):
    _fields = ("points", "diameter", "material", "distance", "shear_check", "torsion_check",
               "mandrel_diameter_factor", "anchorage_length")

    def __init__(self, points, diameter, material, distance, shear_check, torsion_check, mandrel_diameter_factor,
                 anchorage_length):
        self.points = points
        self.diameter = diameter
        self.material = material
        self.distance = distance
        self.shear_check = shear_check
        self.torsion_check = torsion_check
        self.mandrel_diameter_factor = mandrel_diameter_factor
        self.anchorage_length = anchorage_length


class ReinforcedCrossSection(_OpenObject):
    """A cross-section with its bars and stirrups."""
    _fields = ("id", "name", "cross_section", "bars", "stirrups")

    def __init__(self, id_, name, cross_section):
        self.id = id_
        self.name = name
        self.cross_section = cross_section
        self._bars = []
        self._stirrups = []

    @property
    def bars(self):
        return self._bars

    @property
    def stirrups(self):
        return self._stirrups

    def create_bar(self, coordinates, diameter, material):
        bar = ReinforcedBar(coordinates, diameter, _ReferenceElement(material.id, MatReinforcement))
        self._bars.append(bar)
        return bar

    def create_bar_layer(self, *, origin, diameter, material, number_of_bars, delta_y=None, delta_z=None):
        """``number_of_bars`` bars (at least 2) from ``origin`` to ``origin`` + (delta_y, delta_z)."""
        if isinstance(number_of_bars, bool) or not isinstance(number_of_bars, int) or number_of_bars < 2:
            raise ValueError("number_of_bars must be an integer of at least 2")
        y0, z0 = origin
        dy, dz = delta_y or 0.0, delta_z or 0.0
        steps = number_of_bars - 1
        for i in range(number_of_bars):
            self.create_bar((y0 + dy * i / steps, z0 + dz * i / steps), diameter, material)

    def create_stirrup(self, points, diameter, material, distance, shear_check=None, torsion_check=None,
                       mandrel_diameter_factor=None, anchorage_length=None):
        stirrup = Stirrup(points, diameter, _ReferenceElement(material.id, MatReinforcement), distance,
                          False if shear_check is None else shear_check,
                          False if torsion_check is None else torsion_check,
                          1.0 if mandrel_diameter_factor is None else mandrel_diameter_factor,
                          0.0 if anchorage_length is None else anchorage_length)
        self._stirrups.append(stirrup)
        return stirrup


# ---------------------------------------------------------------------------------------------
# Members, sections and their loads
# ---------------------------------------------------------------------------------------------

class CheckMember(_OpenObject):
    """Base of the check members."""


class CheckMember1D(CheckMember):
    _fields = ("id", "name")

    def __init__(self, id_, name):
        self.id = id_
        self.name = name


class _Loading(_OpenObject):
    _fields = ("n", "qy", "qz", "mx", "my", "mz")

    def __init__(self, n=0.0, qy=0.0, qz=0.0, mx=0.0, my=0.0, mz=0.0):
        self.n = n
        self.qy = qy
        self.qz = qz
        self.mx = mx
        self.my = my
        self.mz = mz


class LoadingSLS(_Loading):
    """Internal forces [N, Nm] of a serviceability load combination."""


class LoadingULS(_Loading):
    """Internal forces [N, Nm] of an ultimate load combination."""


class FatigueLoading(_OpenObject):
    _fields = ("max_loading", "min_loading")

    def __init__(self, max_loading=None, min_loading=None):
        self.max_loading = max_loading
        self.min_loading = min_loading


class CheckSectionExtreme(_OpenObject):
    _fields = ("description", "accidental", "fatigue", "frequent", "fundamental", "characteristic",
               "quasi_permanent")

    def __init__(self, description, accidental, fatigue, frequent, fundamental, characteristic, quasi_permanent):
        self.description = description
        self.accidental = accidental
        self.fatigue = fatigue
        self.frequent = frequent
        self.fundamental = fundamental
        self.characteristic = characteristic
        self.quasi_permanent = quasi_permanent


class CheckSection(_OpenObject):
    """Base of the check sections."""


class StandardCheckSection(CheckSection):
    _fields = ("id", "description", "member", "reinf_section", "extremes")

    def __init__(self, id_, description, member, reinf_section):
        self.id = id_
        self.description = description
        self.member = member
        self.reinf_section = reinf_section
        self._extremes = []

    @property
    def extremes(self):
        return self._extremes

    def create_extreme(self, *, description=None, accidental=None, fatigue=None, frequent=None, fundamental=None,
                       characteristic=None, quasi_permanent=None):
        if description is None:
            description = f"{self.description} - E {len(self._extremes) + 1}"
        extreme = CheckSectionExtreme(description, accidental, fatigue, frequent, fundamental, characteristic,
                                      quasi_permanent)
        self._extremes.append(extreme)
        return extreme


class ConcreteMemberDataEc2(_OpenObject):
    _fields = ("member", "member_type", "two_way_slab_type", "calculation_setup", "coeff_kx_for_wmax",
               "exposure_class_data", "creep_coefficient", "relative_humidity")

    def __init__(self, member, member_type, two_way_slab_type, calculation_setup, coeff_kx_for_wmax,
                 exposure_class_data, creep_coefficient, relative_humidity):
        self.member = member
        self.member_type = member_type
        self.two_way_slab_type = two_way_slab_type
        self.calculation_setup = calculation_setup
        self.coeff_kx_for_wmax = coeff_kx_for_wmax
        self.exposure_class_data = exposure_class_data
        self.creep_coefficient = creep_coefficient
        self.relative_humidity = relative_humidity
