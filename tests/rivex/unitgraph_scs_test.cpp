// SCS unit graph against the published dimensionless curve, and the sizes a caller's array
// needs for each unit-graph type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numeric>
#include <string>
#include <vector>

#include "Unitgraph.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

constexpr double kVol36 = 10.00000026490954;  // 36 / (3.6f x 1 h), see the Clark suite

struct Graph {
    std::vector<double> u;
    int n = -12345;
    int code = -12345;
    MessageBuffer msg;
    double sum() const { return std::accumulate(u.begin(), u.begin() + (n > 0 ? n : 0), 0.0); }
};

// The array has one element beyond the capacity, to show that nothing is written there.
Graph scs(int interval, double lag, double area, int capacity = 200) {
    Graph g;
    g.u.assign(static_cast<std::size_t>(capacity > 0 ? capacity : 0) + 1, 4242.0);
    unitgraphscs(interval, lag, area, capacity, g.n, out(g.u), g.code, g.msg.text());
    return g;
}

struct Size {
    int n = -12345;
    int code = -12345;
    MessageBuffer msg;
};

Size size(int interval, std::string_view type, double tp, double sp) {
    Size s;
    unitgraphsize(interval, type, tp, sp, s.n, s.code, s.msg.text());
    return s;
}

const char* const kLagWarning =
    "Control specifications time interval is greater than 0.29 * subbasin lag; reduce time interval";

