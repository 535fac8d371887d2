// Input-deck preprocessor: legacy 80-column cards into numbered 8-column field records.
//
// Every deck is written here as a text file; the expected records are worked out by hand from
// the card rules. A record is "(I5,2A2,80A1)": number, next identifier, identifier, 80 data
// columns; free fields are right-justified in their 8 columns.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CopyIn.h"
#include "ScratchFolder.h"

using namespace rivex;

namespace {

// A folder of its own for the decks of one test, removed afterwards.
class Folder : public hydtest::ScratchFolder {
public:
    Folder() : ScratchFolder("copyin") {}
    std::string operator/(const std::string& name) const { return file(name); }
};

void writefile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

std::string readfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string lines(const std::vector<std::string>& cards) {
    std::string s;
    for (const std::string& c : cards) s += c + "\n";
    return s;
}

// Field right-justified in 8 columns.
std::string f8(const std::string& s) { return std::string(8 - s.size(), ' ') + s; }

// One expected record; data is padded with blanks to 80 columns.
std::string rec(int n, const char* next, const char* id, const std::string& data = "") {
    char num[8];
    std::snprintf(num, sizeof num, "%5d", n);
    return std::string(num) + next + id + data + std::string(80 - data.size(), ' ');
}

struct Result {
    int status = 12345;
    std::vector<std::string> records;
    std::string raw;
};

Result convert(const Folder& dir, const std::string& deck) {
    const std::string in = dir / "deck.txt", out = dir / "deck.out";
    writefile(in, deck);
    Result r;
    copyin(in, out, r.status);
    r.raw = readfile(out);
    std::istringstream s(r.raw);
    for (std::string line; std::getline(s, line);) r.records.push_back(line);
    return r;
}

// Columns 3 to 80 of a card, each holding the last digit of its column number.
std::string columndigits() {
    std::string s;
    for (int c = 3; c <= 80; ++c) s += static_cast<char>('0' + c % 10);
    return s;
}

TEST(Copyin, FreeCardExactBytes) {
    Folder dir;
    ASSERT_TRUE(dir.ok());
    // An older, longer output is replaced.
    writefile(dir / "deck.out", std::string(1000, 'x'));
    const Result r = convert(dir, lines({"*FREE", "BA 1.5,,3 12345678901", "ZZ"}));
    EXPECT_EQ(r.status, 0);
    // 1.5 | empty (two commas) | 3 | 12345678 and 901 (a run of 11 cut after 8).
    const std::string data = "     1.5" "        " "       3" "12345678" "     901";
    EXPECT_EQ(r.raw, "    1ZZBA" + data + std::string(40, ' ') + "\n" + "    2  ZZ" + std::string(80, ' ') + "\n");
}

struct DeckCase {
    const char* what;
    std::vector<std::string> cards;
    std::vector<std::string> records;
};

class CopyinDeck : public testing::TestWithParam<DeckCase> {};

TEST_P(CopyinDeck, Records) {
    Folder dir;
    ASSERT_TRUE(dir.ok());
    const DeckCase& c = GetParam();
    const Result r = convert(dir, lines(c.cards));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.records, c.records);
}

const std::string kDigits = columndigits();

