#include "RouteMuskingumCunge.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "ChannelSection.h"
#include "ErrorCode.h"
#include "Message.h"
#include "TimeSeries.h"
#include "Undefined.h"

namespace rivex {
namespace {

constexpr int kRoutine8Point = 15;
constexpr int kRoutinePrism = 16;

// Warnings; results valid.
constexpr int kWarningNoConvergence = 1;
constexpr int kWarningContinuity = 3;

constexpr int kErrorAllocation = 11;
// Errors of element data that cannot be routed at all; outputs are undefined.
constexpr int kErrorParameters = 15;
constexpr int kErrorNoInflow = 16;
constexpr int kErrorGrid = 17;

const double kSmallFlow = double(0.01f);
const double kCelerityFloor = double(0.15f);

// The depth routines of the three sections behind one call, with the depth estimates and the
// starting grid depth each section's routing has always used.
struct EightPointSection {
    double s;
    views::Vec<const double> x, y, n;
    static constexpr double kReferenceEstimate = 2.0;
    static constexpr double kNodeEstimate = 2.0;
    static constexpr double kGridDepth = 1.0;
    static constexpr bool kKeepsReferenceWarning = false;
    void depth(double flow, double estimate, double& d, double& a, double& t, double& c, int& code,
               views::Text msg) const {
        channeldepth8point(s, x, y, n, flow, estimate, d, a, t, c, code, msg);
    }
};

struct PrismSection {
    double s, n, b, z;
    static constexpr double kReferenceEstimate = 2.0;
    static constexpr double kNodeEstimate = 1.0;
    static constexpr double kGridDepth = 2.0;
    static constexpr bool kKeepsReferenceWarning = true;
    void depth(double flow, double estimate, double& d, double& a, double& t, double& c, int& code,
               views::Text msg) const {
        channeldepthprism(s, n, b, z, flow, estimate, d, a, t, c, code, msg);
    }
};

struct CircleSection {
    double s, n, diameter;
    static constexpr double kReferenceEstimate = 0.0;  // the conduit takes no estimate
    static constexpr double kNodeEstimate = 0.0;
    static constexpr double kGridDepth = 2.0;
    static constexpr bool kKeepsReferenceWarning = true;
    void depth(double flow, double, double& d, double& a, double& t, double& c, int& code,
               views::Text msg) const {
        channeldepthcircle(s, n, diameter, flow, d, a, t, c, code, msg);
    }
};

// Flow at fractional position a (1 <= a) of a series of node flows f; an undefined neighbour
// makes the interpolated flow undefined rather than a number between -1.0E38 and a flow.
double nodeflow(views::Vec<const double> f, float a) {
    // Truncation of a, kept inside the series before it becomes an index.
    int m = a < static_cast<float>(f.size() - 1) ? static_cast<int>(a) : f.size() - 1;
    if (m < 1) m = 1;
    const double frac = static_cast<double>(a - static_cast<float>(m));
    if (frac == 0.0) return f(m);
    if (isundefineddbl(f(m)) || isundefineddbl(f(m + 1))) return kUndefined;
    return f(m) + frac * (f(m + 1) - f(m));
}

struct Outputs {
    views::Vec<double> finalflowatnode;
    int numberflows;
    views::Vec<double> outflow;
    double& dtn;
    double& dx;
    double& peakoutflow;
    double& timetopeak;
    double& maxcelerity;
    double& initialvolume;
    double& finalvolume;
    double& inflowvolume;
    double& outflowvolume;

