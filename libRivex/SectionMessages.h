// Messages and constants shared by the channel-section routines.
#pragma once

#include "Message.h"
#include "Views.h"

namespace rivex::section {

inline constexpr const char* kNoConvergence = "Interative solution for channel depth failed to converge";

// A depth, area, top width or celerity that came out infinite or not a number: the section
// cannot carry the flow by Manning's formula (no area, a zero derivative), so no depth is given.
inline constexpr int kErrorNotFinite = 14;

inline void badmanningsn(double n, views::Text msg) {
    appenddoubletostring("Manning's n is zero or negative:", n, " ", msg);
}
inline void badslope(double s, views::Text msg) {
    appenddoubletostring("Channel slope is zero or negative:", s, " ", msg);
}
inline void notfinite(double flow, views::Text msg) {
    appenddoubletostring("Channel depth cannot be computed for flow:", flow, " ", msg);
}

}  // namespace rivex::section
