// PROJ's proj_trans on the GCTP benchmark's points: geographic degrees on WGS 84 to UTM zone 15.
// PROJ is a comparison only; the library uses GCTP.
#include <benchmark/benchmark.h>

#include <proj.h>

#include <vector>

#include "xolutil_bench.h"

namespace {

using namespace xolbench;

void BM_ProjTrans(benchmark::State& state) {
    PJ_CONTEXT* ctx = proj_context_create();
    // The UTM step expects radians, so the pipeline converts from degrees first and the shared
    // points can be passed unchanged.
    PJ* utm = proj_create(ctx,
                          "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad "
                          "+step +proj=utm +zone=15 +ellps=WGS84");
    // Only the context exists on this path, so it alone is destroyed before returning.
    if (utm == nullptr) {
        state.SkipWithError("PROJ could not set up UTM zone 15");
        proj_context_destroy(ctx);
        return;
    }
    const Points& p = points();
    std::vector<double> x(kPoints), y(kPoints);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            // Longitude is the first coordinate and latitude the second; height and time are zero
            // because the transformation is planar.
            const PJ_COORD c = proj_trans(utm, PJ_FWD, proj_coord(p.lon[i], p.lat[i], 0, 0));
            x[i] = c.xy.x;
            y[i] = c.xy.y;
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["points_per_s"] = benchmark::Counter(double(kPoints), benchmark::Counter::kIsIterationInvariantRate);
    // The transformation was created in the context, so it is destroyed before the context.
    proj_destroy(utm);
    proj_context_destroy(ctx);
}
BENCHMARK(BM_ProjTrans)->Unit(benchmark::kMillisecond);

}  // namespace
