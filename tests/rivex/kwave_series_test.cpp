// Variable-step series: cursor readers, resampling with a kept volume, the merge of two plane
// outflows and the return to a regular interval, on series worked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KWave.h"
#include "rivex_test_support.h"

using namespace rivex;
using namespace rivextest;

namespace {

using Vd = std::vector<double>;

// Trapezoid volume of a series given at absolute times.
double volume(const Vd& q, const Vd& t, int n) {
    double v = 0.0;
    for (int i = 1; i < n; ++i) v += 0.5 * (q[i] + q[i - 1]) * (t[i] - t[i - 1]);
    return v;
}

}  // namespace

TEST(KWaveSeries, CumulativeReaderInterpolatesAndRestsAtTheLastInterval) {
    const Vd r = {0, 10, 30};
    const Vd dt = {0, 60, 60};
    int k = 1;
    double time = 0.0;
    double v = -1.0;
    kwavegetcumulativevalueattime(v, 90.0, in(dt), in(r), 3, k, time);
    EXPECT_DOUBLE_EQ(v, 20.0);
    EXPECT_EQ(k, 2);
    EXPECT_DOUBLE_EQ(time, 60.0);
    kwavegetcumulativevalueattime(v, 200.0, in(dt), in(r), 3, k, time);
    EXPECT_DOUBLE_EQ(v, 30.0);
    EXPECT_EQ(k, 2);
    EXPECT_DOUBLE_EQ(time, 60.0);
    // And again past the end: the same value, the cursor where it was.
    kwavegetcumulativevalueattime(v, 500.0, in(dt), in(r), 3, k, time);
    EXPECT_DOUBLE_EQ(v, 30.0);
    EXPECT_EQ(k, 2);
}

TEST(KWaveSeries, CumulativeReaderTakesTheEndOfAZeroLengthInterval) {
    const Vd r = {0, 10, 25, 40};
    const Vd dt = {0, 60, 0, 60};
    int k = 2;
    double time = 60.0;
    double v = -1.0;
    kwavegetcumulativevalueattime(v, 60.0, in(dt), in(r), 4, k, time);
    EXPECT_DOUBLE_EQ(v, 25.0);
    EXPECT_EQ(k, 3);
    EXPECT_DOUBLE_EQ(time, 60.0);
}

TEST(KWaveSeries, InstantReaderGivesValueAndLargestPassed) {
    const Vd x = {5, 15, 10};
    const Vd dt = {0, 100, 100};
    struct Case {
        double t;
        double x, xm;
        int k;
        double tk;
    } cases[] = {
        {150.0, 12.5, 15.0, 2, 100.0},
        {50.0, 10.0, 10.0, 1, 0.0},
        {250.0, 0.0, 15.0, 2, 100.0},  // past the end: no flow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        int k = 1;
        double tn = 0.0, v = -1.0, xm = -1.0;
        kwavegetinstantvalueattime(v, c.t, in(x), in(dt), 3, k, tn, xm);
        EXPECT_DOUBLE_EQ(v, c.x);
        EXPECT_DOUBLE_EQ(xm, c.xm);
        EXPECT_EQ(k, c.k);
        EXPECT_DOUBLE_EQ(tn, c.tk);
    }
}

TEST(KWaveSeries, InstantReaderBehindItsCursorReadsFromTheStart) {
    const Vd x = {5, 15, 10};
    const Vd dt = {0, 100, 100};
    int k = 2;
    double tn = 100.0, v = -1.0, xm = -1.0;
    kwavegetinstantvalueattime(v, 50.0, in(x), in(dt), 3, k, tn, xm);
    EXPECT_DOUBLE_EQ(v, 10.0);
    EXPECT_EQ(k, 1);
    EXPECT_DOUBLE_EQ(tn, 0.0);
}

