#include "Akima.h"

#include <cmath>
#include <memory>
#include <new>

#include "ErrorCode.h"

namespace rivex {
namespace {

constexpr int kRoutineCoefficients = 37;
constexpr int kRoutineInterpolate = 38;

// An error of severity 4: the message and the code; the routine's outputs stay as they are.
void fail(int routine, int errornumber, const char* message, int& errorcode, views::Text errormessage) {
    errormessage.assign(message);
    encodeerrorcode(routine, errornumber, kSeverityError, errorcode);
}

constexpr const char* kNotIncreasing = "Independent variable is not unique and increasing.";

}  // namespace

void akimacoefficients(int npts, views::Vec<const double> x, views::Vec<const double> y, views::Vec<double> t,
                       int& errorcode, views::Text errormessage) {
    const int n = npts;
    if (n < 3) {
        // Too few points for the slope weights; the caller's slopes stay as they are.
        encodeerrorcode(kRoutineCoefficients, 0, 0, errorcode);
        return;
    }
    const std::unique_ptr<double[]> work(new (std::nothrow) double[static_cast<std::size_t>(n)]);
    if (!work) {
        fail(kRoutineCoefficients, 13, "Cannot allocate memory for dynamic array.", errorcode, errormessage);
        return;
    }
    const views::Vec<double> m(work.get(), n);
    for (int k = 2; k <= n; ++k) {
        const double d = x(k) - x(k - 1);
        // Written so that a NaN abscissa is rejected too.
        if (!(d > 0.0)) {
            fail(kRoutineCoefficients, 12, kNotIncreasing, errorcode, errormessage);
            return;
        }
        m(k - 1) = (y(k) - y(k - 1)) / d;
    }

    // Each slope weighs the two neighbouring segment slopes by how much the slopes change on
    // the far side; beyond the ends the segment slopes are extended linearly.
    for (int i = 1; i <= n; ++i) {
        double w1, w2, s1, s2;
        if (i == 1) {
            w1 = std::fabs(m(2) - m(1));
            w2 = w1;
            s1 = 2.0 * m(1) - m(2);
            s2 = m(1);
        } else if (i == n) {
            w1 = std::fabs(m(n - 1) - m(n - 2));
            w2 = w1;
            s1 = m(n - 1);
            s2 = 2.0 * m(n - 1) - m(n - 2);
        } else if (i == 2) {
            w1 = n >= 4 ? std::fabs(m(3) - m(2)) : std::fabs(m(2) - m(1));
            w2 = std::fabs(m(2) - m(1));
            s1 = m(1);
            s2 = m(2);
        } else if (i == n - 1) {
            w1 = std::fabs(m(n - 1) - m(n - 2));
            w2 = std::fabs(m(n - 2) - m(n - 3));
            s1 = m(n - 2);
            s2 = m(n - 1);
        } else {
            w1 = std::fabs(m(i + 1) - m(i));
            w2 = std::fabs(m(i - 1) - m(i - 2));
            s1 = m(i - 1);
            s2 = m(i);
        }
        if (w1 == 0.0 && w2 == 0.0) {
            t(i) = (s1 + s2) / 2.0;
        } else {
            t(i) = (w1 * s1 + w2 * s2) / (w1 + w2);
        }
    }
    encodeerrorcode(kRoutineCoefficients, 0, 0, errorcode);
}

void akimainterpolate(int npoints, views::Vec<const double> x, views::Vec<const double> y,
                      views::Vec<const double> t, double xinp, double& yout, int& errorcode,
                      views::Text errormessage) {
    const int n = npoints;
    const double xv = xinp;
    if (n < 2) {
        fail(kRoutineInterpolate, 11, "Only one data point for interpolation", errorcode, errormessage);
        return;
    }
    // Below the table the first segment serves, at or above its end the last one.
    int i = 1;
    if (n > 2) {
        i = n - 1;
        for (int k = 1; k <= n - 1; ++k) {
            if (xv < x(k + 1)) {
                i = k;
                break;
            }
        }
    }
    const double dx = x(i + 1) - x(i);
    if (!(dx > 0.0)) {
        // A segment of no width (two equal x values) has neither line nor cubic.
        fail(kRoutineInterpolate, 12, kNotIncreasing, errorcode, errormessage);
        return;
    }
    if (n == 2) {
        // A straight line, inside the table and beyond it.
        yout = y(1) + ((xv - x(1)) / dx) * (y(2) - y(1));
        encodeerrorcode(kRoutineInterpolate, 0, 0, errorcode);
        return;
    }
    const double h = xv - x(i);
    const double dy = y(i + 1) - y(i);
    const double slope = dy / dx;
    const double h2 = h * h;
    const double h3 = h2 * h;
    yout = y(i) + t(i) * h + ((3.0 * slope - 2.0 * t(i) - t(i + 1)) / dx) * h2 +
           ((t(i) + t(i + 1) - 2.0 * slope) * h3) / (dx * dx);
    int severity = 0;
    if (xv < x(1) || xv > x(n)) {
        // Said in the buffer only: no error number is defined for it, so the code stays 0.
        severity = kSeverityWarning;
        errormessage.assign("Value is extrapolated from cubic spline");
    }
    encodeerrorcode(kRoutineInterpolate, 0, severity, errorcode);
}

}  // namespace rivex
