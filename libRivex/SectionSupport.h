// Messages, constants and result handling shared by the channel-section depth routines.
#pragma once

#include <cmath>

#include "ErrorCode.h"
#include "Message.h"
#include "Views.h"

namespace rivex::section {

inline constexpr const char* kNoConvergence = "Interative solution for channel depth failed to converge";

// A depth, area, top width or celerity that came out infinite or not a number: the section
// cannot carry the flow by Manning's formula (no area, a zero derivative), so no depth is given.
inline constexpr int kErrorNotFinite = 14;

// The four results at once: zeros for a dry channel, the undefined value when no depth is given.
inline void setresults(double value, double& depth, double& area, double& topwidth, double& celerity) {
    depth = value;
    area = value;
    topwidth = value;
    celerity = value;
}

inline bool allfinite(double depth, double area, double topwidth, double celerity) {
    return std::isfinite(depth) && std::isfinite(area) && std::isfinite(topwidth) && std::isfinite(celerity);
}

// Newton's method on a depth from h: `step(h)` gives the next depth h - F / F'. Settled when a
// step moves less than 0.01 (single precision), in length units whatever the section's size;
// after 20 steps the last depth stands, with the warning.
template <class Step>
double newton(double h, Step step, int& errornumber, int& severity, views::Text msg) {
    double depth = h;
    for (int i = 1; i <= 20; ++i) {
        depth = step(h);
        if (std::fabs(depth - h) <= double(0.01f)) return depth;
        h = depth;
    }
    errornumber = 1;
    severity = kSeverityWarning;
    msg.assign(kNoConvergence);
    return depth;
}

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
