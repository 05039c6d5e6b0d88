"""The load of brivet.parametrization: its namespace in load order, the class
tree with type strings and abstract members, aliases, signatures and the
exact-type argument checks."""
import abc
import importlib
import inspect
import logging
import os
import sys
import typing

import pytest

import brivet.core as core
import brivet.parametrization as form
from bad_input import DictSub, ListSub, StrSub
from fresh_interpreter import run_python

ALL = ["ActionButton", "And", "AutocompleteField", "BooleanField", "BoolOperator", "ChildEntityManager",
       "ChildEntityMultiSelectField", "ChildEntityOptionField", "ColorField", "DateField", "DownloadButton",
       "DynamicArray", "DynamicArrayConstraint", "EntityMultiSelectField", "EntityOptionField", "FileField",
       "FunctionLookup", "GeometryMultiSelectField", "GeometrySelectField", "GeoPointField", "GeoPolygonField",
       "GeoPolylineField", "HiddenField", "Image", "IntegerField", "Interaction", "IsEqual", "IsFalse", "IsNotEqual",
       "IsNotNone", "IsTrue", "LineBreak", "Lookup", "MapSelectInteraction", "MultiFileField", "MultiSelectField",
       "Not", "NumberField", "OptimizationButton", "OptionField", "OptionListElement", "Or", "OutputField", "Page",
       "Parametrization", "BrivetParametrization", "RowLookup", "Section", "SetParamsButton",
       "SiblingEntityOptionField", "SiblingEntityMultiSelectField", "Step", "Tab", "Table", "Text", "TextAreaField",
       "TextField"]

IMPORTS = ["copy", "datetime", "logging", "math", "numbers", "warnings", "ABC", "abstractmethod", "OrderedDict",
           "getfullargspec", "signature", "Any", "Callable", "cast", "Dict", "List", "Optional", "Union", "Type",
           "Tuple", "Sequence", "Literal", "Entity", "_API", "API", "FileResource", "ISCLOSE_ATOL", "_OrderedClass",
           "Color", "_removed_argument_deprecation", "_ParamNotFoundError", "UserError", "GeoPoint", "GeoPolyline",
           "GeoPolygon", "np", "Munch", "munchify", "__all__", "logger", "MinMaxType", "VisibleType", "_DATE_FORMAT",
           "_PARAMS_BLACKLIST"]

