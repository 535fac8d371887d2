// Akima's piecewise cubic through a table: one slope per point, then the cubic of a segment.
#pragma once

#include "Views.h"

namespace rivex {

// Slopes t(1..npts) of Akima's spline through the table; fewer than three points leave t as it is.
void akimacoefficients(int npts, views::Vec<const double> x, views::Vec<const double> y, views::Vec<double> t,
                       int& errorcode, views::Text errormessage);

// Value at xinp of the cubic through the table with the slopes t; beyond the ends the end
// segments' cubics are extended.
void akimainterpolate(int npoints, views::Vec<const double> x, views::Vec<const double> y,
                      views::Vec<const double> t, double xinp, double& yout, int& errorcode,
                      views::Text errormessage);

}  // namespace rivex
