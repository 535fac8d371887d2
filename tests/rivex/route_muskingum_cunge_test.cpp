// Muskingum-Cunge routing of channel elements: balance of volumes, steady flow kept, the grid
// rules, and the failures that leave the element's results undefined.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KWave.h"
#include "RouteMuskingum.h"
#include "RouteMuskingumCunge.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

constexpr double kSentinel = 4242.0;

struct Element {
    int interval = 15;  // minutes
    double length = 5000.0, slope = 0.001, n = 0.035;
    std::string type = "TRAP";
    double bottom = 10.0, side = 2.0;
    int nodes = 3;
    bool usenodes = false;
    std::vector<double> initial{10.0, 10.0, 10.0};
    std::vector<double> inflow, lateral;
};

struct Routed {
    std::vector<double> final, outflow;
    double dtn = kSentinel, dx = kSentinel, peak = kSentinel, timetopeak = kSentinel, maxcelerity = kSentinel;
    double initialvolume = kSentinel, finalvolume = kSentinel, inflowvolume = kSentinel, outflowvolume = kSentinel;
    int code = -12345;
    MessageBuffer msg;

    // Water that came in, less water that left, less what stayed: zero for a balanced routing.
    double imbalance() const { return inflowvolume - outflowvolume - (finalvolume - initialvolume); }
};

Routed route(const Element& e) {
    Routed r;
    r.final.assign(static_cast<std::size_t>(std::max(e.nodes, 0)), kSentinel);
    r.outflow.assign(e.inflow.size(), kSentinel);
    routemuskingumcungeprism(e.interval, e.length, e.slope, e.n, e.type, e.bottom, e.side, e.nodes, e.usenodes,
                             in(e.initial), out(r.final), static_cast<int>(e.inflow.size()), in(e.inflow),
                             in(e.lateral), out(r.outflow), r.dtn, r.dx, r.peak, r.timetopeak, r.maxcelerity,
                             r.initialvolume, r.finalvolume, r.inflowvolume, r.outflowvolume, r.code, r.msg.text());
    return r;
}

struct Section8 {
    std::vector<double> x, y, n;
};

Routed route8(const Element& e, const Section8& xs) {
    Routed r;
    r.final.assign(static_cast<std::size_t>(std::max(e.nodes, 0)), kSentinel);
    r.outflow.assign(e.inflow.size(), kSentinel);
    routemuskingumcunge8point(e.interval, e.length, e.slope, in(xs.x), in(xs.y), in(xs.n), e.nodes, e.usenodes,
                              in(e.initial), out(r.final), static_cast<int>(e.inflow.size()), in(e.inflow),
                              in(e.lateral), out(r.outflow), r.dtn, r.dx, r.peak, r.timetopeak, r.maxcelerity,
                              r.initialvolume, r.finalvolume, r.inflowvolume, r.outflowvolume, r.code,
                              r.msg.text());
    return r;
}

// A storm on a base flow of 10: rises to `peak` over 2 hours, falls over 4, at 15 minutes.
std::vector<double> storm(std::size_t length, double peak = 200.0) {
    std::vector<double> q(length, 10.0);
    for (std::size_t i = 0; i < length; ++i) {
        const double h = 0.25 * static_cast<double>(i);
        if (h <= 2.0)
            q[i] = 10.0 + (peak - 10.0) * h / 2.0;
        else if (h <= 6.0)
            q[i] = peak - (peak - 10.0) * (h - 2.0) / 4.0;
    }
    return q;
}

Element stormelement(std::size_t length = 96) {
    Element e;
    e.inflow = storm(length);
    e.lateral.assign(length, 0.0);
    return e;
}

// The rectangle of width 10 drawn as an 8-point section (vertical walls at the bank stations).
Section8 rectangle8(double n) { return {{0, 0, 0, 0, 10, 10, 10, 10}, {20, 20, 20, 0, 0, 20, 20, 20}, {n, n, n}}; }

