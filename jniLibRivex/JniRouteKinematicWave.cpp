// Bridges of kinematic-wave reach routing and its channel-loss setting.
#include "JniBridge.h"
#include "KWave.h"
#include "libRivex_RouteKinematicWave.h"

extern "C" {

JNIEXPORT void JNICALL Java_libRivex_RouteKinematicWave_jniRouteKinematicWave(
    JNIEnv* env, jclass, jint jInterval, jdouble jLength, jdouble jEnergySlope, jdouble jManningsN,
    jstring jChannelShape, jdouble jWidth, jdouble jSideSlope, jint jNumberIncrements, jint jNumberNodes,
    jboolean jUseNumberNodes, jdoubleArray jFlowAtNode, jdoubleArray jFinalFlowAtNode, jint jNumberFlows,
    jdoubleArray jInflow, jdoubleArray jLateralInflow, jdoubleArray jOutflow, jdoubleArray jChannelLoss,
    jdoubleArray jDtn, jdoubleArray jDx, jdoubleArray jPeakOutflow, jdoubleArray jTimeToPeak,
    jdoubleArray jMaxCelerity, jdoubleArray jInitialVolume, jdoubleArray jFinalVolume, jdoubleArray jInflowVolume,
    jdoubleArray jOutflowVolume, jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // The node arrays are checked against jNumberNodes even when jUseNumberNodes is false, so
        // the caller must supply a count that matches its arrays in both modes.
        const long long nodes = jnib::count(jNumberNodes);
        const long long flows = jnib::count(jNumberFlows);
        call.need(jChannelShape, "jChannelShape");
        call.need(jFlowAtNode, "jFlowAtNode", nodes);
        call.need(jFinalFlowAtNode, "jFinalFlowAtNode", nodes);
        call.need(jInflow, "jInflow", flows);
        call.need(jLateralInflow, "jLateralInflow", flows);
        call.need(jOutflow, "jOutflow", flows);
        // The channel losses are handed back as they came; no routine reads them.
        call.need(jChannelLoss, "jChannelLoss", 0);
        // The nine results from here to jOutflowVolume are single doubles. Java passes primitives
        // by value, so each travels in an array whose first element is written.
        call.need(jDtn, "jDtn", 1);
        call.need(jDx, "jDx", 1);
        call.need(jPeakOutflow, "jPeakOutflow", 1);
        call.need(jTimeToPeak, "jTimeToPeak", 1);
        call.need(jMaxCelerity, "jMaxCelerity", 1);
        call.need(jInitialVolume, "jInitialVolume", 1);
        call.need(jFinalVolume, "jFinalVolume", 1);
        call.need(jInflowVolume, "jInflowVolume", 1);
        call.need(jOutflowVolume, "jOutflowVolume", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        // A string_view does not own its characters. They belong to what call holds, so shape must
        // be used before release().
        const std::string_view shape = call.chars(jChannelShape);
        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pFlowAtNode = call.doubles(jFlowAtNode);
        auto pFinalFlowAtNode = call.doubles(jFinalFlowAtNode);
        auto pInflow = call.doubles(jInflow);
        auto pLateralInflow = call.doubles(jLateralInflow);
        auto pOutflow = call.doubles(jOutflow);
        // The returned view is dropped on purpose: the array takes part in the pinning, but
        // nothing is read from it or passed on. This is why a required length of 0 is enough for
        // it above.
        call.doubles(jChannelLoss);
        auto pDtn = call.doubles(jDtn);
        auto pDx = call.doubles(jDx);
        auto pPeakOutflow = call.doubles(jPeakOutflow);
        auto pTimeToPeak = call.doubles(jTimeToPeak);
        auto pMaxCelerity = call.doubles(jMaxCelerity);
        auto pInitialVolume = call.doubles(jInitialVolume);
        auto pFinalVolume = call.doubles(jFinalVolume);
        auto pInflowVolume = call.doubles(jInflowVolume);
        auto pOutflowVolume = call.doubles(jOutflowVolume);
        // The error code is registered last, after the double arrays, and one ok() then covers the
        // whole series of pinning calls. No view may be indexed before that test, since a failed
        // call leaves nothing to index.
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        // The views are indexed from 1, so pDtn(1) is element 0 of the Java array, passed by
        // reference for the routine to write. Arrays with a count go over as whole views instead.
        // The nine scalars share one type, so only their order ties each result to its Java array.
        rivex::routekinematicwave(jInterval, jLength, jEnergySlope, jManningsN, shape, jWidth, jSideSlope,
                                  jNumberIncrements, jNumberNodes, jUseNumberNodes != JNI_FALSE, pFlowAtNode,
                                  pFinalFlowAtNode, jNumberFlows, pInflow, pLateralInflow, pOutflow, pDtn(1), pDx(1),
                                  pPeakOutflow(1), pTimeToPeak(1), pMaxCelerity(1), pInitialVolume(1),
                                  pFinalVolume(1), pInflowVolume(1), pOutflowVolume(1), errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

JNIEXPORT void JNICALL Java_libRivex_RouteKinematicWave_jniSetKWaveChannelLoss(JNIEnv* env, jclass,
                                                                              jint jMethodNumber,
                                                                              jdouble jLossFlowRate,
                                                                              jdouble jLossFraction) {
    // The three arguments are plain numbers, so there is nothing to check, pin or release, and no
    // RivexCall is made. The guard still wraps the call, as in the routing bridge. Nothing is
    // handed back to Java, neither an error code nor a message.
    jnib::guard(env, [&] { rivex::setkwavechannelloss(jMethodNumber, jLossFlowRate, jLossFraction); });
}

}  // extern "C"
