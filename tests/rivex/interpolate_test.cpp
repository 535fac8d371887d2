// Table interpolation: linear (with and without straight-line extension of the end segments)
// and log-log, as used for storage-outflow tables, dimensionless unit graphs and depth-duration
// curves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Interpolate.h"
#include "Undefined.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {


constexpr int kLinear = 25;
constexpr int kExtrap = 26;
constexpr int kLogLog = 27;

struct Table {
    std::vector<double> x, y;
};

// One call of a list interpolation, outputs pre-filled with a sentinel.
struct ListCall {
    std::vector<double> y;
    int code = -12345;
    MessageBuffer msg;
};

ListCall linear(const Table& t, const std::vector<double>& xin, bool extrap = false) {
    ListCall c;
    c.y.assign(xin.size(), 4242.0);
    const int n = static_cast<int>(t.x.size());
    if (extrap)
        interpolatelinearextrap(n, in(t.x), in(t.y), static_cast<int>(xin.size()), in(xin), out(c.y), c.code,
                                c.msg.text());
    else
        interpolatelinear(n, in(t.x), in(t.y), static_cast<int>(xin.size()), in(xin), out(c.y), c.code,
                          c.msg.text());
    return c;
}

struct PointCall {
    double y = 4242.0;
    int code = -12345;
    MessageBuffer msg;
};

PointCall loglog(const Table& t, double x) {
    PointCall c;
    interpolateloglog(static_cast<int>(t.x.size()), in(t.x), in(t.y), x, c.y, c.code, c.msg.text());
    return c;
}

// ---------------------------------------------------------------------------------------------
// interpolatelinear

struct LinearCase {
    const char* what;
    Table table;
    double x;
    double y;
    int error;            // 0, or the error number reported with severity 4
    const char* message;  // expected whole message when error != 0
    bool extrapalike;     // the extending routine gives the same outcome
};

class LinearTable : public testing::TestWithParam<LinearCase> {};

TEST_P(LinearTable, OneValue) {
    const LinearCase& c = GetParam();
    for (const bool extrap : {false, true}) {
        // The two list routines agree inside the table and on its points, and report the
        // table-size error alike.
        if (extrap && !c.extrapalike) continue;
        SCOPED_TRACE(extrap ? "with extension" : "plain");
        const ListCall r = linear(c.table, {c.x}, extrap);
        EXPECT_EQ(r.y[0], c.y);
        if (c.error == 0) {
            EXPECT_EQ(r.code, 0);
        } else {
            EXPECT_EQ(r.code, packed(extrap ? kExtrap : kLinear, c.error, 4));
            EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
        }
    }
}

const Table kThree{{10, 20, 30}, {100, 200, 400}};
const Table kStep{{1, 2, 2, 3}, {10, 20, 30, 40}};
const Table kFlatStep{{1, 2, 2, 3}, {10, 20, 20, 40}};

INSTANTIATE_TEST_SUITE_P(
    Interpolate, LinearTable,
    testing::Values(
        LinearCase{"single pair hit", {{5}, {50}}, 5.0, 50.0, 0, "", true},
        LinearCase{"single pair miss", {{5}, {50}}, 6.0, U, 15, "Not enough x-y pairs for interpolation", true},
        LinearCase{"empty table", {{}, {}}, 6.0, U, 15, "Not enough x-y pairs for interpolation", true},
        LinearCase{"first point", kThree, 10.0, 100.0, 0, "", true},
        LinearCase{"last point", kThree, 30.0, 400.0, 0, "", true},
        LinearCase{"middle point", kThree, 20.0, 200.0, 0, "", true},
        LinearCase{"first segment", kThree, 15.0, 150.0, 0, "", true},
        LinearCase{"second segment", kThree, 25.0, 300.0, 0, "", true},
        LinearCase{"below", kThree, 7.5, U, 11, "Independent variable, 7.5, is below minimum table value, 10.", false},
        LinearCase{"above", kThree, 31.0, U, 12, "Independent variable, 31., is above maximum table value, 30.", false},
        LinearCase{"vertical step hit", kStep, 2.0, U, 13,
                   "Independent variable, 2., has two dependent values: 20. and 30.", false},
        LinearCase{"flat vertical step hit", kFlatStep, 2.0, 20.0, 0, "", false},
        LinearCase{"below a vertical step", kStep, 1.5, 15.0, 0, "", true},
        LinearCase{"above a vertical step", kStep, 2.5, 35.0, 0, "", true}),
    [](const testing::TestParamInfo<LinearCase>& i) {
        std::string s = i.param.what;
        for (char& ch : s)
            if (ch == ' ') ch = '_';
        return s;
    });

