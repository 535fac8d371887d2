// Recession baseflow added to a block of direct runoff.
#pragma once

#include "Views.h"

namespace rivex {

// Baseflow decaying by the daily recession ratio, and the total flow, which below the recession
// flow (a threshold, or a ratio of the event's peak) follows the recession itself.
void baseflowqev1(int timeinterval, double recessionratio, double initialbaseflow, double& finalbaseflow,
                  double ratiorecessionflowtopeak, double& peakflow, double recessionthreshold, int numberflows,
                  views::Vec<const double> directrunoff, views::Vec<double> baseflow, views::Vec<double> totalflow);

}  // namespace rivex
