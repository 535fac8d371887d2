// Bridge of the baseflow class. The routine reports no errors: there is no error code or message.
#include "Baseflow.h"
#include "JniBridge.h"
#include "libRivex_BaseflowRecession.h"

extern "C" {

// The two scalar results and three series are pinned in the order they are checked, and the
// routine writes straight into the pinned elements.
JNIEXPORT void JNICALL Java_libRivex_BaseflowRecession_jniBaseflowQev1(
    JNIEnv* env, jclass, jint jInterval, jdouble jRecessionConstant, jdouble jInitialBaseflow,
    jdoubleArray jFinalBaseflow, jdouble jFlowToPeakRatio, jdoubleArray jPeakFlow, jdouble jThresholdFlow,
    jint jNumberFlows, jdoubleArray jDirectRunoff, jdoubleArray jBaseflow, jdoubleArray jOutflow) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // A negative flow count becomes 0 here, so the series checks ask for no elements; with 24
        // flows each series must hold at least 24 values.
        const long long n = jnib::count(jNumberFlows);
        call.need(jFinalBaseflow, "jFinalBaseflow", 1);
        call.need(jPeakFlow, "jPeakFlow", 1);
        call.need(jDirectRunoff, "jDirectRunoff", n);
        call.need(jBaseflow, "jBaseflow", n);
        call.need(jOutflow, "jOutflow", n);
        if (!call.ok()) return;

        auto pFinalBaseflow = call.doubles(jFinalBaseflow);
        auto pPeakFlow = call.doubles(jPeakFlow);
        auto pDirectRunoff = call.doubles(jDirectRunoff);
        auto pBaseflow = call.doubles(jBaseflow);
        auto pOutflow = call.doubles(jOutflow);
        if (!call.ok()) return;
        // Views count from 1, so pFinalBaseflow(1) is Java element 0, passed by reference. The
        // routine receives the caller's unclamped jNumberFlows, not n.
        rivex::baseflowqev1(jInterval, jRecessionConstant, jInitialBaseflow, pFinalBaseflow(1), jFlowToPeakRatio,
                            pPeakFlow(1), jThresholdFlow, jNumberFlows, pDirectRunoff, pBaseflow, pOutflow);
        call.release();
    });
}

}  // extern "C"
