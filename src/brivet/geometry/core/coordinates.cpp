/*
 * Converts one position between coordinate systems and records, instead of raising, each failure
 * Python would meet. SquareSum adds squares the way Python does: integer squares stay exact until
 * the first float square, after which the sum is a float. Each conversion fills a Converted3, and
 * its caller then picks a fault policy through fault_for_python_numbers or
 * fault_for_numpy_scalars.
 */
#include "core/coordinates.hpp"

#include <cmath>


namespace brivet::geometry::lines_core {

namespace {

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 uint128;
#endif

// A partial sum of squares as Python holds it: an exact int while every term was an int, a float
// from the first float term on.
struct SquareSum {
#if defined(__SIZEOF_INT128__)
    // An int64 square is at most 2 ** 126, so the three squares of a spherical conversion fit.
    uint128 exact = 0;
#else
    double exact = 0.0;  // no 128-bit integers: ints are squared as floats
#endif
    double inexact = 0.0;
    bool is_int = true;
    bool overflow = false;

    double as_double() const noexcept { return is_int ? static_cast<double>(exact) : inexact; }

    void add_square(const Real& v) noexcept {
        if (v.is_int) {
#if defined(__SIZEOF_INT128__)
            // This avoids negating INT64_MIN: -(v + 1) fits, and the + 1 happens unsigned, giving
            // 2 ** 63.
            const uint128 m = v.integer < 0 ? static_cast<uint128>(-(v.integer + 1)) + 1
                                            : static_cast<uint128>(v.integer);
            const uint128 sq = m * m;
#else
            const double sq = v.value * v.value;
#endif
            // Once a float square has been added, later int squares are added as doubles.
            if (is_int) exact += sq;
            else inexact = inexact + static_cast<double>(sq);
            return;
        }
        const Result<double> sq = py_pow(v.value, 2.0);
        if (!sq.ok()) overflow = true;
        // The first square stands alone; adding it to the empty sum 0.0 changes nothing.
        inexact = as_double() + sq.value;
        is_int = false;
    }
};

}  // namespace

// These checks follow the evaluation order: squaring, then division, then acos.
Fault Converted3::fault_for_python_numbers() const noexcept {
    if (square_overflow) return Fault::overflow;
    if (zero_division) return Fault::zero_division;
    if (math_domain) return Fault::math_domain;
    return Fault::none;
}

Fault Converted3::fault_for_numpy_scalars() const noexcept {
    return math_domain ? Fault::math_domain : Fault::none;
}

Converted3 cartesian_to_cylindrical(Real x, Real y, double z) noexcept {
    SquareSum sum;
    sum.add_square(x);
    sum.add_square(y);
    Converted3 out;
    out.square_overflow = sum.overflow;
    out.value = {std::sqrt(sum.as_double()), std::atan2(y.value, x.value), z};
    return out;
}

Converted3 cylindrical_to_cartesian(double rho, double phi, double z) noexcept {
    Converted3 out;
    out.math_domain = std::isinf(phi);
    out.value = {rho * std::cos(phi), rho * std::sin(phi), z};
    return out;
}

Converted3 cartesian_to_spherical(Real x, Real y, Real z) noexcept {
    SquareSum sum;
    sum.add_square(x);
    sum.add_square(y);
    sum.add_square(z);
    Converted3 out;
    out.square_overflow = sum.overflow;
    const double r = std::sqrt(sum.as_double());
    // The division still runs, giving IEEE's quotient.
    out.zero_division = r == 0.0;
    const double ratio = z.value / r;
    out.math_domain = ratio > 1.0 || ratio < -1.0;
    out.value = {r, std::acos(ratio), std::atan2(y.value, x.value)};
    return out;
}

Converted3 spherical_to_cartesian(double r, double theta, double phi) noexcept {
    Converted3 out;
    out.math_domain = std::isinf(theta) || std::isinf(phi);
    out.value = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
    return out;
}

}  // namespace brivet::geometry::lines_core
