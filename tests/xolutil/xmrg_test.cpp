// The XMRG reader on files written here record by record: a big-endian length word, the
// payload, the same word again.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "XmrgFile.h"
#include "mutants.h"
#include "xolutil_test_support.h"

using namespace xolutil;
using namespace xolutiltest;

namespace {

// Packs the 16-byte payload of the grid record: four big-endian 32-bit numbers, columns before
// rows. With the 4-byte opening word in front, they stand at file offsets 4, 8, 12 and 16, which
// the mutant test relies on.
std::string gridRecord(std::int32_t i, std::int32_t j, std::int32_t columns, std::int32_t rows) {
    std::string s;
    for (std::int32_t v : {i, j, columns, rows}) put32(s, v);
    return s;
}

// Two bytes per value, so a row of 3 columns has a length word of 6. The mutant test also uses
// this to turn values it has read back into file bytes.
std::string rowRecord(const std::vector<std::int16_t>& values) {
    std::string s;
    for (std::int16_t v : values) put16(s, v);
    return s;
}

// A product description of `length` bytes: user, save time, process (38 bytes), valid time,
// maximum value and build number (66 bytes), then filler.
std::string productRecord(int length, const char* valid = "2003-07-14 12:45:00 ", const char* save = "2003-07-15 01:02:03 ") {
    // The text fields have fixed widths and no terminator: 10 + 20 + 8 = 38 bytes. Both date
    // arguments are copied with an explicit count of 20, so a caller must pass at least 20
    // characters, as the defaults do with their trailing blank.
    std::string s;
    s += std::string("ohd       ", 10);
    s += std::string(save, 20);
    s += std::string("gage_pp ", 8);
    // The second part is written whole or not at all, adding 20 + 4 + 4 = 28 bytes to reach 66. A
    // length of 50 therefore gets 12 filler bytes after the process name, not a cut date.
    if (length >= 66) {
        s += std::string(valid, 20);
        put32(s, 4321);
        // put32 takes an integer, so the float goes in by its bit pattern. The tests can then
        // compare the build number with 5.2f exactly.
        put32(s, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(5.2f)));
    }
    s.resize(static_cast<std::size_t>(length), '#');
    return s;
}

// Builds a file in memory, one record after another; each method returns the object so that calls
// can be chained. Nothing checks that the records agree with each other, which is what lets the
// tests write broken files.
struct Xmrg {
    std::string bytes;
    // Each entry is the byte offset of a word and its width of 4. record() and framed() add two
    // entries per record; a bare word() adds none.
    std::vector<Field> words;  // every length word written
    Xmrg& record(const std::string& payload) { return framed(payload, static_cast<std::int32_t>(payload.size())); }
    // A record whose closing word is `end`.
    Xmrg& framed(const std::string& payload, std::int32_t end) {
        // The offset is taken before the word is appended, so it points at the word's first byte.
        words.push_back({bytes.size(), 4});
        put32(bytes, static_cast<std::int32_t>(payload.size()));
        bytes += payload;
        words.push_back({bytes.size(), 4});
        put32(bytes, end);
        return *this;
    }
    // Appends a lone word without payload or partner, for files whose framing breaks off or whose
    // length is impossible.
    Xmrg& word(std::int32_t w) {
        put32(bytes, w);
        return *this;
    }
};

// A 3-column, 2-row grid at HRAP (350, 120), with the records `middle` between its header and rows.
Xmrg grid(const std::vector<std::string>& middle = {}) {
    Xmrg x;
    x.record(gridRecord(350, 120, 3, 2));
    for (const std::string& m : middle) x.record(m);
    // The rows cover zero, a negative value and both ends of the 16-bit range. The last value,
    // -32768, serves other tests as a sign that reading ended in the right place.
    x.record(rowRecord({0, -1, 12345})).record(rowRecord({100, 32767, -32768}));
    return x;
}

// Reads through every step; `failedAt` names the step that said no ("" when none did).
struct Read {
    std::string failedAt;
    XmrgGridHeader header;
    XmrgProductInfo info;
    std::vector<float> values;
    std::string out;
};