TEST(KWaveSeries, MatchTimeResamplesAndKeepsTheVolume) {
    for (double sumq : {1000.0, 2000.0}) {
        Vd q = {0, 10, 0, 0, 0}, t = {0, 100, 200, 0, 0}, qn(5);
        const Vd tn = {0, 50, 100, 150, 200};
        kwavematchtime(5, 5, 3, out(q), out(qn), sumq, out(t), in(tn));
        const double f = sumq / 1000.0;
        EXPECT_EQ(q, (Vd{0, 5 * f, 10 * f, 5 * f, 0}));
        EXPECT_EQ(t, tn);
        EXPECT_DOUBLE_EQ(volume(q, t, 5), sumq);
    }
}

TEST(KWaveSeries, MatchTimePastTheSourceGivesZerosWithoutReadingBeyondIt) {
    // The source has two points; what lies beyond them in the arrays is not part of it.
    Vd q = {4, 8, kNaN, kNaN}, t = {0, 100, kNaN, kNaN}, qn(4);
    const Vd tn = {0, 50, 150, 250};
    // Volume of (4, 6) over 50 s; the intervals after the source ran out count nothing.
    kwavematchtime(4, 4, 2, out(q), out(qn), 250.0, out(t), in(tn));
    EXPECT_EQ(q, (Vd{4, 6, 0, 0}));
    EXPECT_EQ(t, tn);
}

TEST(KWaveSeries, CombineTimeMergesTwoTimeBases) {
    // a at (0, 60, 120), b at (0, 90, 180): merged (0, 60, 90, 120, 180); after 120 series a
    // is used up and b's last point (a step of 90 >= dtmin) is appended.
    Vd qa = {0, 6, 0, 0, 0, 0}, qb = {0, 9, 0, 0, 0, 0}, qnew(6), tnew(6);
    Vd ta = {0, 60, 60, 0, 0, 0}, tb = {0, 90, 90, 0, 0, 0};
    const double va = 0.5 * 6 * 120, vb = 0.5 * 9 * 180;
    int na = 3, nb = 3, n = 0;
    int errornumber = 3;  // a warning of the caller's stays
    MessageBuffer msg;
    kwavecombinetime(30.0, 6, na, nb, n, out(qa), out(qb), out(qnew), va, vb, out(ta), out(tb), out(tnew),
                     errornumber, msg.text());
    EXPECT_EQ(errornumber, 3);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(na, 5);
    EXPECT_EQ(nb, 5);
    const Vd increments = {0, 60, 30, 30, 60};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(tnew[i], increments[i]);
        EXPECT_DOUBLE_EQ(ta[i], increments[i]);
        EXPECT_DOUBLE_EQ(tb[i], increments[i]);
    }
    // Each series keeps its volume on the merged base.
    const Vd abs = {0, 60, 90, 120, 180};
    EXPECT_NEAR(volume(qa, abs, 5), va, 1e-9);
    EXPECT_NEAR(volume(qb, abs, 5), vb, 1e-9);
    EXPECT_DOUBLE_EQ(qb[2], 9.0);
}

TEST(KWaveSeries, CombineTimeDropsPointsNearTheEnd) {
    // Once a merged point lies within dtmin / 2 of the end, the end closes the series.
    Vd qa = {0, 1, 2, 1, 0, 0, 0, 0}, qb = {0, 1, 1, 0, 0, 0, 0, 0}, qnew(8), tnew(8);
    Vd ta = {0, 100, 100, 95, 5, 0, 0, 0}, tb = {0, 150, 150, 0, 0, 0, 0, 0};
    int na = 5, nb = 3, n = 0, errornumber = 0;
    MessageBuffer msg;
    kwavecombinetime(20.0, 8, na, nb, n, out(qa), out(qb), out(qnew), 100.0, 100.0, out(ta), out(tb), out(tnew),
                     errornumber, msg.text());
    EXPECT_EQ(errornumber, 0);
    // Absolute times (0,100,200,295,300) and (0,150,300): 100, 150, 200, 295 (within 10 of the
    // end), then the end 300.
    ASSERT_EQ(n, 6);
    const Vd increments = {0, 100, 50, 50, 95, 5};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(tnew[i], increments[i]);
}

