#include <cmath>

#include "Baseflow.h"
#include "Undefined.h"

namespace rivex {

void baseflowqev1(int timeinterval, double recessionratio, double initialbaseflow, double& finalbaseflow,
                  double ratiorecessionflowtopeak, double& peakflow, double recessionthreshold, int numberflows,
                  views::Vec<const double> directrunoff, views::Vec<double> baseflow, views::Vec<double> totalflow) {
    const int n = numberflows;
    // A recession ratio that is not positive gives no decay factor: nothing can be computed.
    if (!(recessionratio > 0.0)) {
        for (int i = 1; i <= n; ++i) {
            baseflow(i) = kUndefined;
            totalflow(i) = kUndefined;
        }
        finalbaseflow = kUndefined;
        return;
    }
    // Decay over one interval; the exponent is formed in single precision.
    const float exponent = -(static_cast<float>(timeinterval) / 1440.0f);
    const double k = std::pow(recessionratio, static_cast<double>(exponent));
    const double threshold = recessionthreshold;
    const double ratio = ratiorecessionflowtopeak;
    const double small = static_cast<double>(1.0e-4f);
    double b = initialbaseflow;
    double recession = threshold;
    double qt = 0.0;

    if (n >= 1) {
        if (isundefineddbl(directrunoff(1))) {
            qt = kUndefined;
            baseflow(1) = kUndefined;
        } else {
            qt = b + directrunoff(1);
            baseflow(1) = qt - directrunoff(1);
        }
        totalflow(1) = qt;
    }
    for (int i = 2; i <= n; ++i) {
        const double p = qt;
        b = b * k;
        const double q = directrunoff(i);
        if (isundefineddbl(q) || isundefineddbl(p)) {
            qt = kUndefined;
            baseflow(i) = kUndefined;
            totalflow(i) = kUndefined;
            continue;
        }
        qt = b + q;
        if (ratio > 0.0) {
            // A dry point ends the event: the next rise has its own peak.
            if (q <= 0.0) peakflow = 0.0;
            if (qt > peakflow) peakflow = qt;
            recession = ratio * peakflow;
        } else if (qt > threshold) {
            recession = threshold;
        }
        if (qt < recession) {
            if (p <= recession) {
                recession = p * k;
            } else {
                // The flow crossed the recession flow within the interval: the recession starts
                // at the crossing.
                const double f = p - qt > small ? (p - recession) / (p - qt) : 1.0;
                recession = recession * std::pow(k, 1.0 - f);
            }
            if (qt < recession) {
                qt = recession;
                b = recession - q;
            } else {
                recession = threshold;
            }
        }
        baseflow(i) = b;
        totalflow(i) = qt;
    }
    finalbaseflow = b;
}

}  // namespace rivex
