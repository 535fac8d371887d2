// Frequency-based storms: the worked hyetograph, totals against the area-reduction and annual
// factors, the arrangement of blocks around the peak, the smoothed curve, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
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
};

struct Request {
    int interval = 15;
    int returnperiod = 100;
    double area = 0.0;
    std::vector<double> depth{10.0, 20.0, 40.0};
    int percent = 50;
    int capacity = 2000;
};

// The array has one element beyond the capacity, to show that nothing is written there.
Storm storm(bool smooth, const Request& r, double fill = 4242.0) {
    Storm s;
    s.p.assign(static_cast<std::size_t>(std::max(r.capacity, 1) + 1), fill);
    auto routine = smooth ? freqbasedhypstorm : freqbasedhypstorm1;
    routine(r.interval, r.returnperiod, r.area, static_cast<int>(r.depth.size()), in(r.depth), r.percent, r.capacity,
            s.n, out(s.p), s.code, s.msg.text());
    return s;
}

constexpr int kLogLog = 2;
constexpr int kSmooth = 1;

TEST(FreqBasedHypStorm1, WorkedStorm) {
    // 15-minute blocks of the 5-, 15- and 60-minute depths 10, 20 and 40 mm: the 15-minute depth
    // at the peak (slot 4), the 15-to-30-minute increment 0.49 x (40 - 20) before it, the next
    // after it.
    const Storm s = storm(false, Request{});
    EXPECT_EQ(s.code, 0);
    ASSERT_EQ(s.n, 5);
    const double expected[] = {0.0, 4.600262, 9.8, 20.0, 5.599738};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(s.p[static_cast<std::size_t>(i)], expected[i], 5e-7) << i + 1;
    EXPECT_EQ(s.p[5], 4242.0);
}

TEST(FreqBasedHypStorm, TotalIsTheReducedLastDepth) {
    // Whatever the shape, the storm holds the last depth reduced for the area at its duration
    // and converted to the annual series: 1 - b (1 - e^-0.015A) with b(60 min) = 0.35 and
    // b(24 h) = 0.09, A in square miles.
    struct Case {
        int returnperiod;
        double area;  // km2
        std::vector<double> depth;
        double b, fa;
    };
    const Case cases[] = {
        {100, 0.0, {10.0, 20.0, 40.0}, 0.35, 1.0},
        {25, 250.0, {10.0, 20.0, 40.0}, 0.35, 1.0},
        {10, 250.0, {10.0, 20.0, 40.0}, 0.35, 0.99},
        {5, 1000.0, {10.0, 20.0, 40.0}, 0.35, 0.96},
        {2, 80.0, {10.0, 20.0, 40.0}, 0.35, 0.88},
        {50, 500.0, {8.0, 15.0, 30.0, 38.0, 42.0, 50.0, 60.0, 75.0}, 0.09, 1.0},
    };
    for (const bool smooth : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (smooth ? "smooth" : "log-log") << ", " << c.returnperiod << " years, "
                                            << c.area << " km2");
            Request r;
            r.returnperiod = c.returnperiod;
            r.area = c.area;
            r.depth = c.depth;
            r.interval = 30;
            const Storm s = storm(smooth, r);
            ASSERT_EQ(s.code, 0);
            const double miles = c.area * 0.3861022;
            const double reduced = c.depth.back() * (1.0 - c.b * (1.0 - std::exp(-0.015 * miles))) * c.fa;
            // The log-log curve passes through its points; the fitted one nearly does.
            EXPECT_NEAR(s.total(), reduced, smooth ? 0.02 * reduced : 1e-6 * reduced);
        }
    }
}

TEST(FreqBasedHypStorm1, PeakPosition) {
    Request r;
    r.interval = 5;
    // Twelve 5-minute blocks; increments shrink with time for a depth curve that flattens.
    for (const int percent : {0, 25, 50, 100}) {
        SCOPED_TRACE(percent);
        r.percent = percent;
        const Storm s = storm(false, r);
        ASSERT_EQ(s.code, 0);
        ASSERT_EQ(s.n, 13);
        const int peak = percent * 12 / 100 + 2 > 13 ? 13 : percent * 12 / 100 + 2;
        const auto largest = std::max_element(s.p.begin(), s.p.begin() + 13) - s.p.begin() + 1;
        EXPECT_EQ(largest, peak);
        // Falling away from the peak on both sides.
        for (int i = peak; i < 13; ++i) EXPECT_GE(s.p[i - 1], s.p[i]) << i;
        for (int i = peak - 1; i > 1; --i) EXPECT_GE(s.p[i], s.p[i - 1]) << i;
    }
    // Percent 0: the blocks in time order from slot 2; percent 100: in reverse from the end.
    r.percent = 0;
    const Storm early = storm(false, r);
    r.percent = 100;
    const Storm late = storm(false, r);
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(early.p[static_cast<std::size_t>(i)], late.p[static_cast<std::size_t>(13 - i)]);
    EXPECT_NEAR(early.p[1], 10.0, 1e-6);  // the 5-minute depth first
}

