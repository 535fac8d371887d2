// The netCDF precipitation grid: "amountofprecip" (hrapy x hrapx shorts), the corner latitudes
// and longitudes, and the time of the data, through the version-2 calls.
//
// Each variable's type and shape is inquired before it is read: the version-2 read copies the
// file's own type into the caller's memory, so a grid of floats read into shorts would overrun.
// A classic file's header is walked before the library opens it (the library crashes on some
// corrupted headers), and the extent of every variable read is compared with the file's size
// (the library reads what lies past the end of a cut file as zeros). Other files, netCDF-4's
// HDF5 among them, go to the library as they are.
#include <climits>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <new>
#include <string>

#include <netcdf.h>

#include "NetcdfHeader.h"
#include "RadarData.h"

namespace xolutil {

namespace {

// The library is not thread-safe: one file at a time.
std::mutex netcdfMutex;

// The classic format is read through a buffer of this size; the library's default, the file
// system's block (4 KB), would read a 1,000 x 1,000 grid in 500 system calls.
constexpr std::size_t kReadBuffer = std::size_t(1) << 18;

// By default a failed version-2 call prints and ends the process; here it is an error return.
void quietNetcdf() {
    static std::once_flag once;
    std::call_once(once, [] { ncopts = 0; });
}

// Closes the file on every path.
struct OpenFile {
    int id;
    ~OpenFile() {
        if (id >= 0) ncclose(id);
    }
};

// Variable id when `name` exists with the type and rank given, and (when dims is given) on
// exactly those dimensions; -1 otherwise.
int variable(int ncid, const char* name, nc_type type, int rank, const int* dims = nullptr) {
    const int varid = ncvarid(ncid, name);
    if (varid < 0) return -1;
    nc_type t{};
    int ndims = 0;
    int dimids[NC_MAX_VAR_DIMS];
    int natts = 0;
    if (ncvarinq(ncid, varid, nullptr, &t, &ndims, dimids, &natts) < 0) return -1;
    if (t != type || ndims != rank) return -1;
    if (dims != nullptr)
        for (int i = 0; i < rank; ++i)
            if (dimids[i] != dims[i]) return -1;
    return varid;
}

// True when the file holds every byte of the variable's values that its header declares.
bool heldWhole(const char* fileName, const NetcdfHeader& header, int varid) {
    // A classic file's variable ids are the places in its header.
    if (varid < 0 || static_cast<std::size_t>(varid) >= header.variables.size()) return false;
    const NetcdfVariable& v = header.variables[static_cast<std::size_t>(varid)];
    if (v.end <= header.fileSize) return true;
    if (v.end == UINT64_MAX)
        std::printf(" NetCDF file '%s' is cut short: variable \"%s\" declares more bytes than any file holds\n",
                    fileName, v.name.c_str());
    else
        std::printf(" NetCDF file '%s' is cut short: variable \"%s\" ends at byte %llu, the file at byte %llu\n",
                    fileName, v.name.c_str(), static_cast<unsigned long long>(v.end),
                    static_cast<unsigned long long>(header.fileSize));
    return false;
}

// The reading shared by the free function and the member: true on success.
bool readGrid(const char* fileName, std::unique_ptr<short[]>& grid, std::unique_ptr<float[]>& lat,
              std::unique_ptr<float[]>& lon, long* nx, long* ny, std::unique_ptr<char[]>& time) {
    NetcdfHeader header;
    std::string fault;
    const NetcdfHeaderCheck check = walkNetcdfHeader(fileName, header, fault);
    if (check == NetcdfHeaderCheck::Unreadable) return false;
    if (check == NetcdfHeaderCheck::Malformed) {
        std::printf(" NetCDF header of '%s' could not be valid: %s\n", fileName, fault.c_str());
        return false;
    }

    quietNetcdf();
    const std::lock_guard<std::mutex> lock(netcdfMutex);
    // Opened with the buffer size given; everything after is the version-2 interface.
    std::size_t buffer = kReadBuffer;
    int id = -1;
    if (nc__open(fileName, NC_NOWRITE, &buffer, &id) != NC_NOERR) return false;
    const OpenFile file{id};

    const int ydim = ncdimid(file.id, "hrapy");
    const int xdim = ncdimid(file.id, "hrapx");
    if (ydim < 0 || xdim < 0) return false;
    long ylen = 0;
    long xlen = 0;
    if (ncdiminq(file.id, ydim, nullptr, &ylen) < 0 || ncdiminq(file.id, xdim, nullptr, &xlen) < 0) return false;
    // The grid goes to a Java array: ny x nx must be a positive int.
    if (ylen <= 0 || xlen <= 0 || ylen > INT_MAX / xlen) return false;

    const int gridDims[2] = {ydim, xdim};
    const int precip = variable(file.id, "amountofprecip", NC_SHORT, 2, gridDims);
    const int latid = variable(file.id, "lat", NC_FLOAT, 1);
    const int lonid = variable(file.id, "lon", NC_FLOAT, 1);
    const int timeid = variable(file.id, "timeofdata", NC_CHAR, 1);
    if (precip < 0 || latid < 0 || lonid < 0 || timeid < 0) return false;
    if (check == NetcdfHeaderCheck::Classic)
        for (const int id : {precip, latid, lonid, timeid})
            if (!heldWhole(fileName, header, id)) return false;

    std::unique_ptr<short[]> g(new (std::nothrow) short[static_cast<std::size_t>(ylen * xlen)]);
    std::unique_ptr<float[]> la(new (std::nothrow) float[4]);
    std::unique_ptr<float[]> lo(new (std::nothrow) float[4]);
    std::unique_ptr<char[]> t(new (std::nothrow) char[11]);
    if (!g || !la || !lo || !t) return false;

    const long start[2] = {0, 0};
    const long count[2] = {ylen, xlen};
    const long four = 4;
    const long ten = 10;
    if (ncvarget(file.id, precip, start, count, g.get()) < 0) return false;
    if (ncvarget(file.id, latid, start, &four, la.get()) < 0) return false;
    if (ncvarget(file.id, lonid, start, &four, lo.get()) < 0) return false;
    if (ncvarget(file.id, timeid, start, &ten, t.get()) < 0) return false;
    t[10] = '\0';

    *nx = xlen;
    *ny = ylen;
    grid = std::move(g);
    lat = std::move(la);
    lon = std::move(lo);
    time = std::move(t);
    return true;
}

}  // namespace

int read2Array(const char* fileName, std::unique_ptr<short[]>& grid, std::unique_ptr<float[]>& lat,
               std::unique_ptr<float[]>& lon, long* nx, long* ny, std::unique_ptr<char[]>& time) {
    if (!readGrid(fileName, grid, lat, lon, nx, ny, time)) {
        std::printf(" Error in NetCDF file '%s'\n", fileName);
        return 0;
    }
    return static_cast<int>(*nx * *ny);
}

long RadarData::read2Array(const char* fileName, std::unique_ptr<short[]>& grid, std::unique_ptr<float[]>& lat,
                           std::unique_ptr<float[]>& lon, long* nx, long* ny, std::unique_ptr<char[]>& time) {
    if (!readGrid(fileName, grid, lat, lon, nx, ny, time)) {
        std::cout << " Error in NetCDF file " << fileName << std::endl;
        return 0;
    }
    return *nx * *ny;
}

}  // namespace xolutil
