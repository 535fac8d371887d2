/*
 * Mixes precipitation on impervious ground, which runs off in full, into the excess already in the
 * array; the caller must fill that array first, and a second call would apply the ratio again.
 */
#include "ErrorCode.h"
#include "Loss.h"
#include "Message.h"
#include "Undefined.h"

namespace rivex {

void imperviousareaexcess(double imperviousarearatio, int numberprecip, views::Vec<const double> precip,
                          views::Vec<double> excess, int& errorcode, views::Text errormessage) {
    constexpr int kRoutine = 4;
    const double ratio = imperviousarearatio;
    // Written so that a NaN ratio is rejected.
    if (ratio >= 0.0 && ratio <= 1.0) {
        // Ratio 0.25, precipitation 10 and excess 2 give 2.5 + 1.5 = 4; a period with undefined
        // precipitation keeps its excess.
        for (int i = 1; i <= numberprecip; ++i)
            if (!isundefineddbl(precip(i))) excess(i) = ratio * precip(i) + (1.0 - ratio) * excess(i);
        encodeerrorcode(kRoutine, 0, 0, errorcode);
        return;
    }
    appenddoubletostring("Invalid value for impervious area ratio:", ratio, " ", errormessage);
    for (int i = 1; i <= numberprecip; ++i) excess(i) = kUndefined;
    encodeerrorcode(kRoutine, 15, kSeverityError, errorcode);
}

}  // namespace rivex