# class: (bases, type attribute, its value or None for an abstract property); in load order.
CLASSES = {
    "_AttrGroup": ((), None, None),
    "Interaction": (("ABC",), "_type", None),
    "MapSelectInteraction": (("Interaction",), "_type", "map_select"),
    "_ActionButton": (("ABC",), "_button_type", None),
    "DownloadButton": (("_ActionButton",), "_button_type", "download-button"),
    "ActionButton": (("_ActionButton",), "_button_type", "analyse-button"),
    "OptimizationButton": (("_ActionButton",), "_button_type", "optimise-button"),
    "SetParamsButton": (("_ActionButton",), "_button_type", "set-params-button"),
    "Lookup": ((), None, None),
    "FunctionLookup": ((), None, None),
    "RowLookup": ((), None, None),
    "BoolOperator": (("ABC",), None, None),
    "And": (("BoolOperator",), None, None),
    "Or": (("BoolOperator",), None, None),
    "Not": (("BoolOperator",), None, None),
    "IsEqual": (("BoolOperator",), None, None),
    "IsNotEqual": (("IsEqual",), None, None),
    "IsTrue": (("IsEqual",), None, None),
    "IsFalse": (("IsEqual",), None, None),
    "IsNotNone": (("IsNotEqual",), None, None),
    "DynamicArrayConstraint": ((), None, None),
    "DynamicArray": (("_AttrGroup",), "_type", "DynamicArray"),
    "Field": (("ABC",), "_type", None),
    "ColorField": (("Field",), "_type", "color"),
    "DateField": (("Field",), "_type", "date"),
    "NumberField": (("Field",), "_type", "number"),
    "IntegerField": (("NumberField",), "_type", "integer"),
    "TextField": (("Field",), "_type", "text"),
    "OutputField": ((), "_type", "output"),
    "LineBreak": ((), "_type", "lineBreak"),
    "BooleanField": (("Field",), "_type", "toggle"),
    "_SelectField": (("Field", "ABC"), "_type", None),
    "OptionField": (("_SelectField",), "_type", "select"),
    "MultiSelectField": (("_SelectField",), "_type", "select"),
    "AutocompleteField": (("_SelectField",), "_type", "autocomplete"),
    "_EntityField": (("Field", "ABC"), "_type", None),
    "_EntitySelectField": (("_EntityField", "ABC"), "_type", None),
    "EntityOptionField": (("_EntitySelectField",), "_type", "generic_entity"),
    "_EntityOptionField": (("_EntitySelectField", "ABC"), "_type", None),
    "ChildEntityOptionField": (("_EntityOptionField",), "_type", "child_entity"),
    "SiblingEntityOptionField": (("_EntityOptionField",), "_type", "sibling_entity"),
    "_EntityMultiField": (("_EntityField", "ABC"), "_type", None),
    "_EntityMultiSelectField": (("_EntityMultiField", "ABC"), "_type", None),
    "EntityMultiSelectField": (("_EntityMultiField",), "_type", "multi_generic_entity"),
    "ChildEntityMultiSelectField": (("_EntityMultiSelectField",), "_type", "multi_child_entity"),
    "ChildEntityManager": (("Field",), "_type", "child_entity_manager"),
    "SiblingEntityMultiSelectField": (("_EntityMultiSelectField",), "_type", "multi_sibling_entity"),
    "_FileField": (("Field", "ABC"), "_type", None),
    "FileField": (("_FileField",), "_type", "file"),
    "MultiFileField": (("_FileField",), "_type", "multi_file"),
    "_GeometryField": (("Field", "ABC"), "_type", None),
    "GeometrySelectField": (("_GeometryField",), "_type", "geometry_select"),
    "GeometryMultiSelectField": (("_GeometryField",), "_type", "geometry_multi_select"),
    "Table": (("Field", "_AttrGroup"), "_type", "table"),
    "_GeoField": (("Field",), "_type", None),
    "GeoPointField": (("_GeoField",), "_type", "geo_point"),
    "GeoPolylineField": (("_GeoField",), "_type", "geo_polyline"),
    "GeoPolygonField": (("_GeoField",), "_type", "geo_polygon"),
    "_GeoMultiField": (("_GeoField",), "_type", None),
    "_GeoMultiPointField": (("_GeoMultiField",), "_type", "geo_multi_point"),
    "_GeoMultiPolylineField": (("_GeoMultiField",), "_type", "geo_multi_polyline"),
    "_GeoMultiPolygonField": (("_GeoMultiField",), "_type", "geo_multi_polygon"),
    "TextAreaField": (("Field",), "_type", "textarea"),
    "Text": (("Field",), "_type", "text_output"),
    "Image": (("Field",), "_type", "image_output"),
    "HiddenField": ((), "_type", "hidden"),
    "OptionListElement": ((), None, None),
    "Parametrization": ((), None, None),
    "_Group": (("_AttrGroup",), "_type", None),
    "Page": (("_Group",), "_type", "page"),
    "Step": (("Page",), "_type", "step"),
    "Tab": (("_Group",), "_type", "tab"),
    "Section": (("_Group",), "_type", "section"),
}

ALIASES = {"AnalyseButton": "ActionButton", "OptimiseButton": "OptimizationButton", "ToggleButton": "BooleanField",
           "MultipleSelectField": "MultiSelectField", "TableInput": "Table", "TextAreaInput": "TextAreaField",
           "BrivetParametrization": "Parametrization"}

# Abstract classes: the metaclass refuses to instantiate them.
ABSTRACT = ["Interaction", "_ActionButton", "BoolOperator", "Field", "_SelectField", "_EntityField",
            "_EntitySelectField", "_EntityOptionField", "_EntityMultiField", "_EntityMultiSelectField", "_FileField",
            "_GeometryField", "_GeoField", "_GeoMultiField"]


MAPPING = ["geo_point", "geo_polyline", "geo_polygon", "geo_multi_point", "geo_multi_polyline", "geo_multi_polygon",
           "color", "date", "generic_entity", "child_entity", "sibling_entity", "multi_generic_entity",
           "multi_child_entity", "multi_sibling_entity", "file", "multi_file"]


