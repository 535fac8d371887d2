// Bridges of the loss-method classes.
#include "JniBridge.h"
#include "Loss.h"
#include "libRivex_LossInitialConstant.h"
#include "libRivex_LossScs.h"

namespace {

// Both loss bridges pin the same arrays in the same order: the one-element carried state (end
// initial loss or final cumulative precipitation), the error code, precipitation, excess.
template <class Routine>
void lossbridge(JNIEnv* env, jdoubleArray jState, const char* stateName, jint jNumberPrecip, jdoubleArray jPrecip,
                jdoubleArray jExcess, jintArray jErrorCode, jobject jErrorMessage, Routine routine) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        const long long n = jnib::count(jNumberPrecip);
        call.need(jState, stateName, 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jPrecip, "jPrecip", n);
        call.need(jExcess, "jExcess", n);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pState = call.doubles(jState);
        call.intOut(jErrorCode, &errorcode);
        auto pPrecip = call.doubles(jPrecip);
        auto pExcess = call.doubles(jExcess);
        if (!call.ok()) return;
        routine(pState(1), pPrecip, pExcess, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_libRivex_LossInitialConstant_jniLossInitialConstant(
    JNIEnv* env, jclass, jint jInterval, jdouble jStartInitialLoss, jdoubleArray jEndInitialLoss,
    jdouble jConstantLossRate, jdouble jimperviousAreaRatio, jint jNumberPrecip, jdoubleArray jPrecip,
    jdoubleArray jExcess, jintArray jErrorCode, jobject jErrorMessage) {
    lossbridge(env, jEndInitialLoss, "jEndInitialLoss", jNumberPrecip, jPrecip, jExcess, jErrorCode, jErrorMessage,
               [&](double& endinitialloss, views::Vec<double> precip, views::Vec<double> excess, int& errorcode,
                   views::Text msg) {
                   rivex::lossinitialconstant(jInterval, jStartInitialLoss, endinitialloss, jConstantLossRate,
                                              jimperviousAreaRatio, jNumberPrecip, precip, excess, errorcode, msg);
               });
}

JNIEXPORT void JNICALL Java_libRivex_LossScs_jniLossScsCurveNumber(
    JNIEnv* env, jclass, jdouble jCurveNumber, jdouble jInitialAbstraction, jdouble jInitialCumulativePrecip,
    jdoubleArray jFinalCumulativePrecip, jdouble jImperviousAreaRatio, jint jNumberPrecip, jdoubleArray jPrecip,
    jdoubleArray jExcess, jintArray jErrorCode, jobject jErrorMessage) {
    lossbridge(env, jFinalCumulativePrecip, "jFinalCumulativePrecip", jNumberPrecip, jPrecip, jExcess, jErrorCode,
               jErrorMessage,
               [&](double& finalcumulativeprecip, views::Vec<double> precip, views::Vec<double> excess,
                   int& errorcode, views::Text msg) {
                   rivex::lossscscurvenumber(jCurveNumber, jInitialAbstraction, jInitialCumulativePrecip,
                                             finalcumulativeprecip, jImperviousAreaRatio, jNumberPrecip, precip,
                                             excess, errorcode, msg);
               });
}

}  // extern "C"
