// The walk of classic netCDF headers: on files that ncgen makes (the outside reference for the
// three layouts), and on headers whose counts, lengths and offsets no valid file could hold.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iterator>
#include <string>
#include <vector>

#include "NetcdfHeader.h"
#include "netcdf_test_file.h"
#include "xolutil_test_support.h"

using namespace xolutil;
using namespace xolutiltest;

namespace {

// Writes the CDL text to <name>.cdl in the scratch directory and has ncgen compile it into
// <name>.nc, whose path it returns. The kind goes to ncgen's -k option: "1", "2" and "5" choose
// the classic layouts, "nc4" the HDF5 one. A second call with the same name in the same directory
// writes to the same paths, so a caller has to finish with one file before it makes the next.
std::string ncgen(const ScratchDir& dir, const std::string& name, const std::string& cdl, const char* kind) {
    const std::string text = dir.write(name + ".cdl", cdl);
    const std::string nc = dir.file(name + ".nc");
    run(std::string("ncgen -k ") + kind + " -o " + nc + " " + text);
    return nc;
}

// Binary mode and unformatted reading keep every byte, so size() is the length of the file. A file
// that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One walk's verdict with the header and the fault text it filled in, kept together so that a
// failed check can print the reason.
struct Walked {
    NetcdfHeaderCheck check;
    NetcdfHeader header;
    std::string fault;
};

Walked walk(const std::string& path) {
    Walked w;
    w.check = walkNetcdfHeader(path.c_str(), w.header, w.fault);
    return w;
}

// The other tests patch, cut and measure PrecipFile by the offsets in its map instead of running
// ncgen. They mean something only while its bytes equal ncgen's for the same CDL, which this
// comparison of whole files establishes for each layout.
TEST(NetcdfHeader, TestFileIsWhatNcgenWrites) {
    const ScratchDir dir;
    for (int version : {1, 2, 5}) {
        const std::string nc = ncgen(dir, "v" + std::to_string(version), precipCdl(), std::to_string(version).c_str());
        EXPECT_EQ(PrecipFile(version).bytes, slurp(nc)) << "layout " << version;
    }
}

// Checks the walk against the offsets PrecipFile recorded. The ends can equal the next begins
// because no padding comes between: the grid takes 400 bytes and each corner array 16, all
// multiples of 4.
TEST(NetcdfHeader, EachVariableEndsWhereItsValuesEnd) {
    const ScratchDir dir;
    for (int version : {1, 2, 5}) {
        const PrecipFile f(version);
        const Walked w = walk(dir.write("p" + std::to_string(version), f.bytes));
        ASSERT_EQ(w.check, NetcdfHeaderCheck::Classic) << w.fault;
        EXPECT_EQ(w.header.version, version);
        EXPECT_EQ(w.header.fileSize, f.bytes.size());
        // The header is expected to stop exactly where the first variable's values start, with no
        // gap.
        EXPECT_EQ(w.header.headerSize, f.at.at("values amountofprecip"));
        const char* names[4] = {"amountofprecip", "lat", "lon", "timeofdata"};
        // The type numbers of netCDF: 3 is short, 5 is float and 2 is char.
        const int types[4] = {3, 5, 5, 2};
        // Fatal on a mismatch, since the loop below indexes four variables without checking.
        ASSERT_EQ(w.header.variables.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            const NetcdfVariable& v = w.header.variables[k];
            EXPECT_EQ(v.name, names[k]);
            EXPECT_EQ(v.type, types[k]);
            EXPECT_FALSE(v.record);
            EXPECT_EQ(v.begin, f.at.at(std::string("values ") + names[k]));
            // Each variable's values end where the next one's begin; the last ends the file.
            EXPECT_EQ(v.end, k < 3 ? f.at.at(std::string("values ") + names[k + 1]) : f.bytes.size()) << names[k];
        }
    }
}

// With two record variables a record takes 8 + 4 = 12 bytes, so three take 36. The lone variable
// of shorts takes 6 bytes a record, 18 in all, where padding would make it 24 and put its end past
// the end of the file.
TEST(NetcdfHeader, RecordVariablesEndWithTheirLastRecord) {
    // Three records. Two record variables share each record, each padded to 4 bytes (three
    // shorts take 8); a lone record variable of shorts is not padded. ncgen writes each file to
    // the end of its last record.
    struct Case {
        const char* what;
        const char* variables;
        const char* data;
    };
    const Case cases[] = {
        {"two record variables", " short r(time, x);\n float s(time);\n short fixed(x);\n",
         " r = 1, 2, 3, 4, 5, 6, 7, 8, 9;\n s = 1, 2, 3;\n fixed = 7, 8, 9;\n"},
        {"one record variable of shorts", " short r(time, x);\n short fixed(x);\n",
         " r = 1, 2, 3, 4, 5, 6, 7, 8, 9;\n fixed = 7, 8, 9;\n"},
    };
    const ScratchDir dir;
    for (const Case& c : cases) {
        const std::string cdl = std::string("netcdf rec {\ndimensions:\n time = UNLIMITED;\n x = 3;\nvariables:\n") +
                                c.variables + "data:\n" + c.data + "}\n";
        for (const char* kind : {"1", "2", "5"}) {
            // Each kind overwrites the same rec.nc, so the walk and the size check below must both
            // come before the next round.
            const std::string nc = ncgen(dir, "rec", cdl, kind);
            const Walked w = walk(nc);
            ASSERT_EQ(w.check, NetcdfHeaderCheck::Classic) << c.what << ": " << w.fault;
            EXPECT_EQ(w.header.numrecs, 3u) << c.what;
            // The greatest end is sought over all variables because the list follows the
            // declarations, while the file holds record data after the fixed data: "fixed" is
            // declared last but does not end the file.
            std::uint64_t last = 0;
            for (const NetcdfVariable& v : w.header.variables) {
                EXPECT_EQ(v.record, v.name != "fixed") << v.name;
                if (v.name == "fixed") {
                    // Three shorts are 6 bytes: the end excludes the 2 bytes that pad the values
                    // to a multiple of 4.
                    EXPECT_EQ(v.end, v.begin + 6) << c.what;
                }
                last = std::max(last, v.end);
            }
            EXPECT_EQ(last, slurp(nc).size()) << c.what << ", layout " << kind;
        }
    }
}

TEST(NetcdfHeader, FilesThatAreNotClassicGoToTheLibrary) {
    const ScratchDir dir;
    const std::string hdf5 = ncgen(dir, "nc4", precipCdl(), "nc4");
    EXPECT_EQ(walk(hdf5).check, NetcdfHeaderCheck::NotClassic);
    EXPECT_EQ(walk(dir.write("text", "this is not a netCDF file\n")).check, NetcdfHeaderCheck::NotClassic);
    EXPECT_EQ(walk(dir.write("empty", "")).check, NetcdfHeaderCheck::NotClassic);
    // Three bytes hold the signature but no layout byte, which still counts as not classic. A full
    // signature with an unknown layout byte is Malformed instead, as the refusal test below
    // expects.
    EXPECT_EQ(walk(dir.write("short", "CDF")).check, NetcdfHeaderCheck::NotClassic);

    // What cannot be read as a file is refused before anything else looks at it; a FIFO is not
    // waited on.
    EXPECT_EQ(walk(dir.file("absent")).check, NetcdfHeaderCheck::Unreadable);
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The empty name is expected to give a path that exists but is no regular file, so it must get
    // the same fault as the FIFO.
    for (const std::string& path : {fifo, dir.file("")}) {
        const Walked w = walk(path);
        EXPECT_EQ(w.check, NetcdfHeaderCheck::Unreadable) << path;
        EXPECT_EQ(w.fault, "not a regular file") << path;
    }
}

// A valid file with one field changed, or cut at a length.
struct Bad {
    const char* what;
    int version;
    const char* field;  // "" for none
    std::uint64_t value;
    std::size_t cut;    // 0 for the whole file
    // Only a part of the expected message, since it is looked for anywhere in the fault.
    const char* fault;
};

// Each case spoils one thing in a valid file and expects the walk to name it. Counts are checked
// against the bytes left after them: cut to 17 bytes, a CDF-1 file has its dimension count at
// bytes 12 to 15, which leaves 1 byte for 1963934976 dimensions.
TEST(NetcdfHeader, HeadersNoValidFileCouldHaveAreRefused) {
    // The top bit of a 4-byte field. With the valid count 4 it makes 2147483652, which the message
    // must show as a large unsigned number and not as a negative one.
    constexpr std::uint64_t kSign32 = 0x80000000u;
    const Bad cases[] = {
        {"layout byte 3", 1, "", 0, 0, "at byte 3: layout 3 is none of 1, 2 and 5"},
        // What took the library 21 GB and 50 s: 1.96e9 dimensions in a file of 17 bytes.
        {"two thousand million dimensions", 1, "dimension count", 1963934976, 17,
         "at byte 12: dimension count 1963934976 is more than the 1 bytes after it can hold"},
        {"dimension count with its high byte set", 1, "dimension count", 0x04000004, 0, "dimension count 67108868 is more"},
        {"variable count with its high byte set", 2, "variable count", 0x04000004, 0, "variable count 67108868 is more"},
        {"variable count in CDF-5", 5, "variable count", std::uint64_t(1) << 40, 0, "variable count 1099511627776 is more"},
        {"dimension count with its sign bit set", 1, "dimension count", kSign32 | 4, 0,
         "dimension count 2147483652 is more than"},
        {"negative dimension length in CDF-5", 5, "length hrapy", std::uint64_t(1) << 63, 0,
         "dimension length 9223372036854775808 is negative"},
        {"attribute count beyond the file", 1, "global attribute count", 1000, 0, "global attribute count 1000 is more"},
        {"name length 0xc50e", 1, "name length hrapx", 0xc50e, 0,
         "at byte 16: dimension name length 50446 is not within 1 to 256"},
        {"name length 0", 5, "name length lat", 0, 0, "variable name length 0 is not within 1 to 256"},
        {"name running past the end", 1, "name length timeofdata", 200, 0x140, "the file (320 bytes) ends inside the variable name"},
        {"attribute values past the end", 1, "value count units", 100000, 0,
         "ends inside the values of attribute \"units\""},
        {"attribute of type 7 in CDF-1", 1, "type scale", 7, 0, "attribute type 7 is no type of this layout"},
        {"variable of type 12 in CDF-5", 5, "type lon", 12, 0, "variable type 12 is no type of this layout"},
        {"variable of type 0", 2, "type lat", 0, 0, "variable type 0 is no type of this layout"},
        {"dimension tag of the variable list", 1, "tag dimensions", 0x0B, 0, "dimension tag 11 is not 10"},
        {"absent list with elements", 1, "tag global attributes", 0, 0, "(an absent list has no elements)"},
        {"dimension id beyond the dimensions", 1, "dimension id 0 lon", 4, 0, "variable \"lon\" names dimension 4 of 4"},
        {"dimension id of a huge value", 5, "dimension id 1 amountofprecip", std::uint64_t(1) << 33, 0, "names dimension 8589934592"},
        {"more dimensions than a variable may have", 1, "dimension count lat", 1025, 0,
         "variable \"lat\" has 1025 dimensions, more than 1024"},
        {"record dimension not first", 1, "length hrapx", 0, 0,
         "variable \"amountofprecip\" has the record dimension in place 2"},
        {"values inside the header", 1, "begin lon", 8, 0, "variable \"lon\" begins at byte 8, inside the header"},
        {"file cut inside the header", 5, "", 0, 200, "at byte 172: variable count 4 is more than the 20 bytes"},
        {"file cut inside the values of an attribute", 1, "", 0, 110,
         "at byte 108: the file (110 bytes) ends inside the values of attribute \"source\""},
    };
    const ScratchDir dir;
    for (const Bad& c : cases) {
        PrecipFile f(c.version);
        // The patch comes before the cut because the offsets belong to the whole file; the cut may
        // then remove what follows the field.
        if (std::string(c.field) != "") f.patch(c.field, c.value);
        // This case is picked out by its description, so rewording that text in the table would
        // leave the file valid. The layout byte is the number 3, not the digit.
        if (std::string(c.what) == "layout byte 3") f.bytes[3] = 3;
        if (c.cut != 0) f.bytes.resize(c.cut);
        const Walked w = walk(dir.write("bad", f.bytes));
        EXPECT_EQ(w.check, NetcdfHeaderCheck::Malformed) << c.what;
        EXPECT_TRUE(Contains(w.fault, c.fault)) << c.what;
        // A refused header must not hand back the variables read before the fault.
        EXPECT_TRUE(w.header.variables.empty()) << c.what;
    }

    // Two record dimensions, names given twice, and a name holding NUL.
    PrecipFile records(1);
    // A length of 0 is how the header marks the record dimension, so two zeros declare two of
    // them, and the later one is blamed.
    records.patch("length corners", 0).patch("length timelen", 0);
    EXPECT_TRUE(Contains(walk(dir.write("records", records.bytes)).fault,
                         "dimension \"timelen\" is a second record dimension"));
    PrecipFile twice(1);
    // The name follows its 4-byte length in CDF-1 and CDF-2. The new name is as long as the old
    // one, so nothing after it moves.
    twice.bytes.replace(twice.at.at("name length hrapy") + 4, 5, "hrapx");
    EXPECT_TRUE(Contains(walk(dir.write("twice", twice.bytes)).fault, "dimension name \"hrapx\" is given twice"));
    PrecipFile twiceVar(2);
    twiceVar.bytes.replace(twiceVar.at.at("name length lon") + 4, 3, "lat");
    EXPECT_TRUE(Contains(walk(dir.write("twice", twiceVar.bytes)).fault, "variable name \"lat\" is given twice"));
    PrecipFile nul(5);
    // Lengths take 8 bytes in CDF-5, so this hits the third letter of "corners" while the declared
    // length stays 7.
    nul.bytes[nul.at.at("name length corners") + 8 + 2] = '\0';
    EXPECT_TRUE(Contains(walk(dir.write("nul", nul.bytes)).fault, "dimension name holds a NUL byte"));
}

TEST(NetcdfHeader, DimensionsOfCdf2MayPassTwoToThe31) {
    // The library takes up to 2^32 - 4 elements in a dimension of CDF-2: such a header could be
    // valid, and its file too short for the grid.
    const ScratchDir dir;
    PrecipFile f(2);
    f.patch("length hrapx", 3000000000u);
    const Walked w = walk(dir.write("wide", f.bytes));
    ASSERT_EQ(w.check, NetcdfHeaderCheck::Classic) << w.fault;
    // 20 rows of 3000000000 shorts make 120000000000 bytes. The walk reports that end and still
    // answers Classic, though the file is far shorter; comparing the end with fileSize is left to
    // the caller.
    EXPECT_EQ(w.header.variables[0].end, f.at.at("values amountofprecip") + 2 * 20 * 3000000000ull);
}

TEST(NetcdfHeader, ExtentsBeyondAnyFileAreNeverWrappedIntoIt) {
    // Dimensions of 2^31 - 1 in CDF-1 give a grid of 2 (2^31 - 1)^2 bytes, just below 2^64;
    // dimensions of 2^62 in CDF-5 give more than 64 bits hold.
    const ScratchDir dir;
    for (int version : {1, 5}) {
        // In CDF-5 the grid would take 2 * 2^62 * 2^62 = 2^125 bytes, which is 0 in wrapped 64-bit
        // arithmetic and would make the grid look empty.
        const std::uint64_t side = version == 1 ? 0x7FFFFFFFu : std::uint64_t(1) << 62;
        PrecipFile f(version);
        f.patch("length hrapy", side).patch("length hrapx", side);
        const Walked w = walk(dir.write("huge", f.bytes));
        ASSERT_EQ(w.check, NetcdfHeaderCheck::Classic) << w.fault;
        const std::uint64_t begin = f.at.at("values amountofprecip");
        // The CDF-1 product still fits in 64 bits and must be exact; the CDF-5 one must stop at
        // the largest value.
        EXPECT_EQ(w.header.variables[0].end, version == 1 ? begin + 2 * side * side : UINT64_MAX);
        // The variable after the grid keeps its own end, so one oversized extent does not spoil
        // the others.
        EXPECT_EQ(w.header.variables[1].end, f.at.at("values lon"));
    }
}

}  // namespace
