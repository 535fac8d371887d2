// Inlet control: chart coefficients, chart equations and arch curves.
#include "InletControl.h"

#include <cmath>

#include "CulvertDepth.h"
#include "CulvertGeometry.h"

namespace sluice {

namespace {

// Turns a trial flow per barrel into the upstream energy elevation that the culvert entrance
// demands. A chart number and scale are mapped to a table row and column, and c_coeff copies that
// entry into the culvert record, so it must run before c_inlet on shapes other than 7 and 8.
// c_inlet then reduces the flow to x = Q/(A sqrt(D)) and applies the unsubmerged equation, the
// submerged one or a blend of both, while shapes 7 and 8 go to c_i_arch, which reads a stored
// curve instead. Both paths leave their result in clvrt_c.eg_ic. The tables are constant, so
// lookups share no changing state.
constexpr c_chart_entry Z = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Chart table, one line per row with its scales 1..4: form, K, M, c, Y, ks. All-zero entries
// are scales the row does not have.
constexpr c_chart_entry chart_tab[c_chart_nrow * c_chart_nscale] = {
    // row 1
    {1.0f, 0.0098f, 2.0f, 0.0398f, 0.67f, -0.5f}, {1.0f, 0.0078f, 2.0f, 0.0292f, 0.74f, -0.5f},
    {1.0f, 0.0045f, 2.0f, 0.0317f, 0.69f, -0.5f}, Z,
    // row 2
    {1.0f, 0.0078f, 2.0f, 0.0379f, 0.69f, -0.5f}, {1.0f, 0.021f, 1.33f, 0.0463f, 0.75f, 0.7f},
    {1.0f, 0.034f, 1.5f, 0.0553f, 0.54f, -0.5f}, Z,
    // row 3
    {1.0f, 0.0018f, 2.5f, 0.03f, 0.74f, -0.5f}, {1.0f, 0.0018f, 2.5f, 0.0243f, 0.83f, -0.5f}, Z, Z,
    // row 4
    {1.0f, 0.026f, 1.0f, 0.0347f, 0.86f, -0.5f}, {1.0f, 0.061f, 0.75f, 0.04f, 0.8f, -0.5f},
    {1.0f, 0.061f, 0.75f, 0.0423f, 0.82f, -0.5f}, Z,
    // row 5
    {0.0f, 0.51f, 0.667f, 0.0309f, 0.8f, 0.0f}, {0.0f, 0.486f, 0.667f, 0.0249f, 0.83f, 0.0f}, Z, Z,
    // row 6
    {0.0f, 0.515f, 0.667f, 0.0375f, 0.79f, 0.0f}, {0.0f, 0.495f, 0.667f, 0.0314f, 0.82f, 0.0f},
    {0.0f, 0.486f, 0.667f, 0.0252f, 0.865f, 0.0f}, Z,
    // row 7
    {0.0f, 0.545f, 0.667f, 0.04505f, 0.68f, 0.0f}, {0.0f, 0.533f, 0.667f, 0.0425f, 0.705f, 0.0f},
    {0.0f, 0.522f, 0.667f, 0.0402f, 0.73f, 0.0f}, {0.0f, 0.498f, 0.667f, 0.0327f, 0.75f, 0.0f},
    // row 8
    {0.0f, 0.497f, 0.667f, 0.0339f, 0.803f, 0.0f}, {0.0f, 0.493f, 0.667f, 0.0361f, 0.806f, 0.0f},
    {0.0f, 0.495f, 0.667f, 0.0386f, 0.71f, 0.0f}, Z,
    // row 9
    {0.0f, 0.497f, 0.667f, 0.0302f, 0.835f, 0.0f}, {0.0f, 0.495f, 0.667f, 0.0252f, 0.881f, 0.0f},
    {0.0f, 0.493f, 0.667f, 0.0227f, 0.897f, 0.0f}, Z,
    // row 10
    {1.0f, 0.0083f, 2.0f, 0.0379f, 0.69f, -0.5f}, {1.0f, 0.0145f, 1.75f, 0.0419f, 0.64f, -0.5f},
    {1.0f, 0.034f, 1.5f, 0.0496f, 0.57f, -0.5f}, Z,
    // row 11
    {1.0f, 0.01f, 2.0f, 0.0398f, 0.67f, -0.5f}, {1.0f, 0.0018f, 2.5f, 0.0292f, 0.74f, -0.5f},
    {1.0f, 0.0045f, 2.0f, 0.0317f, 0.69f, -0.5f}, Z,
    // row 12
    {1.0f, 0.01f, 2.0f, 0.0398f, 0.67f, -0.5f}, {1.0f, 0.0018f, 2.5f, 0.0292f, 0.74f, -0.5f},
    {1.0f, 0.0095f, 2.0f, 0.0317f, 0.69f, -0.5f}, Z,
    // row 13
    {1.0f, 0.0083f, 2.0f, 0.0379f, 0.69f, -0.5f}, {1.0f, 0.03f, 1.0f, 0.0463f, 0.75f, 0.7f},
    {1.0f, 0.034f, 1.5f, 0.0496f, 0.57f, -0.5f}, Z,
    // row 14
    {1.0f, 0.03f, 1.5f, 0.0496f, 0.57f, -0.5f}, {1.0f, 0.0088f, 2.0f, 0.0368f, 0.68f, -0.5f},
    {1.0f, 0.003f, 2.0f, 0.0269f, 0.77f, -0.5f}, Z,
    // row 15
    {1.0f, 0.03f, 1.5f, 0.0496f, 0.57f, -0.5f}, {1.0f, 0.0088f, 2.0f, 0.0368f, 0.68f, -0.5f},
    {1.0f, 0.003f, 2.0f, 0.0269f, 0.77f, 0.7f}, Z,
    // row 16
    {1.0f, 0.0083f, 2.0f, 0.0379f, 0.69f, -0.5f}, {1.0f, 0.03f, 1.0f, 0.0463f, 0.75f, 0.7f},
    {1.0f, 0.034f, 1.5f, 0.0496f, 0.57f, -0.5f}, Z,
    // row 17
    {0.0f, 0.534f, 0.555f, 0.0196f, 0.9f, 0.0f}, {0.0f, 0.519f, 0.64f, 0.021f, 0.9f, 0.0f}, Z, Z,
    // row 18
    {0.0f, 0.536f, 0.622f, 0.0368f, 0.83f, 0.0f}, {0.0f, 0.5035f, 0.719f, 0.0478f, 0.8f, 0.0f},
    {0.0f, 0.547f, 0.8f, 0.0598f, 0.75f, 0.0f}, Z,
    // row 19
    {0.0f, 0.475f, 0.667f, 0.0179f, 0.97f, 0.0f}, Z, Z, Z,
    // row 20
    {0.0f, 0.56f, 0.667f, 0.0466f, 0.85f, 0.0f}, {0.0f, 0.56f, 0.667f, 0.0378f, 0.87f, 0.0f}, Z, Z,
    // row 21
    {0.0f, 0.5f, 0.667f, 0.0466f, 0.65f, 0.0f}, {0.0f, 0.5f, 0.667f, 0.0378f, 0.71f, 0.0f}, Z, Z,
    // row 22
    {0.0f, 0.475f, 0.667f, 0.043f, 0.543f, -0.5f}, {0.0f, 0.5f, 0.667f, 0.039f, 0.67f, -0.5f},
    {0.0f, 0.511f, 0.667f, 0.039f, 0.729f, -0.5f}, Z,
    // row 23
    {0.0f, 0.446f, 0.667f, 0.027f, 0.676f, -0.5f}, {0.0f, 0.455f, 0.667f, 0.035f, 0.595f, -0.5f},
    {0.0f, 0.468f, 0.667f, 0.037f, 0.566f, -0.5f}, Z,
};

// Arch HW/D curves: abscissa Q/(A sqrt(D)), ordinate HW/D; one block of 20 points per curve.
constexpr float arch_x[c_arch_curve_npt * c_arch_curve_n] = {
    // curve 1
    0.0f, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.6f, 2.0f,
    2.4f, 2.8f, 3.2f, 3.6f, 4.0f, 4.4f, 5.0f, 6.0f, 6.4f, 7.0f,
    // curve 2
    0.0f, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.6f, 2.0f,
    2.4f, 2.8f, 3.2f, 3.6f, 4.0f, 4.4f, 5.0f, 6.0f, 6.4f, 7.0f,
    // curve 3
    0.0f, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.6f, 2.0f,
    2.4f, 2.8f, 3.2f, 3.6f, 4.0f, 4.4f, 5.0f, 6.0f, 7.0f, 8.0f,
    // curve 4
    0.0f, 0.1f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.6f, 2.0f,
    2.4f, 2.8f, 3.2f, 3.6f, 4.0f, 4.4f, 5.4f, 6.4f, 7.4f, 8.4f,
};

// Paired point by point with arch_x, so a change to one table needs the same change in the other.
// The abscissas differ between curves near the end: the last point is at 7.0 for curves 1 and 2,
// 8.0 for curve 3 and 8.4 for curve 4.
constexpr float arch_hd[c_arch_curve_npt * c_arch_curve_n] = {
    // curve 1
    0.0f, 0.1f, 0.18f, 0.29f, 0.37f, 0.44f, 0.49f, 0.56f, 0.67f, 0.77f,
    0.87f, 0.99f, 1.13f, 1.29f, 1.46f, 1.63f, 1.92f, 2.47f, 2.7f, 3.06f,
    // curve 2
    0.0f, 0.08f, 0.14f, 0.24f, 0.32f, 0.4f, 0.47f, 0.54f, 0.67f, 0.79f,
    0.92f, 1.04f, 1.15f, 1.28f, 1.4f, 1.54f, 1.82f, 2.38f, 2.62f, 3.02f,
    // curve 3
    0.0f, 0.08f, 0.14f, 0.24f, 0.32f, 0.39f, 0.45f, 0.51f, 0.62f, 0.71f,
    0.8f, 0.9f, 1.01f, 1.13f, 1.24f, 1.37f, 1.57f, 2.0f, 2.5f, 3.07f,
    // curve 4
    0.0f, 0.08f, 0.14f, 0.24f, 0.32f, 0.38f, 0.43f, 0.49f, 0.59f, 0.68f,
    0.75f, 0.84f, 0.93f, 1.04f, 1.15f, 1.23f, 1.61f, 1.98f, 2.39f, 2.87f,
};

// Tests the six fields together because a zero in one of them is normal: row 5 has form 0 and ks 0
// in its real entries. Exact comparison is enough, since placeholders are written as literal
// zeros.
bool all_zero(const c_chart_entry& e) {
    return e.form == 0.0f && e.k == 0.0f && e.m == 0.0f && e.c == 0.0f && e.y == 0.0f &&
           e.ks == 0.0f;
}

}  // namespace

// Does no range check, so callers must test row and scale first. The Z fillers keep four entries
// per row, which the indexing relies on: row 2, scale 3 is the seventh entry, the one with K =
// 0.034.
const c_chart_entry& c_chart(int row, int scale) {
    // Stored row by row, so scale is the fast index.
    const views::Mat<const c_chart_entry> tab(chart_tab, c_chart_nscale, c_chart_nrow);
    return tab(scale, row);
}

// Several charts share a row, so editing a row changes every chart mapped to it: row 10 serves
// chart 14 (14 - 4) as well as charts 16 to 28. The offsets turn runs of chart numbers into runs
// of rows, for example 29 to 33 into 11 to 15.
int c_chart_row(int chart) {
    if (chart >= 1 && chart <= 7) return chart;
    if (chart >= 8 && chart <= 15) return chart - 4;
    if (chart >= 16 && chart <= 28) return 10;
    if (chart >= 29 && chart <= 33) return chart - 18;
    if (chart >= 34 && chart <= 40) return chart - 21;
    if (chart >= 41 && chart <= 54) return 16;
    if (chart >= 55 && chart <= 61) return chart - 38;
    if (chart == 70 || chart == 71) return chart - 48;
    // Row 0 lies outside the 1-based table; c_coeff and c_chart_has_entry both test for it before
    // they index.
    return 0;
}

int c_chart_scale(int chart, int scale) {
    if (chart != 52) return scale;
    if (scale == 1) return 2;
    if (scale == 2) return 3;
    // Scales above 3 also land on 1, so for chart 52 a scale of 4 or more passes the later range
    // check.
    if (scale >= 3) return 1;
    // Zero and negative scales pass through unchanged, and the callers' range checks then refuse
    // them.
    return scale;
}

bool c_chart_has_entry(int chart, int scale) {
    const int row = c_chart_row(chart);
    const int sc = c_chart_scale(chart, scale);
    // Must come before the lookup, because c_chart indexes without checking.
    if (row < 1 || sc < 1 || sc > c_chart_nscale) return false;
    // A position inside the table may still be a filler: chart 55 with scale 3 gives row 17, scale
    // 3, which is Z, so the result is false.
    return !all_zero(c_chart(row, sc));
}

// Returns a view into the static table, not a copy; the curve number is not checked here, so the
// caller keeps it within 1 to 4.
views::Vec<const float> c_arch_curve_x(int curve) {
    return views::Mat<const float>(arch_x, c_arch_curve_npt, c_arch_curve_n).col(curve);
}

views::Vec<const float> c_arch_curve_hd(int curve) {
    return views::Mat<const float>(arch_hd, c_arch_curve_npt, c_arch_curve_n).col(curve);
}

void c_coeff(clvrt_i_struc& clvrt_i) {
    const int row = c_chart_row(clvrt_i.chart);
    const int scale = c_chart_scale(clvrt_i.chart, clvrt_i.scale);
    // An all-zero filler passes this test and would load zero coefficients; only c_chart_has_entry
    // detects that case.
    if (row < 1 || scale < 1 || scale > c_chart_nscale) {
        // No entry: never read outside the table. Such culverts are rejected before solving.
        clvrt_i.c_coef = c_coef_struc{};
        // Cleared together with the coefficients so that nothing from an earlier lookup remains in
        // the record.
        clvrt_i.use_eq_26 = false;
        return;
    }
    const c_chart_entry& e = c_chart(row, scale);
    clvrt_i.c_coef.k = e.k;
    clvrt_i.c_coef.m = e.m;
    clvrt_i.c_coef.slope_correction = e.ks;
    clvrt_i.c_coef.c = e.c;
    clvrt_i.c_coef.y = e.y;
    clvrt_i.use_eq_26 = static_cast<int>(e.form) == 1;
}

void c_ic_eq(const clvrt_i_struc& clvrt_i, const clvrt_c_struc& clvrt_c, float bracket,
             const c_coef_struc& c_coef, c_crit_struc& c_crit, float& eg_ic_unsub,
             c_flag_struc& c_flag) {
    const float d = clvrt_i.rise;
    const float kxm = c_coef.k * std::pow(bracket, c_coef.m);
    // Form 2 needs no critical depth, so this path returns with c_crit untouched. With K = 0.5, M
    // = 0.667, x = 3 and D = 6, K x^M is about 1.04 and the headwater depth about 6.24.
    if (!clvrt_i.use_eq_26) {
        // Form 2: HW/D = K x^M
        eg_ic_unsub = kxm * d;
        return;
    }
    // Form 1: HW = (K x^M + ks S) D + specific energy at critical depth.
    c_critws(clvrt_c.qtotal, clvrt_i, c_crit, c_flag);
    // The sign of the slope correction matters: at S = 0.01 a factor of -0.5 lowers the headwater
    // by 0.005 D, while 0.7 raises it by 0.007 D.
    eg_ic_unsub = (kxm + c_coef.slope_correction * clvrt_c.slope) * d + c_crit.depth +
                  c_crit.vel_head;
}

void c_i_arch(const f_log_struc& /*f_log*/, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              c_flag_struc& /*c_flag*/) {
    const float d = clvrt_i.rise;
    const float q = clvrt_c.qtotal;
    c_prop_struc full;
    c_hydpar(d, q, clvrt_i, full);
    const float a = full.area;
    // Without flow the energy is just the inlet invert. The area limit also keeps the division
    // below away from zero.
    if (q <= 0.0f || a <= 0.001f) {
        clvrt_c.eg_ic = clvrt_i.el_up;
        return;
    }
    const float x = q / (a * std::sqrt(d));

    int curve = clvrt_i.scale;
    if (curve < 1 || curve > c_arch_curve_n) curve = 1;  // guarded by validation; stay in table
    const views::Vec<const float> cx = c_arch_curve_x(curve);
    const views::Vec<const float> ch = c_arch_curve_hd(curve);

    int n = 0;  // no hint: each call searches afresh
    bool onpt = false;
    findct(cx, c_arch_curve_npt, x, n, onpt);
    // The interpolation reads points n - 1 and n, so n must be at least 2 to keep the lower one
    // inside the table.
    if (n < 2) n = 2;
    if (n > c_arch_curve_npt) n = c_arch_curve_npt;  // beyond the curve: extend its last segment

    float hd = 0.0f;
    // On curve 1, x = 2.2 lies midway between (2.0, 0.77) and (2.4, 0.87), giving HW/D = 0.82;
    // with D = 5 the energy is 4.1 above the inlet invert.
    intrpt(cx(n - 1), cx(n), x, ch(n - 1), ch(n), hd);
    clvrt_c.eg_ic = clvrt_i.el_up + hd * d;
}

void c_inlet(const f_log_struc& f_log, const cuv_c_struc& /*cuv_c*/, const clvrt_i_struc& clvrt_i,
             clvrt_c_struc& clvrt_c, c_crit_struc& c_crit, c_flag_struc& c_flag) {
    // These shapes use the scale as a curve number, so they leave before the chart coefficients
    // are read.
    if (clvrt_i.type == 7 || clvrt_i.type == 8) {
        c_i_arch(f_log, clvrt_i, clvrt_c, c_flag);
        return;
    }

    const c_coef_struc c_coef = clvrt_i.c_coef;
    const float d = clvrt_i.rise;
    const float q = clvrt_c.qtotal;
    c_prop_struc full;
    c_hydpar(d, q, clvrt_i, full);
    const float x = q / (full.area * std::sqrt(d));

    float hw_unsub = 0.0f;
    float hw_sub = 0.0f;
    // The two ranges overlap on purpose: between 3.5 and 4.0 both depths are needed for the blend,
    // and narrowing either test would mix in the initial zero. Only a Form 1 chart updates c_crit
    // here.
    if (x < 4.0f) c_ic_eq(clvrt_i, clvrt_c, x, c_coef, c_crit, hw_unsub, c_flag);
    if (x > 3.5f)
        hw_sub = d * (c_coef.c * (x * x) + c_coef.y + c_coef.slope_correction * clvrt_c.slope);

    float hw;
    if (x <= 3.5f) {
        hw = hw_unsub;
    } else if (x >= 4.0f) {
        hw = hw_sub;
    } else {
        // Transition between the unsubmerged and the submerged equation.
        intrpt(3.5f, 4.0f, x, hw_unsub, hw_sub, hw);
    }
    // Adding the invert turns the depth into an elevation, on the same footing as the
    // outlet-control energy eg_oc.
    clvrt_c.eg_ic = clvrt_i.el_up + hw;
}

}  // namespace sluice