INSTANTIATE_TEST_SUITE_P(
    Cards, CopyinDeck,
    testing::Values(
        // Fixed form (the default): data columns 3-80 stay where they were; beyond 80 is ignored.
        DeckCase{"fixed_keeps_columns",
                 {"BA" + kDigits + "IGNORED", "BB  12"},
                 {rec(1, "BB", "BA", "  " + kDigits), rec(2, "ZZ", "BB", "    12"), rec(3, "  ", "ZZ")}},
        // A line ended by carriage return and line feed has no extra column.
        DeckCase{"fixed_crlf", {"BA  1\r", "ZZ\r"}, {rec(1, "ZZ", "BA", "    1"), rec(2, "  ", "ZZ")}},
        // Fixed cards are never merged, even with the same identifier.
        DeckCase{"fixed_not_continued",
                 {"BA 1", "BA 2"},
                 {rec(1, "BA", "BA", "   1"), rec(2, "ZZ", "BA", "   2"), rec(3, "  ", "ZZ")}},
        // Free cards of one identifier merge into one group.
        DeckCase{"free_continuation",
                 {"*FREE", "BA 1 2 3", "BA 4 5", "ZZ"},
                 {rec(1, "ZZ", "BA", f8("1") + f8("2") + f8("3") + f8("4") + f8("5")), rec(2, "  ", "ZZ")}},
        // After an "EC" card nothing merges any more.
        DeckCase{"ec_stops_merging",
                 {"*FREE", "EC", "BA 1 2 3", "BA 4 5", "ZZ"},
                 {rec(1, "BA", "EC"), rec(2, "BA", "BA", f8("1") + f8("2") + f8("3")),
                  rec(3, "ZZ", "BA", f8("4") + f8("5")), rec(4, "  ", "ZZ")}},
        // Never-continued identifiers and always-fixed ones (read fixed even in free mode).
        DeckCase{"never_continued_and_always_fixed",
                 {"*FREE", "PG 1", "PG 2", "ID 3", "ID 4"},
                 {rec(1, "PG", "PG", f8("1")), rec(2, "ID", "PG", f8("2")), rec(3, "ID", "ID", "   3"),
                  rec(4, "ZZ", "ID", "   4"), rec(5, "  ", "ZZ")}},
        // "*FREE" then "*FIX": the second pair is read fixed again and not merged.
        DeckCase{"mode_cards",
                 {"*FREE", "BA 1", "*FIX", "BB 2", "BB 3"},
                 {rec(1, "BB", "BA", f8("1")), rec(2, "BB", "BB", "   2"), rec(3, "ZZ", "BB", "   3"),
                  rec(4, "  ", "ZZ")}},
        // Control cards inside a group neither end it nor count as the next identifier.
        DeckCase{"control_inside_group",
                 {"*FREE", "BA 1 2", "*  a comment", "*N note", "BA 3", "*D", "CC 9", "ZZ"},
                 {rec(1, "CC", "BA", f8("1") + f8("2") + f8("3")), rec(2, "ZZ", "CC", f8("9")), rec(3, "  ", "ZZ")}},
        // Commas: one after a blank-ended field and one in column 3 are ignored; a leading comma
        // after blanks and a second comma in a row leave empty fields.
        DeckCase{"free_commas",
                 {"*FREE", "BA,1 ,2,,3", "BB  ,4 , ,5"},
                 {rec(1, "BB", "BA", f8("1") + f8("2") + f8("") + f8("3")),
                  rec(2, "ZZ", "BB", f8("") + f8("4") + f8("") + f8("5")), rec(3, "  ", "ZZ")}},
        // "KK" in free mode: its first field free, then the rest of the card as it stands in
        // 8-column pieces.
        DeckCase{"kk_free",
                 {"*FREE", "KK SUB1 Subbasin one, upper reach", "KK SUB2"},
                 {rec(1, "KK", "KK", "    SUB1" "Subbasin" " one, up" "per reac" "h"),
                  rec(2, "ZZ", "KK", "    SUB2"), rec(3, "  ", "ZZ")}},
        // A first run longer than a field goes on in the pieces; the short last piece ends at
        // column 80. The card ends after its tenth field, so a one-character first field leaves
        // columns 77-80 out.
        DeckCase{"kk_pn_pieces",
                 {"*FREE", "KK ABCDEFGHIJ" + kDigits.substr(11), "PNX " + kDigits.substr(2, 72) + "LOST"},
                 {rec(1, "PN", "KK",
                      "ABCDEFGH" + ("IJ" + kDigits.substr(11)).substr(0, 64) + "   " + kDigits.substr(73)),
                  rec(2, "ZZ", "PN", f8("X") + kDigits.substr(2, 72)), rec(3, "  ", "ZZ")}},
        // In fixed mode "KK" is a fixed card.
        DeckCase{"kk_fixed", {"KK SUB1 Sub", "ZZ"}, {rec(1, "ZZ", "KK", "   SUB1 Sub"), rec(2, "  ", "ZZ")}},
        // Twelve fields in one card and two more merged: records of ten fields each.
        DeckCase{"more_than_ten_fields",
                 {"*FREE", "BA 1 2 3 4 5 6 7 8 9 10 11 12", "BA 13 14", "CC 1"},
                 {rec(1, "BA", "BA", f8("1") + f8("2") + f8("3") + f8("4") + f8("5") + f8("6") + f8("7") + f8("8") +
                                         f8("9") + f8("10")),
                  rec(2, "CC", "BA", f8("11") + f8("12") + f8("13") + f8("14")), rec(3, "ZZ", "CC", f8("1")),
                  rec(4, "  ", "ZZ")}},
        // 77 fields in one card (a field, 75 empty ones, a field) go beyond the 50 fields of
        // the work area: none is lost.
        DeckCase{"beyond_the_work_area",
                 {"*FREE", "BA1" + std::string(76, ',') + "2"},
                 {rec(1, "BA", "BA", f8("1")), rec(2, "BA", "BA"), rec(3, "BA", "BA"), rec(4, "BA", "BA"),
                  rec(5, "BA", "BA"), rec(6, "BA", "BA"), rec(7, "BA", "BA"),
                  rec(8, "ZZ", "BA", std::string(48, ' ') + f8("2")), rec(9, "  ", "ZZ")}},
        // Without a "ZZ" card the end of the input ends the deck.
        DeckCase{"no_zz", {"BA 1"}, {rec(1, "ZZ", "BA", "   1"), rec(2, "  ", "ZZ")}},
        // "ZZ" as the first data card is converted; later the first "ZZ" ends the deck.
        DeckCase{"zz_first_and_last",
                 {"*FREE", "ZZ 5", "BA 1", "ZZ 7", "CC 2"},
                 {rec(1, "BA", "ZZ", f8("5")), rec(2, "ZZ", "BA", f8("1")), rec(3, "  ", "ZZ")}},
        DeckCase{"only_zz", {"ZZ"}, {rec(1, "ZZ", "ZZ"), rec(2, "  ", "ZZ")}}),
    [](const testing::TestParamInfo<DeckCase>& i) { return std::string(i.param.what); });

