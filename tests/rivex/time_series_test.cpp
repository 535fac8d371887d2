// Interval change of regular series and regularisation of irregular whole-minute series.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimeSeries.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

// The input count defaults to the series' length.
constexpr int kWhole = -2147483647 - 1;

std::vector<double> resample(double dtin, double dtout, const std::vector<double>& tsin, int nout,
                             int nin = kWhole) {
    std::vector<double> tsout(static_cast<std::size_t>(nout > 0 ? nout : 1), 4242.0);
    changetimeinterval(dtin, dtout, nin == kWhole ? static_cast<int>(tsin.size()) : nin, nout, in(tsin), out(tsout));
    return tsout;
}

struct Resampling {
    const char* what;
    double dtin, dtout;
    std::vector<double> tsin;
    int nout;
    std::vector<double> want;
};

class ChangeTimeInterval : public testing::TestWithParam<Resampling> {};

TEST_P(ChangeTimeInterval, Resamples) {
    const Resampling& c = GetParam();
    const std::vector<double> got = resample(c.dtin, c.dtout, c.tsin, c.nout);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-12) << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    ChangeTimeInterval, ChangeTimeInterval,
    testing::Values(Resampling{"halving", 60, 30, {0, 10, 20}, 5, {0, 5, 10, 15, 20}},
                    Resampling{"doubling", 30, 60, {0, 5, 10, 15, 20}, 3, {0, 10, 20}},
                    Resampling{"thirds", 1, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, {0, 3, 6, 9}},
                    // Output beyond the input span holds the last value; the last output is
                    // the last input whatever the spans.
                    Resampling{"past_the_end", 60, 50, {0, 6, 12}, 5, {0, 5, 10, 12, 12}},
                    Resampling{"single_output", 60, 30, {4, 5, 6}, 1, {6}},
                    // Undefined neighbours make an interpolated output undefined; the first and
                    // last outputs are copies.
                    Resampling{"undefined_inside", 60, 30, {0, U, 20}, 5, {0, U, U, U, 20}},
                    Resampling{"undefined_ends", 60, 30, {U, 10, 20, U}, 7, {U, U, 10, 15, U, U, U}},
                    // A step far longer than the series: no index is formed past the input.
                    Resampling{"huge_step", 1e-300, 1e300, {1, 2, 3}, 3, {1, 3, 3}}),
    [](const testing::TestParamInfo<Resampling>& i) { return std::string(i.param.what); });

TEST(ChangeTimeInterval, NothingToResample) {
    // No output: nothing is written.
    EXPECT_EQ(resample(60, 30, {1, 2}, 0), (std::vector<double>{4242.0}));
    EXPECT_EQ(resample(60, 30, {1, 2}, -4), (std::vector<double>{4242.0}));
    // No input, or steps that are not positive: every output is undefined.
    EXPECT_EQ(resample(60, 30, {}, 3), (std::vector<double>{U, U, U}));
    EXPECT_EQ(resample(60, 30, {1, 2}, 3, -1), (std::vector<double>{U, U, U}));
    for (const double bad : {0.0, -30.0, kNaN, 1.0 / 0.0}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(resample(bad, 30, {1, 2, 3}, 3), (std::vector<double>{U, U, U}));
        EXPECT_EQ(resample(60, bad, {1, 2, 3}, 3), (std::vector<double>{U, U, U}));
    }
}

struct Regular {
    std::vector<double> data;
    int numberdata = -12345;
    int code = -12345;
    MessageBuffer msg;
};

Regular regularise(const std::string& type, const std::vector<int>& times, const std::vector<double>& values,
                   int interval, int starttime, int desired, int baseday = 100, int startday = 100,
                   int capacity = -1) {
    Regular r;
    r.data.assign(static_cast<std::size_t>(capacity >= 0 ? capacity : (desired > 0 ? desired : 0)), 4242.0);
    irregulartoregular(type, baseday, static_cast<int>(times.size()),
                       views::Vec<const int>(times.data(), static_cast<int>(times.size())), in(values), interval,
                       startday, starttime, desired, r.numberdata, out(r.data), r.code, r.msg.text());
    return r;
}

