#include "core/rd_wgs.hpp"

#include <cmath>
#include <cstddef>


namespace brivet::geometry::lines_core {

namespace {

// One row of a coefficient table: coefficient * first ** p * second ** q (exponents 0 to 5).
struct Term {
    double p;
    double q;
    double coefficient;
};

// RD to latitude (arc-seconds); p is the exponent of dX, q that of dY.
constexpr Term kTableK[] = {
    {0, 1, 3235.65389}, {2, 0, -32.58297}, {0, 2, -0.2475},  {2, 1, -0.84978},
    {0, 3, -0.0655},    {2, 2, -0.01709},  {1, 0, -0.00738}, {4, 0, 0.0053},
    {2, 3, -0.00039},   {4, 1, 0.00033},   {1, 1, -0.00012},
};

// RD to longitude (arc-seconds).
constexpr Term kTableL[] = {
    {1, 0, 5260.52916}, {1, 1, 105.94684}, {1, 2, 2.45656}, {3, 0, -0.81885},
    {1, 3, 0.05594},    {3, 1, -0.05607},  {0, 1, 0.01199}, {3, 2, -0.00256},
    {1, 4, 0.00128},    {0, 2, 0.00022},   {2, 0, -0.00022}, {5, 0, 0.00026},
};

// WGS84 to RD x (metres); p is the exponent of dPhi, q that of dLam.
constexpr Term kTableR[] = {
    {0, 1, 190094.945}, {1, 1, -11832.228}, {2, 1, -114.221}, {0, 3, -32.391}, {1, 0, -0.705},
    {3, 1, -2.34},      {1, 3, -0.608},     {0, 2, -0.008},   {2, 3, 0.148},
};

// WGS84 to RD y (metres).
constexpr Term kTableS[] = {
    {1, 0, 309056.544}, {0, 2, 3638.893}, {2, 0, 73.077}, {1, 2, -157.984}, {3, 0, 59.788},
    {0, 1, 0.433},      {2, 2, -6.439},   {1, 1, -0.032}, {0, 4, 0.092},    {1, 4, -0.054},
};

// The powers of one offset, each computed once per conversion: the tables share them.
class Powers {
public:
    explicit Powers(double base) noexcept : base_(base) {}

    Result<double> operator()(double exponent) noexcept {
        const auto i = static_cast<std::size_t>(exponent);
        if (!known_[i]) {
            cache_[i] = py_pow(base_, exponent);
            known_[i] = true;
        }
        return cache_[i];
    }

private:
    double base_;
    Result<double> cache_[6]{};
    bool known_[6]{};
};

// The sum of the table's terms in row order, each (coefficient * first ** p) * second ** q. A
// power that overflows marks the result (Python raises there; numpy scalars carry on with inf).
template <std::size_t N>
Result<double> polynomial(const Term (&table)[N], Powers& first, Powers& second) noexcept {
    Result<double> sum{0.0};
    for (const Term& term : table) {
        const Result<double> first_power = first(term.p);
        const Result<double> second_power = second(term.q);
        if (sum.ok() && !first_power.ok()) sum.fault = first_power.fault;
        if (sum.ok() && !second_power.ok()) sum.fault = second_power.fault;
        sum.value = sum.value + term.coefficient * first_power.value * second_power.value;
    }
    return sum;
}

Result<std::array<double, 2>> combined(const Result<double>& first, const Result<double>& second,
                                       std::array<double, 2> value) noexcept {
    return {value, first.ok() ? second.fault : first.fault};
}

}  // namespace

Result<std::array<double, 2>> rd_to_wgs(double x, double y, const RDOrigin& origin) noexcept {
    Powers dX(1e-5 * (x - origin.X0));
    Powers dY(1e-5 * (y - origin.Y0));
    const Result<double> sum_lat = polynomial(kTableK, dX, dY);
    const Result<double> sum_lon = polynomial(kTableL, dX, dY);
    return combined(sum_lat, sum_lon, {origin.phi0 + sum_lat.value / 3600.0, origin.lam0 + sum_lon.value / 3600.0});
}

Result<std::array<double, 2>> wgs_to_rd(double lat, double lon, const RDOrigin& origin) noexcept {
    Powers dPhi(0.36 * (lat - origin.phi0));
    Powers dLam(0.36 * (lon - origin.lam0));
    const Result<double> sum_x = polynomial(kTableR, dPhi, dLam);
    const Result<double> sum_y = polynomial(kTableS, dPhi, dLam);
    return combined(sum_x, sum_y, {sum_x.value + origin.X0, sum_y.value + origin.Y0});
}

GeoRange check_geo_point(double lat, double lon) noexcept {
    if (std::fabs(lat) > 90.0) return GeoRange::latitude;
    if (std::fabs(lon) > 180.0) return GeoRange::longitude;
    return GeoRange::ok;
}

bool geo_points_equal(double lat_a, double lon_a, double lat_b, double lon_b, double atol) noexcept {
    return close_abs(lat_a, lat_b, atol) && close_abs(lon_a, lon_b, atol);
}

}  // namespace brivet::geometry::lines_core
