// Finite-difference kinematic-wave router against the closed-form solution of a plane under
// constant excess, steady flow, and the volume balance of a routed hydrograph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KWave.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

using Vd = std::vector<double>;

struct Routed {
    Vd q, t;  // outflow series: values and increments
    int nt = -1;
    double qm = -1, tm = -1, smk = -1, suma = -1, dtmin = -1, cmax = -1;
    Vd finalflow;
    int errornumber = 0;
    MessageBuffer msg;

    // Outflow at time s, linear between the router's points.
    double at(double s) const {
        double time = 0.0;
        for (int i = 1; i < nt; ++i) {
            const double next = time + t[static_cast<std::size_t>(i)];
            if (s <= next) return q[i - 1] + (q[i] - q[i - 1]) * (s - time) / (next - time);
            time = next;
        }
        return q[static_cast<std::size_t>(nt - 1)];
    }
};

struct Element {
    double dt = 60.0;
    int ndx = 11;
    int nqdim = 20000;
    Vd elat = {0.0, 0.0}, tlat = {0.0, 60.0};
    Vd qupst = {0.0, 0.0}, tups = {0.0, 60.0};
    double tdur = 3600.0;
    double tedur = 0.0;
    bool routeupstream = false;
    double alpha = 1.0, m = 5.0 / 3.0, length = 100.0;
    Vd initial = {0.0};

    Routed route() const {
        Routed r;
        r.q.assign(static_cast<std::size_t>(nqdim), -5.0);
        r.t.assign(static_cast<std::size_t>(nqdim), -5.0);
        r.finalflow.assign(initial.size(), -5.0);
        kwavefinitediffrouter(dt, ndx, out(r.q), out(r.t), r.nt, nqdim, in(elat), in(tlat),
                              static_cast<int>(elat.size()), in(qupst), in(tups), static_cast<int>(qupst.size()),
                              r.qm, r.tm, tdur, r.smk, r.suma, tedur, routeupstream, alpha, m, length,
                              static_cast<int>(initial.size()), in(initial), out(r.finalflow), tdur, r.dtmin,
                              r.cmax, r.errornumber, r.msg.text());
        return r;
    }
};

// A series of n points dt apart with values f(time).
template <class F>
void series(Vd& values, Vd& increments, int n, double dt, F f) {
    values.resize(static_cast<std::size_t>(n));
    increments.assign(static_cast<std::size_t>(n), dt);
    increments[0] = 0.0;
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = f(i * dt);
}

// A plane 100 m long, alpha = 1 (S = 0.01, n = 0.1), under 50 mm/h of excess for two hours.
struct Plane : Element {
    double rate = 50.0 / 1000.0 / 3600.0;  // m/s
    Plane() {
        ndx = 21;
        tdur = 7200.0;
        tedur = 7200.0;
        series(elat, tlat, 121, 60.0, [&](double s) { return rate * s; });
        qupst.assign(121, 0.0);
        tups = tlat;
        m = kPlaneM;
    }
    // Closed-form kinematic wave on a plane: depth i t until the characteristic from the top
    // arrives, at t_e = (L / (alpha i^(m-1)))^(1/m); then equilibrium q = i L.
    double equilibriumtime() const { return std::pow(length / (alpha * std::pow(rate, m - 1.0)), 1.0 / m); }
    double exact(double s) const {
        return s < equilibriumtime() ? alpha * std::pow(rate * s, m) : rate * length;
    }
};

}  // namespace

TEST(KWaveRouter, PlaneUnderConstantExcessFollowsTheClosedForm) {
    const Plane p;
    const Routed r = p.route();
    ASSERT_LT(r.errornumber, 11) << r.msg.trimmed();
    const double te = p.equilibriumtime();
    ASSERT_GT(te, 1000.0);
    ASSERT_LT(te, 2000.0);
    // Rising limb q = alpha (i t)^m.
    for (double f : {0.4, 0.6, 0.8}) EXPECT_NEAR(r.at(f * te) / p.exact(f * te), 1.0, 0.005) << f;
    // Equilibrium q = i L.
    for (double f : {1.5, 2.5, 4.5}) EXPECT_NEAR(r.at(f * te) / (p.rate * p.length), 1.0, 0.001) << f;
    EXPECT_NEAR(r.qm / (p.rate * p.length), 1.0, 0.001);
    // Excess volume per unit width = outflow + what is left on the plane.
    const double excess = p.rate * p.length * p.tdur;
    EXPECT_NEAR((r.smk + r.suma) / excess, 1.0, 0.002);
    // Storage at equilibrium: depth (i x / alpha)^(1/m) integrated over the length.
    const double stored = p.length * std::pow(p.rate * p.length / p.alpha, 1.0 / p.m) / (1.0 / p.m + 1.0);
    EXPECT_NEAR(r.suma / stored, 1.0, 0.01);
}

