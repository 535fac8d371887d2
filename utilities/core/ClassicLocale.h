// Trace lines and product header numbers in the C conventions, whatever locale the virtual
// machine took from the user's environment: a decimal comma would garble the traces and
// misread the numbers of a header.
#pragma once

#include <clocale>
#include <locale.h>

namespace xolutil {

// Switches the calling thread to the "C" locale for the lifetime of the object.
class ClassicLocale {
public:
    ClassicLocale() : previous_(uselocale(classic())) {}
    ~ClassicLocale() {
        if (previous_ != locale_t(0)) uselocale(previous_);
    }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    // Made once and kept: a locale object is a constant, not state of any computation.
    static locale_t classic() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return c;
    }
    locale_t previous_;
};

}  // namespace xolutil
