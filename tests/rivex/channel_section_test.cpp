// Uniform-flow hydraulics of prism, circular and 8-point sections, checked against Manning's
// formula evaluated here by closed form and bisection, and against each other where the
// sections coincide.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ChannelSection.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Manning's flow of a trapezoid at depth d (exact exponent 2/3).
double trapezoidflow(double n, double s, double b, double z, double d) {
    const double a = (b + z * d) * d;
    const double p = b + 2.0 * d * std::sqrt(z * z + 1.0);
    return a * std::pow(a / p, 2.0 / 3.0) * std::sqrt(s) / n;
}

// Normal depth of a trapezoid by bisection, to far below the routines' tolerances.
double trapezoiddepth(double n, double s, double b, double z, double q) {
    double lo = 0.0, hi = 1.0;
    while (trapezoidflow(n, s, b, z, hi) < q) hi *= 2.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (trapezoidflow(n, s, b, z, mid) < q ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// dQ/dA of the trapezoid by a central difference of the exact formula.
double trapezoidcelerity(double n, double s, double b, double z, double d) {
    const double h = 1e-6 * d;
    const double a1 = (b + z * (d - h)) * (d - h), a2 = (b + z * (d + h)) * (d + h);
    return (trapezoidflow(n, s, b, z, d + h) - trapezoidflow(n, s, b, z, d - h)) / (a2 - a1);
}

struct Section {
    double depth = 4242.0, area = 4242.0, topwidth = 4242.0, celerity = 4242.0;
    int code = -12345;
    MessageBuffer msg;
};

Section prism(double s, double n, double b, double z, double q, double initial = 0.0) {
    Section r;
    channeldepthprism(s, n, b, z, q, initial, r.depth, r.area, r.topwidth, r.celerity, r.code, r.msg.text());
    return r;
}

Section circle(double s, double n, double dia, double q) {
    Section r;
    channeldepthcircle(s, n, dia, q, r.depth, r.area, r.topwidth, r.celerity, r.code, r.msg.text());
    return r;
}

// An 8-point section: stations, elevations, n of left overbank, channel, right overbank.
struct EightPoint {
    std::vector<double> x, y, n;
};

Section eightpoint(double s, const EightPoint& xs, double q, double initial = 0.0) {
    Section r;
    channeldepth8point(s, in(xs.x), in(xs.y), in(xs.n), q, initial, r.depth, r.area, r.topwidth, r.celerity, r.code,
                       r.msg.text());
    return r;
}

// A rectangle of width 10 and banks 10 high drawn with 8 points: vertical walls at the bank
// stations, overbank segments of zero length.
EightPoint rectangle8(double n = 0.035) {
    return {{0, 0, 0, 0, 10, 10, 10, 10}, {10, 10, 10, 0, 0, 10, 10, 10}, {n, n, n}};
}

// A trapezoid, bottom 10 wide, side slopes 2:1, banks 5 high, with flat overbanks beyond.
EightPoint trapezoid8(double n = 0.03) {
    return {{-40, -20, 0, 10, 20, 30, 50, 70}, {6, 5, 5, 0, 0, 5, 5, 6}, {0.06, n, 0.06}};
}

void expectundefined(const Section& r) {
    EXPECT_EQ(r.depth, U);
    EXPECT_EQ(r.area, U);
    EXPECT_EQ(r.topwidth, U);
    EXPECT_EQ(r.celerity, U);
}

// --- prism ------------------------------------------------------------------------------

struct PrismCase {
    const char* what;
    double n, s, b, z, q;
};

class PrismNormalDepth : public testing::TestWithParam<PrismCase> {};

TEST_P(PrismNormalDepth, AgreesWithManningByBisection) {
    const PrismCase& c = GetParam();
    const Section r = prism(c.s, c.n, c.b, c.z, c.q);
    ASSERT_EQ(r.code, 0) << r.msg.trimmed();
    const double want = trapezoiddepth(c.n, c.s, c.b, c.z, c.q);
    // Newton stops once a step is below 0.01; near the root the step is far smaller.
    EXPECT_NEAR(r.depth, want, 0.01);
    EXPECT_NEAR(r.area, (c.b + c.z * r.depth) * r.depth, 1e-9 * r.area);
    EXPECT_NEAR(r.topwidth, c.b + 2.0 * c.z * r.depth, 1e-9 * r.topwidth);
    // The single-precision exponents shift the celerity by parts in 10^7 at most.
    EXPECT_NEAR(r.celerity, trapezoidcelerity(c.n, c.s, c.b, c.z, r.depth), 1e-5 * r.celerity);
}

INSTANTIATE_TEST_SUITE_P(
    ChannelDepthPrism, PrismNormalDepth,
    testing::Values(PrismCase{"rectangle", 0.03, 0.001, 10.0, 0.0, 50.0},
                    PrismCase{"trapezoid", 0.035, 0.0005, 6.0, 2.0, 120.0},
                    PrismCase{"triangle", 0.025, 0.002, 0.0, 1.5, 8.0},
                    PrismCase{"wide_shallow", 0.04, 0.0001, 200.0, 3.0, 30.0},
                    PrismCase{"large_flood", 0.05, 0.0003, 40.0, 2.5, 5000.0}),
    [](const testing::TestParamInfo<PrismCase>& i) { return std::string(i.param.what); });

TEST(ChannelDepthPrism, CelerityLimitsOfTheShapes) {
    // A triangle's wave moves at 4/3 of the water's velocity, a very wide rectangle's at 5/3.
    const Section tri = prism(0.001, 0.03, 0.0, 2.0, 20.0);
    ASSERT_EQ(tri.code, 0);
    EXPECT_NEAR(tri.celerity / (20.0 / tri.area), 4.0 / 3.0, 0.01);
    const Section wide = prism(0.001, 0.03, 5000.0, 0.0, 500.0);
    ASSERT_EQ(wide.code, 0);
    EXPECT_NEAR(wide.celerity / (500.0 / wide.area), 5.0 / 3.0, 0.01);
}

TEST(ChannelDepthPrism, NoFlowIsDryWithoutLookingAtTheSection) {
    for (const double q : {0.0, -5.0}) {
        const Section r = prism(-1.0, 0.0, 7.0, -2.0, q);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.depth, 0.0);
        EXPECT_EQ(r.area, 0.0);
        EXPECT_EQ(r.topwidth, 7.0);
        EXPECT_EQ(r.celerity, 0.0);
    }
}

struct Rejected {
    const char* what;
    double s, n, b, z;
    int error;
    const char* message;
};

class PrismRejected : public testing::TestWithParam<Rejected> {};

TEST_P(PrismRejected, GivesTheCodeAndUndefinedResults) {
    const Rejected& c = GetParam();
    const Section r = prism(c.s, c.n, c.b, c.z, 25.0);
    EXPECT_EQ(r.code, packed(21, c.error, 4));
    EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
    expectundefined(r);
}

INSTANTIATE_TEST_SUITE_P(
    ChannelDepthPrism, PrismRejected,
    testing::Values(Rejected{"zero_n", 0.001, 0.0, 5, 1, 11, "Manning's n is zero or negative: 0.0"},
                    Rejected{"nan_n", 0.001, kNaN, 5, 1, 11, "Manning's n is zero or negative: NaN"},
                    Rejected{"negative_side_slope", 0.001, 0.03, 5, -1, 12, "Channel side slope is negative: -1."},
                    Rejected{"zero_slope", 0.0, 0.03, 5, 1, 13, "Channel slope is zero or negative: 0.0"},
                    Rejected{"negative_slope", -0.002, 0.03, 5, 1, 13,
                             "Channel slope is zero or negative: -0.002"},
                    // Checked in the order n, side slope, slope.
                    Rejected{"first_failure_reported", -1.0, -1.0, 5, -1, 11,
                             "Manning's n is zero or negative: -1."},
                    // No bottom and vertical sides: no area at any depth, no depth.
                    Rejected{"no_area", 0.001, 0.03, 0.0, 0.0, 14, "Channel depth cannot be computed for flow: 25."},
                    // A negative bottom width is no section, with sloping sides too (where a
                    // depth could be found for it); tested after the side slope.
                    Rejected{"negative_bottom", 0.001, 0.03, -5.0, 0.0, 15, "Channel bottom width is negative: -5."},
                    Rejected{"negative_bottom_sloping_sides", 0.001, 0.03, -5.0, 2.0, 15,
                             "Channel bottom width is negative: -5."},
                    Rejected{"side_slope_before_bottom", 0.001, 0.03, -5.0, -1.0, 12,
                             "Channel side slope is negative: -1."},
                    Rejected{"bottom_before_slope", 0.0, 0.03, -0.5, 2.0, 15, "Channel bottom width is negative: -0.5"},
                    Rejected{"infinite_bottom", 0.001, 0.03, INFINITY, 2.0, 14,
                             "Channel depth cannot be computed for flow: 25."}),
    [](const testing::TestParamInfo<Rejected>& i) { return std::string(i.param.what); });

TEST(ChannelDepthPrism, ZeroSideSlopeIsARectangle) {
    const Section r = prism(0.001, 0.03, 10.0, 0.0, 50.0);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.topwidth, 10.0);
}

