/*
 * Checks whether a position is plausible and computes the distance between two positions, all in
 * single precision.
 */
#include "common/Geodesy.h"

#include <cmath>

namespace {
// Pi over 180 in single precision.
constexpr float DegreeToRadian = 0.0174532924f;
constexpr float EarthRadius = 6372797.5f;
} // namespace

bool GoodLatLon(float lat, float lon)
{
    // NaN is tested first because every comparison with NaN is false, and it would otherwise pass
    // the range tests below. Infinities fail the range tests.
    if (std::isnan(lat) || std::isnan(lon))
        return false;
    if (lat < -90.0f || lat > 90.0f || lon < -180.0f || lon > 180.0f)
        return false;
    // Only both near zero is refused: (0.5, 0.5) fails, but (0.5, 2.0) passes.
    return !(std::fabs(lat) < 1.0f && std::fabs(lon) < 1.0f);
}

float CalcDistance(float lat1, float lon1, float lat2, float lon2)
{
    const float dlatDegrees = lat2 - lat1;
    const float dlonDegrees = lon2 - lon1;
    // Identical positions return 0 at once, without any trigonometry.
    if (dlatDegrees == 0.0f && dlonDegrees == 0.0f)
        return 0.0f;
    const float halfDlat = std::sin(dlatDegrees * DegreeToRadian / 2.0f);
    const float halfDlon = std::sin(dlonDegrees * DegreeToRadian / 2.0f);
    const float a = halfDlat * halfDlat;
    const float b = halfDlon * halfDlon;
    const float c = std::cos(lat1 * DegreeToRadian) * std::cos(lat2 * DegreeToRadian);
    const float h = c * b + a;
    // Rounding, or a NaN input, can push h outside 0 to 1, where asin has no real value. The
    // function then returns EarthRadius instead.
    if (!(h >= 0.0f && h <= 1.0f))
        return EarthRadius;
    return 2.0f * EarthRadius * std::asin(std::sqrt(h));
}
