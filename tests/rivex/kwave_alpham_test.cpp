// alpha and m of kinematic-wave channel sections, against Manning's formula (unit coefficient)
// for the section each class stands for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KWave.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

struct Section {
    double alpha = -7.0;
    double m = -7.0;
    int errornumber = 0;
    MessageBuffer msg;
};

Section alpham(double cs, double cn, const std::string& shape, double cw, double cz, int errornumber = 0) {
    Section s;
    s.errornumber = errornumber;
    kwavealpham(cs, cn, shape, cw, cz, s.alpha, s.m, s.errornumber, s.msg.text());
    return s;
}

// Manning's flow, unit coefficient: Q = A R^(2/3) sqrt(S) / n.
double manning(double area, double perimeter, double s, double n) {
    return area * std::pow(area / perimeter, 2.0 / 3.0) * std::sqrt(s) / n;
}

}  // namespace

TEST(KWaveAlphaM, RejectedSectionsLeaveAlphaAndMAsTheyWere) {
    struct Case {
        double cs, cn;
        const char* shape;
        double cw, cz;
        const char* message;
    } cases[] = {
        {0.0, 0.035, "TRAP", 5.0, 2.0, "Channel slope is zero or negative: 0.0"},
        {-0.002, 0.035, "TRAP", 5.0, 2.0, "Channel slope is zero or negative: -0.002"},
        {0.001, -0.5, "TRAP", 5.0, 2.0, "Manning's n is zero or negative: -0.5"},
        {0.001, 0.035, "CIRC", 0.0, 0.0, "Channel diameter is zero or negative: 0.0"},
        // Vertical sides on no bottom: no section to carry flow (alpha would be infinite).
        {0.001, 0.035, "TRAP", 0.0, 0.0, "Channel bottom width is zero or negative: 0.0"},
        {0.001, 0.035, "    ", -2.0, -1.0, "Channel bottom width is zero or negative: -2."},
        {kNaN, 0.035, "TRAP", 5.0, 2.0, "Channel slope is zero or negative: NaN"},
        {0.001, kNaN, "TRAP", 5.0, 2.0, "Manning's n is zero or negative: NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Section s = alpham(c.cs, c.cn, c.shape, c.cw, c.cz, 1);
        EXPECT_EQ(s.errornumber, 15);
        EXPECT_TRUE(s.msg.holds(c.message)) << s.msg.trimmed();
        EXPECT_EQ(s.alpha, -7.0);
        EXPECT_EQ(s.m, -7.0);
    }
}

TEST(KWaveAlphaM, SuccessKeepsTheIncomingNumberAndMessage) {
    for (int incoming : {0, 1, 3}) {
        Section s = alpham(0.001, 0.035, "TRAP", 5.0, 2.0, incoming);
        EXPECT_EQ(s.errornumber, incoming);
        EXPECT_EQ(s.msg.all(), std::string(kBridgeMessageLength, '#'));
    }
}

// A wide rectangle (depth y, R close to y): Q = B y^(5/3) sqrt(S) / n, that is
// alpha = sqrt(S) / (n B^(2/3)) and m = 5/3 in A = B y.
TEST(KWaveAlphaM, RectangleIsTheWideChannelLaw) {
    const double s = 0.0004, n = 0.03, b = 40.0;
    Section r = alpham(s, n, "RECT", b, 0.0);
    ASSERT_EQ(r.errornumber, 0);
    EXPECT_DOUBLE_EQ(r.m, 5.0 / 3.0);
    for (double y : {0.2, 1.0, 3.0}) {
        const double wide = b * std::pow(y, 5.0 / 3.0) * std::sqrt(s) / n;
        EXPECT_NEAR(r.alpha * std::pow(b * y, r.m), wide, 1e-12 * wide);
    }
}

// A triangle of side slope z: A = z y^2, P = 2 y sqrt(1 + z^2), so Manning gives exactly
// Q = 4^(-1/3) (z / (1 + z^2))^(1/3) A^(4/3) sqrt(S) / n; the method rounds 4^(-1/3) to 0.63.
TEST(KWaveAlphaM, TriangleFollowsManningWithinTheRoundedCoefficient) {
    const double s = 0.002, n = 0.04;
    for (double z : {0.5, 1.0, 3.0}) {
        Section t = alpham(s, n, "TRAP", 0.0, z);
        ASSERT_EQ(t.errornumber, 0);
        EXPECT_DOUBLE_EQ(t.m, 4.0 / 3.0);
        for (double y : {0.3, 2.0}) {
            const double area = z * y * y;
            const double exact = manning(area, 2.0 * y * std::sqrt(1.0 + z * z), s, n);
            EXPECT_NEAR(t.alpha * std::pow(area, t.m) / exact, 1.0, 1e-4);
        }
    }
}

// The fitted trapezoid passes through the Manning flows at the trial depths 0.15 m and 1.5 m
// (the method's exponents 1.66667 and 0.66667 differ from 5/3 and 2/3 by a few 1e-6).
TEST(KWaveAlphaM, TrapezoidPassesThroughManningAtBothTrialDepths) {
    const double s = 0.001, n = 0.035;
    for (double b : {0.5, 5.0, 60.0}) {
        for (double z : {0.5, 2.0}) {
            Section t = alpham(s, n, "TRAP", b, z);
            ASSERT_EQ(t.errornumber, 0);
            for (double y : {0.15, 1.5}) {
                const double area = y * (b + z * y);
                const double exact = manning(area, b + 2.0 * y * std::sqrt(1.0 + z * z), s, n);
                EXPECT_NEAR(t.alpha * std::pow(area, t.m) / exact, 1.0, 2e-5) << b << " " << z << " " << y;
            }
        }
    }
}

// The worked values of the method: a wide trapezoid tends to the rectangle's 5/3, a narrow one
// to the triangle's 4/3.
TEST(KWaveAlphaM, TrapezoidExponentBetweenRectangleAndTriangle) {
    EXPECT_NEAR(alpham(0.001, 0.035, "TRAP", 100.0, 1.0).m, 1.6559, 5e-5);
    EXPECT_NEAR(alpham(0.001, 0.035, "TRAP", 0.01, 1.0).m, 1.3322, 5e-5);
}

TEST(KWaveAlphaM, ShapeCodesChooseTheClass) {
    const double s = 0.001, n = 0.035;
    const Section trapezoid = alpham(s, n, "XXXX", 5.0, 2.0);
    struct Case {
        const char* shape;
        double cw, cz;
        double m;       // expected exponent
        bool sametrap;  // same alpha as the plain trapezoid of width 5 and side slope 2
    } cases[] = {
        {"circ", 5.0, 2.0, trapezoid.m, true},  // codes are compared as written
        {"CIR", 5.0, 2.0, trapezoid.m, true},   // a short code matches nothing
        {"DEEP", 5.0, 2.0, trapezoid.m, true},  // sloped sides: the code has no effect
        {"DEEP", 5.0, 0.0, 4.0 / 3.0, false},
        {"DEEP", 0.0, 0.0, 4.0 / 3.0, false},
        {"CIRC", 2.0, 0.0, 1.25, false},  // a circle whatever the side slope
        {"CIRCULAR", 2.0, 1.0, 1.25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Section x = alpham(s, n, c.shape, c.cw, c.cz);
        ASSERT_EQ(x.errornumber, 0);
        EXPECT_DOUBLE_EQ(x.m, c.m);
        if (c.sametrap) {
            EXPECT_DOUBLE_EQ(x.alpha, trapezoid.alpha);
        }
    }
    // The deep channel does not depend on its width.
    EXPECT_DOUBLE_EQ(alpham(s, n, "DEEP", 5.0, 0.0).alpha, alpham(s, n, "DEEP", 0.0, 0.0).alpha);
    // A circle's alpha grows as the sixth root of the diameter.
    EXPECT_NEAR(alpham(s, n, "CIRC", 64.0, 0.0).alpha / alpham(s, n, "CIRC", 1.0, 0.0).alpha, 2.0, 1e-12);
}

// The fit is a fixed recipe in double precision (trial depths 0.15 and 1.5 m, exponents 1.66667
// and 0.66667, logarithms to base 10). Expected values from an independent /usr/bin/python3
// evaluation of that recipe with math.pow, math.sqrt and math.log10, printed with repr.
TEST(KWaveAlphaM, RecipesPinnedBitForBit) {
    const Section trapezoid = alpham(0.001, 0.035, "TRAP", 100.0, 1.0);
    EXPECT_EQ(trapezoid.m, 1.655927914400625);
    EXPECT_EQ(trapezoid.alpha, 0.0430533394399628);
    const Section rectangle = alpham(0.001, 0.035, "RECT", 12.0, 0.0);
    EXPECT_EQ(rectangle.alpha, 0.172376394119189);
}
