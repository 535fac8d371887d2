// Design-storm hyetographs of a subbasin: frequency-based storms from depth-duration data, and
// the 96-hour Standard Project Storm.
#pragma once

#include "Views.h"

namespace rivex {

// Frequency-based storm with the cumulative curve interpolated log-log between the depths.
void freqbasedhypstorm1(int timeinterval, int returnperiod, double stormarea, int numberdepth,
                        views::Vec<const double> depth, int percentdurationbeforepeak, int maxnumberprecip,
                        int& numberprecip, views::Vec<double> precip, int& errorcode, views::Text errormessage);
// The same storm with the cumulative curve smoothed by a least-squares parabola in log-log space.
void freqbasedhypstorm(int timeinterval, int returnperiod, double stormarea, int numberdepth,
                       views::Vec<const double> depth, int percentdurationbeforepeak, int maxnumberprecip,
                       int& numberprecip, views::Vec<double> precip, int& errorcode, views::Text errormessage);

// Standard Project Storm from the index precipitation (mm), a shape factor and the storm area.
void standardprojectstorm(int timeinterval, double indexprecip, double shapefactor, double stormarea,
                          int usetkvdistribution, int maxnumberprecip, int& numberprecip, views::Vec<double> precip,
                          int& errorcode, views::Text errormessage);

}  // namespace rivex
