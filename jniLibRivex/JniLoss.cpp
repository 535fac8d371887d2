// Bridges of the loss-method classes.
#include <array>
#include <cstddef>
#include <tuple>

#include "JniBridge.h"
#include "Loss.h"
#include "libRivex_LossGreenAmpt.h"
#include "libRivex_LossInitialConstant.h"
#include "libRivex_LossScs.h"

namespace {

// A one-element double array that carries state from block to block (an initial loss still to
// be met, cumulative precipitation or infiltration).
struct Carried {
    // Borrowed from the bridge's own arguments for the length of the call; nothing here owns or
    // deletes the reference.
    jdoubleArray array;
    // The Java argument's name, handed to the length check to identify the array.
    const char* name;
};

// The loss bridges pin the same arrays in the same order: the carried-state arrays, the error
// code, precipitation, excess. The routine is called with the carried values by reference.
template <std::size_t N, class Routine>
void lossbridge(JNIEnv* env, const std::array<Carried, N>& carried, jint jNumberPrecip, jdoubleArray jPrecip,
                jdoubleArray jExcess, jintArray jErrorCode, jobject jErrorMessage, Routine routine) {
    // N is the number of carried arrays, fixed at compile time by the std::array passed in. The
    // routine must accept that many double references first, then precipitation, excess, error
    // code and message.
    jnib::guard(env, [&] {
        jnib::RivexCall call(env);
        const long long n = jnib::count(jNumberPrecip);
        // Each carried array needs one element, even when the precipitation count is zero or
        // negative and the two series need none.
        for (const Carried& c : carried) call.need(c.array, c.name, 1);
        call.need(jErrorCode, "jErrorCode", 1);
        call.need(jPrecip, "jPrecip", n);
        call.need(jExcess, "jExcess", n);
        call.need(jErrorMessage, "jErrorMessage");
        if (!call.ok()) return;

        int errorcode = 0;
        jnib::MessageBuffer msg;
        // The views start out empty and are filled by index, which fixes the pinning order, and so
        // the release order, to that of the carried list.
        std::array<views::Vec<double>, N> pCarried;
        for (std::size_t i = 0; i < N; ++i) pCarried[i] = call.doubles(carried[i].array);
        call.intOut(jErrorCode, &errorcode);
        auto pPrecip = call.doubles(jPrecip);
        // Excess is pinned last, so if a caller passes one array as both jPrecip and jExcess, the
        // excess copy is what remains after the release.
        auto pExcess = call.doubles(jExcess);
        if (!call.ok()) return;
        // Unpacks the carried views into leading arguments. For two of them the call becomes
        // routine(first(1), second(1), pPrecip, pExcess, errorcode, msg.text()), each carried
        // value being a reference to its array's element 0.
        std::apply([&](auto... state) { routine(state(1)..., pPrecip, pExcess, errorcode, msg.text()); }, pCarried);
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
    // One carried array gives N = 1, matching the single leading double reference of the lambda.
    // The starting loss comes in as a plain scalar and the ending loss goes out through the array.
    lossbridge(env, std::array{Carried{jEndInitialLoss, "jEndInitialLoss"}}, jNumberPrecip, jPrecip, jExcess, jErrorCode, jErrorMessage,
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
    // The cumulative precipitation at the start is a scalar and the final one goes out through the
    // carried array, so a caller running block after block passes the final value back in as the
    // next initial one.
    lossbridge(env, std::array{Carried{jFinalCumulativePrecip, "jFinalCumulativePrecip"}}, jNumberPrecip, jPrecip, jExcess, jErrorCode,
               jErrorMessage,
               [&](double& finalcumulativeprecip, views::Vec<double> precip, views::Vec<double> excess,
                   int& errorcode, views::Text msg) {
                   rivex::lossscscurvenumber(jCurveNumber, jInitialAbstraction, jInitialCumulativePrecip,
                                             finalcumulativeprecip, jImperviousAreaRatio, jNumberPrecip, precip,
                                             excess, errorcode, msg);
               });
}

JNIEXPORT void JNICALL Java_libRivex_LossGreenAmpt_jniLossGreenAmpt(
    JNIEnv* env, jclass, jint jInterval, jdouble jInitialLoss, jdoubleArray jEndInitialLoss, jdouble jMoistureDeficit,
    jdouble jWettingFrontSuction, jdouble jHydraulicConductivity, jdouble jStartInfiltration,
    jdoubleArray jFinalInfiltration, jdouble jImperviousAreaRatio, jint jNumberPrecip, jdoubleArray jPrecip,
    jdoubleArray jExcess, jintArray jErrorCode, jobject jErrorMessage) {
    // The order of this list must match the lambda's first two parameters. Both are double
    // references, so swapping the entries would still compile but would exchange the ending loss
    // and the final infiltration.
    lossbridge(env,
               std::array{Carried{jEndInitialLoss, "jEndInitialLoss"}, Carried{jFinalInfiltration, "jFinalInfiltration"}},
               jNumberPrecip, jPrecip, jExcess, jErrorCode, jErrorMessage,
               [&](double& finalinitialloss, double& finalinfiltration, views::Vec<double> precip,
                   views::Vec<double> excess, int& errorcode, views::Text msg) {
                   // The two carried references are not adjacent here: each follows its own
                   // starting value or the soil parameters, as the third and eighth arguments.
                   rivex::lossgreenampt(jInterval, jInitialLoss, finalinitialloss, jMoistureDeficit,
                                        jWettingFrontSuction, jHydraulicConductivity, jStartInfiltration,
                                        finalinfiltration, jImperviousAreaRatio, jNumberPrecip, precip, excess,
                                        errorcode, msg);
               });
}

}  // extern "C"