    // What no failed routing can hand back: the outflow, the balance volumes and the node
    // flows, which a caller keeps for its next call whatever the code says.
    void undefineresults(int numbernodes) const {
        for (int i = 1; i <= numberflows; ++i) outflow(i) = kUndefined;
        for (int i = 1; i <= numbernodes; ++i) finalflowatnode(i) = kUndefined;
        finalvolume = kUndefined;
        inflowvolume = kUndefined;
        outflowvolume = kUndefined;
    }
    void undefineall(int numbernodes) const {
        undefineresults(numbernodes);
        dtn = kUndefined;
        dx = kUndefined;
        peakoutflow = kUndefined;
        timetopeak = kUndefined;
        maxcelerity = kUndefined;
        initialvolume = kUndefined;
    }
};

template <class Section>
void routemuskingumcunge(const Section& section, int routine, int timeinterval, double channellength,
                         double channelslope, int numbernodes, bool usenumbernodes,
                         views::Vec<const double> initialflowatnode, int numberflows, views::Vec<const double> inflow,
                         views::Vec<const double> lateralinflow, const Outputs& out, int& errorcode,
                         views::Text errormessage) {
    const double l = channellength;
    const double s = channelslope;
    const int nnodes = numbernodes;
    const int nflows = numberflows;
    int errornumber = 0;
    int severity = 0;
    auto finish = [&] { encodeerrorcode(routine, errornumber, severity, errorcode); };
    auto failall = [&](int number) {
        errornumber = number;
        severity = kSeverityError;
        out.undefineall(nnodes);
        finish();
    };

    if (timeinterval <= 0 || !(l > 0.0) || !std::isfinite(l) || nnodes < 1 || nflows < 1) {
        appendintegertostring("Invalid Muskingum-Cunge parameters: interval =", timeinterval, ", length =",
                              errormessage);
        appenddoubletostring(sv(errormessage), l, ", number of nodes =", errormessage);
        appendintegertostring(sv(errormessage), nnodes, ", number of flows =", errormessage);
        appendintegertostring(sv(errormessage), nflows, " ", errormessage);
        failall(kErrorParameters);
        return;
    }

    // Celerity of the most recent depth computation.
    double celerity = 0.0;
    // Depth, area and top width of a flow; false when the section rejects it (the depth
    // routine's number and message then become this routine's).
    auto hydraulics = [&](double flow, double estimate, double& d, double& a, double& t) {
        int code = 0;
        section.depth(flow, estimate, d, a, t, celerity, code, errormessage);
        if (code == 0) return true;
        char name[1];
        int number = 0, sev = 0;
        decodeerrorcode(code, views::Text(name, 1), number, sev);
        // A warning here (a depth that did not settle) leaves its message and nothing else.
        if (sev < kSeverityError) return true;
        errornumber = number;
        severity = kSeverityError;
        return false;
    };

    // 1. Reference flow: halfway between the smallest and the largest total inflow.
    double qbase = 1.0e10, qpeak = 0.0;
    int ltp = 0;
    bool anydefined = false;
    if (!isundefineddbl(inflow(1)) && !isundefineddbl(lateralinflow(1))) {
        qbase = qpeak = inflow(1) + lateralinflow(1) * l;
        anydefined = true;
    }
    for (int i = 2; i <= nflows; ++i) {
        if (isundefineddbl(inflow(i)) || isundefineddbl(lateralinflow(i))) continue;
        anydefined = true;
        const double qt = inflow(i) + lateralinflow(i) * l;
        if (qt > qpeak) {
            qpeak = qt;
            ++ltp;
        }
        if (qt < qbase) qbase = qt;
    }
    if (!anydefined) {
        errormessage.assign("Inflow to the channel element is undefined at every time.");
        failall(kErrorNoInflow);
        return;
    }
    const double q0 = qbase + 0.5 * (qpeak - qbase);

    // 2. Reference hydraulics.
    double d0 = 0.0, a0 = 0.0, t0 = 0.0;
    {
        int code = 0;
        section.depth(q0, Section::kReferenceEstimate, d0, a0, t0, celerity, code, errormessage);
        if (code != 0) {
            char name[1];
            int number = 0, sev = 0;
            decodeerrorcode(code, views::Text(name, 1), number, sev);
            if (sev >= kSeverityError) {
                errornumber = number;
                severity = kSeverityError;
                out.undefineresults(nnodes);
                finish();
                return;
            }
            if (Section::kKeepsReferenceWarning) {
                errornumber = number;
                severity = sev;
            }
        }
    }
    double c0 = celerity;
    if (c0 <= 0.0) c0 = kCelerityFloor;

    // 3. Time step: the interval, the travel time through the element, and a twentieth of the
    // interval for every new maximum of the rising hydrograph.
    const double dt1 = static_cast<double>(static_cast<float>(timeinterval) * 60.0f);
    const double dt2 = l / c0;
    const double dt3 = ltp * dt1 / 20.0;
    double dtn = dt1 < dt2 ? dt1 : dt2;
    if (dt3 > 0.0 && dt3 < dtn) dtn = dt3;
    out.dtn = dtn;

    // 4. Distance step, and the number of cells.
    double dx = c0 * dtn;
    const double spread = t0 * s * c0;
    if (spread > 0.0) {
        const double alternative = 0.5 * (c0 * dtn + q0 / spread);
        if (alternative < dx) dx = alternative;
    }
    int ndx;
    if (usenumbernodes) {
        ndx = nnodes - 1;
    } else {
        const double cells = l / dx;
        ndx = !(cells < 200.0) ? 200 : cells < 1.0 ? 1 : static_cast<int>(std::round(cells));
    }
    if (ndx < 1) ndx = 1;
    if (ndx > 200) ndx = 200;
    dx = l / ndx;
    out.dx = dx;

    // 5. Routing series at the computation step.
    // A step too short to count (or not a number at all) cannot be routed on.
    const double steps = std::trunc((nflows - 1) * dt1 / dtn + 1.0);
    if (!(dtn > 0.0) || !(steps <= static_cast<double>(std::numeric_limits<int>::max()))) {
        appenddoubletostring("Muskingum-Cunge time step is too short for the series: time step =", dtn,
                             ", computation intervals =", errormessage);
        appenddoubletostring(sv(errormessage), steps, " ", errormessage);
        failall(kErrorGrid);
        return;
    }
    const int nqn = static_cast<int>(steps);
    std::unique_ptr<double[]> series(new (std::nothrow) double[3 * static_cast<std::size_t>(nqn)]);
    auto allocationfailure = [&] {
        errornumber = kErrorAllocation;
        severity = kSeverityError;
        errormessage.assign("Cannot allocate memory for dynamic arrays");
        for (int i = 1; i <= nflows; ++i) out.outflow(i) = kUndefined;
        for (int i = 1; i <= nnodes; ++i) out.finalflowatnode(i) = kUndefined;
        out.inflowvolume = kUndefined;
        out.outflowvolume = kUndefined;
        out.finalvolume = kUndefined;
        finish();
    };
    if (!series) {
        allocationfailure();
        return;
    }
    const views::Vec<double> q(series.get(), nqn);
    const views::Vec<double> upstream(series.get() + nqn, nqn);
    const views::Vec<double> lateral(series.get() + 2 * static_cast<std::size_t>(nqn), nqn);
    changetimeinterval(dt1, dtn, nflows, nqn, inflow, upstream);
    changetimeinterval(dt1, dtn, nflows, nqn, lateralinflow, lateral);

    // 6. Water in the element at the first time, trapezoidal along the state nodes.
    double sum = 0.0;
    bool volumedefined = true;
    double estimate = Section::kNodeEstimate;
    for (int i = 1; i <= nnodes; ++i) {
        const double f = initialflowatnode(i);
        double d = 0.0, a = 0.0, t = 0.0;
        if (!hydraulics(f, estimate, d, a, t)) {
            out.undefineall(nnodes);
            finish();
            return;
        }
        if (isundefineddbl(f)) volumedefined = false;
        estimate = d;
        sum += (i == 1 || i == nnodes) ? 0.5 * a : a;
    }
    const double initialvolume = nnodes == 1 ? 2.0 * sum * l : sum * l / (nnodes - 1);
    out.initialvolume = volumedefined ? initialvolume : kUndefined;

    // 7. Grid at the first time, interpolated from the state nodes.
    std::unique_ptr<double[]> grid(new (std::nothrow) double[2 * (static_cast<std::size_t>(ndx) + 1)]);
    if (!grid) {
        allocationfailure();
        return;
    }
    const views::Vec<double> qg(grid.get(), ndx + 1);
    const views::Vec<double> yg(grid.get() + ndx + 1, ndx + 1);
    q(1) = initialflowatnode(nnodes);
    double so = isundefineddbl(q(1)) ? 0.0 : 0.5 * q(1);
    double su = isundefineddbl(upstream(1)) || isundefineddbl(lateral(1)) ? 0.0 : 0.5 * (upstream(1) + lateral(1) * l);
    // Whether every value of the series entered the two volume sums.
    bool sumscomplete = !isundefineddbl(q(1)) && !isundefineddbl(upstream(1)) && !isundefineddbl(lateral(1));
    if (nnodes == 1) {
        for (int k = 1; k <= ndx + 1; ++k) qg(k) = initialflowatnode(1);
    } else {
        for (int k = 1; k <= ndx; ++k) {
            const float a =
                static_cast<float>(static_cast<std::int64_t>(k - 1) * (nnodes - 1)) / static_cast<float>(ndx) + 1.0f;
            qg(k) = nodeflow(initialflowatnode, a);
        }
        qg(ndx + 1) = initialflowatnode(nnodes);
    }
    for (int k = 1; k <= ndx + 1; ++k) yg(k) = Section::kGridDepth;
    double peakoutflow = 0.0;
    double timetopeak = 0.0;
    double maxcelerity = 0.0;

    // Area of the final grid: nodes weighted as the trapezoidal rule along the element.
    double finalsum = 0.0;
    bool finaldefined = true;
    auto finalarea = [&](double flow, double estimate, double weight) {
        if (isundefineddbl(flow)) {
            finaldefined = false;
            return true;
        }
        double d = 0.0, a = 0.0, t = 0.0;
        if (!hydraulics(flow, estimate, d, a, t)) return false;
        finalsum += weight * a;
        return true;
    };

    // 8. Time loop: each cell from grid node k - 1 to k, coefficients from the hydraulics of
    // its mean flow, repeated until the routed flow settles.
    const double tolerance = kSmallFlow;
    for (int n = 2; n <= nqn; ++n) {
        double q12 = upstream(n);
        const double latn = lateral(n);
        double qn = kUndefined;
        for (int k = 2; k <= ndx + 1; ++k) {
            if (isundefineddbl(q12) || isundefineddbl(qg(k)) || isundefineddbl(qg(k - 1)) || isundefineddbl(latn)) {
                qg(k - 1) = q12;
                qn = kUndefined;
                q12 = qn;
                if (n == nqn) finaldefined = false;
                continue;
            }
            double qe = (q12 + qg(k) + qg(k - 1)) / 3.0 + latn * dx;
            double qold = qe;
            for (int tries = 1;; ++tries) {
                double cr = 1.0, dr = 1.0;
                if (qe > kSmallFlow) {
                    double d = 0.0, a = 0.0, t = 0.0;
                    if (!hydraulics(qe, yg(k), d, a, t)) {
                        out.undefineall(nnodes);
                        finish();
                        return;
                    }
                    yg(k) = d;
                    cr = celerity * dtn / dx;
                    dr = qe / (t * s * celerity * dx);
                    // A section that gives no celerity or top width at this flow would turn the
                    // coefficients into NaN; the cell is then routed as a nearly dry one.
                    if (!std::isfinite(cr) || !std::isfinite(dr)) cr = dr = 1.0;
                }
                const double e = 1.0 + cr + dr;
                double c1 = (1.0 + cr - dr) / e;
                double c2 = (-1.0 + cr + dr) / e;
                double c3 = (1.0 - cr + dr) / e;
                const double c4 = 2.0 * cr / e;
                if (c2 < 0.0) {
                    c1 = c1 + 0.5 * c2;
                    c3 = c3 + 0.5 * c2;
                    c2 = 0.0;
                }
                qn = c1 * qg(k - 1) + c2 * q12 + c3 * qg(k) + c4 * latn * dx;
                if (qn < 0.0) qn = 0.0;
                if (std::fabs(qold - qn) <= tolerance * qold) break;
                if (tries >= 20) {
                    errornumber = kWarningNoConvergence;
                    severity = kSeverityWarning;
                    errormessage.assign(
                        "Muskingum-Cunge routing solution failed to converge for one or more periods.");
                    break;
                }
                qe = (qn + qg(k - 1) + qg(k) + q12) / 4.0;
                qold = qn;
            }
            if (celerity > maxcelerity) maxcelerity = celerity;
            qg(k - 1) = q12;
            q12 = qn;
            if (n == nqn && !finalarea(qn, yg(k), k == ndx + 1 ? 0.5 : 1.0)) {
                out.undefineall(nnodes);
                finish();
                return;
            }
        }
        qg(ndx + 1) = qn;
        q(n) = qn;
        const double weight = n == nqn ? 0.5 : 1.0;
        if (!isundefineddbl(qn)) {
            so += weight * qn;
            if (qn > peakoutflow) {
                peakoutflow = qn;
                timetopeak = (n - 1) * dtn / 60.0;
            }
        } else {
            sumscomplete = false;
        }
        if (!isundefineddbl(upstream(n)) && !isundefineddbl(latn))
            su += weight * (upstream(n) + latn * l);
        else
            sumscomplete = false;
    }
    // With a single value there is no routing step: the final grid is the first one.
    if (nqn == 1) {
        for (int k = 2; k <= ndx + 1; ++k) {
            if (!finalarea(qg(k), yg(k), k == ndx + 1 ? 0.5 : 1.0)) {
                out.undefineall(nnodes);
                finish();
                return;
            }
        }
    }

    // 9. The upstream end at the last time.
    if (!finalarea(upstream(nqn), yg(1), 0.5)) {
        out.undefineall(nnodes);
        finish();
        return;
    }

    // 10. Volumes for the balance check.
    out.inflowvolume = su * dtn;
    out.outflowvolume = so * dtn;
    out.finalvolume = finaldefined ? finalsum * dx : kUndefined;
    out.peakoutflow = peakoutflow;
    out.timetopeak = timetopeak;
    out.maxcelerity = maxcelerity;
    // The balance of those volumes. Coefficients that change with the flow take the storage of
    // the old time with the new step's K and X, so the method itself loses (or makes) water
    // wherever the flood changes them, most on mild slopes. The routing stands as computed; the
    // user is told when the loss passes a percent of the inflow. Checked last, this warning is
    // the one that stands when the iteration did not settle as well. Volumes that left out an
    // undefined value cannot be balanced.
    if (sumscomplete && finaldefined && volumedefined && out.inflowvolume > 0.0) {
        const double lost =
            100.0 * (1.0 - (out.outflowvolume + out.finalvolume - out.initialvolume) / out.inflowvolume);
        if (std::fabs(lost) > 1.0) {
            errornumber = kWarningContinuity;
            severity = kSeverityWarning;
            appenddoubletostring("Muskingum-Cunge routing continuity error is", std::round(10.0 * lost) / 10.0,
                                 " percent of the inflow volume.", errormessage);
        }
    }

    // 11. Back to the caller's interval.
    changetimeinterval(dtn, dt1, nqn, nflows, q, out.outflow);

    // 12. State nodes at the last time.
    out.finalflowatnode(1) = qg(1);
    for (int i = 2; i <= nnodes - 1; ++i) {
        const float a =
            static_cast<float>(static_cast<std::int64_t>(i - 1) * ndx) / static_cast<float>(nnodes - 1) + 1.0f;
        out.finalflowatnode(i) = nodeflow(qg, a);
    }
    out.finalflowatnode(nnodes) = qg(ndx + 1);
    finish();
}

}  // namespace

void routemuskingumcunge8point(int timeinterval, double channellength, double channelslope,
                               views::Vec<const double> xsdistance, views::Vec<const double> xselevation,
                               views::Vec<const double> manningsn, int numbernodes, bool usenumbernodes,
                               views::Vec<const double> initialflowatnode, views::Vec<double> finalflowatnode,
                               int numberflows, views::Vec<const double> inflow,
                               views::Vec<const double> lateralinflow, views::Vec<double> outflow, double& dtn,
                               double& dx, double& peakoutflow, double& timetopeak, double& maxcelerity,
                               double& initialvolume, double& finalvolume, double& inflowvolume,
                               double& outflowvolume, int& errorcode, views::Text errormessage) {
    const Outputs out{finalflowatnode, numberflows,  outflow,     dtn,          dx,           peakoutflow,
                      timetopeak,      maxcelerity,  initialvolume, finalvolume, inflowvolume, outflowvolume};
    const EightPointSection section{channelslope, xsdistance, xselevation, manningsn};
    routemuskingumcunge(section, kRoutine8Point, timeinterval, channellength, channelslope, numbernodes,
                        usenumbernodes, initialflowatnode, numberflows, inflow, lateralinflow, out, errorcode,
                        errormessage);
}

void routemuskingumcungeprism(int timeinterval, double channellength, double channelslope, double manningsn,
                              std::string_view channeltype, double bottomwidth, double sideslope, int numbernodes,
                              bool usenumbernodes, views::Vec<const double> initialflowatnode,
                              views::Vec<double> finalflowatnode, int numberflows, views::Vec<const double> inflow,
                              views::Vec<const double> lateralinflow, views::Vec<double> outflow, double& dtn,
                              double& dx, double& peakoutflow, double& timetopeak, double& maxcelerity,
                              double& initialvolume, double& finalvolume, double& inflowvolume,
                              double& outflowvolume, int& errorcode, views::Text errormessage) {
    const Outputs out{finalflowatnode, numberflows,  outflow,     dtn,          dx,           peakoutflow,
                      timetopeak,      maxcelerity,  initialvolume, finalvolume, inflowvolume, outflowvolume};
    // The shape code on its first four characters, a shorter text counting as blank-padded.
    char code[4] = {' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < 4 && i < channeltype.size(); ++i) code[i] = channeltype[i];
    if (std::string_view(code, 4) == "CIRC") {
        const CircleSection section{channelslope, manningsn, bottomwidth};
        routemuskingumcunge(section, kRoutinePrism, timeinterval, channellength, channelslope, numbernodes,
                            usenumbernodes, initialflowatnode, numberflows, inflow, lateralinflow, out, errorcode,
                            errormessage);
    } else {
        const PrismSection section{channelslope, manningsn, bottomwidth, sideslope};
        routemuskingumcunge(section, kRoutinePrism, timeinterval, channellength, channelslope, numbernodes,
                            usenumbernodes, initialflowatnode, numberflows, inflow, lateralinflow, out, errorcode,
                            errormessage);
    }
}

}  // namespace rivex
