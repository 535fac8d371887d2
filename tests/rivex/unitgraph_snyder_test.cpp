// Snyder parameters of a unit graph, and the Snyder unit graph realised as the Clark graph that
// shows the requested lag and peaking coefficient.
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

struct Measured {
    double lag = 4242.0, cp = 4242.0;
    int code = -12345;
    MessageBuffer msg;
};

Measured measure(int interval, double area, const std::vector<double>& u, int n = -1) {
    Measured m;
    snyderparameters(interval, area, n < 0 ? static_cast<int>(u.size()) : n, in(u), m.lag, m.cp, m.code,
                     m.msg.text());
    return m;
}

// The peak time in intervals behind a measured lag: lag = (alag - 0.75) dt x 1.048 (1.048 in
// single precision).
double alagof(const Measured& m, double dt) { return m.lag / (dt * static_cast<double>(1.048f)) + 0.75; }

TEST(SnyderParameters, ClarkWorkedGraph) {
    // The Clark graph of 36 km2, tc 2 h, R 1 h, hourly.
    const std::vector<double> u{0.0, 1.669721, 3.896015, 2.968392, 0.989464, 0.329821, 0.109940, 0.036647};
    const Measured m = measure(60, 36.0, u);
    EXPECT_EQ(m.code, 0);
    EXPECT_NEAR(alagof(m, 1.0), 2.291667, 5e-7);
    EXPECT_NEAR(m.cp, 0.698036, 5e-7);
    EXPECT_NEAR(m.lag, 1.615667, 5e-7);
}

