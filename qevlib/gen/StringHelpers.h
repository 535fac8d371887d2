// Two small text helpers of the support library, on blank-padded texts.
#pragma once

#include <string_view>

// Last position (1-based) at which the string does not hold the pattern; 0 when it holds it
// everywhere or the pattern is longer than the string.
int nindxr(std::string_view string, std::string_view pattern);

// Trimmed length: position of the last non-blank character, 0 for an empty or blank string.
void chrlnb(std::string_view string, int& n);
