// Muskingum routing through identical subreaches, against the textbook recursion written out
// here with its usual coefficients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "RouteMuskingum.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

constexpr int kInvalid = packed(14, 12, 4);   // 7268
constexpr int kUnstable = packed(14, 1, 2);   // warning, results kept
const char* const kUnstableText = "Muskingum routing is unstable with the given parameters.";

struct Routed {
    std::vector<double> outflow;
    std::vector<double> final;
    int code = -12345;
    MessageBuffer msg;
};

Routed route(int interval, double k, double x, int reaches, const std::vector<double>& initial,
             const std::vector<double>& inflow) {
    Routed r;
    r.outflow.assign(inflow.size(), 4242.0);
    r.final.assign(static_cast<std::size_t>(std::max(reaches, 0)), 4242.0);
    routemuskingum(interval, k, x, reaches, in(initial), out(r.final), static_cast<int>(inflow.size()), in(inflow),
                   out(r.outflow), r.code, r.msg.text());
    return r;
}

// O2 = C0 I2 + C1 I1 + C2 O1 with D = 2K(1-x) + dt, applied subreach by subreach with K/N.
struct Textbook {
    std::vector<double> outflow;
    std::vector<double> final;
};

Textbook textbook(int interval, double k, double x, int reaches, const std::vector<double>& initial,
                  const std::vector<double>& inflow) {
    const double dt = interval / 60.0;
    const double kr = k / reaches;
    const double d = 2.0 * kr * (1.0 - x) + dt;
    const double c0 = (dt - 2.0 * kr * x) / d;
    const double c1 = (dt + 2.0 * kr * x) / d;
    const double c2 = (2.0 * kr * (1.0 - x) - dt) / d;
    Textbook t;
    std::vector<double> upstream = inflow;
    for (int j = 0; j < reaches; ++j) {
        std::vector<double> downstream(upstream.size());
        downstream[0] = initial[static_cast<std::size_t>(j)];
        for (std::size_t i = 1; i < upstream.size(); ++i)
            downstream[i] = c0 * upstream[i] + c1 * upstream[i - 1] + c2 * downstream[i - 1];
        t.final.push_back(downstream.back());
        upstream = downstream;
    }
    t.outflow = upstream;
    return t;
}

// Triangular storm on a base flow: rises over `rise` intervals to the peak, falls over `fall`,
// then base flow for the rest of `length` values.
std::vector<double> storm(std::size_t length, double base = 10.0, double peak = 310.0, int rise = 6,
                          int fall = 12) {
    std::vector<double> q(length, base);
    for (int i = 0; i <= rise + fall && static_cast<std::size_t>(i) < length; ++i)
        q[static_cast<std::size_t>(i)] =
            base + (peak - base) * (i <= rise ? double(i) / rise : double(rise + fall - i) / fall);
    return q;
}

void expectclose(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_NEAR(got[i], want[i], 1e-12 * std::max(1.0, std::fabs(want[i]))) << what << " (" << i + 1 << ")";
}

struct Reach {
    const char* what;
    int interval;  // minutes
    double k;      // hours
    double x;
    int reaches;
    bool unstable;
};

class MuskingumReach : public testing::TestWithParam<Reach> {};

