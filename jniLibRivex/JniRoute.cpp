// Bridges of the channel-routing classes.
#include "JniBridge.h"
#include "RouteMuskingum.h"
#include "libRivex_RouteMuskingum.h"

extern "C" {

JNIEXPORT void JNICALL Java_libRivex_RouteMuskingum_jniRouteMuskingum(
    JNIEnv* env, jclass, jint jInterval, jdouble jK, jdouble jX, jint jSteps, jdoubleArray jInitialSubreachOutflow,
    jdoubleArray jFinalSubreachOutflow, jint jNumberFlows, jdoubleArray jInflow, jdoubleArray jOutflow,
    jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        const long long reaches = jnib::count(jSteps);
        const long long flows = jnib::count(jNumberFlows);
        call.need(jInitialSubreachOutflow, "jInitialSubreachOutflow", reaches);
        call.need(jFinalSubreachOutflow, "jFinalSubreachOutflow", reaches);
        call.need(jInflow, "jInflow", flows);
        call.need(jOutflow, "jOutflow", flows);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pInitialSubreachOutflow = call.doubles(jInitialSubreachOutflow);
        auto pFinalSubreachOutflow = call.doubles(jFinalSubreachOutflow);
        auto pInflow = call.doubles(jInflow);
        auto pOutflow = call.doubles(jOutflow);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        rivex::routemuskingum(jInterval, jK, jX, jSteps, pInitialSubreachOutflow, pFinalSubreachOutflow,
                              jNumberFlows, pInflow, pOutflow, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

}  // extern "C"
