// Bridges of class libRivex.Interpolation: Akima slopes and values of a table.
#include "Akima.h"
#include "JniBridge.h"
#include "libRivex_Interpolation.h"

extern "C" {

JNIEXPORT void JNICALL Java_libRivex_Interpolation_jniAkimaCoefficients(JNIEnv* env, jclass, jint jNumberPoints,
                                                                        jdoubleArray jXtable, jdoubleArray jYtable,
                                                                        jdoubleArray jCoefficients,
                                                                        jintArray jErrorCode, jobject jErrorMessage) {
    // Tables and slopes share one length rule, and the slopes are written into the caller's
    // jCoefficients, which the interpolation bridge takes as input.
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // Fewer than three points touch no element.
        const long long n = jNumberPoints >= 3 ? jNumberPoints : 0;
        // With 5 points each array needs 5 values; with 2 points n is 0, so a zero-length array
        // passes the check.
        call.need(jXtable, "jXtable", n);
        call.need(jYtable, "jYtable", n);
        call.need(jCoefficients, "jCoefficients", n);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pXtable = call.doubles(jXtable);
        auto pYtable = call.doubles(jYtable);
        auto pCoefficients = call.doubles(jCoefficients);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        // The original count is passed, not n, so the routine still sees a count below 3 and can
        // answer through errorcode and the message.
        rivex::akimacoefficients(jNumberPoints, pXtable, pYtable, pCoefficients, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

JNIEXPORT void JNICALL Java_libRivex_Interpolation_jniAkimaInterpolate(JNIEnv* env, jclass, jint jNumberPoints,
                                                                       jdoubleArray jXtable, jdoubleArray jYtable,
                                                                       jdoubleArray jCoefficients, jdouble jXvalue,
                                                                       jdoubleArray jYvalue, jintArray jErrorCode,
                                                                       jobject jErrorMessage) {
    // Slopes are taken from the caller's array and not computed here, so jCoefficients has to be
    // filled beforehand for a table of three or more points.
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // One point touches nothing; two are a straight line without slopes.
        const long long n = jNumberPoints >= 2 ? jNumberPoints : 0;
        call.need(jXtable, "jXtable", n);
        call.need(jYtable, "jYtable", n);
        // The slope array has its own limit: 2 points need 2 table values but no slopes, 3 points
        // need 3 of each, and 1 point needs none of either.
        call.need(jCoefficients, "jCoefficients", jNumberPoints >= 3 ? n : 0);
        call.need(jYvalue, "jYvalue", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pXtable = call.doubles(jXtable);
        auto pYtable = call.doubles(jYtable);
        auto pCoefficients = call.doubles(jCoefficients);
        auto pYvalue = call.doubles(jYvalue);
        // Registers the address of errorcode, not its present value, so what the routine stores
        // there later is what the release copies out.
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        // The interpolated value is written by reference into element 0 of jYvalue. The tables are
        // passed whole, together with the unclamped point count.
        rivex::akimainterpolate(jNumberPoints, pXtable, pYtable, pCoefficients, jXvalue, pYvalue(1), errorcode,
                                msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

}  // extern "C"
