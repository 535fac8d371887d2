// Bridges of the unit-hydrograph classes: Clark, SCS and Snyder graphs, unit-graph sizes and
// the convolution of excess into direct runoff.
#include <cstring>

#include "JniBridge.h"
#include "Unitgraph.h"
#include "libRivex_ClarkUnitgraph.h"
#include "libRivex_ScsUnitgraph.h"
#include "libRivex_SnyderUnitgraph.h"
#include "libRivex_Unitgraph.h"

namespace {

// The caller's time-area table is read only for a basin shape of 0 or less.
long long tablelength(jint jBasinShape, jint jNumberTimeAccumBasinArea) {
    return jBasinShape <= 0 ? jnib::count(jNumberTimeAccumBasinArea) : 0;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_libRivex_ClarkUnitgraph_jniUnitgraphClark(
    JNIEnv* env, jclass, jint jInterval, jdouble jTimeOfConcentration, jdouble jStorageCoefficient,
    jdouble jSubbasinArea, jint jBasinShape, jint jNumberTimeAccumBasinArea, jdoubleArray jTimeAccumBasinArea,
    jint jMaxNumberOrds, jintArray jNumberUnitgraphOrds, jdoubleArray jUnitHydrograph, jintArray jErrorCode,
    jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        call.need(jTimeAccumBasinArea, "jTimeAccumBasinArea", tablelength(jBasinShape, jNumberTimeAccumBasinArea));
        call.need(jUnitHydrograph, "jUnitHydrograph", jnib::count(jMaxNumberOrds));
        call.need(jNumberUnitgraphOrds, "jNumberUnitgraphOrds", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int numberunitgraphord = 0;
        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pTimeAccumBasinArea = call.doubles(jTimeAccumBasinArea);
        auto pUnitHydrograph = call.doubles(jUnitHydrograph);
        call.intOut(jNumberUnitgraphOrds, &numberunitgraphord);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        rivex::unitgraphclark(jInterval, jTimeOfConcentration, jStorageCoefficient, jSubbasinArea, jBasinShape,
                              jNumberTimeAccumBasinArea, pTimeAccumBasinArea, jMaxNumberOrds, numberunitgraphord,
                              pUnitHydrograph, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

JNIEXPORT void JNICALL Java_libRivex_ScsUnitgraph_jniUnitgraphScs(JNIEnv* env, jclass, jint jInterval,
                                                                  jdouble jLagHours, jdouble jSubbasinArea,
                                                                  jint jMaxNumberOrds, jintArray jNumberUnitgraphOrds,
                                                                  jdoubleArray jUnitHydrograph, jintArray jErrorCode,
                                                                  jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        call.need(jUnitHydrograph, "jUnitHydrograph", jnib::count(jMaxNumberOrds));
        call.need(jNumberUnitgraphOrds, "jNumberUnitgraphOrds", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int numberunitgraphord = 0;
        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pUnitHydrograph = call.doubles(jUnitHydrograph);
        call.intOut(jNumberUnitgraphOrds, &numberunitgraphord);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        rivex::unitgraphscs(jInterval, jLagHours, jSubbasinArea, jMaxNumberOrds, numberunitgraphord, pUnitHydrograph,
                            errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

JNIEXPORT void JNICALL Java_libRivex_SnyderUnitgraph_jniUnitgraphSnyder(
    JNIEnv* env, jclass, jint jInterval, jdouble jTp, jdouble jCp, jdouble jSubbasinArea, jint jBasinShape,
    jint jNumberTimeAccumBasinArea, jdoubleArray jTimeAccumBasinArea, jint jMaxNumberOrds,
    jintArray jNumberUnitgraphOrds, jdoubleArray jUnitHydrograph, jdoubleArray jTimeOfConcentration,
    jdoubleArray jStorageCoefficient, jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        call.need(jTimeAccumBasinArea, "jTimeAccumBasinArea", tablelength(jBasinShape, jNumberTimeAccumBasinArea));
        call.need(jUnitHydrograph, "jUnitHydrograph", jnib::count(jMaxNumberOrds));
        call.need(jTimeOfConcentration, "jTimeOfConcentration", 1);
        call.need(jStorageCoefficient, "jStorageCoefficient", 1);
        call.need(jNumberUnitgraphOrds, "jNumberUnitgraphOrds", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int numberunitgraphord = 0;
        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pTimeAccumBasinArea = call.doubles(jTimeAccumBasinArea);
        auto pUnitHydrograph = call.doubles(jUnitHydrograph);
        auto pTimeOfConcentration = call.doubles(jTimeOfConcentration);
        auto pStorageCoefficient = call.doubles(jStorageCoefficient);
        call.intOut(jNumberUnitgraphOrds, &numberunitgraphord);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        rivex::unitgraphsnyder(jInterval, jTp, jCp, jSubbasinArea, jBasinShape, jNumberTimeAccumBasinArea,
                               pTimeAccumBasinArea, jMaxNumberOrds, numberunitgraphord, pUnitHydrograph,
                               pTimeOfConcentration(1), pStorageCoefficient(1), errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

JNIEXPORT void JNICALL Java_libRivex_Unitgraph_jniUnitgraphSize(JNIEnv* env, jclass, jint jInterval,
                                                                jstring jUnitgraphType, jdouble jTimeParameter,
                                                                jdouble jStorageParameter, jintArray jMaxNumberOrds,
                                                                jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        call.need(jUnitgraphType, "jUnitgraphType");
        call.need(jMaxNumberOrds, "jMaxNumberOrds", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        const char* type = env->GetStringUTFChars(jUnitgraphType, nullptr);
        if (type == nullptr) return;  // OutOfMemoryError pending
        int numberord = 0;
        int errorcode = 0;
        jnib::MessageBuffer msg;
        call.intOut(jMaxNumberOrds, &numberord);
        call.intOut(jErrorCode, &errorcode);
        if (call.ok()) {
            rivex::unitgraphsize(jInterval, std::string_view(type, std::strlen(type)), jTimeParameter,
                                 jStorageParameter, numberord, errorcode, msg.text());
        }
        env->ReleaseStringUTFChars(jUnitgraphType, type);
        if (!call.ok()) return;
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

JNIEXPORT void JNICALL Java_libRivex_Unitgraph_jniConvoluteUnitgraph2(
    JNIEnv* env, jclass, jint jNumberUnitgraphOrds, jdoubleArray jUnitHydrograph, jdoubleArray jInitialRunoff,
    jdoubleArray jResidualRunoff, jint jNumberExcess, jdoubleArray jExcess, jint jNumberRunoff, jdoubleArray jRunoff,
    jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::Call call(env);
        const long long nu = jnib::count(jNumberUnitgraphOrds);
        const long long nx = jnib::count(jNumberExcess);
        // The runoff is written only when its capacity holds the block's points.
        const long long runoff = jNumberRunoff >= nx + 1 ? nx + 1 : 0;
        call.need(jUnitHydrograph, "jUnitHydrograph", nu);
        call.need(jInitialRunoff, "jInitialRunoff", nu);
        call.need(jResidualRunoff, "jResidualRunoff", nu);
        call.need(jExcess, "jExcess", nx);
        call.need(jRunoff, "jRunoff", runoff);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pUnitHydrograph = call.doubles(jUnitHydrograph);
        auto pInitialRunoff = call.doubles(jInitialRunoff);
        auto pResidualRunoff = call.doubles(jResidualRunoff);
        auto pExcess = call.doubles(jExcess);
        auto pRunoff = call.doubles(jRunoff);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        rivex::convoluteunitgraph2(jNumberUnitgraphOrds, pUnitHydrograph, pInitialRunoff, pResidualRunoff,
                                   jNumberExcess, pExcess, jNumberRunoff, pRunoff, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

}  // extern "C"
