/*
 * Routes flow down one channel with an explicit finite-difference kinematic-wave scheme in which
 * flow is alpha times area to the power m. Starting areas come from the state-node flows. Each
 * pass of the time loop then picks a step by trial, reads the upstream inflow and lateral gain,
 * and sweeps the areas downstream. Both input series are read through cursors that advance with
 * accepted steps and go back after a rejected trial. Outflow, peak, volume and node flows are
 * gathered on the way, and the water left in the channel is summed at the end.
 */
#include <cmath>
#include <cstdio>

#include "KWave.h"
#include "Message.h"
#include "WorkArray.h"

namespace rivex {
namespace {

// Position of a node among nodes spread evenly over the other grid, in single precision as the
// method forms it: (j - 1) (to - 1) / (from - 1) + 1.
double nodeposition(int j, int to, int from) {
    // For j = 4, to = 5 and from = 9 this gives 3 * 4 / 8 + 1 = 2.5, halfway between nodes 2 and
    // 3. It needs from to be at least 2, which holds because the calling loops are empty for
    // smaller grids.
    return double(float(j - 1) * float(to - 1) / float(from - 1) + 1.0f);
}

// A series cursor and the copy kept at the last accepted time.
struct Cursor {
    // The lookups move k and time on as they pass points of a series, so putting back a saved pair
    // repeats a read from the same place.
    int k = 1;
    double time = 0.0;
};

}  // namespace

// Entry 1 of q and t is the start flow at time 0; in later entries t holds the length of the step,
// not the time reached. Errors 2 to 5 are recorded while routing carries on, whereas 11 and 14
// return early. An errornumber set before the call is not cleared here.
void kwavefinitediffrouter(double dt, int ndx, views::Vec<double> q, views::Vec<double> t, int& nt, int nqdim,
                           views::Vec<const double> elat, views::Vec<const double> tlat, int nedt,
                           views::Vec<const double> qupst, views::Vec<const double> tups, int nudt, double& qm,
                           double& tm, double tdur, double& smk, double& suma, double tedur, bool routeupstream,
                           double alpha, double m, double channellength, int numbernodes,
                           views::Vec<const double> initialflowatnode, views::Vec<double> finalflowatnode,
                           double finaltime, double& dtmin, double& cmax, int& errornumber,
                           views::Text errormessage) {
    const double alpham = alpha * m;
    const double rm = 1.0 / m;
    const double exm = m - 1.0;
    const double dx = channellength / double(float(ndx - 1));
    dtmin = 9999999.0;
    cmax = 0.0;
    qm = 0.0;
    tm = 0.0;
    smk = 0.0;
    int jerr = 0;
    bool nodeswritten = false;

    WorkArray<double> a(ndx);
    WorkArray<double> ap(ndx);
    if (!a.ok() || !ap.ok()) {
        errornumber = 11;
        nt = 2;
        for (int i = 1; i <= 2; ++i) {
            std::printf("i = %d\n", i);
            q(i) = kUndefined;
            t(i) = dt;
        }
        std::fflush(stdout);
        errormessage.assign("Cannot allocate memory for dynamic arrays.");
        return;
    }
    // Inverse of flow = alpha * area^m: with alpha = 2 and m = 2, a flow of 18 gives (18 / 2)^0.5
    // = 3.
    auto areaof = [&](double flow) { return std::pow(flow / alpha, rm); };

    // Initial areas: the upstream node from the first upstream flow, the interior nodes
    // interpolated in flow between the state nodes.
    a(1) = areaof(qupst(1));
    for (int j = 2; j <= ndx - 1; ++j) {
        double qinit;
        if (numbernodes > 1) {
            const double s = nodeposition(j, numbernodes, ndx);
            int k = static_cast<int>(s);
            // Keeps k + 1 inside the state nodes should single-precision rounding carry s up to
            // the last one.
            if (k > numbernodes - 1) k = numbernodes - 1;
            qinit = (s - double(float(k))) * (initialflowatnode(k + 1) - initialflowatnode(k)) + initialflowatnode(k);
        } else {
            // A single state node stands for the outlet, so flow runs linearly from the first
            // upstream flow to it; with ndx = 5, node 2 lies a quarter of the way.
            const double s = double(float(j - 1) / float(ndx - 1));
            qinit = s * (initialflowatnode(1) - qupst(1)) + qupst(1);
        }
        a(j) = areaof(qinit);
    }
    a(ndx) = areaof(initialflowatnode(numbernodes));

    // Upstream volume; the volume check allows 0.2 times that volume.
    double sumqut = 0.0;
    double qtol = 999999.0;
    if (routeupstream) {
        for (int i = 2; i <= nudt; ++i) sumqut = sumqut + 0.5 * (qupst(i) + qupst(i - 1)) * tups(i);
        qtol = double(0.2f) * sumqut;
    }

    // First secant point.
    double dtr = dt;
    double amax = 0.0;
    for (int j = 1; j <= ndx; ++j) amax = std::fmax(amax, a(j));
    double dtr1 = 0.0;
    double dtr2;
    double tdif1 = 0.0;
    double tdif2;
    if (tedur > 0.0) {
        Cursor c;
        double tt = 0.0;
        double value = 0.0;
        int j = nedt;
        // Finds the interval in which lateral inflow begins. Its full length becomes the first
        // trial step and half of it the earlier secant point; if no inflow is found, the last
        // interval serves.
        for (int i = 2; i <= nedt; ++i) {
            tt = tt + tlat(i);
            kwavegetcumulativevalueattime(value, tt, tlat, elat, nedt, c.k, c.time);
            if (value > 0.0) {
                j = i;
                break;
            }
        }
        dtr = tlat(j);
        dtr2 = 0.5 * tlat(j);
        tt = tt - dtr2;
        // The midpoint lies before the time the scan has reached, so this read starts from a new
        // cursor.
        Cursor fresh;
        double temp = 0.0;
        kwavegetcumulativevalueattime(temp, tt, tlat, elat, nedt, fresh.k, fresh.time);
        const double a2 = temp - elat(1);
        const double q2 = alpha * std::pow(a2 + amax, m);
        const double c2 = alpham * std::pow(std::pow(q2 / alpha, rm), exm);
        const double dtt2 = dx / c2;
        tdif2 = dtr2 - dtt2;
    } else {
        dtr2 = 2.0 * dtr;
        tdif2 = 0.0;
    }

    nt = 1;
    q(1) = alpha * std::pow(a(ndx), m);
    t(1) = 0.0;
    Cursor lat, latsaved, ups, upssaved;
    double alatp = elat(1);
    double alatread = elat(1);  // last cumulative lateral value read
    double qu = qupst(1);
    double time = 0.0;

    // Returns the lateral gain since the last accepted step, as elat is cumulative. The raw value
    // stays in alatread and becomes the new base alatp only on acceptance, so rejected trials
    // leave the base alone.
    auto readlateral = [&](double at) {
        double v = 0.0;
        kwavegetcumulativevalueattime(v, at, tlat, elat, nedt, lat.k, lat.time);
        alatread = v;
        return v - alatp;
    };

    do {
        const double dtrp = dtr;
        const double amaxp = amax;
        const double qup = qu;
        double alat = 0.0;
        int iter = 0;
        nt = nt + 1;

        // Trials: the step is the time the wave needs to cross one distance step at the
        // largest area expected over the step.
        for (;;) {
            iter = iter + 1;
            // After 40 trials the step falls back to the previous one, capped at dt. Only the
            // eleventh such failure in the run sets the error.
            if (iter > 40) {
                jerr = jerr + 1;
                if (jerr > 10) {
                    errornumber = 2;
                    errormessage.assign(
                        "Time step calculation failed to converge. Kinematic wave routing may be unstable.");
                }
                dtr = std::fmin(dtrp, dt);
                if (time <= tedur) alat = readlateral(time + dtr);
                break;
            }
            const double tt = time + dtr;
            if (tedur > 0.0) alat = readlateral(tt);
            if (routeupstream) {
                double qumax = 0.0;
                kwavegetinstantvalueattime(qu, tt, qupst, tups, nudt, ups.k, ups.time, qumax);
                // The largest inflow within the trial interval counts, not just the one at its
                // end, because the step must suit the fastest wave that enters.
                amax = std::fmax(amax, qumax > 0.0 ? areaof(qumax) : 0.0);
                ups = upssaved;
            }
            if (amax + alat <= double(1.0e-8f)) {
                // Nothing to route: a whole interval.
                dtr = dt;
                lat = latsaved;
                break;
            }
            const double qc = alpha * std::pow(amax + alat, m);
            const double ac = areaof(qc);
            const double c = alpham * std::pow(ac, exm);
            const double dtt = dx / c;
            // A mismatch of up to 10 is accepted and the longer time wins: dtr = 50 with dtt = 57
            // gives 57. The lateral gain must then be read again for the longer step, while
            // upstream flow is read afresh below in either case.
            if (std::fabs(dtt - dtr) <= 10.0) {
                dtr = std::fmax(dtr, dtt);
                if (dtr == dtt && tedur > 0.0) alat = readlateral(time + dtr);
                break;
            }
            // Secant step on tdif(dtr) = dtr - dtt(dtr).
            dtr1 = dtr2;
            dtr2 = dtr;
            tdif1 = tdif2;
            tdif2 = dtr - dtt;
            const double diff = dtr2 - dtr1;
            const double tdiff = tdif2 - tdif1;
            if (std::fabs(diff) <= double(0.001f) || std::fabs(tdiff) <= double(0.001f)) {
                errornumber = 3;
                errormessage.assign("Estimation procedure for time step size failed to converge.");
                dtr = dtt;
            } else {
                dtr = dtr2 - tdif2 / (tdiff / diff);
            }
            // A secant result below 1, negative ones included, is dropped for the crossing time,
            // and the older point is put back as the partner for the next secant.
            if (dtr < 1.0) {
                tdif2 = tdif1;
                dtr2 = dtr1;
                dtr = dtt;
            }
            // The next trial may be shorter, so cursors and amax return to the start of the step;
            // otherwise a peak met only in the longer trial would still count.
            lat = latsaved;
            ups = upssaved;
            amax = amaxp;
        }

        // Take the step, ending at the final time at the latest.
        bool last = false;
        if (time + dtr > finaltime) {
            dtr = finaltime - time;
            last = true;
        }
        const double tt = time + dtr;
        if (routeupstream) {
            double qumax = 0.0;
            ups = upssaved;
            kwavegetinstantvalueattime(qu, tt, qupst, tups, nudt, ups.k, ups.time, qumax);
            // The check matters only when the step passes points of the upstream series, since
            // within one interval the single trapezoid follows the inflow exactly.
            if (ups.k != upssaved.k) {
                // The upstream points passed in this step must add up to the step, and their
                // volume to the trapezoid the router credits.
                double tempt = upssaved.time;
                double sumqu = -1.0;
                double q2 = 0.0;
                int l1 = 0;
                for (int k = upssaved.k + 1; k <= ups.k; ++k) {
                    q2 = qupst(k);
                    tempt = tempt + tups(k);
                    if (tempt > time) {
                        sumqu = 0.5 * (qup + q2) * (tempt - time);
                        l1 = k;
                        break;
                    }
                }
                double sumqt = 0.0;
                // With no point later than the start of the step there is nothing to compare;
                // these values make both checks below pass.
                if (l1 == 0) {
                    sumqu = -1.0;
                    tempt = tt;
                } else {
                    for (int k = l1 + 1; k <= ups.k; ++k) {
                        const double q1 = q2;
                        tempt = tempt + tups(k);
                        q2 = qupst(k);
                        sumqu = sumqu + 0.5 * (q1 + q2) * tups(k);
                    }
                    sumqu = sumqu + 0.5 * (q2 + qu) * (tt - ups.time);
                    tempt = tempt + (tt - ups.time);
                    sumqt = 0.5 * (qu + qup) * dtr;
                }
                if (std::fabs(tempt - tt) > double(0.01f)) {
                    errornumber = 4;
                    appenddoubletostring("Time check failed in kinematic-wave finite-difference router:", tempt, "",
                                         errormessage);
                    appenddoubletostring(sv(errormessage), tt, "", errormessage);
                }
                if (sumqu > 0.0 && std::fabs(sumqu - sumqt) / sumqu > qtol) {
                    errornumber = 5;
                    appenddoubletostring(
                        "Kinematic-wave finite-difference router failed to conserve upstream hydrograph volume:",
                        sumqu, "", errormessage);
                    appenddoubletostring(sv(errormessage), sumqt, "", errormessage);
                }
            }
        }
        // Tested before q(nt) and t(nt) are written.
        if (nt > nqdim) {
            errornumber = 14;
            errormessage.assign("Arrays are too small for kinematic-wave routing.");
            return;
        }
        // Accepts the step: the cursors and the lateral base move on together, so the next gain is
        // counted from here.
        latsaved = lat;
        upssaved = ups;
        alatp = alatread;
        // A step cut to the final time ends exactly there.
        time = last ? finaltime : time + dtr;
        t(nt) = dtr;
        dtmin = std::fmin(dtmin, dtr);

        const double dxdt = dx / dtr;
        const double dtdx = 1.0 / dxdt;
        a(1) = qu > 0.0 ? areaof(qu) : 0.0;
        cmax = std::fmax(cmax, alpham * std::pow(amax + alat, exm));
        for (int j = 1; j <= ndx; ++j) ap(j) = a(j);
        amax = 0.0;

        // Sweep downstream, node by node explicit in area or in flow by the Courant number.
        double a11 = a(1);
        for (int j = 2; j <= ndx; ++j) {
            // Courant number, wave speed times dt / dx. With lateral gain the speed is the slope
            // of flow over the added area: alpha = 1, m = 2, a11 = 3, alat = 1 and dxdt = 14 give
            // (16 - 9) / 14 = 0.5. Without gain that slope would be 0 / 0, so the derivative is
            // used.
            const double theta = alat > 0.0 ? alpha * (std::pow(alat + a11, m) - std::pow(a11, m)) / (alat * dxdt)
                                             : alpham * std::pow(a11, exm) * dtdx;
            double a22;
            if (theta < 1.0) {
                // Below 1 the new area follows from flows at the old areas of this node and a11.
                // Negative results become zero, as a later pow with a fractional m would give NaN.
                a22 = a(j) + alat - (alpha * std::pow(a(j), m) - alpha * std::pow(a11, m)) * dtdx;
                if (a22 < 0.0) a22 = 0.0;
            } else {
                // From 1 upward the balance is solved for flow instead, using the area just
                // computed at node j - 1 and its change from a11.
                double q22 = alpha * std::pow(a(j - 1), m) + (alat - (a(j - 1) - a11)) * dxdt;
                if (q22 < 0.0) q22 = 0.0;
                a22 = areaof(q22);
            }
            // Saves the old area before it is overwritten, because the next node needs it as a11.
            a11 = a(j);
            a(j) = a22;
            amax = std::fmax(amax, a(j));
        }

        q(nt) = alpha * std::pow(a(ndx), m);
        smk = smk + (q(nt) + q(nt - 1)) * 0.5 * dtr;
        // The strict comparison keeps the earliest of equal peaks.
        if (q(nt) > qm) {
            qm = q(nt);
            tm = time;
        }

        // Flows at the state nodes, once, in the step that reaches the final time.
        if (!nodeswritten && time >= finaltime) {
            // Share of the step that lies before finaltime. Steps are cut to end there, so it
            // comes to 1 within rounding and the end-of-step flows are stored.
            const double factor = (finaltime - (time - t(nt))) / t(nt);
            for (int j = 1; j <= numbernodes - 1; ++j) {
                double s = nodeposition(j, ndx, numbernodes);
                int k = static_cast<int>(s);
                if (k > ndx - 1) k = ndx - 1;
                s = s - k;
                // Here area is interpolated and then turned into flow, unlike the start areas,
                // which were interpolated in flow.
                const double a1 = s * (ap(k + 1) - ap(k)) + ap(k);
                const double a2 = s * (a(k + 1) - a(k)) + a(k);
                const double q1 = alpha * std::pow(a1, m);
                const double q2 = alpha * std::pow(a2, m);
                finalflowatnode(j) = factor * (q2 - q1) + q1;
            }
            // The last state node is the last grid node, so it needs no interpolation; this also
            // covers a single state node.
            const double q1 = alpha * std::pow(ap(ndx), m);
            const double q2 = alpha * std::pow(a(ndx), m);
            finalflowatnode(numbernodes) = factor * (q2 - q1) + q1;
            nodeswritten = true;
        }
    } while (time < tdur);

    // The peak time was kept in seconds and is handed back in minutes.
    tm = tm / 60.0;
    suma = 0.0;
    for (int j = 2; j <= ndx; ++j) suma = suma + 0.5 * (a(j - 1) + a(j)) * dx;
}

}  // namespace rivex
