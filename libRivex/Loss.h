// Loss methods that turn a block of precipitation into rainfall excess, and the impervious share.
#pragma once

#include "Views.h"

namespace rivex {

void imperviousareaexcess(double imperviousarearatio, int numberprecip, views::Vec<const double> precip,
                          views::Vec<double> excess, int& errorcode, views::Text errormessage);

void lossinitialconstant(int timeinterval, double startinitialloss, double& endinitialloss,
                         double constantlossrate, double imperviousarearatio, int numberprecip,
                         views::Vec<const double> precip, views::Vec<double> excess, int& errorcode,
                         views::Text errormessage);

void lossscscurvenumber(double curvenumber, double initialabstraction, double initialcumulativeprecip,
                        double& finalcumulativeprecip, double imperviousarearatio, int numberprecip,
                        views::Vec<const double> precip, views::Vec<double> excess, int& errorcode,
                        views::Text errormessage);

// Green-Ampt infiltration after an initial loss; a moisture deficit of 0 or less hands the block
// to the initial-constant method with the conductivity as the loss rate.
void lossgreenampt(int timeinterval, double startinitialloss, double& finalinitialloss, double moisturedeficit,
                   double suction, double conductivity, double startinfiltration, double& finalinfiltration,
                   double imperviousarearatio, int numberprecip, views::Vec<const double> precip,
                   views::Vec<double> excess, int& errorcode, views::Text errormessage);

// Dimensionless Green-Ampt helpers: depths in units of suction x deficit, times in units of
// (suction x deficit) / conductivity.
// f = cumulative infiltration at time t on the ponded curve t = F - ln(1 + F).
void greenamptinfiltration(double t, double& f);
// Whether rain of rate r ponds within the step dt from tbegin, with s infiltrated so far.
void greenamptpondtime(double r, double s, double dt, double& tbegin, int& ipond, double& dfi, double& tpond);
// Shift from the time of ponding to the time at which the ponded curve holds sumi.
void greenampttimecorrection(double& tcor, double sumi, double tpond);

}  // namespace rivex