// Every routed value is a flow or exactly the undefined value, never something in between.
void expectflowsorundefined(const std::vector<double>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_TRUE(v[i] == U || v[i] >= 0.0) << i + 1 << ": " << v[i];
}

TEST(RouteMuskingumCungePrism, SteadyFlowStaysSteady) {
    // c1 + c2 + c3 = 1: an element full of its own inflow passes it on unchanged.
    Element e;
    e.inflow.assign(40, 10.0);
    e.lateral.assign(40, 0.0);
    const Routed r = route(e);
    ASSERT_EQ(r.code, 0) << r.msg.trimmed();
    for (const double q : r.outflow) EXPECT_NEAR(q, 10.0, 1e-9);
    for (const double q : r.final) EXPECT_NEAR(q, 10.0, 1e-9);
    // Areas from depths good to the depth routine's tolerance.
    EXPECT_NEAR(r.finalvolume, r.initialvolume, 1e-4 * r.initialvolume);
    EXPECT_NEAR(r.inflowvolume, r.outflowvolume, 1e-9 * r.inflowvolume);
    // Nothing rose: the time step is the interval or the travel time, whichever is shorter.
    const double travel = e.length / r.maxcelerity;
    EXPECT_NEAR(r.dtn, std::min(900.0, travel), 1e-6 * r.dtn);
}

// Water lost by the routing as the routine's own volumes show it, percent of the inflow volume.
double ownloss(const Routed& r) { return 100.0 * r.imbalance() / r.inflowvolume; }

// The percentage of the continuity warning's message; NaN when the message is another.
double warnedloss(const std::string& m) {
    const std::string head = "Muskingum-Cunge routing continuity error is ";
    const std::string tail = " percent of the inflow volume.";
    if (m.size() <= head.size() + tail.size() || m.compare(0, head.size(), head) != 0 ||
        m.compare(m.size() - tail.size(), tail.size(), tail) != 0)
        return kNaN;
    return std::stod(m.substr(head.size(), m.size() - head.size() - tail.size()));
}

// A routing whose own volumes miss the balance by more than a percent of the inflow says so,
// with that percentage to one decimal; its results stand.
void expectcontinuitywarning(const Routed& r, int routine) {
    EXPECT_EQ(r.code, packed(routine, 3, 2)) << r.msg.trimmed();
    EXPECT_GT(std::fabs(ownloss(r)), 1.0);
    EXPECT_NEAR(warnedloss(r.msg.trimmed()), std::round(10.0 * ownloss(r)) / 10.0, 1e-9) << r.msg.trimmed();
}

TEST(RouteMuskingumCungePrism, StormKeepsItsVolume) {
    // A 48-hour storm (base 10, peak 200 m3/s) routed until the element is back at base flow.
    // Coefficients that vary with the flow keep the balance only approximately: the storage of
    // the old time is taken with the new step's K and X, so water is lost wherever the flood
    // changes them, the more the milder the slope. An independent routing written from the
    // textbook loses 0.9, 7.3 and 30.7 percent of the storm's volume above base flow on the three
    // reference channels; the conduit loses more than the trapezoid at the same slope (its area
    // comes from its power law, its top width from the segment). Where the routine's own volumes
    // miss by more than a percent of the inflow, it says so and keeps its results.
    struct Case {
        const char* what;
        const char* type;
        double length, slope, bottom, side;
        double stormloss;  // percent of the storm's volume, from the independent routing; or
        double tolerance;  // without one, the loss allowed as a fraction of the storm's volume
        bool warns;
    };
    for (const Case& c : {Case{"trapezoid at 0.001", "TRAP", 5000.0, 0.001, 10.0, 2.0, 0.9, 0.0, false},
                          Case{"trapezoid at 0.0001", "TRAP", 5000.0, 0.0001, 10.0, 2.0, 7.3, 0.0, true},
                          Case{"20 km rectangle at 0.0005", "RECT", 20000.0, 0.0005, 10.0, 0.0, 30.7, 0.0, true},
                          Case{"conduit at 0.001", "CIRC", 5000.0, 0.001, 14.0, 2.0, kNaN, 0.03, true}}) {
        SCOPED_TRACE(c.what);
        Element e = stormelement(192);
        e.type = c.type;
        e.length = c.length;
        e.slope = c.slope;
        e.bottom = c.bottom;
        e.side = c.side;
        const Routed r = route(e);
        const double stormvolume = 0.5 * 190.0 * 6.0 * 3600.0;
        if (std::isnan(c.stormloss))
            EXPECT_NEAR(r.imbalance(), 0.0, c.tolerance * stormvolume);
        else
            EXPECT_NEAR(100.0 * r.imbalance() / stormvolume, c.stormloss, 0.1);
        if (c.warns) {
            expectcontinuitywarning(r, 16);
        } else {
            EXPECT_EQ(r.code, 0) << r.msg.trimmed();
            EXPECT_LE(std::fabs(ownloss(r)), 1.0);
        }
        double in = 0.0, outv = 0.0;
        for (std::size_t i = 1; i < e.inflow.size(); ++i) {
            in += 0.5 * (e.inflow[i] + e.inflow[i - 1]) * 900.0;
            outv += 0.5 * (r.outflow[i] + r.outflow[i - 1]) * 900.0;
        }
        // The computation series spans whole computation steps, a fraction of one interval
        // short of the caller's series at most.
        EXPECT_NEAR(r.inflowvolume, in, 10.0 * 900.0);
        EXPECT_NEAR(outv, r.outflowvolume, 0.01 * stormvolume);
    }
}

