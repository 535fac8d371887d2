// Cost of the runoff computations: unit-graph convolution per excess value and ordinate, set
// against the bare double loop of the same sums so the price of the undefined-value checks shows
// as a ratio; and Green-Ampt loss per interval of a long, intermittently ponding storm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Loss.h"
#include "Unitgraph.h"

namespace {

// A skewed unit graph of nu ordinates (zero at time 0), and excess in bursts with dry spells.
std::vector<double> unitgraph(int nu) {
    std::vector<double> u(static_cast<std::size_t>(nu));
    // The loop starts at 1 because the zero-filled vector already supplies the ordinate at time 0.
    // The time t runs from 0 to just under 6 and the curve peaks at t = 1, so with nu = 100 the
    // highest ordinate is k = 17, about 0.68.
    for (int k = 1; k < nu; ++k) {
        const double t = 6.0 * k / nu;
        u[static_cast<std::size_t>(k)] = 5.0 * t * t * std::exp(-2.0 * t);
    }
    return u;
}

std::vector<double> excessseries(int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The pattern repeats every 96 values. The phase stays below 3 for the first 36 of them,
        // which form a burst rising to about 4, and the other 60 are exactly zero.
        const double phase = (i % 96) / 12.0;
        x[static_cast<std::size_t>(i)] = phase < 3.0 ? 4.0 * std::sin(phase) * std::sin(phase) : 0.0;
    }
    return x;
}

// The block convolution alone: the same sums in the same order, without any checks.
void minimalconvolve(int nu, const double* u, const double* r0, double* res, int nx, const double* x, double* q) {
    // The bounds lo and hi keep both subscripts in range: i - l stays within 1 to nu - 1 and l - 1
    // within x. For nu = 3, nx = 5 and i = 4, r0 no longer contributes, lo is 2 and hi is 3, so
    // the sum is x[1] * u[2] + x[2] * u[1]. The ordinate u[0] is never used.
    auto point = [&](int i) {  // i is 1-based, as in the routine
        double s = i <= nu ? r0[i - 1] : 0.0;
        const int lo = i <= nu ? 1 : i - nu + 1;
        const int hi = i - 1 < nx ? i - 1 : nx;
        for (int l = lo; l <= hi; ++l) s += x[l - 1] * u[i - l];
        return s;
    };
    // No excess has arrived at the first ordinate, so only the carried-in runoff counts; point(1)
    // would give the same through an empty loop.
    q[0] = r0[0];
    for (int i = 2; i <= nx + 1; ++i) q[i - 1] = point(i);
    // The ordinate nx + 1 is computed twice, once as the last value of q and once as res[0]. The
    // final one, nx + nu, has an empty range of l and comes out as zero when there is any excess.
    for (int i = nx + 1; i <= nx + nu; ++i) res[i - nx - 1] = point(i);
}

// items is the work of one iteration, so the total scales with the iteration count and the counter
// becomes nanoseconds per item. The caller measures elapsed around its whole loop; a total of zero
// yields 0 instead of a division by zero.
void setcounters(benchmark::State& state, double items, std::chrono::steady_clock::duration elapsed,
                 const char* name) {
    const double total = items * static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(total));
    const double ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    state.counters[name] = total > 0.0 ? ns / total : 0.0;
}

struct Convolution {
    // Members are initialised in this order, and r0 and res take their size from u while q takes
    // its size from x. Moving u or x behind its dependants would read a vector that is not yet
    // constructed.
    std::vector<double> u, r0, res, x, q;
    explicit Convolution(const benchmark::State& state)
        : u(unitgraph(static_cast<int>(state.range(1)))),
          r0(u.size(), 0.0),
          res(u.size()),
          x(excessseries(static_cast<int>(state.range(0)))),
          q(x.size() + 1) {}
    int nx() const { return static_cast<int>(x.size()); }
    int nu() const { return static_cast<int>(u.size()); }
};

