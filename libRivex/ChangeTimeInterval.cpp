#include <cmath>

#include "TimeSeries.h"
#include "Undefined.h"

namespace rivex {

void changetimeinterval(double dtin, double dtout, int numbertsin, int numbertsout, views::Vec<const double> tsin,
                        views::Vec<double> tsout) {
    const int nin = numbertsin;
    const int nout = numbertsout;
    if (nout < 1) return;
    if (nin < 1 || !(dtin > 0.0) || !(dtout > 0.0) || !std::isfinite(dtin) || !std::isfinite(dtout)) {
        // No input, or steps that place no output in time: nothing can be resampled.
        for (int i = 1; i <= nout; ++i) tsout(i) = kUndefined;
        return;
    }
    tsout(1) = tsin(1);
    double t = dtout;
    for (int i = 2; i <= nout - 1; ++i) {
        // Input j stands at or before t, input j + 1 after it. The index is kept in double
        // until it is known to lie inside the series, so a long output span cannot overflow it.
        const double jd = std::round(t / dtin + 0.5);
        if (jd < nin) {
            const int j = static_cast<int>(jd);
            const double a = tsin(j);
            const double b = tsin(j + 1);
            tsout(i) = isundefineddbl(a) || isundefineddbl(b) ? kUndefined
                                                              : a + (b - a) * (t - dtin * (j - 1.0)) / dtin;
        } else {
            tsout(i) = tsin(nin);
        }
        t += dtout;
    }
    tsout(nout) = tsin(nin);
}

}  // namespace rivex
