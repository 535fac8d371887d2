// Records of the culvert computation: input, section properties, user property table,
// inlet coefficients, critical depth, per-barrel results, crossing and output records.
//
// Everything is single precision (the hydraulics are computed in float throughout), integers
// are 32-bit, switches are bool. A record is a plain aggregate; default member values give a
// zeroed record so a caller can build one field by field.
//
// Field names and their order are shared by the whole culvert library: add fields, never
// rename or reorder them.
#pragma once

#include <bit>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace sluice {

// ---------------------------------------------------------------------------------------------
// Not-computed marker. A quantity still at 3.4E38 has not been computed (or does not exist,
// e.g. the normal depth of a flat or adverse barrel); anything below 3.0E38 counts as computed.
inline constexpr float not_computed = 3.4E38f;
inline constexpr float computed_limit = 3.0E38f;
static_assert(std::bit_cast<std::uint32_t>(not_computed) == 0x7F7FC99Eu);
static_assert(std::bit_cast<std::uint32_t>(computed_limit) == 0x7F61B1E6u);

constexpr bool computed(float v) { return v < computed_limit; }

// ---------------------------------------------------------------------------------------------
// A culvert computation that cannot go on (a barrel size outside its size table, ...).
// Thrown from deep inside the property routines and caught by the bridge, which then computes
// no discharge. The message keeps the lines the library would have written, joined by '\n',
// each without trailing blanks.
class CulvertFailure : public std::exception {
public:
    explicit CulvertFailure(std::string msg) : message(std::move(msg)) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
};

// ---------------------------------------------------------------------------------------------
// Inlet-control coefficients of one chart entry.
struct c_coef_struc {
    float k = 0.0f;                 // K
    float m = 0.0f;                 // M
    float slope_correction = 0.0f;  // ks
    float c = 0.0f;                 // c
    float y = 0.0f;                 // Y
};

// User section-property table (barrel shape 9), rows 1..num of the arrays in use.
inline constexpr int clvrt_tab_max = 100;

struct clvrt_tab_struc {
    float depth_a[clvrt_tab_max] = {};  // depth above the invert, ascending
    float area_a[clvrt_tab_max] = {};   // flow area
    float wp_a[clvrt_tab_max] = {};     // wetted perimeter
    float tw_a[clvrt_tab_max] = {};     // top width
    float y_a[clvrt_tab_max] = {};      // centroid height above the invert
    std::int32_t num = 0;               // rows in use, at most 100
};

// Culvert input record: one per culvert, as entered and as made effective for the computation.
struct clvrt_i_struc {
    c_coef_struc c_coef;         // inlet-control coefficients of the chosen chart entry
    float mann = 0.0f;           // Manning's n of the barrel
    float mann_bottom = 0.0f;    // Manning's n of the bottom zone (composite roughness)
    float depth_bottom = 0.0f;   // height of the bottom zone above the bare invert, ft
    float depth_fill = 0.0f;     // depth of fill lying in the barrel, ft
    float ent_loss_c = 0.0f;     // entrance loss coefficient
    float exit_loss_c = 0.0f;    // exit loss coefficient
    float rise_org = 0.0f;       // nominal rise (diameter of shape 1, radius of shape 6), ft
    float rise = 0.0f;           // effective rise: rise_org less the fill when filled
    float span = 0.0f;           // span, ft
    float length = 0.0f;         // barrel length along the slope, ft
    float el_up_org = 0.0f;      // bare inlet invert elevation, ft
    float el_dn_org = 0.0f;      // bare outlet invert elevation, ft
    float el_up = 0.0f;          // effective inlet invert (raised by the fill), ft
    float el_dn = 0.0f;          // effective outlet invert (raised by the fill), ft
    float tol = 0.0f;            // tolerance on energies and profile depths, ft
    std::int32_t type = 0;       // barrel shape code 1..9
    std::int32_t num = 0;        // barrels used by the computation
    std::int32_t num_t = 0;      // barrels entered
    std::int32_t chart = 0;      // inlet-control chart number (36 also picks the 2nd pipe-arch table)
    std::int32_t scale = 0;      // inlet configuration (scale) number
    std::int32_t ntrial = 0;     // trial limit of the solver's refinement
    std::int32_t ic_oc_control = 0;      // 0 governing control, 1 inlet only, 2 outlet only
    std::int32_t ic_oc_control_org = 0;  // copy taken before each computation
    std::int32_t table_pt = 0;   // user property table entry (1 when a table is loaded)
    bool use_eq_26 = false;      // chart entry uses the unsubmerged Form 1 equation
    bool is_filled = false;      // barrel holds fill of depth depth_fill
    bool is_mann_bottom = false; // bottom up to depth_bottom has roughness mann_bottom

    // The user property table of this computation (shape 9); set by the solver/bridge.
    // Kept here instead of a library-wide store so that computations stay reentrant.
    const clvrt_tab_struc* tab = nullptr;
};

