// Bridges of the design-storm classes: frequency-based storms and the Standard Project Storm.
#include "JniBridge.h"
#include "Storm.h"
#include "libRivex_FreqBasedHypStorm.h"
#include "libRivex_StandardProjectStorm.h"

namespace {

// The storms write their first value (0.0 at the start of the storm) whatever the capacity.
long long stormlength(jint jMaxNumberPrecip) {
    // The array check asks for at least one element even when the capacity is 0: a count of 0
    // gives 1, a count of 1 gives 1 and a count of 24 stays 24. Without this floor an empty array
    // could pass the check, and the storm's first write would land outside it.
    const long long n = jnib::count(jMaxNumberPrecip);
    return n > 1 ? n : 1;
}

// Both frequency-based storms take the same arguments; pinned: depths, precipitation, the
// count, the error code.
template <class Routine>
void freqbridge(JNIEnv* env, jint jInterval, jint jReturnPeriod, jdouble jStormArea, jint jNumberDepths,
                jdoubleArray jPrecipDepth, jint jPercentBeforePeak, jint jMaxNumberPrecip, jintArray jNumberPrecip,
                jdoubleArray jPrecip, jintArray jErrorCode, jobject jErrorMessage, Routine routine) {
    // Two gates split the work. The first ok() stops before an array is pinned when an argument
    // check failed, the second stops before the routine runs when pinning failed, so the routine
    // never starts with a half-prepared set of arguments.
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        // More than twelve depths are refused before any is read.
        const long long depths = jNumberDepths > 12 ? 0 : jnib::count(jNumberDepths);
        // With 12 depths the array must cover all twelve. With 13 the demanded length drops to 0,
        // but the routine still receives the original 13, so refusing the count is left to it.
        call.need(jPrecipDepth, "jPrecipDepth", depths);
        call.need(jPrecip, "jPrecip", stormlength(jMaxNumberPrecip));
        call.need(jNumberPrecip, "jNumberPrecip", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        // These locals take the routine's results in place of the one-element Java arrays. intOut
        // is given their addresses before they are set, so they must stay alive until release()
        // has run.
        int numberprecip = 0;
        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pPrecipDepth = call.doubles(jPrecipDepth);
        auto pPrecip = call.doubles(jPrecip);
        call.intOut(jNumberPrecip, &numberprecip);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        // The routine gets the capacity as the caller gave it, not the raised length from
        // stormlength: for a capacity of 0 it sees 0, although the array was checked for one
        // element.
        routine(jInterval, jReturnPeriod, jStormArea, jNumberDepths, pPrecipDepth, jPercentBeforePeak,
                jMaxNumberPrecip, numberprecip, pPrecip, errorcode, msg.text());
        // The arrays are released before the Java message object is touched. errorcode and msg are
        // native locals, so they can still be read here.
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_libRivex_FreqBasedHypStorm_jniFreqBasedHypStormLinear(
    JNIEnv* env, jclass, jint jInterval, jint jReturnPeriod, jdouble jStormArea, jint jNumberDepths,
    jdoubleArray jPrecipDepth, jint jPercentBeforePeak, jint jMaxNumberPrecip, jintArray jNumberPrecip,
    jdoubleArray jPrecip, jintArray jErrorCode, jobject jErrorMessage) {
    // The linear variant is the routine whose name ends in 1; the smooth variant uses the one
    // without it. Both fit the same template parameter, so the compiler would not notice a swap.
    freqbridge(env, jInterval, jReturnPeriod, jStormArea, jNumberDepths, jPrecipDepth, jPercentBeforePeak,
               jMaxNumberPrecip, jNumberPrecip, jPrecip, jErrorCode, jErrorMessage, rivex::freqbasedhypstorm1);
}

JNIEXPORT void JNICALL Java_libRivex_FreqBasedHypStorm_jniFreqBasedHypStormSmooth(
    JNIEnv* env, jclass, jint jInterval, jint jReturnPeriod, jdouble jStormArea, jint jNumberDepths,
    jdoubleArray jPrecipDepth, jint jPercentBeforePeak, jint jMaxNumberPrecip, jintArray jNumberPrecip,
    jdoubleArray jPrecip, jintArray jErrorCode, jobject jErrorMessage) {
    freqbridge(env, jInterval, jReturnPeriod, jStormArea, jNumberDepths, jPrecipDepth, jPercentBeforePeak,
               jMaxNumberPrecip, jNumberPrecip, jPrecip, jErrorCode, jErrorMessage, rivex::freqbasedhypstorm);
}

JNIEXPORT void JNICALL Java_libRivex_StandardProjectStorm_jniStandardProjectStorm(
    JNIEnv* env, jclass, jint jInterval, jdouble jIndexPrecip, jdouble jShapeFactor, jdouble jStormArea,
    jboolean jUseTKVdistribution, jint jMaxNumberPrecip, jintArray jNumberPrecip, jdoubleArray jPrecip,
    jintArray jErrorCode, jobject jErrorMessage) {
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        call.need(jPrecip, "jPrecip", stormlength(jMaxNumberPrecip));
        call.need(jNumberPrecip, "jNumberPrecip", 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        // The routine takes an int flag, so a nonzero jboolean is reduced to exactly 1.
        const int usetkvdistribution = jUseTKVdistribution ? 1 : 0;
        int numberprecip = 0;
        int errorcode = 0;
        jnib::MessageBuffer msg;
        auto pPrecip = call.doubles(jPrecip);
        call.intOut(jNumberPrecip, &numberprecip);
        call.intOut(jErrorCode, &errorcode);
        if (!call.ok()) return;
        rivex::standardprojectstorm(jInterval, jIndexPrecip, jShapeFactor, jStormArea, usetkvdistribution,
                                    jMaxNumberPrecip, numberprecip, pPrecip, errorcode, msg.text());
        call.release();
        call.appendMessage(jErrorMessage, errorcode, msg);
    });
}

}  // extern "C"
