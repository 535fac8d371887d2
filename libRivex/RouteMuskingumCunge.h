// Muskingum-Cunge routing of a channel element: upstream inflow and lateral inflow per unit
// length at the caller's interval (whole minutes) in, outflow at that interval out, with the
// flows at the element's `numbernodes` evenly spaced state nodes carried from call to call.
// The routines choose their own time step `dtn` (s) and distance step `dx`.
#pragma once

#include <string_view>

#include "Views.h"

namespace rivex {

// Element with an 8-point cross-section (stations, elevations, n of the three subsections).
void routemuskingumcunge8point(int timeinterval, double channellength, double channelslope,
                               views::Vec<const double> xsdistance, views::Vec<const double> xselevation,
                               views::Vec<const double> manningsn, int numbernodes, bool usenumbernodes,
                               views::Vec<const double> initialflowatnode, views::Vec<double> finalflowatnode,
                               int numberflows, views::Vec<const double> inflow,
                               views::Vec<const double> lateralinflow, views::Vec<double> outflow, double& dtn,
                               double& dx, double& peakoutflow, double& timetopeak, double& maxcelerity,
                               double& initialvolume, double& finalvolume, double& inflowvolume,
                               double& outflowvolume, int& errorcode, views::Text errormessage);

// Element with a prism section (bottom width, side slope), or a circular conduit of diameter
// `bottomwidth` when the first four characters of `channeltype` are "CIRC".
void routemuskingumcungeprism(int timeinterval, double channellength, double channelslope, double manningsn,
                              std::string_view channeltype, double bottomwidth, double sideslope, int numbernodes,
                              bool usenumbernodes, views::Vec<const double> initialflowatnode,
                              views::Vec<double> finalflowatnode, int numberflows, views::Vec<const double> inflow,
                              views::Vec<const double> lateralinflow, views::Vec<double> outflow, double& dtn,
                              double& dx, double& peakoutflow, double& timetopeak, double& maxcelerity,
                              double& initialvolume, double& finalvolume, double& inflowvolume,
                              double& outflowvolume, int& errorcode, views::Text errormessage);

}  // namespace rivex
