#pragma once
// Conversions of one position between Cartesian (x, y, z), cylindrical (rho, phi, z) and spherical
// (r, theta, phi) coordinates, ISO (physics) convention, angles in radians. Plain C++; the
// formulas keep the order and rounding of their Python counterparts on floats and ints.

#include <array>
#include <cstdint>

#include "core/lines.hpp"

namespace brivet::geometry::lines_core {

// A real number as the caller got it. Python squares an int exactly and rounds only the final
// sum, so an int keeps its exact value next to its double.
struct Real {
    double value = 0.0;
    std::int64_t integer = 0;
    bool is_int = false;

    static Real of(double v) noexcept { return {v, 0, false}; }
    static Real of_int(std::int64_t i) noexcept { return {static_cast<double>(i), i, true}; }
};

// Three result values and the failures Python meets on the way. Python floats and ints raise at
// the first of them, in evaluation order; numpy float64 scalars (the items of a float array) do
// not raise for a square that overflows or for a division by zero, only for a math-module
// domain error.
struct Converted3 {
    std::array<double, 3> value{};
    bool square_overflow = false;  // `**` on a finite float overflowed: OverflowError
    bool zero_division = false;    // division by a zero radius: ZeroDivisionError
    bool math_domain = false;      // acos beyond [-1, 1], sin or cos of an infinity: ValueError

    Fault fault_for_python_numbers() const noexcept;
    Fault fault_for_numpy_scalars() const noexcept;
};

// [rho, phi, z]: rho = sqrt(x ** 2 + y ** 2), phi = atan2(y, x); z passes unchanged.
Converted3 cartesian_to_cylindrical(Real x, Real y, double z) noexcept;
// [rho cos(phi), rho sin(phi), z].
Converted3 cylindrical_to_cartesian(double rho, double phi, double z) noexcept;
// [r, theta, phi]: r = sqrt(x ** 2 + y ** 2 + z ** 2) summed in that order, theta = acos(z / r),
// phi = atan2(y, x). At r == 0 the quotient is IEEE's (NaN for 0 / 0) and zero_division is set.
Converted3 cartesian_to_spherical(Real x, Real y, Real z) noexcept;
// [r sin(theta) cos(phi), r sin(theta) sin(phi), r cos(theta)], products left to right.
Converted3 spherical_to_cartesian(double r, double theta, double phi) noexcept;

}  // namespace brivet::geometry::lines_core
