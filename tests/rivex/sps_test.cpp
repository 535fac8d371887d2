// Standard Project Storm: the worked storms, the six-hour and hourly shares, totals against the
// day percentages, the first-period share at low index precipitation, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "Storm.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

struct Storm {
    std::vector<double> p;
    int n = -12345;
    int code = -12345;
    MessageBuffer msg;
    double total() const { return std::accumulate(p.begin(), p.begin() + (n > 0 ? n : 0), 0.0); }
    // Sum of values first..last (1-based, inclusive).
    double sum(int first, int last) const {
        return std::accumulate(p.begin() + first - 1, p.begin() + last, 0.0);
    }
};

Storm sps(int interval, double indexmm, double shape = 1.0, double areakm2 = 0.0, bool regional = false,
          int capacity = 6000) {
    Storm s;
    s.p.assign(static_cast<std::size_t>(std::max(capacity, 0)) + 1, 4242.0);
    standardprojectstorm(interval, indexmm, shape, areakm2, regional ? 1 : 0, capacity, s.n, out(s.p), s.code,
                         s.msg.text());
    return s;
}

// 10 inches of index precipitation.
constexpr double kTenInches = 254.0;

TEST(StandardProjectStorm, WorkedStorms) {
    const Storm hourly = sps(60, kTenInches);
    EXPECT_EQ(hourly.code, 0);
    ASSERT_EQ(hourly.n, 97);
    EXPECT_EQ(hourly.p[0], 0.0);
    EXPECT_NEAR(hourly.p[1], 0.047876, 5e-7);
    EXPECT_EQ(std::max_element(hourly.p.begin(), hourly.p.begin() + 97) - hourly.p.begin() + 1, 65);
    EXPECT_NEAR(hourly.p[64], 91.027043, 5e-7);
    EXPECT_NEAR(hourly.total(), 366.3993, 5e-5);
    EXPECT_EQ(hourly.p[97], 4242.0);

    const Storm half = sps(30, kTenInches);
    EXPECT_EQ(half.code, 0);
    ASSERT_EQ(half.n, 193);
    EXPECT_EQ(std::max_element(half.p.begin(), half.p.begin() + 193) - half.p.begin() + 1, 129);
    EXPECT_NEAR(half.p[128], 69.180552, 5e-7);
    EXPECT_NEAR(half.total(), 366.3993, 5e-5);
}

TEST(StandardProjectStorm, SixHourShares) {
    // One value per six hours: day 1's four values over its depth are the six-hour fractions.
    const Storm s = sps(360, kTenInches);
    ASSERT_EQ(s.n, 17);
    // P in inches is 254 / 25.4f, a little over 10.
    const double p = kTenInches / static_cast<double>(25.4f);
    const double day1 = static_cast<double>(0.01f) * p * 3.5 * static_cast<double>(25.4f);
    const double r6[] = {0.0323123, 0.1115355, 0.7908399, 0.0653123};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.p[static_cast<std::size_t>(k + 1)] / day1, r6[k], 5e-8) << k + 1;
    EXPECT_NEAR(s.sum(2, 5) / day1, 1.0, 1e-14);
}

TEST(StandardProjectStorm, HourlySharesOfThePeakPeriod) {
    // Hourly steps: the third period of day 3 (values 62 to 67) split 0.10 ... 0.11 (standard)
    // or 0.04 ... 0.08 (regional); the other periods uniform.
    const double standard[] = {0.10, 0.12, 0.15, 0.38, 0.14, 0.11};
    const double regional[] = {0.04, 0.08, 0.19, 0.50, 0.11, 0.08};
    for (const bool tkv : {false, true}) {
        SCOPED_TRACE(tkv);
        const Storm s = sps(60, kTenInches, 1.0, 0.0, tkv);
        ASSERT_EQ(s.code, 0);
        const double period = s.sum(62, 67);
        for (int h = 0; h < 6; ++h)
            EXPECT_NEAR(s.p[static_cast<std::size_t>(61 + h)] / period, (tkv ? regional : standard)[h], 1e-7);
        for (int i = 57; i <= 61; ++i) EXPECT_DOUBLE_EQ(s.p[static_cast<std::size_t>(i - 1)], s.p[56]);
    }

    // Quarter hours: hour 4 of that period holds 0.38 of it, split 0.10, 0.23, 0.53, 0.14.
    const Storm q = sps(15, kTenInches);
    ASSERT_EQ(q.n, 385);
    const double third = q.sum(50, 73);  // day 1, third period
    const double split[] = {0.10, 0.23, 0.53, 0.14};
    for (int l = 0; l < 4; ++l) EXPECT_NEAR(q.p[static_cast<std::size_t>(61 + l)] / third, 0.38 * split[l], 1e-7);
    EXPECT_NEAR(q.p[49] / third, 0.10 / 4, 1e-7);
}

