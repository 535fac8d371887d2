/*
 * Converts arrays in place between the missing codes -901 and -902 and kUndefined; the way back
 * writes only -901.
 */
#include "Undefined.h"

namespace rivex {

void missingtoundefined(int nvalues, views::Vec<double> value) {
    for (int i = 1; i <= nvalues; ++i)
        if (ismissingvalue(value(i))) value(i) = kUndefined;
}

void undefinedtomissing(int nvalues, views::Vec<double> value) {
    for (int i = 1; i <= nvalues; ++i)
        if (isundefineddbl(value(i))) value(i) = -901.0;
}

}  // namespace rivex