struct Conversion {
    const char* what;
    std::string type;
    std::vector<int> times;
    std::vector<double> values;
    int interval, starttime, desired;
    std::vector<double> want;
};

class IrregularToRegular : public testing::TestWithParam<Conversion> {};

TEST_P(IrregularToRegular, Converts) {
    const Conversion& c = GetParam();
    const Regular r = regularise(c.type, c.times, c.values, c.interval, c.starttime, c.desired);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.numberdata, c.desired);
    ASSERT_EQ(r.data.size(), c.want.size());
    for (std::size_t i = 0; i < r.data.size(); ++i) EXPECT_NEAR(r.data[i], c.want[i], 1e-12) << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    IrregularToRegular, IrregularToRegular,
    testing::Values(
        Conversion{"instantaneous", "INST-VAL", {0, 60}, {0, 6}, 15, 0, 6, {0, 1.5, 3, 4.5, 6, U}},
        Conversion{"instantaneous_cumulative", "INST-CUM", {0, 60}, {0, 6}, 15, 0, 6, {0, 1.5, 3, 4.5, 6, U}},
        Conversion{"before_first_and_at_inputs", "INST-VAL", {30, 60, 90}, {3, 6, 9}, 30, 0, 4, {U, 3, 6, 9}},
        Conversion{"undefined_neighbour", "INST-VAL", {0, 60, 120}, {1, U, 5}, 30, 0, 5, {1, U, U, U, 5}},
        Conversion{"single_input", "INST-VAL", {60}, {7}, 30, 30, 3, {U, 7, U}},
        // Each half hour holds half of the amount of the hour it lies in.
        Conversion{"period_cumulative", "PER-CUM", {0, 60, 120}, {U, 6, 12}, 30, 60, 2, {3, 6}},
        Conversion{"period_cumulative_past_end", "PER-CUM", {0, 60, 120}, {U, 6, 12}, 30, 90, 3, {6, 6, U}},
        Conversion{"period_cumulative_eighth_character", "PER-CUMX", {0, 60, 120}, {U, 6, 12}, 30, 60, 2, {3, 6}},
        Conversion{"period_cumulative_hourly_from_quarters", "PER-CUM", {0, 15, 30, 45, 60, 75, 90, 105, 120},
                   {0, 1, 2, 3, 4, 5, 6, 7, 8}, 60, 60, 2, {10, 26}},
        Conversion{"period_cumulative_leading_periods", "PER-CUM", {60, 120}, {0, 6}, 30, 30, 4, {U, U, 3, 3}},
        // The average over (30, 90].
        Conversion{"period_average", "PER-AVER", {0, 60, 120}, {2, 2, 4}, 60, 90, 1, {3}},
        // The first period is tested at input position 1 before the position moves on.
        Conversion{"period_average_undefined_first", "PER-AVER", {0, 60, 120}, {U, 2, 4}, 60, 90, 1, {U}},
        Conversion{"period_average_uncovered", "PER-AVER", {0, 60, 120}, {2, 2, 4}, 60, 120, 2, {4, U}}),
    [](const testing::TestParamInfo<Conversion>& i) { return std::string(i.param.what); });

TEST(IrregularToRegular, UnrecognisedTypeWritesOneUndefinedValue) {
    const Regular r = regularise("per-cum", {0, 60}, {1, 2}, 30, 0, 3);
    EXPECT_EQ(r.code, packed(28, 11, 4));
    EXPECT_TRUE(r.msg.holds("Unrecognized data type for time series: per-cum")) << r.msg.trimmed();
    EXPECT_EQ(r.numberdata, 1);
    EXPECT_EQ(r.data, (std::vector<double>{U, 4242.0, 4242.0}));
    // A type longer than 8 characters is cut, and then recognised.
    EXPECT_EQ(regularise("INST-VALUE", {0, 60}, {0, 6}, 30, 0, 2).data, (std::vector<double>{0, 3}));
}

