// Point-by-point map projection through GCTP's single entry, and GCTP's error texts.
//
// GCTP keeps the set-up of the projections it last used between calls, so every call into it
// goes through one process-wide lock.
#pragma once

#include <atomic>
#include <cstddef>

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

// GCTP's spheroid table: codes 0 to 30; a negative code takes the axes from the parameters.
inline constexpr long kGctpLastSpheroid = 30;
// GCTP copies a report file's name into a buffer of this many bytes, terminator included.
inline constexpr std::size_t kGctpReportNameSize = 256;

// True when GCTP can take the codes of both sides and the two print flags as they stand; else
// prints why not. Refused: a value beyond the int range (GCTP narrows the zone to an int, so zone
// 2^33 + 14 would be zone 14), projection system 31 (within GCTP's range check, but it has no
// projection for it: the first point would end the process) and a spheroid code above GCTP's
// table (GCTP would fall back to Clarke 1866 without a word).
bool gctpCodesValid(const GctpSide& in, const GctpSide& out, long ipr, long jpr);

// True when every report file the print flags ask for (1: the file, 2: the terminal and the file)
// can be opened for appending, as GCTP opens it, and its name fits GCTP's buffer; else prints why
// not. GCTP itself writes through a stream it never checked (the process dies) and aborts on a
// name longer than its buffer. An empty name is GCTP's own error 6.
bool gctpReportsWritable(const GctpFiles& files);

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
