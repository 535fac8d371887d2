// Linear and log-log interpolation in x-y tables (storage-outflow tables, dimensionless unit
// graphs, depth-duration curves).
#pragma once

#include "Views.h"

namespace rivex {

// Results come back through yout and failures through errorcode and errormessage; numberxin is the
// count for the xin series.
void interpolatelinear(int numbertablepairs, views::Vec<const double> xtable, views::Vec<const double> ytable,
                       int numberxin, views::Vec<const double> xin, views::Vec<double> yout, int& errorcode,
                       views::Text errormessage);
void interpolatelinearextrap(int numbertablepairs, views::Vec<const double> xtable,
                             views::Vec<const double> ytable, int numberxin, views::Vec<const double> xin,
                             views::Vec<double> yout, int& errorcode, views::Text errormessage);
// Takes a single xin, unlike the two linear routines; logarithms exist only for positive numbers.
void interpolateloglog(int numberpoints, views::Vec<const double> x, views::Vec<const double> y, double xin,
                       double& yout, int& errorcode, views::Text errormessage);
// Hands y3 back by reference with no error code, so a caller gets no report when x1 equals x2.
void pointonline(double x1, double y1, double x2, double y2, double x3, double& y3);

}  // namespace rivex
