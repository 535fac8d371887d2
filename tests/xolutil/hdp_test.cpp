// The HDP product decoder on products assembled here from the documented layout: header text
// fields at fixed offsets, big-endian words, and run-length rows of (run, level) pairs from
// offset 276.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ClassicLocale.h"
#include "RadarData.h"
#include "mutants.h"
#include "xolutil_test_support.h"

using namespace xolutil;
using namespace xolutiltest;

namespace {

using Run = std::pair<int, int>;  // (run length, level)

// A product as its file holds it, offset 0 first.
struct Product {
    std::string bytes = std::string(276, ' ');

    Product& put(int offset, std::string_view text) {
        if (bytes.size() < offset + text.size()) bytes.resize(offset + text.size(), ' ');
        bytes.replace(static_cast<std::size_t>(offset), text.size(), text);
        return *this;
    }
    // One run-length row: its first byte unused, then its byte count and the pairs.
    Product& row(const std::vector<Run>& runs) {
        bytes += '\0';
        bytes += static_cast<char>(2 + 2 * runs.size());
        for (const Run& r : runs) {
            bytes += static_cast<char>(r.first);
            bytes += static_cast<char>(r.second);
        }
        return *this;
    }
    // 131 rows, row j holding level levelOf(j) in its first 65 cells and level 0 in the rest.
    template <class F>
    Product& rows(F levelOf) {
        for (int j = 0; j < 131; ++j) row({{65, levelOf(j)}, {66, 0}});
        return *this;
    }
};

// A header for the radar at lat north, lon east (negative west), with 256 levels of minimum 0
// and increment 1 dBA (the texts are ten times the values; 256 levels divide the increment by
// 100), so that level v is 10^(v / 10).
Product header(std::string_view lat = "44.85", std::string_view lon = "-93.57", std::string_view nlevels = "256") {
    Product p;
    p.put(0, "HDPKMP").put(17, "KMPX").put(60, "81").put(62, lat).put(72, lon);
    p.put(86, "03").put(88, "07").put(90, "14").put(92, "12").put(94, "45");
    p.put(116, "0").put(122, "1000").put(128, nlevels);
    p.put(258, std::string("\0\0\0\x8c", 4));
    return p;
}

struct Decoded {
    int status = -99;
    std::unique_ptr<float[]> grid;
    std::unique_ptr<char[]> scanTime;
    char site[5] = {};
    int hrapx = -7, hrapy = -7, ncols = -7, nrows = -7, bad = -7;
    std::string out, err;
};

Decoded decode(const std::string& bytes) {
    Decoded d;
    RadarData radar;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    d.status = radar.getAFOS_HDP(bytes.data(), static_cast<int>(bytes.size()), d.grid, d.scanTime, d.site, d.hrapx,
                                 d.hrapy, d.ncols, d.nrows, d.bad);
    d.err = testing::internal::GetCapturedStderr();
    d.out = testing::internal::GetCapturedStdout();
    return d;
}

TEST(HdpDecode, LevelsBecomeRainRatesRowByRow) {
    const Decoded d = decode(header().rows([](int j) { return j % 3 == 0 ? 255 : j % 3 == 1 ? 20 : 1; }).bytes);
    ASSERT_EQ(d.status, 0) << d.out << d.err;
    EXPECT_EQ(d.ncols, 131);
    EXPECT_EQ(d.nrows, 131);
    EXPECT_EQ(d.bad, -7);  // not touched
    EXPECT_STREQ(d.site, "KMPX");
    // Level v of s = v dBA is 10^(v / 10): level 20 is 100, level 1 is 10^0.1.
    const float tenthPower = static_cast<float>(std::pow(10.0, 0.1));
    for (int j = 0; j < 131; ++j) {
        const float want = j % 3 == 0 ? static_cast<float>(-1.0E38) : j % 3 == 1 ? 100.0f : tenthPower;
        EXPECT_EQ(d.grid[j * 131 + 0], want) << "row " << j;
        EXPECT_EQ(d.grid[j * 131 + 64], want) << "row " << j;
        EXPECT_EQ(d.grid[j * 131 + 65], 0.0f) << "row " << j;
        EXPECT_EQ(d.grid[j * 131 + 130], 0.0f) << "row " << j;
    }
    EXPECT_TRUE(Contains(d.out, "max_level: 20\n"));
    EXPECT_TRUE(Contains(d.out, "min_level: 0\n"));
}

TEST(HdpDecode, FractionalLevelRulePinned) {
    // Minimum -32.5 and increment 0.005 dBA ("-325", "5" with 256 levels). The expected value
    // was obtained once with /usr/bin/python3 and numpy.float32: min = f32(-325/10.0),
    // inc = f32(f32(5/10.0)/100.0), s = min + f32(137) * inc in float32,
    // f32(10.0 ** (float(s) / 10.0)), printed to 17 digits.
    Product p = header();
    p.put(116, "-325  ").put(122, "5     ");
    const Decoded d = decode(p.rows([](int) { return 137; }).bytes);
    ASSERT_EQ(d.status, 0) << d.out;
    EXPECT_EQ(d.grid[0], 0.00065841537434607744f);
}

TEST(HdpDecode, ScanTimeFieldsPadDigitBlank) {
    // A digit then a blank is that digit padded with 0; a blank then a digit stays as it is.
    Product p = header();
    p.put(86, "03").put(88, "7 ").put(90, " 4").put(92, "9 ").put(94, "05");
    const Decoded d = decode(p.rows([](int) { return 0; }).bytes);
    ASSERT_EQ(d.status, 0);
    EXPECT_STREQ(d.scanTime.get(), "07- 4-03;09:05");
}

TEST(HdpDecode, OriginIsTheCellHoldingTheWindowCorner) {
    struct Case {
        const char* lat;
        const char* lon;  // east positive, as the header holds it
        int hrapx, hrapy;
    };
    // The radar at HRAP (570.62, 312.60): its window starts at column 505, row 247. A radar near
    // 40.5 N 124.3 W lies at column 20.63: the window's corner at -44.37 lies in column -45.
    const HRAP radar = HrapToLatLong(570.62, 312.60);
    const std::string lat = std::to_string(radar.y).substr(0, 10);
    const std::string lon = std::to_string(-radar.x).substr(0, 14);
    const Case cases[] = {
        {lat.c_str(), lon.c_str(), 505, 247},
        {"40.5", "-124.3", -45, 449},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(header(c.lat, c.lon).rows([](int) { return 0; }).bytes);
        ASSERT_EQ(d.status, 0) << c.lat;
        EXPECT_EQ(d.hrapx, c.hrapx) << c.lat << " " << c.lon;
        EXPECT_EQ(d.hrapy, c.hrapy) << c.lat << " " << c.lon;
    }
}

TEST(HdpDecode, HeaderNumbersAreReadWithinTheirFields) {
    // The level count fills its six characters and a digit follows the field: it is still 256.
    Product p = header("44.85", "-93.57", "   256");
    p.put(134, "7");
    const Decoded d = decode(p.rows([](int) { return 0; }).bytes);
    EXPECT_EQ(d.status, 0) << d.out;
    EXPECT_TRUE(Contains(d.out, "nlevels: 256\n"));
}

TEST(HdpDecode, CommaDecimalLocaleChangesNeitherNumbersNorTraces) {
    // The virtual machine sets the process locale from the user's environment; the products'
    // numbers and the bridges' traces keep the decimal point.
    const std::string bytes = header().rows([](int) { return 20; }).bytes;
    const Decoded c = decode(bytes);
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locale de_DE.UTF-8 missing (.ci/deps makes it)";
    Decoded d;
    {
        const ClassicLocale classic;  // as every bridge of the library runs
        d = decode(bytes);
    }
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(d.status, 0);
    EXPECT_EQ(d.hrapx, c.hrapx);
    EXPECT_EQ(d.hrapy, c.hrapy);
    EXPECT_EQ(d.grid[0], 100.0f);
    EXPECT_EQ(d.out, c.out);
    EXPECT_TRUE(Contains(d.out, "deg_lat:  44.85\n"));
}

TEST(HdpDecode, FailuresAndTheirStatus) {
    struct Case {
        const char* what;
        std::string bytes;
        int status;
        const char* message;  // on standard output, or (stderr) on the error stream
        bool onStderr;
    };
    const std::string unpack = "Stage 1 data does not unpack correctly\n";
    Product past131 = header();
    past131.row({{130, 1}});
    past131.row({{2, 1}, {129, 0}});
    Product zeroCount = header();
    zeroCount.row({{131, 0}});
    zeroCount.bytes += std::string("\0\0", 2);
    Product cut = header().rows([](int) { return 0; });
    cut.bytes.resize(cut.bytes.size() - 1);
    Product beyond = header();
    for (int j = 0; j < 130; ++j) beyond.row({{131, 0}});
    beyond.row({{131, 0}, {5, 0}});
    const Case cases[] = {
        {"99 levels", header("44.85", "-93.57", "99").rows([](int) { return 0; }).bytes, -1,
         "\nWarning: Maximun levels not set to 100 or 256 Program operation terminated! \n\n", false},
        {"100 levels", header("44.85", "-93.57", "100").rows([](int) { return 0; }).bytes, 1,
         "Maximum levels not equal to 256\n", false},
        {"run to column 132", past131.bytes, 1, unpack.c_str(), true},
        {"row byte count 0", zeroCount.bytes, 1, unpack.c_str(), true},
        {"rows cut short", cut.bytes, 1, unpack.c_str(), true},
        {"runs past the last cell", beyond.bytes, 1, unpack.c_str(), true},
        {"header only", header().bytes.substr(0, 120), -1, "Program operation terminated!", false},
        {"radar at the south pole", header("-90", "0").rows([](int) { return 0; }).bytes, -1,
         "lies outside the HRAP grid's range", false},
        {"radar position not a number", header("nan", "0").rows([](int) { return 0; }).bytes, -1,
         "lies outside the HRAP grid's range", false},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(c.bytes);
        EXPECT_EQ(d.status, c.status) << c.what;
        EXPECT_TRUE(Contains(c.onStderr ? d.err : d.out, c.message)) << c.what;
        EXPECT_EQ(d.grid, nullptr) << c.what;
        EXPECT_EQ(d.ncols, -7) << c.what;
    }
}

// --- the loader's file reading -----------------------------------------------------------------

TEST(HdpFile, EnvelopeMarkersRestartStoringAtOffset16) {
    const ScratchDir dir;
    const std::string body = header().rows([](int j) { return j == 0 ? 20 : 0; }).bytes;
    // The body follows the second of two markers; what lay between them is overwritten from
    // offset 16, and offsets 0 to 15 keep the file's first bytes.
    const std::string head = "ENVELOPE-0123456";
    const std::string file = dir.write("two-markers", head + "TTAA00" + std::string(300, 'x') + "TTAA00" +
                                                          body.substr(16));
    HdpProduct product;
    testing::internal::CaptureStdout();
    ASSERT_EQ(readHdpProduct(file.c_str(), product), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(product.length, static_cast<int>(body.size()));
    EXPECT_EQ(std::string(product.bytes.get(), 16), head);
    EXPECT_EQ(std::string(product.bytes.get() + 16, body.size() - 16), body.substr(16));
    EXPECT_TRUE(Contains(out, "found marker !\nfound marker !\n"));

    HdpGrid grid;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = loadHdp(file.c_str(), grid);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(grid.grid[0], 100.0f);
    EXPECT_STREQ(grid.scanTime.get(), "07-14-03;12:45");
}

TEST(HdpFile, FilesThatCannotBeRead) {
    const ScratchDir dir;
    struct Case {
        const char* what;
        std::string name;
        const char* message;
    };
    const std::string longFile = dir.write("long", std::string(kHdpBufferSize + 1, 'x'));
    const Case cases[] = {
        {"empty name", "", ""},
        {"missing file", dir.file("absent"), "(jni)un-successfull open: "},
        {"longer than the buffer", longFile, "longer than its buffer"},
    };
    for (const Case& c : cases) {
        HdpProduct product;
        testing::internal::CaptureStdout();
        EXPECT_EQ(readHdpProduct(c.name.c_str(), product), -1) << c.what;
        const std::string out = testing::internal::GetCapturedStdout();
        if (*c.message == '\0')
            EXPECT_EQ(out, "") << c.what;
        else
            EXPECT_TRUE(Contains(out, c.message)) << c.what;
        EXPECT_EQ(product.bytes, nullptr) << c.what;
    }
}

// --- mutants ----------------------------------------------------------------------------------

// The level of each cell as the rows of a product spell it: rows from byte 276, each of the byte
// count its second byte gives, holding (run, level) pairs, until 17161 cells are described.
// Fewer when the rows end first.
std::vector<int> cellLevels(const std::string& p) {
    std::vector<int> levels;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p[i]); };
    for (std::size_t r = 276; levels.size() < std::size_t(kHdpCells) && r + 1 < p.size();) {
        const std::size_t count = byte(r + 1);
        if (count == 0 || r + count > p.size()) break;
        for (std::size_t k = 1; k < count / 2; ++k) levels.insert(levels.end(), byte(r + 2 * k), byte(r + 2 * k + 1));
        r += count;
    }
    return levels;
}

