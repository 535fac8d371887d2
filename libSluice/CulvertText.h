// Numbers in the culvert library's messages. They never depend on the process locale (the JVM
// sets it from the user's environment): finite values are written as the shortest text that
// reads back to the same value, the others as "NaN", "Infinity" or "-Infinity".
#pragma once

#include <string>

namespace sluice {

std::string c_number_text(float v);
std::string c_number_text(double v);

// v with `decimals` decimals, right-justified in `width` columns; asterisks when it does not
// fit, as a fixed-width numeric field does.
std::string c_fixed_text(float v, int decimals, int width);

}  // namespace sluice
