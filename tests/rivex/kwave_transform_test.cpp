// Subbasin kinematic-wave transform: volume balance, planes that must agree with one another,
// failures and what they leave, the no-runoff path, undefined inputs, collectors that stay
// dry, Muskingum-Cunge channels, shares and start flows that cannot be, the water left on the
// planes, the merge of a short run, the main channel's volumes, a balance that misses and grids
// too large to route.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KWave.h"
#include "Message.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

using Vd = std::vector<double>;
constexpr double kUnset = 4242.0;
constexpr int kNodes = 5;  // node columns of the node tables

// A 10 km2 subbasin at 5-minute intervals over 12 hours: planes 60 % and 40 %, a collector
// draining 3 km2, a second collector and the main channel.
struct Subbasin {
    int interval = 5;
    double area = 10.0;
    int elements = 5;
    std::array<double, 80> table{};
    KWaveElementTable element{table.data(), 5, 16};
    char shapes[5][4];
    bool muskcunge = false;
    Vd xsdistance = {0, 20, 40, 45, 55, 60, 80, 100};
    Vd xselevation = {10, 8, 7, 4, 4, 7, 8, 10};
    Vd xsn = {0.08, 0.035, 0.08};
    Vd excess1, excess2;
    bool routeupstream = false;
    double upstreamarea = 0.0;
    std::array<int, 5> nodes = {3, 3, 3, 4, 5};
    bool usenodes = false;
    Vd initial = Vd(5 * kNodes, 0.0);
    Vd upstream;

    // Outputs, preset so that what a call leaves alone shows.
    Vd combined, outflow, statistics = Vd(4, kUnset), volumes = Vd(5, kUnset);
    Vd finalflow = Vd(5 * kNodes, kUnset);
    double totalarea = kUnset;
    int code = -1;
    MessageBuffer msg;

    Subbasin() {
        std::memcpy(shapes, "TRAPTRAPTRAPTRAPTRAP", 20);
        set(1, 150, 0.02, 0.25, 60, 0, 0);
        set(2, 120, 0.03, 0.30, 40, 0, 0);
        set(3, 2000, 0.005, 0.04, 3, 2, 1);
        set(4, 3000, 0.003, 0.035, 6, 5, 1.5);
        set(5, 4000, 0.002, 0.035, 10, 8, 2);
        // Three hours of excess, 2 to 3.5 mm per interval.
        for (int j = 0; j < 145; ++j) {
            const double h = j * interval / 60.0;
            excess1.push_back(h > 1.0 && h <= 4.0 ? 2.0 + 1.5 * std::sin((h - 1.0) * 3.14159265 / 3.0) : 0.0);
        }
        excess2 = excess1;
        for (double& e : excess2) e *= 0.8;
        upstream.assign(excess1.size(), 0.0);
    }
    void set(int k, double length, double slope, double n, double drained, double width, double sideslope) {
        element(k, kwrow::length) = length;
        element(k, kwrow::slope) = slope;
        element(k, kwrow::manningsn) = n;
        element(k, kwrow::area) = drained;
        element(k, kwrow::minnumberincrements) = 1;
        element(k, kwrow::bottomwidth) = width;
        element(k, kwrow::sideslope) = sideslope;
    }
    int flows() const { return static_cast<int>(upstream.size()); }
    double& node(Vd& t, int k, int j) { return t[static_cast<std::size_t>((j - 1) * 5 + k - 1)]; }
    double row(int k, int p) { return element(k, p); }

    void run() {
        combined.assign(excess1.size(), kUnset);
        outflow.assign(upstream.size(), kUnset);
        kwaverunofftransform(interval, area, elements, element, KWaveShapes{shapes}, muskcunge, in(xsdistance),
                             in(xselevation), in(xsn), static_cast<int>(excess1.size()), in(excess1), in(excess2),
                             out(combined), routeupstream, upstreamarea, totalarea,
                             views::Vec<const int>(nodes.data(), 5), usenodes,
                             views::Mat<const double>(initial.data(), 5, kNodes),
                             views::Mat<double>(finalflow.data(), 5, kNodes), flows(), in(upstream), out(outflow),
                             out(statistics), out(volumes), code, msg.text());
    }
};

// A hydrograph of 40 m3/s on 2 m3/s of base flow from upstream, over 12 hours.
Vd upstreamflood(int n) {
    Vd q(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double h = i * 5.0 / 60.0;
        q[static_cast<std::size_t>(i)] = 2.0 + 38.0 * std::pow(h / 3.0, 2.0) * std::exp(2.0 * (1.0 - h / 3.0));
    }
    return q;
}

}  // namespace

