// The sub-results of geometry, image, GeoJSON, web, Plotly, PDF and IFC views:
// each writes its part of a view payload (uploading the file it carries to
// the platform's temporary storage where the payload holds a URL) and turns
// a stored payload back into files and objects.
#include <string>

#include "core/table_types.hpp"
#include "definitions.hpp"

namespace brivet::views {

namespace {

// Matched only at the start of the decoded text: an optional XML declaration followed by text
// without a tag, then any number of XML comments each followed by such text, then `<svg` or
// `<!DOCTYPE svg` at a word boundary. The load compiles it with DOTALL, so a comment body may span
// lines. Text that starts "<?xml ...?>" and then "<svg" matches; text that starts "<html><svg"
// does not.
const char* const kSvgPattern = "(?:<\\?xml\\b[^>]*>[^<]*)?(?:<!--.*?-->[^<]*)*(?:<svg|<!DOCTYPE svg)\\b";

// The compiled SVG pattern, made by the module load (the module lives as long
// as the process).
PyObject* svg_pattern = nullptr;

// Turns a stored URL back into a File through the module's File.from_url; the geometry, web, PDF
// and IFC payloads all use it.
py::object from_url(py::handle url) { return rt::call_method(rt::global("File"_n), "from_url", {url}); }

// ------------------------------------------------------------ geometry

bool valid_extension(py::handle lowered) {
    // geometry_type is checked after lowering. Text is checked code point by code point by
    // core::is_file_extension. Anything else goes through re.fullmatch with `[a-zA-Z0-9]+`, so the
    // exception it raises is the one that test would raise.
    if (!PyUnicode_Check(lowered.ptr())) {
        // Not text: the pattern test raises what a regular expression raises.
        return !rt::call(rt::getattr(rt::global("re"_n), "fullmatch"_n), {py::str("[a-zA-Z0-9]+"), lowered})
                    .is_none();
    }
    // Copying into UTF-32 hands the check whole code points, whatever storage width the Python
    // string uses internally.
    std::u32string code_points;
    Py_ssize_t n = PyUnicode_GET_LENGTH(lowered.ptr());
    code_points.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) code_points.push_back(PyUnicode_READ_CHAR(lowered.ptr(), i));
    return core::is_file_extension(code_points);
}

// A lone TransformableObject is wrapped in a one-element list so that it takes the sequence path.
// A File is uploaded as it is. Any other value is turned into a tuple and spread as positional
// arguments to _GLTF.to_gltf. The type is lowered once, so "GLB" becomes "glb", the upload is
// named "brivet.glb" and the payload says "glb".
py::object geometry_serialize(rt::Self a) {
    py::handle self = a.self();
    py::object geometry = rt::getattr(self, "geometry"_n);
    if (rt::is_instance(geometry, rt::global("TransformableObject"_n))) {
        py::list one;
        one.append(geometry);
        geometry = one;
    }
    py::object file;
    if (rt::is_instance(geometry, rt::global("File"_n))) {
        file = geometry;
    } else {
        // PySequence_Tuple accepts any iterable; a geometry that is neither a File nor iterable
        // fails here with the TypeError Python raises.
        py::object objects = rt::steal(PySequence_Tuple(geometry.ptr()));
        file = apply(rt::getattr(rt::global("_GLTF"_n), "to_gltf"_n), objects);
    }
    // The lowered text is used for the check, the upload's file name and the payload, so all three
    // always agree.
    py::object lowered = rt::call_method(rt::getattr(self, "geometry_type"_n), "lower");
    if (!valid_extension(lowered))
        rt::raise(PyExc_ValueError, rt::format_text("geometry_type '%S' is not a valid file extension", lowered.ptr()));
    // No view type is passed, so the upload call gets only the stream and the file name.
    py::object url = upload_temporary(file, rt::format_text("brivet.%S", lowered.ptr()), nullptr);

    // Labels that are None or empty give an empty list. Otherwise each label contributes what its
    // serialize method returns.
    py::list labels;
    py::object given = rt::getattr(self, "labels"_n);
    if (rt::truthy(given)) {
        for (py::handle label : given) labels.append(rt::call_method(label, "serialize"));
    }
    py::dict out = new_dict();
    put(out, "geometry"_n, url);
    put(out, "geometry_type"_n, lowered);
    put(out, "labels"_n, labels);
    return out;
}

// Changes the stored dict in place and returns the same dict. The "geometry" URL becomes a File,
// and every stored label is rebuilt by Label._deserialize.
py::object geometry_deserialize(rt::Slots<Deserialize> a) {
    py::object data = py::reinterpret_borrow<py::object>(a[Deserialize::data]);
    py::handle geometry_key = "geometry"_n, labels_key = "labels"_n;
    // PyObject_SetItem reports failure as a negative result with the Python error set;
    // throw_current turns that error into a C++ exception.
    if (PyObject_SetItem(data.ptr(), geometry_key.ptr(), from_url(rt::item(data, geometry_key)).ptr()) < 0)
        rt::throw_current();
    py::object rebuild = rt::getattr(rt::global("Label"_n), "_deserialize"_n);
    py::list labels;
    for (py::handle stored : rt::item(data, labels_key)) labels.append(rt::call(rebuild, {stored}));
    if (PyObject_SetItem(data.ptr(), labels_key.ptr(), labels.ptr()) < 0) rt::throw_current();
    return data;
}

// ------------------------------------------------------------ image

py::object image_validate_type(rt::Self a) {
    // The stream from open_binary is handed to the callback through rt::with_assigned and used
    // only inside it. The callback's result, a type name or None, becomes image_type.
    py::handle self = a.self();
    py::object stream_manager = rt::call_method(rt::getattr(self, "image"_n), "open_binary");
    py::object image_type = rt::with_assigned(stream_manager, "image_type", [](py::handle stream) -> py::object {
        // filetype.guess recognises binary formats by their leading bytes and returns None for
        // text formats such as SVG, which leads to the fallback below.
        py::object kind = rt::call(rt::getattr(rt::global("filetype"_n), "guess"_n), {stream});
        if (kind.is_none()) {
            // latin-1 maps every byte to one character, so decoding never fails, whatever the
            // content; the SVG pattern then tests the start of the text.
            py::object content = rt::call_method(rt::call_method(stream, "read"), "decode", {py::str("latin-1")});
            bool svg = !rt::call_method(svg_pattern, "match", {content}).is_none();
            return svg ? py::object(py::str("svg")) : py::object(py::none());
        }
        // A MIME text such as "image/png" splits into ["image", "png"] and yields "png". A MIME
        // without a slash yields None, which raises the TypeError below.
        py::object parts = rt::call_method(rt::getattr(kind, "mime"_n), "split", {py::str("/")});
        if (rt::length(parts) > 1) return rt::item(parts, py::int_(1));
        return py::none();
    });
    if (image_type.is_none()) rt::raise(PyExc_TypeError, "Could not determine the image type.");
    // Only these four are accepted. A WebP image guessed as "image/webp" yields "webp" and raises
    // a TypeError that lists the tuple.
    py::tuple supported =
        py::make_tuple("svg"_n, "jpeg"_n, "png"_n, "gif"_n);
    bool known = rt::contains(supported, image_type);
    if (!known)
        rt::raise(PyExc_TypeError, rt::format_text("Image type '%S' is not one of the supported types %R.",
                                                   image_type.ptr(), supported.ptr()));
    // _image_type is the type given to the constructor. None or empty skips this test. Otherwise
    // the detected type must equal it exactly, so an expected "jpg" fails against a detected
    // "jpeg".
    py::object expected = rt::getattr(self, "_image_type"_n);
    if (rt::truthy(expected) && rt::compare(expected, image_type, Py_NE))
        rt::raise(PyExc_TypeError, rt::format_text("Expected image of type '%S', but got '%S' instead.", expected.ptr(),
                                        image_type.ptr()));
    return image_type;
}

// The type is validated first, so a bad image raises before any encoding. The whole content is
// read by getvalue_binary and base64-encoded, then written as ASCII text under "data" next to its
// "type".
py::object image_serialize(rt::Self a) {
    py::handle self = a.self();
    py::object image_type = rt::call_method(self, "_validate_type");
    py::object content = rt::call_method(rt::getattr(self, "image"_n), "getvalue_binary");
    py::object encoded = rt::call(rt::getattr(rt::global("base64"_n), "b64encode"), {content});
    py::dict out = new_dict();
    put(out, "type"_n, image_type);
    put(out, "data"_n, rt::call_method(encoded, "decode", {py::str("ascii")}));
    return out;
}

// The reverse of image_serialize: "data" is base64-decoded and wrapped by File.from_data in the
// same dict, which is returned with "type" left as stored.
py::object image_deserialize(rt::Slots<Deserialize> a) {
    py::object data = py::reinterpret_borrow<py::object>(a[Deserialize::data]);
    py::handle key = "data"_n;
    py::object content = rt::call(rt::getattr(rt::global("base64"_n), "b64decode"), {rt::item(data, key)});
    py::object file = rt::call_method(rt::global("File"_n), "from_data", {content});
    if (PyObject_SetItem(data.ptr(), key.ptr(), file.ptr()) < 0) rt::throw_current();
    return data;
}

// ------------------------------------------------------------ GeoJSON

py::object geojson_serialize(rt::Self a) {
    // Each interaction group maps its name to a list of identifiers. A MapFeature member gives its
    // _identifier, and a falsy identifier (None, 0 or "") raises a ValueError that names the
    // group. Any other member, an int or str by the annotation, is written as it is. For example,
    // {"a": [feature with identifier "f1", 7]} is written as {"a": ["f1", 7]}.
    py::handle self = a.self();
    py::object feature_class = rt::global("MapFeature"_n);
    py::dict groups = new_dict();
    py::object given_groups = rt::getattr(self, "interaction_groups"_n);
    if (rt::truthy(given_groups)) {
        for (py::handle pair : rt::call_method(given_groups, "items")) {
            // Each item of the groups mapping must unpack into exactly a name and its members.
            std::vector<py::object> name_members = rt::unpack(pair, 2);
            const py::object &name = name_members[0], &members = name_members[1];
            py::list identifiers;
            for (py::handle member : members) {
                if (rt::is_instance(member, feature_class)) {
                    py::object identifier = rt::getattr(member, "_identifier"_n);
                    if (!rt::truthy(identifier))
                        rt::raise(PyExc_ValueError,
                                  rt::format_text(
                                      "MapFeature added to interaction group '%S' does not have its identifier set.",
                                      name.ptr()));
                    identifiers.append(identifier);
                } else {
                    identifiers.append(member);
                }
            }
            if (PyObject_SetItem(groups.ptr(), name.ptr(), identifiers.ptr()) < 0) rt::throw_current();
        }
    }
    py::dict out = new_dict();
    // The GeoJSON document is written without any check of its content.
    put(out, "geojson"_n, rt::getattr(self, "geojson"_n));
    py::list labels;
    py::object given_labels = rt::getattr(self, "labels"_n);
    if (rt::truthy(given_labels)) {
        // Labels that are None or empty give an empty list; each MapLabel contributes its
        // _serialize result.
        for (py::handle label : given_labels) labels.append(rt::call_method(label, "_serialize"));
    }
    put(out, "labels"_n, labels);
    py::object legend = rt::getattr(self, "legend"_n);
    // Without a legend an empty MapLegend is serialized, so the payload always carries a "legend"
    // entry.
    if (!rt::truthy(legend)) legend = rt::call(rt::global("MapLegend"_n), {py::list()});
    put(out, "legend"_n, rt::call_method(legend, "_serialize"));
    put(out, "interaction_groups"_n, groups);
    return out;
}

// Works in place on the stored dict: each label is rebuilt by MapLabel._from_data and the legend
// by MapLegend._from_data, and the same dict is returned.
py::object geojson_deserialize(rt::Slots<Deserialize> a) {
    py::object data = py::reinterpret_borrow<py::object>(a[Deserialize::data]);
    py::handle labels_key = "labels"_n, legend_key = "legend"_n;
    py::object rebuild = rt::getattr(rt::global("MapLabel"_n), "_from_data"_n);
    py::list labels;
    for (py::handle stored : rt::item(data, labels_key)) labels.append(rt::call(rebuild, {stored}));
    if (PyObject_SetItem(data.ptr(), labels_key.ptr(), labels.ptr()) < 0) rt::throw_current();
    py::object legend = rt::call_method(rt::global("MapLegend"_n), "_from_data", {rt::item(data, legend_key)});
    if (PyObject_SetItem(data.ptr(), legend_key.ptr(), legend.ptr()) < 0) rt::throw_current();
    return data;
}

// ------------------------------------------------------------ web, PDF, Plotly, IFC

py::dict url_payload(py::handle url) {
    // The {"url": ...} payload shared by the web and PDF sub-results.
    py::dict out = new_dict();
    put(out, "url"_n, url);
    return out;
}

// A url that is not None wins over html, with a warning when both are set. This test is `is not
// None`, so an empty url string still counts as given. Without a url, the html File is uploaded as
// "webview.html" with the view type "web".
py::object web_serialize(rt::Self a) {
    py::object html = rt::getattr(a.self(), "html"_n),
               url = rt::getattr(a.self(), "url"_n);
    if (!url.is_none()) {
        if (!html.is_none()) rt::warn("Both html and url are defined, url is used");
        return url_payload(url);
    }
    if (html.is_none()) rt::raise(PyExc_ValueError, "Either provide html or url named argument");
    return url_payload(upload_temporary(html, py::str("webview.html"), "web"));
}

// Unlike the web view, these tests use truthiness: an empty url falls through to the file, and a
// falsy file without a url raises ValueError. The file is uploaded as "pdfview.pdf" with the view
// type "pdf".
py::object pdf_serialize(rt::Self a) {
    py::object file = rt::getattr(a.self(), "file"_n),
               url = rt::getattr(a.self(), "url"_n);
    if (rt::truthy(url)) {
        if (rt::truthy(file)) rt::warn("Both file and url are defined, url is used");
        return url_payload(url);
    }
    if (!rt::truthy(file)) rt::raise(PyExc_ValueError, "Either provide file or url named argument");
    return url_payload(upload_temporary(file, py::str("pdfview.pdf"), "pdf"));
}

// Unlike the other deserializers, this one returns the rebuilt File itself rather than the payload
// dict.
py::object url_deserialize(rt::Slots<Deserialize> a) {
    py::object data = py::reinterpret_borrow<py::object>(a[Deserialize::data]);
    return from_url(rt::item(data, "url"));
}

// A dict figure is written as JSON text by json.dumps; any other figure, text by the annotation,
// is written as it is.
py::object plotly_serialize(rt::Self a) {
    py::object figure = rt::getattr(a.self(), "figure"_n);
    py::dict out = new_dict();
    if (PyDict_Check(figure.ptr()))
        put(out, "figure"_n, rt::call(rt::getattr(rt::global("json"_n), "dumps"_n), {figure}));
    else put(out, "figure"_n, figure);
    return out;
}

// Exactly one of "url" and "file_source_id" is set. A File is uploaded as "brivet.ifc". A
// FileResource already on the platform is written by its _source_id. Any other value raises
// NotImplementedError.
py::object ifc_serialize(rt::Self a) {
    py::object ifc = rt::getattr(a.self(), "ifc"_n);
    py::dict out = new_dict();
    if (rt::is_instance(ifc, rt::global("File"_n))) {
        put(out, "url"_n, upload_temporary(ifc, py::str("brivet.ifc"), nullptr));
        put(out, "file_source_id"_n, py::none());
        return out;
    }
    if (rt::is_instance(ifc, rt::global("FileResource"_n))) {
        put(out, "url"_n, py::none());
        put(out, "file_source_id"_n, rt::getattr(ifc, "_source_id"_n));
        return out;
    }
    rt::raise(PyExc_NotImplementedError);
}

// A truthy url means an uploaded file. Otherwise the FileResource is rebuilt from the workspace
// id, the stored source id and the api, passed positionally in that order.
py::object ifc_deserialize(rt::Slots<Deserialize> a) {
    py::object data = py::reinterpret_borrow<py::object>(a[Deserialize::data]);
    py::object url = rt::item(data, "url");
    if (rt::truthy(url)) return from_url(url);
    return rt::call(rt::global("FileResource"_n),
                    {a[Deserialize::workspace_id], rt::item(data, "file_source_id"), a[Deserialize::api]});
}

}  // namespace

