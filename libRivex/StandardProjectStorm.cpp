#include <cmath>

#include "ErrorCode.h"
#include "Message.h"
#include "Storm.h"
#include "Undefined.h"

namespace rivex {
namespace {

constexpr int kRoutine = 3;
// Refusals beyond the routine's own table.
constexpr int kBadIndex = 14;
constexpr int kBadArea = 15;
constexpr int kBadShape = 16;

// Hourly fractions of the peak six-hour period (per interval for 2- and 3-hour intervals),
// standard and regional, in single precision.
constexpr float kSix2[2][2] = {{0.33f, 0.67f}, {0.2f, 0.8f}};
constexpr float kSix3[2][3] = {{0.26f, 0.53f, 0.21f}, {0.19f, 0.69f, 0.12f}};
constexpr float kSixHourly[2][6] = {{0.10f, 0.12f, 0.15f, 0.38f, 0.14f, 0.11f},
                                    {0.04f, 0.08f, 0.19f, 0.50f, 0.11f, 0.08f}};

// Fractions of the peak hour by interval, in time order.
constexpr float kPeak30[] = {0.24f, 0.76f};
constexpr float kPeak20[] = {0.24f, 0.62f, 0.14f};
constexpr float kPeak15[] = {0.10f, 0.23f, 0.53f, 0.14f};
constexpr float kPeak12[] = {0.10f, 0.21f, 0.47f, 0.14f, 0.08f};
constexpr float kPeak10[] = {0.06f, 0.10f, 0.20f, 0.42f, 0.14f, 0.08f};
constexpr float kPeak6[] = {0.04f, 0.05f, 0.06f, 0.09f, 0.18f, 0.29f, 0.12f, 0.08f, 0.05f, 0.04f};
constexpr float kPeak5[] = {0.03f, 0.04f, 0.05f, 0.06f, 0.09f, 0.17f, 0.25f, 0.11f, 0.08f, 0.05f, 0.04f, 0.03f};

// Intervals (min) that divide six hours and have fractions for the peak period.
bool accepted(int interval) {
    switch (interval) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 10: case 12: case 15: case 20: case 30: case 60:
        case 120: case 180: case 360:
            return true;
        default:
            return false;
    }
}

// Mass curve of the peak hour, t in minutes.
double peakhourmass(double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    return 4.2378e-9 * t3 * t2 - 4.5328e-7 * t2 * t2 + 1.7768e-5 * t3 - 1.7352e-4 * t2 + 6.0869e-3 * t;
}

template <int N>
void widen(const float (&f)[N], double* d) {
    for (int i = 0; i < N; ++i) d[i] = static_cast<double>(f[i]);
}

}  // namespace

