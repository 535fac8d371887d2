#include "ErrorCode.h"

#include <cstdint>

namespace rivex {
namespace {

// Routine names by routine number 1..38, as the application shows them.
constexpr const char* kSubname[kNumberSubnames] = {
    "FreqBasedHypStorm",        "FreqBasedHypStorm1",      "StandardProjectStorm",
    "ImperviousAreaExcess",     "LossGreenAmpt",           "LossInitialConstant",
    "LossSCSCurveNumber",       "UnitgraphClark",          "UnitgraphSnyder",
    "UnitgraphSCS",             "UnitgraphSize",           "SnyderParameters",
    "SynTimeAccumBasinArea",    "RouteMuskingum",          "RouteMuskingumCunge8Point",
    "RouteMuskingumCungePrism", "RoutePulsChannel",        "RoutePulsChannelWithLoss",
    "RoutePulsReservoir",       "ChannelDepth8Point",      "ChannelDepthCircle",
    "ChannelDepthPrism",        "ChannelFlow8Point",       "Conveyance8Point",
    "InterpolateLinear",        "InterpolateLinearExtrap", "InterpolateLogLog",
    "IrregularToRegular",       "LeastSquareLine",         "LeastSquareParabola",
    "MatrixDecomp",             "ReservoirCapacity",       "StorageOutflow8Point",
    "KWaveRunoffTransform",     "HydrographDepth",         "RouteKinematicWave",
    "AkimaCoefficients",        "AkimaInterpolate",
};

}  // namespace

void encodeerrorcode(int subroutinenumber, int errornumber, int severity, int& errorcode) {
    if (errornumber == 0) {
        errorcode = 0;
        return;
    }
    // Unsigned arithmetic: bits shifted out of a negative or large routine number are simply
    // lost, as 32-bit packing intends, without undefined signed overflow.
    const std::uint32_t number = (errornumber >= 0 && errornumber <= 63) ? std::uint32_t(errornumber) : 63u;
    const std::uint32_t sev = (severity >= 0 && severity <= 7) ? std::uint32_t(severity) : 7u;
    std::uint32_t code = std::uint32_t(subroutinenumber) << 6;
    code = ((code | number) << 3) | sev;
    errorcode = static_cast<std::int32_t>(code);
}

void decodeerrorcode(int errorcode, views::Text subroutinename, int& errornumber, int& severity) {
    const std::uint32_t code = static_cast<std::uint32_t>(errorcode);
    severity = static_cast<int>(code & 7u);
    errornumber = static_cast<int>((code >> 3) & 63u);
    const int routine = static_cast<int>((code >> 9) & 16383u);
    if (routine >= 1 && routine <= kNumberSubnames) {
        // Rows are 32 characters, blank-padded; a longer caller text is blank-filled past them.
        char row[kSubnameLength];
        views::Text(row, kSubnameLength).assign(kSubname[routine - 1]);
        subroutinename.assign(row, kSubnameLength);
    } else {
        subroutinename.assign("Unknown Subroutine");
    }
}

}  // namespace rivex
