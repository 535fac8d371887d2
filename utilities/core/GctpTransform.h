// Point-by-point map projection through GCTP's single entry, and GCTP's error texts.
//
// GCTP keeps the set-up of the projections it last used between calls, so every call into it
// goes through one process-wide lock.
#pragma once

#include <atomic>

namespace xolutil {

// One side of a transformation, in GCTP's codes; parm is GCTP's 15-element parameter array.
struct GctpSide {
    long sys = 0;
    long zone = 0;
    long unit = 0;
    long datum = 0;
    double parm[15] = {};
};

// GCTP's report settings and the State Plane parameter files. GCTP takes the texts as
// writable C strings.
struct GctpFiles {
    long ipr = 0;
    char* efile = nullptr;
    long jpr = 0;
    char* pfile = nullptr;
    char* fn27 = nullptr;
    char* fn83 = nullptr;
};

// Set at every bridge call: 1 when GCTP prints its errors to the terminal, which turns on the
// bridge's own trace lines.
extern std::atomic<int> transformDebug;

inline constexpr int kGctpErrorCount = 40;
extern const int errorNums[kGctpErrorCount];
extern const char* const errorStr[kGctpErrorCount];

// Prints the text of a GCTP error code, or "Unknown error <code>".
void displayError(int code);

// Transforms points 0 to n - 1 in order, stopping at the first that GCTP reports an error for:
// its output holds what GCTP left (NaN where it wrote nothing), later points stay untouched.
// 0, or the error code of the point at which it stopped.
long transformPoints(int n, const double* inX, const double* inY, double* outX, double* outY, GctpSide& in,
                     GctpSide& out, GctpFiles& files);

}  // namespace xolutil