def test_namespace_holds_the_definitions_in_load_order():
    names = [n for n in vars(form) if not (n.startswith("__") and n.endswith("__")) or n == "__all__"]
    expected = list(IMPORTS)
    for name in CLASSES:
        expected.append(name)
        expected += [alias for alias, target in ALIASES.items() if target == name]
        if name == "IsEqual":
            expected.append("_check_string_in_params")
    expected += ["_get_key_recursive", "_set_key_recursive", "_add_key_recursive", "_FIELD_TYPE_MAPPING",
                 "_serialize_params", "_deserialize_params", "_deserialize_summary"]
    assert names == expected
    assert form.__all__ == ALL


def test_imports_constants_and_star_import():
    assert form.np is importlib.import_module("numpy")
    assert form.Munch is importlib.import_module("munch").Munch and form.Color is core.Color
    assert form._OrderedClass is core._OrderedClass and form.ISCLOSE_ATOL == core.ISCLOSE_ATOL
    assert form.Entity is importlib.import_module("brivet.tollan").Entity
    assert form.GeoPoint is importlib.import_module("brivet.geometry").GeoPoint
    assert form.UserError is importlib.import_module("brivet.errors").UserError
    assert form.logger is logging.getLogger("brivet.parametrization")
    assert form._DATE_FORMAT == "%Y-%m-%d"
    assert isinstance(form._PARAMS_BLACKLIST, set) and form._PARAMS_BLACKLIST == {"name", "filename"}
    assert "Name" not in form._PARAMS_BLACKLIST
    assert typing.get_args(form.VisibleType)[:2] == (bool, typing.ForwardRef("BoolOperator"))
    assert typing.get_args(form.MinMaxType)[0] is float
    namespace = {}
    exec("from brivet.parametrization import *", namespace)
    assert sorted(n for n in namespace if n != "__builtins__") == sorted(ALL)
    assert "Field" not in namespace and "AnalyseButton" not in namespace


def test_field_type_mapping_in_order():
    assert list(form._FIELD_TYPE_MAPPING) == MAPPING
    for key, cls in form._FIELD_TYPE_MAPPING.items():
        assert cls._type == key and cls.__module__ == "brivet.parametrization"


@pytest.mark.parametrize("name", list(CLASSES))
def test_class_tree_and_type_strings(name):
    bases, attribute, value = CLASSES[name]
    cls = getattr(form, name)
    assert cls.__name__ == name and cls.__module__ == "brivet.parametrization"
    assert tuple(b.__name__ for b in cls.__bases__) == (bases or ("object",))
    if attribute is not None:
        raw = inspect.getattr_static(cls, attribute)
        if value is None:
            assert isinstance(raw, property) and raw.fget.__isabstractmethod__
        else:
            assert raw == value and type(raw) is str
    assert inspect.isabstract(cls) == (name in ABSTRACT)
    if name in ABSTRACT:
        with pytest.raises(TypeError, match="abstract"):
            cls()
    for member in vars(cls).values():
        function = getattr(member, "__func__", getattr(member, "fget", member))
        if callable(function) and not isinstance(function, type):
            assert function.__module__ in ("brivet.parametrization", "brivet.core")


def test_metaclasses_and_special_relations():
    assert type(form.Field) is abc.ABCMeta and type(form._AttrGroup) is type and type(form._Group) is type
    assert type(form.Parametrization) is core._OrderedClass
    assert form.Table.__mro__[1:] == (form.Field, abc.ABC, form._AttrGroup, object)
    assert not issubclass(form.OutputField, form.Field) and not issubclass(form.HiddenField, form.Field)
    assert not issubclass(form.DynamicArray, form.Field) and not issubclass(form.RowLookup, form.Lookup)
    assert not issubclass(form.EntityOptionField, form._EntityOptionField)
    assert form.Table._SUPPORTED_FIELDS == {form.TextField, form.NumberField, form.IntegerField, form.BooleanField,
                                            form.OptionField, form.AutocompleteField}
    assert form._GeoField.__abstractmethods__ == {"__init__", "_type"}
    assert form._SelectField.__doc__ == " Base-class for fields with distinct choices. "
    assert form.TextAreaField.__doc__ == " Multiple lines textual input. For one line use TextField. "

    class Form(form.BrivetParametrization):
        b = form.NumberField
        a = 1

    assert Form.__fields__ == ("b", "a")


def test_aliases_are_the_same_objects():
    for alias, target in ALIASES.items():
        assert getattr(form, alias) is getattr(form, target)


