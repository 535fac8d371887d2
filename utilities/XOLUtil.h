// The utility library's version banner, printed by the login validator when it is prepared.
#pragma once

namespace xol {

// Prints the banner and a line end on standard output.
void printVersion();

}  // namespace xol
