// Scanner events into the XML library's TreeBuilder, which makes the elements
// (text and tails, attributes) exactly as the library's own parser does.
#include "xml_tree.hpp"

#include "core/xml_chars.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace brivet::ferrolo {

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 18;  // bytes read or fed at a time
constexpr std::size_t kBlankMaxLength = 64;
const char* const kCapsuleName = "brivet.external.ferrolo.section_walk";

py::object decoded(std::string_view text) {
    return rt::steal(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
}

// Python texts made once for texts that recur: names, and the white space
// between elements. A small open-addressing table; when it is full, texts
// are made anew. It holds only texts, which refer to nothing.
class TextCache {
public:
    // `slots`: a power of two; half of them are filled at most.
    explicit TextCache(std::size_t slots) : entries_(slots) {}

    py::object get(std::string_view text) {
        const std::size_t mask = entries_.size() - 1;
        std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
        for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        std::size_t slot = static_cast<std::size_t>(hash) & mask;
        for (;;) {
            Entry& entry = entries_[slot];
            if (!entry.text) {
                py::object made = decoded(text);
                if (used_ < entries_.size() / 2) {
                    entry.hash = hash;
                    entry.key.assign(text);
                    entry.text = made;
                    ++used_;
                }
                return made;
            }
            if (entry.hash == hash && entry.key == text) return entry.text;
            slot = (slot + 1) & mask;
        }
    }

private:
    struct Entry {
        std::uint64_t hash = 0;
        std::string key;
        py::object text;
    };
    std::vector<Entry> entries_;
    std::size_t used_ = 0;
};

class Texts {
public:
    py::object name(std::string_view text) { return names_.get(text); }

    py::object text(std::string_view text) {
        if (text.size() > kBlankMaxLength) return decoded(text);
        for (char c : text)
            if (!xml::is_xml_space(c)) return decoded(text);
        return blanks_.get(text);
    }

private:
    TextCache names_{2048};
    TextCache blanks_{256};
};

// Applies scanner events to a TreeBuilder through its bound methods.
class Feeder {
public:
    Feeder(py::handle builder, Texts& texts)
        : start_(rt::getattr(builder, "start")), data_(rt::getattr(builder, "data")), end_(rt::getattr(builder, "end")),
          texts_(texts) {}

    void start(const xml::Scanner& s) {
        py::object tag = texts_.name(s.name());
        // The library's builder keeps no empty attribute mapping, so one serves
        // every element without attributes (while it stays empty).
        if (PyDict_GET_SIZE(no_attributes_.ptr()) != 0) no_attributes_ = rt::steal(PyDict_New());
        py::object attributes = no_attributes_;
        if (!s.attributes().empty()) {
            attributes = rt::steal(PyDict_New());
            for (const xml::Attribute& attribute : s.attributes()) {
                py::object value = decoded(attribute.value);
                py::object name = texts_.name(attribute.name);
                rt::put(attributes, name, value);
            }
        }
        PyObject* args[] = {tag.ptr(), attributes.ptr()};
        rt::steal(PyObject_Vectorcall(start_.ptr(), args, 2, nullptr));
    }

    void text(const xml::Scanner& s) {
        py::object text = texts_.text(s.text());
        PyObject* args[] = {text.ptr()};
        rt::steal(PyObject_Vectorcall(data_.ptr(), args, 1, nullptr));
    }

    py::object end(const xml::Scanner& s) {
        py::object tag = texts_.name(s.name());
        PyObject* args[] = {tag.ptr()};
        return rt::steal(PyObject_Vectorcall(end_.ptr(), args, 1, nullptr));
    }

private:
    py::object start_, data_, end_;
    py::object no_attributes_ = rt::steal(PyDict_New());
    Texts& texts_;
};

// The table of a single-byte encoding that the declaration names, from the
// codec of that name; an encoding without a text codec is refused.
void supply_encoding(xml::Scanner& s) {
    std::string name = s.encoding_name();
    std::array<std::uint32_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        char byte = static_cast<char>(b);
        PyObject* text = PyUnicode_Decode(&byte, 1, name.c_str(), "strict");
        if (text == nullptr) {
            if (PyErr_ExceptionMatches(PyExc_LookupError)) {
                PyErr_Clear();
                s.refuse_encoding();
            }
            rt::clear_expected({PyExc_UnicodeError});
            table[static_cast<std::size_t>(b)] = xml::kNoChar;
            continue;
        }
        py::object owned = rt::steal(text);
        table[static_cast<std::size_t>(b)] =
            PyUnicode_GET_LENGTH(text) == 1 ? PyUnicode_READ_CHAR(text, 0) : xml::kNoChar;
    }
    s.set_encoding_table(table);
}

