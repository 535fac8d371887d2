// Akima's spline: slopes of a table and the piecewise cubic through it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Akima.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

constexpr int kCoefficients = 37;
constexpr int kInterpolate = 38;
constexpr double kSentinel = 4242.0;

struct Slopes {
    std::vector<double> t;
    int code = -12345;
    MessageBuffer msg;
};

// Points passed: the table's size unless given.
constexpr int kTableSize = INT_MIN;

Slopes slopes(const std::vector<double>& x, const std::vector<double>& y, int n = kTableSize) {
    Slopes s;
    s.t.assign(x.size(), kSentinel);
    akimacoefficients(n == kTableSize ? static_cast<int>(x.size()) : n, in(x), in(y), out(s.t), s.code, s.msg.text());
    return s;
}

struct Value {
    double y = kSentinel;
    int code = -12345;
    MessageBuffer msg;
};

Value value(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& t, double xv,
            int n = kTableSize) {
    Value v;
    akimainterpolate(n == kTableSize ? static_cast<int>(x.size()) : n, in(x), in(y), in(t), xv, v.y, v.code,
                     v.msg.text());
    return v;
}

// Akima's own example data (his 1970 paper on local interpolation).
const std::vector<double> kAkimaX{0, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15};
const std::vector<double> kAkimaY{10, 10, 10, 10, 10, 10, 10.5, 15, 50, 60, 85};

TEST(AkimaCoefficients, AkimasExampleMatchesAnIndependentSpline) {
    // SciPy 1.10 Akima1DInterpolator on the same data, derivative at the breakpoints, printed
    // with repr. Its end rule (segment slopes extended linearly) is the same as ours, and its
    // fill rule for two zero weights agrees here because the slopes involved are all zero.
    const std::vector<double> expect{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5263157894736842, 4.05511811023622,
                                     16.37440758293839, 17.0, 35.0};
    const Slopes s = slopes(kAkimaX, kAkimaY);
    EXPECT_EQ(s.code, 0);
    ASSERT_EQ(s.t.size(), expect.size());
    for (std::size_t i = 0; i < expect.size(); ++i) EXPECT_NEAR(s.t[i], expect[i], 1e-13 * (1 + expect[i])) << i;
}

TEST(AkimaInterpolate, AkimasExampleMatchesAnIndependentSpline) {
    // SciPy 1.10 CubicHermiteSpline through the data with the slopes above, extrapolate=True
    // (its end pieces extended, as ours are), printed with repr.
    struct Point {
        double x, y;
    };
    const Point expect[] = {{1.0, 10.0},
                            {4.0, 10.0},
                            {7.0, 10.0},
                            {8.5, 10.18421052631579},
                            {10.0, 11.867799419809367},
                            {11.5, 30.960088815912233},
                            {13.0, 54.843601895734594},
                            {14.5, 70.25},
                            {-1.0, 10.0},
                            {16.0, 134.0}};
    const Slopes s = slopes(kAkimaX, kAkimaY);
    for (const Point& p : expect) {
        const Value v = value(kAkimaX, kAkimaY, s.t, p.x);
        EXPECT_NEAR(v.y, p.y, 1e-12 * p.y) << p.x;
        EXPECT_EQ(v.code, 0) << p.x;
    }
}

