// Kinematic-wave transform of a subbasin: rainfall excess through one or two overland-flow
// planes into the first collector (or the main channel), then down the collectors and the main
// channel to the outlet, with outflow statistics and a volume balance.
#include <algorithm>
#include <cmath>
#include <utility>

#include "ErrorCode.h"
#include "KWave.h"
#include "Message.h"
#include "WorkArray.h"

namespace rivex {
namespace {

constexpr int kRoutine = 34;

// First index in [from, to] whose value the routing cannot take; to + 1 when there is none.
int firstbad(views::Vec<const double> v, int from, int to) {
    for (int i = from; i <= to; ++i)
        if (iskwavebad(v(i))) return i;
    return to + 1;
}

// Grows a work array to at least n values, keeping its first `keep`; false when it cannot.
bool growkeeping(WorkArray<double>& a, int n, int keep) {
    if (a.size() >= n) return true;
    WorkArray<double> larger(n);
    if (!larger.ok()) return false;
    for (int i = 1; i <= keep; ++i) larger(i) = a(i);
    a = std::move(larger);
    return true;
}

// Plane shares, percent of the subbasin: each from 0 to 100, plane 1 (which always exists)
// above 0, and together the whole subbasin within the half percent that the 99.5 % rule for
// plane 1 alone leaves open.
bool sharesvalid(double share1, double share2) {
    auto share = [](double s) { return s >= 0.0 && s <= 100.0; };
    return share(share1) && share(share2) && share1 > 0.0 && std::fabs(share1 + share2 - 100.0) <= 0.5;
}

// What one routed plane hands on.
struct PlaneRun {
    int nrdt = 0;
    double qmk = 0.0, tmk = 0.0, smk = 0.0, suma = 0.0, dtmin = 0.0, cmax = 0.0;
};

}  // namespace

void kwaverunofftransform(int timeinterval, double subbasinarea, int numberelements, KWaveElementTable element,
                          KWaveShapes elementshape, bool usemuskcunge, views::Vec<const double> xsdistance,
                          views::Vec<const double> xselevation, views::Vec<const double> xsmanningsn,
                          int numberexcess, views::Vec<const double> excess1, views::Vec<const double> excess2,
                          views::Vec<double> combinedexcess, bool routeupstream, double upstreamarea,
                          double& totalarea, views::Vec<const int> numbernodes, bool usenumbernodes,
                          views::Mat<const double> initialflowatnode, views::Mat<double> finalflowatnode,
                          int numberflows, views::Vec<const double> upstreaminflow, views::Vec<double> outflow,
                          views::Vec<double> outflowstatistics, views::Vec<double> flowvolumes, int& errorcode,
                          views::Text errormessage) {
    const int ne = numberelements;
    const bool elementsvalid = ne >= 3 && ne <= kKWaveElements;
    int errornumber = 0;

    auto finish = [&] {
        const int severity = errornumber >= 11 ? kSeverityError : errornumber >= 1 ? kSeverityWarning : 0;
        encodeerrorcode(kRoutine, errornumber, severity, errorcode);
    };
    // After an error: the main channel's start flow, then undefined outflow and node flows.
    auto errorexit = [&] {
        if (errornumber == 11) errormessage.assign("Cannot allocate memory for dynamic arrays.");
        if (numberflows >= 1) {
            const bool start = elementsvalid && numbernodes(ne) >= 1 && !iskwavebadflow(initialflowatnode(ne, 1));
            outflow(1) = start ? initialflowatnode(ne, 1) : kUndefined;
        }
        for (int i = 2; i <= numberflows; ++i) outflow(i) = kUndefined;
        if (elementsvalid)
            for (int e = 1; e <= ne; ++e)
                for (int j = 1; j <= numbernodes(e); ++j) finalflowatnode(e, j) = kUndefined;
        finish();
    };
    auto counterror = [&](const char* text, int value) {
        errornumber = kKWaveErrorCount;
        appendintegertostring(text, value, " ", errormessage);
        errorexit();
    };

    if (timeinterval <= 0) {
        errornumber = 12;
        appendintegertostring("Time interval is zero or negative:", timeinterval, " ", errormessage);
        return errorexit();
    }
    if (!elementsvalid) return counterror("Number of elements is not 3, 4 or 5:", ne);
    if (numberflows < 2) return counterror("Number of flows is less than two:", numberflows);
    const bool plane2 = kwaveplane2exists(element);
    for (int e = 1; e <= ne; ++e) {
        if ((e != 2 || plane2) && numbernodes(e) < 1) return counterror("Number of nodes is less than one:", numbernodes(e));
    }
    if (!sharesvalid(element(1, kwrow::area), element(2, kwrow::area))) {
        errornumber = kKWaveErrorShares;
        kwaveplanemessage("Share of subbasin is invalid for overland flow plane:", element(1, kwrow::area),
                          element(2, kwrow::area), errormessage);
        return errorexit();
    }
    // Start flows of every element routed, and the upstream inflow, must be flows.
    for (int e = 1; e <= ne; ++e) {
        if (e == 2 && !plane2) continue;
        for (int j = 1; j <= numbernodes(e); ++j) {
            if (iskwavebadflow(initialflowatnode(e, j))) {
                kwaveinitialflowerror(initialflowatnode(e, j), errornumber, errormessage);
                return errorexit();
            }
        }
    }
    for (int i = 1; routeupstream && i <= numberflows; ++i) {
        if (upstreaminflow(i) < 0.0 && !iskwavebad(upstreaminflow(i))) {
            kwaveinflowerror(upstreaminflow(i), errornumber, errormessage);
            return errorexit();
        }
    }

    const double dt = double(float(timeinterval) * 60.0f);
    const int nq = std::max(numberexcess, numberflows);
    const double tdur = double(float(numberflows - 1)) * dt;
    const double finaltime = tdur;
    for (int k = 1; k <= kKWaveElements; ++k)
        for (int row = kwrow::outletflow; row <= kwrow::maxcelerity; ++row) element(k, row) = 0.0;
    double initialstorage = 0.0;
    double tedur = 0.0;
    double sumq = 0.0;
    double suma = 0.0;
    double excesssum = 0.0;
    bool excessdefined = true;

    WorkArray<double> qups(nq);
    WorkArray<double> tups(nq);
    if (!qups.ok() || !tups.ok()) {
        errornumber = 11;
        return errorexit();
    }
    tups(1) = 0.0;
    for (int i = 2; i <= nq; ++i) tups(i) = dt;

    int numberdx1 = 0;
    int numberdx2 = 0;
    double dtmin = 0.0;
    kwaverunoffgrid(dt, element, numberexcess, excess1, excess2, numbernodes, usenumbernodes, initialflowatnode,
                    numberdx1, numberdx2, dtmin, errornumber, errormessage);
    if (errornumber >= 11) return errorexit();

    // Shares of the planes. Without a plane 2 of its own, plane 1 is the whole subbasin unless
    // its share already says it covers more than 99.5 % of it.
    const double share1 = !plane2 && element(1, kwrow::area) <= 99.5 ? 100.0 : element(1, kwrow::area);
    const double share2 = plane2 ? element(2, kwrow::area) : 0.0;
    double portion1 = share1 / 100.0;
    double portion2 = share2 / 100.0;
    if (portion1 > double(0.995f)) {
        portion1 = 1.0;
        portion2 = 0.0;
    }

    const int nodes12 = std::max({numbernodes(1), plane2 ? numbernodes(2) : 1, 1});
    WorkArray<double> initialflow(nodes12);
    WorkArray<double> finalflow(nodes12);
    if (!initialflow.ok() || !finalflow.ok()) {
        errornumber = 11;
        return errorexit();
    }
    auto copynodes = [&](int p) {
        for (int i = 1; i <= numbernodes(p); ++i) initialflow(i) = initialflowatnode(p, i);
    };

    // Water on the planes at the start, from the mean depth of each plane's node flows; the
    // top of a plane holds none.
    auto planestorage = [&](int p, double portion) {
        copynodes(p);
        const double depth = kwavechannelstorage(1.0, element(p, kwrow::alpha), element(p, kwrow::m), 0.0,
                                                 numbernodes(p), initialflow.vec());
        return depth * portion * subbasinarea * 1.0e6;
    };
    initialstorage = planestorage(1, portion1);
    if (portion2 > 0.0) initialstorage = initialstorage + planestorage(2, portion2);

    int jdim = 0;
    const double byrun = std::trunc(double(1.5f * float(nq)) * dt / dtmin + 1.5);
    if (!kwavecount(std::fmax(byrun, static_cast<double>((5LL * nq) / 2)), jdim)) {
        errornumber = 11;
        return errorexit();
    }
    if (!kwavegridfits(numberdx1, jdim, errornumber, errormessage)) return errorexit();
    if (portion2 > 0.0 && !kwavegridfits(numberdx2, jdim, errornumber, errormessage)) return errorexit();
    WorkArray<double> runoff(jdim);
    WorkArray<double> t(jdim);
    if (!runoff.ok() || !t.ok()) {
        errornumber = 11;
        return errorexit();
    }

    // From the first undefined or NaN excess of a plane within the run on, that plane's results
    // are undefined; it is routed with no excess from there.
    const int lastrouted = std::min(numberexcess, numberflows);
    const int bad1 = firstbad(excess1, 2, numberexcess);
    const int bad2 = plane2 ? firstbad(excess2, 2, numberexcess) : numberexcess + 1;
    int badfrom = numberflows + 1;  // first outflow index that is undefined
    if (bad1 <= lastrouted) badfrom = std::min(badfrom, bad1);
    if (bad2 <= lastrouted) badfrom = std::min(badfrom, bad2);
    const bool planesbad = badfrom <= numberflows;

    auto channellengths = [&] {
        for (int j = 3; j <= ne; ++j) {
            if (!(element(j, kwrow::length) > 0.0)) {
                errornumber = 15;
                appenddoubletostring("Channel length is zero or negative:", element(j, kwrow::length), " ",
                                     errormessage);
                return false;
            }
        }
        return true;
    };

    // Element 3 drains the whole subbasin when it is the main channel or says no area of its own
    // (on both paths to the channels, so that its volumes are scaled alike).
    auto element3area = [&] {
        if (element(3, kwrow::area) <= 0.0 || ne == 3) element(3, kwrow::area) = subbasinarea;
    };

    int nrdt = 0;
    if (errornumber == 1 && initialstorage <= 0.0) {
        // Nothing on the planes: element 3 gets no lateral inflow.
        tedur = 0.0;
        for (int i = 1; i <= numberexcess; ++i) combinedexcess(i) = 0.0;
        for (int i = 1; i <= nq; ++i) runoff(i) = 0.0;
        t(1) = 0.0;
        for (int i = 2; i <= nq; ++i) t(i) = dt;
        nrdt = nq;
        for (int p = 1; p <= 2; ++p) {
            element(p, kwrow::timestep) = dtmin / 60.0;
            for (int row = kwrow::peakoutflow; row <= kwrow::maxcelerity; ++row) element(p, row) = 0.0;
            for (int j = 1; j <= numbernodes(p); ++j) finalflowatnode(p, j) = 0.0;
        }
        element3area();
        if (!channellengths()) return errorexit();
    } else {
        // Excess as running depth on each plane, m.
        const int nexcess = std::max(numberexcess, 1);
        WorkArray<double> qlat1(nexcess);
        WorkArray<double> qlat2(nexcess);
        if (!qlat1.ok() || !qlat2.ok()) {
            errornumber = 11;
            return errorexit();
        }
        double tedur1 = 0.0;
        double tedur2 = 0.0;
        for (int j = 2; j <= numberexcess; ++j) {
            const bool undefined = iskwavebad(excess1(j)) || (plane2 && iskwavebad(excess2(j)));
            if (undefined) {
                combinedexcess(j) = kUndefined;
                excessdefined = false;
            } else {
                combinedexcess(j) = portion1 * excess1(j) + (plane2 ? portion2 * excess2(j) : 0.0);
                excesssum = excesssum + combinedexcess(j);
            }
            const double e1 = j < bad1 ? excess1(j) : 0.0;
            const double e2 = plane2 && j < bad2 ? excess2(j) : 0.0;
            if (e1 > 0.0) tedur1 = (j - 1) * dt;
            if (e2 > 0.0) tedur2 = (j - 1) * dt;
            qlat1(j) = qlat1(j - 1) + e1 * double(0.001f);
            qlat2(j) = qlat2(j - 1) + e2 * double(0.001f);
        }

        WorkArray<double> rnoff1(jdim);
        WorkArray<double> t1(jdim);
        WorkArray<double> rnoff2;
        WorkArray<double> t2;
        if (!rnoff1.ok() || !t1.ok()) {
            errornumber = 11;
            return errorexit();
        }
        // Routes plane p and writes its rows: peak for the plane's whole width, outflow depth.
        auto routeplane = [&](int p, double share, int numberdx, const WorkArray<double>& qlat, double tedurp,
                              WorkArray<double>& rnoff, WorkArray<double>& tp, PlaneRun& run, bool bad) {
            copynodes(p);
            const double length = element(p, kwrow::length);
            kwavefinitediffrouter(dt, numberdx, rnoff.vec(), tp.vec(), run.nrdt, jdim, qlat.vec(), tups.vec(),
                                  nexcess, qups.vec(), tups.vec(), nq, run.qmk, run.tmk, tdur, run.smk, run.suma,
                                  tedurp, false, element(p, kwrow::alpha), element(p, kwrow::m), length,
                                  numbernodes(p), initialflow.vec(), finalflow.vec(), finaltime, run.dtmin, run.cmax,
                                  errornumber, errormessage);
            for (int i = 1; i <= numbernodes(p); ++i) finalflowatnode(p, i) = bad ? kUndefined : finalflow(i);
            if (errornumber >= 11) return false;
            element(p, kwrow::outletflow) = rnoff(run.nrdt);
            element(p, kwrow::timestep) = run.dtmin / 60.0;
            element(p, kwrow::maxcelerity) = run.cmax;
            element(p, kwrow::outflowdepth) = run.smk * 1000.0 / length;
            element(p, kwrow::peakoutflow) = run.qmk * 1.0e6 * subbasinarea * share / (100.0 * length);
            element(p, kwrow::timetopeak) = run.tmk;
            if (bad) {
                element(p, kwrow::outletflow) = kUndefined;
                for (int row = kwrow::peakoutflow; row <= kwrow::maxcelerity; ++row) element(p, row) = kUndefined;
            }
            return true;
        };
        PlaneRun run1;
        PlaneRun run2;
        if (!routeplane(1, share1, numberdx1, qlat1, tedur1, rnoff1, t1, run1, bad1 <= lastrouted))
            return errorexit();
        if (portion2 > 0.0) {
            if (!rnoff2.allocate(jdim) || !t2.allocate(jdim)) {
                errornumber = 11;
                return errorexit();
            }
            if (!routeplane(2, share2, numberdx2, qlat2, tedur2, rnoff2, t2, run2, bad2 <= lastrouted))
                return errorexit();
        }

        // Widths of the planes along element 3, and their merged outflow per unit width. The
        // water left on the planes is that of the whole subbasin, as their start storage and
        // the excess are: their widths over all of it.
        element3area();
        const double asze = 1.0e6 * element(3, kwrow::area);
        const double area1 = share1 * asze / 100.0;
        const double el1 = area1 / element(1, kwrow::length);
        const double subbasin = 1.0e6 * subbasinarea;
        const double full1 = share1 * subbasin / 100.0 / element(1, kwrow::length);
        double el3 = el1;
        if (portion2 > 0.0) {
            const double el2 = (asze - area1) / element(2, kwrow::length);
            const double full2 = (subbasin - share1 * subbasin / 100.0) / element(2, kwrow::length);
            el3 = el1 * share1 / 100.0 + el2 * share2 / 100.0;
            suma = run1.suma * full1 + run2.suma * full2;
            // The merged series never holds more points than the two together.
            const int kq = run1.nrdt + run2.nrdt;
            if (!growkeeping(rnoff1, kq, run1.nrdt) || !growkeeping(t1, kq, run1.nrdt) ||
                !growkeeping(rnoff2, kq, run2.nrdt) || !growkeeping(t2, kq, run2.nrdt) ||
                !growkeeping(runoff, kq, 0) || !growkeeping(t, kq, 0)) {
                errornumber = 11;
                return errorexit();
            }
            const double dtmerge = std::fmin(element(1, kwrow::timestep), element(2, kwrow::timestep)) * 60.0;
            int ndta = run1.nrdt;
            int ndtb = run2.nrdt;
            kwavecombinetime(dtmerge, kq, ndta, ndtb, nrdt, rnoff1.vec(), rnoff2.vec(), runoff.vec(), run1.smk,
                             run2.smk, t1.vec(), t2.vec(), t.vec(), errornumber, errormessage);
            for (int j = 1; j <= nrdt; ++j) runoff(j) = (el1 / el3) * rnoff1(j) + (el2 / el3) * rnoff2(j);
        } else {
            suma = run1.suma * full1;
            nrdt = run1.nrdt;
            for (int j = 1; j <= nrdt; ++j) {
                t(j) = t1(j);
                runoff(j) = rnoff1(j);
            }
        }

        if (!channellengths()) return errorexit();

        // Lateral inflow of element 3 per metre of its length: rates for Muskingum-Cunge, a
        // running volume for the kinematic wave. The planes' outflow at the start is part of
        // it: after a warm start they drain from the first moment.
        const double perlength = el3 / element(3, kwrow::length);
        if (usemuskcunge) {
            for (int j = 1; j <= nrdt; ++j) runoff(j) = runoff(j) * perlength;
        } else {
            double previous = runoff(1);
            runoff(1) = 0.0;
            for (int j = 2; j <= nrdt; ++j) {
                const double r = runoff(j);
                runoff(j) = runoff(j - 1) + (previous + r) * 0.5 * t(j) * perlength;
                previous = r;
            }
        }
        tedur = tdur;
    }

    // From the first undefined or NaN upstream inflow on, the main channel's results are
    // undefined; it is routed with the inflow held at its last value.
    views::Vec<const double> upstream = upstreaminflow;
    WorkArray<double> held;
    const int badupstream = routeupstream ? firstbad(upstreaminflow, 1, numberflows) : numberflows + 1;
    if (badupstream <= numberflows) {
        if (!held.allocate(numberflows)) {
            errornumber = 11;
            return errorexit();
        }
        kwaveholdfrom(upstreaminflow, numberflows, badupstream, held.vec());
        upstream = held.vec();
        badfrom = std::min(badfrom, badupstream);
    }

    if (usemuskcunge) {
        kwavecollectorroutemcunge(dt, subbasinarea, ne, element, elementshape, xsdistance, xselevation, xsmanningsn,
                                  routeupstream, upstream, numbernodes, usenumbernodes, initialflowatnode,
                                  finalflowatnode, numberflows, outflow, initialstorage, suma, sumq, runoff.vec(),
                                  t.vec(), nrdt, qups.vec(), errornumber, errormessage);
    } else {
        kwavecollectorroutekwave(dt, subbasinarea, ne, element, elementshape, routeupstream, upstream, numbernodes,
                                 usenumbernodes, initialflowatnode, finalflowatnode, numberflows, outflow, tdur,
                                 finaltime, initialstorage, suma, sumq, tedur, runoff.vec(), t.vec(), nrdt,
                                 runoff.size(), qups.vec(), tups.vec(), nq, errornumber, errormessage);
    }
    if (errornumber >= 11) return errorexit();

    // Undefined inputs: the channels they reach are undefined from the first of them on.
    const bool undefinedrun = badfrom <= numberflows;
    if (undefinedrun) {
        for (int i = badfrom; i <= numberflows; ++i) outflow(i) = kUndefined;
        for (int e = planesbad ? 3 : ne; e <= ne; ++e) {
            for (int j = 1; j <= numbernodes(e); ++j) finalflowatnode(e, j) = kUndefined;
            for (int row = kwrow::peakoutflow; row <= kwrow::maxcelerity; ++row) element(e, row) = kUndefined;
        }
    }

    // Statistics and the volume balance.
    const double storagechange = undefinedrun ? kUndefined : suma - initialstorage;
    totalarea = routeupstream ? subbasinarea + upstreamarea : subbasinarea;
    double& depth = element(ne, kwrow::outflowdepth);
    if (!isundefineddbl(depth)) depth = totalarea > 0.0 ? depth / (totalarea / subbasinarea) : kUndefined;

    double qmi = 0.0;
    double tmi = 0.0;
    double smi = 0.0;
    if (undefinedrun) {
        qmi = kUndefined;
        tmi = kUndefined;
        smi = kUndefined;
    } else {
        for (int i = 2; i <= numberflows; ++i) {
            if (outflow(i) > qmi) {
                qmi = outflow(i);
                tmi = (i - 1) * dt / 60.0;
            }
            smi = smi + (outflow(i) + outflow(i - 1));
        }
        smi = totalarea > 0.0 ? smi * 0.5 * dt * 1000.0 / (1.0e6 * totalarea) : kUndefined;
    }
    const double tsmk = isundefineddbl(depth) ? kUndefined : 1000.0 * depth * totalarea;
    const double tsumer = excessdefined ? 1000.0 * excesssum * subbasinarea : kUndefined;
    const double upstreamvolume = badupstream <= numberflows ? kUndefined : sumq;
    double err = 0.0;
    if (isundefineddbl(tsmk) || isundefineddbl(tsumer) || isundefineddbl(upstreamvolume) ||
        isundefineddbl(storagechange)) {
        err = kUndefined;
    } else if (sumq + tsumer > 0.0) {
        err = 100.0 * (1.0 - (tsmk + storagechange) / (sumq + tsumer));
    }
    flowvolumes(1) = upstreamvolume;
    flowvolumes(2) = tsumer;
    flowvolumes(3) = tsmk;
    flowvolumes(4) = storagechange;
    flowvolumes(5) = err;
    // The balance of a run whose main channel carried a wave, raised last so that it replaces an
    // earlier warning; a run with no flow to route (the main channel's celerity still 0) has
    // said so already, and a Muskingum-Cunge channel that lost water has said where.
    if (!isundefineddbl(err) && element(ne, kwrow::maxcelerity) > 0.0 && errornumber != kKWaveWarningChannelBalance)
        kwavecontinuitywarning(err, "Kinematic-wave transform continuity error is", kKWaveWarningTransformBalance,
                               errornumber, errormessage);

    if (!(totalarea > 0.0)) smi = kUndefined;
    outflowstatistics(1) = double(timeinterval);
    outflowstatistics(2) = qmi;
    outflowstatistics(3) = tmi;
    outflowstatistics(4) = smi;
    finish();
}

}  // namespace rivex
