// Packing and unpacking of the error codes that every routine hands back, and the routine-name
// table the application shows with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ErrorCode.h"
#include "rivex_test_support.h"

using namespace rivex;
using rivextest::packed;

namespace {

struct Decoded {
    std::string name;  // whole caller text, padding included
    int errornumber = -99;
    int severity = -99;
};

Decoded decode(int code, int namelength = kSubnameLength) {
    std::string buf(static_cast<std::size_t>(namelength), '#');
    Decoded d;
    decodeerrorcode(code, views::Text(buf.data(), namelength), d.errornumber, d.severity);
    d.name = buf;
    return d;
}

std::string padded(const std::string& s, std::size_t n) {
    std::string r = s.substr(0, n);
    r.resize(n, ' ');
    return r;
}

int encode(int routine, int error, int severity) {
    int code = -12345;
    encodeerrorcode(routine, error, severity, code);
    return code;
}

// Packing with the bits that fall off a 32-bit word dropped, done in 64 bits here.
int wrapped(std::int64_t routine, int error, int severity) {
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(routine)) << 9) | (std::uint64_t(error) << 3) |
        std::uint64_t(severity);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
}

TEST(ErrorCode, MuskingumParameterErrorPacksAndUnpacks) {
    EXPECT_EQ(encode(14, 12, 4), 7268);
    const Decoded d = decode(7268);
    EXPECT_EQ(d.name, padded("RouteMuskingum", 32));
    EXPECT_EQ(d.errornumber, 12);
    EXPECT_EQ(d.severity, 4);
}