// Releases a buffer view when it goes, also when the scanner throws.
struct Released {
    Py_buffer* view;
    ~Released() {
        if (view->obj) PyBuffer_Release(view);
    }
};

// The buffer of a bytes-like object into `view` (release it with Released);
// TypeError for anything else.
void get_buffer(py::handle data, Py_buffer& view) {
    if (PyObject_GetBuffer(data.ptr(), &view, PyBUF_SIMPLE) == 0) return;
    PyErr_Clear();
    rt::raise(PyExc_TypeError,
              rt::format_text("a bytes-like object is required, not '%.200s'", Py_TYPE(data.ptr())->tp_name));
}

// Feeds the scanner from a piece of text or bytes (a bytes-like piece is read
// through the buffer protocol); an empty piece ends the input.
void feed_piece(xml::Scanner& s, py::handle piece) {
    if (PyUnicode_Check(piece.ptr())) {
        Py_ssize_t length = PyUnicode_GET_LENGTH(piece.ptr());
        if (length == 0) return s.finish();
        s.feed_text(PyUnicode_DATA(piece.ptr()), static_cast<std::size_t>(length), PyUnicode_KIND(piece.ptr()));
        return;
    }
    if (PyBytes_Check(piece.ptr())) {
        Py_ssize_t size = PyBytes_GET_SIZE(piece.ptr());
        if (size == 0) return s.finish();
        s.feed(PyBytes_AS_STRING(piece.ptr()), static_cast<std::size_t>(size));
        return;
    }
    Py_buffer view;
    get_buffer(piece, view);
    Released released{&view};
    if (view.len == 0)
        s.finish();
    else
        s.feed(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
}

// Applies the scanner's events to the builder until the document ends
// (false) or `closed` returns true for an element that ended (true); `more`
// feeds the scanner when it asks for input.
template <class More, class Closed>
bool apply_events(xml::Scanner& s, Feeder& feeder, More&& more, Closed&& closed) {
    for (;;) {
        switch (s.next()) {
        case xml::Event::NeedInput:
            more();
            break;
        case xml::Event::NeedEncoding:
            supply_encoding(s);
            break;
        case xml::Event::Start:
            feeder.start(s);
            break;
        case xml::Event::Text:
            feeder.text(s);
            break;
        case xml::Event::End: {
            bool is_section = s.name() == kSection;
            py::object element = feeder.end(s);
            if (closed(element, is_section)) return true;
            break;
        }
        case xml::Event::Done:
            return false;
        }
    }
}

// ---------------------------------------------------------------- the walk

// What a walk keeps besides Python objects, which are in the captures of its
// function so that the garbage collector sees them.
struct Walk {
    xml::Scanner scanner;
    Texts texts;
    bool started = false;
    bool done = false;
    bool running = false;
};

void release_walk(PyObject* capsule) { delete static_cast<Walk*>(PyCapsule_GetPointer(capsule, kCapsuleName)); }

// Captures: the parser, then a list [stream, builder, element, section]: the
// walk's stream and tree builder, and the section last handed out with its
// element.
enum Slot : Py_ssize_t { kStreamSlot, kBuilderSlot, kElementSlot, kSectionSlot, kSlotCount };

py::object list_item(py::handle list, Slot slot) { return rt::borrow(PyList_GetItem(list.ptr(), slot)); }

void set_list_item(py::handle list, Slot slot, py::handle value) {
    if (PyList_SetItem(list.ptr(), slot, py::reinterpret_borrow<py::object>(value).release().ptr()) < 0) rt::throw_current();
}

py::object next_section(const rt::Args& b) {
    py::handle parser = b.capture(0), state = b.capture(1);
    auto* walk = static_cast<Walk*>(PyCapsule_GetPointer(b.capture(2).ptr(), kCapsuleName));
    if (walk == nullptr) rt::throw_current();
    if (walk->done) rt::raise(PyExc_StopIteration);
    if (walk->running) rt::raise(PyExc_ValueError, "generator already executing");
    struct Running {
        Walk* walk;
        explicit Running(Walk* w) : walk(w) { walk->running = true; }
        ~Running() { walk->running = false; }
    } running(walk);
    try {
        if (!walk->started) {
            py::object stream = rt::getattr(parser, "_file");
            rt::call_method(stream, "seek", {py::int_(0)});
            set_list_item(state, kStreamSlot, stream);
            set_list_item(state, kBuilderSlot, rt::call(rt::getattr(b.global("ET"), "TreeBuilder")));
            walk->started = true;
        } else {
            py::object element = list_item(state, kElementSlot);
            if (!element.is_none()) {
                // The section handed out last is read: its element is cleared now,
                // and the section knows it, so that it refuses to give empty results.
                py::object section = list_item(state, kSectionSlot);
                set_list_item(state, kElementSlot, py::none());
                set_list_item(state, kSectionSlot, py::none());
                rt::setattr(section, "_cleared", py::bool_(true));
                rt::call_method(element, "clear");
            }
        }
        py::object read = rt::getattr(list_item(state, kStreamSlot), "read");
        Feeder feeder(list_item(state, kBuilderSlot), walk->texts);
        xml::Scanner& s = walk->scanner;
        py::object section;
        auto more = [&] { feed_piece(s, rt::call(read, {py::int_(std::max(kPiece, s.wanted()))})); };
        auto closed = [&](py::handle element, bool is_section) {
            if (!is_section) return false;
            section = rt::call(rt::getattr(parser, "SectionResult"), {section_id(element), element});
            set_list_item(state, kElementSlot, element);
            set_list_item(state, kSectionSlot, section);
            return true;
        };
        if (apply_events(s, feeder, more, closed)) return section;
        walk->done = true;
        for (Slot slot : {kStreamSlot, kBuilderSlot}) set_list_item(state, slot, py::none());
        rt::call_method(parser, "_reset_file");
        rt::raise(PyExc_StopIteration);
    } catch (const xml::Error& error) {
        walk->done = true;
        rt::raise(parse_error(b, error));
    } BRIVET_CATCH_ALL {
        walk->done = true;
        throw;
    }
}

}  // namespace