TEST_P(MuskingumReach, AgreesWithTheTextbookRecursion) {
    const Reach& c = GetParam();
    const std::vector<double> inflow = storm(60);
    const std::vector<double> initial(static_cast<std::size_t>(c.reaches), 10.0);
    const Routed r = route(c.interval, c.k, c.x, c.reaches, initial, inflow);
    const Textbook t = textbook(c.interval, c.k, c.x, c.reaches, initial, inflow);
    expectclose(r.outflow, t.outflow, "outflow");
    expectclose(r.final, t.final, "final subreach outflow");
    if (c.unstable) {
        EXPECT_EQ(r.code, kUnstable);
        EXPECT_TRUE(r.msg.holds(kUnstableText)) << r.msg.trimmed();
    } else {
        EXPECT_EQ(r.code, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RouteMuskingum, MuskingumReach,
    testing::Values(
        Reach{"one_subreach", 60, 2.0, 0.2, 1, false},
        Reach{"three_subreaches", 60, 2.0, 0.2, 3, false},
        Reach{"linear_reservoir_x0", 30, 5.0, 0.0, 3, false},
        // An interval beyond single precision: the hours must come from the whole integer.
        Reach{"interval_beyond_float", 16777217, 200000.0, 0.2, 1, false},
        // dt far longer than 2K(1-x): C2 < 0.
        Reach{"unstable_long_interval", 600, 2.0, 0.2, 1, true},
        // dt shorter than 2Kx: C0 < 0.
        Reach{"unstable_short_interval", 6, 2.0, 0.4, 3, true}),
    [](const testing::TestParamInfo<Reach>& i) { return std::string(i.param.what); });

TEST(RouteMuskingum, StormTravelsAndAttenuates) {
    const std::vector<double> inflow = storm(60);
    const Routed r = route(60, 2.0, 0.2, 3, {10.0, 10.0, 10.0}, inflow);
    ASSERT_EQ(r.code, 0);
    const auto inpeak = std::max_element(inflow.begin(), inflow.end());
    const auto outpeak = std::max_element(r.outflow.begin(), r.outflow.end());
    EXPECT_LT(*outpeak, *inpeak);
    EXPECT_GT(outpeak - r.outflow.begin(), inpeak - inflow.begin());
}

TEST(RouteMuskingum, CoefficientsSummingToOneConserveVolume) {
    // With a long tail the reach gives back all it stored: the storm volume above base flow
    // leaves the reach whole.
    const std::vector<double> inflow = storm(600);
    for (const int reaches : {1, 3}) {
        SCOPED_TRACE(reaches);
        const std::vector<double> initial(static_cast<std::size_t>(reaches), 10.0);
        const Routed r = route(60, 2.0, 0.2, reaches, initial, inflow);
        ASSERT_EQ(r.code, 0);
        double in = 0.0, outv = 0.0;
        for (std::size_t i = 0; i < inflow.size(); ++i) {
            in += inflow[i] - 10.0;
            outv += r.outflow[i] - 10.0;
        }
        EXPECT_NEAR(in, 300.0 * 18 / 2, 1e-9);
        EXPECT_NEAR(outv, in, 1e-9 * in);
        for (const double f : r.final) EXPECT_NEAR(f, 10.0, 1e-9);
    }
}

TEST(RouteMuskingum, ConsecutiveBlocksContinueTheRun) {
    // A long event routed in two blocks, the second starting at the last time of the first,
    // with the final subreach outflows handed on.
    const std::vector<double> inflow = storm(60);
    const std::vector<double> initial{10.0, 10.0, 10.0};
    const Routed whole = route(60, 2.0, 0.2, 3, initial, inflow);
    const std::vector<double> first(inflow.begin(), inflow.begin() + 31), second(inflow.begin() + 30, inflow.end());
    const Routed a = route(60, 2.0, 0.2, 3, initial, first);
    const Routed b = route(60, 2.0, 0.2, 3, a.final, second);
    std::vector<double> joined(a.outflow);
    joined.insert(joined.end(), b.outflow.begin() + 1, b.outflow.end());
    EXPECT_EQ(b.outflow.front(), a.outflow.back());
    expectclose(joined, whole.outflow, "joined outflow");
    expectclose(b.final, whole.final, "final subreach outflow");
}

TEST(RouteMuskingum, HalfWeightWithKEqualToTheIntervalTranslates) {
    // x = 0.5 and K = dt: C0 = C2 = 0 and C1 = 1, the hydrograph moves one interval downstream.
    const std::vector<double> inflow = storm(30);
    const Routed r = route(60, 1.0, 0.5, 1, {7.0}, inflow);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.outflow[0], 7.0);
    for (std::size_t i = 1; i < inflow.size(); ++i) EXPECT_DOUBLE_EQ(r.outflow[i], inflow[i - 1]) << i + 1;
}

TEST(RouteMuskingum, UndefinedInflowPropagatesDownstream) {
    std::vector<double> inflow = storm(40);
    inflow[4] = U;  // time 5
    const std::vector<double> initial{10.0, 10.0, 10.0};
    const Routed r = route(60, 2.0, 0.2, 3, initial, inflow);
    EXPECT_EQ(r.code, 0);
    const std::vector<double> prefix(inflow.begin(), inflow.begin() + 4);
    const Textbook t = textbook(60, 2.0, 0.2, 3, initial, prefix);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(r.outflow[i], t.outflow[i], 1e-12 * t.outflow[i]) << i + 1;
    for (std::size_t i = 4; i < inflow.size(); ++i) EXPECT_EQ(r.outflow[i], U) << i + 1;
    EXPECT_EQ(r.final, (std::vector<double>{U, U, U}));

    // The data store's missing marker counts as undefined too, and the outflow it leaves is
    // the library's own undefined value.
    std::vector<double> marked = storm(10);
    marked[0] = -3.4028234663852886E38;
    const Routed m = route(60, 2.0, 0.2, 1, {10.0}, marked);
    EXPECT_EQ(m.outflow[0], 10.0);
    for (std::size_t i = 1; i < marked.size(); ++i) EXPECT_EQ(m.outflow[i], U) << i + 1;
    EXPECT_EQ(m.final[0], U);
}

TEST(RouteMuskingum, UndefinedInitialOutflowOfOneSubreach) {
    // Subreach 2 starts undefined: everything it passes on is undefined, while subreach 3
    // still reports its own initial outflow at the first time.
    const std::vector<double> inflow = storm(20);
    const Routed r = route(60, 2.0, 0.2, 3, {10.0, U, 12.0}, inflow);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.outflow[0], 12.0);
    for (std::size_t i = 1; i < inflow.size(); ++i) EXPECT_EQ(r.outflow[i], U) << i + 1;
    // Subreach 1 routes as a reach of its own with K/3.
    const Textbook t = textbook(60, 2.0 / 3.0, 0.2, 1, {10.0}, inflow);
    EXPECT_NEAR(r.final[0], t.final[0], 1e-12 * t.final[0]);
    EXPECT_EQ(r.final[1], U);
    EXPECT_EQ(r.final[2], U);
}

