#include <cmath>

#include "ChannelSection.h"
#include "ErrorCode.h"
#include "Message.h"
#include "SectionSupport.h"
#include "Undefined.h"

namespace rivex {
namespace {

constexpr int kRoutineConveyance = 24;
constexpr int kRoutineFlow = 23;  // channeldepth8point reports under the same row
constexpr int kRoutineTable = 33;
// A point of the section that is not finite: the conveyance would pass over it (a NaN compares
// with nothing) and describe another section.
constexpr int kErrorPoint = 15;

// Manning's exponent and factor as single-precision constants.
const double kTwoThirds = double(2.0f / 3.0f);
const double kOne = double(1.0f);
// Depth step of the finite-difference celerity.
const double kCelerityStep = double(0.01f);

double lowest(views::Vec<const double> y) {
    double ymin = y(1);
    for (int i = 2; i <= 8; ++i)
        if (y(i) < ymin) ymin = y(i);
    return ymin;
}

struct Hydraulics {
    double area = 0.0;
    double conveyance = 0.0;
    double topwidth = 0.0;
};

// Conveyance at an elevation into scratch storage; the section is already known to be sound.
Hydraulics at(double elevation, views::Vec<const double> x, views::Vec<const double> y,
              views::Vec<const double> manningsn) {
    Hydraulics h;
    int code = 0;
    char scratch[1];
    conveyance8point(elevation, x, y, manningsn, h.area, h.conveyance, h.topwidth, code, views::Text(scratch, 1));
    return h;
}

// Depth at which the finite-difference celerity is taken: 0.01 above the water surface, or
// 0.01 below it when a point of the section lies within that step (the conveyance has a kink
// where a point is wetted).
double differencedepth(double ymin, double depth, views::Vec<const double> y) {
    const double d4 = depth + kCelerityStep;
    for (int i = 1; i <= 8; ++i)
        if (ymin + depth <= y(i) && y(i) <= ymin + d4) return depth - kCelerityStep;
    return d4;
}

}  // namespace

void conveyance8point(double watersurfaceelevation, views::Vec<const double> x, views::Vec<const double> y,
                      views::Vec<const double> manningsn, double& area, double& conveyance, double& topwidth,
                      int& errorcode, views::Text errormessage) {
    const double e = watersurfaceelevation;
    int errornumber = 0;
    double a[4] = {0.0, 0.0, 0.0, 0.0};
    double k[4] = {0.0, 0.0, 0.0, 0.0};
    double p = 0.0;
    double width = 0.0;
    int j = 1;
    for (int i = 2; i <= 8; ++i) {
        if (std::fabs(x(i) - x(1)) < std::fabs(x(i - 1) - x(1))) {
            appenddoubletostring("Cross-section stations are out of order:", x(i - 1), ", ", errormessage);
            appenddoubletostring(sv(errormessage), x(i), " ", errormessage);
            area = kUndefined;
            conveyance = kUndefined;
            topwidth = kUndefined;
            encodeerrorcode(kRoutineConveyance, 12, kSeverityError, errorcode);
            return;
        }
        // The wetted part of the segment from point i-1 (left) to point i (right); a dry end
        // moves along the segment to the water line.
        const bool leftdry = e <= y(i - 1);
        const bool rightdry = e <= y(i);
        double xl = x(i - 1), yl = y(i - 1), xr = x(i), yr = y(i);
        double dl = 0.0, dr = 0.0;
        if (leftdry && rightdry) {
            xr = xl;
            yr = yl;
        } else if (leftdry) {
            xl = x(i) - (x(i) - x(i - 1)) * (y(i) - e) / (y(i) - y(i - 1));
            yl = e;
            dr = e - y(i);
        } else if (rightdry) {
            dl = e - y(i - 1);
            xr = x(i - 1) + (x(i) - x(i - 1)) * (e - y(i - 1)) / (y(i) - y(i - 1));
            yr = e;
        } else {
            dl = e - y(i - 1);
            dr = e - y(i);
        }
        const double w = std::fabs(xr - xl);
        if (dl + dr > 0.0) {
            a[j] += 0.5 * (dl + dr) * w;
            p += std::sqrt((xl - xr) * (xl - xr) + (yl - yr) * (yl - yr));
            width += w;
        }
        if (i == 3 || i == 6 || i == 8) {
            // End of a subsection: its conveyance from its own area and wetted perimeter. A dry
            // subsection conveys nothing, whatever its n.
            if (p > 0.0) {
                const double n = manningsn(j);
                if (n > 0.0) {
                    k[j] = (kOne / n) * a[j] * std::pow(a[j] / p, kTwoThirds);
                } else {
                    errornumber = 11;
                    section::badmanningsn(n, errormessage);
                }
            }
            ++j;
            p = 0.0;
        }
    }
    area = a[1] + a[2] + a[3];
    conveyance = errornumber == 11 ? kUndefined : k[1] + k[2] + k[3];
    topwidth = width;
    encodeerrorcode(kRoutineConveyance, errornumber, kSeverityError, errorcode);
}

void channeldepth8point(double channelslope, views::Vec<const double> x, views::Vec<const double> y,
                        views::Vec<const double> manningsn, double flow, double initialdepth, double& depth,
                        double& area, double& topwidth, double& celerity, int& errorcode, views::Text errormessage) {
    errorcode = 0;
    int errornumber = 0;
    int severity = 0;
    const double q = flow;
    auto undefine = [&] { section::setresults(kUndefined, depth, area, topwidth, celerity); };

    if (q <= 0.0) {
        section::setresults(0.0, depth, area, topwidth, celerity);
        return;
    }
    // Written so that a slope or n that is not a number is rejected too.
    if (!(channelslope > 0.0)) {
        section::badslope(channelslope, errormessage);
        undefine();
        encodeerrorcode(kRoutineFlow, 13, kSeverityError, errorcode);
        return;
    }
    for (int j = 1; j <= 3; ++j) {
        if (!(manningsn(j) > 0.0)) {
            section::badmanningsn(manningsn(j), errormessage);
            undefine();
            encodeerrorcode(kRoutineFlow, 11, kSeverityError, errorcode);
            return;
        }
    }
    for (int i = 1; i <= 8; ++i) {
        if (!std::isfinite(x(i)) || !std::isfinite(y(i))) {
            appendintegertostring("Cross-section point", i, " is not finite: station", errormessage);
            appenddoubletostring(sv(errormessage), x(i), ", elevation", errormessage);
            appenddoubletostring(sv(errormessage), y(i), " ", errormessage);
            undefine();
            encodeerrorcode(kRoutineFlow, kErrorPoint, kSeverityError, errorcode);
            return;
        }
    }

    const double ymin = lowest(y);
    const double sqrts = std::sqrt(channelslope);
    // First guess: the depth that carries the flow at 1.5 across the main channel. Stations may
    // run right to left, and the bank stations may coincide: the width is taken as a distance,
    // falling back on the whole section and then on a unit width.
    double d1 = initialdepth;
    if (!(d1 > 0.0)) {
        double w = std::fabs(x(6) - x(3));
        if (!(w > 0.0)) w = std::fabs(x(8) - x(1));
        if (!(w > 0.0)) w = 1.0;
        d1 = (q / 1.5) / w;
    }

    double k1 = 0.0;
    conveyance8point(ymin + d1, x, y, manningsn, area, k1, topwidth, errorcode, errormessage);
    if (errorcode != 0) {
        char name[1];
        int number = 0, sev = 0;
        decodeerrorcode(errorcode, views::Text(name, 1), number, sev);
        if (number >= 11) {
            // The section itself is unusable; its own code and message stay.
            undefine();
            return;
        }
    }

    auto residual = [&](double d) { return q - at(ymin + d, x, y, manningsn).conveyance * sqrts; };
    double f1 = q - k1 * sqrts;
    double d2 = double(1.1f) * d1;
    double f2 = residual(d2);
    const double tolerance = double(0.005f);
    const double two = double(2.0f);
    double d3 = d2;
    for (int tries = 1;; ++tries) {
        const bool bracketed = f1 * f2 < 0.0;
        if (bracketed && (d1 > two * d2 || d2 > two * d1)) {
            d3 = 0.5 * (d1 + d2);
        } else if (f2 != f1) {
            d3 = d2 - f2 * (d2 - d1) / (f2 - f1);
        } else {
            // No slope to follow (both trials dry, say): step the way the residual points,
            // deeper while the section carries too little, shallower while it carries too much.
            d3 = f2 > 0.0 ? two * std::fmax(d1, d2) : f2 < 0.0 ? 0.5 * std::fmin(d1, d2) : d2;
        }
        // A secant step through two trials that both carry too much can fall below the bed.
        if (!(d3 > 0.0) && !std::isnan(d3)) d3 = 0.5 * std::fmin(d1, d2);
        if (std::fabs(d3 - d1) <= tolerance || std::fabs(d3 - d2) <= tolerance) break;
        const double f3 = residual(d3);
        if (bracketed) {
            if (f2 * f3 < 0.0) {
                d1 = d3;
                f1 = f3;
            } else {
                d2 = d3;
                f2 = f3;
            }
        } else {
            if (std::fabs(f1) > std::fabs(f2)) {
                d1 = d2;
                f1 = f2;
            }
            d2 = d3;
            f2 = f3;
        }
        if (tries >= 20 || std::isnan(d3)) {
            errornumber = 1;
            severity = kSeverityWarning;
            errormessage.assign(section::kNoConvergence);
            break;
        }
    }

    depth = d3;
    const Hydraulics h = at(ymin + depth, x, y, manningsn);
    area = h.area;
    topwidth = h.topwidth;
    const Hydraulics h4 = at(ymin + differencedepth(ymin, depth, y), x, y, manningsn);
    celerity = (h4.conveyance * sqrts - h.conveyance * sqrts) / (h4.area - area);

    if (!section::allfinite(depth, area, topwidth, celerity)) {
        section::notfinite(q, errormessage);
        undefine();
        encodeerrorcode(kRoutineFlow, section::kErrorNotFinite, kSeverityError, errorcode);
        return;
    }
    if (errorcode == 0) encodeerrorcode(kRoutineFlow, errornumber, severity, errorcode);
}

void channelflow8point(double channelslope, views::Vec<const double> x, views::Vec<const double> y,
                       views::Vec<const double> manningsn, double depth, double& flow, double& area,
                       double& topwidth, double& celerity, int& errorcode, views::Text errormessage) {
    errorcode = 0;
    auto undefine = [&] { section::setresults(kUndefined, flow, area, topwidth, celerity); };
    if (depth <= 0.0) {
        section::setresults(0.0, flow, area, topwidth, celerity);
        return;
    }
    if (!(channelslope >= 0.0)) {
        appenddoubletostring("Channel Slope is negative:", channelslope, " ", errormessage);
        undefine();
        encodeerrorcode(kRoutineFlow, 13, kSeverityError, errorcode);
        return;
    }
    const double ymin = lowest(y);
    const double sqrts = std::sqrt(channelslope);
    char name[1];
    int number = 0, sev = 0;
    double k = 0.0;
    conveyance8point(ymin + depth, x, y, manningsn, area, k, topwidth, errorcode, errormessage);
    if (errorcode != 0) {
        decodeerrorcode(errorcode, views::Text(name, 1), number, sev);
        if (number >= 11) {
            undefine();
            return;
        }
    }
    flow = k * sqrts;

    // The same difference as the normal-depth routine, but the second section call reports.
    double a4 = 0.0, k4 = 0.0, t4 = 0.0;
    conveyance8point(ymin + differencedepth(ymin, depth, y), x, y, manningsn, a4, k4, t4, errorcode,
                     errormessage);
    if (errorcode != 0) {
        decodeerrorcode(errorcode, views::Text(name, 1), number, sev);
        if (number >= 11) {
            undefine();
            return;
        }
    }
    celerity = (k4 * sqrts - flow) / (a4 - area);
}

void storageoutflow8point(double channellength, double channelslope, views::Vec<const double> x,
                          views::Vec<const double> y, views::Vec<const double> manningsn, double maxelevation,
                          int numberstorageoutflow, views::Vec<double> storage, views::Vec<double> outflow,
                          views::Vec<double> elevation, int& errorcode, views::Text errormessage) {
    const int n = numberstorageoutflow;
    int errornumber = 0;
    int severity = 0;
    if (n < 1) {
        // An empty table: nothing to write.
        errorcode = 0;
        return;
    }
    double ymin = y(1), ymax = y(1);
    for (int i = 2; i <= 8; ++i) {
        if (y(i) < ymin) ymin = y(i);
        if (y(i) > ymax) ymax = y(i);
    }
    if (ymin < maxelevation && maxelevation < ymax) ymax = maxelevation;

    elevation(1) = ymin;
    storage(1) = 0.0;
    outflow(1) = 0.0;
    if (n > 1) {
        const double dy = (ymax - ymin) / (n - 1);
        const double sqrts = std::sqrt(channelslope > 0.0 ? channelslope : 0.0);
        for (int i = 2; i <= n; ++i) {
            elevation(i) = elevation(i - 1) + dy;
            double area = 0.0, k = 0.0, tw = 0.0;
            int code = 0;
            conveyance8point(elevation(i), x, y, manningsn, area, k, tw, code, errormessage);
            if (code != 0) {
                char name[1];
                decodeerrorcode(code, views::Text(name, 1), errornumber, severity);
            }
            // Once a row has failed, the rows above it are not computed either.
            if (severity == kSeverityError) {
                storage(i) = kUndefined;
                outflow(i) = kUndefined;
                continue;
            }
            storage(i) = area * channellength;
            if (channelslope > 0.0) {
                outflow(i) = k * sqrts;
            } else {
                errornumber = 13;
                severity = kSeverityError;
                section::badslope(channelslope, errormessage);
                outflow(i) = kUndefined;
            }
        }
    }
    if (errornumber != 0) {
        encodeerrorcode(kRoutineTable, errornumber, severity, errorcode);
        prependlinetomessage("Cannot compute storage-outflow table from 8-point cross-section;", sv(errormessage),
                             errormessage);
    } else {
        errorcode = 0;
    }
}

}  // namespace rivex