def _plain(function):
    signature = inspect.signature(function)
    parameters = [p.replace(annotation=p.empty) for p in signature.parameters.values()]
    return str(signature.replace(parameters=parameters, return_annotation=signature.empty))


GENERATE = "(self, name, params, *, entity_id, entity_name, workspace_id, dynamic_array_name=None)"
SIGNATURES = {
    "Interaction.__init__": "(self, view, selection=None)",
    "MapSelectInteraction.__init__": "(self, view, *, selection=None, min_select=1, max_select=None)",
    "_ActionButton.__init__": "(self, ui_name, method, longpoll, visible, always_available, flex, description, "
                              "interaction=None)",
    "DownloadButton.__init__": "(self, ui_name, method, longpoll=False, *, visible=True, always_available=False, "
                               "flex=None, description=None, interaction=None)",
    "SetParamsButton.__init__": "(self, ui_name, method, longpoll=True, *, visible=True, always_available=False, "
                                "flex=None, description=None, interaction=None)",
    "_ActionButton._generate": "(self, name, params, *, entity_id, entity_name, workspace_id)",
    "FunctionLookup.__init__": "(self, func, *func_args, **kwargs)",
    "RowLookup._evaluate": "(self, row_params)",
    "And.__init__": "(self, *operands)",
    "IsEqual.__init__": "(self, operand1, operand2)",
    "IsTrue.__init__": "(self, operand)",
    "_check_string_in_params": "(params, *operands)",
    "DynamicArrayConstraint.__init__": "(self, dynamic_array_name, operand)",
    "DynamicArray.__init__": "(self, ui_name, min=None, max=None, copylast=None, visible=True, default=None, *, "
                             "description=None, row_label=None)",
    "DynamicArray._validate": "(self, name, params, valid_params)",
    "DynamicArray._handle_min_max_constraint": "(self, params, *, origin, entity_id, entity_name, workspace_id)",
    "Field.__init__": "(self, *, ui_name, name=None, prefix=None, suffix=None, default=None, flex=None, "
                      "visible=True, description=None)",
    "Field._handle_visible_constraint": "(cls, constraint, params, dynamic_array_name=None, *, entity_id, "
                                        "entity_name, workspace_id)",
    "Field._get_visibility": "(cls, visible, params, dynamic_array_name, *, entity_id, entity_name, workspace_id)",
    "Field._get_valid_visible_evaluation": "(operand, params, *, entity_id, entity_name, workspace_id)",
    "Field._get_min_max": "(cls, constraint, params, dynamic_array_name=None, *, entity_id, entity_name, "
                          "workspace_id)",
    "Field._validate": "(self, name, params, valid_params, dynamic_array_name=None)",
    "Field._specific_validation": "(self, value, params)",
    "Field._default_generate": GENERATE,
    "ColorField.__init__": "(self, ui_name, name=None, *, default=None, flex=None, visible=True, description=None)",
    "ColorField._deserialize_param": "(value, workspace_id=None, api=None)",
    "NumberField.__init__": "(self, ui_name, name=None, prefix=None, *, suffix=None, default=None, step=None, "
                            "min=None, max=None, num_decimals=None, visible=True, flex=None, variant='standard', "
                            "description=None)",
    "NumberField._handle_min_max_constraint": "(self, params, dynamic_array_name=None, *, origin, entity_id, "
                                              "entity_name, workspace_id)",
    "NumberField._specific_validation": "(self, value, params=None)",
    "IntegerField.__init__": "(self, ui_name, name=None, prefix=None, *, suffix=None, default=None, step=None, "
                             "min=None, max=None, visible=True, flex=None, description=None)",
    "TextField.__init__": "(self, ui_name, name=None, prefix=None, *, suffix=None, default=None, visible=True, "
                          "flex=None, description=None)",
    "OutputField.__init__": "(self, ui_name, *, value=None, prefix=None, suffix=None, visible=True, flex=None, "
                            "description=None)",
    "OutputField._generate": GENERATE,
    "LineBreak.__init__": "(self)",
    "LineBreak._validate": "(self, value)",
    "BooleanField.__init__": "(self, ui_name, name=None, *, default=None, visible=True, flex=None, "
                             "always_available=False, description=None)",
    "_SelectField.__init__": "(self, *, ui_name, name, prefix, suffix, options, default, flex, visible, "
                             "multiple=True, description=None)",
    "_SelectField._sanitize_and_check_options": "(options, field_name='')",
    "OptionField.__init__": "(self, ui_name, options, name=None, prefix=None, suffix=None, default=None, "
                            "visible=True, flex=None, *, description=None, variant='standard', "
                            "autoselect_single_option=False)",
    "MultiSelectField.__init__": "(self, ui_name, options, name=None, prefix=None, suffix=None, default=None, "
                                 "visible=True, flex=None, *, description=None)",
    "_EntityField.__init__": "(self, *, ui_name, name=None, visible=True, flex=None, entity_type_names=None, "
                             "description=None)",
    "EntityOptionField.__init__": "(self, ui_name, entity_type_names, *, name=None, visible=True, flex=None, "
                                  "description=None)",
    "ChildEntityOptionField.__init__": "(self, ui_name, name=None, visible=True, flex=None, *, "
                                       "entity_type_names=None, description=None)",
    "ChildEntityManager.__init__": "(self, entity_type_name, *, visible=True)",
    "FileField.__init__": "(self, ui_name, file_types=None, *, max_size=None, name=None, visible=True, flex=None, "
                          "description=None)",
    "GeometrySelectField.__init__": "(self, ui_name, *, name=None, default=None, visible=True, flex=None, "
                                    "description=None, view=None)",
    "GeometryMultiSelectField.__init__": "(self, ui_name, *, name=None, default=None, visible=True, flex=None, "
                                         "description=None, view=None, min_select=1, max_select=None)",
    "Table.__init__": "(self, ui_name, name=None, *, default=None, visible=True, description=None)",
    "GeoPolygonField.__init__": "(self, ui_name, *, name=None, default=None, visible=True, description=None)",
    "_GeoMultiPointField._deserialize_param": "(value, workspace_id=None, api=None)",
    "TextAreaField.__init__": "(self, ui_name, name=None, default=None, visible=True, flex=100, *, "
                              "description=None)",
    "Text.__init__": "(self, value, *, visible=True, flex=100)",
    "Text._specific_validation": "(self, value, params)",
    "Image.__init__": "(self, path, *, align='center', caption=None, flex=100, max_width=None, visible=True)",
    "HiddenField.__init__": "(self, ui_name, name=None)",
    "OptionListElement.__init__": "(self, value, label=None, visible=True)",
    "Parametrization.__init__": "(self, *, width=None)",
    "Parametrization._generate": "(self, params, entity_id, entity_name, workspace_id)",
    "_Group.__init__": "(self, title, description=None, visible=True)",
    "_Group._specific_validation": "(self, name)",
    "Page.__init__": "(self, title, *, views=None, description=None, visible=True, width=None)",
    "Step.__init__": "(self, title, *, views=None, description=None, enabled=True, previous_label=None, "
                     "next_label=None, on_next=None, width=None)",
    "Step._handle_step_enabled_constraint": "(cls, constraint, params, *, entity_id, entity_name, workspace_id)",
    "Step._get_step_enabled": "(operand, params, *, entity_id, entity_name, workspace_id)",
    "Section.__init__": "(self, title, *, description=None, visible=True)",
    "_get_key_recursive": "(params, key)",
    "_add_key_recursive": "(dictionary, keys, value)",
    "_deserialize_params": "(param_types, params, workspace_id=None, api=None)",
}


