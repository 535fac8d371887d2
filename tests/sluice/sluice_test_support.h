// Small fixtures shared by the culvert routine tests.
#pragma once

#include <bit>
#include <cstdint>

#include "CulvertRecords.h"
#include "FlowSolver.h"

namespace sluicetest {

// A bare barrel of the given shape: only what the section-property routines read.
inline sluice::clvrt_i_struc barrel(int type, float rise, float span, float n = 0.013f) {
    sluice::clvrt_i_struc ci;
    ci.type = type;
    ci.rise_org = rise;
    ci.rise = rise;
    ci.span = span;
    ci.mann = n;
    ci.chart = 1;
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
