// Bridges of the unit-hydrograph classes: Clark, SCS and Snyder graphs, unit-graph sizes and
// the convolution of excess into direct runoff.
#include <array>
#include <cstddef>
#include <tuple>

#include "JniBridge.h"
#include "Unitgraph.h"
#include "libRivex_ClarkUnitgraph.h"
#include "libRivex_ScsUnitgraph.h"
#include "libRivex_SnyderUnitgraph.h"
#include "libRivex_Unitgraph.h"

namespace {

// The caller's time-area table is read only for a basin shape of 0 or less.
long long tablelength(jint jBasinShape, jint jNumberTimeAccumBasinArea) {
    // A shape of 0 with 20 table entries demands 20 elements; a shape of 1 demands none, whatever
    // the count says, so a caller who picks a built-in shape need not supply a table.
    return jBasinShape <= 0 ? jnib::count(jNumberTimeAccumBasinArea) : 0;
}

// A one-element double array the routine writes (the Clark parameters a Snyder graph found).
struct Scalar {
    // The array is a borrowed JNI reference, and the name is the text used when its check fails.
    // The names passed in are string literals, so the pointer stays valid without a copy.
    jdoubleArray array;
    const char* name;
};

// The unit-graph bridges pin, in this order: the time-area table (Clark and Snyder), the unit
// graph, the one-element outputs, the ordinate count and the error code. The routine is called
// with the table, the graph, the outputs by reference, the count, the code and the message.
template <std::size_t N, class Routine>
void unitgraphbridge(JNIEnv* env, jdoubleArray jTable, long long tableLength, jint jMaxNumberOrds,
                     jdoubleArray jUnitHydrograph, const std::array<Scalar, N>& outputs,
                     jintArray jNumberUnitgraphOrds, jintArray jErrorCode, jobject jErrorMessage, Routine routine) {
    // The template lets graphs with and without extra outputs share one sequence of check, pin,
    // run and release. N is fixed at compile time: with N equal to 0 both output loops do nothing,
    // and the routine is called without extra arguments.
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // A null table with length 0 is left out altogether, which is how the SCS bridge calls. A
        // null table with a positive length still goes to the check, so the missing argument is
        // noticed. A table that was given is checked and pinned even if its length is 0.
        const bool table = jTable != nullptr || tableLength > 0;
        if (table) call.need(jTable, "jTimeAccumBasinArea", tableLength);
        call.need(jUnitHydrograph, "jUnitHydrograph", jnib::count(jMaxNumberOrds));
        for (const Scalar& o : outputs) call.need(o.array, o.name, 1);
        call.need(jNumberUnitgraphOrds, "jNumberUnitgraphOrds", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int numberunitgraphord = 0;
        int errorcode = 0;
        jnib::MessageBuffer msg;
        // Without a table this view stays default-constructed and is passed on like that, so a
        // routine must not index it unless its basin shape calls for a table.
        views::Vec<double> pTable;
        if (table) pTable = call.doubles(jTable);
        auto pUnitHydrograph = call.doubles(jUnitHydrograph);
        std::array<views::Vec<double>, N> pOutputs;
        // The views are stored in the order of outputs. That order later becomes the argument
        // order of the routine.
        for (std::size_t i = 0; i < N; ++i) pOutputs[i] = call.doubles(outputs[i].array);
        call.intOut(jNumberUnitgraphOrds, &numberunitgraphord);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        // std::apply unpacks the array into separate arguments, and output(1)... turns each view
        // into a reference to its first element. For Snyder's two outputs the call becomes
        // routine(table, graph, tc, r, count, code, message); for Clark and SCS the middle part
        // vanishes. This must stay after the ok() test, because it indexes the views.
        std::apply(
            [&](auto... output) {
                routine(pTable, pUnitHydrograph, output(1)..., numberunitgraphord, errorcode, msg.text());
            },
            pOutputs);
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_libRivex_ClarkUnitgraph_jniUnitgraphClark(
    JNIEnv* env, jclass, jint jInterval, jdouble jTimeOfConcentration, jdouble jStorageCoefficient,
    jdouble jSubbasinArea, jint jBasinShape, jint jNumberTimeAccumBasinArea, jdoubleArray jTimeAccumBasinArea,
    jint jMaxNumberOrds, jintArray jNumberUnitgraphOrds, jdoubleArray jUnitHydrograph, jintArray jErrorCode,
    jobject jErrorMessage) {
    // The table length depends on the shape, but jNumberTimeAccumBasinArea itself goes to the
    // routine unchanged. The lambda captures the scalar inputs by reference, which holds because
    // the bridge calls it before returning.
    unitgraphbridge(env, jTimeAccumBasinArea, tablelength(jBasinShape, jNumberTimeAccumBasinArea), jMaxNumberOrds,
                    jUnitHydrograph, std::array<Scalar, 0>{}, jNumberUnitgraphOrds, jErrorCode, jErrorMessage,
                    [&](views::Vec<double> table, views::Vec<double> u, int& n, int& errorcode, views::Text msg) {
                        // The lambda also reorders the arguments: the bridge delivers the graph
                        // before the count, while the routine wants the capacity, then the count,
                        // then the graph.
                        rivex::unitgraphclark(jInterval, jTimeOfConcentration, jStorageCoefficient, jSubbasinArea,
                                              jBasinShape, jNumberTimeAccumBasinArea, table, jMaxNumberOrds, n, u,
                                              errorcode, msg);
                    });
}

JNIEXPORT void JNICALL Java_libRivex_ScsUnitgraph_jniUnitgraphScs(JNIEnv* env, jclass, jint jInterval,
                                                                  jdouble jLagHours, jdouble jSubbasinArea,
                                                                  jint jMaxNumberOrds, jintArray jNumberUnitgraphOrds,
                                                                  jdoubleArray jUnitHydrograph, jintArray jErrorCode,
                                                                  jobject jErrorMessage) {
    // An SCS graph has no time-area table, so nullptr with length 0 switches the table off in the
    // bridge, and the lambda leaves its first parameter unnamed.
    unitgraphbridge(env, nullptr, 0, jMaxNumberOrds, jUnitHydrograph, std::array<Scalar, 0>{}, jNumberUnitgraphOrds,
                    jErrorCode, jErrorMessage,
                    [&](views::Vec<double>, views::Vec<double> u, int& n, int& errorcode, views::Text msg) {
                        rivex::unitgraphscs(jInterval, jLagHours, jSubbasinArea, jMaxNumberOrds, n, u, errorcode,
                                            msg);
                    });
}

JNIEXPORT void JNICALL Java_libRivex_SnyderUnitgraph_jniUnitgraphSnyder(
    JNIEnv* env, jclass, jint jInterval, jdouble jTp, jdouble jCp, jdouble jSubbasinArea, jint jBasinShape,
    jint jNumberTimeAccumBasinArea, jdoubleArray jTimeAccumBasinArea, jint jMaxNumberOrds,
    jintArray jNumberUnitgraphOrds, jdoubleArray jUnitHydrograph, jdoubleArray jTimeOfConcentration,
    jdoubleArray jStorageCoefficient, jintArray jErrorCode, jobject jErrorMessage) {
    unitgraphbridge(env, jTimeAccumBasinArea, tablelength(jBasinShape, jNumberTimeAccumBasinArea), jMaxNumberOrds,
                    jUnitHydrograph,
                    std::array{Scalar{jTimeOfConcentration, "jTimeOfConcentration"},
                               Scalar{jStorageCoefficient, "jStorageCoefficient"}},
                    jNumberUnitgraphOrds, jErrorCode, jErrorMessage,
                    [&](views::Vec<double> table, views::Vec<double> u, double& tc, double& r, int& n,
                        int& errorcode, views::Text msg) {
                        rivex::unitgraphsnyder(jInterval, jTp, jCp, jSubbasinArea, jBasinShape,
                                               jNumberTimeAccumBasinArea, table, jMaxNumberOrds, n, u, tc, r,
                                               errorcode, msg);
                    });
}

// Here jMaxNumberOrds is an output, a one-element array that receives the size, whereas in the
// graph bridges the same name is the capacity passed in. A caller can ask for the size first,
// allocate the graph and then pass that number on.
JNIEXPORT void JNICALL Java_libRivex_Unitgraph_jniUnitgraphSize(JNIEnv* env, jclass, jint jInterval,
                                                                jstring jUnitgraphType, jdouble jTimeParameter,
                                                                jdouble jStorageParameter, jintArray jMaxNumberOrds,
                                                                jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        call.need(jUnitgraphType, "jUnitgraphType");
        call.need(jMaxNumberOrds, "jMaxNumberOrds", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        const std::string_view type = call.chars(jUnitgraphType);
        int numberord = 0;
        int errorcode = 0;
        jnib::MessageBuffer msg;
        call.intOut(jMaxNumberOrds, &numberord);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        rivex::unitgraphsize(jInterval, type, jTimeParameter, jStorageParameter, numberord, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

JNIEXPORT void JNICALL Java_libRivex_Unitgraph_jniConvoluteUnitgraph2(
    JNIEnv* env, jclass, jint jNumberUnitgraphOrds, jdoubleArray jUnitHydrograph, jdoubleArray jInitialRunoff,
    jdoubleArray jResidualRunoff, jint jNumberExcess, jdoubleArray jExcess, jint jNumberRunoff, jdoubleArray jRunoff,
    jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // The initial and residual runoff have one element per unit-graph ordinate, not per excess
        // value, so they keep the same length whatever the size of the block.
        const long long nu = jnib::count(jNumberUnitgraphOrds);
        const long long nx = jnib::count(jNumberExcess);
        // The runoff is written only when its capacity holds the block's points.
        const long long runoff = jNumberRunoff >= nx + 1 ? nx + 1 : 0;
        // For 10 excess values the block has 11 points: a capacity of 11 or more demands 11
        // elements, and a capacity of 10 demands none. The sum is done in long long, so adding 1
        // cannot overflow even for the largest jint.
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
        // The routine receives jNumberRunoff unchanged and must do its own capacity test, since
        // the array check above has asked for no elements when the capacity is too small.
        rivex::convoluteunitgraph2(jNumberUnitgraphOrds, pUnitHydrograph, pInitialRunoff, pResidualRunoff,
                                   jNumberExcess, pExcess, jNumberRunoff, pRunoff, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

}  // extern "C"