TEST(RouteMuskingumCungePrism, SubbasinTransformPassesTheContinuityWarningOn) {
    // A 10 km2 subbasin of two planes draining straight into a 12 km main channel at slope
    // 0.0002, routed by Muskingum-Cunge: three hours of excess at 5-minute intervals, 12 hours
    // in all. The channel loses some 5 percent of what reaches it, and the transform says so
    // with the channel's own message, as its warning 7.
    // Rows 1 to 7 of the planes and the main channel: length (m), slope, n, area (planes: % of
    // the subbasin; channel: km2 drained), least increments, bottom width (m), side slope.
    const double rows[3][7] = {{150.0, 0.02, 0.25, 60.0, 1.0, 0.0, 0.0},
                               {120.0, 0.03, 0.30, 40.0, 1.0, 0.0, 0.0},
                               {12000.0, 0.0002, 0.035, 10.0, 1.0, 8.0, 2.0}};
    std::array<double, 80> table{};
    const KWaveElementTable element(table.data(), 5, 16);
    for (int k = 1; k <= 3; ++k)
        for (int p = kwrow::length; p <= kwrow::sideslope; ++p) element(k, p) = rows[k - 1][p - 1];
    char shapes[5][4];
    std::memcpy(shapes, "TRAPTRAPTRAPTRAPTRAP", 20);
    std::vector<double> excess1;
    for (int j = 0; j < 145; ++j) {
        const double h = j * 5.0 / 60.0;
        excess1.push_back(h > 1.0 && h <= 4.0 ? 2.0 + 1.5 * std::sin((h - 1.0) * 3.14159265 / 3.0) : 0.0);
    }
    std::vector<double> excess2 = excess1, combined(145), upstream(145, 0.0), outflow(145), statistics(4),
                        volumes(5), xs(8, 0.0), initial(25, 0.0), final(25);
    const std::array<int, 5> nodes = {3, 3, 3, 3, 3};
    double totalarea = 0.0;
    int code = 0;
    MessageBuffer msg;
    kwaverunofftransform(5, 10.0, 3, element, KWaveShapes{shapes}, true, in(xs), in(xs), in(std::vector<double>(3)),
                         145, in(excess1), in(excess2), out(combined), false, 0.0, totalarea,
                         views::Vec<const int>(nodes.data(), 5), false, views::Mat<const double>(initial.data(), 5, 5),
                         views::Mat<double>(final.data(), 5, 5), 145, in(upstream), out(outflow), out(statistics),
                         out(volumes), code, msg.text());
    EXPECT_EQ(code, packed(34, 7, 2)) << msg.trimmed();
    const double warned = warnedloss(msg.trimmed());
    EXPECT_GT(warned, 1.0) << msg.trimmed();
    // The channel carries all the subbasin's water, so its balance and the subbasin's agree.
    EXPECT_NEAR(warned, volumes[4], 0.5);
    EXPECT_GT(statistics[1], 0.0);
}

