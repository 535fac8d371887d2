// Inlet control: chart coefficients, chart-number mapping, the unsubmerged / submerged /
// transition equations and the arch HW/D curves.
#include <gtest/gtest.h>

#include <cmath>

#include "CulvertGeometry.h"
#include "CulvertRecords.h"
#include "InletControl.h"
#include "sluice_test_support.h"

using namespace sluice;

namespace {

TEST(InletChart, PlaceholdersStandForTheScalesARowLacks) {
    // Scale 4 of every row but row 7, scale 3 of rows 3, 5, 17, 19, 20 and 21, and scale 2 of
    // row 19 have no coefficients; every other entry has them.
    auto lacks = [](int row, int scale) {
        if (scale == 4) return row != 7;
        if (scale == 3)
            return row == 3 || row == 5 || row == 17 || row == 19 || row == 20 || row == 21;
        if (scale == 2) return row == 19;
        return false;
    };
    for (int r = 1; r <= c_chart_nrow; ++r)
        for (int s = 1; s <= c_chart_nscale; ++s) {
            SCOPED_TRACE(::testing::Message() << "row " << r << " scale " << s);
            const c_chart_entry& e = c_chart(r, s);
            const bool zero =
                e.form == 0 && e.k == 0 && e.m == 0 && e.c == 0 && e.y == 0 && e.ks == 0;
            EXPECT_EQ(zero, lacks(r, s));
            if (zero) continue;
            // Rows 1 to 4 and 10 to 16 use the unsubmerged Form 1, the others Form 2.
            const bool form1 = r <= 4 || (r >= 10 && r <= 16);
            EXPECT_EQ(e.form, form1 ? 1.0f : 0.0f);
            // Slope corrections: -0.5, or +0.7 for the four mitred entries; none in Form 2
            // but for rows 22 and 23.
            if (form1)
                EXPECT_TRUE(e.ks == -0.5f || e.ks == 0.7f);
            else
                EXPECT_EQ(e.ks, r >= 22 ? -0.5f : 0.0f);
        }
}

TEST(InletChart, ChartNumbersMapToRows) {
    const struct {
        int chart, row;
    } cases[] = {
        {1, 1},   {7, 7},   {8, 4},   {15, 11}, {16, 10}, {28, 10}, {29, 11}, {33, 15},
        {34, 13}, {40, 19}, {41, 16}, {54, 16}, {55, 17}, {61, 23}, {70, 22}, {71, 23},
        {0, 0},   {-3, 0},  {62, 0},  {69, 0},  {72, 0},  {1000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c_chart_row(c.chart), c.row) << "chart " << c.chart;
}

TEST(InletChart, Chart52ShiftsItsScalesOnce) {
    EXPECT_EQ(c_chart_scale(52, 1), 2);
    EXPECT_EQ(c_chart_scale(52, 2), 3);
    EXPECT_EQ(c_chart_scale(52, 3), 1);
    EXPECT_EQ(c_chart_scale(52, 4), 1);
    EXPECT_EQ(c_chart_scale(51, 1), 1);
    EXPECT_EQ(c_chart_scale(53, 3), 3);

    clvrt_i_struc ci;
    ci.chart = 52;
    ci.scale = 1;  // row 16 scale 2: Form 1, K 0.03, M 1, c 0.0463, Y 0.75, ks 0.7
    c_coeff(ci);
    EXPECT_EQ(ci.c_coef.k, 0.03f);
    EXPECT_EQ(ci.c_coef.m, 1.0f);
    EXPECT_EQ(ci.c_coef.c, 0.0463f);
    EXPECT_EQ(ci.c_coef.y, 0.75f);
    EXPECT_EQ(ci.c_coef.slope_correction, 0.7f);
    EXPECT_TRUE(ci.use_eq_26);

    ci.scale = 4;  // row 16 scale 1 (scale 4 of row 16 would be a placeholder)
    c_coeff(ci);
    EXPECT_EQ(ci.c_coef.k, 0.0083f);
    EXPECT_EQ(ci.c_coef.m, 2.0f);
}

TEST(InletChart, EntryExistenceAndLookupOutsideTheTable) {
    EXPECT_TRUE(c_chart_has_entry(5, 1));
    EXPECT_FALSE(c_chart_has_entry(5, 3));   // row 5 has no scale 3
    EXPECT_FALSE(c_chart_has_entry(40, 2));  // chart 40 is row 19, which has scale 1 only
    EXPECT_TRUE(c_chart_has_entry(40, 1));
    EXPECT_TRUE(c_chart_has_entry(19, 2));   // chart 19 is row 10
    EXPECT_TRUE(c_chart_has_entry(7, 4));    // the one row with a scale 4
    EXPECT_TRUE(c_chart_has_entry(52, 4));   // shifted to scale 1
    EXPECT_FALSE(c_chart_has_entry(0, 1));
    EXPECT_FALSE(c_chart_has_entry(5, 0));
    EXPECT_FALSE(c_chart_has_entry(5, 5));

    // A lookup without entry stays inside the table and yields no coefficients.
    clvrt_i_struc ci;
    ci.chart = 99;
    ci.scale = 1;
    ci.c_coef.k = 7.0f;
    ci.use_eq_26 = true;
    c_coeff(ci);
    EXPECT_EQ(ci.c_coef.k, 0.0f);
    EXPECT_FALSE(ci.use_eq_26);

    ci.chart = 5;
    ci.scale = 2;
    c_coeff(ci);
    EXPECT_EQ(ci.c_coef.k, 0.486f);
    EXPECT_FALSE(ci.use_eq_26);  // Form 2
}

// A 4 ft by 4 ft box: full area 16 ft^2 and A*sqrt(D) = 32 exactly, so x = Q/32 is exact.
struct BoxInlet {
    clvrt_i_struc ci;
    clvrt_c_struc cc;
    cuv_c_struc cuv;
    c_crit_struc cr;
    c_flag_struc fl;
    f_log_struc lg;

    BoxInlet(int chart, int scale) {
        ci.type = 2;
        ci.rise_org = ci.rise = 4.0f;
        ci.span = 4.0f;
        ci.mann = 0.013f;
        ci.length = 100.0f;
        ci.el_up_org = ci.el_up = 100.5f;
        ci.el_dn_org = ci.el_dn = 100.0f;
        ci.tol = 0.01f;
        ci.num = ci.num_t = 1;
        ci.chart = chart;
        ci.scale = scale;
        c_coeff(ci);
    }

    // Headwater depth above the inlet invert at x = Q/(A sqrt D) on slope s.
    double headwater(double x, float s) {
        cc.qtotal = static_cast<float>(x * 32.0);
        cc.slope = s;
        cr = c_crit_struc{};
        cr.invert = ci.el_dn;
        c_inlet(lg, cuv, ci, cc, cr, fl);
        return static_cast<double>(cc.eg_ic) - static_cast<double>(ci.el_up);
    }
};

// Published inlet-control forms, in double precision, D = 4 ft, box 4 ft wide.
double form2(double k, double m, double x) { return 4.0 * k * std::pow(x, m); }
double form1(double k, double m, double ks, double s, double x) {
    const double q = x * 32.0 / 4.0;  // flow per foot of width
    const double yc = std::cbrt(q * q / 32.2);
    const double hc = 1.5 * yc;  // specific energy at critical depth of a rectangle
    return 4.0 * (hc / 4.0 + k * std::pow(x, m) + ks * s);
}
double submerged(double c, double y, double ks, double s, double x) {
    return 4.0 * (c * x * x + y + ks * s);
}

TEST(InletEquations, Form2UnsubmergedAtX3) {
    BoxInlet b(5, 1);  // K 0.51, M 0.667
    EXPECT_NEAR(b.headwater(3.0, 0.01f), form2(0.51, 0.667, 3.0), 1e-4);
    EXPECT_NEAR(b.headwater(1.2, 0.01f), form2(0.51, 0.667, 1.2), 1e-4);
}

TEST(InletEquations, Form1AddsCriticalEnergyAndSlopeTerm) {
    BoxInlet b(8, 1);  // row 4 scale 1: Form 1, K 0.026, M 1, ks -0.5
    EXPECT_NEAR(b.headwater(2.0, 0.02f), form1(0.026, 1.0, -0.5, 0.02, 2.0), 2e-3);
    BoxInlet m(52, 1);  // row 16 scale 2: Form 1, K 0.03, M 1, ks 0.7
    EXPECT_NEAR(m.headwater(1.5, 0.01f), form1(0.03, 1.0, 0.7, 0.01, 1.5), 2e-3);
    BoxInlet q(1, 1);  // row 1 scale 1: Form 1, K 0.0098, M 2
    EXPECT_NEAR(q.headwater(3.0, 0.05f), form1(0.0098, 2.0, -0.5, 0.05, 3.0), 2e-3);
}

TEST(InletEquations, SubmergedFromX4) {
    BoxInlet b(1, 2);  // c 0.0292, Y 0.74, ks -0.5
    EXPECT_NEAR(b.headwater(4.0, 0.01f), submerged(0.0292, 0.74, -0.5, 0.01, 4.0), 1e-4);
    EXPECT_NEAR(b.headwater(6.5, 0.01f), submerged(0.0292, 0.74, -0.5, 0.01, 6.5), 1e-4);
    BoxInlet f2(70, 3);  // row 22 scale 3: Form 2 with ks -0.5 in the submerged form
    EXPECT_NEAR(f2.headwater(5.0, 0.05f), submerged(0.039, 0.729, -0.5, 0.05, 5.0), 1e-4);
}

TEST(InletEquations, SinglePrecisionRecipeOfBothForms) {
    // On the 4 ft box x = Q/32 is exact; inverts at 0 keep every bit of the headwater. The
    // forms HW = D (c (x x) + Y + ks S) with x^2 formed first, and HW = K x^M D. Expected bits
    // from an independent Python evaluation of the recipes, every operation rounded to float32
    // (struct) and powf taken from the C library (ctypes).
    using sluicetest::float_bits;
    BoxInlet sub(1, 2);  // c 0.0292, Y 0.74, ks -0.5
    sub.ci.el_up = sub.ci.el_dn = 0.0f;
    sub.headwater(5.3125, 0.01f);
    EXPECT_EQ(sub.cc.eg_ic, float_bits(0x40C790A4));  // 6.23640633
    BoxInlet f2(5, 1);  // K 0.51, M 0.667
    f2.ci.el_up = f2.ci.el_dn = 0.0f;
    f2.headwater(1.25, 0.01f);
    EXPECT_EQ(f2.cc.eg_ic, float_bits(0x40178342));  // 2.36738634
}

TEST(InletEquations, TransitionBetweenUnsubmergedAndSubmerged) {
    BoxInlet b(5, 1);
    const double k = 0.51, m = 0.667, c = 0.0309, y = 0.8;
    // x = 3.5 is still unsubmerged, 4.0 already submerged, 3.75 the mean of both forms.
    EXPECT_NEAR(b.headwater(3.5, 0.01f), form2(k, m, 3.5), 1e-4);
    EXPECT_NEAR(b.headwater(4.0, 0.01f), submerged(c, y, 0, 0.01, 4.0), 1e-4);
    EXPECT_NEAR(b.headwater(3.75, 0.01f),
                0.5 * (form2(k, m, 3.75) + submerged(c, y, 0, 0.01, 3.75)), 1e-4);
    // A quarter of the way: weights 3/4 and 1/4.
    EXPECT_NEAR(b.headwater(3.625, 0.01f),
                0.75 * form2(k, m, 3.625) + 0.25 * submerged(c, y, 0, 0.01, 3.625), 1e-4);
}

TEST(InletEquations, ChosenEntriesAtChosenPoints) {
    // Entries of every kind, their forms evaluated here in double from the chart coefficients:
    // HW/D = K x^M (Form 2), or critical energy / D + K x^M + ks S (Form 1), below x = 3.5;
    // HW/D = c x^2 + Y + ks S from x = 4.
    const struct {
        const char* name;
        int chart, scale;
        bool form1;
        double k, m, c, y, ks;
    } entries[] = {
        {"row 7 scale 4, the one scale 4", 7, 4, false, 0.498, 0.667, 0.0327, 0.75, 0.0},
        {"row 18 scale 3, M 0.8", 39, 3, false, 0.547, 0.8, 0.0598, 0.75, 0.0},
        {"row 23 scale 1, Form 2 with ks", 61, 1, false, 0.446, 0.667, 0.027, 0.676, -0.5},
        {"row 10 scale 2, M 1.75", 20, 2, true, 0.0145, 1.75, 0.0419, 0.64, -0.5},
        {"row 13 scale 2, mitred", 34, 2, true, 0.03, 1.0, 0.0463, 0.75, 0.7},
        {"row 3 scale 2, M 2.5", 3, 2, true, 0.0018, 2.5, 0.0243, 0.83, -0.5},
    };
    const float s = 0.02f;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        BoxInlet b(e.chart, e.scale);
        for (double x : {0.8, 2.0, 3.2}) {
            const double want = e.form1 ? form1(e.k, e.m, e.ks, s, x) : form2(e.k, e.m, x);
            EXPECT_NEAR(b.headwater(x, s), want, e.form1 ? 2e-3 : 1e-4) << "x " << x;
        }
        for (double x : {4.0, 5.5})
            EXPECT_NEAR(b.headwater(x, s), submerged(e.c, e.y, e.ks, s, x), 1e-4);
    }
}

TEST(InletEquations, EveryEntryNeedsMoreHeadwaterForMoreFlow) {
    // Headwater rises with the flow through the unsubmerged, transition and submerged ranges,
    // for every chart entry with coefficients, on a flat and a steep slope. One entry is an
    // exception of the coefficients themselves: row 12 scale 3 (chart 30 scale 3, K 0.0095
    // where its neighbours of rows 1 and 11 have 0.0045) puts the unsubmerged form at x = 3.5
    // above the submerged one at x = 4.0, so its transition falls; checked apart.
    for (int chart : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 29, 30, 31, 32, 33,
                      34, 35, 36, 37, 38, 39, 40, 41, 55, 56, 57, 58, 59, 60, 61, 70, 71})
        for (int scale = 1; scale <= c_chart_nscale; ++scale) {
            if (!c_chart_has_entry(chart, scale)) continue;
            SCOPED_TRACE(::testing::Message() << "chart " << chart << " scale " << scale);
            for (float s : {0.0f, 0.05f}) {
                BoxInlet b(chart, scale);
                const bool crossing = chart == 30 && scale == 3;
                double prev = b.headwater(0.05, s);
                for (int i = 2; i <= 160; ++i) {
                    const double x = 0.05 * i;
                    const double hw = b.headwater(x, s);
                    if (!crossing || x <= 3.5 || x > 4.0) {
                        EXPECT_GT(hw, prev) << "x " << x;
                    }
                    prev = hw;
                }
                if (crossing) {
                    EXPECT_GT(b.headwater(3.5, s), b.headwater(4.0, s));
                }
            }
        }
}

