// Loss methods: initial and constant loss, SCS curve number against its closed form, and the
// blend with the directly connected impervious share.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "Loss.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

constexpr double kJavaMissingValue = -3.4028234663852886E38;
constexpr int kBadRatio = packed(4, 15, 4);  // 2172
constexpr int kBadCurveNumber = packed(7, 11, 4);

struct Result {
    std::vector<double> excess;
    double carried = 4242.0;  // end initial loss, or final cumulative precipitation
    int code = -12345;
    MessageBuffer msg;
};

Result initialconstant(int interval, double startloss, double rate, double ratio, const std::vector<double>& precip) {
    Result r;
    r.excess.assign(precip.size(), 4242.0);
    lossinitialconstant(interval, startloss, r.carried, rate, ratio, static_cast<int>(precip.size()), in(precip),
                        out(r.excess), r.code, r.msg.text());
    return r;
}

Result scs(double cn, double ia, double startp, double ratio, const std::vector<double>& precip) {
    Result r;
    r.excess.assign(precip.size(), 4242.0);
    lossscscurvenumber(cn, ia, startp, r.carried, ratio, static_cast<int>(precip.size()), in(precip), out(r.excess),
                       r.code, r.msg.text());
    return r;
}

// ---------------------------------------------------------------------------------------------
// Initial and constant loss

TEST(LossInitialConstant, WorkedExample) {
    // 5 mm initial loss, 2 mm/h, hourly 3, 4, 1 mm: the second hour meets the last 2 mm of
    // initial loss with half its rain, so the constant loss acts over half the hour.
    const Result r = initialconstant(60, 5.0, 2.0, 0.0, {3.0, 4.0, 1.0});
    EXPECT_EQ(r.excess, (std::vector<double>{0.0, 1.0, 0.0}));
    EXPECT_EQ(r.carried, 0.0);
    EXPECT_EQ(r.code, 0);
}