TEST(RouteMuskingumCungePrism, ContinuityIsCheckedAfterTheIteration) {
    // Two hours of lateral inflow rising to 2 m3/s on a dry element: at some steps the
    // iteration does not settle within its 20 tries. On the steeper channel the balance holds
    // and the convergence warning stands; on the milder one the element also loses more than a
    // percent, and the balance, checked when the routing is done, is the warning reported.
    struct Case {
        const char* what;
        double length, slope;
        int warning;
    };
    for (const Case& c : {Case{"balance kept", 12000.0, 0.01, 1}, Case{"balance missed", 2000.0, 0.001, 3}}) {
        SCOPED_TRACE(c.what);
        Element e;
        e.length = c.length;
        e.slope = c.slope;
        e.n = 0.055;
        e.initial.assign(3, 0.0);
        e.inflow.assign(96, 0.0);
        e.lateral.assign(96, 0.0);
        for (std::size_t i = 0; i < 96; ++i) {
            const double h = 0.25 * static_cast<double>(i);
            const double q = h <= 4.0 ? 0.0 : h <= 5.0 ? 2.0 * (h - 4.0) : h <= 8.0 ? 2.0 * (8.0 - h) / 3.0 : 0.0;
            e.lateral[i] = q / c.length;
        }
        const Routed r = route(e);
        if (c.warning == 3) {
            expectcontinuitywarning(r, 16);
        } else {
            EXPECT_EQ(r.code, packed(16, 1, 2));
            EXPECT_TRUE(r.msg.holds("Muskingum-Cunge routing solution failed to converge for one or more periods."))
                << r.msg.trimmed();
            EXPECT_LE(std::fabs(ownloss(r)), 1.0);
        }
        EXPECT_GT(r.peak, 0.0);
        expectflowsorundefined(r.outflow);
    }
}

TEST(RouteMuskingumCungePrism, StormIsDelayedAndAttenuated) {
    const Element e = stormelement();
    const Routed r = route(e);
    ASSERT_EQ(r.code, 0);
    const auto peakin = std::max_element(e.inflow.begin(), e.inflow.end());
    EXPECT_LT(r.peak, *peakin);
    EXPECT_GT(r.peak, 0.8 * *peakin);
    // The routed peak is on the computation grid, after the inflow peak of minute 120.
    const double steps = r.timetopeak / (r.dtn / 60.0);
    EXPECT_NEAR(steps, std::round(steps), 1e-9);
    EXPECT_GT(r.timetopeak, 120.0);
    EXPECT_LE(*std::max_element(r.outflow.begin(), r.outflow.end()), r.peak + 1e-9);
    // A kinematic wave: the peak arrives at about length / celerity after the inflow's, and
    // moves at no more than the largest celerity met.
    EXPECT_GE(r.timetopeak, 120.0 + e.length / r.maxcelerity / 60.0 - r.dtn / 60.0);
}

