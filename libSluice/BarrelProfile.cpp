// Profile elevations, inlet submergence, vena contracta and the jump check of a barrel.
#include "BarrelProfile.h"

#include <cmath>

#include "CulvertDepth.h"
#include "CulvertGeometry.h"
#include "Views.h"

namespace sluice {

namespace {

constexpr int vena_max_reductions = 10;
constexpr int vena_max_trials = 100;
constexpr float vena_tol = 0.01f;

}  // namespace

void c_put_ws(const clvrt_i_struc& clvrt_i, const clvrt_c_struc& clvrt_c, clvrt_o_struc& clvrt_o) {
    const float d = clvrt_i.rise;
    const float len = clvrt_i.length;
    const views::Vec<const float> sta(clvrt_o.sta, clvrt_n_sta);
    const views::Vec<const float> depth(clvrt_c.ws_a, clvrt_n_sta);
    const views::Vec<float> ws(clvrt_o.ws_a, clvrt_n_sta);
    const views::Vec<float> eg(clvrt_o.eg_a, clvrt_n_sta);

    auto invert = [&](float x) {
        const float frac = len > 0.0f ? x / len : 0.0f;
        return clvrt_i.el_dn + (clvrt_i.el_up - clvrt_i.el_dn) * frac;
    };

    c_prop_struc full;
    c_hydpar(d, clvrt_c.qtotal, clvrt_i, full);
    const float hv_full = full.vel_head;
    const float sf_full = c_fric_slope(full);

    if (clvrt_c.is_full) {
        // Pressure flow throughout: energy just inside the inlet and just inside the outlet.
        const float e_in = clvrt_c.eg_oc - clvrt_c.ent_loss;
        const float e_out = e_in - clvrt_c.fric_loss;
        for (int i = 1; i <= clvrt_n_sta; ++i) {
            ws(i) = invert(sta(i)) + d;
            intrpt(0.0f, len, sta(i), e_out, e_in, eg(i));
        }
        return;
    }

    const bool has_full = computed(clvrt_c.length_full) && clvrt_c.length_full > 0.0f;
    // Full from the outlet up to length_full (the pressure head falls to zero there) ...
    const bool full_at_outlet = clvrt_c.is_part_full && !clvrt_c.went_full && has_full;
    // ... or from where the profile met the crown up to the inlet.
    const bool full_at_inlet = clvrt_c.went_full && has_full;
    const float x_full_end = clvrt_c.length_full;
    const float x_full_start = len - clvrt_c.length_full;
    // A contracted jet within cc_length of the inlet, whose energy comes from the inlet.
    const bool contracted = clvrt_c.is_cc && clvrt_c.cc_length > 0.0f;
    const float e_inlet_cc = clvrt_c.eg_ic - clvrt_i.ent_loss_c * hv_full;

    for (int i = 1; i <= clvrt_n_sta; ++i) {
        const float x = sta(i);
        const float y = depth(i);
        if (!computed(y)) {
            ws(i) = not_computed;
            eg(i) = not_computed;
            continue;
        }
        const float z = invert(x);
        ws(i) = z + y;
        if (full_at_outlet && x <= x_full_end) {
            eg(i) = invert(x_full_end) + d + hv_full - sf_full * (x_full_end - x);
        } else if (full_at_inlet && x >= x_full_start) {
            eg(i) = invert(x_full_start) + d + hv_full + sf_full * (x - x_full_start);
        } else if (contracted && x >= len - clvrt_c.cc_length) {
            eg(i) = e_inlet_cc - sf_full * (len - x);
        } else {
            c_prop_struc p;
            c_hydpar(y, clvrt_c.qtotal, clvrt_i, p);
            eg(i) = ws(i) + p.vel_head;
        }
    }
}

void c_i_s_ck(const cuv_c_struc& /*cuv_c*/, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              clvrt_o_struc& clvrt_o, c_flag_struc& c_flag) {
    const float d = clvrt_i.rise;
    if (!(clvrt_c.depth_i >= d)) return;
    const views::Vec<float> ws(clvrt_c.ws_a, clvrt_n_sta);

    // First station from the outlet where the barrel runs full; a station the profile never
    // reached (not_computed) is no evidence of a full barrel.
    int first = 0;
    if (clvrt_c.depth_o >= d) {
        first = 1;
    } else {
        for (int i = 2; i <= clvrt_n_sta - 1; ++i) {
            if (computed(ws(i)) && ws(i) >= d) {
                first = i;
                break;
            }
        }
    }
    if (first == 0) return;

    for (int i = first + 1; i <= clvrt_n_sta; ++i) ws(i) = d;
    if (clvrt_i.ic_oc_control == 1) return;

    // A submerged inlet with a full barrel behind it: the barrel, not the entrance, governs.
    clvrt_c.ic_oc = 2;
    clvrt_o.eg = clvrt_c.eg_oc;
    const views::Vec<bool> note(c_flag.group[0].note, 60);
    note(c_note_inlet_submerged) = true;
    note(c_note_inlet_not_used) = true;
}

void c_vena_e(float depth, float qtotal, float cc_length, const clvrt_i_struc& clvrt_i,
              const clvrt_c_struc& clvrt_c, float sf_i, float& eg_calc, c_prop_struc& c_prop) {
    c_hydpar(depth, qtotal, clvrt_i, c_prop);
    const float sf_avg = (c_fric_slope(c_prop) + sf_i) / 2.0f;
    eg_calc = c_prop.eg_depth + (sf_avg - clvrt_c.slope) * cc_length;
}

void c_vena(const f_log_struc& /*f_log*/, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
            c_crit_struc& c_crit, c_flag_struc& c_flag) {
    clvrt_c.is_cc = false;
    const float q = clvrt_c.qtotal;
    const float d = clvrt_i.rise;
    const float cc_length = 3.0f * d;

    c_prop_struc p;
    c_hydpar(d, q, clvrt_i, p);
    const float sf_i = c_fric_slope(p);
    const float ent_loss = clvrt_i.ent_loss_c * p.vel_head;
    const float e_t = clvrt_c.eg_ic - ent_loss - clvrt_i.el_up;  // energy depth to be met

    c_critws(q, clvrt_i, c_crit, c_flag);
    const float y_c = c_crit.depth;
    if (!(q > 0.0f) || !(y_c > 0.0f) || !(e_t > 0.0f)) return;

    // Critical depth carries the least energy of the flow: a supercritical depth of energy e_t
    // exists only when e_t is above it.
    float e_hi = 0.0f;
    c_vena_e(y_c, q, cc_length, clvrt_i, clvrt_c, sf_i, e_hi, p);
    if (!(e_hi < e_t)) return;
    float y_hi = y_c;

    // Shallower until the energy exceeds the target: that brackets the contracted depth.
    float y_lo = y_c / 2.0f;
    float e_lo = 0.0f;
    c_vena_e(y_lo, q, cc_length, clvrt_i, clvrt_c, sf_i, e_lo, p);
    for (int k = 1; !(e_lo > e_t); ++k) {
        if (k > vena_max_reductions) return;
        y_hi = y_lo;
        e_hi = e_lo;
        y_lo = y_lo - y_lo / 3.0f;
        c_vena_e(y_lo, q, cc_length, clvrt_i, clvrt_c, sf_i, e_lo, p);
    }

    bool found = std::fabs(e_lo - e_t) < vena_tol;
    float y = y_lo;
    float e = e_lo;
    bool false_position = true;
    for (int n = 1; n <= vena_max_trials && !found; ++n) {
        // False position while the last miss is moderate, bisection in between and otherwise.
        if (false_position && std::fabs(e - e_t) / e_t <= 0.5f)
            intrpt(e_lo, e_hi, e_t, y_lo, y_hi, y);
        else
            y = 0.5f * (y_lo + y_hi);
        false_position = !false_position;
        if (!(y > y_lo && y < y_hi)) y = 0.5f * (y_lo + y_hi);

        c_vena_e(y, q, cc_length, clvrt_i, clvrt_c, sf_i, e, p);
        if (e > e_t) {
            y_lo = y;
            e_lo = e;
        } else {
            y_hi = y;
            e_hi = e;
        }
        found = std::fabs(e - e_t) < vena_tol;
    }
    if (!found) return;

    clvrt_c.cc_depth = y;
    clvrt_c.cc_length = cc_length;
    clvrt_c.is_cc = true;
    clvrt_c.depth_i = d;
}

void c_mx_chk(float depth_sub, float depth_sup, const clvrt_i_struc& clvrt_i,
              const clvrt_c_struc& clvrt_c, float& sf_sub, float& sf_sup, bool& does_sub_control) {
    c_prop_struc p;
    c_hydpar(depth_sub, clvrt_c.qtotal, clvrt_i, p);
    sf_sub = p.spec_force;
    c_hydpar(depth_sup, clvrt_c.qtotal, clvrt_i, p);
    sf_sup = p.spec_force;
    // The jump stands where the tailwater pushes harder than the supercritical jet.
    does_sub_control = sf_sub > sf_sup;
}

}  // namespace sluice
