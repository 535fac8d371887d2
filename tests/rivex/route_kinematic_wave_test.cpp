// Kinematic-wave routing of a reach: failures and what they leave, the no-flow path, steady
// flow against its closed-form storage, the volume balance of every run, undefined inputs, start
// flows and inflows that no flow can be, a shock's balance, grids too large to route.
#include <gtest/gtest.h>

#include <cmath>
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

struct Reach {
    int interval = 10;
    double length = 5000.0, slope = 0.001, n = 0.035;
    std::string shape = "TRAP";
    double width = 10.0, sideslope = 2.0;
    int minincrements = 1;
    bool usenodes = false;
    Vd initial = {0.0, 0.0, 0.0};
    Vd inflow, lateral;

    Reach() {
        // A flood of 60 m3/s peaking after two hours on a base of 2 m3/s, over 12 hours.
        for (int i = 0; i < 73; ++i) {
            const double h = i / 6.0;
            inflow.push_back(2.0 + 58.0 * std::pow(h / 2.0, 3.0) * std::exp(3.0 * (1.0 - h / 2.0)));
        }
        lateral.assign(inflow.size(), 0.0);
        initial.assign(3, inflow[0]);
    }
    int flows() const { return static_cast<int>(inflow.size()); }

    // alpha and m of the reach's section.
    void section(double& alpha, double& m) const {
        int e = 0;
        MessageBuffer msg;
        kwavealpham(slope, n, shape, width, sideslope, alpha, m, e, msg.text());
    }
};

struct Routed {
    Vd outflow, finalflow;
    double dtn = kUnset, dx = kUnset, peak = kUnset, timetopeak = kUnset, celerity = kUnset;
    double initialvolume = kUnset, finalvolume = kUnset, inflowvolume = kUnset, outflowvolume = kUnset;
    int code = -1;
    MessageBuffer msg;
};

Routed route(const Reach& r, int numberflows = -1, int numbernodes = -1) {
    Routed o;
    if (numberflows < 0) numberflows = r.flows();
    if (numbernodes < 0) numbernodes = static_cast<int>(r.initial.size());
    o.outflow.assign(r.inflow.size(), kUnset);
    o.finalflow.assign(r.initial.size(), kUnset);
    routekinematicwave(r.interval, r.length, r.slope, r.n, r.shape, r.width, r.sideslope, r.minincrements,
                       numbernodes, r.usenodes, in(r.initial), out(o.finalflow), numberflows, in(r.inflow),
                       in(r.lateral), out(o.outflow), o.dtn, o.dx, o.peak, o.timetopeak, o.celerity, o.initialvolume,
                       o.finalvolume, o.inflowvolume, o.outflowvolume, o.code, o.msg.text());
    return o;
}

double trapezoids(const Vd& v, double dt) {
    double s = 0.0;
    for (std::size_t i = 1; i < v.size(); ++i) s += 0.5 * (v[i] + v[i - 1]) * dt;
    return s;
}

}  // namespace

TEST(RouteKinematicWave, FailuresLeaveTheCallersValues) {
    struct Case {
        const char* name;
        void (*setup)(Reach&);
        int flows, nodes;  // -1: the reach's own
        int code;
        const char* message;
    } cases[] = {
        {"interval", [](Reach& r) { r.interval = 0; }, -1, -1, packed(36, 12, 4),
         "Time interval is zero or negative: 0"},
        {"one flow", [](Reach&) {}, 1, -1, packed(36, 19, 4), "Number of flows is less than two: 1"},
        {"no node", [](Reach&) {}, -1, 0, packed(36, 19, 4), "Number of nodes is less than one: 0"},
        {"slope", [](Reach& r) { r.slope = 0.0; }, -1, -1, packed(36, 15, 4), "Channel slope is zero or negative: 0.0"},
        {"diameter",
         [](Reach& r) {
             r.shape = "CIRC";
             r.width = 0.0;
         },
         -1, -1, packed(36, 15, 4), "Channel diameter is zero or negative: 0.0"},
        {"rectangle without width",
         [](Reach& r) {
             r.width = 0.0;
             r.sideslope = 0.0;
         },
         -1, -1, packed(36, 15, 4), "Channel bottom width is zero or negative: 0.0"},
        {"length", [](Reach& r) { r.length = 0.0; }, -1, -1, packed(36, 15, 4), "Channel length is zero or negative: 0.0"},
        {"one given node",
         [](Reach& r) {
             r.usenodes = true;
             r.initial = {2.0};
         },
         -1, -1, packed(36, 15, 4), "Number of distance increments is less than one: 0"},
    };
    EXPECT_EQ(packed(36, 12, 4), 18532);
    EXPECT_EQ(packed(36, 15, 4), 18556);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reach r;
        c.setup(r);
        const Routed o = route(r, c.flows, c.nodes);
        EXPECT_EQ(o.code, c.code);
        EXPECT_TRUE(o.msg.holds(c.message)) << o.msg.trimmed();
        for (double v : o.outflow) EXPECT_EQ(v, kUnset);
        for (double v : o.finalflow) EXPECT_EQ(v, kUnset);
        for (double v : {o.dtn, o.dx, o.peak, o.timetopeak, o.celerity, o.finalvolume, o.outflowvolume})
            EXPECT_EQ(v, kUnset);
    }
}

