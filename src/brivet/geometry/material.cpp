// Material: how a 3D object looks (colour, roughness, metalness, opacity) and
// some physical data for the app (density, price).
#include "definitions.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

namespace {

using rt::steal;

// Builds the trimesh visual for a material: the colour channels are divided by 255 and the opacity
// is appended as the fourth (alpha) entry, then all go into a PBRMaterial inside a TextureVisuals.
// For example, colour (221, 221, 221) with opacity 1.0 gives baseColorFactor [0.867, 0.867, 0.867,
// 1.0] and alphaMode OPAQUE.
py::object material_visual(py::handle self, py::handle n_vertices) {
    py::object opacity = rt::getattr(self, "opacity");
    // Only an opacity that core::isclose finds equal to 1.0 under the tolerances 1e-9 and 0.0
    // counts as opaque; an opacity such as 0.999 gives alphaMode BLEND.
    bool opaque = core::isclose(rt::to_double(opacity), 1.0, 1e-9, 0.0);
    // The colour's rgb must unpack into exactly three channels.
    std::vector<py::object> rgb = rt::unpack(rt::getattr(rt::getattr(self, "color"), "rgb"), 3);
    py::list base_color;
    py::object full = py::int_(255);
    // True division, so integer channels become fractions between 0 and 1 rather than being
    // floored; steal takes ownership of the new reference.
    for (const py::object& channel : rgb) base_color.append(steal(PyNumber_TrueDivide(channel.ptr(), full.ptr())));
    base_color.append(opacity);

    py::object visual_module = rt::getattr(rt::global("trimesh"_n), "visual");
    py::object material = rt::call_method(
        rt::getattr(visual_module, "material"), "PBRMaterial"_n, {},
rt::keywords<"name", "metallicFactor", "roughnessFactor", "alphaMode", "alphaCutoff", "baseColorFactor">(),
        {rt::getattr(self, "name"), rt::getattr(self, "metalness"), rt::getattr(self, "roughness"),
         py::str(opaque ? "OPAQUE" : "BLEND"), py::float_(1.0), base_color});
    py::object visual = rt::call_method(visual_module, "TextureVisuals"_n, {}, rt::keywords<"material">(), {material});
    // Sets uv to a zero array with one (u, v) row per vertex, so the visual's uv has the mesh's
    // vertex count.
    rt::setattr(visual, "uv", rt::call_method(rt::global("np"_n), "zeros", {py::make_tuple(n_vertices, 2)}));
    return visual;
}

}  // namespace

void define_material(rt::Module& m) {
    const rt::Builtins& b = rt::builtins();
    py::object color = m.get("Color");

    // The deprecation decorators are made first, outermost first, ...
    py::object renamed = m.get("_renamed_argument_deprecation");
    py::object removed = m.get("_removed_argument_deprecation");
    // The old keywords are mapped onto their current names; the decorators are only applied to
    // __init__ further down.
    py::object roughness = renamed("threejs_roughness", "roughness", 87);
    py::object metalness = renamed("threejs_metalness", "metalness", 87);
    py::object opacity = renamed("threejs_opacity", "opacity", 87);
    py::object threejs_type = removed("threejs_type", 4, 87);
    // ... then the default colour: one object, shared by every call that omits it.
    py::object default_color = color(221, 221, 221);

    // Material stores its arguments as attributes, and _to_trimesh reads them back when the object
    // is exported.
    py::object cls = rt::def_class(m, "Material", {}, nullptr, [&](rt::ClassBody& c) {
        c.method("__init__",
                 {rt::arg("name", py::none()).annot(b.str).as_str(), rt::arg("density", py::none()).annot(b.float_),
                  rt::arg("price", py::none()).annot(b.float_),
                  rt::kwonly("threejs_type", py::str("MeshStandardMaterial")).annot(b.str).as_str(),
                  rt::kwonly("roughness", py::float_(1.0)).annot(b.float_).as_float(),
                  rt::kwonly("metalness", py::float_(0.5)).annot(b.float_).as_float(),
                  rt::kwonly("opacity", py::float_(1.0)).annot(b.float_).as_float(),
                  rt::kwonly("color", default_color).annot(color)},
                 [](const rt::Args& a) {
                     py::handle self = a[0];
                     // Each instance gets a fresh uuid1 when it is constructed.
                     rt::setattr(self, "uuid", rt::call_method(rt::global("uuid"_n), "uuid1"));
                     rt::setattr(self, "name", a[1]);
                     rt::setattr(self, "density", a[2]);
                     rt::setattr(self, "price", a[3]);
                     // Argument slots are self, name, density, price, threejs_type, roughness,
                     // metalness, opacity and color in declaration order, so color is a[8];
                     // threejs_type (a[4]) is accepted but never stored.
                     rt::setattr(self, "color", a[8]);
                     rt::setattr(self, "roughness", a[5]);
                     rt::setattr(self, "metalness", a[6]);
                     rt::setattr(self, "opacity", a[7]);
                     return py::none();
                 })
            .doc(":param name: optional name of the material.\n"
                 ":param density: optional density.\n"
                 ":param price: optional price.\n"
                 ":param threejs_type: deprecated.\n"
                 ":param roughness: between 0 - 1 where closer to 1 gives the material a rough texture.\n"
                 ":param metalness: between 0 - 1 where closer to 1 gives the material a shiny metal look.\n"
                 ":param opacity: between 0 - 1 where closer to 0 makes the material less visible.\n"
                 ":param color: colour of the material.\n\n"
                 "roughness, metalness and opacity got their present names in v14.5.0.")
            .returns(py::none())
            // ... and applied innermost first.
            .decorate(threejs_type)
            .decorate(opacity)
            .decorate(metalness)
            .decorate(roughness);

        // Delegates to material_visual with the mesh's vertex count, which sizes the uv array.
        c.method("_to_trimesh", {rt::arg("n_vertices").annot(b.int_)},
                 [](const rt::Args& a) { return material_visual(a[0], a[1]); })
            .returns(rt::getattr(rt::getattr(m.get("trimesh"), "visual"), "TextureVisuals"));
    });
    (void)cls;
}

}  // namespace brivet::geometry
