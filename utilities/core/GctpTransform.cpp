// GCTP calls and error texts.
#include "GctpTransform.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

extern "C" {
#include <gctp/proj.h>
}

namespace xolutil {

// Projects points one at a time through GCTP and turns the codes it reports into printed text. A
// GctpSession holds the process-wide lock for its whole life, and transformPoints wraps one
// session around one run of points. Neither of them calls gctpCodesValid or gctpReportsWritable,
// so a caller that needs those checks makes them first. The trace flag is shared by all sessions,
// but each reads it only once, at construction.
std::atomic<int> transformDebug{0};

namespace {
// Locked by the GctpSession constructor and released by its destructor. It is not recursive, so a
// thread must not open a second session while it still holds one.
std::mutex gctpMutex;
}  // namespace

// Paired by index with errorStr: code 11 at index 5 goes with "Illegal zone number". A new code
// needs its text at the same position and a larger kGctpErrorCount.
const int errorNums[kGctpErrorCount] = {2,   3,   4,   5,   6,   11,  21,  22,  23,  31,  41,  44,  53,   81,
                                        93,  95,  103, 113, 115, 123, 125, 133, 143, 145, 153, 155, 164,  174,
                                        201, 202, 205, 214, 234, 235, 236, 241, 251, 252, 1101, 1116};

// Printed as they stand; placeholders such as <radius> are never filled in.
const char* const errorStr[kGctpErrorCount] = {
    "Convergence error",
    "Latitude failed to converge after 15 iterations",
    "Latitude failed to converge",
    "Illegal source or target unit code",
    "Output file name not specified",
    "Illegal zone number",
    "Illegal zone #<zone_code> for spheroid #<sph_code>",
    "Error opening State Plane parameter file",
    "Illegal spheroid #<sph_code>",
    "Equal latitudes for St. Parallels on opposite sides of equator",
    "Equal Latitudes for St. Parallels on opposite sides of equator",
    "Point can not be projected",
    "Transformation cannot be computed at the poles",
    "Standard Parallels on opposite sides of equator",
    "Point projects into infinity",
    "Latitude failed to converge",
    "Point projects into infinity",
    "Point projects to a circle of radius = <radius>",
    "Input data error",
    "Point projects into a circle of radius = <radius>",
    "Input data error",
    "Point projects into infinity",
    "Point can not be projected",
    "Input data error",
    "Point cannot be projected",
    "Input data error",
    "Input data error",
    "Input data error",
    "Input data error",
    "Input data error",
    "Point projects into infinity",
    "50 iterations without convergence",
    "Too many iterations in inverse",
    "Too many iterations in inverse",
    "Too many iterations in inverse",
    "Iteration failed to converge",
    "Iteration failed to converge",
    "Input data error",
    "Incompatable unit codes",
    "Illegal DMS field",
};

void displayError(int code) {
    for (int i = 0; i < kGctpErrorCount; ++i) {
        if (errorNums[i] == code) {
            std::printf("%s\n", errorStr[i]);
            return;
        }
    }
    std::printf("Unknown error %d\n", code);
}

namespace {

bool fitsInt(long v, const char* what) {
    if (v >= INT_MIN && v <= INT_MAX) return true;
    std::printf("gctp: %s %ld is beyond the range of GCTP's codes\n", what, v);
    return false;
}

bool sideValid(const GctpSide& side, const char* sys, const char* zone, const char* unit, const char* datum) {
    // The tests stop at the first failure, so one message is printed however many codes are bad.
    if (!fitsInt(side.sys, sys) || !fitsInt(side.zone, zone) || !fitsInt(side.unit, unit) ||
        !fitsInt(side.datum, datum))
        return false;
    if (side.sys == 31) {
        std::printf("gctp: GCTP has no projection system %ld\n", side.sys);
        return false;
    }
    if (side.datum > kGctpLastSpheroid) {
        std::printf("gctp: GCTP has no spheroid %ld\n", side.datum);
        return false;
    }
    return true;
}

bool reportWritable(long flag, const char* name, const char* which) {
    // The flag is tested before the name is read, so a null name is harmless unless the flag is 1
    // or 2.
    if ((flag != 1 && flag != 2) || name[0] == '\0') return true;
    // The terminator needs a byte too: 255 characters fit, 256 are refused.
    if (std::strlen(name) >= kGctpReportNameSize) {
        std::printf("gctp: %s report file name [%s] is longer than GCTP's %zu bytes\n", which, name,
                    kGctpReportNameSize - 1);
        return false;
    }
    // Append mode keeps the contents of an existing report, but creates a missing file, which
    // stays behind empty after this check.
    std::FILE* f = std::fopen(name, "a");
    if (f == nullptr) {
        std::printf("can't open %s report file [%s] for appending error %d\n", which, name, errno);
        return false;
    }
    std::fclose(f);
    return true;
}

}  // namespace

bool gctpCodesValid(const GctpSide& in, const GctpSide& out, long ipr, long jpr) {
    return sideValid(in, "input system", "input zone", "input unit", "input datum") &&
           sideValid(out, "output system", "output zone", "output unit", "output datum") &&
           fitsInt(ipr, "error print flag") && fitsInt(jpr, "parameter print flag");
}

bool gctpReportsWritable(const GctpFiles& files) {
    return reportWritable(files.ipr, files.efile, "error") && reportWritable(files.jpr, files.pfile, "parameter");
}

// Keeps references, not copies, so both sides and the files must outlive the session.
GctpSession::GctpSession(GctpSide& in, GctpSide& out, GctpFiles& files)
    : in_(in), out_(out), files_(files), debug_(transformDebug.load(std::memory_order_relaxed) != 0) {
    gctpMutex.lock();
}

GctpSession::~GctpSession() { gctpMutex.unlock(); }

// When the last point fails the result is n, just as on success, so only `error` tells the two
// apart. With n of 0 or less nothing is written.
int GctpSession::transform(int n, const double* inX, const double* inY, double* outX, double* outY, long& error) {
    error = 0;
    for (int i = 0; i < n; ++i) {
        // The pair is copied before any output is stored, so the output arrays may be the input
        // arrays themselves.
        double incoor[2] = {inX[i], inY[i]};
        // GCTP leaves the pair alone for a point it cannot project.
        double outcoor[2] = {NAN, NAN};
        long iflg = 0;
        if (debug_) std::printf("calling gctp x=%f y=%f\n", incoor[0], incoor[1]);
        gctp(incoor, &in_.sys, &in_.zone, in_.parm, &in_.unit, &in_.datum, &files_.ipr, files_.efile, &files_.jpr,
             files_.pfile, outcoor, &out_.sys, &out_.zone, out_.parm, &out_.unit, &out_.datum, files_.fn27,
             files_.fn83, &iflg);
        if (debug_) std::printf("back from gctp x=%f y=%f\n", outcoor[0], outcoor[1]);
        // Stored before the error test, so that a failing point also overwrites its output slots.
        outX[i] = outcoor[0];
        outY[i] = outcoor[1];
        if (iflg != 0) {
            std::printf("gctp transform ERROR value is %ld\n", iflg);
            displayError(static_cast<int>(iflg));
            error = iflg;
            // A failure at index 2 returns 3, counting the failing point.
            return i + 1;
        }
    }
    return n;
}

long transformPoints(int n, const double* inX, const double* inY, double* outX, double* outY, GctpSide& in,
                     GctpSide& out, GctpFiles& files) {
    GctpSession session(in, out, files);
    long error = 0;
    // The count of points written is dropped here; a caller that needs it must use a session
    // directly.
    session.transform(n, inX, inY, outX, outY, error);
    return error;
}

}  // namespace xolutil
