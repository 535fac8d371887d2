// Cost of one culvert computation: the solver called directly for five typical culverts and
// for a 1,000-point rating curve, with the trials and section-property evaluations each needs.
//
// The solver has no counters of its own. This program is linked with
//   -Wl,--wrap=<c_hydpar>,--wrap=<c_inlet>
// (their linker names below), so every property evaluation made by another part of the library and
// every trial (one inlet-control evaluation each) passes through a counting wrapper first.
// The wrappers add an increment and a call to times measured in tens of microseconds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "CulvertRecords.h"
#include "FlowSolver.h"
#include "sluice_test_support.h"

namespace {
std::uint64_t property_evaluations = 0;
std::uint64_t trials = 0;
}  // namespace

// sluice::c_hydpar and sluice::c_inlet under their linker names.
extern "C" {
void __real__ZN6sluice8c_hydparEffRKNS_13clvrt_i_strucERNS_12c_prop_strucE(
    float depth, float qtotal, const sluice::clvrt_i_struc& clvrt_i, sluice::c_prop_struc& c_prop);
void __wrap__ZN6sluice8c_hydparEffRKNS_13clvrt_i_strucERNS_12c_prop_strucE(
    float depth, float qtotal, const sluice::clvrt_i_struc& clvrt_i, sluice::c_prop_struc& c_prop) {
    ++property_evaluations;
    __real__ZN6sluice8c_hydparEffRKNS_13clvrt_i_strucERNS_12c_prop_strucE(depth, qtotal, clvrt_i,
                                                                          c_prop);
}

void __real__ZN6sluice7c_inletERKNS_11f_log_strucERKNS_11cuv_c_strucERKNS_13clvrt_i_strucERNS_13clvrt_c_strucERNS_12c_crit_strucERNS_12c_flag_strucE(
    const sluice::f_log_struc& f_log, const sluice::cuv_c_struc& cuv_c,
    const sluice::clvrt_i_struc& clvrt_i, sluice::clvrt_c_struc& clvrt_c,
    sluice::c_crit_struc& c_crit, sluice::c_flag_struc& c_flag);
void __wrap__ZN6sluice7c_inletERKNS_11f_log_strucERKNS_11cuv_c_strucERKNS_13clvrt_i_strucERNS_13clvrt_c_strucERNS_12c_crit_strucERNS_12c_flag_strucE(
    const sluice::f_log_struc& f_log, const sluice::cuv_c_struc& cuv_c,
    const sluice::clvrt_i_struc& clvrt_i, sluice::clvrt_c_struc& clvrt_c,
    sluice::c_crit_struc& c_crit, sluice::c_flag_struc& c_flag) {
    ++trials;
    __real__ZN6sluice7c_inletERKNS_11f_log_strucERKNS_11cuv_c_strucERKNS_13clvrt_i_strucERNS_13clvrt_c_strucERNS_12c_crit_strucERNS_12c_flag_strucE(
        f_log, cuv_c, clvrt_i, clvrt_c, c_crit, c_flag);
}
}