TEST(KWaveTransform, StormBalancesItsVolumes) {
    struct Case {
        const char* name;
        int elements;
        bool upstream, usenodes, wetstart;
        double balance;  // relative tolerance of the volume balance
    } cases[] = {
        {"three elements", 3, false, false, false, 0.01},
        {"four elements", 4, false, false, false, 0.01},
        {"five elements with upstream inflow", 5, true, false, false, 0.01},
        // Two increments on each plane: the coarse grid costs some of the balance.
        {"given grids", 5, false, true, false, 0.02},
        {"wet start", 4, true, false, true, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subbasin s;
        s.elements = c.elements;
        s.usenodes = c.usenodes;
        // The main channel drains the whole subbasin.
        s.element(c.elements, kwrow::area) = s.area;
        if (c.upstream) {
            s.routeupstream = true;
            s.upstreamarea = 30.0;
            s.upstream = upstreamflood(s.flows());
        }
        if (c.wetstart) {
            for (int j = 1; j <= kNodes; ++j) {
                s.node(s.initial, 1, j) = 1e-5 * (j - 1);
                s.node(s.initial, 2, j) = 1e-5 * (j - 1);
                for (int k = 3; k <= 5; ++k) s.node(s.initial, k, j) = 0.5 * k;
            }
        }
        s.run();
        ASSERT_LT(s.code & 7, 4) << s.msg.trimmed();
        EXPECT_EQ(s.totalarea, c.upstream ? 40.0 : 10.0);
        // Excess volume: the area-weighted excess depth over the subbasin.
        double depth = 0.0;
        for (std::size_t j = 1; j < s.excess1.size(); ++j) depth += 0.6 * s.excess1[j] + 0.4 * s.excess2[j];
        EXPECT_NEAR(s.volumes[1], depth * 1000.0 * s.area, 1e-6 * s.volumes[1]);
        for (std::size_t j = 1; j < s.excess1.size(); ++j)
            EXPECT_DOUBLE_EQ(s.combined[j], 0.6 * s.excess1[j] + 0.4 * s.excess2[j]);
        double upvolume = 0.0;
        for (int i = 1; i < s.flows(); ++i) upvolume += 0.5 * (s.upstream[i] + s.upstream[i - 1]) * 300.0;
        EXPECT_NEAR(s.volumes[0], upvolume, 1e-9 * (1.0 + upvolume));
        // Outflow + storage change = upstream + excess volume, within the method's precision.
        EXPECT_NEAR(s.volumes[2] + s.volumes[3], s.volumes[0] + s.volumes[1],
                    c.balance * (s.volumes[0] + s.volumes[1]));
        EXPECT_NEAR(s.volumes[4], 100.0 * (1.0 - (s.volumes[2] + s.volumes[3]) / (s.volumes[0] + s.volumes[1])),
                    1e-9);
        // The outflow depth over the total area, from the regular outflow, agrees with the
        // routed volume.
        EXPECT_NEAR(s.statistics[3], s.volumes[2] / (1000.0 * s.totalarea), 0.01 * s.statistics[3]);
        EXPECT_EQ(s.statistics[0], 5.0);
        EXPECT_GT(s.statistics[1], 0.0);
        double peak = 0.0;
        for (int i = 1; i < s.flows(); ++i) peak = std::fmax(peak, s.outflow[static_cast<std::size_t>(i)]);
        EXPECT_EQ(s.statistics[1], peak);
        // Every element was routed and kept its state.
        for (int k = 1; k <= c.elements; ++k) {
            EXPECT_GT(s.row(k, kwrow::peakoutflow), 0.0) << k;
            EXPECT_GT(s.row(k, kwrow::maxcelerity), 0.0) << k;
            for (int j = 1; j <= s.nodes[k - 1]; ++j) EXPECT_TRUE(std::isfinite(s.node(s.finalflow, k, j))) << k;
        }
        for (int k = 1; c.usenodes && k <= c.elements; ++k)
            EXPECT_NEAR(s.row(k, kwrow::dx) * (s.nodes[k - 1] - 1), s.row(k, kwrow::length), 1e-9) << k;
    }
}

// Two planes of the same length, slope and roughness under the same excess are one plane of
// their joint area.
TEST(KWaveTransform, TwoEqualPlanesAgreeWithOneOfTheirJointArea) {
    Subbasin two;
    two.set(2, 150, 0.02, 0.25, 40, 0, 0);
    two.excess2 = two.excess1;
    two.run();
    ASSERT_EQ(two.code, 0) << two.msg.trimmed();

    struct Case {
        const char* name;
        double share1, share2;
    } cases[] = {
        {"plane 1 alone", 100.0, 0.0},
        // Within half a percent of the whole, plane 1 alone is the whole subbasin.
        {"plane 1 of 99.5 % alone", 99.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subbasin one;
        one.element(1, kwrow::area) = c.share1;
        one.element(2, kwrow::area) = c.share2;
        one.run();
        ASSERT_EQ(one.code, 0) << one.msg.trimmed();
        const double peak = two.statistics[1];
        for (int i = 0; i < one.flows(); ++i)
            EXPECT_NEAR(one.outflow[static_cast<std::size_t>(i)], two.outflow[static_cast<std::size_t>(i)],
                        0.002 * peak)
                << i;
        EXPECT_NEAR(one.volumes[2], two.volumes[2], 1e-3 * two.volumes[2]);
        EXPECT_NEAR(one.volumes[1], two.volumes[1], 1e-9 * two.volumes[1]);
        for (int p : {8, 11, 13, 14, 15, 16}) EXPECT_EQ(one.row(2, p), 0.0);
        for (std::size_t j = 1; j < one.excess1.size(); ++j) EXPECT_DOUBLE_EQ(one.combined[j], one.excess1[j]);
    }
}

// Plane 1 just above 99.5 % with a sliver for plane 2: plane 2 is not routed (its outflow
// would be dropped), and the result is that of plane 1 alone.
TEST(KWaveTransform, SliverOfPlaneTwoIsNotRouted) {
    Subbasin sliver, alone;
    sliver.element(1, kwrow::area) = 99.5000001;
    sliver.element(2, kwrow::area) = 0.4999999;
    alone.element(1, kwrow::area) = 99.5000001;
    alone.element(2, kwrow::area) = 0.0;
    sliver.run();
    alone.run();
    ASSERT_EQ(sliver.code, 0) << sliver.msg.trimmed();
    EXPECT_EQ(sliver.outflow, alone.outflow);
    EXPECT_EQ(sliver.volumes, alone.volumes);
    for (int p : {8, 11, 13, 14, 15, 16}) EXPECT_EQ(sliver.row(2, p), 0.0);
}

TEST(KWaveTransform, FailuresAndWhatTheyLeave) {
    struct Case {
        const char* name;
        void (*setup)(Subbasin&);
        int code;
        const char* message;
        bool planesrouted;
    } cases[] = {
        {"interval", [](Subbasin& s) { s.interval = 0; }, packed(34, 12, 4), "Time interval is zero or negative: 0",
         false},
        {"six elements", [](Subbasin& s) { s.elements = 6; }, packed(34, 19, 4),
         "Number of elements is not 3, 4 or 5: 6", false},
        {"one flow", [](Subbasin& s) { s.upstream.resize(1); }, packed(34, 19, 4),
         "Number of flows is less than two: 1", false},
        {"collector without nodes", [](Subbasin& s) { s.nodes[3] = 0; }, packed(34, 19, 4),
         "Number of nodes is less than one: 0", false},
        {"plane length", [](Subbasin& s) { s.element(2, kwrow::length) = 0.0; }, packed(34, 15, 4),
         "Length is zero or negative for overland flow plane: 150. 0.0", false},
        {"collector length", [](Subbasin& s) { s.element(4, kwrow::length) = 0.0; }, packed(34, 15, 4),
         "Channel length is zero or negative: 0.0", true},
        {"collector slope", [](Subbasin& s) { s.element(3, kwrow::slope) = -0.01; }, packed(34, 15, 4),
         "Channel slope is zero or negative: -0.01", true},
        {"undefined excess only", [](Subbasin& s) {
             for (double& e : s.excess1) e = e > 0.0 ? U : 0.0;
             for (double& e : s.excess2) e = e > 0.0 ? kNaN : 0.0;
         },
         packed(34, 13, 4), "Rainfall excess contains undefined values.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subbasin s;
        for (int k = 1; k <= 5; ++k)
            for (int j = 1; j <= kNodes; ++j) s.node(s.initial, k, j) = k == 5 && j == 1 ? 0.75 : 0.0;
        c.setup(s);
        s.run();
        EXPECT_EQ(s.code, c.code);
        EXPECT_TRUE(s.msg.holds(c.message)) << s.msg.trimmed();
        // The main channel's start flow, then undefined values; statistics and volumes untouched.
        EXPECT_EQ(s.outflow[0], s.elements <= 5 ? 0.75 : U);
        for (std::size_t i = 1; i < s.outflow.size(); ++i) EXPECT_EQ(s.outflow[i], U);
        EXPECT_EQ(s.statistics, Vd(4, kUnset));
        EXPECT_EQ(s.volumes, Vd(5, kUnset));
        EXPECT_EQ(s.totalarea, kUnset);
        if (s.elements <= 5) {
            for (int k = 1; k <= s.elements; ++k)
                for (int j = 1; j <= s.nodes[k - 1]; ++j) EXPECT_EQ(s.node(s.finalflow, k, j), U) << k << " " << j;
        } else {
            EXPECT_EQ(s.finalflow, Vd(5 * kNodes, kUnset));
        }
        if (c.planesrouted) {
            EXPECT_GT(s.row(1, kwrow::peakoutflow), 0.0);
        }
    }
}

TEST(KWaveTransform, NoRunoffAnywhere) {
    Subbasin s;
    for (double& e : s.excess1) e = 0.0;
    for (double& e : s.excess2) e = 0.0;
    s.run();
    EXPECT_EQ(s.code, packed(34, 1, 2));
    EXPECT_TRUE(s.msg.holds("No flow to route in main channel; outflow is zero.")) << s.msg.trimmed();
    EXPECT_EQ(s.combined, Vd(s.excess1.size(), 0.0));
    EXPECT_EQ(s.outflow, Vd(s.upstream.size(), 0.0));
    for (int p : {1, 2}) {
        EXPECT_EQ(s.row(p, kwrow::timestep), 5.0);
        for (int r = kwrow::peakoutflow; r <= kwrow::maxcelerity; ++r) EXPECT_EQ(s.row(p, r), 0.0);
    }
    // Every element ends empty, and the statistics say so.
    for (int k = 1; k <= 5; ++k)
        for (int j = 1; j <= s.nodes[k - 1]; ++j) EXPECT_EQ(s.node(s.finalflow, k, j), 0.0);
    EXPECT_EQ(s.statistics, (Vd{5.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(s.volumes, Vd(5, 0.0));
    EXPECT_EQ(s.totalarea, 10.0);

    // A main channel of no length is found on this path too.
    Subbasin z;
    for (double& e : z.excess1) e = 0.0;
    for (double& e : z.excess2) e = 0.0;
    z.element(5, kwrow::length) = 0.0;
    z.run();
    EXPECT_EQ(z.code, packed(34, 15, 4));
    EXPECT_TRUE(z.msg.holds("Channel length is zero or negative: 0.0"));
}

// An upstream inflow too small for the main channel's grid to find a wave speed in it (no
// lateral inflow, at most 0.01 m3 over the run) is no flow, for the channel and the subbasin.
TEST(KWaveTransform, UpstreamInflowTooSmallToRouteIsNoFlow) {
    Subbasin s;
    for (double& e : s.excess1) e = 0.0;
    for (double& e : s.excess2) e = 0.0;
    s.routeupstream = true;
    s.upstreamarea = 5.0;
    s.upstream.assign(s.upstream.size(), 1.0e-9);
    ASSERT_GT(1.0e-9 * 144 * 300.0, 1.0e-5);
    s.run();
    EXPECT_EQ(s.code, packed(34, 1, 2));
    EXPECT_TRUE(s.msg.holds("No flow to route in main channel; outflow is zero.")) << s.msg.trimmed();
    EXPECT_EQ(s.outflow, Vd(s.upstream.size(), 0.0));
    for (int r = kwrow::peakoutflow; r <= kwrow::maxcelerity; ++r) EXPECT_EQ(s.row(5, r), 0.0);
}

// Dry collectors pass nothing on, and the upstream hydrograph still goes down the main channel.
TEST(KWaveTransform, UpstreamInflowPassesDryCollectors) {
    for (bool muskcunge : {false, true}) {
        SCOPED_TRACE(muskcunge ? "Muskingum-Cunge" : "kinematic wave");
        Subbasin s;
        s.muskcunge = muskcunge;
        s.element(5, kwrow::area) = 0.0;  // the whole subbasin
        for (double& e : s.excess1) e = 0.0;
        for (double& e : s.excess2) e = 0.0;
        s.routeupstream = true;
        s.upstreamarea = 50.0;
        s.upstream = upstreamflood(s.flows());
        s.run();
        // The planes' warning stays; the main channel had flow.
        EXPECT_EQ(s.code, packed(34, 1, 2));
        EXPECT_TRUE(s.msg.holds("Rainfall excess is zero.")) << s.msg.trimmed();
        for (int k : {3, 4})
            for (int r = kwrow::peakoutflow; r <= kwrow::maxcelerity; ++r) EXPECT_EQ(s.row(k, r), 0.0);
        EXPECT_GT(s.row(5, kwrow::peakoutflow), 30.0);
        EXPECT_NEAR(s.volumes[2] + s.volumes[3], s.volumes[0], 0.03 * s.volumes[0]);
        EXPECT_EQ(s.volumes[1], 0.0);
        EXPECT_GT(s.statistics[1], 30.0);
    }
    // With three elements, element 3 is the main channel and drains the whole subbasin whatever
    // its own row says, also when the planes give nothing.
    Subbasin s;
    s.elements = 3;
    s.element(3, kwrow::area) = 4.0;
    for (double& e : s.excess1) e = 0.0;
    for (double& e : s.excess2) e = 0.0;
    s.routeupstream = true;
    s.upstream = upstreamflood(s.flows());
    s.run();
    EXPECT_EQ(s.row(3, kwrow::area), 10.0);
    EXPECT_NEAR(s.volumes[2] + s.volumes[3], s.volumes[0], 0.03 * s.volumes[0]);
}

// A second collector whose drained area is not given drains the whole subbasin, as a value
// that is not positive says everywhere else.
TEST(KWaveTransform, SecondCollectorWithoutAreaDrainsTheSubbasin) {
    for (bool muskcunge : {false, true}) {
        SCOPED_TRACE(muskcunge ? "Muskingum-Cunge" : "kinematic wave");
        Subbasin unset, given;
        unset.muskcunge = given.muskcunge = muskcunge;
        unset.element(4, kwrow::area) = 0.0;
        given.element(4, kwrow::area) = 10.0;
        unset.run();
        given.run();
        ASSERT_LT(unset.code & 7, 4) << unset.msg.trimmed();
        EXPECT_EQ(unset.outflow, given.outflow);
        EXPECT_EQ(unset.volumes, given.volumes);
        EXPECT_GT(unset.row(4, kwrow::peakoutflow), 0.0);
    }
}

TEST(KWaveTransform, UndefinedInputsEndTheDefinedResults) {
    struct Case {
        const char* name;
        int input;  // 1, 2: excess of that plane; 3: upstream inflow
        int index;  // 1-based
        double value;
    } cases[] = {
        {"undefined excess on plane 1", 1, 30, U},
        {"NaN excess on plane 2", 2, 40, kNaN},
        {"infinite excess on plane 1", 1, 35, HUGE_VAL},
        {"Java missing upstream inflow", 3, 50, -3.4028234663852886E38},
        {"NaN upstream inflow", 3, 1, kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subbasin s;
        s.routeupstream = true;
        s.upstreamarea = 30.0;
        s.upstream = upstreamflood(s.flows());
        Vd& v = c.input == 1 ? s.excess1 : c.input == 2 ? s.excess2 : s.upstream;
        v[static_cast<std::size_t>(c.index - 1)] = c.value;
        s.run();
        ASSERT_LT(s.code & 7, 4) << s.msg.trimmed();
        for (int i = 1; i <= s.flows(); ++i) {
            const double q = s.outflow[static_cast<std::size_t>(i - 1)];
            if (i < c.index) {
                EXPECT_TRUE(std::isfinite(q) && q >= 0.0) << i;
            } else {
                EXPECT_EQ(q, U) << i;
            }
        }
        const bool plane = c.input != 3;
        // The plane with the undefined excess, every channel below it; or only the main channel.
        for (int k = 1; k <= 5; ++k) {
            const bool undefined = (plane && (k == c.input || k >= 3)) || (!plane && k == 5);
            for (int j = 1; j <= s.nodes[k - 1]; ++j) {
                const double f = s.node(s.finalflow, k, j);
                if (undefined) {
                    EXPECT_EQ(f, U) << k;
                } else {
                    EXPECT_TRUE(std::isfinite(f)) << k;
                }
            }
            EXPECT_EQ(s.row(k, kwrow::peakoutflow) == U, undefined) << k;
        }
        if (plane) {
            EXPECT_EQ(s.combined[static_cast<std::size_t>(c.index - 1)], U);
        }
        EXPECT_EQ(s.statistics[1], U);
        EXPECT_EQ(s.statistics[3], U);
        EXPECT_EQ(s.volumes[0] == U, !plane);
        EXPECT_EQ(s.volumes[1] == U, plane);
        for (int i : {2, 3, 4}) EXPECT_EQ(s.volumes[static_cast<std::size_t>(i)], U);
    }
}

// A warning of the plane grid survives the merge of two planes, and a fully routed run still
// gets its statistics.
TEST(KWaveTransform, WarningsSurviveAndStatisticsFollow) {
    struct Case {
        int nodes;         // state nodes per plane
        double tolerance;  // of the balance, relative
    } cases[] = {
        // The storage at the start is known only from the state nodes: the trapezoids over
        // three nodes of the profile below hold some 6 % less than the router's finer grid,
        // over five about 1 % less.
        {3, 0.08},
        {5, 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodes);
        Subbasin s;
        for (double& e : s.excess1) e = 0.0;
        for (double& e : s.excess2) e = 0.0;
        // Planes draining from the state a run leaves: nothing at the top, more further down
        // (the flows of a plane at equilibrium, growing with the distance down it).
        s.nodes[0] = s.nodes[1] = c.nodes;
        for (int k = 1; k <= 2; ++k)
            for (int j = 1; j <= c.nodes; ++j) s.node(s.initial, k, j) = 2e-4 * (j - 1) / (c.nodes - 1);
        s.run();
        EXPECT_EQ(s.code, packed(34, 1, 2));
        EXPECT_TRUE(s.msg.holds("Rainfall excess is zero.")) << s.msg.trimmed();
        EXPECT_GT(s.statistics[1], 0.0);
        EXPECT_GT(s.statistics[3], 0.0);
        EXPECT_NE(s.volumes[2], kUnset);
        // Water draining from the planes: outflow volume = storage lost.
        EXPECT_NEAR(s.volumes[2], -s.volumes[3], c.tolerance * s.volumes[2]);
    }
}

TEST(KWaveTransform, MainChannelDepthRefersToTheTotalArea) {
    Subbasin s;
    s.area = 25.0;
    s.routeupstream = true;
    s.upstreamarea = 50.0;
    s.upstream = upstreamflood(s.flows());
    s.run();
    ASSERT_LT(s.code & 7, 4) << s.msg.trimmed();
    EXPECT_EQ(s.totalarea, 75.0);
    EXPECT_NEAR(s.volumes[2], 1000.0 * s.row(5, kwrow::outflowdepth) * 75.0, 1e-9 * s.volumes[2]);
}

TEST(KWaveTransform, MuskingumCungeChannels) {
    Subbasin kw, mc, eight;
    mc.muskcunge = eight.muskcunge = true;
    std::memcpy(eight.shapes[4], "8PNT", 4);
    std::memcpy(eight.shapes[3], "8PNT", 4);  // a collector's 8PNT is still a prism
    kw.run();
    mc.run();
    eight.run();
    for (Subbasin* s : {&mc, &eight}) {
        ASSERT_LT(s->code & 7, 4) << s->msg.trimmed();
        for (int k = 3; k <= 5; ++k) {
            EXPECT_EQ(s->row(k, kwrow::alpha), U);
            EXPECT_EQ(s->row(k, kwrow::m), U);
            EXPECT_GT(s->row(k, kwrow::dx), 0.0);
            EXPECT_GE(s->row(k, kwrow::timetopeak), 0.0);
        }
        // The same excess leaves the subbasin, up to what is still in it.
        EXPECT_NEAR(s->volumes[2] + s->volumes[3], s->volumes[1], 0.05 * s->volumes[1]);
    }
    for (int k = 3; k <= 4; ++k) EXPECT_EQ(eight.row(k, kwrow::peakoutflow), mc.row(k, kwrow::peakoutflow));
    EXPECT_NE(eight.row(5, kwrow::peakoutflow), mc.row(5, kwrow::peakoutflow));
    // Same planes whichever way the channels go.
    for (int p = 1; p <= 2; ++p) EXPECT_EQ(kw.row(p, kwrow::peakoutflow), mc.row(p, kwrow::peakoutflow));
    EXPECT_EQ(kw.volumes[1], mc.volumes[1]);
}

// No excess values at all is no excess: an upstream hydrograph is still routed.
TEST(KWaveTransform, NoExcessValues) {
    Subbasin s;
    s.excess1.clear();
    s.excess2.clear();
    s.routeupstream = true;
    s.upstreamarea = 20.0;
    s.upstream = upstreamflood(145);
    s.run();
    EXPECT_EQ(s.code, packed(34, 1, 2));
    EXPECT_TRUE(s.msg.holds("Rainfall excess is zero.")) << s.msg.trimmed();
    EXPECT_GT(s.statistics[1], 30.0);
    EXPECT_EQ(s.volumes[1], 0.0);
    EXPECT_NEAR(s.volumes[2] + s.volumes[3], s.volumes[0], 0.02 * s.volumes[0]);
}

TEST(KWaveTransform, SharesAndStartFlowsThatCannotBeAreRefused) {
    struct Case {
        const char* name;
        double share1, share2;  // percent of the subbasin
        void (*setup)(Subbasin&);
        int code;
        const char* message;
    } cases[] = {
        {"negative share", -10.0, 110.0, nullptr, packed(34, 23, 4),
         "Share of subbasin is invalid for overland flow plane: -10. 110."},
        {"plane 1 above 100", 150.0, 0.0, nullptr, packed(34, 23, 4),
         "Share of subbasin is invalid for overland flow plane: 150. 0.0"},
        {"plane 1 without a share", 0.0, 100.0, nullptr, packed(34, 23, 4),
         "Share of subbasin is invalid for overland flow plane: 0.0 100."},
        {"shares short of the subbasin", 60.0, 30.0, nullptr, packed(34, 23, 4),
         "Share of subbasin is invalid for overland flow plane: 60. 30."},
        {"plane 1 of 60 % alone", 60.0, 0.0, nullptr, packed(34, 23, 4),
         "Share of subbasin is invalid for overland flow plane: 60. 0.0"},
        {"shares beyond the half percent", 60.0, 40.6, nullptr, packed(34, 23, 4),
         "Share of subbasin is invalid for overland flow plane: 60. 40.6"},
        {"NaN share", 60.0, kNaN, nullptr, packed(34, 23, 4),
         "Share of subbasin is invalid for overland flow plane: 60. NaN"},
        {"NaN start flow on plane 1", 60.0, 40.0, [](Subbasin& s) { s.node(s.initial, 1, 2) = kNaN; },
         packed(34, 20, 4), "Initial flow at node is negative or not finite: NaN"},
        {"undefined start flow on plane 2", 60.0, 40.0, [](Subbasin& s) { s.node(s.initial, 2, 1) = U; },
         packed(34, 20, 4), "Initial flow at node is negative or not finite: -1.0000E+38"},
        {"negative start flow in a collector", 60.0, 40.0, [](Subbasin& s) { s.node(s.initial, 4, 3) = -1.0; },
         packed(34, 20, 4), "Initial flow at node is negative or not finite: -1."},
        {"infinite start flow in the main channel", 60.0, 40.0,
         [](Subbasin& s) { s.node(s.initial, 5, 1) = HUGE_VAL; }, packed(34, 20, 4),
         "Initial flow at node is negative or not finite: Infinity"},
        {"negative upstream inflow", 60.0, 40.0,
         [](Subbasin& s) {
             s.routeupstream = true;
             s.upstream = upstreamflood(s.flows());
             s.upstream[9] = -0.5;
         },
         packed(34, 21, 4), "Upstream inflow is negative: -0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subbasin s;
        s.element(1, kwrow::area) = c.share1;
        s.element(2, kwrow::area) = c.share2;
        if (c.setup != nullptr) c.setup(s);
        s.run();
        EXPECT_EQ(s.code, c.code);
        EXPECT_TRUE(s.msg.holds(c.message)) << s.msg.trimmed();
        // Nothing of the run is known: the main channel's start flow when it is one, then
        // undefined values; statistics and volumes untouched.
        const double start = s.node(s.initial, 5, 1);
        EXPECT_EQ(s.outflow[0], std::isfinite(start) && start >= 0.0 ? start : U);
        for (std::size_t i = 1; i < s.outflow.size(); ++i) EXPECT_EQ(s.outflow[i], U);
        for (int k = 1; k <= 5; ++k)
            for (int j = 1; j <= s.nodes[k - 1]; ++j) EXPECT_EQ(s.node(s.finalflow, k, j), U) << k << " " << j;
        EXPECT_EQ(s.statistics, Vd(4, kUnset));
        EXPECT_EQ(s.volumes, Vd(5, kUnset));
    }
    // What is not routed is not looked at: plane 2 without a share, an upstream inflow that is
    // not routed; and the shares may miss the whole by half a percent.
    struct Fine {
        const char* name;
        void (*setup)(Subbasin&);
    } fine[] = {
        {"start flow of a plane 2 that does not exist",
         [](Subbasin& s) {
             s.element(1, kwrow::area) = 100.0;
             s.element(2, kwrow::area) = 0.0;
             s.node(s.initial, 2, 1) = kNaN;
         }},
        {"upstream inflow not routed", [](Subbasin& s) { s.upstream[9] = -0.5; }},
        {"shares of 100.5 %", [](Subbasin& s) { s.element(2, kwrow::area) = 40.5; }},
    };
    for (const Fine& c : fine) {
        SCOPED_TRACE(c.name);
        Subbasin s;
        c.setup(s);
        s.run();
        EXPECT_EQ(s.code, 0) << s.msg.trimmed();
    }
}

// The water on the planes at the end belongs to the whole subbasin, as their start storage, the
// excess and the channels' volumes do, whatever element 3 drains: the balance holds on runs that
// end with water on the planes, for element 3 draining the subbasin or 2 of its 42 km2.
TEST(KWaveTransform, WaterLeftOnThePlanesIsCountedOverTheSubbasin) {
    struct Case {
        const char* name;
        double element3;  // km2 drained by element 3
        bool warmstart;   // planes at equilibrium under 20 mm/h at the start, no excess
    } cases[] = {
        {"storm still falling, element 3 drains the subbasin", 42.0, false},
        {"storm still falling, element 3 drains 2 km2", 2.0, false},
        {"warm start, element 3 drains the subbasin", 42.0, true},
        {"warm start, element 3 drains 2 km2", 2.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subbasin s;
        s.area = 42.0;
        s.set(1, 300, 0.020, 0.40, 55, 0, 0);
        s.set(2, 250, 0.025, 0.35, 45, 0, 0);
        s.set(3, 2000, 0.004, 0.070, c.element3, 1.5, 1.5);
        s.set(4, 6000, 0.002, 0.060, 14, 5.0, 2.0);
        s.set(5, 12000, 0.001, 0.055, 42, 10.0, 2.0);
        const int n = c.warmstart ? 13 : 73;  // 1 or 6 hours
        s.excess1.assign(static_cast<std::size_t>(n), 0.0);
        s.upstream.assign(static_cast<std::size_t>(n), 0.0);
        // The planes' storage at equilibrium under a rain rate i: q(x) = i x, so the depth is
        // (i x / alpha)^(3/5) and a plane of length L and width w holds w (i / alpha)^(3/5)
        // L^(8/5) / 1.6.
        const double i = 0.020 / 3600.0;
        double storage = 0.0;
        for (int p = 1; p <= 2; ++p) {
            const double length = s.row(p, kwrow::length);
            const double alpha = std::sqrt(s.row(p, kwrow::slope)) / s.row(p, kwrow::manningsn);
            const double width = s.row(p, kwrow::area) / 100.0 * 42.0e6 / length;
            storage += width * std::pow(i / alpha, 0.6) * std::pow(length, 1.6) / 1.6;
        }
        if (c.warmstart) {
            // State nodes on the planes' grid nodes, so that the start and end storage are
            // summed alike.
            s.usenodes = true;
            s.nodes = {5, 5, 5, 5, 5};
            for (int p = 1; p <= 2; ++p)
                for (int j = 1; j <= 5; ++j) s.node(s.initial, p, j) = i * s.row(p, kwrow::length) * (j - 1) / 4.0;
        } else {
            // 2 mm per 5 minutes (24 mm/h) over the last four hours.
            for (int j = 25; j < n; ++j) s.excess1[static_cast<std::size_t>(j)] = 2.0;
        }
        s.excess2 = s.excess1;
        s.run();
        if (c.warmstart) {
            EXPECT_EQ(s.code, packed(34, 1, 2));
            EXPECT_TRUE(s.msg.holds("Rainfall excess is zero.")) << s.msg.trimmed();
            // Nothing came in: what left, and what the storage lost, are one volume. The
            // channels' grids of four increments, crossed in steps of up to half an hour, keep
            // their volumes to a few percent of what passes through them.
            EXPECT_NEAR(s.volumes[2] + s.volumes[3], 0.0, 0.03 * storage);
            // The planes' own storage at the start and the end, from the depths at their
            // nodes over the planes' whole area, and what they gave off: the channels then
            // hold the rest of the storage change, at least nothing and at most all of it.
            double start = 0.0, end = 0.0, given = 0.0;
            for (int p = 1; p <= 2; ++p) {
                const double alpha = std::sqrt(s.row(p, kwrow::slope)) / s.row(p, kwrow::manningsn);
                const double area = s.row(p, kwrow::area) / 100.0 * 42.0e6;
                for (int j = 2; j <= 5; ++j) {
                    auto depth = [&](Vd& flows, int k) { return std::pow(s.node(flows, p, k) / alpha, 0.6); };
                    start += area / 4.0 * 0.5 * (depth(s.initial, j - 1) + depth(s.initial, j));
                    end += area / 4.0 * 0.5 * (depth(s.finalflow, j - 1) + depth(s.finalflow, j));
                }
                given += s.row(p, kwrow::outflowdepth) / 1000.0 * area;
            }
            EXPECT_NEAR(start, storage, 0.05 * storage);
            EXPECT_NEAR(end + given, start, 0.01 * start);
            const double channels = s.volumes[3] - (end - start);
            EXPECT_GT(channels, 0.0);
            EXPECT_LT(channels, given);
        } else {
            EXPECT_EQ(s.code, 0) << s.msg.trimmed();
            EXPECT_LE(std::fabs(s.volumes[4]), 1.0);
            // Much of the storm is still on its way.
            EXPECT_GT(s.volumes[3], 0.3 * s.volumes[1]);
        }
    }
}

// The merged plane outflow of a short run needs more points than the planes' arrays hold on
// their own: it is merged whole, so the run's first hours are those of a longer run of the same
// storm, and no warning of a cut series comes with them.
TEST(KWaveTransform, ShortRunIsTheStartOfALongerOne) {
    auto storm = [](int hours) {
        Subbasin s;
        const int n = hours * 12 + 1;
        s.excess1.assign(static_cast<std::size_t>(n), 0.0);
        // 1.5 mm per 5 minutes from half an hour to eight hours.
        for (int j = 7; j < n && j <= 96; ++j) s.excess1[static_cast<std::size_t>(j)] = 1.5;
        s.excess2 = s.excess1;
        s.upstream.assign(static_cast<std::size_t>(n), 0.0);
        s.run();
        return s;
    };
    const Subbasin shortrun = storm(8);
    const Subbasin longrun = storm(24);
    EXPECT_EQ(shortrun.code, 0) << shortrun.msg.trimmed();
    EXPECT_EQ(longrun.code, 0) << longrun.msg.trimmed();
    for (int i = 0; i <= 6 * 12; ++i) {
        EXPECT_NEAR(shortrun.outflow[static_cast<std::size_t>(i)], longrun.outflow[static_cast<std::size_t>(i)],
                    1e-9 * longrun.statistics[1])
            << i;
    }
    // At equilibrium the subbasin gives off its excess: 1.5 mm per 300 s over 10 km2, 50 m3/s.
    EXPECT_NEAR(shortrun.statistics[1], 50.0, 0.25);
    EXPECT_NEAR(longrun.statistics[1], 50.0, 0.25);
}

// The main channel takes the lateral inflow of the whole subbasin whatever its own drained area
// says: its reported volume and peak are those of the outflow it delivers.
TEST(KWaveTransform, MainChannelVolumesAreThoseOfItsOutflow) {
    for (bool muskcunge : {false, true}) {
        SCOPED_TRACE(muskcunge ? "Muskingum-Cunge" : "kinematic wave");
        Subbasin whole;
        whole.muskcunge = muskcunge;
        whole.run();
        ASSERT_LT(whole.code & 7, 4) << whole.msg.trimmed();
        // Outflow volume from the regular outflow series, by trapezoids.
        double series = 0.0;
        for (std::size_t i = 1; i < whole.outflow.size(); ++i)
            series += 0.5 * (whole.outflow[i] + whole.outflow[i - 1]) * 300.0;
        EXPECT_NEAR(whole.volumes[2], series, 0.01 * series);
        EXPECT_NEAR(whole.row(5, kwrow::peakoutflow), whole.statistics[1], 0.01 * whole.statistics[1]);
        for (double drained : {0.0, 4.0, 1e-300, 25.0}) {
            SCOPED_TRACE(drained);
            Subbasin s;
            s.muskcunge = muskcunge;
            s.element(5, kwrow::area) = drained;
            s.run();
            EXPECT_EQ(s.code, whole.code);
            EXPECT_EQ(s.outflow, whole.outflow);
            EXPECT_EQ(s.volumes, whole.volumes);
            EXPECT_EQ(s.statistics, whole.statistics);
            for (int p : {13, 15}) EXPECT_EQ(s.row(5, p), whole.row(5, p)) << p;
        }
    }
}

// A shock in a long main channel makes water; the transform says so from its own volumes.
TEST(KWaveTransform, ContinuityErrorBeyondAPercentIsReported) {
    struct Case {
        const char* name;
        double length;  // of the main channel, m
        bool warned;
    } cases[] = {{"4 km main channel", 4000.0, false}, {"100 km main channel", 100000.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subbasin s;
        s.elements = 3;
        s.set(3, c.length, 0.001, 0.035, 10, 20.0, 0.0);
        std::memcpy(s.shapes[2], "RECT", 4);
        // The triangular flood of 10 to 200 and back over 8 hours from upstream, over 36 hours.
        s.routeupstream = true;
        s.upstreamarea = 1000.0;
        const int n = 36 * 12 + 1;
        s.upstream.clear();
        for (int i = 0; i < n; ++i) {
            const double h = i / 12.0;
            s.upstream.push_back(h <= 4.0 ? 10.0 + 47.5 * h : h <= 8.0 ? 200.0 - 47.5 * (h - 4.0) : 10.0);
        }
        s.excess1.assign(static_cast<std::size_t>(n), 0.0);
        for (int j = 13; j <= 36; ++j) s.excess1[static_cast<std::size_t>(j)] = 1.0;
        s.excess2 = s.excess1;
        for (int j = 1; j <= kNodes; ++j) s.node(s.initial, 3, j) = 10.0;
        s.nodes = {3, 3, 5, 3, 3};
        s.run();
        const double err = s.volumes[4];
        EXPECT_NEAR(err, 100.0 * (1.0 - (s.volumes[2] + s.volumes[3]) / (s.volumes[0] + s.volumes[1])), 1e-9);
        if (c.warned) {
            EXPECT_EQ(s.code, packed(34, 8, 2));
            EXPECT_LT(err, -1.0);
            // The percentage to one decimal, as the message builders write numbers.
            char p[16];
            const int np = formatmessagedouble(std::round(10.0 * err) / 10.0, p);
            EXPECT_TRUE(s.msg.holds("Kinematic-wave transform continuity error is " + std::string(p, np) +
                                    " percent of the inflow volume."))
                << s.msg.trimmed();
        } else {
            // The router's own warnings may come; the balance's does not.
            EXPECT_LT(s.code & 7, 4) << s.msg.trimmed();
            EXPECT_NE(s.code, packed(34, 8, 2)) << s.msg.trimmed();
            EXPECT_LE(std::fabs(err), 1.0);
        }
        EXPECT_GT(s.statistics[1], 150.0);
    }
}

// A grid that would take hours is refused before anything is routed, on a plane or a channel.
TEST(KWaveTransform, GridTooLargeIsRefused) {
    struct Case {
        const char* name;
        int element;
        const char* message;
    } cases[] = {
        {"a million increments on plane 2", 2, "Kinematic-wave grid is too large: 1000001 nodes by "},
        {"a million increments in a collector", 4, "Kinematic-wave grid is too large: 1000001 nodes by "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subbasin s;
        s.element(c.element, kwrow::minnumberincrements) = 1.0e6;
        s.run();
        EXPECT_EQ(s.code, packed(34, 22, 4));
        const std::string m = s.msg.trimmed();
        EXPECT_EQ(m.rfind(c.message, 0), 0u) << m;
        EXPECT_EQ(m.substr(m.size() - 12), " time steps.") << m;
        for (std::size_t i = 1; i < s.outflow.size(); ++i) EXPECT_EQ(s.outflow[i], U);
        EXPECT_EQ(s.volumes, Vd(5, kUnset));
    }
}