TEST(InletEquations, ZeroFlowGivesTheInletInvert) {
    BoxInlet b(5, 1);
    EXPECT_EQ(b.headwater(0.0, 0.01f), 0.0);
}

// Arch HW/D curves as the method gives them, typed here from their description.
const float curve_x[4][20] = {
    {0, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1.2f, 1.6f, 2, 2.4f, 2.8f, 3.2f, 3.6f, 4, 4.4f, 5, 6, 6.4f, 7},
    {0, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1.2f, 1.6f, 2, 2.4f, 2.8f, 3.2f, 3.6f, 4, 4.4f, 5, 6, 6.4f, 7},
    {0, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1.2f, 1.6f, 2, 2.4f, 2.8f, 3.2f, 3.6f, 4, 4.4f, 5, 6, 7, 8},
    {0, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1.2f, 1.6f, 2, 2.4f, 2.8f, 3.2f, 3.6f, 4, 4.4f, 5.4f, 6.4f,
     7.4f, 8.4f},
};
const float curve_hd[4][20] = {
    {0, 0.1f, 0.18f, 0.29f, 0.37f, 0.44f, 0.49f, 0.56f, 0.67f, 0.77f, 0.87f, 0.99f, 1.13f, 1.29f,
     1.46f, 1.63f, 1.92f, 2.47f, 2.7f, 3.06f},
    {0, 0.08f, 0.14f, 0.24f, 0.32f, 0.4f, 0.47f, 0.54f, 0.67f, 0.79f, 0.92f, 1.04f, 1.15f, 1.28f,
     1.4f, 1.54f, 1.82f, 2.38f, 2.62f, 3.02f},
    {0, 0.08f, 0.14f, 0.24f, 0.32f, 0.39f, 0.45f, 0.51f, 0.62f, 0.71f, 0.8f, 0.9f, 1.01f, 1.13f,
     1.24f, 1.37f, 1.57f, 2, 2.5f, 3.07f},
    {0, 0.08f, 0.14f, 0.24f, 0.32f, 0.38f, 0.43f, 0.49f, 0.59f, 0.68f, 0.75f, 0.84f, 0.93f, 1.04f,
     1.15f, 1.23f, 1.61f, 1.98f, 2.39f, 2.87f},
};

