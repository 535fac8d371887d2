// Bridge of qev.qevlib.grid.LoadHDP: an hourly digital precipitation product into the caller's
// float array, its scan time into a QevTime and its HRAP placement into four intContainers.
#include <jni.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ClassicLocale.h"
#include "JniSupport.h"
#include "RadarData.h"
#include "UtilJni.h"
#include "qev_qevlib_grid_LoadHDP.h"

namespace xolutil {

// The loader's placeholder, kept beside it and called by nobody.
jint loadHdpStub(JNIEnv*, jclass, jfloatArray, jstring, jobject, jstring, jobject, jobject, jobject, jobject) {
    std::printf("(jni) loadHDP entry\n");
    return -1;
}

namespace {

// Hands the scan time to the QevTime object's set(String). False with the failure printed, or
// with the exception of the lookup or of the method pending.
bool setScanTime(JNIEnv* env, jobject time, const char* text) {
    jmethodID set = holderMethod(env, time, "set", "(Ljava/lang/String;)I", "(jni)Failed to find QevTime.set(String)\n",
                                 "(jni)Failed to find QevTime java class\n");
    if (set == nullptr) return false;
    jstring s = jnib::newJavaString(env, text, static_cast<int>(std::strlen(text)));
    if (s == nullptr) return false;
    std::printf("date/time is %s\n", text);
    env->CallIntMethod(time, set, s);
    env->DeleteLocalRef(s);
    return !env->ExceptionCheck();
}

}  // namespace

}  // namespace xolutil

extern "C" {

JNIEXPORT jint JNICALL Java_qev_qevlib_grid_LoadHDP_jni_1LoadHDP(JNIEnv* env, jclass, jfloatArray data,
                                                                 jstring fileName, jobject time, jstring /*site*/,
                                                                 jobject hrapx, jobject hrapy, jobject ncols,
                                                                 jobject nrows) {
    using namespace xolutil;
    return jnib::guard(env, jint(-1), [&]() -> jint {
        const ClassicLocale classic;
        std::printf("(jni) loadHDP entry\n");
        // The product's site string is not read: the decoded site goes only to the trace.
        const jobject holders[4] = {hrapx, hrapy, ncols, nrows};
        if (missing(data, "(jni) loadHDP: no data array\n") || missing(fileName, "(jni) loadHDP: no file name\n") ||
            missing(hrapx, "(jni) loadHDP: no intContainer for the HRAP column\n") ||
            missing(hrapy, "(jni) loadHDP: no intContainer for the HRAP row\n") ||
            missing(ncols, "(jni) loadHDP: no intContainer for the column count\n") ||
            missing(nrows, "(jni) loadHDP: no intContainer for the row count\n"))
            return -1;

        HdpGrid hdp;
        int status = 0;
        {
            std::string name;
            if (!fileNameOf(env, fileName, name, "(jni) loadHDP: file name holds a NUL character\n")) return -1;
            std::printf("(jni)Processing file: %s\n", name.c_str());
            status = loadHdp(name.c_str(), hdp);
        }
        if (status != 0) return status;

        if (time != nullptr && !setScanTime(env, time, hdp.scanTime.get())) return -1;

        const jsize length = env->GetArrayLength(data);
        const int cells = hdp.ncols * hdp.nrows;
        if (length != cells) {
            std::printf("(jni) unequals array length java %d C++ %d\n", static_cast<int>(length), cells);
            return -1;
        }
        // The application takes the negated largest float as missing.
        float* grid = hdp.grid.get();
        for (int i = 0; i < cells; ++i)
            if (double(grid[i]) < -1.0E37) grid[i] = -3.4028235E38f;
        env->SetFloatArrayRegion(data, 0, cells, grid);
        if (env->ExceptionCheck()) return -1;

        const jint values[4] = {hdp.hrapx, hdp.hrapy, hdp.ncols, hdp.nrows};
        if (!setIntContainers(env, holders, values, 4)) return -1;
        return hdp.badrecord;
    });
}

}  // extern "C"
