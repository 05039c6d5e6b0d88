"""Result XML of IDEA StatiCa RCS, written for the tests and the benchmark of the ferrolo readers.

The builders return XML text; ``document`` wraps sections into a whole result file.
"""
import random

ROOT = "ArrayOfSectionConcreteCheckResult"


def values(**items):
    """Value elements in order; None gives an empty element, ``...`` leaves the element out."""
    parts = []
    for name, value in items.items():
        if value is ...:
            continue
        parts.append(f"<{name}/>" if value is None else f"<{name}>{value}</{name}>")
    return "".join(parts)


def item(check=None, body="", **items):
    """A check item (ConcreteCheckResultBase) with its Check, value elements and extra body."""
    head = "" if check is None else f"<Check>{check}</Check>"
    return f"<ConcreteCheckResultBase>{head}{values(**items)}{body}</ConcreteCheckResultBase>"


def group(result_type, *items):
    """A result group of one check kind with its CheckResults."""
    return (f"<ConcreteCheckResult><ResultType>{result_type}</ResultType>"
            f"<CheckResults>{''.join(items)}</CheckResults></ConcreteCheckResult>")


def extreme(*groups):
    return f"<SectionExtremeResult><Results>{''.join(groups)}</Results></SectionExtremeResult>"


def section(section_id, *extremes, extreme_results=True):
    parts = [f"<SectionId>{section_id}</SectionId>"]
    if extreme_results:
        parts.append(f"<ExtremeResults>{''.join(extremes)}</ExtremeResults>")
    return f"<SectionConcreteCheckResult>{''.join(parts)}</SectionConcreteCheckResult>"


def document(*sections, declaration='<?xml version="1.0" encoding="utf-8"?>'):
    return f"{declaration}<{ROOT}>{''.join(sections)}</{ROOT}>"


def forces(tag, **components):
    return f"<{tag}>{values(**components)}</{tag}>"


# ---------------------------------------------------------------------------------------------
# Complete check groups
# ---------------------------------------------------------------------------------------------

FORCES = dict(N="-100.5", Qy="0", Qz="12.25", Mx="0", My="210", Mz="-3")


def capacity(check_value="0.5", result="OK", fu1=True):
    fu = forces("Fu", **FORCES)
    if fu1:
        fu += forces("Fu1", N="1", My="2") + forces("Fu2", N="3", My="4")
    return group("Capacity", item("Capacity", body=fu, CheckValue=check_value, Result=result))


def shear(**overrides):
    items = dict(Ved="10", Vrd="20", Vrdc="30", Vrdmax="40", Vrdr="50", Vrds="60", CheckValue="0.25", Result="OK")
    items.update(overrides)
    return group("Shear", item("Shear", **items))


def torsion():
    return group("Torsion", item("Torsion", Ted="1", Trdc="2", Trdmax="3", Trds="4", Trd="5", CheckValue="0.1",
                                 Result="OK"))


def interaction():
    return group("Interaction", item("Interaction", Ned="1", Medy="2", Medz="3", Ved="4", Ted="5", CheckValue="0.6",
                                     CheckValueShearAndTorsion="0.7", CheckValueShearTorsionAndBending="0.8",
                                     Result="OK"))


def crack_width_item(term, w="0.1"):
    return item(f"CrackWidth{term}", N="1", My="2", Mz="3", W=w, Wlim="0.3", CheckValue="0.33", Result="OK")


def crack_width(*terms):
    return group("CrackWidth", *(crack_width_item(t) for t in terms or ("Short", "Long")))


def detailing(longitudinal="0.2", shear_value="0.4"):
    return group("Detailing", item("Detailing", CheckValueLongReinf=longitudinal, CheckValueShearReinf=shear_value,
                                   CheckValue="0.4", Result="OK"))


def stress_item(term, type_check, stress="12.5", check_value="0.5", result="OK"):
    return item(f"StressLimitation{term}", TypeCheck=type_check, Stress=stress, CheckValue=check_value,
                Result=result)


def stress_limitation(*items):
    return group("StressLimitation", *items)


def fatigue(*shear_items, decision="Simplified", maximum=None, minimum=None):
    maximum = FORCES if maximum is None else maximum
    minimum = dict(FORCES, N="-50") if minimum is None else minimum
    body = forces("InternalForceMax", **maximum) + forces("InternalForceMin", **minimum)
    fatigue_item = item("Fatigue", body=body, CheckValue="0.9", DecissionMethod=decision, Result="OK")
    return group("Fatigue", fatigue_item, *shear_items)


def fatigue_shear(internal_forces, ved="1"):
    """A shear item of the fatigue check whose internal forces carry the given texts."""
    body = forces("InternalForces", **internal_forces)
    return item("Shear", body=body, Ved=ved, Vrd="2", Vrdc="3", Vrdmax="4", Vrdr="5", Vrds="6", CheckValue="0.7",
                Result="OK")


def full_extreme():
    """An extreme with every kind of result."""
    return extreme(capacity(), shear(), torsion(), interaction(), crack_width(), detailing(),
                   stress_limitation(stress_item("Short", "Check_7_2_2_Concrete_fck"),
                                     stress_item("Long", "Check_7_2_3_Concrete_fck", stress="7")),
                   fatigue(fatigue_shear(FORCES)))


# ---------------------------------------------------------------------------------------------
# Large documents
# ---------------------------------------------------------------------------------------------

def _number(r):
    return f"{r.uniform(-1e5, 1e5):.4f}"


def _generated_extreme(r):
    f = {k: _number(r) for k in FORCES}
    fu = forces("Fu", **f) + forces("Fu1", **f) + forces("Fu2", **f)
    groups = [
        group("Capacity", item("Capacity", body=fu, CheckValue=f"{r.random():.4f}", Result="OK")),
        group("Shear", item("Shear", Ved=_number(r), Vrd=_number(r), Vrdc=_number(r), Vrdmax=_number(r),
                            Vrdr=_number(r), Vrds=_number(r), CheckValue=f"{r.random():.4f}", Result="OK")),
        group("CrackWidth", *(item(f"CrackWidth{t}", N=_number(r), My=_number(r), Mz=_number(r),
                                   W=f"{r.random():.5f}", Wlim="0.0003", CheckValue=f"{r.random():.4f}", Result="OK")
                              for t in ("Short", "Long"))),
        group("Detailing", item("Detailing", CheckValueLongReinf=f"{r.random():.4f}",
                                CheckValueShearReinf=f"{r.random():.4f}", CheckValue=f"{r.random():.4f}",
                                Result="OK")),
        group("StressLimitation", *(stress_item(t, c, stress=_number(r), check_value=f"{r.random():.4f}")
                                    for t, c in (("Short", "Check_7_2_2_Concrete_fck"),
                                                 ("Long", "Check_7_2_3_Concrete_fck")))),
    ]
    return extreme(*groups)


def generate(size, extremes=3, seed=1, indent=True):
    """A result document of about ``size`` characters, pretty-printed like the program's files when
    ``indent`` is true."""
    r = random.Random(seed)
    parts = ['<?xml version="1.0" encoding="utf-8"?>\n', f'<{ROOT} xmlns:xsd="http://www.w3.org/2001/XMLSchema">']
    length = sum(map(len, parts))
    section_id = 0
    while length < size:
        section_id += 1
        text = section(section_id, *(_generated_extreme(r) for _ in range(extremes)))
        if indent:
            text = text.replace("><", ">\n    <")
        parts.append("\n  " + text)
        length += len(parts[-1])
    parts.append(f"\n</{ROOT}>\n")
    return "".join(parts)
