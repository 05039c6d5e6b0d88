#pragma once
// The Dutch RD grid (Amersfoort / RD New, metres) and WGS84 latitude and longitude (decimal
// degrees): the published polynomial approximation in both directions, the domain checks that
// warn about positions outside the grid, and the numeric checks of geographic points. Plain C++.

#include <array>

#include "core/lines.hpp"

namespace brivet::geometry::lines_core {

// The reference point of both conversions (RDWGSConverter.X0, .Y0, .phi0, .lam0), read from the
// class at each call; the defaults are the class's own values.
struct RDOrigin {
    double X0 = 155000.0;
    double Y0 = 463000.0;
    double phi0 = 52.1551744;
    double lam0 = 5.38720621;
};

// The grid's domain, and the same domain in WGS84 (the conversions of its corners
// (-7000, 289000) and (300000, 629000)). Bounds themselves lie inside.
inline constexpr double kRdXMin = -7000.0;
inline constexpr double kRdXMax = 300000.0;
inline constexpr double kRdYMin = 289000.0;
inline constexpr double kRdYMax = 629000.0;
inline constexpr double kLatMin = 50.56846369435836;
inline constexpr double kLatMax = 53.627020058901856;
inline constexpr double kLonMin = 3.100559333335453;
inline constexpr double kLonMax = 7.578928993560541;

// UserWarning texts of the domain checks.
inline constexpr const char* kRdXWarning = "The given x-coordinate lies outside of the RD coordinate system bounds.";
inline constexpr const char* kRdYWarning = "The given y-coordinate lies outside of the RD coordinate system bounds.";
inline constexpr const char* kLatWarning = "The given latitude lies outside of the RD coordinate system bounds.";
inline constexpr const char* kLonWarning = "The given longitude lies outside of the RD coordinate system bounds.";

// RD (x, y) to [latitude, longitude]. Fault::overflow when a power of an offset overflows (Python's
// `**` on floats raises there), which takes coordinates far beyond any real position; the values
// are still those of IEEE arithmetic, which numpy float64 items would give.
Result<std::array<double, 2>> rd_to_wgs(double x, double y, const RDOrigin& origin = {}) noexcept;
// WGS84 (latitude, longitude) to RD [x, y].
Result<std::array<double, 2>> wgs_to_rd(double lat, double lon, const RDOrigin& origin = {}) noexcept;

// GeoPoint's range checks, latitude first: |lat| > 90, then |lon| > 180 (a NaN passes both).
enum class GeoRange : unsigned char { ok, latitude, longitude };
GeoRange check_geo_point(double lat, double lon) noexcept;
inline constexpr const char* kLatitudeRangeError = "GeoPoint latitude should be between -90 and 90 degrees";
inline constexpr const char* kLongitudeRangeError = "GeoPoint longitude should be between -180 and 180 degrees";

// GeoPoint equality: latitudes, then longitudes, close with rel 1e-9 and abs ISCLOSE_ATOL.
bool geo_points_equal(double lat_a, double lon_a, double lat_b, double lon_b, double atol) noexcept;

}  // namespace brivet::geometry::lines_core
