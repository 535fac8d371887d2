// Bridges of the channel-routing classes.
#include "JniBridge.h"
#include "RouteMuskingum.h"
#include "RoutePuls.h"
#include "libRivex_PulsChannel.h"
#include "libRivex_PulsReservoir.h"
#include "libRivex_RouteMuskingum.h"

extern "C" {

JNIEXPORT void JNICALL Java_libRivex_RouteMuskingum_jniRouteMuskingum(
    JNIEnv* env, jclass, jint jInterval, jdouble jK, jdouble jX, jint jSteps, jdoubleArray jInitialSubreachOutflow,
    jdoubleArray jFinalSubreachOutflow, jint jNumberFlows, jdoubleArray jInflow, jdoubleArray jOutflow,
    jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // jSteps doubles as the number of subreaches, so it sets the length of both state arrays,
        // while jNumberFlows sets the length of both hydrographs. With 3 steps and 48 flows the
        // checks ask for 3, 3, 48 and 48 elements.
        const long long reaches = jnib::count(jSteps);
        const long long flows = jnib::count(jNumberFlows);
        call.need(jInitialSubreachOutflow, "jInitialSubreachOutflow", reaches);
        call.need(jFinalSubreachOutflow, "jFinalSubreachOutflow", reaches);
        call.need(jInflow, "jInflow", flows);
        call.need(jOutflow, "jOutflow", flows);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        // Leaving here means that the routine has not run and that nothing has been pinned, so a
        // failed check does not come back through jErrorCode or the message object.
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pInitialSubreachOutflow = call.doubles(jInitialSubreachOutflow);
        auto pFinalSubreachOutflow = call.doubles(jFinalSubreachOutflow);
        auto pInflow = call.doubles(jInflow);
        auto pOutflow = call.doubles(jOutflow);
        // The code is registered by address while it is still 0. The routine sets the local
        // afterwards, and the Java array gets the value it holds later, not the 0 of this moment.
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        // The raw jSteps and jNumberFlows go to the routine, not the long long lengths used for
        // the checks, so it judges the caller's own numbers and can answer through errorcode.
        rivex::routemuskingum(jInterval, jK, jX, jSteps, pInitialSubreachOutflow, pFinalSubreachOutflow,
                              jNumberFlows, pInflow, pOutflow, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

JNIEXPORT void JNICALL Java_libRivex_PulsChannel_jniRoutePulsChannel(
    JNIEnv* env, jclass, jint jInterval, jint jNumberStorageOutflow, jdoubleArray jStorageTab, jdoubleArray jOutflowTab,
    jint jNumberReaches, jdoubleArray jInitialSubreachOutflow, jdoubleArray jFinalSubreachOutflow, jint jNumberFlows,
    jdoubleArray jInflow, jdoubleArray jOutflow, jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // Three independent counts govern six arrays: rows covers the storage and outflow columns,
        // which are paired row by row, reaches covers the state before and after, and flows covers
        // the hydrographs. With 10 rows, 2 reaches and 24 flows the checks ask for 10, 10, 2, 2,
        // 24 and 24 elements.
        const long long rows = jnib::count(jNumberStorageOutflow);
        const long long reaches = jnib::count(jNumberReaches);
        const long long flows = jnib::count(jNumberFlows);
        call.need(jStorageTab, "jStorageTab", rows);
        call.need(jOutflowTab, "jOutflowTab", rows);
        call.need(jInitialSubreachOutflow, "jInitialSubreachOutflow", reaches);
        call.need(jFinalSubreachOutflow, "jFinalSubreachOutflow", reaches);
        call.need(jInflow, "jInflow", flows);
        call.need(jOutflow, "jOutflow", flows);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pStorageTab = call.doubles(jStorageTab);
        auto pOutflowTab = call.doubles(jOutflowTab);
        auto pInitialSubreachOutflow = call.doubles(jInitialSubreachOutflow);
        auto pFinalSubreachOutflow = call.doubles(jFinalSubreachOutflow);
        auto pInflow = call.doubles(jInflow);
        auto pOutflow = call.doubles(jOutflow);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        // Each count stands next to the arrays it measures. The views share one type, so
        // exchanging two of them, such as the initial and final outflows, would still compile and
        // would mix up the caller's arrays.
        rivex::routepulschannel(jInterval, jNumberStorageOutflow, pStorageTab, pOutflowTab, jNumberReaches,
                                pInitialSubreachOutflow, pFinalSubreachOutflow, jNumberFlows, pInflow, pOutflow,
                                errorcode, msg.text());
        // msg is filled while the arrays are held but reaches Java only after they are released.
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

JNIEXPORT void JNICALL Java_libRivex_PulsReservoir_jniRoutePulsReservoir(
    JNIEnv* env, jclass, jint jInterval, jint jNumberStorageOutflow, jdoubleArray jStorageTable,
    jdoubleArray jOutflowTable, jdouble jInitialStorage, jint jNumberFlows, jdoubleArray jInflow,
    jdoubleArray jOutflow, jdoubleArray jStorage, jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // A reservoir has no subreach arrays: its starting state is the single number
        // jInitialStorage, passed by value. The storage series has one element per flow, unlike
        // the storage table, which has one per row.
        const long long rows = jnib::count(jNumberStorageOutflow);
        const long long flows = jnib::count(jNumberFlows);
        call.need(jStorageTable, "jStorageTable", rows);
        call.need(jOutflowTable, "jOutflowTable", rows);
        call.need(jInflow, "jInflow", flows);
        call.need(jOutflow, "jOutflow", flows);
        call.need(jStorage, "jStorage", flows);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pStorageTable = call.doubles(jStorageTable);
        auto pOutflowTable = call.doubles(jOutflowTable);
        auto pInflow = call.doubles(jInflow);
        auto pOutflow = call.doubles(jOutflow);
        auto pStorage = call.doubles(jStorage);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        // The table pair comes first and the three series last. jStorageTable and jStorage both
        // hold storages but have different lengths, so confusing them could run past the shorter
        // one.
        rivex::routepulsreservoir(jInterval, jNumberStorageOutflow, pStorageTable, pOutflowTable, jInitialStorage,
                                  jNumberFlows, pInflow, pOutflow, pStorage, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

}  // extern "C"
