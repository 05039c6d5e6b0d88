"""The layout containers (pages, steps, tabs, sections) and the form root: their elements for the editor,
the evaluation of visibility and step enablement, the nesting rules and the valid parameter set."""
import copy
import gc
import weakref

import pytest

import brivet.parametrization as form
from brivet.errors import UserError
from parametrization_support import CONTEXT, ERROR, caught, logged, params, raises, returns


def tab_with(**children):
    tab = form.Tab("T")
    for name, child in children.items():
        setattr(tab, name, child)
    return tab


# ------------------------------------------------------------------ the attribute container

def test_children_keep_the_order_of_their_first_assignment():
    tab = form.Tab("T")
    tab.b, tab.a = form.TextField("B"), form.TextField("A")
    replacement = form.NumberField("B2")
    tab.b = replacement
    assert list(tab._attrs) == ["_title", "_description", "_visible", "b", "a"]
    assert tab.b is replacement and tab._title == "T"
    assert [c["ui_name"] for c in tab._generate_entity_type("t")["content"]] == ["B2", "A"]


def test_a_missing_child_raises_attribute_error_with_its_name():
    with pytest.raises(AttributeError) as info:
        form.Section("S").length
    assert info.value.args == ("length",) and info.value.__cause__ is None and info.value.__suppress_context__


def test_an_instance_without_its_container_fails_plainly():
    bare = form._AttrGroup.__new__(form._AttrGroup)
    with pytest.raises(AttributeError):
        bare.anything
    with pytest.raises(AttributeError):
        bare.child = 1
    duplicate = copy.copy(tab_with(x=form.TextField("X")))  # copying makes such an instance first
    assert duplicate.x._ui_name == "X"


def test_groups_are_collected_through_their_callbacks():
    tab = form.Tab("T")

    def visible(params, **kwargs):
        return True
    visible.tab = tab
    tab.child = form.TextField("X", visible=visible)
    tab._visible = visible
    ref = weakref.ref(tab)
    del tab, visible
    gc.collect()
    assert ref() is None


# ------------------------------------------------------------------ group construction

@pytest.mark.parametrize("make, error, message", [
    (lambda: form.Tab("T", description="x" * 201), ValueError,
     r"^The 'description' in tab 'T' exceeds the maximum number of characters \(201 / 200\)$"),
    (lambda: form.Section(None, description="x" * 300), ValueError, r"^The 'description' in section 'None' exceeds"),
    (lambda: form.Page("P", description="x" * 201), ValueError, r"^The 'description' in page 'P'"),
    (lambda: form.Tab("T", visible=lambda params, **kw: True), TypeError,
     r"^Signature of callback function '<lambda>' in field 'T' should be of format func\(\.\.\., \*\*kwargs\)$"),
    (lambda: form.Tab(5), TypeError, r"^Argument 'title' has incorrect type \(expected str, got int\)$"),
    (lambda: form.Section("S", "description"), TypeError, "positional"),
])
def test_group_construction_errors(make, error, message):
    with pytest.raises(error, match=message):
        make()


def test_group_construction_accepts():
    tab = form.Tab("T", description="x" * 200, visible=lambda params, entity_id, entity_name, **kwargs: True)
    assert tab._description == "x" * 200
    assert isinstance(form.Section("S", visible=form.Lookup("a"))._visible, form.Lookup)


# ------------------------------------------------------------------ static and generated elements

def test_nested_static_elements():
    page = form.Page("P")
    page.tab = form.Tab("T", description="tip")
    page.tab.section = form.Section("S")
    page.tab.section.length = form.NumberField("L")
    page.tab._hidden = form.TextField("never shown")
    element = page._generate_entity_type("page")
    tab = element["content"][0]
    assert list(tab.items())[:5] == [("title", "T"), ("type", "tab"), ("name", "page.tab"), ("description", "tip"),
                                     ("parametrization_path", "page.tab")]
    section = tab["content"][0]
    assert list(section) == ["title", "type", "name", "description", "parametrization_path", "content", "visible"]
    assert section["name"] == section["parametrization_path"] == "page.tab.section"
    assert section["content"][0]["parametrization_path"] == "page.tab.section.length"
    assert len(tab["content"]) == 1


