// The hourly digital precipitation (HDP) product: reading the file out of its text envelope,
// decoding the header and the run-length rows of precipitation levels, and placing the 131 x 131
// grid on HRAP. Also the rest of the RadarData class and the small functions of its source.
//
// Every read is bounded by the bytes the file supplied and every header number is parsed within
// its own field, so a short or garbled product ends the decode instead of reading past it.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "RadarData.h"

namespace xolutil {

namespace {

constexpr int kFirstRow = 276;

// The stored part of the field [offset, offset + width): shorter, or empty, at the end of the data.
std::string_view field(const char* buffer, int length, int offset, int width) {
    if (offset >= length) return std::string_view("", 0);
    return {buffer + offset, static_cast<std::size_t>(width < length - offset ? width : length - offset)};
}

// The number at the start of a field as the C text conversions read it (leading white space,
// a sign, the digits), but never beyond the field. ec is from_chars's verdict.
template <class T>
std::errc fieldNumber(std::string_view s, T& v) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) return std::errc::invalid_argument;
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
    (void)end;
    if (ec == std::errc() && negative) v = -v;
    return ec;
}

// Decimal number at the start of the field, 0 when there is none; NaN when out of range.
double fieldDouble(std::string_view s) {
    double v = 0.0;
    const std::errc ec = fieldNumber(s, v);
    if (ec == std::errc::result_out_of_range) return NAN;
    return ec == std::errc() ? v : 0.0;
}

// Whole number at the start of the field, 0 when there is none or it does not fit 16 bits
// (the header holds its counts and codes as 16-bit integers).
short fieldShort(std::string_view s) {
    int v = 0;
    if (fieldNumber(s, v) != std::errc()) return 0;
    return v >= -32768 && v <= 32767 ? static_cast<short>(v) : 0;
}

// A double in single precision; beyond the float range it becomes an infinity.
float toFloat(double d) {
    constexpr double overflow = static_cast<double>(FLT_MAX) + 0x1.0p103;
    if (std::isnan(d) || std::fabs(d) < overflow) return static_cast<float>(d);
    return d > 0.0 ? HUGE_VALF : -HUGE_VALF;
}

// A two-character date or time field; a digit followed by a blank is that digit padded with 0.
std::string twoDigits(std::string_view f) {
    if (f.size() == 2 && f[1] == ' ') return std::string("0") + f[0];
    return std::string(f);
}

int byteAt(const char* buffer, int offset) { return static_cast<unsigned char>(buffer[offset]); }

int halfword(const char* buffer, int offset) {
    return static_cast<std::int16_t>((byteAt(buffer, offset) << 8) | byteAt(buffer, offset + 1));
}

long fullword(const char* buffer, int offset) {
    const std::uint32_t u = (std::uint32_t(byteAt(buffer, offset)) << 24) |
                            (std::uint32_t(byteAt(buffer, offset + 1)) << 16) |
                            (std::uint32_t(byteAt(buffer, offset + 2)) << 8) | std::uint32_t(byteAt(buffer, offset + 3));
    return static_cast<std::int32_t>(u);
}

int unpackError() {
    std::cerr << "Stage 1 data does not unpack correctly" << std::endl;
    return 1;
}

// The grid origin: the HRAP cell that holds the window's corner, 65 cells west and south of the
// radar's centre cell; false when it lies outside the int range (a garbled position).
bool originCell(float centre, int& cell) {
    const float corner = std::floor(centre - 65.0f);
    if (!(corner >= -2147483648.0f && corner < 2147483648.0f)) return false;
    cell = static_cast<int>(corner);
    return true;
}

}  // namespace

RadarData::RadarData() = default;
RadarData::RadarData(char*, int&) {}
RadarData::RadarData(char*, char*, char*, int&) {}
RadarData::~RadarData() = default;

int RadarData::setLogFileName(std::ofstream* log) {
    log_ = log;
    logging_ = 1;
    return 0;
}

int RadarData::status() { return 0; }

int readHdpProduct(const char* fileName, HdpProduct& product) {
    if (fileName[0] == '\0') return -1;
    std::printf("(jni)Processing Raw Binary File\n");
    std::printf("(jni)input file name: %s\n", fileName);
    std::FILE* f = std::fopen(fileName, "rb");
    if (f == nullptr) {
        std::printf("(jni)un-successfull open: %s\n", fileName);
        return -1;
    }
    std::printf("successfully opened: %s\n", fileName);
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[kHdpBufferSize]());
    if (!bytes) {
        std::fclose(f);
        std::printf("(jni)cannot allocate the product buffer for: %s\n", fileName);
        return -1;
    }
    char* b = bytes.get();
    int off = 0;
    for (int c = std::getc(f); c != EOF; c = std::getc(f)) {
        if (off >= kHdpBufferSize) {
            std::fclose(f);
            std::printf("(jni)product longer than its buffer of %d bytes: %s\n", kHdpBufferSize, fileName);
            return -1;
        }
        b[off] = static_cast<char>(c);
        if (off >= 5 && std::memcmp(b + off - 5, "TTAA00", 6) == 0) {
            std::printf("found marker !\n");
            off = 16;
        } else {
            ++off;
        }
    }
    std::fclose(f);
    product.bytes = std::move(bytes);
    product.length = off;
    return 0;
}