void BM_convoluteunitgraph2(benchmark::State& state) {
    Convolution c(state);
    char message[199];
    int errorcode = 0;
    const int nx = c.nx(), nu = c.nu();
    // The clock starts after the inputs are built, so their allocation stays out of the cost per
    // item.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rivex::convoluteunitgraph2(nu, views::Vec<const double>(c.u.data(), nu),
                                   views::Vec<const double>(c.r0.data(), nu), views::Vec<double>(c.res.data(), nu), nx,
                                   views::Vec<const double>(c.x.data(), nx), nx + 1,
                                   views::Vec<double>(c.q.data(), nx + 1), errorcode, views::Text(message, 199));
        // The two sinks and the memory clobber make the compiler treat the results as read, so it
        // cannot drop the stores or merge the iterations.
        benchmark::DoNotOptimize(c.q.data());
        benchmark::DoNotOptimize(c.res.data());
        benchmark::ClobberMemory();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The code is tested after the clock has stopped, so the test adds nothing to the measured
    // time.
    if (errorcode != 0) state.SkipWithError("convoluteunitgraph2 reported an error code");
    // Both convolution benchmarks divide by the same nx * nu, for example 100,000 for 1,000 excess
    // values and 100 ordinates. The ratio of their counters is therefore the ratio of their times.
    setcounters(state, static_cast<double>(nx) * nu, elapsed, "ns_per_excess_ordinate");
}

void BM_minimalconvolution(benchmark::State& state) {
    Convolution c(state);
    const int nx = c.nx(), nu = c.nu();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        minimalconvolve(nu, c.u.data(), c.r0.data(), c.res.data(), nx, c.x.data(), c.q.data());
        benchmark::DoNotOptimize(c.q.data());
        benchmark::DoNotOptimize(c.res.data());
        benchmark::ClobberMemory();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    setcounters(state, static_cast<double>(nx) * nu, elapsed, "ns_per_excess_ordinate");
}

void convolutionsizes(benchmark::internal::Benchmark* b) {
    // The names follow the order of the ranges: range(0) is the excess count and range(1) the
    // ordinate count, as Convolution reads them. The product gives six sizes for each benchmark.
    b->ArgNames({"excess", "ordinates"})
        ->ArgsProduct({{1000, 10000, 100000}, {100, 1000}})
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_minimalconvolution)->Apply(convolutionsizes);
BENCHMARK(BM_convoluteunitgraph2)->Apply(convolutionsizes);

// Green-Ampt over a storm of hourly rain that ponds and stops ponding again and again.
void BM_lossgreenampt(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> precip(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Each cycle has 48 intervals. The first 24 follow a half sine that peaks at 30 when i %
        // 48 is 12, and the other 24 hold a steady 1.0.
        const double phase = (i % 48) / 4.0;
        precip[static_cast<std::size_t>(i)] = phase < 6.0 ? 30.0 * std::sin(phase / 6.0 * 3.14159) : 1.0;
    }
    std::vector<double> excess(precip.size());
    char message[199];
    int errorcode = 0;
    double finalloss = 0.0, finalinfiltration = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rivex::lossgreenampt(60, 5.0, finalloss, 0.3, 100.0, 10.0, 0.0, finalinfiltration, 0.1, n,
                             views::Vec<const double>(precip.data(), n), views::Vec<double>(excess.data(), n),
                             errorcode, views::Text(message, 199));
        benchmark::DoNotOptimize(excess.data());
        benchmark::DoNotOptimize(finalinfiltration);
        benchmark::ClobberMemory();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (errorcode != 0) state.SkipWithError("lossgreenampt reported an error code");
    // The work here is counted in intervals, so the counter should stay level as n grows if the
    // cost is linear.
    setcounters(state, n, elapsed, "ns_per_interval");
}

BENCHMARK(BM_lossgreenampt)->Arg(100000)->ArgName("intervals")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
