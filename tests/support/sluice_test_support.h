// Small fixtures shared by the culvert routine tests and the culvert benchmark.
#pragma once

#include <bit>
#include <cstdint>

#include "CulvertRecords.h"
#include "FlowSolver.h"

namespace sluicetest {

// One barrel as the application enters it: shape, size, length and inverts, Manning's n, the
// inlet chart and scale, with the common losses (entrance 0.5, exit 1.0), the solver's
// tolerance and 50 trials under the governing control. Tests change what they look at.
inline sluice::clvrt_i_struc culvert(int type, float rise, float span, float length, float el_up,
                                     float el_dn, float n, int chart, int scale,
                                     float tol = 0.01f) {
    sluice::clvrt_i_struc ci;
    ci.type = type;
    ci.rise_org = rise;
    ci.span = span;
    ci.length = length;
    ci.el_up_org = el_up;
    ci.el_dn_org = el_dn;
    ci.mann = n;
    ci.ent_loss_c = 0.5f;
    ci.exit_loss_c = 1.0f;
    ci.tol = tol;
    ci.num_t = 1;
    ci.chart = chart;
    ci.scale = scale;
    ci.ntrial = 50;
    ci.ic_oc_control = 0;
    return ci;
}

// A bare barrel of the given shape, its rise already the working one: what the
// section-property routines read.
inline sluice::clvrt_i_struc barrel(int type, float rise, float span, float n = 0.013f) {
    sluice::clvrt_i_struc ci = culvert(type, rise, span, 0.0f, 0.0f, 0.0f, n, 1, 1);
    ci.rise = rise;
    return ci;
}

// A float given by its bit pattern (values pinned from an independent evaluation).
inline float float_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Governing upstream energy that total flow q needs through culvert ci (as entered), as one
// trial of the solver evaluates it: control 0 the governing control, 1 inlet, 2 outlet only.
inline float trial_energy(const sluice::clvrt_i_struc& entered, const sluice::clvrt_tab_struc* tab,
                          float eg_us, float ws_us, float eg_ds, float ws_ds, float q,
                          int control) {
    sluice::clvrt_i_struc ci = entered;
    sluice::culvert_prepare(ci);
    ci.ic_oc_control = control;
    ci.tab = tab;
    sluice::job_c_struc job;
    sluice::cuv_c_struc cuv;
    sluice::clvrt_c_struc cc;
    sluice::clvrt_o_struc co;
    sluice::c_flag_struc fl;
    float eg = 0.0f;
    sluice::culvert_clv_get_eg(job, cuv, ci, cc, co, eg_us, ws_us, eg_ds, ws_ds, q, eg, fl);
    return eg;
}

}  // namespace sluicetest
