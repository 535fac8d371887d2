// Least-squares line and parabola, and the LU decomposition that solves the parabola's normal
// equations: exact fits, the residual conditions of a least-squares fit, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "LeastSquares.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

// Every field starts at a value that no test expects, so an output the fit routine fails to write
// shows up as a mismatch instead of passing as a plausible 0. This is what lets a check such as c
// == 0 prove that c was really set.
struct Fit {
    double a = 4242.0, b = 4242.0, c = 4242.0;
    int code = -12345;
    MessageBuffer msg;
};

// The point count comes from x alone, so y must hold at least as many values; an undefined y keeps
// its place as U instead of being dropped.
Fit line(const std::vector<double>& x, const std::vector<double>& y) {
    Fit f;
    leastsquareline(static_cast<int>(x.size()), in(x), in(y), f.a, f.b, f.code, f.msg.text());
    return f;
}

Fit parabola(const std::vector<double>& x, const std::vector<double>& y) {
    Fit f;
    leastsquareparabola(static_cast<int>(x.size()), in(x), in(y), f.a, f.b, f.c, f.code, f.msg.text());
    return f;
}

// Expected values can be worked by hand. For the points (2, -1) and (4, 0) the slope is (0 + 1) /
// (4 - 2) = 0.5 and the intercept is -1 - 0.5 * 2 = -2.
TEST(LeastSquareLine, ExactLines) {
    struct Case {
        const char* what;
        std::vector<double> x, y;
        double a, b;
    };
    const Case cases[] = {
        {"three points on y = 1 + 2x", {0, 1, 2}, {1, 3, 5}, 1.0, 2.0},
        {"an undefined y is left out", {0, 1, 2}, {1, U, 5}, 1.0, 2.0},
        {"two points", {2, 4}, {-1, 0}, -2.0, 0.5},
        {"a falling line, x not sorted", {3, -1, 10, 0.5}, {-5, 3, -19, 0}, 1.0, -2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fit f = line(c.x, c.y);
        EXPECT_EQ(f.code, 0);
        EXPECT_NEAR(f.a, c.a, 1e-12);
        EXPECT_NEAR(f.b, c.b, 1e-12);
    }
}

TEST(LeastSquareLine, ResidualsAreOrthogonalToTheFit) {
    // The normal equations of a least-squares line: residuals sum to 0 and have no moment in x.
    const std::vector<double> x{0.3, 1.1, 2.0, 2.2, 3.7, 4.1, 5.9};
    const std::vector<double> y{2.0, 2.9, 4.4, 3.8, 6.9, 6.1, 9.5};
    const Fit f = line(x, y);
    // Stops here on failure, because residuals taken from undefined coefficients would only add
    // misleading errors.
    ASSERT_EQ(f.code, 0);
    double sum = 0.0, moment = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = y[i] - (f.a + f.b * x[i]);
        sum += r;
        moment += r * x[i];
    }
    EXPECT_NEAR(sum, 0.0, 1e-12);
    EXPECT_NEAR(moment, 0.0, 1e-12);
}

TEST(LeastSquareLine, Failures) {
    // Too few defined points: an error, both coefficients undefined.
    for (const auto& y : {std::vector<double>{U, 4.0, U}, std::vector<double>{U, U, U}}) {
        const Fit f = line({1, 2, 3}, y);
        EXPECT_EQ(f.code, packed(29, 12, 4));
        EXPECT_TRUE(f.msg.holds("Insufficient data for least-square fit line.")) << f.msg.trimmed();
        EXPECT_EQ(f.a, U);
        EXPECT_EQ(f.b, U);
    }
    // All x equal: a warning; a is where the vertical line stands.
    const Fit v = line({2.5, 2.5, 2.5}, {1, 5, 3});
    // The code differs from the one for too few points, and a is set while b is not. A caller must
    // therefore look at the code before evaluating a + b * x.
    EXPECT_EQ(v.code, packed(29, 1, 2));
    EXPECT_TRUE(v.msg.holds("Least-square fit line is vertical.")) << v.msg.trimmed();
    EXPECT_EQ(v.a, 2.5);
    EXPECT_EQ(v.b, U);
}

