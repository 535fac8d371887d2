#include "Loss.h"

#include <limits>

#include "Undefined.h"

namespace rivex {

void lossinitialconstant(int timeinterval, double startinitialloss, double& endinitialloss,
                         double constantlossrate, double imperviousarearatio, int numberprecip,
                         views::Vec<const double> precip, views::Vec<double> excess, int& errorcode,
                         views::Text errormessage) {
    // The interval in hours is formed from the interval as a single-precision number.
    const double dt = static_cast<double>(static_cast<float>(timeinterval)) / 60.0;
    const double rate = constantlossrate;
    double loss = startinitialloss;
    for (int i = 1; i <= numberprecip; ++i) {
        const double r = precip(i);
        double e;
        if (isundefineddbl(r)) {
            e = r;
        } else if (r <= loss) {
            loss -= r;
            e = 0.0;
        } else if (r > loss && loss > 0.0) {
            // The interval that satisfies the initial loss: the constant loss acts only over
            // the part of the interval after it is met.
            const double t = r - loss;
            loss = 0.0;
            e = t - rate * (t / r) * dt;
            if (e < 0.0) e = 0.0;
        } else if (r > loss) {
            e = r - rate * dt;
            if (e < 0.0) e = 0.0;
        } else {
            // A NaN rain (or remaining loss) compares with nothing: it satisfies no part of
            // the initial loss, and its excess is not known.
            e = std::numeric_limits<double>::quiet_NaN();
        }
        excess(i) = e;
    }
    endinitialloss = loss;
    imperviousareaexcess(imperviousarearatio, numberprecip, precip, excess, errorcode, errormessage);
}

}  // namespace rivex
