// Outlet control: full-barrel energy equation, part-full barrels, outlet depth from the
// tailwater, and the stepped water-surface profile against an independent integration of the
// gradually varied flow equation.
#include <gtest/gtest.h>

#include <cmath>

#include "CulvertDepth.h"
#include "CulvertGeometry.h"
#include "CulvertRecords.h"
#include "InletControl.h"
#include "OutletControl.h"

using namespace sluice;

namespace {

constexpr double g = 32.2;

// One barrel and one trial flow, set up as a trial of the solver would be.
struct Trial {
    clvrt_i_struc ci;
    clvrt_c_struc cc;
    cuv_c_struc cuv;
    clvrt_o_struc co;
    c_crit_struc cr;
    c_flag_struc fl;
    f_log_struc lg;

    Trial(int type, float rise, float span, float length, float el_up, float el_dn, float n,
          float k_e, float k_x) {
        ci.type = type;
        ci.rise_org = ci.rise = rise;
        ci.span = span;
        ci.length = length;
        ci.el_up_org = ci.el_up = el_up;
        ci.el_dn_org = ci.el_dn = el_dn;
        ci.mann = n;
        ci.ent_loss_c = k_e;
        ci.exit_loss_c = k_x;
        ci.tol = 0.01f;
        ci.num = ci.num_t = 1;
        ci.chart = 8;
        ci.scale = 1;
        c_coeff(ci);
    }

