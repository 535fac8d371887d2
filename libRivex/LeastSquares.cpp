/*
 * Fits polynomials by accumulating sums over the defined points. The line fit has a closed form,
 * while the parabola fit builds a 3 x 3 system, factors it and back-substitutes, dropping to the
 * line when there are too few points. Factoring must come before solving: the two steps share the
 * factored matrix and the row order, and the solver reports no errors itself. Results that cannot
 * be determined are set to the undefined value, with an error code and message beside them.
 */
#include "LeastSquares.h"

#include <cmath>
#include <memory>
#include <new>

#include "ErrorCode.h"
#include "Message.h"
#include "Undefined.h"

namespace rivex {
namespace {
constexpr int kRoutineLine = 29;
constexpr int kRoutineParabola = 30;
constexpr int kRoutineDecomp = 31;
}  // namespace

void leastsquareline(int numberpoints, views::Vec<const double> x, views::Vec<const double> y, double& a, double& b,
                     int& errorcode, views::Text errormessage) {
    int errornumber = 0;
    int severity = 0;
    int n = 0;
    double sumx = 0.0;
    double sumy = 0.0;
    for (int i = 1; i <= numberpoints; ++i) {
        // Only y decides whether a point counts. The second pass must skip the same points, or the
        // deviations would no longer be taken about their own mean.
        if (isundefineddbl(y(i))) continue;
        ++n;
        sumx += x(i);
        sumy += y(i);
    }
    if (n < 2) {
        a = kUndefined;
        b = kUndefined;
        errornumber = 12;
        severity = kSeverityError;
        errormessage.assign("Insufficient data for least-square fit line.");
    } else {
        // Deviations from the mean x keep the sums well conditioned.
        const double xbar = sumx / n;
        double st2 = 0.0;
        double sb = 0.0;
        for (int i = 1; i <= numberpoints; ++i) {
            if (isundefineddbl(y(i))) continue;
            const double t = x(i) - xbar;
            st2 += t * t;
            // Plain y is enough here, because the deviations t sum to zero and subtracting the
            // mean of y would change nothing. For (1, 2) and (3, 6): xbar = 2, st2 = 2, sb = 4, so
            // b = 2 and a = (8 - 4 * 2) / 2 = 0.
            sb += t * y(i);
        }
        if (st2 == 0.0) {
            // All x are equal, so a carries the x position of the vertical line instead of an
            // intercept.
            a = xbar;
            b = kUndefined;
            errornumber = 1;
            severity = kSeverityWarning;
            errormessage.assign("Least-square fit line is vertical.");
        } else {
            b = sb / st2;
            a = (sumy - sumx * b) / n;
        }
    }
    encodeerrorcode(kRoutineLine, errornumber, severity, errorcode);
}

void leastsquareparabola(int numberpoints, views::Vec<const double> x, views::Vec<const double> y, double& a,
                         double& b, double& c, int& errorcode, views::Text errormessage) {
    errorcode = 0;
    int n = 0;
    double sx = 0.0, sx2 = 0.0, sx3 = 0.0, sx4 = 0.0, sy = 0.0, sxy = 0.0, sx2y = 0.0;
    for (int i = 1; i <= numberpoints; ++i) {
        if (isundefineddbl(y(i))) continue;
        const double xi = x(i);
        const double x2 = xi * xi;
        ++n;
        sx += xi;
        sx2 += x2;
        sx3 += x2 * xi;
        sx4 += x2 * x2;
        sy += y(i);
        sxy += xi * y(i);
        sx2y += x2 * y(i);
    }
    // This counts points, not distinct x values. With x = 0, 0, 1 the count passes, and the
    // decomposition then finds a zero last pivot.
    if (n <= 2) {
        leastsquareline(numberpoints, x, y, a, b, errorcode, errormessage);
        c = 0.0;
        return;
    }

    // Normal equations, column-major; decomposed in place.
    double m[9] = {double(n), sx, sx2, sx, sx2, sx3, sx2, sx3, sx4};
    const double rhs[3] = {sy, sxy, sx2y};
    int rowindex[3];
    const views::Mat<double> lu(m, 3, 3);
    matrixdecomp(3, views::Mat<const double>(m, 3, 3), lu, views::Vec<int>(rowindex, 3), errorcode, errormessage);
    if (errorcode != 0) {
        a = kUndefined;
        b = kUndefined;
        c = kUndefined;
        // The message buffer is both input and output; the old text is shifted right before the
        // heading is written.
        prependlinetomessage("Cannot fit a least-square parabola to data", sv(errormessage), errormessage);
        return;
    }
    double s[3];
    matrixsolve(3, views::Mat<const double>(m, 3, 3), views::Vec<const int>(rowindex, 3),
                views::Vec<const double>(rhs, 3), views::Vec<double>(s, 3));
    a = s[0];
    b = s[1];
    c = s[2];
    encodeerrorcode(kRoutineParabola, 0, 0, errorcode);
}

void matrixdecomp(int matrixsize, views::Mat<const double> a, views::Mat<double> lu, views::Vec<int> rowindex,
                  int& errorcode, views::Text errormessage) {
    const int n = matrixsize;
    int errornumber = 0;
    // The non-throwing new yields null on failure, which becomes an error code instead of an
    // exception.
    std::unique_ptr<double[]> work(n > 0 ? new (std::nothrow) double[static_cast<std::size_t>(n)] : nullptr);
    if (n > 0 && !work) {
        errornumber = 13;
    } else if (n < 1) {
        // No equations: nothing to pivot on, the system has no solution to give.
        errornumber = 12;
    } else {
        const views::Vec<double> scale(work.get(), n);
        for (int i = 1; i <= n; ++i) {
            rowindex(i) = i;
            double r = 0.0;
            for (int j = 1; j <= n; ++j) {
                lu(i, j) = a(i, j);
                const double v = std::fabs(lu(i, j));
                if (v > r) r = v;
            }
            if (r <= 0.0) {
                errornumber = 11;
                scale(i) = 0.0;
            } else {
                // Scaling by the largest entry makes pivot candidates comparable between rows. Of
                // rows (2, 1000) and (1, 1), the second wins the first pivot: 1 against 0.002.
                scale(i) = 1.0 / r;
            }
        }
        for (int k = 1; k <= n - 1; ++k) {
            int pos = k;
            double big = std::fabs(lu(rowindex(k), k)) * scale(rowindex(k));
            for (int i = k + 1; i <= n; ++i) {
                const int r = rowindex(i);
                const double v = std::fabs(lu(r, k)) * scale(r);
                if (v > big) {
                    big = v;
                    pos = i;
                }
            }
            if (big == 0.0) {
                errornumber = 11;
                continue;
            }
            // Only the index entries are exchanged; matrix rows stay where they are, so every
            // later access must go through rowindex.
            const int swap = rowindex(k);
            rowindex(k) = rowindex(pos);
            rowindex(pos) = swap;
            const int p = rowindex(k);
            const double pivot = lu(p, k);
            for (int i = k + 1; i <= n; ++i) {
                const int r = rowindex(i);
                const double factor = lu(r, k) / pivot;
                // The multiplier takes the place of the eliminated entry, where matrixsolve's
                // forward pass reads it. The row update therefore starts at column k + 1.
                lu(r, k) = factor;
                for (int j = k + 1; j <= n; ++j) lu(r, j) -= factor * lu(p, j);
            }
        }
        // The elimination loop stops at n - 1, so the last pivot needs its own test.
        if (lu(rowindex(n), n) == 0.0) errornumber = 12;
    }
    switch (errornumber) {
        case 11:
            errormessage.assign("Cannot solve system of equations. Coefficient matrix contains a zero row.");
            break;
        case 12:
            errormessage.assign("Cannot solve system of equations. Coefficient matrix is singular.");
            break;
        case 13:
            errormessage.assign("Cannot allocate memory for dynamic array.");
            break;
        default:
            break;
    }
    encodeerrorcode(kRoutineDecomp, errornumber, kSeverityError, errorcode);
}

void matrixsolve(int matrixsize, views::Mat<const double> lu, views::Vec<const int> rowindex,
                 views::Vec<const double> b, views::Vec<double> x) {
    const int n = matrixsize;
    if (n < 1) return;
    // Forward substitution needs no division, as the lower factor has an implied unit diagonal. b
    // is read in pivot order while x fills from 1 up, so the two must not share storage.
    x(1) = b(rowindex(1));
    for (int i = 2; i <= n; ++i) {
        const int r = rowindex(i);
        double s = b(r);
        for (int j = 1; j < i; ++j) s -= lu(r, j) * x(j);
        x(i) = s;
    }
    // Back substitution divides by each pivot without testing it, so the factors must come from a
    // decomposition that reported no error.
    x(n) = x(n) / lu(rowindex(n), n);
    for (int i = n - 1; i >= 1; --i) {
        const int r = rowindex(i);
        double s = x(i);
        for (int j = i + 1; j <= n; ++j) s -= lu(r, j) * x(j);
        x(i) = s / lu(r, i);
    }
}

}  // namespace rivex
