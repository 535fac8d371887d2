/*
 * Checks the geometry of one or two overland flow planes, derives their flow coefficients and
 * picks a distance grid for each. Peak rainfall excess and start flow give a peak depth per plane;
 * the depth gives an increment count, and the wave speed at that depth gives the smallest step
 * expected. Results go partly into the element table and partly into the node counts and the
 * shared dtmin, so the coefficients must be set before any depth is worked out.
 */
#include <cmath>

#include "KWave.h"
#include "Message.h"

namespace rivex {

// Both plane values are reported, even if only one of them failed.
void kwaveplanemessage(std::string_view text, double v1, double v2, views::Text errormessage) {
    appenddoubletostring(text, v1, "", errormessage);
    appenddoubletostring(sv(errormessage), v2, "", errormessage);
}

void kwaverunoffgrid(double dt, KWaveElementTable element, int numberexcess, views::Vec<const double> excess1,
                     views::Vec<const double> excess2, views::Vec<const int> numbernodes, bool usenumbernodes,
                     views::Mat<const double> initialflowatnode, int& numberdx1, int& numberdx2, double& dtmin,
                     int& errornumber, views::Text errormessage) {
    const double m = kPlaneM;
    const double l1 = element(1, kwrow::length);
    const double l2 = element(2, kwrow::length);
    const double s1 = element(1, kwrow::slope);
    const double s2 = element(2, kwrow::slope);
    const double n1 = element(1, kwrow::manningsn);
    const double n2 = element(2, kwrow::manningsn);
    // Plane 2 is checked whenever it has a share, and routed only when it exists.
    const bool checked2 = element(2, kwrow::area) > 0.0;
    const bool plane2 = kwaveplane2exists(element);

    // All three checks run, the last failing one keeps its message. A NaN fails too.
    if (!(l1 > 0.0) || (checked2 && !(l2 > 0.0))) {
        errornumber = 15;
        kwaveplanemessage("Length is zero or negative for overland flow plane:", l1, l2, errormessage);
    }
    if (!(s1 > 0.0) || (checked2 && !(s2 > 0.0))) {
        errornumber = 15;
        kwaveplanemessage("Slope is zero or negative for overland flow plane:", s1, s2, errormessage);
    }
    element(1, kwrow::m) = m;
    element(2, kwrow::m) = m;
    if (!(n1 > 0.0) || (checked2 && !(n2 > 0.0))) {
        errornumber = 15;
        kwaveplanemessage("Manning's n is zero or negative for overland flow plane:", n1, n2, errormessage);
    } else {
        element(1, kwrow::alpha) = (1.0 / n1) * std::sqrt(s1);
        // Manning's relation for a wide plane, sqrt(slope) / n: slope 0.04 and n = 0.1 give 2. A
        // second plane without a share may have n = 0, and its alpha of 0 then marks it for the
        // tests below.
        element(2, kwrow::alpha) = n2 <= 0.0 ? 0.0 : (1.0 / n2) * std::sqrt(s2);
    }
    // An error number already set on entry also ends the work here.
    if (errornumber >= 1) return;
    const double alpha1 = element(1, kwrow::alpha);
    const double alpha2 = element(2, kwrow::alpha);

    // Start flows and peak excess of the planes in use; an undefined or NaN excess is noted.
    double qstart1 = 0.0;
    double qstart2 = 0.0;
    for (int i = 1; i <= numbernodes(1); ++i) qstart1 = std::fmax(qstart1, initialflowatnode(1, i));
    if (plane2)
        for (int i = 1; i <= numbernodes(2); ++i) qstart2 = std::fmax(qstart2, initialflowatnode(2, i));
    bool undefinedexcess = false;
    auto peakof = [&](views::Vec<const double> excess) {
        double e = 0.0;
        for (int i = 1; i <= numberexcess; ++i) {
            // Bad values are skipped, so one positive excess elsewhere still gives a usable peak;
            // they become an error only when no positive excess is found.
            if (iskwavebad(excess(i))) {
                undefinedexcess = true;
            } else {
                e = std::fmax(e, excess(i));
            }
        }
        return e;
    };
    const double e1 = peakof(excess1);
    const double e2 = plane2 ? peakof(excess2) : 0.0;
    if (e1 + e2 <= 0.0) {
        if (undefinedexcess) {
            errornumber = 13;
            errormessage.assign("Rainfall excess contains undefined values.");
            return;
        }
        // Not a return: start flow alone can still need routing, so the grid is worked out even
        // with error 1 set.
        errornumber = 1;
        errormessage.assign("Rainfall excess is zero.");
    }

    // Peak depths: the peak excess on top of the depth of the largest start flow.
    const double peak1 = e1 / 1000.0 + std::pow(qstart1 / alpha1, 1.0 / m);
    // With alpha2 at 0 the start depth would divide by zero, so the excess stands alone.
    const double peak2 = alpha2 <= 0.0 ? e2 / 1000.0 : e2 / 1000.0 + std::pow(qstart2 / alpha2, 1.0 / m);
    const double qlat1 = peak1 / dt;
    const double qlat2 = peak2 / dt;

    // Without any depth there is no wave speed to size a grid from. Each plane gets one increment
    // over its full length, and the step stays at dt.
    if (qlat1 + qlat2 <= 0.0) {
        dtmin = dt;
        numberdx1 = 2;
        numberdx2 = 2;
        element(1, kwrow::dx) = l1;
        element(2, kwrow::dx) = l2;
        return;
    }

    // Increments from the distance a characteristic travels in the step the plane allows.
    auto characteristic = [&](double length, double alpha, double qlat, int& n) {
        // Time for the plane to reach equilibrium under the steady supply qlat; the step is held
        // to about a third of it.
        const double te = std::pow(length * std::pow(qlat, 1.0 - m) / alpha, 1.0 / m);
        const double dtp = dt <= double(0.333f) * te ? dt : double(0.333f) * te;
        const double a = std::pow(0.5 * qlat * length, 1.0 / m);
        // Distance a characteristic covers while its depth grows from a by qlat * dtp. The
        // division by qlat is why callers test it for being positive first.
        const double dxp = (alpha / qlat) * (std::pow(qlat * dtp + a, m) - std::pow(a, m));
        return kwavecount(length / dxp + 0.5, n);
    };
    // The grid of one plane: row 12, the node count and the plane's smallest expected step.
    auto grid = [&](int p, int estimate, double alpha, double peak, int& numberdx, double& dtp) {
        int n = estimate;
        if (usenumbernodes) {
            n = numbernodes(p) - 1;
        } else {
            int least = 0;
            if (!kwaveminincrements(element(p, kwrow::minnumberincrements), least)) {
                errornumber = 11;
                return false;
            }
            if (least > n) n = least;
            if (n < 1) n = 1;
        }
        if (n < 1) {
            errornumber = 15;
            appendintegertostring("Number of distance increments is less than one for overland flow plane:", n, " ",
                                  errormessage);
            return false;
        }
        element(p, kwrow::dx) = element(p, kwrow::length) / double(float(n));
        numberdx = n + 1;
        const double c = alpha * m * std::pow(peak, m - 1.0);
        // A plane with no peak depth may have zero wave speed, and then dt stands in. Otherwise a
        // spacing of 10 and a speed of 0.5 give a step of 20.
        dtp = c <= 0.0 ? dt : element(p, kwrow::dx) / c;
        return true;
    };

    // A plane without supply keeps a count of 1, which its minimum can still raise.
    int count1 = 1;
    int count2 = 1;
    if (qlat1 > 0.0 && !characteristic(l1, alpha1, qlat1, count1)) {
        errornumber = 11;
        return;
    }
    if (plane2 && qlat2 > 0.0 && !characteristic(l2, alpha2, qlat2, count2)) {
        errornumber = 11;
        return;
    }
    if (!grid(1, count1, alpha1, peak1, numberdx1, dtmin)) return;
    if (plane2) {
        double dt2 = dt;
        if (!grid(2, count2, alpha2, peak2, numberdx2, dt2)) return;
        // One dtmin serves both planes, so the smaller wins.
        dtmin = std::fmin(dtmin, dt2);
    } else {
        // A single node, thus no increments, stands for an absent second plane.
        numberdx2 = 1;
    }
}

}  // namespace rivex
