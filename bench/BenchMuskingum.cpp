// Cost of Muskingum routing per flow and subreach: the library routine beside the bare
// three-coefficient recursion it implements, so the price of its checks shows as a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "RouteMuskingum.h"

namespace {

constexpr int kInterval = 60;  // minutes
constexpr double kX = 0.2;
// Each subreach gets K' = 2 h, stable for a one-hour interval at x = 0.2, so neither variant
// takes the warning path whatever the number of subreaches.
constexpr double kSubreachK = 2.0;

// Storm hydrograph on a base flow, repeated along the series so every length sees real flows.
std::vector<double> stormseries(int n) {
    std::vector<double> q(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double r = (i % 48) / 6.0;
        q[static_cast<std::size_t>(i)] = 10.0 + 140.0 * r * r * r * std::exp(3.0 * (1.0 - r));
    }
    return q;
}

// The recursion alone: copy the inflow, pass it through each subreach in place.
void minimalroute(int timeinterval, double k, double x, int reaches, const double* initial, double* finalflow,
                  int flows, const double* inflow, double* outflow) {
    const double dt = static_cast<double>(timeinterval) / 60.0;
    const double kprime = k / reaches;
    const double d = 2.0 * kprime * (1.0 - x) + dt;
    const double ca = 2.0 * dt / d;
    const double cb = (dt - 2.0 * kprime * x) / d;
    const double c1 = ca - cb;
    const double c2 = 1.0 - ca;
    std::copy(inflow, inflow + flows, outflow);
    for (int j = 0; j < reaches; ++j) {
        double i1 = outflow[0];
        double o = initial[j];
        outflow[0] = o;
        for (int i = 1; i < flows; ++i) {
            const double i2 = outflow[i];
            o = c1 * i1 + cb * i2 + c2 * o;
            outflow[i] = o;
            i1 = i2;
        }
        finalflow[j] = o;
    }
}

// Items are flows x subreaches per call. The ns figure comes from the wall clock around the
// timed loop, so it reads in nanoseconds in the console and in JSON alike.
void setcounters(benchmark::State& state, int flows, int reaches, std::chrono::steady_clock::duration elapsed) {
    const double items = static_cast<double>(flows) * reaches * static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(flows) * reaches);
    const double ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    state.counters["ns_per_flow_subreach"] = items > 0.0 ? ns / items : 0.0;
}

void BM_routemuskingum(benchmark::State& state) {
    const int flows = static_cast<int>(state.range(0));
    const int reaches = static_cast<int>(state.range(1));
    const std::vector<double> inflow = stormseries(flows);
    std::vector<double> outflow(inflow.size());
    const std::vector<double> initial(static_cast<std::size_t>(reaches), inflow[0]);
    std::vector<double> finalflow(static_cast<std::size_t>(reaches));
    char message[199];
    int errorcode = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rivex::routemuskingum(kInterval, kSubreachK * reaches, kX, reaches,
                              views::Vec<const double>(initial.data(), reaches),
                              views::Vec<double>(finalflow.data(), reaches), flows,
                              views::Vec<const double>(inflow.data(), flows),
                              views::Vec<double>(outflow.data(), flows), errorcode, views::Text(message, 199));
        benchmark::DoNotOptimize(outflow.data());
        benchmark::DoNotOptimize(errorcode);
        benchmark::ClobberMemory();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (errorcode != 0) state.SkipWithError("routemuskingum reported an error code");
    setcounters(state, flows, reaches, elapsed);
}

void BM_minimalloop(benchmark::State& state) {
    const int flows = static_cast<int>(state.range(0));
    const int reaches = static_cast<int>(state.range(1));
    const std::vector<double> inflow = stormseries(flows);
    std::vector<double> outflow(inflow.size());
    const std::vector<double> initial(static_cast<std::size_t>(reaches), inflow[0]);
    std::vector<double> finalflow(static_cast<std::size_t>(reaches));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        minimalroute(kInterval, kSubreachK * reaches, kX, reaches, initial.data(), finalflow.data(), flows,
                     inflow.data(), outflow.data());
        benchmark::DoNotOptimize(outflow.data());
        benchmark::ClobberMemory();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    setcounters(state, flows, reaches, elapsed);
}

// Wall-clock time, to be set against the bridge timing taken with System.nanoTime.
void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"flows", "subreaches"})
        ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 10}})
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_minimalloop)->Apply(sizes);
BENCHMARK(BM_routemuskingum)->Apply(sizes);

}  // namespace