TEST(FreqBasedHypStorm, EveryValueOfTheStormIsWritten) {
    // Whatever the peak position and capacity, slots 2 to the count all receive a block.
    for (const bool smooth : {false, true}) {
        for (const int percent : {0, 10, 33, 50, 67, 90, 100}) {
            for (const int capacity : {2, 3, 7, 13, 14, 40}) {
                SCOPED_TRACE(testing::Message() << smooth << " " << percent << "% " << capacity);
                Request r;
                r.interval = 5;
                r.percent = percent;
                r.capacity = capacity;
                const Storm s = storm(smooth, r, kNaN);
                ASSERT_EQ(s.code & 7, capacity < 13 ? 2 : 0);
                ASSERT_EQ(s.n, std::min(capacity, 13));
                for (int i = 0; i < s.n; ++i) EXPECT_FALSE(std::isnan(s.p[static_cast<std::size_t>(i)])) << i + 1;
                for (int i = 0; i < s.n; ++i) EXPECT_GE(s.p[static_cast<std::size_t>(i)], 0.0) << i + 1;
            }
        }
    }
}

TEST(FreqBasedHypStorm1, Truncation) {
    Request r;
    r.interval = 5;
    r.capacity = 6;
    const Storm s = storm(false, r);
    EXPECT_EQ(s.code, packed(kLogLog, 1, 2));
    EXPECT_TRUE(s.msg.holds("Storm is truncated from 12 periods to 5 periods")) << s.msg.trimmed();
    EXPECT_EQ(s.n, 6);
    EXPECT_EQ(s.p[6], 4242.0);
    EXPECT_EQ(s.p.size(), 7u);
}

TEST(FreqBasedHypStorm, FirstDepthAtAnHour) {
    // Depths 0, 0, 25.4 mm: the log-log curve grows linearly in time to the 60-minute depth, so
    // the four quarter hours get a quarter inch each. The smoothed curve has one point to fit.
    Request r;
    r.depth = {0.0, 0.0, 25.4};
    const Storm s = storm(false, r);
    EXPECT_EQ(s.code, 0);
    ASSERT_EQ(s.n, 5);
    for (int i = 1; i < 5; ++i) EXPECT_NEAR(s.p[static_cast<std::size_t>(i)], 6.35, 1e-5) << i + 1;

    const Storm f = storm(true, r);
    EXPECT_EQ(f.code, packed(29, 12, 4));
    EXPECT_TRUE(f.msg.holds("Insufficient data for least-square fit line.")) << f.msg.trimmed();
    EXPECT_EQ(f.n, 1);
    EXPECT_EQ(f.p[0], U);
    EXPECT_EQ(f.p[1], 4242.0);
}

TEST(FreqBasedHypStorm, OneOrTwoDepths) {
    // The curve ends at the last depth given; the 10-minute point lies between the 5- and
    // 15-minute depths (0.59 and 0.41), no point is formed from depths not given.
    Request r;
    r.interval = 5;
    r.depth = {10.0};
    for (const bool smooth : {false, true}) {
        const Storm one = storm(smooth, r);
        if (smooth) {
            EXPECT_EQ(one.code, packed(29, 12, 4));  // one point to fit
            continue;
        }
        EXPECT_EQ(one.code, 0);
        ASSERT_EQ(one.n, 2);
        EXPECT_NEAR(one.p[1], 10.0, 1e-6);
    }
    r.depth = {10.0, 20.0};
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        const Storm two = storm(smooth, r);
        EXPECT_EQ(two.code, 0);
        ASSERT_EQ(two.n, 4);
        // Blocks 10, 5.9, 4.1 placed at 3, 2, 4 (three points: the parabola passes through them).
        EXPECT_NEAR(two.p[1], 0.59 * 20.0 + 0.41 * 10.0 - 10.0, 1e-5);
        EXPECT_NEAR(two.p[2], 10.0, 1e-5);
        EXPECT_NEAR(two.p[3], 20.0 - (0.59 * 20.0 + 0.41 * 10.0), 1e-5);
    }
}

TEST(FreqBasedHypStorm, SmoothEqualsLogLogForAPowerLaw) {
    // Depths on D = 3 t^0.4 from the hour on: the parabola in log-log space is that line and
    // log-log interpolation between its points follows it, so both storms agree.
    Request r;
    r.interval = 60;
    r.depth = {0.0, 0.0};
    for (const double t : {60.0, 120.0, 180.0, 360.0, 720.0, 1440.0}) r.depth.push_back(3.0 * std::pow(t, 0.4));
    const Storm a = storm(false, r);
    const Storm b = storm(true, r);
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    ASSERT_EQ(a.n, b.n);
    for (int i = 0; i < a.n; ++i) EXPECT_NEAR(a.p[static_cast<std::size_t>(i)], b.p[static_cast<std::size_t>(i)], 1e-9) << i + 1;
}

