// Inlet control of one culvert barrel: the headwater needed upstream when the entrance limits
// the flow, from the chart equations (unsubmerged Form 1 / Form 2, submerged, and the
// transition between them) or, for the two arch families, from stored HW/D curves.
//
// Symbols: Q flow per barrel, D the effective rise, A the full-barrel area, x = Q/(A*sqrt(D)),
// S the barrel slope, HW the headwater depth above the effective inlet invert.
#pragma once

#include "CulvertRecords.h"
#include "Views.h"

namespace sluice {

// One entry of the inlet-control chart table. An entry whose coefficients are all zero marks a
// scale that its row does not have.
struct c_chart_entry {
    float form;  // 1 = unsubmerged Form 1, 0 = Form 2
    float k;     // K
    float m;     // M
    float c;     // c (submerged)
    float y;     // Y (submerged)
    float ks;    // slope correction
};

inline constexpr int c_chart_nrow = 23;
inline constexpr int c_chart_nscale = 4;

// Entry (row, scale) of the chart table, row 1..23, scale 1..4.
const c_chart_entry& c_chart(int row, int scale);

// Table row of an inlet-control chart number, 0 when the chart number has none.
int c_chart_row(int chart);

// Scale actually used for a chart: chart 52 takes its entries from shifted scales of its row.
int c_chart_scale(int chart, int scale);

// True when the chart entry exists and is not one of the all-zero placeholders.
bool c_chart_has_entry(int chart, int scale);

// HW/D curves of the two arch families, 20 points each, curve 1..4 (the scale number).
inline constexpr int c_arch_curve_npt = 20;
inline constexpr int c_arch_curve_n = 4;
views::Vec<const float> c_arch_curve_x(int curve);
views::Vec<const float> c_arch_curve_hd(int curve);

// Looks up the chart entry of clvrt_i.chart and clvrt_i.scale into c_coef and use_eq_26.
// Chart and scale must have a table entry (see c_chart_row); the solver checks this first.
void c_coeff(clvrt_i_struc& clvrt_i);

// Inlet-control energy elevation clvrt_c.eg_ic for the trial flow clvrt_c.qtotal per barrel.
void c_inlet(const f_log_struc& f_log, const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i,
             clvrt_c_struc& clvrt_c, c_crit_struc& c_crit, c_flag_struc& c_flag);

// Unsubmerged headwater depth for x = bracket with the coefficients c_coef.
void c_ic_eq(const clvrt_i_struc& clvrt_i, const clvrt_c_struc& clvrt_c, float bracket,
             const c_coef_struc& c_coef, c_crit_struc& c_crit, float& eg_ic_unsub,
             c_flag_struc& c_flag);

// Inlet-control energy of the arch shapes (7 and 8) from the curve of clvrt_i.scale.
void c_i_arch(const f_log_struc& f_log, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              c_flag_struc& c_flag);

}  // namespace sluice