    void run(float q, float eg_ds, float ws_ds) {
        const float drop = ci.el_up - ci.el_dn;
        cc = clvrt_c_struc{};
        cc.slope = drop / std::sqrt(ci.length * ci.length - drop * drop);
        cc.qtotal = q;
        cc.depth_normal = not_computed;
        cc.length_full = not_computed;
        cuv = cuv_c_struc{};
        cuv.eg_us = cuv.eg = eg_ds + 1.0f;
        cuv.eg_ds = eg_ds;
        cuv.wsel_ds = ws_ds;
        cuv.eg_loss = 0.0f;
        cr = c_crit_struc{};
        cr.invert = ci.el_dn;
        co = clvrt_o_struc{};
        co.sta[0] = 0.0f;
        for (int i = 1; i <= 14; ++i) co.sta[i] = (static_cast<float>(i) / 15.0f) * ci.length;
        co.sta[15] = ci.length;
        for (float& w : cc.ws_a) w = not_computed;
        c_critws(q, ci, cr, fl);
        c_outlet(lg, cuv, ci, cc, co, cr, fl);
    }
};

// Friction loss of full flow by Manning, L (Q n / (1.486 A R^(2/3)))^2.
double manning_loss(double q, double n, double a, double r, double len) {
    const double sf = std::pow(q * n / (1.486 * a * std::pow(r, 2.0 / 3.0)), 2.0);
    return sf * len;
}

TEST(OutletFull, EnergyEquationOfAFullBarrel) {
    const double pi = 3.14159265358979;
    const struct {
        int type;
        float rise, span, length, el_up, el_dn, n, k_e, k_x, q, eg_ds, ws_ds;
        double area, hyd_rad;
    } cases[] = {
        // 4 x 4 ft box under 2 ft of tailwater above the crown
        {2, 4, 4, 100, 100.5f, 100, 0.012f, 0.5f, 1.0f, 200, 106, 106, 16.0, 1.0},
        // 4 ft pipe, long and rough, K_x 1
        {1, 4, 0, 250, 101, 100, 0.024f, 0.9f, 1.0f, 90, 106.5f, 106.3f, pi * 4.0, 1.0},
        // 6 x 3 ft box: R = 18/18
        {2, 3, 6, 60, 100.3f, 100, 0.015f, 0.2f, 1.0f, 150, 104, 103.9f, 18.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " Q " << c.q);
        Trial t(c.type, c.rise, c.span, c.length, c.el_up, c.el_dn, c.n, c.k_e, c.k_x);
        t.run(c.q, c.eg_ds, c.ws_ds);
        const double hv = std::pow(c.q / c.area, 2.0) / (2.0 * g);
        const double hf = manning_loss(c.q, c.n, c.area, c.hyd_rad, c.length);
        const double expected = c.eg_ds + (c.k_e + c.k_x) * hv + hf;
        EXPECT_TRUE(t.cc.is_full);
        EXPECT_FALSE(t.cc.is_part_full);
        EXPECT_NEAR(t.cc.eg_oc, expected, 2e-3);
        EXPECT_NEAR(t.cc.fric_loss, hf, 1e-3);
        EXPECT_EQ(t.cc.depth_i, c.rise);
        EXPECT_EQ(t.cc.length_full, c.length);
        for (float w : t.cc.ws_a) EXPECT_EQ(w, c.rise);
    }
}

TEST(OutletFull, ExitLossBringsTheOutletEnergyDownToTheTailwater) {
    // A small exit coefficient with the tailwater energy just enough to fill the outlet:
    // K_x hv would leave the outlet energy above the tailwater energy, so the exit loss takes
    // up the difference.
    Trial t(2, 4, 4, 100, 100.5f, 100, 0.012f, 0.5f, 0.2f);
    const double q = 160.0, a = 16.0;
    t.run(160.0f, 105.2f, 105.2f);
    const double hv = std::pow(q / a, 2.0) / (2.0 * g);
    const double exit = (4.0 + hv + 100.0) - 105.2;
    ASSERT_GT(exit, 0.2 * hv);
    EXPECT_TRUE(t.cc.is_full);
    EXPECT_NEAR(t.cc.exit_loss, exit, 1e-3);
    EXPECT_NEAR(t.cc.eg_oc, 105.2 + exit + 0.5 * hv + manning_loss(q, 0.012, a, 1.0, 100.0), 2e-3);
}

TEST(OutletFull, PartFullWherePressureHeadFallsToZero) {
    // Steep 4 x 4 box with its outlet under water: the pressure head above the crown falls
    // from h_ds at the outlet to h_us < -0.5 at the inlet; full flow ends where it is zero.
    Trial t(2, 4, 4, 100, 102, 100, 0.013f, 0.5f, 1.0f);
    const double q = 120.0, a = 16.0, len = 100.0;
    t.run(120.0f, 104.3f, 104.3f);
    const double hv = std::pow(q / a, 2.0) / (2.0 * g);
    const double exit = hv;  // K_x hv exceeds (D + hv + el_dn) - EG_ds
    const double h_us = exit + manning_loss(q, 0.013, a, 1.0, len) + 104.3 - hv - 4.0 - 102.0;
    const double h_ds = 104.3 + exit - hv - 4.0 - 100.0;
    ASSERT_LT(h_us, -0.5);
    EXPECT_FALSE(t.cc.is_full);
    EXPECT_TRUE(t.cc.is_part_full);
    EXPECT_NEAR(t.cc.length_full, len * h_ds / (h_ds - h_us), 0.05);
    // Stations within the full length stay at the crown.
    for (int i = 0; i < 16 && t.co.sta[i] <= t.cc.length_full; ++i) EXPECT_EQ(t.cc.ws_a[i], 4.0f);
    EXPECT_LT(t.cc.depth_i, 4.0f);
    EXPECT_TRUE(computed(t.cc.eg_oc));
}

// Critical depth and energy of a rectangle: y_c = (q^2/g)^(1/3), velocity head y_c/2.
double box_critical(double q, double b) { return std::cbrt(q * q / (b * b * g)); }

TEST(OutletDepth, FreeOutfallOnASteepBarrelPassesCriticalDepth) {
    Trial t(2, 4, 4, 100, 105, 100, 0.013f, 0.5f, 0.9f);
    t.run(40.0f, 100.5f, 100.5f);
    const double yc = box_critical(40.0, 4.0);
    EXPECT_NEAR(t.cc.depth_o, yc, 1e-3);
    // Steep: the inlet passes critical depth too.
    EXPECT_NEAR(t.cc.depth_i, yc, 1e-3);
    EXPECT_NEAR(t.cc.eg_oc, 105.0 + yc * (1.5 + 0.5 * 0.5), 2e-3);
    for (float w : t.cc.ws_a) EXPECT_NEAR(w, yc, 1e-3);
}

TEST(OutletDepth, ExitCoefficientOneTakesTheTailwaterDepth) {
    // Tailwater between critical depth and the crown whose energy reaches the tailwater energy.
    Trial t(2, 4, 4, 200, 100.4f, 100, 0.013f, 0.5f, 1.0f);
    t.run(40.0f, 103.0f, 102.9f);
    EXPECT_NEAR(t.cc.depth_o, 2.9f, 1e-5);
    EXPECT_FALSE(t.cc.is_full);
}

TEST(OutletDepth, TailwaterOverTheCrownFillsTheOutlet) {
    Trial t(1, 3, 0, 80, 100.2f, 100, 0.012f, 0.5f, 1.0f);
    t.run(20.0f, 103.5f, 103.4f);
    EXPECT_TRUE(t.cc.is_start_full);
    EXPECT_EQ(t.cc.depth_o, 3.0f);
}

// Gradually varied flow in a rectangular barrel, integrated in double precision with fine
// depth steps: distance upstream dx = dE / (S_f - S_0), S_f by Manning with 1.486.
struct BoxGvf {
    double b, n, q, s0;
    double energy(double y) const { return y + std::pow(q / (b * y), 2.0) / (2.0 * g); }
    double sf(double y) const {
        const double a = b * y, r = a / (b + 2.0 * y);
        return std::pow(n * q / (1.486 * a * std::pow(r, 2.0 / 3.0)), 2.0);
    }
    // Depth at distance len upstream of depth y0, stepping the depth by dy (signed).
    double depth_at(double y0, double dy, double len) const {
        double x = 0.0, y = y0;
        for (int i = 0; i < 10000000; ++i) {
            const double y1 = y + dy;
            const double dx = (energy(y1) - energy(y)) / (0.5 * (sf(y) + sf(y1)) - s0);
            if (x + dx >= len) return y + dy * (len - x) / dx;
            x += dx;
            y = y1;
        }
        return std::nan("");
    }
    // Distance upstream at which the profile from y0 reaches y1.
    double distance_to(double y0, double y1, double dy) const {
        double x = 0.0;
        for (double y = y0; (dy > 0) ? y < y1 : y > y1; y += dy) {
            const double ya = y, yb = y + dy;
            x += (energy(yb) - energy(ya)) / (0.5 * (sf(ya) + sf(yb)) - s0);
        }
        return x;
    }
};

TEST(OutletProfile, SteppedProfileFollowsTheVariedFlowEquation) {
    const struct {
        const char* name;
        float length, drop, q, eg_ds, ws_ds;
        double dy;  // direction of the profile upstream
    } cases[] = {
        {"H2 flat barrel, free outfall", 200, 0, 40, 100.5f, 100.5f, +1e-4},
        {"M2 mild barrel, free outfall", 400, 0.4f, 40, 100.5f, 100.5f, +1e-4},
        {"M1 mild barrel, high tailwater", 400, 0.4f, 40, 103.5f, 103.4f, -1e-4},
        {"S1 steep barrel, high tailwater", 200, 1.0f, 40, 103.5f, 103.4f, -1e-4},
        {"backwater pool on a barrel too flat for normal depth", 1.0e6f, 0.6f, 0.5f, 103.95f,
         103.95f, -1e-4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trial t(2, 4, 4, c.length, 100.0f + c.drop, 100.0f, 0.013f, 0.5f, 1.0f);
        t.run(c.q, c.eg_ds, c.ws_ds);
        ASSERT_FALSE(t.cc.is_full);
        ASSERT_FALSE(t.cc.went_full);
        const BoxGvf gvf{4.0, 0.013, c.q, t.cc.slope};
        const double expected = gvf.depth_at(t.cc.depth_o, c.dy, c.length);
        EXPECT_NEAR(t.cc.depth_i, expected, 0.005);
        EXPECT_EQ(t.cc.ws_a[15], t.cc.depth_i);
        // Outlet energy: inlet invert, entrance loss and the specific energy at the inlet.
        const double hv = std::pow(c.q / (4.0 * t.cc.depth_i), 2.0) / (2.0 * g);
        EXPECT_NEAR(t.cc.eg_oc, 100.0 + c.drop + 1.5 * hv + t.cc.depth_i, 1e-3);
        // The profile is monotone between outlet and inlet.
        for (int i = 1; i < 16; ++i) {
            if (c.dy > 0)
                EXPECT_GE(t.cc.ws_a[i], t.cc.ws_a[i - 1]);
            else
                EXPECT_LE(t.cc.ws_a[i], t.cc.ws_a[i - 1]);
        }
    }
}

TEST(OutletProfile, MildProfileStopsAtNormalDepth) {
    // A long mild barrel with a free outfall: the M2 profile climbs from critical depth and
    // stops when it reaches normal depth; normal depth checked by Manning's equation.
    Trial t(2, 4, 4, 6000, 106, 100, 0.013f, 0.5f, 1.0f);
    const float q = 40.0f;
    t.run(q, 100.5f, 100.5f);
    ASSERT_TRUE(computed(t.cc.depth_normal));
    EXPECT_EQ(t.cc.depth_i, t.cc.depth_normal);
    const double s = t.cc.slope;
    auto manning_q = [&](double y) {
        const double a = 4.0 * y, r = a / (4.0 + 2.0 * y);
        return 1.486 / 0.013 * a * std::pow(r, 2.0 / 3.0) * std::sqrt(s);
    };
    double lo = 0.01, hi = 4.0;
    for (int i = 0; i < 60; ++i) (manning_q(0.5 * (lo + hi)) < q ? lo : hi) = 0.5 * (lo + hi);
    EXPECT_NEAR(t.cc.depth_normal, 0.5 * (lo + hi), 0.01);
    EXPECT_GT(t.cc.depth_normal, box_critical(40.0, 4.0));
}

TEST(OutletProfile, ProfileSteppingDownStopsAtNormalOrCriticalDepth) {
    // A high tailwater on a long barrel: on a mild slope the M1 profile falls towards normal
    // depth and ends there; on a steep slope the S1 profile falls to critical depth (where the
    // jump would stand) and ends there. Depths from Manning and the rectangle's critical flow.
    const struct {
        const char* name;
        float length, drop;
        bool steep;
    } cases[] = {
        {"M1, mild", 50000, 50, false},
        {"S1, steep", 1000, 20, true},
    };
    const double q = 40.0, n = 0.013, b = 4.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trial t(2, 4, 4, c.length, 100.0f + c.drop, 100, 0.013f, 0.5f, 1.0f);
        t.run(40.0f, 103.5f, 103.5f);
        const double s = t.cc.slope;
        auto manning_q = [&](double y) {
            const double a = b * y, r = a / (b + 2.0 * y);
            return 1.486 / n * a * std::pow(r, 2.0 / 3.0) * std::sqrt(s);
        };
        double lo = 0.01, hi = 4.0;
        for (int i = 0; i < 60; ++i) (manning_q(0.5 * (lo + hi)) < q ? lo : hi) = 0.5 * (lo + hi);
        const double y_n = 0.5 * (lo + hi), y_c = box_critical(q, b);
        ASSERT_EQ(c.steep, y_n < y_c);
        EXPECT_NEAR(t.cc.depth_o, 3.5f, 1e-5);
        EXPECT_FALSE(t.cc.is_full);
        EXPECT_NEAR(t.cc.depth_normal, y_n, 0.01);
        const double stop = c.steep ? y_c : y_n;
        EXPECT_EQ(t.cc.depth_i, c.steep ? t.cr.depth : t.cc.depth_normal);
        EXPECT_NEAR(t.cc.depth_i, stop, 0.01);
        EXPECT_EQ(t.cc.ws_a[15], t.cc.depth_i);
        const double hv = std::pow(q / (b * t.cc.depth_i), 2.0) / (2.0 * g);
        EXPECT_NEAR(t.cc.eg_oc, 100.0 + c.drop + t.cc.depth_i + 1.5 * hv, 1e-3);
    }
}

TEST(OutletProfile, FlatBarrelThatFillsBeforeTheInlet) {
    // H2 profile from critical depth on a long flat barrel reaches the crown at x_f; upstream
    // of it the barrel flows full.
    Trial t(2, 4, 4, 2000, 100, 100, 0.013f, 0.5f, 1.0f);
    const double q = 60.0;
    t.run(60.0f, 100.5f, 100.5f);
    EXPECT_FALSE(computed(t.cc.depth_normal));
    ASSERT_TRUE(t.cc.went_full);
    EXPECT_TRUE(t.cc.is_part_full);
    EXPECT_EQ(t.cc.depth_i, 4.0f);
    const BoxGvf gvf{4.0, 0.013, q, 0.0};
    const double x_f = gvf.distance_to(box_critical(q, 4.0), 4.0, 1e-4);
    EXPECT_NEAR(t.cc.length_full, 2000.0 - x_f, 0.02 * x_f);
    const double hv = std::pow(q / 16.0, 2.0) / (2.0 * g);
    const double hf = manning_loss(q, 0.013, 16.0, 1.0, t.cc.length_full);
    EXPECT_NEAR(t.cc.eg_oc, 104.0 + hf + 1.5 * hv, 1e-3);
    // And the full length itself within what the crossing point allows.
    EXPECT_NEAR(t.cc.eg_oc, 104.0 + manning_loss(q, 0.013, 16.0, 1.0, 2000.0 - x_f) + 1.5 * hv,
                0.02);
}

TEST(OutletProfile, FlatBarrelNeverTakesTheMissingNormalDepthAsADepth) {
    // Slopes below 1.0E-6 have no normal depth; every outlet-control result stays a depth of
    // the barrel, whatever the tailwater.
    const float tailwater[] = {100.2f, 101.0f, 102.5f, 103.9f, 104.05f, 106.0f};
    for (float drop : {0.0f, -0.5f, 0.00005f})
        for (float tw : tailwater)
            for (float q : {1.0f, 40.0f, 120.0f}) {
                SCOPED_TRACE(::testing::Message() << "drop " << drop << " tw " << tw << " Q " << q);
                Trial t(2, 4, 4, 100, 100.0f + drop, 100.0f, 0.013f, 0.5f, 0.7f);
                t.run(q, tw, tw);
                EXPECT_FALSE(computed(t.cc.depth_normal));
                EXPECT_GT(t.cc.depth_i, 0.0f);
                EXPECT_LE(t.cc.depth_i, 4.0f);
                EXPECT_TRUE(std::isfinite(t.cc.eg_oc));
                EXPECT_GE(t.cc.eg_oc, 100.0f + drop + t.cc.depth_i);
                for (float w : t.cc.ws_a) EXPECT_LE(w, 4.0f);
            }
}

TEST(OutletProfile, OutletAtTheEnergyMinimumStillStepsUpstream) {
    // A mild pipe arch with its outlet at critical depth: the first steps up from critical depth
    // may lose energy (critical depth is found to 0.01 ft, and the table's kinked area curve
    // leaves the energy flat there), which is no reason to put critical depth at the inlet and
    // drop the friction of the whole barrel. The outlet-control energy rises steadily with the
    // flow through the narrow band where those first steps lose energy (211 and 212 cfs).
    const double drop = 0.003 * 585.0 / std::sqrt(1.0 + 0.003 * 0.003);
    Trial t(3, 3.985f, 0, 585, static_cast<float>(98.234 + drop), 98.234f, 0.0154f, 0.75f, 0.68f);
    float prev = 0.0f;
    for (float q : {208.0f, 209.0f, 210.0f, 211.0f, 212.0f, 213.0f, 214.0f}) {
        SCOPED_TRACE(q);
        t.run(q, 101.861f, 101.861f);
        EXPECT_EQ(t.cc.depth_o, t.cr.depth);
        EXPECT_GT(t.cc.depth_i, t.cr.depth);
        EXPECT_GT(t.cc.eg_oc, prev);
        if (prev > 0.0f) {
            EXPECT_LT(t.cc.eg_oc - prev, 0.1f);
        }
        prev = t.cc.eg_oc;
    }
}

TEST(OutletProfile, StepPastNormalDepthAndCrownMeetsNormalDepth) {
    // A 2 x 3 ft box 2000 ft long on a 2 % slope, free outfall, at 44.5 cfs: normal depth
    // 1.947 ft lies above critical depth but within one vertical step (0.105 ft) of the crown.
    // The first step from critical depth passes both; the profile tends to normal depth and
    // stops there, it does not fill the barrel.
    Trial t(2, 2, 3, 2000, 140, 100, 0.0247f, 0.6f, 0.6f);
    t.run(44.5f, 99.5f, 99.5f);
    ASSERT_TRUE(computed(t.cc.depth_normal));
    ASSERT_GT(t.cc.depth_normal, t.cr.depth);
    ASSERT_GT(t.cr.depth + 0.105f, 2.0f);
    EXPECT_FALSE(t.cc.went_full);
    EXPECT_EQ(t.cc.depth_i, t.cc.depth_normal);
    // The inlet head y + (1 + Ke) hv: normal depth lies so close above critical depth that
    // the head there dips below the head at critical depth, which the inlet then needs.
    const auto head = [](double y) {
        return y + 1.6 * std::pow(44.5 / (3.0 * y), 2.0) / (2.0 * g);
    };
    const double y_c = box_critical(44.5, 3.0);
    ASSERT_LT(head(t.cc.depth_i), head(y_c));
    EXPECT_NEAR(t.cc.eg_oc, 140.0 + head(y_c), 1e-3);
}

TEST(OutletProfile, InletHeadNeverDipsBelowItsValueAtCriticalDepth) {
    // A 4 x 4 ft box, 100 ft on a 0.5 % slope, 40 cfs (critical depth 1.46 ft, just above
    // normal depth), entrance loss 0.9: the inlet head y + 1.9 hv(y) is least where the Froude
    // number squared is 1/1.9, at 1.46 * 1.9^(1/3) = 1.81 ft, and back at its value at
    // critical depth only at about 2.27 ft. Tailwaters that lift the inlet depth into that dip
    // need the head at critical depth, the free outfall's; higher ones the head at the inlet
    // depth. The outlet-control energy never falls as the tailwater rises.
    const double q = 40.0, b = 4.0, k_e = 0.9;
    const auto head = [&](double y) {
        return y + (1.0 + k_e) * std::pow(q / (b * y), 2.0) / (2.0 * g);
    };
    const double y_c = box_critical(q, b);
    float prev = 0.0f;
    bool dipped = false;
    for (int k = 0; k <= 44; ++k) {
        const float tw = 99.5f + 0.1f * static_cast<float>(k);
        SCOPED_TRACE(tw);
        Trial t(2, 4, 4, 100, 100.5f, 100, 0.013f, static_cast<float>(k_e), 1.0f);
        t.run(static_cast<float>(q), tw, tw);
        ASSERT_FALSE(t.cc.is_full);
        const double need = 100.5 + std::fmax(head(t.cc.depth_i), head(y_c));
        EXPECT_NEAR(t.cc.eg_oc, need, 1e-3);
        dipped = dipped || (t.cc.depth_i > y_c + 0.05 && head(t.cc.depth_i) < head(y_c));
        EXPECT_GE(t.cc.eg_oc, prev);
        prev = t.cc.eg_oc;
    }
    EXPECT_TRUE(dipped);
}

TEST(OutletFull, BarrelFilledByCriticalDepthHasAtLeastTheCrownEnergyAtTheInlet) {
    // A steep 4 x 4 ft box (300 ft, 12 ft drop) with a free outfall. Up to the flow whose
    // critical depth fills the box, b sqrt(g D^3) = 181.6 cfs, critical depth stands at the
    // inlet; beyond it the barrel counts as full. The energy carried up from the outlet then
    // lies 12 ft below the inlet crown, but a full inlet stands at least at the crown: the
    // outlet-control energy is the crown plus 1 + Ke velocity heads of the full box, and
    // meets the critical-depth energy where the two regimes join.
    Trial t(2, 4, 4, 300, 112, 100, 0.013f, 0.5f, 1.0f);
    const double q_full = 4.0 * std::sqrt(32.2 * 64.0);
    t.run(static_cast<float>(q_full) - 0.2f, 99.0f, 99.0f);
    ASSERT_FALSE(t.cc.is_full);
    const float below = t.cc.eg_oc;
    for (float q : {static_cast<float>(q_full) + 0.2f, 200.0f, 260.0f}) {
        SCOPED_TRACE(q);
        t.run(q, 99.0f, 99.0f);
        ASSERT_TRUE(t.cc.is_full);
        EXPECT_NEAR(t.cc.eg_oc, 116.0 + 1.5 * std::pow(q / 16.0, 2.0) / (2.0 * g), 1e-3);
    }
    t.run(static_cast<float>(q_full) + 0.2f, 99.0f, 99.0f);
    EXPECT_NEAR(t.cc.eg_oc, below, 0.02f);
}

TEST(OutletProfile, StationRecorderStopsAtTheInletStation) {
    Trial t(2, 4, 4, 150, 100.5f, 100, 0.013f, 0.5f, 1.0f);
    t.run(30.0f, 100.5f, 100.5f);
    const float after = t.cc.depth_max_q;  // the field behind the station depths
    t.cc.depth_max_q = -123.0f;
    c_bck_ws_state st;
    int i_step = 0;
    c_bck_ws(t.lg, t.ci, t.cc, t.co, 0.0f, 1.0f, i_step, false, st);
    EXPECT_EQ(i_step, 1);
    // A distance far beyond the inlet fills stations 2..16 and no more.
    c_bck_ws(t.lg, t.ci, t.cc, t.co, 1.0e9f, 2.0f, i_step, true, st);
    EXPECT_EQ(i_step, 16);
    c_bck_ws(t.lg, t.ci, t.cc, t.co, 2.0e9f, 3.0f, i_step, false, st);
    EXPECT_EQ(i_step, 16);
    EXPECT_EQ(t.cc.depth_max_q, -123.0f);
    EXPECT_EQ(t.cc.ws_a[0], 1.0f);
    // Interpolated between (0, 1) and (1e9, 2): practically the first depth at every station;
    // the last call, which passed no new station, changed none.
    for (int i = 1; i < 16; ++i) EXPECT_NEAR(t.cc.ws_a[i], 1.0f, 1e-5);
    t.cc.depth_max_q = after;
}

TEST(OutletProfile, StationRecorderInterpolatesAndCapsAtTheCrown) {
    Trial t(2, 4, 4, 150, 100.5f, 100, 0.013f, 0.5f, 1.0f);
    t.run(30.0f, 100.5f, 100.5f);
    c_bck_ws_state st;
    int i_step = 0;
    c_bck_ws(t.lg, t.ci, t.cc, t.co, 0.0f, 2.0f, i_step, false, st);
    c_bck_ws(t.lg, t.ci, t.cc, t.co, 25.0f, 3.0f, i_step, true, st);  // passes sta 10 and 20
    EXPECT_EQ(i_step, 3);
    EXPECT_NEAR(t.cc.ws_a[1], 2.4f, 1e-5);
    EXPECT_NEAR(t.cc.ws_a[2], 2.8f, 1e-5);
    c_bck_ws(t.lg, t.ci, t.cc, t.co, 45.0f, 5.0f, i_step, false, st);  // above the crown
    EXPECT_EQ(i_step, 5);
    EXPECT_EQ(t.cc.ws_a[3], 4.0f);  // capped once the next station was filled
    EXPECT_EQ(t.cc.ws_a[4], 5.0f);
}

TEST(OutletProfile, DirectStepPrimesThenStepsByEnergyOverSlopes) {
    Trial t(2, 4, 4, 200, 100.4f, 100, 0.013f, 0.5f, 1.0f);
    t.run(40.0f, 100.5f, 100.5f);
    c_step_state st;
    float l = -1.0f;
    c_step(2.0f, t.ci, t.cc, l, st);
    EXPECT_EQ(l, 0.0f);
    EXPECT_TRUE(st.primed);
    c_step(2.1f, t.ci, t.cc, l, st);
    const BoxGvf gvf{4.0, 0.013, 40.0, t.cc.slope};
    const double expected = (gvf.energy(2.0) - gvf.energy(2.1)) /
                            (gvf.s0 - 0.5 * (gvf.sf(2.0) + gvf.sf(2.1)));
    EXPECT_NEAR(l, expected, 1e-3 * std::fabs(expected));
}

}  // namespace
