#include "Loss.h"

#include <cmath>

#include "ErrorCode.h"
#include "Message.h"
#include "Undefined.h"

namespace rivex {

void lossscscurvenumber(double curvenumber, double initialabstraction, double initialcumulativeprecip,
                        double& finalcumulativeprecip, double imperviousarearatio, int numberprecip,
                        views::Vec<const double> precip, views::Vec<double> excess, int& errorcode,
                        views::Text errormessage) {
    constexpr int kRoutine = 7;
    const double cn = curvenumber;
    // Written so that a NaN curve number is rejected.
    if (!(cn > 0.0 && cn <= 100.0)) {
        appenddoubletostring("Invalid curve number:", cn, " ", errormessage);
        for (int i = 1; i <= numberprecip; ++i) excess(i) = kUndefined;
        finalcumulativeprecip = initialcumulativeprecip;
        encodeerrorcode(kRoutine, 11, kSeverityError, errorcode);
        return;
    }
    const double s = (25400.0 - 254.0 * cn) / cn;  // potential retention, mm
    const double ia = initialabstraction;
    auto cumulativeexcess = [&](double p) { return p > ia ? (p - ia) * (p - ia) / ((p - ia) + s) : 0.0; };

    double p = initialcumulativeprecip;
    double q1 = cumulativeexcess(p);
    for (int i = 1; i <= numberprecip; ++i) {
        const double r = precip(i);
        // An undefined rain, or a NaN one, adds nothing to the cumulative depth carried to the
        // next block; its excess is the value itself.
        if (isundefineddbl(r) || std::isnan(r)) {
            excess(i) = r;
            continue;
        }
        p += r;
        const double q2 = cumulativeexcess(p);
        excess(i) = q2 - q1;
        q1 = q2;
    }
    finalcumulativeprecip = p;
    imperviousareaexcess(imperviousarearatio, numberprecip, precip, excess, errorcode, errormessage);
}

}  // namespace rivex
