// Cost of kinematic-wave routing: a reach over 10^3 to 10^5 intervals and on grids of 10^3 to
// 10^5 nodes, and the transform of a five-element subbasin over storms of one, three and nine
// days at 5-minute intervals.
//
// The work of a run is the router's steps times its grid nodes, which only the router knows.
// This program is linked with -Wl,--wrap=<kwavefinitediffrouter> (its linker name below), so
// every router call of the library passes through a wrapper that adds up its steps and nodes;
// the figures per step and node should stay flat as the runs grow if the cost is linear.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KWave.h"

namespace {
std::int64_t routersteps = 0;
std::int64_t routerstepnodes = 0;
}  // namespace

// rivex::kwavefinitediffrouter under its linker name.
#define KWAVE_ROUTER_ARGS                                                                                            \
    double dt, int ndx, views::Vec<double> q, views::Vec<double> t, int &nt, int nqdim,                              \
        views::Vec<const double> elat, views::Vec<const double> tlat, int nedt, views::Vec<const double> qupst,     \
        views::Vec<const double> tups, int nudt, double &qm, double &tm, double tdur, double &smk, double &suma,    \
        double tedur, bool routeupstream, double alpha, double m, double channellength, int numbernodes,            \
        views::Vec<const double> initialflowatnode, views::Vec<double> finalflowatnode, double finaltime,           \
        double &dtmin, double &cmax, int &errornumber, views::Text errormessage
extern "C" {
void __real__ZN5rivex21kwavefinitediffrouterEdiN5views3VecIdEES2_RiiNS1_IKdEES5_iS5_S5_iRdS6_dS6_S6_dbdddiS5_S2_dS6_S6_S3_NS0_4TextE(
    KWAVE_ROUTER_ARGS);
void __wrap__ZN5rivex21kwavefinitediffrouterEdiN5views3VecIdEES2_RiiNS1_IKdEES5_iS5_S5_iRdS6_dS6_S6_dbdddiS5_S2_dS6_S6_S3_NS0_4TextE(
    KWAVE_ROUTER_ARGS) {
    __real__ZN5rivex21kwavefinitediffrouterEdiN5views3VecIdEES2_RiiNS1_IKdEES5_iS5_S5_iRdS6_dS6_S6_dbdddiS5_S2_dS6_S6_S3_NS0_4TextE(
        dt, ndx, q, t, nt, nqdim, elat, tlat, nedt, qupst, tups, nudt, qm, tm, tdur, smk, suma, tedur, routeupstream,
        alpha, m, channellength, numbernodes, initialflowatnode, finalflowatnode, finaltime, dtmin, cmax,
        errornumber, errormessage);
    routersteps += nt - 1;
    routerstepnodes += static_cast<std::int64_t>(nt - 1) * ndx;
}
}

namespace {

using Clock = std::chrono::steady_clock;

// Sets ns per interval and per router step and node from the wall clock around the timed loop
// and the router work counted meanwhile.
void setcounters(benchmark::State& state, std::int64_t intervals, Clock::duration elapsed, std::int64_t steps,
                 std::int64_t stepnodes) {
    const double ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    const double calls = static_cast<double>(state.iterations());
    state.counters["ns_per_call"] = ns / calls;
    state.counters["ns_per_interval"] = ns / (calls * static_cast<double>(intervals));
    state.counters["ns_per_step_node"] = stepnodes > 0 ? ns / static_cast<double>(stepnodes) : 0.0;
    state.counters["steps_per_call"] = static_cast<double>(steps) / calls;
}

// A flood every 12 hours at 15-minute intervals on 5 m3/s of base flow.
std::vector<double> floods(int n) {
    std::vector<double> q(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double h = (i % 48) / 4.0;
        q[static_cast<std::size_t>(i)] = 5.0 + 80.0 * std::pow(h / 3.0, 2.0) * std::exp(2.0 * (1.0 - h / 3.0));
    }
    return q;
}

// Times routekinematicwave on a 10 km trapezoidal reach whose grid is the given nodes, all
// starting at `start` m3/s.
void timereach(benchmark::State& state, int interval, const std::vector<double>& inflow,
               const std::vector<double>& lateral, int nodes, double start) {
    const int flows = static_cast<int>(inflow.size());
    std::vector<double> outflow(inflow.size());
    const std::vector<double> initial(static_cast<std::size_t>(nodes), start);
    std::vector<double> finalflow(initial.size());
    double dtn, dx, peak, timetopeak, celerity, v1, v2, v3, v4;
    char message[199];
    int errorcode = 0;
    routersteps = routerstepnodes = 0;
    const auto begin = Clock::now();
    for (auto _ : state) {
        rivex::routekinematicwave(interval, 10000.0, 0.001, 0.035, "TRAP", 15.0, 2.0, 1, nodes, true,
                                  views::Vec<const double>(initial.data(), nodes),
                                  views::Vec<double>(finalflow.data(), nodes), flows,
                                  views::Vec<const double>(inflow.data(), flows),
                                  views::Vec<const double>(lateral.data(), flows),
                                  views::Vec<double>(outflow.data(), flows), dtn, dx, peak, timetopeak, celerity, v1,
                                  v2, v3, v4, errorcode, views::Text(message, 199));
        benchmark::DoNotOptimize(outflow.data());
        benchmark::ClobberMemory();
    }
    const auto elapsed = Clock::now() - begin;
    if ((errorcode & 7) >= 4) state.SkipWithError("routekinematicwave reported an error");
    setcounters(state, flows - 1, elapsed, routersteps, routerstepnodes);
}

void BM_routekinematicwave(benchmark::State& state) {
    const std::vector<double> inflow = floods(static_cast<int>(state.range(0)) + 1);
    timereach(state, 15, inflow, std::vector<double>(inflow.size(), 0.0002), static_cast<int>(state.range(1)),
              inflow[0]);
}

// Fine grids: 10^3 to 10^5 given nodes on the reach over a run short enough for the finest
// (the smallest step falls with the distance step). The cost per node and step, flat here, sets
// the bound on a grid's nodes times steps (kKWaveMaxNodeSteps).
void BM_routekinematicwave_finegrid(benchmark::State& state) {
    const std::vector<double> inflow(static_cast<std::size_t>(state.range(2)), 60.0);
    timereach(state, static_cast<int>(state.range(1)), inflow, std::vector<double>(inflow.size(), 0.0),
              static_cast<int>(state.range(0)), 20.0);
}

// A five-element subbasin of 25 km2: two planes, two collectors, the main channel.
struct Subbasin {
    double table[80] = {};
    char shapes[5][4];
    std::vector<double> excess1, excess2, combined, upstream, outflow, initial, finalflow;
    std::vector<double> xs = {0, 20, 40, 45, 55, 60, 80, 100}, ys = {10, 8, 7, 4, 4, 7, 8, 10}, ns = {0.08, 0.035, 0.08};
    int nodes[5] = {3, 3, 4, 5, 5};