TEST(RouteKinematicWave, NoFlowGivesZerosBeforeAnySectionCheck) {
    Reach r;
    r.inflow.assign(r.inflow.size(), 0.0);
    r.initial.assign(3, 0.0);
    r.slope = 0.0;  // the no-flow test comes first
    const Routed o = route(r);
    EXPECT_EQ(o.code, 18442);
    EXPECT_EQ(o.code, packed(36, 1, 2));
    EXPECT_TRUE(o.msg.holds("No flow to route in channel; outflow is zero."));
    for (double v : o.outflow) EXPECT_EQ(v, 0.0);
    for (double v : o.finalflow) EXPECT_EQ(v, 0.0);
    for (double v : {o.peak, o.timetopeak, o.outflowvolume, o.finalvolume, o.initialvolume, o.inflowvolume})
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(o.dtn, kUnset);
    EXPECT_EQ(o.dx, kUnset);
    EXPECT_EQ(o.celerity, kUnset);
}

// Steady flow Q through a prism: the outflow is Q, and the water in the reach is
// L (Q / alpha)^(1/m) whatever the number of nodes the state is kept at.
TEST(RouteKinematicWave, SteadyFlowKeepsItsStorage) {
    for (int nodes : {1, 2, 5}) {
        SCOPED_TRACE(nodes);
        Reach r;
        const double q = 25.0;
        r.inflow.assign(r.inflow.size(), q);
        r.initial.assign(static_cast<std::size_t>(nodes), q);
        const Routed o = route(r);
        ASSERT_EQ(o.code, 0) << o.msg.trimmed();
        for (double v : o.outflow) EXPECT_NEAR(v, q, 1e-9 * q);
        for (double v : o.finalflow) EXPECT_NEAR(v, q, 1e-9 * q);
        double alpha = 0, m = 0;
        r.section(alpha, m);
        const double storage = r.length * std::pow(q / alpha, 1.0 / m);
        EXPECT_NEAR(o.initialvolume, storage, 1e-9 * storage);
        EXPECT_NEAR(o.finalvolume, storage, 1e-9 * storage);
        const double volume = q * (r.flows() - 1) * 600.0;
        EXPECT_NEAR(o.inflowvolume, volume, 1e-9 * volume);
        EXPECT_NEAR(o.outflowvolume, volume, 1e-9 * volume);
        EXPECT_NEAR(o.peak, q, 1e-9 * q);
    }
}

