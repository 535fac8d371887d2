// Cost of channel routing: Muskingum-Cunge through a prism element of 10 cells beside the
// Muskingum routine through 10 subreaches in the same run, the normal depth of an 8-point
// section per call, and modified Puls routing per flow.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ChannelSection.h"
#include "RouteMuskingum.h"
#include "RouteMuskingumCunge.h"
#include "RoutePuls.h"

namespace {

// Runs three channel routing routines and a normal-depth routine in Google Benchmark loops on
// synthetic flows. The routing cases take their inflow from storms(), start from its first value
// and allocate every buffer before the clock starts. Each then divides the wall time of its whole
// loop by iterations, flows and, where there are any, cells or subreaches, so runs of different
// lengths compare directly. The depth case instead cycles through a fixed set of discharges and
// reports a rate of items.
constexpr int kInterval = 15;  // minutes
// Shared by the Muskingum-Cunge and Muskingum cases, so their per-cell and per-subreach figures
// divide by the same count.
constexpr int kCells = 10;

// Storms of a day on a base flow, one every two days, so every length sees real flows.
std::vector<double> storms(int n) {
    std::vector<double> q(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The period of 192 intervals is 48 hours only while kInterval is 15; r reaches 1 at i =
        // 16, four hours into each storm.
        const double r = (i % 192) / 16.0;
        // Starts at 20 for r = 0, peaks at 20 + 180 = 200 for r = 1, and has decayed to
        // practically 20 by i = 191, so the next storm begins without a jump.
        q[static_cast<std::size_t>(i)] = 20.0 + 180.0 * r * r * std::exp(2.0 * (1.0 - r));
    }
    return q;
}

double nanoseconds(std::chrono::steady_clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

void BM_routemuskingumcungeprism(benchmark::State& state) {
    const int flows = static_cast<int>(state.range(0));
    const std::vector<double> inflow = storms(flows), lateral(inflow.size(), 0.0);
    std::vector<double> outflow(inflow.size());
    // Ten cells are bounded by eleven nodes, hence kCells + 1 here, in finalflow and in the node
    // count passed below. Starting each node at inflow[0] = 20 sets the reach at base flow.
    const std::vector<double> initial(kCells + 1, inflow[0]);
    std::vector<double> finalflow(kCells + 1);
    double dtn = 0, dx = 0, peak = 0, ttp = 0, cmax = 0, v0 = 0, v1 = 0, vin = 0, vout = 0;
    int errorcode = 0;
    char message[199];
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rivex::routemuskingumcungeprism(kInterval, 20000.0, 0.001, 0.035, "TRAP", 20.0, 2.0, kCells + 1, true,
                                        views::Vec<const double>(initial.data(), kCells + 1),
                                        views::Vec<double>(finalflow.data(), kCells + 1), flows,
                                        views::Vec<const double>(inflow.data(), flows),
                                        views::Vec<const double>(lateral.data(), flows),
                                        views::Vec<double>(outflow.data(), flows), dtn, dx, peak, ttp, cmax, v0, v1,
                                        vin, vout, errorcode, views::Text(message, 199));
        // Exposing the buffer and then clobbering memory keeps the compiler from dropping the
        // writes to outflow as unused.
        benchmark::DoNotOptimize(outflow.data());
        benchmark::ClobberMemory();
    }
    const double ns = nanoseconds(std::chrono::steady_clock::now() - start);
    if (errorcode != 0) state.SkipWithError("routemuskingumcungeprism reported an error code");
    // The routine picks its own step: count the computation steps it took.
    const double steps = std::trunc((flows - 1) * kInterval * 60.0 / dtn + 1.0);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["computation_steps"] = steps;
    state.counters["ns_per_flow_cell"] = ns / (iterations * flows * kCells);
    // Separates the cost of the arithmetic from the choice of step: at three steps per interval
    // this is about a third of ns_per_flow_cell.
    state.counters["ns_per_step_cell"] = ns / (iterations * steps * kCells);
}

void BM_routemuskingum(benchmark::State& state) {
    const int flows = static_cast<int>(state.range(0));
    const std::vector<double> inflow = storms(flows);
    std::vector<double> outflow(inflow.size());
    // One starting flow per subreach, not per node, so there is no extra element here.
    const std::vector<double> initial(kCells, inflow[0]);
    std::vector<double> finalflow(kCells);
    int errorcode = 0;
    char message[199];
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // K = 2 h over 10 subreaches is 0.2 h each. With x = 0.2 the 0.25 h interval lies between
        // 2K'x = 0.08 and 2K'(1 - x) = 0.32, which keeps the routing coefficients non-negative.
        rivex::routemuskingum(kInterval, 2.0, 0.2, kCells, views::Vec<const double>(initial.data(), kCells),
                              views::Vec<double>(finalflow.data(), kCells), flows,
                              views::Vec<const double>(inflow.data(), flows),
                              views::Vec<double>(outflow.data(), flows), errorcode, views::Text(message, 199));
        benchmark::DoNotOptimize(outflow.data());
        benchmark::ClobberMemory();
    }
    const double ns = nanoseconds(std::chrono::steady_clock::now() - start);
    // Inputs are the same on every pass, as finalflow is never fed back into initial, so the code
    // left by the last call stands for them all.
    if (errorcode != 0) state.SkipWithError("routemuskingum reported an error code");
    state.counters["ns_per_flow_subreach"] = ns / (static_cast<double>(state.iterations()) * flows * kCells);
}

