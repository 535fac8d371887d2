// Profile elevations, inlet submergence, vena contracta and the jump check, against closed-form
// rectangular-channel hydraulics computed here in double.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "BarrelProfile.h"
#include "CulvertDepth.h"
#include "CulvertGeometry.h"
#include "FlowSolver.h"
#include "sluice_test_support.h"

using namespace sluice;

namespace {

constexpr double g = 32.2;

// A box culvert prepared as the solver prepares it (no fill: effective = nominal).
clvrt_i_struc box(float rise, float span, float length, float el_up, float el_dn) {
    clvrt_i_struc ci;
    ci.type = 2;
    ci.chart = 8;
    ci.scale = 1;
    ci.rise_org = ci.rise = rise;
    ci.span = span;
    ci.length = length;
    ci.el_up_org = ci.el_up = el_up;
    ci.el_dn_org = ci.el_dn = el_dn;
    ci.mann = 0.013f;
    ci.ent_loss_c = 0.5f;
    ci.exit_loss_c = 1.0f;
    ci.tol = 0.001f;
    ci.num = ci.num_t = 1;
    ci.ntrial = 50;
    return ci;
}

// One trial of the solver for total flow q.
struct Trial {
    cuv_c_struc cuv_c;
    clvrt_c_struc clvrt_c;
    clvrt_o_struc clvrt_o;
    c_flag_struc flag;
    float eg = 0.0f;
};

Trial trial(clvrt_i_struc& ci, float q, float eg_us, float eg_ds, float ws_ds) {
    Trial t;
    job_c_struc job;
    culvert_clv_get_eg(job, t.cuv_c, ci, t.clvrt_c, t.clvrt_o, eg_us, eg_us, eg_ds, ws_ds, q, t.eg,
                       t.flag);
    return t;
}

double invert_at(const clvrt_i_struc& ci, double x) {
    return ci.el_dn + (double(ci.el_up) - ci.el_dn) * x / ci.length;
}

// Rectangular section of width b at depth y: velocity head and friction slope (Manning, US).
double vel_head(double q, double b, double y) {
    const double v = q / (b * y);
    return v * v / (2 * g);
}
double friction_slope(double q, double n, double area, double perimeter) {
    const double v = q / area;
    const double r = area / perimeter;
    return n * n * v * v / (1.486 * 1.486 * std::pow(r, 4.0 / 3.0));
}

}  // namespace

// --- profile elevations ---------------------------------------------------------------------

TEST(PutWs, FullBarrelHasCrownSurfaceAndFrictionEnergyLine) {
    clvrt_i_struc ci = box(4, 5, 100, 100, 99);
    const double q = 100;
    Trial t = trial(ci, float(q), 108, 106, 106);  // tailwater above the inlet crown
    ASSERT_TRUE(t.clvrt_c.is_full);
    c_put_ws(ci, t.clvrt_c, t.clvrt_o);

    // Just inside the outlet the energy is the tailwater energy plus a full exit loss (kx = 1);
    // friction of full flow raises it to the inlet.
    const double hv = vel_head(q, 5, 4);
    const double hf = friction_slope(q, 0.013, 20, 18) * 100;
    EXPECT_NEAR(t.clvrt_o.eg_a[0], 106 + hv, 1e-4);
    EXPECT_NEAR(t.clvrt_o.eg_a[15], 106 + hv + hf, 1e-4);
    for (int i = 0; i < clvrt_n_sta; ++i) {
        const double x = t.clvrt_o.sta[i];
        EXPECT_NEAR(t.clvrt_o.ws_a[i], invert_at(ci, x) + 4, 1e-4) << i;
        EXPECT_NEAR(t.clvrt_o.eg_a[i], 106 + hv + hf * x / 100, 1e-4) << i;
    }
}

