// Culvert flow solver: the discharge through a culvert of identical barrels for which the
// governing upstream energy (the higher of inlet and outlet control, or the one the control
// code forces) equals the given upstream energy within the culvert's tolerance.
//
// The search runs a first estimate, a bracketing phase and alternating false-position and
// bisection trials; each trial evaluates both controls for the trial flow divided among the
// barrels. An inlet-controlled answer whose outlet energy lies under the tailwater is solved
// again under outlet control; that answer stands only where it passes less flow.
//
// Failures: input that cannot be computed throws std::invalid_argument with the message of
// culvert_check (culvert_pux2 validates every culvert before solving any); a computation that
// must be abandoned (a barrel size outside its table, a result that is not a finite number, an
// upstream energy that no flow up to the trial limit of 500 times the full area balances)
// throws CulvertFailure. The caller's input records are left as they came.
#pragma once

#include <string>

#include "CulvertRecords.h"
#include "Views.h"

namespace sluice {

// Refinement trials are bounded: `ntrial` is used up to this many. Every second refinement
// trial bisects the bracket of flows in [0, 3.4E38]; about 280 bisections (128 + 149 binary
// orders from 2^128 down to the smallest float spacing, and a few for rounding) leave two
// neighbouring floats, and from then on only flows already evaluated recur, with the same
// energies (a trial keeps no state). A trial that meets the tolerance therefore comes within
// the 500 bisections of this bound or never.
inline constexpr int culvert_max_trials = 1000;

// Explanatory message for input the solver cannot compute, empty when the culvert is valid.
// clvrt_i as entered (nominal rise and inverts); clvrt_tab the caller's property table or null.
std::string culvert_check(const clvrt_i_struc& clvrt_i, const clvrt_tab_struc* clvrt_tab,
                          float eg_us, float wsel_us, float eg_ds, float wsel_ds);

// Entry of the bridge: total discharge qtotal of num_culvert culverts.
void culvert_pux(int num_culvert, views::Vec<clvrt_i_struc> clvrt_i_a,
                 views::Vec<clvrt_c_struc> clvrt_c_a, const clvrt_tab_struc* clvrt_tab,
                 float eg_us, float wsel_us, float eg_ds, float wsel_ds, float& qtotal);

// The culvert as a computation sees it, set in a working copy of the caller's record: the
// effective rise and inverts (flow above any fill), the barrels used, the copy of the control.
void culvert_prepare(clvrt_i_struc& clvrt_i);

// Validates every culvert, copies the caller's table into the computation's table clvrt_tab_a,
// prepares a working copy of each culvert record, solves it and sums the flows.
void culvert_pux2(int num_culvert, views::Vec<clvrt_i_struc> clvrt_i_a,
                  views::Vec<clvrt_c_struc> clvrt_c_a, const clvrt_tab_struc* clvrt_tab,
                  clvrt_tab_struc& clvrt_tab_a, float eg_us, float wsel_us, float eg_ds,
                  float wsel_ds, float& qtotal);

// Solves one prepared culvert without a given first flow.
void culvert_pux3(const job_c_struc& job_c, clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
                  float eg_us, float wsel_us, float eg_ds, float wsel_ds, float tol, int ntrial);

// Solver of one culvert; d_qz_us and d_qz_ds are set to 0 (nothing reads them).
void culvert_clv(const job_c_struc& job_c, clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
                 clvrt_o_struc& clvrt_o, float eg_us, float wsel_us, float eg_ds, float wsel_ds,
                 float tol, float q_first, bool is_q_first, int ntrial, float& d_qz_us,
                 float& d_qz_ds, c_flag_struc& flag);

// First trial and bracketing; is_done when the first trial meets the tolerance.
void culvert_clv_1(const job_c_struc& job_c, cuv_c_struc& cuv_c, clvrt_i_struc& clvrt_i,
                   clvrt_c_struc& clvrt_c, clvrt_o_struc& clvrt_o, float tol, float eg_us,
                   float wsel_us, float eg_ds, float wsel_ds, float q_first, bool is_q_first,
                   float& eg_max, float& eg_min, float& q_max, float& q_min, float& eg_k,
                   float& q_clv, bool& is_done, c_flag_struc& flag);

// Refinement: alternating false position and bisection, at most ntrial trials (at least one,
// at most culvert_max_trials).
void culvert_clv_2(const job_c_struc& job_c, cuv_c_struc& cuv_c, clvrt_i_struc& clvrt_i,
                   clvrt_c_struc& clvrt_c, clvrt_o_struc& clvrt_o, float tol, float eg_us,
                   float wsel_us, float eg_ds, float wsel_ds, float& eg_max, float& eg_min,
                   float& q_max, float& q_min, float eg_k, int ntrial, float& q_clv,
                   float& d_qz_us, float& d_qz_ds, c_flag_struc& flag);

// Governing upstream energy eg of the total flow q_clv.
void culvert_clv_get_eg(const job_c_struc& job_c, cuv_c_struc& cuv_c, clvrt_i_struc& clvrt_i,
                        clvrt_c_struc& clvrt_c, clvrt_o_struc& clvrt_o, float eg_us,
                        float wsel_us, float eg_ds, float wsel_ds, float q_clv, float& eg,
                        c_flag_struc& flag);

// Per-trial reset of the crossing record, the barrel slope and the inlet coefficients.
void culvert_clv_get_eg_init(const job_c_struc& job_c, cuv_c_struc& cuv_c,
                             clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c, float eg_us,
                             float wsel_us, float eg_ds, float wsel_ds, c_flag_struc& flag);

// One trial: both controls for total flow qtotal and the governing energy eg.
void c_eg_in_out(const job_c_struc& job_c, float qtotal, cuv_c_struc& cuv_c,
                 clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c, clvrt_c_struc& clvrt_c_sup,
                 clvrt_o_struc& clvrt_o, c_crit_struc& c_crit, float& eg, c_flag_struc& c_flag);

// Start of a trial: resets, flow per barrel (capped at 500 times the full area), critical
// depth and barrel stations.
void c_eg_beg(float qtotal, cuv_c_struc& cuv_c, clvrt_i_struc& clvrt_i, clvrt_c_struc& clvrt_c,
              clvrt_c_struc& clvrt_c_sup, clvrt_o_struc& clvrt_o, c_crit_struc& c_crit,
              c_flag_struc& c_flag);

// Adds the first estimate of the total flow to q_best and a larger estimate to q_max.
void c_q_fr_e2(const f_log_struc& f_log, const cuv_c_struc& cuv_c, const clvrt_i_struc& clvrt_i,
               const clvrt_c_struc& clvrt_c, float& q_best, float& q_max, c_flag_struc& flag);

// Bracket update after a trial of flow q_try with energy eg_c against the target eg_k.
void sc_mx_mn(float eg_k, float eg_c, float q_try, float& q_max, float& q_min, float& eg_max,
              float& eg_min, bool& is_low);

// Clears a group of diagnostic marks.
void f_reset(c_flag_group& flag);

}  // namespace sluice
