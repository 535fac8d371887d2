/*
 * Turns evenly spaced flows into runoff depth over the basin, peak flow and time to peak. One pass
 * checks the ordinates, sums them and finds the peak; a refused input sets all three results to
 * their undefined values and returns an error code.
 */
#include "ErrorCode.h"
#include "Undefined.h"
#include "Unitgraph.h"

namespace rivex {
namespace {
constexpr int kRoutine = 35;
}

void hydrographdepth(int timeinterval, double basinarea, int numberflows, views::Vec<const double> flow,
                     double& depth, double& peakflow, int& timetopeak, int& errorcode, views::Text errormessage) {
    const int n = numberflows;
    int errornumber = 0;
    double sum = 0.0;
    int peak = 1;
    if (n < 2) {
        errornumber = 11;
        errormessage.assign("Cannot compute hydrograph volume with less than 2 ordinates");
    } else if (basinarea <= 0.0) {
        errornumber = 13;
        errormessage.assign("Basin area is zero or negative");
    } else {
        // Trapezoidal rule: half weight at both ends.
        for (int i = 1; i <= n; ++i) {
            if (isundefineddbl(flow(i))) {
                errornumber = 12;
                errormessage.assign("Hydrograph contains undefined flows");
                break;
            }
            // The strict comparison keeps the earliest of equal peaks.
            if (flow(i) > flow(peak)) peak = i;
            sum += (i == 1 || i == n) ? 0.5 * flow(i) : flow(i);
        }
    }
    if (errornumber != 0) {
        depth = kUndefined;
        peakflow = kUndefined;
        timetopeak = kUndefinedInt;
        encodeerrorcode(kRoutine, errornumber, kSeverityError, errorcode);
        return;
    }
    peakflow = flow(peak);
    // The first ordinate stands at time 0, so a peak at ordinate 3 with an interval of 15 gives
    // 30.
    timetopeak = static_cast<int>(static_cast<long long>(timeinterval) * (peak - 1));
    const double seconds = static_cast<double>(static_cast<float>(static_cast<long long>(timeinterval) * 60));
    const double volume = sum * seconds;  // m3
    // With the area in km2 the depth is in mm: 5000 m3 over 5 km2 gives 1.
    depth = volume / basinarea / 1000.0;
    encodeerrorcode(kRoutine, 0, 0, errorcode);
}

}  // namespace rivex
