// A precipitation file in the classic netCDF layouts written field by field, so that a test
// knows where every count, length and offset of its header lies. The suite checks that it writes
// byte for byte what ncgen makes of `kPrecipCdl`, in each of the three layouts.
#pragma once

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace xolutiltest {

// hrapx 10, hrapy 20, the grid value at row r, column c 10 r + c; four corners; a time of 12
// characters; one global attribute and two attributes of the grid.
inline std::string precipCdl() {
    std::string grid;
    for (int k = 0; k < 200; ++k) grid += (k ? ", " : "") + std::to_string(k);
    return "netcdf precip {\ndimensions:\n hrapx = 10;\n hrapy = 20;\n corners = 4;\n timelen = 12;\n"
           "variables:\n short amountofprecip(hrapy, hrapx);\n  amountofprecip:units = \"hundredths of mm\";\n"
           "  amountofprecip:scale = 0.01f;\n float lat(corners);\n float lon(corners);\n"
           " char timeofdata(timelen);\n :source = \"radar\";\ndata:\n amountofprecip = " + grid + ";\n"
           " lat = 35.5, 36.5, 37.5, 38.5;\n lon = -101.25, -102.25, -103.25, -104.25;\n"
           " timeofdata = \"200307141230\";\n}\n";
}

// The file of precipCdl() in layout 1, 2 or 5, with the byte offset of each header field by
// name ("numrecs", "dimension count", "name length hrapy", "length hrapy", "variable count",
// "dimension count lat", "dimension id 1 amountofprecip", "type lat", "begin lat", ...) and of
// each variable's values ("values lat").
struct PrecipFile {
    int version;
    std::string bytes;
    std::map<std::string, std::size_t> at;

    explicit PrecipFile(int layout) : version(layout) {
        // The header's length does not depend on the offsets written into it.
        write(0);
        write(bytes.size());
    }

    // Overwrites the field at `offset` with the big-endian number v of `width` bytes.
    PrecipFile& patch(std::size_t offset, std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>(v >> (8 * (width - 1 - i)));
        return *this;
    }
    PrecipFile& patch(const std::string& field, std::uint64_t v) { return patch(at.at(field), v, widthOf(field)); }

    // Bytes of a field: counts, lengths and sizes 4 (8 in CDF-5), begin 4 (8 after CDF-1), tags
    // and types 4.
    int widthOf(const std::string& field) const {
        if (field.rfind("begin", 0) == 0) return version == 1 ? 4 : 8;
        if (field.rfind("type", 0) == 0 || field.rfind("tag", 0) == 0) return 4;
        return sizeBytes();
    }

private:
    int sizeBytes() const { return version == 5 ? 8 : 4; }

    void number(std::uint64_t v, int width) {
        for (int i = width - 1; i >= 0; --i) bytes += static_cast<char>(v >> (8 * i));
    }
    void field(const std::string& what, std::uint64_t v, int width) {
        at[what] = bytes.size();
        number(v, width);
    }
    void pad() {
        while (bytes.size() % 4 != 0) bytes += '\0';
    }
    void name(const std::string& what, std::string_view s) {
        field("name length " + what, s.size(), sizeBytes());
        bytes += s;
        pad();
    }
    // One attribute of character or float values, the values big-endian.
    void attribute(const std::string& what, std::string_view n, int type, std::uint64_t count,
                   std::string_view values) {
        name(what, n);
        field("type " + what, static_cast<std::uint64_t>(type), 4);
        field("value count " + what, count, sizeBytes());
        bytes += values;
        pad();
    }
    void variable(std::string_view n, const int* dims, int ndims, int type, std::uint64_t vsize,
                  std::uint64_t begin, bool withAttributes) {
        const std::string v(n);
        name(v, n);
        field("dimension count " + v, static_cast<std::uint64_t>(ndims), sizeBytes());
        for (int k = 0; k < ndims; ++k)
            field("dimension id " + std::to_string(k) + " " + v, static_cast<std::uint64_t>(dims[k]), sizeBytes());
        if (withAttributes) {
            field("tag attributes " + v, 0x0C, 4);
            field("attribute count " + v, 2, sizeBytes());
            attribute("units", "units", 2, 16, "hundredths of mm");
            // 0.01f is 0x3C23D70A.
            attribute("scale", "scale", 5, 1, std::string("\x3c\x23\xd7\x0a", 4));
        } else {
            field("tag attributes " + v, 0, 4);
            field("attribute count " + v, 0, sizeBytes());
        }
        field("type " + v, static_cast<std::uint64_t>(type), 4);
        field("vsize " + v, vsize, sizeBytes());
        field("begin " + v, begin, version == 1 ? 4 : 8);
    }

    void write(std::size_t header) {
        bytes = std::string("CDF") + static_cast<char>(version);
        at.clear();
        field("numrecs", 0, sizeBytes());
        field("tag dimensions", 0x0A, 4);
        field("dimension count", 4, sizeBytes());
        const char* dims[4] = {"hrapx", "hrapy", "corners", "timelen"};
        const std::uint64_t lengths[4] = {10, 20, 4, 12};
        for (int k = 0; k < 4; ++k) {
            name(dims[k], dims[k]);
            field(std::string("length ") + dims[k], lengths[k], sizeBytes());
        }
        field("tag global attributes", 0x0C, 4);
        field("global attribute count", 1, sizeBytes());
        attribute("source", "source", 2, 5, "radar");
        field("tag variables", 0x0B, 4);
        field("variable count", 4, sizeBytes());
        const int grid[2] = {1, 0};
        const int corners[1] = {2};
        const int timelen[1] = {3};
        variable("amountofprecip", grid, 2, 3, 400, header, true);
        variable("lat", corners, 1, 5, 16, header + 400, false);
        variable("lon", corners, 1, 5, 16, header + 416, false);
        variable("timeofdata", timelen, 1, 2, 12, header + 432, false);
        if (header == 0) return;
        at["values amountofprecip"] = bytes.size();
        for (int k = 0; k < 200; ++k) number(static_cast<std::uint64_t>(k), 2);
        const float lat[4] = {35.5f, 36.5f, 37.5f, 38.5f};
        const float lon[4] = {-101.25f, -102.25f, -103.25f, -104.25f};
        at["values lat"] = bytes.size();
        for (float f : lat) number(std::bit_cast<std::uint32_t>(f), 4);
        at["values lon"] = bytes.size();
        for (float f : lon) number(std::bit_cast<std::uint32_t>(f), 4);
        at["values timeofdata"] = bytes.size();
        bytes += "200307141230";
    }
};

}  // namespace xolutiltest