// --- circle -----------------------------------------------------------------------------

TEST(ChannelDepthCircle, HalfFullPipeCarriesManningsHalfFullFlow) {
    // Half full: A = pi D^2 / 8, R = D / 4. The conduit's power law matches Manning there to
    // a third of a percent, so the depth is half the diameter and the top width the diameter.
    for (const double dia : {0.6, 1.5, 3.0}) {
        SCOPED_TRACE(dia);
        const double n = 0.013, s = 0.004;
        const double a = kPi * dia * dia / 8.0;
        const double q = a * std::pow(dia / 4.0, 2.0 / 3.0) * std::sqrt(s) / n;
        const Section r = circle(s, n, dia, q);
        ASSERT_EQ(r.code, 0) << r.msg.trimmed();
        EXPECT_NEAR(r.area, a, 0.005 * a);
        EXPECT_NEAR(r.depth, 0.5 * dia, 0.01);
        EXPECT_NEAR(r.topwidth, dia, 0.01 * dia);
    }
}

TEST(ChannelDepthCircle, DepthMatchesTheSegmentArea) {
    // The depth found is the one whose circular segment holds the power-law area; celerity of
    // Q = alpha A^1.25 is 1.25 Q / A.
    const double dia = 2.0, r0 = 1.0;
    for (const double q : {0.05, 0.5, 2.0, 5.0}) {
        SCOPED_TRACE(q);
        const Section r = circle(0.002, 0.015, dia, q);
        ASSERT_EQ(r.code, 0);
        const double h = r.depth;
        const double theta = 2.0 * std::acos((r0 - h) / r0);
        const double segment = 0.5 * r0 * r0 * (theta - std::sin(theta));
        // Newton's last step is under 0.01 of depth; the area follows by the top width.
        EXPECT_NEAR(segment, r.area, 0.01 * r.topwidth);
        EXPECT_NEAR(r.topwidth, 2.0 * std::sqrt(h * (dia - h)), 1e-9);
        // The area's exponent 0.8 is single precision, not exactly 1 / 1.25.
        EXPECT_NEAR(r.celerity, 1.25 * q / r.area, 1e-6 * r.celerity);
    }
}

