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

}  // namespace rivex