TEST(InterpolateLinear, UndefinedXGivesUndefinedWithoutError) {
    const Table t{{0, 10}, {0, 100}};
    const ListCall r = linear(t, {U, 5.0, kJavaMissing, 7.5});
    EXPECT_EQ(r.y, (std::vector<double>{U, 50.0, U, 75.0}));
    EXPECT_EQ(r.code, 0);

    // An undefined x is not an error even where the table could not serve it.
    const ListCall e = linear(Table{}, {U});
    EXPECT_EQ(e.y[0], U);
    EXPECT_EQ(e.code, 0);
}

TEST(InterpolateLinear, LastOfSeveralFailuresIsReported) {
    const ListCall a = linear(kThree, {7.5, 15.0, 40.0, 20.0, 5.0, 25.0});
    EXPECT_EQ(a.y, (std::vector<double>{U, 150.0, U, 200.0, U, 300.0}));
    EXPECT_EQ(a.code, packed(kLinear, 11, 4));
    EXPECT_TRUE(a.msg.holds("Independent variable, 5., is below minimum table value, 10.")) << a.msg.trimmed();

    const ListCall b = linear(kThree, {5.0, 25.0, 40.0, 12.0, 50.0, 10.0});
    EXPECT_EQ(b.y, (std::vector<double>{U, 300.0, U, 120.0, U, 100.0}));
    EXPECT_EQ(b.code, packed(kLinear, 12, 4));
    EXPECT_TRUE(b.msg.holds("Independent variable, 50., is above maximum table value, 30.")) << b.msg.trimmed();

    // A longer earlier message is fully replaced by a shorter later one.
    const ListCall c = linear(kStep, {2.0, 0.5});
    EXPECT_EQ(c.code, packed(kLinear, 11, 4));
    EXPECT_TRUE(c.msg.holds("Independent variable, 0.5, is below minimum table value, 1.")) << c.msg.trimmed();
}

TEST(InterpolateLinear, NoXValues) {
    for (const bool extrap : {false, true}) {
        for (const int numberxin : {0, -3}) {
            SCOPED_TRACE(testing::Message() << (extrap ? "extrap " : "plain ") << numberxin);
            const std::vector<double> xt{1, 2}, yt{10, 20};
            int code = -12345;
            MessageBuffer msg;
            // An empty output view: nothing may be written (the build's checked views and the
            // address sanitizer catch a write through it).
            if (extrap)
                interpolatelinearextrap(2, in(xt), in(yt), numberxin, views::Vec<const double>(),
                                        views::Vec<double>(), code, msg.text());
            else
                interpolatelinear(2, in(xt), in(yt), numberxin, views::Vec<const double>(), views::Vec<double>(),
                                  code, msg.text());
            EXPECT_EQ(code, packed(extrap ? kExtrap : kLinear, 14, 4));
            EXPECT_TRUE(msg.holds("No independent variable for interpolation")) << msg.trimmed();

            // Where the caller has a slot, it is marked undefined.
            std::vector<double> y{4242.0};
            if (extrap)
                interpolatelinearextrap(2, in(xt), in(yt), numberxin, views::Vec<const double>(), out(y), code,
                                        msg.text());
            else
                interpolatelinear(2, in(xt), in(yt), numberxin, views::Vec<const double>(), out(y), code,
                                  msg.text());
            EXPECT_EQ(y[0], U);
        }
    }
}

