// Bridges of the channel-section classes: normal depth of 8-point, prism and circular sections.
#include "ChannelSection.h"
#include "JniBridge.h"
#include "libRivex_Channel8Point.h"
#include "libRivex_ChannelCircle.h"
#include "libRivex_ChannelPrism.h"

namespace {

// The three section bridges hand back the same four one-element results and a code; the
// section's own arrays, if any, are checked first and pinned before the results.
template <class NeedSection, class PinSection, class Routine>
void sectionbridge(JNIEnv* env, NeedSection needsection, PinSection pinsection, jdoubleArray jDepth,
                   jdoubleArray jArea, jdoubleArray jTopWidth, jdoubleArray jCelerity, jintArray jErrorCode,
                   jobject jErrorMessage, Routine routine) {
    // Runs one section bridge from three callables: needsection checks the section's arrays,
    // pinsection pins them and returns their views, and routine computes from those views. The
    // results, error code and message are handled here, alike for each shape.
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // Checking stops at the first violation, so with both a short section array and a null
        // jDepth the section array is the one reported.
        needsection(call);
        call.need(jDepth, "jDepth", 1);
        call.need(jArea, "jArea", 1);
        call.need(jTopWidth, "jTopWidth", 1);
        call.need(jCelerity, "jCelerity", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        // Declared after call, so it is destroyed before call's destructor runs. The destructor
        // must therefore never read through the pointer given to intOut; only the explicit release
        // may.
        int errorcode = 0;
        jnib::MessageBuffer msg;
        // The views point into pinned memory and are usable only until release. A failed pin in
        // here is caught by the ok() test below, before any element is touched.
        const auto section = pinsection(call);
        auto pDepth = call.doubles(jDepth);
        auto pArea = call.doubles(jArea);
        auto pTopWidth = call.doubles(jTopWidth);
        auto pCelerity = call.doubles(jCelerity);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        // Index 1 is the first element of each one-element array, passed as a reference, so the
        // routine's results land in pinned memory and reach Java at the release.
        routine(section, pDepth(1), pArea(1), pTopWidth(1), pCelerity(1), errorcode, msg.text());
        // Releasing first means the results and the error code are already in the Java arrays if
        // appending the message then fails.
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

// Stands in for the views of a section described by scalars alone, since pinsection has to return
// a value for routine's first parameter.
struct NoArrays {};

}  // namespace

extern "C" {

// The section is given by 8 station and elevation pairs and 3 Manning's n values, fixed lengths
// that no count argument can change.
JNIEXPORT void JNICALL Java_libRivex_Channel8Point_jniChannelDepth8Point(
    JNIEnv* env, jclass, jdouble jEnergySlope, jdoubleArray jStation, jdoubleArray jElevation,
    jdoubleArray jManningsNValues, jdouble jFlow, jdouble jEstimatedDepth, jdoubleArray jDepth, jdoubleArray jArea,
    jdoubleArray jTopWidth, jdoubleArray jCelerity, jintArray jErrorCode, jobject jErrorMessage) {
    struct Arrays {
        views::Vec<double> x, y, n;
    };
    sectionbridge(
        env,
        [&](jnib::Call& call) {
            call.need(jStation, "jStation", 8);
            call.need(jElevation, "jElevation", 8);
            call.need(jManningsNValues, "jManningsNValues", 3);
        },
        [&](jnib::Call& call) {
            // These three pins come before the four results and the error code, making 8 in all,
            // within the 16 that a call can hold.
            Arrays a;
            a.x = call.doubles(jStation);
            a.y = call.doubles(jElevation);
            a.n = call.doubles(jManningsNValues);
            return a;
        },
        jDepth, jArea, jTopWidth, jCelerity, jErrorCode, jErrorMessage,
        [&](const Arrays& a, double& depth, double& area, double& topwidth, double& celerity, int& errorcode,
            views::Text msg) {
            rivex::channeldepth8point(jEnergySlope, a.x, a.y, a.n, jFlow, jEstimatedDepth, depth, area, topwidth,
                                      celerity, errorcode, msg);
        });
}

JNIEXPORT void JNICALL Java_libRivex_ChannelPrism_jniChannelDepthPrism(
    JNIEnv* env, jclass, jdouble jEnergySlope, jdouble jManningsN, jdouble jWidth, jdouble jSideSlope, jdouble jFlow,
    jdouble jEstimatedDepth, jdoubleArray jDepth, jdoubleArray jArea, jdoubleArray jTopWidth, jdoubleArray jCelerity,
    jintArray jErrorCode, jobject jErrorMessage) {
    // With no section arrays, both section steps are empty and the shape reaches the routine
    // through the captured scalars; only the 5 output arrays are pinned.
    sectionbridge(
        env, [](jnib::Call&) {}, [](jnib::Call&) { return NoArrays{}; }, jDepth, jArea, jTopWidth, jCelerity,
        jErrorCode, jErrorMessage,
        [&](NoArrays, double& depth, double& area, double& topwidth, double& celerity, int& errorcode,
            views::Text msg) {
            rivex::channeldepthprism(jEnergySlope, jManningsN, jWidth, jSideSlope, jFlow, jEstimatedDepth, depth, area,
                                     topwidth, celerity, errorcode, msg);
        });
}

JNIEXPORT void JNICALL Java_libRivex_ChannelCircle_jniChannelDepthCircle(
    JNIEnv* env, jclass, jdouble jEnergySlope, jdouble jManningsN, jdouble jDiameter, jdouble jFlow,
    jdoubleArray jDepth, jdoubleArray jArea, jdoubleArray jTopWidth, jdoubleArray jCelerity, jintArray jErrorCode,
    jobject jErrorMessage) {
    // Same empty section steps as the prism, but this routine takes no estimated depth, so its
    // argument list is one step shorter there.
    sectionbridge(
        env, [](jnib::Call&) {}, [](jnib::Call&) { return NoArrays{}; }, jDepth, jArea, jTopWidth, jCelerity,
        jErrorCode, jErrorMessage,
        [&](NoArrays, double& depth, double& area, double& topwidth, double& celerity, int& errorcode,
            views::Text msg) {
            rivex::channeldepthcircle(jEnergySlope, jManningsN, jDiameter, jFlow, depth, area, topwidth, celerity,
                                      errorcode, msg);
        });
}

}  // extern "C"