// With fewer than three defined points the result falls back to the line. In the last case
// dropping x = 1 leaves (0, 1) and (2, 5), hence slope 2, intercept 1 and c = 0.
TEST(LeastSquareParabola, ExactParabolas) {
    struct Case {
        const char* what;
        std::vector<double> x, y;
        double a, b, c;
    };
    const Case cases[] = {
        {"through (-1, 2), (0, 1), (1, 2)", {-1, 0, 1}, {2, 1, 2}, 1.0, 0.0, 1.0},
        {"y = 3 - 2x + 0.5x^2 at five points", {1, 2, 3, 4, 5}, {1.5, 1.0, 1.5, 3.0, 5.5}, 3.0, -2.0, 0.5},
        {"an undefined y is left out", {1, 2, 3, 4, 5}, {1.5, U, 1.5, 3.0, 5.5}, 3.0, -2.0, 0.5},
        {"two points: the line, c = 0", {0, 1}, {1, 3}, 1.0, 2.0, 0.0},
        {"three points, one undefined: the line", {0, 1, 2}, {1, U, 5}, 1.0, 2.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fit f = parabola(c.x, c.y);
        EXPECT_EQ(f.code, 0);
        EXPECT_NEAR(f.a, c.a, 1e-12);
        EXPECT_NEAR(f.b, c.b, 1e-12);
        EXPECT_NEAR(f.c, c.c, 1e-12);
    }
}

TEST(LeastSquareParabola, ResidualsAreOrthogonalToTheFit) {
    const std::vector<double> x{0.0, 0.5, 1.3, 2.0, 2.9, 3.1, 4.4, 5.0};
    const std::vector<double> y{4.1, 3.2, 2.5, 2.4, 2.9, 3.4, 5.3, 7.0};
    const Fit f = parabola(x, y);
    ASSERT_EQ(f.code, 0);
    // One sum for each coefficient: the residuals must vanish when weighted by 1, x and x^2.
    // Rounding errors in r are multiplied by up to 25 in m2, as x reaches 5.
    double m0 = 0.0, m1 = 0.0, m2 = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = y[i] - (f.a + f.b * x[i] + f.c * x[i] * x[i]);
        m0 += r;
        m1 += r * x[i];
        m2 += r * x[i] * x[i];
    }
    EXPECT_NEAR(m0, 0.0, 1e-10);
    EXPECT_NEAR(m1, 0.0, 1e-10);
    EXPECT_NEAR(m2, 0.0, 1e-10);
}

TEST(LeastSquareParabola, FailuresKeepTheCalleesCode) {
    // Three points at one x: the normal equations are singular; the decomposition's code stands
    // and its message follows the parabola's own line.
    const Fit s = parabola({2, 2, 2}, {1, 2, 3});
    // In powers of x the normal equations have the rows (3, 6, 12), (6, 12, 24) and (12, 24, 48),
    // all multiples of the first, so elimination runs out of nonzero pivots.
    EXPECT_EQ(s.code, packed(31, 12, 4));
    EXPECT_TRUE(s.msg.holds("Cannot fit a least-square parabola to data\n"
                            "Cannot solve system of equations. Coefficient matrix is singular."))
        << s.msg.trimmed();
    EXPECT_EQ(s.a, U);
    EXPECT_EQ(s.b, U);
    EXPECT_EQ(s.c, U);

    // One defined point: the line's error, c = 0.
    const Fit one = parabola({1, 2, 3}, {U, 7, U});
    EXPECT_EQ(one.code, packed(29, 12, 4));
    // Here c is 0 and not U as in the singular case: the fallback to the line settles c even when
    // the line itself then fails.
    EXPECT_EQ(one.c, 0.0);
    EXPECT_EQ(one.a, U);
}

// ---------------------------------------------------------------------------------------------
// Decomposition and substitution

struct Solved {
    // The n by n factors in column-major order, kept apart from the input matrix.
    std::vector<double> lu;
    // Row order chosen by pivoting, numbered from 1; a swap of two rows reads {2, 1}.
    std::vector<int> rows;
    // Keeps its 4242 fill when the decomposition fails, since no substitution is run then.
    std::vector<double> x;
    int code = -12345;
    MessageBuffer msg;
};

// Expects a in column-major order with n * n values and b with n. The factors and the row order
// from the first call are passed unchanged to the second, which needs both to match.
Solved solve(int n, const std::vector<double>& a, const std::vector<double>& b) {
    Solved s;
    s.lu.assign(a.size(), 4242.0);
    s.rows.assign(static_cast<std::size_t>(n), -1);
    s.x.assign(static_cast<std::size_t>(n), 4242.0);
    matrixdecomp(n, views::Mat<const double>(a.data(), n, n), views::Mat<double>(s.lu.data(), n, n),
                 views::Vec<int>(s.rows.data(), n), s.code, s.msg.text());
    // Substitution divides by the pivots, so it may run only on factors that were reported as
    // good.
    if (s.code == 0)
        matrixsolve(n, views::Mat<const double>(s.lu.data(), n, n), views::Vec<const int>(s.rows.data(), n), in(b),
                    out(s.x));
    return s;
}

