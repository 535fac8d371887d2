#include "RouteMuskingum.h"

#include <cmath>

#include "ErrorCode.h"
#include "Message.h"
#include "Undefined.h"

namespace rivex {
namespace {
constexpr int kRoutine = 14;
}

void routemuskingum(int timeinterval, double muskingumk, double muskingumx, int numberreaches,
                    views::Vec<const double> initialsubreachoutflow, views::Vec<double> finalsubreachoutflow,
                    int numberflows, views::Vec<const double> inflow, views::Vec<double> outflow, int& errorcode,
                    views::Text errormessage) {
    int errornumber = 0;
    int severity = 0;
    const double dt = static_cast<double>(timeinterval) / 60.0;
    const int n = numberreaches;

    // Written so that a NaN parameter fails the test; an infinite K fails it too.
    bool valid = dt > 0.0 && muskingumk > 0.0 && std::isfinite(muskingumk) && n >= 1 && muskingumx >= 0.0 &&
                 muskingumx <= 0.5;
    double ca = 0.0;
    double cb = 0.0;
    if (valid) {
        const double kprime = muskingumk / n;
        const double d = 2.0 * kprime * (1.0 - muskingumx) + dt;
        ca = 2.0 * dt / d;
        cb = (dt - 2.0 * kprime * muskingumx) / d;
        // A K so large that the denominator overflows leaves no coefficients to route with.
        valid = std::isfinite(d) && std::isfinite(ca) && std::isfinite(cb);
    }
    if (!valid) {
        errornumber = 12;
        severity = kSeverityError;
        appenddoubletostring("Invalid Muskingum parameters: K = ", muskingumk, ", x = ", errormessage);
        appenddoubletostring(sv(errormessage), muskingumx, ", Number of reaches = ", errormessage);
        appendintegertostring(sv(errormessage), n, "", errormessage);
        for (int i = 1; i <= numberflows; ++i) outflow(i) = kUndefined;
        for (int j = 1; j <= n; ++j) finalsubreachoutflow(j) = kUndefined;
        encodeerrorcode(kRoutine, errornumber, severity, errorcode);
        return;
    }

    if (ca > 1.0 || cb < 0.0) {
        // A negative coefficient lets the outflow dip or overshoot; the user is told, the
        // routing still runs.
        errornumber = 1;
        severity = kSeverityWarning;
        errormessage.assign("Muskingum routing is unstable with the given parameters.");
    }

    if (numberflows < 1) {
        // An empty series: nothing to route, each subreach keeps its outflow.
        for (int j = 1; j <= n; ++j) finalsubreachoutflow(j) = initialsubreachoutflow(j);
        encodeerrorcode(kRoutine, errornumber, severity, errorcode);
        return;
    }

    const double c1 = ca - cb;
    const double c2 = 1.0 - ca;
    for (int i = 1; i <= numberflows; ++i) outflow(i) = inflow(i);
    for (int j = 1; j <= n; ++j) {
        double i1 = outflow(1);
        double o = initialsubreachoutflow(j);
        outflow(1) = o;
        for (int i = 2; i <= numberflows; ++i) {
            const double i2 = outflow(i);
            if (isundefineddbl(i1) || isundefineddbl(i2) || isundefineddbl(o)) {
                outflow(i) = kUndefined;
            } else {
                outflow(i) = c1 * i1 + cb * i2 + c2 * o;
            }
            i1 = i2;
            o = outflow(i);
        }
        finalsubreachoutflow(j) = o;
    }
    encodeerrorcode(kRoutine, errornumber, severity, errorcode);
}

}  // namespace rivex
