// Barrel section properties checked against closed-form geometry computed here in double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "CulvertGeometry.h"
#include "sluice_test_support.h"

using namespace sluice;

namespace {

// Feeds depths to the barrel section routines and compares the area, top width, hydraulic radius,
// conveyance and centroid height they return with the same quantities worked out in double. The
// shape routines and the table lookup are called directly first, then the search and interpolation
// helpers. The last group goes through c_hydpar, which takes a depth, a flow and a barrel record
// and fills a property record, so fill, bottom roughness and shape dispatch are tested on top of
// the bare shapes. Tests share helper functions but no state, so they can run in any order.
constexpr double kPi = 3.14159265358979323846;

// Circular segment of depth h in a circle of radius r (double, textbook formulas).
struct Seg {
    // perim is the wetted arc alone, without the free surface, and ycen is the centroid height
    // above the invert, not its depth below the water.
    double area, top, perim, ycen;
};
// Needs 0 < h <= 2r: at h = 0 the centroid becomes 0/0, and above 2r acos has no real result. With
// r = 1.5 and h = 1.5 the area is 3.534, the top 3, the arc 4.712 and the centroid 0.863 above the
// invert.
Seg circle_segment(double r, double h) {
    const double c = std::acos((r - h) / r);  // half the central angle
    // Near h = 2r rounding can push the difference just below zero, which sqrt would turn into
    // NaN, hence the clamp.
    const double half = std::sqrt(std::max(0.0, 2.0 * r * h - h * h));
    Seg s;
    s.area = r * r * c - (r - h) * half;
    s.top = 2.0 * half;
    s.perim = 2.0 * r * c;
    // first moment about the invert: r A - (2/3)(2rh - h^2)^(3/2)
    s.ycen = (r * s.area - 2.0 / 3.0 * half * half * half) / s.area;
    return s;
}

// Receives the five outputs in the order the shape routines take them: area, top width, hydraulic
// radius, conveyance, centroid height. The zero defaults mean a test that expects zeros has to
// seed other values first if it wants to notice an output that was not written.
struct Shape {
    float a = 0, t = 0, r = 0, c = 0, y = 0;
};

using sluicetest::barrel;

// Manning conveyance in US customary units, K = 1.486/n A R^(2/3), so dimensions are in feet. For
// n = 0.012, A = 8 and R = 1 it gives about 990.7.
double conveyance(double n, double a, double r) { return 1.486 / n * a * std::pow(r, 2.0 / 3.0); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Circle

TEST(CircPipe, PartialDepthsMatchCircularSegment) {
    const float diam = 3.0f;
    for (float h : {0.15f, 0.6f, 1.2f, 1.5f, 1.9f, 2.4f, 2.85f}) {
        SCOPED_TRACE(h);
        Shape s;
        c_circ_p(false, h, diam, 0.013f, s.a, s.t, s.r, s.c, s.y);
        // The routine takes the diameter, 3, while the reference takes the radius, 1.5. h is
        // widened from the same float the routine received, so the rounding of 0.15 to float does
        // not count as an error.
        const Seg e = circle_segment(1.5, h);
        // 7.07 is about the full area, pi 1.5^2, so the tolerance is relative to the whole pipe
        // and does not tighten at shallow depths.
        EXPECT_NEAR(s.a, e.area, 2e-5 * 7.07);
        EXPECT_NEAR(s.t, e.top, 1e-5);
        EXPECT_NEAR(s.r, e.area / e.perim, 1e-5);
        EXPECT_NEAR(s.y, e.ycen, 2e-5);
        EXPECT_NEAR(s.c, conveyance(0.013, e.area, e.area / e.perim), 1e-5 * s.c);
    }
}

TEST(CircPipe, FullAndAboveFullGiveWholeCircle) {
    for (float h : {3.0f, 3.5f}) {
        Shape s;
        // Depth 3.5 must give the same section as 3.0. The radius is a quarter of the diameter,
        // 7.069 / 9.425 = 0.75, because the whole circumference is wetted.
        c_circ_p(false, h, 3.0f, 0.013f, s.a, s.t, s.r, s.c, s.y);
        EXPECT_NEAR(s.a, kPi * 1.5 * 1.5, 1e-5);
        EXPECT_NEAR(s.t, 0.0, 1e-6);  // 2 rho cos(asin(1)) in single precision
        EXPECT_NEAR(s.r, 0.75, 1e-6);
        EXPECT_FLOAT_EQ(s.y, 1.5f);
    }
}

TEST(CircPipe, EmptyCircleIsZero) {
    // Seeded with ones so that an output the routine leaves alone fails the test. Radius and
    // centroid are both quotients by a zero quantity here and still have to come out as 0.
    Shape s{1, 1, 1, 1, 1};
    c_circ_p(false, 0.0f, 3.0f, 0.013f, s.a, s.t, s.r, s.c, s.y);
    EXPECT_EQ(s.a, 0.0f);
    EXPECT_EQ(s.t, 0.0f);
    EXPECT_EQ(s.r, 0.0f);
    EXPECT_EQ(s.y, 0.0f);
}

TEST(SemiCircle, PartialAndFullMatchClosedForm) {
    const double R = 2.0;  // radius; bottom width 4
    for (float h : {0.2f, 0.8f, 1.4f, 1.9f}) {
        SCOPED_TRACE(h);
        Shape s;
        // With the flag true the third argument is the radius, which is also the rise, whereas the
        // full circle takes its diameter there.
        c_circ_p(true, h, 2.0f, 0.013f, s.a, s.t, s.r, s.c, s.y);
        const double root = std::sqrt(R * R - h * h);
        // The half circle lies on its flat side, so the width at height y is 2 sqrt(R^2 - y^2),
        // and integrating from 0 to h gives this area. At h = R it becomes pi R^2 / 2, the value
        // used for the full section below.
        const double area = h * root + R * R * std::asin(h / R);
        // The flat floor, 2R, is wetted at every positive depth; the two side arcs add R asin(h/R)
        // each.
        const double perim = 2.0 * R + 2.0 * R * std::asin(h / R);
        // moment about the flat bottom: (2/3)(R^3 - (R^2 - h^2)^(3/2))
        const double ycen = 2.0 / 3.0 * (R * R * R - root * root * root) / area;
        EXPECT_NEAR(s.a, area, 1e-5);
        EXPECT_NEAR(s.t, 2.0 * root, 1e-5);
        EXPECT_NEAR(s.r, area / perim, 1e-5);
        EXPECT_NEAR(s.y, ycen, 1e-5);
    }
    Shape f;
    // Depth 2.5 is above the crown at 2, so the complete half circle is expected: area 6.283,
    // perimeter 2 pi + 4 = 10.283 and radius 0.611.
    c_circ_p(true, 2.5f, 2.0f, 0.013f, f.a, f.t, f.r, f.c, f.y);
    EXPECT_NEAR(f.a, 0.5 * kPi * R * R, 2e-5);
    EXPECT_NEAR(f.r, 0.5 * kPi * R * R / (kPi * R + 2 * R), 1e-5);
    EXPECT_NEAR(f.y, 4.0 * R / (3.0 * kPi), 1e-5);
}

TEST(CircPipe, SinglePrecisionRecipeOfAPartialSection) {
    // The segment formulas in float, rho^2 one factor of 1/2 phi rho^2, pi rho^2 rho and
    // (pi rho^2 - A) rho (another grouping moves the last bits, several ulps for the
    // semicircle, whose area is a difference). Expected bits from an independent Python
    // evaluation of the recipe, every operation rounded to float32 (struct) and asinf, cosf
    // taken from the C library through ctypes:
    // circle h 0.9 of 1.7; semicircle h 0.55 of radius 2.3.
    using sluicetest::float_bits;
    Shape s;
    c_circ_p(false, 0.9f, 1.7f, 0.013f, s.a, s.t, s.r, s.c, s.y);
    // Compared bit for bit, not within a tolerance: keeping an intermediate in double or fusing a
    // multiply and an add can fail this test even though the result is just as accurate.
    EXPECT_EQ(s.a, float_bits(0x3F9C2417));  // 1.21985137
    EXPECT_EQ(s.t, float_bits(0x3FD93925));  // 1.69705641
    EXPECT_EQ(s.y, float_bits(0x3F041FED));  // 0.516112149
    EXPECT_EQ(s.r, float_bits(0x3EE170DA));  // 0.440314114
    c_circ_p(true, 0.55f, 2.3f, 0.013f, s.a, s.t, s.r, s.c, s.y);
    EXPECT_EQ(s.a, float_bits(0x40205D04));  // 2.50567722
    EXPECT_EQ(s.t, float_bits(0x408EEDEA));  // 4.46654224
    EXPECT_EQ(s.y, float_bits(0x3E8C1D58));  // 0.273661375
    EXPECT_EQ(s.r, float_bits(0x3EE0A5AD));  // 0.438764006
}

TEST(SemiCircle, DirectCallAtDepthZeroReportsBottomWidth) {
    Shape s;
    c_circ_p(true, 0.0f, 2.0f, 0.013f, s.a, s.t, s.r, s.c, s.y);
    EXPECT_EQ(s.a, 0.0f);
    // The flat floor has its full width, 2 x 2.0 = 4, even with no water on it. c_hydpar reports 0
    // for the same dry barrel, which a later test checks.
    EXPECT_EQ(s.t, 4.0f);
    EXPECT_FALSE(std::isnan(s.y));
    EXPECT_FALSE(std::isnan(s.r));
}

// ---------------------------------------------------------------------------------------------
// Box

TEST(BoxSection, OpenAndClosed) {
    // p is the wetted perimeter, used only to form the expected radius a / p. Between 2.99 and 3.0
    // the roof adds 4 ft, so the perimeter jumps from 9.98 to 14 and the radius falls from 1.198
    // to 0.857, while the area hardly changes.
    struct Case {
        float h, a, p, t, y;
    } cases[] = {
        {1.0f, 4.0f, 6.0f, 4.0f, 0.5f},     // open channel part
        {2.99f, 11.96f, 9.98f, 4.0f, 1.495f},
        {3.0f, 12.0f, 14.0f, 4.0f, 1.5f},   // at the rise: the roof is wetted
        {5.0f, 12.0f, 14.0f, 4.0f, 1.5f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.h);
        Shape s;
        c_box_p(k.h, 3.0f, 4.0f, 0.015f, s.a, s.t, s.r, s.c, s.y);
        EXPECT_FLOAT_EQ(s.a, k.a);
        EXPECT_FLOAT_EQ(s.r, k.a / k.p);
        // The top width stays 4 when the box is full, unlike the circle, whose width closes to 0
        // at the crown.
        EXPECT_FLOAT_EQ(s.t, k.t);
        EXPECT_FLOAT_EQ(s.y, k.y);
        EXPECT_NEAR(s.c, conveyance(0.015, k.a, k.a / k.p), 2e-6 * s.c);
    }
    Shape z;
    c_box_p(0.0f, 3.0f, 4.0f, 0.015f, z.a, z.t, z.r, z.c, z.y);
    EXPECT_EQ(z.a, 0.0f);
    EXPECT_EQ(z.t, 4.0f);
    EXPECT_EQ(z.r, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Ellipse and semi-ellipse

TEST(Quadrature, ArcLengthOfCircleAndEllipse) {
    EXPECT_EQ(c_gquad5(0.7f, 0.7f, 2.0f, 3.0f), 0.0f);
    // a circle: arc = radius * angle
    EXPECT_NEAR(c_gquad5(0.0f, 1.2f, 2.0f, 2.0f), 2.4, 1e-5);
    // quarter ellipse against Ramanujan's perimeter
    for (auto [a, b] : {std::pair{1.0, 2.0}, std::pair{2.0, 1.5}, std::pair{1.0, 3.0}}) {
        const double h = (a - b) * (a - b) / ((a + b) * (a + b));
        // Ramanujan's approximation of the whole perimeter. For semi-axes 1 and 2, h = 1/9 and the
        // result is about 9.688; the quadrature covers a quarter of the ellipse and is multiplied
        // by 4 to match.
        const double ram = kPi * (a + b) * (1.0 + 3.0 * h / (10.0 + std::sqrt(4.0 - 3.0 * h)));
        const float quad = 4.0f * c_gquad5(0.0f, 3.141593f / 2.0f, float(a), float(b));
        EXPECT_NEAR(quad, ram, 2e-3 * ram) << a << " " << b;
    }
}

TEST(Quadrature, MomentOfEllipseStrip) {
    // full ellipse: moment about the lowest point = area * a
    const float a = 1.5f, b = 2.5f;
    // The centroid of the full ellipse lies a above its lowest point, giving 17.67 here. The wide
    // 1% tolerance allows for the strip width, a square root whose slope is unbounded at both ends
    // of the range.
    EXPECT_NEAR(c_gqd5_c(0.0f, 2 * a, a, b), kPi * a * b * a, 1e-2 * kPi * a * b * a);
    EXPECT_EQ(c_gqd5_c(1.0f, 1.0f, a, b), 0.0f);
}

TEST(Ellipse, PartialDepthIsScaledCircle) {
    const float rise = 3.0f, span = 5.0f;
    const double a = 1.5, b = 2.5;
    for (float h : {0.5f, 1.5f, 2.5f}) {
        SCOPED_TRACE(h);
        Shape s;
        c_elip_p(false, h, rise, span, 0.012f, s.a, s.t, s.r, s.c, s.y);
        // Stretching a circle of radius a sideways by b/a scales areas and widths by that factor
        // and leaves heights, and so the centroid, unchanged. Arc length does not scale this way,
        // which is why the radius is only checked to be positive.
        const Seg c = circle_segment(a, h);
        EXPECT_NEAR(s.a, b / a * c.area, 1e-5 * 12);
        EXPECT_NEAR(s.t, b / a * c.top, 1e-5);
        EXPECT_NEAR(s.y, c.ycen, 1e-2 * h);  // quadrature of a square-root integrand
        EXPECT_GT(s.r, 0.0f);
    }
}

TEST(Ellipse, FullEllipse) {
    Shape s;
    c_elip_p(false, 3.0f, 3.0f, 5.0f, 0.012f, s.a, s.t, s.r, s.c, s.y);
    const double a = 1.5, b = 2.5;
    const double h = (a - b) * (a - b) / ((a + b) * (a + b));
    const double ram = kPi * (a + b) * (1.0 + 3.0 * h / (10.0 + std::sqrt(4.0 - 3.0 * h)));
    EXPECT_NEAR(s.a, kPi * a * b, 1e-5 * 12);
    EXPECT_EQ(s.t, 0.0f);
    EXPECT_FLOAT_EQ(s.y, 1.5f);
    EXPECT_NEAR(s.r, kPi * a * b / ram, 2e-3);
}

TEST(SemiEllipse, PartialFullAndEmpty) {
    const double a = 2.0, b = 3.0;  // rise 2, span 6
    for (float h : {0.5f, 1.0f, 1.8f}) {
        SCOPED_TRACE(h);
        Shape s;
        c_elip_p(true, h, 2.0f, 6.0f, 0.012f, s.a, s.t, s.r, s.c, s.y);
        const double root = std::sqrt(a * a - h * h);
        // The half-circle integral for radius a, stretched sideways by b/a = 1.5.
        const double area = b / a * (h * root + a * a * std::asin(h / a));
        const double ycen = b / a * 2.0 / 3.0 * (a * a * a - root * root * root) / area;
        EXPECT_NEAR(s.a, area, 1e-5 * 10);
        EXPECT_NEAR(s.t, 2.0 * b / a * root, 1e-5);
        EXPECT_NEAR(s.y, ycen, 1e-2 * h);
    }
    Shape f;
    c_elip_p(true, 2.0f, 2.0f, 6.0f, 0.012f, f.a, f.t, f.r, f.c, f.y);
    EXPECT_NEAR(f.a, 0.5 * kPi * a * b, 1e-4);
    EXPECT_EQ(f.t, 0.0f);
    EXPECT_NEAR(f.y, 4.0 * a / (3.0 * kPi), 1e-2);
    Shape z;
    c_elip_p(true, 0.0f, 2.0f, 6.0f, 0.012f, z.a, z.t, z.r, z.c, z.y);
    EXPECT_EQ(z.a, 0.0f);
    EXPECT_EQ(z.t, 6.0f);
    // z.t still holds 6 from the semi-ellipse call, so the full ellipse must write its own zero
    // width: it meets the invert in a point, not along a floor.
    c_elip_p(false, 0.0f, 2.0f, 6.0f, 0.012f, z.a, z.t, z.r, z.c, z.y);
    EXPECT_EQ(z.t, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// User property table

namespace {

// Rectangle 4 ft wide: perimeter 4 + 2d, centroid d/2.
clvrt_tab_struc rect_table(std::vector<float> depths) {
    clvrt_tab_struc t;
    t.num = static_cast<int>(depths.size());
    // Rows are written without a bounds check, so the caller must not pass more depths than the
    // table arrays hold; the largest call here passes 100.
    for (std::size_t i = 0; i < depths.size(); ++i) {
        const float d = depths[i];
        t.depth_a[i] = d;
        t.area_a[i] = 4.0f * d;
        t.wp_a[i] = 4.0f + 2.0f * d;
        t.tw_a[i] = 4.0f;
        t.y_a[i] = d / 2.0f;
    }
    return t;
}

}  // namespace

TEST(UserTable, RowsBetweenRowsAndAboveLast) {
    const clvrt_tab_struc t = rect_table({0.0f, 1.0f, 2.0f, 3.0f});
    struct Case {
        float depth, area, wp, tw, y;
    } cases[] = {
        {1.0f, 4.0f, 6.0f, 4.0f, 0.5f},   // on a row
        {1.5f, 6.0f, 7.0f, 4.0f, 0.75f},  // between rows
        {0.25f, 1.0f, 4.5f, 4.0f, 0.125f},
        {3.0f, 12.0f, 10.0f, 4.0f, 1.5f}, // last row
        {7.0f, 12.0f, 10.0f, 4.0f, 1.5f}, // above: last row unchanged
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.depth);
        float a, tw, r, c, y;
        // The radius must come from the interpolated area and perimeter, not from interpolated
        // radii. At depth 1.5 that is 6 / 7 = 0.857, while averaging the radii of the two rows,
        // 4/6 and 8/8, would give 0.833.
        c_table(t, k.depth, 0.02f, a, tw, r, c, y);
        EXPECT_FLOAT_EQ(a, k.area);
        EXPECT_FLOAT_EQ(tw, k.tw);
        EXPECT_FLOAT_EQ(r, k.area / k.wp);
        EXPECT_FLOAT_EQ(y, k.y);
        EXPECT_NEAR(c, conveyance(0.02, k.area, k.area / k.wp), 2e-6 * c);
    }
    float a = 1, tw = 1, r = 1, c = 1, y = 1;
    // The row at depth 0 has a top width of 4, yet a dry section must report 0, so the row is not
    // simply copied.
    c_table(t, 0.0f, 0.02f, a, tw, r, c, y);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(tw, 0.0f);
    EXPECT_EQ(r, 0.0f);
}

TEST(UserTable, FirstRowAboveInvertUsesImpliedEmptyRow) {
    // Rows start at 1 ft; below it the section runs from an empty row at depth 0.
    const clvrt_tab_struc t = rect_table({1.0f, 2.0f});
    float a, tw, r, c, y;
    c_table(t, 0.5f, 0.02f, a, tw, r, c, y);
    EXPECT_FLOAT_EQ(a, 2.0f);
    // Area and perimeter are halved between the empty row and the first row, but the top width
    // keeps the first row's 4 instead of shrinking to 2.
    EXPECT_FLOAT_EQ(tw, 4.0f);
    EXPECT_FLOAT_EQ(r, 2.0f / 3.0f);  // perimeter 6 * 0.5
    EXPECT_FLOAT_EQ(y, 0.25f);
    // one-row table: below the row from the empty row, above it the row itself
    const clvrt_tab_struc one = rect_table({2.0f});
    c_table(one, 1.0f, 0.02f, a, tw, r, c, y);
    EXPECT_FLOAT_EQ(a, 4.0f);
    c_table(one, 2.5f, 0.02f, a, tw, r, c, y);
    EXPECT_FLOAT_EQ(a, 8.0f);
    EXPECT_FLOAT_EQ(r, 1.0f);
}

TEST(UserTable, ZeroPerimeterGivesZeroRadiusNotNaN) {
    clvrt_tab_struc t = rect_table({0.0f, 1.0f});
    t.wp_a[0] = 0.0f;
    t.wp_a[1] = 0.0f;
    float a, tw, r, c, y;
    c_table(t, 0.5f, 0.02f, a, tw, r, c, y);
    EXPECT_FLOAT_EQ(a, 2.0f);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(c, 0.0f);
    // no rows at all: empty section
    clvrt_tab_struc empty;
    c_table(empty, 0.5f, 0.02f, a, tw, r, c, y);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(r, 0.0f);
}

TEST(UserTable, RowCountAboveCapacityIsCapped) {
    clvrt_tab_struc t = rect_table(std::vector<float>(100, 0.0f));
    for (int i = 0; i < 100; ++i) {
        t.depth_a[i] = 0.1f * static_cast<float>(i);
        t.area_a[i] = 0.4f * static_cast<float>(i);
        t.wp_a[i] = 4.0f;
    }
    // Only 100 rows are filled, so a lookup that trusted this count would read past them. Depth 50
    // is far above the last depth, 9.9, and must return row 100's area, 39.6.
    t.num = 150;
    float a, tw, r, c, y;
    c_table(t, 50.0f, 0.02f, a, tw, r, c, y);
    EXPECT_FLOAT_EQ(a, t.area_a[99]);
}

// ---------------------------------------------------------------------------------------------
// Search and interpolation

namespace {

// Reference answer: the 1-based position of the first entry not below st, or size + 1 if there is
// none. In {1, 3, 3, 7} the value 3 gives 2, the first of the equal entries, and 8 gives 5.
int linear_findct(const std::vector<float>& ar, float st) {
    int n = 1;
    while (n <= static_cast<int>(ar.size()) && ar[n - 1] < st) ++n;
    return n;
}

}  // namespace

TEST(Findct, EveryHintGivesTheLinearScanAnswer) {
    // The fixed seed keeps the arrays the same on every run with a given standard library, so a
    // failure can be repeated.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> step(0, 2);  // 0 makes repeated entries
    for (int numel = 1; numel <= 40; ++numel) {
        std::vector<float> ar(static_cast<std::size_t>(numel));
        float v = 1.0f;
        for (auto& e : ar) {
            v += static_cast<float>(step(rng));
            e = v;
        }
        // Entries are whole numbers, so the probes half a unit away never hit an entry, while the
        // entries themselves test exact hits, including repeated ones.
        std::vector<float> probes = {ar.front() - 1.0f, ar.back() + 1.0f};
        for (float e : ar) {
            probes.push_back(e);
            probes.push_back(e + 0.5f);
            probes.push_back(e - 0.5f);
        }
        const views::Vec<const float> view(ar.data(), numel);
        for (float st : probes) {
            const int want = linear_findct(ar, st);
            for (int hint = -3; hint <= numel + 3; ++hint) {
                // n carries the starting guess in and the position out. The guess may affect the
                // search path but not the answer, even when it lies outside 1 to numel.
                int n = hint;
                bool onpt = false;
                findct(view, numel, st, n, onpt);
                ASSERT_EQ(n, want) << "numel " << numel << " st " << st << " hint " << hint;
                ASSERT_EQ(onpt, want <= numel && ar[want - 1] == st);
            }
        }
    }
}

TEST(Findct, VariantsAgreeWithTheirScans) {
    const std::vector<int> ai = {1, 3, 3, 7, 9};
    const std::vector<float> af = {1.0f, 3.0f, 3.0f, 7.0f, 9.0f};
    for (int st = -1; st <= 11; ++st) {
        int want = 1;
        while (want <= 5 && ai[want - 1] < st) ++want;
        // findct_r looks from the other side: for 3 it gives 3, the last equal entry, where
        // findct_i gives 2; for 5 they give 3 and 4. Below the first entry it gives 0.
        int want_r = 0;  // last entry not above st
        for (int i = 1; i <= 5; ++i)
            if (af[i - 1] <= static_cast<float>(st)) want_r = i;
        for (int hint = -1; hint <= 7; ++hint) {
            int n = hint;
            bool onpt = false;
            findct_i(views::Vec<const int>(ai.data(), 5), 5, st, n, onpt);
            EXPECT_EQ(n, want);
            EXPECT_EQ(onpt, want <= 5 && ai[want - 1] == st);
            // The first search overwrote n with its answer, so the hint has to be put back.
            n = hint;
            findct_r(views::Vec<const float>(af.data(), 5), 5, static_cast<float>(st), n, onpt);
            EXPECT_EQ(n, want_r);
            EXPECT_EQ(onpt, want_r >= 1 && af[want_r - 1] == static_cast<float>(st));
        }
    }
    EXPECT_TRUE(near(1.0f, 1.05f, 0.1f));
    EXPECT_FALSE(near(1.0f, 1.2f, -0.1f));
}

TEST(Intrpt, StraightLineAndEqualAbscissae) {
    float y = 0;
    intrpt(1.0f, 3.0f, 2.0f, 10.0f, 30.0f, y);
    EXPECT_FLOAT_EQ(y, 20.0f);
    intrpt(1.0f, 3.0f, 4.0f, 10.0f, 30.0f, y);  // extrapolates
    EXPECT_FLOAT_EQ(y, 40.0f);
    // Equal abscissae leave no slope to divide by; the mean of the two ordinates, 20, is expected
    // wherever the point lies.
    intrpt(2.0f, 2.0f, 5.0f, 10.0f, 30.0f, y);
    EXPECT_FLOAT_EQ(y, 20.0f);
}

// ---------------------------------------------------------------------------------------------
// Property entry point: dispatch, fill and composite roughness

TEST(Hydpar, PlainBarrelFillsTheRecord) {
    const clvrt_i_struc ci = barrel(1, 3.0f, 3.0f);
    c_prop_struc p;
    c_hydpar(1.2f, 20.0f, ci, p);
    const Seg e = circle_segment(1.5, 1.2);
    EXPECT_FLOAT_EQ(p.depth, 1.2f);
    EXPECT_NEAR(p.area, e.area, 1e-4);
    EXPECT_NEAR(p.vel, 20.0 / e.area, 1e-4);
    EXPECT_NEAR(p.vel_head, (20.0 / e.area) * (20.0 / e.area) / 64.4, 1e-4);
    EXPECT_FLOAT_EQ(p.eg_depth, p.depth + p.vel_head);
    // Specific force is Q^2 / (gA) plus the moment of the area about the water surface. ycen is
    // measured from the invert, so the lever arm is depth minus ycen.
    EXPECT_NEAR(p.spec_force, 400.0 / (32.2 * e.area) + (1.2 - e.ycen) * e.area, 1e-3);
    EXPECT_EQ(p.mann, 0.013f);
}

TEST(Hydpar, DryBarrelHasZeroProperties) {
    const clvrt_i_struc semi = barrel(6, 2.0f, 4.0f);
    c_prop_struc p;
    // Stale values are planted so that c_hydpar has to clear the record. The flow is not zero
    // either, so velocity must be set to 0 rather than computed as 5 / 0.
    p.area = p.topwidth = p.spec_force = 9.0f;
    c_hydpar(0.0f, 5.0f, semi, p);
    EXPECT_EQ(p.area, 0.0f);
    EXPECT_EQ(p.topwidth, 0.0f);  // unlike the shape routine itself
    EXPECT_EQ(p.vel, 0.0f);
    EXPECT_EQ(p.spec_force, 0.0f);
}

TEST(Hydpar, ShapeCodesOutsideOneToNineAreRejected) {
    c_prop_struc p;
    for (int type : {0, 10, -1}) {
        const clvrt_i_struc ci = barrel(type, 3.0f, 3.0f);
        EXPECT_THROW(c_hydpar(1.0f, 1.0f, ci, p), CulvertFailure);
    }
    const clvrt_i_struc nine = barrel(9, 3.0f, 3.0f);  // no table attached
    EXPECT_THROW(c_hydpar(1.0f, 1.0f, nine, p), CulvertFailure);
}

TEST(Hydpar, UserTableThroughDispatch) {
    const clvrt_tab_struc t = rect_table({0.0f, 1.0f, 2.0f, 3.0f});
    clvrt_i_struc ci = barrel(9, 3.0f, 4.0f, 0.02f);
    ci.table_pt = 1;
    // The barrel holds a pointer to the table, so t has to outlive every use of ci.
    ci.tab = &t;
    c_prop_struc p;
    c_hydpar(1.5f, 12.0f, ci, p);
    EXPECT_FLOAT_EQ(p.area, 6.0f);
    EXPECT_FLOAT_EQ(p.vel, 2.0f);
    EXPECT_FLOAT_EQ(p.spec_force, 144.0f / (32.2f * 6.0f) + 0.75f * 6.0f);
}

TEST(Hydpar, FilledPipeReplacesWallUnderFillByFillSurface) {
    // 4 ft pipe with 0.5 ft of fill, 1 ft of water above the fill.
    clvrt_i_struc ci = barrel(1, 4.0f, 4.0f);
    ci.is_filled = true;
    ci.depth_fill = 0.5f;
    // rise is the clear opening above the fill, 4 - 0.5, while span stays at the pipe's 4 ft.
    ci.rise = 3.5f;
    c_prop_struc p;
    const float q = 15.0f;
    c_hydpar(1.0f, q, ci, p);
    // Both segments are measured from the pipe's own invert: the surface is at 0.5 + 1.0 = 1.5.
    // Subtracting them leaves an area of about 3.398 and, with the fill surface in place of the
    // buried wall, a perimeter of 5.027.
    const Seg wet = circle_segment(2.0, 1.5), fill = circle_segment(2.0, 0.5);
    const double area = wet.area - fill.area;
    const double perim = wet.perim - fill.perim + fill.top;
    // moment of the water about the water surface
    const double m = 1.5 * area - (wet.ycen * wet.area - fill.ycen * fill.area);
    // The reported depth stays measured from the top of the fill, not from the buried invert.
    EXPECT_FLOAT_EQ(p.depth, 1.0f);
    EXPECT_NEAR(p.area, area, 1e-4);
    EXPECT_NEAR(p.hyd_rad, area / perim, 1e-4);
    EXPECT_NEAR(p.topwidth, wet.top, 1e-4);
    EXPECT_NEAR(p.vel, q / area, 1e-3);
    EXPECT_NEAR(p.spec_force, q * q / (32.2 * area) + m, 1e-3);
    EXPECT_NEAR(p.k, conveyance(0.013, area, area / perim), 1e-4 * p.k);
}

TEST(Hydpar, CompositeRoughnessOfBox) {
    // Box 4 wide, 3 high, water 2 deep, bottom zone 0.5 high: bottom part is the floor and
    // 0.5 ft of each wall (5 ft), top part the rest of the walls (3 ft).
    clvrt_i_struc ci = barrel(2, 3.0f, 4.0f, 0.012f);
    ci.is_mann_bottom = true;
    ci.mann_bottom = 0.03f;
    ci.depth_bottom = 0.5f;
    c_prop_struc p;
    c_hydpar(2.0f, 10.0f, ci, p);
    // Each n^1.5 is weighted by its wetted length, then the mean is raised to 2/3. The 5 rough
    // feet outweigh the 3 smooth ones, giving about 0.0241. Area and radius are not affected by
    // the roughness.
    const double n = std::pow((3.0 * std::pow(0.012, 1.5) + 5.0 * std::pow(0.03, 1.5)) / 8.0, 2.0 / 3.0);
    EXPECT_NEAR(p.mann, n, 1e-6);
    EXPECT_GT(p.mann, 0.012f);
    EXPECT_LT(p.mann, 0.03f);
    EXPECT_FLOAT_EQ(p.area, 8.0f);
    EXPECT_FLOAT_EQ(p.hyd_rad, 1.0f);
    EXPECT_NEAR(p.k, conveyance(n, 8.0, 1.0), 1e-4 * p.k);
}

TEST(Hydpar, BottomZoneAboveWaterSurfaceEndsAtTheSurface) {
    // Zone 2.5 ft high, water 1 ft: the whole wetted perimeter is bottom.
    for (int type : {1, 2, 4}) {
        SCOPED_TRACE(type);
        clvrt_i_struc ci = barrel(type, 3.0f, 4.0f, 0.012f);
        ci.is_mann_bottom = true;
        ci.mann_bottom = 0.03f;
        // Without a cut at the surface the box's bottom part would be 4 + 2 x 2.5 = 9 ft of a
        // wetted perimeter of only 6, leaving -3 ft for the top part.
        ci.depth_bottom = 2.5f;
        c_prop_struc p;
        c_hydpar(1.0f, 10.0f, ci, p);
        EXPECT_NEAR(p.mann, 0.03f, 1e-6);
        EXPECT_GT(p.area, 0.0f);
        EXPECT_GT(p.hyd_rad, 0.0f);
        EXPECT_TRUE(std::isfinite(p.k));
    }
}

TEST(Hydpar, FillThinnerThanSegmentNeverGoesNegative) {
    clvrt_i_struc ci = barrel(1, 3.0f, 3.0f, 0.013f);
    ci.is_filled = true;
    ci.depth_fill = 0.004f;
    ci.rise = 2.996f;
    ci.is_mann_bottom = true;
    ci.mann_bottom = 0.025f;
    ci.depth_bottom = 0.2f;
    // The first depths are comparable to the 0.004 fill, so the water area is a small difference
    // of two tiny segments, where float rounding could turn it negative.
    for (float depth : {0.001f, 0.003f, 0.006f, 0.05f, 1.0f}) {
        SCOPED_TRACE(depth);
        c_prop_struc p;
        c_hydpar(depth, 0.5f, ci, p);
        EXPECT_GE(p.area, 0.0f);
        EXPECT_GE(p.hyd_rad, 0.0f);
        EXPECT_TRUE(std::isfinite(p.mann));
        EXPECT_TRUE(std::isfinite(p.k));
        EXPECT_TRUE(std::isfinite(p.vel));
        EXPECT_TRUE(std::isfinite(p.spec_force));
        // A weighted mean cannot leave the range of its two roughness values; the 1e-6 is slack
        // for float rounding.
        EXPECT_GE(p.mann, 0.013f - 1e-6f);
        EXPECT_LE(p.mann, 0.025f + 1e-6f);
    }
}

TEST(Hydpar, EveryShapeStaysFiniteFromNearlyDryToAboveTheCrown) {
    const clvrt_tab_struc t = rect_table({0.5f, 1.0f, 2.0f});  // first row above the invert
    // Four set-ups: plain, a very thin fill, a thick fill together with a rough bottom zone, and
    // the bottom zone alone.
    struct Variant {
        bool filled;
        float fill;
        bool bottom;
    } variants[] = {{false, 0.0f, false}, {true, 0.005f, false}, {true, 0.6f, true}, {false, 0.0f, true}};
    for (int type = 1; type <= 9; ++type) {
        // Type 6 gets a rise of half its span, 2 and 4, which makes it a true half circle of
        // radius 2.
        const float rise = type == 6 ? 2.0f : (type >= 7 ? 6.0f : 3.0f);
        const float span = type >= 7 ? 25.0f : 4.0f;
        for (const auto& v : variants) {
            clvrt_i_struc ci = barrel(type, rise, span);
            ci.tab = &t;
            ci.is_filled = v.filled;
            ci.depth_fill = v.fill;
            ci.rise = rise - (v.filled ? v.fill : 0.0f);
            ci.is_mann_bottom = v.bottom;
            ci.mann_bottom = 0.03f;
            ci.depth_bottom = 1.0f;
            // Growing by a constant factor puts about 70 depths between 1e-7 and 8, many of them
            // nearly dry, where divisions by small areas are most delicate, and the last ones
            // above the largest rise, 6.
            for (float h = 1e-7f; h < 8.0f; h *= 1.3f) {
                c_prop_struc p;
                c_hydpar(h, 10.0f, ci, p);
                const float all[] = {p.area, p.k, p.vel, p.vel_head, p.eg_depth,
                                     p.hyd_rad, p.topwidth, p.spec_force, p.mann};
                for (float x : all)
                    ASSERT_TRUE(std::isfinite(x)) << "type " << type << " fill " << v.fill << " h " << h;
                ASSERT_GE(p.area, 0.0f);
                ASSERT_GE(p.hyd_rad, 0.0f);
            }
        }
    }
}