TEST(RouteMuskingum, SingleFlowValue) {
    const Routed r = route(60, 2.0, 0.2, 3, {5.0, 6.0, 7.0}, {50.0});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.outflow, (std::vector<double>{7.0}));
    EXPECT_EQ(r.final, (std::vector<double>{5.0, 6.0, 7.0}));
}

TEST(RouteMuskingum, EmptySeries) {
    // Nothing is written to the (empty) flow arrays; each subreach keeps its outflow, and the
    // parameters are judged as for any series.
    const std::vector<double> none;
    const Routed r = route(60, 2.0, 0.2, 3, {5.0, 6.0, 7.0}, none);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.final, (std::vector<double>{5.0, 6.0, 7.0}));

    const Routed w = route(600, 2.0, 0.2, 2, {5.0, 6.0}, none);
    EXPECT_EQ(w.code, kUnstable);
    EXPECT_TRUE(w.msg.holds(kUnstableText)) << w.msg.trimmed();
    EXPECT_EQ(w.final, (std::vector<double>{5.0, 6.0}));

    const Routed e = route(60, -2.0, 0.2, 2, {5.0, 6.0}, none);
    EXPECT_EQ(e.code, kInvalid);
    EXPECT_EQ(e.final, (std::vector<double>{U, U}));
}

TEST(RouteMuskingum, WeightingFactorLimitsAreInclusive) {
    const std::vector<double> inflow = storm(30);
    EXPECT_EQ(route(60, 1.0, 0.5, 1, {10.0}, inflow).code, 0);
    EXPECT_EQ(route(60, 2.0, 0.0, 1, {10.0}, inflow).code, 0);
    // At x = 0.5 any other K makes one coefficient negative: a warning, not a rejection.
    EXPECT_EQ(route(60, 3.0, 0.5, 1, {10.0}, inflow).code, kUnstable);
    EXPECT_EQ(route(60, 1.0, 0.5000001, 1, {10.0}, inflow).code, kInvalid);
    EXPECT_EQ(route(60, 1.0, std::nextafter(0.0, -1.0), 1, {10.0}, inflow).code, kInvalid);
}

