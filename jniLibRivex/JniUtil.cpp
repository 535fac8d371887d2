// Bridges of class libRivex.Util: series conversions, reservoir capacity, earth distance, error codes.
#include "EarthDistance.h"
#include "ErrorCode.h"
#include "JniBridge.h"
#include "ReservoirCapacity.h"
#include "TimeSeries.h"
#include "Undefined.h"
#include "libRivex_Util.h"

#include <vector>

extern "C" {

// --- Series conversions and reservoir capacity -------------------------------------------

JNIEXPORT void JNICALL Java_libRivex_Util_jniChangeTimeInterval(JNIEnv* env, jclass, jdouble jDtIn, jdouble jDtOut,
                                                                jint jNumberIn, jint jNumberOut,
                                                                jdoubleArray jValuesIn, jdoubleArray jValuesOut) {
    // Input and output have separate lengths because the two intervals differ. The routine has no
    // error code or message, so the bridge ends with the release.
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        call.need(jValuesIn, "jValuesIn", jnib::count(jNumberIn));
        call.need(jValuesOut, "jValuesOut", jnib::count(jNumberOut));
        if (!call.ok()) return;
        auto pValuesIn = call.doubles(jValuesIn);
        auto pValuesOut = call.doubles(jValuesOut);
        if (!call.ok()) return;
        rivex::changetimeinterval(jDtIn, jDtOut, jNumberIn, jNumberOut, pValuesIn, pValuesOut);
        call.release();
    });
}

JNIEXPORT void JNICALL Java_libRivex_Util_jniIrregularToRegular(
    JNIEnv* env, jclass, jstring jDataType, jint jBaseDay, jint jNumberIn, jintArray jTimes, jdoubleArray jDataIn,
    jint jInterval, jint jStartDay, jint jStartTime, jint jNumberDesired, jintArray jNumberComputed,
    jdoubleArray jDataOut, jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // The times and the data are parallel arrays and share n. The output is sized by the
        // number desired, while the number actually computed comes back separately in
        // jNumberComputed.
        const long long n = jnib::count(jNumberIn);
        call.need(jDataType, "jDataType");
        call.need(jTimes, "jTimes", n);
        call.need(jDataIn, "jDataIn", n);
        call.need(jNumberComputed, "jNumberComputed", 1);
        call.need(jDataOut, "jDataOut", jnib::count(jNumberDesired));
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        int numberdata = 0;
        jnib::MessageBuffer msg;
        const std::string_view datatype = call.chars(jDataType);
        auto pDataIn = call.doubles(jDataIn);
        auto pDataOut = call.doubles(jDataOut);
        auto pTimes = call.ints(jTimes);
        // This extra test is needed because the next step already reads through pTimes. The copy
        // takes n elements, the length demanded above, and a failed pin must not get that far.
        if (!call.ok()) return;
        // The routine works on its own copy of the times.
        std::vector<int> times(pTimes.data(), pTimes.data() + n);
        // The two counters are registered only after the copy, so a second test follows before the
        // routine runs.
        call.intOut(jNumberComputed, &numberdata);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        // The routine sees the vector through a view, so times must outlive the call. Changing
        // this view to the pinned array would remove the separation between the routine and the
        // caller's times.
        rivex::irregulartoregular(datatype, jBaseDay, jNumberIn,
                                  views::Vec<const int>(times.data(), static_cast<int>(times.size())), pDataIn,
                                  jInterval, jStartDay, jStartTime, jNumberDesired, numberdata, pDataOut, errorcode,
                                  msg.text());
        // The Java side marks missing values with its own number.
        for (int i = 1; i <= numberdata; ++i)
            if (rivex::isundefineddbl(pDataOut(i))) pDataOut(i) = rivex::kJavaMissing;
        // The replacement of missing values writes through pDataOut, so it has to be finished
        // before the release. It covers elements 1 to numberdata; with 3 computed out of 5
        // desired, the last two are not examined, and with 0 the loop does not run.
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

JNIEXPORT void JNICALL Java_libRivex_Util_jniReservoirCapacity(JNIEnv* env, jclass, jint jNumberValues,
                                                               jdoubleArray jElevationTable, jdoubleArray jAreaTable,
                                                               jdoubleArray jStorageTable, jintArray jErrorCode,
                                                               jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // One count governs all three tables, so row i of each belongs together, and a single
        // short array is enough to stop the call before the routine.
        const long long n = jnib::count(jNumberValues);
        call.need(jElevationTable, "jElevationTable", n);
        call.need(jAreaTable, "jAreaTable", n);
        call.need(jStorageTable, "jStorageTable", n);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pElevationTable = call.doubles(jElevationTable);
        auto pAreaTable = call.doubles(jAreaTable);
        auto pStorageTable = call.doubles(jStorageTable);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        rivex::reservoircapacity(jNumberValues, pElevationTable, pAreaTable, pStorageTable, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

// --- Earth distance and error codes ------------------------------------------------------

// Great-circle distance: no arrays, no error code.
JNIEXPORT jdouble JNICALL Java_libRivex_Util_jniEarthDistance(JNIEnv*, jclass, jdouble jLat1, jdouble jLong1,
                                                              jdouble jLat2, jdouble jLong2) {
    // The routine returns its result through a reference, so a local receives it and is then
    // returned by value. With no Java objects involved, env is not needed.
    double distance = 0.0;
    rivex::earthdistance(jLat1, jLong1, jLat2, jLong2, distance);
    return distance;
}

JNIEXPORT jint JNICALL Java_libRivex_Util_jniEncodeErrorCode(JNIEnv*, jclass, jint jFunctionNumber,
                                                             jint jErrorNumber, jint jSeverity) {
    // The three parts are packed into one int by the routine; jniDecodeErrorCode takes such a code
    // apart again.
    int errorcode = 0;
    rivex::encodeerrorcode(jFunctionNumber, jErrorNumber, jSeverity, errorcode);
    return errorcode;
}

JNIEXPORT void JNICALL Java_libRivex_Util_jniDecodeErrorCode(JNIEnv* env, jclass, jint jErrorCode,
                                                             jobject jFunctionName, jintArray jErrorNumber,
                                                             jintArray jSeverity) {
    // The code to decode is a plain input here, so there is no error array and no MessageBuffer.
    // The results are two integers and a text.
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        call.need(jFunctionName, "jFunctionName");
        call.need(jErrorNumber, "jErrorNumber", 1);
        call.need(jSeverity, "jSeverity", 1);
        if (!call.ok()) return;

        int errornumber = 0;
        int severity = 0;
        call.intOut(jErrorNumber, &errornumber);
        call.intOut(jSeverity, &severity);
        if (!call.ok()) return;
        // The buffer has one char more than the view given to the routine. The routine can fill
        // kSubnameLength characters, and the last position, index kSubnameLength, is kept for the
        // terminator written below.
        char name[rivex::kSubnameLength + 1];
        rivex::decodeerrorcode(jErrorCode, views::Text(name, rivex::kSubnameLength), errornumber, severity);
        name[rivex::kSubnameLength] = '\0';
        // The two integers are handed over first, and the name is appended after that from the
        // local buffer, which the release does not affect.
        call.release();
        // The name is handed back for every code, success included.
        call.appendText(jFunctionName, name, rivex::kSubnameLength);
    });
}

}  // extern "C"