// The peak hour's mass curve, as tabulated for intervals below 5 minutes.
double mass(double t) {
    return 4.2378e-9 * std::pow(t, 5) - 4.5328e-7 * std::pow(t, 4) + 1.7768e-5 * std::pow(t, 3) -
           1.7352e-4 * t * t + 6.0869e-3 * t;
}

TEST(StandardProjectStorm, PeakHourFromTheMassCurve) {
    // Four-minute steps: fifteen increments, the odd ones from the front, the even ones from
    // the back, so the hour rises to its middle and falls after it.
    const Storm s = sps(4, kTenInches);
    ASSERT_EQ(s.code, 0);
    ASSERT_EQ(s.n, 1441);
    // Day 1: 90 values per period; the peak hour is values 227 to 241 of the third period.
    // The hour's share of the period, 0.38 of it, from the other five hours, which hold 0.62.
    const double others = s.sum(182, 271) - s.sum(227, 241);
    const double s38 = 0.38 * others / 0.62;
    std::vector<double> hour(s.p.begin() + 226, s.p.begin() + 241);
    for (double& v : hour) v /= s38;
    EXPECT_NEAR(std::accumulate(hour.begin(), hour.end(), 0.0), mass(60.0), 1e-7);
    EXPECT_NEAR(mass(60.0), 0.99923448, 5e-9);
    EXPECT_NEAR(hour[0], mass(4.0) - mass(0.0), 1e-7);
    EXPECT_NEAR(hour[14], mass(8.0) - mass(4.0), 1e-7);
    EXPECT_NEAR(hour[1], mass(12.0) - mass(8.0), 1e-7);
    EXPECT_NEAR(hour[7], mass(60.0) - mass(56.0), 1e-7);
}

TEST(StandardProjectStorm, TotalsFollowTheDayPercentages) {
    // 200 square miles: day 3 takes 182.15 - 14.3537 ln(280) = 101.2699 percent, the four days
    // 126.2699 percent of the index precipitation times the shape factor. Below 5-minute steps
    // the peak hour of each day holds only the mass curve's 0.99923448 of its share.
    const double area = 200.0 / static_cast<double>(0.3861022f);
    const double pct = (3.5 + 15.5 + 101.2699 + 6.0) / 100.0;
    for (const int interval : {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60, 120, 180, 360}) {
        SCOPED_TRACE(interval);
        const Storm s = sps(interval, kTenInches, 0.85, area);
        ASSERT_EQ(s.code, 0);
        ASSERT_EQ(s.n, 5760 / interval + 1);
        double expected = pct * 10.0 * 0.85 * 25.4;
        if (interval < 5) expected -= pct * 10.0 * 0.85 * 25.4 * 0.7908399 * 0.38 * (1.0 - 0.99923448);
        EXPECT_NEAR(s.total(), expected, 2e-5 * expected);
    }
}

TEST(StandardProjectStorm, LowIndexPrecipitationKeepsEveryPeriodDry) {
    // 6.5 inches: the first period's share would be negative. It gets none, the peak period
    // gives up as much, and every day still holds its percentage.
    const Storm s = sps(360, 6.5 * 25.4);
    ASSERT_EQ(s.code, 0);
    const double base =
        static_cast<double>(0.01f) * (6.5 * 25.4 / static_cast<double>(25.4f)) * static_cast<double>(25.4f);
    const double r24[] = {3.5, 15.5, static_cast<double>(182.15f) - static_cast<double>(14.3537f) * std::log(80.0),
                          6.0};
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(s.p[static_cast<std::size_t>(1 + 4 * d)], 0.0) << d + 1;
        EXPECT_NEAR(s.sum(2 + 4 * d, 5 + 4 * d), base * r24[d], 1e-12) << d + 1;
    }
    for (int i = 0; i < s.n; ++i) EXPECT_GE(s.p[static_cast<std::size_t>(i)], 0.0);

    // 7.1 inches: the first period has its own share, as before.
    const Storm t = sps(360, 7.1 * 25.4);
    EXPECT_GT(t.p[1], 0.0);
}

