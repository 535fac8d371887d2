// The netCDF grid reader on files that ncgen builds from CDL texts written here.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RadarData.h"
#include "mutants.h"
#include "netcdf_test_file.h"
#include "xolutil_test_support.h"

using namespace xolutil;
using namespace xolutiltest;

namespace {

// A file of hrapx 10 and hrapy 20 whose grid value at row r, column c is 10 r + c, with the
// variables' declarations replaceable one by one.
struct Cdl {
    std::string precip = "short amountofprecip(hrapy, hrapx);";
    std::string lat = "float lat(corners);";
    std::string lon = "float lon(corners);";
    std::string time = "char timeofdata(timelen);";
    std::string extraDims;
    std::string precipName = "amountofprecip";
    std::string precipData;
    std::string timeData = "\"200307141230\"";
    int corners = 4;

    std::string text() const {
        std::string grid;
        for (int k = 0; k < 200; ++k) grid += (k ? ", " : "") + std::to_string(k);
        std::string la = "35.5", lo = "-101.25";
        for (int i = 1; i < corners; ++i) {
            la += ", " + std::to_string(35.5 + i);
            lo += ", " + std::to_string(-101.25 - i);
        }
        return "netcdf precip {\ndimensions:\n hrapx = 10;\n hrapy = 20;\n corners = " + std::to_string(corners) +
               ";\n timelen = 12;\n" + extraDims + "variables:\n " + precip + "\n " + lat + "\n " + lon + "\n " +
               time + "\ndata:\n " + precipName + " = " + (precipData.empty() ? grid : precipData) + ";\n lat = " + la +
               ";\n lon = " + lo + ";\n timeofdata = " + timeData + ";\n}\n";
    }
};

// Builds the file with ncgen and returns its path.
std::string build(const ScratchDir& dir, const Cdl& cdl, const std::string& name = "precip") {
    const std::string cdlPath = dir.write(name + ".cdl", cdl.text());
    const std::string nc = dir.file(name + ".nc");
    run("ncgen -o " + nc + " " + cdlPath);
    return nc;
}

struct Read {
    long result = -1;
    std::unique_ptr<short[]> grid;
    std::unique_ptr<float[]> lat, lon;
    std::unique_ptr<char[]> time;
    long nx = -7, ny = -7;
    std::string out;
};

Read read(const std::string& path, bool member = false) {
    Read r;
    testing::internal::CaptureStdout();
    if (member) {
        RadarData radar;
        r.result = radar.read2Array(path.c_str(), r.grid, r.lat, r.lon, &r.nx, &r.ny, r.time);
    } else {
        r.result = read2Array(path.c_str(), r.grid, r.lat, r.lon, &r.nx, &r.ny, r.time);
    }
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

TEST(NetcdfGrid, ReadsGridCornersAndTime) {
    const ScratchDir dir;
    const std::string path = build(dir, Cdl());
    for (bool member : {false, true}) {
        const Read r = read(path, member);
        ASSERT_EQ(r.result, 200) << r.out;
        EXPECT_EQ(r.nx, 10);
        EXPECT_EQ(r.ny, 20);
        for (int row = 0; row < 20; ++row)
            for (int col = 0; col < 10; ++col) EXPECT_EQ(r.grid[row * 10 + col], 10 * row + col);
        EXPECT_EQ(r.lat[0], 35.5f);
        EXPECT_EQ(r.lat[3], 38.5f);
        EXPECT_EQ(r.lon[3], -104.25f);
        // The first ten of the variable's twelve characters.
        EXPECT_STREQ(r.time.get(), "2003071412");
        EXPECT_EQ(r.out, "");
    }
}

TEST(NetcdfGrid, FilesOfAnotherShapeAreRefused) {
    struct Case {
        const char* what;
        Cdl cdl;
    };
    auto with = [](auto change) {
        Cdl c;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"grid of floats", with([](Cdl& c) { c.precip = "float amountofprecip(hrapy, hrapx);"; })},
        {"grid of ints", with([](Cdl& c) { c.precip = "int amountofprecip(hrapy, hrapx);"; })},
        {"grid with a time dimension", with([](Cdl& c) {
             c.extraDims = " t = 2;\n";
             c.precip = "short amountofprecip(t, hrapy, hrapx);";
             std::string d;
             for (int k = 0; k < 400; ++k) d += (k ? ", " : "") + std::to_string(k % 100);
             c.precipData = d;
         })},
        {"grid with its dimensions swapped", with([](Cdl& c) { c.precip = "short amountofprecip(hrapx, hrapy);"; })},
        {"grid missing", with([](Cdl& c) {
             c.precip = "short precip(hrapy, hrapx);";
             c.precipName = "precip";
         })},
        {"latitudes in double", with([](Cdl& c) { c.lat = "double lat(corners);"; })},
        {"three corners", with([](Cdl& c) { c.corners = 3; })},
        {"time of numbers", with([](Cdl& c) {
             c.time = "int timeofdata(timelen);";
             c.timeData = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12";
         })},
    };
    const ScratchDir dir;
    int k = 0;
    for (const Case& c : cases) {
        const std::string path = build(dir, c.cdl, "f" + std::to_string(k++));
        const Read r = read(path);
        EXPECT_EQ(r.result, 0) << c.what;
        EXPECT_EQ(r.out, " Error in NetCDF file '" + path + "'\n") << c.what;
        EXPECT_EQ(r.grid, nullptr) << c.what;
        EXPECT_EQ(r.nx, -7) << c.what;
    }
}

TEST(NetcdfGrid, MissingOrForeignFilesAreErrorsNotExits) {
    const ScratchDir dir;
    const std::string absent = dir.file("absent.nc");
    const std::string text = dir.write("text.nc", "this is not a netCDF file\n");
    for (const std::string& path : {absent, text}) {
        Read r = read(path);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.out, " Error in NetCDF file '" + path + "'\n");
        r = read(path, true);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.out, " Error in NetCDF file " + path + "\n");
    }
}