def test_children_of_a_group_without_a_path():
    assert tab_with(x=form.TextField("X"))._generate_entity_type(None)["content"][0]["name"] == "None.x"


def test_empty_group_generation():
    result = form.Section("S")._generate("s", params(), **CONTEXT)
    assert result == {"parametrization": {"title": "S", "type": "section", "name": "s", "description": None,
                                          "parametrization_path": "s", "content": [], "visible": True,
                                          "callback_exceptions": []},
                      "callback_exceptions": []}
    assert list(result["parametrization"])[-2:] == ["visible", "callback_exceptions"]


@pytest.mark.parametrize("error, message", [(UserError("Check the tab"), "Check the tab"), (ValueError("x"), None)])
def test_a_failing_visibility_callback_is_reported_behind_the_children(caplog, error, message):
    tab = tab_with(x=form.TextField("X", visible=raises(UserError("child"))))
    tab._visible = raises(error)
    result = tab._generate("t", params(), **CONTEXT)
    element = result["parametrization"]
    assert element["visible"] is None and element["callback_exceptions"] == [{"origin": "visible", "message": message}]
    assert result["callback_exceptions"] == [
        {"label": "X", "parametrization_path": "t.x", "message": "child"},
        {"label": "T", "parametrization_path": "t", "message": message}]
    assert [level for level, _, _ in logged(caplog)] == [ERROR, ERROR]


def test_visibility_constraints_of_groups():
    section = form.Section("S", visible=form.IsEqual(form.Lookup("a"), 1))
    assert section._generate("s", params(a=1), **CONTEXT)["parametrization"]["visible"] is True
    assert section._generate("s", params(a=2), **CONTEXT)["parametrization"]["visible"] is False
    seen = []

    def visible(params, **kwargs):
        seen.append(kwargs)
        return False
    form.Tab("T", visible=visible)._generate("t", params(), **CONTEXT)
    assert seen == [CONTEXT]


# ------------------------------------------------------------------ nesting rules

@pytest.mark.parametrize("container, child, message", [
    (form.Page, form.Step("S"), "Not allowed to add a Page/Step as attribute of a Page/Step ('p.child')"),
    (form.Step, form.Page("P"), "Not allowed to add a Page/Step as attribute of a Page/Step ('p.child')"),
    (form.Tab, form.Step("S"), "Not allowed to add a Page/Step as attribute of a Tab ('p.child')"),
    (form.Tab, form.Tab("T"), "Not allowed to add a Tab as attribute of a Tab ('p.child')"),
    (form.Section, form.Page("P"), "Not allowed to add a Page/Step as attribute of a Section ('p.child')"),
    (form.Section, form.Tab("T"), "Not allowed to add a Tab as attribute of a Section ('p.child')"),
    (form.Section, form.Section("S"), "Not allowed to add a Section as attribute of a Section ('p.child')"),
    (form.Tab, form.Section("S"), None),
    (form.Page, form.Tab("T"), None),
])
def test_nesting_rules(container, child, message):
    group = container("G")
    group.child = child  # attaching is always accepted
    group._private = form.Page("never tested")
    for generate in (lambda: group._generate_entity_type("p"), lambda: group._generate("p", params(), **CONTEXT)):
        if message is None:
            generate()
        else:
            with pytest.raises(TypeError) as info:
                generate()
            assert str(info.value) == message


def test_the_first_refused_child_is_reported():
    tab = tab_with(first=form.Tab("A"), second=form.Page("B"))
    with pytest.raises(TypeError, match=r"Tab as attribute of a Tab \('t.first'\)"):
        tab._generate_entity_type("t")


# ------------------------------------------------------------------ valid parameters of a group