// Inflow plus lateral inflow = outflow + change in storage, for every kind of run.
TEST(RouteKinematicWave, EveryRunBalancesItsVolumes) {
    struct Case {
        const char* name;
        bool upstream, lateral, usenodes;
        int nodes;
        const char* shape;
    } cases[] = {
        {"upstream, 3 nodes", true, false, false, 3, "TRAP"},
        {"upstream and lateral, 1 node", true, true, false, 1, "TRAP"},
        {"lateral alone", false, true, false, 4, "TRAP"},
        {"given grid of 6 nodes", true, true, true, 6, "TRAP"},
        {"circular conduit", true, false, false, 2, "CIRC"},
        {"deep channel", true, true, false, 3, "DEEP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reach r;
        r.shape = c.shape;
        if (r.shape == "CIRC") r.width = 6.0;
        if (r.shape == "DEEP") r.sideslope = 0.0;
        r.usenodes = c.usenodes;
        if (!c.upstream) r.inflow.assign(r.inflow.size(), 0.0);
        if (c.lateral)
            for (std::size_t i = 0; i < r.lateral.size(); ++i) r.lateral[i] = i > 6 && i < 30 ? 0.004 : 0.0;
        r.initial.assign(static_cast<std::size_t>(c.nodes), r.inflow[0]);
        const Routed o = route(r);
        ASSERT_LT(o.code & 7, 4) << o.msg.trimmed();
        const double in = o.inflowvolume + trapezoids(r.lateral, 600.0) * r.length;
        EXPECT_NEAR(o.inflowvolume, trapezoids(r.inflow, 600.0), 1e-9 * (1.0 + o.inflowvolume));
        EXPECT_NEAR((o.outflowvolume + o.finalvolume - o.initialvolume) / in, 1.0, 0.01);
        EXPECT_GT(o.peak, 0.0);
        EXPECT_GT(o.dtn, 0.0);
        EXPECT_GT(o.celerity, 0.0);
        if (c.usenodes) {
            EXPECT_DOUBLE_EQ(o.dx, r.length / (c.nodes - 1));
        }
        // The reported peak is the largest routed value, and no regular value exceeds it.
        for (double v : o.outflow) EXPECT_LE(v, o.peak * (1.0 + 1e-9));
    }
}

TEST(RouteKinematicWave, UndefinedInputEndsTheDefinedResults) {
    struct Case {
        const char* name;
        bool onlateral;
        int index;  // 1-based
        double value;
    } cases[] = {
        {"undefined inflow", false, 20, U},
        {"NaN inflow", false, 35, kNaN},
        {"infinite inflow", false, 25, HUGE_VAL},
        {"Java missing lateral", true, 12, -3.4028234663852886E38},
        {"NaN lateral", true, 40, kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reach r;
        for (std::size_t i = 0; i < r.lateral.size(); ++i) r.lateral[i] = 0.001;
        (c.onlateral ? r.lateral : r.inflow)[static_cast<std::size_t>(c.index - 1)] = c.value;
        const Routed o = route(r);
        EXPECT_EQ(o.code, 0) << o.msg.trimmed();
        for (int i = 1; i <= r.flows(); ++i) {
            const double v = o.outflow[static_cast<std::size_t>(i - 1)];
            if (i < c.index) {
                EXPECT_TRUE(std::isfinite(v) && v > 0.0) << i;
            } else {
                EXPECT_EQ(v, U) << i;
            }
        }
        for (double v : o.finalflow) EXPECT_EQ(v, U);
        for (double v : {o.peak, o.timetopeak, o.celerity, o.finalvolume, o.inflowvolume, o.outflowvolume})
            EXPECT_EQ(v, U);
        EXPECT_TRUE(std::isfinite(o.initialvolume));
        EXPECT_TRUE(std::isfinite(o.dtn));
        EXPECT_TRUE(std::isfinite(o.dx));
    }
    // An undefined first inflow: nothing is defined, the storage at the start neither.
    Reach r;
    r.inflow[0] = U;
    const Routed o = route(r);
    for (double v : o.outflow) EXPECT_EQ(v, U);
    EXPECT_EQ(o.initialvolume, U);
}

namespace {

// A triangular flood from 10 to 200 and back to 10 m3/s over 8 hours, then 10 m3/s, at
// 15-minute intervals over `hours`.
Vd triangle(int hours) {
    Vd q;
    for (int i = 0; i <= hours * 4; ++i) {
        const double h = i / 4.0;
        q.push_back(h <= 4.0 ? 10.0 + 47.5 * h : h <= 8.0 ? 200.0 - 47.5 * (h - 4.0) : 10.0);
    }
    return q;
}

}  // namespace

TEST(RouteKinematicWave, StartFlowsAndInflowsThatNoFlowCanBeAreRefused) {
    struct Case {
        const char* name;
        bool oninflow;
        int index;  // 1-based
        double value;
        int code;
        const char* message;
    } cases[] = {
        {"NaN start flow", false, 2, kNaN, packed(36, 20, 4), "Initial flow at node is negative or not finite: NaN"},
        {"negative start flow", false, 1, -2.0, packed(36, 20, 4),
         "Initial flow at node is negative or not finite: -2."},
        {"infinite start flow", false, 3, HUGE_VAL, packed(36, 20, 4),
         "Initial flow at node is negative or not finite: Infinity"},
        {"undefined start flow", false, 3, U, packed(36, 20, 4),
         "Initial flow at node is negative or not finite: -1.0000E+38"},
        {"negative inflow", true, 5, -0.5, packed(36, 21, 4), "Upstream inflow is negative: -0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reach r;
        (c.oninflow ? r.inflow : r.initial)[static_cast<std::size_t>(c.index - 1)] = c.value;
        const Routed o = route(r);
        EXPECT_EQ(o.code, c.code);
        EXPECT_TRUE(o.msg.holds(c.message)) << o.msg.trimmed();
        // Nothing of the run is known.
        for (double v : o.outflow) EXPECT_EQ(v, U);
        for (double v : o.finalflow) EXPECT_EQ(v, U);
        for (double v : {o.dtn, o.dx, o.peak, o.timetopeak, o.celerity, o.initialvolume, o.finalvolume,
                         o.inflowvolume, o.outflowvolume})
            EXPECT_EQ(v, U);
    }
}

// An inflow whose volume is too small to show how fast it travels (no lateral inflow, at most
// 0.01 m3 over the run) is no flow, as one below 1e-5 m3 is.
TEST(RouteKinematicWave, FlowTooSmallToRouteIsNoFlow) {
    for (double q : {1.0e-9, 1.0e-7}) {
        SCOPED_TRACE(q);
        Reach r;
        r.inflow.assign(r.inflow.size(), q);
        r.initial.assign(3, q);
        ASSERT_GT(q * 72 * 600.0, 1.0e-5);
        const Routed o = route(r);
        EXPECT_EQ(o.code, packed(36, 1, 2));
        EXPECT_TRUE(o.msg.holds("No flow to route in channel; outflow is zero.")) << o.msg.trimmed();
        for (double v : o.outflow) EXPECT_EQ(v, 0.0);
        for (double v : o.finalflow) EXPECT_EQ(v, 0.0);
        for (double v : {o.peak, o.timetopeak, o.outflowvolume, o.finalvolume, o.initialvolume}) EXPECT_EQ(v, 0.0);
    }
}

// A triangular flood through a 20 m rectangle at slope 0.001. Over a short reach no shock forms
// (the peak's characteristic catches the base flow's only after some 25 km), so the peak
// arrives whole after L / c(200 m3/s), and the volumes balance. Further down a shock forms:
// the scheme keeps the whole peak and makes water, and says by how much from its own volumes.
TEST(RouteKinematicWave, ShockThatMakesWaterIsReported) {
    // Wide-rectangle Manning, Q = sqrt(S) / (n b^(2/3)) A^(5/3): celerity 5/3 Q / A.
    const double alpha = std::sqrt(0.001) / (0.035 * std::pow(20.0, 2.0 / 3.0));
    const double c200 = 5.0 / 3.0 * 200.0 / std::pow(200.0 / alpha, 0.6);
    struct Case {
        double length;
        bool warned;
    } cases[] = {{5000.0, false}, {100000.0, true}, {200000.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Reach r;
        r.interval = 15;
        r.length = c.length;
        r.n = 0.035;
        r.shape = "RECT";
        r.width = 20.0;
        r.sideslope = 0.0;
        r.inflow = triangle(72);
        r.lateral.assign(r.inflow.size(), 0.0);
        r.initial.assign(5, 10.0);
        const Routed o = route(r);
        const double err =
            100.0 * (1.0 - (o.outflowvolume + o.finalvolume - o.initialvolume) / o.inflowvolume);
        EXPECT_NEAR(o.inflowvolume, trapezoids(r.inflow, 900.0), 1e-9 * o.inflowvolume);
        if (c.warned) {
            EXPECT_EQ(o.code, packed(36, 6, 2));
            EXPECT_LT(err, -1.0);
            // The percentage to one decimal, as the message builders write numbers.
            char p[16];
            const int np = formatmessagedouble(std::round(10.0 * err) / 10.0, p);
            EXPECT_TRUE(o.msg.holds("Kinematic-wave routing continuity error is " + std::string(p, np) +
                                    " percent of the inflow volume."))
                << o.msg.trimmed();
        } else {
            EXPECT_EQ(o.code, 0) << o.msg.trimmed();
            EXPECT_LE(std::fabs(err), 1.0);
            EXPECT_NEAR(o.peak, 200.0, 3.0);
            EXPECT_NEAR(o.timetopeak, 240.0 + c.length / c200 / 60.0, 15.0);
        }
        // The results stand.
        for (double v : o.outflow) EXPECT_TRUE(v >= 0.0 && v <= o.peak * (1.0 + 1e-9));
        EXPECT_GT(o.peak, 150.0);
    }
}

// A grid that would take hours is refused before anything is routed.
TEST(RouteKinematicWave, GridTooLargeIsRefused) {
    struct Case {
        const char* name;
        int increments, nodes;
        bool usenodes;
        const char* message;
    } cases[] = {
        {"a million increments", 1000000, 3, false, "Kinematic-wave grid is too large: 1000001 nodes by "},
        {"100,000 given nodes", 1, 100000, true, "Kinematic-wave grid is too large: 100000 nodes by "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reach r;
        r.minincrements = c.increments;
        r.usenodes = c.usenodes;
        r.initial.assign(static_cast<std::size_t>(c.nodes), r.inflow[0]);
        const Routed o = route(r);
        EXPECT_EQ(o.code, packed(36, 22, 4));
        const std::string m = o.msg.trimmed();
        EXPECT_EQ(m.rfind(c.message, 0), 0u) << m;
        EXPECT_EQ(m.substr(m.size() - 12), " time steps.") << m;
        // As after the routine's other errors, what was not computed keeps the caller's value.
        for (double v : o.outflow) EXPECT_EQ(v, kUnset);
        for (double v : {o.dtn, o.dx, o.peak, o.finalvolume, o.outflowvolume}) EXPECT_EQ(v, kUnset);
    }
}