TEST(MatrixDecomp, PivotsAndSolves) {
    // Rows (0, 1) and (1, 0): the zero pivot makes the rows swap.
    const Solved swap = solve(2, {0, 1, 1, 0}, {2, 3});
    // The equations read x2 = 2 and x1 = 3, so the solution is b with its entries exchanged. Small
    // integers and pivots of 1 leave no rounding, which permits exact comparison.
    EXPECT_EQ(swap.code, 0);
    EXPECT_EQ(swap.rows, (std::vector<int>{2, 1}));
    EXPECT_EQ(swap.x, (std::vector<double>{3, 2}));

    // A 3 x 3 system with the solution (1, -2, 3); column-major storage.
    //   2x + y - z = -3,  -3x - y + 2z = 5,  -2x + y + 2z = 2
    const Solved s = solve(3, {2, -3, -2, 1, -1, 1, -1, 2, 2}, {-3, 5, 2});
    EXPECT_EQ(s.code, 0);
    ASSERT_EQ(s.x.size(), 3u);
    EXPECT_NEAR(s.x[0], 1.0, 1e-14);
    EXPECT_NEAR(s.x[1], -2.0, 1e-14);
    EXPECT_NEAR(s.x[2], 3.0, 1e-14);
}

// With equal rows (1, 2) and (1, 2), subtracting one from the other leaves a last pivot of 0. With
// the zero column, the third column is no multiple of the first, so the last pivot stays nonzero
// and the earlier code is not replaced.
TEST(MatrixDecomp, Failures) {
    struct Case {
        const char* what;
        int n;
        std::vector<double> a;
        int code;
        const char* message;
    };
    // The last failure found is the one reported: a zero row also leaves the last pivot 0.
    const Case cases[] = {
        {"a row of zeros", 2, {1, 0, 2, 0}, packed(31, 12, 4),
         "Cannot solve system of equations. Coefficient matrix is singular."},
        {"equal rows", 2, {1, 1, 2, 2}, packed(31, 12, 4),
         "Cannot solve system of equations. Coefficient matrix is singular."},
        {"a column of zeros", 3, {1, 2, 3, 0, 0, 0, 4, 5, 7}, packed(31, 11, 4),
         "Cannot solve system of equations. Coefficient matrix contains a zero row."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The right-hand side is only a filler of the right length: each case fails in the
        // decomposition, before it would be read.
        const Solved s = solve(c.n, c.a, std::vector<double>(static_cast<std::size_t>(c.n), 1.0));
        EXPECT_EQ(s.code, c.code);
        EXPECT_TRUE(s.msg.holds(c.message)) << s.msg.trimmed();
    }
}

TEST(MatrixDecomp, FactorsInPlace) {
    std::vector<double> m{4, 2, 2, 3};  // column-major (4, 2; 2, 3)
    int rows[2];
    int code = -1;
    MessageBuffer msg;
    // Input and output views share the storage of m, so the factors overwrite the matrix and the
    // original coefficients are gone afterwards.
    matrixdecomp(2, views::Mat<const double>(m.data(), 2, 2), views::Mat<double>(m.data(), 2, 2),
                 views::Vec<int>(rows, 2), code, msg.text());
    // The row order has no initial values, so going on after a failed decomposition could index
    // with garbage.
    ASSERT_EQ(code, 0);
    const std::vector<double> b{10, 8};
    std::vector<double> x(2);
    matrixsolve(2, views::Mat<const double>(m.data(), 2, 2), views::Vec<const int>(rows, 2), in(b), out(x));
    // By hand: the pivots are 4 and 3 - 2 * 2 / 4 = 2, and the second right-hand value becomes 8 -
    // 10 / 2 = 3. Going back, x[1] = 3 / 2 = 1.5 and x[0] = (10 - 2 * 1.5) / 4 = 1.75.
    EXPECT_NEAR(x[0], 1.75, 1e-15);
    EXPECT_NEAR(x[1], 1.5, 1e-15);
}

}  // namespace
