// Bridge of qev.qevlib.grid.LoadXMRG: an XMRG grid into the application's holders. The scan
// time comes from the product header's valid time, else from the file name, else from the
// header's save time; without one nothing else is handed over.
#include <jni.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "ClassicLocale.h"
#include "JniSupport.h"
#include "UtilJni.h"
#include "XmrgFile.h"
#include "qev_qevlib_grid_LoadXMRG.h"

namespace xolutil {

// Unscoped on purpose of use: No is 0, so a result can be tested directly as !defined.
enum NoYes { No = 0, Yes = 1 };

// No stands for three outcomes: the method was not found, the call threw, or the object answered
// false. Only a pending exception tells the second from the third, so jniGetXMRG checks for one
// after each attempt before it tries the next source.
NoYes timeIsDefined(jobject time, JNIEnv* env) {
    jmethodID isDefined = holderMethod(env, time, "isDefined", "()Z", "(jni)Failed to find QevTime.isDefined()\n",
                                       "(jni)Failed to find QevTime java class\n");
    if (isDefined == nullptr) return No;
    const jboolean defined = env->CallBooleanMethod(time, isDefined);
    if (env->ExceptionCheck()) return No;
    return defined ? Yes : No;
}

// Hands the date text (day, month name, year) and the time text (hour, "00") to the QevTime
// object's set(String, String). -1 on a failure, which leaves the exception pending.
int scanTimeToQevTime(const char* year, const char* month, const char* day, const char* hour,
                      const char* /*minute*/, jobject time, JNIEnv* env) {
    std::string date;
    std::string tm;
    // The minute is not passed on: a scan at 18:45 reaches the QevTime object with hour 18 and
    // minutes 00.
    scanTimeTexts(year, month, day, hour, date, tm);
    std::printf("dt: %s\n", date.c_str());
    std::printf("tm: %s\n", tm.c_str());
    jmethodID set = holderMethod(env, time, "set", "(Ljava/lang/String;Ljava/lang/String;)I",
                                 "(jni)Failed to find QevTime.set(String, String)\n",
                                 "(jni)Failed to find QevTime java class\n");
    if (set == nullptr) return -1;
    jstring jdate = jnib::newJavaString(env, date.data(), static_cast<int>(date.size()));
    if (jdate == nullptr) return -1;
    jstring jtime = jnib::newJavaString(env, tm.data(), static_cast<int>(tm.size()));
    if (jtime == nullptr) return -1;
    std::printf("date/time is %s %s\n", date.c_str(), tm.c_str());
    // The int that set returns is dropped, so only an exception counts as a failure here. Whether
    // the texts gave a usable time is asked afterwards, in fromParts.
    env->CallIntMethod(time, set, jdate, jtime);
    // Deleting local references is allowed while an exception is pending, so both can go before
    // the check.
    env->DeleteLocalRef(jdate);
    env->DeleteLocalRef(jtime);
    return env->ExceptionCheck() ? -1 : 0;
}

namespace {

// A set that went through is not yet a Yes: the object's own isDefined has the last word. When
// handing over the texts fails, the object is not asked, as no further Java method may be called
// with an exception pending.
NoYes fromParts(const ScanTimeParts& p, jobject time, JNIEnv* env) {
    if (scanTimeToQevTime(p.year.c_str(), p.month.c_str(), p.day.c_str(), p.hour.c_str(), p.minute.c_str(), time,
                          env) != 0)
        return No;
    return timeIsDefined(time, env);
}

}  // namespace

// Serves the valid time and the save time of the product header, and the raw text that
// getScanTimeFromFileHeader reads.
NoYes getScanTimeFromDateField(char* field, jobject time, JNIEnv* env) {
    return fromParts(dateFieldTime(field), time, env);
}

// The name must end in NUL, since its length is measured here. It is the whole name the caller
// passed in, directories included.
NoYes getScanTimeFromFileName(char* name, jobject time, JNIEnv* env) {
    const std::string_view n(name);
    std::printf("xmrg: %s\n", name);
    std::printf("isize: %zu\n", n.size());
    ScanTimeParts parts;
    // A name without a recognizable time leaves the object untouched, and the answer is then
    // whether it already held a time.
    if (!xmrgNameTime(n, parts)) return timeIsDefined(time, env);
    return fromParts(parts, time, env);
}

// Reads from the file's current position and moves it on by up to 20 bytes, so the caller must
// have placed the file at the date text.
NoYes getScanTimeFromFileHeader(std::FILE* file, jobject time, JNIEnv* env) {
    // One byte more than is read: the zero fill keeps the text terminated after a full 20 bytes,
    // and after a short or failed read it simply ends earlier.
    char dttm[21] = {};
    const std::size_t got = std::fread(dttm, 1, 20, file);
    (void)got;
    std::printf("dttm: %20.20s\n", dttm);
    return getScanTimeFromDateField(dttm, time, env);
}

}  // namespace xolutil

