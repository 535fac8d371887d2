#include "ErrorCode.h"
#include "Message.h"
#include "Undefined.h"
#include "Unitgraph.h"

namespace rivex {
namespace {

// Reported under a number that has no row in the routine-name table.
constexpr int kRoutine = 39;
constexpr int kNegativeExcess = 12;
constexpr int kNoOrdinates = 13;

// Runoff at one point: `start` plus excess(l) x u(kbase - l) for l = lo..hi. Any undefined term,
// or a running value that has become undefined, makes the point undefined. `defined` says that
// no excess value or ordinate is undefined, so only the running value needs testing.
inline double pointrunoff(double start, int lo, int hi, int kbase, views::Vec<const double> x,
                          views::Vec<const double> u, bool defined) {
    double s = start;
    if (defined) {
        for (int l = lo; l <= hi; ++l) {
            if (isundefineddbl(s)) return kUndefined;
            s += x(l) * u(kbase - l);
        }
        return s;
    }
    for (int l = lo; l <= hi; ++l) {
        const double xl = x(l);
        const double uk = u(kbase - l);
        if (isundefineddbl(xl) || isundefineddbl(uk) || isundefineddbl(s)) return kUndefined;
        s += xl * uk;
    }
    return s;
}

bool alldefined(int n, views::Vec<const double> v) {
    for (int i = 1; i <= n; ++i)
        if (isundefineddbl(v(i))) return false;
    return true;
}

}  // namespace

void convoluteunitgraph2(int numberunitgraphord, views::Vec<const double> unitgraphord,
                         views::Vec<const double> initialrunoff, views::Vec<double> residualrunoff, int numberexcess,
                         views::Vec<const double> excess, int maxnumberrunoff, views::Vec<double> runoff,
                         int& errorcode, views::Text errormessage) {
    const int nu = numberunitgraphord;
    const int nx = numberexcess;
    int errornumber = 0;
    if (nx < 0) {
        errornumber = kNegativeExcess;
        appendintegertostring("Number of excess values is negative:", nx, " ", errormessage);
    } else if (nu < 1) {
        errornumber = kNoOrdinates;
        appendintegertostring("Unit hydrograph has no ordinates:", nu, " ", errormessage);
    } else if (maxnumberrunoff < static_cast<long long>(nx) + 1) {
        errornumber = 11;
        errormessage.assign("Programmer Error: Runoff array is too small");
    }
    if (errornumber != 0) {
        if (runoff.size() >= 1) runoff(1) = kUndefined;
        if (residualrunoff.size() >= 1) residualrunoff(1) = kUndefined;
        encodeerrorcode(kRoutine, errornumber, kSeverityError, errorcode);
        return;
    }

    const views::Vec<const double> r0 = initialrunoff;
    const bool defined = alldefined(nx, excess) && alldefined(nu, unitgraphord);
    runoff(1) = r0(1);
    // Point i of the block takes the excess of intervals l < i, answered by ordinate i + 1 - l;
    // points past the block, i = nx + 1 .. nx + nu, are the residual of the next block.
    auto point = [&](int i) {
        const double start = i <= nu ? r0(i) : 0.0;
        const int lo = i <= nu ? 1 : i - nu + 1;
        const int hi = i - 1 < nx ? i - 1 : nx;
        return pointrunoff(start, lo, hi, i + 1, excess, unitgraphord, defined);
    };
    for (int i = 2; i <= nx + 1; ++i) runoff(i) = point(i);
    for (int i = nx + 1; i <= nx + nu; ++i) residualrunoff(i - nx) = point(i);
    encodeerrorcode(kRoutine, errornumber, 0, errorcode);
}

void convoluteunitgraph(int numberunitgraphord, views::Vec<const double> unitgraphord,
                        views::Vec<const double> initialrunoff, views::Vec<double> residualrunoff, int numberexcess,
                        views::Vec<const double> excess, views::Vec<double> runoff) {
    const int nu = numberunitgraphord;
    const int nx = numberexcess;
    const bool defined = alldefined(nx, excess) && alldefined(nu, unitgraphord);
    // Point i takes the excess of intervals 2 .. i + 1 (the first interval's excess is not
    // used), answered by ordinate i + 2 - l. A point before the block's first has no initial
    // runoff to start from.
    auto point = [&](int i) {
        const double start = i >= 1 && i <= nu ? initialrunoff(i) : 0.0;
        const int lo = i - nu + 2 > 2 ? i - nu + 2 : 2;
        const int hi = i + 1 < nx ? i + 1 : nx;
        return pointrunoff(start, lo, hi, i + 2, excess, unitgraphord, defined);
    };
    for (int i = 1; i <= nx; ++i) runoff(i) = point(i);
    for (int i = nx; i <= nx + nu - 1; ++i) residualrunoff(i - nx + 1) = point(i);
}

}  // namespace rivex
