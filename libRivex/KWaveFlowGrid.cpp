// Distance grid of one channel element, and the sizes, storage and checks of size and balance
// that the kinematic-wave routings share.
#include <cmath>

#include "KWave.h"
#include "Message.h"

namespace rivex {

// Chooses the number of nodes and the spacing from the largest inflow expected and how fast it
// rises, and returns in dtmin the time a wave at that peak needs to cross one increment. An ndx of
// 0 without an error means there is no flow to route; the spacing and dtmin are then left unset.
void kwaveflowgrid(double dt, double& dtmin, double tedur, views::Vec<const double> qlat,
                   views::Vec<const double> tlat, int nldt, int nldim, views::Vec<const double> qupst,
                   views::Vec<const double> tups, int nudt, int& ndx, int il, int numbernodes, bool usenumbernodes,
                   views::Vec<const double> initialflowatnode, double sumq, KWaveElementTable element,
                   int& errornumber, views::Text errormessage) {
    (void)nldim;
    const double length = element(il, kwrow::length);
    const double alpha = element(il, kwrow::alpha);
    const double m = element(il, kwrow::m);
    if (!(length > 0.0)) {
        errornumber = 15;
        appenddoubletostring("Channel length is zero or negative:", length, " ", errormessage);
        return;
    }

    // Largest inflow expected: lateral rate plus upstream flow along the lateral series, on top
    // of the largest start flow.
    double peak = -1.0;
    // Starting at -1 lets the tests below tell a missing lateral series from one with zero inflow.
    double qplat = -1.0;
    double tplat = 0.0;
    int jplat = 2;
    if (tedur > double(1.0e-10f) && !isundefineddbl(tedur)) {
        double time = 0.0;
        int k = 1;
        double tk = 0.0;
        for (int i = 2; i <= nldt; ++i) {
            time = time + tlat(i);
            double q = 0.0;
            double qmax = 0.0;
            kwavegetinstantvalueattime(q, time, qupst, tups, nudt, k, tk, qmax);
            // qlat is cumulative per unit length, so its rise over the interval gives a rate:
            // length 100, a rise of 0.02 and an interval of 10 give 0.2.
            const double ql = length * (qlat(i) - qlat(i - 1)) / tlat(i);
            peak = std::fmax(peak, ql + q);
            if (ql > qplat) {
                qplat = ql;
                tplat = time;
                jplat = i;
            }
        }
        double qinit = qupst(1);
        // Node 1 is represented by the first upstream flow, hence the start at 2.
        for (int i = 2; i <= numbernodes; ++i) qinit = std::fmax(qinit, initialflowatnode(i));
        peak = peak + qinit;
    }
    if (peak <= 0.0 && sumq < double(1.0e-10f)) {
        errornumber = 13;
        errormessage.assign("Programmer Error in KWaveFlowGrid - No runoff from overland flow planes.");
        return;
    }

    // Rise times of the inflows limit the step: a sixth of the time from 5 % of a peak to it.
    double dtrise = 999999.0;
    double dtlat = 99999.0;
    // An inflow whose own peak is no more than a fifth of the expected total does not limit the
    // step. Without a lateral series the upstream peak becomes its own yardstick further down.
    double qtest = double(0.2f) * peak;
    double qupeak = -1.0;
    if (sumq > double(0.01f)) {
        double time = 0.0;
        double tpeak = 0.0;
        int j = 1;
        for (int i = 1; i <= nudt; ++i) {
            time = time + tups(i);
            if (qupst(i) > qupeak) {
                qupeak = qupst(i);
                j = i;
                tpeak = time;
            }
        }
        if (peak < 0.0) qtest = double(0.2f) * qupeak;
        if (qupeak > qtest) {
            int k = 1;
            // Walks back from the peak to the last flow under 5 % of it; if there is none, the
            // rise starts at time 0. A rise from 10 to a peak at 70 limits the step to 60 / 6 =
            // 10.
            for (int i = j; i >= 1; --i) {
                if (qupst(i) < double(0.05f) * qupeak) {
                    k = i;
                    break;
                }
            }
            double tstart = 0.0;
            for (int i = 2; i <= k; ++i) tstart = tstart + tups(i);
            dtrise = (tpeak - tstart) / 6.0;
        }
        // When the upstream peak falls within the lateral inflow period both arrive together, so a
        // lateral rate for that time is added to the peak.
        if (0.0 < tpeak && tpeak < tedur) {
            double value = 0.0;
            int k = 1;
            double tk = 0.0;
            kwavegetcumulativevalueattime(value, tpeak, tlat, qlat, nldt, k, tk);
            // Within the first lateral interval there is no earlier interval to take a rate over.
            if (k < 1 || !(tlat(k) > 0.0)) {
                errornumber = kKWaveErrorGrid;
                appenddoubletostring(
                    "Kinematic-wave grid is undefined: upstream peak lies in the first lateral inflow interval, at",
                    tpeak, " s", errormessage);
                return;
            }
            qupeak = qupeak + length * (value - qlat(k)) / tlat(k);
        }
    }
    if (qplat > qtest) {
        int j = 2;
        // Same search on rates, which need the point before, so it stops at 2.
        for (int i = jplat; i >= 2; --i) {
            if (length * (qlat(i) - qlat(i - 1)) / tlat(i) < double(0.05f) * qplat) {
                j = i;
                break;
            }
        }
        double tstart = 0.0;
        for (int i = 2; i <= j; ++i) tstart = tstart + tlat(i);
        dtlat = (tplat - tstart) / 6.0;
    }

    peak = std::fmax(qupeak, peak);
    if (!(peak > 0.0)) {
        // Too little inflow to tell how fast a wave would travel: no flow to route.
        ndx = 0;
        return;
    }
    // Area at the peak flow, then the wave speed there, the derivative alpha * m * a^(m - 1), and
    // from it the time to cross the channel.
    const double a = std::pow(peak / alpha, 1.0 / m);
    const double c = alpha * m * std::pow(a, m - 1.0);
    const double travel = length / c;

    double dt1 = dt <= double(0.333f) * travel ? dt : double(0.333f) * travel;
    dtrise = std::fmin(dtrise, dtlat);
    // A lateral peak in the first interval gives a rise time of 0, which must not become the step:
    // dx1 would be 0 and the division by it meaningless.
    if (dtrise > 0.0) dt1 = std::fmin(dt1, dtrise);
    const double dx1 = c * dt1;

    int n = 0;
    // Given nodes fix the grid outright, so neither the travel estimate nor the minimum increment
    // count applies.
    if (usenumbernodes) {
        n = numbernodes - 1;
    } else {
        int least = 0;
        if (!kwavecount(length / dx1 + 0.5, n) || !kwaveminincrements(element(il, kwrow::minnumberincrements), least)) {
            errornumber = 11;
            return;
        }
        if (least > n) n = least;
    }
    if (n < 1) {
        errornumber = 15;
        appendintegertostring("Number of distance increments is less than one:", n, " ", errormessage);
        return;
    }
    element(il, kwrow::dx) = length / double(float(n));
    ndx = n + 1;
    dtmin = element(il, kwrow::dx) / c;
}

// Sizes the outflow series as the larger of the steps that fit at dtmin and two and a half times
// nq. For dt = 60 and nq = 100, dtmin = 40 gives 151 against 250, so 250; dtmin = 10 gives 601.
// The work is in double and long long because either figure can exceed an int.
bool kwaveoutflowsize(double dt, int nq, double dtmin, int& jdim2) {
    const double bydtmin = std::trunc(dt * double(float(nq)) / dtmin + 1.5);
    const long long byrun = (5LL * nq) / 2;
    const double size = std::fmax(bydtmin, static_cast<double>(byrun));
    return kwavecount(size, jdim2);
}

// Water stored at the start, by the trapezoid rule over areas. Areas 2, 4 and 6 at three nodes
// over a length of 100 give 50 * (3 + 5) = 400. With several nodes nodeflow(1) is not read, since
// the upstream inflow takes its place.
double kwavechannelstorage(double length, double alpha, double m, double qupstream, int numbernodes,
                           views::Vec<const double> nodeflow) {
    // b(1) is the area of the upstream inflow, b(j) that of node j; N - 1 even intervals.
    auto areaof = [&](double flow) { return std::pow(flow / alpha, 1.0 / m); };
    const double b1 = areaof(qupstream);
    if (numbernodes <= 1) return length * (0.5 * (b1 + areaof(nodeflow(1))));
    double sum = 0.0;
    double previous = b1;
    for (int j = 2; j <= numbernodes; ++j) {
        const double b = areaof(nodeflow(j));
        sum = sum + 0.5 * (previous + b);
        previous = b;
    }
    return length / (numbernodes - 1) * sum;
}

bool kwavegridfits(int ndx, int steps, int& errornumber, views::Text errormessage) {
    // Multiplied as doubles, since the product of two large ints could overflow before the
    // comparison.
    if (double(ndx) * double(steps) <= kKWaveMaxNodeSteps) return true;
    errornumber = kKWaveErrorGridSize;
    appendintegertostring("Kinematic-wave grid is too large:", ndx, " nodes by", errormessage);
    // The text so far is passed back in as the prefix, so the second number is appended to the
    // first part.
    appendintegertostring(sv(errormessage), steps, " time steps.", errormessage);
    return false;
}

// Records the error only; the caller has already judged the flow, and must stop by itself.
void kwaveinitialflowerror(double q, int& errornumber, views::Text errormessage) {
    errornumber = kKWaveErrorInitialFlow;
    appenddoubletostring("Initial flow at node is negative or not finite:", q, " ", errormessage);
}

void kwaveinflowerror(double q, int& errornumber, views::Text errormessage) {
    errornumber = kKWaveErrorInflow;
    appenddoubletostring("Upstream inflow is negative:", q, " ", errormessage);
}

void kwavecontinuitywarning(double err, std::string_view text, int number, int& errornumber,
                            views::Text errormessage) {
    // An imbalance of up to 1 percent leaves errornumber and the message as they were. Above that
    // the figure is rounded to one decimal: 2.347 is reported as 2.3.
    if (!(std::fabs(err) > 1.0)) return;
    errornumber = number;
    appenddoubletostring(text, std::round(10.0 * err) / 10.0, " percent of the inflow volume.", errormessage);
}

}  // namespace rivex
