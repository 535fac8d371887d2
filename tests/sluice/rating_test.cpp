// Rating property: for a fixed culvert and tailwater a higher upstream energy never passes less
// water. Checked over a few hundred generated ordinary culverts of every shape code, with free
// and submerged outfalls, the headwater raised in steps of a hundredth of the rise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CulvertRecords.h"
#include "FlowSolver.h"
#include "InletControl.h"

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
// submerged in turn; slopes steep, mild, flat and adverse; one to three barrels.
Setting generate(Generator& g, int index) {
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
    ci.num_t = g.in(1, 3);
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

}  // namespace