TEST(ChannelDepthCircle, NearlyFullHoldsTheDepth) {
    const double dia = 2.0;
    const Section r = circle(0.002, 0.015, dia, 50.0);
    EXPECT_EQ(r.code, packed(22, 2, 2));
    EXPECT_TRUE(r.msg.holds("Flow area is greater than 0.65 * diameter-squared.\n"
                            "Depth and top width are assumed to be constant."))
        << r.msg.trimmed();
    // 0.771 in single precision times the diameter: 2 x 0.7710000276565552, the float
    // constant printed to 17 digits by /usr/bin/python3 with numpy.float32(0.771).
    EXPECT_EQ(r.depth, 1.5420000553131104);
    EXPECT_GT(r.area, 0.65 * dia * dia);
    EXPECT_NEAR(r.topwidth, 2.0 * std::sqrt(r.depth * (dia - r.depth)), 1e-12);
    EXPECT_NEAR(r.celerity, 1.25 * 50.0 / r.area, 1e-6 * r.celerity);
}

TEST(ChannelDepthCircle, RejectsBadSectionInOrder) {
    struct Case {
        double s, n, d;
        int error;
        const char* message;
    };
    for (const Case& c : {Case{0.001, 0.0, 1.0, 11, "Manning's n is zero or negative: 0.0"},
                          Case{0.001, 0.013, -1.0, 12, "Channel diameter is zero or negative: -1."},
                          Case{0.001, 0.013, kNaN, 12, "Channel diameter is zero or negative: NaN"},
                          Case{0.0, 0.013, 1.0, 13, "Channel slope is zero or negative: 0.0"},
                          Case{-1.0, -1.0, -1.0, 11, "Manning's n is zero or negative: -1."}}) {
        SCOPED_TRACE(c.message);
        const Section r = circle(c.s, c.n, c.d, 1.0);
        EXPECT_EQ(r.code, packed(22, c.error, 4));
        EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
        expectundefined(r);
    }
    // A flow, diameter or n that is not finite: no depth, as for the other sections.
    struct Unknown {
        const char* what;
        double n, d, q;
        const char* message;
    };
    for (const Unknown& c : {Unknown{"NaN flow", 0.013, 1.0, kNaN, "Channel depth cannot be computed for flow: NaN"},
                             Unknown{"infinite flow", 0.013, 1.0, INFINITY,
                                     "Channel depth cannot be computed for flow: Infinity"},
                             Unknown{"infinite diameter", 0.013, INFINITY, 1.0,
                                     "Channel depth cannot be computed for flow: 1."},
                             Unknown{"infinite n", INFINITY, 1.0, 1.0, "Channel depth cannot be computed for flow: 1."}}) {
        SCOPED_TRACE(c.what);
        const Section r = circle(0.001, c.n, c.d, c.q);
        EXPECT_EQ(r.code, packed(22, 14, 4));
        EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
        expectundefined(r);
    }
    const Section dry = circle(-1.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(dry.code, 0);
    EXPECT_EQ(dry.depth, 0.0);
    EXPECT_EQ(dry.topwidth, 0.0);
}

// --- 8-point section --------------------------------------------------------------------

struct Conveyance {
    double area = 4242.0, conveyance = 4242.0, topwidth = 4242.0;
    int code = -12345;
    MessageBuffer msg;
};

Conveyance conveyance(const EightPoint& xs, double e) {
    Conveyance c;
    conveyance8point(e, in(xs.x), in(xs.y), in(xs.n), c.area, c.conveyance, c.topwidth, c.code, c.msg.text());
    return c;
}

TEST(Conveyance8Point, TrapezoidInBankByGeometry) {
    // Water 3 deep in the trapezoid: A = (10 + 2 x 3) x 3, P = 10 + 2 x 3 sqrt(5).
    const Conveyance c = conveyance(trapezoid8(0.03), 3.0);
    ASSERT_EQ(c.code, 0);
    const double a = 48.0, p = 10.0 + 6.0 * std::sqrt(5.0);
    EXPECT_NEAR(c.area, a, 1e-12);
    EXPECT_NEAR(c.topwidth, 22.0, 1e-12);
    // Manning's exponent is a single-precision 2/3: parts in 10^8.
    EXPECT_NEAR(c.conveyance, a * std::pow(a / p, 2.0 / 3.0) / 0.03, 1e-6 * c.conveyance);
}

TEST(Conveyance8Point, OverbanksAddTheirOwnConveyance) {
    // Water 1 above the banks: each overbank holds a wedge and a strip and conveys with its
    // own n and wetted perimeter; the channel's perimeter ends at the bank stations.
    const EightPoint xs = trapezoid8(0.03);
    const Conveyance c = conveyance(xs, 6.0);
    ASSERT_EQ(c.code, 0);
    // Left overbank: from x = -40 (y 6, the end: depth 0) to -20 (y 5), then flat to 0.
    const double aover = 0.5 * 1.0 * 20.0 + 1.0 * 20.0;
    const double pover = std::sqrt(400.0 + 1.0) + 20.0;
    const double achannel = (10.0 + 2.0 * 5.0) * 5.0 + 30.0 * 1.0;
    const double pchannel = 10.0 + 10.0 * std::sqrt(5.0);
    auto k = [](double a, double p, double n) { return a * std::pow(a / p, 2.0 / 3.0) / n; };
    EXPECT_NEAR(c.area, 2.0 * aover + achannel, 1e-9);
    EXPECT_NEAR(c.topwidth, 110.0, 1e-9);
    EXPECT_NEAR(c.conveyance, 2.0 * k(aover, pover, 0.06) + k(achannel, pchannel, 0.03), 1e-5 * c.conveyance);
}

TEST(Conveyance8Point, DryWetEndsAndBadValues) {
    const EightPoint xs = trapezoid8();
    const Conveyance dry = conveyance(xs, -1.0);
    EXPECT_EQ(dry.code, 0);
    EXPECT_EQ(dry.area, 0.0);
    EXPECT_EQ(dry.conveyance, 0.0);
    EXPECT_EQ(dry.topwidth, 0.0);

    // Above both ends: nothing beyond the end stations.
    EXPECT_NEAR(conveyance(xs, 20.0).topwidth, 110.0, 1e-12);

    // A dry overbank's n is never used; a wetted one's is.
    EightPoint badn = xs;
    badn.n[0] = 0.0;
    EXPECT_EQ(conveyance(badn, 3.0).code, 0);
    const Conveyance wet = conveyance(badn, 5.5);
    EXPECT_EQ(wet.code, packed(24, 11, 4));
    EXPECT_TRUE(wet.msg.holds("Manning's n is zero or negative: 0.0")) << wet.msg.trimmed();
    EXPECT_EQ(wet.conveyance, U);
    EXPECT_NEAR(wet.area, conveyance(xs, 5.5).area, 1e-12);

    EightPoint back = xs;
    back.x[4] = 5.0;  // point 5 closer to point 1 than point 4
    const Conveyance order = conveyance(back, 3.0);
    EXPECT_EQ(order.code, packed(24, 12, 4));
    EXPECT_TRUE(order.msg.holds("Cross-section stations are out of order: 10., 5.")) << order.msg.trimmed();
    EXPECT_EQ(order.area, U);
    EXPECT_EQ(order.conveyance, U);
    EXPECT_EQ(order.topwidth, U);
}

TEST(ChannelDepth8Point, RectangleAgreesWithThePrism) {
    for (const double q : {5.0, 40.0, 150.0}) {
        SCOPED_TRACE(q);
        const Section r = eightpoint(0.001, rectangle8(0.035), q);
        const Section p = prism(0.001, 0.035, 10.0, 0.0, q);
        ASSERT_EQ(r.code, 0) << r.msg.trimmed();
        EXPECT_NEAR(r.depth, trapezoiddepth(0.035, 0.001, 10.0, 0.0, q), 0.01);
        EXPECT_NEAR(r.depth, p.depth, 0.01);
        EXPECT_NEAR(r.topwidth, 10.0, 1e-12);
        EXPECT_NEAR(r.area, 10.0 * r.depth, 1e-9);
        // A difference over 0.01 of depth against the exact derivative at the same depth.
        EXPECT_NEAR(r.celerity, trapezoidcelerity(0.035, 0.001, 10.0, 0.0, r.depth), 0.01 * r.celerity);
    }
}

TEST(ChannelDepth8Point, TrapezoidInBankAgreesWithManning) {
    const Section r = eightpoint(0.0005, trapezoid8(0.03), 60.0, 1.0);
    ASSERT_EQ(r.code, 0);
    EXPECT_NEAR(r.depth, trapezoiddepth(0.03, 0.0005, 10.0, 2.0, 60.0), 0.01);
    EXPECT_NEAR(r.celerity, trapezoidcelerity(0.03, 0.0005, 10.0, 2.0, r.depth), 0.01 * r.celerity);
}

TEST(ChannelDepth8Point, StationsRightToLeftGiveTheSameDepth) {
    // The routine's own first guess must not turn negative when the stations decrease.
    EightPoint mirrored = trapezoid8();
    for (double& x : mirrored.x) x = -x;
    std::swap(mirrored.n[0], mirrored.n[2]);
    for (const double q : {10.0, 60.0, 400.0}) {
        SCOPED_TRACE(q);
        const Section a = eightpoint(0.0005, trapezoid8(), q);
        const Section b = eightpoint(0.0005, mirrored, q);
        ASSERT_EQ(a.code, 0);
        ASSERT_EQ(b.code, 0) << b.msg.trimmed();
        EXPECT_NEAR(b.depth, a.depth, 0.01);
        EXPECT_NEAR(b.celerity, a.celerity, 0.02 * a.celerity);
    }
}

TEST(ChannelDepth8Point, CoincidingBankStationsFallBackOnTheWholeSection) {
    // A V of two overbanks meeting at the bank stations: the same as a triangle of side
    // slope 1 (each half has the whole triangle's hydraulic radius).
    const EightPoint v{{0, 2.5, 5, 5, 5, 5, 7.5, 10}, {5, 2.5, 0, 0, 0, 0, 2.5, 5}, {0.03, 0.03, 0.03}};
    const Section r = eightpoint(0.001, v, 3.0);
    ASSERT_EQ(r.code, 0) << r.msg.trimmed();
    EXPECT_NEAR(r.depth, trapezoiddepth(0.03, 0.001, 0.0, 1.0, 3.0), 0.01);
    EXPECT_TRUE(std::isfinite(r.celerity));
    EXPECT_GT(r.celerity, 0.0);
}

TEST(ChannelDepth8Point, SectionWithoutAreaIsAnError) {
    // Every point at one station: no depth carries any flow.
    const EightPoint wall{{3, 3, 3, 3, 3, 3, 3, 3}, {9, 8, 7, 0, 0, 7, 8, 9}, {0.03, 0.03, 0.03}};
    const Section r = eightpoint(0.001, wall, 10.0);
    EXPECT_EQ(r.code, packed(23, 14, 4));
    EXPECT_TRUE(r.msg.holds("Channel depth cannot be computed for flow: 10.")) << r.msg.trimmed();
    expectundefined(r);
}

TEST(ChannelDepth8Point, ChecksFlowThenSlopeThenN) {
    EightPoint badn = trapezoid8();
    badn.n[2] = -0.01;  // a dry right overbank: still rejected before any iteration
    struct Case {
        double s;
        EightPoint xs;
        double q;
        int code;
        const char* message;
    };
    for (const Case& c : {Case{0.0, badn, 0.0, 0, nullptr}, Case{-1.0, badn, -3.0, 0, nullptr},
                          Case{0.0, badn, 10.0, packed(23, 13, 4), "Channel slope is zero or negative: 0.0"},
                          Case{0.001, badn, 10.0, packed(23, 11, 4), "Manning's n is zero or negative: -0.01"}}) {
        SCOPED_TRACE(c.code);
        const Section r = eightpoint(c.s, c.xs, c.q);
        EXPECT_EQ(r.code, c.code);
        if (c.message == nullptr) {
            EXPECT_EQ(r.depth, 0.0);
            EXPECT_EQ(r.area, 0.0);
            EXPECT_EQ(r.topwidth, 0.0);
            EXPECT_EQ(r.celerity, 0.0);
        } else {
            EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
            expectundefined(r);
        }
    }
    // A point that is not finite describes no section; tested after n.
    struct Point {
        bool station;
        int i;
        double value;
        const char* message;
    };
    for (const Point& c :
         {Point{true, 4, kNaN, "Cross-section point 4 is not finite: station NaN, elevation 0.0"},
          Point{false, 1, kNaN, "Cross-section point 1 is not finite: station -40., elevation NaN"},
          Point{false, 8, INFINITY, "Cross-section point 8 is not finite: station 70., elevation Infinity"},
          Point{true, 8, -INFINITY, "Cross-section point 8 is not finite: station -Infinity, elevation 6."}}) {
        SCOPED_TRACE(c.message);
        EightPoint xs = trapezoid8();
        (c.station ? xs.x : xs.y)[static_cast<std::size_t>(c.i - 1)] = c.value;
        const Section r = eightpoint(0.001, xs, 10.0);
        EXPECT_EQ(r.code, packed(23, 15, 4));
        EXPECT_TRUE(r.msg.holds(c.message)) << r.msg.trimmed();
        expectundefined(r);
        xs.n[0] = 0.0;
        EXPECT_EQ(eightpoint(0.001, xs, 10.0).code, packed(23, 11, 4));
    }
    // A section out of order keeps the conveyance routine's code and message.
    EightPoint back = trapezoid8();
    back.x[4] = 5.0;
    const Section r = eightpoint(0.001, back, 10.0);
    EXPECT_EQ(r.code, packed(24, 12, 4));
    EXPECT_TRUE(r.msg.holds("Cross-section stations are out of order: 10., 5.")) << r.msg.trimmed();
    expectundefined(r);
}

struct Flow {
    double flow = 4242.0, area = 4242.0, topwidth = 4242.0, celerity = 4242.0;
    int code = -12345;
    MessageBuffer msg;
};

Flow flowat(double s, const EightPoint& xs, double d) {
    Flow f;
    channelflow8point(s, in(xs.x), in(xs.y), in(xs.n), d, f.flow, f.area, f.topwidth, f.celerity, f.code,
                      f.msg.text());
    return f;
}

TEST(ChannelFlow8Point, FlowAtADepthInvertsTheNormalDepth) {
    const EightPoint xs = trapezoid8();
    EXPECT_NEAR(flowat(0.0005, xs, 3.0).flow, trapezoidflow(0.03, 0.0005, 10.0, 2.0, 3.0), 1e-6);
    for (const double q : {8.0, 80.0, 600.0}) {
        SCOPED_TRACE(q);
        const Section d = eightpoint(0.0005, xs, q);
        const Flow f = flowat(0.0005, xs, d.depth);
        ASSERT_EQ(f.code, 0);
        // The depth is good to about a millimetre; dQ = celerity x top width x dd.
        EXPECT_NEAR(f.flow, q, 0.005 * f.celerity * f.topwidth);
        EXPECT_NEAR(f.area, d.area, 1e-9 * d.area);
        EXPECT_NEAR(f.celerity, d.celerity, 1e-9 * d.celerity);
    }
}

TEST(ChannelFlow8Point, SlopeAndDepthLimits) {
    const EightPoint xs = trapezoid8();
    const Flow flat = flowat(0.0, xs, 2.0);
    EXPECT_EQ(flat.code, 0);
    EXPECT_EQ(flat.flow, 0.0);
    EXPECT_EQ(flat.celerity, 0.0);
    EXPECT_NEAR(flat.area, 28.0, 1e-12);

    const Flow negative = flowat(-0.001, xs, 2.0);
    EXPECT_EQ(negative.code, packed(23, 13, 4));
    EXPECT_TRUE(negative.msg.holds("Channel Slope is negative: -0.001")) << negative.msg.trimmed();
    EXPECT_EQ(negative.flow, U);
    EXPECT_EQ(negative.celerity, U);

    const Flow dry = flowat(-0.001, xs, 0.0);
    EXPECT_EQ(dry.code, 0);
    EXPECT_EQ(dry.flow, 0.0);
    EXPECT_EQ(dry.topwidth, 0.0);
}

struct Table {
    std::vector<double> storage, outflow, elevation;
    int code = -12345;
    MessageBuffer msg;
};

Table storagetable(double length, double s, const EightPoint& xs, double maxelev, int rows, int capacity) {
    Table t;
    t.storage.assign(static_cast<std::size_t>(capacity), 4242.0);
    t.outflow.assign(static_cast<std::size_t>(capacity), 4242.0);
    t.elevation.assign(static_cast<std::size_t>(capacity), 4242.0);
    storageoutflow8point(length, s, in(xs.x), in(xs.y), in(xs.n), maxelev, rows, out(t.storage), out(t.outflow),
                         out(t.elevation), t.code, t.msg.text());
    return t;
}

TEST(StorageOutflow8Point, RowsFromTheBedToTheTop) {
    const EightPoint xs = rectangle8(0.035);
    const Table t = storagetable(1000.0, 0.001, xs, 4.0, 5, 5);
    ASSERT_EQ(t.code, 0);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        const double d = 1.0 * i;
        EXPECT_NEAR(t.elevation[static_cast<std::size_t>(i)], d, 1e-12);
        EXPECT_NEAR(t.storage[static_cast<std::size_t>(i)], 10.0 * d * 1000.0, 1e-6);
        const double q = i == 0 ? 0.0 : trapezoidflow(0.035, 0.001, 10, 0, d);
        EXPECT_NEAR(t.outflow[static_cast<std::size_t>(i)], q, 1e-6 * q);
    }
    // A maximum outside the section leaves the top at the highest point.
    const Table whole = storagetable(1000.0, 0.001, xs, 50.0, 3, 3);
    EXPECT_NEAR(whole.elevation[2], 10.0, 1e-12);
}