// Runs the reader's steps in their required order and stops at the first that fails. The steps
// form one else-if chain without an early return, because the captured stdout has to be fetched
// before the next capture can start.
Read read(const std::string& path) {
    Read r;
    XmrgReader reader;
    testing::internal::CaptureStdout();
    if (!reader.open(path.c_str()))
        r.failedAt = "open";
    else if (!reader.readGridHeader(r.header))
        r.failedAt = "grid header";
    else if (!reader.readProductInfo(r.info))
        r.failedAt = "product info";
    else if (!reader.skipHeaderRecords())
        r.failedAt = "header records";
    else if (!reader.rowsFit())
        r.failedAt = "rows";
    else {
        // Reached only after rowsFit() has agreed, so a header with huge counts fails before
        // memory is asked for. The filler 42 makes any element that readRows() leaves unwritten
        // show up in a comparison.
        r.values.assign(static_cast<std::size_t>(r.header.columns * r.header.rows), 42.0f);
        if (!reader.readRows(r.values.data())) r.failedAt = "rows";
    }
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

TEST(XmrgRead, GridValuesInHundredths) {
    const ScratchDir dir;
    const Read r = read(dir.write("g", grid().bytes));
    ASSERT_EQ(r.failedAt, "") << r.out;
    EXPECT_EQ(r.header.originI, 350);
    EXPECT_EQ(r.header.originJ, 120);
    EXPECT_EQ(r.header.columns, 3);
    EXPECT_EQ(r.header.rows, 2);
    // v / 100 rounded to float: the decimal values rounded to the nearest float.
    const std::vector<float> want = {0.0f, -0.01f, 123.45f, 1.0f, 327.67f, -327.68f};
    EXPECT_EQ(r.values, want);
    // Without a product description the fields keep their defaults.
    EXPECT_STREQ(r.info.validDateTime, "NULL");
    EXPECT_STREQ(r.info.saveDateTime, "NULL");
    EXPECT_EQ(r.info.maxValue, -1);
    EXPECT_EQ(r.info.buildNumber, -1.0f);
}

TEST(XmrgRead, EveryHundredthRoundsAsTheDivision) {
    // The reader divides in double and rounds to float; check every 16-bit value against the
    // nearest float of the exact decimal, formed by parsing its text.
    const ScratchDir dir;
    std::vector<std::int16_t> all;
    // The counter is an int because a 16-bit one could not go past 32767 to end the loop. The
    // 65536 values fill the 256 x 256 grid exactly, each once.
    for (int v = -32768; v <= 32767; ++v) all.push_back(static_cast<std::int16_t>(v));
    Xmrg x;
    x.record(gridRecord(0, 0, 256, 256));
    for (int j = 0; j < 256; ++j)
        x.record(rowRecord(std::vector<std::int16_t>(all.begin() + j * 256, all.begin() + (j + 1) * 256)));
    const Read r = read(dir.write("all", x.bytes));
    ASSERT_EQ(r.failedAt, "");
    for (int k = 0; k < 65536; ++k) {
        const int v = k - 32768;
        // Integer division drops the sign between -99 and -1, so the factor below restores it. For
        // v = -5 the text is "0.05" and the factor -1; for v = -1234 the text is already "-12.34"
        // and the factor 1.
        const std::string text = std::to_string(v / 100) + "." + std::string(1, char('0' + std::abs(v) / 10 % 10)) +
                                 std::string(1, char('0' + std::abs(v) % 10));
        const float want = (v < 0 && v > -100 ? -1.0f : 1.0f) * std::strtof(text.c_str(), nullptr);
        ASSERT_EQ(r.values[static_cast<std::size_t>(k)], want) << v;
    }
}

TEST(XmrgRead, ProductDescriptionLengths) {
    struct Case {
        int length;
        bool hasValid;
        bool unsupported;  // prints the unsupported-size message and goes on
    };
    // 38 bytes end before the valid time, 66 hold every field, and 200 is reported as unsupported
    // yet still yields the fields of the first 66.
    const Case cases[] = {{38, false, false}, {66, true, false}, {200, true, true}};
    const ScratchDir dir;
    for (const Case& c : cases) {
        const Read r = read(dir.write("p" + std::to_string(c.length), grid({productRecord(c.length)}).bytes));
        ASSERT_EQ(r.failedAt, "") << c.length << "\n" << r.out;
        EXPECT_STREQ(r.info.userId, "ohd       ");
        EXPECT_STREQ(r.info.saveDateTime, "2003-07-15 01:02:03 ");
        EXPECT_STREQ(r.info.processName, "gage_pp ");
        EXPECT_STREQ(r.info.validDateTime, c.hasValid ? "2003-07-14 12:45:00 " : "NULL");
        EXPECT_EQ(r.info.maxValue, c.hasValid ? 4321 : -1);
        EXPECT_EQ(r.info.buildNumber, c.hasValid ? 5.2f : -1.0f);
        const std::string msg = "Unsupported record size (" + std::to_string(c.length) + ") for header line 2.";
        // Compares presence with the expected flag, so the message must also be absent for 38 and
        // 66 bytes.
        EXPECT_EQ(r.out.find(msg) != std::string::npos, c.unsupported) << r.out;
        // The last grid value is right only if the reader left the description at its true end,
        // filler included.
        EXPECT_EQ(r.values[5], -327.68f);
    }
}

TEST(XmrgRead, FurtherHeaderRecordsAreSkipped) {
    const ScratchDir dir;
    // Records count from 1 with the grid header, so the description is record 2 and these two are
    // 3 and 4. Neither has the 6 bytes of a row in this grid.
    const Read r = read(dir.write("h", grid({productRecord(66), std::string(10, 'a'), std::string(300, 'b')}).bytes));
    ASSERT_EQ(r.failedAt, "") << r.out;
    EXPECT_TRUE(Contains(r.out, "Record 3: 10 bytes\n"));
    EXPECT_TRUE(Contains(r.out, "Record 4: 300 bytes\n"));
    EXPECT_EQ(r.values[2], 123.45f);
}

TEST(XmrgRead, FramingFailures) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* failedAt;
        const char* message;
    };
    Xmrg shortGrid;
    // Sixteen bytes after the opening word cover the 12 zeros and the closing word. The next word
    // is then the 6 that opens the row record, hence "Start: 12 End: 6".
    shortGrid.record(std::string(12, '\0')).record(rowRecord({1, 2, 3}));
    Xmrg badEnd;
    badEnd.framed(gridRecord(1, 1, 3, 2), 17);
    Xmrg negative;
    negative.record(gridRecord(1, 1, -3, 2));
    Xmrg overflow;
    // 70000 x 70000 is 4900000000, which wraps to the plausible positive number 605032704 in 32
    // bits, so a test of the product's sign alone would miss it.
    overflow.record(gridRecord(1, 1, 70000, 70000));
    Xmrg huge;
    // 46340 squared is 2147395600, just below the 32-bit signed limit, so the size check lets it
    // pass. Each row needs 92680 + 8 bytes; all rows together, less the opening word already read,
    // need 4295161916, which is beyond 32 bits. Only the six letters remain.
    huge.record(gridRecord(1, 1, 46340, 46340)).word(2 * 46340).bytes += "abcdef";
    Xmrg fifty;
    // The expected text stops after "End: ", so the test does not fix which word the reader finds
    // there.
    fifty.record(gridRecord(1, 1, 3, 2)).record(productRecord(50));
    Xmrg twenty;
    twenty.record(gridRecord(1, 1, 3, 2)).record(std::string(20, '\0'));
    Xmrg record3;
    record3.record(gridRecord(1, 1, 3, 2)).record(productRecord(38)).framed("abcd", 5);
    Xmrg negativeRecord;
    // Opening and closing word agree, so comparing the two is not enough to reject this record;
    // the negative length itself has to be refused.
    negativeRecord.record(gridRecord(1, 1, 3, 2)).record(productRecord(38)).word(-8).word(-8);
    Xmrg endless;
    endless.record(gridRecord(1, 1, 3, 2)).record(productRecord(38)).word(1000000000).word(0);
    Xmrg cutRow = grid();
    // Takes off the 4-byte closing word and the last 2-byte value, leaving 4 of the final row's 6
    // bytes.
    cutRow.bytes.resize(cutRow.bytes.size() - 6);
    Xmrg lastRowMissing;
    lastRowMissing.record(gridRecord(1, 1, 3, 2)).record(rowRecord({1, 2, 3}));
    Xmrg outOfFrame;
    // Long enough for two rows, so that the second row's opening word is what is wrong.
    outOfFrame.record(gridRecord(1, 1, 3, 2)).framed(rowRecord({1, 2, 3}), 6).word(8).bytes += rowRecord({4, 5, 6, 7, 8});
    const Case cases[] = {
        {"grid record of 12 bytes", shortGrid.bytes, "grid header", "Inconsistent header: Record 1.\n  Start: 12 End: 6\n"},
        {"grid record closing word", badEnd.bytes, "grid header", "Inconsistent header: Record 1.\n  Start: 16 End: 17\n"},
        {"negative columns", negative.bytes, "grid header", "Unsupported grid size"},
        {"columns x rows overflow", overflow.bytes, "grid header", "Unsupported grid size"},
        // Nothing is allocated for a grid of 46340 x 46340 that the file cannot hold.
        {"grid larger than the file", huge.bytes, "rows",
         "Unexpected end of file: 46340 rows of 46340 columns need 4295161916 bytes after record 1, the file holds 6.\n"},
        {"product record of 50 bytes", fifty.bytes, "product info",
         "Unsupported record size (50) for header line 2.Inconsistent header: Record 2.\n  Start: 50 End: "},
        {"product record of 20 bytes", twenty.bytes, "product info",
         "Unsupported record size (20) for header line 2.Inconsistent header: Record 2.\n  Start: 20 End: "},
        {"header record 3 closing word", record3.bytes, "header records",
         "Inconsistent header: Record 3.\n  Start: 4 End: 5\n"},
        {"negative header record length", negativeRecord.bytes, "header records",
         "Inconsistent header: Record 3.\n  Start: -8 End: -8\n"},
        {"skip past the end of the file", endless.bytes, "header records", "Unexpected end of file in record 3.\n"},
        {"file ends inside a row", cutRow.bytes, "rows", "Unexpected end of file"},
        {"file ends before the last row", lastRowMissing.bytes, "rows", "Unexpected end of file"},
        {"row opening word out of frame", outOfFrame.bytes, "rows", "Incorrect byte count (8) at start of record 3.\n"},
    };
    const ScratchDir dir;
    for (const Case& c : cases) {
        const Read r = read(dir.write("f", c.bytes));
        // EXPECT rather than ASSERT, so one failing case does not hide the others.
        EXPECT_EQ(r.failedAt, c.failedAt) << c.what << "\n" << r.out;
        EXPECT_TRUE(Contains(r.out, c.message)) << c.what;
    }
}