TEST(PutWs, OpenProfileHasSurfaceAtDepthAndVelocityHeadAbove) {
    // Mild barrel, free outfall: the profile rises from critical depth at the outlet.
    clvrt_i_struc ci = box(4, 5, 300, 100, 99.7f);
    const double q = 60;
    Trial t = trial(ci, float(q), 103, 95, 95);
    ASSERT_FALSE(t.clvrt_c.is_full);
    ASSERT_FALSE(t.clvrt_c.is_part_full);
    c_put_ws(ci, t.clvrt_c, t.clvrt_o);

    const double yc = std::cbrt(q * q / (25 * g));
    EXPECT_NEAR(t.clvrt_c.ws_a[0], yc, 1e-3);
    for (int i = 0; i < clvrt_n_sta; ++i) {
        const double x = t.clvrt_o.sta[i];
        const double y = t.clvrt_c.ws_a[i];
        ASSERT_TRUE(y > 0 && y < 4) << i;
        EXPECT_NEAR(t.clvrt_o.ws_a[i], invert_at(ci, x) + y, 1e-4) << i;
        EXPECT_NEAR(t.clvrt_o.eg_a[i] - t.clvrt_o.ws_a[i], vel_head(q, 5, y), 1e-4) << i;
    }
    // Subcritical profile: the energy rises upstream.
    EXPECT_GT(t.clvrt_o.eg_a[15], t.clvrt_o.eg_a[0]);
}

TEST(PutWs, PartFullBarrelCarriesTheFullFlowEnergyLineToWherePressureEnds) {
    // Steep barrel with the tailwater 0.5 ft over the outlet crown: full near the outlet only.
    clvrt_i_struc ci = box(4, 5, 200, 100, 94);
    const double q = 100;
    Trial t = trial(ci, float(q), 106, 98.5f, 98.5f);
    ASSERT_TRUE(t.clvrt_c.is_part_full);
    ASSERT_FALSE(t.clvrt_c.went_full);
    const double lf = t.clvrt_c.length_full;
    ASSERT_GT(lf, t.clvrt_o.sta[1]);
    ASSERT_LT(lf, 200);
    c_put_ws(ci, t.clvrt_c, t.clvrt_o);

    const double hv = vel_head(q, 5, 4);
    const double sf = friction_slope(q, 0.013, 20, 18);
    // At the outlet: tailwater energy plus the exit loss; then the friction line up to lf.
    EXPECT_NEAR(t.clvrt_o.eg_a[0], 98.5 + hv, 2e-3);
    for (int i = 0; i < clvrt_n_sta; ++i) {
        const double x = t.clvrt_o.sta[i];
        if (x <= lf) {
            EXPECT_NEAR(t.clvrt_o.ws_a[i], invert_at(ci, x) + 4, 1e-4) << i;
            EXPECT_NEAR(t.clvrt_o.eg_a[i], 98.5 + hv + sf * x, 2e-3) << i;
        } else {
            const double y = t.clvrt_c.ws_a[i];
            EXPECT_NEAR(t.clvrt_o.eg_a[i] - t.clvrt_o.ws_a[i], vel_head(q, 5, y), 1e-4) << i;
        }
    }
}

TEST(PutWs, StationWithoutDepthHasNoElevations) {
    clvrt_i_struc ci = box(4, 5, 300, 100, 99.7f);
    Trial t = trial(ci, 60, 103, 95, 95);
    t.clvrt_c.ws_a[7] = not_computed;
    c_put_ws(ci, t.clvrt_c, t.clvrt_o);
    EXPECT_EQ(t.clvrt_o.ws_a[7], not_computed);
    EXPECT_EQ(t.clvrt_o.eg_a[7], not_computed);
    EXPECT_TRUE(computed(t.clvrt_o.eg_a[8]));
}

// --- inlet submergence ----------------------------------------------------------------------

struct SubmergenceCase {
    const char* name;
    float depth_o;
    int full_station;  // 1-based station set to the rise, 0 none
    float depth_i;
    int control;
    int first_set;     // first station expected at the rise afterwards, 0 no change
    bool outlet_control;
};

void PrintTo(const SubmergenceCase& c, std::ostream* os) { *os << c.name; }

class InletSubmergence : public ::testing::TestWithParam<SubmergenceCase> {};

