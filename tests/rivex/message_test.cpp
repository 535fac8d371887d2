// Message builders: how numbers look in every message of the library, how texts are joined and
// cut at the buffer's end, and the line writer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>

#include "Message.h"
#include "StringHelpers.h"
#include "rivex_test_support.h"

using namespace rivex;
using rivextest::MessageBuffer;

namespace {

// The number as appenddoubletostring writes it after a one-word text.
std::string formatted(double number) {
    MessageBuffer buf(40);
    appenddoubletostring("v", number, "", buf.text());
    const std::string s = buf.trimmed();
    EXPECT_EQ(s.substr(0, 2), "v ");
    return s.substr(2);
}

std::string formattedint(int number) {
    MessageBuffer buf(40);
    appendintegertostring("n", number, "", buf.text());
    const std::string s = buf.trimmed();
    EXPECT_EQ(s.substr(0, 2), "n ");
    return s.substr(2);
}

struct NumberCase {
    double number;
    const char* text;
};

void expectformats(const NumberCase* begin, const NumberCase* end) {
    for (const NumberCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(testing::Message() << "number " << std::hexfloat << c->number << std::defaultfloat << " ("
                                        << c->number << ")");
        EXPECT_EQ(formatted(c->number), c->text);
    }
}

const NumberCase kFormsByMagnitude[] = {
    {1.2344e3, "1234."},          // m = 3: whole number with a point
    {0.001234, "0.001234"},       // m = -3: six decimals
    {0.0001234, "1.2340E-04"},    // m = -4: exponent form
    {1.23456789e8, "1.2346E+08"}, // m = 8: exponent form
    {1.2345678e7, "12345678."},   // m = 7: ten-character whole number
    {1.0e10, "1.0000E+10"},       // exponent form keeps its zeros
    {0.0, "0.0"},
    {-0.0, "0.0"},
    {-0.25, "-0.25"},
    {0.5, "0.5"},
    {1.0, "1."},
    {10.0, "10."},
    {2.25, "2.25"},
    {7.5, "7.5"},
    {-5.0e-5, "-5.0000E-05"},
    {123.456789, "123.5"},        // m = 2: one decimal
    {-12.3456, "-12.35"},         // m = 1: two decimals
    {3.14159265, "3.142"},        // m = 0: three decimals
    {0.0123456, "0.01235"},       // m = -2: five decimals
    {999999.4, "999999."},        // m = 5
    {1234567.4, "1234567."},      // m = 6, still nine characters
    {-12345678.4, "-12345678."},  // m = 7, negative fills all ten
    {1.0e100, "1.0000+100"},      // three-digit exponents drop the letter E
    {1.0e-100, "1.0000-100"},
    {-1.5e200, "-1.5000+200"},
    {std::numeric_limits<double>::max(), "1.7977+308"},
    {std::numeric_limits<double>::denorm_min(), "4.9407-324"},
    {9.9e99, "9.9000E+99"},
};

TEST(MessageNumber, FormsByMagnitude) {
    expectformats(std::begin(kFormsByMagnitude), std::end(kFormsByMagnitude));
}

TEST(MessageNumber, TiesRoundAsTheBinaryValueDoes) {
    // Values that look like ties in decimal round by their exact binary value, and exact binary
    // ties go to the even digit.
    const NumberCase cases[] = {
        {1234.5, "1234."},       // exact tie, even neighbour below
        {1235.5, "1236."},       // exact tie, even neighbour above
        {-1234.5, "-1234."},
        {2.0625, "2.062"},       // exact tie at three decimals
        {12.125, "12.12"},       // exact tie at two decimals
        {1.0005, "1."},          // binary value 1.000499999..., rounds down
        {-1.0005, "-1."},
        {0.0012345, "0.001234"}, // binary value 0.00123449999..., rounds down
        {123445000.0, "1.2344E+08"},  // exact tie in the exponent form
        {123455000.0, "1.2346E+08"},
    };
    expectformats(std::begin(cases), std::end(cases));
}

TEST(MessageNumber, MagnitudeIsReadAtTenSignificantDigits) {
    const NumberCase cases[] = {
        // Just under 1E8: ten digits round it up to 1.000000000E8, so the exponent form,
        // not the ten-character whole number.
        {99999999.9999999, "1.0000E+08"},
        // Just under 1E8 but only at the tenth digit: stays in the whole-number form.
        {99999999.99, "100000000."},
        // Just under 1E-3: ten digits make it 1E-3, so six decimals instead of the exponent.
        {0.00099999999999, "0.001"},
        {0.00099999, "9.9999E-04"},
        // Rounding to five digits may carry into the next power; the form stays exponent.
        {0.000999999, "1.0000E-03"},
        // Just under -1E7: read as -1E7, the ten-character field holds it.
        {-9999999.99999, "-10000000."},
    };
    expectformats(std::begin(cases), std::end(cases));
}

TEST(MessageNumber, OverWideValuesBecomeAsterisksOfTheFieldWidth) {
    const NumberCase cases[] = {
        {-99999999.7, "**********"},  // m = 7: -100000000. needs eleven of ten characters
        {-9999999.6, "*********"},    // m = 6: -10000000. needs ten of nine
        {99999999.7, "100000000."},   // positive fits the ten characters exactly
    };
    expectformats(std::begin(cases), std::end(cases));
}

TEST(MessageNumber, NonFiniteValuesAreNamed) {
    const NumberCase cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    expectformats(std::begin(cases), std::end(cases));

    // Placed like any other number, with the following text after it.
    MessageBuffer buf(60);
    appenddoubletostring("Invalid curve number:", std::nan(""), ", x = ", buf.text());
    EXPECT_TRUE(buf.holds("Invalid curve number: NaN, x = ")) << buf.trimmed();
}

// Switches LC_NUMERIC for the life of the object, as the JVM does at start-up from the user's
// environment.
class NumericLocale {
public:
    explicit NumericLocale(const char* name) {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = old != nullptr ? old : "C";
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

TEST(MessageNumber, CommaDecimalLocaleChangesNothing) {
    NumericLocale de("de_DE.UTF-8");
    ASSERT_TRUE(de.ok()) << "locale de_DE.UTF-8 is not installed (.ci/deps generates it)";
    // The locale is in force: the C library's own conversion now writes a comma.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5");

    expectformats(std::begin(kFormsByMagnitude), std::end(kFormsByMagnitude));
    EXPECT_EQ(formattedint(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(formattedint(1234567), "1234567");
    MessageBuffer m;
    appenddoubletostring("Invalid Muskingum parameters: K = ", 0.5, ", x = ", m.text());
    appenddoubletostring(sv(m.text()), 1.23456789e8, ", Number of reaches = ", m.text());
    appendintegertostring(sv(m.text()), 3, "", m.text());
    EXPECT_TRUE(m.holds("Invalid Muskingum parameters: K = 0.5, x = 1.2346E+08, Number of reaches = 3"))
        << m.trimmed();
}

TEST(MessageNumber, Integers) {
    EXPECT_EQ(formattedint(0), "0");
    EXPECT_EQ(formattedint(120), "120");
    EXPECT_EQ(formattedint(-7), "-7");
    EXPECT_EQ(formattedint(2147483647), "2147483647");
    EXPECT_EQ(formattedint(-2147483647 - 1), "-2147483648");
}

TEST(MessageBuild, MuskingumParameterMessage) {
    MessageBuffer m;
    appenddoubletostring("Invalid Muskingum parameters: K = ", 0.5, ", x = ", m.text());
    appenddoubletostring(sv(m.text()), 0.6, ", Number of reaches = ", m.text());
    appendintegertostring(sv(m.text()), 3, "", m.text());
    EXPECT_TRUE(m.holds("Invalid Muskingum parameters: K = 0.5, x = 0.6, Number of reaches = 3")) << m.trimmed();
}

TEST(MessageBuild, NumberAfterTheTrimmedTextAndOneBlank) {
    // Trailing blanks of the input text do not count: the number follows after one blank.
    MessageBuffer m(30);
    appenddoubletostring("Flow    ", 2.5, " m3/s", m.text());
    EXPECT_TRUE(m.holds("Flow 2.5 m3/s"));

    // An all-blank input: the number starts at position 2.
    MessageBuffer b(20);
    appenddoubletostring("          ", 42.0, "!", b.text());
    EXPECT_TRUE(b.holds(" 42.!")) << b.trimmed();
    MessageBuffer e(20);
    appendintegertostring("", 42, "", e.text());
    EXPECT_TRUE(e.holds(" 42"));
}

TEST(MessageBuild, FullBufferLeavesTheNumberOut) {
    const std::string text198(198, 'a');
    MessageBuffer m;
    appenddoubletostring(text198, 5.0, ", x = ", m.text());
    // No room for blank plus number; the following text starts at 199 and is cut to one character.
    EXPECT_EQ(std::string(m.all()), text198 + ",");

    MessageBuffer mi;
    appendintegertostring(text198, 5, ", x = ", mi.text());
    EXPECT_EQ(std::string(mi.all()), text198 + ",");

    // With 197 characters the number starts at 199 and only its first character fits.
    const std::string text197(197, 'a');
    MessageBuffer n;
    appenddoubletostring(text197, 5.25, ", x = ", n.text());
    EXPECT_EQ(std::string(n.all()), text197 + " 5");

    // A longer input is cut to the buffer; nothing more fits.
    const std::string text250(250, 'b');
    MessageBuffer c;
    appenddoubletostring(text250, 1.0, "tail", c.text());
    EXPECT_EQ(std::string(c.all()), std::string(199, 'b'));
}

TEST(MessageBuild, FollowingTextIsCutAtTheEnd) {
    MessageBuffer m(12);
    appenddoubletostring("K =", 1.5, ", x = 0.25", m.text());
    EXPECT_EQ(std::string(m.all()), "K = 1.5, x =");
}

TEST(MessageBuild, AppendLine) {
    MessageBuffer m(12);
    appendlinetostring("first   ", "  second", m.text());
    EXPECT_EQ(std::string(m.all()), "first\n  seco");

    // A full buffer is unchanged.
    MessageBuffer full(5);
    appendlinetostring("abcde", "xyz", full.text());
    EXPECT_EQ(std::string(full.all()), "abcde");

    // One free position takes only the line-feed.
    MessageBuffer one(5);
    appendlinetostring("abcd", "xyz", one.text());
    EXPECT_EQ(std::string(one.all()), "abcd\n");

    // In place on the same buffer.
    MessageBuffer same(20, ' ');
    same.text().assign("line one");
    appendlinetostring(sv(same.text()), "line two", same.text());
    EXPECT_TRUE(same.holds("line one\nline two"));
}

TEST(MessageBuild, PrependLineInPlace) {
    MessageBuffer m;
    m.text().assign("Matrix is singular   ");
    prependlinetomessage("Cannot fit a least-square parabola to data", sv(m.text()), m.text());
    EXPECT_TRUE(m.holds("Cannot fit a least-square parabola to data\nMatrix is singular")) << m.trimmed();

    // The old text is cut at the buffer's end.
    MessageBuffer s(20, ' ');
    s.text().assign("0123456789abcdef");
    prependlinetomessage("Head line  ", sv(s.text()), s.text());
    EXPECT_EQ(std::string(s.all()), "Head line\n0123456789");

    // A first line as long as the buffer fills it, without a line-feed.
    MessageBuffer l(8, ' ');
    l.text().assign("old");
    prependlinetomessage("0123456789", sv(l.text()), l.text());
    EXPECT_EQ(std::string(l.all()), "01234567");

    // One position short of the buffer: the line-feed ends it.
    MessageBuffer k(8, ' ');
    k.text().assign("old");
    prependlinetomessage("0123456", sv(k.text()), k.text());
    EXPECT_EQ(std::string(k.all()), "0123456\n");
}

TEST(MessageBuild, LinePositionsAtTheBufferEnd) {
    // Each case in a 10-character buffer holding "old" beforehand: the first line trimmed, the
    // line-feed at n1 + 1, the previous text trimmed from n1 + 2 on, all cut at position 10.
    struct Case {
        const char* line1;
        const char* instring;
        const char* result;
    };
    const Case prepends[] = {
        {"", "abc  ", "\nabc      "},            // blank first line: the line-feed at position 1
        {"   ", "abc", "\nabc      "},
        {"ab  ", "cdefghijkl", "ab\ncdefghi"},    // the previous text cut at the end
        {"abcdefgh", "xyz", "abcdefgh\nx"},       // n1 = L - 2: one position left for the text
        {"abcdefghi", "xyz", "abcdefghi\n"},      // n1 = L - 1: only the line-feed fits
        {"abcdefghij", "xyz", "abcdefghij"},       // n1 = L: no line-feed
        {"abcdefghijkl", "xyz", "abcdefghij"},     // longer than L: cut
        {"ab", "", "ab\n       "},                // empty previous text
    };
    for (const Case& c : prepends) {
        SCOPED_TRACE(testing::Message() << '"' << c.line1 << "\" + \"" << c.instring << '"');
        MessageBuffer m(10, ' ');
        m.text().assign("old");
        prependlinetomessage(c.line1, c.instring, m.text());
        EXPECT_EQ(std::string(m.all()), c.result);
    }

    // appendlinetostring: the line-feed at nc + 1, the second line whole from nc + 2.
    const Case appends[] = {
        {"abc   ", " de ", "abc\n de   "},
        {"", "xy", "\nxy       "},                // blank text: the line-feed at position 1
        {"abcdefgh", "xyz", "abcdefgh\nx"},
        {"abcdefghi", "xyz", "abcdefghi\n"},
        {"abcdefghijk", "xyz", "abcdefghij"},
    };
    for (const Case& c : appends) {
        SCOPED_TRACE(testing::Message() << '"' << c.line1 << "\" + \"" << c.instring << '"');
        MessageBuffer m(10);
        appendlinetostring(c.line1, c.instring, m.text());
        EXPECT_EQ(std::string(m.all()), c.result);
    }
}

TEST(MessageBuild, PrependLineTakenFromTheOutputItself) {
    // Both inputs alias the output: the first line is the buffer's own first word.
    MessageBuffer m(30, ' ');
    m.text().assign("Warning: check");
    prependlinetomessage(m.all().substr(0, 8), sv(m.text()), m.text());
    EXPECT_TRUE(m.holds("Warning:\nWarning: check")) << m.trimmed();
}

TEST(MessageWrite, RecordsPerLine) {
    struct Case {
        std::string message;
        const char* records;
    };
    const Case cases[] = {
        {"a\nb   ", " a\n b\n"},
        {"a\n     ", " a\n"},
        {"a  \nb", " a  \n b\n"},          // lines before a line-feed keep their blanks
        {"\nx", " \n x\n"},                 // an empty first line is still a record
        {"       ", ""},
        {"", ""},
        {"one line   ", " one line\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        writemessagetostream(f, c.message);
        std::rewind(f);
        std::string got;
        for (int ch; (ch = std::fgetc(f)) != EOF;) got.push_back(static_cast<char>(ch));
        std::fclose(f);
        EXPECT_EQ(got, c.records);
    }
}

// Output of one writemessagetounit call, as seen on standard output and on the error stream.
struct Streams {
    std::string out, err;
};

std::string drain(std::FILE* f) {
    std::rewind(f);
    std::string got;
    for (int ch; (ch = std::fgetc(f)) != EOF;) got.push_back(static_cast<char>(ch));
    std::fclose(f);
    return got;
}

Streams written(int unit, std::string_view message) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int savedout = dup(1), savederr = dup(2);
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    writemessagetounit(unit, message);
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedout, 1);
    dup2(savederr, 2);
    close(savedout);
    close(savederr);
    return {drain(out), drain(err)};
}

TEST(MessageWrite, UnitsMapToTheStandardStreams) {
    struct Case {
        int unit;
        bool toerror;
    };
    // 6 is standard output and 0 the error stream, as in Fortran; other positive units have no
    // file and take the error stream; negative ones standard output.
    const Case cases[] = {{6, false}, {0, true}, {-1, false}, {1, true}, {7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const Streams s = written(c.unit, "first\nsecond  ");
        EXPECT_EQ(c.toerror ? s.err : s.out, " first\n second\n");
        EXPECT_EQ(c.toerror ? s.out : s.err, "");
    }
}

TEST(StringHelpers, TrimmedLength) {
    struct Case {
        const char* s;
        int n;
    };
    const Case cases[] = {{"ab  ", 2}, {"    ", 0}, {"", 0}, {"x", 1}, {" x ", 2}, {"a b", 3}};
    for (const Case& c : cases) {
        int n = -1;
        chrlnb(c.s, n);
        EXPECT_EQ(n, c.n) << '"' << c.s << '"';
    }
}

TEST(StringHelpers, LastPositionNotHoldingThePattern) {
    EXPECT_EQ(nindxr("abcabc", "bc"), 4);   // 5 holds "bc", 4 does not
    EXPECT_EQ(nindxr("aaaa", "a"), 0);      // holds it everywhere
    EXPECT_EQ(nindxr("ab", "abc"), 0);      // pattern longer than the string
    EXPECT_EQ(nindxr("xaa", "aa"), 1);
    EXPECT_EQ(nindxr("abab", "ab"), 2);
    EXPECT_EQ(nindxr("  a  ", " "), 3);
}

}  // namespace
