// Pipe-arch and arch barrels: size-table lookups, range failures and their messages, partial-depth
// curves, the message store.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CulvertGeometry.h"
#include "CulvertShapeTables.h"
#include "CulvertText.h"

using namespace sluice;

namespace {

// Results of one size-table lookup: the full barrel's area, hydraulic radius and centroid. Fresh
// zeros make a value the lookup fails to write show up as a mismatch.
struct Full {
    float a = 0, r = 0, y = 0;
};

// Turns a thrown CulvertFailure into its message, so that a call which wrongly succeeds shows up
// as a text mismatch. Other exceptions pass through and fail the test.
std::string failure_of(auto&& call) {
    try {
        call();
    } catch (const CulvertFailure& f) {
        return f.message;
    }
    return "<no failure>";
}

}  // namespace

// The hint `is` is carried from one call to the next, even across the switch from chart 1 to chart
// 36, so these lookups also start from hints left by other sizes.
TEST(SizeTables, PipeArchAtRowsBetweenRowsAndBelowFirst) {
    Full f;
    int is = 1;
    c_pipe_f(3.0f, 1, is, f.a, f.r, f.y);  // a row
    EXPECT_FLOAT_EQ(f.a, 11.4f);
    EXPECT_FLOAT_EQ(f.r, 0.907f);
    EXPECT_FLOAT_EQ(f.y, 1.341f);
    // Linear interpolation between neighbouring rows: at 3.1665 ft the area is (11.4 + 14.3) / 2 =
    // 12.85.
    c_pipe_f(0.5f * (3.0f + 3.333f), 1, is, f.a, f.r, f.y);  // midway between rows
    EXPECT_FLOAT_EQ(f.a, 0.5f * (11.4f + 14.3f));
    EXPECT_FLOAT_EQ(f.r, 0.5f * (0.907f + 1.012f));
    EXPECT_FLOAT_EQ(f.y, 0.5f * (1.341f + 1.49f));
    c_pipe_f(0.458f, 1, is, f.a, f.r, f.y);  // half the smallest size: from the zero row
    EXPECT_FLOAT_EQ(f.a, 0.55f);
    EXPECT_FLOAT_EQ(f.r, 0.14f);
    c_pipe_f(10.083f, 1, is, f.a, f.r, f.y);  // the largest size is accepted
    EXPECT_FLOAT_EQ(f.a, 130.0f);
    EXPECT_FLOAT_EQ(f.y, 4.507f);
    c_pipe_f(13.167f, 36, is, f.a, f.r, f.y);  // chart 36 has its own, larger table
    EXPECT_FLOAT_EQ(f.a, 211.0f);
    // Chart 36 gives 114.0 at 10 ft, while chart 1 already reaches 130.0 at 10.083 ft, so a lookup
    // in the wrong table would show here.
    c_pipe_f(10.0f, 36, is, f.a, f.r, f.y);
    EXPECT_FLOAT_EQ(f.a, 114.0f);
    EXPECT_FLOAT_EQ(f.r, 2.9f);
}

TEST(SizeTables, ArchesBySpan) {
    Full f;
    int is = 1;
    // The smallest span of this table, itself accepted; shape 8 has no zero row to scale from, and
    // 20.0 ft fails in the range test below.
    c_arch_f(20.083f, is, f.a, f.r, f.y);
    EXPECT_FLOAT_EQ(f.a, 152.0f);
    c_arch_f(35.333f, is, f.a, f.r, f.y);
    EXPECT_FLOAT_EQ(f.a, 607.0f);
    EXPECT_FLOAT_EQ(f.y, 8.561f);
    c_arcl_f(38.667f, is, f.a, f.r, f.y);
    EXPECT_FLOAT_EQ(f.a, 490.0f);
    c_arcl_f(30.25f, is, f.a, f.r, f.y);
    EXPECT_FLOAT_EQ(f.a, 237.0f);
    EXPECT_FLOAT_EQ(f.r, 3.38f);
    // shape 7 below its smallest size scales from the zero row
    c_arcl_f(10.0f, is, f.a, f.r, f.y);
    // 105.0 is the area at the smallest span, 19.416 ft, so 10 ft gives 105 * 10 / 19.416, about
    // 54.08.
    EXPECT_NEAR(f.a, 105.0 * 10.0 / 19.416, 1e-4);
    EXPECT_NEAR(f.y, 2.788 * 10.0 / 19.416, 1e-5);
}