TEST(RouteMuskingumCungePrism, AgreesWithMuskingumOfTheSameParameters) {
    // Cunge's reach parameters K = dx / c and x = (1 - Q / (T S c dx)) / 2 make the method
    // Muskingum's. A small rise on a large base flow keeps them nearly constant, so the
    // routing agrees with the Muskingum routine through as many subreaches as cells, with K
    // and x from the hydraulics of the reference flow (Manning's formula solved here).
    Element e;
    e.length = 30000.0;
    e.slope = 0.002;
    e.nodes = 11;
    e.usenodes = true;
    e.initial.assign(11, 140.0);
    // Rises over 24 intervals (a twentieth of the interval per new maximum is longer than
    // the interval itself), falls over 48.
    e.inflow.assign(120, 140.0);
    for (int i = 0; i <= 72; ++i)
        e.inflow[static_cast<std::size_t>(i)] = 140.0 + 50.0 * (i <= 24 ? i / 24.0 : (72 - i) / 48.0);
    e.lateral.assign(120, 0.0);
    const Routed r = route(e);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.dtn, 900.0);  // the interval: every computation step is an output
    ASSERT_EQ(r.dx, 3000.0);

    const double q0 = 165.0, s = 0.002, n = 0.035;
    auto flow = [&](double h) {
        const double area = (10.0 + 2.0 * h) * h, p = 10.0 + 2.0 * h * std::sqrt(5.0);
        return area * std::pow(area / p, 2.0 / 3.0) * std::sqrt(s) / n;
    };
    auto area = [](double h) { return (10.0 + 2.0 * h) * h; };
    double lo = 0.0, hi = 50.0;
    for (int i = 0; i < 200; ++i) (flow(0.5 * (lo + hi)) < q0 ? lo : hi) = 0.5 * (lo + hi);
    const double d = 0.5 * (lo + hi), t = 10.0 + 4.0 * d, h = 1e-6;
    const double c = (flow(d + h) - flow(d - h)) / (area(d + h) - area(d - h));
    const double k = 10.0 * r.dx / c / 3600.0;  // hours, the whole reach
    const double x = 0.5 * (1.0 - q0 / (t * s * c * r.dx));
    std::vector<double> fin(10), musk(e.inflow.size());
    int code = 0;
    MessageBuffer msg;
    routemuskingum(15, k, x, 10, in(std::vector<double>(10, 140.0)), out(fin), static_cast<int>(e.inflow.size()),
                   in(e.inflow), out(musk), code, msg.text());
    ASSERT_EQ(code, 0) << msg.trimmed();
    for (std::size_t i = 0; i < musk.size(); ++i) EXPECT_NEAR(r.outflow[i], musk[i], 0.01 * musk[i]) << i + 1;
}

TEST(RouteMuskingumCungePrism, LateralInflowEntersAlongTheElement) {
    // A storm entering along the element, per metre of its length, on a steady base flow.
    Element e;
    e.inflow.assign(96, 10.0);
    e.lateral = storm(96, 50.0);
    for (double& q : e.lateral) q = (q - 10.0) / e.length;
    const Routed r = route(e);
    ASSERT_EQ(r.code, 0) << r.msg.trimmed();
    const double stormvolume = 0.5 * 40.0 * 6.0 * 3600.0;
    EXPECT_NEAR(r.inflowvolume, 10.0 * 95 * 900.0 + stormvolume, 10.0 * 900.0);
    EXPECT_NEAR(r.imbalance(), 0.0, 0.02 * stormvolume);
    EXPECT_GT(r.peak, 10.0);
}

TEST(RouteMuskingumCungePrism, GridFollowsTheNodesOrTheHydraulics) {
    struct Case {
        const char* what;
        double length;
        int nodes;
        bool usenodes;
        int cells;
        int warning;
    };
    // The 2000 km element gets 200 cells of 10 km, far coarser than the 800 m its hydraulics
    // ask for: the clamped coefficients spread the flood ahead of its celerity and the element
    // fills with water that never came in, which its balance says.
    for (const Case& c : {Case{"five_nodes", 5000.0, 5, true, 4, 0}, Case{"one_node", 5000.0, 1, true, 1, 0},
                          Case{"short_element", 10.0, 3, false, 1, 0},
                          Case{"long_element", 2.0e6, 3, false, 200, 3}}) {
        SCOPED_TRACE(c.what);
        Element e = stormelement(40);
        e.length = c.length;
        e.nodes = c.nodes;
        e.usenodes = c.usenodes;
        e.initial.assign(static_cast<std::size_t>(c.nodes), 10.0);
        const Routed r = route(e);
        if (c.warning == 0)
            ASSERT_EQ(r.code, 0) << r.msg.trimmed();
        else
            expectcontinuitywarning(r, 16);
        EXPECT_NEAR(r.dx, c.length / c.cells, 1e-9 * r.dx);
    }
}