TEST(NetcdfGrid, ReadsEveryLayoutTheLibraryKnows) {
    // The classic layouts and netCDF-4's HDF5, which goes to the library unwalked.
    const ScratchDir dir;
    for (const char* kind : {"1", "2", "5", "nc4"}) {
        const std::string cdl = dir.write(std::string("k") + kind + ".cdl", Cdl().text());
        const std::string nc = dir.file(std::string("k") + kind + ".nc");
        run(std::string("ncgen -k ") + kind + " -o " + nc + " " + cdl);
        const Read r = read(nc);
        ASSERT_EQ(r.result, 200) << kind << "\n" << r.out;
        EXPECT_EQ(r.grid[199], 199) << kind;
        EXPECT_EQ(r.lon[3], -104.25f) << kind;
        EXPECT_STREQ(r.time.get(), "2003071412") << kind;
    }
}

TEST(NetcdfGrid, FileCutShortIsRefusedWhereverItEnds) {
    // The library reads what lies past the end of a cut file as zeros, without an error: cut
    // inside the grid, a 20 x 10 grid came back as its first values and zeros, with an empty time.
    // Every cut, from the first byte to the last, is refused; none gives a grid.
    const ScratchDir dir;
    for (int version : {1, 2, 5}) {
        const PrecipFile f(version);
        const std::size_t grid = f.at.at("values amountofprecip");
        const std::string path = dir.file("cut");
        for (std::size_t n = 0; n < f.bytes.size(); ++n) {
            dir.write("cut", f.bytes.substr(0, n));
            const Read r = read(path);
            ASSERT_EQ(r.result, 0) << "layout " << version << " cut at " << n << "\n" << r.out;
            ASSERT_EQ(r.grid, nullptr);
            ASSERT_EQ(r.nx, -7);
        }
        dir.write("cut", f.bytes.substr(0, grid + 44));
        EXPECT_EQ(read(path, true).result, 0);
        const std::string message = " NetCDF file '" + path + "' is cut short: variable \"amountofprecip\" ends at byte " +
                                    std::to_string(grid + 400) + ", the file at byte " + std::to_string(grid + 44) +
                                    "\n Error in NetCDF file '" + path + "'\n";
        EXPECT_EQ(read(path).out, message);
    }
}

