// Recession baseflow: the exponential decay of the baseflow, the recession of the total flow
// once it falls below the recession flow, the ratio-to-peak start, undefined runoff and the
// refused recession ratios.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "Baseflow.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

struct Flows {
    std::vector<double> base, total;
    double finalbase = 4242.0;
    double peak = 0.0;
};

Flows baseflow(int interval, double ratio, double initial, double peakratio, double threshold,
               const std::vector<double>& direct, double peak = 0.0) {
    Flows f;
    f.base.assign(direct.size(), 4242.0);
    f.total.assign(direct.size(), 4242.0);
    f.peak = peak;
    baseflowqev1(interval, ratio, initial, f.finalbase, peakratio, f.peak, threshold, static_cast<int>(direct.size()),
                 in(direct), out(f.base), out(f.total));
    return f;
}

TEST(BaseflowQev1, IntervalFactorFromASinglePrecisionExponent) {
    // 1.05 per day over an hour: the exponent -(60 / 1440) is formed in single precision,
    // -0.0416666679084301 (float division evaluated once with /usr/bin/python3).
    const Flows f = baseflow(60, 1.05, 1.0, 0.0, 0.0, {5.0, 5.0});
    const double k = f.base[1];
    EXPECT_EQ(k, std::pow(1.05, -0.0416666679084301));
    EXPECT_NE(k, std::pow(1.05, -1.0 / 24.0));
    EXPECT_NEAR(k, 0.997969141, 5e-10);
}

TEST(BaseflowQev1, AboveTheThresholdTheBaseflowDecaysExponentially) {
    const std::vector<double> direct{20, 45, 80, 60, 40, 30, 25, 22, 21, 20};
    const Flows f = baseflow(180, 1.3, 12.0, 0.0, 5.0, direct);
    for (std::size_t i = 0; i < direct.size(); ++i) {
        const double hours = 3.0 * static_cast<double>(i);
        EXPECT_NEAR(f.base[i], 12.0 * std::pow(1.3, -hours / 24.0), 1e-8) << i + 1;
        EXPECT_DOUBLE_EQ(f.total[i], f.base[i] + direct[i]) << i + 1;
    }
    EXPECT_EQ(f.finalbase, f.base.back());

    // A recession ratio of 1: no decay.
    const Flows flat = baseflow(60, 1.0, 7.0, 0.0, 0.0, {1.0, 2.0, 3.0});
    EXPECT_EQ(flat.base, (std::vector<double>{7.0, 7.0, 7.0}));
    EXPECT_EQ(flat.total, (std::vector<double>{8.0, 9.0, 10.0}));
}

TEST(BaseflowQev1, BelowTheThresholdTheTotalRecedes) {
    // Daily steps and a ratio of 2: k = 0.5. The total crosses the threshold of 10 two ninths
    // of the way through day 3 and recedes from there: 10 x 0.5^(7/9), then halves each day.
    const Flows f = baseflow(1440, 2.0, 4.0, 0.0, 10.0, {20.0, 10.0, 2.0, 0.0, 0.0});
    const double crossing = 10.0 * std::pow(0.5, 7.0 / 9.0);
    const double total[] = {24.0, 12.0, crossing, crossing / 2, crossing / 4};
    const double base[] = {4.0, 2.0, crossing - 2.0, crossing / 2, crossing / 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(f.total[static_cast<std::size_t>(i)], total[i], 1e-12) << i + 1;
        EXPECT_NEAR(f.base[static_cast<std::size_t>(i)], base[i], 1e-12) << i + 1;
    }
    EXPECT_NEAR(f.finalbase, crossing / 4, 1e-12);
}

TEST(BaseflowQev1, RatioToPeakStartsANewEventAfterADryPoint) {
    // Recession flow half the peak. The fall below 16 (half of 32) holds the total at 16; the
    // dry point 5 resets the peak, so the rise at point 6 is an event of its own.
    const Flows f = baseflow(60, 1.0, 2.0, 0.5, 0.0, {10.0, 30.0, 20.0, 5.0, 0.0, 20.0}, 0.0);
    EXPECT_EQ(f.total, (std::vector<double>{12.0, 32.0, 22.0, 16.0, 11.0, 31.0}));
    EXPECT_EQ(f.base, (std::vector<double>{2.0, 2.0, 2.0, 11.0, 11.0, 11.0}));
    EXPECT_EQ(f.peak, 31.0);
    EXPECT_EQ(f.finalbase, 11.0);

    // The peak of an earlier block carries into this one: half of 40 is above the 7 of point 2,
    // so the total recedes from point 1's 12 (no decay at a ratio of 1).
    const Flows carried = baseflow(60, 1.0, 2.0, 0.5, 0.0, {10.0, 5.0}, 40.0);
    EXPECT_EQ(carried.peak, 40.0);
    EXPECT_EQ(carried.total[1], 12.0);
    EXPECT_EQ(carried.base[1], 7.0);
}

TEST(BaseflowQev1, UndefinedRunoffEndsTheBlocksTotals) {
    const Flows f = baseflow(60, 1.05, 10.0, 0.0, 0.0, {5.0, 5.0, U, 5.0, 5.0});
    EXPECT_EQ(f.total[2], U);
    EXPECT_EQ(f.total[3], U);
    EXPECT_EQ(f.total[4], U);
    EXPECT_EQ(f.base[2], U);
    EXPECT_EQ(f.base[4], U);
    const double k = std::pow(1.05, -0.0416666679084301);
    EXPECT_DOUBLE_EQ(f.finalbase, 10.0 * k * k * k * k);

    const Flows first = baseflow(60, 1.05, 10.0, 0.0, 0.0, {U, 5.0});
    EXPECT_EQ(first.base, (std::vector<double>{U, U}));
    EXPECT_EQ(first.total, (std::vector<double>{U, U}));
}

TEST(BaseflowQev1, ShortBlocks) {
    const Flows one = baseflow(60, 1.05, 10.0, 0.0, 0.0, {3.0});
    EXPECT_EQ(one.base, (std::vector<double>{10.0}));
    EXPECT_EQ(one.total, (std::vector<double>{13.0}));
    EXPECT_EQ(one.finalbase, 10.0);
    EXPECT_EQ(baseflow(60, 1.05, 10.0, 0.0, 0.0, {}).finalbase, 10.0);
}

TEST(BaseflowQev1, RatioThatGivesNoDecayFactorLeavesEverythingUndefined) {
    for (const double ratio : {0.0, -1.05, kNaN}) {
        SCOPED_TRACE(ratio);
        const Flows f = baseflow(60, ratio, 10.0, 0.5, 0.0, {5.0, 6.0, 7.0}, 3.0);
        EXPECT_EQ(f.base, (std::vector<double>{U, U, U}));
        EXPECT_EQ(f.total, (std::vector<double>{U, U, U}));
        EXPECT_EQ(f.finalbase, U);
        EXPECT_EQ(f.peak, 3.0);
    }
}

}  // namespace
