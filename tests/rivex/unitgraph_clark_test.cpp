// Clark unit graph and the synthetic time-area curve: the worked graph, one basin-mm of volume,
// the linear reservoir's recession, user tables, warnings and the refused parameters.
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

// 36 km2 over one hour: 36 / (3.6 x 1), with 3.6 in single precision (3.5999999046325684);
// evaluated once with /usr/bin/python3 as 36 / struct-rounded float(3.6).
constexpr double kVol36 = 10.00000026490954;

struct Graph {
    std::vector<double> u;
    int n = -12345;
    int code = -12345;
    MessageBuffer msg;
    double sum() const { return std::accumulate(u.begin(), u.begin() + (n > 0 ? n : 0), 0.0); }
};

Graph clark(int interval, double tc, double r, double area, int capacity = 50, int shape = 1,
            const std::vector<double>& table = {}) {
    Graph g;
    g.u.assign(static_cast<std::size_t>(capacity > 0 ? capacity : 0), 4242.0);
    unitgraphclark(interval, tc, r, area, shape, static_cast<int>(table.size()), in(table), capacity, g.n, out(g.u),
                   g.code, g.msg.text());
    return g;
}

double synthetic(double t, int* code = nullptr, MessageBuffer* msg = nullptr) {
    double area = 4242.0;
    int c = -1;
    MessageBuffer m;
    syntimeaccumbasinarea(1, t, area, c, (msg ? msg : &m)->text());
    if (code) *code = c;
    return area;
}

TEST(SynTimeAccumBasinArea, Curve) {
    EXPECT_EQ(synthetic(0.0), 0.0);
    EXPECT_NEAR(synthetic(0.5), 0.5, 5e-8);
    EXPECT_EQ(synthetic(1.0), 1.0);
    // sqrt(2) in single precision times 0.25^1.5.
    EXPECT_EQ(synthetic(0.25), 1.4142135381698608 * 0.125);
    // The two halves mirror each other about (0.5, 0.5).
    for (const double t : {0.05, 0.2, 0.37, 0.49}) EXPECT_NEAR(synthetic(t) + synthetic(1.0 - t), 1.0, 1e-15) << t;
    // Rising throughout.
    double last = 0.0;
    for (int i = 1; i <= 100; ++i) {
        const double a = synthetic(i / 100.0);
        EXPECT_GT(a, last) << i;
        last = a;
    }
}

