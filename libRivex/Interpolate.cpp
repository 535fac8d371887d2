#include "Interpolate.h"

#include <cmath>

#include "ErrorCode.h"
#include "Message.h"
#include "Undefined.h"

namespace rivex {
namespace {

constexpr int kRoutineLinear = 25;
constexpr int kRoutineExtrap = 26;
constexpr int kRoutineLogLog = 27;

// Unordered: the search cannot settle, which only a table out of order (a NaN among its x
// values, say) brings about.
enum class Found { Bracket, Hit, Below, Above, Unordered };

// Search state of one call: the first defined x starts a bisection from the middle of the
// table, later x values (usually close to the previous one) move by single steps.
struct Bracket {
    int lm1 = 0;
    int nb = 0;
    bool started = false;

    Found search(views::Vec<const double> xt, int n, double x) {
        const bool bisect = !started;
        if (!started) {
            nb = n;
            lm1 = n / 2;
            started = true;
        }
        // A sorted table settles within a bisection and at most n single steps.
        for (long long steps = 2LL * n + 64; steps > 0; --steps) {
            const int l = lm1 + 1;
            if (x < xt(l)) {
                if (x >= xt(lm1)) return Found::Bracket;
                if (lm1 < 2) return Found::Below;
                if (bisect) {
                    nb = lm1;
                    lm1 = lm1 / 2;
                } else {
                    lm1 = lm1 - 1;
                }
            } else {
                if (x == xt(l)) return Found::Hit;
                if (l >= n) return Found::Above;
                // A table out of order could leave the bisection window without room; a
                // single step then keeps the search moving towards the table's end.
                const int step = bisect ? (nb - lm1) / 2 : 1;
                lm1 += step > 0 ? step : 1;
            }
        }
        return Found::Unordered;
    }
};

void unorderedmessage(double x, views::Text msg) {
    appenddoubletostring("Independent variable,", x,
                         ", cannot be bracketed: table x values are not in increasing order", msg);
}

// Error of a search that could not settle: the number after each routine's own errors.
constexpr int kErrorUnordered = 16;
// Error of a log-log segment with a NaN or infinite end: the next number of that routine.
constexpr int kErrorNonFinite = 17;

void belowmessage(double x, double first, views::Text msg) {
    appenddoubletostring("Independent variable,", x, ", is below minimum table value,", msg);
    appenddoubletostring(sv(msg), first, "", msg);
}

void abovemessage(double x, double last, views::Text msg) {
    appenddoubletostring("Independent variable,", x, ", is above maximum table value,", msg);
    appenddoubletostring(sv(msg), last, "", msg);
}

void twovaluesmessage(double x, double y1, double y2, views::Text msg) {
    appenddoubletostring("Independent variable,", x, ", has two dependent values:", msg);
    appenddoubletostring(sv(msg), y1, " and", msg);
    appenddoubletostring(sv(msg), y2, "", msg);
}

// Shared driver of the two list interpolations; `extrap` selects the straight-line extension
// of the end segments and the stricter rule for vertical steps.
void interpolatelist(bool extrap, int n, views::Vec<const double> xt, views::Vec<const double> yt, int numberxin,
                     views::Vec<const double> xin, views::Vec<double> yout, int& errorcode, views::Text msg) {
    const int routine = extrap ? kRoutineExtrap : kRoutineLinear;
    int errornumber = 0;
    if (numberxin < 1) {
        // Nothing to interpolate: the single output slot is marked only where the caller has one.
        if (yout.size() >= 1) yout(1) = kUndefined;
        errornumber = 14;
        msg.assign("No independent variable for interpolation");
        encodeerrorcode(routine, errornumber, kSeverityError, errorcode);
        return;
    }
    Bracket br;
    for (int j = 1; j <= numberxin; ++j) {
        const double x = xin(j);
        double y = kUndefined;
        if (isundefineddbl(x)) {
            yout(j) = kUndefined;
            continue;
        }
        if (n < 1) {
            errornumber = 15;
            msg.assign("Not enough x-y pairs for interpolation");
        } else if (n == 1) {
            if (x == xt(1)) {
                y = yt(1);
            } else {
                errornumber = 15;
                msg.assign("Not enough x-y pairs for interpolation");
            }
        } else {
            switch (br.search(xt, n, x)) {
                case Found::Bracket: {
                    const int lm1 = br.lm1, l = br.lm1 + 1;
                    if (x == xt(lm1)) {
                        y = yt(lm1);
                    } else if (!extrap) {
                        const double a = (x - xt(lm1)) / (xt(l) - xt(lm1));
                        y = (yt(l) - yt(lm1)) * a + yt(lm1);
                    } else {
                        pointonline(xt(lm1), yt(lm1), xt(l), yt(l), x, y);
                        if (isundefineddbl(y)) {
                            errornumber = 13;
                            twovaluesmessage(x, yt(lm1), yt(l), msg);
                        }
                    }
                    break;
                }
                case Found::Hit: {
                    const int lm1 = br.lm1, l = br.lm1 + 1;
                    if (xt(lm1) != xt(l) || (!extrap && yt(lm1) == yt(l))) {
                        y = yt(l);
                    } else {
                        errornumber = 13;
                        twovaluesmessage(x, yt(lm1), yt(l), msg);
                    }
                    break;
                }
                case Found::Below:
                    if (extrap) {
                        pointonline(xt(1), yt(1), xt(2), yt(2), x, y);
                        if (isundefineddbl(y)) {
                            errornumber = 13;
                            twovaluesmessage(x, yt(1), yt(2), msg);
                        }
                    } else {
                        errornumber = 11;
                        belowmessage(x, xt(1), msg);
                    }
                    break;
                case Found::Unordered:
                    errornumber = kErrorUnordered;
                    unorderedmessage(x, msg);
                    break;
                case Found::Above:
                    if (extrap) {
                        pointonline(xt(n - 1), yt(n - 1), xt(n), yt(n), x, y);
                        if (isundefineddbl(y)) {
                            errornumber = 13;
                            twovaluesmessage(x, yt(n - 1), yt(n), msg);
                        }
                    } else {
                        errornumber = 12;
                        abovemessage(x, xt(n), msg);
                    }
                    break;
            }
        }
        yout(j) = y;
    }
    encodeerrorcode(routine, errornumber, kSeverityError, errorcode);
}

}  // namespace

void pointonline(double x1, double y1, double x2, double y2, double x3, double& y3) {
    if (x1 == x2) {
        y3 = y1 == y2 ? y1 : kUndefined;
    } else {
        y3 = (y2 - y1) * (x3 - x2) / (x2 - x1) + y2;
    }
}

void interpolatelinear(int numbertablepairs, views::Vec<const double> xtable, views::Vec<const double> ytable,
                       int numberxin, views::Vec<const double> xin, views::Vec<double> yout, int& errorcode,
                       views::Text errormessage) {
    interpolatelist(false, numbertablepairs, xtable, ytable, numberxin, xin, yout, errorcode, errormessage);
}

void interpolatelinearextrap(int numbertablepairs, views::Vec<const double> xtable,
                             views::Vec<const double> ytable, int numberxin, views::Vec<const double> xin,
                             views::Vec<double> yout, int& errorcode, views::Text errormessage) {
    interpolatelist(true, numbertablepairs, xtable, ytable, numberxin, xin, yout, errorcode, errormessage);
}

void interpolateloglog(int numberpoints, views::Vec<const double> x, views::Vec<const double> y, double xin,
                       double& yout, int& errorcode, views::Text errormessage) {
    int errornumber = 0;
    yout = kUndefined;
    const int n = numberpoints;
    if (n < 2) {
        // A table needs two points to give a line; the bisection would start outside it.
        errornumber = 15;
        errormessage.assign("Not enough x-y pairs for interpolation");
        encodeerrorcode(kRoutineLogLog, errornumber, kSeverityError, errorcode);
        return;
    }
    Bracket br;
    switch (br.search(x, n, xin)) {
        case Found::Bracket: {
            const int lm1 = br.lm1, l = br.lm1 + 1;
            if (xin == x(lm1)) {
                yout = y(lm1);
            } else if (x(l) <= 0.0 || x(lm1) <= 0.0 || xin <= 0.0 || y(l) <= 0.0 || y(lm1) <= 0.0) {
                errornumber = 14;
                errormessage.assign("Zero or negative value in log-log interpolation");
            } else if (!std::isfinite(x(l)) || !std::isfinite(y(l)) || !std::isfinite(y(lm1))) {
                // A NaN passes the sign test above and an infinity has no usable logarithm:
                // either would come back as a result with code 0.
                errornumber = kErrorNonFinite;
                errormessage.assign("Non-finite value in log-log interpolation");
            } else {
                const double dx = std::log(x(l)) - std::log(x(lm1));
                const double dy = std::log(y(l)) - std::log(y(lm1));
                const double dxin = std::log(xin) - std::log(x(lm1));
                yout = std::exp(std::log(y(lm1)) + dxin * dy / dx);
            }
            break;
        }
        case Found::Hit: {
            const int lm1 = br.lm1, l = br.lm1 + 1;
            if (x(lm1) != x(l) || y(lm1) == y(l)) {
                yout = y(l);
            } else {
                errornumber = 13;
                twovaluesmessage(xin, y(lm1), y(l), errormessage);
            }
            break;
        }
        case Found::Below:
            errornumber = 11;
            belowmessage(xin, x(1), errormessage);
            break;
        case Found::Above:
            errornumber = 12;
            abovemessage(xin, x(n), errormessage);
            break;
        case Found::Unordered:
            errornumber = kErrorUnordered;
            unorderedmessage(xin, errormessage);
            break;
    }
    encodeerrorcode(kRoutineLogLog, errornumber, kSeverityError, errorcode);
}

}  // namespace rivex
