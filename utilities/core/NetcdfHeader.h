// The header of a classic netCDF file (the CDF-1, CDF-2 and CDF-5 layouts), walked before the
// netCDF library is let near it.
//
// Debian's netCDF trusts the counts and lengths of a classic header: a corrupted name length
// ends the process inside its open, and a count of two thousand million dimensions takes tens of
// gigabytes and a minute before it fails. It also reads the values of a file cut short as zeros,
// without an error. The walk checks every count, name length, value count and offset against the
// file's size and the library's own limits, in time and memory bounded by the file's size, and
// gives each variable the extent its values need, so that a cut file is known before it is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xolutil {

// One variable as the header declares it; its index in `NetcdfHeader::variables` is the
// library's variable id.
struct NetcdfVariable {
    std::string name;
    int type = 0;           // the library's type code (1 byte ... 11 unsigned 64-bit)
    bool record = false;    // its first dimension is the record dimension
    std::uint64_t begin = 0;
    // One past the last byte its values need, records included (records as the header counts
    // them); UINT64_MAX when that lies beyond any file.
    std::uint64_t end = 0;
};

struct NetcdfHeader {
    int version = 0;            // 1 classic, 2 64-bit offsets, 5 64-bit data
    std::uint64_t fileSize = 0;
    std::uint64_t numrecs = 0;  // records the header declares
    std::uint64_t headerSize = 0;
    std::vector<NetcdfVariable> variables;
};

enum class NetcdfHeaderCheck {
    Classic,     // a header that could be valid; `header` describes it
    NotClassic,  // not a classic file (a netCDF-4/HDF5 file, or not netCDF at all): the library's to judge
    Malformed,   // a classic file whose header could not be valid; `fault` says why
    Unreadable,  // not a regular file that can be opened and read; `fault` says why
};

// Walks the header of the named file. The header is read a part at a time, never beyond the
// file's end and never more than the header itself holds.
NetcdfHeaderCheck walkNetcdfHeader(const char* fileName, NetcdfHeader& header, std::string& fault);

}  // namespace xolutil
