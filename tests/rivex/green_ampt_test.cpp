// Green-Ampt loss: the dimensionless infiltration against the implicit Green-Ampt relation,
// the worked storm, mass balance, ponding from the start of an interval, the hand-over to the
// initial-constant method, and the refused parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <vector>

#include "Loss.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

struct Result {
    std::vector<double> excess;
    double finalloss = 4242.0;
    double finalinfiltration = 4242.0;
    int code = -12345;
    MessageBuffer msg;
};

struct Soil {
    double deficit = 0.3;
    double suction = 100.0;       // mm
    double conductivity = 10.0;   // mm/h
};

Result greenampt(int interval, double startloss, Soil soil, double startinfiltration, double ratio,
                 const std::vector<double>& precip) {
    Result r;
    r.excess.assign(precip.size(), 4242.0);
    lossgreenampt(interval, startloss, r.finalloss, soil.deficit, soil.suction, soil.conductivity, startinfiltration,
                  r.finalinfiltration, ratio, static_cast<int>(precip.size()), in(precip), out(r.excess), r.code,
                  r.msg.text());
    return r;
}

double infiltration(double t) {
    double f = -1.0;
    greenamptinfiltration(t, f);
    return f;
}

TEST(GreenAmptInfiltration, SatisfiesTheImplicitRelation) {
    EXPECT_EQ(infiltration(0.0), 0.0);
    EXPECT_NEAR(infiltration(1.0), 2.146139, 5e-7);
    // The explicit form stands in for F - ln(1 + F) = t; substituting back checks it.
    for (const double t : {0.001, 0.01, 0.1, 0.5, 1.0, 2.0, 5.0, 20.0, 100.0, 1000.0}) {
        SCOPED_TRACE(t);
        const double f = infiltration(t);
        EXPECT_NEAR(f - std::log1p(f), t, 4e-5 * (1.0 + t));
    }
    // Early on the ponded soil takes sqrt(2 t) (sorptivity limit), late on t (conductivity).
    EXPECT_NEAR(infiltration(1e-6) / std::sqrt(2e-6), 1.0, 1e-3);
    EXPECT_NEAR(infiltration(1e4) - 1e4, std::log(1e4), 0.01);
}

TEST(GreenAmptPondTime, PondsOnlyAboveTheConductivity) {
    // r <= 1: the step passes, nothing ponds.
    double tbegin = 2.0, dfi = -1.0, tpond = -1.0;
    int ipond = 0;
    greenamptpondtime(1.0, 0.5, 0.25, tbegin, ipond, dfi, tpond);
    EXPECT_EQ(tbegin, 2.25);
    EXPECT_EQ(ipond, 0);
    EXPECT_EQ(dfi, -1.0);

    // r = 3: capacity falls to the rain rate when F = 1 / (r - 1) = 0.5; from s = 0.2 that is
    // 0.3 more, reached after 0.1 at rate 3.
    tbegin = 1.0;
    greenamptpondtime(3.0, 0.2, 0.5, tbegin, ipond, dfi, tpond);
    EXPECT_EQ(ipond, 1);
    EXPECT_NEAR(dfi, 0.3, 1e-15);
    EXPECT_NEAR(tpond, 1.1, 1e-15);
    EXPECT_EQ(tbegin, 1.0);

    // Already beyond 1 / (r - 1): ponds at once.
    ipond = 0;
    greenamptpondtime(3.0, 0.8, 0.5, tbegin, ipond, dfi, tpond);
    EXPECT_EQ(ipond, 1);
    EXPECT_EQ(dfi, 0.0);
    EXPECT_EQ(tpond, 1.0);

    // Not within this step: the step passes.
    ipond = 0;
    greenamptpondtime(3.0, 0.2, 0.05, tbegin, ipond, dfi, tpond);
    EXPECT_EQ(ipond, 0);
    EXPECT_NEAR(tbegin, 1.05, 1e-15);
}

TEST(GreenAmptTimeCorrection, IsTheShiftToTheCurveTime) {
    double tcor = 0.0;
    greenampttimecorrection(tcor, 2.0, 0.5);
    EXPECT_NEAR(tcor, 2.0 - std::log(3.0) - 0.5, 1e-15);
}

