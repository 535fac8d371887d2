// Rating properties, over a few hundred generated ordinary culverts of every shape code:
// - for a fixed culvert and tailwater a higher upstream energy never passes less water (free and
//   submerged outfalls, the headwater raised in steps of a hundredth of the rise);
// - for a fixed culvert and headwater a higher tailwater never passes more water, and the
//   governing control never passes more than either control alone (the tailwater raised from
//   below the outlet invert to just under the headwater).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CulvertRecords.h"
#include "FlowSolver.h"
#include "InletControl.h"
#include "sluice_test_support.h"

using namespace sluice;

namespace {

// splitmix64: the same culverts on every platform and standard library.
struct Generator {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float unit() { return static_cast<float>(next() >> 40) * 0x1.0p-24f; }  // [0, 1)
    float in(float lo, float hi) { return lo + (hi - lo) * unit(); }
    int in(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
};

// Section table of a circular barrel 4 ft across in 41 rows, for the user-table shape.
clvrt_tab_struc circle_table() {
    clvrt_tab_struc t;
    t.num = 41;
    const double r = 2.0;
    for (int k = 0; k < t.num; ++k) {
        const double d = 4.0 * k / (t.num - 1);
        const double th = std::acos((r - d) / r);  // half the angle the surface subtends
        const double a = r * r * (th - std::sin(th) * std::cos(th));
        t.depth_a[k] = static_cast<float>(d);
        t.area_a[k] = static_cast<float>(a);
        t.wp_a[k] = static_cast<float>(2.0 * r * th);
        t.tw_a[k] = static_cast<float>(2.0 * r * std::sin(th));
        // Centroid of the segment below the centre of the circle by 2 (r sin th)^3 / (3 A).
        t.y_a[k] = k == 0 ? 0.0f
                          : static_cast<float>(r - 2.0 * std::pow(r * std::sin(th), 3) / (3.0 * a));
    }
    return t;
}

struct Setting {
    clvrt_i_struc ci;
    float ws_ds;  // tailwater surface (= energy: no approach velocity downstream)
    bool submerged;
};

// An ordinary culvert: no fill, no composite roughness; shape codes in turn, outfalls free and
// submerged in turn; slopes steep, mild, flat and adverse; one to max_barrels barrels.
Setting generate(Generator& g, int index, int max_barrels = 3) {
    Setting s;
    clvrt_i_struc& ci = s.ci;
    ci.type = 1 + index % 9;
    s.submerged = (index / 9) % 2 == 1;
    float rise = g.in(1.5f, 8.0f);
    float span = 0.0f;
    switch (ci.type) {
        case 2: span = g.in(0.5f, 2.5f) * rise; break;
        case 3: rise = g.in(1.0f, 10.0f); break;  // within the pipe-arch size table
        case 4:
        case 5: span = g.in(0.5f, 2.0f) * rise; break;
        case 6: rise = g.in(1.0f, 5.0f); break;  // radius
        case 7:
            span = g.in(19.5f, 38.6f);
            rise = g.in(5.0f, 14.0f);
            break;
        case 8:
            span = g.in(20.1f, 35.3f);
            rise = g.in(5.0f, 14.0f);
            break;
        case 9:
            rise = 4.0f;
            span = 4.0f;
            break;
        default: break;
    }
    ci.rise_org = rise;
    ci.span = span;
    ci.length = g.in(30.0f, 600.0f);
    const float pick = g.unit();
    const float slope =
        pick < 0.1f ? 0.0f : (pick < 0.2f ? -g.in(0.0f, 0.005f) : g.in(0.0005f, 0.05f));
    ci.el_dn_org = g.in(90.0f, 110.0f);
    ci.el_up_org = ci.el_dn_org + slope * ci.length / std::sqrt(1.0f + slope * slope);
    ci.mann = g.in(0.011f, 0.025f);
    ci.ent_loss_c = g.in(0.2f, 0.9f);
    ci.exit_loss_c = g.unit() < 0.2f ? 1.0f : g.in(0.3f, 1.0f);
    ci.num_t = g.in(1, max_barrels);
    ci.ntrial = 50;
    // The tolerance on the energy is a tenth of the smallest headwater step, so that two
    // converged answers cannot change places within it.
    ci.tol = 0.001f;
    do {
        ci.chart = g.in(1, 61);
        ci.scale = g.in(1, 3);
    } while (!c_chart_has_entry(ci.chart, ci.scale));
    if (ci.type == 7 || ci.type == 8) ci.scale = g.in(1, 4);  // the arch curves
    s.ws_ds = s.submerged ? ci.el_dn_org + g.in(0.05f, 1.5f) * rise
                          : ci.el_dn_org - g.in(0.0f, 1.0f);
    return s;
}

TEST(Rating, DischargeNeverFallsWhenTheHeadwaterRises) {
    // A fall is measured between neighbouring headwaters. The energy tolerance (0.001 ft) is a
    // tenth of the smallest step (0.01 ft), so converged answers keep their order; what is left
    // is single-precision rounding of energies near 100 ft (about 1e-5 ft), which at the
    // smallest heads of the sweep moves a flow by well under 0.05 %.
    constexpr float allowed_fall = 5e-4f;
    constexpr int culverts = 300;
    const clvrt_tab_struc table = circle_table();
    Generator g{20240607};
    int solved = 0;
    std::vector<std::string> falls;
    for (int index = 0; index < culverts; ++index) {
        const Setting s = generate(g, index);
        const clvrt_i_struc& ci = s.ci;
        const clvrt_tab_struc* tab = ci.type == 9 ? &table : nullptr;
        // From just above the higher of the inverts and the tailwater to three rises of
        // headwater over the inlet.
        const float base = std::fmax(std::fmax(ci.el_up_org, ci.el_dn_org), s.ws_ds);
        const float top = std::fmax(ci.el_up_org + 3.0f * ci.rise_org, base + ci.rise_org);
        const float step = 0.01f * ci.rise_org;
        float q_prev = 0.0f;
        float eg_prev = base;
        float worst = 0.0f;
        float worst_eg = 0.0f;
        for (int k = 1;; ++k) {
            const float eg_us = base + step * static_cast<float>(k);
            if (eg_us > top) break;
            clvrt_i_struc c = ci;
            clvrt_c_struc cc;
            float q = -1.0f;
            culvert_pux(1, views::Vec<clvrt_i_struc>(&c, 1), views::Vec<clvrt_c_struc>(&cc, 1), tab,
                        eg_us, eg_us, s.ws_ds, s.ws_ds, q);
            ++solved;
            ASSERT_TRUE(std::isfinite(q) && q >= 0.0f) << "culvert " << index << " at " << eg_us;
            if (q < q_prev && (q_prev - q) / q_prev > worst) {
                worst = (q_prev - q) / q_prev;
                worst_eg = eg_prev;
            }
            q_prev = q;
            eg_prev = eg_us;
        }
        if (worst > allowed_fall)
            falls.push_back("culvert " + std::to_string(index) + " (shape " +
                            std::to_string(ci.type) + (s.submerged ? ", submerged" : ", free") +
                            " outfall): falls " + std::to_string(100.0f * worst) + " % above " +
                            std::to_string(worst_eg));
    }
    EXPECT_GT(solved, 50000);
    for (const std::string& f : falls) ADD_FAILURE() << f;
}

// Answer of culvert ci (as entered) under upstream energy eg_us and a tailwater ws_ds (energy
// and water surface alike: no approach velocity), by control code: the discharge and the
// upstream energy its last trial needed.
struct Answer {
    float q;
    float eg;
};

Answer discharge(const clvrt_i_struc& ci, const clvrt_tab_struc* tab, float eg_us, float ws_ds,
                 int control) {
    clvrt_i_struc c = ci;
    c.ic_oc_control = control;
    clvrt_c_struc cc;
    float q = -1.0f;
    culvert_pux(1, views::Vec<clvrt_i_struc>(&c, 1), views::Vec<clvrt_c_struc>(&cc, 1), tab, eg_us,
                eg_us, ws_ds, ws_ds, q);
    return {q, cc.ic_oc == 1 ? cc.eg_ic : cc.eg_oc};
}

// Energy that total flow q needs under tailwater ws_ds, by control code.
float energy_needed(const clvrt_i_struc& ci, const clvrt_tab_struc* tab, float eg_us, float ws_ds,
                    float q, int control) {
    return sluicetest::trial_energy(ci, tab, eg_us, eg_us, ws_ds, ws_ds, q, control);
}

// Figures of a tailwater sweep: the largest relative rise of the discharge from one tailwater
// to the next higher one, and the largest relative excess of the governing discharge over the
// smaller of the inlet-only and outlet-only discharges; each also for the cases the solver's
// tolerance does not explain (faults). Answers that miss their energy by more than the
// tolerance (where the energy jumps across it with the flow, no flow meets it) are counted;
// where must_meet is set they are faults too.
struct TailwaterFigures {
    bool must_meet = false;
    long cases = 0;
    float rise = 0.0f;
    float rise_unexplained = 0.0f;
    float excess = 0.0f;
    float excess_unexplained = 0.0f;
    long misses = 0;
    std::vector<std::string> faults;
};

// Steps the tailwater from ws_lo to ws_hi in `steps` equal steps under upstream energy eg_us.
//
// The solver accepts any flow whose energy lies within the tolerance of eg_us (and, where the
// energy jumps across that band with the flow so that no flow meets it, its last trial).
// So a flow is as good an answer under other conditions when it needs there no more than
// eg_us + tol, or no more than the answer needed where it was found. A rise is explained when
// the higher flow is as good an answer under the lower tailwater; an excess when the governing
// flow is as good an answer through the smaller control alone.
void sweep_tailwater(const std::string& name, const clvrt_i_struc& ci, const clvrt_tab_struc* tab,
                     float eg_us, float ws_lo, float ws_hi, int steps, TailwaterFigures& f) {
    Answer prev{-1.0f, 0.0f};
    float ws_prev = ws_lo;
    for (int k = 0; k <= steps; ++k) {
        const float ws =
            ws_lo + (ws_hi - ws_lo) * static_cast<float>(k) / static_cast<float>(steps);
        const Answer gov = discharge(ci, tab, eg_us, ws, 0);
        const float q_ic = discharge(ci, tab, eg_us, ws, 1).q;
        const float q_oc = discharge(ci, tab, eg_us, ws, 2).q;
        const float accepted = std::fmax(eg_us + ci.tol, gov.eg);
        const float q = gov.q;
        ++f.cases;
        const std::string at = name + ", headwater " + std::to_string(eg_us) + ", tailwater " +
                               std::to_string(ws) + ": ";
        if (std::fabs(gov.eg - eg_us) > ci.tol) {
            ++f.misses;
            if (f.must_meet)
                f.faults.push_back(at + std::to_string(q) + " cfs needs " +
                                   std::to_string(gov.eg - eg_us) + " ft more than given");
        }
        const float q_small = std::fmin(q_ic, q_oc);
        if (q > q_small) {
            const float excess = (q - q_small) / q_small;
            f.excess = std::fmax(f.excess, excess);
            const float need = energy_needed(ci, tab, eg_us, ws, q, q_ic < q_oc ? 1 : 2);
            if (need > accepted) {
                f.excess_unexplained = std::fmax(f.excess_unexplained, excess);
                f.faults.push_back(at + std::to_string(q) + " cfs above inlet-only " +
                                   std::to_string(q_ic) + " / outlet-only " + std::to_string(q_oc) +
                                   ", needing " + std::to_string(need - eg_us) +
                                   " ft more through the smaller control");
            }
        }
        if (prev.q >= 0.0f && q > prev.q) {
            const float rise = prev.q > 0.0f ? (q - prev.q) / prev.q : 1.0f;
            f.rise = std::fmax(f.rise, rise);
            const float need = energy_needed(ci, tab, eg_us, ws_prev, q, 0);
            if (need > accepted) {
                f.rise_unexplained = std::fmax(f.rise_unexplained, rise);
                f.faults.push_back(at + std::to_string(q) + " cfs, up from " +
                                   std::to_string(prev.q) + " at tailwater " +
                                   std::to_string(ws_prev) + ", where it needs " +
                                   std::to_string(need - eg_us) + " ft more");
            }
        }
        prev = gov;
        ws_prev = ws;
    }
}

void report(const char* what, const TailwaterFigures& f) {
    std::printf("%s: %ld cases, largest rise %.4g %% (%.4g %% beyond the tolerance), largest "
                "excess over the smaller control %.4g %% (%.4g %% beyond the tolerance), %ld "
                "answers missing the energy\n",
                what, f.cases, 100.0 * f.rise, 100.0 * f.rise_unexplained, 100.0 * f.excess,
                100.0 * f.excess_unexplained, f.misses);
    int shown = 0;
    for (const std::string& s : f.faults)
        if (++shown <= 25) ADD_FAILURE() << s;
    if (f.faults.size() > 25) ADD_FAILURE() << f.faults.size() << " faults in all";
}

TEST(Rating, DischargeNeverRisesWithTheTailwater) {
    constexpr int culverts = 300;
    const clvrt_tab_struc table = circle_table();
    Generator g{20250311};
    TailwaterFigures f;
    for (int index = 0; index < culverts; ++index) {
        const Setting s = generate(g, index, 4);
        const clvrt_i_struc& ci = s.ci;
        const clvrt_tab_struc* tab = ci.type == 9 ? &table : nullptr;
        const std::string name = "culvert " + std::to_string(index) + " (shape " +
                                 std::to_string(ci.type) + ", " + std::to_string(ci.num_t) +
                                 " barrels)";
        // Headwaters from half the rise to two and a half rises over the higher invert; the
        // tailwater from half a rise below the outlet invert to just under the headwater.
        const float floor = std::fmax(ci.el_up_org, ci.el_dn_org);
        for (float hw : {0.5f, 1.1f, 1.7f, 2.5f}) {
            const float eg_us = floor + hw * ci.rise_org;
            sweep_tailwater(name, ci, tab, eg_us, ci.el_dn_org - 0.5f * ci.rise_org,
                            eg_us - 0.02f * ci.rise_org, 24, f);
        }
    }
    EXPECT_GT(f.cases, 25000);
    report("Tailwater sweep", f);
}

// Culverts in which a higher tailwater once passed more water, each by its own mechanism,
// swept over the tailwaters where it did.
TEST(Rating, TailwaterThatOnceLiftedTheDischargeNoLongerDoes) {
    struct Case {
        const char* name;
        clvrt_i_struc ci;
        float eg_us;
        float ws_lo, ws_hi;
    };
    // Inverts 100.0 and 89.85 ft, 227 ft: a steep barrel whose inlet governs; the tailwater
    // covering the outlet once brought in outlet control, which passes 20 % more.
    clvrt_i_struc steep_pipes{.c_coef = {}, .mann = 0.0235f, .ent_loss_c = 0.5f,
                              .exit_loss_c = 1.0f, .rise_org = 3.4f, .span = 3.4f,
                              .length = 227.0f, .el_up_org = 100.0f, .el_dn_org = 89.85f,
                              .tol = 0.001f, .type = 1, .num_t = 3, .chart = 2, .scale = 2,
                              .ntrial = 50};
    // Flow judged over capacity, so normal depth is set to the rise, while the friction slope at
    // the outlet depth (92 % full) is below the barrel slope: the rising profile's first step
    // has no length, and critical depth was once put at the inlet.
    clvrt_i_struc arches{.c_coef = {}, .mann = 0.0196f, .ent_loss_c = 0.7f, .exit_loss_c = 0.5f,
                         .rise_org = 10.817f, .span = 31.645f, .length = 361.5f,
                         .el_up_org = 100.0f, .el_dn_org = 99.587f, .tol = 0.001f, .type = 7,
                         .num_t = 4, .chart = 1, .scale = 1, .ntrial = 50};
    // A tailwater lifting the inlet depth just above critical depth, where the inlet head
    // y + (1 + Ke) hv(y) dips below its value at critical depth.
    clvrt_i_struc pipe{.c_coef = {}, .mann = 0.012f, .ent_loss_c = 0.5f, .exit_loss_c = 1.0f,
                       .rise_org = 5.0f, .span = 5.0f, .length = 120.0f, .el_up_org = 100.0f,
                       .el_dn_org = 99.4f, .tol = 0.001f, .type = 1, .num_t = 1, .chart = 1,
                       .scale = 1, .ntrial = 50};
    clvrt_i_struc pipe_square_edged = pipe;
    pipe_square_edged.ent_loss_c = 0.9f;
    const Case cases[] = {
        {"outlet-control pass above inlet control", steep_pipes, 105.1f, 94.0f, 97.8f},
        {"rising profile over capacity", arches, 110.817f, 109.80f, 109.90f},
        {"inlet head dip above critical depth", pipe, 105.0f, 100.0f, 104.9f},
        {"inlet head dip, entrance loss 0.9", pipe_square_edged, 105.0f, 100.0f, 104.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TailwaterFigures f;
        f.must_meet = true;
        sweep_tailwater(c.name, c.ci, nullptr, c.eg_us, c.ws_lo, c.ws_hi, 50, f);
        report(c.name, f);
    }
    // At tailwaters of 94.0, 95.0 and 97.8 ft the steep pipes once passed 199.5, 238.3 and
    // 240.0 cfs; they pass the inlet-control discharge (199.5 cfs) throughout.
    for (float ws : {94.0f, 95.0f, 97.8f}) {
        SCOPED_TRACE(ws);
        const float q_ic = discharge(steep_pipes, nullptr, 105.1f, ws, 1).q;
        EXPECT_LE(discharge(steep_pipes, nullptr, 105.1f, ws, 0).q, 1.0001f * q_ic);
    }
}

}  // namespace