py::object section_id(py::handle element) {
    py::object id_element = rt::call_method(element, "find", {"SectionId"_n});
    return rt::steal(PyNumber_Long(rt::getattr(id_element, "text").ptr()));
}

py::object parse_error(const rt::Args& a, const xml::Error& error) {
    std::string text = error.message + ": line " + std::to_string(error.line) + ", column " + std::to_string(error.column);
    py::object message = rt::steal(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
    py::object exception = rt::call(rt::getattr(a.global("ET"), "ParseError"), {message});
    rt::setattr(exception, "code", py::int_(error.code));
    rt::setattr(exception, "position", py::make_tuple(error.line, error.column));
    return exception;
}

py::object parse_whole(const rt::Args& a, py::handle document) {
    xml::Scanner s;
    Texts texts;
    py::object builder = rt::call(rt::getattr(a.global("ET"), "TreeBuilder"));
    Feeder feeder(builder, texts);

    // The document goes to the scanner in pieces, as it asks for them.
    bool is_text = PyUnicode_Check(document.ptr());
    Py_buffer view{};
    if (!is_text) get_buffer(document, view);
    Released released{&view};
    std::size_t total = is_text ? static_cast<std::size_t>(PyUnicode_GET_LENGTH(document.ptr()))
                                : static_cast<std::size_t>(view.len);
    int unit = is_text ? PyUnicode_KIND(document.ptr()) : 1;
    const char* data = is_text ? static_cast<const char*>(PyUnicode_DATA(document.ptr())) : static_cast<const char*>(view.buf);
    std::size_t offset = 0;
    auto more = [&] {
        std::size_t count = std::min(std::max(kPiece, s.wanted()), total - offset);
        if (count == 0)
            s.finish();
        else if (is_text)
            s.feed_text(data + offset * static_cast<std::size_t>(unit), count, unit);
        else
            s.feed(data + offset, count);
        offset += count;
    };
    apply_events(s, feeder, more, [](py::handle, bool) { return false; });
    return rt::call_method(builder, "close");
}

py::object walk_sections(rt::Self a) {
    py::list state(static_cast<std::size_t>(kSlotCount));
    for (Py_ssize_t i = 0; i < kSlotCount; ++i) set_list_item(state, static_cast<Slot>(i), py::none());
    auto* walk = new Walk();
    PyObject* capsule = PyCapsule_New(walk, kCapsuleName, release_walk);
    if (capsule == nullptr) {
        delete walk;
        rt::throw_current();
    }
    py::object walk_object = rt::steal(capsule);
    py::object step = rt::make_closure(a, "next_section", {}, next_section,
                                       {py::reinterpret_borrow<py::object>(a.self()), state, walk_object});
    py::object end_marker = rt::call(rt::builtins().object);
    return rt::steal(PyCallIter_New(step.ptr(), end_marker.ptr()));
}

}  // namespace brivet::ferrolo
