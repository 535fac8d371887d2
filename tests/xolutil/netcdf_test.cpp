// The netCDF grid reader on files that ncgen builds from CDL texts written here.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RadarData.h"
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

}  // namespace