def test_group_validation_walks_fields_groups_and_hidden_values():
    class Hidden(form.HiddenField):
        pass
    tab = tab_with(a=form.NumberField("A"), sec=form.Section("S"), button=form.ActionButton("Go", "go"),
                   gap=form.LineBreak(), other=Hidden("h"), hidden=form.HiddenField("H", "stored"),
                   invisible=form.NumberField("I", visible=False))
    tab.sec.b = form.TextField("B")
    tab._private = form.NumberField("P")  # validated under its path all the same
    values = {"t": {"a": 1, "sec": {"b": "x"}, "other": 5, "_private": 2, "invisible": 3}, "stored": "h"}
    assert tab._validate("t", values, {}) == {"t": {"a": 1, "sec": {"b": "x"}, "_private": 2}, "stored": "h"}


def test_group_validation_needs_dict_results():
    class Odd(form.NumberField):
        def _validate(self, name, params, valid_params, dynamic_array_name=None):
            return ["not", "a", "dict"]
    with pytest.raises(TypeError, match="^Expected dict, got list$"):
        tab_with(odd=Odd("O"))._validate("t", {}, {})
    with pytest.raises(TypeError, match=r"^Argument 'params' has incorrect type \(expected dict, got Munch\)$"):
        form.Tab("T")._validate("t", params(), {})


# ------------------------------------------------------------------ pages

@pytest.mark.parametrize("views, expected", [(None, []), ("view_a", ["view_a"]), (("a", "b"), ["a", "b"]),
                                             (type("Sub", (str,), {})("ab"), ["a", "b"])])
def test_page_views(views, expected):
    element = form.Page("P", views=views)._generate_entity_type("p")
    assert element["views"] == expected and list(element)[-2:] == ["views", "width"]


@pytest.mark.parametrize("make, error, message", [
    (lambda: form.Page("P", views=5), TypeError,
     r"^Page/Step input 'views' should be of type 'str' or 'Sequence\[str\]', got <class 'int'>$"),
    (lambda: form.Page("P", width=19), ValueError, r"^Page/Step input argument 'width' should be between 20 and 80.$"),
    (lambda: form.Step("S", width=81), ValueError, "^Page/Step input argument 'width' should be between 20 and 80.$"),
    (lambda: form.Page("P", width=50.0), TypeError, "^Page/Step input argument 'width' should be of type 'int'.$"),
    (lambda: form.Page("P", width=True), TypeError, "^Page/Step input argument 'width' should be of type 'int'.$"),
    (lambda: form.Page("P", description="x" * 201, width=5), ValueError, "description"),
])
def test_page_construction_errors(make, error, message):
    with pytest.raises(error, match=message) as info:
        make()
    assert info.value.__cause__ is None


@pytest.mark.parametrize("width", [20, 80, None])
def test_page_width(width):
    assert form.Page("P", width=width)._generate_entity_type("p")["width"] == width


def test_a_page_whose_visibility_fails_keeps_its_views():
    page = form.Page("P", views="v", width=30, visible=raises(ValueError("no")))
    element = page._generate("p", params(), **CONTEXT)["parametrization"]
    assert list(element)[-4:] == ["visible", "views", "width", "callback_exceptions"]
    assert (element["visible"], element["views"], element["width"]) == (None, ["v"], 30)
    assert element["callback_exceptions"] == [{"origin": "visible", "message": None}]


# ------------------------------------------------------------------ steps

STEP_KEYS = ["title", "type", "name", "description", "parametrization_path", "content", "views", "width",
             "previous_label", "next_label", "has_on_next", "enabled"]


def on_next(params, **kwargs):
    pass


def test_step_elements():
    step = form.Step("S", views=["v"], previous_label="", next_label="x" * 30, on_next=on_next, enabled=False)
    step.a = form.TextField("A")
    static = step._generate_entity_type("s")
    assert list(static) == STEP_KEYS and static["enabled"] is None and static["has_on_next"] is True
    assert (static["previous_label"], static["next_label"]) == ("", "x" * 30)
    result, warnings = caught(lambda: step._generate("s", params(), **CONTEXT))
    assert list(result["parametrization"]) == STEP_KEYS and result["parametrization"]["enabled"] is False
    assert warnings == [] and result["callback_exceptions"] == []
    assert form.Step("S")._generate_entity_type("s")["has_on_next"] is False


