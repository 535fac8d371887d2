#include "StringHelpers.h"

int nindxr(std::string_view string, std::string_view pattern) {
    const int ls = static_cast<int>(string.size());
    const int lp = static_cast<int>(pattern.size());
    if (lp > ls) return 0;
    // Character i of a text, 1-based; past the end the string counts as blank-padded.
    auto at = [](std::string_view t, int i) {
        return i <= static_cast<int>(t.size()) ? t[static_cast<std::size_t>(i - 1)] : ' ';
    };
    for (int k = ls - lp + 1; k >= 1; --k) {
        for (int j = 1; j <= lp; ++j)
            if (at(string, k + j - 1) != at(pattern, j)) return k;
    }
    return 0;
}