def _resolve(path):
    target = form
    for part in path.split("."):
        target = inspect.getattr_static(target, part) if inspect.isclass(target) else getattr(target, part)
    return getattr(target, "__func__", target)


@pytest.mark.parametrize("path", list(SIGNATURES))
def test_signatures(path):
    assert _plain(_resolve(path)) == SIGNATURES[path]


def test_documentation():
    assert form.SetParamsButton.__init__.__doc__ == form._ActionButton.__init__.__doc__
    assert form.MapSelectInteraction.__init__.__doc__.startswith("::version(v13.2.0)")
    assert form.ColorField.__init__.__doc__.startswith("::version(v14.0.0)")
    assert form.BoolOperator._evaluate.__doc__ == "Evaluate the operator."
    assert form.GeoPointField.__init__.__doc__.startswith("GeoPointField can be used for the selection of a "
                                                          "geographical location on a MapView/GeoJSONView.")
    assert "1800" in form.Text.__init__.__doc__ and "::version(v14.3.0)" in form.Image.__init__.__doc__
    assert form._GeometryField._type.__doc__ == "Type of select field required for frontend."


# (call, name of the refused argument); every call passes a wrong type to one text, dict or list parameter.
EXACT_TYPE_CASES = [
    (lambda: form.Lookup(5), "target"),
    (lambda: form.RowLookup(StrSub("a")), "target"),
    (lambda: form.MapSelectInteraction(1), "view"),
    (lambda: form.DownloadButton("a", 1), "method"),
    (lambda: form.ActionButton("a", "m", description=3), "description"),
    (lambda: form.DynamicArrayConstraint(1, None), "dynamic_array_name"),
    (lambda: form.DynamicArray("a", row_label=3), "row_label"),
    (lambda: form.TextField(1, name=2), "ui_name"),
    (lambda: form.TextField("a", default=5), "default"),
    (lambda: form.NumberField("a", variant=1), "variant"),
    (lambda: form.OptionField("a", [], prefix=1), "prefix"),
    (lambda: form.OptionListElement(1, label=2), "label"),
    (lambda: form.ChildEntityManager(5), "entity_type_name"),
    (lambda: form.FileField(1), "ui_name"),
    (lambda: form.GeometrySelectField("a", default=["x"]), "default"),
    (lambda: form.GeometryMultiSelectField("a", default=5), "default"),
    (lambda: form.GeometryMultiSelectField("a", default=ListSub(["x"])), "default"),
    (lambda: form.TextAreaField("a", default=1), "default"),
    (lambda: form.Image("p", caption=1), "caption"),
    (lambda: form.Step("t", next_label=1), "next_label"),
    (lambda: form.HiddenField._validate(None, "a", {}, DictSub()), "valid_params"),
    (lambda: form._Group._validate(None, "a", DictSub(), {}), "params"),
    (lambda: form.Parametrization._validate_field_name(None, ()), "parametrization"),
    (lambda: form.Field._get_min_max(None, {}, entity_id=1, entity_name=5, workspace_id=1), "entity_name"),
    (lambda: form.NumberField._handle_min_max_constraint(None, {}, origin=1, entity_id=1, entity_name="e",
                                                         workspace_id=1), "origin"),
    (lambda: form._get_key_recursive({}, StrSub("a")), "key"),
    (lambda: form._add_key_recursive(DictSub(), "a", 1), "dictionary"),
    (lambda: form._deserialize_summary([]), "summary"),
]