TEST(LossGreenAmpt, WorkedStorm) {
    // Ponding begins a quarter of the way into the third hour; the fourth hour is not ponded.
    const Result r = greenampt(60, 0.0, Soil{}, 0.0, 0.0, {5.0, 20.0, 20.0, 5.0});
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.excess.size(), 4u);
    EXPECT_EQ(r.excess[0], 0.0);
    EXPECT_EQ(r.excess[1], 0.0);
    EXPECT_NEAR(r.excess[2], 1.351497, 5e-7);
    EXPECT_EQ(r.excess[3], 0.0);
    EXPECT_NEAR(r.finalinfiltration, 48.648503, 5e-7);
    EXPECT_EQ(r.finalloss, 0.0);
}

TEST(LossGreenAmpt, MassBalance) {
    // Rain = excess + infiltration gained + initial loss met, whatever the ponding history.
    const std::vector<double> storm{1, 3, 8, 25, 40, 30, 12, 2, 0, 0, 6, 35, 50, 4, 1};
    struct Case {
        int interval;
        double startloss, startinfiltration;
        Soil soil;
    };
    const Case cases[] = {
        {60, 0.0, 0.0, Soil{}},
        {30, 12.0, 0.0, Soil{}},
        {15, 2.5, 40.0, Soil{0.1, 50.0, 3.0}},
        {60, 100.0, 0.0, Soil{0.45, 250.0, 1.0}},
        {5, 0.0, 5.0, Soil{0.2, 110.0, 30.0}},
    };
    const double rain = std::accumulate(storm.begin(), storm.end(), 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " min, initial loss " << c.startloss);
        const Result r = greenampt(c.interval, c.startloss, c.soil, c.startinfiltration, 0.0, storm);
        ASSERT_EQ(r.code, 0);
        const double excess = std::accumulate(r.excess.begin(), r.excess.end(), 0.0);
        for (const double e : r.excess) EXPECT_GE(e, 0.0);
        const double lossmet = c.startloss - r.finalloss;
        EXPECT_GE(r.finalloss, 0.0);
        EXPECT_NEAR(rain, excess + (r.finalinfiltration - c.startinfiltration) + lossmet, 1e-4);
    }
}

