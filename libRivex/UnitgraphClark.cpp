/*
 * Builds a unit graph by turning a time-area curve into inflow per interval, routing it through a
 * linear reservoir and scaling the result to 1 mm over the basin. The caller's array is the only
 * workspace: it holds cumulative inflow, then increments, then outflow, so the steps cannot be
 * reordered. An error from the synthetic curve is passed on under that routine's own number.
 * Warnings share one number, so the last one raised is the one reported.
 */
#include <cmath>

#include "ErrorCode.h"
#include "Message.h"
#include "Undefined.h"
#include "Unitgraph.h"

namespace rivex {
namespace {

constexpr int kRoutineClark = 8;
constexpr int kRoutineSynthetic = 13;

// Errors of the Clark routine beyond its own table. Numbers 14 and 20 are left free: the
// Snyder routine reports Clark's numbers under its own routine number, where they are its
// invalid Cp.
constexpr int kBadInterval = 15;
constexpr int kBadArea = 16;
constexpr int kBadStorage = 17;
constexpr int kBadConcentration = 18;
constexpr int kBadTableEnd = 19;
constexpr int kBadTableEntry = 21;

}  // namespace

void syntimeaccumbasinarea(int basinshape, double time, double& area, int& errorcode, views::Text errormessage) {
    // Two half-parabolas in time^1.5 meeting at half the basin at half the time of concentration.
    const double c1 = static_cast<double>(1.41421356f);
    int errornumber = 0;
    int severity = 0;
    if (basinshape != 1) {
        errornumber = 12;
        severity = kSeverityError;
        appendintegertostring("Invalid value for basin shape:", basinshape, " ", errormessage);
        area = kUndefined;
    } else if (time <= 0.0) {
        area = 0.0;
        if (time < 0.0) {
            errornumber = 1;
            severity = kSeverityWarning;
        }
    } else if (time < 0.5) {
        // Both branches give 0.5 at time 0.5, as 1.41421 x 0.35355 = 0.5, and they mirror each
        // other: time 0.25 gives 0.177 and 0.75 gives 0.823.
        area = c1 * std::pow(time, 1.5);
    } else if (time < 1.0) {
        area = 1.0 - c1 * std::pow(1.0 - time, 1.5);
    } else {
        area = 1.0;
        if (time > 1.0) {
            errornumber = 1;
            severity = kSeverityWarning;
        }
    }
    if (errornumber == 1) errormessage.assign("Time is less than zero, or greater than time of concentration");
    encodeerrorcode(kRoutineSynthetic, errornumber, severity, errorcode);
}

bool unitgraphbasis(int routine, int badinterval, int badarea, int timeinterval, double basinarea,
                    int& numberunitgraphord, views::Vec<double> unitgraphord, int& errorcode,
                    views::Text errormessage) {
    int errornumber = 0;
    if (timeinterval <= 0) {
        errornumber = badinterval;
        appendintegertostring("Invalid time interval:", timeinterval, " minutes", errormessage);
    } else if (!(basinarea > 0.0) || std::isinf(basinarea)) {
        // The negated test catches a NaN as well as zero and negatives; infinity passes it and
        // needs its own.
        errornumber = badarea;
        appenddoubletostring("Invalid subbasin area:", basinarea, " ", errormessage);
    }
    if (errornumber == 0) return true;
    undefinedunitgraph(numberunitgraphord, unitgraphord);
    encodeerrorcode(routine, errornumber, kSeverityError, errorcode);
    return false;
}

void unitgraphclark(int timeinterval, double timeofconcentration, double storagetime, double basinarea,
                    int basinshape, int numbertimeaccumbasinarea, views::Vec<const double> timeaccumbasinarea,
                    int maxnumberunitgraphord, int& numberunitgraphord, views::Vec<double> unitgraphord,
                    int& errorcode, views::Text errormessage) {
    const views::Vec<double> u = unitgraphord;
    const int maxord = maxnumberunitgraphord;
    int errornumber = 0;
    int severity = 0;
    // Sets the ordinate and the code but no message, so each use writes its message first.
    auto fail = [&](int number) {
        undefinedunitgraph(numberunitgraphord, u);
        encodeerrorcode(kRoutineClark, number, kSeverityError, errorcode);
    };

    // Parameters that would leave no interval to count in, or scale the graph by 0/0. The tests
    // are written so that a NaN fails them.
    if (!unitgraphbasis(kRoutineClark, kBadInterval, kBadArea, timeinterval, basinarea, numberunitgraphord, u,
                        errorcode, errormessage))
        return;
    // Zero or negative storage is let through here and raised to half an interval further down.
    if (std::isnan(storagetime) || std::isinf(storagetime)) {
        appenddoubletostring("Invalid Clark storage parameter:", storagetime, " ", errormessage);
        return fail(kBadStorage);
    }
    const double dt = unitgraphhours(timeinterval);
    double tcdt = timeofconcentration / dt;
    double rdt = storagetime / dt;
    const double points = tcdt + 1.0;
    // The bound leaves room for the int conversion of points and for the extra point added to itb
    // later.
    if (!(points < 2147483647.0)) {
        appenddoubletostring("Invalid time of concentration:", timeofconcentration, " ", errormessage);
        return fail(kBadConcentration);
    }

    // Number of time-area points, time 0 to tc.
    int itb;
    // A time of concentration of 3.5 intervals gives points 4.5 and itb 4, at times 0 to 3; the
    // remaining area arrives at the fifth point. Half an interval gives 1.5 and is widened to two
    // points.
    if (points < 2.0) {
        tcdt = 1.0;
        itb = 2;
        errornumber = 1;
        severity = kSeverityWarning;
        appenddoubletostring("Time of Concentration increased to one time interval: ", dt, " hr", errormessage);
    } else {
        itb = static_cast<int>(points);
    }
    // Below 0.5, ca would exceed 1 and cb turn negative, making the recession swing in sign. At
    // 0.5 they are 1 and 0, so outflow equals inflow before the averaging.
    if (rdt < 0.5) {
        rdt = 0.5;
        errornumber = 2;
        severity = kSeverityWarning;
        appenddoubletostring("Clark storage parameter increased to 0.5 time interval: ", 0.5 * dt, " hr",
                             errormessage);
    }
    // One slot past itb is needed for the closing point, so equality is refused: 10 points do not
    // fit an array of 10.
    if (itb >= maxord) {
        appendintegertostring("Unit hydrograph is longer than available array size:", itb, " ", errormessage);
        appendintegertostring(sv(errormessage), maxord, " ", errormessage);
        return fail(12);
    }

    // Cumulative inflow at the time-area points.
    const double vol = unitgraphvolume(basinarea, dt);
    if (basinshape > 0) {
        for (int i = 1; i <= itb; ++i) {
            const double t = (i - 1) / tcdt;
            double area = 0.0;
            int code = 0;
            syntimeaccumbasinarea(basinshape, t, area, code, errormessage);
            if ((code & 7) >= kSeverityError) {
                undefinedunitgraph(numberunitgraphord, u);
                errorcode = code;
                return;
            }
            u(i) = vol * area;
        }
    } else if (numbertimeaccumbasinarea > 0) {
        const views::Vec<const double> table = timeaccumbasinarea;
        const int n = numbertimeaccumbasinarea;
        if (!(table(n) > 0.0)) {
            appenddoubletostring("Accumulated basin area at time of concentration is zero or negative:", table(n),
                                 " ", errormessage);
            return fail(kBadTableEnd);
        }
        for (int k = 1; k <= n; ++k) {
            if (!std::isfinite(table(k))) {
                appendintegertostring("Accumulated basin area of table entry", k, " is not finite:", errormessage);
                appenddoubletostring(sv(errormessage), table(k), " ", errormessage);
                return fail(kBadTableEntry);
            }
        }
        // The table is read as fractions of its last value.
        const double vol1 = vol / table(n);
        // Table steps per interval. With n = 5 and tcdt = 3 it is 1.333, so point 2 reads a third
        // of the way from entry 2 to entry 3.
        const double cl = (n - 1) / tcdt;
        for (int i = 1; i <= itb; ++i) {
            const double t = (i - 1) * cl;
            const int it = static_cast<int>(t + 1.0);
            double value;
            // Entry it + 1 must exist; at or past the last entry, and for a one-entry table, the
            // last value is used.
            if (it < n) {
                const double a = t - (it - 1);
                value = table(it) * (1.0 - a) + table(it + 1) * a;
            } else {
                value = table(n);
            }
            u(i) = value * vol1;
        }
    } else {
        errormessage.assign("Accumulated time vs. basin area was not specified");
        return fail(13);
    }
    // After the time of concentration the whole basin contributes, whatever the table's last
    // value was.
    itb = itb + 1;
    u(itb) = vol;

    // Inflow of the interval ending at each point; u(1) keeps the value at time 0.
    for (int i = itb; i >= 2; --i) u(i) = u(i) - u(i - 1);

    // Linear reservoir, outflow averaged over each interval.
    const double ca = 1.0 / (rdt + 0.5);
    const double cb = 1.0 - ca;
    double q1 = u(1) / rdt;
    u(1) = q1;
    double sum = u(1);
    const double enough = static_cast<double>(0.995f) * vol;
    bool complete = false;
    for (int i = 2; i <= maxord; ++i) {
        // Past itb the array holds no inflow, so only the recession term is used. With rdt = 1.5,
        // ca and cb are 0.5: inflow 100 after q1 = 0 gives q2 = 50 and ordinate 25, and a next
        // interval without inflow gives 25 and 37.5.
        const double q2 = i <= itb ? u(i) * ca + q1 * cb : q1 * cb;
        u(i) = (q1 + q2) * 0.5;
        sum += u(i);
        if (sum > enough) {
            numberunitgraphord = i;
            // This closing zero is not counted in numberunitgraphord.
            if (i < maxord) u(i + 1) = 0.0;
            complete = true;
            break;
        }
        q1 = q2;
    }
    if (!complete) {
        numberunitgraphord = maxord;
        if (sum / vol < static_cast<double>(0.97f)) {
            errornumber = 9;
            severity = kSeverityWarning;
            appenddoubletostring("Unit hydrograph volume is less than 0.97 basin-mm:", sum / vol, " ", errormessage);
        }
    }

    // The graph holds exactly one basin-mm.
    const double scale = vol / sum;
    for (int i = 1; i <= numberunitgraphord; ++i) u(i) = u(i) * scale;
    encodeerrorcode(kRoutineClark, errornumber, severity, errorcode);
}

}  // namespace rivex