TEST(XmrgRead, ClosingWordThatAloneDiffersKeepsTheValues) {
    const ScratchDir dir;
    Xmrg x;
    // With no description, the first row is record 2. Its closing word is 7 instead of 6; in a row
    // this is only reported, whereas in the header records it ends the reading.
    x.record(gridRecord(1, 1, 3, 2)).framed(rowRecord({1, 2, 3}), 7).record(rowRecord({4, 5, 6}));
    const Read r = read(dir.write("c", x.bytes));
    ASSERT_EQ(r.failedAt, "");
    EXPECT_TRUE(Contains(r.out, "Incorrect byte count(7) at end of record 2\n"));
    EXPECT_EQ(r.values, (std::vector<float>{0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f}));
}

TEST(XmrgRead, MissingFileIsReportedAsPerror) {
    const ScratchDir dir;
    const std::string path = dir.file("absent");
    XmrgReader reader;
    // perror writes to stderr, so this test cannot go through read(), which captures stdout.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.open(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), path + ": No such file or directory\n");
}

// --- scan time texts ---------------------------------------------------------------------------

TEST(XmrgScanTime, FromFileNames) {
    struct Case {
        const char* name;
        bool found;
        const char* date;
        const char* time;
    };
    // The digits are month, day, year and hour, with the year in four or two digits, and the
    // closing z is required. A two-digit year stays as it is: 07140312z gives 14jul03. Month 13 is
    // still found and only its name becomes xxx.
    const Case cases[] = {
        {"xmrg0714200312z", true, "14jul2003", "1200"},
        {"xmrg07140312z", true, "14jul03", "1200"},
        {"/data/radar/xmrg1231199923z.gz", true, "31dec1999", "2300"},
        {"/data/xmrgs/xmrg0101200000z", true, "01jan2000", "0000"},  // the first place that holds a form
        {"xmrg1314200312z", true, "14xxx2003", "1200"},
        {"xmrg0714200312", false, "", ""},
        {"xmrg07140312", false, "", ""},
        {"precip0714200312z", false, "", ""},
        {"xmr", false, "", ""},
    };
    for (const Case& c : cases) {
        ScanTimeParts p;
        ASSERT_EQ(xmrgNameTime(c.name, p), c.found) << c.name;
        if (!c.found) continue;
        std::string date, time;
        scanTimeTexts(p.year, p.month, p.day, p.hour, date, time);
        EXPECT_EQ(date, c.date) << c.name;
        EXPECT_EQ(time, c.time) << c.name;
        // The names carry no minute, so it is filled with zeros.
        EXPECT_EQ(p.minute, "00") << c.name;
    }
}