TEST(LossGreenAmpt, SlowRainNeverPonds) {
    // 30 mm suction deficit, 10 mm/h: rain at up to 10 mm/h all soaks in.
    const Result r = greenampt(60, 0.0, Soil{}, 7.0, 0.0, {10.0, 4.0, 9.99});
    EXPECT_EQ(r.excess, (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_NEAR(r.finalinfiltration, 7.0 + 23.99, 1e-12);
}

TEST(LossGreenAmpt, PondedFromTheStartFollowsTheShiftedCurve) {
    // With 100 mm already in, 1 / (r - 1) is passed at once for 30 mm/h: the interval runs on
    // the ponded curve from the time t* at which it holds S = 100 / 30.
    const double omega = 30.0, dt = 1.0 / 3.0;  // mm; dimensionless hour at 10 mm/h
    const double s = 100.0 / omega;
    const double tstar = s - std::log1p(s);
    const double expected = 30.0 - omega * (infiltration(tstar + dt) - infiltration(tstar));
    const Result r = greenampt(60, 0.0, Soil{}, 100.0, 0.0, {30.0});
    EXPECT_EQ(r.code, 0);
    EXPECT_NEAR(r.excess[0], expected, 1e-9);
    EXPECT_GT(r.excess[0], 0.0);
}

TEST(LossGreenAmpt, TinyExcessWherePondingBeginsIsDropped) {
    // Ponding begins just before the end of the hour: the few millionths of a millimetre left
    // are returned as 0.0 (and are not counted as infiltration either).
    const Result r = greenampt(60, 0.0, Soil{}, 20.0, 0.0, {17.915});
    EXPECT_EQ(r.excess[0], 0.0);
    const double unaccounted = 17.915 - (r.finalinfiltration - 20.0);
    EXPECT_GT(unaccounted, 0.0);
    EXPECT_LT(unaccounted, 1e-5);
    // A little more rain leaves more than 1e-5 mm, which is kept.
    const Result more = greenampt(60, 0.0, Soil{}, 20.0, 0.0, {17.925});
    EXPECT_GT(more.excess[0], 1e-5);
}

TEST(LossGreenAmpt, InitialLossComesFirst) {
    // 6 mm initial loss: the first 4 mm go to it, then 2 mm of the second interval.
    const Result r = greenampt(60, 6.0, Soil{}, 0.0, 0.0, {4.0, 5.0});
    EXPECT_EQ(r.excess, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(r.finalloss, 0.0);
    EXPECT_NEAR(r.finalinfiltration, 3.0, 1e-12);

    const Result unmet = greenampt(60, 10.0, Soil{}, 0.0, 0.0, {4.0, 5.0});
    EXPECT_EQ(unmet.finalloss, 1.0);
    EXPECT_EQ(unmet.finalinfiltration, 0.0);
}

TEST(LossGreenAmpt, UndefinedRainIsPassedOver) {
    // In the unponded state and in the ponded state: the undefined interval keeps its value,
    // ponding ends there, and the intervals after it are computed.
    const Result r = greenampt(60, 0.0, Soil{}, 0.0, 0.0, {5.0, 20.0, 20.0, U, 30.0, U, 1.0});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.excess[3], U);
    EXPECT_EQ(r.excess[5], U);
    EXPECT_NEAR(r.excess[2], 1.351497, 5e-7);
    EXPECT_GT(r.excess[4], 0.0);
    EXPECT_EQ(r.excess[6], 0.0);
    double excess = 0.0;
    for (const double e : r.excess)
        if (e != U) excess += e;
    EXPECT_NEAR(5.0 + 20.0 + 20.0 + 30.0 + 1.0, excess + r.finalinfiltration, 1e-4);
}

TEST(LossGreenAmpt, RainItCannotTakeChangesNothingCarried) {
    // A NaN, infinite or negative depth (above the undefined value, which keeps its own rule):
    // that interval's excess is not known (NaN, after the impervious share too), and the block
    // goes on as if the interval were not there, in the initial-loss, unponded and ponded
    // states and at the block's end alike. Ponding begins a quarter of the way into the third
    // interval and lasts through the fourth.
    const std::vector<double> storm{5.0, 20.0, 20.0, 20.0, 5.0};
    const Result without = greenampt(60, 3.0, Soil{}, 0.0, 0.2, storm);
    ASSERT_EQ(without.code, 0);
    struct Case {
        const char* what;
        std::size_t at;
    };
    for (const Case& c : {Case{"initial loss not met", 0}, Case{"unponded", 2}, Case{"ponded", 3},
                          Case{"block's last step", 5}}) {
        for (const double bad : {kNaN, double(INFINITY), -5.0, -1e-9}) {
            SCOPED_TRACE(testing::Message() << c.what << ", rain " << bad);
            std::vector<double> rain = storm;
            rain.insert(rain.begin() + static_cast<std::ptrdiff_t>(c.at), bad);
            const Result r = greenampt(60, 3.0, Soil{}, 0.0, 0.2, rain);
            EXPECT_EQ(r.code, 0);
            EXPECT_TRUE(std::isnan(r.excess[c.at]));
            std::vector<double> rest = r.excess;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(c.at));
            EXPECT_EQ(rest, without.excess);
            EXPECT_EQ(r.finalinfiltration, without.finalinfiltration);
            EXPECT_EQ(r.finalloss, without.finalloss);
        }
    }
}

TEST(LossGreenAmpt, NoDeficitIsTheInitialConstantMethod) {
    const std::vector<double> rain{3.0, 4.0, 1.0, U, 12.0};
    for (const double deficit : {0.0, -0.2}) {
        SCOPED_TRACE(deficit);
        Result r = greenampt(60, 5.0, Soil{deficit, 100.0, 2.0}, 0.0, 0.25, rain);
        std::vector<double> expected(rain.size());
        double endloss = 0.0;
        int code = -1;
        MessageBuffer msg;
        lossinitialconstant(60, 5.0, endloss, 2.0, 0.25, 5, in(rain), out(expected), code, msg.text());
        EXPECT_EQ(r.excess, expected);
        EXPECT_EQ(r.finalloss, endloss);
        EXPECT_EQ(r.code, code);
        EXPECT_EQ(r.finalinfiltration, 4242.0);  // not written
    }
}

TEST(LossGreenAmpt, RefusedParameters) {
    struct Case {
        const char* what;
        int interval;
        Soil soil;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"no suction", 60, Soil{0.3, 0.0, 10.0}, packed(5, 11, 4),
         "Suction or conductivity is zero\n or negative: 0.0, 10."},
        {"negative conductivity", 60, Soil{0.3, 100.0, -1.5}, packed(5, 11, 4),
         "Suction or conductivity is zero\n or negative: 100., -1.5"},
        {"NaN suction", 60, Soil{0.3, kNaN, 10.0}, packed(5, 11, 4),
         "Suction or conductivity is zero\n or negative: NaN, 10."},
        {"NaN conductivity", 60, Soil{0.3, 100.0, kNaN}, packed(5, 11, 4),
         "Suction or conductivity is zero\n or negative: 100., NaN"},
        {"NaN deficit", 60, Soil{kNaN, 100.0, 10.0}, packed(5, 11, 4),
         "Suction or conductivity is zero\n or negative: 100., 10."},
        {"no interval", 0, Soil{}, packed(5, 12, 4), "Invalid time interval: 0 minutes"},
        {"negative interval", -15, Soil{}, packed(5, 12, 4), "Invalid time interval: -15 minutes"},
        {"infinite suction", 60, Soil{0.3, INFINITY, 10.0}, packed(5, 13, 4),
         "Moisture deficit, suction or conductivity is not finite: 0.3, Infinity, 10."},
        {"infinite conductivity", 60, Soil{0.3, 100.0, INFINITY}, packed(5, 13, 4),
         "Moisture deficit, suction or conductivity is not finite: 0.3, 100., Infinity"},
        {"infinite deficit", 60, Soil{INFINITY, 100.0, 10.0}, packed(5, 13, 4),
         "Moisture deficit, suction or conductivity is not finite: Infinity, 100., 10."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An invalid ratio too: the impervious step is not reached.
        const Result r = greenampt(c.interval, 3.0, c.soil, 9.0, 2.0, {5.0, 20.0});
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
        EXPECT_EQ(r.excess, (std::vector<double>{U, U}));
        EXPECT_EQ(r.finalloss, 3.0);
        EXPECT_EQ(r.finalinfiltration, 9.0);
    }
}

TEST(LossGreenAmpt, RefusedCarriedState) {
    // What the last block handed on cannot be unknown, infinite, or (for the cumulative
    // infiltration) below zero: an error, every excess undefined, and the carried state handed
    // on as it came.
    struct Case {
        const char* what;
        double startloss, startinfiltration;
        const char* message;
    };
    const Case cases[] = {
        {"NaN initial loss", kNaN, 9.0, "Initial loss or infiltration at the start of the block is invalid: NaN, 9."},
        {"infinite initial loss", INFINITY, 9.0,
         "Initial loss or infiltration at the start of the block is invalid: Infinity, 9."},
        {"NaN infiltration", 3.0, kNaN, "Initial loss or infiltration at the start of the block is invalid: 3., NaN"},
        {"infinite infiltration", 3.0, INFINITY,
         "Initial loss or infiltration at the start of the block is invalid: 3., Infinity"},
        {"negative infiltration", 3.0, -2.5,
         "Initial loss or infiltration at the start of the block is invalid: 3., -2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = greenampt(60, c.startloss, Soil{}, c.startinfiltration, 0.0, {5.0, 20.0});
        EXPECT_EQ(r.code, packed(5, 14, 4));
        EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
        EXPECT_EQ(r.excess, (std::vector<double>{U, U}));
        // Bit for bit, NaN included.
        EXPECT_EQ(std::memcmp(&r.finalloss, &c.startloss, sizeof(double)), 0) << r.finalloss;
        EXPECT_EQ(std::memcmp(&r.finalinfiltration, &c.startinfiltration, sizeof(double)), 0) << r.finalinfiltration;
    }
    // A negative initial loss is no loss left to meet, as before.
    EXPECT_EQ(greenampt(60, -1.0, Soil{}, 0.0, 0.0, {5.0}).code, 0);
}

TEST(LossGreenAmpt, InvalidRatioStillCarriesTheState) {
    const Result r = greenampt(60, 1.0, Soil{}, 0.0, -0.5, {5.0, 20.0});
    EXPECT_EQ(r.code, packed(4, 15, 4));
    EXPECT_EQ(r.excess, (std::vector<double>{U, U}));
    EXPECT_EQ(r.finalloss, 0.0);
    EXPECT_NEAR(r.finalinfiltration, 24.0, 1e-9);
}

TEST(LossGreenAmpt, ImperviousShareGetsAllItsRain) {
    const Result pervious = greenampt(60, 0.0, Soil{}, 0.0, 0.0, {5.0, 20.0, 20.0, 5.0});
    const Result mixed = greenampt(60, 0.0, Soil{}, 0.0, 0.2, {5.0, 20.0, 20.0, 5.0});
    const double rain[] = {5.0, 20.0, 20.0, 5.0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(mixed.excess[i], 0.2 * rain[i] + 0.8 * pervious.excess[i], 1e-12);
}

TEST(LossGreenAmpt, NoRain) {
    const std::vector<double> none;
    const Result r = greenampt(60, 2.0, Soil{}, 11.0, 0.0, none);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.finalloss, 2.0);
    EXPECT_EQ(r.finalinfiltration, 11.0);
}

}  // namespace
