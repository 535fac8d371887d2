// Least-squares line and parabola through points with possibly undefined y values, and the LU
// decomposition with scaled partial pivoting that solves the parabola's normal equations.
#pragma once

#include "Views.h"

namespace rivex {

// y = a + b x over the points whose y is defined.
void leastsquareline(int numberpoints, views::Vec<const double> x, views::Vec<const double> y, double& a, double& b,
                     int& errorcode, views::Text errormessage);
// y = a + b x + c x^2; two points or fewer fall back to the line with c = 0.
void leastsquareparabola(int numberpoints, views::Vec<const double> x, views::Vec<const double> y, double& a,
                         double& b, double& c, int& errorcode, views::Text errormessage);

// Factors the matrixsize x matrixsize matrix a into lu (which may be a's own storage); rowindex
// receives the row order of the pivots.
void matrixdecomp(int matrixsize, views::Mat<const double> a, views::Mat<double> lu, views::Vec<int> rowindex,
                  int& errorcode, views::Text errormessage);
// Solves lu x = b with the factors of matrixdecomp.
void matrixsolve(int matrixsize, views::Mat<const double> lu, views::Vec<const int> rowindex,
                 views::Vec<const double> b, views::Vec<double> x);

}  // namespace rivex
