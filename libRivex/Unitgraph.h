// Unit hydrographs of a subbasin (Clark, SCS dimensionless, Snyder through Clark), the size a
// caller's array needs for each, convolution of rainfall excess into direct runoff, and the
// depth and peak of a hydrograph.
//
// A unit graph holds flows in m3/s at the ends of successive intervals for 1 mm of excess over
// the subbasin, ordinate 1 at time 0; its ordinates add up to the basin volume per interval,
// area / (3.6 x interval in hours).
#pragma once

#include <string_view>

#include "Undefined.h"
#include "Views.h"

namespace rivex {

// Share of the basin contributing after `time` (a fraction of the time of concentration) for
// the synthetic time-area curve of basin shape 1.
void syntimeaccumbasinarea(int basinshape, double time, double& area, int& errorcode, views::Text errormessage);

// Clark unit graph: a time-area curve (synthetic for basin shape 1, the caller's table for shape
// 0 or less) routed through a linear reservoir of storage coefficient `storagetime`.
void unitgraphclark(int timeinterval, double timeofconcentration, double storagetime, double basinarea,
                    int basinshape, int numbertimeaccumbasinarea, views::Vec<const double> timeaccumbasinarea,
                    int maxnumberunitgraphord, int& numberunitgraphord, views::Vec<double> unitgraphord,
                    int& errorcode, views::Text errormessage);

// Unit graph from the SCS dimensionless curve for the given basin lag.
void unitgraphscs(int timeinterval, double lag, double basinarea, int maxnumberunitgraphord,
                  int& numberunitgraphord, views::Vec<double> unitgraphord, int& errorcode,
                  views::Text errormessage);

// Ordinates a "CLARK", "SNYDER" or "SCS" unit graph needs.
void unitgraphsize(int timeinterval, std::string_view unitgraphtype, double timeparameter, double storageparameter,
                   int& numberord, int& errorcode, views::Text errormessage);

// Snyder lag and peaking coefficient of a unit graph.
void snyderparameters(int timeinterval, double basinarea, int numberord, views::Vec<const double> unitgraphord,
                      double& snyderlag, double& snydercp, int& errorcode, views::Text errormessage);

// Snyder unit graph as the Clark graph whose lag and Cp match the requested ones; hands back
// the Clark time of concentration and storage coefficient found.
void unitgraphsnyder(int timeinterval, double snyderlag, double snydercp, double basinarea, int basinshape,
                     int numbertimeaccumbasinarea, views::Vec<const double> timeaccumbasinarea,
                     int maxnumberunitgraphord, int& numberunitgraphord, views::Vec<double> unitgraphord,
                     double& timeofconcentration, double& storagetime, int& errorcode, views::Text errormessage);

// Direct runoff of a block of excess: runoff(1..numberexcess + 1) at the block's points, and the
// runoff that the excess so far still gives at the points of the next block.
void convoluteunitgraph2(int numberunitgraphord, views::Vec<const double> unitgraphord,
                         views::Vec<const double> initialrunoff, views::Vec<double> residualrunoff, int numberexcess,
                         views::Vec<const double> excess, int maxnumberrunoff, views::Vec<double> runoff,
                         int& errorcode, views::Text errormessage);
// The older scheme, one index later and without checks: runoff(1..numberexcess).
void convoluteunitgraph(int numberunitgraphord, views::Vec<const double> unitgraphord,
                        views::Vec<const double> initialrunoff, views::Vec<double> residualrunoff, int numberexcess,
                        views::Vec<const double> excess, views::Vec<double> runoff);

// Runoff depth (mm) of a hydrograph by the trapezoidal rule, its peak and time to peak (min).
void hydrographdepth(int timeinterval, double basinarea, int numberflows, views::Vec<const double> flow,
                     double& depth, double& peakflow, int& timetopeak, int& errorcode, views::Text errormessage);

// Shared by the unit-graph routines.
// The interval in hours, divided in single precision.
inline double unitgraphhours(int timeinterval) {
    return static_cast<double>(static_cast<float>(timeinterval) / 60.0f);
}
// Flow that carries 1 mm over the basin in one interval of dt hours.
inline double unitgraphvolume(double basinarea, double dt) { return basinarea / (static_cast<double>(3.6f) * dt); }
// Ordinates of the SCS graph for lag and dt (hours): five times the time to peak, plus two;
// returned as a double for the caller to test against the int range.
double unitgraphscscount(double lag, double dt);
// What an error leaves: one undefined ordinate, where the caller's array has room for it.
inline void undefinedunitgraph(int& numberunitgraphord, views::Vec<double> unitgraphord) {
    numberunitgraphord = 1;
    if (unitgraphord.size() >= 1) unitgraphord(1) = kUndefined;
}
// The interval and basin area a unit graph is scaled by: an interval of 0 or less, or an area
// that is not a positive finite number, is refused as error `badinterval` or `badarea` of
// `routine`, leaving one undefined ordinate. True when both can be used.
bool unitgraphbasis(int routine, int badinterval, int badarea, int timeinterval, double basinarea,
                    int& numberunitgraphord, views::Vec<double> unitgraphord, int& errorcode,
                    views::Text errormessage);
// True when a count formed in double can be taken as an int.
inline bool fitsint(double count) { return count > -2147483649.0 && count < 2147483648.0; }

}  // namespace rivex
