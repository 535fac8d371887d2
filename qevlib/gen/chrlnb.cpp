/*
 * Measures trimmed text through a backward mismatch search.
 */
#include "StringHelpers.h"

// Only spaces are trimmed; a trailing tab counts.
void chrlnb(std::string_view string, int& n) { n = nindxr(string, " "); }