void standardprojectstorm(int timeinterval, double indexprecip, double shapefactor, double stormarea,
                          int usetkvdistribution, int maxnumberprecip, int& numberprecip, views::Vec<double> precip,
                          int& errorcode, views::Text errormessage) {
    const int interval = timeinterval;
    const double mmperinch = static_cast<double>(25.4f);
    const double p = indexprecip / mmperinch;  // inches
    const double area = stormarea * static_cast<double>(0.3861022f);  // square miles
    if (precip.size() >= 1) precip(1) = 0.0;

    // Each failing check replaces the one before it.
    int errornumber = 0;
    if (accepted(interval)) {
        const int np = 5760 / interval + 1;
        if (np > maxnumberprecip) {
            errornumber = 11;
            appendintegertostring("Number of precipitation ordinates,", np, ", for SPS", errormessage);
            appendlinetostring(sv(errormessage), "is greater than array dimension,", errormessage);
            appendintegertostring(sv(errormessage), maxnumberprecip, "", errormessage);
        }
    } else {
        errornumber = 12;
        appendintegertostring("Invalid time interval for SPS:", interval, " minutes", errormessage);
    }
    if (p < 6.0) {
        errornumber = 13;
        appenddoubletostring("Index precipitation is less than 6 inches for SPS:", p, " inches", errormessage);
    } else if (!std::isfinite(p)) {
        errornumber = kBadIndex;
        appenddoubletostring("Invalid index precipitation for SPS:", p, " inches", errormessage);
    }
    // The third day's share takes ln(A + 80): the area must keep that defined and finite (NaN
    // fails too).
    if (!(area + 80.0 > 0.0) || std::isinf(area)) {
        errornumber = kBadArea;
        appenddoubletostring("Invalid storm area for SPS:", stormarea, " km2", errormessage);
    }
    if (!std::isfinite(shapefactor)) {
        errornumber = kBadShape;
        appenddoubletostring("Invalid shape factor for SPS:", shapefactor, " ", errormessage);
    }
    auto fail = [&] {
        numberprecip = 2;
        if (precip.size() >= 2) precip(2) = kUndefined;
        encodeerrorcode(kRoutine, errornumber, kSeverityError, errorcode);
    };
    if (errornumber != 0) return fail();

    // Shares of the index precipitation by day (percent) and by six-hour period of a day.
    const double r24[4] = {3.5, 15.5,
                           static_cast<double>(182.15f) - static_cast<double>(14.3537f) * std::log(area + 80.0),
                           6.0};
    double r6[4];
    r6[2] = static_cast<double>(13.42f) / std::pow(p + static_cast<double>(11.0f), static_cast<double>(0.93f));
    r6[1] = static_cast<double>(0.055f) * std::pow(p - 6.0, static_cast<double>(0.51f));
    r6[3] = 0.5 * (1.0 - r6[2] - r6[1]) + static_cast<double>(0.0165f);
    r6[0] = r6[3] - static_cast<double>(0.033f);
    if (r6[0] < 0.0) {
        // Between about 6.01 and 7.04 inches the first period would get negative rain: it gets
        // none, and the peak period gives up the same amount so the day keeps its depth.
        r6[2] += r6[0];
        r6[0] = 0.0;
    }

    // A storm too deep for a double: every value is a six-hour depth times fractions of at most
    // one, so the six-hour depths in mm decide. The index precipitation is to blame when it
    // overflows with a shape factor of one, else the shape factor.
    auto overflows = [&](double factor) {
        const double base = static_cast<double>(0.01f) * p * factor;
        for (int d = 0; d < 4; ++d)
            for (int k = 0; k < 4; ++k)
                if (!std::isfinite(base * r24[d] * r6[k] * mmperinch)) return true;
        return false;
    };
    if (overflows(1.0)) {
        errornumber = kBadIndex;
        appenddoubletostring("Invalid index precipitation for SPS:", p, " inches", errormessage);
        return fail();
    }
    if (overflows(shapefactor)) {
        errornumber = kBadShape;
        appenddoubletostring("Invalid shape factor for SPS:", shapefactor, " ", errormessage);
        return fail();
    }

    const int nsix = 360 / interval;
    const int nx = nsix / 6 > 1 ? nsix / 6 : 1;
    const int regional = usetkvdistribution != 0 ? 1 : 0;
    double hourly[6] = {1.0};
    if (nsix == 2) widen(kSix2[regional], hourly);
    else if (nsix == 3) widen(kSix3[regional], hourly);
    else if (nsix >= 6) widen(kSixHourly[regional], hourly);

    double peak[60] = {};
    switch (interval) {
        case 30: widen(kPeak30, peak); break;
        case 20: widen(kPeak20, peak); break;
        case 15: widen(kPeak15, peak); break;
        case 12: widen(kPeak12, peak); break;
        case 10: widen(kPeak10, peak); break;
        case 6: widen(kPeak6, peak); break;
        case 5: widen(kPeak5, peak); break;
        case 1: case 2: case 3: case 4: {
            // Increments of the mass curve, the odd ones from the front, the even from the back,
            // so the largest fall in the middle of the hour.
            const int n = 60 / interval;
            int front = 0;
            int back = n - 1;
            for (int m = 1; m <= n; ++m) {
                const double inc = peakhourmass(m * interval) - peakhourmass((m - 1) * interval);
                if (m % 2 == 1) peak[front++] = inc;
                else peak[back--] = inc;
            }
            break;
        }
        default:
            break;
    }

    const double rnx = static_cast<double>(6.0f / static_cast<float>(nsix));
    const double rintv = static_cast<double>(static_cast<float>(interval) / 360.0f);
    const double base = static_cast<double>(0.01f) * p * shapefactor;
    int i = 1;
    for (int d = 0; d < 4; ++d) {
        for (int k = 0; k < 4; ++k) {
            const double s = base * r24[d] * r6[k];
            for (int l = 1; l <= nsix; ++l) {
                ++i;
                if (k != 2) {
                    precip(i) = s * rintv;
                } else if (nsix <= 6) {
                    precip(i) = s * hourly[l - 1];
                } else {
                    const int h = (l - 1) / nx + 1;
                    precip(i) = h == 4 ? s * hourly[3] * peak[l - 3 * nx - 1] : s * hourly[h - 1] * rnx;
                }
            }
        }
    }
    numberprecip = i;
    for (int m = 1; m <= numberprecip; ++m) precip(m) = precip(m) * mmperinch;
    encodeerrorcode(kRoutine, 0, 0, errorcode);
}

}  // namespace rivex
