// The result of a download button: one file, or several packed into a zip
// archive, uploaded to the platform's temporary storage when the result is
// serialised; and the safe upload name.
#include "core/names.hpp"
#include "result.hpp"

namespace brivet::result {

namespace {

// `PyUnicode_AsUCS4Copy` returns a buffer with a trailing NUL. The length is taken from the string
// itself, so that NUL is left out while embedded NULs are kept. The buffer is freed right after it
// is copied.
std::u32string code_points(py::handle text) {
    Py_UCS4* units = PyUnicode_AsUCS4Copy(text.ptr());
    if (!units) rt::throw_current();
    std::u32string copy(reinterpret_cast<const char32_t*>(units),
                        static_cast<std::size_t>(PyUnicode_GET_LENGTH(text.ptr())));
    PyMem_Free(units);
    return copy;
}

// The text is built from 4-byte units, and Python then stores it in its most compact form.
py::object to_text(const std::u32string& text) {
    return rt::steal(
        PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text.data(), static_cast<Py_ssize_t>(text.size())));
}

py::object new_bytes_io(py::handle content) { return rt::call(rt::global("BytesIO"_n), {content}); }

BRIVET_SLOTS(DownloadInit, self, file_content, file_name, encoding, zipped_files);
// `file_name` has a default of None but is still required. Exactly one of `file_content` or
// `zipped_files` must be given. The stored name is cleaned, so "my report.pdf" is kept as
// "my_report.pdf".
py::object download_init(rt::Slots<DownloadInit> a) {
    py::handle self = a[DownloadInit::self], file_content = a[DownloadInit::file_content],
               file_name = a[DownloadInit::file_name], zipped_files = a[DownloadInit::zipped_files];
    if (file_name.is_none()) rt::raise(PyExc_ValueError, "Provide a 'file_name'");
    if (zipped_files.is_none() && file_content.is_none())
        rt::raise(PyExc_ValueError, "Provide at least one of 'file_content' or 'zipped_files'");
    if (!zipped_files.is_none() && !file_content.is_none())
        rt::raise(PyExc_ValueError, "Provide one of 'file_content' or 'zipped_files', not both");
    py::object safe_name = rt::call(rt::global("_create_safe_file_name"_n), {file_name});
    rt::setattr(self, "_file_content", file_content);
    rt::setattr(self, "_file_name", safe_name);
    rt::setattr(self, "_encoding", a[DownloadInit::encoding]);
    rt::setattr(self, "_zipped_files", zipped_files);
    return py::none();
}

// The bytes of one archive member: a byte buffer's whole content, whatever its
// read position, or a File's content.
py::object member_content(py::handle value) {
    // Any other value raises NotImplementedError while the archive is being written. The enclosing
    // `with` still closes the writer.
    if (rt::is_instance(value, rt::global("BytesIO"_n))) return rt::call_method(value, "getvalue");
    if (rt::is_instance(value, rt::global("File"_n))) return rt::call_method(value, "getvalue_binary");
    rt::raise(PyExc_NotImplementedError);
}

// The name a member is written under, so that extracting the archive puts it
// inside the archive's folder.
py::object member_name(py::handle key) {
    // The key "..\\C:x/../a.txt" splits into "..", "C:x", ".." and "a.txt". The dot components are
    // dropped and the drive prefix "C:" is removed, which gives "x/a.txt". A key of "../.." leaves
    // nothing and raises ValueError.
    if (!PyUnicode_Check(key.ptr()))
        rt::raise(PyExc_TypeError,
                  rt::format_text("zip member name must be str, not %.200s", Py_TYPE(key.ptr())->tp_name));
    std::u32string member = core::archive_member_name(code_points(key));
    if (member.empty())
        rt::raise(PyExc_ValueError, rt::format_text("zip member name %R names no file inside the archive", key.ptr()));
    return to_text(member);
}

// Refuses a key whose member name an earlier key of the archive already took:
// extracting would keep only one of the two. `taken` maps member names to keys.
void claim_member_name(py::handle taken, py::handle name, py::handle key) {
    // The lookup returns NULL both when the name is new and when it failed. Only the failure case
    // has an error set, so `PyErr_Occurred` tells the two apart. For example, "a/b.txt" and
    // "a\\b.txt" both give "a/b.txt", so the second one is refused.
    PyObject* found = PyDict_GetItemWithError(taken.ptr(), name.ptr());
    if (found) {
        py::object earlier = rt::borrow(found);
        rt::raise(PyExc_ValueError,
                  rt::format_text("zip member names %R and %R both name the member %R", earlier.ptr(), key.ptr(),
                                  name.ptr()));
    }
    if (PyErr_Occurred()) rt::throw_current();
    rt::put(taken, name, key);
}

// A new File holding a DEFLATE zip archive of the mapping's members in the
// mapping's order. The writer is closed also when a member fails.
py::object zip_archive(py::handle zipped_files) {
    // ZipFile writes into the new File's `source`. A fresh `taken` dict per archive means
    // duplicate names are only checked within one mapping.
    py::object file = rt::call(rt::global("File"_n));
    py::object zipfile = rt::global("zipfile"_n);
    py::object writer = rt::call(rt::getattr(zipfile, "ZipFile"), {rt::getattr(file, "source"), "w"_n,
                                                                   rt::getattr(zipfile, "ZIP_DEFLATED")});
    rt::with(writer, [&](py::handle archive) {
        py::object taken = rt::steal(PyDict_New());
        rt::for_each(rt::call_method(zipped_files, "items"), [&](py::handle item) {
            std::vector<py::object> pair = rt::unpack(item, 2);
            // The name is checked before the member's content is read, so a clash is refused
            // without touching the content.
            py::object name = member_name(pair[0]);
            claim_member_name(taken, name, pair[0]);
            py::object content = member_content(pair[1]);
            rt::call_method(archive, "writestr", {name, content});
        });
    });
    return file;
}

// What is uploaded: a byte buffer over the whole content, or a File.
py::object upload_source(py::handle self) {
    // `__init__` allows only one of these two sources to be set. Text is encoded with the stored
    // encoding, and bytes are wrapped. A File, or any other object, is returned unchanged, and
    // serialisation then either opens it or refuses it.
    py::object zipped_files = rt::getattr(self, "_zipped_files");
    if (!zipped_files.is_none()) return zip_archive(zipped_files);
    py::object content = rt::getattr(self, "_file_content");
    if (PyUnicode_Check(content.ptr()))
        return new_bytes_io(rt::call_method(content, "encode", {rt::getattr(self, "_encoding")}));
    if (PyBytes_Check(content.ptr())) return new_bytes_io(content);
    // An app's buffer is often returned right after it was written, its position
    // at the end: the upload takes its whole content, and its position stays.
    if (rt::is_instance(content, rt::global("BytesIO"_n))) return new_bytes_io(rt::call_method(content, "getvalue"));
    return content;
}

py::object upload(py::handle api, py::handle stream, py::handle file_name) {
    return rt::call_method(api, "_upload_temporary_file"_n, {stream, file_name});
}

// Each serialisation creates a new `API()` and uploads the content again. A File is opened in
// binary and uploaded from inside the context that `rt::with_assigned` manages. The payload holds
// only the returned `url`.
py::object download_serialize(rt::Self a) {
    py::handle self = a.self();
    py::object source = upload_source(self);
    py::object api = rt::call(rt::global("API"_n));
    py::object file_name = rt::getattr(self, "_file_name");
    py::object url;
    if (rt::is_instance(source, rt::global("BytesIO"_n))) {
        url = upload(api, source, file_name);
    } else if (rt::is_instance(source, rt::global("File"_n))) {
        url = rt::with_assigned(rt::call_method(source, "open_binary"), "url",
                            [&](py::handle stream) { return upload(api, stream, file_name); });
    } else {
        rt::raise(PyExc_NotImplementedError);
    }
    py::object payload = rt::steal(PyDict_New());
    put(payload, "url", url);
    return typed_payload(self, payload);
}

py::object download_deserialize(rt::Slots<Deserialize> a) {
    // Only the `url` key of `data` is read, and it is passed to `File.from_url`.
    return rt::call_method(rt::global("File"_n), "from_url", {rt::item(a[Deserialize::data], "url")});
}

BRIVET_SLOTS(CreateSafeFileName, file_name);
// A str is cleaned one code point at a time and keeps its length: "räport v2.pdf" becomes
// "r_port_v2.pdf". None is refused with a TypeError.
py::object create_safe_file_name(rt::Slots<CreateSafeFileName> a) {
    py::handle file_name = a[CreateSafeFileName::file_name];
    if (file_name.is_none())
        rt::raise(PyExc_TypeError, "expected string or bytes-like object, got 'NoneType'");
    return to_text(core::safe_file_name(code_points(file_name)));
}

}  // namespace