TEST(StorageOutflow8Point, OneRowAndNone) {
    const Table one = storagetable(1000.0, 0.001, trapezoid8(), 3.0, 1, 2);
    EXPECT_EQ(one.code, 0);
    EXPECT_EQ(one.elevation, (std::vector<double>{0.0, 4242.0}));
    EXPECT_EQ(one.storage, (std::vector<double>{0.0, 4242.0}));
    EXPECT_EQ(one.outflow, (std::vector<double>{0.0, 4242.0}));
    for (const int rows : {0, -3}) {
        const Table none = storagetable(1000.0, 0.001, trapezoid8(), 3.0, rows, 1);
        EXPECT_EQ(none.code, 0);
        EXPECT_EQ(none.storage[0], 4242.0);
        EXPECT_EQ(none.outflow[0], 4242.0);
        EXPECT_EQ(none.elevation[0], 4242.0);
    }
}

TEST(StorageOutflow8Point, FailedRowsAndTheRowsAboveThem) {
    const Table flat = storagetable(1000.0, 0.0, rectangle8(), 3.0, 4, 4);
    EXPECT_EQ(flat.code, packed(33, 13, 4));
    EXPECT_TRUE(flat.msg.holds("Cannot compute storage-outflow table from 8-point cross-section;\n"
                               "Channel slope is zero or negative: 0.0"))
        << flat.msg.trimmed();
    EXPECT_NEAR(flat.storage[1], 10000.0, 1e-9);  // the first computed row keeps its storage
    EXPECT_EQ(flat.outflow[1], U);
    EXPECT_EQ(flat.storage[2], U);
    EXPECT_EQ(flat.outflow[3], U);
    EXPECT_NEAR(flat.elevation[3], 3.0, 1e-12);

    EightPoint back = trapezoid8();
    back.x[4] = 5.0;
    const Table order = storagetable(1000.0, 0.001, back, 3.0, 3, 3);
    EXPECT_EQ(order.code, packed(33, 12, 4));
    EXPECT_TRUE(order.msg.holds("Cannot compute storage-outflow table from 8-point cross-section;\n"
                                "Cross-section stations are out of order: 10., 5."))
        << order.msg.trimmed();
    EXPECT_EQ(order.storage, (std::vector<double>{0.0, U, U}));
    EXPECT_EQ(order.outflow, (std::vector<double>{0.0, U, U}));
}

}  // namespace