TEST(LossInitialConstant, Cases) {
    struct Case {
        const char* what;
        int interval;
        double startloss, rate;
        std::vector<double> precip, excess;
        double endloss;
    };
    const Case cases[] = {
        {"rain equal to the remaining loss is absorbed", 60, 3.0, 1.0, {3.0, 2.0}, {0.0, 1.0}, 0.0},
        {"loss never met", 60, 10.0, 1.0, {3.0, 4.0}, {0.0, 0.0}, 3.0},
        {"constant loss over the rest of a half hour", 30, 1.0, 6.0, {4.0}, {3.0 - 6.0 * (3.0 / 4.0) * 0.5}, 0.0},
        {"excess of the exhausting interval clipped", 60, 1.0, 20.0, {2.0}, {0.0}, 0.0},
        {"no initial loss left", 15, 0.0, 4.0, {2.0, 0.5, 3.0}, {1.0, 0.0, 2.0}, 0.0},
        {"negative remaining loss counts as met", 60, -1.0, 1.0, {2.0}, {1.0}, -1.0},
        {"dry intervals", 60, 2.0, 1.0, {0.0, 0.0}, {0.0, 0.0}, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = initialconstant(c.interval, c.startloss, c.rate, 0.0, c.precip);
        ASSERT_EQ(r.excess.size(), c.excess.size());
        for (std::size_t i = 0; i < c.excess.size(); ++i) EXPECT_DOUBLE_EQ(r.excess[i], c.excess[i]) << i + 1;
        EXPECT_DOUBLE_EQ(r.carried, c.endloss);
        EXPECT_EQ(r.code, 0);
    }
}

TEST(LossInitialConstant, IntervalInHoursFromSinglePrecision) {
    // A 7-minute interval: the loss over it is rate x float(7) / 60.
    const Result a = initialconstant(7, 0.0, 6.0, 0.0, {2.0});
    EXPECT_DOUBLE_EQ(a.excess[0], 2.0 - 6.0 * (static_cast<double>(7.0f) / 60.0));

    // Beyond 2^24 minutes single precision drops the last minute: 16777217 becomes 16777216,
    // and at 60 mm/h the loss is 16777216 mm, not 16777217.
    const Result b = initialconstant(16777217, 0.0, 60.0, 0.0, {16777218.0});
    EXPECT_DOUBLE_EQ(b.excess[0], 16777218.0 - 60.0 * (16777216.0 / 60.0));
    EXPECT_NEAR(b.excess[0], 2.0, 1e-6);
}

TEST(LossInitialConstant, UndefinedPrecipitationPassesThrough) {
    const Result r = initialconstant(60, 5.0, 2.0, 0.25, {3.0, U, 4.0, kJavaMissingValue, 1.0});
    // Pervious excess 0, -, 1, -, 0; a quarter of the rain falls on impervious area.
    EXPECT_DOUBLE_EQ(r.excess[0], 0.25 * 3.0);
    EXPECT_EQ(r.excess[1], U);
    EXPECT_DOUBLE_EQ(r.excess[2], 0.25 * 4.0 + 0.75 * 1.0);
    EXPECT_EQ(r.excess[3], kJavaMissingValue);
    EXPECT_DOUBLE_EQ(r.excess[4], 0.25 * 1.0);
    EXPECT_EQ(r.carried, 0.0);
    EXPECT_EQ(r.code, 0);

    // The remaining initial loss is left as it was by an undefined interval.
    const Result s = initialconstant(60, 5.0, 2.0, 0.0, {2.0, U});
    EXPECT_EQ(s.carried, 3.0);
    EXPECT_EQ(s.excess, (std::vector<double>{0.0, U}));
}

TEST(LossInitialConstant, NaNRainSatisfiesNoLoss) {
    // A NaN compares with nothing: it takes no share of the initial loss (the next rain meets
    // what is left), and its excess is not known. A NaN remaining loss leaves every excess
    // unknown rather than passing the rain through.
    struct Case {
        const char* what;
        double startloss;
        std::vector<double> precip;
        std::vector<bool> nan;        // excess expected NaN
        std::vector<double> excess;   // elsewhere
        double endloss;               // NaN when the loss itself is
    };
    const Case cases[] = {
        {"before the loss is met", 5.0, {2.0, kNaN, 4.0}, {false, true, false}, {0.0, 0, 1.0 - 2.0 * (1.0 / 4.0)}, 0.0},
        {"loss never met", 10.0, {kNaN, 3.0}, {true, false}, {0, 0.0}, 7.0},
        {"after the loss is met", 0.0, {kNaN, 3.0}, {true, false}, {0, 1.0}, 0.0},
        {"remaining loss NaN", kNaN, {2.0, 6.0}, {true, true}, {0, 0}, kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = initialconstant(60, c.startloss, 2.0, 0.0, c.precip);
        for (std::size_t i = 0; i < c.precip.size(); ++i) {
            if (c.nan[i])
                EXPECT_TRUE(std::isnan(r.excess[i])) << i + 1 << ": " << r.excess[i];
            else
                EXPECT_DOUBLE_EQ(r.excess[i], c.excess[i]) << i + 1;
        }
        if (std::isnan(c.endloss))
            EXPECT_TRUE(std::isnan(r.carried)) << r.carried;
        else
            EXPECT_EQ(r.carried, c.endloss);
        EXPECT_EQ(r.code, 0);
    }
}

TEST(LossInitialConstant, RecipeBitForBit) {
    // Expected values: the method's recipe (dt = float(interval) widened, / 60.0; in the
    // interval that meets the loss, t = r - L and excess = t - rate * (t / r) * dt) evaluated
    // independently in IEEE double precision with /usr/bin/python3, printed to 17 significant
    // digits. Writing rate * t * dt / r instead changes the second value in its last bit.
    const Result r = initialconstant(50, 6.3, 2.9, 0.0, {1.7, 7.1, 5.3});
    EXPECT_EQ(r.excess, (std::vector<double>{0.0, 1.6490610328638498, 2.8833333333333333}));
    EXPECT_EQ(r.carried, 0.0);
    EXPECT_EQ(r.code, 0);
}

TEST(LossInitialConstant, NoPrecipitation) {
    const std::vector<double> none;
    const Result r = initialconstant(60, 5.0, 2.0, 0.3, none);
    EXPECT_EQ(r.carried, 5.0);
    EXPECT_EQ(r.code, 0);

    const Result e = initialconstant(60, 5.0, 2.0, 1.5, none);
    EXPECT_EQ(e.carried, 5.0);
    EXPECT_EQ(e.code, kBadRatio);
    EXPECT_TRUE(e.msg.holds("Invalid value for impervious area ratio: 1.5")) << e.msg.trimmed();
}

TEST(LossInitialConstant, InvalidRatioStillCarriesTheInitialLoss) {
    const Result r = initialconstant(60, 5.0, 2.0, -0.1, {3.0, 4.0, 1.0});
    EXPECT_EQ(r.excess, (std::vector<double>{U, U, U}));
    EXPECT_EQ(r.carried, 0.0);
    EXPECT_EQ(r.code, kBadRatio);
    EXPECT_TRUE(r.msg.holds("Invalid value for impervious area ratio: -0.1")) << r.msg.trimmed();
}

// ---------------------------------------------------------------------------------------------
// Impervious share

TEST(ImperviousAreaExcess, Ratios) {
    struct Case {
        double ratio;
        std::vector<double> excess;  // from pervious excess 1, 77, 3 and rain 2, undefined, 6
        int code;
        const char* message;
    };
    const Case cases[] = {
        {0.0, {1.0, 77.0, 3.0}, 0, ""},
        {1.0, {2.0, 77.0, 6.0}, 0, ""},
        {0.5, {1.5, 77.0, 4.5}, 0, ""},
        {0.25, {1.25, 77.0, 3.75}, 0, ""},
        {1.5, {U, U, U}, kBadRatio, "Invalid value for impervious area ratio: 1.5"},
        {-0.1, {U, U, U}, kBadRatio, "Invalid value for impervious area ratio: -0.1"},
        {std::nextafter(1.0, 2.0), {U, U, U}, kBadRatio, "Invalid value for impervious area ratio: 1."},
        {kNaN, {U, U, U}, kBadRatio, "Invalid value for impervious area ratio: NaN"},
    };
    const std::vector<double> precip{2.0, U, 6.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio);
        std::vector<double> excess{1.0, 77.0, 3.0};
        int code = -12345;
        MessageBuffer msg;
        imperviousareaexcess(c.ratio, 3, in(precip), out(excess), code, msg.text());
        EXPECT_EQ(excess, c.excess);
        EXPECT_EQ(code, c.code);
        if (c.code != 0) {
            EXPECT_TRUE(msg.holds(c.message)) << msg.trimmed();
        }
    }
}

TEST(ImperviousAreaExcess, NaNRainGivesAnUnknownExcess) {
    // Not undefined, so the blend runs and the NaN carries into that interval's excess only.
    std::vector<double> excess{1.0, 1.0, 1.0};
    const std::vector<double> precip{2.0, kNaN, 6.0};
    int code = -12345;
    MessageBuffer msg;
    imperviousareaexcess(0.5, 3, in(precip), out(excess), code, msg.text());
    EXPECT_EQ(excess[0], 1.5);
    EXPECT_TRUE(std::isnan(excess[1])) << excess[1];
    EXPECT_EQ(excess[2], 3.5);
    EXPECT_EQ(code, 0);
}

TEST(ImperviousAreaExcess, RecipeBitForBit) {
    // Expected values: ratio * precip + (1.0 - ratio) * excess evaluated independently in IEEE
    // double precision with /usr/bin/python3, printed to 17 significant digits. The equal form
    // excess + ratio * (precip - excess) differs in the first value's last bit.
    std::vector<double> excess{0.1, 2.9, 13.3};
    const std::vector<double> precip{4.7, 11.3, 23.9};
    int code = -12345;
    MessageBuffer msg;
    imperviousareaexcess(0.37, 3, in(precip), out(excess), code, msg.text());
    EXPECT_EQ(excess, (std::vector<double>{1.802, 6.008, 17.222000000000001}));
    EXPECT_EQ(code, 0);
}

// ---------------------------------------------------------------------------------------------
// SCS curve number

// Potential retention and cumulative runoff written from the curve-number relation.
double retention(double cn) { return 25400.0 / cn - 254.0; }
double runoff(double p, double ia, double s) { return p > ia ? (p - ia) * (p - ia) / (p - ia + s) : 0.0; }

TEST(LossScsCurveNumber, PublishedRunoffDepth) {
    // CN 80, 5.0 in of rain, Ia = 0.2 S: runoff 2.89 in as tabulated for the method.
    const double s = retention(80.0);
    const Result r = scs(80.0, 0.2 * s, 0.0, 0.0, {127.0});
    EXPECT_EQ(r.code, 0);
    EXPECT_NEAR(r.excess[0] / 25.4, 2.89, 0.005);
}

TEST(LossScsCurveNumber, StormMatchesTheClosedForm) {
    const std::vector<double> storm{2.0, 5.0, 12.0, 20.0, 8.0, 3.0, 1.0, 0.0, 4.0};
    const double total = std::accumulate(storm.begin(), storm.end(), 0.0);
    for (const double cn : {40.0, 55.0, 75.0, 90.0, 98.5, 100.0}) {
        for (const double startp : {0.0, 30.0}) {
            SCOPED_TRACE(testing::Message() << "CN " << cn << ", earlier rain " << startp);
            const double s = retention(cn);
            const double ia = 0.2 * s;
            const Result r = scs(cn, ia, startp, 0.0, storm);
            ASSERT_EQ(r.code, 0);
            double p = startp, sum = 0.0;
            for (std::size_t i = 0; i < storm.size(); ++i) {
                const double before = runoff(p, ia, s);
                p += storm[i];
                EXPECT_NEAR(r.excess[i], runoff(p, ia, s) - before, 1e-9) << i + 1;
                EXPECT_GE(r.excess[i], 0.0) << i + 1;
                sum += r.excess[i];
            }
            EXPECT_NEAR(sum, runoff(startp + total, ia, s) - runoff(startp, ia, s), 1e-9);
            EXPECT_DOUBLE_EQ(r.carried, startp + total);
        }
    }
}

TEST(LossScsCurveNumber, BlocksCarryTheCumulativeRain) {
    // The same storm in two blocks gives the same cumulative runoff at its end.
    const std::vector<double> first{2.0, 5.0, 12.0}, second{20.0, 8.0, 3.0, 1.0};
    const double cn = 72.0, s = retention(cn), ia = 0.2 * s;
    const Result a = scs(cn, ia, 0.0, 0.0, first);
    const Result b = scs(cn, ia, a.carried, 0.0, second);
    EXPECT_DOUBLE_EQ(a.carried, 19.0);
    EXPECT_DOUBLE_EQ(b.carried, 51.0);
    double sum = 0.0;
    for (const double q : a.excess) sum += q;
    for (const double q : b.excess) sum += q;
    EXPECT_NEAR(sum, runoff(51.0, ia, s), 1e-9);
}

TEST(LossScsCurveNumber, CurveNumberOneHundredPassesRainOnceIaIsMet) {
    // S = 0: every millimetre beyond the initial abstraction runs off.
    const Result r = scs(100.0, 2.0, 0.0, 0.0, {1.0, 3.0, 4.0});
    EXPECT_EQ(r.excess, (std::vector<double>{0.0, 2.0, 4.0}));
    EXPECT_EQ(r.carried, 8.0);
    EXPECT_EQ(r.code, 0);
}

TEST(LossScsCurveNumber, RainBelowTheInitialAbstraction) {
    const Result r = scs(75.0, 20.0, 2.0, 0.0, {5.0, 5.0, 5.0});
    EXPECT_EQ(r.excess, (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(r.carried, 17.0);
    EXPECT_EQ(r.code, 0);
}

TEST(LossScsCurveNumber, UndefinedPrecipitationPassesThrough) {
    const double cn = 80.0, s = retention(cn);
    const Result r = scs(cn, 0.0, 0.0, 0.5, {5.0, U, 10.0});
    EXPECT_NEAR(r.excess[0], 0.5 * 5.0 + 0.5 * runoff(5.0, 0.0, s), 1e-9);
    EXPECT_EQ(r.excess[1], U);
    EXPECT_NEAR(r.excess[2], 0.5 * 10.0 + 0.5 * (runoff(15.0, 0.0, s) - runoff(5.0, 0.0, s)), 1e-9);
    EXPECT_EQ(r.carried, 15.0);
    EXPECT_EQ(r.code, 0);
}

TEST(LossScsCurveNumber, NaNRainAddsNothingToTheCumulativeRain) {
    // The cumulative depth carried to the next block keeps only the rain that is known, the
    // later excesses are those of the storm without it, and the NaN interval's excess is NaN.
    const double cn = 80.0, s = retention(cn);
    const Result r = scs(cn, 0.0, 0.0, 0.0, {5.0, kNaN, 10.0});
    const Result w = scs(cn, 0.0, 0.0, 0.0, {5.0, 10.0});
    EXPECT_EQ(r.excess[0], w.excess[0]);
    EXPECT_TRUE(std::isnan(r.excess[1])) << r.excess[1];
    EXPECT_EQ(r.excess[2], w.excess[1]);
    EXPECT_NEAR(r.excess[2], runoff(15.0, 0.0, s) - runoff(5.0, 0.0, s), 1e-9);
    EXPECT_EQ(r.carried, 15.0);
    EXPECT_EQ(r.code, 0);
}

TEST(LossScsCurveNumber, RecipeBitForBit) {
    // Expected values: S = (25400 - 254 CN) / CN and the cumulative runoff
    // (P - Ia)^2 / ((P - Ia) + S), differenced interval by interval, evaluated independently in
    // IEEE double precision with /usr/bin/python3 and printed to 17 significant digits. The
    // equal S = 25400 / CN - 254 differs from this S in its last bit and changes all three
    // non-zero excesses.
    const Result r = scs(61.6, 9.4, 3.1, 0.0, {4.7, 11.3, 23.9, 8.2});
    EXPECT_EQ(r.excess, (std::vector<double>{0.0, 0.55993399748046602, 5.3219757134646457, 2.8482811966120254}));
    EXPECT_EQ(r.carried, 51.200000000000003);
    EXPECT_EQ(r.code, 0);
}

TEST(LossScsCurveNumber, NoPrecipitation) {
    const std::vector<double> none;
    const Result r = scs(80.0, 10.0, 12.5, 0.0, none);
    EXPECT_EQ(r.carried, 12.5);
    EXPECT_EQ(r.code, 0);
}

TEST(LossScsCurveNumber, InvalidCurveNumber) {
    struct Case {
        double cn;
        const char* message;
    };
    const Case cases[] = {
        {0.0, "Invalid curve number: 0.0"},
        {100.5, "Invalid curve number: 100.5"},
        {-5.0, "Invalid curve number: -5."},
        {std::nextafter(100.0, 200.0), "Invalid curve number: 100."},
        {kNaN, "Invalid curve number: NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // An invalid ratio as well: the impervious step is not reached, the curve number is reported.
        const Result r = scs(c.cn, 5.0, 12.5, 7.0, {3.0, U, 4.0});
        EXPECT_EQ(r.excess, (std::vector<double>{U, U, U}));
        EXPECT_EQ(r.carried, 12.5);
        EXPECT_EQ(r.code, kBadCurveNumber);
        EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
    }
}

TEST(LossScsCurveNumber, InvalidRatioKeepsTheAccumulatedRain) {
    const Result r = scs(80.0, 5.0, 1.0, kNaN, {3.0, 4.0});
    EXPECT_EQ(r.excess, (std::vector<double>{U, U}));
    EXPECT_EQ(r.carried, 8.0);
    EXPECT_EQ(r.code, kBadRatio);
    EXPECT_TRUE(r.msg.holds("Invalid value for impervious area ratio: NaN")) << r.msg.trimmed();
}

}  // namespace
