# Platform module: stands in for the platform's own brivet.geo; not part of the kit's native deliverables.
"""Geotechnical data of the platform: ``GEFData``, a parsed CPT file in the GEF format."""

__all__ = ["GEFData"]


class GEFData:
    """A parsed GEF file of a cone penetration test.

    Built from a mapping of its fields; each becomes an attribute of the same name, for example
    ``name``, ``elevation`` and ``qc`` (one value per measurement, levels in millimetres),
    ``fs`` and ``Rf`` (optional), ``ground_level_wrt_reference`` (millimetres), ``project_name``,
    ``project_id``, ``client``, ``x_y_coordinates``, ``excavation_depth``, ``gef_version_number``
    and ``gef_file_date`` (text of the form year-month-day).
    """

    def __init__(self, data):
        for key, value in dict(data).items():
            setattr(self, key, value)

    def __repr__(self):
        return f"GEFData(name={getattr(self, 'name', None)!r})"