TEST_P(InletSubmergence, FullBarrelBehindASubmergedInletGoesToOutletControl) {
    const SubmergenceCase& c = GetParam();
    clvrt_i_struc ci = box(4, 5, 100, 100, 99);
    ci.ic_oc_control = c.control;
    clvrt_c_struc cc;
    clvrt_o_struc co;
    cuv_c_struc cuv;
    c_flag_struc flag;
    for (int i = 0; i < clvrt_n_sta; ++i) cc.ws_a[i] = 1.0f + 0.1f * float(i);
    if (c.full_station > 0) cc.ws_a[c.full_station - 1] = 4.0f;
    cc.ws_a[2] = not_computed;  // a station never reached is not a full one
    cc.depth_o = c.depth_o;
    cc.depth_i = c.depth_i;
    cc.ic_oc = 1;
    cc.eg_ic = 105.0f;
    cc.eg_oc = 104.0f;
    co.eg = 105.0f;
    clvrt_c_struc before = cc;

    c_i_s_ck(cuv, ci, cc, co, flag);

    for (int i = 1; i <= clvrt_n_sta; ++i) {
        const float expect = (c.first_set > 0 && i >= c.first_set) ? 4.0f : before.ws_a[i - 1];
        EXPECT_EQ(cc.ws_a[i - 1], expect) << "station " << i;
    }
    EXPECT_EQ(cc.ic_oc, c.outlet_control ? 2 : 1);
    EXPECT_EQ(co.eg, c.outlet_control ? 104.0f : 105.0f);
    EXPECT_EQ(flag.group[0].note[c_note_inlet_submerged - 1], c.outlet_control);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InletSubmergence,
    ::testing::Values(
        SubmergenceCase{"station6", 2.0f, 6, 4.0f, 0, 7, true},
        SubmergenceCase{"outletFull", 4.0f, 0, 4.0f, 0, 2, true},
        SubmergenceCase{"fixedInlet", 2.0f, 6, 4.0f, 1, 7, false},
        SubmergenceCase{"forcedOutlet", 2.0f, 6, 4.0f, 2, 7, true},
        SubmergenceCase{"inletNotFull", 2.0f, 6, 3.9f, 0, 0, false},
        SubmergenceCase{"onlyInletStation", 2.0f, 16, 4.0f, 0, 0, false},
        SubmergenceCase{"noFullStation", 2.0f, 0, 4.0f, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- vena contracta -------------------------------------------------------------------------

namespace {

// Energy depth at the inlet end of a contraction of length lc with depth y at its end, for a
// rectangular barrel of width b (double, the textbook form).
double contraction_energy(double q, double b, double y, double n, double sf_inlet, double slope,
                          double lc) {
    const double sf = friction_slope(q, n, b * y, b + 2 * y);
    return y + vel_head(q, b, y) + (0.5 * (sf + sf_inlet) - slope) * lc;
}

}  // namespace

TEST(Vena, ContractedDepthMeetsTheInletEnergyBelowCriticalDepth) {
    // Steep box under inlet control.
    clvrt_i_struc ci = box(4, 5, 100, 105, 100);
    const double q = 150;
    Trial t = trial(ci, float(q), 110, 95, 95);
    clvrt_c_struc cc = t.clvrt_c;
    c_crit_struc crit;
    crit.invert = ci.el_dn;
    f_log_struc log;
    c_flag_struc flag;
    c_vena(log, ci, cc, crit, flag);

    const double yc = std::cbrt(q * q / (25 * g));
    ASSERT_TRUE(cc.is_cc);
    EXPECT_LT(cc.cc_depth, yc);
    EXPECT_GT(cc.cc_depth, 0.0f);
    EXPECT_EQ(cc.cc_length, 12.0f);
    EXPECT_EQ(cc.depth_i, 4.0f);

    const double sf_inlet = friction_slope(q, 0.013, 20, 18);
    const double target = cc.eg_ic - 0.5 * vel_head(q, 5, 4) - 105;
    const double e = contraction_energy(q, 5, cc.cc_depth, 0.013, sf_inlet, cc.slope, 12);
    EXPECT_NEAR(e, target, 0.011);
}

TEST(Vena, NoContractionWhenTheInletEnergyIsBelowCriticalEnergy) {
    clvrt_i_struc ci = box(4, 5, 100, 105, 100);
    const double q = 150;
    Trial t = trial(ci, float(q), 110, 95, 95);
    clvrt_c_struc cc = t.clvrt_c;
    // Inlet energy depth 1.3 critical depths after the entrance loss: less than the 1.5 a
    // rectangular section needs at critical flow.
    const double yc = std::cbrt(q * q / (25 * g));
    cc.eg_ic = float(105 + 0.5 * vel_head(q, 5, 4) + 1.3 * yc);
    cc.depth_i = 1.23f;
    cc.cc_depth = 0.77f;
    c_crit_struc crit;
    crit.invert = ci.el_dn;
    f_log_struc log;
    c_flag_struc flag;
    c_vena(log, ci, cc, crit, flag);
    EXPECT_FALSE(cc.is_cc);
    EXPECT_EQ(cc.depth_i, 1.23f);
    EXPECT_EQ(cc.cc_depth, 0.77f);
}

TEST(Vena, NoFlowNoContraction) {
    clvrt_i_struc ci = box(4, 5, 100, 105, 100);
    clvrt_c_struc cc;
    cc.qtotal = 0.0f;
    cc.eg_ic = 108.0f;
    cc.is_cc = true;
    c_crit_struc crit;
    f_log_struc log;
    c_flag_struc flag;
    c_vena(log, ci, cc, crit, flag);
    EXPECT_FALSE(cc.is_cc);
}

TEST(Vena, EnergyOfAContractionAddsItsNetFrictionToTheEnergyDepth) {
    clvrt_i_struc ci = box(4, 5, 100, 105, 100);
    clvrt_c_struc cc;
    cc.slope = 0.05f;
    c_prop_struc p;
    float e = 0.0f;
    const double sf_i = 0.004;
    c_vena_e(1.2f, 150.0f, 12.0f, ci, cc, float(sf_i), e, p);
    EXPECT_NEAR(e, contraction_energy(150, 5, 1.2, 0.013, sf_i, 0.05f, 12), 1e-4);
    EXPECT_FLOAT_EQ(p.depth, 1.2f);
    EXPECT_NEAR(p.area, 6.0, 1e-5);
}

TEST(FrictionSlope, OneRecipeForTheProfileAndTheContraction) {
    // S_f = (n V n V) / (2.2079549 R^(4/3)), the same helper for the direct step and the vena
    // contracta. Expected bits from an independent Python evaluation of the recipe, every
    // operation rounded to float32 (struct) and powf taken from the C library (ctypes):
    // n 0.017, V 7.5 ft/s, R 1.25 ft.
    c_prop_struc p;
    p.mann = 0.017f;
    p.vel = 7.5f;
    p.hyd_rad = 1.25f;
    EXPECT_EQ(c_fric_slope(p), sluicetest::float_bits(0x3BB32BAE));  // 0.00546785351
    // Manning's equation in double (with the factor 1.485919 whose square is 2.2079549)
    // agrees to single precision.
    EXPECT_NEAR(c_fric_slope(p),
                std::pow(0.017 * 7.5 / (1.485919 * std::pow(1.25, 2.0 / 3.0)), 2.0), 2e-9);
    // A dry section carries no friction, not a NaN.
    p.hyd_rad = 0.0f;
    p.vel = 0.0f;
    EXPECT_EQ(c_fric_slope(p), 0.0f);
}

// --- jump check -----------------------------------------------------------------------------

TEST(MixedFlow, SpecificForcesDecideTheJumpAtTheConjugateDepth) {
    // Rectangular channel: M = Q^2/(g b y) + b y^2 / 2; the conjugate of y1 (Belanger)
    // y2 = y1/2 (sqrt(1 + 8 F1^2) - 1) carries the same force.
    clvrt_i_struc ci = box(10, 5, 100, 100, 99);
    clvrt_c_struc cc;
    const double q = 100;
    cc.qtotal = float(q);
    const double y1 = 0.8;
    const double f1 = (q / (5 * y1)) / std::sqrt(g * y1);
    const double y2 = y1 / 2 * (std::sqrt(1 + 8 * f1 * f1) - 1);
    auto force = [&](double y) { return q * q / (g * 5 * y) + 5 * y * y / 2; };

    struct {
        double sub;
        bool controls;
    } cases[] = {{1.02 * y2, true}, {0.98 * y2, false}, {1.5 * y2, true}, {0.6 * y2, false}};
    for (const auto& c : cases) {
        float sf_sub = 0.0f;
        float sf_sup = 0.0f;
        bool sub_controls = !c.controls;
        c_mx_chk(float(c.sub), float(y1), ci, cc, sf_sub, sf_sup, sub_controls);
        EXPECT_NEAR(sf_sub, force(float(c.sub)), 1e-5 * force(c.sub)) << c.sub;
        EXPECT_NEAR(sf_sup, force(float(y1)), 1e-5 * force(y1));
        EXPECT_EQ(sub_controls, c.controls) << c.sub;
    }
}
