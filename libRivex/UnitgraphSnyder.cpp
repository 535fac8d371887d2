/*
 * Finds the Clark time of concentration and storage coefficient whose unit hydrograph has a
 * requested Snyder lag and Cp. There is no direct inversion here: each pass builds a Clark graph,
 * measures the lag and Cp of its ordinates, and scales both coefficients by the ratios of target
 * to measured value. The search ends when both ratios are within about one percent, when a step
 * reports an error, or at the pass limit, which gives only a warning.
 */
#include <cmath>

#include "ErrorCode.h"
#include "Message.h"
#include "Undefined.h"
#include "Unitgraph.h"

namespace rivex {
namespace {

constexpr int kRoutineSnyder = 9;
constexpr int kRoutineParameters = 12;
// After the Clark routine's numbers, which this routine reports under its own number too.
constexpr int kBadCp = 20;
constexpr int kMaxPasses = 30;

}  // namespace

// Measures lag and Cp from the ordinates alone. A count of one or less, or an undefined ordinate
// within the count, sets both results to kUndefined and returns an error.
void snyderparameters(int timeinterval, double basinarea, int numberord, views::Vec<const double> unitgraphord,
                      double& snyderlag, double& snydercp, int& errorcode, views::Text errormessage) {
    const int n = numberord;
    // Ordinates past the count are no flow: a graph that peaks at the end of a full array has
    // nothing after its peak.
    auto u = [&](int i) { return i <= n ? unitgraphord(i) : 0.0; };

    bool undefined = n <= 1;
    double qmax = 0.0;
    int k = 1;
    if (!undefined) {
        qmax = unitgraphord(1);
        // Starts at 1 so that the first ordinate is tested for undefined too. The strict
        // comparison keeps the first of equal peaks, so the ordinate before the peak is always
        // lower and the slope divisions below have nonzero divisors.
        for (int i = 1; i <= n && !undefined; ++i) {
            if (isundefineddbl(unitgraphord(i))) {
                undefined = true;
            } else if (unitgraphord(i) > qmax) {
                qmax = unitgraphord(i);
                k = i;
            }
        }
    }
    if (undefined) {
        snyderlag = kUndefined;
        snydercp = kUndefined;
        errormessage.assign("Unit hydrograph contains undefined ordinates");
        encodeerrorcode(kRoutineParameters, 11, kSeverityError, errorcode);
        return;
    }

    // Time of the peak in intervals, refined by the slopes on either side of it.
    double alag = k - 1;
    // Same formula as the next branch at k = 2, with the first ordinate taken as zero.
    if (k < 3) {
        alag = 1.5 - 0.5 * (u(2) - u(3)) / u(2);
    } else if (u(k - 1) < u(k + 1)) {
        // The peak shifts toward the higher neighbour, by less than half an interval. With k = 5
        // and ordinates 60, 100, 80 around it, alag is 4 + 0.5 - 0.5 * 20 / 40 = 4.25; equal
        // neighbours leave it at 4.
        alag = alag + 0.5 - 0.5 * (u(k) - u(k + 1)) / (u(k) - u(k - 1));
    } else if (u(k - 1) > u(k + 1)) {
        alag = alag - 0.5 + 0.5 * (u(k) - u(k - 1)) / (u(k) - u(k + 1));
    }
    const double dt = unitgraphhours(timeinterval);
    const double vol = unitgraphvolume(basinarea, dt);
    snydercp = qmax * (alag - 0.5) / vol;
    snyderlag = (alag - 0.75) * dt * static_cast<double>(1.048f);
    encodeerrorcode(kRoutineParameters, 0, 0, errorcode);
}

void unitgraphsnyder(int timeinterval, double snyderlag, double snydercp, double basinarea, int basinshape,
                     int numbertimeaccumbasinarea, views::Vec<const double> timeaccumbasinarea,
                     int maxnumberunitgraphord, int& numberunitgraphord, views::Vec<double> unitgraphord,
                     double& timeofconcentration, double& storagetime, int& errorcode, views::Text errormessage) {
    int errornumber = 0;
    int severity = 0;
    const double cp = snydercp;
    const double tp = snyderlag;
    // Written as a negated test so that NaN is caught as well; it then gets its own error number.
    if (!(cp > 0.0)) {
        if (std::isnan(cp)) {
            errornumber = kBadCp;
            appenddoubletostring("Invalid Snyder Cp:", cp, " ", errormessage);
        } else {
            errornumber = 14;
            appenddoubletostring("Snyder Cp is less than or equal to zero:", cp, " ", errormessage);
        }
        undefinedunitgraph(numberunitgraphord, unitgraphord);
        encodeerrorcode(kRoutineSnyder, errornumber, kSeverityError, errorcode);
        return;
    }

    const double dt = unitgraphhours(timeinterval);
    // References to the outputs, so the caller receives the last trial values.
    double& tc = timeofconcentration;
    double& r = storagetime;
    tc = tp;
    r = tp;
    const double low = static_cast<double>(0.99f);
    const double high = static_cast<double>(1.01f);
    char name[kSubnameLength];
    for (int pass = 1;; ++pass) {
        unitgraphclark(timeinterval, tc, r, basinarea, basinshape, numbertimeaccumbasinarea, timeaccumbasinarea,
                       maxnumberunitgraphord, numberunitgraphord, unitgraphord, errorcode, errormessage);
        // The Clark number and severity stay in these variables until the final encode, so an
        // error or a lesser condition from the last pass is returned under this routine's number.
        decodeerrorcode(errorcode, views::Text(name, kSubnameLength), errornumber, severity);
        if (severity >= kSeverityError) break;

        double lagestimate = 0.0;
        double cpestimate = 0.0;
        int code = 0;
        snyderparameters(timeinterval, basinarea, numberunitgraphord, unitgraphord, lagestimate, cpestimate, code,
                         errormessage);
        // Unlike a Clark error, this code goes back unchanged, under the number of
        // snyderparameters.
        if (code != 0) {
            undefinedunitgraph(numberunitgraphord, unitgraphord);
            errorcode = code;
            return;
        }

        // Peaking follows the storage coefficient, the lag the time of concentration.
        bool converged = true;
        double ratio = cp / cpestimate;
        if (ratio < low || ratio > high) {
            // Less storage gives a sharper peak: a target Cp of 0.6 against a measured 0.5 gives a
            // ratio of 1.2 and divides r by 1.2.
            r = r / ratio;
            if (r < 0.5 * dt) r = 0.5 * dt;
            converged = false;
        }
        ratio = tp / lagestimate;
        if (ratio < low || ratio > high) {
            tc = tc * ratio;
            // As with r above, a value held at its floor still counts as not converged, so an
            // unreachable target runs on to the pass limit.
            if (tc < dt) tc = dt;
            converged = false;
        }
        // Neither coefficient was changed in this pass, so tc and r are the pair that produced the
        // returned ordinates.
        if (converged) break;
        if (pass == kMaxPasses) {
            errornumber = 6;
            severity = kSeverityWarning;
            appendlinetostring("Clark unit hydrograph does not converge to Snyder parameters",
                               "     Estimated Snyder Lag = ", errormessage);
            appenddoubletostring(sv(errormessage), lagestimate, ", Cp = ", errormessage);
            appenddoubletostring(sv(errormessage), cpestimate, " ", errormessage);
            break;
        }
    }
    encodeerrorcode(kRoutineSnyder, errornumber, severity, errorcode);
}

}  // namespace rivex
