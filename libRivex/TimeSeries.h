// Conversions of time series: a regular series to another time step, and an irregular series
// with whole-minute time stamps to a regular one.
#pragma once

#include <string_view>

#include "Views.h"

namespace rivex {

// Resamples `numbertsin` values at step `dtin` into `numbertsout` values at step `dtout` (any one
// time unit) by linear interpolation; the first and last outputs are the first and last inputs.
void changetimeinterval(double dtin, double dtout, int numbertsin, int numbertsout, views::Vec<const double> tsin,
                        views::Vec<double> tsout);

// Regular series of `numberdesired` values at `timeinterval` minutes from `starttime` minutes of
// `startday`, out of `numbervalues` (time, value) pairs with times in minutes from the start of
// `baseday`. `datatype` (8 characters, blank-padded) is "INST-VAL", "INST-CUM", "PER-CUM" or
// "PER-AVER"; `numberdata` receives the number of values written.
void irregulartoregular(std::string_view datatype, int baseday, int numbervalues, views::Vec<const int> times,
                        views::Vec<const double> values, int timeinterval, int startday, int starttime,
                        int numberdesired, int& numberdata, views::Vec<double> data, int& errorcode,
                        views::Text errormessage);

}  // namespace rivex