// The SVG pattern is compiled here with DOTALL. Py_XSETREF drops any pattern held before, so a
// second load replaces it without leaking the first. The classes below read _SubResult, File and
// the typing names from the module, so those must be loaded first.
void define_document_sub_results(rt::Module& m) {
    py::object re = m.get("re");
    py::object pattern = rt::regex_pattern(re, py::str(kSvgPattern), rt::getattr(re, "DOTALL"_n));
    Py_XSETREF(svg_pattern, pattern.release().ptr());
    py::object str = rt::builtins().str;
    py::object sub_result = m.get("_SubResult");
    py::object any = m.get("Any");
    py::object file = m.get("File");

    rt::def_class(
        m, "_GeometrySubResult", {sub_result},
        "The 3D content of a geometry view, uploaded to the platform as one geometry file.",
        [&](rt::ClassBody& c) {
            // _type tags the sub-result's payload with its kind.
            c.attr("_type", py::str("geometry"));
            py::object objects = m.get("TransformableObject");
            // The arguments arrive in declaration order after self, so a[2] is labels and a[3] is
            // geometry_type, even though they are stored in another order.
            c.method("__init__",
                     {rt::arg("geometry")
                          .annot(rt::subscript(m.get("Union"),
                                               {objects, rt::subscript(m.get("Sequence"), {objects}), file})),
                      rt::arg("labels", py::none()).annot(rt::subscript(m.get("List"), {m.get("Label")})),
                      rt::kwonly("geometry_type", py::str("gltf")).annot(str).as_str()},
                     [](const rt::Args& a) {
                         rt::setattr(a[0], "geometry"_n, a[1]);
                         rt::setattr(a[0], "geometry_type"_n, a[3]);
                         rt::setattr(a[0], "labels"_n, a[2]);
                         return py::none();
                     });
            // _deserialize is static: it takes the stored dict and keyword-only api and
            // workspace_id, the signature every sub-result shares.
            c.method("_serialize", {}, geometry_serialize).returns(rt::builtins().dict);
            c.static_method("_deserialize", deserialize_params(), geometry_deserialize)
                .returns(any);
        });

    rt::def_class(m, "_ImageSubResult", {sub_result}, "The picture of an image view, written inline as base64.",
                  [&](rt::ClassBody& c) {
                      c.attr("_type", py::str("image"));
                      c.method("__init__",
                               {rt::arg("image").annot(file),
                                rt::arg("image_type").annot(rt::subscript(m.get("Optional"), {str}))},
                               [](const rt::Args& a) {
                                   rt::setattr(a[0], "image"_n, a[1]);
                                   // Stored as _image_type, the expected type that _validate_type
                                   // compares against; None accepts any supported type.
                                   rt::setattr(a[0], "_image_type"_n, a[2]);
                                   return py::none();
                               });
                      // The type is found from the content at each serialize, not at construction,
                      // so the file is read again each time.
                      c.method("_validate_type", {}, image_validate_type)
                          .doc("Validates the inputted image type.\n\n"
                               "Binary image types are found by the filetype library's guess, SVG by a regular\n"
                               "expression.")
                          .returns(str);
                      c.method("_serialize", {}, image_serialize).returns(rt::builtins().dict);
                      c.static_method("_deserialize", deserialize_params(), image_deserialize)
                          .returns(any);
                  });

    rt::def_class(
        m, "_GeoJSONSubResult", {sub_result},
        "The map part of a GeoJSON or map view: the GeoJSON document with its labels, legend and interaction groups.",
        [&](rt::ClassBody& c) {
            c.attr("_type", py::str("geojson"));
            // An interaction group's members are ints, strings or MapFeatures; only MapFeatures
            // are converted to identifiers when the payload is written.
            py::object member = rt::subscript(m.get("Union"), {rt::builtins().int_, str, m.get("MapFeature")});
            c.method("__init__",
                     {rt::arg("geojson").annot(rt::builtins().dict).as_dict(),
                      rt::arg("labels", py::none()).annot(rt::subscript(m.get("List"), {m.get("MapLabel")})),
                      rt::arg("legend", py::none()).annot(m.get("MapLegend")),
                      rt::arg("interaction_groups", py::none())
                          .annot(rt::subscript(m.get("Dict"), {str, rt::subscript(m.get("Sequence"), {member})}))},
                     [](const rt::Args& a) {
                         // Nothing is checked here; the labels, legend and groups are only read
                         // when _serialize runs.
                         rt::setattr(a[0], "geojson", a[1]);
                         rt::setattr(a[0], "labels", a[2]);
                         rt::setattr(a[0], "legend", a[3]);
                         rt::setattr(a[0], "interaction_groups", a[4]);
                         return py::none();
                     });
            c.method("_serialize", {}, geojson_serialize).returns(rt::builtins().dict);
            c.static_method("_deserialize", deserialize_params(), geojson_deserialize)
                .returns(any);
        });

    rt::def_class(m, "_WebSubResult", {sub_result}, "One HTML page, written as a URL.", [&](rt::ClassBody& c) {
        c.attr("_type", py::str("web"));
        // Both arguments are optional here; whether one of them is given is only checked when the
        // payload is written.
        c.method("__init__",
                 {rt::kwonly("html", py::none()).annot(file), rt::kwonly("url", py::none()).annot(str).as_str()},
                 [](const rt::Args& a) {
                     rt::setattr(a[0], "html", a[1]);
                     rt::setattr(a[0], "url", a[2]);
                     return py::none();
                 });
        c.method("_serialize", {}, web_serialize).returns(rt::builtins().dict);
        c.static_method("_deserialize", deserialize_params(), url_deserialize).returns(any);
    });

    rt::def_class(m, "_PlotlySubResult", {sub_result}, "A Plotly figure, written as JSON text.", [&](rt::ClassBody& c) {
        c.attr("_type", py::str("plotly"));
        c.method("__init__", {rt::arg("figure").annot(rt::subscript(m.get("Union"), {str, rt::builtins().dict}))},
                 [](const rt::Args& a) {
                     rt::setattr(a[0], "figure"_n, a[1]);
                     return py::none();
                 });
        c.method("_serialize", {}, plotly_serialize).returns(rt::builtins().dict);
        // The figure is stored as JSON text, and the payload is returned unchanged.
        c.static_method("_deserialize", deserialize_params(), data_unchanged).returns(any);
    });

    rt::def_class(m, "_PDFSubResult", {sub_result}, "One PDF document, written as a URL.", [&](rt::ClassBody& c) {
        c.attr("_type", py::str("pdf"));
        // As for the web sub-result, the choice between file and url is made only in
        // pdf_serialize.
        c.method("__init__",
                 {rt::kwonly("file", py::none()).annot(file), rt::kwonly("url", py::none()).annot(str).as_str()},
                 [](const rt::Args& a) {
                     rt::setattr(a[0], "file", a[1]);
                     rt::setattr(a[0], "url", a[2]);
                     return py::none();
                 });
        c.method("_serialize", {}, pdf_serialize).returns(rt::builtins().dict);
        c.static_method("_deserialize", deserialize_params(), url_deserialize).returns(any);
    });

    rt::def_class(m, "_IFCSubResult", {sub_result},
                  "One IFC model: a file uploaded and written as a URL, or a file of the platform's file manager "
                  "written as its source id.",
                  [&](rt::ClassBody& c) {
                      c.attr("_type", py::str("ifc"));
                      // The IFC may be a File or a FileResource; any other value is accepted here
                      // and refused only when the payload is written.
                      c.method("__init__",
                               {rt::arg("ifc").annot(rt::subscript(m.get("Union"), {file, m.get("FileResource")}))},
                               [](const rt::Args& a) {
                                   rt::setattr(a[0], "ifc"_n, a[1]);
                                   return py::none();
                               });
                      c.method("_serialize", {}, ifc_serialize).returns(rt::builtins().dict);
                      c.static_method("_deserialize", deserialize_params(), ifc_deserialize)
                          .returns(any);
                  });
}

}  // namespace brivet::views
