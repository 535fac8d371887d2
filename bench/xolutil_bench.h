// Shared inputs of the utility library's benchmarks: the 10^5 points every coordinate
// transformation gets, and the 1,000 x 1,000 XMRG and netCDF grids every reader reads.
#pragma once

#include <string>
#include <vector>

namespace xolbench {

inline constexpr int kPoints = 100000;
inline constexpr int kGridSide = 1000;

// Longitudes and latitudes (degrees) over UTM zone 15.
struct Points {
    std::vector<double> lon;
    std::vector<double> lat;
};
const Points& points();

// The grid files, written on first use into the benchmark's data folder.
struct GridFiles {
    std::string xmrg;         // no product description: record 2 is the first row
    long xmrgFirstValue = 0;  // byte offset of the first value
    std::string netcdf;       // classic format, "amountofprecip" the last variable
    long netcdfFirstValue = 0;
};
const GridFiles& gridFiles();

}  // namespace xolbench
