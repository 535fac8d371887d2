// Barrel profile routines outside the solver's path: water-surface and energy elevations of a
// trial's profile, the inlet-submergence check, the vena-contracta search for supercritical
// inflow and the specific-force comparison of a hydraulic jump.
//
// They work on the records of a trial that the solver has evaluated (flow per barrel in
// clvrt_c.qtotal, slope, depths and losses), in single precision like the rest of the library.
#pragma once

#include "CulvertRecords.h"

namespace sluice {

// Diagnostic marks of the inlet-submergence check (notes of the first mark group, 1-based).
inline constexpr int c_note_inlet_submerged = 1;  // the inlet runs submerged
inline constexpr int c_note_inlet_not_used = 2;   // inlet control set aside for outlet control

// Water-surface and energy elevations of the 16 barrel stations into clvrt_o.ws_a and
// clvrt_o.eg_a, from the station depths clvrt_c.ws_a of the last trial. A barrel flowing full
// has its water surface at the crown and an energy line straight from just inside the outlet
// (eg_oc less entrance and friction losses) to just inside the inlet (eg_oc less entrance
// loss). Elsewhere the surface is invert + depth; over a part flowing full, or over a vena
// contracta, the energy follows the full-barrel friction line, and over open flow it is the
// surface plus the velocity head. A station without a depth gets not_computed.
void c_put_ws(const clvrt_i_struc& clvrt_i, const clvrt_c_struc& clvrt_c, clvrt_o_struc& clvrt_o);

// Inlet-submergence check: with the inlet depth at the rise and the outlet depth or one of
// the station depths 2 to 15 at the rise, the barrel is full upstream of that station, and
// unless the culvert is fixed to inlet control, outlet control governs (ic_oc 2, clvrt_o.eg
// the outlet-control energy, the inlet marked submerged and not used).
void c_i_s_ck(const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              clvrt_o_struc& clvrt_o, c_flag_struc& c_flag);

// Vena contracta of the trial flow: the supercritical depth within 3 rises of the inlet whose
// energy, carried back to the inlet by friction and barrel slope, equals the inlet-control
// energy less the entrance loss. On success cc_depth, cc_length and is_cc are set and the
// inlet depth is the rise; otherwise is_cc is false and nothing else changes.
void c_vena(const f_log_struc& f_log, const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
            c_crit_struc& c_crit, c_flag_struc& c_flag);

// Energy depth at the inlet of a contraction of length cc_length with `depth` at its end:
// energy depth at `depth` + (mean of its friction slope and sf_i - barrel slope) * cc_length.
// c_prop gets the section at `depth`.
void c_vena_e(float depth, float qtotal, float cc_length, const clvrt_i_struc& clvrt_i,
              const clvrt_c_struc& clvrt_c, float sf_i, float& eg_calc, c_prop_struc& c_prop);

// Hydraulic-jump check between a subcritical and a supercritical depth of the trial flow:
// sf_sub and sf_sup are the specific forces there; the subcritical flow controls (the jump
// holds) when its force is the larger.
void c_mx_chk(float depth_sub, float depth_sup, const clvrt_i_struc& clvrt_i,
              const clvrt_c_struc& clvrt_c, float& sf_sub, float& sf_sup, bool& does_sub_control);

}  // namespace sluice
