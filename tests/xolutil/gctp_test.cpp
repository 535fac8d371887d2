// GCTP's error texts and the point loop: stopping at the first point GCTP reports an error for.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "GctpTransform.h"
#include "xolutil_test_support.h"

using namespace xolutil;
using namespace xolutiltest;

namespace {

std::string errorText(int code) {
    // Only one stdout capture can be open at a time in GoogleTest, so each call here opens and
    // closes its own.
    testing::internal::CaptureStdout();
    displayError(code);
    return testing::internal::GetCapturedStdout();
}

TEST(GctpErrors, TextsOfTheTable) {
    struct Case {
        int code;
        const char* text;
    };
    // Placeholders such as <zone_code> are expected literally, since only the code is passed in.
    // The last three codes have no row in the table and get the fallback text with their number,
    // zero and negative included.
    const Case cases[] = {
        {2, "Convergence error\n"},
        {21, "Illegal zone #<zone_code> for spheroid #<sph_code>\n"},
        {41, "Equal Latitudes for St. Parallels on opposite sides of equator\n"},
        {53, "Transformation cannot be computed at the poles\n"},
        {113, "Point projects to a circle of radius = <radius>\n"},
        {123, "Point projects into a circle of radius = <radius>\n"},
        {153, "Point cannot be projected\n"},
        {214, "50 iterations without convergence\n"},
        {1101, "Incompatable unit codes\n"},
        {1116, "Illegal DMS field\n"},
        {7, "Unknown error 7\n"},
        {0, "Unknown error 0\n"},
        {-2, "Unknown error -2\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorText(c.code), c.text) << c.code;
}

TEST(GctpErrors, TableRowsAreComplete) {
    std::set<int> codes;
    for (int i = 0; i < kGctpErrorCount; ++i) {
        // Has to abort the test on null, because building a std::string from a null pointer on the
        // next line is undefined.
        ASSERT_NE(errorStr[i], nullptr) << i;
        EXPECT_NE(std::string(errorStr[i]), "") << i;
        codes.insert(errorNums[i]);
    }
    // The set drops repeats, so its size equals the row count only when no code occurs twice.
    EXPECT_EQ(codes.size(), std::size_t(kGctpErrorCount));
}

// Geographic degrees on WGS 84 to Mercator on 93 W: the pole cannot be projected.
struct Mercator {
    GctpSide in{0, 0, 4, 12, {}};
    GctpSide out{5, 0, 2, 12, {}};
    char efile[1] = "";
    char pfile[1] = "";
    char fn27[8] = "nad27sp";
    char fn83[8] = "nad83sp";
    // Initialised from the four arrays above, so it must stay declared after them.
    GctpFiles files{-1, efile, -1, pfile, fn27, fn83};
    // Packed as degrees * 1000000 + minutes * 1000 + seconds, negative for west: 93 W is
    // -93000000, and 93 degrees 30 minutes W would be -93030000.
    Mercator() { out.parm[4] = -93000000.0; }  // packed degrees, minutes, seconds
};

TEST(GctpTransformPoints, StopsAtTheFirstPointInError) {
    Mercator m;
    const std::vector<double> lon = {-93.0, -92.0, -93.0, -91.0, -90.0};
    const std::vector<double> lat = {10.0, 20.0, 90.0, 30.0, 40.0};
    // 42.0 marks slots the loop never wrote.
    std::vector<double> x(5, 42.0), y(5, 42.0);
    // Tracing must be off, as the captured text is compared whole.
    transformDebug = 0;
    testing::internal::CaptureStdout();
    const long result = transformPoints(5, lon.data(), lat.data(), x.data(), y.data(), m.in, m.out, m.files);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 53);
    EXPECT_EQ(out, "gctp transform ERROR value is 53\nTransformation cannot be computed at the poles\n");
    // Mercator on the central meridian has x 0; 1 degree east of it, a degree of the equator's
    // 6378137 m radius.
    EXPECT_NEAR(x[0], 0.0, 1e-6);
    // About 111319.49 m.
    EXPECT_NEAR(x[1], 6378137.0 * M_PI / 180.0, 1e-6);
    EXPECT_GT(y[1], y[0]);
    // NaN has replaced the initial 42.0, which sets the failed point apart from the unreached ones
    // after it.
    EXPECT_TRUE(std::isnan(x[2]) && std::isnan(y[2]));  // GCTP wrote nothing for it
    EXPECT_EQ(x[3], 42.0);
    EXPECT_EQ(y[4], 42.0);
}

TEST(GctpTransformPoints, TraceLinesWhenGctpPrintsToTheTerminal) {
    Mercator m;
    const double lon = -93.0, lat = 0.0;
    double x = 0, y = 0;
    transformDebug = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(transformPoints(1, &lon, &lat, &x, &y, m.in, m.out, m.files), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // The flag is global and would otherwise stay on for later tests in this process.
    transformDebug = 0;
    // The minus sign in x=-0.000000 is part of the match: %f keeps the sign of a negative value
    // that rounds to zero.
    EXPECT_EQ(out, "calling gctp x=-93.000000 y=0.000000\nback from gctp x=-0.000000 y=0.000000\n");
}

}  // namespace
