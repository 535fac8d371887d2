// Conversions between latitude/longitude and the HRAP grid (polar stereographic on a sphere of
// radius 6371.2 km, true at 60 N, 105 W pointing down the grid's columns, 4.7625 km mesh, pole
// at column 401, row 1601). The constants are the grid's single-precision values.
#include <cmath>

#include "RadarData.h"

namespace xolutil {

HRAP LatLongToHrap(float lat, float lon) {
    constexpr double degrad = 0.017453292;
    constexpr double earthr = double(6371.2f);
    constexpr double stlat = double(60.0f);
    constexpr double stlon = double(105.0f);
    constexpr double mesh = double(4.7625f);

    const double r_mesh = earthr * (1.0 + std::sin(stlat * degrad)) / mesh;
    const double tlat = lat * degrad;
    const double tlon = (lon + 180.0 - stlon) * degrad;
    const double r = r_mesh * std::cos(tlat) / (1.0 + std::sin(tlat));
    return HRAP{static_cast<float>(r * std::sin(tlon) + 401.0), static_cast<float>(r * std::cos(tlon) + 1601.0)};
}

HRAP HrapToLatLong(double x, double y) {
    constexpr double raddeg = 57.29577951;
    constexpr double earthr = 6371.2;
    constexpr double stlon = 105.0;
    constexpr double mesh = 4.7625;
    constexpr double stlat = 60.0;

    const double dx = x - 401.0;
    const double dy = y - 1601.0;
    const double rr = dx * dx + dy * dy;
    const double gi = earthr * (1.0 + std::sin(stlat / raddeg)) / mesh;
    const double gi2 = gi * gi;
    const double lat = std::asin((gi2 - rr) / (gi2 + rr)) * raddeg;
    double ang = std::atan2(dy, dx) * raddeg;
    if (ang < 0.0) ang += 360.0;
    float lon = static_cast<float>(270.0 + stlon - ang);
    if (lon < 0.0f) lon += 360.0f;
    if (lon > 360.0f) lon -= 360.0f;
    return HRAP{lon, static_cast<float>(lat)};
}

// The same in single precision: the sine, arcsine and arctangent are the library's, the
// arithmetic between them and the squares are float.
HRAP HrapToLatLong(HRAP hrap) {
    constexpr float raddeg = 57.29578f;
    constexpr float earthr = 6371.2f;
    constexpr float stlon = 105.0f;
    constexpr float mesh = 4.7625f;
    constexpr float stlat = 60.0f;

    const float dx = hrap.x - 401.0f;
    const float dy = hrap.y - 1601.0f;
    const float rr = dx * dx + dy * dy;
    const float gi = earthr * (1.0f + static_cast<float>(std::sin(double(stlat / raddeg)))) / mesh;
    const float gi2 = gi * gi;
    const float lat = static_cast<float>(std::asin(double((gi2 - rr) / (gi2 + rr)))) * raddeg;
    float ang = static_cast<float>(std::atan2(double(dy), double(dx))) * raddeg;
    if (ang < 0.0f) ang += 360.0f;
    float lon = 270.0f + stlon - ang;
    if (lon < 0.0f) lon += 360.0f;
    if (lon > 360.0f) lon -= 360.0f;
    return HRAP{lon, lat};
}

}  // namespace xolutil
