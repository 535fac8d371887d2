// Critical depth, depth of maximum flow, capacity and normal depth against independent
// closed forms and double-precision root finding done here.
#include <gtest/gtest.h>

#include <cmath>

#include "CulvertDepth.h"
#include "sluice_test_support.h"
#include "CulvertGeometry.h"

using namespace sluice;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 32.2;

using sluicetest::barrel;

void circle(double r, double h, double& area, double& top) {
    const double c = std::acos((r - h) / r);
    const double half = std::sqrt(2.0 * r * h - h * h);
    area = r * r * c - (r - h) * half;
    top = 2.0 * half;
}

// Critical depth of a circular pipe: Q^2 T / (g A^3) = 1, by bisection in double.
double circle_critical(double diam, double q) {
    double lo = 1e-9, hi = diam * (1.0 - 1e-9);
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        double a, t;
        circle(0.5 * diam, mid, a, t);
        if (q * q * t / (kG * a * a * a) > 1.0)
            lo = mid;  // supercritical at mid: critical depth lies deeper
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

c_crit_struc critical(float q, const clvrt_i_struc& ci, float invert = 100.0f) {
    c_crit_struc cc;
    cc.invert = invert;
    c_flag_struc flags;
    c_critws(q, ci, cc, flags);
    return cc;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Critical depth

TEST(CriticalDepth, BoxClosedForm) {
    const clvrt_i_struc box = barrel(2, 4.0f, 6.0f);
    for (float q : {5.0f, 30.0f, 120.0f}) {
        SCOPED_TRACE(q);
        const c_crit_struc cc = critical(q, box);
        const double unit = q / 6.0;
        EXPECT_NEAR(cc.depth, std::cbrt(unit * unit / kG), 1e-5);
        EXPECT_TRUE(cc.already_found);
        const double v = q / (6.0 * cc.depth);
        EXPECT_NEAR(cc.vel_head, v * v / 64.4, 1e-5);
        EXPECT_FLOAT_EQ(cc.wsel, 100.0f + cc.depth);
        EXPECT_FLOAT_EQ(cc.eg, cc.wsel + cc.vel_head);
        EXPECT_FLOAT_EQ(cc.eg_depth, cc.depth + cc.vel_head);
    }
    // Q^2/(span^2 g) >= rise^3: critical depth is the rise
    const float q_full = 6.0f * std::sqrt(32.2f * 64.0f);
    EXPECT_FLOAT_EQ(critical(q_full * 1.001f, box).depth, 4.0f);
    EXPECT_EQ(critical(0.0f, box).depth, 0.0f);
}

TEST(CriticalDepth, CircularPipeMatchesBisection) {
    for (float diam : {1.5f, 3.0f, 6.0f}) {
        const clvrt_i_struc pipe = barrel(1, diam, diam);
        for (double frac : {0.2, 0.45, 0.7, 0.85}) {
            // choose the flow that is critical at frac * diam
            double a, t;
            circle(0.5 * diam, frac * diam, a, t);
            const float q = static_cast<float>(std::sqrt(kG * a * a * a / t));
            SCOPED_TRACE(testing::Message() << "D " << diam << " Q " << q);
            const double want = circle_critical(diam, q);
            EXPECT_NEAR(want, frac * diam, 1e-6);
            EXPECT_NEAR(critical(q, pipe).depth, want, 0.01);
        }
    }
}

TEST(CriticalDepth, OtherShapesSatisfyTheCriticalCondition) {
    // Whatever path converges, Q^2 T / (g A^3) is 1 at the result, within the search's
    // 0.01 ft step.
    const clvrt_i_struc shapes[] = {barrel(4, 3.0f, 5.0f), barrel(5, 2.0f, 6.0f),
                                    barrel(6, 2.0f, 4.0f), barrel(3, 3.0f, 0.0f)};
    for (const auto& ci : shapes) {
        SCOPED_TRACE(ci.type);
        const float q = 20.0f;
        const c_crit_struc cc = critical(q, ci);
        ASSERT_GT(cc.depth, 0.05f);
        ASSERT_LT(cc.depth, ci.rise);
        c_prop_struc lo, hi;
        c_hydpar(cc.depth - 0.02f, q, ci, lo);
        c_hydpar(cc.depth + 0.02f, q, ci, hi);
        const auto froude2 = [q](const c_prop_struc& p) {
            return q * q * p.topwidth / (32.2f * p.area * p.area * p.area);
        };
        EXPECT_GT(froude2(lo), 1.0f);
        EXPECT_LT(froude2(hi), 1.0f);
    }
}

TEST(CriticalDepth, FlowAboveCriticalAtMaximumFlowDepthIsFull) {
    const clvrt_i_struc pipe = barrel(1, 3.0f, 3.0f);
    double a, t;
    circle(1.5, 0.938 * 3.0, a, t);
    const float q_crit = static_cast<float>(std::sqrt(kG * a * a * a / t));
    EXPECT_FLOAT_EQ(critical(q_crit * 1.01f, pipe).depth, 3.0f);
    EXPECT_LT(critical(q_crit * 0.98f, pipe).depth, 3.0f);
}

TEST(CriticalDepth, CriticalEnergyRisesWithTheFlow) {
    // The least specific energy a section can carry a flow with grows with the flow. The table
    // shapes' area curves are kinked, so the Newton step's difference quotient of the top width
    // jumps at every tenth of the rise; a step made small by such a jump is no root, and the
    // critical depth must not land there for isolated flows.
    const struct {
        int type;
        float rise, span;
    } shapes[] = {{3, 1.154f, 0}, {3, 1.359f, 0}, {3, 4.5f, 0}, {7, 6.0f, 24.5f},
                  {8, 6.0f, 24.333f}, {1, 3.0f, 0}, {4, 3.0f, 4.5f}};
    for (const auto& sh : shapes) {
        SCOPED_TRACE(::testing::Message() << "shape " << sh.type << " rise " << sh.rise);
        clvrt_i_struc ci = sluicetest::barrel(sh.type, sh.rise, sh.span);
        float prev = 0.0f;
        for (int k = 1; k <= 20000; ++k) {
            const float q = 0.01f * static_cast<float>(k) * sh.rise * sh.rise;
            c_crit_struc cr;
            c_flag_struc fl;
            c_critws(q, ci, cr, fl);
            if (cr.depth >= sh.rise) break;
            EXPECT_GE(cr.eg_depth, prev - 1e-4f) << "Q " << q;
            prev = cr.eg_depth;
        }
    }
}

TEST(CriticalDepth, CachedWithinATrial) {
    const clvrt_i_struc pipe = barrel(1, 3.0f, 3.0f);
    c_crit_struc cc = critical(20.0f, pipe);
    const c_crit_struc before = cc;
    c_flag_struc flags;
    c_critws(60.0f, pipe, cc, flags);  // same trial: cached values stand
    EXPECT_EQ(cc.depth, before.depth);
    EXPECT_EQ(cc.eg, before.eg);
    cc.already_found = false;  // next trial
    c_critws(60.0f, pipe, cc, flags);
    EXPECT_GT(cc.depth, before.depth);
}

TEST(CriticalDepth, HalvingEndingExactlyAtItsStepLimitHasConverged) {
    // At zero flow Newton cannot start (0/0) and the halving search walks down from half the
    // rise. With a rise of 0.64 ft the step ends at exactly 0.01 ft; that is a normal end, so
    // the depth is the search's (0.01 ft), not the rise.
    for (float rise : {0.64f, 1.28f, 2.56f}) {
        SCOPED_TRACE(rise);
        const c_crit_struc cc = critical(0.0f, barrel(1, rise, rise));
        EXPECT_LE(cc.depth, 0.0101f);
        EXPECT_GT(cc.depth, 0.0f);
    }
    // a rise that ends below the limit
    EXPECT_LT(critical(0.0f, barrel(1, 1.0f, 1.0f)).depth, 0.01f);
}

// ---------------------------------------------------------------------------------------------
// Depth of maximum flow and capacity

TEST(MaxFlowDepth, ByShape) {
    struct Case {
        int type;
        float rise, span, want;
    } cases[] = {
        {1, 3.0f, 3.0f, 0.938f * 3.0f}, {2, 3.0f, 4.0f, 2.99f},        {3, 3.0f, 0.0f, 2.7f},
        {6, 2.0f, 4.0f, 0.927f * 2.0f}, {4, 4.0f, 2.0f, 0.96f * 4.0f}, {4, 4.0f, 3.0f, 0.95f * 4.0f},
        {4, 4.0f, 4.0f, 0.94f * 4.0f},  {5, 4.0f, 6.0f, 0.93f * 4.0f}, {5, 4.0f, 8.0f, 0.92f * 4.0f},
        {9, 4.0f, 8.0f, 0.93f * 4.0f},  {7, 5.0f, 25.0f, 0.93f * 5.0f},
    };
    for (const auto& k : cases) {
        float d = 0;
        c_dp_max(barrel(k.type, k.rise, k.span), d);
        EXPECT_FLOAT_EQ(d, k.want) << k.type << " " << k.span;
    }
}

TEST(MaxFlowDepth, FilledPipe) {
    // light fill: 0.938 of the unfilled diameter, less the fill
    clvrt_i_struc ci = barrel(1, 4.0f, 4.0f);
    ci.is_filled = true;
    ci.depth_fill = 0.5f;
    ci.rise = 3.5f;
    float d = 0;
    c_dp_max(ci, d);
    EXPECT_FLOAT_EQ(d, 0.938f * 4.0f - 0.5f);

    // fill at 30 % of the effective rise: the best of the 30 conveyance candidates
    ci.depth_fill = 0.3f * 4.0f / 1.3f;
    ci.rise = 4.0f - ci.depth_fill;
    ASSERT_GE(ci.depth_fill, 0.3f * ci.rise);
    c_dp_max(ci, d);
    c_prop_struc p;
    c_hydpar(d, 1.0f, ci, p);
    const float k_best = p.k;
    bool is_candidate = false;
    for (int i = 0; i < 30; ++i) {
        const float x = static_cast<float>(i) * 0.01f + 0.7f;
        c_hydpar(x * ci.rise, 1.0f, ci, p);
        EXPECT_LE(p.k, k_best);
        is_candidate = is_candidate || x * ci.rise == d;
    }
    EXPECT_TRUE(is_candidate);
    EXPECT_GT(d, 0.7f * ci.rise);
    EXPECT_LT(d, ci.rise);
}

TEST(Capacity, ManningAtMaximumFlowDepth) {
    const clvrt_i_struc pipe = barrel(1, 3.0f, 3.0f, 0.012f);
    double a, t;
    circle(1.5, 0.938 * 3.0, a, t);
    const double c = std::acos((1.5 - 0.938 * 3.0) / 1.5);
    const double r = a / (3.0 * c);
    const double q_max = 1.486 / 0.012 * a * std::pow(r, 2.0 / 3.0) * std::sqrt(0.01);

    clvrt_c_struc cc;
    cc.slope = 0.01f;
    cc.qtotal = static_cast<float>(q_max * 0.999);
    float d = 0;
    bool done = true;
    c_q_max(pipe, cc, d, done);
    EXPECT_FALSE(done);
    EXPECT_FLOAT_EQ(d, 0.938f * 3.0f);
    EXPECT_FLOAT_EQ(cc.depth_max_q, d);
    cc.qtotal = static_cast<float>(q_max * 1.001);
    c_q_max(pipe, cc, d, done);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(d, 3.0f);
    EXPECT_FLOAT_EQ(cc.depth_max_q, 3.0f);
}

// ---------------------------------------------------------------------------------------------
// Normal depth

namespace {

float normal_depth(const clvrt_i_struc& ci, float q, float slope) {
    clvrt_c_struc cc;
    cc.qtotal = q;
    cc.slope = slope;
    c_flag_struc flags;
    c_norm_d(ci, cc, flags);
    return cc.depth_normal;
}

}  // namespace

TEST(NormalDepth, HalfFullPipe) {
    for (float diam : {2.0f, 4.0f, 8.0f}) {
        const double area = kPi * diam * diam / 8.0, r = diam / 4.0;
        for (float s : {0.0005f, 0.01f}) {
            const float q = static_cast<float>(1.486 / 0.013 * area * std::pow(r, 2.0 / 3.0) *
                                               std::sqrt(double(s)));
            EXPECT_NEAR(normal_depth(barrel(1, diam, diam), q, s), 0.5 * diam, 0.01)
                << diam << " " << s;
        }
    }
}

TEST(NormalDepth, WideBox) {
    const clvrt_i_struc box = barrel(2, 5.0f, 40.0f, 0.015f);
    for (double y : {0.5, 1.5, 3.0}) {
        const double a = 40.0 * y, r = a / (40.0 + 2.0 * y);
        const float q = static_cast<float>(1.486 / 0.015 * a * std::pow(r, 2.0 / 3.0) * std::sqrt(0.002));
        EXPECT_NEAR(normal_depth(box, q, 0.002f), y, 0.01) << y;
    }
}

TEST(NormalDepth, NoneOnFlatOrAdverseSlopes) {
    const clvrt_i_struc pipe = barrel(1, 3.0f, 3.0f);
    for (float s : {0.0f, -0.01f, 9.9e-7f, std::nanf("")}) {
        const float d = normal_depth(pipe, 10.0f, s);
        EXPECT_EQ(d, not_computed) << s;
        EXPECT_FALSE(computed(d));
    }
    EXPECT_TRUE(computed(normal_depth(pipe, 10.0f, 1.0e-6f)));
}

TEST(NormalDepth, AboveCapacityIsTheRise) {
    const clvrt_i_struc pipe = barrel(1, 3.0f, 3.0f);
    EXPECT_FLOAT_EQ(normal_depth(pipe, 500.0f, 0.001f), 3.0f);
}

TEST(NormalDepth, OncePerTrial) {
    const clvrt_i_struc pipe = barrel(1, 3.0f, 3.0f);
    clvrt_c_struc cc;
    cc.qtotal = 10.0f;
    cc.slope = 0.005f;
    cc.depth_normal = 1.234f;  // already known in this trial
    c_flag_struc flags;
    c_norm_d(pipe, cc, flags);
    EXPECT_EQ(cc.depth_normal, 1.234f);
}