TEST(StandardProjectStorm, Refusals) {
    struct Case {
        const char* what;
        int interval;
        double index, area;
        int capacity;
        int error;
        const char* message;
        double shape = 1.0;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"array one short", 60, kTenInches, 0.0, 96, 11,
         "Number of precipitation ordinates, 97, for SPS\nis greater than array dimension, 96"},
        {"72 minutes", 72, kTenInches, 0.0, 6000, 12, "Invalid time interval for SPS: 72 minutes"},
        {"8 minutes", 8, kTenInches, 0.0, 6000, 12, "Invalid time interval for SPS: 8 minutes"},
        {"no interval", 0, kTenInches, 0.0, 6000, 12, "Invalid time interval for SPS: 0 minutes"},
        {"negative interval", -60, kTenInches, 0.0, 6000, 12, "Invalid time interval for SPS: -60 minutes"},
        {"5.9 inches", 60, 150.0, 0.0, 6000, 13, "Index precipitation is less than 6 inches for SPS: 5.906 inches"},
        {"low index before a bad interval", 72, 150.0, 0.0, 6000, 13,
         "Index precipitation is less than 6 inches for SPS: 5.906 inches"},
        {"bad interval before a short array", 90, kTenInches, 0.0, 2, 12, "Invalid time interval for SPS: 90 minutes"},
        {"NaN index", 60, kNaN, 0.0, 6000, 14, "Invalid index precipitation for SPS: NaN inches"},
        {"infinite index", 60, std::numeric_limits<double>::infinity(), 0.0, 6000, 14,
         "Invalid index precipitation for SPS: Infinity inches"},
        {"area -80 square miles", 60, kTenInches, -207.2, 6000, 15, "Invalid storm area for SPS: -207.2 km2"},
        {"NaN area", 60, kTenInches, kNaN, 6000, 15, "Invalid storm area for SPS: NaN km2"},
        {"infinite area", 60, kTenInches, inf, 6000, 15, "Invalid storm area for SPS: Infinity km2"},
        {"NaN shape factor", 60, kTenInches, 0.0, 6000, 16, "Invalid shape factor for SPS: NaN", kNaN},
        {"infinite shape factor", 60, kTenInches, 0.0, 6000, 16, "Invalid shape factor for SPS: Infinity", inf},
        {"shape factor -infinity", 60, kTenInches, 0.0, 6000, 16, "Invalid shape factor for SPS: -Infinity", -inf},
        {"shape factor after a bad area", 60, kTenInches, kNaN, 6000, 16, "Invalid shape factor for SPS: NaN", kNaN},
        // Depths past the largest double: 1E250 mm is 3.937E248 inches, written with its
        // three-digit exponent and no letter E.
        {"index too deep for a storm", 60, 1e250, 0.0, 6000, 14,
         "Invalid index precipitation for SPS: 3.9370+248 inches"},
        {"shape factor too large for a storm", 60, kTenInches, 0.0, 6000, 16,
         "Invalid shape factor for SPS: 1.0000+307", 1e307},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Storm s = sps(c.interval, c.index, c.shape, c.area, false, c.capacity);
        EXPECT_EQ(s.code, packed(3, c.error, 4));
        EXPECT_TRUE(s.msg.holds(c.message)) << s.msg.trimmed();
        EXPECT_EQ(s.n, 2);
        EXPECT_EQ(s.p[0], 0.0);
        EXPECT_EQ(s.p[1], U);
        EXPECT_EQ(s.p[2], 4242.0);
    }
    // Just above -80 square miles the storm is built.
    EXPECT_EQ(sps(60, kTenInches, 1.0, -207.0).code, 0);

    // An array of one element gets only the storm's start.
    std::vector<double> one{4242.0};
    int n = 0, code = 0;
    MessageBuffer msg;
    standardprojectstorm(60, kTenInches, 1.0, 0.0, 0, 1, n, out(one), code, msg.text());
    EXPECT_EQ(code, packed(3, 11, 4));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(one[0], 0.0);
}

}  // namespace