TEST(UnitgraphScs, WorkedGraph) {
    // Lag 1 h, hourly: tp = 1.5 h, nine ordinates over 0 to 8 h, the last at the curve's end.
    const Graph g = scs(60, 1.0, 36.0, 50);
    EXPECT_EQ(g.code, packed(10, 4, 2));
    EXPECT_TRUE(g.msg.holds(kLagWarning)) << g.msg.trimmed();
    ASSERT_EQ(g.n, 9);
    const double expected[] = {0.0, 3.787879, 4.117260, 1.383399, 0.479249, 0.161397, 0.054348, 0.016469, 0.0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(g.u[i], expected[i], 5e-7) << i + 1;
    EXPECT_NEAR(g.sum(), kVol36, 1e-12);
    EXPECT_EQ(g.u[9], 4242.0);
}

TEST(UnitgraphScs, FollowsThePublishedDimensionlessCurve) {
    // Six-minute steps and tp = 0.05 + 0.95 = 1 h put the ordinates on the table's t / tp.
    // With so fine a step the volume needs almost no rescaling, so q / qp reads off the graph.
    const double table[][2] = {{0.1, 0.03}, {0.3, 0.19}, {0.5, 0.47}, {0.7, 0.82}, {0.9, 0.99}, {1.0, 1.0},
                               {1.2, 0.93}, {1.5, 0.68}, {1.8, 0.39}, {2.0, 0.28}, {2.4, 0.147}, {3.0, 0.055},
                               {3.6, 0.021}, {4.0, 0.011}};
    const double area = 100.0;
    const Graph g = scs(6, 0.95, area);
    ASSERT_EQ(g.code, 0);
    ASSERT_GE(g.n, 41);  // to t / tp = 4 at least
    const double qp = 0.208333 * area / 1.0;
    for (const auto& row : table) {
        const int i = static_cast<int>(std::lround(row[0] * 10.0));
        EXPECT_NEAR(g.u[static_cast<std::size_t>(i)] / qp, row[1], 0.003 * row[1] + 1e-4) << "t/tp " << row[0];
    }
    // The peak at tp.
    EXPECT_EQ(std::max_element(g.u.begin(), g.u.begin() + g.n) - g.u.begin(), 10);
    EXPECT_NEAR(g.sum(), area / (static_cast<double>(3.6f) * static_cast<double>(6.0f / 60.0f)), 1e-10);
}

TEST(UnitgraphScs, TimeToPeakAtLeastOneInterval) {
    // dt / 2 + lag < dt: tp = dt, and the graph is that of lag dt / 2.
    const Graph tiny = scs(60, 0.1, 36.0);
    const Graph half = scs(60, 0.5, 36.0);
    ASSERT_EQ(tiny.n, 7);
    ASSERT_EQ(tiny.n, half.n);
    for (int i = 0; i < tiny.n; ++i) EXPECT_EQ(tiny.u[i], half.u[i]) << i + 1;
}

TEST(UnitgraphScs, Warnings) {
    // 0.29 x 4 h = 1.16 h is at least the hourly step; 0.29 x 3 h is not.
    EXPECT_EQ(scs(60, 4.0, 36.0).code, 0);
    const Graph three = scs(60, 3.0, 36.0);
    EXPECT_EQ(three.code, packed(10, 4, 2));
    EXPECT_NEAR(three.sum(), kVol36, 1e-12);

    // Cut to the capacity: warning 5, or 9 where the lost tail is more than 3 percent.
    const Graph cut = scs(60, 4.0, 36.0, 20);
    EXPECT_EQ(cut.code, packed(10, 5, 2));
    EXPECT_TRUE(cut.msg.holds("Unitgraph truncated from 24 ordinates to 20 ordinates.")) << cut.msg.trimmed();
    EXPECT_EQ(cut.n, 20);
    EXPECT_NEAR(cut.sum(), kVol36, 1e-12);
    EXPECT_EQ(cut.u[20], 4242.0);

    const Graph short5 = scs(60, 4.0, 36.0, 8);
    EXPECT_EQ(short5.code, packed(10, 9, 2));
    EXPECT_EQ(short5.msg.trimmed().rfind("Unit hydrograph volume is less than 0.97 basin-mm: 0.", 0), 0u)
        << short5.msg.trimmed();
    EXPECT_NEAR(short5.sum(), kVol36, 1e-12);

    // Only the first ordinate (time 0, no flow): nothing to scale, and no NaN.
    const Graph first = scs(60, 4.0, 36.0, 1);
    EXPECT_EQ(first.code, packed(10, 9, 2));
    EXPECT_EQ(first.n, 1);
    EXPECT_EQ(first.u[0], 0.0);
}

TEST(UnitgraphScs, Errors) {
    struct Case {
        const char* what;
        int interval;
        double lag, area;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"no interval", 0, 1.0, 36.0, packed(10, 11, 4), "Invalid time interval: 0 minutes"},
        {"no area", 60, 1.0, 0.0, packed(10, 12, 4), "Invalid subbasin area: 0.0"},
        {"negative area", 60, 1.0, -36.0, packed(10, 12, 4), "Invalid subbasin area: -36."},
        {"NaN area", 60, 1.0, kNaN, packed(10, 12, 4), "Invalid subbasin area: NaN"},
        {"NaN lag", 60, kNaN, 36.0, packed(10, 13, 4), "Invalid subbasin lag: NaN"},
        {"infinite lag", 60, INFINITY, 36.0, packed(10, 13, 4), "Invalid subbasin lag: Infinity"},
        {"lag beyond any count", 1, 1e10, 36.0, packed(10, 13, 4), "Invalid subbasin lag: 1.0000E+10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Graph g = scs(c.interval, c.lag, c.area, 5);
        EXPECT_EQ(g.code, c.code);
        EXPECT_TRUE(g.msg.holds(c.message)) << g.msg.trimmed();
        EXPECT_EQ(g.n, 1);
        EXPECT_EQ(g.u[0], U);
        EXPECT_EQ(g.u[1], 4242.0);
    }
    // A capacity below one ordinate is no graph at all: count 0, nothing written.
    for (const int capacity : {0, -5, -2147483647 - 1}) {
        SCOPED_TRACE(capacity);
        const Graph g = scs(60, 4.0, 36.0, capacity);
        EXPECT_EQ(g.code, packed(10, 14, 4));
        EXPECT_TRUE(g.msg.holds("Unitgraph array size is zero or negative: " + std::to_string(capacity)))
            << g.msg.trimmed();
        EXPECT_EQ(g.n, 0);
        EXPECT_EQ(g.u[0], 4242.0);
    }
    // An empty array is not written.
    Graph none;
    unitgraphscs(60, kNaN, 36.0, 0, none.n, views::Vec<double>(), none.code, none.msg.text());
    EXPECT_EQ(none.code, packed(10, 13, 4));
}

// ---------------------------------------------------------------------------------------------
// Sizes

TEST(UnitgraphSize, Types) {
    struct Case {
        const char* what;
        int interval;
        const char* type;
        double tp, sp;
        int n;
    };
    const Case cases[] = {
        // nbase = 2 + 1; R = 1 h: ca = 2/3, cb = 1/3, ln 0.005 / ln(1/3) = 4.82.
        {"Clark", 60, "CLARK", 2.0, 1.0, 9},
        // R = dt / 2: cb = 0, tc / dt + 3.
        {"Clark, R half an interval", 30, "CLARK", 2.2, 0.25, 7},
        {"Clark, R below half an interval", 30, "CLARK", 2.2, 0.01, 7},
        // The graph takes a tc below one interval as one interval: nbase = 2, as for tc = dt.
        {"Clark, tc below an interval", 60, "CLARK", 0.3, 1.0, 8},
        {"Clark, tc 0", 60, "CLARK", 0.0, 1.0, 8},
        {"Clark, tc negative", 60, "CLARK", -100.0, 1.0, 8},
        // Cp 0.8: base factor max(2.8, 3.25); tp' = 2.5 h; tbase = max(8.125, 3.5).
        {"Snyder, Cp 0.8", 60, "SNYDER", 2.0, 0.8, 10},
        // Cp 0.1: base factor 16.1; tbase = 16.1 x 2.5 = 40.25.
        {"Snyder, Cp 0.1", 60, "SNYDER", 2.0, 0.1, 42},
        {"SCS", 60, "SCS", 1.0, 0.0, 9},
        {"SCS with trailing blanks", 60, "SCS   ", 1.0, 0.0, 9},
        {"SCS, tp at least one interval", 60, "SCS", 0.1, 0.0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Size s = size(c.interval, c.type, c.tp, c.sp);
        EXPECT_EQ(s.code, 0);
        EXPECT_EQ(s.n, c.n);
    }
}

TEST(UnitgraphSize, ClarkRecessionInSinglePrecision) {
    // ln(0.005) in single precision, -5.2983174324..., against -5.2983173665... in double: with
    // R chosen (by /usr/bin/python3, from ln(cb) = ln(0.005) / (100 - 6e-7)) so that the
    // recession term is 100.00000064 with the single-precision logarithm and 99.9999994 with the
    // double one, the size is 104 and not 103 (tc of one interval: nbase = 2).
    const Size s = size(60, "CLARK", 1.0, 18.878331526467655);
    EXPECT_EQ(s.code, 0);
    EXPECT_EQ(s.n, 104);
}

TEST(UnitgraphSize, ScsSizeHoldsTheScsGraph) {
    // The size is the count the SCS routine computes, so an array of that size takes the whole
    // graph without a truncation warning.
    for (const int interval : {5, 15, 60, 120}) {
        for (const double lag : {0.05, 0.4, 1.0, 2.7, 9.0}) {
            SCOPED_TRACE(testing::Message() << interval << " min, lag " << lag);
            const Size s = size(interval, "SCS", lag, 0.0);
            ASSERT_EQ(s.code, 0);
            const Graph roomy = scs(interval, lag, 50.0, 5000);
            EXPECT_EQ(s.n, roomy.n);
            const Graph sized = scs(interval, lag, 50.0, s.n);
            EXPECT_NE(sized.code, packed(10, 5, 2));
            EXPECT_EQ(sized.n, s.n);
        }
    }
}

TEST(UnitgraphSize, ClarkSizeHoldsTheClarkGraph) {
    for (const int interval : {15, 60}) {
        for (const double tc : {-100.0, 0.0, 0.5, 2.0, 6.0}) {
            for (const double r : {0.2, 1.0, 4.0, 12.0}) {
                SCOPED_TRACE(testing::Message() << interval << " min, tc " << tc << ", R " << r);
                const Size s = size(interval, "CLARK", tc, r);
                ASSERT_EQ(s.code, 0);
                std::vector<double> u(static_cast<std::size_t>(s.n));
                int n = 0, code = -1;
                MessageBuffer msg;
                unitgraphclark(interval, tc, r, 50.0, 1, 0, {}, s.n, n, out(u), code, msg.text());
                // At most the parameter warnings: neither a short array nor a short volume.
                EXPECT_TRUE(code == 0 || code == packed(8, 1, 2) || code == packed(8, 2, 2)) << msg.trimmed();
            }
        }
    }
}

TEST(UnitgraphSize, Errors) {
    struct Case {
        const char* what;
        int interval;
        std::string type;
        double tp, sp;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"lower case", 60, "clark", 2.0, 1.0, packed(11, 11, 4), "Invalid unitgraph type: clark"},
        {"leading blank", 60, " SCS", 2.0, 1.0, packed(11, 11, 4), "Invalid unitgraph type:  SCS"},
        {"empty", 60, "", 2.0, 1.0, packed(11, 11, 4), "Invalid unitgraph type:"},
        {"Clark, R 0", 60, "CLARK", 2.0, 0.0, packed(11, 12, 4), "Invalid unitgraph storage parameter: 0.0"},
        {"Clark, R negative", 60, "CLARK", 2.0, -0.5, packed(11, 12, 4), "Invalid unitgraph storage parameter: -0.5"},
        {"Clark, R NaN", 60, "CLARK", 2.0, kNaN, packed(11, 12, 4), "Invalid unitgraph storage parameter: NaN"},
        {"Snyder, Cp NaN", 60, "SNYDER", 2.0, kNaN, packed(11, 12, 4), "Invalid unitgraph storage parameter: NaN"},
        {"Snyder, Cp 0", 60, "SNYDER", 2.0, 0.0, packed(11, 12, 4), "Snyder Cp is less than or equal to zero: 0.0"},
        {"Snyder, Cp below 0", 60, "SNYDER", 2.0, -2.0, packed(11, 12, 4),
         "Snyder Cp is less than or equal to zero: -2."},
        {"no interval", 0, "SCS", 2.0, 0.0, packed(11, 13, 4), "Invalid time interval: 0 minutes"},
        {"NaN time", 60, "SCS", kNaN, 0.0, packed(11, 14, 4), "Unitgraph size is too large or undefined: NaN"},
        {"Clark, NaN time", 60, "CLARK", kNaN, 1.0, packed(11, 14, 4), "Unitgraph size is too large or undefined: NaN"},
        {"too long", 1, "SNYDER", 1e9, 0.5, packed(11, 14, 4),
         "Unitgraph size is too large or undefined: 5.1000E+11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Size s = size(c.interval, c.type, c.tp, c.sp);
        EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.n, -2147483647 - 1);
        EXPECT_TRUE(s.msg.holds(c.message)) << s.msg.trimmed();
    }
}

TEST(UnitgraphSize, NoSizeForACpTheSnyderGraphRefuses) {
    // The size gives the reason the graph itself would give.
    for (const double cp : {0.0, -0.0, -2.0, -1e30}) {
        SCOPED_TRACE(cp);
        const Size s = size(60, "SNYDER", 2.0, cp);
        std::vector<double> u(200);
        int n = 0, code = 0;
        double tc = 0.0, r = 0.0;
        MessageBuffer msg;
        unitgraphsnyder(60, 2.0, cp, 50.0, 1, 0, {}, 200, n, out(u), tc, r, code, msg.text());
        EXPECT_EQ(code, packed(9, 14, 4));
        EXPECT_EQ(s.code, packed(11, 12, 4));
        EXPECT_EQ(s.n, -2147483647 - 1);
        EXPECT_EQ(s.msg.trimmed(), msg.trimmed());
    }
}

TEST(UnitgraphSize, LongTypeIsCutOnACharacterBoundary) {
    // "Invalid unitgraph type: " is 24 bytes; 87 two-byte characters after it would end half-way
    // through the 88th at byte 199. The cut drops the whole character.
    std::string type;
    for (int i = 0; i < 100; ++i) type += "\xC3\xA9";  // e acute
    const Size s = size(60, type, 1.0, 1.0);
    EXPECT_EQ(s.code, packed(11, 11, 4));
    const std::string shown = s.msg.trimmed();
    EXPECT_EQ(shown, "Invalid unitgraph type: " + type.substr(0, 174));
    EXPECT_EQ(s.msg.chars[198], ' ');
}

}  // namespace
