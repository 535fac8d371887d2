#include <climits>
#include <cmath>

#include "ErrorCode.h"
#include "Interpolate.h"
#include "LeastSquares.h"
#include "Message.h"
#include "Storm.h"
#include "Undefined.h"

namespace rivex {
namespace {

constexpr int kRoutineSmooth = 1;
constexpr int kRoutineLogLog = 2;
// Refusals beyond the routines' own table.
constexpr int kBadInterval = 14;
constexpr int kTooManyDepths = 15;
constexpr int kBadPercent = 16;
constexpr int kInfiniteDepth = 17;

constexpr int kMaxDepths = 12;

// Durations (min) of the cumulative curve's points. The standard durations of the depths,
// 5 min to 10 days, stand at points 2, 4 and 6 to 15; the 1-minute point serves only the log-log
// curve's linear start, and the 10- and 30-minute points are formed from their neighbours.
constexpr double kGrid[15] = {1, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440, 2880, 5760, 10080, 14400};
constexpr int kGrid10 = 3;
constexpr int kGrid30 = 5;
constexpr int gridofdepth(int k) { return k == 1 ? 2 : (k == 2 ? 4 : k + 3); }
// The depth at a grid point, 0 for the points formed from neighbours and the 1-minute point.
constexpr int depthofgrid(int g) { return g == 2 ? 1 : (g == 4 ? 2 : (g >= 6 ? g - 3 : 0)); }

// Area-reduction coefficient b against duration (min), in single precision.
constexpr double kReductionTime[9] = {30, 60, 180, 360, 1440, 2880, 5760, 10080, 14400};
constexpr double kReduction[9] = {double(0.48f),  double(0.35f),  double(0.22f),  double(0.17f), double(0.09f),
                                  double(0.068f), double(0.055f), double(0.049f), double(0.044f)};

// Partial-duration to annual-series depths.
double annualfactor(int returnperiod) {
    switch (returnperiod) {
        case 2:
            return static_cast<double>(0.88f);
        case 5:
            return static_cast<double>(0.96f);
        case 10:
            return static_cast<double>(0.99f);
        default:
            return 1.0;
    }
}

void hypstorm(bool smooth, int timeinterval, int returnperiod, double stormarea, int numberdepth,
              views::Vec<const double> depth, int percentdurationbeforepeak, int maxnumberprecip, int& numberprecip,
              views::Vec<double> precip, int& errorcode, views::Text errormessage) {
    const int routine = smooth ? kRoutineSmooth : kRoutineLogLog;
    const double mmperinch = static_cast<double>(25.4f);
    auto undefinedstorm = [&] {
        numberprecip = 1;
        if (precip.size() >= 1) precip(1) = kUndefined;
    };
    auto fail = [&](int number) {
        undefinedstorm();
        encodeerrorcode(routine, number, kSeverityError, errorcode);
    };

    // Written so that a NaN area fails the test too: it would make every value NaN.
    if (!(stormarea >= 0.0)) {
        appenddoubletostring("Storm area is less than zero:", stormarea, " ", errormessage);
        return fail(13);
    }
    if (timeinterval <= 0) {
        appendintegertostring("Invalid time interval:", timeinterval, " minutes", errormessage);
        return fail(kBadInterval);
    }
    if (numberdepth > kMaxDepths) {
        appendintegertostring("Number of depths is greater than 12:", numberdepth, " ", errormessage);
        return fail(kTooManyDepths);
    }
    if (percentdurationbeforepeak < 0 || percentdurationbeforepeak > 100) {
        appendintegertostring("Invalid percent of duration before peak:", percentdurationbeforepeak, " ",
                              errormessage);
        return fail(kBadPercent);
    }
    const double fa = annualfactor(returnperiod);

    int j = 0;
    for (int k = 1; k <= numberdepth && j == 0; ++k)
        if (depth(k) > 0.0) j = k;
    if (j == 0) {
        errormessage.assign("No positive depths for depth-duration data");
        return fail(11);
    }
    for (int k = j; k <= numberdepth; ++k) {
        // An infinite depth would pass the test below, and make every block infinite or NaN.
        if (std::isinf(depth(k))) {
            appenddoubletostring("Depth is not finite for depth-duration data:", depth(k), " ", errormessage);
            return fail(kInfiniteDepth);
        }
        if (k == j) continue;
        // A NaN depth compares with nothing: it is refused as a depth that does not rise.
        if (!(depth(k) >= depth(k - 1))) {
            appenddoubletostring("Depth decreases with duration:", depth(k - 1), " ", errormessage);
            appenddoubletostring(sv(errormessage), depth(k), " ", errormessage);
            return fail(12);
        }
    }

    // Points of the cumulative curve (inches), from the first positive depth to the last given.
    const double area = stormarea * static_cast<double>(0.3861022f);  // square miles
    auto inches = [&](int k) { return depth(k) / mmperinch; };
    const int gj = gridofdepth(j);
    const int nn = gridofdepth(numberdepth);
    const int first = smooth ? gj : 1;
    double v[16] = {};
    for (int g = gj; g <= nn; ++g) {
        if (g == kGrid10) {
            v[g] = static_cast<double>(0.59f) * inches(2) + static_cast<double>(0.41f) * inches(1);
        } else if (g == kGrid30) {
            v[g] = static_cast<double>(0.49f) * inches(3) + static_cast<double>(0.51f) * inches(2);
        } else {
            v[g] = inches(depthofgrid(g));
        }
    }
    // Below the first positive depth the depth grows in proportion to time.
    for (int g = first; g < gj; ++g) v[g] = inches(j) * kGrid[g - 1] / kGrid[gj - 1];

    // Area reduction by duration (durations to 30 minutes take the 30-minute coefficient), and
    // the annual-series factor.
    const double areaterm = 1.0 - std::exp(-static_cast<double>(0.015f) * area);
    for (int g = first; g <= nn; ++g) {
        const double duration = kGrid[g - 1] < 30.0 ? 30.0 : kGrid[g - 1];
        double b = 0.0;
        int code = 0;
        interpolateloglog(9, views::Vec<const double>(kReductionTime, 9), views::Vec<const double>(kReduction, 9),
                          duration, b, code, errormessage);
        const double factor = 1.0 - b * areaterm;
        v[g] = v[g] * factor * fa;
    }

    // The cumulative curve at any duration up to the last point.
    const views::Vec<const double> times(kGrid, nn);
    const views::Vec<const double> values(v + 1, nn);
    double c0 = 0.0, c1 = 0.0, c2 = 0.0;
    if (smooth) {
        double lx[15], ly[15];
        const int np = nn - first + 1;
        for (int g = first; g <= nn; ++g) {
            lx[g - first] = std::log(kGrid[g - 1]);
            ly[g - first] = std::log(v[g]);
        }
        int code = 0;
        leastsquareparabola(np, views::Vec<const double>(lx, np), views::Vec<const double>(ly, np), c0, c1, c2,
                            code, errormessage);
        if ((code & 7) >= kSeverityError) {
            undefinedstorm();
            errorcode = code;
            return;
        }
    }
    const double tfirst = kGrid[first - 1];
    auto parabola = [&](double t) {
        const double l = std::log(t);
        return std::exp(c0 + c1 * l + c2 * l * l);
    };
    auto curve = [&](double t) {
        if (smooth) return t >= tfirst ? parabola(t) : t * parabola(tfirst) / tfirst;
        double c = 0.0;
        int code = 0;
        interpolateloglog(nn, times, values, t, c, code, errormessage);
        return c;
    };

    // Blocks of one interval over the storm's duration.
    const double tlast = kGrid[nn - 1];
    const int mm = static_cast<int>(tlast / timeinterval + 0.5);
    if (mm == 0) {
        appendintegertostring("Invalid time interval:", timeinterval, " minutes", errormessage);
        return fail(kBadInterval);
    }
    int errornumber = 0;
    int severity = 0;
    if (mm > static_cast<long long>(maxnumberprecip) - 1) {
        errornumber = 1;
        severity = kSeverityWarning;
        const int room = maxnumberprecip > INT_MIN ? maxnumberprecip - 1 : INT_MIN;
        appendintegertostring("Storm is truncated from", mm, " periods to", errormessage);
        appendintegertostring(sv(errormessage), room, " periods", errormessage);
    }
    numberprecip = mm + 1 < maxnumberprecip ? mm + 1 : maxnumberprecip;

    // Blocks alternate around the peak: the first at p, the second before it, the third after.
    const int p = (percentdurationbeforepeak * mm) / 100 + 2;
    int after = p;
    int before = p - 1;
    if (precip.size() >= 1) precip(1) = 0.0;
    double previous = 0.0;
    double t = 0.0;
    for (int i = 1; i <= mm; ++i) {
        t = t + timeinterval < tlast ? t + timeinterval : tlast;
        double c = curve(t);
        // The fitted parabola may turn down before the last duration; rain never runs back.
        if (smooth && c < previous) c = previous;
        const double increment = c - previous;
        previous = c;
        int slot;
        if (i % 2 == 1) {
            slot = after <= numberprecip ? after++ : before--;
        } else {
            slot = before > 1 ? before-- : after++;
        }
        if (slot > 1 && slot <= maxnumberprecip) precip(slot) = increment;
    }
    for (int i = 1; i <= numberprecip; ++i) precip(i) = precip(i) * mmperinch;
    encodeerrorcode(routine, errornumber, severity, errorcode);
}

}  // namespace

void freqbasedhypstorm1(int timeinterval, int returnperiod, double stormarea, int numberdepth,
                        views::Vec<const double> depth, int percentdurationbeforepeak, int maxnumberprecip,
                        int& numberprecip, views::Vec<double> precip, int& errorcode, views::Text errormessage) {
    hypstorm(false, timeinterval, returnperiod, stormarea, numberdepth, depth, percentdurationbeforepeak,
             maxnumberprecip, numberprecip, precip, errorcode, errormessage);
}

void freqbasedhypstorm(int timeinterval, int returnperiod, double stormarea, int numberdepth,
                       views::Vec<const double> depth, int percentdurationbeforepeak, int maxnumberprecip,
                       int& numberprecip, views::Vec<double> precip, int& errorcode, views::Text errormessage) {
    hypstorm(true, timeinterval, returnperiod, stormarea, numberdepth, depth, percentdurationbeforepeak,
             maxnumberprecip, numberprecip, precip, errorcode, errormessage);
}

}  // namespace rivex
