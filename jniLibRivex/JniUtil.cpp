// Bridges of class libRivex.Util: error-code packing and unpacking.
#include "EarthDistance.h"
#include "ErrorCode.h"
#include "JniBridge.h"
#include "libRivex_Util.h"

extern "C" {

// Great-circle distance: no arrays, no error code.
JNIEXPORT jdouble JNICALL Java_libRivex_Util_jniEarthDistance(JNIEnv*, jclass, jdouble jLat1, jdouble jLong1,
                                                              jdouble jLat2, jdouble jLong2) {
    double distance = 0.0;
    rivex::earthdistance(jLat1, jLong1, jLat2, jLong2, distance);
    return distance;
}

JNIEXPORT jint JNICALL Java_libRivex_Util_jniEncodeErrorCode(JNIEnv*, jclass, jint jFunctionNumber,
                                                             jint jErrorNumber, jint jSeverity) {
    int errorcode = 0;
    rivex::encodeerrorcode(jFunctionNumber, jErrorNumber, jSeverity, errorcode);
    return errorcode;
}

JNIEXPORT void JNICALL Java_libRivex_Util_jniDecodeErrorCode(JNIEnv* env, jclass, jint jErrorCode,
                                                             jobject jFunctionName, jintArray jErrorNumber,
                                                             jintArray jSeverity) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        call.need(jFunctionName, "jFunctionName");
        call.need(jErrorNumber, "jErrorNumber", 1);
        call.need(jSeverity, "jSeverity", 1);
        if (!call.ok()) return;

        int errornumber = 0;
        int severity = 0;
        call.intOut(jErrorNumber, &errornumber);
        call.intOut(jSeverity, &severity);
        if (!call.ok()) return;
        char name[rivex::kSubnameLength + 1];
        rivex::decodeerrorcode(jErrorCode, views::Text(name, rivex::kSubnameLength), errornumber, severity);
        name[rivex::kSubnameLength] = '\0';
        call.release();
        // The name is handed back for every code, success included.
        call.appendText(jFunctionName, name, rivex::kSubnameLength);
    });
}

}  // extern "C"