int RadarData::getAFOS_HDP(const char* buffer, int length, std::unique_ptr<float[]>& grid,
                           std::unique_ptr<char[]>& scanTime, char site[5], int& hrapx, int& hrapy, int& ncols,
                           int& nrows, int& /*badrecord*/) {
    // 1. Identification and the radar's position.
    const std::string_view name = field(buffer, length, 0, 6);
    std::printf("getAFOS_HDP - product name: %.*s\n", static_cast<int>(name.size()), name.data());
    const std::string_view siteField = field(buffer, length, 17, 4);
    std::memcpy(site, siteField.data(), siteField.size());
    site[siteField.size()] = '\0';
    std::printf("site: %s\n", site);
    const short product = fieldShort(field(buffer, length, 60, 2));
    std::printf("product: %d\n", product);
    const float deg_lat = toFloat(fieldDouble(field(buffer, length, 62, 10)));
    const float deg_lon = toFloat(fieldDouble(field(buffer, length, 72, 14)));
    std::printf("deg_lat: %6.2f\n", deg_lat);
    std::printf("deg_lon: %6.2f\n", deg_lon);

    // 2. Scan time D1-D2-D3;T1:T2.
    const std::string d3 = twoDigits(field(buffer, length, 86, 2));
    const std::string d1 = twoDigits(field(buffer, length, 88, 2));
    const std::string d2 = twoDigits(field(buffer, length, 90, 2));
    const std::string t1 = twoDigits(field(buffer, length, 92, 2));
    const std::string t2 = twoDigits(field(buffer, length, 94, 2));
    const std::string dt = d1 + "-" + d2 + "-" + d3;
    const std::string tm = t1 + ":" + t2;
    std::printf("dt: %s\n", dt.c_str());
    std::printf("tm: %s\n", tm.c_str());
    scanTime.reset(new (std::nothrow) char[dt.size() + tm.size() + 2]);
    if (!scanTime) {
        std::printf("getAFOS_HDP: cannot allocate the scan time\n");
        return -1;
    }
    std::memcpy(scanTime.get(), dt.data(), dt.size());
    scanTime[dt.size()] = ';';
    std::memcpy(scanTime.get() + dt.size() + 1, tm.data(), tm.size());
    scanTime[dt.size() + tm.size() + 1] = '\0';
    std::printf("scanTime: '%s'\n", scanTime.get());

    // 3. Level rule.
    const float minval = toFloat(fieldDouble(field(buffer, length, 116, 6)) / 10.0);
    float increment = toFloat(fieldDouble(field(buffer, length, 122, 6)) / 10.0);
    const short nlevels = fieldShort(field(buffer, length, 128, 6));
    std::printf("min. data val:    %-5.1f dBA\n", minval / 10);
    std::printf("min. data val:    %-5.1f dBA\n", minval);
    std::printf("nlevels: %d\n", nlevels);
    if (nlevels != 100 && nlevels != 256) {
        std::printf("\n");
        std::printf("Warning: Maximun levels not set to 100 or 256 ");
        std::printf("Program operation terminated! ");
        std::printf("\n\n");
        return -1;
    }
    if (nlevels == 256) increment = static_cast<float>(increment / 100.0);
    std::printf("increment:        %-5.1f dBA\n", increment / 10);
    std::printf("increment:        %-5.3f dBA\n", increment);
    if (length >= 262) std::printf("symbology offset: %ld\n", fullword(buffer, 258));

    // 4. Further header words, as far as the product has them.
    for (int off = 240; off <= 298 && off + 1 < length; off += 2)
        std::printf("count: %d      halfword: %d\n", off, halfword(buffer, off));
    static constexpr char letters[] = "abcdefgh";
    for (int i = 0; i < 8 && 272 + i / 2 < length; ++i) std::printf("%c: %d\n", letters[i], byteAt(buffer, 272 + i / 2));
    std::printf("nrows: %d\n", kHdpRows);
    std::printf("ncols: %d\n", kHdpColumns);
    std::printf("latitude:   %6.2f\n", deg_lat);
    std::printf("longitude:  %6.2f\n\n", deg_lon);

    // 5. Origin: the window spans 65 cells to each side of the radar's cell.
    const HRAP centre = LatLongToHrap(deg_lat, -deg_lon);
    if (!originCell(centre.x, hrapx) || !originCell(centre.y, hrapy)) {
        std::printf("getAFOS_HDP: radar position %6.2f %6.2f lies outside the HRAP grid's range\n", deg_lat, deg_lon);
        return -1;
    }
    std::printf("Hrap X: %d\n", hrapx);
    std::printf("Hrap Y: %d\n\n", hrapy);

    // 6. The grid and the tallies of the levels met.
    std::unique_ptr<float[]> cells(new (std::nothrow) float[kHdpCells]());
    if (!cells) {
        std::printf("getAFOS_HDP: cannot allocate the grid\n");
        return -1;
    }
    // The value of each level, formed once per decode: 10^(s / 10) of s = min + v x increment dBA.
    float value[256];
    value[0] = 0.0f;
    value[255] = static_cast<float>(-1.0E38);
    for (int v = 1; v < 255; ++v) {
        const float s = minval + static_cast<float>(v) * increment;
        value[v] = toFloat(std::pow(10.0, double(s) / 10.0));
    }
    int total = 0;
    int column = 0;
    int gridRows = 0;
    int maxLevel = 0;
    int minLevel = 255;
    int zeros = 0, udefs = 0, range10 = 0, range50 = 0, range100 = 0, range200 = 0, range255 = 0;

    // 7. Run-length rows: byte r + 1 counts the row's bytes, the pairs (run, level) follow.
    for (int r = kFirstRow;; ) {
        if (r + 1 >= length) return unpackError();
        const int rowBytes = byteAt(buffer, r + 1);
        if (rowBytes == 0 || r + rowBytes > length) return unpackError();
        const int pairs = rowBytes / 2 - 1;
        for (int k = 0; k < pairs; ++k) {
            const int run = byteAt(buffer, r + 2 * (k + 1));
            const int level = byteAt(buffer, r + 2 * (k + 1) + 1);
            total += run;
            column += run;
            if (column > kHdpColumns) return unpackError();
            if (column == kHdpColumns) {
                column = 0;
                ++gridRows;
            }
            if (nlevels != 256) {
                std::cout << "Maximum levels not equal to 256" << std::endl;
                return 1;
            }
            if (level > maxLevel && level != 255) maxLevel = level;
            if (level < minLevel) minLevel = level;
            // Runs past the grid's last cell mean the rows do not describe this grid.
            if (total > kHdpCells) return unpackError();
            int& tally = level == 0     ? zeros
                         : level == 255 ? udefs
                         : level <= 10  ? range10
                         : level <= 50  ? range50
                         : level <= 100 ? range100
                         : level <= 200 ? range200
                                        : range255;
            tally += run;
            std::fill(cells.get() + (total - run), cells.get() + total, value[level]);
        }
        if (total >= kHdpCells) break;
        r += rowBytes;
    }

    // 8. Summary.
    std::printf("\nmax_level: %d\n", maxLevel);
    std::printf("min_level: %d\n\n", minLevel);
    std::printf("zeros:         %d\n", zeros);
    std::printf("udefs:         %d\n\n", udefs);
    std::printf("range   0- 10: %d\n", range10);
    std::printf("range  10- 50: %d\n", range50);
    std::printf("range  50-100: %d\n", range100);
    std::printf("range 100-200: %d\n", range200);
    std::printf("range 200-255: %d\n\n", range255);
    ncols = kHdpColumns;
    nrows = kHdpRows;
    grid = std::move(cells);
    return 0;
}

