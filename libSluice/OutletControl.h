// Outlet control of one culvert barrel: the upstream energy needed to push the trial flow
// through the barrel against the tailwater. The outlet depth comes from the downstream energy;
// the barrel then either flows full (entrance, friction and exit losses on the full section) or
// a gradually varied profile is stepped upstream from the outlet to the inlet.
#pragma once

#include "CulvertRecords.h"

namespace sluice {

// Direct-step state of one profile: energy and friction slope at the previous depth. A fresh
// state is primed by the first call, so no profile depends on another.
struct c_step_state {
    bool primed = false;
    float eg_prev = 0.0f;  // specific energy at the previous depth
    float sf_prev = 0.0f;  // friction slope at the previous depth
};

// Last point handed to the station recorder (distance from the outlet, depth).
struct c_bck_ws_state {
    float x_prev = 0.0f;
    float depth_prev = 0.0f;
};

// Outlet-control energy clvrt_c.eg_oc for the trial flow clvrt_c.qtotal per barrel.
void c_outlet(const f_log_struc& f_log, const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i,
              clvrt_c_struc& clvrt_c, clvrt_o_struc& clvrt_o, c_crit_struc& c_crit,
              c_flag_struc& c_flag);

// Outlet depth, exit loss and the full-outlet flags.
void c_dpth_o(const f_log_struc& f_log, const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i,
              clvrt_c_struc& clvrt_c, c_crit_struc& c_crit, c_flag_struc& c_flag);

// Settles the outlet depth directly (done) or returns a start water surface wsel.
void c_dp_beg(const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              const c_crit_struc& c_crit, bool& done, float& wsel, c_flag_struc& c_flag);

// Outlet water surface and energy implied by an assumed outlet water surface (subcritical).
void c_ws_cal(const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i,
              const clvrt_c_struc& clvrt_c, float wsel_assumed, float& wsel_calc, float& eg_calc);

// Full-flow friction, entrance and exit losses over `length`; c_prop gets the full section.
void c_full(const f_log_struc& f_log, const cuv_c_struc& cuv_c, float length,
            const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c, c_prop_struc& c_prop);

// Decides whether a barrel with a full outlet is full throughout or only over part of it.
void c_f_chk(const f_log_struc& f_log, const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i,
             clvrt_c_struc& clvrt_c, clvrt_o_struc& clvrt_o, c_crit_struc& c_crit,
             c_flag_struc& c_flag);

// Steps the profile from the outlet to the inlet: inlet properties in c_prop, distance reached
// in culm_length.
void c_bckwtr(const f_log_struc& f_log, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              clvrt_o_struc& clvrt_o, c_crit_struc& c_crit, c_prop_struc& c_prop,
              float& culm_length, c_flag_struc& c_flag);

// Start conditions of the profile; done when the inlet depth is settled without stepping.
// i_step and ws_state are the station recorder's position and last point.
void c_bckbeg(const f_log_struc& f_log, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              clvrt_o_struc& clvrt_o, c_crit_struc& c_crit, float& culm_length, float& depth_beg,
              float& vert_inc, float& vert_first, int& i_step, bool& is_reverse, bool& done,
              c_bck_ws_state& ws_state, c_flag_struc& c_flag);

// Direct-step length from the previous depth of `state` to `depth` (0 on the priming call).
void c_step(float depth, const clvrt_i_struc& clvrt_i, const clvrt_c_struc& clvrt_c,
            float& l_step, c_step_state& state);

// Records the depth at every station up to the distance reached (culm_length), never beyond
// the last station; i_step is the last station recorded, 0 resets the recorder.
void c_bck_ws(const f_log_struc& f_log, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              const clvrt_o_struc& clvrt_o, float culm_length, float depth, int& i_step,
              bool is_interpolate, c_bck_ws_state& ws_state);

}  // namespace sluice