TEST(XmrgScanTime, FromDateFieldsAndMonthNames) {
    const ScanTimeParts p = dateFieldTime("2003-07-14 12:45:00 ");
    EXPECT_EQ(p.year, "2003");
    EXPECT_EQ(p.month, "07");
    EXPECT_EQ(p.day, "14");
    EXPECT_EQ(p.hour, "12");
    EXPECT_EQ(p.minute, "45");
    std::string date, time;
    scanTimeTexts(p.year, p.month, p.day, p.hour, date, time);
    EXPECT_EQ(date, "14jul2003");
    EXPECT_EQ(time, "1200");  // the minute is not used

    const char* names[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int m = 1; m <= 12; ++m) {
        const std::string month = (m < 10 ? "0" : "") + std::to_string(m);
        scanTimeTexts("2001", month, "02", "03", date, time);
        EXPECT_EQ(date, std::string("02") + names[m - 1] + "2001");
    }
    // Anything but two digits from 01 to 12 gives xxx, even a lone "7", while day and year are
    // kept.
    for (const char* bad : {"13", "00", "7", "1a", "  "}) {
        scanTimeTexts("2001", bad, "02", "03", date, time);
        EXPECT_EQ(date, "02xxx2001") << bad;
    }
}

TEST(XmrgByteSwap, ReversesBytes) {
    EXPECT_EQ(byteSwap(short(0x1234)), 0x3412);
    EXPECT_EQ(byteSwap(short(0x0180)), -32767);  // 0x8001, sign-extended
    EXPECT_EQ(byteSwap(0x12345678), 0x78563412);
    EXPECT_EQ(byteSwap(byteSwap(3.25f)), 3.25f);
    // Compared by bits because the swapped number is no longer meaningful as a float: 1.0f is
    // 0x3f800000, and its reversed bytes form a tiny subnormal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(byteSwap(1.0f)), 0x0000803fu);
}

