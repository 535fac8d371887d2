// Uniform-flow hydraulics of channel sections by Manning's formula (factor 1.0, consistent units):
// the 8-point cross-section (stations x(1..8), elevations y(1..8), n of left overbank, main
// channel and right overbank; points 3 and 6 are the bank stations), the prism (trapezoid,
// rectangle, triangle) and the circular conduit.
#pragma once

#include "Views.h"

namespace rivex {

// Flow area, conveyance K (Q = K sqrt(S)) and top width at a water-surface elevation.
void conveyance8point(double watersurfaceelevation, views::Vec<const double> x, views::Vec<const double> y,
                      views::Vec<const double> manningsn, double& area, double& conveyance, double& topwidth,
                      int& errorcode, views::Text errormessage);

// Normal depth (above the lowest point), area, top width and celerity dQ/dA for a flow;
// `initialdepth` <= 0 lets the routine make its own first guess.
void channeldepth8point(double channelslope, views::Vec<const double> x, views::Vec<const double> y,
                        views::Vec<const double> manningsn, double flow, double initialdepth, double& depth,
                        double& area, double& topwidth, double& celerity, int& errorcode, views::Text errormessage);

// Flow, area, top width and celerity at a depth above the lowest point.
void channelflow8point(double channelslope, views::Vec<const double> x, views::Vec<const double> y,
                       views::Vec<const double> manningsn, double depth, double& flow, double& area,
                       double& topwidth, double& celerity, int& errorcode, views::Text errormessage);

// Storage (area x reach length), outflow and elevation table of a reach, from the lowest point
// up to the highest point or `maxelevation` when it lies inside the section.
void storageoutflow8point(double channellength, double channelslope, views::Vec<const double> x,
                          views::Vec<const double> y, views::Vec<const double> manningsn, double maxelevation,
                          int numberstorageoutflow, views::Vec<double> storage, views::Vec<double> outflow,
                          views::Vec<double> elevation, int& errorcode, views::Text errormessage);

// Normal depth, area, top width and celerity of a prism section: bottom width b, side slope z
// (horizontal per vertical, both sides).
void channeldepthprism(double channelslope, double manningsn, double bottomwidth, double sideslope, double flow,
                       double initialdepth, double& depth, double& area, double& topwidth, double& celerity,
                       int& errorcode, views::Text errormessage);

// Depth, area, top width and celerity of a circular conduit, the area from its power law.
void channeldepthcircle(double channelslope, double manningsn, double diameter, double flow, double& depth,
                        double& area, double& topwidth, double& celerity, int& errorcode,
                        views::Text errormessage);

}  // namespace rivex