TEST(ErrorCode, PackingTable) {
    struct Case {
        int routine, error, severity, code;
    };
    const Case cases[] = {
        {14, 0, 4, 0},                          // error number 0 is success whatever else is given
        {0, 0, 0, 0},
        {-5, 0, 7, 0},
        {1, 64, 2, 1018},                       // error number above 63 clamps to 63
        {1, -1, 9, 1023},                       // negative error, severity 9: both clamp
        {1, 63, 7, packed(1, 63, 7)},           // the largest fields stay as given
        {25, 14, 4, packed(25, 14, 4)},
        {27, 12, 4, 13924},
        {4, 15, 4, packed(4, 15, 4)},
        {7, 11, -1, packed(7, 11, 7)},          // negative severity clamps to 7
        {14, 1, 2, packed(14, 1, 2)},           // a warning
        {39, 3, 4, packed(39, 3, 4)},           // no table row, still packed
        {0, 5, 2, packed(0, 5, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "routine " << c.routine << " error " << c.error << " severity "
                                        << c.severity);
        EXPECT_EQ(encode(c.routine, c.error, c.severity), c.code);
    }
}

TEST(ErrorCode, RoutineNumbersBeyondFourteenBitsWrapWithoutOverflow) {
    // Routine numbers are not checked: negative and huge ones lose their high bits. The build
    // with the undefined-behaviour sanitizer turns a signed overflow here into a failure.
    const std::int64_t routines[] = {-1, -14, -16384, 16383, 16384, 16384 + 14, 1 << 22, (1 << 22) + 7,
                                     2147483647, -2147483647 - 1};
    for (const std::int64_t r : routines) {
        SCOPED_TRACE(testing::Message() << "routine " << r);
        const int code = encode(static_cast<int>(r), 12, 4);
        EXPECT_EQ(code, wrapped(r, 12, 4));
        const Decoded d = decode(code);
        EXPECT_EQ(d.errornumber, 12);
        EXPECT_EQ(d.severity, 4);
    }
    // Fourteen bits survive: 16384 + 14 comes back as routine 14, -1 as 16383 (no name).
    EXPECT_EQ(decode(encode(16384 + 14, 12, 4)).name, padded("RouteMuskingum", 32));
    EXPECT_EQ(decode(encode(-1, 12, 4)).name, padded("Unknown Subroutine", 32));
    EXPECT_EQ(encode(-1, 12, 4), -412);  // bit pattern FFFFFE64
}

TEST(ErrorCode, DecodeSpecialCodes) {
    const Decoded zero = decode(0);
    EXPECT_EQ(zero.name, padded("Unknown Subroutine", 32));
    EXPECT_EQ(zero.errornumber, 0);
    EXPECT_EQ(zero.severity, 0);

    // All bits set: every field at its largest, routine 16383 has no row.
    const Decoded all = decode(-1);
    EXPECT_EQ(all.name, padded("Unknown Subroutine", 32));
    EXPECT_EQ(all.errornumber, 63);
    EXPECT_EQ(all.severity, 7);

    // The unit-graph convolution reports under 39, one past the table.
    const Decoded conv = decode(packed(39, 11, 4));
    EXPECT_EQ(conv.name, padded("Unknown Subroutine", 32));
    EXPECT_EQ(conv.errornumber, 11);
    EXPECT_EQ(conv.severity, 4);

    // Routine 0 with a non-zero error number decodes without a name too.
    EXPECT_EQ(decode(packed(0, 5, 2)).name, padded("Unknown Subroutine", 32));
}

TEST(ErrorCode, NameIsCutOrPaddedToTheCallersLength) {
    EXPECT_EQ(decode(7268, 10).name, "RouteMuski");
    EXPECT_EQ(decode(7268, 40).name, padded("RouteMuskingum", 40));
    EXPECT_EQ(decode(0, 10).name, "Unknown Su");
    EXPECT_EQ(decode(0, 40).name, padded("Unknown Subroutine", 40));
    // A 25-character row fills 25 positions of a 26-character text and a blank the last.
    EXPECT_EQ(decode(packed(15, 1, 2), 26).name, "RouteMuskingumCunge8Point ");
    EXPECT_EQ(decode(packed(15, 1, 2), 1).name, "R");
}

TEST(ErrorCode, EveryRoutineNameRow) {
    const char* const rows[] = {
        "FreqBasedHypStorm",      "FreqBasedHypStorm1",       "StandardProjectStorm",
        "ImperviousAreaExcess",   "LossGreenAmpt",            "LossInitialConstant",
        "LossSCSCurveNumber",     "UnitgraphClark",           "UnitgraphSnyder",
        "UnitgraphSCS",           "UnitgraphSize",            "SnyderParameters",
        "SynTimeAccumBasinArea",  "RouteMuskingum",           "RouteMuskingumCunge8Point",
        "RouteMuskingumCungePrism", "RoutePulsChannel",       "RoutePulsChannelWithLoss",
        "RoutePulsReservoir",     "ChannelDepth8Point",       "ChannelDepthCircle",
        "ChannelDepthPrism",      "ChannelFlow8Point",        "Conveyance8Point",
        "InterpolateLinear",      "InterpolateLinearExtrap",  "InterpolateLogLog",
        "IrregularToRegular",     "LeastSquareLine",          "LeastSquareParabola",
        "MatrixDecomp",           "ReservoirCapacity",        "StorageOutflow8Point",
        "KWaveRunoffTransform",   "HydrographDepth",          "RouteKinematicWave",
        "AkimaCoefficients",      "AkimaInterpolate",
    };
    static_assert(sizeof rows / sizeof rows[0] == 38);
    for (int r = 1; r <= 38; ++r) {
        SCOPED_TRACE(testing::Message() << "routine " << r);
        const Decoded d = decode(packed(r, 11, 4));
        EXPECT_EQ(d.name, padded(rows[r - 1], 32));
        EXPECT_EQ(d.errornumber, 11);
        EXPECT_EQ(d.severity, 4);
    }
}

TEST(ErrorCode, RoundTripOverTheFieldRanges) {
    for (int r = 0; r <= 16383; r += 97) {
        for (int e = 1; e <= 63; e += 7) {
            for (int s = 0; s <= 7; ++s) {
                const Decoded d = decode(encode(r, e, s), 0);
                ASSERT_EQ(d.errornumber, e);
                ASSERT_EQ(d.severity, s);
                ASSERT_EQ(encode(r, e, s), packed(r, e, s));
            }
        }
    }
}

}  // namespace
