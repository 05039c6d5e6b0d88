"""pandas as the tests use it, on every pandas the kit supports."""


def styled(frame, function):
    """frame.style with `function` applied to every cell (Styler.map from pandas 2.1, applymap before)."""
    styler = frame.style
    return styler.map(function) if hasattr(styler, "map") else styler.applymap(function)