// Reference for a strictly increasing table: scan from the start for the first point at or
// beyond x.
double scanned(const Table& t, double x, int& error) {
    const std::size_t n = t.x.size();
    if (x < t.x[0]) {
        error = 11;
        return U;
    }
    if (x > t.x[n - 1]) {
        error = 12;
        return U;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (x == t.x[k]) return t.y[k];
        if (x < t.x[k]) {
            const double a = (x - t.x[k - 1]) / (t.x[k] - t.x[k - 1]);
            return t.y[k - 1] + a * (t.y[k] - t.y[k - 1]);
        }
    }
    return U;  // not reached
}

TEST(InterpolateLinear, LargeTableAgreesWithALinearScan) {
    // A long storage-outflow-like table with uneven spacing, read at many values in rising,
    // falling and scattered order, on its points and off them, with a few outside it.
    std::mt19937 gen(20240611u);
    std::uniform_real_distribution<double> step(0.01, 3.0), dy(-5.0, 20.0), unit(0.0, 1.0);
    const int n = 100000;
    Table t;
    t.x.resize(n);
    t.y.resize(n);
    t.x[0] = -50.0;
    t.y[0] = 3.0;
    for (int k = 1; k < n; ++k) {
        t.x[k] = t.x[k - 1] + step(gen);
        t.y[k] = t.y[k - 1] + dy(gen);
    }
    const double lo = t.x.front(), hi = t.x.back();

    std::vector<double> xin;
    auto inside = [&](double x) { return std::min(hi, std::max(lo, x)); };
    for (int i = 0; i < 400; ++i) xin.push_back(inside(lo + (hi - lo) * i / 400.0));  // rising
    for (int i = 0; i < 300; ++i) xin.push_back(inside(hi - (hi - lo) * i / 300.0));  // falling
    for (int i = 0; i < 400; ++i) xin.push_back(inside(lo + (hi - lo) * unit(gen)));  // scattered
    for (int i = 0; i < 200; ++i) xin.push_back(t.x[static_cast<std::size_t>(gen() % n)]);  // on points
    xin.push_back(t.x[0]);
    xin.push_back(t.x[n - 1]);
    xin.push_back(lo - 1.0);
    xin.push_back(0.5 * (lo + hi));
    xin.push_back(hi + 1.0);  // the last failure of the call
    xin.push_back(U);
    xin.push_back(t.x[1]);

    const ListCall r = linear(t, xin);
    int lasterror = 0;
    for (std::size_t j = 0; j < xin.size(); ++j) {
        double expected = U;
        if (!isundefineddbl(xin[j])) {
            int error = 0;
            expected = scanned(t, xin[j], error);
            if (error != 0) lasterror = error;
        }
        ASSERT_DOUBLE_EQ(r.y[j], expected) << "x(" << j + 1 << ") = " << xin[j];
    }
    EXPECT_EQ(lasterror, 12);
    EXPECT_EQ(r.code, packed(kLinear, 12, 4));

    // The extension agrees inside the table as well.
    const std::vector<double> within(xin.begin(), xin.begin() + 1100);
    const ListCall e = linear(t, within, true);
    for (std::size_t j = 0; j < within.size(); ++j) {
        int error = 0;
        ASSERT_DOUBLE_EQ(e.y[j], scanned(t, within[j], error)) << "x(" << j + 1 << ") = " << within[j];
    }
    EXPECT_EQ(e.code, 0);
}

// ---------------------------------------------------------------------------------------------
// interpolatelinearextrap and pointonline

