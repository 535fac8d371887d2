// Great-circle distance on the 6370 km sphere and packed degree-minute-second angles.
#include <gtest/gtest.h>

#include <cmath>

#include "EarthDistance.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

constexpr double kPi = 3.141592653589793;

// Haversine formula on the same sphere: an independent route to the same arc, well
// conditioned for short distances too.
double haversine(double lat1, double long1, double lat2, double long2) {
    const double s1 = std::sin((lat2 - lat1) / 2.0);
    const double s2 = std::sin((long2 - long1) / 2.0);
    return 2.0 * 6370.0 * std::asin(std::sqrt(s1 * s1 + std::cos(lat1) * std::cos(lat2) * s2 * s2));
}

double distance(double lat1, double long1, double lat2, double long2) {
    double d = -1.0;
    earthdistance(lat1, long1, lat2, long2, d);
    return d;
}

double distancenotzero(double lat1, double long1, double lat2, double long2) {
    double d = -1.0;
    earthdistancenotzero(lat1, long1, lat2, long2, d);
    return d;
}

struct Pair {
    double lat1, long1, lat2, long2;
};

TEST(EarthDistance, AgreesWithTheHaversineFormula) {
    const Pair pairs[] = {
        {0.0, 0.0, 0.0, kPi / 2},               // a quarter of the equator
        {0.6981, -1.6232, 0.7156, -1.5708},     // two gauges a few hundred km apart
        {0.5236, 0.1, 0.5237, 0.1001},          // under a kilometre
        {-0.4, 2.9, 0.3, -3.0},                 // across the date line
        {1.2, 0.0, 1.2, kPi},                   // over the pole
        {0.2, 0.3, -0.2, 0.3 + kPi - 0.01},     // nearly antipodal
        {kPi / 2, 0.0, -kPi / 2, 0.0},          // pole to pole
    };
    for (const Pair& p : pairs) {
        const double h = haversine(p.lat1, p.long1, p.lat2, p.long2);
        EXPECT_NEAR(distance(p.lat1, p.long1, p.lat2, p.long2), h, 1e-7 + 1e-12 * h)
            << p.lat1 << " " << p.long1 << " " << p.lat2 << " " << p.long2;
        EXPECT_NEAR(distancenotzero(p.lat1, p.long1, p.lat2, p.long2), h, 1e-7 + 1e-12 * h);
    }
    // A quarter and a half of the sphere's great circle: about 10005.97 and 20011.95 km.
    EXPECT_NEAR(distance(0, 0, 0, 1.5707963267948966), 6370.0 * kPi / 2, 1e-9);
    EXPECT_NEAR(distance(1.5707963267948966, 0, -1.5707963267948966, 0), 6370.0 * kPi, 1e-9);
}

TEST(EarthDistance, IdenticalPoints) {
    EXPECT_EQ(distance(0.7, -1.6, 0.7, -1.6), 0.0);
    EXPECT_EQ(distancenotzero(0.7, -1.6, 0.7, -1.6), 0.001);
}

TEST(EarthDistance, RoundedCosinePastOneOrMinusOneGivesAnArcNotNaN) {
    // Both pairs were found with an independent /usr/bin/python3 evaluation of the cosine
    // formula with the co-latitude constant 1.570796326794897: the rounded cosine comes out
    // as 1.0000000000000002 and -1.0000000000000002.
    const double near = distance(-1.44, 0.0, -1.44, 1e-8);  // about 8 mm apart
    EXPECT_FALSE(std::isnan(near));
    EXPECT_GE(near, 0.0);
    EXPECT_LT(near, 1e-5);
    EXPECT_EQ(distancenotzero(-1.44, 0.0, -1.44, 1e-8), 0.001);

    const double lat = 0.6867734077147771;
    EXPECT_NEAR(distance(lat, 0.0, -lat, kPi), 6370.0 * kPi, 1e-9);
}

TEST(EarthDistance, ShortDistancesAreRaisedByTheNotZeroVariant) {
    const double d = distance(0.5, 0.2, 0.5, 0.2 + 1e-7);  // about half a metre
    EXPECT_LT(d, 0.001);
    EXPECT_EQ(distancenotzero(0.5, 0.2, 0.5, 0.2 + 1e-7), 0.001);
    // A NaN coordinate stays visible rather than becoming a distance.
    EXPECT_TRUE(std::isnan(distance(kNaN, 0.0, 0.5, 0.5)));
    EXPECT_TRUE(std::isnan(distancenotzero(kNaN, 0.0, 0.5, 0.5)));
}

TEST(DmsToRadian, PackedAngles) {
    struct Case {
        int packed;
        double arcseconds;  // the angle read by hand
    } cases[] = {
        {1234530, 123 * 3600.0 + 45 * 60 + 30},
        {-1234530, -(123 * 3600.0 + 45 * 60 + 30)},  // three negative parts
        {300, 3 * 60.0},                             // 3 minutes, 0.05 degrees
        {30, 30.0},
        {0, 0.0},
        {1800000, 180 * 3600.0},
        {-59, -59.0},
    };
    for (const Case& c : cases) {
        double r = -99.0;
        dmstoradian(c.packed, r);
        EXPECT_NEAR(r, c.arcseconds * (kPi / 648000.0), 4e-16 * (1 + std::fabs(r))) << c.packed;
    }
    double r = 0.0;
    dmstoradian(1234530, r);
    EXPECT_NEAR(r, 2.15999, 1e-5);
    dmstoradian(1800000, r);
    EXPECT_DOUBLE_EQ(r, kPi);
}

}  // namespace
