// brivet.external.word: Word templates filled with tags and images by the
// platform's Word add-on service.
#include "brivet/runtime.hpp"

namespace rt = brivet::rt;
namespace py = pybind11;

namespace {

// Raised as a ValueError by create_request_body when _validate_jinja_identifier returns a falsy
// value for a component's identifier.
const char* const kInvalidIdentifier =
    "The identifier is invalid. The identifier should be a string that starts with a letter or underscore, "
    "followed by zero or more letters, digits, or underscores. This initial string can then be followed by zero or "
    "more occurrences of a dot (.) followed by another string with the same composition.";

// The whole content of a seekable stream, which is left where it was.
py::object read_whole(py::handle stream) {
    // Needs a stream that supports tell and seek. The position is saved, the stream is read from
    // offset 0, and the position is then restored. For example, a 100-byte stream left at offset
    // 100 still yields all 100 bytes and ends back at 100.
    py::object position = rt::call_method(stream, "tell");
    rt::call_method(stream, "seek", {py::int_(0)});
    py::object data = rt::call_method(stream, "read");
    rt::call_method(stream, "seek", {position});
    return data;
}

// base64.b64encode(data).decode()
py::object base64_text(const rt::Args& a, py::handle data) {
    // The base64 output is bytes; decoding it as UTF-8 turns it into a str that json.dumps
    // accepts.
    py::object encoded = rt::call(a.global("base64").attr("b64encode"), {data});
    return rt::call_method(encoded, "decode", {rt::interned("utf-8")});
}

// ---------------------------------------------------------------- components

py::object component_init(const rt::Args& a) {
    a[0].attr("identifier") = a[1];
    return py::none();
}

// Raises NotImplementedError. Each concrete component supplies its own _serialize.
py::object component_serialize(const rt::Args&) { rt::raise(PyExc_NotImplementedError); }

py::object tag_init(const rt::Args& a) {
    // a[1] is the identifier and a[2] the value. The base __init__ runs first so that identifier
    // is set in one place.
    rt::call_method(rt::super(a), rt::interned("__init__"), {a[1]});
    a[0].attr("value") = a[2];
    return py::none();
}

// Produces {identifier: {"value": value}}. Later, json.dumps in create_request_body has to accept
// the value.
py::object tag_serialize(const rt::Args& a) {
    py::dict inner;
    inner["value"] = a[0].attr("value");
    py::dict entry;
    entry[a[0].attr("identifier")] = inner;
    return entry;
}

// The parameters are (file, identifier, width, height), so a[2] goes to the base class as the
// identifier. The image is read and encoded once, here. This method does not close the file.
py::object image_init(const rt::Args& a) {
    py::handle self = a[0];
    rt::call_method(rt::super(a), rt::interned("__init__"), {a[2]});
    self.attr("file_content") = rt::call_method(self, "_get_file_content", {a[1]});
    self.attr("width") = a[3];
    self.attr("height") = a[4];
    return py::none();
}

// a[0] is the class, so from_path on a subclass builds that subclass. The image is constructed
// inside the with block, so its content is read before the file is closed.
py::object image_from_path(const rt::Args& a) {
    py::object opened = rt::call(a.global("open"), {a[1], rt::interned("rb")});
    py::object image;
    rt::with(opened, [&](py::handle file) { image = rt::call(a[0], {file, a[2], a[3], a[4]}); });
    return image;
}

py::object image_get_file_content(const rt::Args& a) { return base64_text(a, read_whole(a[0])); }

// width and height may be None, which json.dumps writes as null.
py::object image_serialize(const rt::Args& a) {
    py::handle self = a[0];
    py::dict inner;
    inner["value"] = self.attr("file_content");
    inner["type"] = py::str("image");
    inner["width"] = self.attr("width");
    inner["height"] = self.attr("height");
    py::dict entry;
    entry[self.attr("identifier")] = inner;
    return entry;
}

// ---------------------------------------------------------------- results and templates

py::object result_init(const rt::Args& a) {
    a[0].attr("_file_content") = a[1];
    return py::none();
}

// Raises ValueError when the result was created without file_content.
py::object result_file_content(const rt::Args& a) {
    py::object content = a[0].attr("_file_content");
    if (content.is_none()) rt::raise(PyExc_ValueError, "This result does not have file_content");
    return content;
}

// _result stays None until render succeeds, and the result property depends on that.
py::object template_init(const rt::Args& a) {
    a[0].attr("_file") = a[1];
    a[0].attr("_components") = a[2];
    a[0].attr("_result") = py::none();
    return py::none();
}

// The file is copied into a new BytesIO, and the file is closed when the with block ends. The
// copy's position is left at its end, which read_whole handles by seeking to 0.
py::object template_from_path(const rt::Args& a) {
    py::object stream = rt::call(a.global("BytesIO"));
    py::object opened = rt::call(a.global("open"), {a[1], rt::interned("rb")});
    rt::with(opened, [&](py::handle file) { rt::call_method(stream, "write", {rt::call_method(file, "read")}); });
    return rt::call(a[0], {stream, a[2]});
}

// Builds the request, has the service render it and returns the body.
py::object render(const rt::Args& a, py::handle file, py::handle components) {
    py::object body = rt::call(a.global("_create_fill_word_file_request_body"), {file, components});
    rt::call(a.global("_call_fill_word_file_addon"), {body});
    return body;
}

py::object template_render(const rt::Args& a) {
    py::handle self = a[0];
    py::object body = render(a, self.attr("_file"), self.attr("_components"));
    // Downloads the rendered document and reads its bytes. The result is stored in _result only
    // after the download succeeds, so a failed render leaves the previous result.
    py::object result_file = rt::call_method(a.global("File"), "from_url", {rt::item(body, "result_download_url")});
    py::object content = rt::call_method(result_file, "getvalue_binary");
    // The keyword-name tuple is built on the first call and reused after that.
    static py::handle by_content = rt::kwnames({"file_content"});
    py::object result = rt::call(a.global("WordFileResult"), {}, by_content, {content});
    self.attr("_result") = result;
    return result;
}

// Raises WordFileError if render has not yet succeeded on this template.
py::object template_result(const rt::Args& a) {
    py::object result = a[0].attr("_result");
    if (result.is_none()) rt::raise(a.global("WordFileError"), "Render template first before trying to get results");
    return result;
}

// ---------------------------------------------------------------- functions

py::object render_word_file(const rt::Args& a) {
    // Performs the same request as WordFileTemplate.render but returns the File itself, without
    // reading its bytes or storing a result.
    py::object body = render(a, a[0], a[1]);
    return rt::call_method(a.global("File"), "from_url", {rt::item(body, "result_download_url")});
}

// Each component's identifier is validated and checked for duplicates against the tags collected
// so far, and then its _serialize output is merged in. For example, two WordFileTag("a", ...)
// raise WordFileError "There are two equal tags: a".
py::object create_request_body(const rt::Args& a) {
    py::handle template_stream = a[0], components = a[1];
    py::object validate = a.global("_validate_jinja_identifier");
    py::dict tags;
    py::object iterator = rt::steal(PyObject_GetIter(components.ptr()));
    // PyIter_Next returns null both at the end and on an error. The check after the loop tells the
    // two apart.
    while (PyObject* next = PyIter_Next(iterator.ptr())) {
        py::object component = rt::steal(next);
        py::object identifier = component.attr("identifier");
        if (!rt::truthy(rt::call(validate, {identifier}))) rt::raise(PyExc_ValueError, kInvalidIdentifier);
        int present = PyDict_Contains(tags.ptr(), identifier.ptr());
        if (present < 0) rt::throw_current();
        if (present)
            rt::raise(a.global("WordFileError"), py::str(py::str("There are two equal tags: ") + rt::str(identifier)));
        // What a component's hook gives is merged as dict.update merges it (a mapping or pairs).
        rt::call_method(tags, "update", {rt::call_method(component, "_serialize")});
    }
    if (PyErr_Occurred()) rt::throw_current();

    // The whole template is read regardless of where its stream currently stands.
    py::object content = read_whole(template_stream);
    py::object api = rt::call(a.global("API"));
    py::dict document;
    document["file_content"] = base64_text(a, content);
    document["tags"] = tags;
    // The uploaded JSON is {"file_content": base64 text, "tags": merged tags}.
    py::object text = rt::call(a.global("json").attr("dumps"), {document});
    py::object fill_file = rt::call_method(a.global("File"), "from_data", {text});

    py::object download_url;
    rt::with(rt::call_method(fill_file, "open_binary"), [&](py::handle stream) {
        download_url = rt::call_method(api, "_upload_temporary_file", {stream});
    });
    // Exactly three values are expected: the result upload URL, its upload keyword arguments and
    // the result download URL, in that order.
    std::vector<py::object> urls = rt::unpack(rt::call_method(api, "_generate_temporary_file_urls"), 3);
    py::dict body;
    body["download_url"] = download_url;
    body["result_upload_url"] = urls[0];
    body["result_upload_kwargs"] = urls[1];
    body["result_download_url"] = urls[2];
    return body;
}

py::object call_addon(const rt::Args& a) {
    static py::handle names = rt::kwnames({"timeout", "error_mapping"});
    py::dict mapping;
    // Maps the add-on's TemplateSyntaxError onto WordFileError for the caller.
    mapping["TemplateSyntaxError"] = a.global("WordFileError");
    // Posts the body to the fillwordfile/v3/jobs/ endpoint with timeout=60 and the error mapping
    // passed as keywords.
    rt::call(a.global("_post_on_addon_endpoint"), {rt::interned("fillwordfile/v3/jobs/"), a[0]}, names,
             {py::int_(60), mapping});
    return py::none();
}

// ---------------------------------------------------------------- load

void declare_components(rt::Module& m) {
    py::object str_type = rt::borrow(&PyUnicode_Type);
    py::object int_type = rt::borrow(&PyLong_Type);
    py::object dict_type = rt::borrow(&PyDict_Type);
    py::object binary = m.get("BinaryIO");
    // Union[str, bytes, os.PathLike], the accepted forms of a file path.
    py::object path_type = m.get("Union")[py::make_tuple(str_type, rt::borrow(&PyBytes_Type), m.get("os").attr("PathLike"))];

    rt::def_class(m, "WordFileComponent", {m.get("ABC")},
                  "Abstract base class for specific word file components, such as tags, images...",
                  [&](rt::ClassBody& c) {
                      c.method("__init__", {rt::arg("identifier").annot(str_type).as_str()}, component_init)
                          .doc(":param identifier: used to find the location in the template")
                          .returns(py::none())
                          .abstract();
                      c.method("_serialize", {}, component_serialize).returns(dict_type).abstract();
                  });
    py::object component = m.get("WordFileComponent");

    rt::def_class(m, "WordFileTag", {component}, "Add a value in a Word file template by tag.", [&](rt::ClassBody& c) {
        c.method("__init__", {rt::arg("identifier").annot(str_type).as_str(), rt::arg("value").annot(rt::import("typing").attr("Any"))},
                 tag_init)
            .doc(":param identifier: used to find the location in the template\n"
                 ":param value: what needs to be placed at tag location");
        c.method("_serialize", {}, tag_serialize).returns(dict_type);
    });

    rt::def_class(
        m, "WordFileImage", {component},
        "Add an image in a Word file template.\n\n"
        "If neither width nor height is given, the image keeps its own size. If only one of them is given, the\n"
        "other is scaled to match. If both are given, both are used and the image's aspect ratio may change.",
        [&](rt::ClassBody& c) {
            c.method("__init__",
                     {rt::arg("file").annot(binary), rt::arg("identifier").annot(str_type).as_str(),
                      rt::arg("width", py::none()).annot(int_type), rt::arg("height", py::none()).annot(int_type)},
                     image_init)
                .doc(":param file: image to be placed at the tag location\n"
                     ":param identifier: used to find the location in the template\n"
                     ":param width: optional parameter for sizing. in Pt\n"
                     ":param height: optional parameter for sizing. in Pt");
            c.class_method("from_path",
                           {rt::arg("file_path").annot(path_type), rt::arg("identifier").annot(str_type).as_str(),
                            rt::arg("width", py::none()).annot(int_type),
                            rt::arg("height", py::none()).annot(int_type)},
                           image_from_path)
                .doc("Create a WordFileImage from an image defined by its file path.\n\n"
                     ":param file_path: complete path of the image, including its extension\n"
                     ":param identifier: used to find the location in the template\n"
                     ":param width: optional parameter for sizing. in Pt\n"
                     ":param height: optional parameter for sizing. in Pt")
                .returns(py::str("WordFileImage"));
            c.static_method("_get_file_content", {rt::arg("file").annot(binary)}, image_get_file_content)
                .doc("Get the file content, base64 encode it and decode it as a string to make the content JSON "
                     "serializable.")
                .returns(str_type);
            c.method("_serialize", {}, image_serialize).returns(dict_type);
        });
}

void declare_templates(rt::Module& m) {
    py::object str_type = rt::borrow(&PyUnicode_Type);
    py::object bytes_type = rt::borrow(&PyBytes_Type);
    // List[WordFileComponent]. It is read from the module, so declare_components must already have
    // run.
    py::object component_list = m.get("List")[m.get("WordFileComponent")];
    py::object path_type = m.get("Union")[py::make_tuple(str_type, bytes_type, m.get("os").attr("PathLike"))];

    rt::def_class(m, "WordFileResult", {}, "The rendered Word file of a WordFileTemplate.", [&](rt::ClassBody& c) {
        c.method("__init__", {rt::kwonly("file_content", py::none()).annot(bytes_type)},
                 [bytes_type](const rt::Args& a) {
                     rt::check_exact(a[1], bytes_type, "file_content");
                     return result_init(a);
                 })
            .doc(":param file_content: the rendered document's bytes");
        c.property("file_content", result_file_content);
    });

    rt::def_class(
        m, "WordFileTemplate", {},
        "Word file template that is filled with components.\n\n"
        "Use :func:`render_word_file` instead, which does the same in one step.",
        [&](rt::ClassBody& c) {
            c.method("__init__", {rt::arg("file").annot(m.get("BytesIO")), rt::arg("components").annot(component_list)},
                     template_init)
                .doc(":param file: BytesIO object of the Word template\n"
                     ":param components: items that need to be inserted in the template");
            c.class_method("from_path", {rt::arg("file_path").annot(path_type), rt::arg("components").annot(component_list)},
                           template_from_path)
                .doc(":param file_path: Complete path including extension\n"
                     ":param components: items that need to be inserted in the template")
                .returns(py::str("WordFileTemplate"));
            c.method("render", {}, template_render)
                .doc("This function renders the docx template and returns the resulting file.")
                .returns(m.get("WordFileResult"));
            c.property("result", template_result);
        });
}

void declare_functions(rt::Module& m) {
    py::object dict_type = rt::borrow(&PyDict_Type);
    py::object binary = m.get("BinaryIO");
    py::object component_list = m.get("List")[m.get("WordFileComponent")];
    const char* const params_doc =
        ":param template: Word file template of type .docx (not .doc)\n"
        ":param components: components to fill the template with";
    rt::def_function(m, "render_word_file", {rt::arg("template").annot(binary), rt::arg("components").annot(component_list)},
                     render_word_file)
        .doc((std::string("Render a Word file template with the given components.\n\n") + params_doc +
              "\n:returns: File object containing the rendered Word file\n"
              ":raises WordFileError: when there are duplicate tags or the template cannot be rendered")
                 .c_str())
        .returns(m.get("File"));
    rt::def_function(m, "_create_fill_word_file_request_body",
                     {rt::arg("template").annot(binary), rt::arg("components").annot(component_list)},
                     create_request_body)
        .doc((std::string("Create the body for the request which is sent to the add-on.\n\n") + params_doc +
              "\n:raises WordFileError: when there are duplicate tags")
                 .c_str())
        .returns(dict_type);
    rt::def_function(m, "_call_fill_word_file_addon", {rt::arg("body").annot(dict_type).as_dict()}, call_addon)
        .returns(py::none());
}

// The imports come first because the declare_* functions look names such as List, Union, BinaryIO
// and ABC up in the module. Components are declared before the templates and functions that
// annotate with WordFileComponent.
void body(rt::Module& m) {
    m.import("base64");
    m.import("json");
    m.import("os");
    m.from_import("abc", {"ABC", "abstractmethod"});
    m.from_import("io", {"BytesIO"});
    m.from_import("typing", {"List", "Union", "BinaryIO"});
    m.from_import("brivet.tollan", {"API"});
    m.from_import("brivet.core", {"_post_on_addon_endpoint", "File"});
    m.from_import("brivet.errors", {"WordFileError"});
    m.from_import("brivet.utils", {"_validate_jinja_identifier"});
    m.all({"render_word_file", "WordFileComponent", "WordFileImage", "WordFileResult", "WordFileTag",
           "WordFileTemplate"});
    declare_components(m);
    declare_templates(m);
    declare_functions(m);
}

}  // namespace

BRIVET_MODULE(word, "brivet.external.word", body)