TEST(AkimaCoefficients, ThreePointWorkedExample) {
    // m(1) = 1, m(2) = 3; the end slopes extend them linearly.
    const Slopes s = slopes({0, 1, 2}, {0, 1, 4});
    EXPECT_EQ(s.t, (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(s.code, 0);
}

TEST(Akima, StraightLineIsReproducedInsideAndBeyondTheTable) {
    const std::vector<double> x{-3, -1, 0.5, 2, 2.25, 7, 11};
    std::vector<double> y;
    for (double v : x) y.push_back(2.5 * v - 1.0);
    const Slopes s = slopes(x, y);
    ASSERT_EQ(s.code, 0);
    for (double t : s.t) EXPECT_NEAR(t, 2.5, 1e-14);
    for (double xv : {-10.0, -3.0, -2.0, 0.0, 1.7, 2.1, 6.0, 11.0, 20.0}) {
        const Value v = value(x, y, s.t, xv);
        EXPECT_NEAR(v.y, 2.5 * xv - 1.0, 1e-12 * (1 + std::fabs(xv))) << xv;
        EXPECT_EQ(v.code, 0);
    }
}

TEST(Akima, FlatStretchHasZeroSlopeAndNoOvershoot) {
    // Three equal values in a row between a rise and a fall: the spline stays flat between them.
    const std::vector<double> x{0, 1, 2, 3, 4, 5};
    const std::vector<double> y{0, 1, 1, 1, 3, 2};
    const Slopes s = slopes(x, y);
    ASSERT_EQ(s.code, 0);
    EXPECT_EQ(s.t[1], 0.0);
    EXPECT_EQ(s.t[2], 0.0);
    EXPECT_EQ(s.t[3], 0.0);
    for (double xv = 1.0; xv <= 3.0; xv += 0.125) EXPECT_EQ(value(x, y, s.t, xv).y, 1.0) << xv;
}

TEST(AkimaInterpolate, TablePointsGiveTheirValues) {
    const Slopes s = slopes(kAkimaX, kAkimaY);
    for (std::size_t k = 0; k + 1 < kAkimaX.size(); ++k)
        EXPECT_EQ(value(kAkimaX, kAkimaY, s.t, kAkimaX[k]).y, kAkimaY[k]) << kAkimaX[k];
    // The last point is the far end of the last cubic.
    EXPECT_NEAR(value(kAkimaX, kAkimaY, s.t, 15.0).y, 85.0, 1e-12);
}

TEST(AkimaInterpolate, ExtrapolationIsSaidInTheBufferButCodeStaysZero) {
    const Slopes s = slopes(kAkimaX, kAkimaY);
    const Value v = value(kAkimaX, kAkimaY, s.t, 16.0);
    EXPECT_EQ(v.code, 0);
    EXPECT_TRUE(v.msg.holds("Value is extrapolated from cubic spline")) << v.msg.trimmed();
}

struct CoefficientFailure {
    const char* what;
    std::vector<double> x;
};

class AkimaCoefficientsRejects : public testing::TestWithParam<CoefficientFailure> {};

TEST_P(AkimaCoefficientsRejects, TableNotStrictlyIncreasing) {
    const CoefficientFailure& c = GetParam();
    const std::vector<double> y(c.x.size(), 1.0);
    const Slopes s = slopes(c.x, y);
    EXPECT_EQ(s.code, 19044);  // 37 x 512 + 12 x 8 + 4
    EXPECT_EQ(s.code, packed(kCoefficients, 12, 4));
    EXPECT_TRUE(s.msg.holds("Independent variable is not unique and increasing.")) << s.msg.trimmed();
    for (double t : s.t) EXPECT_EQ(t, kSentinel);
}

INSTANTIATE_TEST_SUITE_P(Akima, AkimaCoefficientsRejects,
                         testing::Values(CoefficientFailure{"equal", {0, 1, 1, 2}},
                                         CoefficientFailure{"decreasing_at_end", {0, 1, 2, 1.5}},
                                         CoefficientFailure{"nan", {0, kNaN, 2, 3}}),
                         [](const testing::TestParamInfo<CoefficientFailure>& i) { return std::string(i.param.what); });

TEST(AkimaCoefficients, FewerThanThreePointsLeaveTheSlopes) {
    for (int n : {2, 1, 0, -4}) {
        const Slopes s = slopes({0, 1, 2}, {0, 1, 4}, n);
        EXPECT_EQ(s.code, 0) << n;
        EXPECT_EQ(s.t, std::vector<double>(3, kSentinel)) << n;
    }
}

struct InterpolateCase {
    const char* what;
    std::vector<double> x, y, t;
    int n;  // points passed
    double xv;
    double expect;  // kSentinel: yout not written
    int error;      // error number with severity 4, or 0
    const char* message;
};

class AkimaInterpolateCases : public testing::TestWithParam<InterpolateCase> {};

TEST_P(AkimaInterpolateCases, OneValue) {
    const InterpolateCase& c = GetParam();
    const Value v = value(c.x, c.y, c.t, c.xv, c.n);
    EXPECT_EQ(v.y, c.expect);
    if (c.error == 0) {
        EXPECT_EQ(v.code, 0);
    } else {
        EXPECT_EQ(v.code, packed(kInterpolate, c.error, 4));
        EXPECT_TRUE(v.msg.holds(c.message)) << v.msg.trimmed();
    }
}

constexpr const char* kOnePoint = "Only one data point for interpolation";
constexpr const char* kNotIncreasing = "Independent variable is not unique and increasing.";

INSTANTIATE_TEST_SUITE_P(
    Akima, AkimaInterpolateCases,
    testing::Values(
        InterpolateCase{"one_point", {1}, {5}, {0}, 1, 1.0, kSentinel, 11, kOnePoint},
        InterpolateCase{"no_point", {}, {}, {}, 0, 1.0, kSentinel, 11, kOnePoint},
        // Two points: the straight line, slopes unused, also beyond the ends.
        InterpolateCase{"two_points_inside", {1, 3}, {10, 20}, {99, 99}, 2, 2.5, 17.5, 0, ""},
        InterpolateCase{"two_points_below", {1, 3}, {10, 20}, {99, 99}, 2, -1.0, 0.0, 0, ""},
        InterpolateCase{"two_points_above", {1, 3}, {10, 20}, {99, 99}, 2, 7.0, 40.0, 0, ""},
        // Equal abscissas would divide by zero: an error, nothing written.
        InterpolateCase{"two_equal_points", {2, 2}, {10, 20}, {0, 0}, 2, 2.0, kSentinel, 12, kNotIncreasing},
        InterpolateCase{"zero_width_first_segment", {1, 1, 2, 3}, {0, 1, 2, 3}, {1, 1, 1, 1}, 4, 0.5, kSentinel, 12,
                        kNotIncreasing},
        InterpolateCase{"zero_width_last_segment", {1, 2, 3, 3}, {0, 1, 2, 3}, {1, 1, 1, 1}, 4, 3.0, kSentinel, 12,
                        kNotIncreasing}),
    [](const testing::TestParamInfo<InterpolateCase>& i) { return std::string(i.param.what); });

}  // namespace