@pytest.mark.parametrize("make, error, message", [
    (lambda: form.Step("S", previous_label="x" * 31), ValueError,
     r"^The 'previous_label' in step 'S' exceeds the maximum number of characters \(31 / 30\)$"),
    (lambda: form.Step(None, next_label="x" * 40), ValueError, r"^The 'next_label' in step 'None' exceeds"),
    (lambda: form.Step("S", on_next=lambda params, **kw: None), TypeError,
     r"^Signature of `on_next` callback '<lambda>' in Step 'S' should be of format func\(\.\.\., \*\*kwargs\)$"),
    (lambda: form.Step("S", enabled=lambda params, **kw: None), TypeError,
     r"^Signature of `enabled` callback '<lambda>' in Step 'S' should be of format"),
    (lambda: form.Step("S", on_next=5), TypeError, "callable"),
    (lambda: form.Step("S", visible=False), TypeError, "visible"),
])
def test_step_construction_errors(make, error, message):
    with pytest.raises(error, match=message):
        make()


W1 = ("Operand '{}' that is used to set step enabled property does not evaluate to a boolean, please check your "
      "logic. Step will be enabled.")
W2 = ("Operand 'Lookup(a.b)' that is used to set set step enabled property points to a target which cannot be "
      "found in the parametrization, please check your logic. Step will be enabled.")


def named(function, name):
    function.__name__ = function.__qualname__ = name
    return function


@pytest.mark.parametrize("enabled, expected, warned, record", [
    (True, True, None, None),
    (named(returns(0), "zero"), True, "W1", None),
    (named(returns(None), "nothing"), True, "W1", None),
    (named(returns(False), "off"), False, None, None),
    (form.Lookup("a.b"), True, W2, None),
    (form.IsEqual(form.Lookup("x"), 1), True, None, None),
    (named(raises(TypeError("wrong")), "typed"), True, "W1", None),
    (named(raises(UserError("Fill in step 1")), "user"), None, None, "Fill in step 1"),
    (named(raises(ValueError("bad")), "bad"), None, None, "None"),
    (1, None, None, "None"),  # neither bool, callable nor constraint: it cannot be evaluated
])
def test_step_enablement(caplog, enabled, expected, warned, record):
    step = form.Step("Step 2", enabled=enabled)
    result, warnings = caught(lambda: step._generate("steps.two", params(x=1), **CONTEXT))
    assert result["parametrization"]["enabled"] is expected
    if warned == "W1":
        warned = W1.format(enabled)
    assert warnings == ([] if warned is None else [warned])
    if record is None:
        assert result["callback_exceptions"] == [] and logged(caplog) == []
    else:
        message = None if record == "None" else record
        assert result["callback_exceptions"] == [{"label": "Step 2", "parametrization_path": "steps.two",
                                                  "message": message}]
        [(level, text, kind)] = logged(caplog)
        assert level == ERROR and text == "" and kind is not None


def test_enablement_callbacks_receive_the_entity_and_the_step_handler_is_its_own():
    seen = []

    def enabled(params, **kwargs):
        seen.append((dict(params), kwargs))
        return True
    assert form.Step._get_step_enabled(enabled, params(a=1), **CONTEXT) is True
    assert seen == [({"a": 1}, CONTEXT)]
    assert form.Step._handle_step_enabled_constraint(raises(UserError("m")), params(), **CONTEXT) == \
        (None, {"origin": "enabled", "message": "m"})

    class Always(form.Step):
        @staticmethod
        def _get_step_enabled(operand, params, **kwargs):
            return "overridden"
    assert Always._handle_step_enabled_constraint(False, params(), **CONTEXT) == ("overridden", None)
    step = Always("S", enabled=False)  # generation uses the handler of Step itself
    assert step._generate("s", params(), **CONTEXT)["parametrization"]["enabled"] is False


# ------------------------------------------------------------------ the form root

class Empty(form.Parametrization):
    pass