TEST(InterpolateLinearExtrap, ExtendsTheEndSegments) {
    const Table t{{1, 2}, {10, 20}};
    const ListCall r = linear(t, {3.0, 0.0, 1.5, 2.0, 1.0, -8.0}, true);
    EXPECT_EQ(r.y, (std::vector<double>{30.0, 0.0, 15.0, 20.0, 10.0, -80.0}));
    EXPECT_EQ(r.code, 0);

    // Beyond a longer table the last and first segments are extended, not the chord.
    const ListCall l = linear(kThree, {40.0, 0.0}, true);
    EXPECT_EQ(l.y, (std::vector<double>{600.0, 0.0}));
    EXPECT_EQ(l.code, 0);
}

TEST(InterpolateLinearExtrap, VerticalSteps) {
    // Hit exactly, a step is an error even with equal values on both sides.
    const ListCall f = linear(kFlatStep, {2.0}, true);
    EXPECT_EQ(f.y[0], U);
    EXPECT_EQ(f.code, packed(kExtrap, 13, 4));
    EXPECT_TRUE(f.msg.holds("Independent variable, 2., has two dependent values: 20. and 20.")) << f.msg.trimmed();

    // A step at the start cannot be extended below the table.
    const ListCall b = linear(Table{{1, 1, 2}, {10, 20, 30}}, {0.0}, true);
    EXPECT_EQ(b.y[0], U);
    EXPECT_EQ(b.code, packed(kExtrap, 13, 4));
    EXPECT_TRUE(b.msg.holds("Independent variable, 0.0, has two dependent values: 10. and 20.")) << b.msg.trimmed();

    // A flat step at the end extends as that one value.
    const ListCall a = linear(Table{{1, 2, 2}, {10, 30, 30}}, {5.0}, true);
    EXPECT_EQ(a.y[0], 30.0);
    EXPECT_EQ(a.code, 0);
}

TEST(PointOnLine, Cases) {
    struct Case {
        double x1, y1, x2, y2, x3, y3;
    };
    const Case cases[] = {
        {0, 0, 2, 4, 5, 10},     // beyond the second point
        {0, 0, 2, 4, -1, -2},    // before the first
        {1, 10, 2, 20, 1.5, 15},
        {3, 7, 3, 7, 99, 7},     // coincident points: their value
        {3, 7, 3, 8, 99, U},     // vertical line: undefined
    };
    for (const Case& c : cases) {
        double y = 4242.0;
        pointonline(c.x1, c.y1, c.x2, c.y2, c.x3, y);
        EXPECT_EQ(y, c.y3) << c.x1 << ' ' << c.y1 << ' ' << c.x2 << ' ' << c.y2 << ' ' << c.x3;
    }
}

// ---------------------------------------------------------------------------------------------
// interpolateloglog

TEST(InterpolateLogLog, TwoPointTable) {
    const Table t{{1, 10}, {1, 100}};
    const PointCall mid = loglog(t, 3.1622776601683795);  // square root of 10
    EXPECT_NEAR(mid.y, 10.0, 1e-12);
    EXPECT_EQ(mid.code, 0);

    const PointCall top = loglog(t, 10.0);
    EXPECT_EQ(top.y, 100.0);
    EXPECT_EQ(top.code, 0);

    const PointCall bottom = loglog(t, 1.0);
    EXPECT_EQ(bottom.y, 1.0);
    EXPECT_EQ(bottom.code, 0);

    const PointCall above = loglog(t, 20.0);
    EXPECT_EQ(above.y, U);
    EXPECT_EQ(above.code, 13924);
    EXPECT_TRUE(above.msg.holds("Independent variable, 20., is above maximum table value, 10."))
        << above.msg.trimmed();

    const PointCall below = loglog(t, 0.5);
    EXPECT_EQ(below.y, U);
    EXPECT_EQ(below.code, packed(kLogLog, 11, 4));
    EXPECT_TRUE(below.msg.holds("Independent variable, 0.5, is below minimum table value, 1.")) << below.msg.trimmed();

    // No undefined-value test here: an undefined x is simply below the table.
    const PointCall undef = loglog(t, U);
    EXPECT_EQ(undef.y, U);
    EXPECT_EQ(undef.code, packed(kLogLog, 11, 4));
    EXPECT_TRUE(undef.msg.holds("Independent variable, -1.0000E+38, is below minimum table value, 1."))
        << undef.msg.trimmed();
}

