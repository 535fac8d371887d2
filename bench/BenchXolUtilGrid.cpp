// The utility library's readers and GCTP calls against their physical limits: a 1,000 x 1,000
// XMRG or netCDF grid read by the library's reader beside the same bytes read raw and byte
// swapped (and, for netCDF, beside the netCDF library's own read of the grid); 10^5 points through the library's GCTP loop beside calling GCTP directly. PROJ and
// GDAL, timed on the same inputs, are in their own sources (their headers stay apart from GCTP's).
#include <benchmark/benchmark.h>

#include <netcdf.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "GctpTransform.h"
#include "RadarData.h"
#include "XmrgFile.h"
#include "xolutil_bench.h"

extern "C" {
#include <gctp/proj.h>
}

namespace xolbench {

// The points are built on the first call and shared afterwards, so each transformation is timed on
// identical input and a benchmark that fetches them before its loop does not time their
// construction.
const Points& points() {
    static const Points p = [] {
        Points q;
        for (int i = 0; i < kPoints; ++i) {
            // Longitude sweeps 317 steps from -96 to just under -90 and then starts again. The
            // integer division i / 317 moves latitude up one row per sweep, from 25 to just under
            // 49 degrees.
            q.lon.push_back(-96.0 + 6.0 * (i % 317) / 317.0);
            q.lat.push_back(25.0 + 24.0 * (i / 317) / (kPoints / 317.0));
        }
        return q;
    }();
    return p;
}

namespace {

// Values run from -100 to 4899, so the byte swapping also meets negative numbers. The largest k,
// 999,999, gives a product near 7 million, well within an int.
std::int16_t gridValue(int k) { return static_cast<std::int16_t>((k * 7) % 5000 - 100); }

// Writes the high byte first whatever the byte order of the host. The shifts work on the unsigned
// copy, so a negative value needs no special case.
void put32(std::FILE* f, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    const unsigned char b[4] = {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                                static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
    std::fwrite(b, 1, 4, f);
}

void writeXmrg(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    // Each record is framed by its byte count before and after. The four 4-byte integers make 16
    // bytes, so the header record takes 4 + 16 + 4 = 24 bytes in the file.
    put32(f, 16);
    for (std::int32_t v : {400, 300, kGridSide, kGridSide}) put32(f, v);
    put32(f, 16);
    std::vector<unsigned char> row(2 * kGridSide);
    for (int j = 0; j < kGridSide; ++j) {
        for (int i = 0; i < kGridSide; ++i) {
            // The unsigned cast keeps the two's complement bits: -100 becomes 0xFF9C and is stored
            // as FF, then 9C.
            const auto v = static_cast<std::uint16_t>(gridValue(j * kGridSide + i));
            row[2 * i] = static_cast<unsigned char>(v >> 8);
            row[2 * i + 1] = static_cast<unsigned char>(v);
        }
        // A row holds 2,000 bytes of values, and its two counts bring the distance between rows to
        // 2,008 bytes. Code that computes row offsets relies on that spacing.
        put32(f, 2 * kGridSide);
        std::fwrite(row.data(), 1, row.size(), f);
        put32(f, 2 * kGridSide);
    }
    std::fclose(f);
}

// Turns a netCDF status into an exception, so a failed step ends the writing before later calls
// use identifiers that were never set.
void check(int status) {
    if (status != NC_NOERR) throw std::runtime_error(nc_strerror(status));
}

void writeNetcdf(const std::string& path) {
    int id, y, x, c, t, lat, lon, time, precip;
    check(nc_create(path.c_str(), NC_CLOBBER, &id));
    check(nc_def_dim(id, "hrapy", kGridSide, &y));
    check(nc_def_dim(id, "hrapx", kGridSide, &x));
    check(nc_def_dim(id, "corners", 4, &c));
    check(nc_def_dim(id, "timelen", 12, &t));
    check(nc_def_var(id, "lat", NC_FLOAT, 1, &c, &lat));
    check(nc_def_var(id, "lon", NC_FLOAT, 1, &c, &lon));
    check(nc_def_var(id, "timeofdata", NC_CHAR, 1, &t, &time));
    // The last dimension varies fastest in netCDF, so naming y first stores the grid row by row,
    // in the same order as the XMRG file.
    const int dims[2] = {y, x};
    // This variable has to be defined last. The classic format lays out fixed-size variables in
    // order of definition, and gridFiles finds the values by counting back from the end of the
    // file.
    check(nc_def_var(id, "amountofprecip", NC_SHORT, 2, dims, &precip));
    // Data can be written to a classic file only after define mode has ended.
    check(nc_enddef(id));
    const float la[4] = {33.6f, 33.6f, 42.5f, 42.5f};
    const float lo[4] = {-101.0f, -89.2f, -89.2f, -101.0f};
    check(nc_put_var_float(id, lat, la));
    check(nc_put_var_float(id, lon, lo));
    // The text fills the 12 characters of timelen exactly, and no terminating zero is stored.
    check(nc_put_var_text(id, time, "200307141200"));
    std::vector<short> g(static_cast<std::size_t>(kGridSide) * kGridSide);
    for (std::size_t k = 0; k < g.size(); ++k) g[k] = gridValue(static_cast<int>(k));
    check(nc_put_var_short(id, precip, g.data()));
    check(nc_close(id));
}

}  // namespace

const GridFiles& gridFiles() {
    // The files are written once per process, replacing those of an earlier run. If writing
    // throws, the static stays uninitialised and the next call tries again.
    static const GridFiles files = [] {
        const std::filesystem::path dir(HYD_XOLUTIL_BENCH_DATA);
        std::filesystem::create_directories(dir);
        GridFiles g;
        g.xmrg = (dir / "xmrg0714200312z").string();
        g.netcdf = (dir / "precip.nc").string();
        writeXmrg(g.xmrg);
        writeNetcdf(g.netcdf);
        // The first value follows the 24 bytes of the header record and the 4-byte count that
        // opens the first row, which puts it at byte 28.
        g.xmrgFirstValue = 24 + 4;
        // The last variable's values end the classic file.
        g.netcdfFirstValue =
            static_cast<long>(std::filesystem::file_size(g.netcdf)) - 2L * kGridSide * kGridSide;
        return g;
    }();
    return files;
}

}  // namespace xolbench

namespace {

using namespace xolbench;

// One operand is widened before the multiplication, so the product is computed in 64 bits.
constexpr std::int64_t kCells = std::int64_t(kGridSide) * kGridSide;

// The reader's trace lines go to /dev/null while it is timed, not into the results.
class QuietStdout {
public:
    QuietStdout() {
        // Text already buffered is flushed while descriptor 1 still leads to the real output;
        // otherwise it would be lost in /dev/null.
        std::fflush(stdout);
        saved_ = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        // Descriptor 1 now refers to /dev/null by itself, so the extra descriptor can go.
        close(null);
    }
    ~QuietStdout() {
        // This flush must come before the descriptor is restored, so that trace text still in the
        // buffer goes to /dev/null and not among the results.
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_;
};

// --- readers ----------------------------------------------------------------------------------

void BM_XmrgReader(benchmark::State& state) {
    const std::string& path = gridFiles().xmrg;
    std::vector<float> values(kCells);
    const QuietStdout quiet;
    for (auto _ : state) {
        // The reader is created inside the loop, so opening the file and parsing its header count
        // towards each iteration.
        xolutil::XmrgReader reader;
        xolutil::XmrgGridHeader header;
        xolutil::XmrgProductInfo info;
        // The calls run in this order and the chain stops at the first one that returns false.
        if (!reader.open(path.c_str()) || !reader.readGridHeader(header) || !reader.readProductInfo(info) ||
            !reader.skipHeaderRecords() || !reader.readRows(values.data()))
            state.SkipWithError("XMRG read failed");
        benchmark::DoNotOptimize(values.data());
    }
    // This counter kind multiplies the cells of one pass by the iterations and divides by the
    // time, giving cells per second.
    state.counters["cells_per_s"] = benchmark::Counter(double(kCells), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_XmrgReader)->Unit(benchmark::kMillisecond);

// The file read whole and each row's values byte swapped into place: the least any reader does.
void BM_XmrgRaw(benchmark::State& state) {
    const std::string& path = gridFiles().xmrg;
    const auto size = std::filesystem::file_size(path);
    // Both buffers are allocated once before the loop, so the timing covers reading and swapping
    // but not allocation.
    std::vector<unsigned char> bytes(size);
    std::vector<std::int16_t> values(kCells);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (std::fread(bytes.data(), 1, size, f) != size) state.SkipWithError("short read");
        std::fclose(f);
        for (int j = 0; j < kGridSide; ++j) {
            // Row j starts at byte 28 + 2,008 * j, so row 1 starts at 2,036. The step passes over
            // the byte counts between rows.
            const unsigned char* b = bytes.data() + gridFiles().xmrgFirstValue + std::int64_t(j) * (2 * kGridSide + 8);
            std::int16_t* out = values.data() + std::int64_t(j) * kGridSide;
            // The high byte comes first, and the cast to 16 bits restores the sign: FF 9C gives
            // 65,436 and then -100.
            for (int i = 0; i < kGridSide; ++i) out[i] = static_cast<std::int16_t>((b[2 * i] << 8) | b[2 * i + 1]);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["cells_per_s"] = benchmark::Counter(double(kCells), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_XmrgRaw)->Unit(benchmark::kMillisecond);

void BM_NetcdfReader(benchmark::State& state) {
    const std::string& path = gridFiles().netcdf;
    for (auto _ : state) {
        // The arrays belong to the iteration, so their release is timed along with the read.
        std::unique_ptr<short[]> grid;
        std::unique_ptr<float[]> lat, lon;
        std::unique_ptr<char[]> time;
        long nx = 0, ny = 0;
        if (xolutil::read2Array(path.c_str(), grid, lat, lon, &nx, &ny, time) != kCells)
            state.SkipWithError("netCDF read failed");
        benchmark::DoNotOptimize(grid.get());
    }
    state.counters["cells_per_s"] = benchmark::Counter(double(kCells), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NetcdfReader)->Unit(benchmark::kMillisecond);

// netCDF alone: the file opened as the reader opens it (a 256 KB read buffer), the grid read
// into a plain buffer by the library, the file closed. What the reader adds to this is its own.
void BM_NetcdfLibrary(benchmark::State& state) {
    const std::string& path = gridFiles().netcdf;
    std::vector<short> values(kCells);
    for (auto _ : state) {
        // The size is set afresh for each pass because nc__open writes the size it actually chose
        // back through the pointer.
        std::size_t buffer = std::size_t(1) << 18;
        // The identifier starts at -1 so that the close below is skipped when no file was opened.
        int id = -1, var = -1;
        const std::size_t start[2] = {0, 0};
        const std::size_t count[2] = {kGridSide, kGridSide};
        if (nc__open(path.c_str(), NC_NOWRITE, &buffer, &id) != NC_NOERR ||
            nc_inq_varid(id, "amountofprecip", &var) != NC_NOERR ||
            nc_get_vara_short(id, var, start, count, values.data()) != NC_NOERR)
            state.SkipWithError("netCDF read failed");
        if (id >= 0) nc_close(id);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["cells_per_s"] = benchmark::Counter(double(kCells), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NetcdfLibrary)->Unit(benchmark::kMillisecond);

// The variable's bytes read from their offset and byte swapped.
void BM_NetcdfRaw(benchmark::State& state) {
    const std::string& path = gridFiles().netcdf;
    std::vector<unsigned char> bytes(2 * kCells);
    std::vector<std::int16_t> values(kCells);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // The offset is the file size less the 2,000,000 bytes of the grid, so the header and the
        // corner coordinates are never read.
        std::fseek(f, gridFiles().netcdfFirstValue, SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) state.SkipWithError("short read");
        std::fclose(f);
        // Unlike the XMRG rows, these values lie back to back without counts between them, so one
        // flat loop covers the grid.
        for (std::int64_t k = 0; k < kCells; ++k)
            values[k] = static_cast<std::int16_t>((bytes[2 * k] << 8) | bytes[2 * k + 1]);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["cells_per_s"] = benchmark::Counter(double(kCells), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NetcdfRaw)->Unit(benchmark::kMillisecond);

// --- coordinate transformations ---------------------------------------------------------------

// Geographic degrees on WGS 84 to UTM zone 15 in metres, no reports.
struct Utm {
    xolutil::GctpSide in{0, 0, 4, 12, {}};
    xolutil::GctpSide out{1, 15, 2, 12, {}};
    // The pointers in files refer to these strings and to none, which must therefore be declared
    // before it. A copied Utm would still point into the original.
    std::string fn27 = std::string(HYD_GCTP_DATA) + "/nad27sp";
    std::string fn83 = std::string(HYD_GCTP_DATA) + "/nad83sp";
    char none[1] = "";
    xolutil::GctpFiles files{-1, none, -1, none, fn27.data(), fn83.data()};
};

void BM_GctpDirect(benchmark::State& state) {
    const Points& p = points();
    std::vector<double> x(kPoints), y(kPoints);
    Utm u;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            // Longitude goes first and latitude second; the result comes back as x and then y.
            double in[2] = {p.lon[i], p.lat[i]};
            double out[2];
            long flag = 0;
            // The system, zone, unit and datum codes are passed by address, so u cannot be const.
            gctp(in, &u.in.sys, &u.in.zone, u.in.parm, &u.in.unit, &u.in.datum, &u.files.ipr, u.files.efile,
                 &u.files.jpr, u.files.pfile, out, &u.out.sys, &u.out.zone, u.out.parm, &u.out.unit, &u.out.datum,
                 u.files.fn27, u.files.fn83, &flag);
            x[i] = out[0];
            y[i] = out[1];
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["points_per_s"] = benchmark::Counter(double(kPoints), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GctpDirect)->Unit(benchmark::kMillisecond);

// The bridge's point loop without JNI: the lock, the output pair's set-up, the error test.
void BM_GctpTransformPoints(benchmark::State& state) {
    const Points& p = points();
    std::vector<double> x(kPoints), y(kPoints);
    Utm u;
    for (auto _ : state) {
        // The points and settings are those of BM_GctpDirect, so the difference between the two
        // rates is what the library's loop adds.
        if (xolutil::transformPoints(kPoints, p.lon.data(), p.lat.data(), x.data(), y.data(), u.in, u.out, u.files) != 0)
            state.SkipWithError("GCTP error");
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["points_per_s"] = benchmark::Counter(double(kPoints), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GctpTransformPoints)->Unit(benchmark::kMillisecond);

}  // namespace
