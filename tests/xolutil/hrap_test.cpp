// HRAP conversions against PROJ's polar stereographic definition of the grid (sphere of radius
// 6371.2 km, true at 60 N, central meridian 105 W, 4.7625 km mesh, pole at column 401, row 1601),
// and the single-precision forward recipe pinned to its bits.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "RadarData.h"
#include "xolutil_test_support.h"

using namespace xolutil;
using namespace xolutiltest;

namespace {

constexpr const char* kHrapProj =
    "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-105 +R=6371200 +x_0=1909762.5 +y_0=7624762.5 +units=m";

struct Geo {
    double lat;      // degrees north
    double lonWest;  // degrees west
};

// Points over the conterminous states, Alaska, Hawaii, Puerto Rico and every quadrant around
// the pole (the grid's columns and rows run through all four).
std::vector<Geo> points() {
    std::vector<Geo> p;
    for (double lat : {18.0, 25.5, 33.0, 40.5, 48.0, 55.5, 63.0, 71.0})
        for (double lon : {65.0, 80.0, 97.0, 105.0, 124.3, 150.0, 160.0}) p.push_back({lat, lon});
    for (double lon : {15.0, 195.0, 285.0, 350.0}) p.push_back({75.0, lon});
    return p;
}

// PROJ's grid metres divided by the mesh: x_0 and y_0 put the pole at column 401, row 1601.
std::vector<HRAP> projForward(const std::vector<Geo>& geo, const ScratchDir& dir) {
    std::ostringstream in;
    in.precision(17);
    for (const Geo& g : geo) in << -g.lonWest << ' ' << g.lat << '\n';
    const std::string file = dir.write("geo.txt", in.str());
    std::istringstream out(run(std::string("cs2cs -f %.6f +proj=longlat +R=6371200 +to ") + kHrapProj + " < " + file));
    std::vector<HRAP> h;
    double x, y, z;
    while (out >> x >> y >> z) h.push_back({float(x / 4762.5), float(y / 4762.5)});
    return h;
}

TEST(LatLongToHrap, MatchesProjPolarStereographic) {
    const ScratchDir dir;
    const std::vector<Geo> geo = points();
    const std::vector<HRAP> ref = projForward(geo, dir);
    ASSERT_EQ(ref.size(), geo.size());
    for (std::size_t i = 0; i < geo.size(); ++i) {
        const HRAP h = LatLongToHrap(float(geo[i].lat), float(geo[i].lonWest));
        // The grid's degree-to-radian constant 0.017453292 and single precision: within a
        // thousandth of a cell (5 m).
        EXPECT_NEAR(h.x, ref[i].x, 1e-3) << geo[i].lat << " N " << geo[i].lonWest << " W";
        EXPECT_NEAR(h.y, ref[i].y, 1e-3) << geo[i].lat << " N " << geo[i].lonWest << " W";
    }
}

TEST(LatLongToHrap, SinglePrecisionResultsPinned) {
    // Expected values: the recipe evaluated once with /usr/bin/python3 and numpy.float32
    // (float32 inputs, double trigonometry, float32 results), printed to 17 digits; they round to
    // the worked values 401.00006, 932.10754 and 1601.0.
    struct Case {
        float lat, lon;
        float x, y;
    };
    const Case cases[] = {
        {60.0f, 105.0f, 401.00006103515625f, 932.1075439453125f},
        {90.0f, 0.0f, 401.00006103515625f, 1601.0f},
        {40.5f, 124.3f, 20.634578704833984f, 514.8466796875f},
    };
    for (const Case& c : cases) {
        const HRAP h = LatLongToHrap(c.lat, c.lon);
        EXPECT_EQ(h.x, c.x) << c.lat << " " << c.lon;
        EXPECT_EQ(h.y, c.y) << c.lat << " " << c.lon;
    }
}

TEST(HrapToLatLong, MatchesProjInverseAndStaysWithin0To360) {
    const ScratchDir dir;
    // Cells across the national grid and around the pole.
    std::vector<HRAP> cells;
    for (float x : {1.5f, 200.0f, 401.0f, 640.25f, 1100.0f})
        for (float y : {1.0f, 300.0f, 881.0f, 1500.0f, 1700.0f}) cells.push_back({x, y});
    std::ostringstream in;
    in.precision(17);
    for (const HRAP& c : cells) in << c.x * 4762.5 << ' ' << c.y * 4762.5 << '\n';
    const std::string file = dir.write("grid.txt", in.str());
    std::istringstream out(
        run(std::string("cs2cs -f %.9f ") + kHrapProj + " +to +proj=longlat +R=6371200 < " + file));
    for (const HRAP& c : cells) {
        double lonEast, lat, z;
        ASSERT_TRUE(out >> lonEast >> lat >> z);
        double west = std::fmod(-lonEast + 720.0, 360.0);
        const HRAP d = HrapToLatLong(double(c.x), double(c.y));
        const HRAP f = HrapToLatLong(c);
        for (const HRAP& g : {d, f}) {
            EXPECT_GE(g.x, 0.0f);
            EXPECT_LE(g.x, 360.0f);
            // Near 0/360 either end names the same meridian.
            double dl = std::fabs(g.x - west);
            dl = std::fmin(dl, 360.0 - dl);
            EXPECT_LT(dl, 1e-3) << c.x << " " << c.y;
            EXPECT_NEAR(g.y, lat, 1e-3) << c.x << " " << c.y;
        }
    }
}

TEST(HrapToLatLong, InvertsLatLongToHrap) {
    for (const Geo& g : points()) {
        const HRAP h = LatLongToHrap(float(g.lat), float(g.lonWest));
        const HRAP back = HrapToLatLong(double(h.x), double(h.y));
        double dl = std::fabs(back.x - std::fmod(g.lonWest, 360.0));
        dl = std::fmin(dl, 360.0 - dl);
        EXPECT_LT(dl, 1e-4) << g.lat << " " << g.lonWest;
        EXPECT_NEAR(back.y, g.lat, 1e-4) << g.lat << " " << g.lonWest;
    }
}

TEST(RadarDataSmallFunctions, ByteSwapDescriptionAndCellWalk) {
    unsigned char b4[4] = {1, 2, 3, 4};
    byte_swap(b4, 4);
    EXPECT_EQ(b4[0], 4);
    EXPECT_EQ(b4[3], 1);
    unsigned char b2[2] = {1, 2};
    byte_swap(b2, 2);
    EXPECT_EQ(b2[0], 2);
    unsigned char b3[3] = {1, 2, 3};
    byte_swap(b3, 3);
    EXPECT_EQ(b3[0], 1);
    EXPECT_EQ(b3[2], 3);

    EXPECT_STREQ(product_description(81), "Hourly Digital Precipitation Array");
    EXPECT_STREQ(product_description(80), "unknown product");

    // A 3 x 2 row-major grid walked from its last row to its first, each row left to right.
    const int expected[] = {3, 4, 5, 0, 1, 2};
    EXPECT_EQ(pos(0, 3, 2), expected[0]);
    for (int k = 1; k < 6; ++k) EXPECT_EQ(pos(1, 3, 2), expected[k]);
    EXPECT_EQ(pos(0, 3, 2), 3);  // restarts
}

}  // namespace
