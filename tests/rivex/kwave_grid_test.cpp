// Distance grids of the overland-flow planes and of a channel element: checks, node counts,
// the smallest expected time step and the rise-time limit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "KWave.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

using Vd = std::vector<double>;

struct PlaneGrid {
    std::array<double, 80> table{};
    KWaveElementTable element{table.data(), 5, 16};
    double dt = 300.0;
    Vd excess1 = {0, 2, 5, 3, 1, 0};
    Vd excess2 = {0, 1, 4, 2, 0, 0};
    std::array<int, 5> nodes = {3, 3, 3, 3, 3};
    bool usenodes = false;
    Vd initial = Vd(15, 0.0);  // 5 elements x 3 nodes

    int numberdx1 = -9, numberdx2 = -9, errornumber = 0;
    double dtmin = -9.0;
    MessageBuffer msg;

    PlaneGrid() {
        plane(1, 120.0, 0.02, 0.2, 60.0);
        plane(2, 80.0, 0.05, 0.3, 40.0);
    }
    void plane(int p, double length, double slope, double n, double share) {
        element(p, kwrow::length) = length;
        element(p, kwrow::slope) = slope;
        element(p, kwrow::manningsn) = n;
        element(p, kwrow::area) = share;
        element(p, kwrow::minnumberincrements) = 1.0;
        element(p, kwrow::dx) = -3.0;
    }
    void grid() {
        kwaverunoffgrid(dt, element, static_cast<int>(excess1.size()), in(excess1), in(excess2),
                        views::Vec<const int>(nodes.data(), 5), usenodes,
                        views::Mat<const double>(initial.data(), 5, 3), numberdx1, numberdx2, dtmin, errornumber,
                        msg.text());
    }
};

}  // namespace

TEST(KWavePlaneGrid, SetsAlphaAndMOfBothPlanes) {
    PlaneGrid g;
    g.grid();
    EXPECT_EQ(g.errornumber, 0);
    EXPECT_DOUBLE_EQ(g.element(1, kwrow::alpha), std::sqrt(0.02) / 0.2);
    EXPECT_DOUBLE_EQ(g.element(2, kwrow::alpha), std::sqrt(0.05) / 0.3);
    // 5/3 rounded to single precision.
    EXPECT_EQ(g.element(1, kwrow::m), 1.6666666269302368);
    EXPECT_EQ(g.element(2, kwrow::m), 1.6666666269302368);
    EXPECT_GT(g.numberdx1, 2);
    EXPECT_GT(g.numberdx2, 2);
    EXPECT_DOUBLE_EQ(g.element(1, kwrow::dx) * (g.numberdx1 - 1), 120.0);
    EXPECT_DOUBLE_EQ(g.element(2, kwrow::dx) * (g.numberdx2 - 1), 80.0);
    // The smallest step crosses a distance step at the celerity of the peak depth (5 mm and
    // 4 mm of excess on dry planes).
    auto crossing = [&](int p, double depth) {
        const double alpha = g.element(p, kwrow::alpha), m = g.element(p, kwrow::m);
        return g.element(p, kwrow::dx) / (alpha * m * std::pow(depth, m - 1.0));
    };
    EXPECT_NEAR(g.dtmin, std::fmin(crossing(1, 0.005), crossing(2, 0.004)), 1e-9 * g.dtmin);
}

