// Bridges of the loss-method classes.
#include "JniBridge.h"
#include "Loss.h"
#include "libRivex_LossInitialConstant.h"
#include "libRivex_LossScs.h"

extern "C" {

JNIEXPORT void JNICALL Java_libRivex_LossInitialConstant_jniLossInitialConstant(
    JNIEnv* env, jclass, jint jInterval, jdouble jStartInitialLoss, jdoubleArray jEndInitialLoss,
    jdouble jConstantLossRate, jdouble jimperviousAreaRatio, jint jNumberPrecip, jdoubleArray jPrecip,
    jdoubleArray jExcess, jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        const long long n = jnib::count(jNumberPrecip);
        call.need(jEndInitialLoss, "jEndInitialLoss", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jPrecip, "jPrecip", n);
        call.need(jExcess, "jExcess", n);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pEndInitialLoss = call.doubles(jEndInitialLoss);
        call.intOut(jErrorCode, &errorcode);
        auto pPrecip = call.doubles(jPrecip);
        auto pExcess = call.doubles(jExcess);
        if (!call.ok()) return;
        rivex::lossinitialconstant(jInterval, jStartInitialLoss, pEndInitialLoss(1), jConstantLossRate,
                                   jimperviousAreaRatio, jNumberPrecip, pPrecip, pExcess, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

JNIEXPORT void JNICALL Java_libRivex_LossScs_jniLossScsCurveNumber(
    JNIEnv* env, jclass, jdouble jCurveNumber, jdouble jInitialAbstraction, jdouble jInitialCumulativePrecip,
    jdoubleArray jFinalCumulativePrecip, jdouble jImperviousAreaRatio, jint jNumberPrecip, jdoubleArray jPrecip,
    jdoubleArray jExcess, jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        const long long n = jnib::count(jNumberPrecip);
        call.need(jFinalCumulativePrecip, "jFinalCumulativePrecip", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jPrecip, "jPrecip", n);
        call.need(jExcess, "jExcess", n);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pFinalCumulativePrecip = call.doubles(jFinalCumulativePrecip);
        call.intOut(jErrorCode, &errorcode);
        auto pPrecip = call.doubles(jPrecip);
        auto pExcess = call.doubles(jExcess);
        if (!call.ok()) return;
        rivex::lossscscurvenumber(jCurveNumber, jInitialAbstraction, jInitialCumulativePrecip,
                                  pFinalCumulativePrecip(1), jImperviousAreaRatio, jNumberPrecip, pPrecip, pExcess,
                                  errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

}  // extern "C"
