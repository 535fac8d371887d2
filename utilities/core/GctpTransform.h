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

// One transformation's run of calls into GCTP, holding the process-wide lock from start to end
// so that no other transformation changes GCTP's set-up between its points.
class GctpSession {
public:
    GctpSession(GctpSide& in, GctpSide& out, GctpFiles& files);
    ~GctpSession();
    GctpSession(const GctpSession&) = delete;
    GctpSession& operator=(const GctpSession&) = delete;

    // Transforms points 0 to n - 1 in order, stopping at the first that GCTP reports an error
    // for: its output holds what GCTP left (NaN where it wrote nothing), later points stay
    // untouched. Returns the number of points written, the failing one included; `error` is
    // GCTP's code for it, 0 when every point was transformed.
    int transform(int n, const double* inX, const double* inY, double* outX, double* outY, long& error);

private:
    GctpSide& in_;
    GctpSide& out_;
    GctpFiles& files_;
    bool debug_;
};

// All n points in one session: 0, or the error code of the point at which it stopped.
long transformPoints(int n, const double* inX, const double* inY, double* outX, double* outY, GctpSide& in,
                     GctpSide& out, GctpFiles& files);

}  // namespace xolutil