@pytest.mark.parametrize("call, name", EXACT_TYPE_CASES)
def test_exact_type_checks(call, name):
    with pytest.raises(TypeError, match=rf"^Argument '{name}' has incorrect type \(expected "):
        call()


@pytest.mark.parametrize("cls", [form.OptionField, form.MultiSelectField, form.AutocompleteField])
def test_select_fields_document_what_options_may_be(cls):
    entry = next(line for line in cls.__init__.__doc__.splitlines() if line.startswith(":param options:"))
    assert entry.startswith(":param options: Options should be defined as a list of numbers, strings, or "
                            "OptionListElement objects. ")


def test_geometry_multi_select_default_may_be_a_list():
    # The field's value is a list of identifiers, so its default may be one; a single identifier stays accepted.
    for default in (None, "a", ["a", "b"]):
        assert form.GeometryMultiSelectField("Objects", default=default)._default == default


def test_quiet_imports_restore_the_warnings_filters(tmp_path):
    (tmp_path / "munch.py").write_text("import warnings\nwarnings.warn('munch is old', DeprecationWarning)\n"
                                       "class Munch(dict):\n    pass\n\ndef munchify(x):\n    return x\n")
    out = run_python("""
        import warnings
        import brivet.tollan, brivet.geometry  # the modules it imports add their own filters first
        warnings.simplefilter("error")
        before = list(warnings.filters)
        import brivet.parametrization as form
        assert list(warnings.filters) == before
        assert form.Munch.__module__ == "munch"
        print("ok")
    """, PYTHONPATH=str(tmp_path))
    assert out == "ok\n"


def test_a_failed_load_runs_again():
    out = run_python("""
        import sys
        import brivet.tollan  # imports munch itself
        sys.modules["munch"] = None  # munch cannot be imported
        try:
            import brivet.parametrization
        except ImportError:
            print("ImportError", "brivet.parametrization" in sys.modules)
        del sys.modules["munch"]
        import brivet.parametrization as form
        print(form.Munch.__name__)
    """)
    assert out == "ImportError False\nMunch\n"
