// Small fixtures shared by the culvert routine tests.
#pragma once

#include <bit>
#include <cstdint>

#include "CulvertRecords.h"

namespace sluicetest {

// A bare barrel of the given shape: only what the section-property routines read.
inline sluice::clvrt_i_struc barrel(int type, float rise, float span, float n = 0.013f) {
    sluice::clvrt_i_struc ci;
    ci.type = type;
    ci.rise_org = rise;
    ci.rise = rise;
    ci.span = span;
    ci.mann = n;
    ci.chart = 1;
    return ci;
}

// A float given by its bit pattern (values pinned from an independent evaluation).
inline float float_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

}  // namespace sluicetest