TEST(NetcdfGrid, FilesThatCrashedOrFooledTheLibraryAreRefused) {
    // Each is the test's precipitation file with one field changed. Before the header was
    // walked, the library's open crashed on the first two when their allocations failed (as under
    // a 4 GB address-space limit), spent 21 GB and 50 s on the third, and opened the fourth
    // without an error, reading its first dimension's name from beyond the end of the file.
    struct Case {
        const char* what;
        int version;
        const char* field;
        std::uint64_t value;
        std::size_t cut;
        const char* fault;
    };
    const Case cases[] = {
        {"dimension count 0x04000004", 1, "dimension count", 0x04000004, 0,
         "at byte 12: dimension count 67108868 is more than the 780 bytes after it can hold"},
        {"variable count 0x04000004", 1, "variable count", 0x04000004, 0,
         "at byte 120: variable count 67108868 is more than the 672 bytes after it can hold"},
        {"17 bytes declaring 1963934976 dimensions", 1, "dimension count", 1963934976, 17,
         "at byte 12: dimension count 1963934976 is more than the 1 bytes after it can hold"},
        {"126 bytes, a name length of 0xc50e", 1, "name length hrapx", 0xc50e, 126,
         "at byte 16: dimension name length 50446 is not within 1 to 256"},
    };
    const ScratchDir dir;
    for (const Case& c : cases) {
        PrecipFile f(c.version);
        f.patch(c.field, c.value);
        if (c.cut != 0) f.bytes.resize(c.cut);
        const std::string path = dir.write("bad.nc", f.bytes);
        const Read r = read(path);
        EXPECT_EQ(r.result, 0) << c.what;
        EXPECT_EQ(r.out, " NetCDF header of '" + path + "' could not be valid: " + c.fault + "\n Error in NetCDF file '" +
                             path + "'\n")
            << c.what;
        EXPECT_EQ(r.grid, nullptr) << c.what;
    }
}

// --- mutants ----------------------------------------------------------------------------------

std::string bigEndian(const void* values, std::size_t count, std::size_t width) {
    std::string s;
    const auto* b = static_cast<const unsigned char*>(values);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = width; k-- > 0;) s += static_cast<char>(b[i * width + k]);
    return s;
}

TEST(NetcdfMutants, EveryMutantIsRefusedOrGivesValuesTheFileHolds) {
    // The test's precipitation file in each layout; every field of its header is given hostile
    // values. A success must hand back values that stand in the file: where the header is the
    // valid one, exactly at their places; else somewhere in it (never the zeros of a cut file).
    int read = 0;
    for (int version : {1, 2, 5}) {
        const PrecipFile valid(version);
        const std::size_t headerSize = valid.at.at("values amountofprecip");
        std::vector<Field> fields;
        for (const auto& [name, offset] : valid.at)
            if (name.rfind("values", 0) != 0) fields.push_back({offset, valid.widthOf(name)});
        Mutator mutator(valid.bytes, fields, 1000u + static_cast<unsigned>(version));
        read += runMutants(mutator, 1000, [&](const std::string& path, const Mutant& m,
                                              std::vector<std::string>& faults) {
            Read r;
            r.result = read2Array(path.c_str(), r.grid, r.lat, r.lon, &r.nx, &r.ny, r.time);
            if (r.result == 0) return false;
            const std::string what = "layout " + std::to_string(version) + ": " + m.what;
            if (r.result != r.nx * r.ny) faults.push_back(what + "result " + std::to_string(r.result));
            const std::string grid = bigEndian(r.grid.get(), static_cast<std::size_t>(r.result), 2);
            const std::string lat = bigEndian(r.lat.get(), 4, 4);
            const std::string lon = bigEndian(r.lon.get(), 4, 4);
            const std::string time(r.time.get(), 10);
            if (m.bytes.size() >= valid.bytes.size() && m.bytes.compare(0, headerSize, valid.bytes, 0, headerSize) == 0) {
                if (m.bytes.compare(valid.at.at("values amountofprecip"), grid.size(), grid) != 0 ||
                    m.bytes.compare(valid.at.at("values lat"), 16, lat) != 0 ||
                    m.bytes.compare(valid.at.at("values lon"), 16, lon) != 0 ||
                    m.bytes.compare(valid.at.at("values timeofdata"), 10, time) != 0)
                    faults.push_back(what + "values not those at their places");
            } else {
                std::size_t from = 0;
                if (!holdsFrom(m.bytes, grid, from) || m.bytes.find(lat) == std::string::npos ||
                    m.bytes.find(lon) == std::string::npos || m.bytes.find(time) == std::string::npos)
                    faults.push_back(what + "values the file does not hold");
            }
            return true;
        });
    }
    EXPECT_GT(read, 200);
}

}  // namespace
