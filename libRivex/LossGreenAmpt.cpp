#include <cmath>
#include <limits>

#include "ErrorCode.h"
#include "Loss.h"
#include "Message.h"
#include "Undefined.h"

namespace rivex {
namespace {

constexpr int kRoutine = 5;
constexpr int kNotFinite = 13;
constexpr int kBadStartState = 14;

// Ponding state within a block.
constexpr int kInitialLoss = -1;  // initial loss not yet met
constexpr int kUnponded = 0;
constexpr int kPondingBegins = 1;  // ponding begins within the current interval

// Rain the method can take: a depth of zero or more. NaN, an infinite depth and a negative one
// (other than the undefined value, which is tested first) are not.
bool validrain(double p) { return p >= 0.0 && p < std::numeric_limits<double>::infinity(); }

}  // namespace

void greenamptinfiltration(double t, double& f) {
    // Explicit solution of t = F - ln(1 + F).
    const double f0 = 0.5 * (t + std::sqrt(t * (t + 8.0)));
    const double x = 1.0 + f0;
    const double y = std::log(x);
    const double f1 = std::sqrt(f0 * f0 + 2.0 * (t + y - f0));
    f = x * f1 - f0 * f0;
}

void greenamptpondtime(double r, double s, double dt, double& tbegin, int& ipond, double& dfi, double& tpond) {
    if (r <= 1.0) {
        // Rain no faster than the conductivity never ponds.
        tbegin = tbegin + dt;
        return;
    }
    // Infiltration the soil still takes before its capacity falls to the rain rate.
    dfi = 1.0 / (r - 1.0) - s;
    double dtstar;
    if (dfi < 0.0) {
        dfi = 0.0;
        dtstar = 0.0;
    } else {
        dtstar = dfi / r;
    }
    if (dt > dtstar) {
        ipond = kPondingBegins;
        tpond = tbegin + dtstar;
    } else {
        tbegin = tbegin + dt;
    }
}

void greenampttimecorrection(double& tcor, double sumi, double tpond) {
    tcor = (sumi - std::log(1.0 + sumi)) - tpond;
}

void lossgreenampt(int timeinterval, double startinitialloss, double& finalinitialloss, double moisturedeficit,
                   double suction, double conductivity, double startinfiltration, double& finalinfiltration,
                   double imperviousarearatio, int numberprecip, views::Vec<const double> precip,
                   views::Vec<double> excess, int& errorcode, views::Text errormessage) {
    if (moisturedeficit <= 0.0) {
        lossinitialconstant(timeinterval, startinitialloss, finalinitialloss, conductivity, imperviousarearatio,
                            numberprecip, precip, excess, errorcode, errormessage);
        return;
    }
    for (int i = 1; i <= numberprecip; ++i) excess(i) = precip(i);
    const double omega = suction * moisturedeficit;

    // Written so that a NaN suction, deficit or conductivity is refused too.
    int errornumber = 0;
    if (!(omega > 0.0) || !(conductivity > 0.0)) {
        errornumber = 11;
        appendlinetostring("Suction or conductivity is zero", " or negative:", errormessage);
        appenddoubletostring(sv(errormessage), suction, ",", errormessage);
        appenddoubletostring(sv(errormessage), conductivity, " ", errormessage);
    } else if (!std::isfinite(omega) || !std::isfinite(conductivity)) {
        errornumber = kNotFinite;
        appenddoubletostring("Moisture deficit, suction or conductivity is not finite:", moisturedeficit, ",",
                             errormessage);
        appenddoubletostring(sv(errormessage), suction, ",", errormessage);
        appenddoubletostring(sv(errormessage), conductivity, " ", errormessage);
    } else if (!std::isfinite(startinitialloss) || !(startinfiltration >= 0.0) || std::isinf(startinfiltration)) {
        // What the last block handed on: no cumulative infiltration below zero, nothing unknown.
        errornumber = kBadStartState;
        appenddoubletostring("Initial loss or infiltration at the start of the block is invalid:", startinitialloss,
                             ",", errormessage);
        appenddoubletostring(sv(errormessage), startinfiltration, " ", errormessage);
    } else if (timeinterval <= 0) {
        // The rain rate is the depth over the step: no step, no rate.
        errornumber = 12;
        appendintegertostring("Invalid time interval:", timeinterval, " minutes", errormessage);
    }
    if (errornumber != 0) {
        for (int i = 1; i <= numberprecip; ++i) excess(i) = kUndefined;
        finalinitialloss = startinitialloss;
        finalinfiltration = startinfiltration;
        encodeerrorcode(kRoutine, errornumber, kSeverityError, errorcode);
        return;
    }

    const double tnd = conductivity / omega;
    const double dt = tnd * static_cast<double>(static_cast<float>(timeinterval)) / static_cast<double>(60.0f);
    double s = startinfiltration / omega;
    double loss = startinitialloss;
    int state = loss > 0.0 ? kInitialLoss : kUnponded;
    double tbegin = 0.0, tend = 0.0, tcor = 0.0, fb = 0.0, fe = 0.0, dfi = 0.0, tpond = 0.0;

    int j = 1;
    while (j <= numberprecip) {
        if (isundefineddbl(precip(j))) {
            ++j;
            continue;
        }
        if (!validrain(precip(j))) {
            // Its excess is not known, and it changes nothing carried on: as if it were not there.
            excess(j) = std::numeric_limits<double>::quiet_NaN();
            ++j;
            continue;
        }
        if (state == kInitialLoss) {
            if (precip(j) <= loss) {
                excess(j) = 0.0;
                loss -= precip(j);
                ++j;
                continue;
            }
            // The rest of this interval's rain goes on to infiltration.
            excess(j) = precip(j) - loss;
            loss = 0.0;
            state = kUnponded;
        }
        if (state == kUnponded) {
            const double p = excess(j) / omega;
            const double r = p / dt;
            greenamptpondtime(r, s, dt, tbegin, state, dfi, tpond);
            if (state == kUnponded) {
                excess(j) = 0.0;
                s += p;
                ++j;
                continue;
            }
        }

        // Ponding begins within interval j: the soil takes dfi before the surface ponds, then
        // follows the ponded curve shifted so that it holds the infiltration reached.
        excess(j) -= dfi * omega;
        s += dfi;
        tend = tbegin + dt;
        tbegin = tpond;
        greenampttimecorrection(tcor, s, tpond);
        tbegin += tcor;
        tend += tcor;
        greenamptinfiltration(tbegin, fb);
        greenamptinfiltration(tend, fe);
        double df = fe - fb;
        s += df;
        excess(j) -= df * omega;
        if (excess(j) < static_cast<double>(1.0e-5f)) excess(j) = 0.0;

        // Ponded: each interval infiltrates what the curve allows, until the rain falls short.
        for (;;) {
            ++j;
            if (j > numberprecip) break;
            if (!isundefineddbl(precip(j)) && !validrain(precip(j))) {
                // Passed over without moving the ponded curve on.
                excess(j) = std::numeric_limits<double>::quiet_NaN();
                continue;
            }
            fb = fe;
            const double p = excess(j) / omega;
            tbegin = tend;
            tend += dt;
            greenamptinfiltration(tend, fe);
            df = fe - fb;
            if (df > p) {
                // The soil could take all of it: the interval is taken again unponded. An
                // undefined rain ends ponding here too, and is then passed over above.
                state = kUnponded;
                tbegin -= tcor;
                break;
            }
            excess(j) -= df * omega;
            s += df;
        }
    }
    finalinfiltration = s * omega;
    finalinitialloss = loss;
    imperviousareaexcess(imperviousarearatio, numberprecip, precip, excess, errorcode, errormessage);
}

}  // namespace rivex