TEST(RouteMuskingum, CoefficientRecipeBitForBit) {
    // Expected values: the routing recipe (dt = interval / 60.0, K' = K / N,
    // D = 2.0 * K' * (1.0 - x) + dt, ca = 2.0 * dt / D, cb = (dt - 2.0 * K' * x) / D,
    // O2 = (ca - cb) * I1 + cb * I2 + (1.0 - ca) * O1) evaluated independently in IEEE double
    // precision with /usr/bin/python3 and printed to 17 significant digits. The textbook
    // coefficients C0, C1, C2, algebraically equal, differ from these in the last bit at
    // times 2, 4, 5 and 6.
    const Routed r = route(30, 1.38, 0.36, 2, {10.0, 12.0}, {10.0, 37.3, 81.9, 64.2, 30.1, 17.5});
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.outflow, (std::vector<double>{12.0, 10.554223615719462, 10.244995910958817, 24.511040156461195,
                                              55.542327548740126, 62.335171701096854}));
    EXPECT_EQ(r.final, (std::vector<double>{39.744784979103827, 62.335171701096854}));
}

TEST(RouteMuskingum, LargeFiniteKStillRoutes) {
    // K far beyond any reach but with a finite denominator: routed, with the warning that
    // C0 is negative.
    const Routed r = route(60, 1e300, 0.2, 1, {10.0}, storm(12));
    EXPECT_EQ(r.code, kUnstable);
    for (const double q : r.outflow) EXPECT_TRUE(std::isfinite(q)) << q;
}

struct Rejected {
    int interval;
    double k, x;
    int reaches;
    const char* message;
};

class MuskingumRejected : public testing::TestWithParam<Rejected> {};

TEST_P(MuskingumRejected, AllOutputsUndefined) {
    const Rejected& c = GetParam();
    const std::vector<double> inflow = storm(12);
    const std::vector<double> initial(static_cast<std::size_t>(std::max(c.reaches, 0)), 10.0);
    const Routed r = route(c.interval, c.k, c.x, c.reaches, initial, inflow);
    EXPECT_EQ(r.code, kInvalid);
    EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
    for (const double q : r.outflow) EXPECT_EQ(q, U);
    for (const double q : r.final) EXPECT_EQ(q, U);
}

INSTANTIATE_TEST_SUITE_P(
    RouteMuskingum, MuskingumRejected,
    testing::Values(
        Rejected{60, 0.5, 0.6, 3, "Invalid Muskingum parameters: K = 0.5, x = 0.6, Number of reaches = 3"},
        Rejected{0, 2.0, 0.2, 3, "Invalid Muskingum parameters: K = 2., x = 0.2, Number of reaches = 3"},
        Rejected{-5, 2.0, 0.2, 3, "Invalid Muskingum parameters: K = 2., x = 0.2, Number of reaches = 3"},
        Rejected{60, 0.0, 0.2, 3, "Invalid Muskingum parameters: K = 0.0, x = 0.2, Number of reaches = 3"},
        Rejected{60, -1.0, 0.2, 3, "Invalid Muskingum parameters: K = -1., x = 0.2, Number of reaches = 3"},
        Rejected{60, kNaN, 0.2, 3, "Invalid Muskingum parameters: K = NaN, x = 0.2, Number of reaches = 3"},
        Rejected{60, 2.0, -0.01, 3, "Invalid Muskingum parameters: K = 2., x = -0.01, Number of reaches = 3"},
        Rejected{60, 1.0, 0.5000001, 1, "Invalid Muskingum parameters: K = 1., x = 0.5, Number of reaches = 1"},
        Rejected{60, 2.0, kNaN, 3, "Invalid Muskingum parameters: K = 2., x = NaN, Number of reaches = 3"},
        Rejected{60, 2.0, 0.2, 0, "Invalid Muskingum parameters: K = 2., x = 0.2, Number of reaches = 0"},
        Rejected{60, 2.0, 0.2, -2, "Invalid Muskingum parameters: K = 2., x = 0.2, Number of reaches = -2"},
        // An infinite K, or one whose denominator 2 K' (1 - x) + dt overflows, leaves no
        // coefficients: rejected rather than routed into NaN outflows.
        Rejected{60, std::numeric_limits<double>::infinity(), 0.2, 3,
                 "Invalid Muskingum parameters: K = Infinity, x = 0.2, Number of reaches = 3"},
        Rejected{60, 1e308, 0.2, 1, "Invalid Muskingum parameters: K = 1.0000+308, x = 0.2, Number of reaches = 1"},
        Rejected{60, std::numeric_limits<double>::max(), 0.0, 1,
                 "Invalid Muskingum parameters: K = 1.7977+308, x = 0.0, Number of reaches = 1"}));

}  // namespace