TEST(HdpMutants, EveryMutantFailsOrGivesTheCellsItsRowsHold) {
    // Rows of three runs whose levels change from row to row; the rows' byte counts and run
    // lengths are the fields given hostile values.
    Product valid = header();
    std::vector<Field> fields;
    for (int j = 0; j < 131; ++j) {
        fields.push_back({valid.bytes.size() + 1, 1});
        for (int k = 0; k < 3; ++k) fields.push_back({valid.bytes.size() + 2 + 2 * k, 1});
        valid.row({{40, j % 7 * 30}, {25, 255 - j % 3}, {66, j % 5}});
    }
    ASSERT_EQ(valid.bytes.find("TTAA00"), std::string::npos);
    const std::string validHeader = valid.bytes.substr(0, 276);
    // The value of each level in the valid product, from its own decode.
    float levelValue[256];
    std::fill(std::begin(levelValue), std::end(levelValue), NAN);
    {
        const Decoded d = decode(valid.bytes);
        ASSERT_EQ(d.status, 0) << d.out;
        const std::vector<int> levels = cellLevels(valid.bytes);
        for (int i = 0; i < kHdpCells; ++i) levelValue[levels[i]] = d.grid[i];
    }
    Mutator mutator(valid.bytes, fields, 14071203);
    const int decoded = runMutants(mutator, 2000, [&](const std::string& path, const Mutant& m,
                                                      std::vector<std::string>& faults) {
        HdpGrid g;
        const int status = loadHdp(path.c_str(), g);
        if (status != 0) {
            if (status != -1 && status != 1) faults.push_back(m.what + "status " + std::to_string(status));
            return false;
        }
        if (m.bytes.find("TTAA00") != std::string::npos) return true;  // stored from another offset
        const std::vector<int> levels = cellLevels(m.bytes);
        if (levels.size() < std::size_t(kHdpCells)) {
            faults.push_back(m.what + "decoded from rows that describe " + std::to_string(levels.size()) + " cells");
            return true;
        }
        // Cells of one level share one value, levels 0 and 255 theirs; under the valid header
        // every level has the value it had there.
        const bool sameHeader = m.bytes.compare(0, 276, validHeader) == 0;
        float seen[256];
        std::fill(std::begin(seen), std::end(seen), NAN);
        for (int i = 0; i < kHdpCells; ++i) {
            const int v = levels[i];
            const float want = v == 0 ? 0.0f : v == 255 ? static_cast<float>(-1.0E38)
                               : sameHeader && !std::isnan(levelValue[v]) ? levelValue[v] : seen[v];
            if (std::isnan(seen[v])) seen[v] = g.grid[i];
            if (!std::isnan(want) && !(g.grid[i] == want)) {
                faults.push_back(m.what + "cell " + std::to_string(i) + " of level " + std::to_string(v) + " holds " +
                                 std::to_string(g.grid[i]));
                break;
            }
        }
        return true;
    });
    EXPECT_GT(decoded, 100);
}

}  // namespace
