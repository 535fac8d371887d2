// The undefined value that marks missing or uncomputable flows, and the data store's missing codes.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Undefined.h"
#include "rivex_test_support.h"

using namespace rivex;
using rivextest::out;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The bit patterns pin the exact doubles. The low bits of 0xC7D2CED32A16A1B1 are not zero, so a
// -1.0E38 that had passed through single precision would fail here, while the Java value, a
// widened float, ends in zero bits.
TEST(Undefined, ValuesAndTheirBitPatterns) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(undefineddbl()), 0xC7D2CED32A16A1B1u);
    EXPECT_EQ(undefineddbl(), -1.0E38);
    // The Java side's missing value is the negated largest float, widened.
    EXPECT_EQ(kJavaMissing, -static_cast<double>(FLT_MAX));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(kJavaMissing), 0xC7EFFFFFE0000000u);
    EXPECT_EQ(undefinedint(), std::numeric_limits<std::int32_t>::min());
}

// The test is inclusive: -1.0E38 and everything below it, down to minus infinity, gives 1. The two
// nextafter rows fix the boundary to one representable step on either side.
TEST(Undefined, ThresholdTest) {
    struct Case {
        double d;
        int undefined;
    };
    // The second row is kJavaMissing in decimal. It lies below -1.0E38, so the one threshold
    // catches both markers.
    const Case cases[] = {
        {undefineddbl(), 1},
        {-3.4028234663852886E38, 1},
        {-kInf, 1},
        {-std::numeric_limits<double>::max(), 1},
        {std::nextafter(-1.0E38, -kInf), 1},
        {std::nextafter(-1.0E38, 0.0), 0},  // just above the threshold
        {-9.99E37, 0},
        {0.0, 0},
        {-0.0, 0},
        {-901.0, 0},
        {kInf, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},  // a NaN is a fault, not a missing value
        {-std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(isundefineddbl(c.d), c.undefined) << c.d;
}

// The codes match exactly, not as a range: -901.5 lies between the two and is still an ordinary
// value.
TEST(Undefined, MissingCodes) {
    EXPECT_TRUE(ismissingvalue(-901.0));
    EXPECT_TRUE(ismissingvalue(-902.0));
    EXPECT_FALSE(ismissingvalue(-901.5));
    EXPECT_FALSE(ismissingvalue(-900.0));
    EXPECT_FALSE(ismissingvalue(-903.0));
    EXPECT_FALSE(ismissingvalue(std::nextafter(-901.0, 0.0)));
    EXPECT_FALSE(ismissingvalue(undefineddbl()));
    EXPECT_FALSE(ismissingvalue(std::numeric_limits<double>::quiet_NaN()));
}

TEST(Undefined, MissingToUndefined) {
    std::vector<double> v{-901.0, 5.0, -902.0};
    missingtoundefined(3, out(v));
    EXPECT_EQ(v, (std::vector<double>{-1.0E38, 5.0, -1.0E38}));

    // Only the first nvalues are converted.
    std::vector<double> w{-901.0, -902.0, -901.0};
    // The count is 2 though the view holds three elements, so the last -901.0 has to survive.
    missingtoundefined(2, out(w));
    EXPECT_EQ(w, (std::vector<double>{-1.0E38, -1.0E38, -901.0}));
}

TEST(Undefined, UndefinedToMissing) {
    std::vector<double> v{-1.0E38, -3.4028234663852886E38, -5.0, -kInf, -9.99E37};
    undefinedtomissing(5, out(v));
    EXPECT_EQ(v, (std::vector<double>{-901.0, -901.0, -5.0, -901.0, -9.99E37}));
}

TEST(Undefined, ConvertersLeaveEverythingForNoValues) {
    // The views have length 0, so a converter must not touch an element even for the lowest int,
    // where counting down or negating would overflow.
    for (const int n : {0, -1, -2147483647 - 1}) {
        std::vector<double> v{-901.0, -1.0E38};
        missingtoundefined(n, views::Vec<double>(v.data(), 0));
        undefinedtomissing(n, views::Vec<double>(v.data(), 0));
        EXPECT_EQ(v, (std::vector<double>{-901.0, -1.0E38})) << n;
    }
}

TEST(Undefined, RoundTrips) {
    // Every undefined element comes back as exactly -1.0E38; every missing code as -901.0.
    std::vector<double> a{-1.0E38, -3.4028234663852886E38, -kInf, 3.0, -902.0};
    // The -902.0 is above the threshold and passes this call unchanged; the next call turns it
    // into -1.0E38.
    undefinedtomissing(5, out(a));
    missingtoundefined(5, out(a));
    EXPECT_EQ(a, (std::vector<double>{-1.0E38, -1.0E38, -1.0E38, 3.0, -1.0E38}));

    std::vector<double> b{-901.0, -902.0, 7.0, -1.0E38};
    // Both codes become -1.0E38 here, so the way back cannot tell them apart and -902.0 returns as
    // -901.0.
    missingtoundefined(4, out(b));
    undefinedtomissing(4, out(b));
    EXPECT_EQ(b, (std::vector<double>{-901.0, -901.0, 7.0, -901.0}));
}

}  // namespace