extern "C" {

// Returns 0 on success, 1 when no source gives a scan time, and -1 on other failures. The holders
// are filled in the order time, grid, then the four integers, so a late failure leaves the earlier
// ones changed: if reading the rows fails, the time is set and the container has been resized, but
// the integers are untouched.
JNIEXPORT jint JNICALL Java_qev_qevlib_grid_LoadXMRG_jniGetXMRG(JNIEnv* env, jclass, jstring fileName, jobject hrapi,
                                                                jobject hrapj, jobject ncols, jobject nrows,
                                                                jobject time, jobject /*unused*/, jobject data) {
    using namespace xolutil;
    // The result is kept instead of returned at once, so that each return inside the lambda still
    // passes the flush at the end.
    const jint status = jnib::guard(env, jint(-1), [&]() -> jint {
        const ClassicLocale classic;
        // The order must match hvalues below, since setIntContainers pairs the two arrays by
        // index.
        const jobject holders[4] = {hrapi, hrapj, ncols, nrows};
        if (missing(fileName, "(jni) jniGetXMRG: no file name\n") ||
            missing(hrapi, "(jni) jniGetXMRG: no intContainer for origin I\n") ||
            missing(hrapj, "(jni) jniGetXMRG: no intContainer for origin J\n") ||
            missing(ncols, "(jni) jniGetXMRG: no intContainer for the column count\n") ||
            missing(nrows, "(jni) jniGetXMRG: no intContainer for the row count\n") ||
            missing(time, "(jni) jniGetXMRG: no QevTime object\n") ||
            missing(data, "(jni) jniGetXMRG: no FloatArrayContainer\n"))
            return -1;

        std::string name;
        if (!fileNameOf(env, fileName, name, "(jni) jniGetXMRG: file name holds a NUL character\n")) return -1;
        XmrgReader reader;
        // The reader is used in one fixed sequence: open, grid header, product information,
        // remaining header records, rows. The || chains keep it, because a step that fails stops
        // the ones after it.
        if (!reader.open(name.c_str())) return -1;
        XmrgGridHeader header;
        XmrgProductInfo info;
        if (!reader.readGridHeader(header) || !reader.readProductInfo(info)) return -1;

        // Scan time; a conversion that fails (its exception pending) ends the call there.
        // A time already defined keeps its value unless the file has a valid time.
        NoYes defined = std::string_view(info.validDateTime) != "NULL"
                            ? getScanTimeFromDateField(info.validDateTime, time, env)
                            : timeIsDefined(time, env);
        // Must come before the next attempt: a No caused by an exception would otherwise lead on
        // to more Java calls with that exception pending.
        if (env->ExceptionCheck()) return -1;
        if (!defined) {
            defined = getScanTimeFromFileName(name.data(), time, env);
            if (env->ExceptionCheck()) return -1;
        }
        // The text NULL in a header field marks it as having no time. The save time is the last
        // resort, tried only when neither the valid time nor the file name left the object
        // defined.
        if (!defined && std::string_view(info.saveDateTime) != "NULL") {
            defined = getScanTimeFromDateField(info.saveDateTime, time, env);
            if (env->ExceptionCheck()) return -1;
        }
        // The separate result 1 lets the caller tell a grid without a time from one that could not
        // be read. The data container and the four intContainers have not been touched yet.
        if (!defined) {
            std::printf("ScanTime is not defined!\n");
            std::printf("stopping gridLoadXMRG\n");
            return 1;
        }

        if (!reader.skipHeaderRecords() || !reader.rowsFit()) return -1;
        std::printf("numi: %d\n", header.columns);
        std::printf("numj: %d\n", header.rows);
        // A grid of 3 columns and 2 rows gives 6 cells; the same count sizes the Java array, the
        // local buffer and the copy.
        const jint cells = header.columns * header.rows;
        jmethodID setSize = holderMethod(env, data, "setSize", "(I)I",
                                         "(jni)Failed to find Method ID for 'setSize' for FloatArrayContainer\n");
        if (setSize == nullptr) return -1;
        // The returned int is not looked at; the length check below shows whether there is enough
        // room.
        env->CallIntMethod(data, setSize, cells);
        if (env->ExceptionCheck()) return -1;
        jfieldID arrayField = holderField(env, data, "array", "[F",
                                          "(jni) failed to find 'array' field ID for FloatArrayContainer\n");
        if (arrayField == nullptr) return -1;
        // Fetched only after setSize, so that an array the container replaced during that call is
        // not the one filled.
        auto array = static_cast<jfloatArray>(env->GetObjectField(data, arrayField));
        if (array == nullptr) {
            std::printf("(jni) Failed to get 'array' field for FloatArrayContainer\n");
            return -1;
        }
        const jsize length = env->GetArrayLength(array);
        // A longer array is accepted and its tail left alone; a shorter one is refused here, where
        // SetFloatArrayRegion would throw.
        if (length < cells) {
            std::printf("(jni) 'array' of FloatArrayContainer holds %d values, the grid %d\n", static_cast<int>(length),
                        cells);
            return -1;
        }
        // The rows are read whole before any value is handed over.
        std::unique_ptr<float[]> values(new (std::nothrow) float[static_cast<std::size_t>(cells) + 1]);
        // The nothrow form gives null instead of throwing, so the size that failed can be printed.
        if (!values) {
            std::printf("(jni) cannot allocate a grid of %d values\n", cells);
            return -1;
        }
        if (!reader.readRows(values.get())) return -1;
        env->SetFloatArrayRegion(array, 0, cells, values.get());
        if (env->ExceptionCheck()) return -1;
        reader.close();
        std::printf("hrapi: %d\n", header.originI);
        std::printf("hrapj: %d\n", header.originJ);

        // The integers go last, when the grid is already in place.
        const jint hvalues[4] = {header.originI, header.originJ, header.columns, header.rows};
        if (!setIntContainers(env, holders, hvalues, 4)) return -1;
        return 0;
    });
    // The trace goes through the C library's buffer, which the JVM's own output never flushes: hand
    // it on now, so it stands beside the application's output of this call.
    std::fflush(stdout);
    return status;
}

}  // extern "C"
