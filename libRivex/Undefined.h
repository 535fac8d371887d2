// The undefined value that marks missing or uncomputable results, and the data store's missing codes.
#pragma once

#include "Views.h"

namespace rivex {

inline constexpr double kUndefined = -1.0E38;
// How the Java side marks a missing value: the negated largest float, widened.
inline constexpr double kJavaMissing = -3.4028234663852886E38;
inline constexpr int kUndefinedInt = -2147483647 - 1;

inline double undefineddbl() { return kUndefined; }
// At or below the threshold counts; a NaN does not.
inline int isundefineddbl(double d) { return d <= kUndefined ? 1 : 0; }
inline int undefinedint() { return kUndefinedInt; }
inline bool ismissingvalue(double value) { return value == -901.0 || value == -902.0; }

void missingtoundefined(int nvalues, views::Vec<double> value);
void undefinedtomissing(int nvalues, views::Vec<double> value);

}  // namespace rivex