TEST(SnyderParameters, PeakRefinement) {
    struct Case {
        const char* what;
        std::vector<double> u;
        double alag;
    };
    const Case cases[] = {
        // k = 2 with u(1) = 0: the early-peak formula agrees with the general one, 1 + 1/3.
        {"peak at ordinate 2", {0.0, 3.0, 2.0, 1.0}, 4.0 / 3.0},
        // Two equal maxima apart: the first is the peak (the second would give 2.9).
        {"first of equal maxima", {0.0, 5.0, 1.0, 5.0, 0.0}, 1.1},
        {"equal neighbours", {0.0, 1.0, 4.0, 6.0, 4.0, 1.0}, 3.0},
        // The peak ends a full array: no flow after it.
        {"peak at the end", {0.0, 1.0, 2.0, 3.0}, 3.0 - 0.5 + 0.5 * (1.0 / 3.0)},
        // Two ordinates: the third counts as no flow.
        {"two ordinates", {0.0, 4.0}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Measured m = measure(60, 36.0, c.u);
        EXPECT_EQ(m.code, 0);
        EXPECT_NEAR(alagof(m, 1.0), c.alag, 1e-12);
    }
}

TEST(SnyderParameters, UndefinedOrdinates) {
    for (const auto& u : {std::vector<double>{3.0}, std::vector<double>{}, std::vector<double>{0.0, 2.0, U, 1.0}}) {
        const Measured m = measure(60, 36.0, u);
        EXPECT_EQ(m.code, packed(12, 11, 4));
        EXPECT_TRUE(m.msg.holds("Unit hydrograph contains undefined ordinates")) << m.msg.trimmed();
        EXPECT_EQ(m.lag, U);
        EXPECT_EQ(m.cp, U);
    }
}

struct Snyder {
    std::vector<double> u;
    int n = -12345;
    double tc = 4242.0, r = 4242.0;
    int code = -12345;
    MessageBuffer msg;
};

Snyder snyder(int interval, double tp, double cp, double area, int capacity = 2000) {
    Snyder s;
    s.u.assign(static_cast<std::size_t>(capacity), 4242.0);
    unitgraphsnyder(interval, tp, cp, area, 1, 0, {}, capacity, s.n, out(s.u), s.tc, s.r, s.code, s.msg.text());
    return s;
}

TEST(UnitgraphSnyder, ShowsTheRequestedLagAndCp) {
    struct Case {
        int interval;
        double tp, cp, area;
    };
    const Case cases[] = {{60, 3.0, 0.6, 100.0}, {60, 10.0, 0.6, 100.0}, {60, 3.0, 0.3, 250.0},
                          {30, 10.0, 0.1, 800.0}, {15, 2.0, 0.5, 40.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " min, tp " << c.tp << ", Cp " << c.cp);
        const Snyder s = snyder(c.interval, c.tp, c.cp, c.area);
        ASSERT_EQ(s.code, 0) << s.msg.trimmed();
        const Measured m = measure(c.interval, c.area, s.u, s.n);
        EXPECT_NEAR(m.lag / c.tp, 1.0, 0.0101);
        EXPECT_NEAR(m.cp / c.cp, 1.0, 0.0101);
        // The Clark parameters handed back rebuild the same graph.
        std::vector<double> u(s.u.size());
        int n = 0, code = -1;
        MessageBuffer msg;
        unitgraphclark(c.interval, s.tc, s.r, c.area, 1, 0, {}, static_cast<int>(u.size()), n, out(u), code,
                       msg.text());
        ASSERT_EQ(n, s.n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(u[static_cast<std::size_t>(i)], s.u[static_cast<std::size_t>(i)]);
    }
}

TEST(UnitgraphSnyder, NoConvergence) {
    // A Cp of 0.9 at hourly steps for a 3-hour lag is beyond any Clark graph: the storage
    // coefficient sits at its half-interval floor and the last graph is kept.
    const Snyder s = snyder(60, 3.0, 0.9, 100.0);
    EXPECT_EQ(s.code, packed(9, 6, 2));
    const std::string shown = s.msg.trimmed();
    EXPECT_EQ(shown.rfind("Clark unit hydrograph does not converge to Snyder parameters\n"
                          "     Estimated Snyder Lag = 2.97",
                          0),
              0u)
        << shown;
    EXPECT_NE(shown.find(", Cp = 0.77"), std::string::npos) << shown;
    EXPECT_EQ(s.r, 0.5);
    const double sum = std::accumulate(s.u.begin(), s.u.begin() + s.n, 0.0);
    EXPECT_NEAR(sum, 100.0 / static_cast<double>(3.6f), 1e-9);
}

TEST(UnitgraphSnyder, Errors) {
    struct Case {
        const char* what;
        double tp, cp, area;
        int capacity;
        int code;
        const char* message;
        bool clarkran;  // tc and R written
    };
    const Case cases[] = {
        {"Cp 0", 3.0, 0.0, 100.0, 200, packed(9, 14, 4), "Snyder Cp is less than or equal to zero: 0.0", false},
        {"Cp below 0", 3.0, -0.4, 100.0, 200, packed(9, 14, 4), "Snyder Cp is less than or equal to zero: -0.4",
         false},
        {"Cp NaN", 3.0, kNaN, 100.0, 200, packed(9, 20, 4), "Invalid Snyder Cp: NaN", false},
        {"array too short for Clark", 3.0, 0.6, 100.0, 4, packed(9, 12, 4),
         "Unit hydrograph is longer than available array size: 4 4", true},
        {"no area", 3.0, 0.6, 0.0, 200, packed(9, 16, 4), "Invalid subbasin area: 0.0", true},
        {"NaN lag", kNaN, 0.6, 100.0, 200, packed(9, 17, 4), "Invalid Clark storage parameter: NaN", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Snyder s = snyder(60, c.tp, c.cp, c.area, c.capacity);
        EXPECT_EQ(s.code, c.code);
        EXPECT_TRUE(s.msg.holds(c.message)) << s.msg.trimmed();
        EXPECT_EQ(s.n, 1);
        EXPECT_EQ(s.u[0], U);
        if (!c.clarkran) {
            EXPECT_EQ(s.tc, 4242.0);
            EXPECT_EQ(s.r, 4242.0);
        }
    }
}

}  // namespace
