#include "ReservoirCapacity.h"

#include <cmath>

#include "ErrorCode.h"
#include "Message.h"
#include "Undefined.h"

namespace rivex {
namespace {
constexpr int kRoutine = 32;
constexpr int kNegativeArea = 11;
constexpr int kBadElevation = 12;
constexpr int kBadArea = 13;
}

void reservoircapacity(int numberpoints, views::Vec<const double> elevation, views::Vec<const double> area,
                       views::Vec<double> capacity, int& errorcode, views::Text errormessage) {
    int errornumber = 0;
    if (numberpoints < 1) {
        // An empty table: nothing to write.
        errorcode = 0;
        return;
    }
    // Every row is tested, a row whose elevation does not rise as well: the next rising row
    // integrates from it. A row that is not finite says which of its values is not; the last
    // fault found is the one reported.
    auto test = [&](double e, double a) {
        if (!std::isfinite(e)) {
            errornumber = kBadElevation;
            appenddoubletostring("Reservoir elevation is not finite:", e, " ", errormessage);
        }
        if (!std::isfinite(a)) {
            errornumber = kBadArea;
            appenddoubletostring("Reservoir area is not finite:", a, " ", errormessage);
        } else if (a < 0.0) {
            errornumber = kNegativeArea;
            appenddoubletostring("Reservoir area is negative:", a, " ", errormessage);
        }
    };
    capacity(1) = 0.0;
    double e1 = elevation(1), a1 = area(1), c1 = 0.0;
    test(e1, a1);
    for (int i = 2; i <= numberpoints; ++i) {
        const double e2 = elevation(i), a2 = area(i);
        test(e2, a2);
        double c2;
        if (e2 <= e1) {
            c2 = c1;  // the elevation does not rise: the capacity repeats
        } else if (errornumber != 0) {
            // From the first fault on (a NaN elevation compares with nothing and lands here).
            c2 = kUndefined;
        } else {
            c2 = c1 + (e2 - e1) * (a1 + a2 + std::sqrt(a1 * a2)) / 3.0;
        }
        capacity(i) = c2;
        e1 = e2;
        a1 = a2;
        c1 = c2;
    }
    encodeerrorcode(kRoutine, errornumber, kSeverityError, errorcode);
}

void inflowoutflowtostorage(int timeinterval, double initialstorage, int numberflows, views::Vec<const double> inflow,
                            views::Vec<const double> outflow, views::Vec<double> storage) {
    if (numberflows < 1) return;
    // Half the interval in seconds, formed in single precision.
    const double h = static_cast<double>(0.5f * static_cast<float>(timeinterval) * 60.0f);
    storage(1) = initialstorage;
    int i = 2;
    if (!isundefineddbl(inflow(1)) && !isundefineddbl(outflow(1)) && !isundefineddbl(storage(1))) {
        for (; i <= numberflows; ++i) {
            if (isundefineddbl(inflow(i)) || isundefineddbl(outflow(i))) break;
            storage(i) = h * ((inflow(i) + inflow(i - 1)) - outflow(i) - outflow(i - 1)) + storage(i - 1);
        }
    }
    // From the first undefined value on, the storage is unknown.
    for (; i <= numberflows; ++i) storage(i) = kUndefined;
}

}  // namespace rivex