struct ArchInlet {
    clvrt_i_struc ci;
    clvrt_c_struc cc;
    cuv_c_struc cuv;
    c_crit_struc cr;
    c_flag_struc fl;
    f_log_struc lg;
    double a_sqrt_d = 0.0;

    ArchInlet(int type, int scale) {
        ci.type = type;
        ci.rise_org = ci.rise = 6.0f;
        ci.span = 24.5f;  // a size of both arch tables
        ci.mann = 0.024f;
        ci.length = 80.0f;
        ci.el_up_org = ci.el_up = 50.0f;
        ci.el_dn_org = ci.el_dn = 49.0f;
        ci.tol = 0.01f;
        ci.num = ci.num_t = 1;
        ci.chart = 5;
        ci.scale = scale;
        c_prop_struc full;
        c_hydpar(ci.rise, 1.0f, ci, full);
        a_sqrt_d = static_cast<double>(full.area) * std::sqrt(6.0);
    }

    double hw_over_d(double x) {
        cc.qtotal = static_cast<float>(x * a_sqrt_d);
        cc.slope = 0.0125f;
        c_inlet(lg, cuv, ci, cc, cr, fl);
        return (static_cast<double>(cc.eg_ic) - 50.0) / 6.0;
    }
};

TEST(InletArch, CurvePointsAndSegmentsForEachScale) {
    for (int type : {7, 8})
        for (int s = 1; s <= 4; ++s) {
            ArchInlet a(type, s);
            const float* xs = curve_x[s - 1];
            const float* hs = curve_hd[s - 1];
            for (int i = 1; i < 20; ++i) {
                SCOPED_TRACE(::testing::Message() << "shape " << type << " curve " << s << " point "
                                                  << i + 1);
                EXPECT_NEAR(a.hw_over_d(xs[i]), hs[i], 2e-5);
                // Midway along the segment ending at this point.
                const double xm = 0.5 * (double(xs[i - 1]) + double(xs[i]));
                EXPECT_NEAR(a.hw_over_d(xm), 0.5 * (double(hs[i - 1]) + double(hs[i])), 2e-5);
            }
        }
}

TEST(InletArch, BeyondTheLastPointExtendsTheLastSegment) {
    ArchInlet a(7, 1);
    const double slope = (3.06 - 2.7) / (7.0 - 6.4);
    EXPECT_NEAR(a.hw_over_d(9.0), 3.06 + slope * (9.0 - 7.0), 1e-4);
    ArchInlet b(8, 4);
    const double slope4 = (2.87 - 2.39) / (8.4 - 7.4);
    EXPECT_NEAR(b.hw_over_d(10.0), 2.87 + slope4 * (10.0 - 8.4), 1e-4);
}

TEST(InletArch, NoFlowGivesTheInletInvert) {
    ArchInlet a(8, 2);
    EXPECT_EQ(a.hw_over_d(0.0), 0.0);
    a.cc.qtotal = -5.0f;
    c_inlet(a.lg, a.cuv, a.ci, a.cc, a.cr, a.fl);
    EXPECT_EQ(a.cc.eg_ic, 50.0f);
}

}  // namespace