// Union, Dict, File, BytesIO, Any and _ButtonResult must already be in `m`. Content can be str,
// bytes, File or BytesIO, while archive members can only be File or BytesIO.
void define_download_result(rt::Module& m) {
    const py::object& str = rt::builtins().str;
    py::object union_ = m.get("Union");
    py::object file = m.get("File"), bytes_io = m.get("BytesIO");
    py::object content = rt::subscript(union_, {str, rt::builtins().bytes, file, bytes_io});
    py::object members = rt::subscript(m.get("Dict"), {str, rt::subscript(union_, {file, bytes_io})});

    rt::def_class(
        m, "DownloadResult", {m.get("_ButtonResult")},
        "Output of the method of a DownloadButton: one file, or several files packed into one zip archive.\n\n"
        "The content is uploaded to the platform's temporary storage when the result is serialised; the\n"
        "editor then offers its download address to the user. The file name is made safe: every character\n"
        "other than an ASCII letter, digit or dot becomes an underscore. Member names inside the archive\n"
        "keep their characters up to a first NUL (a zip archive keeps no more) but always stay inside the\n"
        "archive's folder (backslashes become '/', and a drive, a leading '/' and '..' components are\n"
        "dropped); two keys that give the same member name are refused with a ValueError before anything\n"
        "is uploaded.\n\n"
        "Example with one file::\n\n"
        "    return DownloadResult(file_content, \"my_file.txt\")\n\n"
        "Example with a zip archive::\n\n"
        "    return DownloadResult(zipped_files={\"my_file_1.txt\": file_1, \"my_file_2.txt\": file_2},\n"
        "                          file_name=\"my_file.zip\")",
        [&](rt::ClassBody& c) {
            c.attr("_type", py::str("download"));
            c.method("__init__",
                     {rt::arg("file_content", py::none()).annot(content),
                      rt::arg("file_name", py::none()).annot(str).as_str(),
                      rt::arg("encoding", py::str("utf-8")).annot(str).as_str(),
                      rt::kwonly("zipped_files", py::none()).annot(members)}, download_init)
                .doc(":param file_content: the content of one file: text (encoded with `encoding`), bytes, a\n"
                     "    File or a BytesIO (uploaded whole, whatever its read position).\n"
                     ":param file_name: the name of the file, or of the zip archive.\n"
                     ":param encoding: the encoding of text content.\n"
                     ":param zipped_files: the files of a zip archive, by member name; each a File or a BytesIO.")
                .returns(py::none());
            c.method("_serialize", {}, download_serialize).returns(rt::builtins().dict);
            c.static_method("_deserialize", deserialize_params(m), download_deserialize)
                .returns(m.get("Any"));
        });
}

// `download_init` finds this function by its global name `_create_safe_file_name`, so it has to be
// defined in the module that holds DownloadResult.
void define_safe_file_name(rt::Module& m) {
    const py::object& str = rt::builtins().str;
    rt::def_function(m, "_create_safe_file_name", {rt::arg("file_name").annot(str).as_str()}, create_safe_file_name)
        .returns(str);
}

}  // namespace brivet::result
