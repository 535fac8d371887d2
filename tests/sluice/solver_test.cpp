// Flow solver: the discharge reproduces the upstream energy through the governing control,
// closed-form checks for full-barrel outlet control and chart inlet control, zero-flow cases,
// rejected input, the trial bound and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "CulvertGeometry.h"
#include "CulvertRecords.h"
#include "CulvertText.h"
#include "FlowSolver.h"
#include "InletControl.h"
#include "sluice_test_support.h"

using namespace sluice;

namespace {

constexpr double g = 32.2;

using sluicetest::culvert;

// The four boundary elevations of one computation.
struct Heads {
    float eg_us, ws_us, eg_ds, ws_ds;
};

struct Result {
    float q = -1.0f;
    clvrt_i_struc ci;
    clvrt_c_struc cc;
};

Result solve(clvrt_i_struc ci, Heads h, const clvrt_tab_struc* tab = nullptr) {
    Result r;
    r.ci = ci;
    culvert_pux(1, views::Vec<clvrt_i_struc>(&r.ci, 1), views::Vec<clvrt_c_struc>(&r.cc, 1), tab,
                h.eg_us, h.ws_us, h.eg_ds, h.ws_ds, r.q);
    return r;
}

// The culvert as a computation sees it: flow above the fill, a barrel count to share it.
clvrt_i_struc prepared(clvrt_i_struc ci) {
    culvert_prepare(ci);
    return ci;
}

// Governing upstream energy of total flow q for the culvert as a computation prepares it.
float energy_of(const Result& r, Heads h, int control, const clvrt_tab_struc* tab = nullptr) {
    return sluicetest::trial_energy(r.ci, tab, h.eg_us, h.ws_us, h.eg_ds, h.ws_ds, r.q, control);
}

// A small user section table: a 3 ft wide, 3 ft high rectangle in 0.5 ft rows.
clvrt_tab_struc rectangle_table() {
    clvrt_tab_struc t;
    t.num = 7;
    for (int i = 0; i < 7; ++i) {
        const float d = 0.5f * static_cast<float>(i);
        t.depth_a[i] = d;
        t.area_a[i] = 3.0f * d;
        t.wp_a[i] = 3.0f + 2.0f * d;
        t.tw_a[i] = 3.0f;
        t.y_a[i] = d / 2.0f;
    }
    t.wp_a[6] = 12.0f;  // closed at the crown
    return t;
}

TEST(Solver, DischargeReproducesTheUpstreamEnergy) {
    const clvrt_tab_struc table = rectangle_table();
    struct Case {
        const char* name;
        clvrt_i_struc ci;
        Heads h;
        const clvrt_tab_struc* tab;
    };
    auto with = [](clvrt_i_struc ci, const std::function<void(clvrt_i_struc&)>& f) {
        f(ci);
        return ci;
    };
    const Case cases[] = {
        {"steep box, free outfall", culvert(2, 4, 4, 100, 105, 100, 0.013f, 8, 1),
         {108, 108, 101, 100.8f}, nullptr},
        {"box under tailwater", culvert(2, 4, 4, 100, 100.5f, 100, 0.012f, 8, 1),
         {107, 107, 106, 106}, nullptr},
        {"mild pipe", culvert(1, 4, 0, 200, 100.4f, 100, 0.013f, 1, 1), {104, 104, 101, 100.8f},
         nullptr},
        {"flat pipe", culvert(1, 4, 0, 200, 100, 100, 0.013f, 1, 1), {104, 104, 101, 100.8f},
         nullptr},
        {"adverse pipe", culvert(1, 4, 0, 200, 100, 100.3f, 0.013f, 1, 1),
         {104, 104, 101, 100.8f}, nullptr},
        {"pipe arch, second size table", culvert(3, 10, 0, 100, 101, 100, 0.024f, 36, 1),
         {108, 108, 101, 100.8f}, nullptr},
        {"ellipse", culvert(4, 4, 6, 100, 101, 100, 0.013f, 29, 1), {105, 105, 101, 100.8f},
         nullptr},
        {"semi-ellipse", culvert(5, 3, 5, 100, 101, 100, 0.013f, 8, 2), {105, 105, 101, 100.8f},
         nullptr},
        {"semicircle", culvert(6, 3, 0, 100, 101, 100, 0.013f, 8, 1), {105, 105, 101, 100.8f},
         nullptr},
        {"arch, 27-size table", culvert(7, 6, 24.5f, 100, 101, 100, 0.024f, 5, 2),
         {105, 105, 101, 100.8f}, nullptr},
        {"arch, 33-size table", culvert(8, 6, 24.5f, 100, 101, 100, 0.024f, 3, 3),
         {105, 105, 101, 100.8f}, nullptr},
        {"user table", culvert(9, 3, 3, 100, 100.5f, 100, 0.013f, 8, 1), {103, 103, 101, 100.8f},
         &table},
        {"filled box", with(culvert(2, 5, 4, 100, 100.5f, 100, 0.013f, 8, 1),
                            [](clvrt_i_struc& c) {
                                c.is_filled = true;
                                c.depth_fill = 1.0f;
                            }),
         {104.5f, 104.5f, 101.5f, 101.4f}, nullptr},
        {"composite roughness", with(culvert(2, 4, 6, 150, 101, 100, 0.012f, 8, 1),
                                     [](clvrt_i_struc& c) {
                                         c.is_mann_bottom = true;
                                         c.mann_bottom = 0.03f;
                                         c.depth_bottom = 0.5f;
                                     }),
         {104, 104, 102, 102}, nullptr},
        {"three barrels", with(culvert(1, 3, 0, 80, 100.3f, 100, 0.012f, 1, 2),
                               [](clvrt_i_struc& c) { c.num_t = 3; }),
         {104, 104, 102.5f, 102.4f}, nullptr},
        {"small head", culvert(2, 4, 4, 100, 105, 100, 0.013f, 8, 1), {105.05f, 105.05f, 101, 100.8f},
         nullptr},
        {"inlet control only", with(culvert(2, 4, 4, 100, 101, 100, 0.013f, 5, 1),
                                    [](clvrt_i_struc& c) { c.ic_oc_control = 1; }),
         {105, 105, 101, 100.8f}, nullptr},
        {"outlet control only", with(culvert(2, 4, 4, 100, 101, 100, 0.013f, 5, 1),
                                     [](clvrt_i_struc& c) { c.ic_oc_control = 2; }),
         {105, 105, 101, 100.8f}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = solve(c.ci, c.h, c.tab);
        ASSERT_TRUE(std::isfinite(r.q));
        EXPECT_GT(r.q, 0.0f);
        EXPECT_EQ(r.q, r.cc.qtotal * static_cast<float>(c.ci.num_t));
        // The input record keeps what the caller set.
        EXPECT_EQ(r.ci.ic_oc_control, c.ci.ic_oc_control);
        EXPECT_EQ(r.ci.tab, c.ci.tab);
        EXPECT_EQ(r.ci.rise, c.ci.rise);
        EXPECT_EQ(r.ci.num, c.ci.num);
        const int control = c.ci.ic_oc_control == 0 ? r.cc.ic_oc : c.ci.ic_oc_control;
        EXPECT_NEAR(energy_of(r, c.h, control, c.tab), c.h.eg_us, c.ci.tol);
    }
}

TEST(Solver, FullBarrelOutletControlMatchesTheEnergyEquation) {
    // Q = A sqrt(2g dH / (K_e + K_x + 2g n^2 L / (1.486^2 R^(4/3)))) for a barrel flowing full.
    const struct {
        int type;
        float rise, span, length, n, k_e;
        double area, hyd_rad;
        int control;
    } cases[] = {
        {2, 4, 4, 100, 0.012f, 0.5f, 16.0, 1.0, 2},
        {2, 4, 4, 100, 0.012f, 0.5f, 16.0, 1.0, 0},
        {2, 3, 6, 250, 0.015f, 0.2f, 18.0, 1.0, 0},
        {1, 4, 0, 180, 0.024f, 0.9f, 3.14159265358979 * 4.0, 1.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " control " << c.control);
        clvrt_i_struc ci = culvert(c.type, c.rise, c.span, c.length, 100.5f, 100, c.n, 1, 1);
        ci.ent_loss_c = c.k_e;
        ci.ic_oc_control = c.control;
        const Heads h{107.0f, 107.0f, 106.0f, 106.0f};  // tailwater 2 ft and more over the crown
        const Result r = solve(ci, h);
        EXPECT_EQ(r.cc.ic_oc, 2);
        EXPECT_TRUE(r.cc.is_full);
        auto q_of = [&](double dh) {
            const double friction = 2.0 * g * double(c.n) * double(c.n) * c.length /
                                    (1.486 * 1.486 * std::pow(c.hyd_rad, 4.0 / 3.0));
            return c.area * std::sqrt(2.0 * g * dh / (double(c.k_e) + 1.0 + friction));
        };
        // Within the flows whose energies lie within the tolerance of the target (with a
        // margin for the rounding of energies near 100 ft in single precision).
        EXPECT_GE(r.q, q_of(1.0 - 0.0101));
        EXPECT_LE(r.q, q_of(1.0 + 0.0101));
    }
}

TEST(Solver, InletControlMatchesTheInvertedChartEquation) {
    // 4 x 4 ft box (A sqrt(D) = 32) with chart 5, scale 1: Form 2, K 0.51, M 0.667,
    // c 0.0309, Y 0.8. Unsubmerged: x = (HW/(K D))^(1/M); submerged: x = sqrt((HW/D - Y)/c).
    const double k = 0.51, m = 0.667, c = 0.0309, y = 0.8, d = 4.0;
    auto q_unsub = [&](double hw) { return 32.0 * std::pow(hw / (k * d), 1.0 / m); };
    auto q_sub = [&](double hw) { return 32.0 * std::sqrt((hw / d - y) / c); };
    const struct {
        float hw;
        bool submerged;
    } cases[] = {{3.0f, false}, {1.5f, false}, {8.0f, true}, {11.0f, true}};
    for (const auto& cs : cases) {
        SCOPED_TRACE(::testing::Message() << "HW " << cs.hw);
        clvrt_i_struc ci = culvert(2, 4, 4, 100, 105, 100, 0.013f, 5, 1);
        ci.ic_oc_control = 1;
        const Heads h{105.0f + cs.hw, 105.0f + cs.hw, 100.5f, 100.5f};
        const Result r = solve(ci, h);
        EXPECT_EQ(r.cc.ic_oc, 1);
        const double q_lo = cs.submerged ? q_sub(cs.hw - 0.0101) : q_unsub(cs.hw - 0.0101);
        const double q_hi = cs.submerged ? q_sub(cs.hw + 0.0101) : q_unsub(cs.hw + 0.0101);
        EXPECT_GE(r.q, q_lo);
        EXPECT_LE(r.q, q_hi);
    }
}

TEST(Solver, NoHeadGivesNoDischarge) {
    clvrt_i_struc box = culvert(2, 4, 4, 100, 100.5f, 100, 0.013f, 8, 1);
    clvrt_i_struc filled = box;
    filled.is_filled = true;
    filled.depth_fill = 1.0f;  // flow line at 101.5 upstream
    const struct {
        const char* name;
        clvrt_i_struc ci;
        Heads h;
    } cases[] = {
        {"level energy", box, {103, 103, 103, 102.9f}},
        {"reverse head", box, {102, 102, 103, 102.9f}},
        {"energy at the inlet invert", box, {100.5f, 100.5f, 100.2f, 100.2f}},
        {"energy below the inlet invert", box, {100.3f, 100.3f, 100.1f, 100.1f}},
        {"energy at the top of the fill", filled, {101.5f, 101.5f, 101.2f, 101.2f}},
        {"energy above the bare invert but in the fill", filled, {101.2f, 101.2f, 101.0f, 101.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = solve(c.ci, c.h);
        EXPECT_EQ(r.q, 0.0f);
        EXPECT_EQ(r.cc.qtotal, 0.0f);
    }
    // Just above the inlet invert there is a small, finite flow.
    const Result r = solve(box, {100.52f, 100.52f, 100.1f, 100.1f});
    EXPECT_GT(r.q, 0.0f);
    EXPECT_LT(r.q, 1.0f);
}

TEST(Solver, InvalidInputIsRejectedWithAnExplanation) {
    const clvrt_tab_struc table = rectangle_table();
    const clvrt_i_struc base = culvert(2, 4, 4, 100, 100.5f, 100, 0.013f, 8, 1);
    const Heads h{104, 104, 101, 100.8f};
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        const char* what;  // text the message must hold
        std::function<void(clvrt_i_struc&, Heads&, clvrt_tab_struc&, const clvrt_tab_struc*&)> set;
    };
    const Case cases[] = {
        {"typeNumber", [](auto& c, auto&, auto&, auto&) { c.type = 0; }},
        {"typeNumber", [](auto& c, auto&, auto&, auto&) { c.type = 10; }},
        {"chartNumber", [](auto& c, auto&, auto&, auto&) { c.chart = 0; }},
        {"chartNumber", [](auto& c, auto&, auto&, auto&) { c.chart = 62; }},
        {"chartNumber", [](auto& c, auto&, auto&, auto&) { c.chart = 72; }},
        {"scaleNumber", [](auto& c, auto&, auto&, auto&) { c.scale = 0; }},
        {"scaleNumber", [](auto& c, auto&, auto&, auto&) { c.scale = 5; }},
        {"no coefficients", [](auto& c, auto&, auto&, auto&) { c.scale = 4; }},  // chart 8 is row 4
        {"no coefficients", [](auto& c, auto&, auto&, auto&) { c.chart = 3; c.scale = 3; }},
        {"numberBarrels", [](auto& c, auto&, auto&, auto&) { c.num_t = 0; }},
        {"numberBarrels", [](auto& c, auto&, auto&, auto&) { c.num_t = -2; }},
        {"tolerance", [](auto& c, auto&, auto&, auto&) { c.tol = 0.0f; }},
        {"tolerance", [](auto& c, auto&, auto&, auto&) { c.tol = -0.01f; }},
        {"tolerance", [=](auto& c, auto&, auto&, auto&) { c.tol = nan; }},
        {"tolerance", [=](auto& c, auto&, auto&, auto&) { c.tol = inf; }},
        {"length", [](auto& c, auto&, auto&, auto&) { c.length = 0.5f; }},  // equal to the drop
        {"length", [](auto& c, auto&, auto&, auto&) { c.length = 0.3f; }},
        {"length", [](auto& c, auto&, auto&, auto&) { c.el_up_org = 90.0f; c.length = 10.0f; }},
        {"length", [](auto& c, auto&, auto&, auto&) { c.length = -100.0f; }},
        {"rise", [](auto& c, auto&, auto&, auto&) { c.rise_org = 0.0f; }},
        {"rise", [](auto& c, auto&, auto&, auto&) { c.rise_org = -4.0f; }},
        {"span", [](auto& c, auto&, auto&, auto&) { c.span = 0.0f; }},
        {"span", [](auto& c, auto&, auto&, auto&) { c.type = 8; c.rise_org = 6; c.span = -1; }},
        {"manningsN", [](auto& c, auto&, auto&, auto&) { c.mann = 0.0f; }},
        {"manningsN", [](auto& c, auto&, auto&, auto&) { c.mann = -0.013f; }},
        {"bottomManningsN",
         [](auto& c, auto&, auto&, auto&) { c.is_mann_bottom = true; c.mann_bottom = 0.0f; }},
        {"fillDepth", [](auto& c, auto&, auto&, auto&) { c.is_filled = true; c.depth_fill = 4.0f; }},
        {"fillDepth", [](auto& c, auto&, auto&, auto&) { c.is_filled = true; c.depth_fill = 5.0f; }},
        {"fillDepth", [](auto& c, auto&, auto&, auto&) { c.is_filled = true; c.depth_fill = -1.0f; }},
        {"rise", [=](auto& c, auto&, auto&, auto&) { c.rise_org = nan; }},
        {"span", [=](auto& c, auto&, auto&, auto&) { c.span = inf; }},
        {"length", [=](auto& c, auto&, auto&, auto&) { c.length = inf; }},
        {"inletInvertElev", [=](auto& c, auto&, auto&, auto&) { c.el_up_org = nan; }},
        {"outletInvertElev", [=](auto& c, auto&, auto&, auto&) { c.el_dn_org = -inf; }},
        {"entranceLossCoefficient", [=](auto& c, auto&, auto&, auto&) { c.ent_loss_c = nan; }},
        {"exitLossCoefficient", [=](auto& c, auto&, auto&, auto&) { c.exit_loss_c = inf; }},
        {"manningsN", [=](auto& c, auto&, auto&, auto&) { c.mann = nan; }},
        {"bottomManningsN", [=](auto& c, auto&, auto&, auto&) { c.mann_bottom = nan; }},
        {"bottomDepth", [=](auto& c, auto&, auto&, auto&) { c.depth_bottom = inf; }},
        {"fillDepth", [=](auto& c, auto&, auto&, auto&) { c.depth_fill = nan; }},
        {"upstream energy", [=](auto&, auto& hh, auto&, auto&) { hh.eg_us = nan; }},
        {"upstream water surface", [=](auto&, auto& hh, auto&, auto&) { hh.ws_us = inf; }},
        {"downstream energy", [=](auto&, auto& hh, auto&, auto&) { hh.eg_ds = -inf; }},
        {"downstream water surface", [=](auto&, auto& hh, auto&, auto&) { hh.ws_ds = nan; }},
        {"table", [](auto& c, auto&, auto&, auto& tp) { c.type = 9; tp = nullptr; }},
        {"arraySize", [](auto& c, auto&, auto& t, auto&) { c.type = 9; t.num = 0; }},
        {"arraySize", [](auto& c, auto&, auto& t, auto&) { c.type = 9; t.num = 101; }},
        {"row 3", [=](auto& c, auto&, auto& t, auto&) { c.type = 9; t.wp_a[2] = nan; }},
        // Numbers as they are, "NaN" and "Infinity" for the others.
        {"tolerance NaN is not a finite number",
         [=](auto& c, auto&, auto&, auto&) { c.tol = nan; }},
        {"span Infinity is not a finite number",
         [=](auto& c, auto&, auto&, auto&) { c.span = inf; }},
        {"outletInvertElev -Infinity", [=](auto& c, auto&, auto&, auto&) { c.el_dn_org = -inf; }},
        {"manningsN -0.013 must be positive",
         [](auto& c, auto&, auto&, auto&) { c.mann = -0.013f; }},
        {"entranceLossCoefficient -0.5 must not be negative",
         [](auto& c, auto&, auto&, auto&) { c.ent_loss_c = -0.5f; }},
        {"exitLossCoefficient -0.01 must not be negative",
         [](auto& c, auto&, auto&, auto&) { c.exit_loss_c = -0.01f; }},
        {"table depth 1 of row 4 does not rise above 1 of row 3",
         [](auto& c, auto&, auto& t, auto&) { c.type = 9; t.depth_a[3] = 1.0f; }},
        {"table depth 0.25 of row 3 does not rise above 0.5 of row 2",
         [](auto& c, auto&, auto& t, auto&) { c.type = 9; t.depth_a[2] = 0.25f; }},
    };
    for (const Case& c : cases) {
        clvrt_i_struc ci = base;
        Heads hh = h;
        clvrt_tab_struc t = table;
        const clvrt_tab_struc* tp = &t;
        c.set(ci, hh, t, tp);
        const std::string msg = culvert_check(ci, tp, hh.eg_us, hh.ws_us, hh.eg_ds, hh.ws_ds);
        SCOPED_TRACE(msg);
        EXPECT_NE(msg.find(c.what), std::string::npos) << "expected to name " << c.what;
        float q = 12345.0f;
        clvrt_c_struc cc;
        EXPECT_THROW(culvert_pux(1, views::Vec<clvrt_i_struc>(&ci, 1),
                                 views::Vec<clvrt_c_struc>(&cc, 1), tp, hh.eg_us, hh.ws_us,
                                 hh.eg_ds, hh.ws_ds, q),
                     std::invalid_argument);
        EXPECT_EQ(q, 12345.0f);  // no discharge for a rejected culvert
    }
}

TEST(Solver, ValidVariantsAreAccepted) {
    const Heads h{104, 104, 101, 100.8f};
    struct Case {
        const char* name;
        clvrt_i_struc ci;
    };
    clvrt_i_struc pipe = culvert(1, 4, 0, 100, 100.5f, 100, 0.013f, 1, 1);  // no span needed
    clvrt_i_struc arch = culvert(8, 6, 24.5f, 100, 100.5f, 100, 0.024f, 3, 3);  // zero entry: curves
    clvrt_i_struc chart52 = culvert(1, 4, 0, 100, 100.5f, 100, 0.013f, 52, 4);
    clvrt_i_struc thin_fill = culvert(1, 4, 0, 100, 100.5f, 100, 0.013f, 1, 1);
    thin_fill.is_filled = true;
    thin_fill.depth_fill = 0.0f;
    clvrt_i_struc adverse = culvert(1, 4, 0, 100, 100, 100.5f, 0.013f, 1, 1);
    const Case cases[] = {
        {"pipe without span", pipe}, {"arch with an all-zero chart entry", arch},
        {"chart 52 scale 4", chart52}, {"fill switch with zero depth", thin_fill},
        {"adverse barrel", adverse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(culvert_check(c.ci, nullptr, h.eg_us, h.ws_us, h.eg_ds, h.ws_ds), "");
        const Result r = solve(c.ci, h);
        EXPECT_TRUE(std::isfinite(r.q));
        EXPECT_GT(r.q, 0.0f);
    }
}

TEST(Solver, ControlCodesChooseTheControl) {
    const Heads h{105, 105, 101, 100.8f};
    clvrt_i_struc ci = culvert(2, 4, 4, 100, 101, 100, 0.013f, 5, 1);
    for (int control : {1, 2, 7, -1}) {
        SCOPED_TRACE(control);
        ci.ic_oc_control = control;
        const Result r = solve(ci, h);
        EXPECT_EQ(r.cc.ic_oc, control == 1 ? 1 : 2);
        EXPECT_EQ(r.ci.ic_oc_control, control);
    }
    // Any code but 0 and 1 acts as outlet control only.
    ci.ic_oc_control = 2;
    const float q2 = solve(ci, h).q;
    ci.ic_oc_control = 7;
    EXPECT_EQ(solve(ci, h).q, q2);
}

TEST(Solver, SubmergedOutletNeverLiftsAnInletControlledAnswer) {
    // Steep box whose outlet lies deep under the tailwater: at the inlet-control answer the
    // outlet energy is below the tailwater surface, so the answer is tried again under outlet
    // control. Outlet control alone passes more (it needs less headwater for the inlet-control
    // flow), and the control needing the higher headwater governs: the inlet-control answer
    // stands.
    clvrt_i_struc ci = culvert(2, 4, 4, 100, 110, 100, 0.013f, 8, 1);
    const Heads h{118, 118, 108, 108};
    clvrt_i_struc inlet_only = ci;
    inlet_only.ic_oc_control = 1;
    const Result ri = solve(inlet_only, h);
    ASSERT_GT(ri.cc.eg_ic, ri.cc.eg_oc);  // inlet control governs at that flow
    c_prop_struc p;
    c_hydpar(ri.cc.depth_o, ri.cc.qtotal, prepared(ri.ci), p);
    ASSERT_LE(ri.ci.el_dn_org + p.eg_depth, h.ws_ds);
    clvrt_i_struc outlet_only = ci;
    outlet_only.ic_oc_control = 2;
    const Result ro = solve(outlet_only, h);
    ASSERT_GT(ro.q, 1.05f * ri.q);

    const Result r = solve(ci, h);
    EXPECT_EQ(r.cc.ic_oc, 1);
    EXPECT_EQ(r.ci.ic_oc_control, 0);  // restored after the outlet-control pass
    // The computed record is the inlet-control trial of the flow returned.
    EXPECT_EQ(r.cc.qtotal, r.q);
    EXPECT_NEAR(r.cc.eg_ic, h.eg_us, ci.tol);
    EXPECT_NEAR(energy_of(r, h, 1), h.eg_us, ci.tol);
    EXPECT_LT(energy_of(r, h, 2), h.eg_us);
}

TEST(Solver, BarrelsShareTheFlow) {
    const Heads h{104, 104, 102.5f, 102.4f};
    clvrt_i_struc one = culvert(1, 3, 0, 80, 100.3f, 100, 0.012f, 1, 2);
    clvrt_i_struc two = one;
    two.num_t = 2;
    const Result r1 = solve(one, h);
    const Result r2 = solve(two, h);
    EXPECT_EQ(r2.q, 2.0f * r2.cc.qtotal);
    // Each barrel passes what a single barrel passes under the same heads.
    EXPECT_NEAR(r2.cc.qtotal, r1.q, 0.01f * r1.q);
}

TEST(Solver, EnergyBeyondTheTrialFlowLimitGivesNoDischarge) {
    // Trial flows stop at 500 times the full area, 8000 cfs a barrel for a 4 x 4 ft box. An
    // upstream energy that no flow up to that limit reaches has no discharge, rather than the
    // limit: the computation is abandoned saying so, and the total is left alone.
    clvrt_i_struc ci = culvert(2, 4, 4, 100, 100, 100, 0.013f, 8, 1);
    ci.num_t = 2;
    for (float eg_us : {1.0e5f, 1.0e38f}) {
        SCOPED_TRACE(eg_us);
        Result r;
        r.ci = ci;
        try {
            culvert_pux(1, views::Vec<clvrt_i_struc>(&r.ci, 1), views::Vec<clvrt_c_struc>(&r.cc, 1),
                        nullptr, eg_us, eg_us, 101, 100.8f, r.q);
            ADD_FAILURE() << "no failure, discharge " << r.q;
        } catch (const CulvertFailure& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind("No discharge meets the upstream energy " + c_number_text(eg_us) +
                                    ": the culvert computation reached its limit of 500 times "
                                    "the full barrel area, 8000 cfs a barrel, which needs only ",
                                0),
                      0u)
                << msg;
        }
        EXPECT_EQ(r.q, -1.0f);
        // The trial at the limit is what was evaluated last.
        EXPECT_EQ(r.cc.qtotal, 500.0f * 16.0f);
    }
    // Short of the energy that the limit itself needs, the discharge stands.
    Result at_limit;
    at_limit.ci = ci;
    at_limit.q = 2.0f * 500.0f * 16.0f;
    const float e_limit = energy_of(at_limit, {1.0e5f, 1.0e5f, 101, 100.8f}, 0);
    const float eg_us = 101.0f + 0.98f * (e_limit - 101.0f);
    const Heads h{eg_us, eg_us, 101, 100.8f};
    const Result near_limit = solve(ci, h);
    EXPECT_LT(near_limit.cc.qtotal, 500.0f * 16.0f);
    EXPECT_GT(near_limit.cc.qtotal, 0.98f * 500.0f * 16.0f);
    EXPECT_NEAR(energy_of(near_limit, h, 0), eg_us, ci.tol);
}

TEST(Solver, OneTrialMeansOneFalsePositionStep) {
    clvrt_i_struc ci = culvert(1, 4, 0, 200, 100.4f, 100, 0.013f, 1, 1);
    ci.ntrial = 1;
    const Heads h{104, 104, 101, 100.8f};
    const Result r = solve(ci, h);

    // The same steps by hand on the prepared record.
    clvrt_i_struc p = prepared(r.ci);
    job_c_struc job;
    cuv_c_struc cuv;
    clvrt_c_struc cc;
    clvrt_o_struc co;
    c_flag_struc fl;
    float eg_max, eg_min, q_max, q_min, eg_k, q_clv;
    bool done = false;
    culvert_clv_1(job, cuv, p, cc, co, p.tol, h.eg_us, h.ws_us, h.eg_ds, h.ws_ds, 0.0f, false,
                  eg_max, eg_min, q_max, q_min, eg_k, q_clv, done, fl);
    ASSERT_FALSE(done);
    float q = 0.0f;
    intrpt(eg_min, eg_max, eg_k, q_min, q_max, q);
    float eg = 0.0f;
    culvert_clv_get_eg(job, cuv, p, cc, co, h.eg_us, h.ws_us, h.eg_ds, h.ws_ds, q, eg, fl);
    ASSERT_EQ(cc.ic_oc, 2);  // no outlet-control pass follows
    EXPECT_EQ(r.q, cc.qtotal);

    // numberTrials 0 or below still makes that one trial.
    for (int n : {0, -5}) {
        ci.ntrial = n;
        EXPECT_EQ(solve(ci, h).q, r.q);
    }
}

TEST(Solver, TrialCountIsBoundedWithoutChangingConvergedResults) {
    const Heads h{104, 104, 101, 100.8f};
    clvrt_i_struc ci = culvert(1, 4, 0, 200, 100.4f, 100, 0.013f, 1, 1);
    ci.ntrial = 50;
    const float q50 = solve(ci, h).q;
    ci.ntrial = INT_MAX;
    EXPECT_EQ(solve(ci, h).q, q50);  // converged long before either limit

    // An upstream energy no trial can reach (beyond the energy of the capped flow) never meets
    // the tolerance: the refinement stops at the bound instead of running on, and the
    // computation ends with its failure at the flow limit.
    clvrt_i_struc cap = culvert(1, 4, 0, 200, 100.4f, 100, 0.013f, 1, 1);
    const Heads far{1.0e5f, 1.0e5f, 101, 100.8f};
    for (int n : {INT_MAX, culvert_max_trials}) {
        cap.ntrial = n;
        EXPECT_THROW(solve(cap, far), CulvertFailure);
    }
}

TEST(Solver, ComputationsKeepNoState) {
    const Heads ha{104, 104, 101, 100.8f};
    const Heads hb{108, 108, 101, 100.8f};
    const clvrt_i_struc a = culvert(1, 4, 0, 200, 100.4f, 100, 0.013f, 1, 1);
    const clvrt_i_struc b = culvert(3, 10, 0, 100, 101, 100, 0.024f, 36, 1);
    const clvrt_tab_struc table = rectangle_table();
    const clvrt_i_struc c = culvert(9, 3, 3, 100, 100.5f, 100, 0.013f, 8, 1);
    const float qa = solve(a, ha).q;
    const float qc = solve(c, {103, 103, 101, 100.8f}, &table).q;
    solve(b, hb);
    EXPECT_EQ(solve(a, ha).q, qa);
    EXPECT_EQ(solve(c, {103, 103, 101, 100.8f}, &table).q, qc);
}

TEST(Solver, AbandonedComputationsThrowCulvertFailure) {
    const Heads h{105, 105, 101, 100.8f};
    // A pipe-arch rise beyond its size table.
    try {
        solve(culvert(3, 20, 0, 100, 101, 100, 0.024f, 1, 1), h);
        ADD_FAILURE() << "no failure";
    } catch (const CulvertFailure& f) {
        EXPECT_NE(std::string(f.what()).find("Rise of"), std::string::npos);
    }
    // A barrel so large its section overflows single precision: no finite discharge exists.
    float q = 12345.0f;
    clvrt_i_struc ci = culvert(1, 1.0e25f, 0, 100, 100, 100, 0.013f, 1, 1);
    clvrt_c_struc cc;
    EXPECT_THROW(culvert_pux(1, views::Vec<clvrt_i_struc>(&ci, 1), views::Vec<clvrt_c_struc>(&cc, 1),
                             nullptr, h.eg_us, h.ws_us, h.eg_ds, h.ws_ds, q),
                 CulvertFailure);
    EXPECT_EQ(q, 12345.0f);  // no discharge written
    EXPECT_EQ(ci.ic_oc_control, 0);
}

}  // namespace

namespace {

// First estimate written out in double from its description: orifice flow through the section
// at the headwater energy depth, and the chart equations inverted for x = Q/(A sqrt D).
struct FirstEstimate {
    double q_best, q_big;
};

FirstEstimate first_estimate(double area, double d, double e, double de, double k, double m,
                             double c, double y, double ks, double slope, bool outlet_submerged,
                             int barrels) {
    const double q_out = 5.614 * area * std::sqrt(de);
    const double a_sqrt_d = area * std::sqrt(d);
    const double q_unsub = a_sqrt_d * std::pow(e / (d * k), 1.0 / m);
    const double q_sub = a_sqrt_d * std::sqrt(std::fabs((e / d - y - ks * slope) / c));
    double q_in, q_inmax, x;
    if (q_sub / a_sqrt_d >= 4.0) {
        q_in = q_inmax = q_sub;
        x = q_sub / a_sqrt_d;
    } else {
        x = q_unsub / a_sqrt_d;
        q_in = x > 3.5 ? 0.5 * (q_sub + q_unsub) : q_unsub;
        q_inmax = x > 3.5 ? std::max(q_sub, q_unsub) : q_unsub;
    }
    const double nb = barrels;
    const double q_best = (x >= 3.5 && outlet_submerged) ? q_out * nb : std::min(q_in, q_out) * nb;
    return {q_best, std::max(q_inmax, q_out) * nb};
}

TEST(Solver, FirstEstimateWithinTheToleranceIsTheAnswer) {
    // With a tolerance wider than any miss the first trial stands: the answer is the first
    // estimate. A 4 x 4 ft box (full area 16 ft^2) with chart 5 scale 1 (Form 2: K 0.51,
    // M 0.667, c 0.0309, Y 0.8, ks 0).
    const struct {
        const char* name;
        float el_up, eg_us, eg_ds, ws_ds;
        int barrels;
        double area;  // section at the headwater energy depth
    } cases[] = {
        // Headwater energy 19.5 ft (above the crown), outlet under 6 ft of tailwater: the
        // submerged inversion gives x > 4 and the orifice flow is the estimate.
        {"submerged inlet and outlet", 100.5f, 120, 106, 106, 1, 16.0},
        // Headwater energy 2 ft: the unsubmerged inversion at a half-full section.
        {"low head, free outfall", 100.5f, 102.5f, 100.9f, 100.8f, 1, 8.0},
        {"two barrels", 100.5f, 102.5f, 100.9f, 100.8f, 2, 8.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clvrt_i_struc ci = culvert(2, 4, 4, 100, c.el_up, 100, 0.013f, 5, 1);
        ci.tol = 1000.0f;
        ci.num_t = c.barrels;
        const Result r = solve(ci, {c.eg_us, c.eg_us, c.eg_ds, c.ws_ds});
        const double drop = double(c.el_up) - 100.0;
        const double slope = drop / std::sqrt(100.0 * 100.0 - drop * drop);
        const FirstEstimate fe = first_estimate(c.area, 4.0, double(c.eg_us) - double(c.el_up),
                                                double(c.eg_us) - double(c.eg_ds), 0.51, 0.667,
                                                0.0309, 0.8, 0.0, slope, c.ws_ds >= 104.0f,
                                                c.barrels);
        EXPECT_NEAR(r.q, fe.q_best, 1e-5 * fe.q_best);
    }
}

TEST(Solver, CallersRecordIsLeftAsItCame) {
    // A filled barrel: the computation works on a rise less the fill and inverts raised by
    // it, and shares the flow among the barrels, on its own copy of the record.
    clvrt_i_struc ci = culvert(2, 5, 4, 100, 100.5f, 100, 0.013f, 8, 1);
    ci.is_filled = true;
    ci.depth_fill = 1.0f;
    ci.num_t = 2;
    ci.ic_oc_control = 0;
    ci.rise = 7.0f;  // whatever the caller holds in the working fields stays there
    ci.el_up = 1.0f;
    ci.el_dn = 2.0f;
    ci.num = 9;
    const clvrt_i_struc before = ci;
    for (const Heads h : {Heads{104.5f, 104.5f, 101.5f, 101.4f}, Heads{118, 118, 106.5f, 106.5f}}) {
        const Result r = solve(ci, h);
        EXPECT_GT(r.q, 0.0f);
        EXPECT_EQ(std::memcmp(&r.ci, &before, sizeof before), 0);
    }
}

TEST(Solver, EnergyBelowTheHigherEffectiveInvertGivesNoDischarge) {
    // Water must rise over the higher invert to leave the barrel: on an adverse barrel the
    // outlet invert, raised by any fill.
    clvrt_i_struc adverse = culvert(1, 4, 0, 200, 100, 100.5f, 0.013f, 1, 1);
    clvrt_i_struc filled = adverse;
    filled.is_filled = true;
    filled.depth_fill = 0.5f;  // flow line 100.5 at the inlet, 101.0 at the outlet
    const struct {
        const char* name;
        clvrt_i_struc ci;
        float eg_us;
        bool flows;
    } cases[] = {
        {"between the inverts", adverse, 100.4f, false},
        {"at the outlet invert", adverse, 100.5f, false},
        {"just over the outlet invert", adverse, 100.6f, true},
        {"over the raised inlet, under the raised outlet", filled, 100.9f, false},
        {"over both raised inverts", filled, 101.2f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = solve(c.ci, {c.eg_us, c.eg_us, 99.0f, 99.0f});
        if (c.flows)
            EXPECT_GT(r.q, 0.0f);
        else
            EXPECT_EQ(r.q, 0.0f);
    }
}

TEST(Solver, DrownedOutletLeavesTheGoverningAnswerWithinBothControls) {
    // A steep 4 x 4 ft box, 300 ft long with a 12 ft drop, whose outlet stands under 2 ft of
    // tailwater. The inlet governs; while the full-barrel velocity head stays below the 2 ft of
    // submergence the outlet is drowned at the inlet-control answer, Q < A sqrt(2 g 2 ft) =
    // 16 sqrt(64.4 * 2) = 181.6 cfs, and the answer is tried under outlet control, which alone
    // would pass more. Whichever control the outlet's state brings in, the discharge needs no
    // more than the headwater through either control.
    const clvrt_i_struc ci = culvert(2, 4, 4, 300, 112, 100, 0.013f, 8, 1);
    const float ws = 106.0f;
    const double q_free = 16.0 * std::sqrt(64.4 * 2.0);
    auto at = [&](float us, int control) {
        clvrt_i_struc c = ci;
        c.ic_oc_control = control;
        return solve(c, {us, us, ws, ws});
    };
    for (float us : {118.6f, 119.3f, 119.6f, 120.4f}) {
        SCOPED_TRACE(us);
        const Heads h{us, us, ws, ws};
        const Result inlet = at(us, 1);
        const Result outlet = at(us, 2);
        ASSERT_GT(outlet.q, inlet.q);
        const Result r = at(us, 0);
        EXPECT_LE(energy_of(r, h, 1), us + ci.tol);
        EXPECT_LE(energy_of(r, h, 2), us + ci.tol);
        EXPECT_NEAR(energy_of(r, h, 0), us, ci.tol);
        if (us < 120.0f) {
            EXPECT_LT(r.q, q_free);  // drowned at the answer
        }
    }
    // The rating rises through the whole passage, and never passes more than inlet control.
    float q_prev = 0.0f;
    for (int k = 0; k <= 120; ++k) {
        const float us = 118.0f + 0.025f * static_cast<float>(k);
        const Result r = at(us, 0);
        EXPECT_GE(r.q, q_prev) << "headwater " << us;
        EXPECT_LE(energy_of(r, {us, us, ws, ws}, 1), us + ci.tol) << "headwater " << us;
        q_prev = r.q;
    }
}

TEST(Solver, OutletThatDoesNotRunFullIsNeverDrowned) {
    // An exit loss of a full velocity head leaves the outlet at the tailwater depth, with its
    // energy above the tailwater surface by the velocity head, however small. Tiny flows on a
    // steep box under 0.7 ft of tailwater: the inlet governs, never the outlet pass.
    const clvrt_i_struc ci = culvert(2, 4, 5, 100, 103.4f, 100, 0.018f, 53, 2);
    for (float head : {0.12f, 0.13f, 0.15f, 0.2f, 0.3f}) {
        SCOPED_TRACE(head);
        const Heads h{103.4f + head, 103.4f + head, 100.7f, 100.7f};
        clvrt_i_struc inlet = ci;
        inlet.ic_oc_control = 1;
        clvrt_i_struc outlet = ci;
        outlet.ic_oc_control = 2;
        const float q = solve(ci, h).q;
        EXPECT_EQ(q, std::min(solve(inlet, h).q, solve(outlet, h).q));
    }
}

TEST(Solver, CappedTrialsBracketWithTheFlowEvaluated) {
    // An arch whose chart entry has no coefficients (its inlet control comes from the HW/D
    // curves): the inverted chart equations of the first estimate are infinite, and the
    // bracket must hold the capped flow actually evaluated, or the refinement spends its
    // trials halving down from infinity. Heads of a few hundredths of a foot over a deep
    // tailwater, where the first estimate falls short.
    clvrt_i_struc ci = culvert(8, 6, 27.5f, 160, 106, 100, 0.015f, 24, 4);
    ci.ent_loss_c = 0.6f;
    ci.exit_loss_c = 0.7f;
    ci.tol = 0.001f;
    ci.num_t = 2;
    float q_prev = 0.0f;
    for (float head : {0.02f, 0.05f, 0.1f, 0.2f}) {
        SCOPED_TRACE(head);
        const Heads h{107.0f + head, 107.0f + head, 107.0f, 107.0f};
        const Result r = solve(ci, h);
        EXPECT_NEAR(energy_of(r, h, r.cc.ic_oc), h.eg_us, ci.tol);
        EXPECT_GT(r.q, q_prev);
        q_prev = r.q;
    }
}

// Low-tailwater outlet control of a mild box, computed independently: the water surface
// stepped upstream in double precision from critical depth at the free outfall (standard
// direct step in small depth increments), and the headwater energy from the inlet depth.
struct MildBox {
    double b, n, len, s0, k_e;
    double energy(double q, double y) const { return y + std::pow(q / (b * y), 2.0) / (2.0 * g); }
    double sf(double q, double y) const {
        const double a = b * y, r = a / (b + 2.0 * y);
        return std::pow(q * n / (1.486 * a * std::pow(r, 2.0 / 3.0)), 2.0);
    }
    double inlet_depth(double q) const {
        const double yc = std::cbrt(q * q / (g * b * b));
        double x = 0.0, y = yc + 1e-6;
        const double dy = 1e-4;
        while (true) {
            const double y1 = y + dy;
            const double dx = (energy(q, y1) - energy(q, y)) / (0.5 * (sf(q, y) + sf(q, y1)) - s0);
            if (x + dx >= len) return y + dy * (len - x) / dx;
            x += dx;
            y = y1;
        }
    }
    // Headwater energy above the inlet invert for flow q.
    double head(double q) const {
        const double yi = inlet_depth(q);
        return yi + (1.0 + k_e) * std::pow(q / (b * yi), 2.0) / (2.0 * g);
    }
};

TEST(Solver, LowTailwaterOutletControlMatchesAnIndependentProfile) {
    // A 4 x 4 ft box, 400 ft long on a slope of 0.001, free outfall. The outlet passes
    // critical depth and the profile rises upstream towards normal depth without reaching it
    // before the inlet; outlet control governs.
    const struct {
        float eg_us;
    } cases[] = {{102.2f}, {102.6f}, {103.0f}};
    const double drop = 0.4;
    const MildBox box{4.0, 0.013, 400.0, drop / std::sqrt(400.0 * 400.0 - drop * drop), 0.5};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eg_us);
        clvrt_i_struc ci = culvert(2, 4, 4, 400, 100.4f, 100, 0.013f, 8, 1);
        ci.ic_oc_control = 2;
        ci.tol = 0.001f;
        const Result r = solve(ci, {c.eg_us, c.eg_us, 99.0f, 99.0f});
        EXPECT_FALSE(r.cc.is_full);
        EXPECT_FALSE(r.cc.went_full);
        // The independent flow of this headwater, by bisection on the profile.
        const double target = double(c.eg_us) - 100.4;
        double lo = 1.0, hi = 150.0;
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (lo + hi);
            (box.head(mid) < target ? lo : hi) = mid;
        }
        const double q = 0.5 * (lo + hi);
        // The profile's 0.01 ft steps and the tolerance leave a few tenths of a percent.
        EXPECT_NEAR(r.q, q, 5e-3 * q);
    }
}

}  // namespace