namespace {

// A culvert with its boundary energies, as the application would hand it to the bridge.
struct Case {
    const char* name;
    sluice::clvrt_i_struc clvrt_i;
    float eg_us;
    float eg_ds;
    float wsel_ds;
};

// A barrel of n 0.013 solved to 0.001 ft under the governing control.
sluice::clvrt_i_struc barrel(int type, int chart, int scale, float rise, float span, float length,
                             float el_up, float el_dn) {
    return sluicetest::culvert(type, rise, span, length, el_up, el_dn, 0.013f, chart, scale, 0.001f);
}

// Inlet-controlled 4 ft pipe on a 2 % slope with a free outfall, headwater 1.75 diameters.
Case inlet_pipe() {
    return {"inlet_pipe", barrel(1, 1, 1, 4.0f, 4.0f, 100.0f, 100.0f, 98.0f), 107.0f, 96.0f,
            96.0f};
}
// 4 x 5 ft box drowned at both ends: full flow under outlet control.
Case full_box() {
    return {"full_box", barrel(2, 8, 1, 4.0f, 5.0f, 100.0f, 100.0f, 99.0f), 107.0f, 106.0f,
            106.0f};
}
// 1,500 ft of 5 ft pipe on 0.05 % with a free outfall: on every trial the drawdown profile is
// stepped from critical depth at the outlet through the whole barrel to the inlet.
Case mild_profile() {
    return {"mild_profile", barrel(1, 1, 1, 5.0f, 5.0f, 1500.0f, 100.0f, 99.25f), 104.0f,
            99.5f, 99.5f};
}
// 3.5 x 5.5 ft horizontal ellipse, tailwater at mid-height.
Case ellipse() {
    return {"ellipse", barrel(4, 29, 1, 3.5f, 5.5f, 120.0f, 100.0f, 99.4f), 104.5f, 101.2f,
            101.2f};
}
// Pipe arch of 4.083 ft rise (size table), tailwater at mid-height.
Case pipe_arch() {
    return {"pipe_arch", barrel(3, 34, 1, 4.083f, 6.0f, 120.0f, 100.0f, 99.4f), 105.0f, 101.4f,
            101.4f};
}

float solve(Case& c, sluice::clvrt_c_struc& clvrt_c) {
    float q = 0.0f;
    sluice::culvert_pux(1, views::Vec<sluice::clvrt_i_struc>(&c.clvrt_i, 1),
                        views::Vec<sluice::clvrt_c_struc>(&clvrt_c, 1), nullptr, c.eg_us, c.eg_us,
                        c.eg_ds, c.wsel_ds, q);
    return q;
}

void set_counts(benchmark::State& state, std::uint64_t t0, std::uint64_t p0, double per) {
    const double calls = static_cast<double>(state.iterations()) * per;
    state.counters["trials_per_call"] = static_cast<double>(trials - t0) / calls;
    state.counters["props_per_call"] = static_cast<double>(property_evaluations - p0) / calls;
}

void BM_culvert_pux(benchmark::State& state, Case (*make)()) {
    Case c = make();
    sluice::clvrt_c_struc clvrt_c;
    solve(c, clvrt_c);
    // Each case must run the path it is named for.
    const std::string name = c.name;
    if (name == "inlet_pipe" && clvrt_c.ic_oc != 1) state.SkipWithError("not inlet-controlled");
    if (name == "full_box" && !(clvrt_c.ic_oc == 2 && clvrt_c.is_full)) state.SkipWithError("not full");
    if (name == "mild_profile" && (clvrt_c.ic_oc != 2 || clvrt_c.is_full || clvrt_c.is_part_full))
        state.SkipWithError("no open-channel profile under outlet control");

    const std::uint64_t t0 = trials;
    const std::uint64_t p0 = property_evaluations;
    for (auto _ : state) {
        float q = solve(c, clvrt_c);
        benchmark::DoNotOptimize(q);
    }
    set_counts(state, t0, p0, 1.0);
}

// Rating curve of the inlet-controlled pipe: 1,000 upstream energies from just above the
// invert to 2.5 rises above it; reported per point.
void BM_rating_curve(benchmark::State& state) {
    constexpr int points = 1000;
    Case c = inlet_pipe();
    sluice::clvrt_c_struc clvrt_c;
    const float invert = c.clvrt_i.el_up_org;
    const float top = 2.5f * c.clvrt_i.rise_org;
    const std::uint64_t t0 = trials;
    const std::uint64_t p0 = property_evaluations;
    for (auto _ : state) {
        for (int i = 1; i <= points; ++i) {
            c.eg_us = invert + top * static_cast<float>(i) / static_cast<float>(points);
            float q = solve(c, clvrt_c);
            benchmark::DoNotOptimize(q);
        }
    }
    state.SetItemsProcessed(state.iterations() * points);
    set_counts(state, t0, p0, points);
}

BENCHMARK_CAPTURE(BM_culvert_pux, inlet_pipe, inlet_pipe)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_culvert_pux, full_box, full_box)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_culvert_pux, mild_profile, mild_profile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_culvert_pux, ellipse, ellipse)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_culvert_pux, pipe_arch, pipe_arch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_rating_curve)->Unit(benchmark::kMillisecond);

}  // namespace
