// GDAL reading the readers' benchmark grids: the XMRG file through a raw virtual raster
// (big-endian 16-bit values, each row framed by 8 bytes of byte counts) and the netCDF file
// through its own driver.
#include <benchmark/benchmark.h>

#include <gdal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "xolutil_bench.h"

namespace {

using namespace xolbench;

constexpr std::int64_t kCells = std::int64_t(kGridSide) * kGridSide;

std::string xmrgVrt() {
    const std::string side = std::to_string(kGridSide);
    return "<VRTDataset rasterXSize=\"" + side + "\" rasterYSize=\"" + side +
           "\"><VRTRasterBand dataType=\"Int16\" band=\"1\" subClass=\"VRTRawRasterBand\">"
           "<SourceFilename relativetoVRT=\"0\">" + gridFiles().xmrg + "</SourceFilename>"
           "<ImageOffset>" + std::to_string(gridFiles().xmrgFirstValue) + "</ImageOffset>"
           "<PixelOffset>2</PixelOffset><LineOffset>" + std::to_string(2 * kGridSide + 8) +
           "</LineOffset><ByteOrder>MSB</ByteOrder></VRTRasterBand></VRTDataset>";
}

// Opens, reads band 1 whole as `type` and closes, as a reader does for each file.
template <class T>
void readWithGdal(benchmark::State& state, const std::string& name, GDALDataType type) {
    GDALAllRegister();
    std::vector<T> values(kCells);
    for (auto _ : state) {
        GDALDatasetH ds = GDALOpen(name.c_str(), GA_ReadOnly);
        if (ds == nullptr) {
            state.SkipWithError("GDAL cannot open the grid");
            return;
        }
        if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, kGridSide, kGridSide, values.data(), kGridSide,
                         kGridSide, type, 0, 0) != CE_None)
            state.SkipWithError("GDAL read failed");
        GDALClose(ds);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["cells_per_s"] = benchmark::Counter(double(kCells), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_XmrgGdal(benchmark::State& state) { readWithGdal<float>(state, xmrgVrt(), GDT_Float32); }
BENCHMARK(BM_XmrgGdal)->Unit(benchmark::kMillisecond);

void BM_NetcdfGdal(benchmark::State& state) {
    readWithGdal<std::int16_t>(state, "NETCDF:\"" + gridFiles().netcdf + "\":amountofprecip", GDT_Int16);
}
BENCHMARK(BM_NetcdfGdal)->Unit(benchmark::kMillisecond);

}  // namespace
