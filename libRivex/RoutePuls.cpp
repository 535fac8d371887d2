/*
 * Routes an inflow series through a storage-outflow table by the storage-indication balance, for a
 * chain of equal subreaches, the same chain with a loss, or a reservoir. Each routine refuses a
 * bad interval, builds a table of storage indication against outflow, finds the starting state
 * from the caller's tables and then advances one interval at a time. The channel routines route in
 * place: the outflow array first holds the inflow, and each subreach overwrites it with its own
 * result, which the next one reads as inflow. A failed lookup does not stop the routing; it is
 * noted in a Report, whose numbers are encoded into the caller's error code at the end.
 */
#include "RoutePuls.h"

#include <cmath>
#include <memory>
#include <new>

#include "ErrorCode.h"
#include "Interpolate.h"
#include "Message.h"
#include "Undefined.h"

namespace rivex {
namespace {

// These numbers go to encodeerrorcode with the error number, so the same error number can carry a
// different meaning in each routine.
constexpr int kRoutineChannel = 17;
constexpr int kRoutineChannelWithLoss = 18;
constexpr int kRoutineReservoir = 19;

constexpr int kErrorAllocation = 11;
constexpr int kErrorStorageOutflow = 12;
// Used by the routine with loss alone; in the other two, 13 reports a bad interval.
constexpr int kErrorElevation = 13;

constexpr const char* kStorageOutflowLine = "Error in Storage-Outflow interpolation.";

// Outcome of one routing call: the last error set wins, and its message stays in the buffer.
struct Report {
    int errornumber = 0;
    int severity = 0;
    views::Text msg;