TEST(RouteMuskingumCungePrism, OneNodeHandsBackTheDownstreamFlow) {
    Element e = stormelement(40);
    e.nodes = 1;
    e.usenodes = true;
    e.initial = {10.0};
    const Routed r = route(e);
    ASSERT_EQ(r.code, 0);
    EXPECT_NEAR(r.final[0], r.outflow.back(), 1e-9 * r.final[0]);
}

TEST(RouteMuskingumCungePrism, ConsecutiveCallsCarryTheNodeFlows) {
    // A run split in two calls at a time where the element is steady, the node flows handed
    // on, gives the outflow of the whole run.
    Element whole = stormelement(96);
    whole.nodes = 5;
    whole.usenodes = true;
    whole.initial.assign(5, 10.0);
    const Routed all = route(whole);
    Element first = whole, second = whole;
    first.inflow.assign(whole.inflow.begin(), whole.inflow.begin() + 49);
    first.lateral.assign(49, 0.0);
    const Routed a = route(first);
    second.inflow.assign(whole.inflow.begin() + 48, whole.inflow.end());
    second.lateral.assign(48, 0.0);
    second.initial = a.final;
    const Routed b = route(second);
    ASSERT_EQ(all.code, 0);
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    for (std::size_t i = 0; i < 48; ++i) EXPECT_NEAR(b.outflow[i], all.outflow[i + 48], 0.02 * all.outflow[i + 48]);
}

TEST(RouteMuskingumCungePrism, ChannelTypeSelectsTheConduitOnlyInCapitals) {
    Element e = stormelement(40);
    e.type = "TRAP";
    const Routed trap = route(e);
    for (const char* type : {"circ", "DEEP", "CIR", ""}) {
        SCOPED_TRACE(type);
        e.type = type;
        const Routed r = route(e);
        EXPECT_EQ(r.outflow, trap.outflow);
    }
    e.type = "CIRCULAR";
    e.bottom = 14.0;
    const Routed circ = route(e);
    // The conduit loses more of this storm than a percent (its balance says so).
    EXPECT_EQ(circ.code, packed(16, 3, 2));
    EXPECT_NE(circ.outflow, trap.outflow);
}

TEST(RouteMuskingumCungePrism, ConduitWarningBecomesTheRoutingsWarning) {
    // A reference flow that fills the conduit past 0.65 D^2: the depth routine's warning 2 is
    // the routing's, with its results. A storm through the same conduit also loses more than a
    // percent of its volume, and that warning, found when the routing is done, replaces it.
    for (const bool storm : {false, true}) {
        SCOPED_TRACE(storm ? "storm" : "steady flow");
        Element e = stormelement(40);
        if (!storm) e.inflow.assign(40, 10.0);
        e.type = "CIRC";
        e.bottom = 2.0;
        const Routed r = route(e);
        if (storm) {
            expectcontinuitywarning(r, 16);
        } else {
            EXPECT_EQ(r.code, packed(16, 2, 2));
            EXPECT_NE(r.msg.trimmed().find("Flow area is greater than 0.65 * diameter-squared."), std::string::npos);
            for (const double q : r.outflow) EXPECT_NEAR(q, 10.0, 1e-9);
        }
        EXPECT_GT(r.peak, 0.0);
        expectflowsorundefined(r.outflow);
    }
}

TEST(RouteMuskingumCungePrism, NoFlowRoutesZero) {
    // Every estimate at or below 0.01: Cr = Dr = 1. No outflow rises above 0, and the time of
    // the peak is still written.
    Element e;
    e.initial.assign(3, 0.0);
    e.inflow.assign(20, 0.0);
    e.lateral.assign(20, 0.0);
    const Routed r = route(e);
    ASSERT_EQ(r.code, 0);
    for (const double q : r.outflow) EXPECT_EQ(q, 0.0);
    EXPECT_EQ(r.peak, 0.0);
    EXPECT_EQ(r.timetopeak, 0.0);
    EXPECT_EQ(r.finalvolume, 0.0);
}

