// Bridge of qev.map.transform.CoordinateTransform: coordinate pairs from one map projection to
// another through GCTP, one point at a time, stopping at the first point GCTP cannot transform.
#include <jni.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "ClassicLocale.h"
#include "GctpTransform.h"
#include "JniSupport.h"
#include "UtilJni.h"
#include "qev_map_transform_CoordinateTransform.h"

namespace xolutil {

// The common length of the four coordinate arrays; -1 when one is null or the lengths differ.
int getNumCoors(JNIEnv* env, jdoubleArray inX, jdoubleArray inY, jdoubleArray outX, jdoubleArray outY) {
    if (inX == nullptr || inY == nullptr || outX == nullptr || outY == nullptr) {
        std::printf("getNumCoors: null array passed in\n");
        return -1;
    }
    const jsize n = env->GetArrayLength(inX);
    if (env->GetArrayLength(inY) != n || env->GetArrayLength(outX) != n || env->GetArrayLength(outY) != n) return -1;
    if (transformDebug.load(std::memory_order_relaxed)) std::printf("number of coordinates is %d\n", static_cast<int>(n));
    return n;
}

namespace {

// Points go through GCTP a block at a time: the block's coordinates are copied out of the Java
// arrays and its results copied back, so that no copy of a whole array is made.
constexpr int kBlock = 1024;

// The first 15 parameters of the Java array; those it does not supply are 0.
void copyParameters(JNIEnv* env, jdoubleArray from, double (&parm)[15]) {
    const jsize n = env->GetArrayLength(from);
    env->GetDoubleArrayRegion(from, 0, n < 15 ? n : 15, parm);
}

// A State Plane parameter file must exist for every transformation.
bool reachable(const std::string& path, const char* which) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::printf("can't access %s file [%s] error %d\n", which, path.c_str(), errno);
    return false;
}

}  // namespace

}  // namespace xolutil

extern "C" {

JNIEXPORT jlong JNICALL Java_qev_map_transform_CoordinateTransform_gctp(
    JNIEnv* env, jclass, jdoubleArray inX, jdoubleArray inY, jlong inSys, jlong inZone, jdoubleArray inParm,
    jlong inUnit, jlong inDatum, jlong errorPrint, jstring errorFile, jlong parmPrint, jstring parmFile,
    jdoubleArray outX, jdoubleArray outY, jlong outSys, jlong outZone, jdoubleArray outParm, jlong outUnit,
    jlong outDatum, jstring fn27, jstring fn83) {
    using namespace xolutil;
    return jnib::guard(env, jlong(-1), [&]() -> jlong {
        const ClassicLocale classic;
        GctpSide in{static_cast<long>(inSys), static_cast<long>(inZone), static_cast<long>(inUnit),
                    static_cast<long>(inDatum), {}};
        GctpSide out{static_cast<long>(outSys), static_cast<long>(outZone), static_cast<long>(outUnit),
                     static_cast<long>(outDatum), {}};

        // Private copies of the four names: GCTP takes writable texts.
        const jstring names[4] = {errorFile, parmFile, fn27, fn83};
        std::string copies[4];
        for (int i = 0; i < 4; ++i) {
            if (missing(names[i], "gctp: null file name passed in\n") ||
                !fileNameOf(env, names[i], copies[i], "gctp: file name holds a NUL character\n"))
                return -1;
        }
        GctpFiles files{static_cast<long>(errorPrint), copies[0].data(), static_cast<long>(parmPrint),
                        copies[1].data(), copies[2].data(), copies[3].data()};

        transformDebug.store(files.ipr == 0 ? 1 : 0, std::memory_order_relaxed);
        const int n = getNumCoors(env, inX, inY, outX, outY);
        const bool debug = transformDebug.load(std::memory_order_relaxed) != 0;
        if (debug) {
            std::printf("eFile is [%s]\n", files.efile);
            std::printf("pFile is [%s]\n", files.pfile);
        }
        if (n < 1) return -1;
        if (!gctpCodesValid(in, out, files.ipr, files.jpr)) return -1;
        if (missing(inParm, "gctp: null parameter array passed in\n") ||
            missing(outParm, "gctp: null parameter array passed in\n"))
            return -1;

        // Both sides' parameters go to GCTP as given: a scale factor of 0.9996 stays 0.9996.
        copyParameters(env, inParm, in.parm);
        copyParameters(env, outParm, out.parm);
        if (!reachable(copies[2], "fn27") || !reachable(copies[3], "fn83") || !gctpReportsWritable(files)) return -1;
        if (debug) std::printf("fn27 file is [%s] fn83 file is [%s]\n", files.fn27, files.fn83);

        GctpSession session(in, out, files);
        double x[kBlock], y[kBlock], u[kBlock], v[kBlock];
        for (int first = 0; first < n; first += kBlock) {
            const int m = n - first < kBlock ? n - first : kBlock;
            env->GetDoubleArrayRegion(inX, first, m, x);
            env->GetDoubleArrayRegion(inY, first, m, y);
            long error = 0;
            const int written = session.transform(m, x, y, u, v, error);
            // Each block is read before its results are written: an output array may be an input.
            env->SetDoubleArrayRegion(outX, first, written, u);
            env->SetDoubleArrayRegion(outY, first, written, v);
            if (error != 0) return static_cast<jlong>(error);
        }
        return jlong(0);
    });
}

}  // extern "C"