TEST(Copyin, EveryRunStartsInFixedMode) {
    Folder dir;
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(convert(dir, lines({"*FREE", "BA 1"})).records[0], rec(1, "ZZ", "BA", f8("1")));
    EXPECT_EQ(convert(dir, lines({"BA 1"})).records[0], rec(1, "ZZ", "BA", "   1"));
}

TEST(Copyin, NoDataCardGivesMinusOneAndAnEmptyOutput) {
    Folder dir;
    ASSERT_TRUE(dir.ok());
    for (const std::string& deck : {std::string(), lines({"*FREE", "* comment", "*N", "*L", "*D"})}) {
        writefile(dir / "deck.out", "old");
        const Result r = convert(dir, deck);
        EXPECT_EQ(r.status, -1);
        EXPECT_EQ(r.raw, "");
    }
}

TEST(Copyin, FilesThatCannotBeOpened) {
    Folder dir;
    ASSERT_TRUE(dir.ok());
    const std::string deck = dir / "deck.txt";
    writefile(deck, lines({"BA 1"}));
    int status = 0;
    copyin(dir / "missing.txt", dir / "out.txt", status);
    EXPECT_EQ(status, -2);
    copyin(dir / "", dir / "out.txt", status);  // a folder is no deck
    EXPECT_EQ(status, -2);
    copyin(std::string_view("deck\0x", 6), dir / "out.txt", status);  // a NUL would cut the name short
    EXPECT_EQ(status, -2);
    copyin(deck, dir / "no-such-folder/out.txt", status);
    EXPECT_EQ(status, -3);
    copyin(deck, "", status);
    EXPECT_EQ(status, -3);
    // Trailing blanks are not part of a name text.
    copyin(deck + "   ", dir / "out.txt   ", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readfile(dir / "out.txt"), lines({rec(1, "ZZ", "BA", "   1"), rec(2, "  ", "ZZ")}));
}

TEST(Copyin, OutputThatIsTheInputIsRefusedAndTheDeckKept) {
    Folder dir;
    ASSERT_TRUE(dir.ok());
    const std::string deck = dir / "deck.txt";
    const std::string text = lines({"BA 1", "ZZ"});
    writefile(deck, text);
    ASSERT_EQ(symlink(deck.c_str(), (dir / "soft").c_str()), 0);
    ASSERT_EQ(link(deck.c_str(), (dir / "hard").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    for (const std::string& out : {deck, dir / "soft", dir / "hard", dir / "sub/../deck.txt"}) {
        int status = 0;
        copyin(deck, out, status);
        EXPECT_EQ(status, -3) << out;
        EXPECT_EQ(readfile(deck), text) << out;
    }
}

TEST(Copyin, WriteFailureIsReported) {
    Folder dir;
    ASSERT_TRUE(dir.ok());
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    writefile(dir / "deck.txt", lines({"BA 1", "ZZ"}));
    int status = 0;
    copyin(dir / "deck.txt", "/dev/full", status);
    EXPECT_EQ(status, -4);
}

TEST(Copyin, RecordNumbersStopAtFiveDigits) {
    Folder dir;
    ASSERT_TRUE(dir.ok());
    // Fixed cards, one record each, and the end record: 99998 cards fill numbers 1 to 99999.
    std::string deck;
    for (int i = 0; i < 99998; ++i) deck += "BA 1\n";
    Result r = convert(dir, deck);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.records.size(), 99999u);
    EXPECT_EQ(r.records[99997], rec(99998, "ZZ", "BA", "   1"));
    EXPECT_EQ(r.records.back(), rec(99999, "  ", "ZZ"));

    // One card more would need record 100000.
    deck += "BA 1\n";
    r = convert(dir, deck);
    EXPECT_EQ(r.status, -4);
    ASSERT_FALSE(r.records.empty());
    EXPECT_NE(r.records.back().substr(0, 9), rec(99999, "  ", "ZZ").substr(0, 9));
    for (const std::string& line : {r.records.front(), r.records.back()}) EXPECT_EQ(line.find('*'), std::string::npos);
}

}  // namespace