// Section properties of one barrel at one depth and flow.
struct c_prop_struc {
    float depth = 0.0f;       // water depth above the effective invert
    float area = 0.0f;        // flow area
    float k = 0.0f;           // conveyance 1.486/n A R^(2/3)
    float vel = 0.0f;         // flow / area
    float vel_head = 0.0f;    // vel^2 / 2g
    float eg_depth = 0.0f;    // depth + velocity head
    float hyd_rad = 0.0f;     // area / wetted perimeter
    float topwidth = 0.0f;    // water-surface width
    float spec_force = 0.0f;  // Q^2/(g A) + (centroid depth below surface) A
    float mann = 0.0f;        // effective Manning's n
};

// Critical depth of one trial, measured from `invert` (the effective outlet invert).
struct c_crit_struc {
    float invert = 0.0f;
    float wsel = 0.0f;      // invert + critical depth
    float eg = 0.0f;        // wsel + velocity head
    float depth = 0.0f;     // critical depth
    float vel_head = 0.0f;  // velocity head at critical depth
    float eg_depth = 0.0f;  // critical depth + velocity head
    bool already_found = false;  // values belong to the current trial
};

// Number of barrel stations of the stepped profile (outlet = 1, inlet = 16).
inline constexpr int clvrt_n_sta = 16;

// Per-barrel computed record of a culvert (results of the last trial).
struct clvrt_c_struc {
    float qtotal = 0.0f;        // trial flow per barrel, cfs
    float slope = 0.0f;         // invert drop over horizontal run
    float eg_ic = 0.0f;         // inlet-control energy elevation
    float eg_oc = 0.0f;         // outlet-control energy elevation
    float depth_o = 0.0f;       // depth at the outlet
    float depth_i = 0.0f;       // depth at the inlet
    float depth_normal = not_computed;  // normal depth, or not_computed (none / not yet)
    float fric_loss = 0.0f;
    float ent_loss = 0.0f;
    float exit_loss = 0.0f;
    float length_full = not_computed;   // length of barrel flowing full
    float ws_a[clvrt_n_sta] = {};       // water depth at the 16 stations
    float depth_max_q = 0.0f;   // depth of maximum flow of the last capacity check
    std::int32_t ic_oc = 0;     // 1 inlet control governed, 2 outlet control governed
    bool is_start_full = false; // outlet is full
    bool is_full = false;       // full throughout
    bool is_part_full = false;  // full over part of its length
    bool went_full = false;     // stepped profile reached the crown before the inlet
    bool is_subcrt = true;      // subcritical computation
    // Vena contracta of supercritical inflow (only the stand-alone contraction search uses them).
    float cc_depth = 0.0f;
    float cc_length = 0.0f;
    bool is_cc = false;
};

// Crossing record: the boundary energies of one computation.
struct cuv_c_struc {
    float eg = 0.0f;
    float eg_us = 0.0f;
    float eg_ds = 0.0f;
    float wsel_ds = 0.0f;
    float wsel_us = 0.0f;        // stored, not used by any computation
    float vel_head_ds = 0.0f;
    float vel_head_us = 0.0f;
    float delta_eg = 0.0f;
    float eg_loss = 0.0f;        // extra loss added to both controls when computed
    float spec_force_ds = not_computed;
    bool is_subcrt = true;
};

// Trace settings; the trace level is always 0 (no trace output).
struct f_log_struc {
    std::int32_t level = 0;
};

// Run record of one computation.
struct job_c_struc {
    f_log_struc f_log;
    bool is_subcrt = true;
    bool is_mixflow = false;
};

// Output record: governing energy of the last trial and the barrel profile.
struct clvrt_o_struc {
    float eg = 0.0f;
    float sta[clvrt_n_sta] = {};   // station distances from the outlet
    float ws_a[clvrt_n_sta] = {};  // profile water-surface elevations (stand-alone profile routine)
    float eg_a[clvrt_n_sta] = {};  // profile energy elevations (stand-alone profile routine)
};

// Diagnostic marks set at notable events; nothing reads them.
struct c_flag_group {
    bool error[30] = {};
    bool warning[120] = {};
    bool note[60] = {};
};

struct c_flag_struc {
    c_flag_group group[4];
};

// Precast three-sided arch size table (stand-alone precast-arch lookup).
inline constexpr int cs_table_max = 60;

struct cs_table_struc {
    float rise = 0.0f;
    float span = 0.0f;
    float depth_a[cs_table_max] = {};
    float area_a[cs_table_max] = {};
    float wp_a[cs_table_max] = {};
    float topwidth_a[cs_table_max] = {};
    float yc_a[cs_table_max] = {};
    std::int32_t num = 0;
};

// Message store: 20 blank-padded lines of 100 characters into which a routine writes the
// lines of a message before handing them on. In this library no message leaves it; the
// lines travel in the CulvertFailure that abandons the computation instead.
inline constexpr int mod_writ_lines = 20;
inline constexpr int mod_writ_width = 100;

struct mod_writ_struc {
    char line_a[mod_writ_lines][mod_writ_width] = {};
};

}  // namespace sluice
