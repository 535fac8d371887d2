/*
 * Samples a dimensionless curve at successive intervals, stretched in time by the time to peak and
 * in flow by the peak flow, then rescales the ordinates so that they carry 1 mm over the basin.
 * The same time to peak feeds the ordinate count and the stretching, so an untruncated graph
 * reaches the end of the curve. The count is tested before it is converted, since it must fit an
 * int. A later warning replaces an earlier one.
 */
#include <array>
#include <cmath>
#include <cstddef>

#include "ErrorCode.h"
#include "Interpolate.h"
#include "Message.h"
#include "Undefined.h"
#include "Unitgraph.h"

namespace rivex {
namespace {

constexpr int kRoutine = 10;
constexpr int kBadInterval = 11;
constexpr int kBadArea = 12;
constexpr int kBadLag = 13;
constexpr int kNoRoom = 14;

// Widening the floats keeps their single-precision values: 0.1f becomes about 0.1000000015, not
// the double 0.1.
template <std::size_t N>
constexpr std::array<double, N> widened(const float (&f)[N]) {
    std::array<double, N> d{};
    for (std::size_t i = 0; i < N; ++i) d[i] = static_cast<double>(f[i]);
    return d;
}

// The SCS dimensionless unit hydrograph, t / tp against q / qp, in single precision.
constexpr float kRatioTime[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f, 2.2f,
                                2.4f, 2.6f, 2.8f, 3.0f, 3.2f, 3.4f, 3.6f, 3.8f, 4.0f, 4.5f, 5.0f};
constexpr float kRatioFlow[] = {0.0f,   0.03f,  0.10f,  0.19f,  0.31f,  0.47f,  0.66f,  0.82f,  0.93f,
                                0.99f,  1.0f,   0.99f,  0.93f,  0.86f,  0.78f,  0.68f,  0.56f,  0.46f,
                                0.39f,  0.33f,  0.28f,  0.207f, 0.147f, 0.107f, 0.077f, 0.055f, 0.040f,
                                0.029f, 0.021f, 0.015f, 0.011f, 0.005f, 0.0f};
// The length 33 is written out again where the tables are interpolated, so a table of another
// length needs both changed.
static_assert(std::size(kRatioTime) == 33 && std::size(kRatioFlow) == 33);
constexpr std::array<double, 33> kTime = widened(kRatioTime);
constexpr std::array<double, 33> kFlow = widened(kRatioFlow);

// Time to peak: half an interval after the lag, at least one interval.
double timetopeak(double lag, double dt) {
    // A lag of 3 h at a 1 h interval gives 3.5; a lag of 0.2 gives 0.7, raised to 1. A NaN lag
    // stays NaN, which the count test then refuses.
    double tp = dt / 2.0 + lag;
    if (tp < dt) tp = dt;
    return tp;
}

}  // namespace

// Lag 3 and dt 1 give 17.5 + 2 = 19.5, cut to 19 ordinates on conversion; the last falls at 18 h,
// past the curve's end at 17.5, so the graph closes at zero.
double unitgraphscscount(double lag, double dt) { return 5.0 * timetopeak(lag, dt) / dt + 2; }

void unitgraphscs(int timeinterval, double lag, double basinarea, int maxnumberunitgraphord,
                  int& numberunitgraphord, views::Vec<double> unitgraphord, int& errorcode,
                  views::Text errormessage) {
    const views::Vec<double> u = unitgraphord;
    int errornumber = 0;
    int severity = 0;
    auto fail = [&](int number) {
        undefinedunitgraph(numberunitgraphord, u);
        encodeerrorcode(kRoutine, number, kSeverityError, errorcode);
    };
    // Parameters that leave no interval or no count, or would scale the graph by 0/0; written so
    // that a NaN fails them.
    if (!unitgraphbasis(kRoutine, kBadInterval, kBadArea, timeinterval, basinarea, numberunitgraphord, u, errorcode,
                        errormessage))
        return;
    const double dt = unitgraphhours(timeinterval);
    const double vol = unitgraphvolume(basinarea, dt);
    const double count = unitgraphscscount(lag, dt);
    if (!fitsint(count)) {
        appenddoubletostring("Invalid subbasin lag:", lag, " ", errormessage);
        return fail(kBadLag);
    }
    // No room for even the first ordinate: no graph, not a graph cut to nothing.
    if (maxnumberunitgraphord < 1) {
        appendintegertostring("Unitgraph array size is zero or negative:", maxnumberunitgraphord, " ", errormessage);
        // Calling fail would report one ordinate, so the count of zero is set here instead.
        numberunitgraphord = 0;
        encodeerrorcode(kRoutine, kNoRoom, kSeverityError, errorcode);
        return;
    }

    if (dt > static_cast<double>(0.29f) * lag) {
        errornumber = 4;
        severity = kSeverityWarning;
        errormessage.assign(
            "Control specifications time interval is greater than 0.29 * subbasin lag; reduce time interval");
    }
    const double tp = timetopeak(lag, dt);
    // The final scaling cancels this factor from the ordinates, but the volume test before it
    // depends on it.
    const double qp = static_cast<double>(0.208333f) * basinarea / tp;
    int n = static_cast<int>(count);
    if (n > maxnumberunitgraphord) {
        errornumber = 5;
        severity = kSeverityWarning;
        appendintegertostring("Unitgraph truncated from", n, " ordinates to", errormessage);
        appendintegertostring(sv(errormessage), maxnumberunitgraphord, " ordinates.", errormessage);
        // The kept ordinates are later scaled to the full volume, so truncation raises them.
        n = maxnumberunitgraphord;
    }
    numberunitgraphord = n;

    const views::Vec<const double> xt(kTime.data(), 33), yt(kFlow.data(), 33);
    double sum = 0.0;
    // Starts one step early so that the first pass lands on time 0.
    double time = -dt;
    for (int i = 1; i <= n; ++i) {
        time += dt;
        double ratio = time / tp;
        if (ratio > 5.0) ratio = 5.0;
        double q = 0.0;
        interpolatelinear(33, xt, yt, 1, views::Vec<const double>(&ratio, 1), views::Vec<double>(&q, 1), errorcode,
                          errormessage);
        u(i) = q * qp;
        sum += u(i);
    }
    // Tested before the scaling, which would hide a shortfall.
    if (sum / vol < static_cast<double>(0.97f)) {
        errornumber = 9;
        severity = kSeverityWarning;
        appenddoubletostring("Unit hydrograph volume is less than 0.97 basin-mm:", sum / vol, " ", errormessage);
    }
    // The graph holds one basin-mm. A graph cut to its first ordinate (time 0, no flow) has
    // nothing to scale.
    if (sum > 0.0) {
        const double scale = vol / sum;
        for (int i = 1; i <= n; ++i) u(i) = u(i) * scale;
    }
    encodeerrorcode(kRoutine, errornumber, severity, errorcode);
}

}  // namespace rivex
