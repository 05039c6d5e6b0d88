#include "core/vector.hpp"

#include <cerrno>

namespace brivet::geometry::core {

bool power(double base, double exponent, double& out) {
    // CPython's float power: special cases first, then the platform pow on a positive base.
    const auto odd = [exponent] { return std::fmod(std::fabs(exponent), 2.0) == 1.0; };
    if (exponent == 0.0) return out = 1.0, true;
    if (std::isnan(base)) return out = base, true;
    if (std::isinf(base)) return out = odd() ? base : std::fabs(base), true;
    if (base == 0.0) return out = odd() ? base : 0.0, true;
    bool negate = false;
    if (base < 0.0) {
        base = -base;
        negate = odd();
    }
    if (base == 1.0) return out = negate ? -1.0 : 1.0, true;
    // pow is accurate to well under one ulp, so x ** 1 is x itself.
    if (exponent == 1.0) return out = negate ? -base : base, true;
    // Through a volatile so the optimiser cannot rewrite pow(x, 2.0) as x * x: the two differ in
    // the last bit now and then, and Python calls pow.
    volatile double hidden_exponent = exponent;
    errno = 0;
    double result = std::pow(base, hidden_exponent);
    int error = errno;
    if (error == 0 && std::isinf(result)) error = ERANGE;
    else if (error == ERANGE && result == 0.0) error = 0;
    out = negate ? -result : result;
    return error == 0;
}

bool squared_magnitude(const Vec3& v, double& out) {
    double xx, yy, zz;
    if (!power(v.x, 2.0, xx) || !power(v.y, 2.0, yy) || !power(v.z, 2.0, zz)) return false;
    out = xx + yy + zz;
    return true;
}

}  // namespace brivet::geometry::core