TEST(RouteMuskingumCungePrism, UndefinedValuesStayUndefined) {
    Element e = stormelement(60);
    e.inflow[20] = U;
    const Routed r = route(e);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.outflow[20], U);
    expectflowsorundefined(r.outflow);
    EXPECT_GT(r.peak, 0.0);
    // An undefined node flow is never blended into a flow by the grid interpolation.
    Element nodes = stormelement(8);
    nodes.nodes = 4;
    nodes.usenodes = false;
    nodes.initial = {10.0, U, 10.0, 10.0};
    const Routed n = route(nodes);
    expectflowsorundefined(n.outflow);
    expectflowsorundefined(n.final);
    EXPECT_EQ(n.initialvolume, U);
}

TEST(RouteMuskingumCungePrism, SingleValueKeepsTheElementsWater) {
    Element e;
    e.inflow = {10.0};
    e.lateral = {0.0};
    const Routed r = route(e);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.outflow, (std::vector<double>{10.0}));
    EXPECT_NEAR(r.finalvolume, r.initialvolume, 1e-4 * r.initialvolume);
}

void expectallundefined(const Routed& r) {
    for (const double q : r.outflow) EXPECT_EQ(q, U);
    for (const double q : r.final) EXPECT_EQ(q, U);
    EXPECT_EQ(r.finalvolume, U);
    EXPECT_EQ(r.inflowvolume, U);
    EXPECT_EQ(r.outflowvolume, U);
}

TEST(RouteMuskingumCungePrism, RejectedSectionEndsTheRouting) {
    struct Case {
        double n, side, slope, bottom;
        std::string type;
        int error;
        const char* message;
    };
    for (const Case& c : {Case{0.0, 2.0, 0.001, 10.0, "TRAP", 11, "Manning's n is zero or negative: 0.0"},
                          Case{0.03, -2.0, 0.001, 10.0, "TRAP", 12, "Channel side slope is negative: -2."},
                          Case{0.03, 2.0, 0.0, 10.0, "TRAP", 13, "Channel slope is zero or negative: 0.0"},
                          Case{0.03, 2.0, 0.001, 0.0, "CIRC", 12, "Channel diameter is zero or negative: 0.0"},
                          Case{0.03, 0.0, 0.001, 0.0, "TRAP", 14, "Channel depth cannot be computed for flow: 105."},
                          Case{0.03, 2.0, 0.001, -3.0, "TRAP", 15, "Channel bottom width is negative: -3."}}) {
        SCOPED_TRACE(c.message);
        Element e = stormelement(40);
        e.n = c.n;
        e.side = c.side;
        e.slope = c.slope;
        e.bottom = c.bottom;
        e.type = c.type;
        const Routed r = route(e);
        EXPECT_EQ(r.code, packed(16, c.error, 4));
        EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
        expectallundefined(r);
        // Nothing else is written.
        EXPECT_EQ(r.dtn, kSentinel);
        EXPECT_EQ(r.peak, kSentinel);
        EXPECT_EQ(r.timetopeak, kSentinel);
    }
}