TEST(SynTimeAccumBasinArea, OutsideTheCurve) {
    struct Case {
        int shape;
        double t;
        double area;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {1, -0.1, 0.0, packed(13, 1, 2), "Time is less than zero, or greater than time of concentration"},
        {1, 1.5, 1.0, packed(13, 1, 2), "Time is less than zero, or greater than time of concentration"},
        {2, 0.5, U, packed(13, 12, 4), "Invalid value for basin shape: 2"},
        {0, 0.5, U, packed(13, 12, 4), "Invalid value for basin shape: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        double area = 4242.0;
        int code = -1;
        MessageBuffer msg;
        syntimeaccumbasinarea(c.shape, c.t, area, code, msg.text());
        EXPECT_EQ(area, c.area);
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(msg.holds(c.message)) << msg.trimmed();
    }
}

TEST(UnitgraphClark, WorkedGraph) {
    // tc 2 h, R 1 h, hourly, 36 km2: half the basin in each of the first two hours, routed
    // with ca = 2/3; the running sum first passes 0.995 vol at ordinate 8.
    const Graph g = clark(60, 2.0, 1.0, 36.0);
    EXPECT_EQ(g.code, 0);
    ASSERT_EQ(g.n, 8);
    const double expected[] = {0.0, 1.669721, 3.896015, 2.968392, 0.989464, 0.329821, 0.109940, 0.036647};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(g.u[i], expected[i], 5e-7) << i + 1;
    EXPECT_EQ(g.u[8], 0.0);
    EXPECT_EQ(g.u[9], 4242.0);
    EXPECT_NEAR(g.sum(), kVol36, 1e-12);
}

TEST(UnitgraphClark, HoldsOneBasinMillimetre) {
    struct Case {
        int interval;
        double tc, r, area;
    };
    const Case cases[] = {{60, 2.0, 1.0, 36.0}, {15, 3.5, 6.0, 250.0}, {5, 0.75, 0.4, 12.5},
                          {30, 10.0, 0.25, 1200.0}, {60, 0.5, 8.0, 80.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " min, tc " << c.tc << ", R " << c.r);
        const Graph g = clark(c.interval, c.tc, c.r, c.area, 2000);
        ASSERT_EQ(g.code & 7, g.code == 0 ? 0 : 2);
        EXPECT_EQ(g.u[0], 0.0);
        // Ordinates sum to area / (3.6 dt): a depth of 1 mm over the basin.
        const double dt = static_cast<double>(static_cast<float>(c.interval) / 60.0f);
        EXPECT_NEAR(g.sum() * dt * 3600.0 / (c.area * 1e6) * 1000.0, 1.0, 1e-6);
        double depth = 0.0, peak = 0.0;
        int tpeak = 0, code = -1;
        MessageBuffer msg;
        hydrographdepth(c.interval, c.area, g.n + 1, in(g.u), depth, peak, tpeak, code, msg.text());
        EXPECT_EQ(code, 0);
        EXPECT_NEAR(depth, 1.0, 1e-6);
    }
}

TEST(UnitgraphClark, RecessionOfTheLinearReservoir) {
    // Once the inflow has ended the reservoir empties: each interval-mean ordinate is the one
    // before it times (2R - dt) / (2R + dt).
    for (const double r : {1.0, 3.0, 7.5}) {
        SCOPED_TRACE(r);
        const Graph g = clark(60, 2.0, r, 100.0, 200);
        ASSERT_EQ(g.code, 0);
        const double decay = (2.0 * r - 1.0) / (2.0 * r + 1.0);
        // Points 1..3 carry inflow (tc = 2 intervals); from ordinate 5 on, only recession.
        for (int i = 5; i < g.n; ++i) EXPECT_NEAR(g.u[i] / g.u[i - 1], decay, 1e-12) << i + 1;
    }
}

TEST(UnitgraphClark, IntervalInHoursInSinglePrecision) {
    // 5 minutes is 0.0833333358168602 h (float(5) / float(60)); vol is area / (3.6f x that).
    const Graph g = clark(5, 0.5, 0.25, 3.0, 500);
    ASSERT_EQ(g.code, 0);
    const double single = 3.0 / (static_cast<double>(3.6f) * 0.0833333358168602);
    const double doubled = 3.0 / (static_cast<double>(3.6f) * (5.0 / 60.0));
    EXPECT_NEAR(g.sum(), single, 1e-13 * single);
    EXPECT_GT(std::fabs(g.sum() - doubled), 1e-8);
}

TEST(UnitgraphClark, UserTables) {
    // A table of the synthetic curve at the points, with tc = (n - 1) dt, gives the synthetic
    // graph; a table in other units (ending at 2, or in km2) is read as fractions of its end.
    std::vector<double> table;
    for (int k = 0; k <= 4; ++k) table.push_back(synthetic(k / 4.0));
    const Graph shape1 = clark(60, 4.0, 2.0, 36.0);
    const Graph user = clark(60, 4.0, 2.0, 36.0, 50, 0, table);
    ASSERT_EQ(user.code, 0);
    ASSERT_EQ(user.n, shape1.n);
    for (int i = 0; i < user.n; ++i) EXPECT_NEAR(user.u[i], shape1.u[i], 1e-12) << i + 1;

    std::vector<double> km2(table);
    for (double& a : km2) a *= 36.0;
    const Graph scaled = clark(60, 4.0, 2.0, 36.0, 50, -1, km2);
    ASSERT_EQ(scaled.code, 0);
    for (int i = 0; i < user.n; ++i) EXPECT_NEAR(scaled.u[i], shape1.u[i], 1e-12) << i + 1;

    // A coarser table, interpolated linearly between its points.
    const Graph coarse = clark(60, 4.0, 2.0, 36.0, 50, 0, {0.0, 0.5, 1.0});
    const Graph linear = clark(60, 4.0, 2.0, 36.0, 50, 0, {0.0, 0.25, 0.5, 0.75, 1.0});
    ASSERT_EQ(coarse.n, linear.n);
    for (int i = 0; i < coarse.n; ++i) EXPECT_NEAR(coarse.u[i], linear.u[i], 1e-12) << i + 1;
}

TEST(UnitgraphClark, Warnings) {
    // tc below one interval: the curve spans one interval.
    const Graph short1 = clark(60, 0.4, 2.0, 36.0);
    EXPECT_EQ(short1.code, packed(8, 1, 2));
    EXPECT_TRUE(short1.msg.holds("Time of Concentration increased to one time interval: 1. hr")) << short1.msg.trimmed();
    const Graph one = clark(60, 1.0, 2.0, 36.0);
    ASSERT_EQ(short1.n, one.n);
    for (int i = 0; i < one.n; ++i) EXPECT_EQ(short1.u[i], one.u[i]);

    // R = 0: half an interval, so ca = 1 and each ordinate is the mean of two inflows.
    const Graph r0 = clark(30, 1.0, 0.0, 18.0);
    EXPECT_EQ(r0.code, packed(8, 2, 2));
    EXPECT_TRUE(r0.msg.holds("Clark storage parameter increased to 0.5 time interval: 0.25 hr")) << r0.msg.trimmed();
    const double vol = 18.0 / (static_cast<double>(3.6f) * 0.5);
    const double inflow[] = {0.0, synthetic(0.5), 1.0 - synthetic(0.5), 0.0};
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(r0.u[i], vol * (inflow[i - 1] + inflow[i]) / 2.0, 1e-12);

    // Both: the later warning stands.
    EXPECT_EQ(clark(60, 0.2, 0.1, 36.0).code, packed(8, 2, 2));

    // The array fills before 0.995 of the volume: scaled to one basin-mm with warning 9.
    const Graph full = clark(60, 2.0, 10.0, 36.0, 6);
    EXPECT_EQ(full.code, packed(8, 9, 2));
    EXPECT_EQ(full.n, 6);
    EXPECT_NEAR(full.sum(), kVol36, 1e-12);
    EXPECT_EQ(full.msg.trimmed().rfind("Unit hydrograph volume is less than 0.97 basin-mm: 0.", 0), 0u)
        << full.msg.trimmed();
}

TEST(UnitgraphClark, Errors) {
    struct Case {
        const char* what;
        int interval;
        double tc, r, area;
        int capacity, shape;
        std::vector<double> table;
        int code;
        const char* message;
    };
    const double inf = INFINITY;
    const Case cases[] = {
        {"array as long as the curve", 60, 2.0, 1.0, 36.0, 3, 1, {}, packed(8, 12, 4),
         "Unit hydrograph is longer than available array size: 3 3"},
        {"no array", 60, 2.0, 1.0, 36.0, 0, 1, {}, packed(8, 12, 4),
         "Unit hydrograph is longer than available array size: 3 0"},
        {"no table", 60, 2.0, 1.0, 36.0, 50, 0, {}, packed(8, 13, 4),
         "Accumulated time vs. basin area was not specified"},
        {"basin shape 2", 60, 2.0, 1.0, 36.0, 50, 2, {}, packed(13, 12, 4), "Invalid value for basin shape: 2"},
        {"no interval", 0, 2.0, 1.0, 36.0, 50, 1, {}, packed(8, 15, 4), "Invalid time interval: 0 minutes"},
        {"no area", 60, 2.0, 1.0, 0.0, 50, 1, {}, packed(8, 16, 4), "Invalid subbasin area: 0.0"},
        {"negative area", 60, 2.0, 1.0, -3.0, 50, 1, {}, packed(8, 16, 4), "Invalid subbasin area: -3."},
        {"NaN area", 60, 2.0, 1.0, kNaN, 50, 1, {}, packed(8, 16, 4), "Invalid subbasin area: NaN"},
        {"infinite area", 60, 2.0, 1.0, inf, 50, 1, {}, packed(8, 16, 4), "Invalid subbasin area: Infinity"},
        {"NaN R", 60, 2.0, kNaN, 36.0, 50, 1, {}, packed(8, 17, 4), "Invalid Clark storage parameter: NaN"},
        {"infinite R", 60, 2.0, inf, 36.0, 50, 1, {}, packed(8, 17, 4), "Invalid Clark storage parameter: Infinity"},
        {"NaN tc", 60, kNaN, 1.0, 36.0, 50, 1, {}, packed(8, 18, 4), "Invalid time of concentration: NaN"},
        {"tc beyond any count", 1, 1e12, 1.0, 36.0, 50, 1, {}, packed(8, 18, 4),
         "Invalid time of concentration: 1.0000E+12"},
        {"table ending at 0", 60, 2.0, 1.0, 36.0, 50, 0, {0.0, 0.3, 0.0}, packed(8, 19, 4),
         "Accumulated basin area at time of concentration is zero or negative: 0.0"},
        {"table ending at NaN", 60, 2.0, 1.0, 36.0, 50, 0, {0.0, 0.3, kNaN}, packed(8, 19, 4),
         "Accumulated basin area at time of concentration is zero or negative: NaN"},
        {"NaN inside the table", 60, 2.0, 1.0, 36.0, 50, 0, {0.0, kNaN, 1.0}, packed(8, 21, 4),
         "Accumulated basin area of table entry 2 is not finite: NaN"},
        {"NaN first in the table", 60, 2.0, 1.0, 36.0, 50, -1, {kNaN, 0.5, 1.0}, packed(8, 21, 4),
         "Accumulated basin area of table entry 1 is not finite: NaN"},
        {"infinity inside the table", 60, 2.0, 1.0, 36.0, 50, 0, {0.0, inf, 1.0}, packed(8, 21, 4),
         "Accumulated basin area of table entry 2 is not finite: Infinity"},
        {"table ending at infinity", 60, 2.0, 1.0, 36.0, 50, 0, {0.0, 0.5, inf}, packed(8, 21, 4),
         "Accumulated basin area of table entry 3 is not finite: Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Graph g = clark(c.interval, c.tc, c.r, c.area, c.capacity, c.shape, c.table);
        EXPECT_EQ(g.code, c.code);
        EXPECT_TRUE(g.msg.holds(c.message)) << g.msg.trimmed();
        EXPECT_EQ(g.n, 1);
        if (!g.u.empty()) {
            EXPECT_EQ(g.u[0], U);
            for (std::size_t i = 1; i < g.u.size(); ++i) EXPECT_EQ(g.u[i], 4242.0) << i + 1;
        }
    }
}

TEST(UnitgraphClark, NegativeTimeOfConcentrationIsOneInterval) {
    // A large negative tc takes the one-interval curve rather than an undefined count.
    const Graph g = clark(60, -1e300, 1.0, 36.0);
    EXPECT_EQ(g.code, packed(8, 1, 2));
    const Graph one = clark(60, 1.0, 1.0, 36.0);
    ASSERT_EQ(g.n, one.n);
    for (int i = 0; i < g.n; ++i) EXPECT_EQ(g.u[i], one.u[i]);
}

// ---------------------------------------------------------------------------------------------
// Hydrograph depth

TEST(HydrographDepth, TrapezoidalVolume) {
    // 0, 10, 0 m3/s hourly over 36 km2: 36000 m3, 1 mm; peak at 60 minutes.
    const std::vector<double> q{0.0, 10.0, 0.0};
    double depth = 0.0, peak = 0.0;
    int tpeak = 0, code = -1;
    MessageBuffer msg;
    hydrographdepth(60, 36.0, 3, in(q), depth, peak, tpeak, code, msg.text());
    EXPECT_EQ(code, 0);
    EXPECT_DOUBLE_EQ(depth, 1.0);
    EXPECT_EQ(peak, 10.0);
    EXPECT_EQ(tpeak, 60);

    // Ends weigh half; the first of equal peaks wins.
    const std::vector<double> r{4.0, 8.0, 2.0, 8.0, 6.0};
    hydrographdepth(30, 1.8, 5, in(r), depth, peak, tpeak, code, msg.text());
    EXPECT_EQ(code, 0);
    EXPECT_DOUBLE_EQ(depth, (2.0 + 8.0 + 2.0 + 8.0 + 3.0) * 1800.0 / 1.8 / 1000.0);
    EXPECT_EQ(peak, 8.0);
    EXPECT_EQ(tpeak, 30);
}

TEST(HydrographDepth, Errors) {
    struct Case {
        std::vector<double> q;
        double area;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{5.0}, 10.0, packed(35, 11, 4), "Cannot compute hydrograph volume with less than 2 ordinates"},
        {{5.0, 6.0}, 0.0, packed(35, 13, 4), "Basin area is zero or negative"},
        {{5.0, U, 6.0}, 10.0, packed(35, 12, 4), "Hydrograph contains undefined flows"},
        {{5.0}, -1.0, packed(35, 11, 4), "Cannot compute hydrograph volume with less than 2 ordinates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        double depth = 0.0, peak = 0.0;
        int tpeak = 0, code = -1;
        MessageBuffer msg;
        hydrographdepth(60, c.area, static_cast<int>(c.q.size()), in(c.q), depth, peak, tpeak, code, msg.text());
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(msg.holds(c.message)) << msg.trimmed();
        EXPECT_EQ(depth, U);
        EXPECT_EQ(peak, U);
        EXPECT_EQ(tpeak, -2147483647 - 1);
    }
}

}  // namespace
