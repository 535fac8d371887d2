// Outlet control: outlet depth from the tailwater, full-flow losses, full/part-full check and
// the direct-step profile from the outlet to the inlet.
//
// Normal depth: a flat or adverse barrel (slope below 1.0E-6) has none, and depth_normal then
// holds the not-computed marker, which never becomes a depth. Such a barrel is mild in the limit
// (its uniform depth, if any, lies above critical depth); its profile runs up or down as the
// friction slope at the outlet is steeper or flatter than the barrel, has no normal depth to
// stop at, and ends where friction and barrel slope balance (a non-positive direct step). Where
// a depth must stand in for the normal depth, the critical depth is used.
#include "OutletControl.h"

#include <cmath>
#include <limits>

#include "CulvertDepth.h"
#include "CulvertGeometry.h"
#include "Views.h"

namespace sluice {

namespace {

constexpr int max_profile_steps = 500;
constexpr int max_outlet_reps = 15;

void set_outlet_full(const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c) {
    clvrt_c.depth_o = clvrt_i.rise;
    clvrt_c.is_full = true;
    clvrt_c.is_start_full = true;
}

}  // namespace

void c_ws_cal(const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i,
              const clvrt_c_struc& clvrt_c, float wsel_assumed, float& wsel_calc, float& eg_calc) {
    const float y = wsel_assumed - clvrt_i.el_dn;
    c_prop_struc p;
    c_hydpar(y, clvrt_c.qtotal, clvrt_i, p);
    float exit_loss = 0.0f;
    if (p.vel_head != 0.0f) exit_loss = clvrt_i.exit_loss_c * p.vel_head;
    wsel_calc = cuv_c.eg_ds + exit_loss - p.vel_head;
    eg_calc = cuv_c.eg_ds + exit_loss;
}

void c_dp_beg(const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              const c_crit_struc& c_crit, bool& done, float& wsel, c_flag_struc& /*c_flag*/) {
    const float d = clvrt_i.rise;
    const float ws_top = clvrt_i.el_dn + d;
    const float y_c = c_crit.depth;
    const float ws_c = c_crit.wsel;
    const float ws_ds = cuv_c.wsel_ds;
    done = false;
    wsel = ws_c;

    if (y_c >= d) {  // critical depth fills the barrel
        set_outlet_full(clvrt_i, clvrt_c);
        done = true;
        return;
    }

    if (clvrt_i.exit_loss_c >= 1.0f) {
        done = true;
        if (ws_ds < ws_top) {
            clvrt_c.depth_o = ws_ds < ws_c ? y_c : ws_ds - clvrt_i.el_dn;
            c_prop_struc p;
            c_hydpar(clvrt_c.depth_o, clvrt_c.qtotal, clvrt_i, p);
            const float e_o = clvrt_c.depth_o + p.vel_head + clvrt_i.el_dn;
            if (e_o < cuv_c.eg_ds) {  // outlet energy short of the tailwater energy: iterate
                done = false;
                wsel = (e_o + cuv_c.eg_ds) / 2.0f;
            }
        } else {
            set_outlet_full(clvrt_i, clvrt_c);
        }
        return;
    }

    float wsel_calc = 0.0f;
    float eg_calc = 0.0f;
    c_ws_cal(cuv_c, clvrt_i, clvrt_c, ws_top, wsel_calc, eg_calc);
    if (!(wsel_calc + 0.1f < ws_top)) {
        set_outlet_full(clvrt_i, clvrt_c);
        done = true;
        return;
    }
    c_ws_cal(cuv_c, clvrt_i, clvrt_c, ws_c, wsel_calc, eg_calc);
    if (wsel_calc > ws_c) {
        wsel = ws_c + 0.7f * (std::fmin(ws_ds, ws_top) - ws_c);
    } else {  // free outfall: the outlet passes critical depth
        clvrt_c.depth_o = y_c;
        done = true;
    }
}

void c_dpth_o(const f_log_struc& /*f_log*/, const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i,
              clvrt_c_struc& clvrt_c, c_crit_struc& c_crit, c_flag_struc& c_flag) {
    const float d = clvrt_i.rise;
    const float ws_top = clvrt_i.el_dn + d;
    const float ws_c = c_crit.wsel;

    bool done = false;
    float wsel = 0.0f;
    c_dp_beg(cuv_c, clvrt_i, clvrt_c, c_crit, done, wsel, c_flag);

    if (!done) {
        // Fixed-point iteration on the outlet water surface, keeping the best surface seen.
        float wsel_calc = 0.0f;
        float eg_calc = 0.0f;
        c_ws_cal(cuv_c, clvrt_i, clvrt_c, wsel, wsel_calc, eg_calc);
        float best = wsel_calc;
        float best_diff = std::fabs(wsel - wsel_calc);
        for (int rep = 1; rep <= max_outlet_reps && !(best_diff <= clvrt_i.tol); ++rep) {
            const float assumed = std::fmax(wsel_calc, ws_c);
            c_ws_cal(cuv_c, clvrt_i, clvrt_c, assumed, wsel_calc, eg_calc);
            const float diff = std::fabs(assumed - wsel_calc);
            if (diff < best_diff) {
                best_diff = diff;
                best = wsel_calc;
            }
        }
        if (best + 0.1f > ws_top) {
            clvrt_c.is_full = true;
            clvrt_c.is_start_full = true;
        }
        if (best < ws_c) best = ws_c;
        clvrt_c.depth_o = best - clvrt_i.el_dn;
    }

    c_prop_struc p;
    c_hydpar(clvrt_c.depth_o, clvrt_c.qtotal, clvrt_i, p);
    clvrt_c.exit_loss = clvrt_i.exit_loss_c * p.vel_head;
    // The exit loss never leaves the outlet energy above the tailwater energy.
    const float e_out = p.eg_depth + clvrt_i.el_dn;
    if (e_out - clvrt_c.exit_loss > cuv_c.eg_ds) clvrt_c.exit_loss = e_out - cuv_c.eg_ds;
    if (!clvrt_c.is_full && clvrt_c.depth_o >= d) {
        clvrt_c.is_full = true;
        clvrt_c.is_start_full = true;
    }
}

void c_full(const f_log_struc& /*f_log*/, const cuv_c_struc& cuv_c, float length,
            const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c, c_prop_struc& c_prop) {
    c_hydpar(clvrt_i.rise, clvrt_c.qtotal, clvrt_i, c_prop);
    const float n = c_prop.mann;
    const float hv = c_prop.vel_head;
    clvrt_c.fric_loss =
        (29.167257f * length / std::pow(c_prop.hyd_rad, 1.3333334f)) * n * n * hv;
    clvrt_c.ent_loss = clvrt_i.ent_loss_c * hv;
    clvrt_c.exit_loss = clvrt_i.exit_loss_c * hv;
    const float exit_min = (c_prop.eg_depth + clvrt_i.el_dn) - cuv_c.eg_ds;
    if (exit_min > clvrt_c.exit_loss) clvrt_c.exit_loss = exit_min;
}

void c_f_chk(const f_log_struc& f_log, const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i,
             clvrt_c_struc& clvrt_c, clvrt_o_struc& /*clvrt_o*/, c_crit_struc& c_crit,
             c_flag_struc& c_flag) {
    const float d = clvrt_i.rise;
    const float y_c = c_crit.depth;
    c_prop_struc full;
    c_hydpar(d, clvrt_c.qtotal, clvrt_i, full);
    const float hv = full.vel_head;

    // Pressure head above the crown just inside the inlet.
    const float e_i = clvrt_c.exit_loss + clvrt_c.fric_loss + cuv_c.eg_ds;
    const float h_us = e_i - hv - d - clvrt_i.el_up;

    bool stays_full = h_us >= 0.0f || y_c >= d;
    if (!stays_full && h_us >= -0.5f) {
        if (!computed(clvrt_c.depth_normal)) c_norm_d(clvrt_i, clvrt_c, c_flag);
        // A barrel without normal depth is flat or adverse: mild in the limit.
        stays_full = !computed(clvrt_c.depth_normal) || clvrt_c.depth_normal > y_c;
    }

    views::Vec<float> ws(clvrt_c.ws_a, clvrt_n_sta);
    if (stays_full) {
        for (int i = 1; i <= clvrt_n_sta; ++i) ws(i) = d;
        return;
    }

    clvrt_c.is_full = false;
    clvrt_c.is_part_full = true;
    // Pressure head above the crown at the outlet; full flow ends where it falls to zero.
    const float h_ds = cuv_c.eg_ds + clvrt_c.exit_loss - hv - d - clvrt_i.el_dn;
    if (h_ds <= 0.0f) {
        clvrt_c.length_full = 0.0f;
    } else {
        intrpt(h_ds, h_us, 0.0f, 0.0f, clvrt_i.length, clvrt_c.length_full);
    }
    c_prop_struc p;
    c_full(f_log, cuv_c, clvrt_c.length_full, clvrt_i, clvrt_c, p);
}

void c_bck_ws(const f_log_struc& /*f_log*/, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              const clvrt_o_struc& clvrt_o, float culm_length, float depth, int& i_step,
              bool is_interpolate, c_bck_ws_state& ws_state) {
    const views::Vec<const float> sta(clvrt_o.sta, clvrt_n_sta);
    views::Vec<float> ws(clvrt_c.ws_a, clvrt_n_sta);
    if (i_step <= 0) {
        i_step = 0;
        ws_state.x_prev = culm_length;
        ws_state.depth_prev = depth;
    }
    // Stations passed since the last call; the inlet station is the last one there is.
    while (i_step < clvrt_n_sta && sta(i_step + 1) <= culm_length) {
        float y = depth;
        if (is_interpolate)
            intrpt(ws_state.x_prev, culm_length, sta(i_step + 1), ws_state.depth_prev, depth, y);
        ws(i_step + 1) = y;
        if (i_step >= 1 && ws(i_step) > clvrt_i.rise) ws(i_step) = clvrt_i.rise;
        ++i_step;
    }
    ws_state.x_prev = culm_length;
    ws_state.depth_prev = depth;
}

void c_step(float depth, const clvrt_i_struc& clvrt_i, const clvrt_c_struc& clvrt_c,
            float& l_step, c_step_state& state) {
    c_prop_struc p;
    c_hydpar(depth, clvrt_c.qtotal, clvrt_i, p);
    const float sf = c_fric_slope(p);
    const float e = depth + p.vel_head;
    l_step = 0.0f;
    if (state.primed) {
        const float den = clvrt_c.slope - (sf + state.sf_prev) / 2.0f;
        if (den != 0.0f) l_step = (state.eg_prev - e) / den;
    }
    state.primed = true;
    state.eg_prev = e;
    state.sf_prev = sf;
}

void c_bckbeg(const f_log_struc& f_log, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              clvrt_o_struc& clvrt_o, c_crit_struc& c_crit, float& culm_length, float& depth_beg,
              float& vert_inc, float& vert_first, int& i_step, bool& is_reverse, bool& done,
              c_bck_ws_state& ws_state, c_flag_struc& c_flag) {
    const float d = clvrt_i.rise;
    const float len = clvrt_i.length;

    i_step = 0;
    c_bck_ws(f_log, clvrt_i, clvrt_c, clvrt_o, 0.0f, clvrt_c.depth_o, i_step, false, ws_state);
    culm_length = 0.0f;
    vert_first = 0.0f;
    is_reverse = false;
    done = false;
    c_critws(clvrt_c.qtotal, clvrt_i, c_crit, c_flag);
    c_norm_d(clvrt_i, clvrt_c, c_flag);
    const float y_c = c_crit.depth;
    const bool has_n = computed(clvrt_c.depth_normal);
    const float y_n = clvrt_c.depth_normal;
    const float depth_o = clvrt_c.depth_o;

    depth_beg = depth_o;
    float sign = -1.0f;

    if (!clvrt_c.is_part_full) {
        if (depth_o <= y_c && has_n && y_n <= y_c) {  // steep barrel: critical depth at the inlet
            clvrt_c.depth_i = y_c;
            c_bck_ws(f_log, clvrt_i, clvrt_c, clvrt_o, len, y_c, i_step, false, ws_state);
            done = true;
            return;
        }
        if (has_n && std::fabs(depth_o - y_n) < clvrt_i.tol && y_n < d) {  // uniform flow
            clvrt_c.depth_i = y_n;
            c_bck_ws(f_log, clvrt_i, clvrt_c, clvrt_o, len, y_n, i_step, false, ws_state);
            done = true;
            return;
        }
        if (!has_n) {
            // No uniform depth to head for: the friction slope at the outlet tells the way.
            // Friction steeper than the barrel (always so on a flat or adverse barrel) makes the
            // water surface rise upstream, as below normal depth on a mild barrel.
            c_prop_struc p;
            c_hydpar(depth_o, clvrt_c.qtotal, clvrt_i, p);
            sign = c_fric_slope(p) > clvrt_c.slope ? 1.0f : -1.0f;
        } else if (depth_o < y_n) {
            sign = 1.0f;
        } else {
            sign = -1.0f;
            if (depth_o > clvrt_c.depth_max_q) {
                c_prop_struc p;
                c_hydpar(depth_o, clvrt_c.qtotal, clvrt_i, p);
                if (c_fric_slope(p) > clvrt_c.slope) {
                    sign = 1.0f;
                    is_reverse = true;
                }
            }
        }
    } else {
        float y_m = 0.0f;
        bool over = false;
        c_q_max(clvrt_i, clvrt_c, y_m, over);
        vert_first = d - y_m;
        sign = -1.0f;
        culm_length = clvrt_c.length_full;
        c_bck_ws(f_log, clvrt_i, clvrt_c, clvrt_o, culm_length, d, i_step, false, ws_state);
    }

    const float dy = std::fmax((std::fabs(clvrt_i.el_up - clvrt_i.el_dn) + d) / 400.0f, 0.02f);
    if (clvrt_c.is_part_full) {
        vert_first = std::fmax(vert_first, dy);
    } else {
        // From the outlet depth the first step goes to the next whole multiple of the step,
        // and the profile then runs on the same depths whatever the outlet depth: profiles
        // under neighbouring tailwaters then differ by their first, partial step alone, and
        // the inlet conditions follow the tailwater smoothly rather than by the step.
        const float k = std::floor(depth_o / dy);
        vert_first = sign > 0.0f ? (k + 1.0f) * dy - depth_o : depth_o - k * dy;
        if (!(vert_first > 0.0f)) vert_first = dy;
    }
    vert_inc = sign * dy;
    vert_first = sign * vert_first;
}

void c_bckwtr(const f_log_struc& f_log, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              clvrt_o_struc& clvrt_o, c_crit_struc& c_crit, c_prop_struc& c_prop,
              float& culm_length, c_flag_struc& c_flag) {
    const float d = clvrt_i.rise;
    const float len = clvrt_i.length;
    views::Vec<float> ws(clvrt_c.ws_a, clvrt_n_sta);

    c_bck_ws_state ws_state;
    c_step_state step_state;
    int i_step = 0;
    float y = 0.0f;
    float vert_inc = 0.0f;
    float vert_first = 0.0f;
    bool is_reverse = false;
    bool done = false;
    c_bckbeg(f_log, clvrt_i, clvrt_c, clvrt_o, c_crit, culm_length, y, vert_inc, vert_first,
             i_step, is_reverse, done, ws_state, c_flag);

    if (!done) {
        const float y_c = c_crit.depth;
        const bool has_n = computed(clvrt_c.depth_normal);
        const float y_n = clvrt_c.depth_normal;
        const bool down = vert_inc < 0.0f;
        float l_step = 0.0f;
        c_step(y, clvrt_i, clvrt_c, l_step, step_state);  // primes the direct step

        // The profile ends within a step, at normal or critical depth or at the crown: it gets
        // there by the part of the step from the last depth, unless the inlet comes first and
        // then has the depth in between. So the inlet depth, and where a barrel fills, follow
        // the flow and the tailwater smoothly rather than by whole steps. True when the end
        // depth is reached before the inlet (stations recorded up to there, culm_length the
        // distance); false with the inlet depth set.
        const auto reaches = [&](float y_from, float y_end) {
            float l_end = 0.0f;
            c_step(y_end, clvrt_i, clvrt_c, l_end, step_state);
            if (!(l_end > 0.0f)) return true;
            if (culm_length + l_end >= len) {
                clvrt_c.depth_i = y_from + (y_end - y_from) * (len - culm_length) / l_end;
                c_bck_ws(f_log, clvrt_i, clvrt_c, clvrt_o, len, clvrt_c.depth_i, i_step, true,
                         ws_state);
                culm_length = len;
                return false;
            }
            culm_length = culm_length + l_end;
            c_bck_ws(f_log, clvrt_i, clvrt_c, clvrt_o, culm_length, y_end, i_step, true, ws_state);
            return true;
        };
        // Stops at depth y_end from there to the inlet, unless the inlet comes first.
        const auto stop_at = [&](float y_from, float y_end) {
            if (!reaches(y_from, y_end)) return;
            clvrt_c.depth_i = y_end;
            c_bck_ws(f_log, clvrt_i, clvrt_c, clvrt_o, len, y_end, i_step, false, ws_state);
        };

        for (int nstep = 1;; ++nstep) {
            const float y_prev = y;
            y = y + (nstep == 1 ? vert_first : vert_inc);

            const bool reached_n =
                has_n && ((down && y <= y_n) || (!down && !is_reverse && y >= y_n));
            // A step that passes the normal depth and, beyond it, the crown (or, stepping
            // down, the critical depth) meets the normal depth first: the profile tends to
            // uniform flow and does not cross it.
            if (reached_n && y_n < d && (!down || y_n > y_c)) {
                stop_at(y_prev, y_n);
                break;
            }
            if (y >= d) {
                if (reaches(y_prev, d)) {  // full from there to the inlet
                    clvrt_c.went_full = true;
                    clvrt_c.is_part_full = true;
                    c_bck_ws(f_log, clvrt_i, clvrt_c, clvrt_o, len, y, i_step, false, ws_state);
                    clvrt_c.depth_i = d;
                }
                break;
            }
            if (down && y <= y_c) {
                stop_at(y_prev, y_c);
                break;
            }
            if (reached_n) {
                stop_at(y_prev, y_n);
                break;
            }
            const float e_prev = step_state.eg_prev;
            c_step(y, clvrt_i, clvrt_c, l_step, step_state);
            // Running upstream on a rising profile the flow is subcritical and its specific
            // energy grows with depth. A step whose energy does not grow still lies at the
            // section's energy minimum: the outlet's critical depth is found only to 0.01 ft,
            // and the kinked area curves of the table shapes leave the energy flat or falling
            // over a step. Such a step covers no length and the profile goes on; it is no
            // sign that the profile cannot run upstream.
            const bool at_energy_minimum = !down && !clvrt_c.is_part_full &&
                                           !(l_step > 0.0f) && !(step_state.eg_prev > e_prev);
            if (!at_energy_minimum) {
                if (!(l_step > 0.0f)) {
                    if (!has_n || !down) {
                        // Friction and barrel slope have come to balance: the profile has
                        // reached uniform flow, which holds from here to the inlet. So it is
                        // too where a rising profile heads for a normal depth set to the rise
                        // (flow judged over capacity) while the friction slope at its depth is
                        // below the barrel slope: the barrel carries the flow part full there.
                        clvrt_c.depth_i = y_prev;
                        c_bck_ws(f_log, clvrt_i, clvrt_c, clvrt_o, len, y_prev, i_step, false,
                                 ws_state);
                    } else {  // a falling profile that cannot run upstream: critical depth
                        clvrt_c.depth_i = y_c;
                        for (int i = 1; i <= clvrt_n_sta; ++i) ws(i) = y_c;
                    }
                    break;
                }
                culm_length = culm_length + l_step;
                c_bck_ws(f_log, clvrt_i, clvrt_c, clvrt_o, culm_length, y, i_step, true, ws_state);
                if (culm_length >= len) {  // the inlet lies inside this step
                    clvrt_c.depth_i =
                        y_prev + (y - y_prev) * ((len + l_step) - culm_length) / l_step;
                    break;
                }
            }
            if (nstep >= max_profile_steps) {
                clvrt_c.depth_i = (has_n && !(y_n < y_c)) ? y_n : y_c;
                c_bck_ws(f_log, clvrt_i, clvrt_c, clvrt_o, len, clvrt_c.depth_i, i_step, false,
                         ws_state);
                break;
            }
        }
    }

    c_hydpar(clvrt_c.depth_i, clvrt_c.qtotal, clvrt_i, c_prop);
    clvrt_c.ent_loss = clvrt_i.ent_loss_c * c_prop.vel_head;
    if (clvrt_c.went_full) clvrt_c.length_full = len - culm_length;
    ws(clvrt_n_sta) = clvrt_c.depth_i;
}

void c_outlet(const f_log_struc& f_log, const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i,
              clvrt_c_struc& clvrt_c, clvrt_o_struc& clvrt_o, c_crit_struc& c_crit,
              c_flag_struc& c_flag) {
    const float d = clvrt_i.rise;
    const float len = clvrt_i.length;

    c_dpth_o(f_log, cuv_c, clvrt_i, clvrt_c, c_crit, c_flag);

    if (clvrt_c.is_full) {
        c_prop_struc p;
        c_full(f_log, cuv_c, len, clvrt_i, clvrt_c, p);
        clvrt_c.length_full = len;
        clvrt_c.depth_i = d;
        clvrt_c.eg_oc = cuv_c.eg_ds + clvrt_c.exit_loss + clvrt_c.fric_loss + clvrt_c.ent_loss;
        c_f_chk(f_log, cuv_c, clvrt_i, clvrt_c, clvrt_o, c_crit, c_flag);
        if (clvrt_c.is_full && c_crit.depth >= d) {
            // Held full because critical depth fills the barrel, whatever the pressure at the
            // inlet: the water there stands at least at the crown, so the energy just inside
            // the inlet is at least the crown plus the full-barrel velocity head. (The energy
            // carried up from the tailwater lies below it on a steep barrel, by as much as the
            // barrel drops.)
            c_prop_struc full;
            c_hydpar(d, clvrt_c.qtotal, clvrt_i, full);
            const float eg_crown = clvrt_i.el_up + d + full.vel_head + clvrt_c.ent_loss;
            if (eg_crown > clvrt_c.eg_oc) clvrt_c.eg_oc = eg_crown;
        }
    }

    if (!clvrt_c.is_full) {
        c_prop_struc inlet;
        float x = 0.0f;
        c_bckwtr(f_log, clvrt_i, clvrt_c, clvrt_o, c_crit, inlet, x, c_flag);
        if (!clvrt_c.went_full) {
            clvrt_c.eg_oc = clvrt_i.el_up + clvrt_c.ent_loss + clvrt_c.depth_i + inlet.vel_head;
        } else {
            // Full from where the profile met the crown up to the inlet.
            c_prop_struc full;
            c_full(f_log, cuv_c, clvrt_c.length_full, clvrt_i, clvrt_c, full);
            const float ws_f = (x / len) * (clvrt_i.el_up - clvrt_i.el_dn) + clvrt_i.el_dn + d;
            clvrt_c.eg_oc = ws_f + clvrt_c.fric_loss + clvrt_c.ent_loss + full.vel_head;
        }
    }

    // The head at the inlet, y + (1 + Ke) hv(y), is least not at critical depth but where the
    // Froude number squared is 1 / (1 + Ke): above critical depth it first falls below its
    // value there, and with a large entrance loss it stays below it up to a full inlet. A
    // tailwater that lifts the inlet into that dip, part full or full, would need less energy
    // upstream than the free outfall with the inlet at critical depth, and so pass more water.
    // The inlet never needs less than at critical depth. (A barrel whose critical depth fills
    // it is held at the crown above.)
    if (c_crit.depth < d) {
        const float eg_c = clvrt_i.el_up + clvrt_i.ent_loss_c * c_crit.vel_head + c_crit.depth +
                           c_crit.vel_head;
        if (eg_c > clvrt_c.eg_oc) clvrt_c.eg_oc = eg_c;
    }
}

}  // namespace sluice
