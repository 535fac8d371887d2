// Collectors and main channel of a subbasin, routed element after element by the kinematic
// wave or by Muskingum-Cunge; each element's outflow, scaled by drained areas, is the lateral
// inflow of the next, and the upstream hydrograph enters the main channel only.
#include <algorithm>

#include "ErrorCode.h"
#include "KWave.h"
#include "RouteMuskingumCunge.h"
#include "WorkArray.h"

namespace rivex {
namespace {

// Drained area of element jel; a value that is not positive stands for the whole subbasin.
double drainedarea(KWaveElementTable element, int jel, double subbasinarea) {
    const double a = element(jel, kwrow::area);
    return a > 0.0 ? a : subbasinarea;
}

// Factor that turns element jel's outflow into lateral inflow per metre of the next element.
double nextelementfactor(KWaveElementTable element, int jel, int numberelements, double subbasinarea) {
    const int next = jel + 1;
    const double ta = next == numberelements ? subbasinarea : drainedarea(element, next, subbasinarea);
    return (ta / drainedarea(element, jel, subbasinarea)) / element(next, kwrow::length);
}

int largestnodecount(views::Vec<const int> numbernodes, int numberelements) {
    int n = 1;
    for (int e = 1; e <= numberelements; ++e) n = std::max(n, numbernodes(e));
    return n;
}

// Upstream inflow of element jel into qups (the main channel only, when asked); its volume.
double upstreamvolume(double dt, bool useupstream, views::Vec<const double> upstreaminflow, int numberflows,
                      views::Vec<double> qups) {
    if (!useupstream) return 0.0;
    double sumq = 0.0;
    for (int i = 1; i <= numberflows; ++i) qups(i) = upstreaminflow(i);
    for (int i = 2; i <= numberflows; ++i) sumq = sumq + 0.5 * (qups(i) + qups(i - 1)) * dt;
    return sumq;
}

bool noflow(double sumqlat, double sumq) { return sumqlat < double(1.0e-5f) && sumq < double(1.0e-5f); }

// An element that nothing flows into: no peak, no volume, empty at the end. Only when it is the
// main channel does the subbasin deliver nothing; a dry collector passes nothing on, and what
// reaches the elements after it is still routed.
void dryelement(KWaveElementTable element, int jel, int numbernodes, views::Mat<double> finalflowatnode) {
    for (int row = kwrow::peakoutflow; row <= kwrow::maxcelerity; ++row) element(jel, row) = 0.0;
    for (int i = 1; i <= numbernodes; ++i) finalflowatnode(jel, i) = 0.0;
}

// Results of a routed element: its peak, volumes and storage for the subbasin's number of such
// elements (subbasin area over drained area), its outflow as a depth over its drained area. The
// main channel takes the lateral inflow of the whole subbasin, so whatever its own row says it
// drains the subbasin, and its volumes are those of the outflow series it delivers.
void elementresults(KWaveElementTable element, int jel, int numberelements, double subbasinarea, double dtmin,
                    double celerity, double peak, double timetopeak, double outflowvolume, double initialvolume,
                    double finalvolume, double& initialstorage, double& suma) {
    const double ax = jel == numberelements ? subbasinarea : drainedarea(element, jel, subbasinarea);
    const double tmp = subbasinarea / ax;
    element(jel, kwrow::timestep) = dtmin / 60.0;
    element(jel, kwrow::maxcelerity) = celerity;
    element(jel, kwrow::peakoutflow) = peak * tmp;
    element(jel, kwrow::timetopeak) = timetopeak;
    suma = suma + finalvolume * tmp;
    initialstorage = initialstorage + initialvolume * tmp;
    element(jel, kwrow::outflowdepth) = outflowvolume * 1000.0 / (1.0e6 * ax);
}

void nomainchannelflow(int numberflows, views::Vec<double> outflow, int& errornumber, views::Text errormessage) {
    errornumber = 1;
    errormessage.assign("No flow to route in main channel; outflow is zero.");
    for (int i = 1; i <= numberflows; ++i) outflow(i) = 0.0;
}

}  // namespace

void kwavecollectorroutekwave(double dt, double subbasinarea, int numberelements, KWaveElementTable element,
                              KWaveShapes elementshape, bool routeupstream, views::Vec<const double> upstreaminflow,
                              views::Vec<const int> numbernodes, bool usenumbernodes,
                              views::Mat<const double> initialflowatnode, views::Mat<double> finalflowatnode,
                              int numberflows, views::Vec<double> outflow, double tdur, double finaltime,
                              double& initialstorage, double& suma, double& sumq, double& tedur,
                              views::Vec<const double> runoff, views::Vec<const double> t, int& nrdt, int jdim,
                              views::Vec<double> qups, views::Vec<const double> tups, int nq, int& errornumber,
                              views::Text errormessage) {
    int jdim1 = jdim;
    WorkArray<double> qlat(jdim1);
    WorkArray<double> tlat(jdim1);
    const int nodes = largestnodecount(numbernodes, numberelements);
    WorkArray<double> initialflow(nodes);
    WorkArray<double> finalflow(nodes);
    if (!qlat.ok() || !tlat.ok() || !initialflow.ok() || !finalflow.ok()) {
        errornumber = 11;
        return;
    }
    double sumqlat = 0.0;
    for (int i = 1; i <= nrdt; ++i) {
        qlat(i) = runoff(i);
        tlat(i) = t(i);
        sumqlat = sumqlat + qlat(i);
    }

    for (int jel = 3; jel <= numberelements; ++jel) {
        const bool last = jel >= numberelements;
        const bool useupstream = last && routeupstream;
        sumq = upstreamvolume(dt, useupstream, upstreaminflow, numberflows, qups);
        // Returns true when the routing ends with the dry element.
        auto dry = [&] {
            dryelement(element, jel, numbernodes(jel), finalflowatnode);
            if (last) {
                nomainchannelflow(numberflows, outflow, errornumber, errormessage);
                return true;
            }
            for (int i = 1; i <= nrdt; ++i) qlat(i) = 0.0;
            sumqlat = 0.0;
            tedur = 0.0;
            return false;
        };
        if (noflow(sumqlat, sumq)) {
            if (dry()) return;
            continue;
        }

        double alpha = 0.0;
        double ms = 0.0;
        kwavealpham(element(jel, kwrow::slope), element(jel, kwrow::manningsn), elementshape(jel),
                    element(jel, kwrow::bottomwidth), element(jel, kwrow::sideslope), alpha, ms, errornumber,
                    errormessage);
        if (errornumber >= 11) return;
        element(jel, kwrow::alpha) = alpha;
        element(jel, kwrow::m) = ms;
        const int n = numbernodes(jel);
        for (int i = 1; i <= n; ++i) initialflow(i) = initialflowatnode(jel, i);

        double dtmin = 0.0;
        int numberdx = 0;
        kwaveflowgrid(dt, dtmin, tedur, qlat.vec(), tlat.vec(), nrdt, jdim1, qups, tups, nq, numberdx, jel, n,
                      usenumbernodes, initialflow.vec(), sumq, element, errornumber, errormessage);
        if (errornumber >= 11) return;
        // An inflow too small to show how fast it travels is no flow.
        if (numberdx == 0) {
            if (dry()) return;
            continue;
        }

        int jdim2 = 0;
        if (!kwaveoutflowsize(dt, nq, dtmin, jdim2)) {
            errornumber = 11;
            return;
        }
        if (!kwavegridfits(numberdx, jdim2, errornumber, errormessage)) return;
        WorkArray<double> rnoff1;
        WorkArray<double> t1;
        if (!rnoff1.allocate(jdim2) || !t1.allocate(jdim2)) {
            errornumber = 11;
            return;
        }
        const double length = element(jel, kwrow::length);
        const double suma2 = kwavechannelstorage(length, alpha, ms, qups(1), n, initialflow.vec());

        int ndt = 0;
        double qmk = 0.0, tmk = 0.0, smk = 0.0, suma1 = 0.0, cmax = 0.0;
        kwavefinitediffrouter(dt, numberdx, rnoff1.vec(), t1.vec(), ndt, jdim2, qlat.vec(), tlat.vec(), nrdt, qups,
                              tups, nq, qmk, tmk, tdur, smk, suma1, tedur, useupstream, alpha, ms, length, n,
                              initialflow.vec(), finalflow.vec(), finaltime, dtmin, cmax, errornumber, errormessage);
        for (int i = 1; i <= n; ++i) finalflowatnode(jel, i) = finalflow(i);
        if (errornumber >= 11) return;

        elementresults(element, jel, numberelements, subbasinarea, dtmin, cmax, qmk, tmk, smk, suma2, suma1,
                       initialstorage, suma);

        if (last) {
            kwavevariabletoconstantinterval(dt, numberflows, ndt, rnoff1.vec(), t1.vec(), outflow);
            return;
        }

        // The outflow as running lateral volume per metre of the next element.
        const double tmpc = nextelementfactor(element, jel, numberelements, subbasinarea);
        if (jdim2 > jdim1) {
            if (!qlat.allocate(jdim2) || !tlat.allocate(jdim2)) {
                errornumber = 11;
                return;
            }
            jdim1 = jdim2;
        }
        qlat(1) = rnoff1(1);
        tlat(1) = 0.0;
        tedur = 0.0;
        nrdt = ndt;
        for (int i = 2; i <= ndt; ++i) {
            tlat(i) = t1(i);
            tedur = tedur + t1(i);
            qlat(i) = qlat(i - 1) + (rnoff1(i - 1) + rnoff1(i)) * 0.5 * t1(i) * tmpc;
        }
        sumqlat = 0.0;
        for (int i = 1; i <= ndt; ++i) sumqlat = sumqlat + qlat(i);
    }
}

void kwavecollectorroutemcunge(double dt, double subbasinarea, int numberelements, KWaveElementTable element,
                               KWaveShapes elementshape, views::Vec<const double> xsdistance,
                               views::Vec<const double> xselevation, views::Vec<const double> xsmanningsn,
                               bool routeupstream, views::Vec<const double> upstreaminflow,
                               views::Vec<const int> numbernodes, bool usenumbernodes,
                               views::Mat<const double> initialflowatnode, views::Mat<double> finalflowatnode,
                               int numberflows, views::Vec<double> outflow, double& initialstorage, double& suma,
                               double& sumq, views::Vec<const double> runoff, views::Vec<const double> t, int nrdt,
                               views::Vec<double> qups, int& errornumber, views::Text errormessage) {
    const int timeinterval = static_cast<int>(dt / 60.0);
    WorkArray<double> qlat(numberflows);
    const int nodes = largestnodecount(numbernodes, numberelements);
    WorkArray<double> initialflow(nodes);
    WorkArray<double> finalflow(nodes);
    // The routines' message goes to a buffer of its own: a depth routine may leave text there
    // with a code of 0, which must not replace the text of a warning already reported.
    WorkArray<char> calleemessage(errormessage.len);
    if (!qlat.ok() || !initialflow.ok() || !finalflow.ok() || !calleemessage.ok()) {
        errornumber = 11;
        return;
    }
    const views::Text calleetext(calleemessage.vec().data(), errormessage.len);
    kwavevariabletoconstantinterval(dt, numberflows, nrdt, runoff, t, qlat.vec());

    for (int jel = 3; jel <= numberelements; ++jel) {
        const bool last = jel >= numberelements;
        double sumqlat = 0.0;
        for (int i = 1; i <= numberflows; ++i) sumqlat = sumqlat + qlat(i);
        sumq = upstreamvolume(dt, last && routeupstream, upstreaminflow, numberflows, qups);
        if (noflow(sumqlat, sumq)) {
            dryelement(element, jel, numbernodes(jel), finalflowatnode);
            if (last) return nomainchannelflow(numberflows, outflow, errornumber, errormessage);
            for (int i = 1; i <= numberflows; ++i) qlat(i) = 0.0;
            continue;
        }

        const double length = element(jel, kwrow::length);
        const double cs = element(jel, kwrow::slope);
        const int n = numbernodes(jel);
        for (int i = 1; i <= n; ++i) initialflow(i) = initialflowatnode(jel, i);
        double dtmin = 0.0, dx = 0.0, peakoutflow = 0.0, timetopeak = 0.0, maxcelerity = 0.0;
        double initialvolume = 0.0, finalvolume = 0.0, inflowvolume = 0.0, outflowvolume = 0.0;
        int errorcode = 0;
        calleetext.blank();
        if (last && iskwaveshape(elementshape(jel), "8PNT")) {
            routemuskingumcunge8point(timeinterval, length, cs, xsdistance, xselevation, xsmanningsn, n,
                                      usenumbernodes, initialflow.vec(), finalflow.vec(), numberflows, qups,
                                      qlat.vec(), outflow, dtmin, dx, peakoutflow, timetopeak, maxcelerity,
                                      initialvolume, finalvolume, inflowvolume, outflowvolume, errorcode, calleetext);
        } else {
            routemuskingumcungeprism(timeinterval, length, cs, element(jel, kwrow::manningsn), elementshape(jel),
                                     element(jel, kwrow::bottomwidth), element(jel, kwrow::sideslope), n,
                                     usenumbernodes, initialflow.vec(), finalflow.vec(), numberflows, qups,
                                     qlat.vec(), outflow, dtmin, dx, peakoutflow, timetopeak, maxcelerity,
                                     initialvolume, finalvolume, inflowvolume, outflowvolume, errorcode, calleetext);
        }
        for (int i = 1; i <= n; ++i) finalflowatnode(jel, i) = finalflow(i);
        if (errorcode != 0) {
            char name[1];
            int number = 0;
            int severity = 0;
            decodeerrorcode(errorcode, views::Text(name, 1), number, severity);
            if (number >= 11) {
                errornumber = number;
                errormessage.assign(calleetext.p, calleetext.len);
                return;
            }
            if (number == 1) {
                errornumber = 2;
                errormessage.assign(calleetext.p, calleetext.len);
            }
            // The element's continuity warning: its routing lost more than a percent.
            if (number == 3) {
                errornumber = 7;
                errormessage.assign(calleetext.p, calleetext.len);
            }
        }

        element(jel, kwrow::alpha) = kUndefined;
        element(jel, kwrow::m) = kUndefined;
        element(jel, kwrow::dx) = dx;
        elementresults(element, jel, numberelements, subbasinarea, dtmin, maxcelerity, peakoutflow, timetopeak,
                       outflowvolume, initialvolume, finalvolume, initialstorage, suma);
        if (last) return;

        const double tmpc = nextelementfactor(element, jel, numberelements, subbasinarea);
        for (int i = 1; i <= numberflows; ++i) qlat(i) = tmpc * outflow(i);
    }
}

}  // namespace rivex