TEST(RouteMuskingumCungePrism, ElementThatCannotBeRouted) {
    struct Case {
        const char* what;
        int interval;
        double length;
        int nodes, flows;
        int error;
        const char* message;
    };
    for (const Case& c :
         {Case{"interval", 0, 5000.0, 3, 10, 15,
               "Invalid Muskingum-Cunge parameters: interval = 0, length = 5000., number of nodes = 3, number of "
               "flows = 10"},
          Case{"length", 15, 0.0, 3, 10, 15,
               "Invalid Muskingum-Cunge parameters: interval = 15, length = 0.0, number of nodes = 3, number of "
               "flows = 10"},
          Case{"nan_length", 15, kNaN, 3, 10, 15,
               "Invalid Muskingum-Cunge parameters: interval = 15, length = NaN, number of nodes = 3, number of "
               "flows = 10"},
          Case{"no_nodes", 15, 5000.0, 0, 10, 15,
               "Invalid Muskingum-Cunge parameters: interval = 15, length = 5000., number of nodes = 0, number of "
               "flows = 10"},
          Case{"no_flows", 15, 5000.0, 3, 0, 15,
               "Invalid Muskingum-Cunge parameters: interval = 15, length = 5000., number of nodes = 3, number of "
               "flows = 0"}}) {
        SCOPED_TRACE(c.what);
        Element e = stormelement(static_cast<std::size_t>(c.flows));
        e.interval = c.interval;
        e.length = c.length;
        e.nodes = c.nodes;
        e.initial.assign(static_cast<std::size_t>(c.nodes), 10.0);
        const Routed r = route(e);
        EXPECT_EQ(r.code, packed(16, c.error, 4));
        EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
        expectallundefined(r);
        EXPECT_EQ(r.dtn, U);
        EXPECT_EQ(r.timetopeak, U);
        EXPECT_EQ(r.initialvolume, U);
    }

    Element none = stormelement(10);
    none.inflow.assign(10, U);
    const Routed r = route(none);
    EXPECT_EQ(r.code, packed(16, 16, 4));
    EXPECT_TRUE(r.msg.holds("Inflow to the channel element is undefined at every time.")) << r.msg.trimmed();
    expectallundefined(r);

    // A centimetre-long element in a fast channel with hour-long intervals: billions of
    // computation steps, which no int counts.
    Element tiny = stormelement(1000);
    tiny.interval = 60;
    tiny.length = 0.001;
    const Routed t = route(tiny);
    EXPECT_EQ(t.code, packed(16, 17, 4));
    EXPECT_EQ(t.msg.trimmed().rfind("Muskingum-Cunge time step is too short for the series: time step =", 0), 0u)
        << t.msg.trimmed();
    expectallundefined(t);
}

TEST(RouteMuskingumCunge8Point, RectangleAgreesWithThePrism) {
    Element e = stormelement(96);
    e.side = 0.0;
    const Routed prism = route(e);
    const Routed eight = route8(e, rectangle8(e.n));
    // Both lose some 3 percent of this storm and say so alike.
    expectcontinuitywarning(prism, 16);
    expectcontinuitywarning(eight, 15);
    EXPECT_EQ(eight.msg.trimmed(), prism.msg.trimmed());
    EXPECT_NEAR(eight.peak, prism.peak, 0.01 * prism.peak);
    for (std::size_t i = 0; i < e.inflow.size(); ++i)
        EXPECT_NEAR(eight.outflow[i], prism.outflow[i], 0.02 * prism.outflow[i]) << i + 1;
    // The same method on the same rectangle: the same small volume error.
    EXPECT_NEAR(eight.imbalance(), prism.imbalance(), 0.002 * eight.inflowvolume);
}

TEST(RouteMuskingumCunge8Point, RejectedSectionEndsTheRouting) {
    // The reference hydraulics decide, as for the prism: a section the depth routine rejects
    // gives undefined results, not a routing on undefined depths.
    Section8 back = rectangle8(0.035);
    back.x[5] = 5.0;  // point 6 back towards point 1
    Section8 badn = rectangle8(0.0);
    struct Case {
        Section8 xs;
        double slope;
        int error;
        const char* message;
    };
    for (const Case& c : {Case{rectangle8(0.035), 0.0, 13, "Channel slope is zero or negative: 0.0"},
                          Case{badn, 0.001, 11, "Manning's n is zero or negative: 0.0"},
                          Case{back, 0.001, 12, "Cross-section stations are out of order: 10., 5."}}) {
        SCOPED_TRACE(c.message);
        Element e = stormelement(40);
        e.slope = c.slope;
        const Routed r = route8(e, c.xs);
        EXPECT_EQ(r.code, packed(15, c.error, 4));
        EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
        expectallundefined(r);
    }
}

}  // namespace
