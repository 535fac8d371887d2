// Storage columns for reservoir and reach routing.
#pragma once

#include "Views.h"

namespace rivex {

// Capacity of a reservoir at each row of an elevation-area table by the conic (frustum)
// formula, capacity(1) = 0.
void reservoircapacity(int numberpoints, views::Vec<const double> elevation, views::Vec<const double> area,
                       views::Vec<double> capacity, int& errorcode, views::Text errormessage);

// Storage series (flow units x seconds) from inflow and outflow series by continuity.
void inflowoutflowtostorage(int timeinterval, double initialstorage, int numberflows, views::Vec<const double> inflow,
                            views::Vec<const double> outflow, views::Vec<double> storage);

}  // namespace rivex
