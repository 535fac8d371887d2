// Inlet control: chart coefficients, chart-number mapping, the unsubmerged / submerged /
// transition equations and the arch HW/D curves.
#include <gtest/gtest.h>

#include <cmath>

#include "CulvertGeometry.h"
#include "CulvertRecords.h"
#include "InletControl.h"

using namespace sluice;

namespace {

// Coefficients of the published inlet-control chart table, typed here independently of the
// library: row, scale, form (1 = Form 1, 2 = Form 2), K, M, c, Y, ks.
struct ChartRow {
    int row, scale, form;
    float k, m, c, y, ks;
};

const ChartRow published[] = {
    {1, 1, 1, 0.0098f, 2, 0.0398f, 0.67f, -0.5f},   {1, 2, 1, 0.0078f, 2, 0.0292f, 0.74f, -0.5f},
    {1, 3, 1, 0.0045f, 2, 0.0317f, 0.69f, -0.5f},   {2, 1, 1, 0.0078f, 2, 0.0379f, 0.69f, -0.5f},
    {2, 2, 1, 0.021f, 1.33f, 0.0463f, 0.75f, 0.7f}, {2, 3, 1, 0.034f, 1.5f, 0.0553f, 0.54f, -0.5f},
    {3, 1, 1, 0.0018f, 2.5f, 0.03f, 0.74f, -0.5f},  {3, 2, 1, 0.0018f, 2.5f, 0.0243f, 0.83f, -0.5f},
    {4, 1, 1, 0.026f, 1, 0.0347f, 0.86f, -0.5f},    {4, 2, 1, 0.061f, 0.75f, 0.04f, 0.8f, -0.5f},
    {4, 3, 1, 0.061f, 0.75f, 0.0423f, 0.82f, -0.5f},
    {5, 1, 2, 0.51f, 0.667f, 0.0309f, 0.8f, 0},     {5, 2, 2, 0.486f, 0.667f, 0.0249f, 0.83f, 0},
    {6, 1, 2, 0.515f, 0.667f, 0.0375f, 0.79f, 0},   {6, 2, 2, 0.495f, 0.667f, 0.0314f, 0.82f, 0},
    {6, 3, 2, 0.486f, 0.667f, 0.0252f, 0.865f, 0},
    {7, 1, 2, 0.545f, 0.667f, 0.04505f, 0.68f, 0},  {7, 2, 2, 0.533f, 0.667f, 0.0425f, 0.705f, 0},
    {7, 3, 2, 0.522f, 0.667f, 0.0402f, 0.73f, 0},   {7, 4, 2, 0.498f, 0.667f, 0.0327f, 0.75f, 0},
    {8, 1, 2, 0.497f, 0.667f, 0.0339f, 0.803f, 0},  {8, 2, 2, 0.493f, 0.667f, 0.0361f, 0.806f, 0},
    {8, 3, 2, 0.495f, 0.667f, 0.0386f, 0.71f, 0},
    {9, 1, 2, 0.497f, 0.667f, 0.0302f, 0.835f, 0},  {9, 2, 2, 0.495f, 0.667f, 0.0252f, 0.881f, 0},
    {9, 3, 2, 0.493f, 0.667f, 0.0227f, 0.897f, 0},
    {10, 1, 1, 0.0083f, 2, 0.0379f, 0.69f, -0.5f},  {10, 2, 1, 0.0145f, 1.75f, 0.0419f, 0.64f, -0.5f},
    {10, 3, 1, 0.034f, 1.5f, 0.0496f, 0.57f, -0.5f},
    {11, 1, 1, 0.01f, 2, 0.0398f, 0.67f, -0.5f},    {11, 2, 1, 0.0018f, 2.5f, 0.0292f, 0.74f, -0.5f},
    {11, 3, 1, 0.0045f, 2, 0.0317f, 0.69f, -0.5f},
    {12, 1, 1, 0.01f, 2, 0.0398f, 0.67f, -0.5f},    {12, 2, 1, 0.0018f, 2.5f, 0.0292f, 0.74f, -0.5f},
    {12, 3, 1, 0.0095f, 2, 0.0317f, 0.69f, -0.5f},
    {13, 1, 1, 0.0083f, 2, 0.0379f, 0.69f, -0.5f},  {13, 2, 1, 0.03f, 1, 0.0463f, 0.75f, 0.7f},
    {13, 3, 1, 0.034f, 1.5f, 0.0496f, 0.57f, -0.5f},
    {14, 1, 1, 0.03f, 1.5f, 0.0496f, 0.57f, -0.5f}, {14, 2, 1, 0.0088f, 2, 0.0368f, 0.68f, -0.5f},
    {14, 3, 1, 0.003f, 2, 0.0269f, 0.77f, -0.5f},
    {15, 1, 1, 0.03f, 1.5f, 0.0496f, 0.57f, -0.5f}, {15, 2, 1, 0.0088f, 2, 0.0368f, 0.68f, -0.5f},
    {15, 3, 1, 0.003f, 2, 0.0269f, 0.77f, 0.7f},
    {16, 1, 1, 0.0083f, 2, 0.0379f, 0.69f, -0.5f},  {16, 2, 1, 0.03f, 1, 0.0463f, 0.75f, 0.7f},
    {16, 3, 1, 0.034f, 1.5f, 0.0496f, 0.57f, -0.5f},
    {17, 1, 2, 0.534f, 0.555f, 0.0196f, 0.9f, 0},   {17, 2, 2, 0.519f, 0.64f, 0.021f, 0.9f, 0},
    {18, 1, 2, 0.536f, 0.622f, 0.0368f, 0.83f, 0},  {18, 2, 2, 0.5035f, 0.719f, 0.0478f, 0.8f, 0},
    {18, 3, 2, 0.547f, 0.8f, 0.0598f, 0.75f, 0},
    {19, 1, 2, 0.475f, 0.667f, 0.0179f, 0.97f, 0},
    {20, 1, 2, 0.56f, 0.667f, 0.0466f, 0.85f, 0},   {20, 2, 2, 0.56f, 0.667f, 0.0378f, 0.87f, 0},
    {21, 1, 2, 0.5f, 0.667f, 0.0466f, 0.65f, 0},    {21, 2, 2, 0.5f, 0.667f, 0.0378f, 0.71f, 0},
    {22, 1, 2, 0.475f, 0.667f, 0.043f, 0.543f, -0.5f}, {22, 2, 2, 0.5f, 0.667f, 0.039f, 0.67f, -0.5f},
    {22, 3, 2, 0.511f, 0.667f, 0.039f, 0.729f, -0.5f},
    {23, 1, 2, 0.446f, 0.667f, 0.027f, 0.676f, -0.5f}, {23, 2, 2, 0.455f, 0.667f, 0.035f, 0.595f, -0.5f},
    {23, 3, 2, 0.468f, 0.667f, 0.037f, 0.566f, -0.5f},
};

TEST(InletChart, EveryEntryMatchesThePublishedCoefficients) {
    bool filled[c_chart_nrow + 1][c_chart_nscale + 1] = {};
    for (const ChartRow& p : published) {
        SCOPED_TRACE(::testing::Message() << "row " << p.row << " scale " << p.scale);
        const c_chart_entry& e = c_chart(p.row, p.scale);
        EXPECT_EQ(e.form, p.form == 1 ? 1.0f : 0.0f);
        EXPECT_EQ(e.k, p.k);
        EXPECT_EQ(e.m, p.m);
        EXPECT_EQ(e.c, p.c);
        EXPECT_EQ(e.y, p.y);
        EXPECT_EQ(e.ks, p.ks);
        filled[p.row][p.scale] = true;
    }
    // Every other entry is an all-zero placeholder for a scale the row does not have.
    int zeros = 0;
    for (int r = 1; r <= c_chart_nrow; ++r)
        for (int s = 1; s <= c_chart_nscale; ++s) {
            if (filled[r][s]) continue;
            const c_chart_entry& e = c_chart(r, s);
            EXPECT_TRUE(e.form == 0 && e.k == 0 && e.m == 0 && e.c == 0 && e.y == 0 && e.ks == 0)
                << "row " << r << " scale " << s;
            ++zeros;
        }
    EXPECT_EQ(zeros, 22 + 6 + 1);  // scale 4 of all rows but 7; six rows without scale 3; row 19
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

TEST(InletEquations, FormsKeepTheirOrderOfOperations) {
    // On the 4 ft box x = Q/32 is exact, so both forms must come out bit for bit as written:
    // HW = K x^M D (Form 2) and HW = D (c x^2 + Y + ks S) with x^2 formed first.
    // Inverts at 0 so that no bit of the headwater is lost to the elevation.
    BoxInlet sub(1, 2);  // c 0.0292, Y 0.74, ks -0.5
    sub.ci.el_up = sub.ci.el_dn = 0.0f;
    for (float x : {4.21875f, 4.53125f, 4.90625f, 5.3125f, 5.8125f, 6.5f}) {
        SCOPED_TRACE(x);
        sub.headwater(static_cast<double>(x), 0.01f);
        EXPECT_EQ(sub.cc.eg_ic, 4.0f * (0.0292f * (x * x) + 0.74f + -0.5f * 0.01f));
    }
    BoxInlet f2(5, 1);  // K 0.51, M 0.667
    f2.ci.el_up = f2.ci.el_dn = 0.0f;
    for (float x : {0.5f, 1.25f, 3.0f}) {
        SCOPED_TRACE(x);
        f2.headwater(static_cast<double>(x), 0.01f);
        EXPECT_EQ(f2.cc.eg_ic, 0.51f * std::pow(x, 0.667f) * 4.0f);
    }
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

TEST(InletEquations, ZeroFlowGivesTheInletInvert) {
    BoxInlet b(5, 1);
    EXPECT_EQ(b.headwater(0.0, 0.01f), 0.0);
}

// Arch HW/D curves, typed from the published curves.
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