void BM_channeldepth8point(benchmark::State& state) {
    // A trapezoidal channel with flat overbanks; flows from in-bank to well over the banks.
    const double x[8] = {-40, -20, 0, 10, 20, 30, 50, 70}, y[8] = {6, 5, 5, 0, 0, 5, 5, 6};
    const double n[3] = {0.06, 0.03, 0.06};
    std::vector<double> q(64);
    // Discharges run from 2 to 2 + 12 x 63 = 758.
    for (std::size_t i = 0; i < q.size(); ++i) q[i] = 2.0 + 12.0 * static_cast<double>(i);
    double depth = 0, area = 0, width = 0, celerity = 0;
    int errorcode = 0;
    char message[199];
    std::size_t k = 0;
    for (auto _ : state) {
        rivex::channeldepth8point(0.0005, views::Vec<const double>(x, 8), views::Vec<const double>(y, 8),
                                  views::Vec<const double>(n, 3), q[k], 0.0, depth, area, width, celerity, errorcode,
                                  views::Text(message, 199));
        benchmark::DoNotOptimize(celerity);
        // Steps to the next discharge and wraps after 64, so the reported time averages over the
        // range of depths instead of one solution.
        k = (k + 1) % q.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_routepulschannel(benchmark::State& state) {
    const int flows = static_cast<int>(state.range(0));
    const std::vector<double> inflow = storms(flows);
    std::vector<double> outflow(inflow.size());
    // Fifty rows of a curved storage-outflow table.
    std::vector<double> storage, table;
    for (int i = 0; i < 50; ++i) {
        table.push_back(10.0 * i);
        // Storage grows with outflow to the power 0.7, so the rows start at (0, 0), rise strictly
        // and are not linear. Outflows reach 490, well above the storm peak of 200, so routing
        // stays inside the table.
        storage.push_back(4.0e5 * std::pow(10.0 * i, 0.7));
    }
    // A single starting flow, passed by address as a view of length 1 to match the count of 1 in
    // the call; finalflow is handled the same way.
    const double initial = inflow[0];
    double finalflow = 0.0;
    int errorcode = 0;
    char message[199];
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rivex::routepulschannel(kInterval, 50, views::Vec<const double>(storage.data(), 50),
                                views::Vec<const double>(table.data(), 50), 1,
                                views::Vec<const double>(&initial, 1), views::Vec<double>(&finalflow, 1), flows,
                                views::Vec<const double>(inflow.data(), flows),
                                views::Vec<double>(outflow.data(), flows), errorcode, views::Text(message, 199));
        benchmark::DoNotOptimize(outflow.data());
        benchmark::ClobberMemory();
    }
    const double ns = nanoseconds(std::chrono::steady_clock::now() - start);
    if (errorcode != 0) state.SkipWithError("routepulschannel reported an error code");
    state.counters["ns_per_flow"] = ns / (static_cast<double>(state.iterations()) * flows);
}

void series(benchmark::internal::Benchmark* b) {
    // Two lengths a factor of ten apart show whether the cost per flow stays flat. Real time
    // matches the steady_clock readings behind the counters.
    b->ArgName("flows")->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_routemuskingumcungeprism)->Apply(series);
BENCHMARK(BM_routemuskingum)->Apply(series);
BENCHMARK(BM_channeldepth8point)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_routepulschannel)->Apply(series);

}  // namespace
