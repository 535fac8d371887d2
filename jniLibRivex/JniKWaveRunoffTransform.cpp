// Bridge of the subbasin kinematic-wave transform. The element table arrives as 16 Java rows
// of 5 values and the shape codes as 5 strings; both are copied into fixed local tables, each
// row's local reference deleted as soon as it is read, so that the number of live references
// stays small whatever the caller's tables hold (the 5 strings are held until the release).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "JniBridge.h"
#include "KWave.h"
#include "libRivex_KinematicWaveTransform.h"

namespace {

constexpr int kRows = rivex::kKWaveRows;
constexpr int kElements = rivex::kKWaveElements;

// Checks one element of an object array: non-null and, for a row, at least 5 values long.
void needentry(JNIEnv* env, jnib::Call& call, jobjectArray a, const char* name, int i, bool row) {
    if (!call.ok()) return;
    jobject o = env->GetObjectArrayElement(a, i);
    char entry[48];
    std::snprintf(entry, sizeof entry, "%s[%d]", name, i);
    if (row) {
        call.need(static_cast<jarray>(o), entry, kElements);
    } else {
        call.need(o, entry);
    }
    if (o != nullptr) env->DeleteLocalRef(o);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_libRivex_KinematicWaveTransform_jniKWaveRunoffTransform(
    JNIEnv* env, jclass, jint jInterval, jdouble jSubbasinArea, jint jNumberElements, jobjectArray jElementArrays,
    jobjectArray jElementShape, jboolean jUseMuskCunge, jdoubleArray jxsDistance, jdoubleArray jxsElevation,
    jdoubleArray jxsManningsN, jint jNumberExcess, jdoubleArray jExcess1, jdoubleArray jExcess2,
    jdoubleArray jCombinedExcess, jboolean jRouteUpstream, jdouble jUpstreamArea, jdoubleArray jTotalArea,
    jintArray jNumberNodes, jboolean jUseNumberNodes, jdoubleArray jInitialFlowAtNode,
    jdoubleArray jFinalFlowAtNode, jint jNumberFlows, jdoubleArray jUpstreamInflow, jdoubleArray jOutflow,
    jdoubleArray jOutflowStatistics, jdoubleArray jFlowVolumes, jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        const long long excess = jnib::count(jNumberExcess);
        const long long flows = jnib::count(jNumberFlows);
        const bool routeupstream = jRouteUpstream != JNI_FALSE;
        call.need(jElementArrays, "jElementArrays", kRows);
        for (int i = 0; i < kRows; ++i) needentry(env, call, jElementArrays, "jElementArrays", i, true);
        call.need(jElementShape, "jElementShape", kElements);
        for (int i = 0; i < kElements; ++i) needentry(env, call, jElementShape, "jElementShape", i, false);
        call.need(jxsDistance, "jxsDistance", 8);
        call.need(jxsElevation, "jxsElevation", 8);
        call.need(jxsManningsN, "jxsManningsN", 3);
        call.need(jExcess1, "jExcess1", excess);
        call.need(jExcess2, "jExcess2", excess);
        call.need(jCombinedExcess, "jCombinedExcess", excess);
        call.need(jTotalArea, "jTotalArea", 1);
        call.need(jNumberNodes, "jNumberNodes", kElements);
        if (!call.ok()) return;
        // The node tables hold 5 values per node of the element with the most nodes in use.
        jint nodes[kElements];
        env->GetIntArrayRegion(jNumberNodes, 0, kElements, nodes);
        if (env->ExceptionCheck()) return;
        long long columns = 0;
        if (jNumberElements >= 3 && jNumberElements <= kElements)
            for (int e = 0; e < jNumberElements; ++e) columns = std::max<long long>(columns, nodes[e]);
        call.need(jInitialFlowAtNode, "jInitialFlowAtNode", kElements * columns);
        call.need(jFinalFlowAtNode, "jFinalFlowAtNode", kElements * columns);
        call.need(jUpstreamInflow, "jUpstreamInflow", routeupstream ? flows : 0);
        call.need(jOutflow, "jOutflow", flows);
        call.need(jOutflowStatistics, "jOutflowStatistics", 4);
        call.need(jFlowVolumes, "jFlowVolumes", 5);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        // Shape codes: the first 4 bytes of each string, zero bytes after a shorter one. The
        // strings are held, as the arrays are pinned, until the call is released.
        char shapes[kElements][4] = {};
        for (int i = 0; i < kElements; ++i) {
            auto string = static_cast<jstring>(env->GetObjectArrayElement(jElementShape, i));
            const std::string_view chars = call.chars(string);
            if (!call.ok()) return;
            std::memcpy(shapes[i], chars.data(), std::min<std::size_t>(4, chars.size()));
        }
        // Element table: row p of the table is Java array p - 1, element k its value k - 1.
        double table[kRows * kElements];
        for (int i = 0; i < kRows; ++i) {
            auto row = static_cast<jdoubleArray>(env->GetObjectArrayElement(jElementArrays, i));
            env->GetDoubleArrayRegion(row, 0, kElements, table + i * kElements);
            env->DeleteLocalRef(row);
            if (env->ExceptionCheck()) return;
        }

        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pxsDistance = call.doubles(jxsDistance);
        auto pxsElevation = call.doubles(jxsElevation);
        auto pxsManningsN = call.doubles(jxsManningsN);
        auto pExcess1 = call.doubles(jExcess1);
        auto pExcess2 = call.doubles(jExcess2);
        auto pCombinedExcess = call.doubles(jCombinedExcess);
        auto pTotalArea = call.doubles(jTotalArea);
        call.ints(jNumberNodes);  // pinned and released with the others; the counts come from above
        auto pInitialFlowAtNode = call.doubles(jInitialFlowAtNode);
        auto pFinalFlowAtNode = call.doubles(jFinalFlowAtNode);
        auto pUpstreamInflow = call.doubles(jUpstreamInflow);
        auto pOutflow = call.doubles(jOutflow);
        auto pOutflowStatistics = call.doubles(jOutflowStatistics);
        auto pFlowVolumes = call.doubles(jFlowVolumes);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        // The node counts the node tables were checked against, not a second read of them.
        int numbernodes[kElements];
        std::copy(nodes, nodes + kElements, numbernodes);

        rivex::kwaverunofftransform(
            jInterval, jSubbasinArea, jNumberElements, rivex::KWaveElementTable(table, kElements, kRows),
            rivex::KWaveShapes{shapes}, jUseMuskCunge != JNI_FALSE, pxsDistance, pxsElevation, pxsManningsN,
            jNumberExcess, pExcess1, pExcess2, pCombinedExcess, routeupstream, jUpstreamArea, pTotalArea(1),
            views::Vec<const int>(numbernodes, kElements), jUseNumberNodes != JNI_FALSE,
            views::Mat<const double>(pInitialFlowAtNode.data(), kElements, pInitialFlowAtNode.size() / kElements),
            views::Mat<double>(pFinalFlowAtNode.data(), kElements, pFinalFlowAtNode.size() / kElements),
            jNumberFlows, pUpstreamInflow, pOutflow, pOutflowStatistics, pFlowVolumes, errorcode, msg.text());

        for (int i = 0; i < kRows; ++i) {
            auto row = static_cast<jdoubleArray>(env->GetObjectArrayElement(jElementArrays, i));
            env->SetDoubleArrayRegion(row, 0, kElements, table + i * kElements);
            env->DeleteLocalRef(row);
        }
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

}  // extern "C"