    explicit Subbasin(int flows) {
        rivex::KWaveElementTable e(table, 5, 16);
        const double rows[5][7] = {{200, 0.02, 0.25, 55, 1, 0, 0},
                                   {150, 0.03, 0.3, 45, 1, 0, 0},
                                   {3000, 0.006, 0.04, 6, 1, 3, 1},
                                   {5000, 0.003, 0.035, 14, 1, 6, 1.5},
                                   {8000, 0.002, 0.035, 25, 1, 12, 2}};
        for (int k = 1; k <= 5; ++k)
            for (int p = 1; p <= 7; ++p) e(k, p) = rows[k - 1][p - 1];
        std::memcpy(shapes, "TRAPTRAPTRAPTRAPTRAP", 20);
        // Rain bursts of three hours twice a day, 1 to 4 mm of excess per interval.
        for (int j = 0; j < flows; ++j) {
            const double h = std::fmod(j * 5.0 / 60.0, 12.0);
            const double x = h > 2.0 && h < 5.0 ? 1.0 + 3.0 * std::sin((h - 2.0) * 3.14159265 / 3.0) : 0.0;
            excess1.push_back(x);
            excess2.push_back(0.8 * x);
        }
        combined.resize(excess1.size());
        upstream.assign(excess1.size(), 0.0);
        outflow.resize(excess1.size());
        initial.assign(25, 0.0);
        finalflow.resize(25);
    }
};

void BM_kwaverunofftransform(benchmark::State& state) {
    const int hours = static_cast<int>(state.range(0));
    const int flows = hours * 12 + 1;
    Subbasin s(flows);
    double statistics[4], volumes[5], totalarea = 0.0;
    char message[199];
    int errorcode = 0;
    routersteps = routerstepnodes = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        double table[80];
        std::memcpy(table, s.table, sizeof table);
        rivex::kwaverunofftransform(
            5, 25.0, 5, rivex::KWaveElementTable(table, 5, 16), rivex::KWaveShapes{s.shapes}, false,
            views::Vec<const double>(s.xs.data(), 8), views::Vec<const double>(s.ys.data(), 8),
            views::Vec<const double>(s.ns.data(), 3), flows, views::Vec<const double>(s.excess1.data(), flows),
            views::Vec<const double>(s.excess2.data(), flows), views::Vec<double>(s.combined.data(), flows), false,
            0.0, totalarea, views::Vec<const int>(s.nodes, 5), false, views::Mat<const double>(s.initial.data(), 5, 5),
            views::Mat<double>(s.finalflow.data(), 5, 5), flows, views::Vec<const double>(s.upstream.data(), flows),
            views::Vec<double>(s.outflow.data(), flows), views::Vec<double>(statistics, 4),
            views::Vec<double>(volumes, 5), errorcode, views::Text(message, 199));
        benchmark::DoNotOptimize(s.outflow.data());
        benchmark::ClobberMemory();
    }
    const auto elapsed = Clock::now() - start;
    if ((errorcode & 7) >= 4) state.SkipWithError("kwaverunofftransform reported an error");
    setcounters(state, flows - 1, elapsed, routersteps, routerstepnodes);
}

BENCHMARK(BM_routekinematicwave)
    ->ArgNames({"intervals", "nodes"})
    ->ArgsProduct({{1000, 10000, 100000}, {5, 20}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_routekinematicwave_finegrid)
    ->ArgNames({"nodes", "interval", "flows"})
    ->Args({1000, 15, 5})
    ->Args({10000, 5, 3})
    ->Args({100000, 1, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kwaverunofftransform)->ArgName("hours")->Arg(24)->Arg(72)->Arg(216)->UseRealTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
