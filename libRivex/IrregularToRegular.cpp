#include <cstring>

#include "ErrorCode.h"
#include "Message.h"
#include "TimeSeries.h"
#include "Undefined.h"

namespace rivex {
namespace {

constexpr int kRoutine = 28;
constexpr int kTimesDecrease = 13;

// Minute differences enter the arithmetic as single-precision numbers (exact to 16777216
// minutes, some 31 years). Times themselves are held in 64 bits: day offsets times 1440 plus
// many intervals can pass the 32-bit range.
inline double minutes(long long m) { return static_cast<double>(static_cast<float>(m)); }

// The inputs, with a second point standing in when the series has only one: at the first time,
// without a value.
struct Series {
    int n;
    views::Vec<const int> times;
    views::Vec<const double> values;

    long long t(int i) const { return i <= n ? times(i) : times(1); }
    double v(int i) const { return i <= n ? values(i) : kUndefined; }
};

// Value at each output time, linear in time between the neighbouring inputs.
void instantaneous(const Series& s, long long start, int interval, int count, views::Vec<double> data) {
    int j = 2;
    for (int k = 1; k <= count; ++k) {
        const long long tk = start + static_cast<long long>(k - 1) * interval;
        double out = kUndefined;
        while (s.t(j - 1) <= tk) {
            if (tk == s.t(j - 1)) {
                out = s.v(j - 1);
                break;
            }
            if (tk < s.t(j)) {
                const double a = s.v(j - 1), b = s.v(j);
                if (!isundefineddbl(a) && !isundefineddbl(b))
                    out = a + (b - a) / minutes(s.t(j) - s.t(j - 1)) * minutes(tk - s.t(j - 1));
                break;
            }
            if (tk == s.t(j)) {
                out = s.v(j);
                break;
            }
            if (j >= s.n) break;  // after the last input
            ++j;
        }
        data(k) = out;
    }
}

// Amount over each output period (E - interval, E], each input's amount spread evenly over the
// period since the input before it.
void periodcumulative(const Series& s, long long start, int interval, int count, views::Vec<double> data) {
    const int n = s.n;
    long long e = start;
    long long b = e - interval;
    int k = 1;
    // Periods that begin before the first input.
    for (; k <= count && b < s.t(1); ++k) {
        data(k) = kUndefined;
        b = e;
        e += interval;
    }
    if (k > count) return;

    int i = 1;
    while (i < n && s.t(i) < b) ++i;
    if (s.t(i) < b) {
        // Every remaining period begins after the last input.
        for (; k <= count; ++k) data(k) = kUndefined;
        return;
    }
    bool missing = false;
    double begval = 0.0;
    double curval = 0.0;
    if (isundefineddbl(s.v(i))) {
        missing = true;
    } else if (b == s.t(i)) {
        begval = 0.0;
        if (i < n) ++i;
    } else {
        // b lies after t(1), so input i is not the first.
        begval = minutes(b - s.t(i - 1)) * s.v(i) / minutes(s.t(i) - s.t(i - 1));
    }

    for (; k <= count; ++k) {
        if (e > s.t(n)) {
            data(k) = kUndefined;
        } else {
            double sum = 0.0;
            while (b <= s.t(i) && s.t(i) < e) {
                if (b < s.t(i) && !missing) {
                    if (!isundefineddbl(s.v(i)))
                        sum += s.v(i) - begval;
                    else
                        missing = true;
                }
                b = s.t(i);
                begval = 0.0;
                if (i == n) break;
                ++i;
            }
            if (isundefineddbl(s.v(i))) {
                missing = true;
            } else {
                curval = e == s.t(i) ? s.v(i)
                                     : s.v(i) + minutes(e - s.t(i)) * s.v(i) / minutes(s.t(i) - s.t(i - 1));
            }
            if (!missing) {
                data(k) = sum + curval - begval;
            } else {
                data(k) = kUndefined;
                missing = false;
            }
        }
        b = e;
        e += interval;
        if (i > 1) begval = b == s.t(i - 1) ? 0.0 : curval;
    }
}

// Time-weighted average over each output period (E - interval, E] of inputs that hold their
// value over the period since the input before them.
void periodaverage(const Series& s, long long start, int interval, int count, views::Vec<double> data) {
    const int n = s.n;
    long long e = start;
    long long st = e - interval;
    int i = 1;
    for (int k = 1; k <= count; ++k) {
        double sum = 0.0;
        bool missing = s.t(n) < e || st < s.t(1) || isundefineddbl(s.v(i));
        if (!missing) {
            while (s.t(i) < st && i < n) ++i;
            if (isundefineddbl(s.v(i))) missing = true;
            while (s.t(i) < e && !missing) {
                sum += s.v(i) * minutes(s.t(i) - st);
                st = s.t(i);
                if (i == n) break;
                ++i;
                if (isundefineddbl(s.v(i))) missing = true;
            }
        }
        if (!missing) {
            data(k) = (sum + s.v(i) * minutes(e - st)) / minutes(interval);
        } else {
            data(k) = kUndefined;
            if (st >= s.t(1) && e + interval > s.t(i) && i < n) ++i;
        }
        st = e;
        e += interval;
    }
}

}  // namespace

void irregulartoregular(std::string_view datatype, int baseday, int numbervalues, views::Vec<const int> times,
                        views::Vec<const double> values, int timeinterval, int startday, int starttime,
                        int numberdesired, int& numberdata, views::Vec<double> data, int& errorcode,
                        views::Text errormessage) {
    // The type as 8 characters: a shorter text is blank-padded, a longer one cut.
    char type[8];
    std::memset(type, ' ', sizeof type);
    std::memcpy(type, datatype.data(), datatype.size() < sizeof type ? datatype.size() : sizeof type);
    const std::string_view t8(type, sizeof type);
    const bool inst = t8 == "INST-VAL" || t8 == "INST-CUM";
    const bool percum = t8.substr(0, 7) == "PER-CUM";
    const bool peraver = t8 == "PER-AVER";
    // Nothing is written past the outputs the caller asked for, not even a single marker.
    const int count = numberdesired > 0 ? numberdesired : 0;

    if (!inst && !percum && !peraver) {
        char text[64];
        const char* head = "Unrecognized data type for time series: ";
        const std::size_t h = std::strlen(head);
        std::memcpy(text, head, h);
        std::memcpy(text + h, type, sizeof type);
        errormessage.assign(text, static_cast<int>(h + sizeof type));
        numberdata = count > 0 ? 1 : 0;
        if (count > 0) data(1) = kUndefined;
        encodeerrorcode(kRoutine, 11, kSeverityError, errorcode);
        return;
    }
    numberdata = count;
    if (timeinterval <= 0) {
        // Output times that stand still or run backwards make no regular series.
        appendintegertostring("Invalid time interval for time series:", timeinterval, " ", errormessage);
        for (int k = 1; k <= count; ++k) data(k) = kUndefined;
        encodeerrorcode(kRoutine, 12, kSeverityError, errorcode);
        return;
    }
    // The brackets only move forward: times that run back would leave every output undefined
    // without a word.
    for (int i = 2; i <= numbervalues; ++i) {
        if (times(i) < times(i - 1)) {
            appendintegertostring("Times of time series decrease:", times(i - 1), ",", errormessage);
            appendintegertostring(sv(errormessage), times(i), " ", errormessage);
            for (int k = 1; k <= count; ++k) data(k) = kUndefined;
            encodeerrorcode(kRoutine, kTimesDecrease, kSeverityError, errorcode);
            return;
        }
    }
    errorcode = 0;
    if (numbervalues < 1) {
        for (int k = 1; k <= count; ++k) data(k) = kUndefined;
        return;
    }
    const Series s{numbervalues, times, values};
    const long long start = (static_cast<long long>(startday) - baseday) * 1440 + starttime;
    if (inst)
        instantaneous(s, start, timeinterval, count, data);
    else if (percum)
        periodcumulative(s, start, timeinterval, count, data);
    else
        periodaverage(s, start, timeinterval, count, data);
}

}  // namespace rivex