// The hint may only speed up the search. Exact equality is asked for because the same pair of rows
// must be found, and so the same arithmetic done, even from hints outside the table.
TEST(SizeTables, HintNeverChangesTheLookup) {
    for (float key : {0.3f, 0.916f, 4.6f, 7.25f, 9.9f, 10.083f}) {
        Full ref;
        int is = 1;
        c_pipe_f(key, 1, is, ref.a, ref.r, ref.y);
        for (int hint : {-5, 0, 2, 10, 30, 46, 47, 48, 1000}) {
            Full f;
            int h = hint;
            c_pipe_f(key, 1, h, f.a, f.r, f.y);
            EXPECT_EQ(f.a, ref.a);
            EXPECT_EQ(f.r, ref.r);
            EXPECT_EQ(f.y, ref.y);
        }
    }
}

// The texts are pinned to the character. Numbers are right-aligned in ten columns, with three
// decimals in C_ARCH_F and two in the others, which is why some run straight into the next word.
TEST(SizeTables, OutOfRangeSizesFailWithTheirMessages) {
    Full f;
    int is = 1;
    struct Case {
        std::string got, want;
    } cases[] = {
        {failure_of([&] { c_pipe_f(10.084f, 1, is, f.a, f.r, f.y); }),
         "Rise of     10.08is greater than maximum rise of     10.08\nC_PIPE_F"},
        {failure_of([&] { c_pipe_f(13.2f, 36, is, f.a, f.r, f.y); }),
         "Rise of     13.20is greater than maximum rise of     13.17\nC_PIPE_F"},
        {failure_of([&] { c_arch_f(36.0f, is, f.a, f.r, f.y); }),
         "Span of    36.000 is greater than maximum span of    35.333\nC_ARCH_F"},
        {failure_of([&] { c_arch_f(20.0f, is, f.a, f.r, f.y); }),
         "Span of    20.000 is less than minimum span of    20.083\nC_ARCH_F"},
        {failure_of([&] { c_arcl_f(40.5f, is, f.a, f.r, f.y); }),
         "Span of     40.50is greater than maximum span of     38.67\nC_ARCL_F"},
        {failure_of([&] { c_pipe_f(123456789.0f, 1, is, f.a, f.r, f.y); }),
         "Rise of**********is greater than maximum rise of     10.08\nC_PIPE_F"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // accepted limits
    EXPECT_NO_THROW(c_pipe_f(10.083f, 1, is, f.a, f.r, f.y));
    // Over chart 1's limit of 10.083 ft but within chart 36's 13.167 ft: the limit follows the
    // chart.
    EXPECT_NO_THROW(c_pipe_f(12.0f, 36, is, f.a, f.r, f.y));
}

TEST(SizeTables, MessagesDoNotDependOnTheLocale) {
    // The JVM sets the process locale from the user's environment; a decimal comma there must
    // not reach the messages. Non-finite numbers read "NaN", "Infinity", "-Infinity".
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The locale goes by either spelling, depending on the system; the second is tried only if the
    // first is refused.
    const bool german = std::setlocale(LC_ALL, "de_DE.utf8") != nullptr ||
                        std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    Full f;
    int is = 1;
    // All texts are produced while the German locale is in force and only compared after it has
    // been restored.
    const std::string span = failure_of([&] { c_arch_f(36.0f, is, f.a, f.r, f.y); });
    const std::string rise = failure_of([&] { c_pipe_f(INFINITY, 1, is, f.a, f.r, f.y); });
    const std::string texts[] = {c_number_text(0.013f), c_number_text(1.0e300),
                                 c_number_text(std::nanf("")), c_number_text(-INFINITY),
                                 c_fixed_text(-1.5f, 3, 10), c_fixed_text(NAN, 2, 10)};
    // Restored before the skip and the checks, since the locale belongs to the whole process and
    // would otherwise leak into later tests.
    std::setlocale(LC_ALL, before.c_str());
    if (!german) GTEST_SKIP() << "no German locale on this machine";
    EXPECT_EQ(span, "Span of    36.000 is greater than maximum span of    35.333\nC_ARCH_F");
    EXPECT_EQ(rise, "Rise of  Infinityis greater than maximum rise of     10.08\nC_PIPE_F");
    EXPECT_EQ(texts[0], "0.013");
    EXPECT_EQ(texts[1], "1e+300");
    EXPECT_EQ(texts[2], "NaN");
    EXPECT_EQ(texts[3], "-Infinity");
    EXPECT_EQ(texts[4], "    -1.500");
    EXPECT_EQ(texts[5], "       NaN");
}

TEST(MessageStore, EntryPointsTakeTheirArgumentsAndDoNothing) {
    mod_writ_struc store;
    // A recognisable fill, so that even a routine that only blanked or zeroed the lines would be
    // caught by the byte comparison at the end.
    std::memset(store.line_a, 'x', sizeof store.line_a);
    const mod_writ_struc before = store;
    mwr_set(store, 1);
    mwr_ntrl();
    mwr_descr(store, "a description", 3);
    mwr_line(store, 2, "a line");
    mwr_stnd(store);
    mwr_top(1.5f, 2.5);
    mwr_set_sed_time_total(store, 86400.0f);
    mwr_set_sed_time(store, 3600.0f, 7);
    mwr_l_all(store, 2);
    EXPECT_EQ(std::memcmp(&store, &before, sizeof store), 0);
}

TEST(SizeTables, FailurePassesThroughThePropertyRoutine) {
    clvrt_i_struc ci;
    ci.type = 8;
    // c_hydpar is called directly, without culvert_prepare, so the working rise has to be set by
    // hand along with the entered one.
    ci.rise_org = ci.rise = 6.0f;
    ci.span = 19.0f;
    ci.mann = 0.024f;
    c_prop_struc p;
    try {
        c_hydpar(2.0f, 100.0f, ci, p);
        FAIL() << "no failure";
    } catch (const CulvertFailure& f) {
        EXPECT_EQ(f.message, "Span of    19.000 is less than minimum span of    20.083\nC_ARCH_F");
    }
}

// Partial values are the full-barrel values times a factor read from a curve at depth over rise:
// 1.5 / 3 = 0.5 gives an area of 0.58 * 11.4 = 6.612.
TEST(TableShapes, PipeArchPartialFullAndEmpty) {
    // rise 3 ft: full area 11.4, radius 0.907, centroid 1.341
    float a, t, r, c, y;
    c_pipe_p(1.5f, 3.0f, 0.024f, 1, a, t, r, c, y);  // relative depth 0.5
    EXPECT_FLOAT_EQ(a, 0.58f * 11.4f);
    EXPECT_NEAR(r, 1.03 * 0.907, 1e-5);
    EXPECT_NEAR(y, 0.598 * 1.341, 1e-5);
    // Conveyance by Manning's formula in US units, from the partial area and radius just returned;
    // the tolerance is relative because the value is in the hundreds.
    EXPECT_NEAR(c, 1.486 / 0.024 * a * std::pow(double(r), 2.0 / 3.0), 1e-4 * c);
    // top width: central difference of the area curve, here across its break at 0.5,
    // the mean of the slopes 1.3 and 1.1 on either side
    EXPECT_NEAR(t, 11.4 * 1.2 / 3.0, 1e-3);
    c_pipe_p(1.35f, 3.0f, 0.024f, 1, a, t, r, c, y);  // inside segment 0.4-0.5: slope 1.3
    // Top width is the slope of area against depth, so the curve's slope is scaled by full area
    // over rise: 11.4 * 1.3 / 3 = 4.94 ft.
    EXPECT_NEAR(t, 11.4 * 1.3 / 3.0, 1e-3);
    c_pipe_p(3.0f, 3.0f, 0.024f, 1, a, t, r, c, y);
    EXPECT_FLOAT_EQ(a, 11.4f);
    EXPECT_FLOAT_EQ(r, 0.907f);
    EXPECT_FLOAT_EQ(y, 1.341f);
    // At the crown the free surface closes, so the width is exactly zero and not the slope of the
    // last segment.
    EXPECT_EQ(t, 0.0f);
    c_pipe_p(0.0f, 3.0f, 0.024f, 1, a, t, r, c, y);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(t, 0.0f);
}

TEST(TableShapes, ArchesAtDepthZeroReportCurveSlope) {
    float a, t, r, c, y;
    // shape 8, span 20.083: full area 152; area curve slope between 0.1 and 0.2 is 1.3
    c_arch_p(0.0f, 4.0f, 20.083f, 0.024f, a, t, r, c, y);
    EXPECT_EQ(a, 0.0f);
    // 152 * 1.3 / 4 = 49.4 ft, far wider than the 20.083 ft span: at zero depth the width is
    // purely the curve's slope, not a measure of the barrel.
    EXPECT_NEAR(t, 152.0 * 1.3 / 4.0, 0.05);
    // shape 7, span 30.25: full area 237; slope 1.2
    c_arcl_p(0.0f, 5.0f, 30.25f, 0.024f, a, t, r, c, y);
    EXPECT_NEAR(t, 237.0 * 1.2 / 5.0, 0.05);
    c_arcl_p(2.5f, 5.0f, 30.25f, 0.024f, a, t, r, c, y);
    EXPECT_FLOAT_EQ(a, 0.63f * 237.0f);
    EXPECT_NEAR(y, 0.616 * 4.096, 1e-5);
    c_arch_p(4.0f, 4.0f, 20.083f, 0.024f, a, t, r, c, y);
    EXPECT_FLOAT_EQ(a, 152.0f);
    EXPECT_EQ(t, 0.0f);
}

// Outside the table the end segment is extended, not clamped, and istat tells the side: at 5.0 the
// value is 60 + 1 * 20 = 80 with istat 1.
TEST(Interpolation, YiintStopsAtTheEndsAndHintDoesNotMatter) {
    const std::vector<float> x = {0.0f, 1.0f, 2.0f, 4.0f};
    const std::vector<float> y = {0.0f, 10.0f, 20.0f, 60.0f};
    const views::Vec<const float> vx(x.data(), 4), vy(y.data(), 4);
    struct Case {
        float xi, want, slope;
        int istat;
    } cases[] = {
        {-1.0f, -10.0f, 10.0f, -1},  // below: first segment extended
        {0.0f, 0.0f, 10.0f, 0},
        {1.0f, 10.0f, 10.0f, 0},
        {3.0f, 40.0f, 20.0f, 0},
        {4.0f, 60.0f, 20.0f, 0},
        {5.0f, 80.0f, 20.0f, 1},     // above: last segment extended
    };
    for (const auto& k : cases) {
        for (int hint : {-100, 0, 1, 2, 3, 4, 5, 100}) {
            // istat starts at a value no case expects, so a status left unset fails.
            int i2 = hint, istat = 99;
            float dydx = 0;
            const float v = yiint(k.xi, vx, vy, 4, i2, dydx, istat);
            EXPECT_FLOAT_EQ(v, k.want) << k.xi << " hint " << hint;
            EXPECT_FLOAT_EQ(dydx, k.slope);
            EXPECT_EQ(istat, k.istat);
            // Whatever hint came in, i2 leaves as the 1-based upper row of a segment, 2 to 4 for
            // four rows, so it can serve as the next hint.
            EXPECT_GE(i2, 2);
            EXPECT_LE(i2, 4);
        }
        float dydx = 0;
        // yint must agree with yiint in value and slope, extended ends included, though it takes
        // no hint and reports no status.
        EXPECT_FLOAT_EQ(yint(vx, vy, 4, k.xi, dydx), k.want);
        EXPECT_FLOAT_EQ(dydx, k.slope);
    }
}
