// Label: text placed at a 3D point of a geometry view.
#include <cmath>

#include "definitions.hpp"

namespace brivet::views {

namespace {

BRIVET_SLOTS(LabelInit, self, point, text, size_factor, color);
py::object label_init(rt::Slots<LabelInit> a) {
    // PyFloat_AS_DOUBLE does no type check, so this read depends on size_factor being declared
    // with as_float in define_label.
    double factor = PyFloat_AS_DOUBLE(a[LabelInit::size_factor].ptr());
    // The negated test also rejects NaN, because every comparison with NaN is false. For example,
    // 10.0 passes, while 0.0, -1.0 and 10.5 raise ValueError.
    if (!(factor > 0.0 && factor <= 10.0))
        rt::raise(PyExc_ValueError, "Size factor must be in range 0 < factor <= 10");
    rt::setattr(a[LabelInit::self], "_point"_n, a[LabelInit::point]);
    rt::setattr(a[LabelInit::self], "_text"_n, a[LabelInit::text]);
    // The original argument object is stored, not the checked double.
    rt::setattr(a[LabelInit::self], "size_factor"_n, a[LabelInit::size_factor]);
    rt::setattr(a[LabelInit::self], "color"_n, a[LabelInit::color]);
    return py::none();
}

// Label.text returns the whole _text tuple when there are several lines, and the bare string when
// there is one. For example, ('Top',) gives 'Top' and ('a', 'b') gives the tuple.
py::object label_text(rt::Self a) {
    py::object lines = rt::getattr(a.self(), "_text"_n);
    if (rt::length(lines) > 1) return lines;
    return rt::steal(PySequence_GetItem(lines.ptr(), 0));
}

py::object label_serialize(rt::Self a) {
    py::handle self = a.self();
    py::object lines = rt::getattr(self, "_text"_n);
    py::str closing_tag("</");
    // At most one warning is issued: the loop stops at the first line containing "</". The text is
    // still serialized unchanged.
    for (py::handle line : lines) {
        bool found = rt::contains(line, closing_tag);
        if (found) {
            rt::warn("Label text seems to be HTML code, will be shown as a plain string.");
            break;
        }
    }
    py::object point = rt::getattr(self, "_point"_n);
    py::dict out = new_dict();
    // Each pair names an output key and then an attribute of the point, so out["x"] = point.x, and
    // likewise for y and z.
    put_attributes(out, point, {{"x"_n, "x"_n},
                                {"y"_n, "y"_n},
                                {"z"_n, "z"_n}});
    put(out, "text"_n, lines);
    // "html" holds the lines joined by ", ", for example ('a', 'b') gives "a, b". PyUnicode_Join
    // needs every line to be a str.
    put(out, "html"_n, rt::steal(PyUnicode_Join(py::str(", ").ptr(), lines.ptr())));
    put(out, "size_factor"_n, rt::getattr(self, "size_factor"_n));
    put(out, "color"_n, rt::getattr(rt::getattr(self, "color"), "hex"_n));
    return out;
}

BRIVET_SLOTS(LabelDeserialize, data);
// Reverses label_serialize. It rebuilds the Point from x, y and z and the Color from its hex
// string, then calls the module's Label.
py::object label_deserialize(rt::Slots<LabelDeserialize> a) {
    py::handle data = a[LabelDeserialize::data];
    py::object point = rt::call(rt::global("Point"_n), {rt::item(data, "x"), rt::item(data, "y"), rt::item(data, "z")});
    py::list args;
    args.append(point);
    // Each stored line becomes its own positional argument after the point, refilling the text
    // varargs in the same order.
    for (py::handle line : rt::item(data, "text")) args.append(line);
    py::dict keywords = new_dict();
    put(keywords, "size_factor"_n, rt::item(data, "size_factor"));
    put(keywords, "color"_n,
        rt::call(rt::getattr(rt::global("Color"_n), "from_hex"_n), {rt::item(data, "color")}));
    py::object positional = rt::steal(PyList_AsTuple(args.ptr()));
    return apply(rt::global("Label"_n), positional, keywords);
}

}  // namespace

void define_label(rt::Module& m) {
    py::object str = rt::builtins().str;
    // The black Color is made once here, so every Label built without a color shares this one
    // default object.
    py::object black = rt::call_method(m.get("Color"), "black");
    rt::def_class(m, "Label", {},
                  "Text label placed at a 3D point of a geometry view.\n\n"
                  "Example::\n\n"
                  "    GeometryResult(objects, labels=[Label(Point(0, 0, 1), 'Top', size_factor=2)])",
                  [&](rt::ClassBody& c) {
                      c.method("__init__",
                               {rt::arg("point").annot(m.get("Point")), rt::varargs("text").annot(str),
                                rt::kwonly("size_factor", py::float_(1.0)).annot(rt::builtins().float_).as_float(),
                                rt::kwonly("color", black).annot(m.get("Color"))}, label_init)
                          .doc("Text label\n\n"
                               ":param point: position of the label.\n"
                               ":param text: text to show; several text arguments are each shown on a new line.\n"
                               ":param size_factor: factor applied to the font size (0 < size_factor <= 10).\n"
                               ":param color: colour of the text.");
                      c.property("point", [](const rt::Args& a) {
                           return rt::getattr(a[0], "_point"_n);
                       }).returns(m.get("Point"));
                      // The annotation Union[str, Tuple[str, ...]] mirrors the two return shapes
                      // of label_text.
                      c.property("text", label_text)
                          .returns(rt::subscript(m.get("Union"),
                                                 {str, rt::subscript(m.get("Tuple"), {str, py::ellipsis()})}));
                      c.method("serialize", {}, label_serialize).returns(rt::builtins().dict);
                      c.static_method("_deserialize", {rt::arg("data").annot(rt::builtins().dict).as_dict()},
                                      label_deserialize)
                          .returns(py::str("Label"));
                  });
}

}  // namespace brivet::views