TEST(InterpolateLogLog, PowerLawIsReproducedExactlyBetweenPoints) {
    // Points on y = 3 x^1.5: log-log interpolation follows the power law inside every segment.
    Table t;
    for (const double x : {1.0, 4.0, 9.0, 16.0, 25.0, 36.0}) {
        t.x.push_back(x);
        t.y.push_back(3.0 * std::pow(x, 1.5));
    }
    for (const double x : {1.5, 2.0, 6.25, 10.0, 15.9, 20.25, 30.0, 35.99}) {
        const PointCall r = loglog(t, x);
        EXPECT_NEAR(r.y, 3.0 * std::pow(x, 1.5), 1e-12 * 3.0 * std::pow(x, 1.5)) << x;
        EXPECT_EQ(r.code, 0);
    }
}

TEST(InterpolateLogLog, Failures) {
    const PointCall z = loglog(Table{{1, 10}, {0, 100}}, 5.0);
    EXPECT_EQ(z.y, U);
    EXPECT_EQ(z.code, packed(kLogLog, 14, 4));
    EXPECT_TRUE(z.msg.holds("Zero or negative value in log-log interpolation")) << z.msg.trimmed();

    const PointCall neg = loglog(Table{{-1, 10}, {1, 100}}, 5.0);
    EXPECT_EQ(neg.code, packed(kLogLog, 14, 4));

    // On a table point the logarithms are not needed.
    const PointCall hit = loglog(Table{{1, 10}, {0, 100}}, 1.0);
    EXPECT_EQ(hit.y, 0.0);
    EXPECT_EQ(hit.code, 0);

    const PointCall step = loglog(Table{{1, 10, 10, 100}, {1, 50, 100, 1000}}, 10.0);
    EXPECT_EQ(step.y, U);
    EXPECT_EQ(step.code, packed(kLogLog, 13, 4));
    EXPECT_TRUE(step.msg.holds("Independent variable, 10., has two dependent values: 50. and 100."))
        << step.msg.trimmed();
}

TEST(InterpolateLogLog, NonFiniteSegmentEndIsAnError) {
    // A NaN passes the sign test and an infinity has no usable logarithm; neither may come
    // back as a value with code 0.
    struct Case {
        const char* what;
        Table table;
        double x;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"NaN upper y", {{1, 10}, {1, kNaN}}, 3.0},
        {"NaN lower y", {{1, 10}, {kNaN, 100}}, 3.0},
        {"infinite upper y", {{1, 10}, {1, inf}}, 3.0},
        {"infinite upper x", {{1, inf}, {1, 100}}, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PointCall r = loglog(c.table, c.x);
        EXPECT_EQ(r.y, U);
        EXPECT_EQ(r.code, packed(kLogLog, 17, 4));
        EXPECT_TRUE(r.msg.holds("Non-finite value in log-log interpolation")) << r.msg.trimmed();
    }
    // A negative infinity is a negative value.
    const PointCall neg = loglog(Table{{1, 10}, {-inf, 100}}, 3.0);
    EXPECT_EQ(neg.code, packed(kLogLog, 14, 4));
}

TEST(Interpolate, RecipesBitForBit) {
    // Expected values: each recipe evaluated independently in IEEE double precision with
    // /usr/bin/python3 (its math.log and math.exp are the same C library's), printed to 17
    // significant digits. Linear: a = (x - x1) / (x2 - x1), y = (y2 - y1) * a + y1; the equal
    // y1 + (y2 - y1) * (x - x1) / (x2 - x1) differs at both points in the last bit. Extension:
    // (y2 - y1) * (x3 - x2) / (x2 - x1) + y2; measured from the first point instead, both
    // values differ. Log-log: exp(ln y1 + (ln x - ln x1) * (ln y2 - ln y1) / (ln x2 - ln x1));
    // y1 * exp(ln(x / x1) * ln(y2 / y1) / ln(x2 / x1)) differs.
    const Table t{{0.3, 1.7, 2.9}, {3.7, 9.1, 11.3}};
    EXPECT_EQ(linear(t, {1.1, 2.3}).y, (std::vector<double>{6.7857142857142865, 10.199999999999999}));
    EXPECT_EQ(linear(t, {4.1, -0.6}, true).y, (std::vector<double>{13.500000000000002, 0.22857142857142954}));
    EXPECT_EQ(loglog(Table{{1.1, 4.6}, {2.4, 19.7}}, 3.7).y, 14.300119622519915);
}