TEST(KWavePlaneGrid, RejectsPlaneDataWithBothValuesInTheMessage) {
    struct Case {
        double l1, l2, s1, s2, n1, n2;
        const char* message;
    } cases[] = {
        {-10.0, -20.0, 0.02, 0.05, 0.2, 0.3, "Length is zero or negative for overland flow plane: -10. -20."},
        {120.0, 80.0, 0.0, 0.05, 0.2, 0.3, "Slope is zero or negative for overland flow plane: 0.0 0.05"},
        {120.0, 80.0, 0.02, 0.05, 0.2, -0.3, "Manning's n is zero or negative for overland flow plane: 0.2 -0.3"},
        // All three run; the last failing check's message stays.
        {0.0, 80.0, -0.1, 0.05, 0.2, 0.3, "Slope is zero or negative for overland flow plane: -0.1 0.05"},
        {kNaN, 80.0, 0.02, 0.05, 0.2, 0.3, "Length is zero or negative for overland flow plane: NaN 80."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        PlaneGrid g;
        g.plane(1, c.l1, c.s1, c.n1, 60.0);
        g.plane(2, c.l2, c.s2, c.n2, 40.0);
        g.grid();
        EXPECT_EQ(g.errornumber, 15);
        EXPECT_TRUE(g.msg.holds(c.message)) << g.msg.trimmed();
        EXPECT_EQ(g.numberdx1, -9);
    }
    // A plane 2 without a share is not checked.
    PlaneGrid g;
    g.plane(2, -1.0, -1.0, -1.0, 0.0);
    g.grid();
    EXPECT_EQ(g.errornumber, 0);
}

TEST(KWavePlaneGrid, ExcessThatIsZeroOrUndefined) {
    struct Case {
        Vd excess;
        Vd initial;
        int errornumber;
        const char* message;
    } cases[] = {
        {{0, 0, 0}, {0, 0}, 1, "Rainfall excess is zero."},
        {{0, 0, 0}, {0.002, 0.001}, 1, "Rainfall excess is zero."},
        {{0, U, 0}, {0, 0}, 13, "Rainfall excess contains undefined values."},
        {{0, kNaN, 0}, {0, 0}, 13, "Rainfall excess contains undefined values."},
        {{0, U, 4, kNaN}, {0, 0}, 0, ""},  // a positive peak: the undefined values are passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        PlaneGrid g;
        g.excess1 = c.excess;
        g.excess2 = c.excess;
        g.initial[0] = g.initial[1] = g.initial[5] = c.initial[0];
        g.initial[10] = g.initial[6] = c.initial[1];
        g.grid();
        EXPECT_EQ(g.errornumber, c.errornumber);
        if (c.errornumber != 0) {
            EXPECT_TRUE(g.msg.holds(c.message)) << g.msg.trimmed();
        }
        if (c.errornumber == 1 && c.initial[0] == 0.0) {
            // Nothing to route: one increment over each plane, the interval as the step.
            EXPECT_EQ(g.numberdx1, 2);
            EXPECT_EQ(g.numberdx2, 2);
            EXPECT_EQ(g.element(1, kwrow::dx), 120.0);
            EXPECT_EQ(g.element(2, kwrow::dx), 80.0);
            EXPECT_EQ(g.dtmin, g.dt);
        }
        if (c.errornumber == 1 && c.initial[0] > 0.0) {
            // A grid from the depth of the start flows.
            EXPECT_GT(g.numberdx1, 2);
            EXPECT_NE(g.dtmin, g.dt);
        }
    }
}

TEST(KWavePlaneGrid, PlaneTwoIsGriddedOnlyWhenItExists) {
    struct Case {
        double share1, share2;
        bool gridded;
    } cases[] = {
        {60.0, 40.0, true},
        {100.0, 10.0, false},       // plane 1 alone above 99.5
        {99.5000001, 0.5, false},  // just above the threshold
        {60.0, 0.0, false},         // no share of its own
        {60.0, -5.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.share1 << " " << c.share2);
        PlaneGrid g;
        g.element(1, kwrow::area) = c.share1;
        g.element(2, kwrow::area) = c.share2;
        g.grid();
        ASSERT_EQ(g.errornumber, 0);
        if (c.gridded) {
            EXPECT_GT(g.numberdx2, 2);
        } else {
            EXPECT_EQ(g.numberdx2, 1);
            EXPECT_EQ(g.element(2, kwrow::dx), -3.0);
        }
    }
}

TEST(KWavePlaneGrid, IncrementCounts) {
    {
        PlaneGrid g;
        g.element(1, kwrow::minnumberincrements) = 40.7;
        g.element(2, kwrow::minnumberincrements) = 30.0;
        g.grid();
        EXPECT_EQ(g.numberdx1, 41);
        EXPECT_EQ(g.numberdx2, 31);
    }
    {
        PlaneGrid g;
        g.usenodes = true;
        g.element(1, kwrow::minnumberincrements) = 40.0;
        g.grid();
        EXPECT_EQ(g.numberdx1, 3);
        EXPECT_EQ(g.numberdx2, 3);
        EXPECT_DOUBLE_EQ(g.element(1, kwrow::dx), 60.0);
    }
    {
        // One given node is no grid.
        PlaneGrid g;
        g.usenodes = true;
        g.nodes = {1, 3, 3, 3, 3};
        g.grid();
        EXPECT_EQ(g.errornumber, 15);
        EXPECT_TRUE(g.msg.holds("Number of distance increments is less than one for overland flow plane: 0"));
    }
    {
        // A count that no array could hold.
        PlaneGrid g;
        g.element(1, kwrow::minnumberincrements) = 1.0e12;
        g.grid();
        EXPECT_EQ(g.errornumber, 11);
    }
}

namespace {

// A channel element 3 of 8 km, alpha 1.5, m 1.5, and its inflows.
struct ChannelGrid {
    std::array<double, 80> table{};
    KWaveElementTable element{table.data(), 5, 16};
    double dt = 3600.0;
    double tedur = 0.0;
    Vd qlat = {0.0, 0.0}, tlat = {0.0, 3600.0};
    Vd qupst = {0.0, 0.0}, tups = {0.0, 3600.0};
    int nodes = 3;
    bool usenodes = false;
    Vd initial = {0.0, 0.0, 0.0};
    double sumq = 0.0;

    int ndx = -9, errornumber = 0;
    double dtmin = -9.0;
    MessageBuffer msg;

    ChannelGrid() {
        element(3, kwrow::length) = 8000.0;
        element(3, kwrow::alpha) = 1.5;
        element(3, kwrow::m) = 1.5;
        element(3, kwrow::minnumberincrements) = 1.0;
        element(3, kwrow::dx) = -3.0;
    }
    // Upstream flow at 10-minute points, its volume as sumq.
    template <class F>
    void upstream(int n, F f) {
        qupst.resize(static_cast<std::size_t>(n));
        tups.assign(static_cast<std::size_t>(n), 600.0);
        tups[0] = 0.0;
        sumq = 0.0;
        for (int i = 0; i < n; ++i) qupst[static_cast<std::size_t>(i)] = f(i * 600.0);
        for (int i = 1; i < n; ++i) sumq += 0.5 * (qupst[i] + qupst[i - 1]) * 600.0;
    }
    void grid() {
        kwaveflowgrid(dt, dtmin, tedur, in(qlat), in(tlat), static_cast<int>(qlat.size()),
                      static_cast<int>(qlat.size()), in(qupst), in(tups), static_cast<int>(qupst.size()), ndx, 3,
                      nodes, usenodes, in(initial), sumq, element, errornumber, msg.text());
    }
};

// Celerity of Q = alpha A^m at flow q.
double celerity(double alpha, double m, double q) { return alpha * m * std::pow(std::pow(q / alpha, 1.0 / m), m - 1); }

}  // namespace

TEST(KWaveChannelGrid, FollowsTheUpstreamRise) {
    // No lateral inflow; the upstream flow rises from nothing to 80 m3/s within an hour: a
    // sixth of the rise, 600 s, limits the step, well below a third of the travel time.
    ChannelGrid g;
    g.element(3, kwrow::length) = 60000.0;
    g.upstream(37, [](double s) { return s <= 3600.0 ? 80.0 * s / 3600.0 : 80.0 * std::exp(-(s - 3600.0) / 7200.0); });
    g.grid();
    ASSERT_EQ(g.errornumber, 0) << g.msg.trimmed();
    const double c = celerity(1.5, 1.5, 80.0);
    ASSERT_GT(0.333 * 60000.0 / c, 600.0);
    const int n = g.ndx - 1;
    EXPECT_EQ(n, static_cast<int>(60000.0 / (c * 600.0) + 0.5));
    EXPECT_DOUBLE_EQ(g.element(3, kwrow::dx), 60000.0 / n);
    EXPECT_NEAR(g.dtmin, g.element(3, kwrow::dx) / c, 1e-9);
    EXPECT_NEAR(g.dtmin, 600.0, 600.0 / n);
}

TEST(KWaveChannelGrid, StepIsAThirdOfTheTravelTimeAtTheLateralPeak) {
    // Lateral inflow at a steady 0.001 m3/s per metre from the start: peak 8 m3/s, no rise to
    // limit the step.
    ChannelGrid g;
    g.dt = 600.0;
    g.tedur = 7200.0;
    g.qlat.clear();
    g.tlat.clear();
    for (int i = 0; i <= 12; ++i) {
        g.qlat.push_back(0.001 * 600.0 * i);
        g.tlat.push_back(i == 0 ? 0.0 : 600.0);
    }
    g.qupst.assign(13, 0.0);
    g.tups = g.tlat;
    g.grid();
    ASSERT_EQ(g.errornumber, 0) << g.msg.trimmed();
    const double c = celerity(1.5, 1.5, 8.0);
    const double step = std::fmin(600.0, 0.333 * 8000.0 / c);
    EXPECT_EQ(g.ndx - 1, static_cast<int>(8000.0 / (c * step) + 0.5));
    EXPECT_NEAR(g.dtmin, g.element(3, kwrow::dx) / c, 1e-9);
}

TEST(KWaveChannelGrid, Failures) {
    struct Case {
        const char* name;
        void (*setup)(ChannelGrid&);
        int errornumber;
        const char* message;  // nullptr: not looked at
    } cases[] = {
        {"zero length", [](ChannelGrid& g) { g.element(3, kwrow::length) = 0.0; }, 15,
         "Channel length is zero or negative: 0.0"},
        {"no inflow at all", [](ChannelGrid&) {}, 13,
         "Programmer Error in KWaveFlowGrid - No runoff from overland flow planes."},
        // The upstream peak falls in the first lateral interval, where there is no earlier
        // interval to take a lateral rate over.
        {"upstream peak in the first lateral interval",
         [](ChannelGrid& g) {
             g.upstream(7, [](double s) { return s == 600.0 ? 20.0 : 5.0; });
             g.dt = 600.0;
             g.tedur = 3600.0;
             g.qlat = {0, 6, 12, 18, 24, 30, 36};
             g.tlat = g.tups;
         },
         18,
         "Kinematic-wave grid is undefined: upstream peak lies in the first lateral inflow interval, at 600. s"},
        {"one given node",
         [](ChannelGrid& g) {
             g.upstream(7, [](double) { return 5.0; });
             g.usenodes = true;
             g.nodes = 1;
             g.initial = {5.0};
         },
         15, "Number of distance increments is less than one: 0"},
        {"too many increments",
         [](ChannelGrid& g) {
             g.upstream(7, [](double) { return 5.0; });
             g.element(3, kwrow::minnumberincrements) = 3.0e9;
         },
         11, nullptr},
        {"too long to count",
         [](ChannelGrid& g) {
             g.upstream(7, [](double) { return 5.0; });
             g.element(3, kwrow::length) = 1.0e15;
         },
         11, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelGrid g;
        c.setup(g);
        g.grid();
        EXPECT_EQ(g.errornumber, c.errornumber);
        if (c.message != nullptr) {
            EXPECT_TRUE(g.msg.holds(c.message)) << g.msg.trimmed();
        }
        EXPECT_EQ(g.ndx, -9);
        EXPECT_EQ(g.element(3, kwrow::dx), -3.0);
    }
}

TEST(KWaveChannelGrid, GivenNodesSetTheGrid) {
    ChannelGrid g;
    g.upstream(7, [](double) { return 5.0; });
    g.usenodes = true;
    g.nodes = 5;
    g.initial.assign(5, 5.0);
    g.element(3, kwrow::minnumberincrements) = 50.0;
    g.grid();
    ASSERT_EQ(g.errornumber, 0);
    EXPECT_EQ(g.ndx, 5);
    EXPECT_DOUBLE_EQ(g.element(3, kwrow::dx), 2000.0);
    EXPECT_NEAR(g.dtmin, 2000.0 / celerity(1.5, 1.5, 5.0), 1e-9);
}

// An upstream volume too small for the rise analysis (0.01 m3 or less) and no lateral inflow:
// nothing tells how fast a wave would travel, which is no flow to route, not an error.
TEST(KWaveChannelGrid, InflowTooSmallToShowAWaveIsNoFlow) {
    struct Case {
        const char* name;
        double flow;  // m3/s at every upstream point
    } cases[] = {
        {"a micro-litre per second", 1.0e-6},
        {"just below 0.01 m3 in 30 minutes", 0.0099 / 1800.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelGrid g;
        g.upstream(4, [&](double) { return c.flow; });
        ASSERT_GT(g.sumq, 1.0e-10);
        g.grid();
        EXPECT_EQ(g.errornumber, 0) << g.msg.trimmed();
        EXPECT_EQ(g.ndx, 0);
        EXPECT_EQ(g.element(3, kwrow::dx), -3.0);
        EXPECT_EQ(g.dtmin, -9.0);
    }
}