// --- mutants ----------------------------------------------------------------------------------

TEST(XmrgMutants, EveryMutantFailsOrGivesTheRowsItHolds) {
    // A 4 x 3 grid with a product description and one further header record; its length words
    // and the grid header's counts are the fields given hostile values.
    Xmrg valid;
    valid.record(gridRecord(350, 120, 4, 3)).record(productRecord(66)).record(std::string(10, 'h'));
    valid.record(rowRecord({0, -1, 12345, 7})).record(rowRecord({100, 32767, -32768, 5}));
    valid.record(rowRecord({1, 2, 3, 4}));
    std::vector<Field> fields = valid.words;
    // Offsets of the four numbers in the grid header, which follow the first length word at 0 to
    // 3.
    for (std::size_t at : {4, 8, 12, 16}) fields.push_back({at, 4});
    Mutator mutator(valid.bytes, fields, 20030714);
    const int read = runMutants(mutator, 4000, [](const std::string& path, const Mutant& m,
                                                  std::vector<std::string>& faults) {
        XmrgReader reader;
        XmrgGridHeader header;
        XmrgProductInfo info;
        // A refused mutant is a proper outcome, so false is returned without recording a fault.
        // rowsFit() must come before the allocation below, since the counts may be hostile.
        if (!reader.open(path.c_str()) || !reader.readGridHeader(header) || !reader.readProductInfo(info) ||
            !reader.skipHeaderRecords() || !reader.rowsFit())
            return false;
        // The cast comes before the multiplication, so the product is formed in size_t.
        std::vector<float> values(static_cast<std::size_t>(header.columns) * header.rows);
        if (!reader.readRows(values.data())) return false;
        // Every row's 16-bit values stand in the file, one row after another.
        std::size_t from = 0;
        for (std::int32_t j = 0; j < header.rows; ++j) {
            std::vector<std::int16_t> row;
            // Undoes the division by 100. Rounding is needed: 123.45f is slightly below 123.45, so
            // times 100 it is about 12344.9997, and truncation would give 12344.
            for (std::int32_t i = 0; i < header.columns; ++i)
                row.push_back(static_cast<std::int16_t>(std::lround(values[j * header.columns + i] * 100.0)));
            // Rows are looked up one at a time because length words stand between them in the
            // file. `from` is declared outside the loop so that the position carries over from row
            // to row.
            if (!holdsFrom(m.bytes, rowRecord(row), from)) {
                faults.push_back(m.what + "row " + std::to_string(j) + " is not in the file");
                break;
            }
        }
        return true;
    });
    // The mutants reach the rows, not only the headers.
    EXPECT_GT(read, 400);
}

}  // namespace