TEST(InterpolateLogLog, FewerThanTwoPoints) {
    // Tables held in exactly sized heap arrays, so a read past them is caught.
    for (const int n : {1, 0, -4}) {
        SCOPED_TRACE(n);
        const std::unique_ptr<double[]> x(new double[1]{5.0}), y(new double[1]{50.0});
        const int size = n > 0 ? n : 0;
        double yout = 4242.0;
        int code = -12345;
        MessageBuffer msg;
        interpolateloglog(n, views::Vec<const double>(x.get(), size), views::Vec<const double>(y.get(), size), 5.0,
                          yout, code, msg.text());
        EXPECT_EQ(yout, U);
        EXPECT_EQ(code, packed(kLogLog, 15, 4));
        EXPECT_TRUE(msg.holds("Not enough x-y pairs for interpolation")) << msg.trimmed();
    }
}

// ---------------------------------------------------------------------------------------------
// A NaN in a table (a fault upstream) must not trap the bracket search. Each call runs in a
// child process under a watchdog alarm, so a search that never ends fails the test instead of
// hanging the suite.

void expectreturns(void (*call)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(5);
            call();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(InterpolateNaN, LinearTableWithNaNEntryTerminates) {
    expectreturns([] {
        const Table t{{0, 1, kNaN, 3, 4, 5}, {0, 10, 20, 30, 40, 50}};
        linear(t, {2.0});
    });
}

TEST(InterpolateNaN, LinearTableWithNaNEntryTerminatesInStepSearch) {
    expectreturns([] {
        const Table t{{0, 1, kNaN, 3, 4, 5, 6, 7}, {0, 10, 20, 30, 40, 50, 60, 70}};
        linear(t, {0.5, 2.0});
    });
}

TEST(InterpolateNaN, ExtrapTableWithNaNEntryTerminates) {
    expectreturns([] {
        const Table t{{0, 1, kNaN, 3, 4, 5}, {0, 10, 20, 30, 40, 50}};
        linear(t, {2.0}, true);
    });
}

TEST(InterpolateNaN, LogLogTableWithNaNEntryTerminates) {
    expectreturns([] {
        const Table t{{0.5, 1, kNaN, 3, 4, 5}, {5, 10, 20, 30, 40, 50}};
        loglog(t, 2.0);
    });
}

// A search that cannot settle reports the value as undefined under its own error instead of
// inventing a bracket.
TEST(InterpolateNaN, UnorderedTableGivesUndefinedAndError16) {
    const Table t{{0, 1, kNaN, 3, 4, 5}, {0, 10, 20, 30, 40, 50}};
    for (const bool extrap : {false, true}) {
        const ListCall r = linear(t, {2.0, 0.5}, extrap);
        EXPECT_EQ(r.y[0], U);
        EXPECT_EQ(r.code, packed(extrap ? kExtrap : kLinear, 16, 4));
        EXPECT_TRUE(r.msg.holds("Independent variable, 2., cannot be bracketed: table x values are not in "
                                "increasing order"))
            << r.msg.trimmed();
    }
    const PointCall p = loglog({{0.5, 1, kNaN, 3, 4, 5}, {5, 10, 20, 30, 40, 50}}, 2.0);
    EXPECT_EQ(p.y, U);
    EXPECT_EQ(p.code, packed(kLogLog, 16, 4));
}

}  // namespace