TEST(IrregularToRegular, NothingDesiredWritesNothing) {
    for (const char* type : {"INST-VAL", "PER-CUM", "PER-AVER", "bogus"}) {
        SCOPED_TRACE(type);
        const Regular r = regularise(type, {0, 60}, {1, 2}, 30, 0, 0, 100, 100, 1);
        EXPECT_EQ(r.numberdata, 0);
        EXPECT_EQ(r.data, (std::vector<double>{4242.0}));
    }
}

TEST(IrregularToRegular, EmptySeriesAndBadIntervals) {
    for (const char* type : {"INST-VAL", "PER-CUM", "PER-AVER"}) {
        SCOPED_TRACE(type);
        const Regular empty = regularise(type, {}, {}, 30, 0, 3);
        EXPECT_EQ(empty.code, 0);
        EXPECT_EQ(empty.numberdata, 3);
        EXPECT_EQ(empty.data, (std::vector<double>{U, U, U}));
        for (const int interval : {0, -15}) {
            const Regular bad = regularise(type, {0, 60}, {1, 2}, interval, 0, 2);
            EXPECT_EQ(bad.code, packed(28, 12, 4));
            EXPECT_TRUE(bad.msg.holds("Invalid time interval for time series: " + std::to_string(interval)))
                << bad.msg.trimmed();
            EXPECT_EQ(bad.data, (std::vector<double>{U, U}));
        }
    }
    // A single cumulative input with the periods starting after it: nothing before it is read.
    EXPECT_EQ(regularise("PER-CUM", {60}, {5}, 30, 120, 2).data, (std::vector<double>{U, U}));
    EXPECT_EQ(regularise("PER-AVER", {60}, {5}, 30, 120, 2).data, (std::vector<double>{U, U}));
}

TEST(IrregularToRegular, TimesThatDecreaseAreRefused) {
    // Every output undefined, as for a bad interval, with the two times that run back.
    struct Case {
        const char* what;
        std::vector<int> times;
        const char* message;
    };
    for (const Case& c : {Case{"second time earlier", {60, 0, 120}, "Times of time series decrease: 60, 0"},
                          Case{"last time earlier", {0, 60, 120, 90}, "Times of time series decrease: 120, 90"},
                          Case{"negative times", {-30, -60}, "Times of time series decrease: -30, -60"}}) {
        for (const char* type : {"INST-VAL", "PER-CUM", "PER-AVER"}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << type);
            const std::vector<double> values(c.times.size(), 1.0);
            const Regular r = regularise(type, c.times, values, 30, 0, 3, 100, 100, 4);
            EXPECT_EQ(r.code, packed(28, 13, 4));
            EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
            EXPECT_EQ(r.numberdata, 3);
            EXPECT_EQ(r.data, (std::vector<double>{U, U, U, 4242.0}));
        }
    }
    // Equal times are not refused: a step in the series.
    EXPECT_EQ(regularise("INST-VAL", {0, 60, 60, 120}, {0, 6, 10, 10}, 60, 0, 3).code, 0);
}

TEST(IrregularToRegular, TimesBeyondThirtyTwoBits) {
    // Start day 1491309 days after the base day: the day offset alone, 2147484960 minutes,
    // exceeds a 32-bit integer; the start time brings the output times back into range.
    const int start = 2147482960;
    const Regular r = regularise("INST-VAL", {start - 60, start + 60}, {0, 12}, 30, -2000, 3, 0, 1491309);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.data, (std::vector<double>{6, 9, 12}));
    // Inputs spanning more than 2^31 minutes: the difference of their times is taken in 64 bits.
    const Regular wide = regularise("INST-VAL", {-2000000000, 2000000000}, {0, 4}, 60, 0, 1, 0, 0);
    EXPECT_EQ(wide.data, (std::vector<double>{2}));
}

}  // namespace
