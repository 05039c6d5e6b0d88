// brivet.external.word: Word templates filled with tags and images by the
// platform's Word add-on service.
#include "brivet/runtime.hpp"

namespace rt = brivet::rt;
using namespace brivet::rt::literals;
namespace py = pybind11;

namespace {

// This text is raised as a ValueError when _validate_jinja_identifier rejects a component's
// identifier.
const char* const kInvalidIdentifier =
    "The identifier is invalid. The identifier should be a string that starts with a letter or underscore, "
    "followed by zero or more letters, digits, or underscores. This initial string can then be followed by zero or "
    "more occurrences of a dot (.) followed by another string with the same composition.";

// The whole content of a seekable stream, which is left where it was.
py::object read_whole(py::handle stream) {
    // tell comes before seek(0) so the bytes before the current position are read too. A stream
    // left at 10 is put back at 10 after reading.
    py::object position = rt::call_method(stream, "tell");
    rt::call_method(stream, "seek", {py::int_(0)});
    py::object data = rt::call_method(stream, "read");
    rt::call_method(stream, "seek", {position});
    return data;
}

// base64.b64encode(data).decode()
py::object base64_text(const rt::Args& a, py::handle data) {
    // The base64 module comes from the module's globals; decoding to str makes the encoded bytes
    // usable in JSON.
    py::object encoded = rt::call_method(a.global("base64"), "b64encode", {data});
    return rt::call_method(encoded, "decode", {"utf-8"_n});
}

// ---------------------------------------------------------------- components

BRIVET_SLOTS(ComponentInit, self, identifier);

py::object component_init(rt::Slots<ComponentInit> a) {
    rt::setattr(a.self(), "identifier", a[ComponentInit::identifier]);
    return py::none();
}

BRIVET_SLOTS(TagInit, self, identifier, value);

py::object tag_init(rt::Slots<TagInit> a) {
    // The base __init__ sets identifier first, and value is then stored beside it.
    rt::call_method(rt::super(a), "__init__"_n, {a[TagInit::identifier]});
    rt::setattr(a.self(), "value", a[TagInit::value]);
    return py::none();
}

// {self.identifier: inner}, the entry of a component.
py::object entry_of(py::handle self, py::handle inner) {
    py::dict entry;
    // A one-key dict, so create_request_body can merge every component's entry into one tags dict
    // with update.
    entry[rt::getattr(self, "identifier")] = inner;
    return entry;
}

py::object tag_serialize(rt::Self a) {
    py::dict inner;
    // For example, a tag with identifier "name" and value "Ann" serializes as {"name": {"value":
    // "Ann"}}.
    inner["value"] = rt::getattr(a.self(), "value");
    return entry_of(a.self(), inner);
}

BRIVET_SLOTS(ImageInit, self, file, identifier, width, height);

py::object image_init(rt::Slots<ImageInit> a) {
    py::handle self = a.self();
    rt::call_method(rt::super(a), "__init__"_n, {a[ImageInit::identifier]});
    // The file is read and encoded here, looked up through self so a subclass's _get_file_content
    // is used. After this the image no longer needs the file, which from_path closes right after
    // construction.
    rt::setattr(self, "file_content", rt::call_method(self, "_get_file_content", {a[ImageInit::file]}));
    rt::setattr(self, "width", a[ImageInit::width]);
    rt::setattr(self, "height", a[ImageInit::height]);
    return py::none();
}

BRIVET_SLOTS(ImageFromPath, cls, file_path, identifier, width, height);

py::object image_from_path(rt::Slots<ImageFromPath> a) {
    py::object opened = rt::call(a.global("open"), {a[ImageFromPath::file_path], "rb"_n});
    py::object image;
    // The image is built inside the with block because its constructor reads the file, which is
    // closed on leaving the block.
    rt::with(opened, [&](py::handle file) {
        image = rt::call(a[ImageFromPath::cls],
                         {file, a[ImageFromPath::identifier], a[ImageFromPath::width], a[ImageFromPath::height]});
    });
    return image;
}

BRIVET_SLOTS(ImageGetFileContent, file);

py::object image_get_file_content(rt::Slots<ImageGetFileContent> a) {
    // The whole stream is encoded whatever its current position, and that position is then
    // restored.
    return base64_text(a, read_whole(a[ImageGetFileContent::file]));
}

py::object image_serialize(rt::Self a) {
    py::handle self = a.self();
    py::dict inner;
    // Width and height are passed on as given, including None when they were omitted.
    inner["value"] = rt::getattr(self, "file_content");
    inner["type"] = py::str("image");
    inner["width"] = rt::getattr(self, "width");
    inner["height"] = rt::getattr(self, "height");
    return entry_of(self, inner);
}

// ---------------------------------------------------------------- results and templates

py::object result_file_content(rt::Self a) {
    py::object content = rt::getattr(a.self(), "_file_content");
    // None is the default of WordFileResult's file_content, so a result made without content
    // raises here.
    if (content.is_none()) rt::raise(PyExc_ValueError, "This result does not have file_content");
    return content;
}

BRIVET_SLOTS(TemplateInit, self, file, components);

py::object template_init(rt::Slots<TemplateInit> a) {
    py::handle self = a.self();
    rt::setattr(self, "_file", a[TemplateInit::file]);
    rt::setattr(self, "_components", a[TemplateInit::components]);
    // _result stays None until render succeeds, which is what the result property tests.
    rt::setattr(self, "_result", py::none());
    return py::none();
}

BRIVET_SLOTS(TemplateFromPath, cls, file_path, components);

py::object template_from_path(rt::Slots<TemplateFromPath> a) {
    // The file is copied into memory while it is still open, so the template outlives it. The copy
    // is left at its end, which read_whole handles by seeking to 0.
    py::object stream = rt::call(a.global("BytesIO"));
    py::object opened = rt::call(a.global("open"), {a[TemplateFromPath::file_path], "rb"_n});
    rt::with(opened, [&](py::handle file) { rt::call_method(stream, "write", {rt::call_method(file, "read")}); });
    return rt::call(a[TemplateFromPath::cls], {stream, a[TemplateFromPath::components]});
}

// Builds the request, has the service render it and returns the body.
py::object render(const rt::Args& a, py::handle file, py::handle components) {
    // The body is returned, not the add-on's reply, because the result download URL was already
    // placed in the body.
    py::object body = rt::call(a.global("_create_fill_word_file_request_body"), {file, components});
    rt::call(a.global("_call_fill_word_file_addon"), {body});
    return body;
}

py::object template_render(rt::Self a) {
    py::handle self = a.self();
    py::object file = rt::getattr(self, "_file");
    py::object body = render(a, file, rt::getattr(self, "_components"));
    // The rendered bytes are downloaded from the body's result_download_url and passed to
    // WordFileResult by keyword.
    py::object result_file = rt::call_method(a.global("File"), "from_url", {rt::item(body, "result_download_url")});
    py::object content = rt::call_method(result_file, "getvalue_binary");
    py::object result = rt::call(a.global("WordFileResult"), {}, rt::keywords<"file_content">(), {content});
    // Each render replaces the cached result with a new one.
    rt::setattr(self, "_result", result);
    return result;
}

py::object template_result(rt::Self a) {
    py::object result = rt::getattr(a.self(), "_result");
    // Reading result before any render raises WordFileError instead of returning None.
    if (result.is_none()) rt::raise(a.global("WordFileError"), "Render template first before trying to get results");
    return result;
}

// ---------------------------------------------------------------- functions

// render_word_file and _create_fill_word_file_request_body.
BRIVET_SLOTS(TemplateAndComponents, template_, components);

py::object render_word_file(rt::Slots<TemplateAndComponents> a) {
    // Unlike WordFileTemplate.render, this returns the File made from the URL and neither calls
    // getvalue_binary nor caches a result.
    py::object body = render(a, a[TemplateAndComponents::template_], a[TemplateAndComponents::components]);
    return rt::call_method(a.global("File"), "from_url", {rt::item(body, "result_download_url")});
}

py::object create_request_body(rt::Slots<TemplateAndComponents> a) {
    py::handle template_stream = a[TemplateAndComponents::template_], components = a[TemplateAndComponents::components];
    py::object validate = a.global("_validate_jinja_identifier");
    py::dict tags;
    // Components are checked in order, and the first invalid or repeated identifier raises before
    // anything is uploaded.
    rt::for_each(components, [&](py::handle component) {
        py::object identifier = rt::getattr(component, "identifier");
        if (!rt::truthy(rt::call(validate, {identifier}))) rt::raise(PyExc_ValueError, kInvalidIdentifier);
        // PyDict_Contains returns -1 on error, such as an unhashable identifier, 1 when present
        // and 0 otherwise.
        int present = PyDict_Contains(tags.ptr(), identifier.ptr());
        if (present < 0) rt::throw_current();
        // The identifier is looked up among the keys that earlier components' _serialize put into
        // tags. For tags and images those keys are their identifiers, so a second tag named a
        // raises "There are two equal tags: a".
        if (present)
            rt::raise(a.global("WordFileError"), rt::format_text("There are two equal tags: %S", identifier.ptr()));
        // What a component's hook gives is merged as dict.update merges it (a mapping or pairs).
        rt::call_method(tags, "update", {rt::call_method(component, "_serialize")});
    });

    // The template is read only after every component has passed, and read from its start through
    // read_whole.
    py::object content = read_whole(template_stream);
    py::object api = rt::call(a.global("API"));
    py::dict document;
    // The uploaded document is JSON with the base64 template under file_content and the merged
    // entries under tags.
    document["file_content"] = base64_text(a, content);
    document["tags"] = tags;
    py::object text = rt::call_method(a.global("json"), "dumps", {document});
    py::object fill_file = rt::call_method(a.global("File"), "from_data", {text});

    py::object download_url;
    // The JSON is uploaded from the File's binary stream inside a with block, and the upload's
    // return value becomes download_url.
    rt::with(rt::call_method(fill_file, "open_binary"), [&](py::handle stream) {
        download_url = rt::call_method(api, "_upload_temporary_file", {stream});
    });
    // Three values are expected; the third, stored as result_download_url, is what render and
    // render_word_file later fetch.
    std::vector<py::object> urls = rt::unpack(rt::call_method(api, "_generate_temporary_file_urls"), 3);
    py::dict body;
    body["download_url"] = download_url;
    body["result_upload_url"] = urls[0];
    body["result_upload_kwargs"] = urls[1];
    body["result_download_url"] = urls[2];
    return body;
}

BRIVET_SLOTS(CallAddon, body);

py::object call_addon(rt::Slots<CallAddon> a) {
    py::dict mapping;
    // error_mapping pairs the name TemplateSyntaxError with the module's WordFileError as bound
    // now, and the post is given a timeout of 60.
    mapping["TemplateSyntaxError"] = a.global("WordFileError");
    rt::call(a.global("_post_on_addon_endpoint"), {"fillwordfile/v3/jobs/"_n, a[CallAddon::body]},
             rt::keywords<"timeout", "error_mapping">(), {py::int_(60), mapping});
    return py::none();
}

// ---------------------------------------------------------------- load

// Union[str, bytes, os.PathLike], the annotation of a file path.
py::object path_type(rt::Module& m) {
    const rt::Builtins& types = rt::builtins();
    // Paths may be text, bytes or any os.PathLike, as open accepts.
    return rt::subscript(m.get("Union"), {types.str, types.bytes, rt::getattr(m.get("os"), "PathLike")});
}

py::object component_list(rt::Module& m) { return rt::subscript(m.get("List"), {m.get("WordFileComponent")}); }

void define_components(rt::Module& m) {
    const rt::Builtins& types = rt::builtins();
    const py::object &str_type = types.str, &int_type = types.int_, &dict_type = types.dict;
    py::object binary = m.get("BinaryIO");

    rt::def_class(m, "WordFileComponent", {m.get("ABC")},
                  "Abstract base class for specific word file components, such as tags, images...",
                  [&](rt::ClassBody& c) {
                      // Though marked abstract, this body runs: both subclasses reach it through
                      // super().__init__ to set identifier.
                      c.method("__init__", {rt::arg("identifier").annot(str_type).as_str()},
                               component_init)
                          .doc(":param identifier: used to find the location in the template")
                          .returns(py::none())
                          .abstract();
                      // Each concrete component supplies its own _serialize, whose result
                      // create_request_body feeds to dict.update.
                      c.method("_serialize", {}, rt::not_implemented).returns(dict_type).abstract();
                  });
    // The base is read back by name from the module, since both subclasses list it as their base.
    py::object component = m.get("WordFileComponent");

    rt::def_class(m, "WordFileTag", {component}, "Add a value in a Word file template by tag.", [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("identifier").annot(str_type).as_str(),
                  rt::arg("value").annot(rt::getattr(rt::import("typing"), "Any"))},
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
                           {rt::arg("file_path").annot(path_type(m)), rt::arg("identifier").annot(str_type).as_str(),
                            rt::arg("width", py::none()).annot(int_type),
                            rt::arg("height", py::none()).annot(int_type)},
                           image_from_path)
                .doc("Create a WordFileImage from an image defined by its file path.\n\n"
                     ":param file_path: complete path of the image, including its extension\n"
                     ":param identifier: used to find the location in the template\n"
                     ":param width: optional parameter for sizing. in Pt\n"
                     ":param height: optional parameter for sizing. in Pt")
                .returns(py::str("WordFileImage"));
            // This is a static method, yet image_init calls it through self, so a subclass can
            // replace it.
            c.static_method("_get_file_content", {rt::arg("file").annot(binary)},
                            image_get_file_content)
                .doc("Get the file content, base64 encode it and decode it as a string to make the content JSON "
                     "serializable.")
                .returns(str_type);
            c.method("_serialize", {}, image_serialize).returns(dict_type);
        });
}

