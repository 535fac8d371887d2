// Builders of the fixed-length, blank-padded messages that routines hand back with an error code.
//
// Inputs are read-only texts (a constant or a caller buffer); the output is a blank-padded text
// view. The output may be the same buffer as `instring`: every builder reads it before it writes.
#pragma once

#include <cstdio>
#include <string_view>

#include "Views.h"

namespace rivex {

inline std::string_view sv(views::Text t) { return {t.p, static_cast<std::size_t>(t.len)}; }

// Number as the messages show it ('1234.', '0.5', '1.2346E+08'); writes at most 16 characters
// into buf and returns the count. Exposed for the tests of the formats.
int formatmessagedouble(double number, char* buf);

void appenddoubletostring(std::string_view instring, double number, std::string_view instring2,
                          views::Text outstring);
void appendintegertostring(std::string_view instring, int number, std::string_view instring2,
                           views::Text outstring);
void appendlinetostring(std::string_view instring, std::string_view line2, views::Text outstring);
void prependlinetomessage(std::string_view line1, std::string_view instring, views::Text outstring);

// Writes the message line by line as records " text"; unit 6 and negative units go to standard
// output, unit 0 and the other positive units to the error stream.
void writemessagetounit(int unit, std::string_view message);
// The same to a given stream.
void writemessagetostream(std::FILE* stream, std::string_view message);

}  // namespace rivex
