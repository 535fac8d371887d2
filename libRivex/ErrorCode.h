// Packed error codes of the hydrology routines: routine number x 512 + error number x 8 + severity.
#pragma once

#include "Views.h"

namespace rivex {

// Severities used by the routines.
inline constexpr int kSeverityWarning = 2;  // results computed and valid
inline constexpr int kSeverityError = 4;    // results replaced by the undefined value

// Length of one row of the routine-name table.
inline constexpr int kSubnameLength = 32;
inline constexpr int kNumberSubnames = 38;

void encodeerrorcode(int subroutinenumber, int errornumber, int severity, int& errorcode);
void decodeerrorcode(int errorcode, views::Text subroutinename, int& errornumber, int& severity);

}  // namespace rivex
