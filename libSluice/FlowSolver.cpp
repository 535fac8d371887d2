// Culvert flow solver: first estimate, bracketing, false position / bisection refinement and
// the outlet-control pass for a submerged outlet.
#include "FlowSolver.h"

#include <cmath>
#include <stdexcept>

#include "CulvertDepth.h"
#include "CulvertGeometry.h"
#include "CulvertText.h"
#include "InletControl.h"
#include "OutletControl.h"

namespace sluice {

namespace {

std::string num(float v) { return c_number_text(v); }

std::string num(int v) { return std::to_string(v); }

bool finite(float v) { return std::isfinite(v); }

bool uses_span(int type) {
    return type == 2 || type == 4 || type == 5 || type == 7 || type == 8;
}

// Horizontal run of the barrel; not positive when the length does not exceed the drop.
float barrel_run(float length, float drop) { return std::sqrt(length * length - drop * drop); }

// Largest flow per barrel a trial evaluates: 500 times the full area, which keeps huge or
// infinite estimates finite.
float trial_flow_cap(const clvrt_i_struc& clvrt_i) {
    c_prop_struc full;
    c_hydpar(clvrt_i.rise, 1.0f, clvrt_i, full);
    return 500.0f * full.area;
}

// Total flow a trial actually evaluated: the trial start caps the flow per barrel at 500 times
// the full area, and the bracket must hold the flow whose energy it records (an estimate of
// infinity or 3.4E38 otherwise stays the bracket's high end and the bisection spends its
// trials halving down from it).
float evaluated_flow(float q, const clvrt_i_struc& clvrt_i, const clvrt_c_struc& clvrt_c) {
    const float nb = static_cast<float>(clvrt_i.num);
    return clvrt_c.qtotal < q / nb ? clvrt_c.qtotal * nb : q;
}

}  // namespace

std::string culvert_check(const clvrt_i_struc& clvrt_i, const clvrt_tab_struc* clvrt_tab,
                          float eg_us, float wsel_us, float eg_ds, float wsel_ds) {
    // The message is only built for a rejected culvert: a valid one costs no allocation.
    const auto pre = [](const char* what) { return std::string("Invalid culvert: ") + what; };
    const int type = clvrt_i.type;
    if (type < 1 || type > 9)
        return pre("typeNumber ") + num(type) + " is not a barrel shape (1 to 9)";
    if (c_chart_row(clvrt_i.chart) == 0)
        return pre("chartNumber ") + num(clvrt_i.chart) +
               " has no inlet-control chart (1 to 61, 70 or 71)";
    if (clvrt_i.scale < 1 || clvrt_i.scale > c_chart_nscale)
        return pre("scaleNumber ") + num(clvrt_i.scale) + " is not an inlet configuration (1 to 4)";
    // The arch shapes take their inlet control from curves; every other shape needs coefficients.
    if (type != 7 && type != 8 && !c_chart_has_entry(clvrt_i.chart, clvrt_i.scale))
        return pre("chartNumber ") + num(clvrt_i.chart) + " has no coefficients for scaleNumber " +
               num(clvrt_i.scale);
    if (clvrt_i.num_t < 1)
        return pre("numberBarrels ") + num(clvrt_i.num_t) + " must be at least 1";

    const struct {
        const char* name;
        float v;
    } values[] = {
        {"rise", clvrt_i.rise_org},
        {"span", clvrt_i.span},
        {"length", clvrt_i.length},
        {"inletInvertElev", clvrt_i.el_up_org},
        {"outletInvertElev", clvrt_i.el_dn_org},
        {"entranceLossCoefficient", clvrt_i.ent_loss_c},
        {"exitLossCoefficient", clvrt_i.exit_loss_c},
        {"manningsN", clvrt_i.mann},
        {"bottomManningsN", clvrt_i.mann_bottom},
        {"bottomDepth", clvrt_i.depth_bottom},
        {"fillDepth", clvrt_i.depth_fill},
        {"tolerance", clvrt_i.tol},
        {"upstream energy", eg_us},
        {"upstream water surface", wsel_us},
        {"downstream energy", eg_ds},
        {"downstream water surface", wsel_ds},
    };
    for (const auto& f : values)
        if (!finite(f.v)) return pre(f.name) + " " + num(f.v) + " is not a finite number";

    if (!(clvrt_i.tol > 0.0f))
        return pre("tolerance ") + num(clvrt_i.tol) + " must be positive";
    if (!(clvrt_i.rise_org > 0.0f))
        return pre("rise ") + num(clvrt_i.rise_org) + " must be positive";
    if (uses_span(type) && !(clvrt_i.span > 0.0f))
        return pre("span ") + num(clvrt_i.span) + " must be positive";
    if (!(clvrt_i.mann > 0.0f))
        return pre("manningsN ") + num(clvrt_i.mann) + " must be positive";
    if (clvrt_i.ent_loss_c < 0.0f)
        return pre("entranceLossCoefficient ") + num(clvrt_i.ent_loss_c) + " must not be negative";
    if (clvrt_i.exit_loss_c < 0.0f)
        return pre("exitLossCoefficient ") + num(clvrt_i.exit_loss_c) + " must not be negative";
    if (clvrt_i.is_mann_bottom && !(clvrt_i.mann_bottom > 0.0f))
        return pre("bottomManningsN ") + num(clvrt_i.mann_bottom) + " must be positive";

    const float drop = clvrt_i.el_up_org - clvrt_i.el_dn_org;
    if (!(clvrt_i.length > std::fabs(drop)) || !(barrel_run(clvrt_i.length, drop) > 0.0f))
        return pre("length ") + num(clvrt_i.length) + " must exceed the invert drop " +
               num(std::fabs(drop));
    const bool fill_ok = clvrt_i.depth_fill >= 0.0f && clvrt_i.depth_fill < clvrt_i.rise_org;
    if (clvrt_i.is_filled && !fill_ok)
        return pre("fillDepth ") + num(clvrt_i.depth_fill) +
               " must be at least 0 and below the rise " + num(clvrt_i.rise_org);

    if (type == 9) {
        if (clvrt_tab == nullptr) return pre("typeNumber 9 needs a section-property table");
        const int n = clvrt_tab->num;
        if (n < 1 || n > clvrt_tab_max)
            return pre("section-property table arraySize ") + num(n) + " must be 1 to " +
                   num(clvrt_tab_max);
        const views::Vec<const float> cols[] = {
            {clvrt_tab->depth_a, n}, {clvrt_tab->area_a, n}, {clvrt_tab->wp_a, n},
            {clvrt_tab->tw_a, n},    {clvrt_tab->y_a, n},
        };
        for (const auto& col : cols)
            for (int i = 1; i <= n; ++i)
                if (!finite(col(i)))
                    return pre("section-property table row ") + num(i) +
                           " holds a value that is not a finite number";
        // The table is searched and interpolated by depth: its depths must rise row by row.
        const views::Vec<const float>& depth = cols[0];
        for (int i = 2; i <= n; ++i)
            if (!(depth(i) > depth(i - 1)))
                return pre("section-property table depth ") + num(depth(i)) + " of row " +
                       num(i) + " does not rise above " + num(depth(i - 1)) + " of row " +
                       num(i - 1);
        // A section that the table can describe: water above the invert has an area, a wetted
        // perimeter and a surface width, and the area grows as the water rises. Only the invert
        // (a first row at depth 0) may be dry, and the surface may close to nothing only there
        // and at the crown (the last row, under a row that has a width).
        const auto bad = [&](const char* column, float v, int i, const std::string& why) {
            return pre("section-property table ") + column + " " + num(v) + " of row " + num(i) +
                   " " + why;
        };
        const auto above_invert = [&](int i) { return i > 1 || depth(1) > 0.0f; };
        const views::Vec<const float>& area = cols[1];
        const views::Vec<const float>& wp = cols[2];
        const views::Vec<const float>& tw = cols[3];
        for (int i = 1; i <= n; ++i) {
            if (above_invert(i) && !(area(i) > 0.0f))
                return bad("area", area(i), i, "must be positive above the invert");
            if (area(i) < 0.0f) return bad("area", area(i), i, "must not be negative");
            if (i > 1 && area(i) < area(i - 1))
                return bad("area", area(i), i,
                           "falls below " + num(area(i - 1)) + " of row " + num(i - 1));
        }
        for (int i = 1; i <= n; ++i) {
            if (above_invert(i) && !(wp(i) > 0.0f))
                return bad("wetPerimeter", wp(i), i, "must be positive above the invert");
            if (wp(i) < 0.0f) return bad("wetPerimeter", wp(i), i, "must not be negative");
        }
        for (int i = 1; i <= n; ++i) {
            if (tw(i) < 0.0f) return bad("topWidth", tw(i), i, "must not be negative");
            const bool invert = !above_invert(i);
            const bool crown = i == n && i > 1 && tw(i - 1) > 0.0f;
            if (!(tw(i) > 0.0f) && !invert && !crown)
                return bad("topWidth", tw(i), i,
                           "must be positive: only the invert and the crown have no width");
        }
    }
    return std::string();
}

void f_reset(c_flag_group& flag) { flag = c_flag_group{}; }

void sc_mx_mn(float eg_k, float eg_c, float q_try, float& q_max, float& q_min, float& eg_max,
              float& eg_min, bool& is_low) {
    is_low = eg_c < eg_k;
    if (is_low) {
        if (q_try > q_min) {
            q_min = q_try;
            eg_min = eg_c;
        }
    } else if (q_try < q_max) {
        q_max = q_try;
        eg_max = eg_c;
    }
}

void c_q_fr_e2(const f_log_struc& /*f_log*/, const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i,
               const clvrt_c_struc& clvrt_c, float& q_best, float& q_max, c_flag_struc& /*flag*/) {
    const float e = cuv_c.eg_us - clvrt_i.el_up;  // headwater energy depth
    const float d = clvrt_i.rise;
    const float de = cuv_c.eg_us - cuv_c.eg_ds;
    const c_coef_struc& cf = clvrt_i.c_coef;
    const float s = clvrt_c.slope;

    c_prop_struc p;
    c_hydpar(e, 1.0f, clvrt_i, p);
    const float a = p.area;
    const float a_sqrt_d = a * std::sqrt(d);

    float q_out = 5.614f * a * std::sqrt(de);  // orifice
    const float q_unsub = a_sqrt_d * std::pow(e / (d * cf.k), 1.0f / cf.m);
    const float x2 = std::fabs((e / d - cf.y - cf.slope_correction * s) / cf.c);
    const float q_sub = a * std::sqrt(d * x2);
    const float x_sub = q_sub / a_sqrt_d;

    float q_in;
    float q_inmax;
    float x;
    if (x_sub >= 4.0f) {
        q_in = q_inmax = q_sub;
        x = x_sub;
    } else {
        const float x_un = q_unsub / a_sqrt_d;
        x = x_un;
        if (x_un > 3.5f) {
            q_in = 0.5f * (q_sub + q_unsub);
            q_inmax = std::fmax(q_sub, q_unsub);
        } else {
            q_in = q_inmax = q_unsub;
        }
    }

    const float nb = static_cast<float>(clvrt_i.num);
    q_in = q_in * nb;
    q_inmax = q_inmax * nb;
    q_out = q_out * nb;

    q_max = q_max + std::fmax(q_inmax, q_out);
    if (x >= 3.5f && cuv_c.wsel_ds >= clvrt_i.el_dn + d)
        q_best = q_best + q_out;  // inlet and outlet submerged: orifice flow
    else
        q_best = q_best + std::fmin(q_in, q_out);
}

void culvert_clv_get_eg_init(const job_c_struc& /*job_c*/, cuv_c_struc& cuv_c,
                             clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c, float eg_us,
                             float wsel_us, float eg_ds, float wsel_ds, c_flag_struc& /*flag*/) {
    cuv_c.eg = eg_us;
    cuv_c.eg_us = eg_us;
    cuv_c.eg_ds = eg_ds;
    cuv_c.wsel_ds = wsel_ds;
    cuv_c.wsel_us = wsel_us;
    cuv_c.vel_head_ds = 0.0f;
    cuv_c.vel_head_us = 0.0f;
    cuv_c.delta_eg = 0.0f;
    cuv_c.eg_loss = 0.0f;
    cuv_c.spec_force_ds = not_computed;
    cuv_c.is_subcrt = true;

    const float drop = clvrt_i.el_up - clvrt_i.el_dn;
    clvrt_c.slope = drop / barrel_run(clvrt_i.length, drop);
    c_coeff(clvrt_i);
}

void c_eg_beg(float qtotal, cuv_c_struc& cuv_c, clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              clvrt_c_struc& /*clvrt_c_sup*/, clvrt_o_struc& clvrt_o, c_crit_struc& c_crit,
              c_flag_struc& c_flag) {
    c_crit.already_found = false;
    c_crit.invert = clvrt_i.el_dn;
    clvrt_c.is_start_full = false;
    clvrt_c.is_full = false;
    clvrt_c.is_part_full = false;
    clvrt_c.went_full = false;
    clvrt_c.length_full = not_computed;
    clvrt_c.depth_normal = not_computed;
    for (c_flag_group& g : c_flag.group) f_reset(g);

    float q = qtotal / static_cast<float>(clvrt_i.num);
    const float q_cap = trial_flow_cap(clvrt_i);
    if (q >= q_cap) q = q_cap;
    clvrt_c.qtotal = q;
    clvrt_c.is_subcrt = cuv_c.is_subcrt;

    c_critws(q, clvrt_i, c_crit, c_flag);

    const float len = clvrt_i.length;
    views::Vec<float> sta(clvrt_o.sta, clvrt_n_sta);
    views::Vec<float> ws(clvrt_c.ws_a, clvrt_n_sta);
    sta(1) = 0.0f;
    for (int i = 1; i <= clvrt_n_sta - 2; ++i)
        sta(i + 1) = (static_cast<float>(i) / 15.0f) * len;
    sta(clvrt_n_sta) = len;
    for (int i = 1; i <= clvrt_n_sta; ++i) ws(i) = not_computed;
}

void c_eg_in_out(const job_c_struc& job_c, float qtotal, cuv_c_struc& cuv_c,
                 clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c, clvrt_c_struc& clvrt_c_sup,
                 clvrt_o_struc& clvrt_o, c_crit_struc& c_crit, float& eg, c_flag_struc& c_flag) {
    c_eg_beg(qtotal, cuv_c, clvrt_i, clvrt_c, clvrt_c_sup, clvrt_o, c_crit, c_flag);
    c_inlet(job_c.f_log, cuv_c, clvrt_i, clvrt_c, c_crit, c_flag);
    c_outlet(job_c.f_log, cuv_c, clvrt_i, clvrt_c, clvrt_o, c_crit, c_flag);
    if (computed(cuv_c.eg_loss)) {
        clvrt_c.eg_ic = clvrt_c.eg_ic + cuv_c.eg_loss;
        clvrt_c.eg_oc = clvrt_c.eg_oc + cuv_c.eg_loss;
    }

    bool inlet;
    if (clvrt_i.ic_oc_control == 1)
        inlet = true;
    else if (clvrt_i.ic_oc_control == 0)
        inlet = clvrt_c.eg_ic >= clvrt_c.eg_oc;  // a tie goes to inlet control
    else
        inlet = false;
    clvrt_c.ic_oc = inlet ? 1 : 2;
    eg = inlet ? clvrt_c.eg_ic : clvrt_c.eg_oc;
    clvrt_o.eg = eg;
}

void culvert_clv_get_eg(const job_c_struc& job_c, cuv_c_struc& cuv_c, clvrt_i_struc& clvrt_i,
                        clvrt_c_struc& clvrt_c, clvrt_o_struc& clvrt_o, float eg_us,
                        float wsel_us, float eg_ds, float wsel_ds, float q_clv, float& eg,
                        c_flag_struc& flag) {
    culvert_clv_get_eg_init(job_c, cuv_c, clvrt_i, clvrt_c, eg_us, wsel_us, eg_ds, wsel_ds, flag);
    c_crit_struc c_crit;
    clvrt_c_struc clvrt_c_sup;
    c_eg_in_out(job_c, q_clv, cuv_c, clvrt_i, clvrt_c, clvrt_c_sup, clvrt_o, c_crit, eg, flag);
}

void culvert_clv_1(const job_c_struc& job_c, cuv_c_struc& cuv_c, clvrt_i_struc& clvrt_i,
                   clvrt_c_struc& clvrt_c, clvrt_o_struc& clvrt_o, float tol, float eg_us,
                   float wsel_us, float eg_ds, float wsel_ds, float q_first, bool is_q_first,
                   float& eg_max, float& eg_min, float& q_max, float& q_min, float& eg_k,
                   float& q_clv, bool& is_done, c_flag_struc& flag) {
    q_max = not_computed;
    q_min = 0.0f;
    eg_max = not_computed;
    eg_min = -not_computed;
    float q_best = 0.0f;
    float q_big = 0.0f;
    eg_k = eg_us;
    is_done = false;
    culvert_clv_get_eg_init(job_c, cuv_c, clvrt_i, clvrt_c, eg_us, wsel_us, eg_ds, wsel_ds, flag);
    c_q_fr_e2(job_c.f_log, cuv_c, clvrt_i, clvrt_c, q_best, q_big, flag);

    float q = is_q_first ? q_first : q_best;
    float eg_c = 0.0f;
    bool is_low = false;
    auto trial = [&]() {
        culvert_clv_get_eg(job_c, cuv_c, clvrt_i, clvrt_c, clvrt_o, eg_us, wsel_us, eg_ds, wsel_ds,
                           q, eg_c, flag);
        q = evaluated_flow(q, clvrt_i, clvrt_c);
        sc_mx_mn(eg_k, eg_c, q, q_max, q_min, eg_max, eg_min, is_low);
        q_clv = q;
    };

    culvert_clv_get_eg(job_c, cuv_c, clvrt_i, clvrt_c, clvrt_o, eg_us, wsel_us, eg_ds, wsel_ds, q,
                       eg_c, flag);
    q = evaluated_flow(q, clvrt_i, clvrt_c);
    q_clv = q;
    if (std::fabs(eg_k - eg_c) <= tol) {
        is_done = true;
        return;
    }
    sc_mx_mn(eg_k, eg_c, q, q_max, q_min, eg_max, eg_min, is_low);

    // Too little flow: jump to the larger estimate, then keep doubling.
    if (is_low) {
        q = q_big;
        trial();
        for (int i = 1; i <= 6 && is_low; ++i) {
            q = 2.0f * q;
            trial();
        }
    }

    // Narrow a wide bracket from above.
    if (q_max > 3.0f * q_min) {
        float f;
        if (is_q_first) {
            q = 0.8f * q;
            f = 1.5f;
        } else {
            q = 0.6f * q;
            f = 2.0f;
        }
        for (int i = 1; i <= 6; ++i) {
            trial();
            if (q_max <= 3.5f * q_min) break;
            q = q / f;
            f = 1.2f * f;
        }
    }
}

void culvert_clv_2(const job_c_struc& job_c, cuv_c_struc& cuv_c, clvrt_i_struc& clvrt_i,
                   clvrt_c_struc& clvrt_c, clvrt_o_struc& clvrt_o, float tol, float eg_us,
                   float wsel_us, float eg_ds, float wsel_ds, float& eg_max, float& eg_min,
                   float& q_max, float& q_min, float eg_k, int ntrial, float& q_clv,
                   float& d_qz_us, float& d_qz_ds, c_flag_struc& flag) {
    const int n_lim = ntrial < 1 ? 1 : (ntrial > culvert_max_trials ? culvert_max_trials : ntrial);
    bool false_position = true;
    for (int n = 1; n <= n_lim; ++n) {
        // Halving written as two halves so that a bracket near the float limit cannot overflow;
        // for all other flows it rounds exactly as 0.5 * (q_max + q_min).
        const float q_half = 0.5f * q_max + 0.5f * q_min;
        float q = q_half;
        if (false_position) {
            intrpt(eg_min, eg_max, eg_k, q_min, q_max, q);
            // An open bracket (no high trial yet) can overflow the secant: bisect instead.
            if (!(q >= q_min && q <= q_max)) q = q_half;
        }
        false_position = !false_position;

        float eg_c = 0.0f;
        bool is_low = false;
        culvert_clv_get_eg(job_c, cuv_c, clvrt_i, clvrt_c, clvrt_o, eg_us, wsel_us, eg_ds, wsel_ds,
                           q, eg_c, flag);
        q = evaluated_flow(q, clvrt_i, clvrt_c);
        sc_mx_mn(eg_k, eg_c, q, q_max, q_min, eg_max, eg_min, is_low);
        q_clv = q;
        if (std::fabs(eg_k - eg_c) <= tol) break;
    }
    d_qz_us = 0.0f;
    d_qz_ds = 0.0f;
}

void culvert_clv(const job_c_struc& job_c, clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
                 clvrt_o_struc& clvrt_o, float eg_us, float wsel_us, float eg_ds, float wsel_ds,
                 float tol, float q_first, bool is_q_first, int ntrial, float& d_qz_us,
                 float& d_qz_ds, c_flag_struc& flag) {
    cuv_c_struc cuv_c;
    d_qz_us = 0.0f;
    d_qz_ds = 0.0f;

    auto solve = [&](float q_start, bool has_start) {
        float eg_max = 0.0f, eg_min = 0.0f, q_max = 0.0f, q_min = 0.0f, eg_k = 0.0f;
        float q_clv = 0.0f;
        bool is_done = false;
        culvert_clv_1(job_c, cuv_c, clvrt_i, clvrt_c, clvrt_o, tol, eg_us, wsel_us, eg_ds, wsel_ds,
                      q_start, has_start, eg_max, eg_min, q_max, q_min, eg_k, q_clv, is_done,
                      flag);
        if (!is_done)
            culvert_clv_2(job_c, cuv_c, clvrt_i, clvrt_c, clvrt_o, tol, eg_us, wsel_us, eg_ds,
                          wsel_ds, eg_max, eg_min, q_max, q_min, eg_k, ntrial, q_clv, d_qz_us,
                          d_qz_ds, flag);
    };

    solve(q_first, is_q_first);

    // The tailwater covers the outlet energy: the outlet runs full (elsewhere its surface comes
    // from the tailwater energy and lies above the tailwater surface by the exit loss) and the
    // full-barrel velocity head does not reach above the tailwater surface. Compared as depths
    // above the outlet invert, so that no verdict rests on the rounding of elevations.
    const auto outlet_drowned = [&]() {
        if (!(clvrt_c.depth_o >= clvrt_i.rise)) return false;
        c_prop_struc p;
        c_hydpar(clvrt_c.depth_o, clvrt_c.qtotal, clvrt_i, p);
        return !(p.eg_depth > wsel_ds - clvrt_i.el_dn);
    };

    // An inlet-controlled answer whose outlet energy lies under the tailwater surface is solved
    // again under outlet control. The control needing the higher headwater governs, so a
    // culvert never passes more than either control alone allows: the outlet-control answer
    // stands only where it passes less than the inlet-control one, which otherwise stays (a
    // higher tailwater would else lift the discharge from inlet to outlet control).
    if (clvrt_c.ic_oc == 1 && clvrt_i.ic_oc_control == 0 && outlet_drowned()) {
        const clvrt_c_struc inlet_c = clvrt_c;
        const clvrt_o_struc inlet_o = clvrt_o;
        clvrt_i.ic_oc_control = 2;
        solve(inlet_c.qtotal * static_cast<float>(clvrt_i.num), true);
        clvrt_i.ic_oc_control = 0;
        if (!(clvrt_c.qtotal < inlet_c.qtotal)) {
            clvrt_c = inlet_c;
            clvrt_o = inlet_o;
        }
    }
}

void culvert_pux3(const job_c_struc& job_c, clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
                  float eg_us, float wsel_us, float eg_ds, float wsel_ds, float tol, int ntrial) {
    clvrt_o_struc clvrt_o;
    c_flag_struc flag;
    float d_qz_us = 0.0f;
    float d_qz_ds = 0.0f;
    culvert_clv(job_c, clvrt_i, clvrt_c, clvrt_o, eg_us, wsel_us, eg_ds, wsel_ds, tol, 0.0f, false,
                ntrial, d_qz_us, d_qz_ds, flag);
}

void culvert_prepare(clvrt_i_struc& clvrt_i) {
    clvrt_i.rise = clvrt_i.rise_org;
    clvrt_i.el_up = clvrt_i.el_up_org;
    clvrt_i.el_dn = clvrt_i.el_dn_org;
    clvrt_i.ic_oc_control_org = clvrt_i.ic_oc_control;
    if (clvrt_i.is_filled) {
        // Flow runs above the fill: a smaller barrel on raised inverts.
        clvrt_i.rise = clvrt_i.rise_org - clvrt_i.depth_fill;
        clvrt_i.el_up = clvrt_i.el_up_org + clvrt_i.depth_fill;
        clvrt_i.el_dn = clvrt_i.el_dn_org + clvrt_i.depth_fill;
    }
    clvrt_i.num = clvrt_i.num_t;
}

void culvert_pux2(int num_culvert, views::Vec<clvrt_i_struc> clvrt_i_a,
                  views::Vec<clvrt_c_struc> clvrt_c_a, const clvrt_tab_struc* clvrt_tab,
                  clvrt_tab_struc& clvrt_tab_a, float eg_us, float wsel_us, float eg_ds,
                  float wsel_ds, float& qtotal) {
    if (num_culvert > clvrt_i_a.size() || num_culvert > clvrt_c_a.size())
        throw std::invalid_argument("Invalid culvert: more culverts than records");
    for (int k = 1; k <= num_culvert; ++k) {
        const std::string msg =
            culvert_check(clvrt_i_a(k), clvrt_tab, eg_us, wsel_us, eg_ds, wsel_ds);
        if (!msg.empty()) throw std::invalid_argument(msg);
    }

    if (clvrt_tab != nullptr) clvrt_tab_a = *clvrt_tab;
    job_c_struc job_c;
    job_c.f_log.level = 0;
    job_c.is_subcrt = true;
    job_c.is_mixflow = false;

    float total = 0.0f;
    bool energies_finite = true;
    for (int k = 1; k <= num_culvert; ++k) {
        // The culvert as the computation sees it, on a copy: the caller's record keeps its
        // nominal rise and inverts, its barrel count and its control code.
        clvrt_i_struc clvrt_i = clvrt_i_a(k);
        clvrt_c_struc& clvrt_c = clvrt_c_a(k);
        culvert_prepare(clvrt_i);
        clvrt_i.tab = clvrt_tab != nullptr ? &clvrt_tab_a : nullptr;

        // No head to drive flow through the barrel (or reverse head), or an upstream energy
        // that does not reach over the higher of the two effective inverts: no discharge.
        if (!(eg_us > eg_ds) || !(eg_us > clvrt_i.el_up) || !(eg_us > clvrt_i.el_dn)) {
            clvrt_c = clvrt_c_struc{};
            clvrt_c.qtotal = 0.0f;
            continue;
        }

        culvert_pux3(job_c, clvrt_i, clvrt_c, eg_us, wsel_us, eg_ds, wsel_ds, clvrt_i.tol,
                     clvrt_i.ntrial);
        const float eg = clvrt_c.ic_oc == 1 ? clvrt_c.eg_ic : clvrt_c.eg_oc;
        // Ended at the flow limit still short of the upstream energy: no flow the barrel can be
        // asked to carry balances it, and the limit is no discharge.
        if (eg < eg_us - clvrt_i.tol) {
            const float q_cap = trial_flow_cap(clvrt_i);
            if (clvrt_c.qtotal >= q_cap)
                throw CulvertFailure("No discharge meets the upstream energy " + num(eg_us) +
                                     ": the culvert computation reached its limit of 500 times "
                                     "the full barrel area, " +
                                     num(q_cap) + " cfs a barrel, which needs only " + num(eg));
        }
        energies_finite = energies_finite && finite(eg);
        total = total + clvrt_c.qtotal * static_cast<float>(clvrt_i.num);
    }
    // The answer is each culvert's last trial: its governing energy must be a number, and so
    // must the total (a flow that is not one, or a sum that overflows, leaves it non-finite).
    if (!energies_finite || !finite(total))
        throw CulvertFailure("The culvert computation did not produce a finite discharge");
    qtotal = total;
}

void culvert_pux(int num_culvert, views::Vec<clvrt_i_struc> clvrt_i_a,
                 views::Vec<clvrt_c_struc> clvrt_c_a, const clvrt_tab_struc* clvrt_tab,
                 float eg_us, float wsel_us, float eg_ds, float wsel_ds, float& qtotal) {
    // The property table of this computation; each culvert's record points at it.
    clvrt_tab_struc clvrt_tab_a;
    culvert_pux2(num_culvert, clvrt_i_a, clvrt_c_a, clvrt_tab, clvrt_tab_a, eg_us, wsel_us, eg_ds,
                 wsel_ds, qtotal);
}

}  // namespace sluice
