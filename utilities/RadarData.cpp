// Bridge of qev.qevlib.grid.RadarData: a netCDF precipitation grid into the application's
// holders, and the radar-data entries that have no work to do.
#include <jni.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ClassicLocale.h"
#include "JniSupport.h"
#include "RadarData.h"
#include "UtilJni.h"
#include "qev_qevlib_grid_RadarData.h"

namespace {

// Sets the long field "_value" of the two LongContainers, each looked up on its own class.
bool setLongContainers(JNIEnv* env, jobject first, jobject second, jlong a, jlong b) {
    constexpr const char* message = "(jni)Failed to find field ID for '_value' for LongContainer\n";
    // Both fields are found before either is written, so a failed lookup leaves both containers as
    // they were.
    jfieldID firstId = xolutil::holderField(env, first, "_value", "J", message);
    if (firstId == nullptr) return false;
    jfieldID secondId = xolutil::holderField(env, second, "_value", "J", message);
    if (secondId == nullptr) return false;
    env->SetLongField(first, firstId, a);
    env->SetLongField(second, secondId, b);
    return true;
}

}  // namespace

extern "C" {

// Returns 0 on success and -1 on failure. The holders are filled in the order grid, corners, nx
// and ny, time text, and nothing is undone: a failure at the corners leaves the new grid in its
// container with the old nx and ny beside it.
JNIEXPORT jint JNICALL Java_qev_qevlib_grid_RadarData_read2Array(JNIEnv* env, jclass, jstring fileName, jobject grid,
                                                                 jobject lat, jobject lon, jobject nxHolder,
                                                                 jobject nyHolder, jobject timeHolder) {
    using namespace xolutil;
    return jnib::guard(env, jint(-1), [&]() -> jint {
        const ClassicLocale classic;
        if (missing(fileName, "(jni) read2Array: no file name\n") ||
            missing(grid, "(jni) read2Array: no ShortArrayContainer\n") ||
            missing(lat, "(jni) read2Array: no FloatArrayContainer for latitudes\n") ||
            missing(lon, "(jni) read2Array: no FloatArrayContainer for longitudes\n") ||
            missing(nxHolder, "(jni) read2Array: no LongContainer for nx\n") ||
            missing(nyHolder, "(jni) read2Array: no LongContainer for ny\n") ||
            missing(timeHolder, "(jni) read2Array: no stringContainer\n"))
            return -1;

        // These own what the reader allocates, so each return below releases it.
        std::unique_ptr<short[]> values;
        std::unique_ptr<float[]> lats;
        std::unique_ptr<float[]> lons;
        std::unique_ptr<char[]> time;
        long nx = 0;
        long ny = 0;
        {
            std::string name;
            if (!fileNameOf(env, fileName, name, "(jni) read2Array: file name holds a NUL character\n")) return -1;
            std::printf("read2Array: netcdf file is [%s]\n", name.c_str());
            // The reader's convention is the reverse of this entry's: its 0 means failure, while 0
            // from here means success.
            if (read2Array(name.c_str(), values, lats, lons, &nx, &ny, time) == 0) return -1;
        }

        // The grid: setSize(n), then the n values into the holder's short array.
        const jint n = static_cast<jint>(nx * ny);
        // With nx 4 and ny 3 the container is asked for 12 values.
        jmethodID setSize = holderMethod(env, grid, "setSize", "(I)I",
                                         "(jni)Failed to find Method ID for 'setSize' for ShortArrayContainer\n");
        if (setSize == nullptr) return -1;
        env->CallIntMethod(grid, setSize, n);
        if (env->ExceptionCheck()) return -1;
        jfieldID arrayField =
            holderField(env, grid, "array", "[S", "(jni)Failed to find array Field ID in ShortArrayContainer\n");
        if (arrayField == nullptr) return -1;
        // Read after setSize, so that an array exchanged by that call is the one filled.
        auto array = static_cast<jshortArray>(env->GetObjectField(grid, arrayField));
        if (array == nullptr) {
            std::printf("(jni)Failed to find short array object in ShortArrayContainer\n");
            return -1;
        }
        const jsize length = env->GetArrayLength(array);
        // Extra room is fine: 12 values into an array of 20 leave the last 8 as they are. Too
        // little would make the copy throw, so it is refused with both sizes printed.
        if (length < n) {
            std::printf("(jni)short array of ShortArrayContainer holds %d values, the grid %d\n",
                        static_cast<int>(length), static_cast<int>(n));
            return -1;
        }
        env->SetShortArrayRegion(array, 0, n, values.get());
        // Allowed with an exception pending, which is why it can stand before the check.
        env->DeleteLocalRef(array);
        if (env->ExceptionCheck()) return -1;

        // The first three corner latitudes and longitudes.
        constexpr const char* setMessage = "(jni)Failed to find method ID for set for FloatArrayContainer\n";
        jmethodID setLat = holderMethod(env, lat, "set", "(IF)V", setMessage);
        if (setLat == nullptr) return -1;
        // Looked up separately from the latitude's, as a method ID belongs to the class it was
        // found on and the two holders may differ in class.
        jmethodID setLon = holderMethod(env, lon, "set", "(IF)V", setMessage);
        if (setLon == nullptr) return -1;
        // Both arrays must hold at least three values. Latitude and longitude of one corner are
        // set together, so an exception at index 1 leaves corner 0 complete.
        for (jint i = 0; i < 3; ++i) {
            // The jvalue form passes the float as a float, without the promotion to double of a
            // variable argument list.
            jvalue args[2];
            args[0].i = i;
            args[1].f = lats[i];
            env->CallVoidMethodA(lat, setLat, args);
            if (env->ExceptionCheck()) return -1;
            // Only the value changes; args[0] still holds the index for the second call.
            args[1].f = lons[i];
            env->CallVoidMethodA(lon, setLon, args);
            if (env->ExceptionCheck()) return -1;
        }

        if (!setLongContainers(env, nxHolder, nyHolder, nx, ny)) return -1;

        jfieldID stringField = holderField(env, timeHolder, "string", "Ljava/lang/String;",
                                           "(jni)Failed to find Field ID for 'string' for stringContainer\n");
        if (stringField == nullptr) return -1;
        // The time text must be present and end in NUL, since its length is measured here.
        jstring s = jnib::newJavaString(env, time.get(), static_cast<int>(std::strlen(time.get())));
        if (s == nullptr) return -1;
        env->SetObjectField(timeHolder, stringField, s);
        // The holder's field now refers to the string, so the local reference is no longer needed.
        env->DeleteLocalRef(s);
        return 0;
    });
}

// Reports success without doing anything; read2Array does not depend on it having been called.
JNIEXPORT jint JNICALL Java_qev_qevlib_grid_RadarData_jni_1Initialize(JNIEnv*, jclass) { return 0; }

// There is no native state to release, so this may be called at any time and any number of times.
JNIEXPORT jint JNICALL Java_qev_qevlib_grid_RadarData_jni_1delete(JNIEnv*, jclass) { return 0; }

// The result is -1 on every call, and no product is handed to Java.
JNIEXPORT jint JNICALL Java_qev_qevlib_grid_RadarData_jni_1getAFOS_1HDP(JNIEnv*, jclass) {
    // Products are decoded only through the loader; this entry makes its radar object and stops.
    const xolutil::RadarData radar;
    return -1;
}

}  // extern "C"
