// Radar precipitation on the HRAP grid: the hourly digital precipitation (HDP) product decoder,
// the conversions between latitude/longitude and HRAP, and the netCDF grid reader.
//
// HRAP is the polar stereographic grid of 4.7625 km mesh true at 60 N, oriented on 105 W, whose
// pole lies at column 401, row 1601. Everything here runs inside one call on the caller's
// thread; what a reader allocates is handed to the caller, who owns it.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace xolutil {

// A point of the HRAP grid (x the column, y the row); from HrapToLatLong, x is the longitude in
// degrees west (0 to 360) and y the latitude.
struct HRAP {
    float x;
    float y;
};

// lat in degrees north, lon in degrees positive to the west.
HRAP LatLongToHrap(float lat, float lon);
// HRAP column and row to longitude west and latitude, in single and in double precision.
HRAP HrapToLatLong(HRAP hrap);
HRAP HrapToLatLong(double x, double y);

// The HDP product grid: 131 x 131 cells centred on the radar.
inline constexpr int kHdpColumns = 131;
inline constexpr int kHdpRows = 131;
inline constexpr int kHdpCells = kHdpColumns * kHdpRows;
// Room for a product file; its envelope's TTAA00 markers restart storing at offset 16.
inline constexpr int kHdpBufferSize = 500000;

// A product file as stored for decoding: `length` bytes of `bytes` hold file data.
struct HdpProduct {
    std::unique_ptr<char[]> bytes;
    int length = 0;
};

// Reads the file into a fresh product buffer, restarting at offset 16 after every TTAA00
// marker. 0, or -1 for an empty name, a file that cannot be opened, or one too long for the
// buffer (its message printed).
int readHdpProduct(const char* fileName, HdpProduct& product);

// A decoded product as the loader hands it on.
struct HdpGrid {
    std::unique_ptr<float[]> grid;      // kHdpCells values, row by row from the origin
    std::unique_ptr<char[]> scanTime;   // "D1-D2-D3;T1:T2"
    int hrapx = 0;                      // HRAP column of the first cell
    int hrapy = 0;                      // HRAP row of the first cell
    int ncols = 0;
    int nrows = 0;
    int badrecord = 0;
};

// Reads and decodes the product file and traces its values near the reference window. The
// loader's status: 0, -1 (file, levels, origin or memory), 1 (rows that do not unpack).
int loadHdp(const char* fileName, HdpGrid& out);

class RadarData {
public:
    RadarData();
    RadarData(char*, int&);
    RadarData(char*, char*, char*, int&);
    virtual ~RadarData();
    RadarData(const RadarData&) = delete;
    RadarData& operator=(const RadarData&) = delete;

    // Decodes the product in buffer[0, length). 0, -1 (levels neither 100 nor 256, an origin
    // outside the int range, no memory) or 1 (rows that do not unpack). The scan time and the
    // origin are handed out as soon as they are known; the grid and its counts only on success.
    int getAFOS_HDP(const char* buffer, int length, std::unique_ptr<float[]>& grid,
                    std::unique_ptr<char[]>& scanTime, char site[5], int& hrapx, int& hrapy, int& ncols,
                    int& nrows, int& badrecord);

    // The netCDF reader with its message written through the standard output stream.
    long read2Array(const char* fileName, std::unique_ptr<short[]>& grid, std::unique_ptr<float[]>& lat,
                    std::unique_ptr<float[]>& lon, long* nx, long* ny, std::unique_ptr<char[]>& time);

    int setLogFileName(std::ofstream* log);
    int status();

private:
    std::ofstream* log_ = nullptr;
    std::int32_t logging_ = 0;
    std::string text_;
};

// Reads the grid "amountofprecip" (ny x nx shorts), the first 4 values of "lat" and "lon" and
// the first 10 characters of "timeofdata" of a netCDF file. nx x ny on success; 0 when the file,
// a dimension or a variable is missing, unreadable or of another type or shape (message printed,
// outputs untouched).
int read2Array(const char* fileName, std::unique_ptr<short[]>& grid, std::unique_ptr<float[]>& lat,
               std::unique_ptr<float[]>& lon, long* nx, long* ny, std::unique_ptr<char[]>& time);

// Small functions of the product source that no entry calls.
void byte_swap(void* p, unsigned size);
const char* product_description(short code);
// Cell indices of a row-major grid, last row first, each row left to right; a restart flag of 0
// starts over. Its position is kept per thread between calls.
int pos(int restart, int columns, int rows);

}  // namespace xolutil
