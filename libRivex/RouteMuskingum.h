#pragma once

#include "Views.h"

namespace rivex {

// Routes an inflow hydrograph through `numberreaches` identical subreaches by Muskingum.
void routemuskingum(int timeinterval, double muskingumk, double muskingumx, int numberreaches,
                    views::Vec<const double> initialsubreachoutflow, views::Vec<double> finalsubreachoutflow,
                    int numberflows, views::Vec<const double> inflow, views::Vec<double> outflow, int& errorcode,
                    views::Text errormessage);

}  // namespace rivex
