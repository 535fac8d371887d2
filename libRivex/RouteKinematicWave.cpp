/*
 * Routes a flow series through one channel reach by the kinematic wave and hands back the outflow
 * at the caller's interval, the node flows at the end and the water volumes. The input is screened
 * first, then turned into step lengths and volumes from which the computation grid is sized; the
 * router runs on that grid, and its series is brought back to the fixed interval. The lambdas
 * share errornumber, firstbad and the output references, and each exit runs through finish, so the
 * error code is encoded once, from the last number set.
 */
#include "ErrorCode.h"
#include "KWave.h"
#include "Message.h"
#include "WorkArray.h"

namespace rivex {
namespace {
constexpr int kRoutine = 36;
}

// Flows and node flows are indexed from 1, and node numbernodes is the outlet. A bad time interval
// or count returns with only the error code and message written, because the counts are what the
// later loops rely on to fill the outputs.
void routekinematicwave(int timeinterval, double channellength, double channelslope, double manningsn,
                        std::string_view channelshape, double bottomwidth, double sideslope, int minnumberincrements,
                        int numbernodes, bool usenumbernodes, views::Vec<const double> initialflowatnode,
                        views::Vec<double> finalflowatnode, int numberflows, views::Vec<const double> inflow,
                        views::Vec<const double> lateralinflow, views::Vec<double> outflow, double& dtn, double& dx,
                        double& peakoutflow, double& timetopeak, double& maxcelerity, double& initialvolume,
                        double& finalvolume, double& inflowvolume, double& outflowvolume, int& errorcode,
                        views::Text errormessage) {
    int errornumber = 0;
    // Severity follows from the number alone: 0 is success, 1 to 10 a warning, 11 and up an error.
    // The allocation message is set here, so a failed allocation only has to set errornumber to
    // 11.
    auto finish = [&] {
        if (errornumber == 11) errormessage.assign("Cannot allocate memory for dynamic arrays.");
        const int severity = errornumber >= 11 ? kSeverityError : errornumber >= 1 ? kSeverityWarning : 0;
        encodeerrorcode(kRoutine, errornumber, severity, errorcode);
    };

    if (!(float(timeinterval) > 0.0f)) {
        errornumber = 12;
        appendintegertostring("Time interval is zero or negative:", timeinterval, " ", errormessage);
        return finish();
    }
    // A run needs a start and an end; the last node's flow is read before routing.
    if (numberflows < 2) {
        errornumber = kKWaveErrorCount;
        appendintegertostring("Number of flows is less than two:", numberflows, " ", errormessage);
        return finish();
    }
    if (numbernodes < 1) {
        errornumber = kKWaveErrorCount;
        appendintegertostring("Number of nodes is less than one:", numbernodes, " ", errormessage);
        return finish();
    }

    // A start flow that no flow can be, or an inflow below zero: nothing can be routed, and
    // nothing of the run is known.
    auto refuse = [&] {
        for (int i = 1; i <= numberflows; ++i) outflow(i) = kUndefined;
        for (int j = 1; j <= numbernodes; ++j) finalflowatnode(j) = kUndefined;
        for (double* v : {&dtn, &dx, &peakoutflow, &timetopeak, &maxcelerity, &initialvolume, &finalvolume,
                          &inflowvolume, &outflowvolume})
            *v = kUndefined;
        finish();
    };
    for (int j = 1; j <= numbernodes; ++j) {
        if (iskwavebadflow(initialflowatnode(j))) {
            kwaveinitialflowerror(initialflowatnode(j), errornumber, errormessage);
            return refuse();
        }
    }
    for (int i = 1; i <= numberflows; ++i) {
        // The undefined marker is itself a negative number, so it has to be excluded here;
        // otherwise a gap in the inflow would refuse the whole run instead of ending the known
        // results at that point.
        if (inflow(i) < 0.0 && !iskwavebad(inflow(i))) {
            kwaveinflowerror(inflow(i), errornumber, errormessage);
            return refuse();
        }
    }

    const double dt = double(float(timeinterval) * 60.0f);
    // The series spans one interval less than it has values: 97 flows at 15 minutes give dt = 900
    // s and tdur = 96 * 900 = 86400 s.
    const double tdur = double(float(numberflows - 1)) * dt;
    const double finaltime = tdur;

    double table[kKWaveElements * kKWaveRows] = {};
    KWaveElementTable element(table, kKWaveElements, kKWaveRows);
    element(1, kwrow::length) = channellength;
    element(1, kwrow::slope) = channelslope;
    element(1, kwrow::manningsn) = manningsn;
    element(1, kwrow::area) = 0.0;
    element(1, kwrow::minnumberincrements) = double(minnumberincrements);
    element(1, kwrow::bottomwidth) = bottomwidth;
    element(1, kwrow::sideslope) = sideslope;
    // Reads the last node, which is why the node count is tested before this point.
    element(1, kwrow::outletflow) = initialflowatnode(numbernodes);

    // From the first undefined or NaN inflow on, the reach's results are undefined; it is routed
    // on what came before, the lateral inflow ending there and the inflow held at its last value.
    int firstbad = numberflows + 1;
    for (int i = 1; i <= numberflows; ++i) {
        // An undefined value in either series cuts both at the same index. With no such value
        // firstbad stays at numberflows + 1, which later code reads as a complete input.
        if (iskwavebad(inflow(i)) || iskwavebad(lateralinflow(i))) {
            firstbad = i;
            break;
        }
    }

    WorkArray<double> qlat(numberflows);
    WorkArray<double> tlat(numberflows);
    WorkArray<double> tups(numberflows);
    WorkArray<double> held;
    if (!qlat.ok() || !tlat.ok() || !tups.ok()) {
        errornumber = 11;
        return finish();
    }
    views::Vec<const double> upstream = inflow;
    if (firstbad <= numberflows) {
        if (!held.allocate(numberflows)) {
            errornumber = 11;
            return finish();
        }
        kwaveholdfrom(inflow, numberflows, firstbad, held.vec());
        upstream = held.vec();
    }
    auto lateral = [&](int j) { return j < firstbad ? lateralinflow(j) : 0.0; };

    // Lateral inflow as running volume per metre; it lasts to one interval past its last rise.
    qlat(1) = lateral(1);
    // tlat, like tups below, holds the length of each step and not the time since the start: 0,
    // dt, dt and so on.
    tlat(1) = 0.0;
    double tedur = 0.0;
    // Trapezoidal sum on top of qlat(1), which is the first rate and not a volume; the balance at
    // the end subtracts it again. With dt = 900 and lateral rates 0, 2e-6, 2e-6, 0, qlat becomes
    // 0, 0.0009, 0.0027, 0.0036. The last j with a positive sum is 4, so tedur = 3600.
    for (int j = 2; j <= numberflows; ++j) {
        qlat(j) = qlat(j - 1) + (lateral(j - 1) + lateral(j)) * 0.5 * dt;
        tlat(j) = dt;
        if (qlat(j) > 0.0) tedur = j * dt;
    }
    const double sumqlat = qlat(numberflows);
    double sumq = 0.0;
    tups(1) = 0.0;
    for (int i = 2; i <= numberflows; ++i) {
        sumq = sumq + 0.5 * (upstream(i) + upstream(i - 1)) * dt;
        tups(i) = dt;
    }
    // Upstream water only; the lateral part is added just for the balance check.
    inflowvolume = sumq;

    // Has to run after the results are written, since it overwrites them. Outflow before firstbad
    // is kept, and the initial volume is lost only when the first inflow is bad, as it depends on
    // no later inflow.
    auto markundefined = [&] {
        if (firstbad > numberflows) return;
        for (int i = firstbad; i <= numberflows; ++i) outflow(i) = kUndefined;
        for (int j = 1; j <= numbernodes; ++j) finalflowatnode(j) = kUndefined;
        peakoutflow = kUndefined;
        timetopeak = kUndefined;
        maxcelerity = kUndefined;
        finalvolume = kUndefined;
        inflowvolume = kUndefined;
        outflowvolume = kUndefined;
        if (iskwavebad(inflow(1))) initialvolume = kUndefined;
    };

    // Number 1 makes this a warning: the zeros are valid results, except where markundefined then
    // replaces them.
    auto noflow = [&] {
        errornumber = 1;
        errormessage.assign("No flow to route in channel; outflow is zero.");
        for (int i = 1; i <= numberflows; ++i) outflow(i) = 0.0;
        for (int j = 1; j <= numbernodes; ++j) finalflowatnode(j) = 0.0;
        peakoutflow = 0.0;
        timetopeak = 0.0;
        outflowvolume = 0.0;
        finalvolume = 0.0;
        initialvolume = 0.0;
        markundefined();
        finish();
    };
    if (sumqlat < double(1.0e-5f) && sumq < double(1.0e-5f)) return noflow();

    double alpha = 0.0;
    double ms = 0.0;
    kwavealpham(channelslope, manningsn, channelshape, bottomwidth, sideslope, alpha, ms, errornumber, errormessage);
    // Numbers below 11 are warnings, so routing goes on and finish reports them at the end.
    if (errornumber >= 11) return finish();
    element(1, kwrow::alpha) = alpha;
    element(1, kwrow::m) = ms;

    double dtmin = 0.0;
    int numberdx = 0;
    // Supplies the step dtmin and the cell count numberdx, and is the only call given the element
    // table, from which dx is read after routing.
    kwaveflowgrid(dt, dtmin, tedur, qlat.vec(), tlat.vec(), numberflows, numberflows, upstream, tups.vec(),
                  numberflows, numberdx, 1, numbernodes, usenumbernodes, initialflowatnode, sumq, element, errornumber,
                  errormessage);
    if (errornumber >= 11) return finish();
    // An inflow too small to show how fast it travels is no flow.
    if (numberdx == 0) return noflow();

    int jdim2 = 0;
    // The router's step count is not known beforehand, so jdim2 is worked out first and sizes both
    // of its output arrays.
    if (!kwaveoutflowsize(dt, numberflows, dtmin, jdim2)) {
        errornumber = 11;
        return finish();
    }
    if (!kwavegridfits(numberdx, jdim2, errornumber, errormessage)) return finish();
    WorkArray<double> rnoff1;
    WorkArray<double> t1;
    if (!rnoff1.allocate(jdim2) || !t1.allocate(jdim2)) {
        errornumber = 11;
        return finish();
    }

    initialvolume = kwavechannelstorage(channellength, alpha, ms, upstream(1), numbernodes, initialflowatnode);

    int ndt = 0;
    double qmk = 0.0;
    double tmk = 0.0;
    double smk = 0.0;
    double suma1 = 0.0;
    double cmax = 0.0;
    kwavefinitediffrouter(dt, numberdx, rnoff1.vec(), t1.vec(), ndt, jdim2, qlat.vec(), tlat.vec(), numberflows,
                          upstream, tups.vec(), numberflows, qmk, tmk, tdur, smk, suma1, tedur, true, alpha, ms,
                          channellength, numbernodes, initialflowatnode, finalflowatnode, finaltime, dtmin, cmax,
                          errornumber, errormessage);
    if (errornumber >= 11) return finish();

    element(1, kwrow::timestep) = dtmin / 60.0;
    element(1, kwrow::maxcelerity) = cmax;
    dtn = dtmin;
    dx = element(1, kwrow::dx);
    maxcelerity = cmax;
    element(1, kwrow::peakoutflow) = qmk;
    element(1, kwrow::timetopeak) = tmk;
    peakoutflow = qmk;
    timetopeak = tmk;
    outflowvolume = smk;
    finalvolume = suma1;
    // The router leaves ndt flows in rnoff1 with their times in t1; this puts them on the caller's
    // numberflows points. markundefined follows so that it can blank the tail.
    kwavevariabletoconstantinterval(dt, numberflows, ndt, rnoff1.vec(), t1.vec(), outflow);
    markundefined();

    // The reach's own balance: upstream and lateral inflow against outflow and storage change.
    const double totalinflow = sumq + channellength * (qlat(numberflows) - qlat(1));
    // Skipped when the input was cut short, as the volumes are then undefined, and when no water
    // came in, which would divide by zero. For an inflow of 1000, outflow 900, final storage 150
    // and initial storage 60, err = 100 * (1 - 990 / 1000) = 1 percent.
    if (firstbad > numberflows && totalinflow > 0.0) {
        const double err = 100.0 * (1.0 - (outflowvolume + finalvolume - initialvolume) / totalinflow);
        kwavecontinuitywarning(err, "Kinematic-wave routing continuity error is", kKWaveWarningReachBalance,
                               errornumber, errormessage);
    }
    finish();
}

}  // namespace rivex
