#include "StringHelpers.h"

int nindxr(std::string_view string, std::string_view pattern) {
    const int ls = static_cast<int>(string.size());
    const int lp = static_cast<int>(pattern.size());
    if (lp > ls) return 0;
    for (int k = ls - lp + 1; k >= 1; --k) {
        for (int j = 0; j < lp; ++j) {
            // Past the end the string counts as blank-padded.
            const int pos = k - 1 + j;
            const char c = pos < ls ? string[static_cast<std::size_t>(pos)] : ' ';
            if (c != pattern[static_cast<std::size_t>(j)]) return k;
        }
    }
    return 0;
}