TEST(FreqBasedHypStorm, SmoothCurveNeverRunsBack) {
    // A depth-duration curve that flattens after a day: the fitted parabola turns down before
    // the last duration. The blocks after its top are 0.0, never negative.
    Request r;
    r.interval = 60;
    r.depth = {10, 20, 40, 50, 55, 60, 66, 75, 85, 95, 100, 104};
    const Storm s = storm(true, r);
    ASSERT_EQ(s.code, 0);
    ASSERT_EQ(s.n, 241);
    int zeros = 0;
    for (int i = 1; i < s.n; ++i) {
        EXPECT_GE(s.p[static_cast<std::size_t>(i)], 0.0) << i + 1;
        if (s.p[static_cast<std::size_t>(i)] == 0.0) ++zeros;
    }
    EXPECT_GT(zeros, 0);
    EXPECT_GT(s.total(), 90.0);
}

TEST(FreqBasedHypStorm, Refusals) {
    struct Case {
        const char* what;
        Request r;
        int error;
        const char* message;
    };
    auto with = [](auto change) {
        Request r;
        change(r);
        return r;
    };
    const Case cases[] = {
        {"negative area", with([](Request& r) { r.area = -1.0; }), 13, "Storm area is less than zero: -1."},
        {"no positive depth", with([](Request& r) { r.depth = {0.0, 0.0, -2.0}; }), 11,
         "No positive depths for depth-duration data"},
        {"no depths", with([](Request& r) { r.depth = {}; }), 11, "No positive depths for depth-duration data"},
        {"decreasing depth", with([](Request& r) { r.depth = {0.0, 20.0, 10.0}; }), 12,
         "Depth decreases with duration: 20. 10."},
        {"NaN area", with([](Request& r) { r.area = kNaN; }), 13, "Storm area is less than zero: NaN"},
        {"NaN depth", with([](Request& r) { r.depth = {10.0, kNaN, 40.0}; }), 12,
         "Depth decreases with duration: 10. NaN"},
        {"infinite last depth", with([](Request& r) { r.depth = {10.0, 20.0, INFINITY}; }), 17,
         "Depth is not finite for depth-duration data: Infinity"},
        {"infinite depths", with([](Request& r) { r.depth = {0.0, INFINITY, INFINITY}; }), 17,
         "Depth is not finite for depth-duration data: Infinity"},
        {"infinite first depth", with([](Request& r) { r.depth = {INFINITY, 20.0, 40.0}; }), 17,
         "Depth is not finite for depth-duration data: Infinity"},
        {"thirteen depths", with([](Request& r) { r.depth.assign(13, 10.0); }), 15,
         "Number of depths is greater than 12: 13"},
        {"percent below 0", with([](Request& r) { r.percent = -1; }), 16,
         "Invalid percent of duration before peak: -1"},
        {"percent above 100", with([](Request& r) { r.percent = 101; }), 16,
         "Invalid percent of duration before peak: 101"},
        {"no interval", with([](Request& r) { r.interval = 0; }), 14, "Invalid time interval: 0 minutes"},
        {"interval beyond the storm", with([](Request& r) { r.interval = 121; }), 14,
         "Invalid time interval: 121 minutes"},
    };
    for (const bool smooth : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (smooth ? "smooth: " : "log-log: ") << c.what);
            const Storm s = storm(smooth, c.r);
            EXPECT_EQ(s.code, packed(smooth ? kSmooth : kLogLog, c.error, 4));
            EXPECT_TRUE(s.msg.holds(c.message)) << s.msg.trimmed();
            EXPECT_EQ(s.n, 1);
            EXPECT_EQ(s.p[0], U);
            EXPECT_EQ(s.p[1], 4242.0);
        }
    }
    // Half the storm still gives one block.
    Request half;
    half.interval = 120;
    EXPECT_EQ(storm(false, half).n, 2);
}

TEST(FreqBasedHypStorm, NoCapacityStillStartsTheStorm) {
    // The first value is the start of the storm, 0.0, whatever the capacity.
    Request r;
    r.capacity = 0;
    const Storm s = storm(false, r);
    EXPECT_EQ(s.code, packed(kLogLog, 1, 2));
    EXPECT_EQ(s.n, 0);
    EXPECT_EQ(s.p[0], 0.0);
    EXPECT_EQ(s.p[1], 4242.0);
}

}  // namespace