def test_an_empty_form():
    assert Empty()._generate_entity_type() == []
    assert Empty()._generate(params(), **CONTEXT) == {"parametrization": [], "callback_exceptions": []}
    assert Empty()._create_valid_params({"url": "u", "other": 1}) == {"url": "u"}
    assert Empty()._create_valid_params({"name": "n", "_is_processed": True, "url": 3}) == \
        {"name": "n", "url": 3, "_is_processed": True}


def test_the_form_root_walks_its_elements_in_order():
    class Form(form.Parametrization):
        _options = ["shared", "values"]
        length = form.BooleanField("Length")
        tab = form.Tab("Tab")
        tab.width = form.NumberField("Width", visible=form.Lookup("length"))
        go = form.ActionButton("Go", "go")
        gap = form.LineBreak()
        note = form.HiddenField("Note")
    values = {"length": True, "tab": {"width": 3}, "note": "n", "url": "u", "name": "before"}
    valid = Form()._create_valid_params(values)
    assert valid == {"length": True, "tab": {"width": 3}, "note": "n", "name": "before", "url": "u"}
    assert list(valid)[-2:] == ["name", "url"]
    static = Form()._generate_entity_type()
    assert [spec.get("type") for spec in static] == ["toggle", "tab", "analyse-button", "lineBreak", "hidden"]
    assert Form()._create_valid_params({**values, "length": False}) == \
        {"length": False, "note": "n", "name": "before", "url": "u"}
    generated = Form()._generate(params(length=False, tab={}), 1, "e", 1)
    assert generated["parametrization"][1]["content"][0]["visible"] is False


def test_a_missing_value_names_its_parameter():
    class Form(form.Parametrization):
        tab = form.Tab("Tab")
        tab.width = form.NumberField("Width")
    with pytest.raises(form._ParamNotFoundError) as info:
        Form()._create_valid_params({"tab": {}})
    assert info.value._key == "tab.width"


def test_reserved_field_names():
    class Form(form.Parametrization):
        filename = form.TextField("File name")
        tab = form.Tab("Tab")
        tab.field = form.TextField("F", name="name")
    with pytest.raises(ValueError, match="^Not allowed to use 'filename' as field name.$"):
        Form()._generate_entity_type()
    assert Form()._generate(params(), **CONTEXT)["parametrization"][0]["name"] == "filename"
    with pytest.raises(ValueError, match="^Not allowed to use 'name' as field name.$"):
        Form()._validate_field_name([{"name": "ok", "content": [{"name": "x"}, {"name": "name"}]}])
    Form()._validate_field_name([{"title": "no name"}, {"name": "a", "content": []}])
    with pytest.raises(TypeError):
        Form()._validate_field_name([{"name": "a", "content": None}])


def test_summary_records_follow_the_class_body():
    def failing(text):
        return raises(UserError(text))

    class Form(form.Parametrization):
        first = form.Section("First", visible=failing("first"))
        first.a = form.TextField("A", visible=failing("a"))
        second = form.Tab("Second", visible=failing("second"))
        second.b = form.TextField("B", visible=failing("b"))
        second.c = form.TextField("C")
    result = Form()._generate(params(), **CONTEXT)
    assert [(r["label"], r["parametrization_path"], r["message"]) for r in result["callback_exceptions"]] == [
        ("A", "first.a", "a"), ("First", "first", "first"), ("B", "second.b", "b"), ("Second", "second", "second")]


@pytest.mark.parametrize("width, error", [(20, None), (80, None), (None, None), (19, ValueError), (81, ValueError),
                                          (True, TypeError), (50.0, TypeError)])
def test_form_width(width, error):
    if error is None:
        assert form.Parametrization(width=width)._width == width
    elif error is ValueError:
        with pytest.raises(ValueError, match="^Parametrization input argument 'width' should be between 20 and 80.$"):
            form.Parametrization(width=width)
    else:
        with pytest.raises(TypeError, match="^Parametrization input argument 'width' should be of type 'int'.$"):
            form.Parametrization(width=width)


def test_the_old_name_is_the_same_class():
    assert form.BrivetParametrization is form.Parametrization