int loadHdp(const char* fileName, HdpGrid& out) {
    HdpProduct product;
    int status = readHdpProduct(fileName, product);
    if (status == 0) {
        RadarData radar;
        char site[5];
        status = radar.getAFOS_HDP(product.bytes.get(), product.length, out.grid, out.scanTime, site, out.hrapx,
                                   out.hrapy, out.ncols, out.nrows, out.badrecord);
    }
    if (status != 0) return status;

    std::printf("hrapx: %d\n", out.hrapx);
    std::printf("hrapy: %d\n", out.hrapy);
    // Cells of the reference window, columns 613 to 620 and rows 511 to 519.
    for (int i = 0; i < out.ncols * out.nrows; ++i) {
        const long long col = static_cast<long long>(out.hrapx) + i % out.ncols;
        const long long row = static_cast<long long>(out.hrapy) + i / out.ncols;
        if (col >= 613 && col <= 620 && row >= 511 && row <= 519)
            std::printf("col: %lld row: %lld cell: %d value: %g\n", col, row, i, out.grid[i]);
    }
    std::printf("badrecord: %d\n", out.badrecord);
    return 0;
}

void byte_swap(void* p, unsigned size) {
    if (size != 2 && size != 4) return;
    unsigned char* b = static_cast<unsigned char*>(p);
    for (unsigned i = 0; i < size / 2; ++i) std::swap(b[i], b[size - 1 - i]);
}

const char* product_description(short code) {
    return code == 81 ? "Hourly Digital Precipitation Array" : "unknown product";
}

int pos(int restart, int columns, int rows) {
    thread_local int position = 0;
    thread_local int column = 0;
    if (restart == 0) {
        position = columns * rows - columns - 1;
        column = 0;
    }
    if (column == columns) {
        column = 0;
        position -= 2 * columns;
    }
    ++column;
    return ++position;
}

}  // namespace xolutil