void define_templates(rt::Module& m) {
    const py::object& bytes_type = rt::builtins().bytes;
    py::object components = component_list(m);

    // WordFileResult is defined before WordFileTemplate, whose render is annotated to return it.
    rt::def_class(m, "WordFileResult", {}, "The rendered Word file of a WordFileTemplate.", [&](rt::ClassBody& c) {
        c.method("__init__", {rt::kwonly("file_content", py::none()).annot(bytes_type)},
                 [bytes_type](const rt::Args& a) {
                     rt::check_exact(a[1], bytes_type, "file_content");
                     rt::setattr(a[0], "_file_content", a[1]);
                     return py::none();
                 })
            .doc(":param file_content: the rendered document's bytes");
        c.property("file_content", result_file_content);
    });

    rt::def_class(
        m, "WordFileTemplate", {},
        "Word file template that is filled with components.\n\n"
        "Use :func:`render_word_file` instead, which does the same in one step.",
        [&](rt::ClassBody& c) {
            c.method("__init__", {rt::arg("file").annot(m.get("BytesIO")), rt::arg("components").annot(components)},
                     template_init)
                .doc(":param file: BytesIO object of the Word template\n"
                     ":param components: items that need to be inserted in the template");
            c.class_method("from_path",
                           {rt::arg("file_path").annot(path_type(m)), rt::arg("components").annot(components)},
                           template_from_path)
                .doc(":param file_path: Complete path including extension\n"
                     ":param components: items that need to be inserted in the template")
                .returns(py::str("WordFileTemplate"));
            // render posts to the add-on and downloads the result on every call; the result
            // property only returns the last one.
            c.method("render", {}, template_render)
                .doc("This function renders the docx template and returns the resulting file.")
                .returns(m.get("WordFileResult"));
            c.property("result", template_result);
        });
}