    // One table lookup; a failed one records `number` and puts `line` above the lookup's message.
    double lookup(int n, views::Vec<const double> xtable, views::Vec<const double> ytable, double x, int number,
                  const char* line) {
        // Starts undefined, so a value the interpolation leaves unwritten reads as undefined and
        // not as garbage.
        double y = kUndefined;
        int code = 0;
        interpolatelinear(n, xtable, ytable, 1, views::Vec<const double>(&x, 1), views::Vec<double>(&y, 1), code,
                          msg);
        // A later lookup that succeeds does not clear an earlier failure, so one bad step is still
        // reported after the whole series has been routed.
        if (code > 0) {
            errornumber = number;
            severity = kSeverityError;
            prependlinetomessage(line, sv(msg), msg);
        }
        return y;
    }
    // One routing step: the storage indication moves on by the mean inflow less the last
    // outflow (held at zero from below), and the new outflow comes from the table (a negative
    // one held at zero). Undefined flows leave both undefined.
    void step(int n, views::Vec<const double> sitable, views::Vec<const double> outflowtable, double i1, double i2,
              double& si, double& o) {
        // The callers hand the same si and o back at each step, so once the outflow is undefined
        // it stays so to the end of the subreach or series.
        if (isundefineddbl(o) || isundefineddbl(i1) || isundefineddbl(i2)) {
            si = kUndefined;
            o = kUndefined;
            return;
        }
        // As si is S / dt + O / 2, taking off the whole of o leaves S / dt - O / 2, the storage
        // side of the balance at the start of the step. With si = 60, o = 20 and inflows of 30 and
        // 50, the new si is 60 - 20 + 40 = 80.
        si = si - o + 0.5 * (i1 + i2);
        if (si < 0.0) si = 0.0;
        o = lookup(n, sitable, outflowtable, si, kErrorStorageOutflow, kStorageOutflowLine);
        if (!isundefineddbl(o) && o < 0.0) o = 0.0;
    }
    // For exits before any routing: the code is encoded at once, because the encoding at the end
    // of the routine is not reached.
    void fail(int number, int routine, int& errorcode) {
        errornumber = number;
        severity = kSeverityError;
        encodeerrorcode(routine, errornumber, severity, errorcode);
    }
};

// An interval that is not positive gives no time step to route with.
void badinterval(int timeinterval, views::Text msg) {
    appendintegertostring("Invalid time interval for modified Puls routing:", timeinterval, " ", msg);
}

// Storage in flow units x seconds per flow unit: one over the time step in seconds, the step in
// hours being formed in single precision.
double storagetoflow(int timeinterval) {
    // Needs a positive interval, which callers check first, since zero would end in a division by
    // zero. 15 minutes gives exactly 0.25 h and a factor of 1/900; 10 minutes is not exact in
    // single precision, so its factor differs slightly from 1/600.
    const double dth = static_cast<double>(static_cast<float>(timeinterval) / 60.0f);
    return 1.0 / (3600.0 * dth);
}

// Storage-indication table S / dt + O / 2 of the whole reach, or of one of `parts` subreaches.
std::unique_ptr<double[]> storageindication(int n, views::Vec<const double> storagetable,
                                            views::Vec<const double> outflowtable, double parts, double cstoq) {
    // The non-throwing form returns null when memory runs out, which callers turn into an error
    // code. At least one element is requested, so an empty table still gives a non-null pointer
    // and is not taken for a failure.
    std::unique_ptr<double[]> si(new (std::nothrow) double[n > 0 ? n : 1]);
    // At 15 minutes, a row with storage 90000 and outflow 20 split over two subreaches gives 45000
    // / 900 + 10 = 60. Only the storage is divided, as each subreach passes the full flow.
    if (si)
        for (int k = 1; k <= n; ++k) si[k - 1] = (storagetable(k) / parts) * cstoq + 0.5 * outflowtable(k);
    return si;
}

// Shared by the two channel routines: checks, the series copy and the storage-indication table.
// Returns null when the routine is done (an error, or nothing to route).
std::unique_ptr<double[]> startchannel(int routine, int intervalerror, int timeinterval, int n,
                                       views::Vec<const double> storagetable, views::Vec<const double> outflowtable,
                                       int numberreaches, views::Vec<const double> initialsubreachoutflow,
                                       views::Vec<double> finalsubreachoutflow, int numberflows,
                                       views::Vec<const double> inflow, views::Vec<double> outflow, Report& r,
                                       int& errorcode) {
    auto undefine = [&] {
        for (int i = 1; i <= numberflows; ++i) outflow(i) = kUndefined;
        for (int j = 1; j <= numberreaches; ++j) finalsubreachoutflow(j) = kUndefined;
    };
    // Tested before the empty series, so a bad interval is an error even when there are no flows,
    // and the final subreach outflows then become undefined.
    if (timeinterval <= 0) {
        badinterval(timeinterval, r.msg);
        undefine();
        r.fail(intervalerror, routine, errorcode);
        return nullptr;
    }
    if (numberflows < 1) {
        // An empty series: nothing to route, each subreach keeps its outflow.
        for (int j = 1; j <= numberreaches; ++j) finalsubreachoutflow(j) = initialsubreachoutflow(j);
        encodeerrorcode(routine, 0, 0, errorcode);
        return nullptr;
    }
    // With no subreaches the divisor is held at one to avoid dividing by zero; the routing loops
    // then do not run and the outflow is the plain copy of the inflow.
    auto si = storageindication(n, storagetable, outflowtable, numberreaches > 0 ? numberreaches : 1,
                                storagetoflow(timeinterval));
    if (!si) {
        r.msg.assign("Cannot allocate memory for dynamic arrays.");
        undefine();
        r.fail(kErrorAllocation, routine, errorcode);
        return nullptr;
    }
    // Seeds the in-place routing: the first subreach finds its inflow here.
    for (int i = 1; i <= numberflows; ++i) outflow(i) = inflow(i);
    return si;
}

}  // namespace

void routepulschannel(int timeinterval, int numberstorageoutflow, views::Vec<const double> storagetable,
                      views::Vec<const double> outflowtable, int numberreaches,
                      views::Vec<const double> initialsubreachoutflow, views::Vec<double> finalsubreachoutflow,
                      int numberflows, views::Vec<const double> inflow, views::Vec<double> outflow, int& errorcode,
                      views::Text errormessage) {
    Report r{0, 0, errormessage};
    const int n = numberstorageoutflow;
    const auto table = startchannel(kRoutineChannel, 13, timeinterval, n, storagetable, outflowtable, numberreaches,
                                    initialsubreachoutflow, finalsubreachoutflow, numberflows, inflow, outflow, r,
                                    errorcode);
    if (!table) return;
    // The view points into the memory owned by `table`, which must live as long as the view is
    // used.
    const views::Vec<const double> sitable(table.get(), n > 0 ? n : 0);

    for (int j = 1; j <= numberreaches; ++j) {
        // The first inflow must be saved before the initial outflow replaces it two lines down, or
        // the first step would average the wrong value.
        double i1 = outflow(1);
        double o = initialsubreachoutflow(j);
        outflow(1) = o;
        // The table is read backwards here, from outflow to storage indication, to get the state
        // that matches the initial outflow.
        double si = r.lookup(n, outflowtable, sitable, o, kErrorStorageOutflow, kStorageOutflowLine);
        for (int i = 2; i <= numberflows; ++i) {
            // The inflow is read before this slot is overwritten and then carried on in i1,
            // because the previous slot already holds this subreach's outflow.
            const double i2 = outflow(i);
            r.step(n, sitable, outflowtable, i1, i2, si, o);
            outflow(i) = o;
            i1 = i2;
        }
        finalsubreachoutflow(j) = o;
    }
    encodeerrorcode(kRoutineChannel, r.errornumber, r.severity, errorcode);
}

void routepulschannelwithloss(int timeinterval, int numberstorageoutflow, views::Vec<const double> storagetable,
                              views::Vec<const double> outflowtable, views::Vec<const double> elevationtable,
                              double invertelevation, double percolationrate, int numberreaches,
                              views::Vec<const double> initialsubreachoutflow,
                              views::Vec<double> finalsubreachoutflow, int numberflows,
                              views::Vec<const double> inflow, views::Vec<double> outflow, int& errorcode,
                              views::Text errormessage) {
    Report r{0, 0, errormessage};
    const int n = numberstorageoutflow;
    // The bad interval is number 14 here, since 13 already stands for a failed elevation lookup in
    // this routine.
    const auto table = startchannel(kRoutineChannelWithLoss, 14, timeinterval, n, storagetable, outflowtable,
                                    numberreaches, initialsubreachoutflow, finalsubreachoutflow, numberflows, inflow,
                                    outflow, r, errorcode);
    if (!table) return;
    const views::Vec<const double> sitable(table.get(), n > 0 ? n : 0);
    const double cstoq = storagetoflow(timeinterval);
    const double tolerance = double(0.0001f);

    for (int j = 1; j <= numberreaches; ++j) {
        double i1 = outflow(1);
        outflow(1) = initialsubreachoutflow(j);
        // First balance: the gross outflow is the net outflow plus the loss at the storage that
        // gross outflow stands for.
        double o = kUndefined;
        double e = outflow(1);
        // Fixed-point iteration: e is the trial gross outflow, starting from the net one, and each
        // pass adds the loss found at e to the net outflow. It stops when the change is within
        // about 0.0001 of the new value, such as 0.01 for a flow of 100. After ten passes the last
        // value stands without a message.
        for (int pass = 1; pass <= 10; ++pass) {
            double loss = 0.0;
            if (isundefineddbl(e)) {
                o = kUndefined;
                break;
            }
            const double elevation = r.lookup(n, outflowtable, elevationtable, e, kErrorElevation,
                                              "Error in Outflow-Elevation interpolation.");
            const double depth = elevation - invertelevation;
            // Water at or below the invert loses nothing, which also keeps the division away from
            // a zero depth.
            if (depth > 0.0) {
                const double s = r.lookup(n, outflowtable, storagetable, e, kErrorStorageOutflow, kStorageOutflowLine);
                loss = percolationrate * s / depth;
            }
            o = outflow(1) + loss;
            if (std::fabs(o - e) <= tolerance * o) break;
            e = o;
        }
        // The state is looked up with the gross outflow, as that is the flow the table relates to
        // storage.
        double si = r.lookup(n, outflowtable, sitable, o, kErrorStorageOutflow, kStorageOutflowLine);
        for (int i = 2; i <= numberflows; ++i) {
            const double i2 = outflow(i);
            r.step(n, sitable, outflowtable, i1, i2, si, o);
            if (isundefineddbl(o)) {
                outflow(i) = kUndefined;
            } else {
                // The loss through the wetted surface of the subreach's storage at this step.
                double loss = 0.0;
                const double elevation = r.lookup(n, sitable, elevationtable, si, kErrorElevation,
                                                  "Error in Storage-Elevation interpolation.");
                const double depth = elevation - invertelevation;
                if (depth > 0.0) {
                    // Undoes the storage indication to get the storage of one subreach: at 15
                    // minutes, si = 60 and o = 20 give (60 - 10) x 900 = 45000.
                    const double s = (si - 0.5 * o) / cstoq;
                    loss = percolationrate * s / depth;
                }
                const double net = o - loss;
                // Only the net flow goes on to the next subreach, and a loss above the outflow
                // leaves zero, not a negative flow. The gross o is kept for the next step, so the
                // balance there takes the loss out of storage together with the outflow.
                outflow(i) = net > 0.0 ? net : 0.0;
            }
            i1 = i2;
        }
        finalsubreachoutflow(j) = o;
    }
    encodeerrorcode(kRoutineChannelWithLoss, r.errornumber, r.severity, errorcode);
}

void routepulsreservoir(int timeinterval, int numberstorageoutflow, views::Vec<const double> storagetable,
                        views::Vec<const double> outflowtable, double initialstorage, int numberflows,
                        views::Vec<const double> inflow, views::Vec<double> outflow, views::Vec<double> storage,
                        int& errorcode, views::Text errormessage) {
    Report r{0, 0, errormessage};
    const int n = numberstorageoutflow;
    // Both output series are marked on failure, so no stale values are left in either.
    auto undefine = [&] {
        for (int i = 1; i <= numberflows; ++i) {
            outflow(i) = kUndefined;
            storage(i) = kUndefined;
        }
    };
    if (timeinterval <= 0) {
        badinterval(timeinterval, errormessage);
        undefine();
        r.fail(13, kRoutineReservoir, errorcode);
        return;
    }
    // An empty series counts as success, and neither output series is written.
    if (numberflows < 1) {
        encodeerrorcode(kRoutineReservoir, 0, 0, errorcode);
        return;
    }
    const double cstoq = storagetoflow(timeinterval);
    const auto table = storageindication(n, storagetable, outflowtable, 1.0, cstoq);
    if (!table) {
        errormessage.assign("Cannot allocate memory for dynamic arrays.");
        undefine();
        r.fail(kErrorAllocation, kRoutineReservoir, errorcode);
        return;
    }
    const views::Vec<const double> sitable(table.get(), n > 0 ? n : 0);

    // The reservoir starts from a known storage, so outflow and storage indication are both looked
    // up by storage; the channel routines start from an outflow.
    double o = r.lookup(n, storagetable, outflowtable, initialstorage, kErrorStorageOutflow, kStorageOutflowLine);
    outflow(1) = o;
    storage(1) = initialstorage;
    double si = r.lookup(n, storagetable, sitable, initialstorage, kErrorStorageOutflow, kStorageOutflowLine);
    double i1 = inflow(1);
    for (int i = 2; i <= numberflows; ++i) {
        const double i2 = inflow(i);
        r.step(n, sitable, outflowtable, i1, i2, si, o);
        // Solves si = S / dt + O / 2 for the storage at the end of the step. The undefined case is
        // kept apart because arithmetic on the marker value would give an ordinary-looking number.
        storage(i) = isundefineddbl(o) ? kUndefined : (si - 0.5 * o) / cstoq;
        outflow(i) = o;
        i1 = i2;
    }
    encodeerrorcode(kRoutineReservoir, r.errornumber, r.severity, errorcode);
}

}  // namespace rivex
