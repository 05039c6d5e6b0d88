// Access to Line objects from C++ for the sources of brivet.geometry: their
// transformed end points as a plain segment, points and lines made with the
// module's classes, and the Python errors of the line core's faults.
#pragma once

#include "core/lines.hpp"
#include "geometry.hpp"

namespace brivet::geometry {

namespace lc = lines_core;

// The package tolerances as read now (ValueError when one is negative).
lc::Tolerances current_tolerances();

// An object's `_transformation` as a row-major 4x4 of doubles (ValueError for another shape).
core::Mat4 transformation_of(py::handle object);

// Whether `obj` is a Line (subclasses count).
bool is_line(py::handle obj);

// The transformed end points of a line: computed from `_orig_start_point`,
// `_orig_end_point` and `_transformation` for an exact Line, read through
// `start_point` and `end_point` for anything else (so overrides count and an
// object without them raises AttributeError).
lc::Segment segment_of(py::handle line);
// Always from the local points and the transform (the properties' own rule).
lc::Segment local_segment(py::handle line);

// x, y and z of a Point (or of any object with those attributes).
lc::XYZ xyz_of(py::handle point);
// Point(*value): the module's Point made from the items of `value`, read back.
lc::XYZ xyz_from_items(py::handle value);

// A new Point of the module's class.
py::object make_point(const lc::XYZ& p);
// Line(Point(first), Point(second)) with the module's classes and defaults.
py::object make_line(const lc::XYZ& first, const lc::XYZ& second);

// Raises the Python error of a fault of the line core (never Fault::none).
[[noreturn]] void raise_fault(lc::Fault fault);

// The value of a line core result; its fault raised as a Python error.
template <class T>
T checked(const lc::Result<T>& result) {
    if (!result.ok()) raise_fault(result.fault);
    return result.value;
}

// Whether `obj` is of the module's Line class itself (no subclass).
bool is_exact_line(py::handle obj);
// The module's Line class (set once Line is defined).
py::handle line_class();

// find_overlap(region_a, region_b, inclusive) of the module (overlap.cpp).
py::object find_overlap(py::handle region_a, py::handle region_b, py::handle inclusive_arg);
// overlap itself, or (overlap[1], overlap[0]) when the line `self` runs the
// other way along the axis.
py::object check_overlap_sign(py::handle self, py::handle overlap, bool along_y);

}  // namespace brivet::geometry