// Both functions share params_doc and the same two annotated parameters.
void define_functions(rt::Module& m) {
    const py::object& dict_type = rt::builtins().dict;
    py::object binary = m.get("BinaryIO");
    py::object components = component_list(m);
    const char* const params_doc =
        ":param template: Word file template of type .docx (not .doc)\n"
        ":param components: components to fill the template with";
    rt::def_function(m, "render_word_file",
                     {rt::arg("template").annot(binary), rt::arg("components").annot(components)},
                     render_word_file)
        .doc((std::string("Render a Word file template with the given components.\n\n") + params_doc +
              "\n:returns: File object containing the rendered Word file\n"
              ":raises WordFileError: when there are duplicate tags or the template cannot be rendered")
                 .c_str())
        .returns(m.get("File"));
    rt::def_function(m, "_create_fill_word_file_request_body",
                     {rt::arg("template").annot(binary), rt::arg("components").annot(components)},
                     create_request_body)
        .doc((std::string("Create the body for the request which is sent to the add-on.\n\n") + params_doc +
              "\n:raises WordFileError: when there are duplicate tags")
                 .c_str())
        .returns(dict_type);
    // The body is declared as a dict, the type create_request_body builds.
    rt::def_function(m, "_call_fill_word_file_addon", {rt::arg("body").annot(dict_type).as_dict()},
                     call_addon)
        .returns(py::none());
}

void load(rt::Module& m) {
    // The imports come first because the define functions and the bodies read these names from the
    // module. Components, then templates, then functions follow, since the later annotations use
    // the earlier classes.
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
    // Only the public classes and render_word_file are exported; the underscore functions stay out
    // of __all__.
    m.all({"render_word_file", "WordFileComponent", "WordFileImage", "WordFileResult", "WordFileTag",
           "WordFileTemplate"});
    define_components(m);
    define_templates(m);
    define_functions(m);
}

}  // namespace

// load is bound to the module name brivet.external.word.
BRIVET_MODULE(word, "brivet.external.word", load)
