// The view decorators of controller methods (View and its seventeen
// subclasses) and the event that a form interaction hands to a button method.
#include <string>

#include "definitions.hpp"

namespace brivet::views {

namespace {

// Registers the abstract Python class View, whose instances decorate controller methods, its
// seventeen decorator subclasses (each bound to one result class) and InteractionEvent. Building a
// decorator checks and stores its label, duration, texts and extra settings on the instance.
// Calling it on a function stores that function and returns the bound _wrapper, which checks the
// function's signature when invoked, calls it and checks the result against the subclass's
// _result_type. _serialize turns the stored attributes into a dict. The geometry decorators first
// turn up_axis and x_axis_to_right into a vector and a flag, then defer to View.__init__.
constexpr Py_ssize_t kMaxDescription = 200;
constexpr Py_ssize_t kMaxUpdateLabel = 30;

// Appended as the last paragraph of View's docstring and of every decorator docstring built by
// decorator_doc.
const char* const kDurationNote = "**(new in v14.15.0)** The 'duration_guess' argument is now optional.";

// ------------------------------------------------------------ View

// A text argument (exactly str or None) of at most `limit` characters.
void check_length(py::handle value, Py_ssize_t limit, const char* argument, py::handle label) {
    // None passes without a check, which keeps description and update_label optional.
    if (value.is_none()) return;
    // A nonzero result is treated as the text's length and reported next to the limit, so a
    // 201-character description against the limit of 200 raises ValueError.
    if (Py_ssize_t length = rt::length_beyond(value, limit))
        rt::raise(PyExc_ValueError,
                  rt::format_text("The '%s' in View %S exceeds the maximum number of characters (%zd / %zd)", argument,
                                  label.ptr(), length, limit));
}

// The slot order follows View.__init__ as registered in define_views; kwargs collects the extra
// settings a subclass passes on.
BRIVET_SLOTS(ViewInit, self, label, duration_guess, description, update_label, kwargs);
py::object view_init(rt::Slots<ViewInit> a) {
    py::handle self = a[ViewInit::self], label = a[ViewInit::label];
    // None becomes 1, so _duration_guess always holds an int once this method returns; this is
    // what makes the argument optional.
    py::object duration_guess = a[ViewInit::duration_guess].is_none()
                                    ? py::object(py::int_(1))
                                    : py::reinterpret_borrow<py::object>(a[ViewInit::duration_guess]);
    // The length checks run before label's type check, so their message formats label with %S
    // whatever its type.
    check_length(a[ViewInit::description], kMaxDescription, "description", label);
    check_length(a[ViewInit::update_label], kMaxUpdateLabel, "update_label", label);
    // Exact check: instances of str subclasses are rejected.
    if (!PyUnicode_CheckExact(label.ptr()))
        rt::raise(rt::global("ViewError"_n), "Input argument 'label' should be of type string.");
    // Exact check: True/False (bool is an int subclass) and floats such as 2.5 both raise
    // ViewError.
    if (!PyLong_CheckExact(duration_guess.ptr()))
        rt::raise(rt::global("ViewError"_n), "Input argument 'duration_guess' should be an integer.");
    rt::setattr(self, "_label"_n, label);
    rt::setattr(self, "_duration_guess"_n, duration_guess);
    rt::setattr(self, "_description"_n, a[ViewInit::description]);
    rt::setattr(self, "_update_label"_n, a[ViewInit::update_label]);
    // The keyword dict is stored as passed; for the geometry decorators it holds view_mode,
    // default_shadow, up_axis and x_axis_to_right.
    rt::setattr(self, "_view_settings"_n, a[ViewInit::kwargs]);
    return py::none();
}

BRIVET_SLOTS(ViewWrapper, self, args, kwargs);
py::object view_wrapper(rt::Slots<ViewWrapper> a) {
    py::handle self = a[ViewWrapper::self], args = a[ViewWrapper::args], kwargs = a[ViewWrapper::kwargs];
    // Set only by __call__, so the wrapper needs the decorator to have been applied to a function
    // first.
    py::object view_function = rt::getattr(self, "_view_function"_n);
    py::object signature = rt::call(rt::global("signature"_n), {view_function});
    py::str rendered = rt::str(signature);
    // The test is textual: the rendered signature must contain the literal "**kwargs", so a
    // var-keyword parameter named **kw fails.
    bool has_kwargs = rt::contains(rendered, py::str("**kwargs"));
    if (!has_kwargs)
        rt::raise(rt::global("ViewError"_n),
                  rt::format_text("Signature of view method '%S' should be of format func(self, ..., **kwargs)",
                                  rt::getattr(view_function, "__name__"_n).ptr()));
    // Iterating the parameters mapping yields the parameter names in declaration order.
    py::object parameters = rt::steal(PyObject_GetIter(rt::getattr(signature, "parameters"_n).ptr()));
    py::object first;
    // Raises StopIteration if the signature has no parameter at all.
    if (!rt::next(parameters, first)) rt::raise(PyExc_StopIteration);
    // Positional arguments are forwarded only when the first parameter is named "self"; otherwise
    // only the keyword arguments reach the function.
    bool bound = rt::equal(first, py::str("self"));
    py::object result = bound ? apply(view_function, args, kwargs)
                              : apply(view_function, py::tuple(), kwargs);
    // A class attribute set by define_decorator, which overrides the abstract property declared on
    // View.
    py::object result_type = rt::getattr(self, "_result_type"_n);
    // An isinstance test, so instances of subclasses of the result class are accepted too.
    if (!rt::is_instance(result, result_type))
        rt::raise(rt::global("ViewError"_n), rt::format_text("Result of view method '%S' should be of type '%S'.",
                                                             rt::getattr(view_function, "__name__"_n).ptr(),
                                                             rt::getattr(result_type, "__name__"_n).ptr()));
    return result;
}

py::object view_serialize(rt::Self a) {
    py::handle self = a.self();
    py::dict out = new_dict();
    put_attributes(out, self, {{"label"_n, "_label"_n},
                               {"duration_guess"_n, "_duration_guess"_n},
                               {"description"_n, "_description"_n},
                               {"update_label"_n, "_update_label"_n},
                               {"view_settings"_n, "_view_settings"_n}});
    // view_type is read from the result class, so each decorator serializes the name its result
    // class declares.
    put(out, "view_type"_n, rt::getattr(rt::getattr(self, "_result_type"), "_view_type_name"_n));
    return out;
}

// ------------------------------------------------------------ geometry views

py::list axis(int x, int y, int z) {
    // Builds a three-int list, e.g. axis(0, 0, 1) gives [0, 0, 1].
    py::list out;
    for (int v : {x, y, z}) out.append(py::int_(v));
    return out;
}

BRIVET_SLOTS(GeometryViewInit, self, label, duration_guess, description, update_label, view_mode, default_shadow,
             up_axis, x_axis_to_right);
py::object geometry_view_init(rt::Slots<GeometryViewInit> a) {
    py::handle self = a[GeometryViewInit::self], view_mode = a[GeometryViewInit::view_mode],
               up_axis = a[GeometryViewInit::up_axis], x_axis_to_right = a[GeometryViewInit::x_axis_to_right];
    // view_mode and up_axis are matched by string equality against these constants.
    py::str two_d("2D"), three_d("3D"), y("Y"), z("Z");
    py::list up;
    // 'Y' gives [0, 1, 0] and is refused for '2D'; 'Z' gives [0, 0, 1]; any other value raises
    // ValueError. With the default 'Z', a 2D view gets [0, 0, 1].
    if (rt::equal(up_axis, y)) {
        if (rt::equal(view_mode, two_d))
            rt::raise(PyExc_ValueError, "Cannot set 'up_axis' if view_mode is set to '2D'.");
        up = axis(0, 1, 0);
    } else if (rt::equal(up_axis, z)) {
        up = axis(0, 0, 1);
    } else {
        rt::raise(PyExc_ValueError, "'up_axis' should be 'Y' or 'Z'.");
    }

    py::object to_right;
    if (x_axis_to_right.is_none()) {
        // Unset flag: a 3D view with up_axis 'Z' warns and keeps False; every other combination
        // gets True. GeometryView('m') warns and stores False, while GeometryView('m',
        // view_mode='2D') stores True silently.
        if (rt::equal(view_mode, three_d) && rt::compare(up_axis, y, Py_NE)) {
            // The runtime type is used, so the warning names the actual subclass, e.g.
            // GeometryAndDataView.
            py::object class_name = rt::getattr(rt::borrow(Py_TYPE(self.ptr())), "__name__");
            rt::warn(rt::format_text(
                         "%S default orientation of the x-axis will be to the right. Please set `x_axis_to_right`. "
                         "See upgrade instruction U90 for more detail.",
                         class_name.ptr()), PyExc_DeprecationWarning);
            to_right = py::bool_(false);
        } else {
            to_right = py::bool_(true);
        }
    } else if (x_axis_to_right.ptr() == Py_False) {
        if (rt::equal(view_mode, two_d))
            rt::raise(PyExc_ValueError, "'x_axis_to_right=False' is currently not supported for view_mode='2D'.");
        if (rt::equal(up_axis, y))
            rt::raise(PyExc_ValueError, "'x_axis_to_right=False' is currently not supported for up_axis='Y'.");
        to_right = py::bool_(false);
    } else {
        // True, or any other value that is not the False object, is stored unchanged.
        to_right = py::reinterpret_borrow<py::object>(x_axis_to_right);
    }

    // These keywords reach View.__init__; description and update_label match its named parameters
    // and are length-checked there, the rest land in its **kwargs and so in _view_settings, with
    // up_axis as a vector rather than a letter.
    py::dict keywords = new_dict();
    put(keywords, "description"_n, a[GeometryViewInit::description]);
    put(keywords, "update_label"_n, a[GeometryViewInit::update_label]);
    put(keywords, "view_mode"_n, view_mode);
    put(keywords, "default_shadow"_n, a[GeometryViewInit::default_shadow]);
    put(keywords, "up_axis"_n, up);
    put(keywords, "x_axis_to_right"_n, to_right);
    // The base initializer runs last, so the axis checks above fire before the checks on label and
    // duration_guess.
    call_super(a, "__init__", py::make_tuple(a[GeometryViewInit::label], a[GeometryViewInit::duration_guess]),
               keywords);
    return py::none();
}

// Docstring of the geometry decorators' __init__; its length limits mirror kMaxDescription and
// kMaxUpdateLabel.
const char* const kGeometryViewInitDoc =
    ":param label: name shown on the view's tab in the editor.\n"
    ":param duration_guess: expected computation time of the view in seconds, used to add a manual refresh\n"
    "    button for long-running views (more than 3 seconds); a rough estimate of the maximum time suffices.\n"
    ":param description: tooltip text shown on hover (at most 200 characters).\n"
    ":param update_label: text of the update button of a slow view (at most 30 characters).\n"
    ":param view_mode: '3D': the camera is free to move and the user chooses between orthographic and\n"
    "    perspective view; '2D': the camera is fixed on the xy-plane with an orthographic view.\n"
    ":param default_shadow: show a shadow when the editor opens; the user can still switch it off.\n"
    ":param up_axis: upward-pointing axis, 'Y' or 'Z' (3D only).\n"
    ":param x_axis_to_right: the x-axis points to the right in the initial view. ::version(v14.8.0)";

// The docstring of a decorator: its role, an example and the release note.
std::string decorator_doc(const char* marker, const char* role, const char* label, const char* result,
                          const char* extra = "") {
    std::string doc;
    // An empty marker adds nothing; otherwise it opens the docstring, followed by a blank line.
    if (*marker) doc += std::string(marker) + "\n\n";
    doc += std::string("Function decorator to instruct the controller method to return ") + role + ".\n\n";
    // For TableView this yields "@TableView('Table')", the get_view header and "return
    // TableResult([[1, 'a'], [2, 'b']])".
    doc += std::string("Example::\n\n") + "    @" + label + "\n    def get_view(self, params, **kwargs):\n" +
           "        return " + result + "\n\n";
    // extra, empty by default, sits between the example and the release note.
    doc += extra;
    doc += kDurationNote;
    return doc;
}

// name and result are class names looked up in or added to the module; example is the decorator
// expression and example_result the returned expression shown in the docstring.
struct Decorator {
    const char* name;
    const char* result;
    const char* marker;
    const char* role;
    const char* example;
    const char* example_result;
};

void define_decorator(rt::Module& m, const Decorator& d, bool geometry_settings) {
    // The 2D example is added only for GeometryView, so GeometryAndDataView gets the geometry
    // __init__ but not that paragraph.
    std::string doc = decorator_doc(d.marker, d.role, d.example, d.example_result,
                                    geometry_settings && std::string(d.name) == "GeometryView"
                                        ? "A 2D model::\n\n    @GeometryView('2D model', view_mode='2D')\n"
                                          "    def get_view(self, params, **kwargs):\n"
                                          "        return GeometryResult(geometry)\n\n"
                                          "See GeometryResult for the content of the result.\n\n"
                                        : "");
    py::object str = rt::builtins().str;
    rt::def_class(m, d.name, {m.get("View")}, doc.c_str(), [&](rt::ClassBody& c) {
        // m.get(d.result) requires the result class to be defined in the module before this
        // decorator.
        c.attr("_result_type", m.get(d.result));
        // Decorators without geometry settings inherit View.__init__ and its **kwargs.
        if (!geometry_settings) return;
        // Fixed keyword-only settings with defaults view_mode '3D', default_shadow False, up_axis
        // 'Z' and x_axis_to_right None; geometry_view_init relies on these defaults.
        c.method("__init__",
                 {rt::arg("label").annot(str).as_str(),
                  rt::arg("duration_guess", py::none()).annot(rt::builtins().int_),
                  rt::kwonly("description", py::none()).annot(str).as_str(),
                  rt::kwonly("update_label", py::none()).annot(str).as_str(),
                  rt::kwonly("view_mode", py::str("3D")).annot(literal({"2D", "3D"})),
                  rt::kwonly("default_shadow", py::bool_(false)).annot(rt::builtins().bool_),
                  rt::kwonly("up_axis", py::str("Z")).annot(literal({"Y", "Z"})),
                  rt::kwonly("x_axis_to_right", py::none()).annot(rt::builtins().bool_)}, geometry_view_init)
            .doc(kGeometryViewInitDoc);
    });
}

// ------------------------------------------------------------ InteractionEvent

BRIVET_SLOTS(EventFromDict, cls, event);
// Reads the "type" and "value" keys and calls cls with them, so a subclass calling _from_dict gets
// an instance of itself.
py::object event_from_dict(rt::Slots<EventFromDict> a) {
    py::handle event = a[EventFromDict::event];
    py::object type = rt::item(event, "type");
    py::object value = rt::item(event, "value");
    return rt::call(a[EventFromDict::cls], {type, value});
}

}  // namespace

// View must be defined first because define_decorator looks it up as the base of each decorator.
void define_views(rt::Module& m) {
    py::object str = rt::builtins().str;
    std::string view_doc =
        "Do not use this class directly in an app.\n\n"
        "Base class of the function decorator that specifies the view to be returned by a controller method;\n"
        "see the subclasses for examples.\n\n" +
        std::string(kDurationNote);
    // Deriving from ABC together with the abstract _result_type below is what keeps View itself
    // abstract.
    rt::def_class(m, "View", {m.get("ABC")}, view_doc.c_str(), [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("label").annot(str).as_str(),
                  rt::arg("duration_guess", py::none()).annot(rt::builtins().int_),
                  rt::kwonly("description", py::none()).annot(str).as_str(),
                  rt::kwonly("update_label", py::none()).annot(str).as_str(), rt::varkw("kwargs")}, view_init)
            .doc(":param label: name shown on the view's tab in the editor.\n"
                 ":param duration_guess: expected computation time of the view in seconds, used to add a manual\n"
                 "    refresh button for long-running views (more than 3 seconds); a rough estimate of the maximum\n"
                 "    time suffices.\n"
                 ":param description: tooltip text shown on hover (at most 200 characters).\n"
                 ":param update_label: text of the update button of a slow view (at most 30 characters).");
        // Returns the bound _wrapper in place of the function; applying the same decorator
        // instance to a second function overwrites _view_function.
        c.method("__call__", {rt::arg("view_function").annot(m.get("Callable"))},
                 [](const rt::Args& a) {
                     rt::setattr(a[0], "_view_function"_n, a[1]);
                     return rt::getattr(a[0], "_wrapper"_n);
                 })
            .returns(m.get("Callable"));
        c.method("_wrapper", {rt::varargs("args"), rt::varkw("kwargs")}, view_wrapper)
            .doc("The specific view method is evaluated within this wrapper: its signature is enforced and the type\n"
                 "of its result is validated.")
            .returns(m.get("_ViewResult"));
        c.property("_result_type", rt::not_implemented)
            .returns(rt::subscript(m.get("Type"), {m.get("_ViewResult")}))
            .abstract();
        // Serializes the attributes stored by __init__ plus the result's view type; see
        // view_serialize.
        c.method("_serialize", {}, view_serialize).returns(rt::builtins().dict);
    });

    const Decorator geometry{"GeometryView", "GeometryResult", "", "a geometry view (2D / 3D)",
                             "GeometryView('3D model')", "GeometryResult(geometry)"};
    const Decorator geometry_and_data{"GeometryAndDataView", "GeometryAndDataResult", "",
                                      "a combination of geometries and data",
                                      "GeometryAndDataView('Model and data')", "GeometryAndDataResult(geometry, data)"};
    // GeometryView and GeometryAndDataView take the geometry __init__; DataView does not.
    define_decorator(m, geometry, true);
    define_decorator(m, {"DataView", "DataResult", "", "a data view with calculation results", "DataView('Results')",
                         "DataResult(data)"}, false);
    define_decorator(m, geometry_and_data, true);

    const Decorator later[] = {
        {"GeoJSONView", "GeoJSONResult", "", "a GeoJSON (geographic data) view", "GeoJSONView('Map')",
         "GeoJSONResult(geojson)"},
        {"GeoJSONAndDataView", "GeoJSONAndDataResult", "", "a combination of GeoJSON and data",
         "GeoJSONAndDataView('Map and data')", "GeoJSONAndDataResult(geojson, data)"},
        {"MapView", "MapResult", "", "a Map (geographic data) view", "MapView('Map')", "MapResult(features)"},
        {"MapAndDataView", "MapAndDataResult", "", "a combination of Map and data", "MapAndDataView('Map and data')",
         "MapAndDataResult(features, data)"},
        {"ImageView", "ImageResult", "::version(v13.7.0)",
         "an image view; supported image types are 'svg', 'jpeg', 'png' and 'gif'", "ImageView('Image')",
         "ImageResult(image)"},
        {"ImageAndDataView", "ImageAndDataResult", "::version(v13.7.0)",
         "a combination of an image and data; supported image types are 'svg', 'jpeg', 'png' and 'gif'",
         "ImageAndDataView('Image and data')", "ImageAndDataResult(image, data)"},
        {"WebView", "WebResult", "", "a web-content view", "WebView('Web')", "WebResult(html=html)"},
        {"WebAndDataView", "WebAndDataResult", "", "a combination of web content and data",
         "WebAndDataView('Web and data')", "WebAndDataResult(html=html, data=data)"},
        {"PlotlyView", "PlotlyResult", "", "a Plotly view", "PlotlyView('Chart')", "PlotlyResult(figure)"},
        {"PlotlyAndDataView", "PlotlyAndDataResult", "", "a combination of a Plotly view and a data view",
         "PlotlyAndDataView('Chart and data')", "PlotlyAndDataResult(figure, data)"},
        {"PDFView", "PDFResult", "", "a PDF view", "PDFView('Report')", "PDFResult(file=file)"},
        {"IFCView", "IFCResult", "::version(v14.6.0)", "an IFC view", "IFCView('Building')", "IFCResult(ifc)"},
        {"IFCAndDataView", "IFCAndDataResult", "::version(v14.6.0)", "a combination of an IFC view and a data view",
         "IFCAndDataView('Building and data')", "IFCAndDataResult(ifc, data)"},
        {"TableView", "TableResult", "::version(v14.13.0)", "a table view", "TableView('Table')",
         "TableResult([[1, 'a'], [2, 'b']])"},
    };
    // None of these take geometry settings, so they all inherit View.__init__.
    for (const Decorator& d : later) define_decorator(m, d, false);
}

void define_interaction_event(rt::Module& m) {
    rt::def_class(
        m, "InteractionEvent", {},
        "Event triggered by the user as a consequence of a :class:`brivet.parametrization.Interaction`; it is\n"
        "handed to the method of the button that owns the interaction as its `event` argument.\n\n"
        "Do not instantiate this class yourself.",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::arg("event_type").annot(rt::builtins().str).as_str(), rt::arg("value").annot(m.get("Any"))},
                     [](const rt::Args& a) {
                         // Stored as "type" and "value", the same keys that _from_dict reads from
                         // the incoming dict.
                         rt::setattr(a[0], "type"_n, a[1]);
                         rt::setattr(a[0], "value"_n, a[2]);
                         return py::none();
                     })
                .doc(":param event_type: type of the event, e.g. 'map_select'.\n"
                     ":param value: value of the user's interaction; for 'map_select' a list of the identifiers of\n"
                     "    the selected features.");
            c.class_method("_from_dict", {rt::arg("event").annot(rt::builtins().dict).as_dict()}, event_from_dict)
                .returns(py::str("InteractionEvent"));
        });
}

}  // namespace brivet::views