// The merged series never holds more points than the two series together: with arrays of
// that size (as the subbasin transform gives them) nothing is cut, however the points of the
// two interleave, and each series keeps its own volume.
TEST(KWaveSeries, CombineTimeFitsTheTwoSeriesTogether) {
    struct Case {
        const char* name;
        Vd ta, tb;     // increments
        Vd merged;     // increments of the merged base
    } cases[] = {
        // a at (0, 10, 20, 30), b at (0, 15, 30): the end is one point.
        {"shared end", {0, 10, 10, 10}, {0, 15, 15}, {0, 10, 5, 5, 10}},
        // a at (0, 10, 20, 30, 40), b at (0, 5, 15, 25, 40): every other point its own.
        {"interleaved", {0, 10, 10, 10, 10}, {0, 5, 10, 10, 15}, {0, 5, 5, 5, 5, 5, 5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int na = static_cast<int>(c.ta.size()), nb = static_cast<int>(c.tb.size()), n = 0;
        const int kq = na + nb;
        Vd qa(static_cast<std::size_t>(kq), 0.0), qb = qa, qnew = qa, tnew = qa, ta = qa, tb = qa;
        Vd absa(c.ta.size()), absb(c.tb.size());
        for (std::size_t i = 0; i < c.ta.size(); ++i) {
            ta[i] = c.ta[i];
            absa[i] = (i == 0 ? 0.0 : absa[i - 1]) + c.ta[i];
            qa[i] = 1.0 + static_cast<double>(i);
        }
        for (std::size_t i = 0; i < c.tb.size(); ++i) {
            tb[i] = c.tb[i];
            absb[i] = (i == 0 ? 0.0 : absb[i - 1]) + c.tb[i];
            qb[i] = 2.0 * static_cast<double>(i);
        }
        const double va = volume(qa, absa, na), vb = volume(qb, absb, nb);
        int errornumber = 0;
        MessageBuffer msg;
        kwavecombinetime(1.0, kq, na, nb, n, out(qa), out(qb), out(qnew), va, vb, out(ta), out(tb), out(tnew),
                         errornumber, msg.text());
        EXPECT_EQ(errornumber, 0) << msg.trimmed();
        ASSERT_EQ(n, static_cast<int>(c.merged.size()));
        EXPECT_EQ(na, n);
        EXPECT_EQ(nb, n);
        Vd abs(c.merged.size());
        for (std::size_t i = 0; i < c.merged.size(); ++i) {
            EXPECT_DOUBLE_EQ(tnew[i], c.merged[i]) << i;
            abs[i] = (i == 0 ? 0.0 : abs[i - 1]) + c.merged[i];
        }
        // Each series is linear between its own points, which all stay: both keep their
        // volumes without a rescale.
        EXPECT_NEAR(volume(qa, abs, n), va, 1e-9 * va);
        EXPECT_NEAR(volume(qb, abs, n), vb, 1e-9 * vb);
    }
}

TEST(KWaveSeries, VariableToConstantInterval) {
    const Vd qu = {0, 3, 6, 2}, tu = {0, 45, 45, 30};
    Vd q(5, -1.0);
    kwavevariabletoconstantinterval(60.0, 5, 4, in(qu), in(tu), out(q));
    EXPECT_EQ(q, (Vd{0, 4, 2, 0, 0}));

    // Several regular points inside one long step follow its slope.
    const Vd qu2 = {0, 10}, tu2 = {0, 300};
    Vd q2(6, -1.0);
    kwavevariabletoconstantinterval(60.0, 6, 2, in(qu2), in(tu2), out(q2));
    EXPECT_EQ(q2, (Vd{0, 2, 4, 6, 8, 10}));

    // A series shorter than one interval.
    const Vd qu3 = {7, 9, 8}, tu3 = {0, 20, 20};
    Vd q3(3, -1.0);
    kwavevariabletoconstantinterval(60.0, 3, 3, in(qu3), in(tu3), out(q3));
    EXPECT_EQ(q3, (Vd{7, 0, 0}));
}