TEST(KWaveRouter, SteadyFlowStaysSteady) {
    for (bool routed : {false, true}) {
        for (int nodes : {1, 4}) {
            SCOPED_TRACE(testing::Message() << "routed " << routed << " nodes " << nodes);
            Element e;
            e.alpha = 1.3;
            e.m = 5.0 / 3.0;
            e.length = 2000.0;
            const double q0 = 12.0;
            series(e.qupst, e.tups, 61, 60.0, [&](double) { return q0; });
            e.routeupstream = routed;
            e.initial.assign(static_cast<std::size_t>(nodes), q0);
            const Routed r = e.route();
            ASSERT_LT(r.errornumber, 11) << r.msg.trimmed();
            for (int i = 0; i < r.nt; ++i) EXPECT_NEAR(r.q[static_cast<std::size_t>(i)], q0, 1e-9 * q0);
            EXPECT_NEAR(r.smk, q0 * e.tdur, 1e-9 * q0 * e.tdur);
            EXPECT_NEAR(r.suma, std::pow(q0 / e.alpha, 1.0 / e.m) * e.length, 1e-9 * r.suma);
            for (double f : r.finalflow) EXPECT_NEAR(f, q0, 1e-9 * q0);
            EXPECT_GT(r.cmax, 0.0);
        }
    }
}

TEST(KWaveRouter, NothingToRouteTakesWholeIntervals) {
    Element e;
    e.tdur = 600.0;
    e.initial = {0.0, 0.0};
    const Routed r = e.route();
    EXPECT_EQ(r.errornumber, 0);
    EXPECT_EQ(r.nt, 11);
    for (int i = 0; i < r.nt; ++i) EXPECT_EQ(r.q[static_cast<std::size_t>(i)], 0.0);
    for (int i = 1; i < r.nt; ++i) EXPECT_EQ(r.t[static_cast<std::size_t>(i)], 60.0);
    EXPECT_EQ(r.qm, 0.0);
    EXPECT_EQ(r.tm, 0.0);
    EXPECT_EQ(r.dtmin, 60.0);
    EXPECT_EQ(r.cmax, 0.0);
    EXPECT_EQ(r.finalflow, (Vd{0.0, 0.0}));
}

TEST(KWaveRouter, RoutedHydrographKeepsItsVolume) {
    // A triangular flood through an empty channel, long enough to drain.
    Element e;
    e.alpha = 0.9;
    e.m = 1.6;
    e.length = 3000.0;
    e.ndx = 16;
    e.tdur = 6.0 * 3600.0;
    series(e.qupst, e.tups, 361, 60.0, [](double s) {
        const double h = s / 3600.0;
        return h < 1.0 ? 50.0 * h : std::max(0.0, 50.0 * (2.0 - h));
    });
    e.routeupstream = true;
    e.initial = {0.0, 0.0, 0.0};
    const Routed r = e.route();
    ASSERT_LT(r.errornumber, 11) << r.msg.trimmed();
    const double inflow = 50.0 * 3600.0;
    EXPECT_NEAR((r.smk + r.suma) / inflow, 1.0, 0.01);
    // Attenuated and delayed, not amplified.
    EXPECT_LE(r.qm, 50.0 * 1.001);
    EXPECT_GT(r.tm, 60.0);
    // The output series ends at the end of the run.
    double end = 0.0;
    for (int i = 1; i < r.nt; ++i) end += r.t[static_cast<std::size_t>(i)];
    EXPECT_NEAR(end, e.tdur, 1e-6);
}

TEST(KWaveRouter, OutputArraysTooSmall) {
    Plane p;
    p.nqdim = 3;
    const Routed r = p.route();
    EXPECT_EQ(r.errornumber, 14);
    EXPECT_TRUE(r.msg.holds("Arrays are too small for kinematic-wave routing."));
    EXPECT_EQ(r.nt, 4);
}
