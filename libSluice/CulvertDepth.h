// Critical depth, depth of maximum flow, Manning capacity and normal depth of one barrel for
// the trial flow per barrel.
#pragma once

#include "CulvertRecords.h"

namespace sluice {

// Critical depth at the outlet for flow qtotal per barrel into c_crit (measured from
// c_crit.invert, set by the caller). Returns at once when c_crit.already_found is set.
void c_critws(float qtotal, const clvrt_i_struc& clvrt_i, c_crit_struc& c_crit,
              c_flag_struc& c_flag);

// Start value of the critical-depth iteration; done (and depth = rise) when the barrel flows
// at critical depth full. depth_max is the depth of maximum flow.
void c_cr_beg(float qtotal, const clvrt_i_struc& clvrt_i, c_crit_struc& c_crit, float& depth,
              float& depth_max, bool& done);

// Depth of maximum flow above the effective invert.
void c_dp_max(const clvrt_i_struc& clvrt_i, float& depth);

// Depth of maximum conveyance of a heavily filled barrel (above the fill).
void c_dp_max_fill(const clvrt_i_struc& clvrt_i, float& depth);

// Manning capacity of the barrel at the depth of maximum flow for clvrt_c.qtotal on
// clvrt_c.slope: depth is that depth, or the rise with done set when the flow exceeds the
// capacity. Also stores clvrt_c.depth_max_q.
void c_q_max(const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c, float& depth, bool& done);

// Normal depth into clvrt_c.depth_normal (skipped when already computed). On slopes below
// 1.0E-6 there is none: depth_normal stays not_computed, and callers must test computed()
// before using it as a depth.
void c_norm_d(const clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c, c_flag_struc& c_flag);

}  // namespace sluice
