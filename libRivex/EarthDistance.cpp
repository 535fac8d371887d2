#include "EarthDistance.h"

#include <algorithm>
#include <cmath>

namespace rivex {
namespace {

// Two units in the last place above the double nearest pi/2, as the method has always used
// for the co-latitudes.
constexpr double kHalfPi = 1.570796326794897;
constexpr double kPi = 3.141592653589793;
constexpr double kEarthRadius = 6370.0;  // km
constexpr double kLeastDistance = 0.001;  // km

}  // namespace

void earthdistance(double lat1, double long1, double lat2, double long2, double& distance) {
    if (lat1 == lat2 && long1 == long2) {
        distance = 0.0;
        return;
    }
    // Spherical law of cosines on the co-latitudes a, b and the longitude difference.
    const double a = kHalfPi - lat1;
    const double b = kHalfPi - lat2;
    const double dlong = long2 - long1;
    const double cosc = std::cos(a) * std::cos(b) + std::sin(a) * std::sin(b) * std::cos(dlong);
    // For points a few metres apart, or nearly antipodal, rounding carries the cosine just
    // past 1 or -1; the arc is then 0 or half a turn, not undefined. A NaN stays a NaN.
    distance = kEarthRadius * std::acos(std::clamp(cosc, -1.0, 1.0));
}

void earthdistancenotzero(double lat1, double long1, double lat2, double long2, double& distance) {
    if (lat1 == lat2 && long1 == long2) {
        distance = kLeastDistance;
        return;
    }
    earthdistance(lat1, long1, lat2, long2, distance);
    if (distance < kLeastDistance) distance = kLeastDistance;
}

void dmstoradian(int dmsangle, double& radianangle) {
    // Integer division truncates towards zero: a negative packed angle gives three negative parts.
    const int degrees = dmsangle / 10000;
    const int minutes = (dmsangle - degrees * 10000) / 100;
    const int seconds = dmsangle - (dmsangle / 100) * 100;
    const double angle = degrees + minutes / 60.0 + seconds / 3600.0;
    radianangle = kPi * angle / 180.0;
}

}  // namespace rivex
